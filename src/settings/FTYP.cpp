/*
 * Builds and runs a window that edits the rows of table TTYP through one data source, DBD_TYP, to
 * which the fields and the list are bound. Each row goes with a model file named after its code,
 * so creating, renaming, duplicating and deleting a row also copies, renames or deletes a file.
 * The row is written first and the file follows, whether the write comes from the save button,
 * from a move in the list or from closing. Two members carry what is unfinished between handlers:
 * newPending_ for a row being created, pendingRename_ for a code change whose file must still be
 * renamed. Form_Load must run after construction, as it gives the data source its database and
 * reads the table.
 */
#include "settings/FTYP.h"
#include "platform/sys/files.h"
#include "app/composition_entry.h"

#include "app/context.h"
#include "data/names.h"
#include "platform/sys/error.h"
#include "platform/ui/app.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/keys.h"
#include "platform/ui/screen.h"
#include "platform/ui/windows.h"
#include "services/G_SERV.h"
#include "services/TRAD.h"
#include "services/buttonbar.h"
#include "services/calibration.h"
#include "services/values.h"
#include "services/grids/data_routines.h"
#include "settings/common.h"
#include "settings/models.h"
#include "app/APPLIDEV.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <optional>
#include <utility>

namespace settings {

namespace {

// The same name lights the menu entry in Form_Load and puts it out in closeEvent, so both calls
// must keep using this constant.
const QString TaskButton = QStringLiteral("CMD_M_TABL_TYPE");
const QString CrLf = QStringLiteral("\r\n");

// The description choices, in rows of the panel: first description left, second right.
const char* const InTable[] = {data::TTYP::DART1A, data::TTYP::DART2A, data::TTYP::DART1F, data::TTYP::DART2F,
                               data::TTYP::DTRF1,  data::TTYP::DTRF2,  data::TTYP::MaskET1, data::TTYP::MaskET2};
// Runs parallel to InTable and Captions: index i names the same description in the three arrays.
// buildDescriptionOptions reads eight entries from each, so an entry added or moved in one array
// has to be added or moved in the others, and the loop bound with them.
const char* const OutOfTable[] = {data::TTYP::DART1A_HT, data::TTYP::DART2A_HT, data::TTYP::DART1F_HT, data::TTYP::DART2F_HT,
                                  data::TTYP::DTRF1_HT,  data::TTYP::DTRF2_HT,  data::TTYP::MaskHT1,   data::TTYP::MaskHT2};
// These captions hold or may come to hold accented text and are read as UTF-8, whereas the column
// names of the two arrays above are read as Latin-1.
const char* const Captions[] = {"Descr. 1 des articles de type A", "Descr. 2 des articles de type A",
                                "Descr. 1 des articles de type F", "Descr. 2 des articles de type F",
                                "Descr. 1 du tarif achats",        "Descr. 2 du tarif achats",
                                "Masquer Descriptif 1",            "Masquer Descriptif 2"};

// Gives the text shown in the message boxes. The two error classes that carry a QString
// description are tried first; any other standard exception falls back to what(), read as UTF-8.
QString description(const std::exception& e)
{
    if (auto* d = dynamic_cast<const db::Error*>(&e))
        return d->description();
    if (auto* s = dynamic_cast<const sys::Error*>(&e))
        return s->description();
    return QString::fromUtf8(e.what());
}

// A caption of the window, named like its other controls so that the window's routines (the
// screen calibration, the translation) treat it as one of them.
QLabel* caption(QWidget* parent, const char* name, const QString& text)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    return label;
}

// The window's size on the design screen (800 x 600), in twips.
constexpr int DesignWidthTwips = 12000;
// 12000 twips for 800 pixels is 15 twips to the pixel, so this height stands for 480 of the 600
// pixels of the design screen.
constexpr int DesignHeightTwips = 7200;

}  // namespace

// The order of the calls matters. DBD_TYP exists before the controls that bind to it, buildFields
// creates the CTX_TARMAT and CTX_TARMO boxes that buildTariffOptions connects, and placeAreas
// needs the panel and the buttons already built. No row is read here: that waits for Form_Load.
FTYP::FTYP(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("FTYP"));
    setWindowTitle(QStringLiteral("KORVANEX: Gestion des types de devis"));
    // Closing only hides the window; the object and its members stay alive until their owner
    // destroys them, so code running after close() may still use them.
    setAttribute(Qt::WA_DeleteOnClose, false);

    DBD_TYP = new ui::DataSource(this, QStringLiteral("DBD_TYP"));
    DBD_TYP->setRecordSource(QStringLiteral("select * from TTYP order by TTYP_CODE"));
    DBG_TYPE = new ui::BoundGrid(this, QStringLiteral("DBG_TYPE"));

    QWidget* fields = buildFields();
    const auto [matFrame, moFrame] = buildTariffOptions();
    QGroupBox* descr = buildDescriptionOptions();
    buildDuplicationPanel();
    buildButtonBar();
    placeAreas(fields, matFrame, moFrame, descr);
    resize(ui::twipsToPixels(DesignWidthTwips), ui::twipsToPixels(DesignHeightTwips));
    buildList();
    connectDataSource();
}

// Besides the visible fields, two hidden text boxes are bound to the tariff columns. The radio
// buttons have no binding of their own: they write a letter into these boxes and are set again
// from them, so the boxes are the one place where the tariff modes are held.
QWidget* FTYP::buildFields()
{
    auto* fields = new QWidget(this);
    auto* top = new QGridLayout(fields);
    FTYP_CODE = ui::boundTextBox(fields, DBD_TYP, "FTYP_CODE", data::TTYP::CODE, 3);
    FTYP_LIB = ui::boundTextBox(fields, DBD_TYP, "FTYP_LIB", data::TTYP::LIB, 30);
    CHK_Desactive = ui::boundCheckBox(fields, DBD_TYP, QStringLiteral("CHK_Desactive"), QString(data::TTYP::Desactive),
                               QStringLiteral("Modèle Désactivé"));
    CTX_TARMAT = ui::boundTextBox(fields, DBD_TYP, "CTX_TARMAT", data::TTYP::TARMAT, 0);
    CTX_TARMO = ui::boundTextBox(fields, DBD_TYP, "CTX_TARMO", data::TTYP::TARMO, 0);
    CTX_TARMAT->setVisible(false);
    CTX_TARMO->setVisible(false);
    top->setContentsMargins(0, 0, 0, 0);
    top->addWidget(caption(fields, "CTL_CODE", QStringLiteral("Code")), 0, 0);
    top->addWidget(FTYP_CODE, 0, 1);
    top->addWidget(caption(fields, "CTL_LIB", QStringLiteral("Libellé")), 1, 0);
    top->addWidget(FTYP_LIB, 1, 1);
    top->addWidget(CHK_Desactive, 2, 1);
    top->addWidget(CTX_TARMAT, 3, 0);
    top->addWidget(CTX_TARMO, 3, 1);
    services::installTextInput(FTYP_CODE);
    services::installTextInput(FTYP_LIB);
    // Lets eventFilter see the focus arriving in the code box, which it hands to
    // FTYP_CODE_GotFocus.
    FTYP_CODE->installEventFilter(this);
    return fields;
}

std::pair<QGroupBox*, QGroupBox*> FTYP::buildTariffOptions()
{
    // Tariff option groups.
    auto* matFrame = new QGroupBox(QStringLiteral("Tarification matières habituelle"), this);
    matFrame->setObjectName(QStringLiteral("FRM_TARIF_MAT"));
    auto* moFrame = new QGroupBox(QStringLiteral("Tarification main d'oeuvre habituelle"), this);
    moFrame->setObjectName(QStringLiteral("FRM_TARIF_MO"));
    OPT_TARIF_MAT = {ui::optionButton(matFrame, "OPT_TARIF_MAT", 0, QStringLiteral("au prix de revient")),
                     ui::optionButton(matFrame, "OPT_TARIF_MAT", 1, QStringLiteral("au prix de vente"))};
    OPT_TARIF_MAT_DET = {ui::optionButton(matFrame, "OPT_TARIF_MAT_DET", 0, QStringLiteral("Prix 1")),
                         ui::optionButton(matFrame, "OPT_TARIF_MAT_DET", 1, QStringLiteral("Prix 2"))};
    OPT_TARIF_MO = {ui::optionButton(moFrame, "OPT_TARIF_MO", 0, QStringLiteral("au prix de revient")),
                    ui::optionButton(moFrame, "OPT_TARIF_MO", 1, QStringLiteral("au prix de vente"))};
    auto* matGroup = new QButtonGroup(this);   // the four material options are one group
    auto* moGroup = new QButtonGroup(this);
    // The position in this array becomes the button's id and the number given to matOptionClicked:
    // 0 cost price, 1 sale price, 2 Prix 1, 3 Prix 2. Reordering it would change which letter a
    // click stores.
    QRadioButton* matButtons[] = {OPT_TARIF_MAT[0], OPT_TARIF_MAT[1], OPT_TARIF_MAT_DET[0], OPT_TARIF_MAT_DET[1]};
    for (int i = 0; i < 4; ++i) {
        matGroup->addButton(matButtons[i], i);
        // The signal is clicked and not toggled because setChecked does not emit it. tarMatChanged
        // can therefore set the buttons from the record without the buttons writing back into the
        // bound box and marking it as edited.
        connect(matButtons[i], &QRadioButton::clicked, this, [this, i] { matOptionClicked(i); });
    }
    for (int i = 0; i < 2; ++i) {
        moGroup->addButton(OPT_TARIF_MO[i], i);
        connect(OPT_TARIF_MO[i], &QRadioButton::clicked, this,
                [this, i] { setBoundText(CTX_TARMO, i == 0 ? QStringLiteral("R") : QStringLiteral("V")); });
    }
    // The filter serves two purposes: the first two buttons are watched for losing the focus, the
    // two price buttons for the Enter key.
    for (QRadioButton* b : {OPT_TARIF_MAT[0], OPT_TARIF_MAT[1], OPT_TARIF_MAT_DET[0], OPT_TARIF_MAT_DET[1]})
        b->installEventFilter(this);
    auto* matLayout = new QGridLayout(matFrame);
    matLayout->addWidget(OPT_TARIF_MAT[0], 0, 0);
    matLayout->addWidget(OPT_TARIF_MAT[1], 1, 0);
    matLayout->addWidget(OPT_TARIF_MAT_DET[0], 1, 1);
    matLayout->addWidget(OPT_TARIF_MAT_DET[1], 2, 1);
    auto* moLayout = new QVBoxLayout(moFrame);
    moLayout->addWidget(OPT_TARIF_MO[0]);
    moLayout->addWidget(OPT_TARIF_MO[1]);
    // The way back from data to buttons: whenever the text of a hidden box changes, by a move to
    // another row or by a click that stores a letter, the buttons are set again from it.
    connect(CTX_TARMAT, &QLineEdit::textChanged, this, &FTYP::tarMatChanged);
    connect(CTX_TARMO, &QLineEdit::textChanged, this, &FTYP::tarMoChanged);
    return {matFrame, moFrame};
}

QGroupBox* FTYP::buildDescriptionOptions()
{
    // Description options.
    auto* descr = new QGroupBox(QStringLiteral("Options de composition des descriptifs complémentaires"), this);
    descr->setObjectName(QStringLiteral("FRM_DESCRIPTIFS"));
    auto* dl = new QGridLayout(descr);
    dl->addWidget(caption(descr, "CTL_DansTableau", QStringLiteral("Dans le tableau")), 0, 0, 1, 2);
    dl->addWidget(caption(descr, "CTL_HorsTableau", QStringLiteral("Hors tableau")), 0, 2, 1, 2);
    // Each pass makes one in-table and one out-of-table check box for the same description. For i
    // = 3 the grid row is 1 + 3 / 2 = 2, with the first box in column 1 and the second in column 2
    // + 1 = 3. The control's name is BXK_ followed by the column name without its first five
    // characters, and BXK is keyed by the full column name.
    for (int i = 0; i < 8; ++i) {
        const QString in = QString::fromLatin1(InTable[i]);
        const QString out = QString::fromLatin1(OutOfTable[i]);
        // Inside the loop this local hides the function caption(); the labels that need the
        // function are made before and after the loop.
        const QString caption = QString::fromUtf8(Captions[i]);
        BXK.insert(in, ui::boundCheckBox(descr, DBD_TYP, QStringLiteral("BXK_") + in.mid(5), in, caption));
        BXK.insert(out, ui::boundCheckBox(descr, DBD_TYP, QStringLiteral("BXK_") + out.mid(5), out, caption));
        dl->addWidget(BXK[in], 1 + i / 2, i % 2);
        dl->addWidget(BXK[out], 1 + i / 2, 2 + i % 2);
    }
    BXK_LibEnTitre = ui::boundCheckBox(descr, DBD_TYP, QStringLiteral("BXK_LibEnTitre"), QString(data::TTYP::LibEnTitre),
                                QStringLiteral("Libellé article en titre du descriptif"));
    CHK_TitreEnGras = ui::boundCheckBox(descr, DBD_TYP, QStringLiteral("CHK_TitreEnGras"), QString(data::TTYP::TitreEnGras),
                                 QStringLiteral("En gras"));
    CHK_TitreSouligne = ui::boundCheckBox(descr, DBD_TYP, QStringLiteral("CHK_TitreSouligne"),
                                   QString(data::TTYP::TitreSouligne), QStringLiteral("Souligné"));
    CTX_TitreCorps = ui::boundTextBox(descr, DBD_TYP, "CTX_TitreCorps", data::TTYP::TitreCorps, 3);
    // The eight descriptions fill grid rows 1 to 4 under the headings of row 0, so the title
    // options start at row 5. More descriptions would push them down.
    dl->addWidget(BXK_LibEnTitre, 5, 0, 1, 2);
    dl->addWidget(CHK_TitreEnGras, 5, 2);
    dl->addWidget(CHK_TitreSouligne, 5, 3);
    dl->addWidget(caption(descr, "CTL_TitreCorps", QStringLiteral("Taille")), 6, 2);
    dl->addWidget(CTX_TitreCorps, 6, 3);
    return descr;
}

void FTYP::buildDuplicationPanel()
{
    // Duplication panel.
    FRM_DUPLI = new QGroupBox(QStringLiteral("Duplication de type de devis"), this);
    FRM_DUPLI->setObjectName(QStringLiteral("FRM_DUPLI"));
    // The two boxes of this panel are plain line edits, not bound to DBD_TYP: typing in them
    // changes no record, and CMD_OKDupli_Click reads them when the duplication is run. Their
    // lengths, 3 and 30, match the figures given for FTYP_CODE and FTYP_LIB.
    CTX_CODEDUPLI = new QLineEdit(FRM_DUPLI);
    CTX_CODEDUPLI->setObjectName(QStringLiteral("CTX_CODEDUPLI"));
    CTX_CODEDUPLI->setMaxLength(3);
    CTX_LIBDUPLI = new QLineEdit(FRM_DUPLI);
    CTX_LIBDUPLI->setObjectName(QStringLiteral("CTX_LIBDUPLI"));
    CTX_LIBDUPLI->setMaxLength(30);
    CMD_OKDupli = ui::commandButton(FRM_DUPLI, "CMD_OKDupli", QStringLiteral("Exécuter la duplication"), QString());
    CMD_AnnuleDUPLI = ui::commandButton(FRM_DUPLI, "CMD_AnnuleDUPLI", QStringLiteral("Annuler"), QString());
    auto* fl = new QGridLayout(FRM_DUPLI);
    fl->addWidget(caption(FRM_DUPLI, "CTL_CODEDUPLI", QStringLiteral("Nouveau Code")), 0, 0);
    fl->addWidget(CTX_CODEDUPLI, 0, 1);
    fl->addWidget(caption(FRM_DUPLI, "CTL_LIBDUPLI", QStringLiteral("Nouveau Libellé")), 1, 0);
    fl->addWidget(CTX_LIBDUPLI, 1, 1);
    fl->addWidget(CMD_OKDupli, 2, 0);
    fl->addWidget(CMD_AnnuleDUPLI, 2, 1);
    FRM_DUPLI->setVisible(false);
    connect(CMD_OKDupli, &QPushButton::clicked, this, &FTYP::CMD_OKDupli_Click);
    connect(CMD_AnnuleDUPLI, &QPushButton::clicked, this, &FTYP::CMD_AnnuleDUPLI_Click);
}

void FTYP::buildButtonBar()
{
    // Button bar.
    Cmd_ADD = ui::commandButton(this, "Cmd_ADD", QStringLiteral("&Créer"), QStringLiteral("Saisir une nouvelle fiche"));
    Cmd_Update = ui::commandButton(this, "Cmd_Update", QStringLiteral("&Enreg."), QStringLiteral("Enregistrer la saisie (F10)"));
    Cmd_Annul = ui::commandButton(this, "Cmd_Annul", QStringLiteral("A&nnul"), QStringLiteral("Annuler les modifications"));
    Cmd_Delete = ui::commandButton(this, "Cmd_Delete", QStringLiteral("&Suppr."), QStringLiteral("Supprimer la fiche"));
    CMD_REFRESH = ui::commandButton(this, "CMD_REFRESH", QStringLiteral("Ac&tu."), QStringLiteral("Actualiser l'affichage"));
    Cmd_Dupli = ui::commandButton(this, "Cmd_Dupli", QStringLiteral("Dupl&i"), QStringLiteral("Duplication du devis"));
    Cmd_Compo = ui::commandButton(this, "Cmd_Compo", QStringLiteral("&Docu"), QStringLiteral("Créer / modifier le document"));
    Cmd_Quitter = ui::commandButton(this, "Cmd_Quitter", QStringLiteral("&Quit"), QString());
    connect(Cmd_ADD, &QPushButton::clicked, this, &FTYP::Cmd_ADD_Click);
    connect(Cmd_Update, &QPushButton::clicked, this, &FTYP::Cmd_Update_Click);
    connect(Cmd_Annul, &QPushButton::clicked, this, &FTYP::Cmd_Annul_Click);
    connect(Cmd_Delete, &QPushButton::clicked, this, &FTYP::Cmd_Delete_Click);
    connect(CMD_REFRESH, &QPushButton::clicked, this, &FTYP::CMD_REFRESH_Click);
    connect(Cmd_Dupli, &QPushButton::clicked, this, &FTYP::Cmd_Dupli_Click);
    connect(Cmd_Compo, &QPushButton::clicked, this, &FTYP::Cmd_Compo_Click);
    connect(Cmd_Quitter, &QPushButton::clicked, this, &FTYP::Cmd_Quitter_Click);
}

// The areas in the window, laid out for the design screen: the code, label and tariff options in
// a row, the description options under them across the window, the duplication panel, then the
// list and the button bar.
void FTYP::placeAreas(QWidget* fields, QGroupBox* matFrame, QGroupBox* moFrame, QGroupBox* descr)
{
    auto* layout = new QVBoxLayout(this);
    auto* upper = new QHBoxLayout;
    upper->addWidget(fields, 1);
    upper->addWidget(matFrame);
    upper->addWidget(moFrame);
    layout->addLayout(upper);
    layout->addWidget(descr);
    layout->addWidget(FRM_DUPLI);
    // The list alone has a stretch factor in this column, so it takes the height gained when the
    // window grows.
    layout->addWidget(DBG_TYPE, 1);
    auto* bar = new QHBoxLayout;
    for (QPushButton* b : {Cmd_ADD, Cmd_Update, Cmd_Annul, Cmd_Delete, CMD_REFRESH, Cmd_Dupli, Cmd_Compo})
        bar->addWidget(b);
    bar->addStretch(1);
    bar->addWidget(Cmd_Quitter);
    layout->addLayout(bar);
}

void FTYP::buildList()
{
    // The list: code, label, deactivated; the code in red when its model is missing.
    DBG_TYPE->setMaxCols(3);
    DBG_TYPE->setDataField(1, QString(data::TTYP::CODE));
    DBG_TYPE->setDataField(2, QString(data::TTYP::LIB));
    DBG_TYPE->setDataField(3, QString(data::TTYP::Desactive));
    DBG_TYPE->setColHeaderText(1, QStringLiteral("Code"));
    DBG_TYPE->setColHeaderText(2, QStringLiteral("Libellé"));
    DBG_TYPE->setColHeaderText(3, QStringLiteral("Désactivé"));
    DBG_TYPE->setCellTypeOf(3, ui::CellTypeCheckBox);
    // Wide enough for a whole code and label (grid units: characters of the grid's font).
    DBG_TYPE->setColWidth(1, 6);
    DBG_TYPE->setColWidth(2, 32);
    DBG_TYPE->setColWidth(3, 8);
    for (int c = 1; c <= 3; ++c)
        DBG_TYPE->setColLocked(c, true);
    DBG_TYPE->setRowFillHook([](ui::RowFill& row) {
        // The file is looked for while the row is being filled, and the colour stays as it was
        // then. Code that creates or renames a model file must therefore fill the rows again
        // afterwards, as the handlers below do with refillRows.
        const bool found = modelExists(row.field(QString(data::TTYP::CODE)).toString());
        row.setForeColor(1, found ? QColor(0, 0, 0) : QColor(255, 0, 0));
        row.setBold(1, found);
    });
    DBG_TYPE->setDataSource(DBD_TYP);
    connect(DBG_TYPE, &ui::BoundGrid::DblClick, this, [this](int, int) { Cmd_Compo_Click(); });
}

void FTYP::connectDataSource()
{
    // The data source answers its own errors silently.
    connect(DBD_TYP, &ui::DataSource::Error, this, [](int, const QString&, int* response) {
        *response = 0;
        ui::setMousePointer(ui::vbDefault);
    });
    // Runs before the data source leaves or writes the current row. It does three things in order:
    // refuses an unusable code, puts the recordset in add mode for a new type that is not in it
    // yet, and notes a code change for the Reposition handler. When save is false nothing is going
    // to be written and only the old note is cleared.
    connect(DBD_TYP, &ui::DataSource::Validate, this, [this](int* action, bool* save) {
        // Moving or closing writes the input as saving does: a typed code that cannot name the
        // model file is refused here too, and the move does not happen.
        if (*save && (newRowPending() || FTYP_CODE->DataChanged()) && !sys::codeFitsFileName(FTYP_CODE->text())) {
            ui::MsgBox(services::TRAD(sys::codeRefusedMessage(FTYP_CODE->text())));
            *action = ui::vbDataActionCancel;
            return;
        }
        // With a new type pending but the recordset out of add mode, the write would land on the
        // existing current row; AddNew sends it to a new one.
        auto rs = DBD_TYP->Recordset();
        if (newPending_ && *save && rs && rs->EditMode() != db::dbEditAdd)
            rs->AddNew();
        // A code changed on an existing type and written by a move: its model follows it.
        pendingRename_.reset();
        if (*save && !newRowPending() && FTYP_CODE->DataChanged() && rs && !rs->Eof() && !rs->Bof())
            pendingRename_ = std::make_pair(storedCode(), FTYP_CODE->text());
    });
    // Runs once the move is done, so the row is already written when the file is renamed. The
    // creation flag falls as soon as the recordset is out of add mode; during Cmd_ADD_Click it
    // survives because AddNew comes before the notification.
    connect(DBD_TYP, &ui::DataSource::Reposition, this, [this] {
        auto rs = DBD_TYP->Recordset();
        if (rs && rs->EditMode() != db::dbEditAdd)
            newPending_ = false;
        if (pendingRename_) {
            // Copied and cleared before any file work: if the message box or the refill leads to
            // another reposition, the same rename is not tried twice.
            const auto rename = *pendingRename_;
            pendingRename_.reset();
            if (rename.first != rename.second) {
                try {
                    renameModel(rename.first, rename.second);
                } catch (const std::exception& e) {
                    ui::MsgBox(QStringLiteral("Cmd_Update : ") + description(e));
                }
                DBG_TYPE->refillRows();
            }
        }
    });
}

FTYP::~FTYP() = default;

// Reads the code from the recordset, not from the text box, so an unsaved edit does not show in
// it. Empty when there is no current row to read: no recordset, a row being added, or an empty
// table. Callers that need the old code must ask before the row is written.
QString FTYP::storedCode() const
{
    auto rs = DBD_TYP->Recordset();
    if (!rs || rs->EditMode() == db::dbEditAdd || rs->Eof() || rs->Bof())
        return QString();
    return services::textOrEmpty(rs->value(QString(data::TTYP::CODE)));
}

// Either sign is enough: the window's own flag, or the recordset being in add mode. Neither covers
// every moment, since the flag can still be up when the recordset has left add mode, the case the
// Validate handler deals with.
bool FTYP::newRowPending() const
{
    auto rs = DBD_TYP->Recordset();
    return newPending_ || (rs && rs->EditMode() == db::dbEditAdd);
}

// Init_Data hands over the path of the quote database, so it comes before Refresh, which reads the
// table. Only database errors are caught here; any other exception goes on to the caller.
void FTYP::Form_Load()
{
    ui::load(this);
    services::Calibre_Ecran(this, -1);
    services::Allumer_Menu(TaskButton);
    services::Init_Data(this, quoteDatabasePath());
    appendDataLabel(this);
    try {
        DBD_TYP->Refresh();
    } catch (const db::Error& e) {
        // The list stays empty; the window stays usable and says why.
        ui::MsgBox(QStringLiteral("DBD_TYP : ") + e.description());
    }
    // A line edit emits textChanged only when its text really changes. If the boxes were empty and
    // stay empty, as with an empty table, no signal comes, so the buttons are set here once by
    // hand.
    tarMatChanged();
    tarMoChanged();
}

// ---- Tariff options -------------------------------------------------------------------------

void FTYP::tarMatChanged()
{
    // R checks the cost price and greys the two detail prices. Any other text enables them: V
    // checks Prix 1, and everything else, P or an empty box included, checks Prix 2. As the four
    // buttons are exclusive, checking a detail price leaves the sale price button itself
    // unchecked.
    const QString v = CTX_TARMAT->text();
    if (v == QLatin1String("R")) {
        OPT_TARIF_MAT[0]->setChecked(true);
        OPT_TARIF_MAT_DET[0]->setEnabled(false);
        OPT_TARIF_MAT_DET[1]->setEnabled(false);
        return;
    }
    OPT_TARIF_MAT_DET[0]->setEnabled(true);
    OPT_TARIF_MAT_DET[1]->setEnabled(true);
    OPT_TARIF_MAT_DET[v == QLatin1String("V") ? 0 : 1]->setChecked(true);
}

// Only R selects the cost price; V, an empty box and any other text show the sale price. The box
// itself is not altered, so an empty value stays empty until a button is clicked.
void FTYP::tarMoChanged()
{
    OPT_TARIF_MO[CTX_TARMO->text() == QLatin1String("R") ? 0 : 1]->setChecked(true);
}

void FTYP::matOptionClicked(int which)
{
    switch (which) {
    case 0:
        OPT_TARIF_MAT_DET[0]->setEnabled(false);
        OPT_TARIF_MAT_DET[1]->setEnabled(false);
        setBoundText(CTX_TARMAT, QStringLiteral("R"));
        break;
    // Nothing is stored yet: the sale price alone does not tell V from P. The bound box keeps its
    // former letter until a detail price is clicked or the focus leaves this button, when
    // OPT_TARIF_MAT_LostFocus settles on V.
    case 1:
        OPT_TARIF_MAT_DET[0]->setEnabled(true);
        OPT_TARIF_MAT_DET[1]->setEnabled(true);
        break;
    case 2:
        setBoundText(CTX_TARMAT, QStringLiteral("V"));
        break;
    default:
        setBoundText(CTX_TARMAT, QStringLiteral("P"));
        break;
    }
}

// If the sale price is still the checked button, no detail price was chosen, and Prix 1 is taken.
// When the focus leaves because Prix 2 is being clicked, V is stored first and the click then
// replaces it with P.
void FTYP::OPT_TARIF_MAT_LostFocus()
{
    if (OPT_TARIF_MAT[1]->isChecked()) {
        OPT_TARIF_MAT_DET[0]->setChecked(true);
        // setChecked emits no clicked signal, so the letter V has to be stored by an explicit
        // call.
        matOptionClicked(2);
    }
}

// ---- Operations -----------------------------------------------------------------------------

void FTYP::refreshOn(const QString& code)
{
    // Reads the table again, then goes back to the given code. The search must follow Refresh,
    // which rebuilds the recordset. With an empty code the position is left where Refresh put it.
    DBD_TYP->Refresh();
    if (!code.isEmpty())
        DBD_TYP->FindFirst(QStringLiteral("TTYP_CODE = ") + db::quoteText(code));
}

// Tells the bound controls that the data and the position are to be shown again, without calling
// Refresh as refreshOn does. It serves after an existing row was saved.
void FTYP::refreshList()
{
    emit DBD_TYP->recordsetReplaced();
    DBD_TYP->notifyMoved();
}

void FTYP::Cmd_ADD_Click()
{
    try {
        auto rs = DBD_TYP->Recordset();
        if (!rs)
            throw db::Error(3420, QStringLiteral("Objet invalide ou n'est plus défini."));
        // A second click while a new type is pending starts nothing new: it only brings the focus
        // back to the code, and the input stays.
        if (!newRowPending()) {
            // This gives the Validate handler its chance to refuse the row being left, for
            // instance for an unusable code; the new row is then not started and the input stays
            // on screen.
            if (DBD_TYP->beforeMove(ui::vbDataActionAddNew)) {
                rs->AddNew();
                newPending_ = true;
                DBD_TYP->notifyMoved();
                const auto& a = app::applidev();
                // The default tariff modes go in after the controls were told of the new row, so
                // that they are input on that row and not on the one just left.
                setBoundText(CTX_TARMAT, a.Gl_TarMatDef);
                setBoundText(CTX_TARMO, a.Gl_TarMODef);
            }
        }
    } catch (const std::exception& e) {
        ui::MsgBox(QStringLiteral("Cmd_Add : ") + description(e));
    }
    FTYP_CODE->setFocus();
}

// Returns true when the existing file must stay. Two answers are needed to overwrite it: No to
// keeping it, then Yes to the confirmation. Yes, or No followed by No, leaves the file alone.
bool FTYP::keepExistingModel()
{
    if (ui::MsgBox(services::TRAD(QStringLiteral("Le modèle Word correspondant à ce type existe déjà ")) + CrLf +
                       services::TRAD(QStringLiteral("souhaitez-vous le conserver ?")),
                   ui::vbYesNo) == ui::vbYes)
        return true;
    return ui::MsgBox(services::TRAD(QStringLiteral("Confirmez-vous l'écrasement du modèle existant ?")), ui::vbYesNo) !=
           ui::vbYes;
}

void FTYP::Cmd_Update_Click()
{
    // Read before the write, because UpdateRecord ends add mode and newPending_ is cleared below;
    // afterwards a creation could not be told from a change.
    const bool creation = newRowPending();
    const QString typed = FTYP_CODE->text();
    // The code names the type's model file; a code stored before is left as it is.
    if ((creation || FTYP_CODE->DataChanged()) && !sys::codeFitsFileName(typed)) {
        ui::MsgBox(services::TRAD(sys::codeRefusedMessage(typed)));
        FTYP_CODE->setFocus();
        return;
    }
    // Both the stored code and the edited state are taken before UpdateRecord, after which the
    // recordset holds the typed code and the old file name would be lost.
    const QString stored = storedCode();
    const bool codeEdited = !creation && FTYP_CODE->DataChanged();

    // The row first: when the database refuses it, no file is touched.
    try {
        DBD_TYP->UpdateRecord();
    } catch (const std::exception& e) {
        pendingRename_.reset();
        ui::MsgBox(QStringLiteral("Cmd_Update : ") + description(e));
        FTYP_CODE->setFocus();
        return;
    }
    // This method renames the file itself from the values taken above, so a pair noted by the
    // Validate handler is dropped; left in place, the next reposition would try the rename again.
    pendingRename_.reset();
    newPending_ = false;

    if (!creation) {
        // Only a real change touches the file: with AB stored and AC typed, the model of AB is
        // renamed for AC. Retyping the same code marks the box as changed but renames nothing. A
        // failed rename is reported, and the row keeps the code already written.
        if (codeEdited && stored != typed) {
            try {
                renameModel(stored, typed);
            } catch (const std::exception& e) {
                ui::MsgBox(QStringLiteral("Cmd_Update : ") + description(e));
            }
        }
        try {
            refreshList();
        } catch (const std::exception& e) {
            ui::MsgBox(QStringLiteral("Cmd_Update : ") + description(e));
        }
        FTYP_CODE->setFocus();
        return;
    }

    try {
        // A creation needs a full reading, so that the new row takes its place in the order by
        // code and becomes the current one.
        refreshOn(typed);
    } catch (const std::exception& e) {
        ui::MsgBox(QStringLiteral("Cmd_Update : ") + description(e));
    }
    bool kept = false;
    if (modelExists(typed))
        kept = keepExistingModel();
    if (!kept) {
        try {
            // Replaces an existing file in one step: it is never left deleted when the copy fails.
            copyModelFile(emptyModelPath(), modelPath(typed));
        } catch (const std::exception& e) {
            ui::MsgBox(QStringLiteral("Cmd_Update : ") + description(e));
        }
    }
    // The reading above filled the new row before its model file was copied; filling again gives
    // its code the colour and weight of the file's present state.
    DBG_TYPE->refillRows();
    Cmd_ADD->setFocus();
}

void FTYP::Cmd_Annul_Click()
{
    try {
        // Both marks are cleared before the controls are told of the change, otherwise the
        // Reposition handler could rename a file for a code that has just been cancelled.
        newPending_ = false;
        pendingRename_.reset();
        DBD_TYP->UpdateControls();
        DBD_TYP->notifyMoved();
    } catch (const std::exception& e) {
        ui::MsgBox(QStringLiteral("Cmd_Annul : ") + description(e));
        return;
    }
    FTYP_CODE->setFocus();
}

void FTYP::Cmd_Delete_Click()
{
    if (ui::MsgBox(services::TRAD(QStringLiteral("Confirmer la suppression")), ui::vbYesNo) == ui::vbNo) {
        FTYP_CODE->setFocus();
        return;
    }
    try {
        auto rs = DBD_TYP->Recordset();
        if (rs && newRowPending()) {
            // The new type not written yet is what is deleted: the stored types stay.
            Cmd_Annul_Click();
            return;
        }
        // Kept for deleteModel further down: once the row is deleted the recordset can no longer
        // give its code.
        const QString code = storedCode();
        if (!rs || rs->RecordCount() == 0) {
            Cmd_ADD->setFocus();
            DBG_TYPE->setFocus();
            return;
        }
        const int position = rs->AbsolutePosition();
        // Input typed on the type being deleted goes with it: nothing is left to write when the
        // list is read again.
        pendingRename_.reset();
        DBD_TYP->UpdateControls();
        rs->Delete();
        if (ui::MsgBox(services::TRAD(QStringLiteral("Souhaitez vous aussi détruire le modèle Word ?")), ui::vbYesNo) ==
            ui::vbYes)
            deleteModel(code);
        DBD_TYP->Refresh();
        auto now = DBD_TYP->Recordset();
        if (now->RecordCount() == 0) {
            Cmd_ADD->setFocus();
            return;
        }
        // The next type, or the last one when the deleted type was the last.
        now->MoveLast();
        const int last = now->AbsolutePosition();
        now->setAbsolutePosition(std::min(position, last));
        DBD_TYP->notifyMoved();
        DBG_TYPE->setFocus();
    } catch (const std::exception& e) {
        ui::MsgBox(QStringLiteral("Cmd_Delete : ") + description(e));
        // The error may come after the row was deleted, for instance from deleting the model file,
        // so the table is read again to make the list show what is really stored.
        try {
            DBD_TYP->Refresh();
        } catch (const std::exception&) {
            // The list shows what it could read.
        }
        DBG_TYPE->setFocus();
    }
}

void FTYP::CMD_REFRESH_Click()
{
    // Taken before Refresh, which puts another row's code in the box. A code typed but never saved
    // is not found among the rows read.
    const QString code = FTYP_CODE->text();
    try {
        newPending_ = false;
        refreshOn(code);
    } catch (const db::Error&) {
        // The data source's errors are answered silently.
    }
    FTYP_CODE->setFocus();
}

void FTYP::Cmd_Dupli_Click()
{
    const QString code = FTYP_CODE->text();
    // The duplication starts from an existing model file, so a type without one stops here, before
    // the panel opens. The rest of this method only shows the panel and proposes the current
    // label; CMD_OKDupli_Click does the writing.
    if (!modelExists(code)) {
        ui::MsgBox(QStringLiteral("Modèle ") + code + QStringLiteral(".dot") + QStringLiteral(" introuvable ..."));
        return;
    }
    if (ui::MsgBox(services::TRAD(QStringLiteral("Confirmez la duplication du modèle ")) + code, ui::vbOKCancel) ==
        ui::vbCancel) {
        FTYP_CODE->setFocus();
        return;
    }
    FRM_DUPLI->setVisible(true);
    CTX_LIBDUPLI->setText(FTYP_LIB->text());
    CTX_CODEDUPLI->setFocus();
}

// All refusals and the question about an existing file come before the first write, so giving up
// at any of them leaves both the table and the files as they were. The panel stays open on each of
// these exits, ready for another code.
void FTYP::CMD_OKDupli_Click()
{
    const QString newCode = CTX_CODEDUPLI->text();
    if (newCode.isEmpty()) {
        CTX_CODEDUPLI->setFocus();
        return;
    }
    if (!sys::codeFitsFileName(newCode)) {
        ui::MsgBox(services::TRAD(sys::codeRefusedMessage(newCode)));
        CTX_CODEDUPLI->setFocus();
        return;
    }
    const QString source = storedCode();
    try {
        db::Database& base = *DBD_TYP->Database();
        auto existing = base.OpenRecordset(QStringLiteral("SELECT TTYP_CODE FROM TTYP WHERE TTYP_CODE = ?"),
                                           db::dbOpenSnapshot, 0, {newCode});
        if (!existing->Eof()) {
            ui::MsgBox(QStringLiteral("Code modèle ") + newCode + QStringLiteral(" déjà utilisé !!!"));
            CTX_CODEDUPLI->setFocus();
            return;
        }
        // A model file of that name already there is not replaced without asking.
        const bool kept = modelExists(newCode) && keepExistingModel();

        // The source row is read into a snapshot of its own because the data source's recordset is
        // about to enter add mode, where its current row is the new, empty one. A type removed in
        // the meantime gives an empty snapshot and an error message.
        auto from = base.OpenRecordset(QStringLiteral("SELECT * FROM TTYP WHERE TTYP_CODE = ?"), db::dbOpenSnapshot, 0,
                                       {source});
        if (from->Eof())
            throw db::Error(3021, QStringLiteral("Le type %1 n'existe plus").arg(source));
        // The Validate handler may refuse to leave the current row; nothing has been written at
        // this point.
        if (!DBD_TYP->beforeMove(ui::vbDataActionAddNew))
            return;
        auto rs = DBD_TYP->Recordset();
        rs->AddNew();
        try {
            // The columns are taken from the table itself, so one added to TTYP later is copied
            // without a change here. Code and label are skipped, whatever the case of their names,
            // as they come from the panel; so is a column the target recordset does not have.
            for (const db::Field& f : from->FieldDefs()) {
                if (f.Name.compare(QLatin1String(data::TTYP::CODE), Qt::CaseInsensitive) == 0 ||
                    f.Name.compare(QLatin1String(data::TTYP::LIB), Qt::CaseInsensitive) == 0 || !rs->hasField(f.Name))
                    continue;
                rs->setValue(f.Name, from->value(f.Name));
            }
            rs->setValue(QString(data::TTYP::CODE), newCode);
            rs->setValue(QString(data::TTYP::LIB), CTX_LIBDUPLI->text());
            rs->Update();
        } catch (...) {
            // Leaves add mode so that the next action does not find a half-filled new row. The
            // test is needed because Update may already have ended it. The exception then goes on
            // to the outer handler, which shows the message.
            if (rs->EditMode() != db::dbEditNone)
                rs->CancelUpdate();
            DBD_TYP->notifyMoved();
            throw;
        }
        // The file comes last, once the row is stored. Nothing is copied when an existing file is
        // to be kept or when the source type has no model.
        if (!kept && modelExists(source))
            copyModelFile(modelPath(source), modelPath(newCode));
        refreshOn(newCode);
    } catch (const std::exception& e) {
        ui::MsgBox(QStringLiteral("Cmd_Dupli : ") + description(e));
        CTX_CODEDUPLI->setFocus();
        return;
    }
    // The focus leaves the panel before it is hidden; hiding a widget that holds the focus would
    // let Qt choose the next one.
    FTYP_CODE->setFocus();
    FRM_DUPLI->setVisible(false);
    if (ui::MsgBox(services::TRAD(QStringLiteral("Désirez-vous ouvrir le modèle ?")), ui::vbYesNo) == ui::vbYes)
        Cmd_Compo_Click();
}

void FTYP::CMD_AnnuleDUPLI_Click()
{
    FTYP_CODE->setFocus();
    FRM_DUPLI->setVisible(false);
}

void FTYP::Cmd_Compo_Click()
{
    // Works on the code shown in the box, and is reached from the button, from a double click in
    // the list and from the end of a duplication.
    const QString code = FTYP_CODE->text();
    // No type shown (an empty table, or a new type whose code is not typed yet): there is no
    // model to compose, and an empty code would name a file ".DOT".
    if (code.isEmpty()) {
        FTYP_CODE->setFocus();
        return;
    }
    if (!sys::codeFitsFileName(code)) {
        ui::MsgBox(services::TRAD(sys::codeRefusedMessage(code)));
        return;
    }
    // A model is composed on its own: no dossier, no version, no customer; the composition gets
    // the type's tariff modes and its model's file name, nothing left by another window.
    app::ContexteDevis ctx;
    ctx.Dev_TarMat = CTX_TARMAT->text();
    ctx.Dev_TarMO = CTX_TARMO->text();
    ctx.Dev_Fichier = code + QStringLiteral(".DOT");
    ctx.Dev_Nouveau = false;
    // A type without a file gets a copy of the empty model first; the list is then filled again,
    // as the code no longer has to appear in red.
    if (!modelExists(code)) {
        try {
            copyModelFile(emptyModelPath(), modelPath(code));
        } catch (const std::exception& e) {
            // Without its model file the composition has nothing to open.
            ui::MsgBox(QStringLiteral("Cmd_Compo : ") + description(e));
            return;
        }
        DBG_TYPE->refillRows();
    }
    // The type's options are read by the composition at its first activation: it is given the code.
    app::EnteteDevis entete;
    entete.Origine = app::Lanceur::Modele;
    entete.CodeType = code;
    if (!app::Lance_Composition(this, ctx, entete))
        ui::MsgBox(services::TRAD(QStringLiteral("Le processus de composition n'a pu démarrer")));
}

void FTYP::Cmd_Quitter_Click()
{
    // Unsaved input blocks the exit before anything is released. Past this test the row sources
    // are freed and close() leads to closeEvent, which does the rest of the unloading.
    if (services::Dirty(this)) {
        ui::MsgBox(services::TRAD(QStringLiteral("Enregistrez ou annulez votre saisie")));
        return;
    }
    services::Libere_RowSource(this);
    close();
    ui::setMousePointer(ui::vbDefault);
}

void FTYP::FTYP_CODE_GotFocus()
{
    // On an empty table there is no code to edit, so the focus goes on to the create button. A
    // pending new type is excepted: without that test the first type could not be typed, since
    // Cmd_ADD_Click sends the focus here.
    auto rs = DBD_TYP->Recordset();
    if (rs && rs->RecordCount() == 0 && !newRowPending())
        Cmd_ADD->setFocus();
}

void FTYP::toggleMaximised()
{
    // The state is noted in the shared context and not in the window: 0 for normal, 2 for
    // maximised.
    auto& ctx = app::contexteDevis();
    if (isMaximized()) {
        showNormal();
        ctx.Etat_Fenetre = 0;
    } else {
        showMaximized();
        ctx.Etat_Fenetre = 2;
    }
}

QColor FTYP::codeColour(int row)
{
    // The grid answers for its active cell, so this call moves it to column 1 of the given row and
    // does not put the former cell back. codeBold does the same.
    DBG_TYPE->setCol(1);
    DBG_TYPE->setRow(row);
    return DBG_TYPE->ForeColor();
}

bool FTYP::codeBold(int row)
{
    DBG_TYPE->setCol(1);
    DBG_TYPE->setRow(row);
    return DBG_TYPE->FontBold();
}

bool FTYP::eventFilter(QObject* watched, QEvent* event)
{
    // The two focus cases run in addition to the control's normal handling, since the event still
    // goes on to the base class.
    if (watched == FTYP_CODE && event->type() == QEvent::FocusIn)
        FTYP_CODE_GotFocus();
    if ((watched == OPT_TARIF_MAT[0] || watched == OPT_TARIF_MAT[1]) && event->type() == QEvent::FocusOut)
        OPT_TARIF_MAT_LostFocus();
    if ((watched == OPT_TARIF_MAT_DET[0] || watched == OPT_TARIF_MAT_DET[1]) && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            ui::Envoi_Touches(QStringLiteral("{TAB}"));
            // Enter on a detail price is replaced by a Tab, which moves to the next control;
            // returning true keeps the button from receiving the original key.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void FTYP::keyPressEvent(QKeyEvent* event)
{
    // A key press gets here only when the focused control has not used it. F10 and F12 stop here,
    // the other keys follow Qt's normal handling.
    if (event->key() == Qt::Key_F10) {
        Cmd_Update_Click();
        return;
    }
    if (event->key() == Qt::Key_F12) {
        toggleMaximised();
        return;
    }
    QWidget::keyPressEvent(event);
}

void FTYP::closeEvent(QCloseEvent* event)
{
    // Closing wrote a pending code change of the shown type: its model takes the new name.
    if (pendingRename_ && !FTYP_CODE->DataChanged() && pendingRename_->first != pendingRename_->second) {
        // Only a code change that was really written gets this far: a box still marked as changed
        // means the write did not take place, and the pair is dropped below without renaming. A
        // failed rename is reported and does not hold the window open.
        try {
            renameModel(pendingRename_->first, pendingRename_->second);
        } catch (const std::exception& e) {
            ui::MsgBox(QStringLiteral("Cmd_Update : ") + description(e));
        }
    }
    pendingRename_.reset();
    // As the object survives its closing, a further close event can arrive; the flag makes the
    // menu entry go out and the window unload once only.
    if (!unloaded_) {
        unloaded_ = true;
        services::Eteindre_Menu(TaskButton);
        ui::unload(this);
    }
    event->accept();
}

}  // namespace settings
