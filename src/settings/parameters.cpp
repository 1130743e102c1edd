/*
 * Runs two modal windows over the TPAR record: FPARGDEV for currencies, VAT, tariff modes and the
 * Excel file, FPERSO for the free dossier fields. Both fill their bound boxes through loadWindow,
 * set the state of their other controls on the first activation, and store with UpdateRecord. The
 * load must come before that activation, which reads the boxes. Quitting offers to save pending
 * input, then reloadCurrencyParameters copies the stored values into the shared app::applidev().
 * FPERSO also passes a row through the free field rules when one of its boxes loses the focus.
 */
#include "settings/parameters.h"

#include "data/names.h"
#include "platform/sys/paths.h"
#include "platform/ui/app.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/keys.h"
#include "platform/ui/windows.h"
#include "services/G_SERV.h"
#include "services/TRAD.h"
#include "services/grids/data_routines.h"
#include "services/workarea.h"
#include "settings/common.h"
#include "settings/freefields.h"
#include "app/APPLIDEV.h"
#include "services/values.h"

#include <QButtonGroup>
#include <QEvent>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace settings {

namespace {

// The first record of TPAR, opened anew so that it shows what was just written.
db::RecordsetPtr parameterRecord(db::Database& base)
{
    auto rs = base.OpenRecordset(QString::fromLatin1(data::TPAR::Table), db::dbOpenDynaset, db::dbReadOnly);
    return rs;
}

// The steps depend on their order: the window is loaded before it is centred and bound to the
// database, and the title gets its label before the width is fitted to it.
void loadWindow(QDialog* window, ui::DataSource* source)
{
    ui::load(window);
    services::centreInWorkArea(window);
    services::Init_Data(window, quoteDatabasePath());
    appendDataLabel(window);
    // A small window still shows its title, the data folder's label included.
    ui::widenToTitle(window);
    // A failed read is shown and goes no further, so the caller carries on with a window whose
    // boxes may not be filled.
    try {
        source->Refresh();
    } catch (const db::Error& e) {
        ui::MsgBox(e.description());
    }
}

}  // namespace

// Copies the stored record, not the boxes of a window, into the program's shared values.
// WithTariffModes is false for a caller that does not edit the two tariff letters; they then keep
// their current values.
void reloadCurrencyParameters(db::Database& base, bool withTariffModes)
{
    auto rs = parameterRecord(base);
    auto& a = app::applidev();
    // With no record in the table the shared values stay as they were, instead of being emptied.
    if (rs->Eof())
        return;
    a.Gl_LibDev1 = services::textOrEmpty(rs->value(QString::fromLatin1(data::TPAR::LIBDEV1)));
    a.Gl_LibDev2 = services::textOrEmpty(rs->value(QString::fromLatin1(data::TPAR::LIBDEV2)));
    // Set to 0 first, so that a null coefficient in the record gives 0 and not the coefficient of
    // an earlier load.
    a.Gl_CoefDev = 0;
    const QVariant coef = rs->value(QString::fromLatin1(data::TPAR::COEFFDEV));
    if (!coef.isNull())
        a.Gl_CoefDev = coef.toDouble();
    if (withTariffModes) {
        a.Gl_TarMatDef = services::textOrEmpty(rs->value(QString::fromLatin1(data::TPAR::TYP_TARIF_MAT)));
        a.Gl_TarMODef = services::textOrEmpty(rs->value(QString::fromLatin1(data::TPAR::TYP_TARIF_MO)));
    }
}

// ---- General parameters ---------------------------------------------------------------------

FPARGDEV::FPARGDEV(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FPARGDEV"));
    setWindowTitle(QStringLiteral("KORVANEX: Paramètres généraux"));
    setModal(true);
    // The source is made before the boxes, since each bound box takes it as an argument.
    DBD_PAR = new ui::DataSource(this, QStringLiteral("DBD_PAR"));
    DBD_PAR->setRecordSource(QString::fromLatin1(data::TPAR::Table));

    CTX_PAR_LIBDEV1 = ui::boundTextBox(this, DBD_PAR, "CTX_PAR_LIBDEV1", data::TPAR::LIBDEV1, 10);
    CTX_PAR_LIBDEV2 = ui::boundTextBox(this, DBD_PAR, "CTX_PAR_LIBDEV2", data::TPAR::LIBDEV2, 10);
    CTX_PAR_COEFFDEV = ui::boundTextBox(this, DBD_PAR, "CTX_PAR_COEFFDEV", data::TPAR::COEFFDEV, 0);
    CTX_PAR_TxTVADef = ui::boundTextBox(this, DBD_PAR, "CTX_PAR_TxTVADef", data::TPAR::TxTVADef, 0);
    services::installTextInput(CTX_PAR_LIBDEV1);
    services::installTextInput(CTX_PAR_LIBDEV2);
    services::installNumericInput(CTX_PAR_COEFFDEV, 1);
    services::installNumericInput(CTX_PAR_TxTVADef, 1);

    auto* matFrame = new QGroupBox(QStringLiteral("Tarification matières par défaut"), this);
    matFrame->setObjectName(QStringLiteral("FRM_TARIF_MAT"));
    auto* moFrame = new QGroupBox(QStringLiteral("Tarification main d'oeuvre par défaut"), this);
    moFrame->setObjectName(QStringLiteral("FRM_TARIF_MO"));
    // Three separate groups: checking Prix 1 or Prix 2 must not uncheck the choice between cost
    // price and sale price, and the labour options are independent of both.
    auto* matGroup = new QButtonGroup(this);
    auto* detGroup = new QButtonGroup(this);
    auto* moGroup = new QButtonGroup(this);
    OPT_TARIF_MAT = {ui::optionButton(matFrame, "OPT_TARIF_MAT", 0, QStringLiteral("- au prix de revient")),
                     ui::optionButton(matFrame, "OPT_TARIF_MAT", 1, QStringLiteral("- au prix de vente"))};
    auto* detPanel = new QWidget(matFrame);
    OPT_TARIF_MAT_DET = {ui::optionButton(detPanel, "OPT_TARIF_MAT_DET", 0, QStringLiteral("Prix 1")),
                         ui::optionButton(detPanel, "OPT_TARIF_MAT_DET", 1, QStringLiteral("Prix 2"))};
    OPT_TARIF_MO = {ui::optionButton(moFrame, "OPT_TARIF_MO", 0, QStringLiteral("- au prix de revient")),
                    ui::optionButton(moFrame, "OPT_TARIF_MO", 1, QStringLiteral("- au prix de vente"))};
    for (int i = 0; i < 2; ++i) {
        matGroup->addButton(OPT_TARIF_MAT[i], i);
        detGroup->addButton(OPT_TARIF_MAT_DET[i], i);
        moGroup->addButton(OPT_TARIF_MO[i], i);
        // Qt emits clicked for a user's click but not for setChecked, so code that checks an
        // option itself must also do what the click would have done. The index captured here is
        // the position in the list, 0 for cost price and 1 for sale price.
        connect(OPT_TARIF_MAT[i], &QRadioButton::clicked, this, [this, i] { OPT_TARIF_MAT_Click(i); });
        connect(OPT_TARIF_MO[i], &QRadioButton::clicked, this, [this, i] { OPT_TARIF_MO_Click(i); });
    }
    auto* matLayout = new QVBoxLayout(matFrame);
    matLayout->addWidget(OPT_TARIF_MAT[0]);
    matLayout->addWidget(OPT_TARIF_MAT[1]);
    auto* detLayout = new QHBoxLayout(detPanel);
    detLayout->addWidget(OPT_TARIF_MAT_DET[0]);
    detLayout->addWidget(OPT_TARIF_MAT_DET[1]);
    matLayout->addWidget(detPanel);
    auto* moLayout = new QVBoxLayout(moFrame);
    moLayout->addWidget(OPT_TARIF_MO[0]);
    moLayout->addWidget(OPT_TARIF_MO[1]);

    CTX_NOMFICH_EXCEL = ui::boundTextBox(this, DBD_PAR, "CTX_NOMFICH_EXCEL", data::TPAR::NOMFICH_EXCEL, 15);
    CTX_PATH_EXCEL = ui::boundTextBox(this, DBD_PAR, "CTX_PATH_EXCEL", data::TPAR::PATH_EXCEL, 50);
    services::installTextInput(CTX_NOMFICH_EXCEL);
    services::installTextInput(CTX_PATH_EXCEL);
    // The option buttons are not bound to the record. These two hidden boxes are, and carry the
    // choice as a letter: R for cost price, V for sale price, and for materials V for Prix 1 and P
    // for Prix 2.
    CTX_TPAR_TYP_TARIF_MAT = ui::boundTextBox(this, DBD_PAR, "CTX_TPAR_TYP_TARIF_MAT", data::TPAR::TYP_TARIF_MAT, 0);
    CTX_TPAR_TYP_TARIF_MO = ui::boundTextBox(this, DBD_PAR, "CTX_TPAR_TYP_TARIF_MO", data::TPAR::TYP_TARIF_MO, 0);
    CTX_TPAR_TYP_TARIF_MAT->setVisible(false);
    CTX_TPAR_TYP_TARIF_MO->setVisible(false);
    Cmd_Update = ui::commandButton(this, "Cmd_Update", QStringLiteral("&Enreg."));
    Cmd_Quitter = ui::commandButton(this, "Cmd_Quitter", QStringLiteral("&Quit"));
    connect(Cmd_Update, &QPushButton::clicked, this, [this] { Cmd_Update_Click(); });
    connect(Cmd_Quitter, &QPushButton::clicked, this, &FPARGDEV::Cmd_Quitter_Click);
    // The filter goes on the radio buttons alone, as eventFilter treats Enter for them and for no
    // other control.
    for (QRadioButton* b : OPT_TARIF_MAT + OPT_TARIF_MO + OPT_TARIF_MAT_DET)
        b->installEventFilter(this);

    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Libellé devise principale"), CTX_PAR_LIBDEV1);
    form->addRow(QStringLiteral("Libellé devise secondaire"), CTX_PAR_LIBDEV2);
    form->addRow(QStringLiteral("Coeff. conversion dev. principale en dev. secondaire"), CTX_PAR_COEFFDEV);
    auto* vat = new QHBoxLayout;
    vat->addWidget(CTX_PAR_TxTVADef);
    vat->addWidget(new QLabel(QStringLiteral("%"), this));
    form->addRow(QStringLiteral("TVA par défaut"), vat);
    layout->addLayout(form);
    layout->addWidget(matFrame);
    layout->addWidget(moFrame);
    auto* excel = new QFormLayout;
    excel->addRow(QStringLiteral("Nom du fichier des modèles de calcul Excel"), CTX_NOMFICH_EXCEL);
    excel->addRow(QStringLiteral("Chemin"), CTX_PATH_EXCEL);
    layout->addLayout(excel);
    auto* bar = new QHBoxLayout;
    bar->addStretch(1);
    bar->addWidget(Cmd_Update);
    bar->addWidget(Cmd_Quitter);
    layout->addLayout(bar);
    layout->addWidget(CTX_TPAR_TYP_TARIF_MAT);
    layout->addWidget(CTX_TPAR_TYP_TARIF_MO);
}

bool FPARGDEV::eventFilter(QObject* watched, QEvent* e)
{
    // Enter in an option group moves on to the next field.
    if (e->type() == QEvent::KeyPress && qobject_cast<QRadioButton*>(watched)) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // A Tab is sent in place of the Enter, and returning true stops the key there.
            // Otherwise it could travel up to the dialog, where Enter presses the default button.
            ui::Envoi_Touches(QStringLiteral("{TAB}"));
            return true;
        }
    }
    return QDialog::eventFilter(watched, e);
}

// QDialog brings accept and reject here, Escape included, so these ways out also go through the
// unloading of the window.
void FPARGDEV::done(int result) { ui::closeAndUnload(this, unloading_, result); }

void FPARGDEV::Form_Load()
{
    loadWindow(this, DBD_PAR);
}

bool FPARGDEV::event(QEvent* e)
{
    // The window is modal: it becomes the program's active window once, when it is shown.
    // Coming back to it from another program or from a message box shows the options as the
    // user left them, not as the record holds them.
    if (e->type() == QEvent::WindowActivate && !activated_) {
        // Set before the call, so that another activation arriving while Form_Activate runs does
        // not start it again.
        activated_ = true;
        Form_Activate();
    }
    return QDialog::event(e);
}

// Translates the stored letters into checked options. For materials, R checks cost price and greys
// the two details, V checks sale price with Prix 1, and anything else, P or an empty box, checks
// sale price with Prix 2. For labour, anything but R counts as sale price.
void FPARGDEV::Form_Activate()
{
    const QString mat = CTX_TPAR_TYP_TARIF_MAT->text();
    if (mat == QLatin1String("R")) {
        OPT_TARIF_MAT[0]->setChecked(true);
        OPT_TARIF_MAT_DET[0]->setEnabled(false);
        OPT_TARIF_MAT_DET[1]->setEnabled(false);
    } else {
        OPT_TARIF_MAT[1]->setChecked(true);
        OPT_TARIF_MAT_DET[0]->setEnabled(true);
        OPT_TARIF_MAT_DET[1]->setEnabled(true);
        // Checked directly and not through OPT_TARIF_MAT_Click, which selects Prix 1 and would
        // lose a stored P.
        OPT_TARIF_MAT_DET[mat == QLatin1String("V") ? 0 : 1]->setChecked(true);
    }
    const int mo = CTX_TPAR_TYP_TARIF_MO->text() == QLatin1String("R") ? 0 : 1;
    OPT_TARIF_MO[mo]->setChecked(true);
    // Selecting the labour option acts as a click on it: its letter goes to the hidden box.
    OPT_TARIF_MO_Click(mo);
}

// The details only make sense with a sale price. A click on sale price starts from Prix 1; a click
// on cost price greys the two details without unchecking them.
void FPARGDEV::OPT_TARIF_MAT_Click(int index)
{
    const bool sale = index == 1;
    OPT_TARIF_MAT_DET[0]->setEnabled(sale);
    OPT_TARIF_MAT_DET[1]->setEnabled(sale);
    if (sale)
        OPT_TARIF_MAT_DET[0]->setChecked(true);
}

// The labour letter goes into its bound box at once, while the material letter is worked out only
// when saving.
void FPARGDEV::OPT_TARIF_MO_Click(int index)
{
    setBoundText(CTX_TPAR_TYP_TARIF_MO, index == 0 ? QStringLiteral("R") : QStringLiteral("V"));
}

// Returns true only when the record was written; Cmd_Quitter_Click relies on this to keep the
// window open after a failure.
bool FPARGDEV::Cmd_Update_Click()
{
    QString mat;
    // Cost price is tested first because a greyed detail may still be checked. With cost price and
    // Prix 1 both checked the letter is R, not V.
    if (OPT_TARIF_MAT[0]->isChecked())
        mat = QStringLiteral("R");
    else if (OPT_TARIF_MAT_DET[0]->isChecked())
        mat = QStringLiteral("V");
    else
        mat = QStringLiteral("P");
    // The letter must be in the bound box before UpdateRecord, which is what stores it.
    setBoundText(CTX_TPAR_TYP_TARIF_MAT, mat);
    auto& a = app::applidev();
    try {
        DBD_PAR->UpdateRecord();
    } catch (const db::Error& e) {
        // The record stays as stored and the input stays in the boxes for another try.
        ui::MsgBox(QStringLiteral("Cmd_Update : ") + e.description());
        return false;
    }
    // The shared Excel values change only after the write succeeded, so a failed save leaves the
    // session with its former path and file name. They are set here because
    // reloadCurrencyParameters does not read them.
    a.Gl_PathExcel = sys::withFinalSeparator(CTX_PATH_EXCEL->text());
    a.Gl_FichExcel = CTX_NOMFICH_EXCEL->text();
    Cmd_Quitter->setFocus();
    return true;
}

void FPARGDEV::Cmd_Quitter_Click()
{
    if (services::Dirty(this)) {
        if (ui::MsgBox(QStringLiteral("Voulez-vous enregistrer votre saisie"), ui::vbYesNo) == ui::vbYes) {
            if (!Cmd_Update_Click())
                return;   // nothing was written: the window stays open with the input
        } else {
            // The answer no drops the input: the boxes are refreshed from the source before the
            // window is unloaded.
            DBD_PAR->UpdateControls();
        }
    }
    // Done even when nothing was changed, and read back from the database, so that the shared
    // values follow the stored record. An error here is shown but does not prevent the window from
    // closing.
    try {
        if (auto base = DBD_PAR->Database())
            reloadCurrencyParameters(*base, true);
    } catch (const db::Error& e) {
        ui::MsgBox(e.description());
    }
    services::Libere_RowSource(this);
    ui::unload(this);
}

// ---- Free dossier fields --------------------------------------------------------------------

int Taille_Champ_User(int n)
{
    // Gives -1 when the size cannot be known: no open database, no such field, or an error while
    // reading the definitions. The rules then apply no cap. N starts at 1, so the first row asks
    // for TDOS_USER1.
    auto base = app::applidev().DB_Devis;
    if (!base)
        return -1;
    try {
        auto& defs = base->TableDefs();
        // The definitions are read again first, so that the size is the one the table has now.
        defs.Refresh();
        const db::TableDef& t = defs[QString(data::TDOS::Table)];
        const QString name = QStringLiteral("TDOS_USER%1").arg(n);
        if (!t.hasField(name))
            return -1;
        return t.field(name).Size;
    } catch (const db::Error&) {
        return -1;
    }
}

FPERSO::FPERSO(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FPERSO"));
    setWindowTitle(QStringLiteral("KORVANEX: Personnalisation"));
    setModal(true);
    DBD_PAR = new ui::DataSource(this, QStringLiteral("DBD_PAR"));
    DBD_PAR->setRecordSource(QString::fromLatin1(data::TPAR::Table));

    auto* frame = new QGroupBox(QStringLiteral("Champs paramétrables des dossiers"), this);
    frame->setObjectName(QStringLiteral("FRM_USER"));
    auto* grid = new QGridLayout(frame);
    const QString headings[] = {QStringLiteral("Libellé"), QStringLiteral("Type"), QStringLiteral("Déc."),
                                QStringLiteral("Long."), QStringLiteral("Réf. table")};
    // Column 0 is left for the row numbers, hence the shift by one: the label heading sits in
    // column 1 and the table heading in column 5.
    for (int c = 0; c < 5; ++c)
        grid->addWidget(new QLabel(headings[c], frame), 0, c + 1);
    for (int i = 0; i < Rows; ++i) {
        const int n = i + 1;
        grid->addWidget(new QLabel(QString::number(n), frame), n, 0);
        ui::BoundTextBox* boxes[5] = {
            ui::boundTextBox(frame, DBD_PAR, "CTX_USER_LIB", data::TPAR::LIBUSER(n), 15),
            ui::boundTextBox(frame, DBD_PAR, "CTX_USER_TYP", data::TPAR::USER_TYP(n), 1),
            ui::boundTextBox(frame, DBD_PAR, "CTX_USER_DEC", data::TPAR::USER_DEC(n), 2),
            ui::boundTextBox(frame, DBD_PAR, "CTX_USER_LNG", data::TPAR::USER_LNG(n), 2),
            ui::boundTextBox(frame, DBD_PAR, "CTX_USER_TAB", data::TPAR::USER_TAB(n), 10),
        };
        // The five lists run in parallel: the same position in each belongs to the same free
        // field, and rowOf and applyRow depend on it.
        CTX_USER_LIB << boxes[0];
        CTX_USER_TYP << boxes[1];
        CTX_USER_DEC << boxes[2];
        CTX_USER_LNG << boxes[3];
        CTX_USER_TAB << boxes[4];
        for (int c = 0; c < 5; ++c) {
            // The boxes of a column share one name, so this property is what tells eventFilter the
            // row a box belongs to.
            boxes[c]->setProperty("Index", i);
            services::installTextInput(boxes[c]);
            boxes[c]->installEventFilter(this);
            grid->addWidget(boxes[c], n, c + 1);
        }
    }
    Cmd_Update = ui::commandButton(this, "Cmd_Update", QStringLiteral("&Enreg."));
    Cmd_Quitter = ui::commandButton(this, "Cmd_Quitter", QStringLiteral("&Quit"));
    connect(Cmd_Update, &QPushButton::clicked, this, [this] { Cmd_Update_Click(); });
    connect(Cmd_Quitter, &QPushButton::clicked, this, &FPERSO::Cmd_Quitter_Click);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(frame);
    auto* bar = new QHBoxLayout;
    bar->addStretch(1);
    bar->addWidget(Cmd_Update);
    bar->addWidget(Cmd_Quitter);
    layout->addLayout(bar);
}

void FPERSO::done(int result) { ui::closeAndUnload(this, unloading_, result); }

void FPERSO::Form_Load()
{
    loadWindow(this, DBD_PAR);
}

bool FPERSO::event(QEvent* e)
{
    // The window is modal: it becomes the program's active window once, when it is shown.
    // Coming back to it from another program or from a message box shows the options as the
    // user left them, not as the record holds them.
    if (e->type() == QEvent::WindowActivate && !activated_) {
        activated_ = true;
        Form_Activate();
    }
    return QDialog::event(e);
}

// Takes the row as it stands on screen, unsaved input and enabled states included, so the rules
// can work on plain values without touching the controls.
FreeFieldRow FPERSO::rowOf(int i) const
{
    FreeFieldRow row;
    row.lib = CTX_USER_LIB[i]->text();
    row.typ = CTX_USER_TYP[i]->text();
    row.dec = CTX_USER_DEC[i]->text();
    row.lng = CTX_USER_LNG[i]->text();
    row.tab = CTX_USER_TAB[i]->text();
    row.decEnabled = CTX_USER_DEC[i]->isEnabled();
    row.lngEnabled = CTX_USER_LNG[i]->isEnabled();
    return row;
}

// The counterpart of rowOf, except that the label is not written back: the handlers let the rules
// adjust the other four boxes, never what was typed as label.
void FPERSO::applyRow(int i, const FreeFieldRow& row)
{
    setBoundText(CTX_USER_TYP[i], row.typ);
    setBoundText(CTX_USER_DEC[i], row.dec);
    setBoundText(CTX_USER_LNG[i], row.lng);
    setBoundText(CTX_USER_TAB[i], row.tab);
    CTX_USER_DEC[i]->setEnabled(row.decEnabled);
    CTX_USER_LNG[i]->setEnabled(row.lngEnabled);
}

// Only the enabled states are applied, not the texts, so opening the window does not alter the
// stored definitions.
void FPERSO::Form_Activate()
{
    for (int i = 0; i < Rows; ++i) {
        FreeFieldRow row = rowOf(i);
        activationRule(row);
        CTX_USER_DEC[i]->setEnabled(row.decEnabled);
        CTX_USER_LNG[i]->setEnabled(row.lngEnabled);
    }
}

// An empty label empties the row, so leaving this box can clear the four others.
void FPERSO::CTX_USER_LIB_LostFocus(int i)
{
    FreeFieldRow row = rowOf(i);
    labelRule(row);
    applyRow(i, row);
}

// The type rule may fill or cap the length, which is why it needs the size of the matching dossier
// field; row i goes with field i + 1.
void FPERSO::CTX_USER_TYP_LostFocus(int i)
{
    FreeFieldRow row = rowOf(i);
    bool beep = false;
    const FreeFieldFocus focus = typeRule(row, Taille_Champ_User(i + 1), &beep);
    if (beep)
        ui::Beep();
    // The row is written back before the focus moves, because Qt ignores setFocus on a disabled
    // box and the rule may just have enabled the one to go to.
    applyRow(i, row);
    if (focus == FreeFieldFocus::Length)
        CTX_USER_LNG[i]->setFocus();
    else if (focus == FreeFieldFocus::Decimals)
        CTX_USER_DEC[i]->setFocus();
}

// The size is asked for again at each exit from the box, not kept from the type rule, so the cap
// follows the table as it is.
void FPERSO::CTX_USER_LNG_LostFocus(int i)
{
    FreeFieldRow row = rowOf(i);
    lengthRule(row, Taille_Champ_User(i + 1));
    applyRow(i, row);
}

// Decimals are judged from the row alone, without the size of the dossier field.
void FPERSO::CTX_USER_DEC_LostFocus(int i)
{
    FreeFieldRow row = rowOf(i);
    decimalsRule(row);
    applyRow(i, row);
}

bool FPERSO::eventFilter(QObject* watched, QEvent* e)
{
    // Qt also sends FocusOut when the whole window loses the focus, so a rule can run again on a
    // row that has not changed. It runs before the box itself handles the event.
    if (e->type() == QEvent::FocusOut) {
        auto* box = qobject_cast<ui::BoundTextBox*>(watched);
        // A watched object that is not a bound box gives -1 and is skipped. A box without the
        // property would read as 0, so the box is also compared with the one in the list. The
        // table reference has no rule on exit; it is checked when saving.
        const int i = box ? box->property("Index").toInt() : -1;
        if (i >= 0 && i < Rows) {
            if (box == CTX_USER_LIB[i])
                CTX_USER_LIB_LostFocus(i);
            else if (box == CTX_USER_TYP[i])
                CTX_USER_TYP_LostFocus(i);
            else if (box == CTX_USER_LNG[i])
                CTX_USER_LNG_LostFocus(i);
            else if (box == CTX_USER_DEC[i])
                CTX_USER_DEC_LostFocus(i);
        }
    }
    return QDialog::eventFilter(watched, e);
}

// Returns false when a table name is refused or the write fails; in both cases Cmd_Quitter_Click
// leaves the window open.
bool FPERSO::Cmd_Update_Click()
{
    // The dossier window opens each named choice table of CTRLKORV.MDB: a name it does not hold
    // is refused here, before it is ever stored.
    QStringList named;
    for (auto* box : CTX_USER_TAB)
        named << box->text().trimmed();
    // Rows without a table drop out here; when none is left, the choice database is not opened at
    // all.
    named.removeAll(QString());
    if (!named.isEmpty()) {
        QStringList tables;
        const QString choices =
            sys::toLocalPath(app::applidev().Rep_Devis + QString::fromLatin1(data::files::ChoiceDatabase));
        // Without the file the list of tables stays empty, so every name is reported missing and
        // the save is refused.
        if (QFileInfo::exists(choices)) {
            try {
                auto base = db::DBEngine::OpenDatabase(choices, false, true);
                auto& defs = base->TableDefs();
                for (int i = 0; i < defs.Count(); ++i)
                    tables << defs[i].Name();
            } catch (const db::Error&) {
                // An error halfway could leave part of the list. It is emptied so that the names
                // are all refused together, whatever had been read.
                tables.clear();
            }
        }
        const QStringList missing = missingChoiceTables(named, tables);
        if (!missing.isEmpty()) {
            ui::MsgBox(services::TRAD(QStringLiteral("Table de choix introuvable dans CTRLKORV.MDB : ")) +
                       missing.join(QStringLiteral(", ")));
            return false;
        }
    }
    try {
        DBD_PAR->UpdateRecord();
    } catch (const db::Error& e) {
        ui::MsgBox(QStringLiteral("Cmd_Update : ") + e.description());
        return false;
    }
    return true;
}

void FPERSO::Cmd_Quitter_Click()
{
    // Saving can fail on an unknown table as well as on the write; either way the user returns to
    // the rows as typed. Answering no reloads the boxes and skips the table check.
    if (services::Dirty(this)) {
        if (ui::MsgBox(services::TRAD(QStringLiteral("Voulez-vous enregistrer votre saisie ?")), ui::vbYesNo) ==
            ui::vbYes) {
            if (!Cmd_Update_Click())
                return;
        } else {
            DBD_PAR->UpdateControls();
        }
    }
    try {
        if (auto base = DBD_PAR->Database())
            reloadCurrencyParameters(*base, false);
    } catch (const db::Error& e) {
        ui::MsgBox(e.description());
    }
    services::Libere_RowSource(this);
    ui::unload(this);
}

}  // namespace settings
