#include "startup/trap.h"

#include "platform/db/db.h"
#include "platform/sys/error.h"
#include "platform/sys/log.h"
#include "platform/ui/app.h"
#include "platform/ui/dialogs.h"
#include "services/G_SERV.h"
#include "services/office_texts.h"
#include "services/values.h"

#include <exception>

namespace startup {

namespace {

ErrorInfo describe()
{
    try {
        throw;
    } catch (const ui::ProgramEnded&) {
        throw;
    } catch (const ui::UnexpectedDialog&) {
        throw;
    } catch (const db::Error& e) {
        return {e.number(), e.description()};
    } catch (const services::RunError& e) {
        return {e.number(), e.description()};
    } catch (const services::ConversionError& e) {
        return {e.number(), e.description()};
    } catch (const sys::PlatformError& e) {
        // The word processor's and the spreadsheet's own words are given in French.
        return {e.number(), services::userDescription(e)};
    } catch (const std::exception& e) {
        return {5, QString::fromUtf8(e.what())};
    }
}

}  // namespace

ErrorInfo currentError(const std::source_location& where)
{
    const ErrorInfo error = describe();
    // A procedure often describes its error more than once (its number, then its text): one line.
    thread_local std::exception_ptr logged;
    const std::exception_ptr current = std::current_exception();
    if (!(current == logged)) {
        logged = current;
        qCWarning(sys::lcTrap).noquote() << where.function_name() << ":" << error.number << error.description;
    }
    return error;
}

}  // namespace startup

namespace startup {

void reportStepError(const ErrorInfo& error)
{
    ui::MsgBox(QString::number(error.number) + QStringLiteral(": ") + error.description, ui::vbOKOnly);
}

}  // namespace startup
