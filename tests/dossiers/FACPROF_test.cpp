// The pro-forma window without the word processor: its list with the marks of existing texts
// and pro-forma documents, the rate reset at each activation, the salesman's versions, and the
// checks of the invoice command that come before the word processor starts.
#include "facprof_fixture.h"

#include "platform/ui/bound/datasource.h"
#include "services/formats.h"

#include <QCheckBox>
#include <QColor>
#include <QLineEdit>
#include <QPushButton>

using kxtest::FacprofTest;

namespace {

// Each expected name is the first five characters of the text's name, its last three, then ".PRF".
// With a three-letter extension the version disappears, so 01 and 03 share a document. With a
// one-letter extension the last three are "3.A" or "4.A", so the version's last digit stays in the
// name.
TEST(ProformaNames, OneDocumentPerDossier)
{
    const struct {
        const char* texte;
        const char* proforma;
    } cases[] = {{"00042_03.ABC", "00042ABC.PRF"}, {"00042_01.ABC", "00042ABC.PRF"}, {"00042_03.AB", "00042.AB.PRF"},
                 {"00042_03.A", "000423.A.PRF"},   {"00042_04.A", "000424.A.PRF"},   {"00000_00.", "0000000..PRF"}};
    for (const auto& c : cases)
        EXPECT_EQ(dossiers::nomProforma(QString::fromLatin1(c.texte)), QString::fromLatin1(c.proforma)) << c.texte;
}

// Only the net amount and the rate are given; calcule() fills in the other four. VAT and total
// keep all their decimals, 1234.56 at 19.6 giving 241.97376 and 1476.53376, while the second
// currency's amounts have two.
TEST(ProformaTotals, VatTotalAndSecondCurrency)
{
    const struct {
        double net, taux, tva, ttc, netDevise, ttcDevise;
    } cases[] = {{1000, 20, 200, 1200, 152.45, 182.94}, {0, 5.5, 0, 0, 0, 0}, {1234.56, 19.6, 241.97376, 1476.53376, 188.21, 225.1}};
    for (const auto& c : cases) {
        dossiers::ValeursProforma v;
        v.net = c.net;
        v.taux = c.taux;
        v.calcule();
        // A small tolerance, because these products are not rounded and may differ in their last
        // binary digits.
        EXPECT_NEAR(v.tva, c.tva, 1e-9);
        EXPECT_NEAR(v.ttc, c.ttc, 1e-9);
        EXPECT_DOUBLE_EQ(v.netDevise, c.netDevise);
        EXPECT_DOUBLE_EQ(v.ttcDevise, c.ttcDevise);
    }
}

TEST_F(FacprofTest, ListsEveryVersionNewestFirstWithItsMarks)
{
    // A text in the texts folder, one in the documents folder, the dossier 42's pro-forma document.
    q.touch(q.folder() + QStringLiteral("00042_03.ABC"));
    // A text in the documents folder counts as existing too, so this row must be blue like the one
    // whose text is in the texts folder.
    q.touch(startup::Rep_GestDoc() + QStringLiteral("/00005_04.A"));
    q.touch(startup::Rep_GestDoc() + QStringLiteral("/00042ABC.PRF"));
    kxtest::ScriptedDialogs boxes;
    dossiers::FACPROF& f = open();
    EXPECT_TRUE(f.windowTitle().startsWith(QStringLiteral("KORVANEX: Factures PROFORMA                    DONNEES")));
    EXPECT_TRUE(f.BXK_ImprDev->isChecked());
    EXPECT_EQ(names(), (QStringList{QStringLiteral("00042_03.ABC"), QStringLiteral("00042_01.ABC"), QStringLiteral("00005_04.A"),
                                    QStringLiteral("00000_00.")}));
    auto* g = f.DBG_ListeDOSS;
    // Blue and bold follow the version's own text; column 13 follows the dossier's pro-forma
    // document. That is why 00042_01.ABC is black yet marked "1": it has no text, but shares
    // 00042ABC.PRF with version 03.
    const struct {
        const char* name;
        bool blue;
        const char* editee;
    } rows[] = {{"00042_03.ABC", true, "1"}, {"00042_01.ABC", false, "1"}, {"00005_04.A", true, "0"}, {"00000_00.", false, "0"}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        // Grid rows and columns count from 1 and the model's from 0, hence row - 1 and column 12
        // for the grid's column 13.
        const int row = rowOf(QString::fromLatin1(r.name));
        for (int c : {1, 7, 10}) {
            g->setCol(c);
            g->setRow(row);
            EXPECT_EQ(g->ForeColor(), r.blue ? QColor(0, 0, 255) : QColor(0, 0, 0));
            EXPECT_EQ(g->FontBold(), r.blue);
        }
        // The row set in the loop above is still current, so only the column has to move.
        g->setCol(13);
        EXPECT_EQ(g->Text(), QString::fromLatin1(r.editee));
        // Shown as a box, ticked when the pro-forma document exists, never as a bare 0 or 1.
        const QModelIndex editee = g->model()->index(row - 1, 12);
        EXPECT_EQ(editee.data(Qt::CheckStateRole).toInt(), *r.editee == '1' ? Qt::Checked : Qt::Unchecked);
        EXPECT_EQ(editee.data(Qt::DisplayRole).toString(), QString());
    }
    // A hidden column is one whose width is 0; it still exists and keeps its number, so the
    // columns after it do not shift.
    const struct {
        int col;
        const char* header;
        bool hidden;
    } columns[] = {{1, "N° devis", false}, {2, "Date", false},  {6, "Cal.", true},       {9, "Type", true},
                   {10, "Opération", false}, {13, "Editée", false}, {14, "", true},        {15, "", true}};
    for (const auto& c : columns) {
        EXPECT_EQ(g->ColHeaderText(c.col), QString::fromUtf8(c.header));
        EXPECT_EQ(g->ColWidth(c.col) == 0, c.hidden) << c.col;
    }
    // The files are looked for again at the next activation.
    QFile::remove(startup::Rep_GestDoc() + QStringLiteral("/00042ABC.PRF"));
    // The name made from 00005_04.A: "00005", "4.A", ".PRF". It is put in the texts folder this
    // time, and must be found there as well.
    q.touch(q.folder() + QStringLiteral("000054.A.PRF"));
    f.Form_Activate();
    // The rows are looked up again after the activation instead of reusing earlier numbers.
    const int r42 = rowOf(QStringLiteral("00042_03.ABC")), r5 = rowOf(QStringLiteral("00005_04.A"));
    g->setCol(13);
    g->setRow(r42);
    EXPECT_EQ(g->Text(), QStringLiteral("0"));
    g->setRow(r5);
    EXPECT_EQ(g->Text(), QStringLiteral("1"));
}

TEST_F(FacprofTest, EachActivationPutsTheDefaultRateBack)
{
    kxtest::ScriptedDialogs boxes;
    dossiers::FACPROF& f = open();
    // Formatted by the program's own service, so the test does not depend on the decimal sign in
    // use.
    const QString rate = services::formatNumber(20, QStringLiteral("##0.00"));
    EXPECT_EQ(f.CTX_TXTVA->text(), rate);
    f.CTX_TXTVA->setText(QStringLiteral("5,5"));
    f.BXK_ImprDev->setChecked(false);
    f.Form_Activate();
    EXPECT_EQ(f.CTX_TXTVA->text(), rate);
    // Only the rate is put back: the box keeps the user's choice.
    EXPECT_FALSE(f.BXK_ImprDev->isChecked());
}

TEST_F(FacprofTest, TheSalesmansVersionsAloneAreSearchedWhileTheListKeepsEveryDossier)
{
    // The code with an apostrophe must be searched for like any other and end in the message for
    // no quotes found.
    const struct {
        const char* salesman;
        int versions;   // -1: none, the window closes
    } cases[] = {{"JD", 2}, {"PM", 1}, {"O'B", -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.salesman);
        app::applidev().Gl_Cal = QString::fromUtf8(c.salesman);
        kxtest::ScriptedDialogs boxes;
        if (c.versions < 0)
            boxes.expectMsgBox(QStringLiteral("Aucun devis n'a été trouvé ..."));
        ouvre();
        // Lets pending events run, so that a window closing itself has done so before it is looked
        // at.
        kxtest::processEvents();
        if (c.versions < 0) {
            // The window may be already deleted or merely hidden; both count as closed.
            EXPECT_FALSE(w && w->isVisible());
            continue;
        }
        ASSERT_TRUE(w);
        dossiers::FACPROF& f = *w;
        EXPECT_TRUE(f.windowTitle().endsWith(QStringLiteral(" (") + QString::fromUtf8(c.salesman) + QStringLiteral(")")));
        // The list shows four rows whoever the salesman is; only the recordset of versions is
        // narrowed.
        EXPECT_EQ(names().size(), 4);
        EXPECT_EQ(f.DBD_DEV->Recordset()->RecordCount(), c.versions);
        f.close();
        // The next case needs a window built anew, since the salesman's code is set before
        // opening.
        delete w.data();
    }
}

TEST_F(FacprofTest, TheChecksBeforeTheWordProcessorStarts)
{
    // Version 03 has a text and version 01 has none, while the pro-forma document exists for both.
    // A missing text or rate must therefore stop the command before the question about the
    // existing invoice is asked.
    q.touch(q.folder() + QStringLiteral("00042_03.ABC"));
    q.touch(startup::Rep_GestDoc() + QStringLiteral("/00042ABC.PRF"));
    struct Case {
        const char* name;
        const char* row;
        const char* rate;
        QStringList boxes;     // texts of the boxes, in order
        int answer;            // to the keep-or-remake question
        int beeps;
    } cases[] = {
        {"a dossier without versions", "00000_00.", "20", {"Texte du devis introuvable."}, 0, 0},
        {"a missing quote text", "00042_01.ABC", "20", {"Texte du devis introuvable."}, 0, 0},
        {"no rate", "00042_03.ABC", "", {"Saisir un taux de T.V.A."}, 0, 1},
        // A failing step is shown, tried once more, and the invoice stops with its message.
        {"a rate that is no number", "00042_03.ABC", "douze", {"PROC. Cmd_Editer Err. 13: ", "PROC. Cmd_Editer Err. 13: "}, 0, 0},
        // Keeping an existing invoice still goes through the model choice.
        {"kept, no model", "00042_03.ABC", "20",
         {"Cette facture existe déjà. Voulez-vous conserver le texte existant ?", "Le modèle WORD <"}, ui::vbYes, 0},
        {"made anew, no model", "00042_03.ABC", "20",
         {"Cette facture existe déjà. Voulez-vous conserver le texte existant ?", "Le modèle WORD <"}, ui::vbNo, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kxtest::ScriptedDialogs boxes;
        dossiers::FACPROF& f = open();
        // The expected texts are matched as parts, since some are only the start of a message. The
        // case's answer goes to the question alone; the other boxes get OK.
        for (const QString& text : c.boxes)
            boxes.expectMsgBox(text, text.startsWith(QStringLiteral("Cette")) ? c.answer : ui::vbOK).containing();
        // Reset after the window has opened, so that only beeps from the click are counted.
        beeps = 0;
        choose(QString::fromLatin1(c.row));
        f.CTX_TXTVA->setText(QString::fromLatin1(c.rate));
        f.Cmd_Editer->click();
        EXPECT_EQ(beeps, c.beeps);
        // No word processor may be left attached to the window, whichever check stopped the
        // command.
        EXPECT_TRUE(f.Obj_Word.isNothing());
        boxes.verifyAllShown();
        f.close();
        delete w.data();
    }
}

}  // namespace

namespace {

TEST_F(FacprofTest, ADoubleClickOnARowMakesItsInvoiceAsTheButtonDoes)
{
    kxtest::ScriptedDialogs boxes;
    dossiers::FACPROF& f = open();
    // The first pass sends the grid's double-click signal, the second clicks the button, both on a
    // version without a text, so each must end in the same message.
    for (int pass = 0; pass < 2; ++pass) {
        boxes.expectMsgBox(QStringLiteral("Texte du devis introuvable."));
        const int row = rowOf(QStringLiteral("00042_01.ABC"));
        // The row is made current first, as a real double-click would do; the signal is emitted
        // directly, without a mouse event.
        f.DBG_ListeDOSS->SetActiveCell(1, row);
        if (pass == 0)
            emit f.DBG_ListeDOSS->DblClick(1, row);
        else
            f.Cmd_Editer->click();
        // Checked in each pass, so that one way of starting the command cannot make up for the
        // other showing nothing.
        boxes.verifyAllShown();
    }
    EXPECT_EQ(boxes.recorded().size(), 2u);
}

}  // namespace
