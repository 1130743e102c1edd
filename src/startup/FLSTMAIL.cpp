/*
 * Lists the mails found for an address and lets the user read or open them. lister empties the
 * work table, has Lister_Mails fill it, then makes DBD_MAIL read it again for the grid DBG_Mail.
 * Affiche_Corps copies the active row's body into the text box, and a double click passes the
 * row's number and filter to Affiche_Mail. Form_Load must run before exec, and its result decides
 * whether the window is shown at all.
 */
#include "startup/FLSTMAIL.h"

#include "startup/mail.h"

#include "app/APPLIDEV.h"
#include "data/names.h"
#include "platform/ui/bound/makers.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/screen.h"

#include <QVBoxLayout>

namespace startup {

namespace {

// Converts the four twips values to pixels and returns the control with its own type, so that
// creation and placing fit in one assignment.
template <typename W>
W* place(W* w, int left, int top, int width, int height)
{
    w->setGeometry(ui::twipsToPixels(left), ui::twipsToPixels(top), ui::twipsToPixels(width), ui::twipsToPixels(height));
    return w;
}

// Numbered from 1 like the grid's columns. The order must match the fields and headers arrays in
// the constructor: ColNum is 5 and reads fields[4], which is NUM.
enum Column { ColDate = 1, ColDe, ColSujet, ColCorps, ColNum, ColName, ColFilter };

}  // namespace

FLSTMAIL::FLSTMAIL(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FLSTMAIL"));
    caption_ = QStringLiteral("Consultation des mails");
    setWindowTitle(caption_);
    resize(ui::twipsToPixels(11400), ui::twipsToPixels(8400));

    place(ui::label(this, QStringLiteral("CTL_Adresse"), QStringLiteral("Adresse")), 120, 150, 900, 255);
    CTX_ADRESSE = place(ui::textBox(this, QStringLiteral("CTX_ADRESSE")), 1050, 120, 4200, 315);
    CMD_ListeMail = place(ui::commandButton(this, QStringLiteral("CMD_ListeMail"), QStringLiteral("Liste Mails")), 5400, 100, 1400, 360);
    CTX_NBMAIL = place(ui::textBox(this, QStringLiteral("CTX_NBMAIL")), 7000, 120, 4200, 315);
    CTX_NBMAIL->setReadOnly(true);

    // Only the query is set here. The database is given in lister, once the work table has been
    // filled.
    DBD_MAIL = new ui::DataSource(this, QStringLiteral("DBD_MAIL"));
    DBD_MAIL->setRecordSource(QStringLiteral("select * from %1 order by %2 DESC;")
                                  .arg(QLatin1String(data::TMP_MAIL::Table), QLatin1String(data::TMP_MAIL::DATE)));
    DBG_Mail = place(new ui::BoundGrid(this), 120, 600, 11100, 3800);
    DBG_Mail->setObjectName(QStringLiteral("DBG_Mail"));
    DBG_Mail->setDataSource(DBD_MAIL);
    DBG_Mail->setMaxCols(7);
    const char* fields[] = {data::TMP_MAIL::DATE, data::TMP_MAIL::ADRESSE, data::TMP_MAIL::SUJET, data::TMP_MAIL::CORPS,
                            data::TMP_MAIL::NUM,  data::TMP_MAIL::NAME,    data::TMP_MAIL::FILTER};
    const char* headers[] = {"Date", "De", "Sujet", "Corps", "NUM", "Name", "Filtre"};
    for (int c = 1; c <= 7; ++c) {
        DBG_Mail->setDataField(c, QString::fromLatin1(fields[c - 1]));
        DBG_Mail->setColHeaderText(c, QString::fromUtf8(headers[c - 1]));
        DBG_Mail->setColLocked(c, true);
        // Width 0 hides a column but keeps its text within reach: Affiche_Corps reads the hidden
        // body, and DBG_Mail_DblClick the hidden number and filter.
        if (c != ColDate && c != ColSujet)
            DBG_Mail->setColWidth(c, 0);
    }
    DBG_Mail->setColWidth(ColDate, 22);
    DBG_Mail->setColWidth(ColSujet, 44.85);
    DBG_Mail->setProtect(true);

    Label1 = place(ui::label(this, QStringLiteral("Label1"), QStringLiteral("DbClic pour ouvrir le message")), 120, 4450, 4000, 255);
    CTX_TexteMail = place(new QPlainTextEdit(this), 120, 4750, 11100, 2700);
    CTX_TexteMail->setObjectName(QStringLiteral("CTX_TexteMail"));
    CTX_TexteMail->setReadOnly(true);

    Frm_boutons_FermerInfos = place(new QWidget(this), 0, 7550, 11400, 700);
    Frm_boutons_FermerInfos->setObjectName(QStringLiteral("Frm_boutons_FermerInfos"));
    Cmd_FermerInfos = place(ui::commandButton(Frm_boutons_FermerInfos, QStringLiteral("Cmd_FermerInfos"), QStringLiteral("&Fermer"),
                                              QStringLiteral("Fermer la fenêtre")),
                            9800, 120, 1400, 450);

    connect(CMD_ListeMail, &QPushButton::clicked, this, &FLSTMAIL::CMD_ListeMail_Click);
    connect(Cmd_FermerInfos, &QPushButton::clicked, this, &QDialog::accept);
    connect(DBG_Mail, &ui::BoundGrid::DblClick, this, [this](int, int row) { DBG_Mail_DblClick(row); });
    connect(DBG_Mail, &ui::BoundGrid::Click, this, [this](int, int) { Affiche_Corps(); });
    // Also follows row changes reported by the data source, which do not come from a click in the
    // grid.
    connect(DBD_MAIL, &ui::DataSource::Reposition, this, &FLSTMAIL::Affiche_Corps);
}

// The order matters. Old rows are deleted first, or they would mix with the new ones, and the
// Refresh comes after Lister_Mails because the rows are written without going through DBD_MAIL.
// Lister_Mails reports a failure through echec_, which Form_Load tests before the count.
void FLSTMAIL::lister(const QString& adresse)
{
    auto& g = app::applidev();
    if (g.DB_Loc)
        g.DB_Loc->Execute(QStringLiteral("delete * from %1;").arg(QLatin1String(data::TMP_MAIL::Table)));
    const long n = Lister_Mails(adresse, &echec_);
    DBD_MAIL->setDatabase(g.DB_Loc);
    DBD_MAIL->Refresh();
    // Row 1 is the newest mail, since the query sorts by descending date; Affiche_Corps then shows
    // its body.
    DBG_Mail->SetActiveCell(ColDate, 1);
    Affiche_Corps();
    nombre_ = int(n);
}

// Returns true only when at least one mail was listed. The count and the caption are filled in
// only then, as the window is not shown otherwise.
bool FLSTMAIL::Form_Load()
{
    CTX_ADRESSE->setText(Adr_Mail());
    lister(CTX_ADRESSE->text());
    // A listing that failed has said why: nothing was searched, so nothing "not found" either.
    if (echec_)
        return false;
    if (nombre_ == 0) {
        ui::MsgBox(QStringLiteral("Aucun mail trouvé pour cette adresse ..."), ui::vbOKOnly);
        return false;
    }
    CTX_NBMAIL->setText(QString::number(nombre_) + QStringLiteral(" mail(s) trouvé(s)"));
    setWindowTitle(caption_ + QStringLiteral(" <") + CTX_ADRESSE->text() + QStringLiteral("> - ") + QString::number(nombre_) +
                   QStringLiteral(" élément(s) trouvé(s)"));
    return true;
}

// Unlike Form_Load, a search that finds nothing gives no message here: the window stays open and
// shows a count of 0.
void FLSTMAIL::CMD_ListeMail_Click()
{
    lister(CTX_ADRESSE->text());
    // The count and the caption follow the address listed last.
    CTX_NBMAIL->setText(QString::number(nombre_) + QStringLiteral(" mail(s) trouvé(s)"));
    setWindowTitle(caption_ + QStringLiteral(" <") + CTX_ADRESSE->text() + QStringLiteral("> - ") + QString::number(nombre_) +
                   QStringLiteral(" élément(s) trouvé(s)"));
}

// Rows count from 1. With an empty list totalRows is 0, so even row 1 is out of range and the text
// box is cleared instead of keeping the previous body.
void FLSTMAIL::Affiche_Corps()
{
    const int row = DBG_Mail->ActiveRow();
    if (row < 1 || row > DBG_Mail->totalRows()) {
        CTX_TexteMail->clear();
        return;
    }
    // Text() reads the cell chosen by setRow and setCol, so both must be set first.
    DBG_Mail->setRow(row);
    DBG_Mail->setCol(ColCorps);
    CTX_TexteMail->setPlainText(DBG_Mail->Text());
}

// A double click outside the data rows is ignored. The number is read as a double, which holds
// whole numbers exactly up to 2^53; text that is not a number gives 0.
void FLSTMAIL::DBG_Mail_DblClick(int row)
{
    if (row < 1 || row > DBG_Mail->totalRows())
        return;
    DBG_Mail->setRow(row);
    DBG_Mail->setCol(ColNum);
    const double uid = DBG_Mail->Text().toDouble();
    // The number must be read before this line, because moving to ColFilter changes what Text()
    // returns.
    DBG_Mail->setCol(ColFilter);
    Affiche_Mail(uid, DBG_Mail->Text());
}

// The address is tested before the window is built, so without one nothing is listed or shown. The
// dialog lives on the stack and is destroyed when exec returns.
void Affiche_ListeMails(QWidget* parent)
{
    if (Adr_Mail().isEmpty())
        return;
    FLSTMAIL w(parent);
    if (!w.Form_Load())
        return;
    w.exec();
}

}  // namespace startup
