// The general parameters and free-field windows over the parameter record of a small quote
// database: what they show, what they store, and the program's variables they reload.
#include "settings/fixture.h"
#include "settings/freefields.h"
#include "settings/parameters.h"

#include "data/databases.h"
#include "data/rows.h"
#include "platform/ui/dialogs.h"
#include "app/APPLIDEV.h"
#include "support/qt_app.h"
#include "support/scripted_dialogs.h"
#include "support/typing.h"

#include <QApplication>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

using kxtest::ScriptedDialogs;
using kxtest::SettingsSuite;

using kxtest::type;

// A null pointer gives an invalid QVariant, so a case can create a record whose tariff mode has no
// value at all, which is not the same as an empty string.
QVariant orNull(const char* text) { return text ? QVariant(QString::fromLatin1(text)) : QVariant(); }

// Writes the one TPAR row a test works on. Only the two tariff modes vary; the fixed values come
// back in later assertions, such as EUR for the first currency label or *.xlt for the Excel
// filter. Call it before the window loads, and once per suite, because stored() reads the first
// record it meets.
void addParameters(db::Database& base, const char* mat, const char* mo)
{
    data::addRow(base, "TPAR",
                 {{"TPAR_Ver", "9.5"}, {"TPAR_LIBDEV1", "EUR"}, {"TPAR_LIBDEV2", "FRF"}, {"TPAR_COEFFDEV", 6.55957},
                  {"TPAR_TxTVADef", 20.0}, {"TPAR_TYP_TARIF_MAT", orNull(mat)}, {"TPAR_TYP_TARIF_MO", orNull(mo)},
                  {"TPAR_PATH_EXCEL", "C:\\EXCEL"}, {"TPAR_NOMFICH_EXCEL", "*.xlt"}});
}

// Reads one field of the parameter record as it stands in the database, not as the window holds
// it. There is no end-of-table test before the read, so addParameters must have run first.
QVariant stored(SettingsSuite& suite, const char* field)
{
    // A connection of its own, opened on the same file name, so the value comes from what was
    // written and not from a recordset the window still has open.
    auto fresh = db::DBEngine::OpenDatabase(suite.quote()->Name());
    auto rs = fresh->OpenRecordset("TPAR");
    return rs->value(QString::fromLatin1(field));
}

// Gives each test a running application before it builds a window, since Qt widgets cannot be
// constructed without one, and handles the events still queued before the next test starts.
class Parameters : public ::testing::Test {
protected:
    void SetUp() override { kxtest::application(); }
    void TearDown() override { kxtest::processEvents(); }
};

// ---- General parameters ----------------------------------------------------------------------

struct ModeCase {
    // A null mat or mo leaves that mode without a value in the record; any other text is stored as
    // it is, including letters the window does not know.
    const char* mat;
    const char* mo;
    int matOption;   // OPT_TARIF_MAT selected
    int detOption;   // OPT_TARIF_MAT_DET selected, -1 when both are disabled
    int moOption;
};

// Inherits the setup of Parameters, so every ModeCase runs with the application in place and on a
// suite of its own.
class TariffModes : public Parameters, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(TariffModes, StoredModesShowInTheOptions)
{
    const ModeCase c = GetParam();
    SettingsSuite suite;
    addParameters(*suite.quote(), c.mat, c.mo);
    kxtest::TestWindow<settings::FPARGDEV> w;
    // The window is not shown here, so the test calls the load and activate handlers itself, in
    // the order a real opening would run them.
    w->Form_Load();
    w->Form_Activate();
    EXPECT_TRUE(w->OPT_TARIF_MAT[c.matOption]->isChecked());
    // The -1 must be tested before detOption is used as an index: with mode R neither detail
    // button applies, and the array has no such element.
    if (c.detOption < 0) {
        EXPECT_FALSE(w->OPT_TARIF_MAT_DET[0]->isEnabled());
        EXPECT_FALSE(w->OPT_TARIF_MAT_DET[1]->isEnabled());
    } else {
        EXPECT_TRUE(w->OPT_TARIF_MAT_DET[0]->isEnabled());
        EXPECT_TRUE(w->OPT_TARIF_MAT_DET[c.detOption]->isChecked());
    }
    EXPECT_TRUE(w->OPT_TARIF_MO[c.moOption]->isChecked());
    // The text box holds the letter that goes with the option, 0 for R and 1 for V. With no labour
    // mode in the record it still reads V, so the window then differs from what is stored.
    EXPECT_EQ(w->CTX_TPAR_TYP_TARIF_MO->text(), c.moOption == 0 ? "R" : "V");
}

// Material mode R selects option 0 and disables the detail. V and P both select option 1 and
// differ by the detail, 0 for V and 1 for P. A missing mode and the unknown letter X are shown as
// P would be, and a missing labour mode as V.
INSTANTIATE_TEST_SUITE_P(Records, TariffModes,
                         ::testing::Values(ModeCase{"P", "R", 1, 1, 0}, ModeCase{nullptr, "V", 1, 1, 1},
                                           ModeCase{"R", "V", 0, -1, 1}, ModeCase{"V", "R", 1, 0, 0},
                                           ModeCase{"X", nullptr, 1, 1, 1}));

// The coefficient shows with the workstation's decimal comma, whatever locale the toolkit took.
TEST_F(Parameters, TheCoefficientShowsWithTheDecimalComma)
{
    kxtest::LocaleGuard locale(nullptr);
    SettingsSuite suite;
    addParameters(*suite.quote(), "P", "R");
    kxtest::TestWindow<settings::FPARGDEV> w;
    w->Form_Load();
    w->Form_Activate();
    // The record holds the number 6.55957; the separator changes and no decimal is rounded away.
    EXPECT_EQ(w->CTX_PAR_COEFFDEV->text(), QStringLiteral("6,55957"));
}

TEST_F(Parameters, SalePriceChoosesPriceOneAndTheSaveStoresIt)
{
    SettingsSuite suite;
    addParameters(*suite.quote(), "R", "R");
    ScriptedDialogs boxes;
    kxtest::TestWindow<settings::FPARGDEV> w;
    w->Form_Load();
    w->Form_Activate();
    // The record opens on R, with the detail buttons disabled. Choosing option 1 has to enable
    // them and pick detail 0 by itself, which is why the save below writes V and not P.
    w->OPT_TARIF_MAT[1]->click();
    EXPECT_TRUE(w->OPT_TARIF_MAT_DET[0]->isChecked());
    EXPECT_TRUE(w->OPT_TARIF_MAT_DET[1]->isEnabled());
    EXPECT_TRUE(w->Cmd_Update_Click());
    EXPECT_EQ(stored(suite, "TPAR_TYP_TARIF_MAT").toString(), "V");
    // QWidget::focusWidget gives the child that last asked for the focus inside this window, so
    // the check works although the window was never shown or activated.
    EXPECT_EQ(w->focusWidget(), w->Cmd_Quitter);
    w->Cmd_Quitter_Click();   // nothing pending: no question
    EXPECT_EQ(app::applidev().Gl_TarMatDef, "V");
    EXPECT_EQ(app::applidev().Gl_TarMODef, "R");
}

TEST_F(Parameters, ComingBackToTheWindowKeepsTheOptionsChosen)
{
    SettingsSuite suite;
    addParameters(*suite.quote(), "V", "V");
    ScriptedDialogs boxes;
    kxtest::TestWindow<settings::FPARGDEV> w;
    w->Form_Load();
    w->show();
    // Nothing calls Form_Activate in this test. Showing and activating the window must bring the
    // stored mode into the options, and the assertion on detail 0 confirms it before the user's
    // choice is made.
    QApplication::setActiveWindow(w.get());
    kxtest::processEvents();
    ASSERT_TRUE(w->OPT_TARIF_MAT_DET[0]->isChecked());
    // Moves from V to P without saving. If the second activation read the record again, detail 0
    // would come back and the save would write V.
    w->OPT_TARIF_MAT_DET[1]->click();
    // The user looks at another window, then comes back and saves.
    QWidget other;
    other.show();
    QApplication::setActiveWindow(&other);
    kxtest::processEvents();
    // The activation under test: it reaches a window that already holds an unsaved choice.
    QApplication::setActiveWindow(w.get());
    kxtest::processEvents();
    EXPECT_TRUE(w->OPT_TARIF_MAT_DET[1]->isChecked());
    EXPECT_TRUE(w->Cmd_Update_Click());
    EXPECT_EQ(stored(suite, "TPAR_TYP_TARIF_MAT").toString(), "P");
}

TEST_F(Parameters, MaterialOptionAloneIsNotUnsavedInputAndIsDropped)
{
    SettingsSuite suite;
    addParameters(*suite.quote(), "R", "R");
    ScriptedDialogs boxes;   // no box expected
    kxtest::TestWindow<settings::FPARGDEV> w;
    w->Form_Load();
    w->Form_Activate();
    w->OPT_TARIF_MAT[1]->click();
    // A changed material option does not count as pending input, unlike the labour option, so the
    // window closes without a question and the record keeps R.
    w->Cmd_Quitter_Click();
    EXPECT_EQ(stored(suite, "TPAR_TYP_TARIF_MAT").toString(), "R");
    EXPECT_EQ(boxes.recorded().size(), 0u);
}

TEST_F(Parameters, LabourOptionAsksOnQuitAndTheVariablesFollow)
{
    SettingsSuite suite;
    addParameters(*suite.quote(), "P", "V");
    ScriptedDialogs boxes;
    kxtest::TestWindow<settings::FPARGDEV> w;
    w->Form_Load();
    w->Form_Activate();
    // The record holds V, so this is a real change, and it is the kind that makes quitting ask.
    w->OPT_TARIF_MO[0]->click();
    type(w->CTX_PAR_LIBDEV2, "USD");
    // Typed with the decimal comma; it must reach the variable as the number 1.1.
    type(w->CTX_PAR_COEFFDEV, "1,1");
    // The answer has to be queued before the click, because the box opens and is answered while
    // Cmd_Quitter_Click is still running.
    boxes.expectMsgBox("Voulez-vous enregistrer votre saisie", ui::vbYes).withStyle(ui::vbYesNo);
    w->Cmd_Quitter_Click();
    EXPECT_EQ(stored(suite, "TPAR_TYP_TARIF_MO").toString(), "R");
    EXPECT_EQ(stored(suite, "TPAR_TYP_TARIF_MAT").toString(), "P");
    // The variables are read after the window has saved and closed. They must hold the new values
    // beside the untouched ones, here P and EUR.
    const auto& a = app::applidev();
    EXPECT_EQ(a.Gl_TarMODef, "R");
    EXPECT_EQ(a.Gl_TarMatDef, "P");
    EXPECT_EQ(a.Gl_LibDev1, "EUR");
    EXPECT_EQ(a.Gl_LibDev2, "USD");
    EXPECT_DOUBLE_EQ(a.Gl_CoefDev, 1.1);
}

TEST_F(Parameters, RecordWithoutLabourModeAsksAndNoKeepsTheRecord)
{
    SettingsSuite suite;
    addParameters(*suite.quote(), "V", nullptr);
    ScriptedDialogs boxes;
    kxtest::TestWindow<settings::FPARGDEV> w;
    w->Form_Load();
    w->Form_Activate();
    // The window shows V for a mode the record does not have. That difference alone counts as
    // input to save, so quitting asks although the user changed nothing.
    EXPECT_TRUE(w->OPT_TARIF_MO[1]->isChecked());
    boxes.expectMsgBox("Voulez-vous enregistrer votre saisie", ui::vbNo);
    w->Cmd_Quitter_Click();
    // After Non the field must still have no value: the V on screen was a default and must not
    // slip into the record. The variable then follows the record and is empty.
    EXPECT_TRUE(stored(suite, "TPAR_TYP_TARIF_MO").isNull());
    EXPECT_EQ(app::applidev().Gl_TarMODef, "");
}

TEST_F(Parameters, ExcelFolderGainsItsSeparatorInTheVariableOnly)
{
    struct Case {
        const char* typed;
        const char* variable;
    };
    // C:\MODELES gains a final backslash, a path that already ends with one does not get a second,
    // and both the bare drive D: and an empty path are left as typed.
    for (const Case c : {Case{"C:\\MODELES", "C:\\MODELES\\"}, Case{"C:\\MODELES\\", "C:\\MODELES\\"},
                         Case{"D:", "D:"}, Case{"", ""}}) {
        // Built inside the loop so that each path starts from a new record and nothing saved by
        // the previous case remains.
        SettingsSuite suite;
        addParameters(*suite.quote(), "V", "V");
        kxtest::TestWindow<settings::FPARGDEV> w;
        w->Form_Load();
        w->Form_Activate();
        type(w->CTX_PATH_EXCEL, QString::fromLatin1(c.typed));
        EXPECT_TRUE(w->Cmd_Update_Click());
        EXPECT_EQ(app::applidev().Gl_PathExcel, QString::fromLatin1(c.variable)) << c.typed;
        // The record keeps the path exactly as typed; only the variable is completed.
        EXPECT_EQ(stored(suite, "TPAR_PATH_EXCEL").toString(), QString::fromLatin1(c.typed)) << c.typed;
        EXPECT_EQ(app::applidev().Gl_FichExcel, "*.xlt");
    }
}

// ---- Free-field rules ------------------------------------------------------------------------

struct RuleCase {
    // Names the case in failure messages, since all of them run inside one test.
    const char* what;
    settings::FreeFieldRow before;
    // The size of the dossier field that will receive the value, or -1 when it is not known;
    // typeRule then has no size to fill in.
    int declaredSize;
    settings::FreeFieldRow after;
    settings::FreeFieldFocus focus;
    bool beep;
};

TEST(FreeFieldRules, TypeRule)
{
    using settings::FreeFieldFocus;
    using R = settings::FreeFieldRow;
    // The row values are given as label, type, decimals, length, choice table, then whether
    // decimals and length are enabled; decimals come before length. For a number, n with 3
    // decimals and length 4 becomes N with length 15 and the 3 decimals kept, and the focus goes
    // to the decimals. A date is forced to length 10 with 0 decimals and leaves the focus alone.
    const RuleCase cases[] = {
        {"no label empties", R{"", "C", "2", "12", "T"}, 50, R{"", "", "0", "0", "T"}, FreeFieldFocus::Stay, false},
        {"c becomes C, empty length takes the field size", R{"Délai", "c", "3", "", ""}, 50,
         R{"Délai", "C", "0", "50", "", false, true}, FreeFieldFocus::Length, false},
        {"zero length takes the field size", R{"Délai", "C", "", "0", ""}, 15, R{"Délai", "C", "0", "15", "", false, true},
         FreeFieldFocus::Length, false},
        {"a typed length stays", R{"Délai", "C", "0", "8", ""}, 50, R{"Délai", "C", "0", "8", "", false, true},
         FreeFieldFocus::Length, false},
        {"number is fifteen long, decimals stay", R{"Poids", "n", "3", "4", "TAB"}, 50,
         R{"Poids", "N", "3", "15", "TAB", true, false}, FreeFieldFocus::Decimals, false},
        {"date is ten long without decimals", R{"Livraison", "D", "2", "4", ""}, 50,
         R{"Livraison", "D", "0", "10", "", false, false}, FreeFieldFocus::Stay, false},
        {"empty type beeps and becomes C", R{"Divers", "", "", "", ""}, 50, R{"Divers", "C", "0", "50", "", false, true},
         FreeFieldFocus::Length, true},
        {"another letter stays in capitals", R{"Divers", "x", "1", "2", ""}, 50, R{"Divers", "X", "1", "2", ""},
         FreeFieldFocus::Stay, false},
        {"unknown field size: the length is left", R{"Divers", "C", "", "", ""}, -1,
         R{"Divers", "C", "0", "0", "", false, true}, FreeFieldFocus::Length, false},
    };
    for (const RuleCase& c : cases) {
        // The rule changes the row it is given, so it works on a copy and the expected row stays
        // apart.
        settings::FreeFieldRow row = c.before;
        bool beep = false;
        EXPECT_EQ(settings::typeRule(row, c.declaredSize, &beep), c.focus) << c.what;
        EXPECT_EQ(beep, c.beep) << c.what;
        EXPECT_EQ(row.typ, c.after.typ) << c.what;
        EXPECT_EQ(row.dec, c.after.dec) << c.what;
        EXPECT_EQ(row.lng, c.after.lng) << c.what;
        EXPECT_EQ(row.tab, c.after.tab) << c.what;
        EXPECT_EQ(row.decEnabled, c.after.decEnabled) << c.what;
        EXPECT_EQ(row.lngEnabled, c.after.lngEnabled) << c.what;
    }
}

TEST(FreeFieldRules, LabelLengthDecimalsAndActivation)
{
    // Without a label the row means nothing, so its type and choice table are emptied and both
    // numbers return to 0.
    settings::FreeFieldRow row{"", "N", "2", "15", "TDELAI"};
    settings::labelRule(row);
    EXPECT_EQ(row.typ, "");
    EXPECT_EQ(row.dec, "0");
    EXPECT_EQ(row.lng, "0");
    EXPECT_EQ(row.tab, "");

    struct L { const char* typed; int size; const char* after; };
    // The length is capped by the field size, so 60 becomes 50 while 50 stays. Empty becomes 0.
    // 12abc counts as 12, above the limit of 10, and becomes 10; abc has no leading number to
    // exceed the limit and is left as text.
    for (const L l : {L{"60", 50, "50"}, L{"50", 50, "50"}, L{"", 50, "0"}, L{"12abc", 10, "10"}, L{"abc", 10, "abc"}}) {
        settings::FreeFieldRow r{"X", "C", "0", QString::fromLatin1(l.typed), ""};
        settings::lengthRule(r, l.size);
        EXPECT_EQ(r.lng, QString::fromLatin1(l.after)) << l.typed;
    }
    settings::FreeFieldRow d{"X", "N", "", "15", ""};
    settings::decimalsRule(d);
    EXPECT_EQ(d.dec, "0");

    struct A { const char* lib; const char* typ; bool dec; bool lng; };
    // C opens the length only, N the decimals only and D neither. An unknown letter opens both,
    // and so does a row without a label, whatever its type says.
    for (const A a : {A{"X", "C", false, true}, A{"X", "N", true, false}, A{"X", "D", false, false},
                      A{"X", "Z", true, true}, A{"", "D", true, true}}) {
        settings::FreeFieldRow r{QString::fromLatin1(a.lib), QString::fromLatin1(a.typ), "0", "0", ""};
        // Both flags start off, so an expected true shows that the rule switched the box on and
        // did not merely leave it.
        r.decEnabled = r.lngEnabled = false;
        settings::activationRule(r);
        EXPECT_EQ(r.decEnabled, a.dec) << a.typ;
        EXPECT_EQ(r.lngEnabled, a.lng) << a.typ;
    }
    // Names are compared without regard to case and blank ones are skipped, so TDelai covers both
    // spellings and only TAUTRE is reported.
    EXPECT_EQ(settings::missingChoiceTables({"TDELAI", "tdelai", "TAUTRE", ""}, {"TDelai"}), QStringList{"TAUTRE"});
    EXPECT_EQ(settings::missingChoiceTables({"TDELAI"}, {}), QStringList{"TDELAI"});
}

// ---- Free-field window -----------------------------------------------------------------------

TEST_F(Parameters, FreeFieldWindowAppliesTheRulesAgainstTheDossierFieldSizes)
{
    SettingsSuite suite;
    addParameters(*suite.quote(), "V", "V");
    const int size3 = settings::Taille_Champ_User(3);
    EXPECT_EQ(size3, 50);
    EXPECT_EQ(settings::Taille_Champ_User(1), 15);
    // There is no user field 16 in the dossier, and -1 is the unknown size that the type rule
    // accepts.
    EXPECT_EQ(settings::Taille_Champ_User(16), -1);

    ScriptedDialogs boxes;
    kxtest::TestWindow<settings::FPERSO> w;
    w->Form_Load();
    w->Form_Activate();
    // The boxes are indexed from 0 and the fields numbered from 1: index 2 is TPAR_USER3, which is
    // why its limit is the 50 read above.
    type(w->CTX_USER_LIB[2], "Chantier");
    // The window is not shown, so no focus event arrives and the test calls the leaving handlers
    // itself.
    w->CTX_USER_LIB_LostFocus(2);
    type(w->CTX_USER_TYP[2], "c");
    w->CTX_USER_TYP_LostFocus(2);
    EXPECT_EQ(w->CTX_USER_TYP[2]->text(), "C");
    EXPECT_EQ(w->CTX_USER_LNG[2]->text(), "50");
    EXPECT_EQ(w->CTX_USER_DEC[2]->text(), "0");
    EXPECT_FALSE(w->CTX_USER_DEC[2]->isEnabled());
    EXPECT_EQ(w->focusWidget(), w->CTX_USER_LNG[2]);
    type(w->CTX_USER_LNG[2], "60");
    w->CTX_USER_LNG_LostFocus(2);
    EXPECT_EQ(w->CTX_USER_LNG[2]->text(), "50");

    type(w->CTX_USER_LIB[3], "Date");
    type(w->CTX_USER_TYP[3], "D");
    w->CTX_USER_TYP_LostFocus(3);

    boxes.expectMsgBox("Voulez-vous enregistrer votre saisie ?", ui::vbYes).withStyle(ui::vbYesNo);
    w->Cmd_Quitter_Click();
    EXPECT_EQ(stored(suite, "TPAR_LIBUSER3").toString(), "Chantier");
    EXPECT_EQ(stored(suite, "TPAR_USER3_TYP").toString(), "C");
    EXPECT_EQ(stored(suite, "TPAR_USER3_LNG").toInt(), 50);
    // Nobody typed this length: type D gave it when the box of index 3 was left, and the save
    // wrote it.
    EXPECT_EQ(stored(suite, "TPAR_USER4_LNG").toInt(), 10);
    EXPECT_EQ(app::applidev().Gl_LibDev1, "EUR");

    // Reopened, each row shows the enabled state its stored type gives.
    kxtest::processEvents();
    kxtest::TestWindow<settings::FPERSO> again;
    again->Form_Load();
    again->Form_Activate();
    EXPECT_FALSE(again->CTX_USER_DEC[2]->isEnabled());
    EXPECT_TRUE(again->CTX_USER_LNG[2]->isEnabled());
    EXPECT_FALSE(again->CTX_USER_DEC[3]->isEnabled());
    EXPECT_FALSE(again->CTX_USER_LNG[3]->isEnabled());
    // The first row never received a label, so both of its boxes stay open.
    EXPECT_TRUE(again->CTX_USER_DEC[0]->isEnabled());
    EXPECT_TRUE(again->CTX_USER_LNG[0]->isEnabled());
}

TEST_F(Parameters, FreeFieldRulesRunWhenTheUserLeavesABox)
{
    SettingsSuite suite;
    addParameters(*suite.quote(), "V", "V");
    // Sets the second field, index 1 in the window, directly in the database before loading, so
    // the first display comes from a stored row and not from typing.
    suite.quote()->Execute("UPDATE TPAR SET TPAR_LIBUSER2 = 'Poids', TPAR_USER2_TYP = 'N', TPAR_USER2_LNG = 15, "
                           "TPAR_USER2_DEC = 2, TPAR_USER2_TAB = 'TPOIDS'");
    ScriptedDialogs boxes;
    kxtest::TestWindow<settings::FPERSO> w;
    w->Form_Load();
    w->show();
    QApplication::setActiveWindow(w.get());
    kxtest::processEvents();
    EXPECT_FALSE(w->CTX_USER_LNG[1]->isEnabled());   // shown as its stored type gives

    // Emptying the label and leaving it clears the row.
    type(w->CTX_USER_LIB[1], "");
    // Moving the real focus is what runs the label rule here; no handler is called by the test.
    w->CTX_USER_TYP[1]->setFocus();
    kxtest::processEvents();
    EXPECT_EQ(w->CTX_USER_TYP[1]->text(), "");
    EXPECT_EQ(w->CTX_USER_DEC[1]->text(), "0");
    EXPECT_EQ(w->CTX_USER_LNG[1]->text(), "0");
    EXPECT_EQ(w->CTX_USER_TAB[1]->text(), "");

    // A number: leaving the type forces the length and goes to the decimals.
    type(w->CTX_USER_LIB[1], "Poids");
    type(w->CTX_USER_TYP[1], "n");
    // The test asks for the choice table box, but the type rule must take the focus back to the
    // decimals. The events have to be processed before the result can be seen.
    w->CTX_USER_TAB[1]->setFocus();
    kxtest::processEvents();
    EXPECT_EQ(w->CTX_USER_TYP[1]->text(), "N");
    EXPECT_EQ(w->CTX_USER_LNG[1]->text(), "15");
    EXPECT_EQ(QApplication::focusWidget(), w->CTX_USER_DEC[1]);

    // Empty decimals become 0 on leaving.
    type(w->CTX_USER_DEC[1], "");
    w->CTX_USER_TAB[1]->setFocus();
    kxtest::processEvents();
    EXPECT_EQ(w->CTX_USER_DEC[1]->text(), "0");
    EXPECT_TRUE(w->Cmd_Update_Click());
    EXPECT_EQ(stored(suite, "TPAR_USER2_DEC").toInt(), 0);
    // TPOIDS went when the label was emptied, and typing the label again must not bring it back.
    EXPECT_TRUE(stored(suite, "TPAR_USER2_TAB").toString().isEmpty());
    EXPECT_EQ(boxes.recorded().size(), 0u);
}

TEST_F(Parameters, ChoiceTableMustExistInTheChoiceDatabase)
{
    SettingsSuite suite;
    addParameters(*suite.quote(), "V", "V");
    // Creates the database the save looks in, next to the quote database of the suite, with TDELAI
    // as the one table given.
    data::createChoiceDatabase(suite.file("CTRLKORV.MDB"), {"TDELAI"});
    ScriptedDialogs boxes;
    kxtest::TestWindow<settings::FPERSO> w;
    w->Form_Load();
    w->Form_Activate();
    type(w->CTX_USER_LIB[0], "Delai");
    type(w->CTX_USER_TAB[0], "TDELAI; DROP");
    // The message shows the first ten characters of what was typed, so TDELAI; DROP appears as
    // TDELAI; DR. A name that merely begins with an existing table is not accepted.
    boxes.expectMsgBox("Table de choix introuvable dans CTRLKORV.MDB : TDELAI; DR");
    EXPECT_FALSE(w->Cmd_Update_Click());
    // A refused table stops the save, so the field still has no value.
    EXPECT_TRUE(stored(suite, "TPAR_USER1_TAB").isNull());

    // Case does not matter when the table is looked up, yet the name is stored the way it was
    // typed.
    type(w->CTX_USER_TAB[0], "tdelai");
    EXPECT_TRUE(w->Cmd_Update_Click());
    EXPECT_EQ(stored(suite, "TPAR_USER1_TAB").toString(), "tdelai");
}

}  // namespace
