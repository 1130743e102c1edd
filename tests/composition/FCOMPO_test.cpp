// The composition window on a real (headless) word processor: the three openings, the header, the
// column map, the continuation header, the save and the closing, the refused second composition,
// the lock, and a document that goes away during the composition.
#include "compo_fixture.h"

#include "platform/excel/excel.h"
#include "platform/office/office_env.h"
#include "platform/office/uno.h"
#include "platform/ui/bound/datasource.h"
#include "platform/ui/screen.h"
#include "support/log_file.h"

#include <com/sun/star/awt/Key.hpp>
#include <com/sun/star/awt/KeyEvent.hpp>
#include <com/sun/star/awt/Toolkit.hpp>
#include <com/sun/star/awt/XToolkitRobot.hpp>
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/frame/XFrame.hpp>
#include <com/sun/star/frame/XFramesSupplier.hpp>

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QCoreApplication>
#include <QProcess>
#include <QThread>
#include <QMenu>
#include <QRadioButton>
#include <QSysInfo>
#include <QTabWidget>

#include <csignal>

#include <gtest/gtest.h>

using composition::FCOMPO;
using kxtest::CompoTest;

static ::testing::Environment* const officeEnvironment =
    ::testing::AddGlobalTestEnvironment(new OfficeEnvironment(office::App::Writer));

namespace {
const QString kSave = QStringLiteral("Enregistrer le document?");
}

// "E&diter" on a version with a text: the composition opens that very text, fills its header from
// the dossier window, the customer and the salesman, and the window lies along the bottom of the
// screen area with the composition's task button in place of the dossier window's.
TEST_F(CompoTest, EditerOpensTheExistingTextAndFillsTheHeader)
{
    kxtest::ScreenSizeGuard screen(19200, 15360);
    // The main window shown: the desktop's frame is known before the composition shows.
    menu->show();
    kxtest::processEvents();
    const QString path = q.folder() + QStringLiteral("00007_01.ABC");
    makeText(path, QStringLiteral("TEXTE EXISTANT"));
    dossiers::FDEV& f = dossierWindow();
    f.FDOS_CM->setText(QStringLiteral("REF-9"));
    f.FDOS_RESUME->setText(QStringLiteral("Réfection"));
    f.CTX_USER[0]->setText(QStringLiteral("Délai 3 sem."));
    f.DBD_DOS->UpdateRecord();
    // The header goes from the dossier window's own fields, whatever their controls are named.
    f.FDOS_CM->setObjectName(QStringLiteral("FDOS_CM_renomme"));
    f.CTX_USER[0]->setObjectName(QStringLiteral("CTX_USER_renomme"));
    ASSERT_EQ(f.FDEV_NSEQ->text(), QStringLiteral("1"));
    boxes.expectMsgBox(QStringLiteral("Voulez-vous conserver le texte existant ?"), ui::vbYes);
    f.Cmd_DevEditer_Click();
    FCOMPO* c = compo();
    ASSERT_NE(c, nullptr);
    c->Form_Activate();
    EXPECT_EQ(c->Form_Compo.data(), &f);
    EXPECT_TRUE(c->Fl_Init);
    ASSERT_TRUE(c->documentPresent());
    EXPECT_EQ(QFileInfo(c->Doc_Compo.FullName()).canonicalFilePath(), QFileInfo(path).canonicalFilePath());
    EXPECT_EQ(c->Nom_Document, QStringLiteral("00007_01.ABC"));
    EXPECT_TRUE(c->Doc_Compo.Range().Text().contains(QStringLiteral("TEXTE EXISTANT")));

    // Placement: the bottom, title bar included, on the bottom of the screen area, the width of
    // the screen less 2445.
    EXPECT_EQ(c->Marge_Droite, 2445);
    EXPECT_EQ(ui::leftTwips(c), 0);
    EXPECT_NEAR(ui::topTwips(c) + ui::heightTwips(c) + ui::frameHeightTwips(c), 1200 + 14000, 30);
    EXPECT_EQ(ui::frameHeightTwips(c), ui::frameHeightTwips(menu));
    EXPECT_NEAR(ui::widthTwips(c), 19200 - 2445, 30);
    EXPECT_TRUE(btnDossiers->isHidden());
    EXPECT_FALSE(btnCompo->isHidden());
    EXPECT_FALSE(f.isVisible()) << "the first activation hides the launching window";

    // The header, byte for byte (trailing blanks kept: the pro-forma reads them back).
    const word::Document& d = c->Doc_Compo;
    const std::pair<const char*, QString> expected[] = {
        {"RS", QStringLiteral("Garage Dupont")},
        {"ADR1", QStringLiteral("12 rue des Lilas")},
        {"ADR2", QStringLiteral("Zone B")},
        {"ADR3", QStringLiteral("75001   Paris")},
        {"ADR4", QStringLiteral("France")},
        {"CODCLI", QStringLiteral("C1 ")},
        {"COMMERCIAL", QStringLiteral("JD ")},
        {"NOMCAL", QStringLiteral("Jean Dubois ")},
        {"TELCAL", QStringLiteral("0611223344 ")},
        {"MAILCAL", QStringLiteral("jd@garage.fr ")},
        {"CM", QStringLiteral("REF-9 ")},
        {"CONTACT", QStringLiteral("M. O Brien ")},
        {"TEL", QStringLiteral("0102030405 ")},
        {"OPERATION", QStringLiteral("Réfection")},
        {"DATDEV", f.FDEV_DATE->text()},
        {"NUMDEV", QStringLiteral("ABC00007-01")},
        {"DEVUSER1", QStringLiteral("Délai 3 sem. ")},
        {"DEVUSER2", QStringLiteral(" ")},
        {"SCOND", QStringLiteral("Virement 30 jours net")},
        {"CLIUSER1", QStringLiteral("U1")},
        {"CLIUSER2", QStringLiteral("U2")},
        {"TVAINTRA", QStringLiteral("FR123")},
    };
    for (const auto& [name, value] : expected)
        EXPECT_EQ(bookmark(d, QLatin1String(name)), value) << name;
    EXPECT_EQ(bookmark(d, QStringLiteral("ADR5")), QString()) << "ADR5 is never blanked";
    EXPECT_EQ(c->Num_Devis, QStringLiteral("ABC00007-01"));
    EXPECT_EQ(c->ctx.Dev_RemCli, 5.0);
    EXPECT_EQ(c->ctx.Dev_CategCli, QStringLiteral("A"));
    EXPECT_EQ(c->Dev_TauxMOCli, 42.5);
    // The tariff modes of the version.
    EXPECT_TRUE(c->BXO_PrixMat[2]->isChecked());   // version 1: P
    EXPECT_EQ(c->Tar_Mat, QStringLiteral("P"));

    // The column map of the model's article table: split below the model row.
    EXPECT_EQ(c->Nb_Colonnes, 8);
    EXPECT_EQ(c->Tab_Colonnes.mid(0, 8), (QStringList{"CODART", "LIBART", "QTE", "UNITE", "PUBRUT", "PCREM", "PUNET", "MTNET"}));
    EXPECT_EQ(c->col(QStringLiteral("MTNET")), 8);
    EXPECT_EQ(c->col(QStringLiteral("TXTVA")), 0);
    EXPECT_TRUE(c->M_Insert_STOT->isEnabled());
    EXPECT_FALSE(c->M_MAJO->isEnabled());
    EXPECT_TRUE(c->Cmd_Bas->isEnabled());

    // A second composition is refused while this one runs.
    boxes.expectMsgBox(QStringLiteral("Une composition est déjà en cours, veuillez la terminer d'abord"));
    EXPECT_FALSE(app::Lance_Composition(&f, app::ContexteDevis{}));

    // Closing: the changed tariff mode goes into the version row; the dossier window comes back.
    c->BXO_PrixMat[0]->click();
    EXPECT_EQ(c->Tar_Mat, QStringLiteral("R"));
    boxes.expectMsgBox(kSave, ui::vbNo).withTitle(QStringLiteral("Enregistrement")).withStyle(ui::vbYesNoCancel | ui::vbQuestion);
    c->Cmd_Close_Click();
    kxtest::processEvents();
    EXPECT_EQ(compo(), nullptr);
    EXPECT_EQ(sql(QStringLiteral("SELECT TDEV_TARMAT FROM TDEV WHERE TDEV_SOC = 'ABC' AND TDEV_NUMDOSS = 7 AND TDEV_NSEQ = 1")).toString(),
              QStringLiteral("R"));
    EXPECT_TRUE(f.isVisible());
    EXPECT_FALSE(btnDossiers->isHidden());
    EXPECT_TRUE(btnCompo->isHidden());
    EXPECT_TRUE(app::Form_Compo().isNull() || app::Form_Compo() == &f);
    EXPECT_FALSE(QFile::exists(composition::TextLock::lockPathFor(path)));
    // "No": the text on disk is the one before the composition.
    word::Application app = word::Application::create();
    word::Document again = app.Documents().Open(path);
    EXPECT_EQ(bookmark(again, QStringLiteral("CODCLI")), QString());
    again.Close();
}

// A new version's text is an unsaved copy of the latest earlier text; that text stays untouched.
// "Yes" to the closing question writes the new text in the documents folder, in Word 97.
TEST_F(CompoTest, NewVersionStartsFromTheLatestEarlierText)
{
    const QString v0 = q.folder() + QStringLiteral("00007_00.ABC");
    makeText(v0, QStringLiteral("TEXTE DE LA VERSION ZERO"));
    const QByteArray before = kxtest::fileBytes(v0);
    dossiers::FDEV& f = dossierWindow();
    FCOMPO* c = compose(&f, contexte(1, true));
    ASSERT_TRUE(c->documentPresent());
    EXPECT_TRUE(c->Doc_Compo.Path().isEmpty()) << "a new, unsaved document";
    EXPECT_TRUE(c->Doc_Compo.Range().Text().contains(QStringLiteral("TEXTE DE LA VERSION ZERO")));
    EXPECT_EQ(bookmark(c->Doc_Compo, QStringLiteral("NUMDEV")), QStringLiteral("ABC00007-01"));
    const QString target = docsFolder() + QStringLiteral("00007_01.ABC");
    EXPECT_TRUE(QFile::exists(composition::TextLock::lockPathFor(target)));

    boxes.expectMsgBox(kSave, ui::vbYes);
    c->Cmd_Close_Click();
    kxtest::processEvents();
    EXPECT_EQ(kxtest::fileBytes(v0), before);
    ASSERT_TRUE(QFile::exists(target));
    EXPECT_TRUE(kxtest::isWord97(target));
    EXPECT_FALSE(QFile::exists(composition::TextLock::lockPathFor(target)));
    word::Application app = word::Application::create();
    word::Document saved = app.Documents().Open(target);
    EXPECT_EQ(bookmark(saved, QStringLiteral("NUMDEV")), QStringLiteral("ABC00007-01"));
    EXPECT_TRUE(saved.Range().Text().contains(QStringLiteral("TEXTE DE LA VERSION ZERO")));
    saved.Close();
}

// Version 3 built anew: the copy comes from version 2 when it exists (wherever it lies), else from
// version 0; a first version comes from the type's model.
TEST_F(CompoTest, TheCopyComesFromTheNearestEarlierVersion)
{
    makeText(q.folder() + QStringLiteral("00007_00.ABC"), QStringLiteral("VERSION ZERO"));
    makeText(docsFolder() + QStringLiteral("00007_02.ABC"), QStringLiteral("VERSION DEUX"));
    dossiers::FDEV& f = dossierWindow();
    struct Case {
        int nseq;
        const char* marker;
    };
    for (const Case& k : {Case{3, "VERSION DEUX"}, Case{2, "VERSION ZERO"}, Case{0, "Standard"}}) {
        SCOPED_TRACE(k.nseq);
        FCOMPO* c = compose(&f, contexte(k.nseq, true));
        ASSERT_TRUE(c->documentPresent());
        const QString text = c->Doc_Compo.Range().Text();
        EXPECT_TRUE(text.contains(QLatin1String(k.marker))) << text.left(200).toStdString();
        if (k.nseq == 0) {
            EXPECT_FALSE(text.contains(QStringLiteral("VERSION ZERO")));
        }
        boxes.expectMsgBox(kSave, ui::vbNo);
        c->Cmd_Close_Click();
        kxtest::processEvents();
        f.show();
    }
    EXPECT_FALSE(QFile::exists(docsFolder() + QStringLiteral("00007_03.ABC")));
}

// A new text from the type's model: ".dot", then ".dotm", then ".dotx", names in any case; a text
// made from a ".dotx" is saved in Office Open XML.
TEST_F(CompoTest, NewTextFromTheModelOfEachExtension)
{
    // The ".dotx" model, made from the ".dot" one.
    const QString dotx = q.folder() + QStringLiteral("dotx-source");
    {
        word::Application app = word::Application::create();
        word::Document d = app.Documents().Add(q.folder() + QStringLiteral("STD.dot"));
        app.Selection().EndKey(word::wdStory);
        app.Selection().TypeText(QStringLiteral("MODELE OOXML"));
        d.SaveAs(dotx, word::wdFormatXMLTemplate);
        d.Close();
    }
    QFile::rename(q.folder() + QStringLiteral("STD.dot"), q.folder() + QStringLiteral("dot-source"));
    dossiers::FDEV& f = dossierWindow();
    struct Case {
        QStringList files;   // model files present (copied from the sources)
        const char* marker;  // what the new text must hold
        bool openXml;
    };
    const Case cases[] = {
        {{"STD.dot"}, "Standard", false},
        {{"std.DOT"}, "Standard", false},
        {{"Std.Dotm"}, "MODELE OOXML", true},
        {{"STD.DOTX"}, "MODELE OOXML", true},
        {{"STD.dot", "STD.dotx"}, "Standard", false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.files.join(QLatin1Char(',')).toStdString());
        for (const QString& name : k.files) {
            const bool isDot = name.endsWith(QStringLiteral(".dot"), Qt::CaseInsensitive);
            QFile::copy(q.folder() + (isDot ? QStringLiteral("dot-source") : QStringLiteral("dotx-source")), q.folder() + name);
        }
        FCOMPO* c = compose(&f, contexte(0, true));
        ASSERT_TRUE(c->documentPresent());
        const QString text = c->Doc_Compo.Range().Text();
        EXPECT_TRUE(text.contains(QLatin1String(k.marker)));
        if (QLatin1String(k.marker) == QLatin1String("Standard"))
            EXPECT_FALSE(text.contains(QStringLiteral("MODELE OOXML")));
        c->Cmd_Update_Click();
        const QString saved = docsFolder() + QStringLiteral("00007_00.ABC");
        ASSERT_TRUE(QFile::exists(saved));
        EXPECT_EQ(kxtest::isOpenXml(saved), k.openXml);
        EXPECT_EQ(kxtest::isWord97(saved), !k.openXml);
        // Detaching the text from its model at closing is a change of its own.
        if (c->Doc_Compo.AttachedTemplate().isEmpty())
            c->Doc_Compo.setSaved(true);
        else
            boxes.expectMsgBox(kSave, ui::vbNo);
        c->Cmd_Close_Click();
        kxtest::processEvents();
        QFile::remove(saved);
        for (const QString& name : k.files)
            QFile::remove(q.folder() + name);
        f.show();
    }
    // No model at all: the opening ends silently, the window has no document.
    FCOMPO* c = compose(&f, contexte(0, true));
    EXPECT_FALSE(c->documentPresent());
    EXPECT_TRUE(c->Fl_Init);
    c->Cmd_Close_Click();
}

// The column map over texts with and without each bookmark.
TEST_F(CompoTest, ColumnMapFollowsTheBookmarksOfTheText)
{
    dossiers::FDEV& f = dossierWindow();
    const QString path = q.folder() + QStringLiteral("00007_01.ABC");
    // Bookmarks in cells of a table of Rows x Columns, plus loose bookmarks in the body.
    auto text = [&](int rows, int columns, QList<QPair<QString, int>> cells, QStringList loose) {
        QFile::remove(path);
        makeCustomText(path, [&](word::Application& app, word::Document& doc) {
            auto sel = app.Selection();
            sel.TypeText(QStringLiteral("Devis"));
            for (const QString& name : loose) {
                sel.TypeParagraph();
                sel.TypeText(name + QLatin1Char(' '));
                doc.Bookmarks().Add(name);
            }
            sel.TypeParagraph();
            sel.TypeParagraph();
            sel.MoveLeft(word::wdCharacter, 1);
            word::Table t = doc.Tables().Add(sel.Range(), rows, columns);
            for (const auto& [name, column] : cells) {
                t.Cell(1, column).Select();
                sel.Collapse(word::wdCollapseStart);
                doc.Bookmarks().Add(name);
            }
        });
    };
    auto open = [&] {
        FCOMPO* c = compose(&f, contexte(1, false));
        EXPECT_TRUE(c->documentPresent());
        return c;
    };
    auto close = [&](FCOMPO* c) {
        c->Doc_Compo.setSaved(true);
        c->Cmd_Close_Click();
        kxtest::processEvents();
        f.show();
    };

    // CODART in column 1, QTE in 3, MTNET in 5 of a table of a model row and three rows.
    text(4, 5, {{"CODART", 1}, {"QTE", 3}, {"MTNET", 5}}, {});
    {
        FCOMPO* c = open();
        EXPECT_EQ(c->Nb_Colonnes, 5);
        EXPECT_EQ(c->Tab_Colonnes, (QStringList{"CODART", "", "QTE", "", "MTNET", ""}));
        EXPECT_EQ(c->col(QStringLiteral("CODART")), 1);
        EXPECT_EQ(c->col(QStringLiteral("QTE")), 3);
        EXPECT_EQ(c->col(QStringLiteral("MTNET")), 5);
        int zero = 0;
        for (const QString& code : composition::codesAvecNumero())
            zero += c->col(code) == 0;
        EXPECT_EQ(zero, 13);
        ASSERT_EQ(c->Doc_Compo.Tables().Count(), 2);
        EXPECT_EQ(c->Doc_Compo.Tables()(1).Rows().Count(), 1);
        EXPECT_EQ(c->Doc_Compo.Tables()(2).Rows().Count(), 3);
        EXPECT_TRUE(c->Obj_Word.Selection().Range().InRange(c->Doc_Compo.Tables()(2).Range()))
            << "the cursor waits at the start of the second table";
        EXPECT_TRUE(c->M_Insert_STOT->isEnabled());
        EXPECT_FALSE(c->M_MAJO->isEnabled());
        EXPECT_FALSE(c->SST_PROD->isTabEnabled(1)) << "this suite has no stock database";
        EXPECT_EQ(c->CTX_QTE->text(), QStringLiteral("0"));
        c->Cmd_Update_Click();   // the split is kept in the text
        close(c);
    }
    // Opening it again finds a one-row anchor table and does not split.
    {
        FCOMPO* c = open();
        EXPECT_EQ(c->Doc_Compo.Tables().Count(), 2);
        EXPECT_EQ(c->Nb_Colonnes, 5);
        close(c);
    }
    // LIBART without CODART anchors a one-row table; MTPLUS and PCPLUS both present; no MTNET.
    text(1, 3, {{"LIBART", 2}, {"TXTVA", 3}}, {"MTPLUS", "PCPLUS", "CODART2", "DESCRHT"});
    {
        FCOMPO* c = open();
        EXPECT_EQ(c->Nb_Colonnes, 3);
        EXPECT_EQ(c->Tab_Colonnes, (QStringList{"", "LIBART", "TXTVA", ""}));
        EXPECT_EQ(c->col(QStringLiteral("CODART")), 0);
        EXPECT_EQ(c->col(QStringLiteral("TXTVA")), 3);
        EXPECT_EQ(c->Doc_Compo.Tables().Count(), 1);
        EXPECT_FALSE(c->M_Insert_STOT->isEnabled());
        EXPECT_TRUE(c->M_MAJO->isEnabled());
        EXPECT_TRUE(c->Fl_DescrHT);
        EXPECT_FALSE(c->Fl_DescrTHT);
        close(c);
    }
    // No known column bookmark: the line commands and the article and section lists go.
    text(2, 2, {{"CODE", 1}}, {"MTPLUS"});
    {
        FCOMPO* c = open();
        EXPECT_EQ(c->Nb_Colonnes, 0);
        EXPECT_EQ(c->Tab_Colonnes, QStringList{QString()});
        EXPECT_EQ(c->col(QStringLiteral("TXTVA")), 0) << "nothing of the previous composition's map";
        EXPECT_FALSE(c->Cmd_Bas->isEnabled());
        EXPECT_FALSE(c->Cmd_Tableau->isEnabled());
        EXPECT_FALSE(c->Cmd_Masque->isEnabled());
        EXPECT_FALSE(c->SST_PROD->isTabEnabled(1));
        EXPECT_FALSE(c->SST_PROD->isTabEnabled(2));
        EXPECT_TRUE(c->SST_PROD->isTabEnabled(0));
        EXPECT_FALSE(c->SST_PROD->isTabEnabled(3)) << "this suite has no purchasing database";
        EXPECT_TRUE(c->Nom_Document.isEmpty());
        close(c);
    }
    // The anchor bookmark outside any table: the composition's error message.
    text(2, 2, {}, {"CODART"});
    {
        boxes.expectMsgBox(QStringLiteral("Une erreur est survenue durant la composition du document dans Word"), ui::vbOK).containing();
        FCOMPO* c = open();
        EXPECT_EQ(c->Nb_Colonnes, 0);
        close(c);
    }
}

// The address lines and the customer values over several customers.
TEST_F(CompoTest, HeaderAddressPackingAndMissingCustomerData)
{
    dossiers::FDEV& f = dossierWindow();
    makeText(q.folder() + QStringLiteral("00007_01.ABC"));
    struct Case {
        const char* name;
        const char* update;        // SET part for customer C1
        bool commercial;           // the commercial database configured for the country label
        QStringList adr;           // ADR1..ADR5 expected
        QString scond;
    };
    const QString t = QStringLiteral("   ");
    const Case cases[] = {
        {"lines 1 and 3, no country", "TCLI_ADR1 = 'L1', TCLI_ADR2 = NULL, TCLI_ADR3 = 'L3', TCLI_Pays = NULL",
         true, {"L1", "L3", "75001" + t + "Paris", " ", ""}, "Virement 30 jours net"},
        {"country without the commercial database", "TCLI_ADR1 = 'L1', TCLI_ADR2 = NULL, TCLI_ADR3 = 'L3', TCLI_Pays = 'FR'",
         false, {"L1", "L3", "75001" + t + "Paris", "FR", ""}, "Virement 30 jours net"},
        {"three lines and a country", "TCLI_ADR1 = 'L1', TCLI_ADR2 = 'L2', TCLI_ADR3 = 'L3', TCLI_Pays = 'FR'",
         true, {"L1", "L2", "L3", "75001" + t + "Paris", "France"}, "Virement 30 jours net"},
        {"nothing known", "TCLI_ADR1 = NULL, TCLI_ADR2 = NULL, TCLI_ADR3 = NULL, TCLI_CODP = NULL, TCLI_VILLE = NULL, "
                          "TCLI_Pays = NULL, TCLI_ModPaie = 'XX', TCLI_USER1 = NULL, TCLI_TVAIntra = NULL",
         true, {t, " ", " ", " ", ""}, " 30 jours net"},
    };
    auto& a = app::applidev();
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        com->Execute(QStringLiteral("UPDATE TCLI SET ") + QLatin1String(k.update) + QStringLiteral(" WHERE TCLI_CODE = 'C1'"));
        a.RS_Cli->Seek(QStringLiteral("="), {QStringLiteral("C1")});
        a.Rep_Com = k.commercial ? q.folder() : QString();
        FCOMPO* c = compose(&f, contexte(1, false));
        ASSERT_TRUE(c->documentPresent());
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(bookmark(c->Doc_Compo, QStringLiteral("ADR%1").arg(i + 1)), k.adr[i]) << i + 1;
        EXPECT_EQ(bookmark(c->Doc_Compo, QStringLiteral("SCOND")), k.scond);
        if (!k.commercial) {
            EXPECT_EQ(bookmark(c->Doc_Compo, QStringLiteral("NOMCAL")), QStringLiteral(" ")) << "no salesman without the database";
        }
        c->Doc_Compo.setSaved(true);
        c->Cmd_Close_Click();
        kxtest::processEvents();
        f.show();
    }
}

// The continuation header: written by the save once the text has grown past one page; a one-page
// text's is left alone.
TEST_F(CompoTest, ContinuationHeaderOnceTheTextGrowsPastOnePage)
{
    const QString path = q.folder() + QStringLiteral("00007_01.ABC");
    makeText(path);
    dossiers::FDEV& f = dossierWindow();
    FCOMPO* c = compose(&f, contexte(1, false));
    ASSERT_TRUE(c->documentPresent());
    EXPECT_EQ(c->Doc_Compo.pageCount(), 1);
    EXPECT_EQ(bookmark(c->Doc_Compo, QStringLiteral("NUMDEV_P2")), QString());
    c->Cmd_Update_Click();
    EXPECT_EQ(bookmark(c->Doc_Compo, QStringLiteral("NUMDEV_P2")), QString());
    auto sel = c->Obj_Word.Selection();
    sel.EndKey(word::wdStory);
    for (int i = 0; i < 80; ++i) {
        sel.TypeParagraph();
        sel.TypeText(QStringLiteral("Ligne ajoutée %1").arg(i));
    }
    ASSERT_GT(c->Doc_Compo.pageCount(), 1);
    c->Cmd_Update_Click();
    EXPECT_EQ(bookmark(c->Doc_Compo, QStringLiteral("NUMDEV_P2")), QStringLiteral("ABC00007-01"));
    EXPECT_EQ(bookmark(c->Doc_Compo, QStringLiteral("DATDEV_P2")), f.FDEV_DATE->text());
    c->Cmd_Close_Click();
    kxtest::processEvents();
    word::Application app = word::Application::create();
    word::Document saved = app.Documents().Open(path);
    EXPECT_EQ(bookmark(saved, QStringLiteral("NUMDEV_P2")), QStringLiteral("ABC00007-01"));
    saved.Close();
}

// The save writes the composition's own document even when another document is active, and
// nothing once that document is gone; Cancel on the closing question keeps the composition.
TEST_F(CompoTest, SaveWritesOnlyTheCompositionsOwnDocument)
{
    const QString path = q.folder() + QStringLiteral("00007_01.ABC");
    makeText(path, QStringLiteral("TEXTE DU DEVIS"));
    dossiers::FDEV& f = dossierWindow();
    FCOMPO* c = compose(&f, contexte(1, false));
    ASSERT_TRUE(c->documentPresent());
    // Another document of the user's, active in the word processor.
    word::Document other = c->Obj_Word.Documents().Add();
    c->Obj_Word.Selection().TypeText(QStringLiteral("AUTRE DOCUMENT"));
    ASSERT_TRUE(c->Obj_Word.ActiveDocument() == other);
    c->Cmd_Update_Click();
    {
        word::Application app = word::Application::create();
        word::Document saved = app.Documents().Open(path);
        const QString text = saved.Range().Text();
        EXPECT_TRUE(text.contains(QStringLiteral("TEXTE DU DEVIS")));
        EXPECT_FALSE(text.contains(QStringLiteral("AUTRE DOCUMENT")));
        EXPECT_EQ(bookmark(saved, QStringLiteral("NUMDEV")), QStringLiteral("ABC00007-01"));
        saved.Close();
    }
    other.Close();

    // Cancel keeps the composition with its document.
    c->Obj_Word.Selection().TypeText(QStringLiteral("ajout"));
    boxes.expectMsgBox(kSave, ui::vbCancel);
    c->Cmd_Close_Click();
    kxtest::processEvents();
    ASSERT_EQ(compo(), c);
    EXPECT_TRUE(c->documentPresent());

    // The user closes the document: said once, and nothing is written afterwards.
    const QByteArray before = kxtest::fileBytes(path);
    c->Doc_Compo.Close();
    boxes.expectMsgBox(QStringLiteral("Voulez-vous rouvrir le dernier texte enregistré ?"), ui::vbNo).containing();
    c->Surveille_Document();
    c->Surveille_Document();
    boxes.expectMsgBox(QStringLiteral("Le document composé n'est plus ouvert dans le traitement de texte : rien n'a été enregistré."));
    c->Cmd_Update_Click();
    EXPECT_EQ(kxtest::fileBytes(path), before);
    c->Cmd_Close_Click();
    kxtest::processEvents();
    EXPECT_EQ(compo(), nullptr);
    EXPECT_EQ(kxtest::fileBytes(path), before);
}

// Ending the program during a composition asks the composition's question first: Cancel keeps
// the program and the composition; Yes saves the text and lets the program end.
TEST_F(CompoTest, TheProgramEndsOnlyAfterTheCompositionsQuestion)
{
    const QString path = q.folder() + QStringLiteral("00007_01.ABC");
    makeText(path);
    dossiers::FDEV& f = dossierWindow();
    FCOMPO* c = compose(&f, contexte(1, false));
    ASSERT_TRUE(c->documentPresent());
    c->Obj_Word.Selection().TypeText(QStringLiteral("AVANT LA FIN"));
    boxes.expectMsgBox(kSave, ui::vbCancel);
    EXPECT_FALSE(app::compositionAllowsEnd());
    EXPECT_EQ(compo(), c);
    EXPECT_TRUE(c->documentPresent());
    boxes.expectMsgBox(kSave, ui::vbYes);
    EXPECT_TRUE(app::compositionAllowsEnd());
    EXPECT_FALSE(c->documentPresent());
    word::Application app = word::Application::create();
    word::Document saved = app.Documents().Open(path);
    EXPECT_TRUE(saved.Range().Text().contains(QStringLiteral("AVANT LA FIN")));
    saved.Close();
}

// The quote workbook goes only once the question about the text is answered: Cancel leaves it
// open (the text still detached from its model), No closes it with Excel.
TEST_F(CompoTest, TheWorkbookClosesOnlyAfterTheQuestionIsAnswered)
{
    const QString path = q.folder() + QStringLiteral("00007_01.ABC");
    makeText(path);
    dossiers::FDEV& f = dossierWindow();
    FCOMPO* c = compose(&f, contexte(1, false));
    ASSERT_TRUE(c->documentPresent());
    c->Gl_Excel = excel::Application::create();
    excel::Workbook book = c->Gl_Excel.Workbooks().Add();
    c->Nom_Classeur = book.Name();
    c->Obj_Word.Selection().TypeText(QStringLiteral("changement"));
    boxes.expectMsgBox(kSave, ui::vbCancel);
    c->Cmd_Close_Click();
    kxtest::processEvents();
    ASSERT_EQ(compo(), c);
    EXPECT_TRUE(book.isOpen()) << "Cancel keeps the workbook with its changes";
    EXPECT_FALSE(c->Gl_Excel.isNothing());
    boxes.expectMsgBox(kSave, ui::vbNo);
    c->Cmd_Close_Click();
    kxtest::processEvents();
    EXPECT_EQ(compo(), nullptr);
    EXPECT_FALSE(book.isOpen());
}

// A failure in the steps that bring the launching window back is reported once, and the window
// still closes with the task buttons restored: here the dossier window, asked to write the changed
// tariff mode, no longer shows the version composed and refuses.
TEST_F(CompoTest, AFailureWhileRestoringIsReportedOnceAndTheWindowCloses)
{
    makeText(q.folder() + QStringLiteral("00007_01.ABC"));
    dossiers::FDEV& f = dossierWindow();
    FCOMPO* c = compose(&f, contexte(1, false));
    ASSERT_TRUE(c->documentPresent());
    ASSERT_TRUE(go(QStringLiteral("XYZ"), 3));   // the window moved on to another dossier meanwhile
    c->BXO_PrixMO[1]->click();   // a changed mode must be written back
    c->Doc_Compo.setSaved(true);
    boxes.expectMsgBox(QStringLiteral("La version composée n'est plus celle de la fenêtre des devis")).containing();
    c->Cmd_Close_Click();
    kxtest::processEvents();
    EXPECT_EQ(compo(), nullptr);
    EXPECT_EQ(boxes.recorded().size(), 1u);
    EXPECT_TRUE(f.isVisible());
    EXPECT_FALSE(btnDossiers->isHidden());
    EXPECT_TRUE(btnCompo->isHidden());
    EXPECT_EQ(sql(QStringLiteral("SELECT TDEV_TARMO FROM TDEV WHERE TDEV_SOC = 'XYZ' AND TDEV_NUMDOSS = 3 AND TDEV_NSEQ = 0")).toString(),
              QStringLiteral("V"))
        << "the other version keeps its mode";
}

// Model mode, as "&Docu" launches it: the type's model itself is composed and saved as a template;
// no header is filled; the quote-type window's task button is the one exchanged.
TEST_F(CompoTest, ModelModeComposesTheTypesModel)
{
    auto* ftyp = new QWidget;
    ftyp->setObjectName(QStringLiteral("FTYP"));
    ui::load(ftyp);
    ftyp->show();
    composition::Contexte k;
    k.Dev_Fichier = QStringLiteral("STD.dot");
    k.Dev_Nouveau = false;
    k.Dev_TarMat = QStringLiteral("V");
    k.Dev_TarMO = QStringLiteral("V");
    FCOMPO* c = compose(ftyp, k);
    ASSERT_TRUE(c->documentPresent());
    EXPECT_TRUE(c->modeModele());
    EXPECT_TRUE(btnTypes->isHidden());
    EXPECT_FALSE(btnDossiers->isHidden());
    EXPECT_EQ(bookmark(c->Doc_Compo, QStringLiteral("RS")), QString());
    EXPECT_EQ(c->Nb_Colonnes, 8);
    c->Obj_Word.Selection().TypeText(QStringLiteral("X"));
    c->BXO_PrixMat[0]->click();
    boxes.expectMsgBox(kSave, ui::vbYes);
    c->Cmd_Close_Click();
    kxtest::processEvents();
    const QString model = q.folder() + QStringLiteral("STD.dot");
    EXPECT_TRUE(kxtest::isWord97(model));
    EXPECT_FALSE(btnTypes->isHidden());
    EXPECT_TRUE(btnCompo->isHidden());
    EXPECT_TRUE(ftyp->isVisible());
    // Still a model: a new text made from it works.
    word::Application app = word::Application::create();
    word::Document d = app.Documents().Add(model);
    EXPECT_TRUE(d.Bookmarks().Exists(QStringLiteral("CODART")));
    d.Close();
}

// The lock: a text composed by another live process is refused with its workstation named; a lock
// left by a process that has gone is taken over.
TEST_F(CompoTest, ALockedTextIsRefusedAndAStaleLockTakenOver)
{
    const QString path = q.folder() + QStringLiteral("00007_01.ABC");
    makeText(path);
    dossiers::FDEV& f = dossierWindow();
    QProcess other;
    other.start(QStringLiteral("sleep"), {QStringLiteral("60")});
    ASSERT_TRUE(other.waitForStarted());
    auto writeLock = [&](qint64 pid) {
        QFile l(composition::TextLock::lockPathFor(path));
        ASSERT_TRUE(l.open(QIODevice::WriteOnly | QIODevice::Truncate));
        l.write(QStringLiteral("workstation=%1\npid=%2\nstart=\nuser=x\n").arg(QSysInfo::machineHostName()).arg(pid).toUtf8());
    };
    writeLock(other.processId());
    boxes.expectMsgBox(QStringLiteral("Le texte ") + path + QStringLiteral(" est en cours de composition sur le poste ")
                       + QSysInfo::machineHostName() + QStringLiteral("."))
        .containing();
    FCOMPO* c = compose(&f, contexte(1, false));
    EXPECT_FALSE(c->Fl_Init);
    EXPECT_TRUE(c->Obj_Word.isNothing()) << "nothing opened";
    kxtest::processEvents();   // the first activation closes it
    EXPECT_EQ(compo(), nullptr);
    EXPECT_TRUE(f.isVisible());
    EXPECT_TRUE(QFile::exists(composition::TextLock::lockPathFor(path)));
    EXPECT_EQ(sql(QStringLiteral("SELECT TDEV_TARMAT FROM TDEV WHERE TDEV_SOC = 'ABC' AND TDEV_NUMDOSS = 7 AND TDEV_NSEQ = 1")).toString(),
              QStringLiteral("P"))
        << "a composition that never opened leaves the version's modes";

    other.kill();
    other.waitForFinished();
    FCOMPO* d = compose(&f, contexte(1, false));
    ASSERT_TRUE(d->documentPresent());
    EXPECT_EQ(composition::TextLock::read(composition::TextLock::lockPathFor(path)).pid, QCoreApplication::applicationPid());
    d->Doc_Compo.setSaved(true);
    d->Cmd_Close_Click();
    kxtest::processEvents();
    EXPECT_FALSE(QFile::exists(composition::TextLock::lockPathFor(path)));
}

// Another workstation's lock cannot be checked from here: the user is told its file and its age.
// "Non" opens nothing and leaves it; "Oui" takes it over and composes.
TEST_F(CompoTest, AnotherWorkstationsLockIsNamedAndTakenOverOnlyWhenConfirmed)
{
    const QString path = q.folder() + QStringLiteral("00007_01.ABC");
    makeText(path);
    dossiers::FDEV& f = dossierWindow();
    const QString lock = composition::TextLock::lockPathFor(path);
    {
        QFile l(lock);
        ASSERT_TRUE(l.open(QIODevice::WriteOnly | QIODevice::Truncate));
        l.write("workstation=POSTE-BUREAU-2\npid=4242\nstart=\nuser=autre\n");
        l.close();
        ASSERT_TRUE(l.open(QIODevice::ReadWrite));
        l.setFileTime(QDateTime::currentDateTime().addSecs(-2 * 3600), QFileDevice::FileModificationTime);
    }
    const QString question = QStringLiteral("Le texte ") + path + QStringLiteral(" est en cours de composition sur le poste POSTE-BUREAU-2.\r\n")
                             + QStringLiteral("Son verrou ") + lock + QStringLiteral(" a été posé il y a 2 h 00 min.\r\n")
                             + QStringLiteral("Si ce poste ne compose plus ce texte, voulez-vous le reprendre ici ?");
    boxes.expectMsgBox(question, ui::vbNo).withStyle(ui::vbYesNo | ui::vbExclamation | ui::vbDefaultButton2);
    FCOMPO* c = compose(&f, contexte(1, false));
    EXPECT_FALSE(c->Fl_Init);
    kxtest::processEvents();
    EXPECT_EQ(compo(), nullptr);
    EXPECT_EQ(composition::TextLock::read(lock).workstation, QStringLiteral("POSTE-BUREAU-2"));

    boxes.expectMsgBox(QStringLiteral("est en cours de composition sur le poste POSTE-BUREAU-2"), ui::vbYes).containing();
    FCOMPO* d = compose(&f, contexte(1, false));
    ASSERT_TRUE(d->documentPresent());
    EXPECT_EQ(composition::TextLock::read(lock).pid, QCoreApplication::applicationPid());
    d->Doc_Compo.setSaved(true);
    d->Cmd_Close_Click();
    kxtest::processEvents();
    EXPECT_FALSE(QFile::exists(lock));
}

// A model or a text that the office reads only as characters is named and nothing is opened: the
// quote text on disk stays as it was, or is not made.
TEST_F(CompoTest, AModelOrTextThatIsNoDocumentIsNamedAndNothingIsWritten)
{
    QByteArray noise(30 * 1024, '\0');
    for (int i = 0; i < noise.size(); ++i)
        noise[i] = char((i * 7919 + 13) % 251);
    auto write = [](const QString& file, const QByteArray& bytes) {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(bytes);
    };
    dossiers::FDEV& f = dossierWindow();

    // A new text on a model that is random bytes.
    write(q.folder() + QStringLiteral("STD.dot"), noise);
    boxes.expectMsgBox(QStringLiteral("Le modèle ") + q.folder() + QStringLiteral("STD.dot n'est pas un document Word lisible."));
    FCOMPO* c = compose(&f, contexte(1, true));
    EXPECT_FALSE(c->Fl_Init);
    kxtest::processEvents();
    EXPECT_EQ(compo(), nullptr);
    EXPECT_FALSE(QFile::exists(q.folder() + QStringLiteral("00007_01.ABC")));
    EXPECT_FALSE(QFile::exists(docsFolder() + QStringLiteral("00007_01.ABC")));

    // A kept text that is random bytes: named, left as it is.
    const QString text = q.folder() + QStringLiteral("00007_01.ABC");
    write(text, noise);
    boxes.expectMsgBox(QStringLiteral("Le texte ") + text + QStringLiteral(" n'est pas un document Word lisible."));
    FCOMPO* d = compose(&f, contexte(1, false));
    EXPECT_FALSE(d->Fl_Init);
    kxtest::processEvents();
    EXPECT_EQ(compo(), nullptr);
    EXPECT_EQ(kxtest::fileBytes(text), noise);
    EXPECT_FALSE(QFile::exists(composition::TextLock::lockPathFor(text)));
}

// A company code that cannot name a file never reaches one.
TEST_F(CompoTest, ACodeThatCannotNameAFileOpensNothing)
{
    dossiers::FDEV& f = dossierWindow();
    composition::Contexte k = contexte(1, true);
    k.Dev_Modele = q.folder() + QStringLiteral("../STD");
    boxes.expectMsgBox(QStringLiteral("ne peut pas servir de nom de fichier")).containing();
    FCOMPO* c = compose(&f, k);
    EXPECT_FALSE(c->Fl_Init);
    EXPECT_TRUE(c->Obj_Word.isNothing());
    kxtest::processEvents();
    EXPECT_EQ(compo(), nullptr);
}

// The office stops during a composition: one message, the last saved text reopened, nothing
// written to the lost document; the reopened text is set up as a fresh opening sets it up: its
// header filled again (this text was never saved since the model gave it an empty header), the
// column map read with the caret in the article table, so that F5 writes its line and the save
// stores the filled header. Kept last: it ends the test program's office.
TEST_F(CompoTest, ZTheOfficeKilledDuringAComposition)
{
    const QString path = q.folder() + QStringLiteral("00007_01.ABC");
    makeText(path, QStringLiteral("DERNIER TEXTE ENREGISTRE"));
    dossiers::FDEV& f = dossierWindow();
    FCOMPO* c = compose(&f, contexte(1, false));
    ASSERT_TRUE(c->documentPresent());
    c->Obj_Word.Selection().TypeText(QStringLiteral("PERDU"));
    const QByteArray before = kxtest::fileBytes(path);
    const qint64 killed = c->Obj_Word.processId();
    ::kill(static_cast<pid_t>(killed), SIGKILL);
    for (int i = 0; i < 600 && c->documentPresent(); ++i)
        QThread::msleep(50);
    ASSERT_FALSE(c->documentPresent());
    boxes.expectMsgBox(QStringLiteral("Voulez-vous rouvrir le dernier texte enregistré ?"), ui::vbYes).containing();
    c->Surveille_Document();
    ASSERT_TRUE(c->documentPresent());
    EXPECT_NE(c->Obj_Word.processId(), killed);
    EXPECT_TRUE(c->Doc_Compo.Range().Text().contains(QStringLiteral("DERNIER TEXTE ENREGISTRE")));
    EXPECT_FALSE(c->Doc_Compo.Range().Text().contains(QStringLiteral("PERDU")));
    EXPECT_EQ(kxtest::fileBytes(path), before);

    // Set up again: header, column map, caret.
    EXPECT_EQ(bookmark(c->Doc_Compo, QStringLiteral("NUMDEV")), QStringLiteral("ABC00007-01"));
    EXPECT_EQ(bookmark(c->Doc_Compo, QStringLiteral("CODCLI")), QStringLiteral("C1 "));
    EXPECT_EQ(c->Nb_Colonnes, 8);
    EXPECT_EQ(c->col(QStringLiteral("MTNET")), 8);
    EXPECT_EQ(c->Nom_Document, QStringLiteral("00007_01.ABC"));
    EXPECT_TRUE(c->Obj_Word.Selection().Information(word::wdWithInTable).toBool());

    // F5 writes its line into the article table (a refusal would be a box nobody expects).
    c->Cmd_Annule_Click();
    c->CTX_CODART->setText(QStringLiteral("TRF1"));
    c->CTX_TPRO_LIB->setText(QStringLiteral("Tube acier"));
    c->CTX_QTE->setText(QStringLiteral("3"));
    c->CTX_UNITE->setText(QStringLiteral("M"));
    c->CTX_TPRO_PU->setText(QStringLiteral("12,50"));
    c->CTX_TYPE->setText(QStringLiteral("N"));
    c->Cmd_Bas->click();
    bool ecrite = false;
    word::Tables tables = c->Doc_Compo.Tables();
    for (int i = 1; i <= tables.Count() && !ecrite; ++i)
        for (const QStringList& rangee : tables.Item(i).texts())
            ecrite = ecrite || (!rangee.isEmpty() && rangee[0] == QStringLiteral("TRF1") && rangee.value(1) == QStringLiteral("Tube acier"));
    EXPECT_TRUE(ecrite);
    EXPECT_EQ(c->CTX_CODART->text(), QString()) << "the entry line is emptied once the line is written";

    // The save stores the header filled again.
    c->Cmd_Update_Click();
    c->Doc_Compo.setSaved(true);
    c->Cmd_Close_Click();
    kxtest::processEvents();
    EXPECT_EQ(compo(), nullptr);
    word::Application app = word::Application::create();
    word::Document saved = app.Documents().Open(path);
    EXPECT_EQ(bookmark(saved, QStringLiteral("NUMDEV")), QStringLiteral("ABC00007-01"));
    EXPECT_TRUE(saved.Range().Text().contains(QStringLiteral("Tube acier")));
    saved.Close();
}

namespace {

// A key pressed in the office's text window, as the user types it there.
void pressInTextWindow(sal_Int16 key)
{
    using namespace office;
    auto p = Process::running(App::Writer);
    ASSERT_TRUE(p);
    Reference<css::frame::XFramesSupplier> desktop(p->impl().desktop, UNO_QUERY_THROW);
    Reference<css::container::XIndexAccess> frames(desktop->getFrames(), UNO_QUERY_THROW);
    Reference<css::frame::XFrame> text;
    for (sal_Int32 i = 0; i < frames->getCount() && !text.is(); ++i) {
        Reference<css::frame::XFrame> f(frames->getByIndex(i), UNO_QUERY);
        if (f.is() && f->getController().is() && f->getController()->getModel().is())
            text = f;
    }
    ASSERT_TRUE(text.is());
    text->activate();
    text->getComponentWindow()->setFocus();
    Reference<css::awt::XToolkitRobot> robot(css::awt::Toolkit::create(p->impl().remote), UNO_QUERY_THROW);
    css::awt::KeyEvent e;
    e.Source = text->getComponentWindow();
    e.KeyCode = key;
    robot->keyPress(e);
    robot->keyRelease(e);
}

}  // namespace

TEST_F(CompoTest, TheCompositionsKeysActFromTheCompositionAndFromTheTextWindow)
{
    const QString path = q.folder() + QStringLiteral("00007_01.ABC");
    makeText(path, QStringLiteral("TEXTE CLAVIER"));
    dossiers::FDEV& f = dossierWindow();
    boxes.expectMsgBox(QStringLiteral("Voulez-vous conserver le texte existant ?"), ui::vbYes);
    f.Cmd_DevEditer_Click();
    FCOMPO* c = compo();
    ASSERT_NE(c, nullptr);
    c->Form_Activate();
    ASSERT_TRUE(c->documentPresent());
    QList<QMenu*> menus;
    c->montreMenu = [&](QMenu* m) { menus << m; };
    const auto shown = [&](int n) {
        QElapsedTimer clock;
        clock.start();
        while (menus.size() < n && clock.elapsed() < 120000) {
            QCoreApplication::processEvents();
            QThread::msleep(20);
        }
        return menus.size() >= n;
    };

    // In the composition: F7 opens the tables' menu.
    QKeyEvent f7(QEvent::KeyPress, Qt::Key_F7, Qt::NoModifier);
    QApplication::sendEvent(c->CTX_QTE, &f7);
    ASSERT_TRUE(shown(1));
    EXPECT_EQ(menus.last(), c->M_TABLEAUX);

    // In the text window, the keyboard left there: F8 opens "Recalculs", F7 the tables' menu.
    pressInTextWindow(css::awt::Key::F8);
    ASSERT_TRUE(shown(2));
    EXPECT_EQ(menus.last(), c->M_RECALC);
    pressInTextWindow(css::awt::Key::F7);
    ASSERT_TRUE(shown(3));
    EXPECT_EQ(menus.last(), c->M_TABLEAUX);
    EXPECT_TRUE(c->Doc_Compo.Range().Text().contains(QStringLiteral("TEXTE CLAVIER")));
}

// The office stops and the window is closed before the loss was noticed: whether the text held
// changes can no more be read, so the closing asks its question (No closes, nothing written over
// the saved text); the office's end and its restart are in the program's log, and so is the state
// that could not be read.
TEST_F(CompoTest, ZTheOfficeKilledBeforeTheClosingAsksTheQuestion)
{
    kxtest::LogFile log;
    ASSERT_TRUE(log.started());
    const QString path = q.folder() + QStringLiteral("00007_01.ABC");
    makeText(path, QStringLiteral("DERNIER TEXTE ENREGISTRE"));
    dossiers::FDEV& f = dossierWindow();
    FCOMPO* c = compose(&f, contexte(1, false));
    ASSERT_TRUE(c->documentPresent());
    c->Obj_Word.Selection().TypeText(QStringLiteral("PERDU"));
    const QByteArray before = kxtest::fileBytes(path);
    const qint64 killed = c->Obj_Word.processId();
    ::kill(static_cast<pid_t>(killed), SIGKILL);
    // No event is handled meanwhile: the window's watch does not get to notice the loss first.
    for (int i = 0; i < 600 && c->documentPresent(); ++i)
        QThread::msleep(50);
    ASSERT_FALSE(c->documentPresent());

    boxes.expectMsgBox(kSave, ui::vbNo);
    c->Cmd_Close_Click();
    kxtest::processEvents();
    EXPECT_EQ(compo(), nullptr);
    EXPECT_EQ(boxes.recorded().size(), 1u);
    EXPECT_EQ(kxtest::fileBytes(path), before);

    const auto logged = [&](const QString& category, const QString& text) {
        for (int i = 0; i < 1200; ++i) {
            for (const QString& l : log.lines(category))
                if (l.contains(text))
                    return true;
            QThread::msleep(50);
        }
        return false;
    };
    EXPECT_TRUE(logged(QStringLiteral("korvanex.besteffort"), QStringLiteral("read whether the text holds changes")));
    EXPECT_TRUE(logged(QStringLiteral("korvanex.office"), QStringLiteral("office %1 stopped by itself").arg(killed)));
    EXPECT_TRUE(logged(QStringLiteral("korvanex.office"), QStringLiteral("office started again")));
}
