/*
 * Supports bestEffort, whose handler for platform errors uses the type test here to choose between
 * logging the failure and rethrowing it.
 */
#include "services/best_effort.h"

#include "platform/excel/excel.h"
#include "platform/office/office.h"
#include "platform/sys/log.h"
#include "platform/word/word.h"

namespace services {

bool isOfficeLinkFailure(const sys::PlatformError& error)
{
    // Pointer casts give null on a mismatch instead of throwing; db::Error is not tested because
    // bestEffort catches it in an earlier handler.
    return dynamic_cast<const office::Error*>(&error) || dynamic_cast<const word::Error*>(&error)
           || dynamic_cast<const excel::Error*>(&error);
}

void notePassedOver(const char* what, int number, const QString& description, const std::source_location& where)
{
    // Without noquote, the QString description would be logged in quotation marks with its special
    // characters escaped.
    qCInfo(sys::lcBestEffort).noquote() << where.function_name() << "-" << what << ":" << number << description;
}

}  // namespace services
