/*
 * Builds the application's main window, runs the start-up and opens the working windows from the
 * menus. The constructor creates the items, the buttons and the replaceable start-up steps, then
 * connects items and buttons by object name. Form_Load comes after it and goes through settings,
 * window size, databases, parameters, Word, caption, splash window and documents folder in a fixed
 * order, sharing its results through app::applidev(). From then on the window remeasures the work
 * area below it when it moves or changes size, and takes the other windows along when it is
 * minimised or restored. Closing goes through Form_Unload, which may refuse.
 */
#include "startup/MENUDEV.h"
#include "app/composition_entry.h"

#include "app/APPLIDEV.h"
#include "startup/FSPLASH.h"
#include "startup/M_WINDOWS.h"
#include "startup/documents.h"
#include "startup/working_windows.h"
#include "startup/databases.h"
#include "startup/loaders.h"
#include "startup/macros.h"
#include "startup/parameters.h"
#include "startup/paths.h"
#include "startup/settings.h"
#include "startup/structure.h"
#include "startup/trap.h"

#include "data/names.h"
#include "gword/G_WORD.h"
#include "platform/sys/help.h"
#include "platform/sys/system.h"
#include "platform/ui/app.h"
#include "platform/ui/keys.h"
#include "platform/ui/screen.h"
#include "platform/ui/windows.h"
#include "services/G_SERV.h"
#include "services/TRAD.h"
#include "services/calibration.h"
#include "services/workarea.h"
#include "services/values.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QMoveEvent>
#include <QResizeEvent>
#include <QShowEvent>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>

namespace startup {

namespace {
// At 15 twips to the pixel these make a window 794 pixels wide with a client strip 31 pixels high;
// Form_Load then replaces the width.
constexpr int DesignWidthTwips = 11910;
constexpr int DesignClientHeightTwips = 465;
}  // namespace

MENUDEV::MENUDEV(QWidget* parent)
    : QMainWindow(parent), revision_(app::VersionRevision)
{
    setObjectName(QStringLiteral("MENUDEV"));
    setWindowTitle(QStringLiteral("KORVANEX"));

    // Menu bar. The actions of the items come with the windows they open: until then an item is
    // shown but cannot be chosen.
    QMenu* devis = addDropDown("M_DEVIS", QStringLiteral("&Devis         "), 1000, "M_DEVI_FILL1");
    // The last argument becomes the action's Index property, which wireMenus hands to the handler;
    // 0 stores none.
    addItem(devis, "M_DEVI_DEVIS", QStringLiteral("Gestion des &devis"), 1100);
    addItem(devis, "M_SEP2", QStringLiteral("-"), 0);
    addItem(devis, "M_FACPROF", QStringLiteral("&Factures PROFORMA"), 1200);

    QMenu* clients = addDropDown("M_CLI", QStringLiteral("&Clients         "), 2000, "M_CLI_FILL1");
    addItem(clients, "M_CLIDEV", QStringLiteral("&Fiches clients"), 2100);
    addItem(clients, "M_VISITE", QStringLiteral("Suivi des &Visites"), 0);
    addItem(clients, "M_SEPCLI", QStringLiteral("-"), 0);
    addItem(clients, "M_CLI_CAT", QStringLiteral("Caté&gories"), 2200);

    addBarItem("M_RELA", QStringLiteral("&Relances         "), 3000);
    addBarItem("M_RENTA", QStringLiteral("Ren&tabilité          "), 4000);

    QMenu* tables = addDropDown("M_TABLES", QStringLiteral("&Tables         "), 5000, "M_TABL_FILL");
    addItem(tables, "M_TABL_SOCI", QStringLiteral("&Sociétés"), 5100);
    addItem(tables, "M_TABL_PRO", QStringLiteral("&Options"), 5200);
    addItem(tables, "M_TABL_TYPE", QStringLiteral("&Types de devis"), 5300);
    addItem(tables, "M_SEPT2", QStringLiteral("-"), 0);
    addItem(tables, "M_PARAM", QStringLiteral("Para&mètres généraux"), 5400);
    addItem(tables, "M_PERSO", QStringLiteral("&Personnalisation"), 5500);
    addItem(tables, "M_SEP3", QStringLiteral("-"), 0);
    addItem(tables, "M_MACROS", QStringLiteral("&Créateur de macros"), 5600);

    addBarItem("M_HELP", QStringLiteral("?     "), 6000);
    addBarItem("M_INFOS", QStringLiteral("I&nformations     "), 0);
    addBarItem("M_DEVI_QUIT", QStringLiteral("&Quitter"), 7000);

    // Client area: the task buttons' row and, at its right end, the macro button box.
    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("MENUDEV_Client"));
    setCentralWidget(client);
    client->setMinimumHeight(ui::twipsToPixels(DesignClientHeightTwips));

    // Created before the buttons and the macro box: later siblings are stacked above earlier ones,
    // so the picture stays behind them.
    auto* fond = new QLabel(client);
    fond->setObjectName(QStringLiteral("Img_Fond"));
    ui::moveTwips(fond, 0, 60, 18795, 495);

    addTaskButton("CMD_M_DEVI_DEVIS", QStringLiteral("Devis"), QStringLiteral("Etablissement des offres de prix"),
                  QStringLiteral("Etablissement des offres de prix"), 1155);
    addTaskButton("CMD_M_CLIDEV", QStringLiteral("Clients"), QStringLiteral("Fiche client"),
                  QStringLiteral("Consultation de la fiche clients"), 1035);
    addTaskButton("CMD_M_RELA", QStringLiteral("Relances"), QStringLiteral("Calcul et édition des relances"),
                  QStringLiteral("Calcul et édition des relances"), 1155);
    addTaskButton("CMD_M_TABL_TYPE", QStringLiteral("Modèles"),
                  QStringLiteral("Gestion des types de devis et modèles associés"),
                  QStringLiteral("Gestion des types de devis et modèles associés"), 1185);
    addTaskButton("CMD_M_COMPO", QStringLiteral("Composition"), QStringLiteral("Composition des documents"),
                  QStringLiteral("Composition des documents"), 1365);

    auto* macroBox = new QFrame(client);
    macroBox->setObjectName(QStringLiteral("Pic_Boutons_Macro"));
    // Over the background picture, like the task buttons.
    // Within the strip under the menu bar.
    ui::moveTwips(macroBox, 11280, 60, 615, 420);
    auto* macroButton = new QPushButton(macroBox);
    macroButton->setObjectName(QStringLiteral("TLB_MACRO"));
    ui::moveTwips(macroButton, 60, 0, 495, 390);
    macroButton->setEnabled(false);
    macroBox->hide();  // shown once a macro applies to the window (Affiche_Barre_Macro)
    connectMacroButton(this);

    resize(ui::twipsToPixels(DesignWidthTwips), menuBar()->sizeHint().height() + ui::twipsToPixels(DesignClientHeightTwips));
    ui::load(this);

    // The Word command object, the splash window and the documents folder: the start-up's own
    // steps, which tests may replace.
    etapes_.creeCommandeWord = [] {
        // The number is copied at this moment, so the step must run after Form_Load has set
        // Num_Appli. The wordRapide setting is a function instead and is read afresh at each call.
        G_WORD::GWORD::Settings settings;
        settings.Num_Appli = app::applidev().Num_Appli;
        settings.wordRapide = [] { return app::applidev().Gl_WordRapide; };
        G_WORD::createGlWord(std::move(settings));
    };
    etapes_.libereCommandeWord = [] {
        // The window can be closed before step 15 has created the object, and then there is
        // nothing to release.
        if (G_WORD::hasGlWord())
            G_WORD::releaseGlWord();
    };
    etapes_.afficheAccueil = [](MENUDEV& main) { Affiche_Accueil(&main); };
    etapes_.initRepDoc = [] { Init_Rep_Doc(app::applidev().Rep_Devis, QStringLiteral("KORVANEX")); };
    // Both calls look items up by object name, so they come after everything has been created.
    wireMenus();
    actualiseMenus();
}

MENUDEV::~MENUDEV() = default;

QMenu* MENUDEV::addDropDown(const char* name, const QString& caption, int code, const char* firstSeparator)
{
    QMenu* menu = menuBar()->addMenu(caption);
    menu->setObjectName(QLatin1String(name));
    // The menu and its action share one name; findChild tells them apart by the type asked for,
    // QMenu or QAction.
    menu->menuAction()->setObjectName(QLatin1String(name));
    menu->menuAction()->setProperty("Index", code);
    QAction* sep = menu->addSeparator();
    sep->setObjectName(QLatin1String(firstSeparator));
    return menu;
}

QAction* MENUDEV::addItem(QMenu* menu, const char* name, const QString& caption, int code)
{
    // A caption "-" declares a separator; the separator carries no text, which the style would
    // draw beside its line.
    QAction* a = caption == QLatin1String("-") ? menu->addSeparator() : menu->addAction(caption);
    a->setObjectName(QLatin1String(name));
    if (code != 0)
        a->setProperty("Index", code);
    // Ordinary items start disabled and wait for actualiseMenus; a separator is left enabled.
    a->setEnabled(a->isSeparator());
    return a;
}

QAction* MENUDEV::addBarItem(const char* name, const QString& caption, int code)
{
    QAction* a = menuBar()->addAction(caption);
    a->setObjectName(QLatin1String(name));
    if (code != 0)
        a->setProperty("Index", code);
    a->setEnabled(false);
    return a;
}

QPushButton* MENUDEV::addTaskButton(const char* name, const QString& caption, const QString& tip,
                                    const QString& description, int width)
{
    auto* b = new QPushButton(caption, centralWidget());
    b->setObjectName(QLatin1String(name));
    b->setToolTip(tip);
    b->setWhatsThis(description);
    // Each button starts at the left edge, disabled and hidden; wireMenus enables it but does not
    // show it.
    ui::moveTwips(b, 0, 60, width, 405);
    b->setEnabled(false);
    b->hide();
    return b;
}

QString MENUDEV::versionText(int major, int minor, int revision, const QString& libDonnees)
{
    // Exactly two digits come out: 7 gives "07", 12 gives "012" cut to "12", and 123 would show as
    // "23".
    const QString rev = (QStringLiteral("0") + QString::number(revision)).right(2);
    return QStringLiteral("   V") + QString::number(major) + QLatin1Char('.') + QString::number(minor)
           + QLatin1Char('.') + rev + QString(26, QLatin1Char(' ')) + libDonnees;
}

void MENUDEV::Form_Load()
{
    // Later steps read what earlier ones leave in this shared state, such as Num_Appli, Haut_Menu
    // and DB_Devis, so they cannot be moved freely.
    auto& g = app::applidev();

    // 1. Help file.
    step([&] { sys::Init_Aide(QStringLiteral("KORVANEX")); });

    // 2. Suite settings.
    step([&] { Init_Params_Communs(); });
    step([&] { Init_Params_Locaux(); });

    // 3. Across the top of the screen; an 800-pixel screen is taken whole.
    QWidget* macroBox = findChild<QWidget*>(QStringLiteral("Pic_Boutons_Macro"));
    step([&] {
        ui::setTopTwips(this, 0);
        const int screenWidth = ui::screenWidthTwips();
        // A screen 12000 twips wide is used in full; any other leaves 2445 free at the right, so
        // 15360 gives a window of 12915.
        ui::setWidthTwips(this, screenWidth == 12000 ? screenWidth : screenWidth - 2445);
        // Works from the width just set: in a window of 12000 twips the box, 615 wide, starts at
        // 12000 - 615 - 75 = 11310.
        ui::setLeftTwips(macroBox, ui::widthTwips(this) - ui::widthTwips(macroBox) - 75);
    });

    // 4. Top of the work area under the main window.
    step([&] { g.Haut_Menu = ui::screenHeightTwips() == 9000 ? 0 : ui::heightTwips(this) + ui::frameHeightTwips(this) + 1; });
    // Windows that centre themselves read the work area from here.
    services::setWorkAreaSource([] { return services::WorkArea{app::applidev().Haut_Menu, app::applidev().Haut_Zone}; });

    // 5. The applications whose databases are located and opened, in this order.
    g.Num_Appli = data::appli::Quote;
    // Has to be filled before Init_Path and Ouverture_Bases run; the sequence of the numbers
    // matters, not just their presence.
    g.Tab_Applis = {4, 2, 5, 1, 3, 0};

    // 6 and 7. Path database, databases, work database, translations.
    step([&] { Init_Path(); });
    step([&] { Ouverture_Bases(); });

    // 8. Structure update: when it changed the quote database, every user must start again.
    step([&] {
        // Without an open quote database the step raises run-time error 91 instead of following a
        // null pointer.
        if (!g.DB_Devis)
            throw services::RunError(91, QStringLiteral("Variable objet ou variable de bloc With non définie"));
        // A true result ends the program at this point, before the parameters and the kept
        // recordsets are read.
        if (Maj_Structure(*g.DB_Devis))
            ui::endProgram(0);
    });

    // 9 to 14. Parameters, kept recordsets, loaders.
    Lit_Parametres();
    Lit_LabelsArticles();
    // The loader decides whether to call back. If it does, M_RENTA leaves the menu bar for good:
    // actualiseMenus only enables or disables items and does not make them visible again.
    Ouvre_TablesCommerciales([this] {
        if (auto* renta = findChild<QAction*>(QStringLiteral("M_RENTA")))
            renta->setVisible(false);
    });
    step([&] { Charge_ModesReglement(); });
    step([&] { Init_NbrDec(); });
    Ouvre_Gammes();

    // 15. Word command object.
    step([&] {
        // An empty step is skipped, so a replacement may also be no function at all.
        if (etapes_.creeCommandeWord)
            etapes_.creeCommandeWord();
    });

    // 16. Translation of the window.
    step([&] { services::Traduit_Form(this); });

    // 17. Caption: version, data folder, salesman, default company.
    step([&] {
        // Builds on the title the window has after the translation. A second run of Form_Load
        // would append the version once more.
        QString caption = windowTitle()
                          + versionText(app::VersionMajeure, app::VersionMineure, revision_, g.Lib_Donnees);
        if (!g.Gl_Cal.isEmpty())
            caption += QStringLiteral(" (") + g.Gl_Cal + QLatin1Char(')');
        // Set before the company is looked up, so version and salesman show even when there is no
        // default company or the lookup fails.
        setWindowTitle(caption);
        if (g.Gl_Soc.isEmpty())
            return;
        if (!g.DB_Devis)
            throw services::RunError(91, QStringLiteral("Variable objet ou variable de bloc With non définie"));
        // Seek needs a table-type recordset with its index already chosen, hence dbOpenTable here
        // and setIndex before the search.
        auto tsoc = g.DB_Devis->OpenRecordset(QLatin1String(data::TSOC::Table), db::dbOpenTable);
        tsoc->setIndex(QLatin1String(data::PrimaryKey));
        tsoc->Seek(QStringLiteral("="), {g.Gl_Soc});
        if (tsoc->NoMatch()) {
            g.Gl_Soc.clear();  // an unknown default company is forgotten for the run, silently
        } else {
            caption += QStringLiteral(" - [") + services::textOrEmpty(tsoc->value(QLatin1String(data::TSOC::LIB)))
                       + QLatin1Char(']');
            setWindowTitle(caption);
        }
        tsoc->Close();
    });

    // 18. Splash window under the main window, when no other window is loaded.
    step([&] {
        if (etapes_.afficheAccueil && ui::loadedWindows().size() == 1 && ui::mainWindow() == this)
            etapes_.afficheAccueil(*this);
    });

    // 19. Documents folder.
    step([&] {
        if (etapes_.initRepDoc)
            etapes_.initRepDoc();
    });

    // 20. A downloaded evolution file left in the program's folder.
    step([&] {
        // At start-up Verif_MAJ runs only when the file is there; the Informations menu calls it
        // without this condition.
        if (QFileInfo::exists(QDir(sys::programFolder()).filePath(QStringLiteral("EvolutionV95_New.mdb"))))
            Verif_MAJ();
    });

    // Repeats the constructor's pass, so that windows registered in the meantime get their items
    // enabled.
    actualiseMenus();
    step([&] { Affiche_Barre_Macro(this); });
}

void MENUDEV::closeEvent(QCloseEvent* event)
{
    // Form_Unload returns only to refuse; ignoring the event then keeps the window open.
    if (!Form_Unload())
        event->ignore();
}

bool MENUDEV::Form_Unload()
{
    // Ending the program discards every other window without its closing handler: the quote text
    // of a running composition would be lost unsaved, so the composition asks its own question
    // first, and the user may choose to go on working.
    if (!app::compositionAllowsEnd())
        return false;
    // Released only after the composition has agreed to the end: on a refusal the user goes on
    // working and the Word object must still be there.
    if (etapes_.libereCommandeWord)
        etapes_.libereCommandeWord();
    // This call must not return, since no value is given after it; false is therefore the only
    // result a caller sees.
    ui::endProgram(0);
}

// ---- Menus and task buttons ------------------------------------------------------------------

namespace {

// Ties a menu item to the window whose registration enables it. A new item needs a row here and,
// for its handler, a connection in wireMenus.
struct MenuWindow {
    const char* item;
    const char* window;  // the window it opens; empty for items that open none
};

// The items that open a window, and that window: an item stays disabled until its window exists.
const MenuWindow kMenuWindows[] = {
    {"M_DEVI_DEVIS", "FDEV"}, {"M_FACPROF", "FACPROF"}, {"M_CLIDEV", "FCLIDEV"}, {"M_VISITE", "FVISIT"},
    {"M_CLI_CAT", "FCAT"},    {"M_RELA", "FREL"},       {"M_RENTA", "FRENTA"},   {"M_TABL_SOCI", "FSOC"},
    {"M_TABL_PRO", "FPRO"},   {"M_TABL_TYPE", "FTYP"},  {"M_PARAM", "FPARGDEV"}, {"M_PERSO", "FPERSO"},
    {"M_MACROS", "FMACRO"},   {"M_INFOS", "F_EVOLUTION"},
};

// A missing Index property converts to 0.
int codeOf(const QAction* a) { return a->property("Index").toInt(); }

bool compositionLaunchedFrom(const char* window)
{
    // The answer is yes while the composition button is not hidden and the launching window still
    // exists under the given name. isHidden looks at the button's own setting, so it does not
    // depend on the main window being on screen. The QPointer turns null when the launcher is
    // deleted.
    QWidget* button = ui::control(ui::mainWindow(), QStringLiteral("CMD_M_COMPO"));
    const QPointer<QWidget>& launcher = app::Form_Compo();
    return button != nullptr && !button->isHidden() && launcher
           && launcher->objectName() == QLatin1String(window);
}

void showComposition()
{
    // Does nothing when no composition window is found.
    if (QWidget* compo = ui::findWindow(QStringLiteral("FCOMPO")))
        bringForward(compo);
}

}  // namespace

void MENUDEV::wireMenus()
{
    // Connects one item to a member function. The code is read from the action each time it is
    // triggered, and a name that is not found is silently passed over.
    auto on = [this](const char* name, auto handler) {
        if (auto* a = findChild<QAction*>(QLatin1String(name)))
            connect(a, &QAction::triggered, this, [this, a, handler] { (this->*handler)(codeOf(a)); });
    };
    on("M_DEVI_DEVIS", &MENUDEV::M_DEVI_DEVIS_Click);
    on("M_FACPROF", &MENUDEV::M_FACPROF_Click);
    on("M_CLIDEV", &MENUDEV::M_CLIDEV_Click);
    on("M_CLI_CAT", &MENUDEV::M_CLI_CAT_Click);
    on("M_RELA", &MENUDEV::M_RELA_Click);
    on("M_RENTA", &MENUDEV::M_RENTA_Click);
    on("M_TABL_SOCI", &MENUDEV::M_TABL_SOCI_Click);
    on("M_TABL_PRO", &MENUDEV::M_TABL_PRO_Click);
    on("M_TABL_TYPE", &MENUDEV::M_TABL_TYPE_Click);
    on("M_PARAM", &MENUDEV::M_PARAM_Click);
    on("M_PERSO", &MENUDEV::M_PERSO_Click);
    on("M_MACROS", &MENUDEV::M_MACROS_Click);
    on("M_HELP", &MENUDEV::M_HELP_Click);
    on("M_DEVI_QUIT", &MENUDEV::M_DEVI_QUIT_Click);
    // This handler and the one for M_INFOS take no code, so they cannot go through the helper
    // above.
    if (auto* a = findChild<QAction*>(QStringLiteral("M_VISITE")))
        connect(a, &QAction::triggered, this, [this] { M_VISITE_Click(); });
    if (auto* a = findChild<QAction*>(QStringLiteral("M_INFOS")))
        connect(a, &QAction::triggered, this, [this] { M_INFOS_Click(); });

    // Task buttons: the same as the menu item of their code.
    auto button = [this](const char* name, auto handler, int code) {
        // Buttons carry no Index property, so the code is given in the call and must equal the
        // menu item's, for example 1100 for both ways into FDEV. Unlike the items, the buttons are
        // enabled here whether or not their window is registered.
        if (auto* b = findChild<QPushButton*>(QLatin1String(name))) {
            b->setEnabled(true);
            connect(b, &QPushButton::clicked, this, [this, handler, code] { (this->*handler)(code); });
        }
    };
    button("CMD_M_DEVI_DEVIS", &MENUDEV::M_DEVI_DEVIS_Click, 1100);
    button("CMD_M_CLIDEV", &MENUDEV::M_CLIDEV_Click, 2100);
    button("CMD_M_RELA", &MENUDEV::M_RELA_Click, 3000);
    button("CMD_M_TABL_TYPE", &MENUDEV::M_TABL_TYPE_Click, 5300);
    if (auto* b = findChild<QPushButton*>(QStringLiteral("CMD_M_COMPO"))) {
        b->setEnabled(true);
        connect(b, &QPushButton::clicked, this, [this] { CMD_M_COMPO_Click(); });
    }
}

void MENUDEV::actualiseMenus()
{
    // May be called again later: each item takes the present answer of isWindowAvailable, so it
    // can be disabled as well as enabled.
    for (const auto& m : kMenuWindows)
        if (auto* a = findChild<QAction*>(QLatin1String(m.item)))
            a->setEnabled(isWindowAvailable(QLatin1String(m.window)));
    // These two open no window of the table, so the loop above would leave them disabled.
    for (const char* name : {"M_HELP", "M_DEVI_QUIT"})
        if (auto* a = findChild<QAction*>(QLatin1String(name)))
            a->setEnabled(true);
    // The drop-downs open whatever their items.
    for (const char* name : {"M_DEVIS", "M_CLI", "M_TABLES"})
        if (auto* menu = findChild<QMenu*>(QLatin1String(name)))
            menu->menuAction()->setEnabled(true);
}

void MENUDEV::M_DEVI_DEVIS_Click(int)
{
    // While a composition started from the dossier window is in progress, its own window comes
    // forward and FDEV is not shown.
    if (compositionLaunchedFrom("FDEV")) {
        showComposition();
        return;
    }
    // The dossier window takes long to load; its activation puts the pointer back.
    ui::setMousePointer(ui::vbHourglass);
    try {
        showWorkingWindow(QStringLiteral("FDEV"), WindowMode::Modeless);
    } catch (...) {
        // After a failure no activation can be counted on to restore the pointer, so it is
        // restored here and the error is passed on unchanged.
        ui::setMousePointer(ui::vbDefault);
        throw;
    }
}

void MENUDEV::M_FACPROF_Click(int) { showWorkingWindow(QStringLiteral("FACPROF"), WindowMode::Modal); }

void MENUDEV::M_CLIDEV_Click(int)
{
    // Opened from here the customer window does not work for the dossier window.
    app::applidev().Fl_CliDepuisDev = false;
    showWorkingWindow(QStringLiteral("FCLIDEV"), WindowMode::Modeless);
}

void MENUDEV::M_VISITE_Click() { showWorkingWindow(QStringLiteral("FVISIT"), WindowMode::Modeless); }
void MENUDEV::M_CLI_CAT_Click(int) { showWorkingWindow(QStringLiteral("FCAT"), WindowMode::Modal); }
void MENUDEV::M_RELA_Click(int) { showWorkingWindow(QStringLiteral("FREL"), WindowMode::Modeless); }
void MENUDEV::M_RENTA_Click(int) { showWorkingWindow(QStringLiteral("FRENTA"), WindowMode::Modal); }
void MENUDEV::M_TABL_SOCI_Click(int) { showWorkingWindow(QStringLiteral("FSOC"), WindowMode::Modal); }
void MENUDEV::M_TABL_PRO_Click(int) { showWorkingWindow(QStringLiteral("FPRO"), WindowMode::Modal); }

void MENUDEV::M_TABL_TYPE_Click(int)
{
    // Same rule as for FDEV, applied to a composition started from FTYP.
    if (compositionLaunchedFrom("FTYP")) {
        showComposition();
        return;
    }
    showWorkingWindow(QStringLiteral("FTYP"), WindowMode::Modeless);
}

void MENUDEV::M_PARAM_Click(int) { showWorkingWindow(QStringLiteral("FPARGDEV"), WindowMode::Modal); }
void MENUDEV::M_PERSO_Click(int) { showWorkingWindow(QStringLiteral("FPERSO"), WindowMode::Modal); }
void MENUDEV::M_MACROS_Click(int)
{
    // Opened modal, so that the bar is judged after the user has finished with the macros and not
    // while they are being edited.
    showWorkingWindow(QStringLiteral("FMACRO"), WindowMode::Modal);
    // The macros may have changed: the bar shows when one applies here.
    Affiche_Barre_Macro(this);
}

// Sends the key instead of opening the help itself, so the item and F1 take the same path.
void MENUDEV::M_HELP_Click(int) { Envoi_Touches(QStringLiteral("{F1}")); }

void MENUDEV::M_INFOS_Click()
{
    // Comes before the window, because loading F_EVOLUTION opens the evolution database.
    Verif_MAJ();
    showWorkingWindow(QStringLiteral("F_EVOLUTION"), WindowMode::Modal);
}

// The result can be dropped: if the call returns at all, the end was refused and the program
// simply goes on.
void MENUDEV::M_DEVI_QUIT_Click(int) { Form_Unload(); }

void MENUDEV::CMD_M_COMPO_Click() { showComposition(); }

// ---- Window handlers -------------------------------------------------------------------------

void MENUDEV::keyPressEvent(QKeyEvent* event)
{
    // F12 switches between maximised and normal size; returning here keeps the key from the base
    // class.
    if (ui::keyCode(*event) == services::vbKeyF12) {
        if (isMaximized())
            showNormal();
        else
            showMaximized();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

void MENUDEV::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange) {
        // Minimising, maximising and restoring all arrive here, including the changes of state
        // that Form_Resize makes itself.
        Form_Resize();
    } else if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        // The window can become active before the quote database is open; the trace then gets an
        // empty name.
        const auto& base = app::applidev().DB_Devis;
        services::Trace_Form(this, base ? base->Name() : QString());
    }
}

void MENUDEV::moveEvent(QMoveEvent* event)
{
    QMainWindow::moveEvent(event);
    mesureHautMenu();
}

void MENUDEV::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    mesureHautMenu();
}

void MENUDEV::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // Measured again on showing, because the height of the frame may only be known once the window
    // system has decorated the window.
    mesureHautMenu();
}

void MENUDEV::mesureHautMenu()
{
    // Until the start-up has measured it, and on the 800 x 600 screen, the work area stays as is.
    auto& g = app::applidev();
    // State 0 is the normal one. Minimised (1) or maximised (2), the window does not have the
    // height of the bar, and measuring it would spoil the work area.
    if (g.Haut_Menu == 0 || ui::screenHeightTwips() == 9000 || services::windowState(this) != 0)
        return;
    // The same sum as in step 4, and the two must stay alike: a height of 1200 and a frame of 450
    // give 1651.
    const int haut = ui::heightTwips(this) + ui::frameHeightTwips(this) + 1;
    // A move that leaves the height alone ends here, without placing the splash window again.
    if (haut == g.Haut_Menu)
        return;
    // The source registered in Form_Load reads this field at each call, so windows that centre
    // themselves from now on use the new value.
    g.Haut_Menu = haut;
    if (FAcceuil* splash = splashWindow(); splash != nullptr && splash->isVisible())
        placeAccueil(this);
}

void MENUDEV::Form_Resize()
{
    // The other windows follow this one down and up again. The exception is a maximised window:
    // with one present, the main window comes back instead of taking the others along.
    QList<QWidget*> others = ui::loadedWindows();
    others.removeAll(this);
    if (services::windowState(this) == 1) {
        const bool oneMaximised = std::any_of(others.begin(), others.end(),
                                              [](const QWidget* w) { return services::windowState(w) == 2; });
        if (oneMaximised) {
            // The user is working in a maximised window: the bar stays at hand.
            Fl_MenuRetabli = true;
            // The flag is raised before this line because the change of state leads to Form_Resize
            // again. That second call finds the window normal, lowers the flag and returns;
            // without the flag it would reach the last loop and restore windows the user had
            // minimised.
            setWindowState(windowState() & ~Qt::WindowMinimized);
            return;
        }
        for (QWidget* w : others)
            if (services::windowState(w) != 2)
                w->setWindowState((w->windowState() & ~Qt::WindowMaximized) | Qt::WindowMinimized);
        // The next restore is then the user's own and must bring the others back.
        Fl_MenuRetabli = false;
        return;
    }
    if (Fl_MenuRetabli) {
        // Serves for one call only, so that a later restore is not swallowed.
        Fl_MenuRetabli = false;
        return;
    }
    // Restores each minimised window, also one the user had minimised alone, since nothing records
    // who did it. Only the minimised bit is cleared; the other state bits stay as they are.
    for (QWidget* w : others)
        if (services::windowState(w) == 1)
            w->setWindowState(w->windowState() & ~Qt::WindowMinimized);
}

}  // namespace startup
