// The Word command object without an office: the empty operations, every operation on a Word that
// was never started (boxes and their titles, silent and untrapped cases), the bookmark log, the
// module's one object and the quick-mode keystroke.
#include "gword/G_WORD.h"

#include "data/databases.h"
#include "data/names.h"
#include "platform/db/db.h"
#include "platform/ui/keys.h"
#include "support/qt_app.h"
#include "support/scripted_dialogs.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QWidget>

#include <functional>
#include <tuple>
#include <vector>

using namespace G_WORD;

namespace {

// Text expected in every titled case of the table below. The error itself carries English words,
// as the untrapped test shows, so this French sentence belongs to the boxes and not to
// word::Error.
const QString kNothing = QStringLiteral("Le traitement de texte n'a pas été lancé.");

// The drive C: of the suite mapped to a temporary folder for the test's life.
class DriveC {
public:
    // The old value is read in the initialiser list, before the body overwrites the variable.
    // hadPrevious_ is kept apart because qgetenv gives an empty array both for an unset variable
    // and for one set to nothing.
    DriveC() : previous_(qgetenv("MURALDIS_DRIVE_C")), hadPrevious_(qEnvironmentVariableIsSet("MURALDIS_DRIVE_C"))
    {
        qputenv("MURALDIS_DRIVE_C", dir_.path().toUtf8());
        // The log's default path lies in the muraldis folder of drive C:, so that folder must
        // exist before a test can create the database in it.
        QDir(dir_.path()).mkpath(QStringLiteral("muraldis"));
    }
    // The body runs before the members are destroyed, so the variable stops pointing at the
    // temporary folder before QTemporaryDir removes it. A variable that was unset is removed
    // again, not left empty.
    ~DriveC()
    {
        if (hadPrevious_)
            qputenv("MURALDIS_DRIVE_C", previous_);
        else
            qunsetenv("MURALDIS_DRIVE_C");
    }
    // An empty name gives the folder itself with a trailing slash, which the first log test uses
    // to list its contents.
    QString file(const QString& name) const { return dir_.path() + QStringLiteral("/muraldis/") + name; }

private:
    QTemporaryDir dir_;
    QByteArray previous_;
    bool hadPrevious_;
};

// One row of TSIGNETS as the tests compare it. The defaulted equality checks the three fields
// together, and lets EXPECT_EQ compare whole vectors of rows.
struct LogRow {
    int appli;
    QString window;
    QString bookmark;
    bool operator==(const LogRow&) const = default;
};

// Reads the log through a database object of its own, so it sees what reached the file and not
// what a GWORD remembers. Nothing is filtered: a triple written twice comes back as two rows and
// fails the comparison.
std::vector<LogRow> readLog(const QString& file)
{
    std::vector<LogRow> rows;
    auto dbase = db::DBEngine::OpenDatabase(file);
    // The expected lists must follow this sort, by window and then by bookmark: FACPROF/NUMDEV,
    // FACPROF/RS, FCOMPO/RS, whatever order the calls were made in.
    auto rs = dbase->OpenRecordset(QStringLiteral("SELECT * FROM TSIGNETS ORDER BY SIGNETS_nomdot, SIGNETS_nomsignet"),
                                   db::dbOpenSnapshot);
    while (!rs->Eof()) {
        // The initialiser order must match the field order of LogRow. The window name is the one
        // stored in the nomdot column.
        rows.push_back({rs->value(QLatin1String(data::TSIGNETS::Appli)).toInt(),
                        rs->value(QLatin1String(data::TSIGNETS::nomdot)).toString(),
                        rs->value(QLatin1String(data::TSIGNETS::nomsignet)).toString()});
        rs->MoveNext();
    }
    dbase->Close();
    return rows;
}

// The setting keeps the pointer, not a copy of the text. A test can therefore change its string to
// simulate another window, and the string must outlive every GWORD built from these settings.
GWORD::Settings fromWindow(const QString* window)
{
    GWORD::Settings s;
    s.activeWindowName = [window] { return *window; };
    return s;
}

}  // namespace

// ---------------------------------------------------------------------------------------------

TEST(GWORDEmptyOperations, ReturnFalseForAnyArgumentsAndTouchNothing)
{
    kxtest::ScriptedDialogs boxes;   // any box fails the test
    GWORD g;
    WordApp nothing;
    // Null, zero, negative, positive, text and fractional values. The two loops pair each with
    // each, 36 combinations, so a result that depended on the kind of argument would show.
    const std::vector<QVariant> values{QVariant(), QVariant(0), QVariant(-1), QVariant(7),
                                       QVariant(QStringLiteral("STOT12")), QVariant(3.5)};
    for (const QVariant& a : values) {
        for (const QVariant& b : values) {
            EXPECT_FALSE(g.W_PhraseDroite(nothing, a, b));
            EXPECT_EQ(g.W_TABLEAU_NBCOL(nothing, a), 0);
            EXPECT_FALSE(g.W_TABLEAU_ADDLIGNE(nothing, b));
            EXPECT_FALSE(g.W_Signet_SUPPRIME(nothing, a));
        }
    }
    EXPECT_FALSE(g.W_Signet_TrierPar_Pos(nothing));
    EXPECT_FALSE(g.W_Signet_TrierPar_Nom(nothing));
    // The object is passed through all the calls above and must still hold nothing: none of them
    // may start Word on its own.
    EXPECT_TRUE(nothing.isNothing());
    EXPECT_TRUE(boxes.recorded().empty());
}

// A window that never started Word calls an operation: each reports as its own table says.
TEST(GWORDWithoutWord, EachOperationReportsUnderItsOwnTitleOrStaysSilent)
{
    // One GWORD serves the whole table, and the lambdas capture it by reference. Only the WordApp
    // is made anew for each case, so it is handed to the call as an argument.
    GWORD g;
    using Call = std::function<void(WordApp&)>;
    // One operation with its arguments and the box it must raise. The return value is checked
    // inside call, because it differs by operation: false, an empty string or an invalid variant.
    struct Case {
        const char* name;
        Call call;
        QString title;   // empty: silent
    };
    // The titles follow no single rule, so copy them exactly. Some keep the W_ prefix and others
    // drop it; W_FichierOuvrirRO shares the title of W_FichierOuvrir, W_LitTexte_OLD that of
    // W_LitTexte, and W_Existe_Signet that of W_SignetExistant.
    const std::vector<Case> cases{
        {"W_FichierEnregistrerSous", [&](WordApp& w) { EXPECT_FALSE(g.W_FichierEnregistrerSous(w, "c:\\x\\00001_00.SOC")); }, "Erreur Word (FichierEnregistrerSous)"},
        {"W_FichierEnregistrer", [&](WordApp& w) { EXPECT_FALSE(g.W_FichierEnregistrer(w)); }, "Erreur Word (FichierEnregistrer)"},
        {"W_FichierOuvrir", [&](WordApp& w) { EXPECT_FALSE(g.W_FichierOuvrir(w, "c:\\x.doc")); }, "Erreur Word (FichierOuvrir)"},
        {"W_FichierOuvrirRO", [&](WordApp& w) { EXPECT_FALSE(g.W_FichierOuvrirRO(w, "c:\\x.doc")); }, "Erreur Word (FichierOuvrir)"},
        {"W_AffichageEntete", [&](WordApp& w) { EXPECT_FALSE(g.W_AffichageEntete(w)); }, "Erreur Word (W_AffichageEntete)"},
        {"W_AffichageEntete(1)", [&](WordApp& w) { EXPECT_FALSE(g.W_AffichageEntete(w, 1)); }, "Erreur Word (W_AffichageEntete)"},
        {"W_AffichagePage", [&](WordApp& w) { EXPECT_FALSE(g.W_AffichagePage(w)); }, "Erreur Word (AffichagePage)"},
        {"W_AffichageRegle", [&](WordApp& w) { EXPECT_FALSE(g.W_AffichageRegle(w)); }, "Erreur Word (AffichageRegle)"},
        {"W_FichierNouveau", [&](WordApp& w) { EXPECT_FALSE(g.W_FichierNouveau(w)); }, "Erreur Word (FichierNouveau)"},
        {"W_CarDroite", [&](WordApp& w) { EXPECT_FALSE(g.W_CarDroite(w, 1, 0)); }, "Erreur Word (CarDroite)"},
        {"W_CarGauche", [&](WordApp& w) { EXPECT_FALSE(g.W_CarGauche(w, 1, 0)); }, "Erreur Word (CarGauche)"},
        {"W_FinDocument", [&](WordApp& w) { EXPECT_FALSE(g.W_FinDocument(w)); }, "Erreur Word (FinDocument)"},
        {"W_Insertion", [&](WordApp& w) { EXPECT_FALSE(g.W_Insertion(w, "x")); }, "Erreur Word (Insertion)"},
        {"W_LigneVersBas", [&](WordApp& w) { EXPECT_FALSE(g.W_LigneVersBas(w)); }, "Erreur Word (LigneVersBas)"},
        {"W_LitPosDebSel", [&](WordApp& w) { EXPECT_FALSE(g.W_LitPosDebSel(w).isValid()); }, "Erreur Word (LitPosDebSel)"},
        {"W_LitPosFinSel", [&](WordApp& w) { EXPECT_FALSE(g.W_LitPosFinSel(w).isValid()); }, "Erreur Word (LitPosFinSel)"},
        {"W_LitTexte", [&](WordApp& w) { EXPECT_EQ(g.W_LitTexte(w), QString()); }, "Erreur Word (LitTexte)"},
        {"W_LitTexte_OLD", [&](WordApp& w) { EXPECT_EQ(g.W_LitTexte_OLD(w, 0, 3), QString()); }, "Erreur Word (LitTexte)"},
        {"W_Masque", [&](WordApp& w) { EXPECT_FALSE(g.W_Masque(w)); }, "Erreur Word (Masque)"},
        {"W_Masque(1)", [&](WordApp& w) { EXPECT_FALSE(g.W_Masque(w, 1)); }, "Erreur Word (Masque)"},
        {"W_DebutDocument", [&](WordApp& w) { EXPECT_FALSE(g.W_DebutDocument(w)); }, "Erreur Word (DebutDocument)"},
        {"W_DebutColonneTableau", [&](WordApp& w) { EXPECT_FALSE(g.W_DebutColonneTableau(w)); }, "Erreur Word (W_DebutColonneTableau)"},
        {"W_DebutLigneTableau", [&](WordApp& w) { EXPECT_FALSE(g.W_DebutLigneTableau(w)); }, "Erreur Word (W_DebutLigneTableau)"},
        {"W_EditionAtteindreTableau", [&](WordApp& w) { EXPECT_FALSE(g.W_EditionAtteindreTableau(w)); }, "Erreur Word (EditionAtteindreTableau)"},
        {"W_SignetExistant", [&](WordApp& w) { EXPECT_FALSE(g.W_SignetExistant(w, "RS")); }, "Erreur Word (SignetExistant)"},
        {"W_FormatCaracteres", [&](WordApp& w) { EXPECT_FALSE(g.W_FormatCaracteres(w, 10)); }, "Erreur Word (FormatCaracteres)"},
        {"W_ParaVersBas", [&](WordApp& w) { EXPECT_FALSE(g.W_ParaVersBas(w, 1, 0)); }, "Erreur Word (ParaVersBas)"},
        {"W_LitSignet", [&](WordApp& w) { EXPECT_EQ(g.W_LitSignet(w, "NUMDEV"), QString()); }, "Erreur Word (LitSignet)"},
        // Silent ones.
        {"W_FenAppAfficher", [&](WordApp& w) { EXPECT_FALSE(g.W_FenAppAfficher(w)); }, {}},
        {"W_FenAppRestauration", [&](WordApp& w) { EXPECT_FALSE(g.W_FenAppRestauration(w)); }, {}},
        {"W_Fermer", [&](WordApp& w) { EXPECT_FALSE(g.W_Fermer(w)); }, {}},
        {"W_AffichageNotesBasPg", [&](WordApp& w) { EXPECT_FALSE(g.W_AffichageNotesBasPg(w)); }, {}},
        {"W_FenAppDeplacement", [&](WordApp& w) { EXPECT_FALSE(g.W_FenAppDeplacement(w, "Microsoft Word", 0, 0)); }, {}},
        {"W_AffichageEntetePiedPgPrec", [&](WordApp& w) { EXPECT_FALSE(g.W_AffichageEntetePiedPgPrec(w)); }, {}},
        {"W_AffichageEntetePiedPgSuiv", [&](WordApp& w) { EXPECT_FALSE(g.W_AffichageEntetePiedPgSuiv(w)); }, {}},
        {"W_EstDocModifie", [&](WordApp& w) { EXPECT_FALSE(g.W_EstDocModifie(w)); }, {}},
        {"W_Quit", [&](WordApp& w) { EXPECT_FALSE(g.W_Quit(w)); }, {}},
        {"W_FenAppDimension", [&](WordApp& w) { EXPECT_FALSE(g.W_FenAppDimension(w, "Microsoft Word", 400, 300)); }, {}},
        {"W_FenDocAgrandissement", [&](WordApp& w) { EXPECT_FALSE(g.W_FenDocAgrandissement(w, 1)); }, {}},
        {"W_FinLigneTableau", [&](WordApp& w) { EXPECT_FALSE(g.W_FinLigneTableau(w)); }, {}},
        {"W_FinColonneTableau", [&](WordApp& w) { EXPECT_FALSE(g.W_FinColonneTableau(w)); }, {}},
        {"W_MotDroite", [&](WordApp& w) { EXPECT_FALSE(g.W_MotDroite(w, 0)); }, {}},
        {"W_EditionColler", [&](WordApp& w) { EXPECT_FALSE(g.W_EditionColler(w)); }, {}},
        {"W_EditionCopier", [&](WordApp& w) { EXPECT_FALSE(g.W_EditionCopier(w)); }, {}},
        {"W_EditionCouper", [&](WordApp& w) { EXPECT_FALSE(g.W_EditionCouper(w)); }, {}},
        {"W_EditionAtteindre", [&](WordApp& w) { EXPECT_FALSE(g.W_EditionAtteindre(w, "NUMDEV")); }, {}},
        {"W_TableauInsererLigne", [&](WordApp& w) { EXPECT_FALSE(g.W_TableauInsererLigne(w)); }, {}},
        {"W_CellulePrec", [&](WordApp& w) { EXPECT_FALSE(g.W_CellulePrec(w)); }, {}},
        {"W_CelluleSuiv", [&](WordApp& w) { EXPECT_FALSE(g.W_CelluleSuiv(w)); }, {}},
        {"W_TableauSupprimerCellules", [&](WordApp& w) { EXPECT_FALSE(g.W_TableauSupprimerCellules(w)); }, {}},
        {"W_TableauSelectionnerLigne", [&](WordApp& w) { EXPECT_FALSE(g.W_TableauSelectionnerLigne(w)); }, {}},
        {"W_TableauLargeurColonne", [&](WordApp& w) { EXPECT_FALSE(g.W_TableauLargeurColonne(w)); }, {}},
        {"W_TableauSelectionnerTableau", [&](WordApp& w) { EXPECT_FALSE(g.W_TableauSelectionnerTableau(w)); }, {}},
        {"W_Existe_Signet", [&](WordApp& w) { EXPECT_FALSE(g.W_Existe_Signet(w, "RS")); }, "Erreur Word (SignetExistant)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new script for each case ties a missing or unexpected box to the operation named in
        // the trace. A silent case adds no expectation, so any box it raises fails it.
        kxtest::ScriptedDialogs boxes;
        if (!c.title.isEmpty())
            boxes.expectMsgBox(kNothing).withTitle(c.title).withStyle(ui::vbOKOnly);
        // A fresh empty object for each case, so that one operation cannot influence the next
        // through it.
        WordApp nothing;
        c.call(nothing);
        // Reporting the error must not have started Word as a side effect.
        EXPECT_TRUE(nothing.isNothing());
    }
}

// Word cannot be started on this workstation (no office where it is looked for): the box says why,
// and the window's Word stays what it was, which the window tests.
TEST(GWORDWithoutWord, AWordThatCannotBeStartedIsReportedAndLeavesTheObjectAsItWas)
{
    // An empty folder takes the place of the office's program folder, so the program looked for,
    // soffice, cannot be found there even on a machine that has an office installed.
    QTemporaryDir noOffice;
    qputenv("KORVANEX_OFFICE_PROGRAM_DIR", noOffice.path().toUtf8());
    GWORD g;
    WordApp w;
    {
        kxtest::ScriptedDialogs boxes;
        // The message gives the path that was tried, so the expected text is built from the
        // temporary folder's own path.
        boxes.expectMsgBox(QStringLiteral("La suite bureautique n'a pas pu être lancée (%1/soffice).").arg(noOffice.path()))
            .withTitle(QStringLiteral("Erreur Word (Creation_Objet)"))
            .withStyle(ui::vbOKOnly);
        // EXPECT and not ASSERT: a failure here must still let the function reach the line that
        // removes the variable, or later tests would look for the office in a deleted folder.
        EXPECT_FALSE(g.W_CreationObjet(w));
    }
    qunsetenv("KORVANEX_OFFICE_PROGRAM_DIR");
    // Callers tell a failed start by this test, so a half-made object must not be left in w.
    EXPECT_TRUE(w.isNothing());
}

TEST(GWORDWithoutWord, ClosingTheDocumentAsksTheUserNotToCloseWordThemselves)
{
    GWORD g;
    WordApp nothing;
    {
        kxtest::ScriptedDialogs boxes;
        // This box is advice to the user and not a trapped error: it bears the program's title
        // instead of an "Erreur Word" one. It appears for mode 2 when there is no Word to close
        // the document in.
        boxes.expectMsgBox(QStringLiteral("Evitez de fermer Word vous même avant de quitter"))
            .withTitle(ui::programTitle())
            .withStyle(ui::vbOKOnly);
        EXPECT_FALSE(g.W_FichierFermer(nothing, 2));
    }
    {
        // No window closes a document another way: other modes do nothing.
        kxtest::ScriptedDialogs boxes;
        // The script is empty here, so a box shown for mode 0 or 1 would fail the test even though
        // the return value is the same as for mode 2.
        EXPECT_FALSE(g.W_FichierFermer(nothing, 0));
        EXPECT_FALSE(g.W_FichierFermer(nothing, 1));
    }
}

TEST(GWORDWithoutWord, UntrappedOperationsLeaveTheErrorToTheCaller)
{
    // No box may appear: these operations let word::Error pass, and a box would mean that they had
    // trapped it and reported it themselves.
    kxtest::ScriptedDialogs boxes;
    GWORD g;
    WordApp nothing;
    EXPECT_THROW(g.W_AffichagePiedPage(nothing), word::Error);
    EXPECT_THROW(g.W_AtteindreNoteBasPgSuiv(nothing), word::Error);
    EXPECT_THROW(g.W_DebutLigne(nothing), word::Error);
    EXPECT_THROW(g.W_Existe_Tableau(nothing), word::Error);
    EXPECT_THROW(g.W_EditionSignet(nothing, QStringLiteral("NUMDEV")), word::Error);
    EXPECT_THROW(g.W_SelInfo(nothing, 4), word::Error);
    // EXPECT_THROW checks only the type, so the call is made again to read the description. That
    // it throws at all is already checked above.
    try {
        g.W_Existe_Tableau(nothing);
    } catch (const word::Error& e) {
        // The error keeps Word's own words; the boxes give them in French.
        EXPECT_EQ(e.description(), QStringLiteral("Object variable or With block variable not set"));
    }
}

TEST(GWORDWithoutWord, ChDirChangesTheCurrentFolderOrRaises)
{
    GWORD g;
    WordApp nothing;
    // The current folder belongs to the whole process, so it is noted here and put back at the end
    // for the tests that follow.
    const QString before = QDir::currentPath();
    QTemporaryDir dir;
    g.W_ChDir(nothing, dir.path());
    // Canonical paths are compared because the temporary folder may be reached through a symbolic
    // link, in which case the two spellings differ for one and the same folder.
    EXPECT_EQ(QFileInfo(QDir::currentPath()).canonicalFilePath(), QFileInfo(dir.path()).canonicalFilePath());
    EXPECT_THROW(g.W_ChDir(nothing, dir.path() + QStringLiteral("/absent")), word::Error);
    // Leaves the temporary folder before its destructor removes it; some systems refuse to delete
    // the current folder of a running process.
    QDir::setCurrent(before);
}

// ---------------------------------------------------------------------------------------------
// Bookmark log

TEST(GWORDBookmarkLog, WithoutTheFileNothingIsWrittenNorCreated)
{
    // Made before the GWORD, so that the drive already points at an empty folder when the log is
    // looked for.
    DriveC c;
    QString window = QStringLiteral("FCOMPO");
    GWORD g(fromWindow(&window));
    g.Enreg_Signet(QStringLiteral("RS"));
    // A second call, in case the first one's failure to find the file changed what the next one
    // does.
    g.Enreg_Signet(QStringLiteral("NUMDEV"));
    EXPECT_FALSE(QFileInfo::exists(c.file(QStringLiteral("SIGNETS.MDB"))));
    // Listing the folder catches a file created under any other name or case, which the check on
    // SIGNETS.MDB alone would miss.
    EXPECT_TRUE(QDir(c.file({})).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
}

TEST(GWORDBookmarkLog, EachTripleIsRecordedOnce)
{
    DriveC c;
    // Closed at once: only the file is wanted, and the logger and readLog each reach it by
    // themselves.
    data::createBookmarkLogDatabase(c.file(QStringLiteral("SIGNETS.MDB")))->Close();
    QString window = QStringLiteral("FCOMPO");
    GWORD::Settings s = fromWindow(&window);
    GWORD g(s);

    g.Enreg_Signet(QStringLiteral("RS"));
    g.Enreg_Signet(QStringLiteral("RS"));
    // The first column is the application number, 4 by default as the module test checks. Two
    // identical calls must leave one row.
    EXPECT_EQ(readLog(c.file(QStringLiteral("SIGNETS.MDB"))), (std::vector<LogRow>{{4, "FCOMPO", "RS"}}));

    // The settings hold a pointer to this string, so the next calls of the same object log under
    // the new name.
    window = QStringLiteral("FACPROF");
    // RS is already there for FCOMPO, but FCOMPO/RS and FACPROF/RS are different triples, so a row
    // is added. The last RS of this group repeats it and adds none, which makes three rows in all.
    g.Enreg_Signet(QStringLiteral("RS"));
    g.Enreg_Signet(QStringLiteral("NUMDEV"));
    g.Enreg_Signet(QStringLiteral("RS"));
    EXPECT_EQ(readLog(c.file(QStringLiteral("SIGNETS.MDB"))),
              (std::vector<LogRow>{{4, "FACPROF", "NUMDEV"}, {4, "FACPROF", "RS"}, {4, "FCOMPO", "RS"}}));

    // A second workstation logging the same triple meanwhile: still one row.
    GWORD other(s);
    // The new object has no memory of what g logged. FACPROF/NUMDEV can only be recognised as a
    // duplicate from the file itself, so the check must not rest on a list kept in the object.
    other.Enreg_Signet(QStringLiteral("NUMDEV"));
    EXPECT_EQ(readLog(c.file(QStringLiteral("SIGNETS.MDB"))).size(), 3u);
}

TEST(GWORDBookmarkLog, TheFileIsFoundWhateverTheCaseOfItsName)
{
    DriveC c;
    // The default setting spells the name in capitals. On a file system that tells cases apart,
    // this file is found only if the search ignores case.
    data::createBookmarkLogDatabase(c.file(QStringLiteral("signets.mdb")))->Close();
    QString window = QStringLiteral("FCOMPO");
    GWORD g(fromWindow(&window));
    g.Enreg_Signet(QStringLiteral("CODART"));
    EXPECT_EQ(readLog(c.file(QStringLiteral("signets.mdb"))), (std::vector<LogRow>{{4, "FCOMPO", "CODART"}}));
}

TEST(GWORDBookmarkLog, TheActiveWindowOfTheProgramNamesTheRow)
{
    // Widgets need a running QApplication, which the other log tests do without because they
    // supply the window name themselves.
    kxtest::application();
    DriveC c;
    data::createBookmarkLogDatabase(c.file(QStringLiteral("SIGNETS.MDB")))->Close();
    GWORD g;   // no name given: the window Qt reports active

    QWidget compo;
    compo.setObjectName(QStringLiteral("FCOMPO"));
    compo.show();
    compo.activateWindow();
    kxtest::processEvents();
    // Fatal, because the rows below depend on it: if the platform did not activate the window,
    // they would say nothing about the logger.
    ASSERT_EQ(QApplication::activeWindow(), &compo);
    g.Enreg_Signet(QStringLiteral("DATDEV"));
    EXPECT_EQ(readLog(c.file(QStringLiteral("SIGNETS.MDB"))), (std::vector<LogRow>{{4, "FCOMPO", "DATDEV"}}));

    // Word in front: the program has no active window, the window that drives Word still names
    // the row.
    QApplication::setActiveWindow(nullptr);
    kxtest::processEvents();
    // Checks that the program really has no active window, so that the name of the next row cannot
    // come from Qt and must have been kept from before.
    ASSERT_EQ(QApplication::activeWindow(), nullptr);
    g.Enreg_Signet(QStringLiteral("NUMDEV"));
    EXPECT_EQ(readLog(c.file(QStringLiteral("SIGNETS.MDB"))),
              (std::vector<LogRow>{{4, "FCOMPO", "DATDEV"}, {4, "FCOMPO", "NUMDEV"}}));
}

TEST(GWORDBookmarkLog, AFailingLogStaysSilent)
{
    DriveC c;
    // Declared outside the three situations below, so a box shown in any of them is recorded and
    // fails the test.
    kxtest::ScriptedDialogs boxes;
    QString window = QStringLiteral("FCOMPO");
    {
        // Not a database at all.
        QFile f(c.file(QStringLiteral("SIGNETS.MDB")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The QFile is destroyed at the end of this block, which flushes and closes it before the
        // logger tries to open the file.
        f.write("not a database");
    }
    // Each situation gets its own GWORD, so nothing kept from one failure can hide the next.
    GWORD g(fromWindow(&window));
    EXPECT_NO_THROW(g.Enreg_Signet(QStringLiteral("RS")));

    // A database without the table, and a bookmark name longer than the field.
    QFile::remove(c.file(QStringLiteral("SIGNETS.MDB")));
    // The file of the previous situation had to be removed first, since CreateDatabase refuses a
    // path that already exists.
    db::DBEngine::CreateDatabase(c.file(QStringLiteral("SIGNETS.MDB")))->Close();
    GWORD g2(fromWindow(&window));
    EXPECT_NO_THROW(g2.Enreg_Signet(QStringLiteral("RS")));

    QFile::remove(c.file(QStringLiteral("SIGNETS.MDB")));
    data::createBookmarkLogDatabase(c.file(QStringLiteral("SIGNETS.MDB")))->Close();
    GWORD g3(fromWindow(&window));
    // 300 characters do not fit the field, so the engine refuses the row. The refusal must stay
    // inside Enreg_Signet.
    EXPECT_NO_THROW(g3.Enreg_Signet(QString(300, QLatin1Char('A'))));
    g3.Enreg_Signet(QStringLiteral("RS"));   // the log goes on after a refused row
    // Exactly one row: the long name was refused, not cut short and stored, and the normal name
    // after it was written.
    EXPECT_EQ(readLog(c.file(QStringLiteral("SIGNETS.MDB"))), (std::vector<LogRow>{{4, "FCOMPO", "RS"}}));
    EXPECT_TRUE(boxes.recorded().empty());
}

// ---------------------------------------------------------------------------------------------
// Module G_WORD

TEST(GWORDModule, TheProgramsOneObjectIsCreatedAndReleased)
{
    // The object is shared by the whole program, so another test may have left one. Releasing
    // first gives a known start whatever the order of the tests.
    releaseGlWord();
    EXPECT_FALSE(hasGlWord());
    // Asking for the object before it is made is a programming error and raises; callers that are
    // not sure ask hasGlWord first.
    EXPECT_THROW(Gl_Word(), std::logic_error);
    createGlWord();
    ASSERT_TRUE(hasGlWord());
    // These are the defaults given when createGlWord is called without settings. The log tests
    // rely on the same number and path, the drive being mapped to their temporary folder.
    EXPECT_EQ(Gl_Word().settings().Num_Appli, 4);
    EXPECT_EQ(Gl_Word().settings().bookmarkLogPath, QStringLiteral("c:\\muraldis\\SIGNETS.MDB"));
    EXPECT_FALSE(Gl_Word().WordRapide());
    releaseGlWord();
    EXPECT_FALSE(hasGlWord());
}

// A window whose F10 is a command of its own (as the dossier window's is).
class F10Window : public QWidget {
public:
    // f10 counts the one key that would set off a command, keys counts every key press. Any f10
    // press is therefore counted in both.
    int f10 = 0;
    int keys = 0;

protected:
    // The base class is not called, so the event stays with this window and is counted here once.
    void keyPressEvent(QKeyEvent* e) override
    {
        ++keys;
        if (e->key() == Qt::Key_F10)
            ++f10;
    }
};

TEST(GWORDModule, QuickModeSendsNoKeyWhateverItsSwitch)
{
    kxtest::application();
    F10Window dossier;
    dossier.setObjectName(QStringLiteral("FDEV"));
    // The window must be able to take the keyboard focus and then hold it; otherwise a key sent by
    // mistake would go elsewhere and the counters would stay at zero for the wrong reason.
    dossier.setFocusPolicy(Qt::StrongFocus);
    dossier.show();
    dossier.activateWindow();
    dossier.setFocus();
    kxtest::processEvents();
    QStringList sent;
    // The observer sees keys at the moment they are sent, even if no window receives them. It
    // captures sent by reference, so it must be taken off before the function ends.
    const ui::KeysObserver previous = ui::setKeysObserver([&](const QString& keys) { sent << keys; });

    for (bool on : {false, true}) {
        GWORD::Settings s;
        s.wordRapide = [on] { return on; };
        // On the second pass an object already exists. The check on WordRapide just below shows
        // that the new settings replaced the old ones.
        createGlWord(s);
        EXPECT_EQ(Gl_Word().WordRapide(), on);
        Word_Rapide();
        // A key may be queued instead of delivered at once. Processing the events brings it to the
        // window before the counters are read.
        kxtest::processEvents();
        EXPECT_EQ(dossier.f10, 0);
        EXPECT_EQ(dossier.keys, 0);
    }
    releaseGlWord();
    // With no object there is no switch to read, and Gl_Word would raise; the quick mode must cope
    // with that silently.
    EXPECT_NO_THROW(Word_Rapide());
    EXPECT_TRUE(sent.isEmpty()) << sent.join(QLatin1Char(' ')).toStdString();
    // Puts back the observer that was there before, which also drops the reference to the local
    // list.
    ui::setKeysObserver(previous);
}
