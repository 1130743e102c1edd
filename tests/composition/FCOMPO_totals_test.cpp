// The totalisation from the composition window: "Totalisation" of the menu "Recalculs" fills the
// profitability frame and the dossier window's amount and hours; "Majoration du Total HT Net"
// marks the net total up; a run refuses any other command while it goes on.
#include "compo_fixture.h"

#include "data/databases.h"
#include "platform/office/office_env.h"

#include <QAction>
#include <QLineEdit>
#include <QThread>

#include <signal.h>

#include <gtest/gtest.h>

using composition::FCOMPO;
using kxtest::CompoTest;

static ::testing::Environment* const officeEnvironment =
    ::testing::AddGlobalTestEnvironment(new OfficeEnvironment(office::App::Writer));

namespace {

class TotalsTest : public CompoTest {
protected:
    std::optional<kxtest::EnvGuard> locale;
    dossiers::FDEV* f = nullptr;
    FCOMPO* c = nullptr;

    void SetUp() override
    {
        CompoTest::SetUp();
        locale.emplace("LC_ALL", QStringLiteral("fr_FR.UTF-8"));
        app::applidev().DB_Loc = data::createWorkDatabase(q.folder() + QStringLiteral("BDLOC.MDB"));
    }
    void TearDown() override
    {
        if (FCOMPO* w = compo(); w && w->documentPresent())
            w->Doc_Compo.Close(word::wdDoNotSaveChanges);
        CompoTest::TearDown();
        locale.reset();
    }

    // The composition on version 1's text, whose first article table holds these lines (code,
    // quantity, gross price), and whose end carries the markup bookmarks when asked.
    void ouvre(const QList<QStringList>& lignes, const QString& tva, bool signetsMajoration = true)
    {
        const QString path = q.folder() + QStringLiteral("00007_01.ABC");
        makeText(path);
        f = &dossierWindow();
        f->CTX_TXTVA->setText(tva);
        boxes.expectMsgBox(QStringLiteral("Voulez-vous conserver le texte existant ?"), ui::vbYes);
        f->Cmd_DevEditer_Click();
        c = compo();
        ASSERT_NE(c, nullptr);
        c->Form_Activate();
        ASSERT_TRUE(c->documentPresent());
        word::Document& doc = c->Doc_Compo;
        // Titles, the model row, the rows under it, the totals.
        ASSERT_EQ(doc.Tables().Count(), 4);
        word::Table t = doc.Tables().Item(3);
        if (lignes.size() > t.Rows().Count()) {
            t.Cell(t.Rows().Count(), 1).Select();
            auto sel = c->Obj_Word.Selection();
            sel.Collapse(word::wdCollapseEnd);
            sel.InsertRowsBelow(int(lignes.size()) - t.Rows().Count());
        }
        QVector<QStringList> textes;
        for (const QStringList& l : lignes) {
            QStringList row(c->Nb_Colonnes);
            row[c->col(QStringLiteral("CODART")) - 1] = l.value(0);
            row[c->col(QStringLiteral("QTE")) - 1] = l.value(1);
            row[c->col(QStringLiteral("PUBRUT")) - 1] = l.value(2);
            textes << row;
        }
        // The lines the table holds, as many rows as lines.
        while (t.Rows().Count() < textes.size())
            t.Rows().Add();
        t.setTexts(textes);
        if (signetsMajoration) {
            auto sel = c->Obj_Word.Selection();
            for (const char* nom : {"PCPLUS", "MTPLUS", "SMTNETPLUS"}) {
                sel.EndKey(word::wdStory);
                sel.TypeParagraph();
                sel.TypeText(QLatin1String(nom) + QStringLiteral(" : "));
                doc.Bookmarks().Add(QLatin1String(nom));
            }
        }
    }

    QString signet(const char* nom) const { return bookmark(c->Doc_Compo, QLatin1String(nom)); }
};

}  // namespace

// "Totalisation" writes the totals, the profitability figures, and the dossier's amount and hours.
TEST_F(TotalsTest, TotalisationFillsTheDossierAmountAndHours)
{
    ouvre({{"XYZ", "2", "12,50"}, {"MO*10", "1,5", "40,00"}}, QStringLiteral("20"));
    const QString texte = q.folder() + QStringLiteral("00007_01.ABC");
    const QByteArray surDisque = kxtest::fileBytes(texte);
    c->M_RECALCSIMPLE->trigger();
    // Nothing of the totalisation reaches the disk before the user saves: a program or an office
    // stopped now leaves the text as it was last saved.
    EXPECT_EQ(kxtest::fileBytes(texte), surDisque);
    EXPECT_FALSE(c->Doc_Compo.Saved());
    EXPECT_EQ(signet("SMTNET"), QStringLiteral("85,00"));
    EXPECT_EQ(signet("STXTVA"), QStringLiteral("20,00"));
    EXPECT_EQ(signet("SMTTVA"), QStringLiteral("17,00"));
    EXPECT_EQ(signet("STTC"), QStringLiteral("102,00"));
    EXPECT_EQ(f->FDEV_MONTANT->text(), QStringLiteral("85,00"));
    EXPECT_EQ(f->FDEV_TEMPS->text(), QStringLiteral("1,5"));
    EXPECT_EQ(c->CTX_TotHeu->text(), QStringLiteral("1,5"));
    EXPECT_EQ(c->CTX_PDRTOT->text(), QStringLiteral("0,00"));
    EXPECT_EQ(c->CTX_MARGE->text(), QStringLiteral("85,00"));
    EXPECT_EQ(c->CTX_PCMARGE->text(), QString()) << "no cost: no margin rate";
    EXPECT_EQ(signet("PCPLUS"), QStringLiteral("0"));
    EXPECT_TRUE(c->isEnabled());
    EXPECT_EQ(c->Mode_Ajust, 0);
}

// The totalisation of a text of several pages leaves the caret in the row it was in, and F5 goes
// on at the end of that table.
TEST_F(TotalsTest, CaretStaysWhereItWasOverATotalisation)
{
    QList<QStringList> lignes;
    for (int i = 1; i <= 80; ++i)
        lignes << QStringList{QStringLiteral("XYZ%1").arg(i), QStringLiteral("1"), QStringLiteral("10,00")};
    ouvre(lignes, QStringLiteral("20"));
    word::Document& doc = c->Doc_Compo;
    ASSERT_GT(doc.pageCount(), 1);
    word::Table t = doc.Tables().Item(3);
    t.Cell(40, 1).Select();
    c->Obj_Word.Selection().Collapse(word::wdCollapseStart);
    c->M_RECALCSIMPLE_Click();
    ASSERT_EQ(signet("SMTNET"), QStringLiteral("800,00"));
    auto sel = c->Obj_Word.Selection();
    ASSERT_TRUE(sel.Information(word::wdWithInTable).toBool());
    EXPECT_TRUE(sel.Tables().Item(1) == t);
    EXPECT_EQ(sel.Cells().Item(1).RowIndex(), 40);

    c->CTX_CODART->setText(QStringLiteral("SUITE"));
    c->CTX_TPRO_LIB->setText(QStringLiteral("Ligne suivante"));
    c->CTX_QTE->setText(QStringLiteral("1"));
    c->CTX_TPRO_PU->setText(QStringLiteral("5"));
    c->CTX_TYPE->setText(QStringLiteral("N"));
    c->AjoutFin_Arti();
    const auto textes = t.texts();
    ASSERT_FALSE(textes.isEmpty());
    EXPECT_EQ(textes.last().value(c->col(QStringLiteral("CODART")) - 1), QStringLiteral("SUITE"));
}

// The markup: the VAT follows the quote's own rate, a second markup replaces the first, a cancel
// writes nothing and gives the net total, a bad answer writes nothing and says so.
TEST_F(TotalsTest, MarkupOfTheNetTotal)
{
    const QString prompt = QStringLiteral("Appliquer une majoration au total HT Net (%) :");
    // A second currency: the total including VAT shown in it too.
    auto& a = app::applidev();
    struct Devise {
        app::APPLIDEV& a;
        double coef = a.Gl_CoefDev;
        QString libelle = a.Gl_LibDev2;
        ~Devise() { a.Gl_CoefDev = coef, a.Gl_LibDev2 = libelle; }
    } remise{a};
    a.Gl_CoefDev = 6.55957;
    a.Gl_LibDev2 = QStringLiteral("FRF");
    ouvre({{"XYZ", "1", "1000,00"}}, QStringLiteral("20"));
    c->M_RECALCSIMPLE_Click();
    ASSERT_EQ(signet("SMTNET"), QStringLiteral("1 000,00"));
    ASSERT_EQ(signet("SMTTVA"), QStringLiteral("200,00"));
    ASSERT_EQ(signet("DEVISE"), QStringLiteral("7 871,48 FRF"));   // 1 200 x 6,55957

    for (int fois = 0; fois < 2; ++fois) {
        SCOPED_TRACE(fois);
        boxes.expectInputBox(prompt, QStringLiteral("10"));
        c->M_MAJO_Click();
        EXPECT_EQ(signet("PCPLUS"), QStringLiteral("10"));
        EXPECT_EQ(signet("MTPLUS"), QStringLiteral("100,00"));
        EXPECT_EQ(signet("SMTTVA"), QStringLiteral("220,00"));
        EXPECT_EQ(signet("STTC"), QStringLiteral("1 320,00"));
        EXPECT_EQ(signet("SMTNETPLUS"), QStringLiteral("1 100,00"));
        EXPECT_EQ(signet("SMTNET"), QStringLiteral("1 000,00"));
        EXPECT_EQ(signet("DEVISE"), QStringLiteral("8 658,63 FRF")) << "1 320 x 6,55957, not the total before";
        EXPECT_EQ(f->FDEV_MONTANT->text(), QStringLiteral("1100"));
    }

    boxes.expectInputBox(prompt, QStringLiteral("12,6"));
    c->M_MAJO_Click();
    EXPECT_EQ(signet("PCPLUS"), QStringLiteral("13"));
    EXPECT_EQ(signet("MTPLUS"), QStringLiteral("126,00"));
    EXPECT_EQ(signet("SMTTVA"), QStringLiteral("225,20"));

    boxes.expectInputBox(prompt, QStringLiteral("abc"));
    boxes.expectMsgBox(QStringLiteral("La majoration saisie n'est pas un nombre."));
    c->M_MAJO_Click();
    EXPECT_EQ(signet("PCPLUS"), QStringLiteral("13"));

    boxes.expectInputBox(prompt, std::nullopt);
    c->M_MAJO_Click();
    EXPECT_EQ(signet("PCPLUS"), QStringLiteral("13"));
    EXPECT_EQ(f->FDEV_MONTANT->text(), QStringLiteral("1000"));

    // A new totalisation sets the markup back.
    c->M_RECALCSIMPLE_Click();
    EXPECT_EQ(signet("PCPLUS"), QStringLiteral("0"));
    EXPECT_EQ(signet("MTPLUS"), QStringLiteral("0,00"));
    EXPECT_EQ(signet("SMTNETPLUS"), QStringLiteral("1 000,00"));
    EXPECT_EQ(signet("SMTTVA"), QStringLiteral("200,00"));
    EXPECT_EQ(signet("DEVISE"), QStringLiteral("7 871,48 FRF"));
}

// The markup at the quote's own rate, and a net total of zero refused.
TEST_F(TotalsTest, MarkupAtTheQuoteRate)
{
    const QString prompt = QStringLiteral("Appliquer une majoration au total HT Net (%) :");
    ouvre({{"XYZ", "1", "1000,00"}}, QStringLiteral("5,5"));
    c->M_RECALCSIMPLE_Click();
    boxes.expectInputBox(prompt, QStringLiteral("10"));
    c->M_MAJO_Click();
    EXPECT_EQ(signet("SMTTVA"), QStringLiteral("60,50"));
    EXPECT_EQ(signet("STTC"), QStringLiteral("1 160,50"));

    c->Doc_Compo.Tables().Item(3).setTexts({{QString(), QString(), QStringLiteral("0")}});
    c->M_RECALCSIMPLE_Click();
    ASSERT_EQ(signet("SMTNET"), QStringLiteral("0,00"));
    boxes.expectMsgBox(QStringLiteral("Le total HT net ou la TVA du devis n'ont pu être lus : lancez d'abord la totalisation."));
    c->M_MAJO_Click();
    EXPECT_EQ(signet("PCPLUS"), QStringLiteral("0"));
}

// Without the markup bookmarks the command says the model lacks them.
TEST_F(TotalsTest, MarkupNeedsItsBookmarks)
{
    ouvre({{"XYZ", "1", "10,00"}}, QStringLiteral("20"), false);
    EXPECT_FALSE(c->M_MAJO->isEnabled());
    boxes.expectMsgBox(QStringLiteral("Modèle incomplet pour cette fonctionnalité (Signets manquants) ..."));
    c->M_MAJO_Click();
}

// While a run goes on, a second "Totalisation" or the markup does not start, and the window takes
// no command; an error clears the adjustment as a completed run does.
TEST_F(TotalsTest, NothingElseRunsDuringATotalisation)
{
    ouvre({{"XYZ", "1", "10,00"}}, QStringLiteral("20"));
    int appels = 0;
    bool actif = true;
    c->fabriquesRecalcul = [&](composition::Recalcul&) {
        ++appels;
        actif = c->isEnabled();
        c->M_RECALCSIMPLE_Click();
        c->M_MAJO_Click();
    };
    c->M_RECALCSIMPLE_Click();
    EXPECT_EQ(appels, 1);
    EXPECT_FALSE(actif);
    EXPECT_TRUE(c->isEnabled());
    EXPECT_EQ(signet("SMTNET"), QStringLiteral("10,00"));

    c->Mode_Ajust = composition::AjustPourcentages;
    c->Ajust_Val1 = 10;
    c->fabriquesRecalcul = [](composition::Recalcul&) { throw word::Error(QStringLiteral("Panne")); };
    boxes.expectMsgBox(QStringLiteral("Proc. recalcul : Panne"));
    c->M_RECALCSIMPLE_Click();
    EXPECT_EQ(c->Mode_Ajust, 0);
    EXPECT_EQ(c->Ajust_Val1, 0);
    EXPECT_TRUE(c->isEnabled());
}

// The office stops in the middle of a "Totalisation": the run ends with one message, the text on
// disk stays as it was saved (nothing of the lost document reaches it) and the dossier's amount
// is not touched; the next command offers the last saved text again, once. Reopened, the text
// totals again, and the file changes only when the user saves. Kept last: it ends the test
// program's office.
TEST_F(TotalsTest, ZTheOfficeKilledDuringATotalisation)
{
    ouvre({{"XYZ", "2", "10,00"}}, QStringLiteral("20"));
    c->Cmd_Update_Click();   // the text with its line, as the user saved it
    boxes.verifyAllShown();
    const QString path = q.folder() + QStringLiteral("00007_01.ABC");
    const QByteArray before = kxtest::fileBytes(path);
    ASSERT_FALSE(before.isEmpty());
    const QString montant = f->FDEV_MONTANT->text();
    const qint64 killed = c->Obj_Word.processId();
    ASSERT_GT(killed, 0);
    bool gone = false;
    const auto fabriques = c->fabriquesRecalcul;
    c->fabriquesRecalcul = [&](composition::Recalcul&) {
        ::kill(static_cast<pid_t>(killed), SIGKILL);
        for (int i = 0; i < 600 && c->documentPresent(); ++i)
            QThread::msleep(50);
        gone = !c->documentPresent();
    };
    boxes.expectMsgBox(QStringLiteral("Proc. recalcul : Le texte n'est plus ouvert dans le traitement de texte")).containing();
    c->M_RECALCSIMPLE_Click();
    ASSERT_TRUE(gone);
    boxes.verifyAllShown();
    EXPECT_EQ(boxes.recorded().size(), 2u);   // the question of the opening, then the run's one message
    EXPECT_EQ(kxtest::fileBytes(path), before);
    EXPECT_EQ(f->FDEV_MONTANT->text(), montant);
    EXPECT_TRUE(c->isEnabled());

    // The user saves: the loss is told with the offer to reopen the saved text, and nothing of
    // the lost document is written.
    boxes.expectMsgBox(QStringLiteral("Voulez-vous rouvrir le dernier texte enregistré ?"), ui::vbYes).containing();
    c->Cmd_Update_Click();
    boxes.verifyAllShown();
    c->Surveille_Document();   // told once
    ASSERT_TRUE(c->documentPresent());
    EXPECT_NE(c->Obj_Word.processId(), killed);
    EXPECT_EQ(kxtest::fileBytes(path), before);

    c->fabriquesRecalcul = fabriques;
    c->M_RECALCSIMPLE_Click();
    EXPECT_EQ(signet("SMTNET"), QStringLiteral("20,00"));
    EXPECT_EQ(kxtest::fileBytes(path), before);
    c->Cmd_Update_Click();
    EXPECT_NE(kxtest::fileBytes(path), before);
    EXPECT_EQ(boxes.recorded().size(), 3u);
}
