// The customer window: building it, loading and activating it, the card's navigation, the
// customer and countries lists, the notes pad and the mail buttons.
#include "customers/FCLIDEV.h"
#include "customers/FCLIDEV_parts.h"
#include "data/names.h"

#include "app/APPLIDEV.h"
#include "customers/customers.h"
#include "platform/sys/paths.h"
#include "platform/ui/app.h"
#include "platform/ui/bound/makers.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/keys.h"
#include "platform/ui/screen.h"
#include "platform/ui/windows.h"
#include "services/G_SERV.h"
#include "services/TRAD.h"
#include "services/buttonbar.h"
#include "services/calibration.h"
#include "services/grids/Outils_Grille.h"
#include "services/grids/data_routines.h"
#include "services/values.h"
#include "startup/mail.h"
#include "startup/working_windows.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>

namespace customers {

using namespace fclidev;
using services::TRAD;

namespace {

// The same name goes to Allumer_Menu in Form_Load and to Eteindre_Menu in closeEvent; the two
// calls must agree, or the button lit at loading would not be the one put out at closing.
const QString TaskButton = QStringLiteral("CMD_M_CLIDEV");
// The position in this table is the action number: the click handler passes the index i to
// Outils_Grille, so moving an entry changes what its button does. ToolTips must keep the same
// order.
const char* const ToolCaptions[5] = {"Sél.", "Rech.", "Tri", "Impr.", "Excel"};
const char* const ToolTips[5] = {"Sélection de lignes", "Recherche", "Classement", "Impression de la liste",
                                 "Exportation vers Excel"};
// Here too the index is the operation, passed to Filtre_Grille. Keep this table and QuickCaptions
// in step.
const char* const QuickTips[4] = {"Sélection de lignes de la liste", "Recherche dans la liste",
                                  "Classement de la liste", "Restauration de la liste initiale"};
// Read with fromLatin1 where the buttons are made, unlike the other tables, which are read as
// UTF-8. Plain letters come out the same either way, but an accented caption would not.
const char* const QuickCaptions[4] = {"S", "R", "C", "I"};

}  // namespace

// ---- Building -------------------------------------------------------------------------------

FCLIDEV::FCLIDEV(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("FCLIDEV"));
    setWindowTitle(QStringLiteral("KORVANEX: Gestion des clients et prospects"));
    // Closing hides the window without deleting the object, so pointers to it stay valid after
    // closeEvent has emitted unloaded().
    setAttribute(Qt::WA_DeleteOnClose, false);
    resize(ui::twipsToPixels(DesignWidthTwips), ui::twipsToPixels(DesignHeightTwips));

    // The sources receive their statements here but no database: Form_Load sets that and then
    // refreshes them, so nothing is read while the controls are being built.
    auto source = [this](const char* name) { return new ui::DataSource(this, QLatin1String(name)); };
    DBD_CLI = source("DBD_CLI");
    DBD_CLI->setRecordSource(QStringLiteral("select * from TCLI order by TCLI_Code"));
    DBD_CLI_CONTACT = source("DBD_CLI_CONTACT");
    // Written for an empty code, as no customer is current yet; the Reposition of DBD_CLI calls
    // reloadContacts once there is one.
    DBD_CLI_CONTACT->setRecordSource(contactsStatement(QString()));
    DBD_CAT = source("DBD_CAT");
    DBD_CAT->setRecordSource(QString(data::TCAT::Table));
    DBD_CDP = source("DBD_CDP");
    DBD_CDP->setRecordSource(QStringLiteral("select * from TCDP order by TCDP_CODE"));
    DBD_CDP->setReadOnly(true);
    DBD_PAYS = source("DBD_PAYS");
    DBD_PAYS->setRecordSource(QStringLiteral("select * from TPAYS order by TPAYS_CODE"));
    DBD_PAYS->setReadOnly(true);

    buildCard();
    buildContacts();
    buildButtonBar();
    buildCustomerList();
    buildCountries();
    buildVisits();
    // Comes after the builders because the handlers use their controls: a Reposition of DBD_CLI
    // writes to CTL_Navigateur and FCLI_CODE, which must exist by then.
    connectSources();

    auto* f10 = new QShortcut(QKeySequence(Qt::Key_F10), this);
    // With the window as context, F10 saves whichever control of the window has the focus, and
    // does nothing while another window is active.
    f10->setContext(Qt::WindowShortcut);
    connect(f10, &QShortcut::activated, this, &FCLIDEV::Cmd_Update_Click);
}

FCLIDEV::~FCLIDEV() = default;

void FCLIDEV::buildCard()
{
    // Positions and widths are in design twips, with one height of 300 for each box. The limit is
    // a starting value: Form_Activate replaces it for some boxes with the size of the field in the
    // customer file.
    auto text = [this](const char* name, const char* field, int limit, int l, int t, int w) {
        auto* box = place(ui::boundTextBox(this, DBD_CLI, QLatin1String(name), QLatin1String(field), limit), l, t, w, 300);
        services::installTextInput(box);
        return box;
    };
    // The caption takes the same top as its box and is lowered by 30 twips, so that its text lines
    // up with the text in the box.
    auto caption = [this](const char* name, const QString& text, int l, int t, int w) {
        return place(ui::label(this, QLatin1String(name), text), l, t + 30, w, 255);
    };
    caption("CTL_CODE", QStringLiteral("Code client"), 120, 120, 1500);
    FCLI_CODE = place(ui::boundTextBox(this, DBD_CLI, QStringLiteral("FCLI_CODE"), QString::fromLatin1(data::TCLI::CODE), 12),
                      1700, 120, 1800, 300);
    CHK_Valide = place(ui::boundCheckBox(this, DBD_CLI, QStringLiteral("CHK_Validé"), QString::fromLatin1(data::TCLI::Valide),
                                         QStringLiteral("Client validé")),
                       3800, 120, 1900, 300);
    // Shown, never changed here: the validation is made elsewhere in the suite.
    CHK_Valide->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Ignoring the mouse is not enough: with the focus, the space bar would still toggle the box
    // and mark the card as changed.
    CHK_Valide->setFocusPolicy(Qt::NoFocus);
    caption("CTL_RS", QStringLiteral("Raison sociale"), 120, 500, 1500);
    FCLI_RS = text("FCLI_RS", data::TCLI::RS, 32, 1700, 500, 4600);
    caption("CTL_ADR", QStringLiteral("Adresse"), 120, 880, 1500);
    FCLI_ADR1 = text("FCLI_ADR1", data::TCLI::ADR1, 32, 1700, 880, 4600);
    FCLI_ADR2 = text("FCLI_ADR2", data::TCLI::ADR2, 32, 1700, 1220, 4600);
    FCLI_ADR3 = text("FCLI_ADR3", data::TCLI::ADR3, 32, 1700, 1560, 4600);
    caption("CTL_CODP", QStringLiteral("Code postal"), 120, 1940, 1500);
    FCLI_CODP = text("FCLI_CODP", data::TCLI::CODP, 5, 1700, 1940, 900);
    caption("CTL_VILLE", QStringLiteral("Ville"), 2750, 1940, 600);
    FCLI_VILLE = text("FCLI_VILLE", data::TCLI::VILLE, 26, 3400, 1940, 2900);
    caption("CTL_PAYS", QStringLiteral("Pays"), 120, 2320, 1500);
    FCLI_PAYS = text("FCLI_PAYS", data::TCLI::Pays, 3, 1700, 2320, 700);
    Cmd_Lst_CodCli = place(ui::commandButton(this, "Cmd_Lst_CodCli", QStringLiteral("..."), QStringLiteral("Liste des pays")),
                           2450, 2320, 400, 300);
    caption("CTL_TEL", QStringLiteral("Tél."), 120, 2700, 1500);
    FCLI_TEL = text("FCLI_TEL", data::TCLI::TEL1, 20, 1700, 2700, 2000);
    caption("CTL_FAX", QStringLiteral("Fax"), 3850, 2700, 500);
    FCLI_FAX = text("FCLI_FAX", data::TCLI::FAX1, 20, 4400, 2700, 1900);
    caption("CTL_EMAIL", QStringLiteral("Email"), 120, 3080, 1500);
    FCLI_EMAIL = text("FCLI_EMAIL", data::TCLI::EMAIL, 60, 1700, 3080, 4150);
    CMD_Mail = place(ui::commandButton(this, "CMD_Mail", QStringLiteral("@"), QStringLiteral("Envoyer un mail")),
                     5900, 3080, 400, 300);
    caption("CTL_NOTE", QStringLiteral("Commentaires"), 120, 3460, 1500);
    FCLI_NOTE = text("FCLI_NOTE", data::TCLI::Notes1, 80, 1700, 3460, 4600);
    caption("CTL_CAT", QStringLiteral("Catégorie"), 120, 3840, 1500);
    DBC_CAT = place(new ui::BoundListCombo(this, QStringLiteral("DBC_CAT")), 1700, 3840, 2700, 300);
    DBC_CAT->setDataField(QString::fromLatin1(data::TCLI::Categ));
    DBC_CAT->setDataSource(DBD_CLI);
    DBC_CAT->setListWidth(3600);
    // The filter turns Enter into Tab in this list. Its rows are not set here but in Form_Load,
    // once the categories have been read.
    DBC_CAT->installEventFilter(this);
    caption("CTL_PCREMISE", QStringLiteral("% remise"), 4550, 3840, 900);
    // No key filter: the rate is read as a number when the card is written.
    FCLI_PCREMISE = text("FCLI_PCREMISE", data::TCLI::PCRemise, 0, 5500, 3840, 800);

    // Held for the save: the payment mode and condition, the first contact's copy.
    auto hidden = [this](const char* name, const char* field) {
        // Invisible but bound to DBD_CLI like the visible boxes, so these values follow the
        // current record and code can read or set them without touching the record set.
        auto* box = ui::boundTextBox(this, DBD_CLI, QLatin1String(name), QLatin1String(field), 0);
        box->setVisible(false);
        return box;
    };
    CTX_ModPaie = hidden("CTX_ModPaie", data::TCLI::ModPaie);
    CTX_CondPaie = hidden("CTX_CondPaie", data::TCLI::CondPaie);
    CTX_Contact1 = hidden("CTX_Contact1", data::TCLI::CONTACT1);
    CTX_Fonct1 = hidden("CTX_Fonct1", data::TCLI::FONCT1);
    CTX_Tel1 = hidden("CTX_Tel1", data::TCLI::TEL1);
    CTX_Fax1 = hidden("CTX_Fax1", data::TCLI::FAX1);
    CTX_PORTAB1 = hidden("CTX_PORTAB1", data::TCLI::Portab1);
    CTX_EMail1 = hidden("CTX_EMail1", data::TCLI::EMail1);

    Cmd_Liste = place(ui::commandButton(this, "Cmd_Liste", QStringLiteral("&Liste Clients"), QStringLiteral("Liste des clients")),
                      6700, 120, 1700, 400);
    Cmd_Suivis = place(ui::commandButton(this, "Cmd_Suivis", QStringLiteral("&Visites"), QStringLiteral("Suivi des visites")),
                       6700, 600, 1700, 400);
    Cmd_memo = place(ui::commandButton(this, "Cmd_memo", QStringLiteral("&Mémo"), QStringLiteral("Bloc notes")),
                     6700, 1080, 1700, 400);
    CTX_MEMO = place(new ui::BoundMemo(this, QStringLiteral("CTX_MEMO")), 6700, 1560, 5100, 2580);
    CTX_MEMO->setDataField(QString::fromLatin1(data::TCLI::MEMO));
    CTX_MEMO->setDataSource(DBD_CLI);
    CTX_MEMO->setVisible(false);
    CTX_MEMO->installEventFilter(this);

    FCLI_CODE->installEventFilter(this);
    FCLI_PAYS->installEventFilter(this);
    connect(Cmd_Lst_CodCli, &QPushButton::clicked, this, [this] {
        // The focus passes through the country box before the panel opens, the same box that
        // hideCountries returns it to, so the button and F4 start and end alike.
        FCLI_PAYS->setFocus();
        showCountries();
    });
    connect(CMD_Mail, &QPushButton::clicked, this, &FCLIDEV::CMD_Mail_Click);
    connect(Cmd_Liste, &QPushButton::clicked, this, &FCLIDEV::Cmd_Liste_Click);
    connect(Cmd_Suivis, &QPushButton::clicked, this, &FCLIDEV::Cmd_Suivis_Click);
    connect(Cmd_memo, &QPushButton::clicked, this, &FCLIDEV::Cmd_memo_Click);
}

void FCLIDEV::buildButtonBar()
{
    // The command buttons, then the navigator on the same row, the bar's whole height.
    auto* bar = place(ui::frame(this, "FRM_BOUTONS", QString()), 0, DesignHeightTwips - 700, DesignWidthTwips, 700);
    auto nav = [bar](const char* name, const QString& text, int left) {
        auto* b = place(ui::commandButton(bar, name, text, QString()), left, 150, 450, 400);
        // Without a focus policy, a click on the navigator leaves the focus where it was; moving
        // to another customer from the code box therefore does not run FCLI_CODE_LostFocus.
        b->setFocusPolicy(Qt::NoFocus);
        return b;
    };
    auto* first = nav("Cmd_Premier", QStringLiteral("|<"), 5500);
    auto* previous = nav("Cmd_Precedent", QStringLiteral("<"), 5960);
    CTL_Navigateur = place(ui::label(bar, "CTL_Navigateur", QStringLiteral("Fiche Client : 0 / 0")), 6420, 100, 2600, 285);
    CTL_Navigateur->setAlignment(Qt::AlignCenter);
    auto* next = nav("Cmd_Suivant", QStringLiteral(">"), 9030);
    auto* last = nav("Cmd_Dernier", QStringLiteral(">|"), 9490);
    connect(first, &QPushButton::clicked, this, [this] { DBD_CLI->MoveFirst(); });
    connect(previous, &QPushButton::clicked, this, [this] {
        // The navigator stops on the first customer instead of leaving the list.
        if (DBD_CLI->MovePrevious() && DBD_CLI->Recordset()->Bof())
            DBD_CLI->MoveFirst();
    });
    connect(next, &QPushButton::clicked, this, [this] {
        // The mirror of the previous button. On customer 5 of 5, MoveNext goes past the end, Eof
        // becomes true and MoveLast comes back to 5. When MoveNext returns false, the position is
        // not tested and nothing more happens.
        if (DBD_CLI->MoveNext() && DBD_CLI->Recordset()->Eof())
            DBD_CLI->MoveLast();
    });
    connect(last, &QPushButton::clicked, this, [this] { DBD_CLI->MoveLast(); });

    auto button = [bar](const char* name, const QString& caption, const QString& tip, int left) {
        return place(ui::commandButton(bar, name, caption, tip), left, 150, 1000, 400);
    };
    Cmd_ADD = button("Cmd_ADD", QStringLiteral("&Créer"), QStringLiteral("Saisir une nouvelle fiche"), 120);
    Cmd_Update = button("Cmd_Update", QStringLiteral("&Enreg."), QStringLiteral("Enregistrer la saisie (F10)"), 1170);
    Cmd_Annul = button("Cmd_Annul", QStringLiteral("A&nnul"), QStringLiteral("Annuler les modifications"), 2220);
    Cmd_Delete = button("Cmd_Delete", QStringLiteral("&Suppr."), QStringLiteral("Supprimer la fiche"), 3270);
    CMD_REFRESH = button("CMD_REFRESH", QStringLiteral("Ac&tu."), QStringLiteral("Actualiser l'affichage"), 4320);
    Cmd_Quitter = button("Cmd_Quitter", QStringLiteral("&Quit"), QString(), DesignWidthTwips - 1120);
    connect(Cmd_ADD, &QPushButton::clicked, this, &FCLIDEV::Cmd_ADD_Click);
    connect(Cmd_Update, &QPushButton::clicked, this, &FCLIDEV::Cmd_Update_Click);
    connect(Cmd_Annul, &QPushButton::clicked, this, &FCLIDEV::Cmd_Annul_Click);
    connect(Cmd_Delete, &QPushButton::clicked, this, &FCLIDEV::Cmd_Delete_Click);
    connect(CMD_REFRESH, &QPushButton::clicked, this, &FCLIDEV::CMD_REFRESH_Click);
    connect(Cmd_Quitter, &QPushButton::clicked, this, &FCLIDEV::Cmd_Quitter_Click);
}

void FCLIDEV::buildCustomerList()
{
    // The 300 twips left free on the right are the same as in the placePanel call of
    // Cmd_Liste_Click. With a top of 120 and this height, the panel ends 820 above the window's
    // bottom, 120 clear of the 700-high button bar.
    FRM_CLI = place(ui::frame(this, "FRM_CLI", QString()), DesignWidthTwips - 300 - 6900, 120, 6900,
                    DesignHeightTwips - 940);
    // Must repeat the panel's height above. The grid ends at 120 + h - 700 = h - 580, which leaves
    // 20 twips before the tool frame at h - 560.
    const int h = DesignHeightTwips - 940;
    DBG_CLI = place(new ui::BoundGrid(FRM_CLI, QStringLiteral("DBG_CLI")), 60, 120, 6780, h - 700);
    DBG_CLI->setToolTip(QStringLiteral("ListeClients"));
    auto* bar = place(ui::frame(FRM_CLI, "Frm_OutilsCli", QString()), 0, h - 560, 6900, 560);
    CTX_Buffer = place(ui::textBox(bar, "CTX_Buffer"), 60, 130, 1200, 300);
    // Tab skips this box. Type-ahead is done with the focus on the grid, and DBG_CLI_KeyDown
    // copies the keys here.
    CTX_Buffer->setFocusPolicy(Qt::ClickFocus);
    CTX_Buffer->setStyleSheet(QStringLiteral("background-color: rgb(192, 192, 192);"));
    Cmd_RazBuffer = place(ui::commandButton(bar, "Cmd_RazBuffer", QStringLiteral("X"), QStringLiteral("Restauration de la liste initiale")),
                          1290, 130, 330, 300);
    // The row is packed: tool 4 starts at 1680 + 620 * 4 = 4160 and ends at 4760, just before the
    // quick buttons at 4800; the last of those ends at 4800 + 320 * 3 + 300 = 6060, before the
    // close button at 6100. A wider or extra button needs the others moved.
    for (int i = 0; i < 5; ++i) {
        const QByteArray n = QStringLiteral("Cmd_ToolBar(%1)").arg(i).toLatin1();
        Cmd_ToolBar[i] = place(ui::commandButton(bar, n.constData(), QString::fromUtf8(ToolCaptions[i]), QString::fromUtf8(ToolTips[i])),
                               1680 + 620 * i, 130, 600, 300);
    }
    for (int i = 0; i < 4; ++i) {
        const QByteArray n = QStringLiteral("Cmd_Op_Immat(%1)").arg(i).toLatin1();
        Cmd_Op_Immat[i] = place(ui::commandButton(bar, n.constData(), QString::fromLatin1(QuickCaptions[i]), QString::fromUtf8(QuickTips[i])),
                                4800 + 320 * i, 130, 300, 300);
    }
    Cmd_FermerCli = place(ui::commandButton(bar, "Cmd_FermerCli", QStringLiteral("&Fermer"), QStringLiteral("Fermer la fenêtre")),
                          6100, 130, 760, 300);
    const char* cols[4][2] = {{"Code", data::TCLI::CODE}, {"Raison Sociale", data::TCLI::RS}, {"C.P.", data::TCLI::CODP}, {"Ville", data::TCLI::VILLE}};
    const double widths[4] = {10, 22, 5, 16};
    DBG_CLI->setMaxCols(4);
    // Grid columns count from 1 and the two tables from 0, hence c - 1. The columns are locked
    // because the grid shares its source with the card: it serves to choose a customer, and
    // changes are made on the card.
    for (int c = 1; c <= 4; ++c) {
        DBG_CLI->setDataField(c, QLatin1String(cols[c - 1][1]));
        DBG_CLI->setColHeaderText(c, QLatin1String(cols[c - 1][0]));
        DBG_CLI->setColLocked(c, true);
        DBG_CLI->setColWidth(c, widths[c - 1]);
    }
    DBG_CLI->setDataSource(DBD_CLI);
    FRM_CLI->setVisible(false);

    connect(DBG_CLI, &ui::BoundGrid::DblClick, this, [this](int, int) { DBG_CLI_DblClick(); });
    connect(DBG_CLI, &ui::BoundGrid::Click, this, [this](int, int) { services::Marque_Colonne(DBG_CLI); });
    connect(DBG_CLI, &ui::BoundGrid::KeyDown, this, [this](int* key, int) { DBG_CLI_KeyDown(key); });
    // textChanged also fires on setText from code, so the letters gathered by DBG_CLI_KeyDown
    // start the search without calling it. Replacing this signal with textEdited would stop the
    // type-ahead.
    connect(CTX_Buffer, &QLineEdit::textChanged, this, &FCLIDEV::Positionne_Client);
    connect(Cmd_RazBuffer, &QPushButton::clicked, this, &FCLIDEV::Cmd_RazBuffer_Click);
    connect(Cmd_FermerCli, &QPushButton::clicked, this, [this] {
        DBG_CLI->setFocus();
        // 27 is the Escape key. The button takes the same way out as the keyboard, so the search
        // text is cleared and the notes pad hidden in both cases.
        int key = 27;
        DBG_CLI_KeyDown(&key);
    });
    for (int i = 0; i < 5; ++i)
        connect(Cmd_ToolBar[i], &QPushButton::clicked, this, [this, i] {
            qint16 action = qint16(i);
            services::Outils_Grille(action, DBG_CLI, DBD_CLI);
            // The click took the focus to the button; giving it back to the grid lets the
            // type-ahead and Escape work again at once.
            DBG_CLI->setFocus();
        });
    for (int i = 0; i < 4; ++i)
        connect(Cmd_Op_Immat[i], &QPushButton::clicked, this, [this, i] {
            // The source comes first and the grid second, the reverse of Outils_Grille above.
            services::Filtre_Grille(DBD_CLI, DBG_CLI, qint16(i));
            DBG_CLI->setFocus();
        });
}

void FCLIDEV::buildCountries()
{
    Frm_pays = place(ui::frame(this, "Frm_pays", QStringLiteral("Liste des pays")), 2900, 2320, 4400, 3300);
    DBG_PAYS = place(new ui::BoundGrid(Frm_pays, QStringLiteral("DBG_PAYS")), 60, 260, 4280, 2480);
    Cmd_FermerPays = place(ui::commandButton(Frm_pays, "Cmd_FermerPays", QStringLiteral("&Fermer"), QStringLiteral("Fermer la fenêtre")),
                           3200, 2850, 1100, 340);
    DBG_PAYS->setMaxCols(2);
    DBG_PAYS->setDataField(1, QString::fromLatin1(data::TPAYS::CODE));
    DBG_PAYS->setDataField(2, QString::fromLatin1(data::TPAYS::LIBELLE));
    DBG_PAYS->setColHeaderText(1, QStringLiteral("Code"));
    DBG_PAYS->setColHeaderText(2, QStringLiteral("Nom du pays"));
    DBG_PAYS->setColWidth(1, 5);
    DBG_PAYS->setColWidth(2, 24);
    DBG_PAYS->setColLocked(1, true);
    DBG_PAYS->setColLocked(2, true);
    DBG_PAYS->setDataSource(DBD_PAYS);
    Frm_pays->setVisible(false);
    connect(DBG_PAYS, &ui::BoundGrid::DblClick, this, [this](int, int) { pickCountry(); });
    // 13 is Enter and 27 is Escape. The key is set to zero before the panel closes, to mark it as
    // dealt with; other keys are left untouched for the grid.
    connect(DBG_PAYS, &ui::BoundGrid::KeyPress, this, [this](int* key) {
        if (*key == 13) {
            *key = 0;
            pickCountry();
        } else if (*key == 27) {
            *key = 0;
            hideCountries();
        }
    });
    connect(Cmd_FermerPays, &QPushButton::clicked, this, [this] {
        DBG_PAYS->setFocus();
        hideCountries();
    });
}

void FCLIDEV::connectSources()
{
    connect(DBD_CLI, &ui::DataSource::Validate, this, [this](int*, bool* save) {
        // The hourglass set before a move or a write is taken off by whichever event follows:
        // Reposition when it went through, Error when it failed. A new way out of this sequence
        // must restore the pointer too.
        ui::setMousePointer(ui::vbHourglass);
        // A new card whose first write failed is added again when it is written.
        auto rs = DBD_CLI->Recordset();
        // Nothing is added when the change is being dropped (*save false) or when the record set
        // is still in add mode, as it is at the first attempt to write.
        if (Fl_NouvFiche && *save && rs && rs->EditMode() != db::dbEditAdd)
            rs->AddNew();
    });
    connect(DBD_CLI, &ui::DataSource::Reposition, this, [this] {
        ui::setMousePointer(ui::vbDefault);
        renewCaption();
        // The code of a stored customer is its key in the contacts, visits and dossiers: only a
        // new card takes one.
        FCLI_CODE->setReadOnly(!addingCustomer());
        // While a new card is pending, the contacts are left alone: it has no stored code yet by
        // which to look them up.
        if (!Fl_NouvFiche)
            trapped(QStringLiteral("DBD_Cli : "), [&] { reloadContacts(); });
    });
    // Given as a function, not as a ready text, so the message names the code that is on the card
    // when the conflict arises.
    DBD_CLI->setConflictText([this] {
        return TRAD(QStringLiteral("Le client ")) + FCLI_CODE->text()
               + TRAD(QStringLiteral(" a été modifié par un autre poste depuis que vous l'avez ouvert."));
    });
    connect(DBD_CLI, &ui::DataSource::Error, this, [](int number, const QString& description, int* response) {
        *response = 0;
        ui::MsgBox(QStringLiteral("DBD_Cli : ") + description + QStringLiteral("   Err. n° ") + QString::number(number));
        ui::setMousePointer(ui::vbDefault);
    });
    connect(DBD_CAT, &ui::DataSource::Error, this, [](int number, const QString& description, int* response) {
        *response = 0;
        ui::MsgBox(QStringLiteral("Catégories : ") + description + QStringLiteral("   Err. n° ") + QString::number(number));
        ui::setMousePointer(ui::vbDefault);
    });
    connect(DBD_CLI_CONTACT, &ui::DataSource::Reposition, this, &FCLIDEV::renewContactCaption);
}

// ---- Loading and activation -----------------------------------------------------------------

void FCLIDEV::Form_Load()
{
    // Meant to run once for each window, after the constructor: it appends to the title, and a
    // second call would append again. The databases have to be set before the Refresh calls
    // further down.
    ui::load(this);
    services::Calibre_Ecran(this, -1);
    const auto& a = app::applidev();
    services::Init_Data(this, sys::toLocalPath(a.Rep_Devis + a.Mdb_Devis));
    services::Allumer_Menu(TaskButton);
    // The customers, contacts, categories and conditions lie where the customer file is; the
    // countries only in the commercial database.
    const db::DatabasePtr base = customerDatabase();
    for (ui::DataSource* s : {DBD_CLI, DBD_CLI_CONTACT, DBD_CAT, DBD_CDP})
        s->setDatabase(base);
    // Without a commercial database the source gets a null one, and the test before its Refresh
    // then skips it: the window opens with an empty countries list.
    DBD_PAYS->setDatabase(commercialConfigured() ? a.DB_Com : db::DatabasePtr());
    Frm_pays->lower();
    FRM_CLI->lower();
    // Arms the work that FCLI_CODE_GotFocus does a single time, when the code box first receives
    // the focus.
    Fl_PremierFocus = true;
    setWindowTitle(windowTitle() + QString(20, QLatin1Char(' ')) + a.Lib_Donnees);

    if (base) {
        trapped(QStringLiteral("Catégories : "), [&] {
            // The categories come before the customers because DBC_CAT is bound to DBD_CLI: its
            // rows are then ready when the first card has to show its category. Each load has its
            // own trap and message prefix, so an error can be told apart by its source.
            DBD_CAT->Refresh();
            DBC_CAT->setRowSource(DBD_CAT, {QString::fromLatin1(data::TCAT::CODE), QString::fromLatin1(data::TCAT::LIBELLE)},
                                  QString::fromLatin1(data::TCAT::CODE));
            DBC_CAT->setColWidth(0, 600);
            DBC_CAT->setColWidth(1, 3000);
        });
        trapped(QStringLiteral("DBD_Cli : "), [&] { DBD_CLI->Refresh(); });
    }
    if (DBD_PAYS->Database())
        trapped(QStringLiteral("DBD_PAYS : "), [&] { DBD_PAYS->Refresh(); });
    // Called directly because, with no customer database, there is no Refresh and so no Reposition
    // to fill the navigator texts and set the code box.
    renewCaption();
    renewContactCaption();
    FCLI_CODE->setReadOnly(!addingCustomer());
}

// Runs at each activation of the window, through changeEvent. It prefers the application's
// customer record set, falls back on the window's own, and leaves the limits as they are when
// neither is open.
void FCLIDEV::Form_Activate()
{
    // The entry boxes take the sizes the customer file defines.
    const auto& a = app::applidev();
    db::RecordsetPtr rs = a.RS_Cli ? a.RS_Cli : DBD_CLI->Recordset();
    if (!rs)
        return;
    trapped(QString(), [&] {
        const QVector<db::Field> fields = rs->FieldDefs();
        auto sizeOf = [&](const QString& name) {
            // Field names are compared without case. An unknown field gives 0, which the loop
            // below treats like a size of 0: the box keeps its limit. A postal code field of size
            // 8 would raise the limit of 5 set in buildCard to 8.
            for (const db::Field& f : fields)
                if (f.Name.compare(name, Qt::CaseInsensitive) == 0)
                    return f.Size;
            return 0;
        };
        const std::pair<ui::BoundTextBox*, const char*> limits[] = {
            {FCLI_CODP, data::TCLI::CODP}, {FCLI_TEL, data::TCLI::TEL}, {FCLI_FAX, data::TCLI::FAX}};
        for (const auto& [box, field] : limits)
            if (const int size = sizeOf(QLatin1String(field)); size > 0)
                box->setMaxLength(size);
    });
}

void FCLIDEV::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Qt sends this event when the window loses the activation as well, hence isActiveWindow().
    // The flag stops a nested call: a message box opened during Form_Activate takes the activation
    // and gives it back, which would start it again.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && !activating_) {
        activating_ = true;
        Form_Activate();
        activating_ = false;
    }
}

// ---- State ----------------------------------------------------------------------------------

bool FCLIDEV::addingCustomer() const
{
    // Asks the record set and not Fl_NouvFiche, since the two can differ: after a failed first
    // write the flag may still be set while the record set has left add mode.
    auto rs = DBD_CLI->Recordset();
    return rs && rs->EditMode() == db::dbEditAdd;
}

// A missing record set or a failed count is treated as empty. Callers then send the user to the
// create button instead of moving in a list that cannot be read.
bool FCLIDEV::customerListEmpty() const
{
    auto rs = DBD_CLI->Recordset();
    if (!rs)
        return true;
    try {
        return rs->RecordCount() == 0;
    } catch (const db::Error&) {
        return true;
    }
}

QString FCLIDEV::currentCode() const
{
    auto rs = DBD_CLI->Recordset();
    // The position is tested before the value is read: at Bof or Eof there is no current record to
    // take a code from.
    if (!rs || rs->EditMode() == db::dbEditAdd || rs->Eof() || rs->Bof())
        return QString();
    return services::textOrEmpty(rs->value(QString::fromLatin1(data::TCLI::CODE)));
}

void FCLIDEV::setBound(ui::BoundTextBox* box, const QString& text)
{
    box->setText(text);
    // The text comes from code and not from the keyboard, so the box is marked as changed by hand
    // for the value to count as an entry. The mark comes after setText, so it holds whatever that
    // call does to it.
    box->setDataChanged(true);
}

void FCLIDEV::renewCaption()
{
    CTL_Navigateur->setText(QStringLiteral("Fiche Client : ") + navigatorText(DBD_CLI));
}

// The left edge alone changes, worked out from the present width so that the panel follows a
// resized window. In a window 800 pixels wide, a panel of 460 with 20 to spare gets its left edge
// at 800 - 460 - 20 = 320.
void FCLIDEV::placePanel(QWidget* panel, int spareTwips)
{
    // Against the window's right edge, its buttons along its bottom edge.
    QRect r = panel->geometry();
    r.moveLeft(width() - r.width() - ui::twipsToPixels(spareTwips));
    panel->setGeometry(r);
}

// ---- The code box ---------------------------------------------------------------------------

void FCLIDEV::FCLI_CODE_GotFocus()
{
    // With no customers, the focus is sent to the create button, unless a card is already being
    // added: the user then has to stay here to type its code.
    if (customerListEmpty()) {
        // The user must create a card first.
        if (!addingCustomer())
            Cmd_ADD->setFocus();
    } else if (Fl_PremierFocus) {
        // Cleared before the moves and before Cmd_ADD_Click, as either may bring the focus back to
        // this box and would otherwise run this branch again.
        Fl_PremierFocus = false;
        auto& a = app::applidev();
        if (a.Fl_CliDepuisDev) {
            // The request belongs to the application, not to this window. It is used up here so
            // that the next opening does not start a new card by itself.
            a.Fl_CliDepuisDev = false;
            Cmd_ADD_Click();
        } else {
            // The navigator then knows the whole count.
            DBD_CLI->MoveLast();
            DBD_CLI->MoveFirst();
        }
    }
    // The steps above may have moved the focus elsewhere, so the test is made again before
    // selecting the code.
    if (FCLI_CODE->hasFocus())
        FCLI_CODE->selectAll();
}

// ---- Customer list panel --------------------------------------------------------------------

void FCLIDEV::Cmd_Liste_Click()
{
    hideVisitsPanel();
    // The list and the card share DBD_CLI, so choosing a row would leave the record being typed
    // in. Unsaved entries must be settled before the panel opens.
    if (services::Dirty(this)) {
        ui::MsgBox(TRAD(QStringLiteral("Enregistrez ou annulez votre saisie")));
        return;
    }
    placePanel(FRM_CLI, 300);
    if (customerListEmpty()) {
        Cmd_ADD->setFocus();
    } else if (!FRM_CLI->isVisible()) {
        FRM_CLI->setVisible(true);
        FRM_CLI->raise();
        DBG_CLI->setFocus();
    } else {
        FRM_CLI->setVisible(false);
        FCLI_CODE->setFocus();
    }
}

// Nothing has to be copied: the list is bound to the card's own source, so the row chosen there is
// already the current customer, and closing the panel is enough.
void FCLIDEV::DBG_CLI_DblClick()
{
    FRM_CLI->setVisible(false);
    FCLI_CODE->setFocus();
}

// Zeroing *keyCode marks a key as used. Letters, digits, Backspace and Escape are taken here;
// others, such as the arrows, keep their code and go on to the grid.
void FCLIDEV::DBG_CLI_KeyDown(int* keyCode)
{
    int k = *keyCode;
    if (k == 27) {
        *keyCode = 0;
        searchText.clear();
        CTX_Buffer->clear();
        FRM_CLI->lower();
        FRM_CLI->setVisible(false);
        CTX_MEMO->setVisible(false);
        FCLI_CODE->setFocus();
        return;
    }
    // Must come before the range test below. Keypad 2 arrives as 98 and becomes 50, the character
    // 2, so both rows of digits search alike.
    if (k >= 96 && k <= 105)
        k -= 48;   // a keypad digit is the digit it shows
    // Codes 65 to 90 are A to Z and 48 to 57 are 0 to 9. They are used directly as characters, so
    // the search text is in capitals whatever the state of Shift.
    if ((k >= 65 && k <= 90) || (k >= 48 && k <= 57)) {
        searchText += QChar(k);
        CTX_Buffer->setText(searchText);
        ui::DoEvents();
        *keyCode = 0;
        ui::setMousePointer(ui::vbDefault);
    } else if (k == 8) {
        if (!searchText.isEmpty()) {
            // Going from DUP to DU searches again through textChanged. When the last letter goes,
            // the text is empty and Positionne_Client leaves the current customer in place.
            searchText.chop(1);
            CTX_Buffer->setText(searchText);
            ui::DoEvents();
        }
        *keyCode = 0;
    }
}

// Moves to the first code whose beginning is equal to or after the text, which relies on the list
// being ordered by code. With DUBOIS and DURAND, typing DUP compares three letters: DUB is before
// DUP, DUR is after it, so DURAND is shown. When no code qualifies, the last customer is shown.
void FCLIDEV::Positionne_Client(const QString& text)
{
    if (text.isEmpty() || !DBD_CLI->Recordset())
        return;
    trapped(QStringLiteral("Positionne_Client : "), [&] {
        DBD_CLI->MoveFirst();
        DBD_CLI->FindFirst(QStringLiteral("left(TCLI_Code,%1) >= %2").arg(text.size()).arg(db::quoteText(text)));
        if (DBD_CLI->Recordset()->NoMatch())
            DBD_CLI->MoveLast();
    });
}

// Both copies of the text must go together: with searchText left full, the next letter typed in
// the grid would be added to the old search. The empty text starts no new search, so the current
// customer stays.
void FCLIDEV::Cmd_RazBuffer_Click()
{
    searchText.clear();
    CTX_Buffer->clear();
    DBG_CLI->setFocus();
}

// ---- Countries panel ------------------------------------------------------------------------

void FCLIDEV::showCountries()
{
    // Shown before it is given the focus, because a hidden widget in Qt cannot take it.
    Frm_pays->setVisible(true);
    DBG_PAYS->setFocus();
    Frm_pays->raise();
}

void FCLIDEV::pickCountry()
{
    auto rs = DBD_PAYS->Recordset();
    if (rs && !rs->Eof() && !rs->Bof()) {
        // Text() reads the cell chosen by setCol and setRow, so these must point to the code
        // column of the active row first. With no current country this is skipped and the panel
        // simply closes.
        DBG_PAYS->setCol(1);
        DBG_PAYS->setRow(DBG_PAYS->ActiveRow());
        setBound(FCLI_PAYS, DBG_PAYS->Text());
    }
    hideCountries();
}

// The common way out for a choice, Escape and the close button; it puts the user back in the
// country box.
void FCLIDEV::hideCountries()
{
    Frm_pays->lower();
    Frm_pays->setVisible(false);
    FCLI_PAYS->setFocus();
}

// ---- Notes pad and mail ---------------------------------------------------------------------

void FCLIDEV::Cmd_memo_Click()
{
    // Hiding the pad is not cancelling: it is bound to the memo field of DBD_CLI, and what was
    // typed stays part of the card.
    if (CTX_MEMO->isVisible()) {
        CTX_MEMO->setVisible(false);
        FCLI_CODE->setFocus();
    } else {
        CTX_MEMO->setVisible(true);
        CTX_MEMO->raise();
        CTX_MEMO->setFocus();
    }
}

namespace {

void newMailTo(QLineEdit* box)
{
    // The focus goes to the box even when it is empty, so that the user can type the missing
    // address. The address used is the one on screen, saved or not.
    box->setFocus();
    if (box->text().isEmpty())
        return;
    // A new mail to that address, for the user to write and send.
    startup::Envoi_Mail(box->text(), QString());
}

}  // namespace

void FCLIDEV::CMD_Mail_Click() { newMailTo(FCLI_EMAIL); }
void FCLIDEV::CMD_MailContact_Click() { newMailTo(CTX_EMAILCONTACT); }

// ---- Keys and closing -----------------------------------------------------------------------

bool FCLIDEV::eventFilter(QObject* watched, QEvent* event)
{
    // Returning true swallows an event. That is done for certain keys alone; focus events are
    // acted on and then passed on, as the controls need them for their own cursor and selection.
    if (watched == FCLI_CODE) {
        if (event->type() == QEvent::FocusIn)
            FCLI_CODE_GotFocus();
        if (event->type() == QEvent::FocusOut) {
            // The user left the box: not a box of the program or another window taking the focus.
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            // Tab or a click in another box runs the check on the code; switching to another
            // window or opening a popup menu does not.
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
                FCLI_CODE_LostFocus();
        }
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            // A blank or an apostrophe cannot be typed in a code.
            if (key->text() == QLatin1String(" ") || key->text() == QLatin1String("'"))
                return true;
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                // Enter acts as Tab, so it leaves the box and goes through the same FocusOut
                // handling as Tab itself.
                ui::Envoi_Touches(QStringLiteral("{TAB}"));
                return true;
            }
        }
    } else if (watched == FCLI_PAYS && event->type() == QEvent::KeyPress) {
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_F4) {
            showCountries();
            return true;
        }
    } else if (watched == DBC_CAT && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            ui::Envoi_Touches(QStringLiteral("{TAB}"));
            return true;
        }
    } else if (watched == CTX_MEMO && event->type() == QEvent::KeyPress) {
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            CTX_MEMO->setVisible(false);
            FCLI_CODE->setFocus();
            return true;
        }
    } else if (watched == CTX_DETAIL) {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            // Hiding a box that has the focus makes Qt take the focus from it, so Escape also
            // leads to the FocusOut branch below and to detailLeft().
            CTX_DETAIL->setVisible(false);
            return true;
        }
        if (event->type() == QEvent::FocusOut)
            detailLeft();
    } else if (watched == DBG_VISITES && event->type() == QEvent::FocusIn) {
        visitsGotFocus();
    }
    return QWidget::eventFilter(watched, event);
}

void FCLIDEV::keyPressEvent(QKeyEvent* event)
{
    // Reached when the focused control has not used Escape itself. The key closes the notes pad
    // and goes back to the code box; it never closes the window.
    if (event->key() == Qt::Key_Escape) {
        CTX_MEMO->setVisible(false);
        FCLI_CODE->setFocus();
        return;
    }
    QWidget::keyPressEvent(event);
}

void FCLIDEV::closeEvent(QCloseEvent* event)
{
    // The object outlives its closing, so close() can reach it again. The flag makes the unloading
    // and the signal happen once, while the event is accepted each time. The signal comes last, so
    // its receivers find the window already unloaded.
    if (!unloaded_) {
        unloaded_ = true;
        services::Eteindre_Menu(TaskButton);
        ui::unload(this);
        emit unloaded();
    }
    event->accept();
}

// ---- Registration ---------------------------------------------------------------------------

void registerFCLIDEV()
{
    // Each call of this function makes a new window, without a parent, and loads it before handing
    // it over, so the caller receives it with its sources already set. The cast gives the lambda
    // the return type QWidget*.
    startup::registerWorkingWindow(QStringLiteral("FCLIDEV"), [] {
        auto* w = new FCLIDEV;
        w->Form_Load();
        return static_cast<QWidget*>(w);
    });
}

}  // namespace customers
