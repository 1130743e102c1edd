/*
 * Three editing windows share one pattern on top of RefTableWindow. Each constructor passes the
 * window's names and flags to the base, builds a panel of entry boxes bound to the data source
 * DBD, calls finish, then sets up the columns of the grid DBG. They differ in their overrides:
 * companies check a code before accepting it, options send the focus back to an empty code, and
 * categories may read from another database. Companies also have a button that updates the
 * counters outside DBD and then reads the list again.
 */
#include "settings/reftables.h"
#include "platform/sys/files.h"

#include "data/names.h"
#include "platform/ui/dialogs.h"
#include "services/G_SERV.h"
#include "services/TRAD.h"
#include "app/APPLIDEV.h"
#include "data/counters.h"
#include "platform/sys/error.h"

#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>

namespace settings {

namespace {

// Ties a grid column to a database field and gives it a heading. Columns are numbered from 1 here.
// Both texts are QString, so swapping field and header would compile without a warning.
void column(ui::BoundGrid* grid, int col, const QString& field, const QString& header)
{
    grid->setDataField(col, field);
    grid->setColHeaderText(col, header);
}

}  // namespace

// ---- Companies ------------------------------------------------------------------------------

FSOC::FSOC(QWidget* parent)
    : RefTableWindow({QStringLiteral("FSOC"), QStringLiteral("KORVANEX: Gestion des sociétés"), QString(data::TSOC::Table),
                      QStringLiteral("DBD_SOC"), QStringLiteral("DBG_SOC"), QStringLiteral("Cmd_Delete :"), false,
                      false, QString()},
                     parent)
{
    auto* panel = new QWidget(this);
    auto* form = new QFormLayout(panel);
    FSOC_CODE = ui::boundTextBox(panel, nullptr, "FSOC_CODE", data::TSOC::CODE, 3);
    FSOC_LIB = ui::boundTextBox(panel, nullptr, "FSOC_LIB", data::TSOC::LIB, 20);
    FSOC_NSEQ = ui::boundTextBox(panel, nullptr, "FSOC_NSEQ", data::TSOC::NSEQ, 5);
    CHK_Desactive = new ui::BoundCheckBox(panel, QStringLiteral("CHK_Desactive"));
    CHK_Desactive->setText(QStringLiteral("Société  Désactivée"));
    CHK_Desactive->setDataField(QString(data::TSOC::Desactive));
    form->addRow(QStringLiteral("Code société"), FSOC_CODE);
    form->addRow(QStringLiteral("Nom en clair"), FSOC_LIB);
    form->addRow(QStringLiteral("Dernier N° de dossier "), FSOC_NSEQ);
    form->addRow(QString(), CHK_Desactive);
    // The list type is spelled out because the controls are of different classes and share only
    // the BoundControl base. A control added to the panel must be added here too, or it has no
    // data source.
    for (ui::BoundControl* c : std::initializer_list<ui::BoundControl*>{FSOC_CODE, FSOC_LIB, FSOC_NSEQ, CHK_Desactive})
        c->setDataSource(DBD);
    services::installTextInput(FSOC_CODE);
    services::installTextInput(FSOC_LIB);
    services::installNumericInput(FSOC_NSEQ, 0);

    CMD_ActuSOC = new QPushButton(QStringLiteral("Actualiser les compteurs"), this);
    CMD_ActuSOC->setObjectName(QStringLiteral("CMD_ActuSOC"));
    // Inside a dialog Qt makes push buttons auto-default, so Enter pressed in an entry box could
    // otherwise start the counter update.
    CMD_ActuSOC->setAutoDefault(false);
    connect(CMD_ActuSOC, &QPushButton::clicked, this, &FSOC::CMD_ActuSOC_Click);

    // The last argument matches the number of columns set up below: 4 here, 2 in the two other
    // windows. Change both together.
    finish(FSOC_CODE, panel, 4);
    extraButtons_->addWidget(CMD_ActuSOC);
    column(DBG, 1, QString(data::TSOC::CODE), QStringLiteral("Code"));
    column(DBG, 2, QString(data::TSOC::LIB), QStringLiteral("Nom"));
    column(DBG, 3, QString(data::TSOC::Desactive), QStringLiteral("Désactivée"));
    column(DBG, 4, QString(data::TSOC::NSEQ), QStringLiteral("N° devis"));
    // Column 3 holds Desactive, so it is drawn as a tick box. The number must follow if the
    // columns are reordered.
    DBG->setCellTypeOf(3, ui::CellTypeCheckBox);
    // Each header and the company's name whole.
    const double widths[] = {8, 30, 10, 9};
    // Grid columns count from 1 and the array from 0: column 2, the name, takes widths[1], which
    // is 30.
    for (int c = 1; c <= 4; ++c)
        DBG->setColWidth(c, widths[c - 1]);
}

// Returns false to refuse the input. A stored company whose name alone was edited has an unchanged
// code and no new row pending, so it passes unchecked. On a new row the code is checked even if
// its box was not touched, so an empty one goes through codeFitsFileName too.
bool FSOC::acceptInput()
{
    // The company code is the extension of the company's quote text files.
    // A code stored before is left as it is: only a code typed now is checked.
    const QString code = FSOC_CODE->text();
    if ((!FSOC_CODE->DataChanged() && !newRowPending()) || sys::codeFitsFileName(code))
        return true;
    ui::MsgBox(services::TRAD(sys::codeRefusedMessage(code)));
    return false;
}

// Actu_NumDossiers works on DB_Devis directly, not through DBD, so the window would go on showing
// the old counters without the Refresh. If the update throws, the Refresh is skipped and a
// database error is shown in a message.
void FSOC::CMD_ActuSOC_Click()
{
    try {
        const auto& base = app::applidev().DB_Devis;
        if (!base)
            throw sys::Error(QStringLiteral("La base des devis n'est pas ouverte."));
        data::Actu_NumDossiers(*base);
        DBD->Refresh();
    } catch (const db::Error& e) {
        ui::MsgBox(QStringLiteral("DBD_SOC : ") + e.description());
    }
}

// Does nothing while there is no recordset. The count is only compared with 0, so it need not be
// exact for larger tables.
void FSOC::Verif_Table_Vide()
{
    auto rs = DBD->Recordset();
    if (rs && rs->RecordCount() == 0)
        Cmd_ADD->setFocus();
}

// ---- Options --------------------------------------------------------------------------------

FPRO::FPRO(QWidget* parent)
    : RefTableWindow({QStringLiteral("FPRO"), QStringLiteral("KORVANEX: Options"), QString(data::TPRO::Table),
                      QStringLiteral("DBD_PRO"), QStringLiteral("DBG_PRO"), QStringLiteral("Cmd_Delete :"), false, true,
                      QString()},
                     parent)
{
    auto* panel = new QWidget(this);
    auto* form = new QFormLayout(panel);
    FPRO_CODE = ui::boundTextBox(panel, nullptr, "FPRO_CODE", data::TPRO::CODE, 10);
    FPRO_LIB = new BoundMemo(panel, QStringLiteral("FPRO_LIB"));
    FPRO_LIB->setDataField(QString(data::TPRO::LIB));
    FPRO_PU = ui::boundTextBox(panel, nullptr, "FPRO_PU", data::TPRO::PU, 10);
    form->addRow(QStringLiteral("Code option"), FPRO_CODE);
    form->addRow(QStringLiteral("Description"), FPRO_LIB);
    form->addRow(QStringLiteral("Prix unitaire"), FPRO_PU);
    FPRO_CODE->setDataSource(DBD);
    FPRO_LIB->setDataSource(DBD);
    FPRO_PU->setDataSource(DBD);
    services::installTextInput(FPRO_CODE);
    services::installNumericInput(FPRO_PU, 1);
    // The description and the price are watched so that eventFilter sees the focus enter them. The
    // code box is left out because it is where the focus is sent.
    FPRO_LIB->installEventFilter(this);
    FPRO_PU->installEventFilter(this);

    finish(FPRO_CODE, panel, 2);
    column(DBG, 1, QString(data::TPRO::CODE), QString(data::TPRO::CODE));
    column(DBG, 2, QString(data::TPRO::LIB), QString(data::TPRO::LIB));
    // The list starts hidden, and the two handlers below put it back in that state.
    DBG->setVisible(false);
    // The list hides again once a row is chosen: double click, or Enter.
    connect(DBG, &ui::BoundGrid::DblClick, this, [this](int, int) { DBG->setVisible(false); });
    // The key comes by pointer so that the handler can change it. Setting it to 0 follows the
    // Visual Basic convention for a key already dealt with.
    connect(DBG, &ui::BoundGrid::KeyDown, this, [this](int* key, int) {
        if (*key == services::vbKeyReturn) {
            *key = 0;
            DBG->setVisible(false);
        }
    });
}

// Makes the user enter the option code first: entering the description or the price while the code
// is empty moves the focus to the code. Returning false lets the FocusIn event still reach the box
// it was meant for, so that box finishes its own handling. A code made of spaces counts as filled.
bool FPRO::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched == FPRO_LIB || watched == FPRO_PU) && event->type() == QEvent::FocusIn
        && FPRO_CODE->text().isEmpty()) {
        FPRO_CODE->setFocus();
        return false;
    }
    return RefTableWindow::eventFilter(watched, event);
}

// ---- Categories -----------------------------------------------------------------------------

FCAT::FCAT(QWidget* parent)
    : RefTableWindow({QStringLiteral("FCAT"), QStringLiteral("KORVANEX: Gestion des catégories"), QString(data::TCAT::Table),
                      QStringLiteral("DBD_CAT"), QStringLiteral("DBG_CAT"), QStringLiteral("Cmd_Delete : "), true, true,
                      QStringLiteral("Liste des catégories")},
                     parent)
{
    auto* panel = new QWidget(this);
    auto* form = new QFormLayout(panel);
    CTX_CAT_CODE = ui::boundTextBox(panel, nullptr, "CTX_CAT_CODE", data::TCAT::CODE, 3);
    CTX_CAT_LIBELLE = ui::boundTextBox(panel, nullptr, "CTX_CAT_LIBELLE", data::TCAT::LIBELLE, 20);
    form->addRow(QStringLiteral("Code"), CTX_CAT_CODE);
    form->addRow(QStringLiteral("Libellé"), CTX_CAT_LIBELLE);
    CTX_CAT_CODE->setDataSource(DBD);
    CTX_CAT_LIBELLE->setDataSource(DBD);
    services::installTextInput(CTX_CAT_CODE);
    services::installTextInput(CTX_CAT_LIBELLE);

    finish(CTX_CAT_CODE, panel, 2);
    column(DBG, 1, QString(data::TCAT::CODE), QString(data::TCAT::CODE));
    column(DBG, 2, QString(data::TCAT::LIBELLE), QString(data::TCAT::LIBELLE));
    DBG->setVisible(false);
    // Lets eventFilter see the list lose the focus, which is what hides it here; in the options
    // window, choosing a row does that.
    DBG->installEventFilter(this);
}

// Replaces the database name of DBD only when commercialDatabasePath returns a path. With an empty
// path DBD keeps the name it already had.
void FCAT::pointDataSource()
{
    // The categories live with the customers: in the commercial database when there is one.
    const QString com = commercialDatabasePath();
    if (!com.isEmpty())
        DBD->setDatabaseName(com);
}

// Hides the list when it loses the focus, then still passes the event to the base class, so the
// base's own handling is not cut off.
bool FCAT::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == DBG && event->type() == QEvent::FocusOut)
        DBG->setVisible(false);
    return RefTableWindow::eventFilter(watched, event);
}

}  // namespace settings
