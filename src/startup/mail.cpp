#include "startup/mail.h"

#include "platform/sys/error.h"
#include "platform/ui/app.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/screen.h"

#include <exception>

namespace startup {

namespace {

MailComposer& composer()
{
    static MailComposer c;
    return c;
}

}  // namespace

void setMailComposer(MailComposer c) { composer() = std::move(c); }

void Envoi_Mail_PJ(const QString& PieceJointe, const QString& Sujet, const QString& Destinataire)
{
    ui::DoEvents();
    ui::setMousePointer(ui::vbHourglass);
    try {
        if (!composer())
            throw sys::Error(QStringLiteral("la messagerie n'est pas configurée sur ce poste."));
        composer()(PieceJointe, Sujet, Destinataire);
    } catch (const ui::UnexpectedDialog&) {
        ui::setMousePointer(ui::vbDefault);
        throw;
    } catch (const std::exception& e) {
        ui::setMousePointer(ui::vbDefault);
        ui::MsgBox(QStringLiteral("Envoi mail: ") + QString::fromUtf8(e.what()), ui::vbOKOnly);
        return;
    }
    ui::setMousePointer(ui::vbDefault);
}

}  // namespace startup
