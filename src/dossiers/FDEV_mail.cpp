// The dossier window's mail: a new mail to the contact, the list of the contact's mails, and the
// quote text sent as a PDF (the options frame FRM_OptPDF, the export through the office link,
// then a new mail with the PDF attached).
#include "dossiers/FDEV.h"
#include "data/names.h"
#include "dossiers/FDEV_parts.h"

#include "app/APPLIDEV.h"
#include "dossiers/records.h"
#include "gword/G_WORD.h"
#include "platform/sys/error.h"
#include "platform/sys/paths.h"
#include "platform/ui/app.h"
#include "platform/ui/bound/makers.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/screen.h"
#include "services/G_SERV.h"
#include "services/office_texts.h"
#include "services/TRAD.h"
#include "services/wait.h"
#include "startup/FLSTMAIL.h"
#include "startup/documents.h"
#include "startup/mail.h"

#include <QDir>
#include <QFileInfo>
#include <QMouseEvent>
#include <QRegularExpression>

namespace dossiers {

using namespace fdev;

// Mails the text of the displayed quote version as a PDF, and opens a new mail or the mail list
// for the contact's address. A click on CTL_MailPDF, caught by MailEvents, shows the options
// frame; its OK button runs Cmd_MailPDF_Click, which checks version, pages and address, exports
// through Obj_Word and passes the file to Envoi_Mail_PJ. nomPdfDevis names that file beside the
// text: with company 01, "D120.01" gives "D120_01.PDF". buildMailControls must run before
// connectMailEvents, which uses its controls.
QString nomPdfDevis(const QString& texte, const QString& soc)
{
    // Only the file's own name changes: a folder whose name holds "." and the company code stays.
    const QFileInfo fi(texte);
    // Name and company code are both put in upper case, so an extension typed in lower case still
    // matches.
    QString name = fi.fileName().toUpper();
    if (!soc.isEmpty())
        name.replace(QRegularExpression(QLatin1Char('.') + QRegularExpression::escape(soc.toUpper())),
                 QLatin1Char('_') + soc.toUpper() + QStringLiteral(".PDF"));
    if (name == fi.fileName().toUpper())  // no company extension: the PDF still differs from the text
        name += QStringLiteral(".PDF");
    return QDir(fi.path()).filePath(name);
}

namespace {

// Clicks on the mail link and the frame's drag, watched without touching the window's own filter.
class MailEvents : public QObject {
public:
    // The window is the parent, so Qt deletes this filter along with it and w_ does not outlive
    // its target.
    MailEvents(FDEV* w) : QObject(w), w_(w) {}
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (o == w_->CTL_MailPDF) {
            // An event filter sees the events of a disabled widget too, so the enabled state has
            // to be tested here.
            if (e->type() == QEvent::MouseButtonRelease && w_->CTL_MailPDF->isEnabled())
                w_->CTL_MailPDF_Click();
            else if (e->type() == QEvent::Enter || e->type() == QEvent::Leave) {
                QFont f = w_->CTL_MailPDF->font();
                f.setUnderline(e->type() == QEvent::Enter);
                w_->CTL_MailPDF->setFont(f);
            }
        } else if (o == w_->Frm_Dossier || o == w_->Frm_dev) {
            // A click on the dossier or version frame puts the options away.
            if (e->type() == QEvent::MouseButtonPress)
                w_->FRM_OptPDF->setVisible(false);
        } else if (o == w_->FRM_OptPDF) {
            // Keeps the cast below to real mouse events: paint, enter and other events also come
            // through here and are not QMouseEvent objects.
            if (e->type() != QEvent::MouseButtonPress && e->type() != QEvent::MouseMove)
                return false;
            auto* m = static_cast<QMouseEvent*>(e);
            // The press tells which button changed through button(). During a move that value is
            // empty, so the held buttons are read from buttons() instead. Positions are converted
            // to twips for both drag calls.
            if (e->type() == QEvent::MouseButtonPress)
                ui::Deplace_Debut(w_->FRM_OptPDF, m->button() == Qt::LeftButton ? 1 : 2, ui::pixelsToTwips(m->position().x()),
                                  ui::pixelsToTwips(m->position().y()));
            else if (e->type() == QEvent::MouseMove)
                ui::Deplace_Cadre(w_->FRM_OptPDF, (m->buttons() & Qt::LeftButton) ? 1 : 0, ui::pixelsToTwips(m->position().x()),
                                  ui::pixelsToTwips(m->position().y()));
        }
        // Returning false passes the event on, so the frames and the link still handle it as
        // usual.
        return false;
    }

private:
    FDEV* w_;
};

}  // namespace

void FDEV::buildMailControls()
{
    CTL_MailPDF->setText(QStringLiteral(" Envoyer par mail (PDF)"));
    CTL_MailPDF->setToolTip(QStringLiteral("Envoi devis par mail (PDF)"));
    // This button stays hidden; its procedure is reached through the options frame, from
    // CMD_OKPDF_Click.
    Cmd_MailPDF->setVisible(false);

    FRM_OptPDF = place(ui::frame(this, QStringLiteral("FRM_OptPDF"), QStringLiteral("Option édition PDF")), 7400, 5000, 3300, 1500);
    // The frame floats over other controls of the window; without a filled background they would
    // show through it.
    FRM_OptPDF->setAutoFillBackground(true);
    OPT_PagePDF[0] = place(ui::optionButton(FRM_OptPDF, QStringLiteral("OPT_PagePDF"), 0, QStringLiteral("Toutes les pages")), 150, 300, 2200, 285);
    OPT_PagePDF[1] = place(ui::optionButton(FRM_OptPDF, QStringLiteral("OPT_PagePDF"), 1, QStringLiteral("Page")), 150, 650, 800, 285);
    CTX_PagePDF[0] = place(ui::textBox(FRM_OptPDF, QStringLiteral("CTX_PagePDF")), 1000, 620, 600, 300);
    place(ui::label(FRM_OptPDF, QStringLiteral("CTL_A"), QStringLiteral("à")), 1700, 650, 250, 255);
    CTX_PagePDF[1] = place(ui::textBox(FRM_OptPDF, QStringLiteral("CTX_PagePDF")), 2000, 620, 600, 300);
    CTX_PagePDF[0]->setText(QStringLiteral("1"));
    // The same limits, 1 and 99, are put back by Cmd_MailPDF_Click when a box is left empty.
    CTX_PagePDF[1]->setText(QStringLiteral("99"));
    CMD_OKPDF = place(ui::commandButton(FRM_OptPDF, QStringLiteral("CMD_OKPDF"), QStringLiteral("OK")), 600, 1050, 1000, 330);
    CMD_AnnulPDF = place(ui::commandButton(FRM_OptPDF, QStringLiteral("CMD_AnnulPDF"), QStringLiteral("Annuler")), 1800, 1050, 1000, 330);
    FRM_OptPDF->setVisible(false);
}

void FDEV::connectMailEvents()
{
    auto* events = new MailEvents(this);
    mailEvents_ = events;
    CTL_MailPDF->installEventFilter(events);
    FRM_OptPDF->installEventFilter(events);
    Frm_Dossier->installEventFilter(events);
    Frm_dev->installEventFilter(events);
    connect(DBG_ListeDOSS, &ui::BoundGrid::Click, this, [this](int, int) { FRM_OptPDF->setVisible(false); });
    CTL_MailPDF->setEnabled(true);
    CMD_Mail->setEnabled(true);
    CMD_Mails->setEnabled(true);
    Cmd_MailPDF->setEnabled(true);
    // The page boxes can be typed in only while "Page" is chosen. clicked is sent for a user's
    // click, not for setChecked, which is why CTL_MailPDF_Click disables the boxes itself.
    for (int i = 0; i < 2; ++i)
        connect(OPT_PagePDF[i], &QRadioButton::clicked, this, [this] {
            for (QLineEdit* b : CTX_PagePDF)
                b->setEnabled(OPT_PagePDF[1]->isChecked());
        });
    connect(CMD_AnnulPDF, &QPushButton::clicked, this, &FDEV::CMD_AnnulPDF_Click);
    connect(CMD_OKPDF, &QPushButton::clicked, this, &FDEV::CMD_OKPDF_Click);
    connect(Cmd_MailPDF, &QPushButton::clicked, this, &FDEV::Cmd_MailPDF_Click);
    connect(CMD_Mail, &QPushButton::clicked, this, &FDEV::CMD_Mail_Click);
    connect(CMD_Mails, &QPushButton::clicked, this, &FDEV::CMD_Mails_Click);
}

void FDEV::CMD_Mail_Click()
{
    // The focus moves even when the address is empty, which leaves the user in the box to fill.
    FCLI_Mail1->setFocus();
    if (!FCLI_Mail1->text().isEmpty())
        startup::Envoi_Mail(FCLI_Mail1->text(), QString());
}

void FDEV::CMD_Mails_Click()
{
    FCLI_Mail1->setFocus();
    // Adr_Mail() gives a reference to a shared value. It is set before the list is opened, since
    // that call receives only the window.
    startup::Adr_Mail() = FCLI_Mail1->text();
    if (!startup::Adr_Mail().isEmpty())
        startup::Affiche_ListeMails(this);
}

void FDEV::CTL_MailPDF_Click()
{
    FRM_OptPDF->raise();
    FRM_OptPDF->setVisible(true);
    // Each opening starts again on all pages, while page numbers typed earlier stay in their
    // boxes.
    OPT_PagePDF[0]->setChecked(true);
    for (QLineEdit* b : CTX_PagePDF)
        b->setEnabled(false);
}

void FDEV::CMD_AnnulPDF_Click()
{
    FRM_OptPDF->setVisible(false);
    FDEV_NOTE->setFocus();
}

void FDEV::CMD_OKPDF_Click()
{
    FRM_OptPDF->setVisible(false);
    FDEV_NOTE->setFocus();
    Cmd_MailPDF_Click();
    // Clears the waiting message however the procedure ended, including the exit for a text not
    // found, which leaves it displayed.
    services::Affiche_Message(QString());
}

void FDEV::Cmd_MailPDF_Click()
{
    auto dv = DBD_DEV->Recordset();
    // The file name is built from the dossier and version on screen, so without a current version
    // there is nothing to export.
    if (!dv || dv->Eof() || dv->Bof() || !dossierAVersions()) {
        services::Beep();
        return;
    }
    auto& ctx = contexte_;
    auto& a = app::applidev();
    const auto fail = [](const QString& description) {
        ui::MsgBox(QStringLiteral("Proc. FCMD/Cmd_Mail_click : ") + description, ui::vbOKOnly);
    };

    // The page range is checked before anything starts: whole numbers from 1, first <= last.
    int from = 1, to = 1;
    const bool range = OPT_PagePDF[1]->isChecked();
    if (range) {
        // An empty box takes its default, written back so the user sees the range used: "3" and an
        // empty box export pages 3 to 99.
        if (CTX_PagePDF[0]->text().trimmed().isEmpty())
            CTX_PagePDF[0]->setText(QStringLiteral("1"));
        if (CTX_PagePDF[1]->text().trimmed().isEmpty())
            CTX_PagePDF[1]->setText(QStringLiteral("99"));
        bool ok1 = false, ok2 = false;
        from = CTX_PagePDF[0]->text().trimmed().toInt(&ok1);
        to = CTX_PagePDF[1]->text().trimmed().toInt(&ok2);
        // Text that is not a whole number clears ok1 or ok2. From 5 to 2 is refused, while from 2
        // to 2 exports a single page.
        if (!ok1 || !ok2 || from < 1 || to < from || to > 32767) {
            services::Beep();
            ui::MsgBox(QStringLiteral("Les pages à exporter doivent être des nombres entiers, de 1 à 32767, la première "
                                      "ne dépassant pas la dernière."),
                       ui::vbOKOnly);
            return;
        }
    }

    // An address the mail could not take is said before any export: no PDF is made for nothing.
    if (!startup::Verifie_Destinataire(FCLI_Mail1->text())) {
        FCLI_Mail1->setFocus();
        return;
    }

    services::Affiche_Message(QStringLiteral("Génération du fichier PDF en cours ..."));
    // The company comes from the current record of DBD_SOC, or from societeChoisie() when that
    // source has no recordset. The same code names the text and then the PDF.
    const QString soc = DBD_SOC->Recordset() ? DBD_SOC->Recordset()->Fields(QString(data::TSOC::CODE)).Value().toString()
                                             : societeChoisie();
    // Kept in the window's context because the name serves again in the messages and in the
    // subject of the mail.
    ctx.Dev_Fichier = nomTexteDevis(FDOS_NUMDOSS->text(), FDEV_NSEQ->text(), soc);
    const QString stored = startup::Rech_Doc(a.Rep_Devis, ctx.Dev_Fichier);
    const QString texte = sys::toLocalPath(stored);
    if (!QFileInfo(texte).isFile()) {
        services::Beep();
        ui::MsgBox(services::TRAD(QStringLiteral("Le texte du devis est introuvable.")));
        Cmd_DevEditer->setFocus();
        return;
    }
    auto& w = G_WORD::Gl_Word();
    const QString pdf = nomPdfDevis(texte, soc);
    QFile::remove(pdf);  // an earlier PDF must not pass for this export's
    w.W_CreationObjet(Obj_Word);
    // A file the word processor could only read as characters (garbage, an empty file) is no
    // text: nothing is exported nor mailed, as nothing is opened by "Revoir".
    if (!Obj_Word.isNothing() && !Obj_Word.Documents().isTextDocument(texte)) {
        // The word processor is being given up here, so a failure to quit is ignored and the
        // unreadable text is still reported.
        try {
            Obj_Word.Quit();
        } catch (const std::exception&) {
        }
        // An empty handle replaces the one just quit, so later isNothing() tests do not take it
        // for a running word processor.
        Obj_Word = G_WORD::WordApp();
        services::Affiche_Message(QString());
        ui::MsgBox(services::TRAD(QStringLiteral("Le fichier ")) + ctx.Dev_Fichier
                   + services::TRAD(QStringLiteral(" n'est pas un texte lisible.")));
        return;
    }
    w.W_FichierOuvrirRO(Obj_Word, texte);
    try {
        // Turns a missing word processor into an exception, so it is reported in the same box as a
        // failed export.
        if (Obj_Word.isNothing())
            throw sys::Error(QStringLiteral("le traitement de texte n'est pas disponible."));
        // Without a range the whole document is requested and the two page numbers are just
        // fillers, both 1. With pages 2 to 4 chosen, from and to carry 2 and 4.
        Obj_Word.ActiveDocument().ExportAsFixedFormat(pdf, word::wdExportFormatPDF, false, word::wdExportOptimizeForPrint,
                                                      range ? word::wdExportFromTo : word::wdExportAllDocument,
                                                      range ? from : 1, range ? to : 1);
    } catch (const sys::PlatformError& e) {
        // Platform errors are caught ahead of the general case because they carry a number, which
        // is added after the description.
        fail(services::userDescription(e) + QStringLiteral(" (") + QString::number(e.number()) + QLatin1Char(')'));
    } catch (const std::exception& e) {
        fail(QString::fromUtf8(e.what()));
    }
    // Reached after a failed export as well, so the document is closed and the word processor quit
    // on both paths.
    w.W_FichierFermer(Obj_Word, 2);
    try {
        if (!Obj_Word.isNothing())
            Obj_Word.Quit();
    } catch (const std::exception&) {
    }
    Obj_Word = G_WORD::WordApp();
    ui::DoEvents();
    // The file itself decides, not the outcome of the export call. The earlier PDF was removed
    // before the export, so a failed export shows its error first, then this message.
    if (!QFileInfo(pdf).isFile()) {
        // No mail for a PDF that was not written.
        services::Affiche_Message(QString());
        ui::MsgBox(QStringLiteral("Le fichier PDF n'a pas été créé : aucun mail n'est préparé."), ui::vbOKOnly);
        return;
    }
    services::Affiche_Message(QStringLiteral("Préparation du mail en cours ..."));
    // The mail goes to the address accepted by Verifie_Destinataire before the export, with the
    // name of the quote text, not of the PDF, in its subject.
    startup::Envoi_Mail_PJ(pdf, QStringLiteral("Devis n° ") + ctx.Dev_Fichier, FCLI_Mail1->text());
}

}  // namespace dossiers
