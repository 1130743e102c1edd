// The model and report pickers on folders of model files: none, one standard, one other,
// several (chosen by the button, Enter or a double click, or cancelled by the button or Escape),
// and the chosen-name field following the rows.
#include "services/pickers.h"

#include "platform/ui/bound/boundgrid.h"
#include "platform/ui/windows.h"
#include "support/modal.h"
#include "support/qt_app.h"
#include "support/scripted_dialogs.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Gives each test a Qt application and a temporary folder of its own, and processes pending events
// afterwards so that a closing picker does not linger into the next test. Tests that need the
// window register a callback first, then call the picker, which returns its answer once the
// callback has closed the window.
class PickersTest : public ::testing::Test {
protected:
    void SetUp() override { kxtest::application(); }
    void TearDown() override { kxtest::processEvents(); }

    // Empty files are enough, since the tests depend on names and extensions alone. A failed
    // ASSERT_TRUE leaves this helper only, not the test that called it.
    void files(const QStringList& names)
    {
        for (const QString& name : names) {
            QFile f(QDir(dir_.path()).filePath(name));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
    }
    // The trailing slash matters: expected answers are built by appending the model name directly
    // to this text.
    QString folder() const { return dir_.path() + QLatin1Char('/'); }

    // Works for both picker windows, which share the DBG_Liste and rowText members. Grid rows
    // count from 1.
    template <class Picker>
    static QStringList rowsOf(Picker& w)
    {
        QStringList out;
        for (int r = 1; r <= w.DBG_Liste->MaxRows(); ++r)
            out << w.rowText(r);
        return out;
    }

    QTemporaryDir dir_;
};

// No window callback is registered here, because with at most one matching model there is nothing
// to choose. Matching ignores case, and a lone facprof.DOT is answered with the requested spelling
// FACPROF. FACPROFX.dotm counts as alone beside AUTRE.dot, which has another prefix, and
// FACPROF.doc, which has another extension.
TEST_F(PickersTest, WordModelAnsweredWithoutTheWindowWhenThereIsOneOrNone)
{
    const struct {
        QStringList files;
        const char* answer;   // after the folder; null: ""
    } cases[] = {
        {{"FACPROF.dot"}, "FACPROF"},
        {{"facprof.DOT"}, "FACPROF"},
        // A lone model of another form is found, and a lone model with a name part is answered
        // with its own name, which names a file that exists.
        {{"FACPROF.dotx"}, "FACPROF"},
        {{"FACPROF2.dot"}, "FACPROF2"},
        {{"FACPROFX.dotm", "AUTRE.dot", "FACPROF.doc"}, "FACPROFX"},
        {{}, nullptr},
        {{"AUTRE.dot", "FACPROF.rpt"}, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.files.join(QLatin1Char(' ')).toStdString());
        // A new folder for each case keeps the files of one case from counting as models in the
        // next; the fixture's folder would accumulate them.
        QTemporaryDir d;
        for (const QString& name : c.files) {
            QFile f(QDir(d.path()).filePath(name));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
        const QString folder = d.path() + QLatin1Char('/');
        kxtest::ScriptedDialogs boxes;
        // Only the cases without a model expect a message, and it names the standard .dot file
        // that was looked for.
        if (!c.answer)
            boxes.expectMsgBox(QStringLiteral("Le modèle WORD <") + folder + QStringLiteral("FACPROF.dot> est introuvable."));
        // The answer is the folder and the model name without its extension, or an empty string
        // when none was found.
        EXPECT_EQ(services::Choix_Modele(folder, QStringLiteral("FACPROF")),
                  c.answer ? folder + QString::fromLatin1(c.answer) : QString());
    }
    // A folder that does not exist has no models.
    kxtest::ScriptedDialogs boxes;
    boxes.expectMsgBox(QStringLiteral("introuvable")).containing();
    EXPECT_EQ(services::Choix_Modele(QStringLiteral("/nulle/part/"), QStringLiteral("FACPROF")), QString());
}

TEST_F(PickersTest, ReportModelAnsweredWithoutTheWindowWhenThereIsOneOrNone)
{
    // IMPVISIT.txt has the right name but not the report extension, so the second request below
    // finds nothing.
    files({QStringLiteral("ImpRenta.Rpt"), QStringLiteral("IMPVISIT.txt")});
    kxtest::ScriptedDialogs boxes;
    // Spelled as stored on disk.
    EXPECT_EQ(services::Choix_Etat(dir_.path(), QStringLiteral("IMPRENTA")), QStringLiteral("ImpRenta.Rpt"));
    boxes.expectMsgBox(QStringLiteral("Aucun modèle d'impression trouvé"));
    EXPECT_EQ(services::Choix_Etat(dir_.path(), QStringLiteral("IMPVISIT")), QString());
}

TEST_F(PickersTest, SeveralWordModelsAreChosenInTheWindow)
{
    files({QStringLiteral("FACPROF.dot"), QStringLiteral("FACPROF2.dot"), QStringLiteral("FACPROFX.dotx")});
    const QString base = folder() + QStringLiteral("FACPROF");
    struct Case {
        const char* name;
        // The user's action, run while the window is open. Each one must end by closing the
        // window, otherwise the picker call would not return.
        std::function<void(services::FCHXMODL&)> act;
        QString answer;
    } cases[] = {
        {"button on row 2", [](services::FCHXMODL& w) {
             w.DBG_Liste->SetActiveCell(1, 2);
             w.Cmd_Ok->click();
         }, base + QStringLiteral("2")},
        {"Enter on the standard row", [](services::FCHXMODL& w) {
             w.DBG_Liste->SetActiveCell(1, 1);
             QTest::keyClick(w.DBG_Liste, Qt::Key_Return);
         }, base},
        {"double click on X", [](services::FCHXMODL& w) { emit w.DBG_Liste->DblClick(1, 3); }, base + QStringLiteral("X")},
        {"Abandon", [](services::FCHXMODL& w) {
             // Row 2 is made active before cancelling, to show that a selection already made is
             // dropped and the answer is still empty.
             w.DBG_Liste->SetActiveCell(1, 2);
             w.Cmd_Annule->click();
         }, QString()},
        {"Escape", [](services::FCHXMODL& w) {
             w.DBG_Liste->SetActiveCell(1, 2);
             QTest::keyClick(w.DBG_Liste, Qt::Key_Escape);
         }, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kxtest::ScriptedDialogs boxes;
        QStringList rows;
        QString caption, before;
        // Must be registered before Choix_Modele is called, since that call returns only after the
        // window has closed. The locals captured by reference outlive the callback because the
        // call happens in the same scope.
        kxtest::whenShown<services::FCHXMODL>([&](services::FCHXMODL& w) {
            rows = rowsOf(w);
            caption = w.windowTitle();
            before = w.CTX_NOMDOT->text();
            // Comes last because it closes the window; everything read from it has to be copied
            // out beforehand.
            c.act(w);
        });
        EXPECT_EQ(services::Choix_Modele(folder(), QStringLiteral("FACPROF")), c.answer);
        // The rows show only what follows the requested name: FACPROF.dot gives *Standard*,
        // FACPROF2.dot gives 2 and FACPROFX.dotx gives X.
        EXPECT_EQ(rows, (QStringList{QStringLiteral("*Standard*"), QStringLiteral("2"), QStringLiteral("X")}));
        EXPECT_EQ(caption, QStringLiteral("Choix du modèle de document WORD (.dot)"));
        EXPECT_EQ(before, base);   // the first row, the standard model, is named whole
        // The window is looked up only after pending events have run, so that its closing is
        // complete.
        kxtest::processEvents();
        EXPECT_EQ(ui::findWindow(QStringLiteral("FCHXMODL")), nullptr);
    }
}

TEST_F(PickersTest, TheChosenNameFollowsTheRows)
{
    files({QStringLiteral("FACPROF.dot"), QStringLiteral("FACPROF2.dot")});
    kxtest::ScriptedDialogs boxes;
    QStringList shown;
    kxtest::whenShown<services::FCHXMODL>([&](services::FCHXMODL& w) {
        // Row 2 goes first because the window opens on row 1; coming back to row 1 then shows that
        // the field is updated in both directions.
        w.DBG_Liste->SetActiveCell(1, 2);
        shown << w.CTX_NOMDOT->text();
        w.DBG_Liste->SetActiveCell(1, 1);
        shown << w.CTX_NOMDOT->text();
        // Moving between rows must not validate the choice; only the click below ends the window.
        EXPECT_TRUE(w.isVisible());
        w.Cmd_Annule->click();
    });
    EXPECT_EQ(services::Choix_Modele(folder(), QStringLiteral("FACPROF")), QString());
    EXPECT_EQ(shown, (QStringList{folder() + QStringLiteral("FACPROF2"), folder() + QStringLiteral("FACPROF")}));
}

// Unlike the Word picker, this one answers with a bare file name, extension included and without
// the folder. IMPVISIT.rpt lies in the same folder but has another prefix, so three files give two
// rows.
TEST_F(PickersTest, SeveralReportModelsAreChosenInTheWindow)
{
    files({QStringLiteral("IMPRENTA.rpt"), QStringLiteral("IMPRENTA2.rpt"), QStringLiteral("IMPVISIT.rpt")});
    struct Case {
        const char* name;
        std::function<void(services::FCHXRPT&)> act;
        const char* answer;
    } cases[] = {
        {"button on row 2", [](services::FCHXRPT& w) {
             w.DBG_Liste->SetActiveCell(1, 2);
             w.Cmd_Ok->click();
         }, "IMPRENTA2.RPT"},
        {"double click on the standard row", [](services::FCHXRPT& w) { emit w.DBG_Liste->DblClick(1, 1); }, "IMPRENTA.RPT"},
        {"Enter", [](services::FCHXRPT& w) {
             w.DBG_Liste->SetActiveCell(1, 2);
             QTest::keyClick(w.DBG_Liste, Qt::Key_Return);
         }, "IMPRENTA2.RPT"},
        {"Abandon", [](services::FCHXRPT& w) { w.Cmd_Annule->click(); }, ""},
        {"Escape", [](services::FCHXRPT& w) { QTest::keyClick(w.DBG_Liste, Qt::Key_Escape); }, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kxtest::ScriptedDialogs boxes;
        QStringList rows, names;
        QString first;
        kxtest::whenShown<services::FCHXRPT>([&](services::FCHXRPT& w) {
            rows = rowsOf(w);
            first = w.CTX_NOMRPT->text();
            // Moves to row 2 and back, so row 1 is active when the case's action runs; cases that
            // want row 2 have to select it again.
            w.DBG_Liste->SetActiveCell(1, 2);
            names << w.CTX_NOMRPT->text();
            w.DBG_Liste->SetActiveCell(1, 1);
            names << w.CTX_NOMRPT->text();
            c.act(w);
        });
        EXPECT_EQ(services::Choix_Etat(dir_.path() + QLatin1Char('/'), QStringLiteral("IMPRENTA")), QString::fromLatin1(c.answer));
        EXPECT_EQ(rows, (QStringList{QStringLiteral("*STANDARD*"), QStringLiteral("2")}));
        EXPECT_EQ(first, QStringLiteral("IMPRENTA.rpt"));
        // After a row change the field carries the extension in capitals, whereas on opening it
        // read IMPRENTA.rpt.
        EXPECT_EQ(names, (QStringList{QStringLiteral("IMPRENTA2.RPT"), QStringLiteral("IMPRENTA.RPT")}));
        kxtest::processEvents();
        EXPECT_EQ(ui::findWindow(QStringLiteral("FCHXRPT")), nullptr);
    }
}

}  // namespace
