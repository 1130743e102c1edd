// The quote-type window over a small quote database and a texts folder holding VIDE.DOT and a
// few models: the rows and the model files kept in step, the options, duplication, deletion,
// composition of a model and the refusal to leave with unsaved input.
#include "settings/FTYP.h"
#include "platform/sys/files.h"
#include "app/composition_entry.h"
#include "settings/fixture.h"
#include "settings/common.h"
#include "settings/models.h"

#include <QGroupBox>

#include "data/rows.h"
#include "app/context.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/windows.h"
#include "services/grids/data_routines.h"
#include "app/APPLIDEV.h"
#include "support/qt_app.h"
#include "support/scripted_dialogs.h"
#include "support/typing.h"
#include "support/main_window.h"

#include <QApplication>
#include <QDir>
#include <QPointer>
#include <QFile>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>

#include <memory>

namespace {

using kxtest::ScriptedDialogs;
using kxtest::SettingsSuite;
using kxtest::TestWindow;

const QString KeepQuestion = QStringLiteral(
    "Le modèle Word correspondant à ce type existe déjà \r\nsouhaitez-vous le conserver ?");
// Asked after a No to the question above; a No here too leaves the existing file as it was.
const QString OverwriteQuestion = QStringLiteral("Confirmez-vous l'écrasement du modèle existant ?");

using kxtest::type;

// Starting point of the tests: ABC with its own model, XYZ with none, and VIDE.DOT, the empty
// model that new ones are copied from. The files hold short, distinct texts, so a test can tell
// from a model's content where it came from.
class QuoteTypes : public ::testing::Test {
protected:
    // The application comes first, as widgets need it, then the suite, whose folder and database
    // receive the files and rows below. The shared quote context is reset so that values set by an
    // earlier test do not leak into this one.
    void SetUp() override
    {
        kxtest::application();
        suite = std::make_unique<SettingsSuite>();
        // The main window with its task button, loaded first as the program does.
        main = kxtest::loadMainWindow({"CMD_M_TABL_TYPE"});
        writeFile("VIDE.DOT", "vide");
        writeFile("ABC.DOT", "modele ABC");
        addType("ABC", "Atelier", "V", "V");
        addType("XYZ", "Sans modèle", "R", "R");
        app::resetContexteDevis();
    }
    // The main window is unloaded while the database and the folder still exist, and the suite
    // goes last. If unloading has already deleted the window, the QPointer is null and the delete
    // does nothing. The composition entry is emptied because a test may have installed lambdas
    // holding references to its own locals, which are gone by now.
    void TearDown() override
    {
        kxtest::processEvents();
        if (main)
            ui::unload(main);
        kxtest::processEvents();
        delete main.data();
        app::setCompositionEntry({});
        suite.reset();
    }

    void writeFile(const QString& name, const QByteArray& data)
    {
        QFile f(suite->file(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
    }
    // A file that cannot be opened gives a marker text instead of an empty array, so a missing
    // model is not mistaken for an empty one.
    QByteArray readFile(const QString& name)
    {
        QFile f(suite->file(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<absent>");
    }
    bool exists(const QString& name) { return QFile::exists(suite->file(name)); }
    // The two flags and TTYP_TitreCorps are filled so that the duplication test can see that
    // columns beyond the code, label and tariffs are copied.
    void addType(const QString& code, const QString& label, const QString& mat, const QString& mo)
    {
        data::addRow(*suite->quote(), "TTYP",
                     {{"TTYP_CODE", code}, {"TTYP_LIB", label}, {"TTYP_TARMAT", mat}, {"TTYP_TARMO", mo},
                      {"TTYP_DART1A", true}, {"TTYP_MaskHT2", true}, {"TTYP_TitreCorps", "12"}});
    }
    // The tests compare the result with lists in code order, so a new expected list must be
    // written sorted.
    QStringList codes() { return suite->column(*suite->quote(), "TTYP", "TTYP_CODE"); }
    QWidget* taskButton() { return ui::control(main, "CMD_M_TABL_TYPE"); }

    std::unique_ptr<SettingsSuite> suite;
    QPointer<QWidget> main;   // unloading deletes it
};

TEST_F(QuoteTypes, LoadShowsTheTaskButtonAndMissingModelsInRed)
{
    ScriptedDialogs boxes;
    TestWindow<settings::FTYP> w;
    w->Form_Load();
    EXPECT_TRUE(w->windowTitle().startsWith(QStringLiteral("KORVANEX: Gestion des types de devis")));
    EXPECT_TRUE(w->windowTitle().endsWith(QString(20, ' ') + "DONNEES"));
    EXPECT_FALSE(taskButton()->isHidden());
    EXPECT_EQ(w->FTYP_CODE->text(), "ABC");
    // Row 1 is ABC, whose file exists: black and bold. Row 2 is XYZ, without a file: red and not
    // bold.
    EXPECT_EQ(w->codeColour(1), QColor(0, 0, 0));
    EXPECT_TRUE(w->codeBold(1));
    EXPECT_EQ(w->codeColour(2), QColor(255, 0, 0));
    EXPECT_FALSE(w->codeBold(2));
    w->Cmd_Quitter_Click();
    EXPECT_TRUE(taskButton()->isHidden());
    EXPECT_EQ(boxes.recorded().size(), 0u);
}

// One run of the test below: the answers to give and the content the file must then have. The
// second answer is present when the first is No, since the overwrite question is not asked after a
// Yes.
struct ExistingModelCase {
    const char* what;
    std::vector<int> answers;   // to the keep question, then to the overwrite question
    const char* model;          // the model's content afterwards
};

class NewTypeOverAModel : public QuoteTypes, public ::testing::WithParamInterface<ExistingModelCase> {};

TEST_P(NewTypeOverAModel, AsksBeforeReplacingIt)
{
    const ExistingModelCase c = GetParam();
    // The extension is in lower case and the file is read back under the same name. Where file
    // names are case sensitive, the overwritten case passes only if the window finds this file
    // whatever its case and writes into it.
    writeFile("NEW.dot", "ancien modele");
    ScriptedDialogs boxes;
    TestWindow<settings::FTYP> w;
    w->Form_Load();
    w->Cmd_ADD_Click();
    type(w->FTYP_CODE, "NEW");
    type(w->FTYP_LIB, "Nouveau");
    boxes.expectMsgBox(KeepQuestion, c.answers[0]).withStyle(ui::vbYesNo);
    if (c.answers.size() > 1)
        boxes.expectMsgBox(OverwriteQuestion, c.answers[1]);
    w->Cmd_Update_Click();
    EXPECT_EQ(readFile("NEW.dot"), QByteArray(c.model)) << c.what;
    // The answers decide the fate of the file alone: the new type's row is written in the three
    // cases.
    EXPECT_EQ(codes(), (QStringList{"ABC", "NEW", "XYZ"}));
    EXPECT_EQ(w->FTYP_CODE->text(), "NEW");
    // After a creation the focus goes to Cmd_ADD, ready for another; after a change of an existing
    // type it goes to FTYP_CODE.
    EXPECT_EQ(w->focusWidget(), w->Cmd_ADD);
}

// Yes keeps the old text. No then Yes replaces it with the content of VIDE.DOT, hence vide. No
// then No keeps the old text again.
INSTANTIATE_TEST_SUITE_P(
    Answers, NewTypeOverAModel,
    ::testing::Values(ExistingModelCase{"kept", {ui::vbYes}, "ancien modele"},
                      ExistingModelCase{"overwritten", {ui::vbNo, ui::vbYes}, "vide"},
                      ExistingModelCase{"not overwritten", {ui::vbNo, ui::vbNo}, "ancien modele"}));

TEST_F(QuoteTypes, NewTypeStartsWithTheDefaultModesAndGetsTheEmptyModel)
{
    // Two different defaults, so that swapping them would show: P ticks the second detail option,
    // R the first option of the other group.
    app::applidev().Gl_TarMatDef = "P";
    app::applidev().Gl_TarMODef = "R";
    ScriptedDialogs boxes;
    TestWindow<settings::FTYP> w;
    w->Form_Load();
    w->Cmd_ADD_Click();
    EXPECT_TRUE(w->newRowPending());
    EXPECT_TRUE(w->OPT_TARIF_MAT_DET[1]->isChecked());
    EXPECT_TRUE(w->OPT_TARIF_MO[0]->isChecked());
    type(w->FTYP_CODE, "DEF");
    w->Cmd_Update_Click();
    EXPECT_EQ(readFile("DEF.DOT"), QByteArray("vide"));
    auto rs = suite->quote()->OpenRecordset("SELECT * FROM TTYP WHERE TTYP_CODE = 'DEF'");
    EXPECT_EQ(rs->value("TTYP_TARMAT").toString(), "P");
    EXPECT_EQ(rs->value("TTYP_TARMO").toString(), "R");
    EXPECT_EQ(boxes.recorded().size(), 0u);
}

TEST_F(QuoteTypes, WithoutTheEmptyModelTheTypeIsSavedAndTheMissingModelReported)
{
    QFile::remove(suite->file("VIDE.DOT"));
    ScriptedDialogs boxes;
    TestWindow<settings::FTYP> w;
    w->Form_Load();
    w->Cmd_ADD_Click();
    type(w->FTYP_CODE, "NEW");
    // The row is saved before the model is made: the failed copy is reported, but the type stays
    // in the table without a file.
    boxes.expectMsgBox("Cmd_Update : Le fichier VIDE.DOT est introuvable ou illisible");
    w->Cmd_Update_Click();
    EXPECT_EQ(boxes.pending(), 0u);
    EXPECT_EQ(codes(), (QStringList{"ABC", "NEW", "XYZ"}));
    EXPECT_FALSE(exists("NEW.DOT"));

    // Composing it cannot make its model either: the composition is not started.
    boxes.expectMsgBox("Cmd_Compo : Le fichier VIDE.DOT est introuvable ou illisible");
    w->Cmd_Compo_Click();
    EXPECT_EQ(boxes.pending(), 0u);
    EXPECT_FALSE(exists("NEW.DOT"));
}

TEST_F(QuoteTypes, RefusedRowTouchesNoFile)
{
    ScriptedDialogs boxes;
    TestWindow<settings::FTYP> w;
    w->Form_Load();
    w->Cmd_ADD_Click();
    type(w->FTYP_CODE, "ABC");   // the key is taken
    // The row must be written before the files are touched. ABC.DOT exists, so handling the file
    // first would bring up the keep question, which is not scripted, or replace another type's
    // model.
    boxes.expectMsgBox("Cmd_Update : ").containing();
    w->Cmd_Update_Click();
    EXPECT_EQ(boxes.pending(), 0u);
    EXPECT_EQ(readFile("ABC.DOT"), QByteArray("modele ABC"));
    EXPECT_EQ(codes(), (QStringList{"ABC", "XYZ"}));
}

TEST_F(QuoteTypes, CodeChangeRenamesTheModelAndALabelChangeTouchesNoFile)
{
    ScriptedDialogs boxes;
    TestWindow<settings::FTYP> w;
    w->Form_Load();
    // The label plays no part in the file name, so ABC.DOT stays. The code does: going from ABC to
    // ABD moves the file to ABD.DOT, and the old content there shows it was renamed, not made from
    // VIDE.DOT.
    type(w->FTYP_LIB, "Atelier bis");
    w->Cmd_Update_Click();
    EXPECT_TRUE(exists("ABC.DOT"));
    type(w->FTYP_CODE, "ABD");
    w->Cmd_Update_Click();
    EXPECT_FALSE(exists("ABC.DOT"));
    EXPECT_EQ(readFile("ABD.DOT"), QByteArray("modele ABC"));
    EXPECT_EQ(codes(), (QStringList{"ABD", "XYZ"}));
    EXPECT_EQ(w->focusWidget(), w->FTYP_CODE);

    // A type without a model: the row is written, the failed rename is reported.
    w->DBD_TYP->MoveLast();
    type(w->FTYP_CODE, "XYY");
    // XYZ had no file to rename. The row is written first, so the new code XYY stands in the table
    // in spite of the message.
    boxes.expectMsgBox("Cmd_Update : Le modèle XYZ.DOT est introuvable");
    w->Cmd_Update_Click();
    EXPECT_EQ(codes(), (QStringList{"ABD", "XYY"}));
}

TEST_F(QuoteTypes, CodeChangeWrittenByMovingToAnotherTypeTakesItsModelAlong)
{
    ScriptedDialogs boxes;
    TestWindow<settings::FTYP> w;
    w->Form_Load();
    // The move writes the row without the test calling Cmd_Update_Click, and the rename must
    // happen on that path as well, or the type would lose its model.
    type(w->FTYP_CODE, "ABE");
    w->DBD_TYP->MoveNext();   // leaving the row writes the change without asking
    EXPECT_EQ(codes(), (QStringList{"ABE", "XYZ"}));
    EXPECT_FALSE(exists("ABC.DOT"));
    EXPECT_EQ(readFile("ABE.DOT"), QByteArray("modele ABC"));
    EXPECT_EQ(boxes.recorded().size(), 0u);
}

TEST_F(QuoteTypes, CodeChangeWrittenByClosingTheWindowTakesItsModelAlong)
{
    ScriptedDialogs boxes;
    TestWindow<settings::FTYP> w;
    w->Form_Load();
    w->show();
    type(w->FTYP_CODE, "ABF");
    // Closing the window writes the pending change, while Cmd_Quitter_Click refuses to leave with
    // unsaved input. The rename has to go with this write too.
    w->close();
    EXPECT_EQ(codes(), (QStringList{"ABF", "XYZ"}));
    EXPECT_EQ(readFile("ABF.DOT"), QByteArray("modele ABC"));
    EXPECT_TRUE(taskButton()->isHidden());
}

TEST_F(QuoteTypes, FTenSavesFromAField)
{
    ScriptedDialogs boxes;
    TestWindow<settings::FTYP> w;
    w->Form_Load();
    w->show();
    QApplication::setActiveWindow(w.get());
    type(w->FTYP_LIB, "Par F10");
    QTest::keyClick(w->FTYP_LIB, Qt::Key_F10);
    EXPECT_EQ(suite->column(*suite->quote(), "TTYP", "TTYP_LIB", "TTYP_CODE"), (QStringList{"Par F10", "Sans modèle"}));
    EXPECT_EQ(boxes.recorded().size(), 0u);
    w->Cmd_Quitter_Click();
}

TEST_F(QuoteTypes, FTwelveSwitchesTheWindowStateAndKeepsIt)
{
    TestWindow<settings::FTYP> w;
    w->Form_Load();
    w->show();
    // SetUp has reset the shared context. The first F12 sets Etat_Fenetre to 2 and the second to
    // 0; the value lives in the context, not in the window, so it can outlast it.
    QTest::keyClick(w.get(), Qt::Key_F12);
    EXPECT_EQ(app::contexteDevis().Etat_Fenetre, 2);
    QTest::keyClick(w.get(), Qt::Key_F12);
    EXPECT_EQ(app::contexteDevis().Etat_Fenetre, 0);
    w->Cmd_Quitter_Click();
}

TEST_F(QuoteTypes, EmptyTableSendsTheCodeFocusToCreate)
{
    suite->quote()->Execute("DELETE FROM TTYP");
    ScriptedDialogs boxes;
    TestWindow<settings::FTYP> w;
    w->Form_Load();
    // Without a row there is no code to type, so the handler passes the focus on. Once
    // Cmd_ADD_Click has opened a row, the same handler leaves the focus where it is.
    w->FTYP_CODE_GotFocus();
    EXPECT_EQ(w->focusWidget(), w->Cmd_ADD);
    w->Cmd_ADD_Click();
    EXPECT_EQ(w->focusWidget(), w->FTYP_CODE);
    w->FTYP_CODE_GotFocus();
    EXPECT_EQ(w->focusWidget(), w->FTYP_CODE);
}

TEST_F(QuoteTypes, CodeThatCannotNameAFileIsRefused)
{
    ScriptedDialogs boxes;
    TestWindow<settings::FTYP> w;
    w->Form_Load();
    // Two kinds of path separator and the parent folder: used in a file name, these could lead to
    // another folder. The cancel at the end of the loop drops the refused row, so that the next
    // round can create one again.
    for (const char* bad : {"A/B", "..", "a\\b"}) {
        w->Cmd_ADD_Click();
        type(w->FTYP_CODE, bad);
        boxes.expectMsgBox(sys::codeRefusedMessage(bad));
        w->Cmd_Update_Click();
        EXPECT_EQ(boxes.pending(), 0u);
        w->Cmd_Annul_Click();
    }
    EXPECT_EQ(codes(), (QStringList{"ABC", "XYZ"}));
    // The two files left are VIDE.DOT and ABC.DOT; the filter ignores case so that a stray .dot
    // would be counted.
    EXPECT_EQ(QDir(suite->folder()).entryList(QDir::Files).filter(".DOT", Qt::CaseInsensitive).size(), 2);
}

TEST_F(QuoteTypes, CodeThatCannotNameAFileIsRefusedWhenMovingOrClosingToo)
{
    ScriptedDialogs boxes;
    TestWindow<settings::FTYP> w;
    w->Form_Load();
    w->show();
    type(w->FTYP_CODE, "../");
    // Moving and closing both write a pending change, so both must make the same check. The
    // refusal stops the move and the close, and the input stays to be corrected.
    boxes.expectMsgBox(sys::codeRefusedMessage("../"));
    w->DBD_TYP->MoveNext();
    EXPECT_EQ(boxes.pending(), 0u);
    EXPECT_EQ(w->FTYP_CODE->text(), "../");   // the input stays, on the same type
    boxes.expectMsgBox(sys::codeRefusedMessage("../"));
    w->close();
    EXPECT_EQ(boxes.pending(), 0u);
    EXPECT_TRUE(ui::isLoaded(w.get()));
    EXPECT_EQ(codes(), (QStringList{"ABC", "XYZ"}));
    EXPECT_EQ(readFile("ABC.DOT"), QByteArray("modele ABC"));
    EXPECT_FALSE(QFile::exists(suite->folder() + "../.DOT"));
    w->Cmd_Annul_Click();
    w->Cmd_Quitter_Click();
}

TEST_F(QuoteTypes, AStoredCodeThatCannotNameAFileReachesNoFile)
{
    // Written straight into the table, past the check the window makes when it saves a code.
    data::addRow(*suite->quote(), "TTYP", {{"TTYP_CODE", "../"}, {"TTYP_LIB", "Ancien"}});
    // With VIDE.DOT there, composing has a model to copy from; what stops it must be the check on
    // the code.
    writeFile("VIDE.DOT", "vide");
    ScriptedDialogs boxes;
    TestWindow<settings::FTYP> w;
    w->Form_Load();
    ASSERT_EQ(w->FTYP_CODE->text(), "../");   // first in code order
    EXPECT_EQ(w->codeColour(1), QColor(255, 0, 0));
    boxes.expectMsgBox(sys::codeRefusedMessage("../"));
    w->Cmd_Compo_Click();
    boxes.expectMsgBox("Confirmer la suppression", ui::vbYes);
    boxes.expectMsgBox("Souhaitez vous aussi détruire le modèle Word ?", ui::vbYes);
    // The row is deleted even though the file is refused: the message concerns the model, and the
    // type is gone from the table all the same.
    boxes.expectMsgBox("Cmd_Delete : " + sys::codeRefusedMessage("../"));
    w->Cmd_Delete_Click();   // the row goes, no file outside the texts folder is touched
    EXPECT_EQ(boxes.pending(), 0u);
    EXPECT_EQ(codes(), (QStringList{"ABC", "XYZ"}));
    EXPECT_FALSE(QFile::exists(suite->folder() + "../.DOT"));
}

// The checked number is an index into the options array built in the test, whose order is
// therefore tied to the numbers used here.
struct TariffCase {
    const char* mat;
    int checked;   // 0 cost, 1 sale, 2 Prix 1, 3 Prix 2
    bool detailEnabled;
};

TEST_F(QuoteTypes, TariffOptionsFollowTheStoredModes)
{
    addType("RRR", "R", "R", "R");
    addType("VVV", "V", "V", "V");
    addType("PPP", "P", "P", "V");
    addType("QQQ", "Q", "Q", "V");
    ScriptedDialogs boxes;
    TestWindow<settings::FTYP> w;
    w->Form_Load();
    // V gives 2, so the first detail option is ticked; P and Q both give 3, the second. R gives 0,
    // and the detail options are disabled.
    const std::pair<const char*, TariffCase> cases[] = {
        {"RRR", {"R", 0, false}}, {"VVV", {"V", 2, true}}, {"PPP", {"P", 3, true}}, {"QQQ", {"Q", 3, true}}};
    for (const auto& [code, c] : cases) {
        w->DBD_TYP->FindFirst(QStringLiteral("TTYP_CODE = '%1'").arg(code));
        QRadioButton* options[] = {w->OPT_TARIF_MAT[0], w->OPT_TARIF_MAT[1], w->OPT_TARIF_MAT_DET[0],
                                   w->OPT_TARIF_MAT_DET[1]};
        EXPECT_TRUE(options[c.checked]->isChecked()) << code;
        EXPECT_EQ(w->OPT_TARIF_MAT_DET[0]->isEnabled(), c.detailEnabled) << code;
    }
    // "au prix de vente" then leaving the group gives Prix 1, that is "V".
    w->DBD_TYP->FindFirst("TTYP_CODE = 'RRR'");
    w->OPT_TARIF_MAT[1]->click();
    // The click alone leaves the letter at R, because the sale option by itself does not say which
    // price. OPT_TARIF_MAT_LostFocus settles it by ticking the first detail option, and the letter
    // becomes V.
    EXPECT_EQ(w->CTX_TARMAT->text(), "R");
    w->OPT_TARIF_MAT_LostFocus();
    EXPECT_TRUE(w->OPT_TARIF_MAT_DET[0]->isChecked());
    EXPECT_EQ(w->CTX_TARMAT->text(), "V");
    // In this group the letter changes on the click itself, with no need to leave the group.
    w->OPT_TARIF_MO[1]->click();
    EXPECT_EQ(w->CTX_TARMO->text(), "V");
    w->Cmd_Update_Click();
    auto rs = suite->quote()->OpenRecordset("SELECT * FROM TTYP WHERE TTYP_CODE = 'RRR'");
    EXPECT_EQ(rs->value("TTYP_TARMAT").toString(), "V");
    EXPECT_EQ(rs->value("TTYP_TARMO").toString(), "V");
}

TEST_F(QuoteTypes, DuplicationCopiesTheRowAndTheModel)
{
    ScriptedDialogs boxes;
    TestWindow<settings::FTYP> w;
    w->Form_Load();
    w->DBD_TYP->MoveLast();   // XYZ has no model
    // Without a model there is nothing to copy: the message replaces the confirmation and the
    // panel stays closed.
    boxes.expectMsgBox("Modèle XYZ.dot introuvable ...");
    w->Cmd_Dupli_Click();
    EXPECT_FALSE(w->FRM_DUPLI->isVisibleTo(w.get()));

    w->DBD_TYP->MoveFirst();
    boxes.expectMsgBox("Confirmez la duplication du modèle ABC", ui::vbOK).withStyle(ui::vbOKCancel);
    w->Cmd_Dupli_Click();
    EXPECT_TRUE(w->FRM_DUPLI->isVisibleTo(w.get()));
    EXPECT_EQ(w->CTX_LIBDUPLI->text(), "Atelier");

    w->CTX_CODEDUPLI->setText("XYZ");
    boxes.expectMsgBox("Code modèle XYZ déjà utilisé !!!");
    w->CMD_OKDupli_Click();

    w->CTX_CODEDUPLI->setText("DUP");
    w->CTX_LIBDUPLI->setText("Copie");
    boxes.expectMsgBox("Désirez-vous ouvrir le modèle ?", ui::vbNo);
    w->CMD_OKDupli_Click();
    EXPECT_EQ(boxes.pending(), 0u);
    EXPECT_EQ(w->FTYP_CODE->text(), "DUP");
    EXPECT_FALSE(w->FRM_DUPLI->isVisibleTo(w.get()));
    // The content comes from ABC, the source type, and not from VIDE.DOT as for a created type.
    EXPECT_EQ(readFile("DUP.DOT"), QByteArray("modele ABC"));
    auto rs = suite->quote()->OpenRecordset("SELECT * FROM TTYP WHERE TTYP_CODE = 'DUP'");
    ASSERT_FALSE(rs->Eof());
    EXPECT_EQ(rs->value("TTYP_LIB").toString(), "Copie");
    EXPECT_EQ(rs->value("TTYP_TARMAT").toString(), "V");
    // Tested against 0 instead of a fixed number, so the form in which true is stored does not
    // matter.
    EXPECT_NE(rs->value("TTYP_DART1A").toInt(), 0);
    EXPECT_NE(rs->value("TTYP_MaskHT2").toInt(), 0);
    EXPECT_EQ(rs->value("TTYP_TitreCorps").toString(), "12");
}

TEST_F(QuoteTypes, DuplicationOverAnExistingModelAsksFirst)
{
    writeFile("DUP.DOT", "deja la");
    ScriptedDialogs boxes;
    TestWindow<settings::FTYP> w;
    w->Form_Load();
    boxes.expectMsgBox("Confirmez la duplication du modèle ABC", ui::vbOK);
    w->Cmd_Dupli_Click();
    w->CTX_CODEDUPLI->setText("DUP");
    // Yes keeps the file found under the new code: the row DUP is added, and ABC's model is not
    // copied over it.
    boxes.expectMsgBox(KeepQuestion, ui::vbYes);
    boxes.expectMsgBox("Désirez-vous ouvrir le modèle ?", ui::vbNo);
    w->CMD_OKDupli_Click();
    EXPECT_EQ(readFile("DUP.DOT"), QByteArray("deja la"));
    EXPECT_EQ(codes(), (QStringList{"ABC", "DUP", "XYZ"}));
}

TEST_F(QuoteTypes, DeletionWithAndWithoutTheModel)
{
    writeFile("XYZ.DOT", "modele XYZ");
    ScriptedDialogs boxes;
    TestWindow<settings::FTYP> w;
    w->Form_Load();
    boxes.expectMsgBox("Confirmer la suppression", ui::vbNo).withStyle(ui::vbYesNo);
    w->Cmd_Delete_Click();
    EXPECT_EQ(codes(), (QStringList{"ABC", "XYZ"}));

    w->DBD_TYP->MoveLast();
    boxes.expectMsgBox("Confirmer la suppression", ui::vbYes);
    // No keeps the file although its type is gone, so the row can be removed without its model.
    boxes.expectMsgBox("Souhaitez vous aussi détruire le modèle Word ?", ui::vbNo);
    w->Cmd_Delete_Click();   // the last row: the new last type is current
    EXPECT_EQ(codes(), QStringList{"ABC"});
    EXPECT_TRUE(exists("XYZ.DOT"));
    EXPECT_EQ(w->FTYP_CODE->text(), "ABC");

    boxes.expectMsgBox("Confirmer la suppression", ui::vbYes);
    boxes.expectMsgBox("Souhaitez vous aussi détruire le modèle Word ?", ui::vbYes);
    w->Cmd_Delete_Click();   // the only type: an empty list, the focus on Créer
    EXPECT_TRUE(codes().isEmpty());
    EXPECT_FALSE(exists("ABC.DOT"));
    EXPECT_EQ(w->focusWidget(), w->Cmd_ADD);
}

TEST_F(QuoteTypes, DeletingATypeWhileItsLabelIsBeingEditedDropsTheEdit)
{
    addType("MID", "Milieu", "V", "V");
    ScriptedDialogs boxes;
    TestWindow<settings::FTYP> w;
    w->Form_Load();
    // MID lies between ABC and XYZ, so there is a next row to move to. The unfinished label must
    // not be written on the way: it belongs to a deleted row, and saved late it could land on XYZ.
    w->DBD_TYP->FindFirst("TTYP_CODE = 'MID'");
    type(w->FTYP_LIB, "Pas fini");
    boxes.expectMsgBox("Confirmer la suppression", ui::vbYes);
    boxes.expectMsgBox("Souhaitez vous aussi détruire le modèle Word ?", ui::vbNo);
    w->Cmd_Delete_Click();
    EXPECT_EQ(boxes.pending(), 0u);
    EXPECT_EQ(codes(), (QStringList{"ABC", "XYZ"}));
    EXPECT_EQ(w->FTYP_CODE->text(), "XYZ");   // the next type
    EXPECT_EQ(w->FTYP_LIB->text(), "Sans modèle");
    EXPECT_EQ(w->DBG_TYPE->totalRows(), 2);
    EXPECT_FALSE(services::Dirty(w.get()));
}

TEST_F(QuoteTypes, ComposingAMissingModelMakesItThenReportsTheRefusedStart)
{
    ScriptedDialogs boxes;
    TestWindow<settings::FTYP> w;
    w->Form_Load();
    w->DBD_TYP->MoveLast();   // XYZ, no model yet
    // No composition entry is installed in this test, so the start is refused. The model is made
    // before the start is tried, hence XYZ.DOT exists in spite of the two messages.
    boxes.expectMsgBox(app::compositionNotAvailableMessage());
    boxes.expectMsgBox("Le processus de composition n'a pu démarrer");
    w->Cmd_Compo_Click();
    EXPECT_EQ(readFile("XYZ.DOT"), QByteArray("vide"));
    // Row 2 was red while XYZ had no file; it turns black without the test asking for a refresh.
    EXPECT_EQ(w->codeColour(2), QColor(0, 0, 0));
}

TEST_F(QuoteTypes, ComposingATypeHandsOnlyTheTypesOwnContext)
{
    // A dossier composed before left its values in the shared context: none reaches the type's
    // composition.
    app::ContexteDevis& shared = app::contexteDevis();
    shared.Dev_NumDoss = 42;
    shared.Dev_NSeq = "3";
    shared.Dev_Soc = "SOC";
    shared.Dev_Fichier = "00042_03.SOC";
    shared.Dev_Modele = "/textes/STD";
    shared.Dev_Nouveau = true;
    shared.Dev_RemCli = 12.5;
    shared.Dev_CategCli = "A";
    shared.Dev_NomCal = "Jean Dubois";
    shared.Fl_RelDossier = true;
    shared.Etat_Fenetre = 2;
    QWidget* caller = nullptr;
    // An optional, so that the test can tell a call that hands over default values from no call at
    // all.
    std::optional<app::ContexteDevis> received;
    app::EnteteDevis header;
    // The first function copies what it is given into the locals captured by reference, then
    // returns a window named FCOMPO, which counts as a started composition. TearDown empties the
    // entry, since those locals end with this test.
    app::setCompositionEntry({[&](QWidget* from, const app::ContexteDevis& ctx, const app::EnteteDevis& entete,
                                  app::AppliqueRetour) {
                                  caller = from;
                                  received = ctx;
                                  header = entete;
                                  auto* compo = new QWidget;
                                  compo->setObjectName("FCOMPO");
                                  return compo;
                              },
                              [] { return true; }});
    ScriptedDialogs boxes;
    TestWindow<settings::FTYP> w;
    w->Form_Load();
    w->DBD_TYP->MoveFirst();   // ABC: tariff modes V and V
    w->Cmd_Compo_Click();
    ASSERT_TRUE(received);
    EXPECT_EQ(caller, w.get());
    // The tariff modes and the file name are what the type brings itself: V and V from ABC's row,
    // ABC.DOT from its code. The fields checked after them must be free of the values set above,
    // such as 42, SOC or 12.5.
    EXPECT_EQ(received->Dev_TarMat, "V");
    EXPECT_EQ(received->Dev_TarMO, "V");
    EXPECT_EQ(received->Dev_Fichier, "ABC.DOT");
    EXPECT_FALSE(received->Dev_Nouveau);
    EXPECT_EQ(received->Dev_NumDoss, 0);
    EXPECT_EQ(received->Dev_NSeq, QString());
    EXPECT_EQ(received->Dev_Soc, QString());
    EXPECT_EQ(received->Dev_Modele, QString());
    EXPECT_EQ(received->Dev_RemCli, 0.0);
    EXPECT_EQ(received->Dev_CategCli, QString());
    EXPECT_EQ(received->Dev_NomCal, QString());
    EXPECT_FALSE(received->Fl_RelDossier);
    EXPECT_EQ(received->Etat_Fenetre, 0);
    // The header names the model's type and nothing of a dossier.
    EXPECT_EQ(header.Origine, app::Lanceur::Modele);
    EXPECT_EQ(header.CodeType, "ABC");
    EXPECT_EQ(header.Commercial, QString());
    EXPECT_FALSE(header.TauxTVA);
    // The shared context keeps what the other windows share.
    EXPECT_TRUE(shared.Fl_RelDossier);
    EXPECT_EQ(shared.Etat_Fenetre, 2);
    // The window made by the entry has no parent to delete it, so the test unloads and deletes it
    // here.
    if (QWidget* compo = ui::findWindow("FCOMPO")) {
        ui::unload(compo);
        delete compo;
    }
}

TEST_F(QuoteTypes, ComposingWhileACompositionRunsShowsBothRefusals)
{
    // A running composition is recognised by its object name, so an empty widget named FCOMPO,
    // once loaded, is enough.
    QWidget running;
    running.setObjectName("FCOMPO");
    // With an entry in place a start would be possible: the refusal then comes from the running
    // window, not from a missing entry.
    app::setCompositionEntry({[](QWidget*, const app::ContexteDevis&, const app::EnteteDevis&, app::AppliqueRetour) { return new QWidget; }, [] { return true; }});
    ui::load(&running);
    ScriptedDialogs boxes;
    TestWindow<settings::FTYP> w;
    w->Form_Load();
    boxes.expectMsgBox("Une composition est déjà en cours, veuillez la terminer d'abord");
    boxes.expectMsgBox("Le processus de composition n'a pu démarrer");
    w->Cmd_Compo_Click();
    // The widget is a local, so it is unloaded before its scope ends.
    ui::unload(&running);
}

TEST_F(QuoteTypes, ComposingWithoutATypeMakesNoFile)
{
    suite->quote()->Execute("DELETE FROM TTYP");
    ScriptedDialogs boxes;   // no box expected
    TestWindow<settings::FTYP> w;
    w->Form_Load();
    w->Cmd_Compo_Click();
    w->Cmd_ADD_Click();   // a new type whose code is not typed yet
    w->Cmd_Compo_Click();
    // An empty code would give the file name .DOT. Both ways to get there are tried above: no row
    // at all, and a new row without a code.
    EXPECT_FALSE(exists(".DOT"));
    EXPECT_EQ(boxes.recorded().size(), 0u);
}

TEST_F(QuoteTypes, DoubleClickOnARowComposesThatType)
{
    ScriptedDialogs boxes;
    TestWindow<settings::FTYP> w;
    w->Form_Load();
    w->show();
    boxes.expectMsgBox(app::compositionNotAvailableMessage());
    boxes.expectMsgBox("Le processus de composition n'a pu démarrer");
    // Column first, then row: row 2 is XYZ. The cell is made active before the signal is sent by
    // hand, as emitting the signal is not a real mouse click that could select the row.
    w->DBG_TYPE->SetActiveCell(1, 2);
    emit w->DBG_TYPE->DblClick(1, 2);
    EXPECT_EQ(boxes.pending(), 0u);
    EXPECT_EQ(readFile("XYZ.DOT"), QByteArray("vide"));
}

TEST_F(QuoteTypes, RefreshReadsTheTypesAgainAndStaysOnTheShownType)
{
    ScriptedDialogs boxes;
    TestWindow<settings::FTYP> w;
    w->Form_Load();
    w->DBD_TYP->MoveLast();
    addType("AAA", "Ajouté ailleurs", "V", "V");   // written meanwhile by another workstation
    w->CMD_REFRESH_Click();
    // AAA sorts first, so XYZ has gone from row 2 to row 3: staying on the same row number would
    // show another type.
    EXPECT_EQ(w->FTYP_CODE->text(), "XYZ");
    EXPECT_EQ(w->DBG_TYPE->totalRows(), 3);
    EXPECT_EQ(w->focusWidget(), w->FTYP_CODE);
    EXPECT_EQ(boxes.recorded().size(), 0u);
}

// Four ways out are tried in turn: Cancel at the confirmation, an empty code, the panel's own
// cancel, and a code that cannot name a file. None of them may add a row.
TEST_F(QuoteTypes, AbandonedDuplicationWritesNothing)
{
    ScriptedDialogs boxes;
    TestWindow<settings::FTYP> w;
    w->Form_Load();
    boxes.expectMsgBox("Confirmez la duplication du modèle ABC", ui::vbCancel);
    w->Cmd_Dupli_Click();
    EXPECT_FALSE(w->FRM_DUPLI->isVisibleTo(w.get()));
    EXPECT_EQ(w->focusWidget(), w->FTYP_CODE);

    boxes.expectMsgBox("Confirmez la duplication du modèle ABC", ui::vbOK);
    w->Cmd_Dupli_Click();
    w->CTX_CODEDUPLI->setText("");
    w->CMD_OKDupli_Click();   // no new code: nothing happens
    EXPECT_EQ(w->focusWidget(), w->CTX_CODEDUPLI);
    w->CTX_CODEDUPLI->setText("NEW");
    w->CMD_AnnuleDUPLI_Click();
    EXPECT_FALSE(w->FRM_DUPLI->isVisibleTo(w.get()));
    EXPECT_EQ(codes(), (QStringList{"ABC", "XYZ"}));
    EXPECT_FALSE(exists("NEW.DOT"));

    // The panel keeps the code typed before.
    boxes.expectMsgBox("Confirmez la duplication du modèle ABC", ui::vbOK);
    w->Cmd_Dupli_Click();
    EXPECT_EQ(w->CTX_CODEDUPLI->text(), "NEW");
    boxes.expectMsgBox(sys::codeRefusedMessage("A/B"));
    w->CTX_CODEDUPLI->setText("A/B");
    w->CMD_OKDupli_Click();
    EXPECT_EQ(boxes.pending(), 0u);
    EXPECT_EQ(codes(), (QStringList{"ABC", "XYZ"}));
}

TEST_F(QuoteTypes, EnterMovesOnFromTheCodeTheLabelAndThePriceChoices)
{
    TestWindow<settings::FTYP> w;
    w->Form_Load();
    w->show();
    QApplication::setActiveWindow(w.get());
    w->FTYP_CODE->setFocus();
    kxtest::processEvents();
    QTest::keyClick(w->FTYP_CODE, Qt::Key_Return);
    kxtest::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), w->FTYP_LIB);
    EXPECT_EQ(w->FTYP_CODE->text(), "ABC");

    w->OPT_TARIF_MAT_DET[0]->setFocus();
    kxtest::processEvents();
    QTest::keyClick(w->OPT_TARIF_MAT_DET[0], Qt::Key_Return);
    kxtest::processEvents();
    // The test asks only that the focus leaves the option; which field comes next is not fixed
    // here.
    EXPECT_NE(QApplication::focusWidget(), w->OPT_TARIF_MAT_DET[0]);
    w->Cmd_Quitter_Click();
}

TEST_F(QuoteTypes, QuitRefusesUnsavedInput)
{
    ScriptedDialogs boxes;
    TestWindow<settings::FTYP> w;
    w->Form_Load();
    w->show();
    type(w->FTYP_LIB, "Pas fini");
    // Quitting refuses without offering to save: the user must save or cancel first. The window
    // has to stay both visible and loaded, since a hidden one would put the unsaved input out of
    // reach.
    boxes.expectMsgBox("Enregistrez ou annulez votre saisie");
    w->Cmd_Quitter_Click();
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(ui::isLoaded(w.get()));
    w->Cmd_Annul_Click();
    w->Cmd_Quitter_Click();
    EXPECT_FALSE(ui::isLoaded(w.get()));
    EXPECT_TRUE(taskButton()->isHidden());
}

}  // namespace
