#include "platform/excel/excel.h"

namespace excel {

Error::Error(const QString& description)
    : std::runtime_error(description.toStdString()), description_(description) {}

}   // namespace excel
