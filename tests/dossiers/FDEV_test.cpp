// The dossier window on a small suite: a quote database with two companies, quote types, a few
// dossiers and versions, and a commercial database with customers, contacts and salesmen.
#include "dossiers/FDEV.h"
#include "platform/ui/screen.h"
#include "app/composition_entry.h"
#include "fdev_fixture.h"

#include "dossiers/context.h"
#include "fixture.h"
#include "gword/G_WORD.h"
#include "platform/ui/app.h"
#include "platform/ui/windows.h"
#include "services/G_SERV.h"
#include "services/grids/F_CALENDAR.h"
#include "services/grids/data_routines.h"
#include "app/APPLIDEV.h"
#include "startup/documents.h"
#include "support/qt_app.h"
#include "support/scripted_dialogs.h"

#include <QApplication>
#include <QDate>
#include <QKeyEvent>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <optional>

using namespace dossiers;

using kxtest::FdevTest;
using kxtest::kSaisie;
using kxtest::when;


TEST_F(FdevTest, ListOrderColumnsAndVersionFrame)
{
    FDEV& f = open();
    EXPECT_TRUE(f.windowTitle().startsWith(QStringLiteral("KORVANEX: Gestion des devis") + QString(20, QLatin1Char(' ')) + QStringLiteral("DONNEES")));
    f.DBG_ListeDOSS->fetchAll();
    ASSERT_EQ(f.DBG_ListeDOSS->MaxRows(), 3);
    // By company, newest dossier first; the latest version's date and the customer's name.
    EXPECT_EQ(cell(1, 1), QStringLiteral("ABC"));
    EXPECT_EQ(cell(2, 1), QStringLiteral("8"));
    EXPECT_EQ(cell(11, 1), QString());
    EXPECT_EQ(cell(14, 1), QStringLiteral("Transports Belges"));
    EXPECT_EQ(cell(2, 2), QStringLiteral("7"));
    EXPECT_EQ(cell(11, 2), QStringLiteral("02/04/24"));
    EXPECT_EQ(cell(14, 2), QStringLiteral("Garage Dupont"));
    EXPECT_EQ(cell(4, 2), QStringLiteral("A"));  // the customer's discount category
    EXPECT_EQ(cell(11, 3), QStringLiteral("03/05/24"));  // the last dossier in the versions' key order
    EXPECT_EQ(f.DBG_ListeDOSS->ColHeaderText(8), QStringLiteral("Délai"));
    EXPECT_TRUE(f.DBG_ListeDOSS->ColHidden(9));

    // The first dossier has no version: the version fields are locked.
    EXPECT_FALSE(f.CTL_NBRDEV->isVisible());
    EXPECT_FALSE(f.Cmd_DevEditer->isEnabled());
    EXPECT_TRUE(f.Cmd_DevADD->isEnabled());
    // Dossier 7 shows its last version, its customer, contact and the quote context's discount.
    ASSERT_TRUE(go(QStringLiteral("ABC"), 7));
    EXPECT_EQ(f.CTX_NBRDEV->text(), QStringLiteral("1"));
    EXPECT_EQ(f.FDEV_NSEQ->text(), QStringLiteral("1"));
    EXPECT_EQ(f.CTX_TARMAT->text(), QStringLiteral("V2"));
    EXPECT_EQ(f.FCLI_RS->text(), QStringLiteral("Garage Dupont"));
    EXPECT_EQ(f.FCLI_TEL1->text(), QStringLiteral("0102030405"));
    EXPECT_TRUE(f.CTL_Valide->isVisibleTo(&f));
    EXPECT_EQ(f.contexte().Dev_RemCli, 5.0);
    EXPECT_EQ(f.contexte().Dev_CategCli, QStringLiteral("A"));
    EXPECT_EQ(f.contexte().Dev_NomCal, QStringLiteral("Jean Dubois"));
    EXPECT_TRUE(f.Cmd_DevEditer->isEnabled());
    for (QWidget* c : {static_cast<QWidget*>(f.CMD_StatPDR), static_cast<QWidget*>(f.Cmd_Relances), static_cast<QWidget*>(f.Cmd_DOSSDupli), static_cast<QWidget*>(f.CMD_Affaire), static_cast<QWidget*>(f.Cmd_Images),
                       static_cast<QWidget*>(f.Cmd_NouvCli), static_cast<QWidget*>(f.CMD_Mail), static_cast<QWidget*>(f.CMD_Mails)})
        EXPECT_TRUE(c->isEnabled()) << c->objectName().toStdString();

    // A customer without discount rate hands over rate 0 and no category.
    ASSERT_TRUE(go(QStringLiteral("ABC"), 8));
    EXPECT_EQ(f.contexte().Dev_RemCli, 0.0);
    EXPECT_EQ(f.contexte().Dev_CategCli, QString());

    // Browsing.
    f.CMD_SOCSUIV_Click();
    EXPECT_EQ(f.DBD_DOS->Recordset()->value(QStringLiteral("TDOS_SOC")).toString(), QStringLiteral("XYZ"));
    f.CMD_SOCSUIV_Click();
    EXPECT_EQ(dossierNumber(), QStringLiteral("8"));  // from the last company back to the top
    f.CMD_DernDevis_Click();
    EXPECT_EQ(f.DBD_DOS->Recordset()->value(QStringLiteral("TDOS_SOC")).toString(), QStringLiteral("ABC"));
    EXPECT_EQ(dossierNumber(), QStringLiteral("7"));
}

TEST_F(FdevTest, SalesmanRestrictionAndCaption)
{
    app::applidev().Gl_Cal = QStringLiteral("JD");
    FDEV& f = open();
    EXPECT_TRUE(f.windowTitle().endsWith(QStringLiteral(" (JD)")));
    f.DBG_ListeDOSS->fetchAll();
    EXPECT_EQ(f.DBG_ListeDOSS->MaxRows(), 1);
    EXPECT_EQ(dossierNumber(), QStringLiteral("7"));
    EXPECT_FALSE(f.FDOS_CAL->isEnabled());
    EXPECT_TRUE(f.SQL_ListeDoss.contains(QStringLiteral("'JD'")));
}

TEST_F(FdevTest, UnsavedInputIsRefused)
{
    FDEV& f = open();
    f.FDOS_CM->setText(QStringLiteral("REF-1"));
    f.FDOS_CM->setDataChanged(true);
    boxes.expectMsgBox(kSaisie);
    EXPECT_FALSE(go(QStringLiteral("ABC"), 7));
    EXPECT_EQ(dossierNumber(), QStringLiteral("8"));
    boxes.expectMsgBox(kSaisie);
    f.Cmd_DOSSADD_Click();
    boxes.expectMsgBox(kSaisie);
    f.Cmd_DevADD_Click();
    boxes.expectMsgBox(kSaisie);
    f.Cmd_Quitter_Click();
    EXPECT_TRUE(f.isVisible());
    boxes.expectMsgBox(kSaisie);
    f.Cmd_ToolBar_Click(0);  // the list's tools wait too
    EXPECT_EQ(f.FDOS_CM->text(), QStringLiteral("REF-1"));
    // Saved, the move goes through (dossier 8 has no version to save with it).
    boxes.expectMsgBox(QStringLiteral("Aucun devis créé pour ce dossier ..."));
    f.Cmd_DOSSUpdate_Click();
    EXPECT_EQ(sql(QStringLiteral("select TDOS_CM from TDOS where TDOS_NUMDOSS = 8")).toString(), QStringLiteral("REF-1"));
    EXPECT_TRUE(go(QStringLiteral("ABC"), 7));
}

TEST_F(FdevTest, CreateSaveCancelWithTheCounter)
{
    FDEV& f = open();
    f.Cmd_DOSSADD_Click();
    EXPECT_TRUE(f.DBC_SOC->isEnabled());
    EXPECT_TRUE(f.FRM_DevVide->isVisibleTo(&f));
    // Incomplete: refused.
    boxes.expectMsgBox(QStringLiteral("Données incomplètes, enregistrement impossible"));
    f.Cmd_DOSSUpdate_Click();
    f.DBC_SOC->setCurrentIndex(f.DBC_SOC->findText(QStringLiteral("Société ABC")));
    f.DBC_SOC->setDataChanged(true);
    f.DBC_TYP->setCurrentIndex(f.DBC_TYP->findText(QStringLiteral("Standard")));
    f.DBC_TYP->setDataChanged(true);
    f.CTX_DOS_CodCli->setText(QStringLiteral("   "));
    f.CTX_DOS_CodCli->setDataChanged(true);
    boxes.expectMsgBox(QStringLiteral("Données incomplètes, enregistrement impossible"));
    f.Cmd_DOSSUpdate_Click();
    f.CTX_DOS_CodCli->setText(QStringLiteral("C1"));
    f.FDOS_RESUME->setText(QStringLiteral("Révision d'O'Hara"));
    f.FDOS_RESUME->setDataChanged(true);
    f.Cmd_DOSSUpdate_Click();
    EXPECT_EQ(boxes.recorded().size(), 2u);
    EXPECT_FALSE(f.Fl_NouvDossier);
    EXPECT_EQ(dossierNumber(), QStringLiteral("9"));
    EXPECT_EQ(sql(QStringLiteral("select TSOC_NSEQ from TSOC where TSOC_CODE = 'ABC'")).toInt(), 9);
    EXPECT_EQ(sql(QStringLiteral("select TDOS_RESUME from TDOS where TDOS_SOC = 'ABC' and TDOS_NUMDOSS = 9")).toString(),
              QStringLiteral("Révision d'O'Hara"));
    EXPECT_TRUE(f.Frm_dev->isVisibleTo(&f));

    // Cancel of a new dossier writes nothing and keeps the counter.
    f.Cmd_DOSSADD_Click();
    f.CTX_DOS_CodCli->setText(QStringLiteral("C2"));
    f.CTX_DOS_CodCli->setDataChanged(true);
    f.Cmd_DOSSAnnul_Click();
    EXPECT_FALSE(f.Fl_NouvDossier);
    EXPECT_EQ(sql(QStringLiteral("select count(*) from TDOS")).toInt(), 4);
    EXPECT_EQ(sql(QStringLiteral("select TSOC_NSEQ from TSOC where TSOC_CODE = 'ABC'")).toInt(), 9);
}

// Texts lying under the number of a dossier or version being created were made by no dossier of
// that number (a duplication stopped before its commit): they are set aside, so that "Editer"
// never offers them to the new dossier.
TEST_F(FdevTest, TextsLeftUnderANewNumberAreSetAsideAtItsCreation)
{
    q.touch(q.folder() + QStringLiteral("00009_00.ABC"));
    q.touch(startup::Rep_GestDoc() + QStringLiteral("/00009_01.ABC"));
    q.touch(startup::Rep_GestDoc() + QStringLiteral("/00007_02.ABC"));
    FDEV& f = open();
    f.Cmd_DOSSADD_Click();
    f.DBC_SOC->setCurrentIndex(f.DBC_SOC->findText(QStringLiteral("Société ABC")));
    f.DBC_SOC->setDataChanged(true);
    f.DBC_TYP->setCurrentIndex(f.DBC_TYP->findText(QStringLiteral("Standard")));
    f.DBC_TYP->setDataChanged(true);
    f.CTX_DOS_CodCli->setText(QStringLiteral("C2"));
    f.CTX_DOS_CodCli->setDataChanged(true);
    f.Cmd_DOSSUpdate_Click();
    ASSERT_EQ(dossierNumber(), QStringLiteral("9"));
    EXPECT_FALSE(QFileInfo::exists(q.folder() + QStringLiteral("00009_00.ABC")));
    EXPECT_FALSE(QFileInfo::exists(startup::Rep_GestDoc() + QStringLiteral("/00009_01.ABC")));
    EXPECT_TRUE(QFileInfo::exists(q.folder() + QStringLiteral("00009_00.ABC.orphelin")));
    EXPECT_TRUE(QFileInfo::exists(startup::Rep_GestDoc() + QStringLiteral("/00009_01.ABC.orphelin")));

    // A new version of dossier 7 takes number 2: the text under that name goes aside too.
    ASSERT_TRUE(go(QStringLiteral("ABC"), 7));
    f.Cmd_DevADD_Click();
    ASSERT_EQ(f.FDEV_NSEQ->text(), QStringLiteral("2"));
    f.Cmd_DevUpdate_Click();
    EXPECT_EQ(sql(QStringLiteral("select count(*) from TDEV where TDEV_NUMDOSS = 7 and TDEV_NSEQ = 2")).toInt(), 1);
    EXPECT_FALSE(QFileInfo::exists(startup::Rep_GestDoc() + QStringLiteral("/00007_02.ABC")));
    EXPECT_TRUE(QFileInfo::exists(startup::Rep_GestDoc() + QStringLiteral("/00007_02.ABC.orphelin")));
    EXPECT_TRUE(boxes.recorded().empty());
}

TEST_F(FdevTest, ACounterAtTheEndOfItsRoomRefusesAndKeepsTheInput)
{
    q.base->Execute(QStringLiteral("UPDATE TSOC SET TSOC_NSEQ = 99999 WHERE TSOC_CODE = 'XYZ'"));
    FDEV& f = open();
    f.Cmd_DOSSADD_Click();
    f.DBC_SOC->setCurrentIndex(f.DBC_SOC->findText(QStringLiteral("Société XYZ")));
    f.DBC_SOC->setDataChanged(true);
    f.DBC_TYP->setCurrentIndex(f.DBC_TYP->findText(QStringLiteral("Standard")));
    f.DBC_TYP->setDataChanged(true);
    f.CTX_DOS_CodCli->setText(QStringLiteral("C1"));
    f.CTX_DOS_CodCli->setDataChanged(true);
    // A refusal of the numbering: its own words, without the procedure's name.
    boxes.expectMsgBox(QStringLiteral("Le compteur de dossiers de la société XYZ est arrivé à ")).containing();
    f.Cmd_DOSSUpdate_Click();
    EXPECT_FALSE(boxes.recorded().back().text.startsWith(QStringLiteral("Proc")));
    EXPECT_TRUE(f.Fl_NouvDossier);
    EXPECT_EQ(f.DBD_DOS->Recordset()->EditMode(), db::dbEditAdd);
    EXPECT_EQ(sql(QStringLiteral("select count(*) from TDOS")).toInt(), 3);
    EXPECT_EQ(sql(QStringLiteral("select TSOC_NSEQ from TSOC where TSOC_CODE = 'XYZ'")).toInt(), 99999);
    f.Cmd_DOSSAnnul_Click();
}

TEST_F(FdevTest, DeleteWithTextsAllOrNothing)
{
    q.touch(q.folder() + QStringLiteral("00007_00.ABC"));
    q.touch(startup::Rep_GestDoc() + QStringLiteral("/00007_01.ABC"));
    FDEV& f = open();
    ASSERT_TRUE(go(QStringLiteral("ABC"), 7));
    // One text held read-only: nothing is deleted.
    QFile::setPermissions(startup::Rep_GestDoc() + QStringLiteral("/00007_01.ABC"), QFile::ReadOwner);
    boxes.expectMsgBox(QStringLiteral("Confirmer la suppression du dossier"), ui::vbYes);
    boxes.expectMsgBox(QStringLiteral("Les textes des devis de ce dossier vont être supprimés"), ui::vbYes);
    boxes.expectMsgBox(QStringLiteral("Rien n'a été supprimé.")).containing();
    f.Cmd_DOSSDelete_Click();
    EXPECT_EQ(sql(QStringLiteral("select count(*) from TDOS where TDOS_NUMDOSS = 7")).toInt(), 1);
    EXPECT_EQ(sql(QStringLiteral("select count(*) from TDEV where TDEV_NUMDOSS = 7")).toInt(), 2);
    EXPECT_TRUE(QFileInfo::exists(q.folder() + QStringLiteral("00007_00.ABC")));
    // No to the texts: the dossier stays.
    QFile::setPermissions(startup::Rep_GestDoc() + QStringLiteral("/00007_01.ABC"), QFile::ReadOwner | QFile::WriteOwner);
    boxes.expectMsgBox(QStringLiteral("Confirmer la suppression du dossier"), ui::vbYes);
    boxes.expectMsgBox(QStringLiteral("Les textes des devis de ce dossier vont être supprimés"), ui::vbNo);
    f.Cmd_DOSSDelete_Click();
    EXPECT_EQ(sql(QStringLiteral("select count(*) from TDOS where TDOS_NUMDOSS = 7")).toInt(), 1);
    // Yes: the dossier, its versions and both texts go.
    boxes.expectMsgBox(QStringLiteral("Confirmer la suppression du dossier"), ui::vbYes);
    boxes.expectMsgBox(QStringLiteral("Les textes des devis de ce dossier vont être supprimés"), ui::vbYes);
    f.Cmd_DOSSDelete_Click();
    EXPECT_EQ(sql(QStringLiteral("select count(*) from TDOS where TDOS_NUMDOSS = 7")).toInt(), 0);
    EXPECT_EQ(sql(QStringLiteral("select count(*) from TDEV where TDEV_NUMDOSS = 7")).toInt(), 0);
    EXPECT_FALSE(QFileInfo::exists(q.folder() + QStringLiteral("00007_00.ABC")));
    EXPECT_FALSE(QFileInfo::exists(startup::Rep_GestDoc() + QStringLiteral("/00007_01.ABC")));
    EXPECT_EQ(f.DBD_DOS->Recordset()->RecordCount(), 2);
}

TEST_F(FdevTest, VersionsNumberedWithModesVatAndReminder)
{
    FDEV& f = open();
    // Version 2 of dossier 7: modes of version 1 (an empty labour mode taken over), its reminder.
    ASSERT_TRUE(go(QStringLiteral("ABC"), 7));
    f.Cmd_DevADD_Click();
    EXPECT_EQ(f.FDEV_NSEQ->text(), QStringLiteral("2"));
    EXPECT_EQ(f.contexte().Dev_TarMat, QStringLiteral("P"));
    EXPECT_EQ(f.contexte().Dev_TarMO, QString());
    EXPECT_EQ(f.FDEV_DATREL->text(), QStringLiteral("30/06/2024"));
    EXPECT_EQ(f.CTX_TXTVA->text(), QStringLiteral("20"));
    // Cancelled: the reminder stays on version 1.
    f.Cmd_DevAnnul_Click();
    EXPECT_FALSE(sql(QStringLiteral("select TDEV_DATREL from TDEV where TDEV_NUMDOSS = 7 and TDEV_NSEQ = 1")).isNull());
    EXPECT_EQ(sql(QStringLiteral("select count(*) from TDEV where TDEV_NUMDOSS = 7")).toInt(), 2);
    // Created and saved: the reminder moves.
    f.Cmd_DevADD_Click();
    f.FDEV_DATE->setText(QStringLiteral("10/06/2024"));
    f.FDEV_DATE->setDataChanged(true);
    f.Cmd_DevUpdate_Click();
    EXPECT_EQ(sql(QStringLiteral("select count(*) from TDEV where TDEV_NUMDOSS = 7")).toInt(), 3);
    EXPECT_TRUE(sql(QStringLiteral("select TDEV_DATREL from TDEV where TDEV_NUMDOSS = 7 and TDEV_NSEQ = 1")).isNull());
    EXPECT_FALSE(sql(QStringLiteral("select TDEV_DATREL from TDEV where TDEV_NUMDOSS = 7 and TDEV_NSEQ = 2")).isNull());
    EXPECT_EQ(sql(QStringLiteral("select TDEV_TARMAT from TDEV where TDEV_NUMDOSS = 7 and TDEV_NSEQ = 2")).toString(), QStringLiteral("P"));
    EXPECT_EQ(sql(QStringLiteral("select TDEV_TEMPS from TDEV where TDEV_NUMDOSS = 7 and TDEV_NSEQ = 2")).toDouble(), 0.0);
    EXPECT_EQ(f.CTX_NBRDEV->text(), QStringLiteral("2"));

    // First version of dossier 8 (a Belgian customer): modes of the type (P, and the default
    // labour mode), VAT rate 0.
    ASSERT_TRUE(go(QStringLiteral("ABC"), 8));
    EXPECT_FALSE(f.Cmd_DevEditer->isEnabled());
    f.Cmd_DevADD_Click();
    EXPECT_EQ(f.FDEV_NSEQ->text(), QStringLiteral("0"));
    EXPECT_EQ(f.contexte().Dev_TarMat, QStringLiteral("P"));
    EXPECT_EQ(f.contexte().Dev_TarMO, QStringLiteral("V"));
    EXPECT_EQ(f.CTX_TARMAT->text(), QStringLiteral("V2"));
    EXPECT_EQ(f.CTX_TXTVA->text(), QStringLiteral("0"));
    EXPECT_EQ(f.FDEV_DATREL->text(), QString());
    f.Cmd_DevUpdate_Click();
    EXPECT_EQ(sql(QStringLiteral("select count(*) from TDEV where TDEV_NUMDOSS = 8 and TDEV_NSEQ = 0")).toInt(), 1);
    EXPECT_EQ(sql(QStringLiteral("select TDEV_TXTVA from TDEV where TDEV_NUMDOSS = 8")).toDouble(), 0.0);
}

TEST_F(FdevTest, Version100IsRefused)
{
    addVersion(QStringLiteral("XYZ"), 3, 99, when(2024, 7, 1), QVariant(), QStringLiteral("R"), QStringLiteral("R"));
    FDEV& f = open();
    ASSERT_TRUE(go(QStringLiteral("XYZ"), 3));
    boxes.expectMsgBox(QStringLiteral("Ce dossier a déjà sa version 99 : créez un nouveau dossier pour un nouveau devis."));
    f.Cmd_DevADD_Click();
    EXPECT_NE(f.DBD_DEV->Recordset()->EditMode(), db::dbEditAdd);
}

TEST_F(FdevTest, CustomerCodeTypedAndPicked)
{
    FDEV& f = open();
    ASSERT_TRUE(go(QStringLiteral("ABC"), 8));
    // Leaving the code unchanged checks nothing.
    f.CTX_DOS_CodCli_LostFocus();
    EXPECT_FALSE(f.FRM_ListeCli->isVisibleTo(&f));
    // Exact code of a customer not validated.
    f.CTX_DOS_CodCli->setText(QStringLiteral("C3"));
    f.CTX_DOS_CodCli->setDataChanged(true);
    boxes.expectMsgBox(QStringLiteral("Ce client n'est pas validé"));
    f.CTX_DOS_CodCli_LostFocus();
    EXPECT_EQ(f.FCLI_RS->text(), QStringLiteral("Prospect Martin"));
    EXPECT_FALSE(f.FRM_ListeCli->isVisibleTo(&f));
    // Another letter case opens the pick list on that customer.
    f.CTX_DOS_CodCli->setText(QStringLiteral("c1"));
    f.CTX_DOS_CodCli->setDataChanged(true);
    f.CTX_DOS_CodCli_LostFocus();
    EXPECT_TRUE(f.FRM_ListeCli->isVisibleTo(&f));
    EXPECT_EQ(f.DBD_CLILST->Recordset()->value(QStringLiteral("TCLI_CODE")).toString(), QStringLiteral("C1"));
    // Type-ahead, then the pick.
    int key = 'C';
    f.DBG_ListeCli_KeyDown(&key);
    key = 98;  // keypad 2
    f.DBG_ListeCli_KeyDown(&key);
    EXPECT_EQ(f.CTX_Buffer->text(), QStringLiteral("C2"));
    EXPECT_EQ(f.DBD_CLILST->Recordset()->value(QStringLiteral("TCLI_CODE")).toString(), QStringLiteral("C2"));
    f.DBG_ListeCli_DblClick();
    EXPECT_EQ(f.CTX_DOS_CodCli->text(), QStringLiteral("C2"));
    EXPECT_EQ(f.FCLI_RS->text(), QStringLiteral("Transports Belges"));
    EXPECT_FALSE(f.FRM_ListeCli->isVisibleTo(&f));
    boxes.expectMsgBox(QStringLiteral("Aucun devis créé pour ce dossier ..."));
    f.Cmd_DOSSUpdate_Click();
    EXPECT_EQ(sql(QStringLiteral("select TDOS_CLIENT from TDOS where TDOS_NUMDOSS = 8")).toString(), QStringLiteral("C2"));
}

TEST_F(FdevTest, ContactsAndSalesman)
{
    FDEV& f = open();
    ASSERT_TRUE(go(QStringLiteral("ABC"), 7));
    ASSERT_EQ(f.DBC_Contact->ListCount(), 1);
    f.FCLI_Contact->setText(QString());
    f.FCLI_TEL1->clear();
    f.DBC_Contact->setCurrentIndex(0);
    f.DBC_Contact_Click();
    EXPECT_EQ(f.FCLI_Contact->text(), QStringLiteral("M. O Brien"));
    EXPECT_EQ(f.FCLI_TEL1->text(), QStringLiteral("0102030405"));
    f.Cmd_DOSSAnnul_Click();

    f.FDOS_CAL->setText(QStringLiteral("XX"));
    EXPECT_EQ(f.contexte().Dev_NomCal, QString());
    boxes.expectMsgBox(QStringLiteral("Commercial inconnu"));
    EXPECT_FALSE(f.FDOS_CAL_LostFocus());
    EXPECT_EQ(f.FDOS_CAL->text(), QString());
    f.FDOS_CAL->setText(QStringLiteral("PM"));
    EXPECT_TRUE(f.FDOS_CAL_LostFocus());
    EXPECT_EQ(f.contexte().Dev_NomCal, QStringLiteral("Paul Martin"));
    f.Cmd_DOSSAnnul_Click();
}

TEST_F(FdevTest, FreeFieldsByType)
{
    FDEV& f = open();
    EXPECT_EQ(f.CTL_USER[0]->text(), QStringLiteral("Délai"));
    EXPECT_FALSE(f.CTX_USER[1]->isVisibleTo(&f));
    EXPECT_TRUE(f.Cmd_Infos->isEnabled());
    QString sep = QString(services::decimalSeparator());
    f.CTX_USER[2]->setText(QStringLiteral("1234") + sep + QStringLiteral("5"));
    f.CTX_USER[2]->setDataChanged(true);
    EXPECT_TRUE(f.CTX_USER_LostFocus(2));
    EXPECT_EQ(f.CTX_USER[2]->text(), QStringLiteral("1 234") + sep + QStringLiteral("50"));
    EXPECT_TRUE(f.CTX_USER_LostFocus(2));  // left again: the same value
    EXPECT_EQ(f.CTX_USER[2]->text(), QStringLiteral("1 234") + sep + QStringLiteral("50"));
    f.CTX_USER[2]->setText(QStringLiteral("abc"));
    boxes.expectMsgBox(QStringLiteral("Valeur numérique attendue."));
    EXPECT_FALSE(f.CTX_USER_LostFocus(2));
    EXPECT_EQ(f.CTX_USER[2]->text(), QString());
    f.Cmd_DOSSAnnul_Click();
}

TEST_F(FdevTest, ChoiceListsFromTheChoiceDatabase)
{
    auto ctrl = data::createChoiceDatabase(q.folder() + QStringLiteral("CTRLKORV.MDB"), {QStringLiteral("TDELAI")});
    data::addRow(*ctrl, QStringLiteral("TDELAI"), {{QStringLiteral("TBUSER_Libelle"), QStringLiteral("1 mois")}});
    data::addRow(*ctrl, QStringLiteral("TDELAI"), {{QStringLiteral("TBUSER_Libelle"), QStringLiteral("2 semaines")}});
    ctrl->Close();
    q.base->Execute(QStringLiteral("UPDATE TPAR SET TPAR_USER1_TAB = 'TDELAI', TPAR_LIBUSER4 = 'Zone', TPAR_USER4_TAB = 'NOPE'"));
    boxes.expectMsgBox(QStringLiteral("Initialisation champs Userx : 3078 ")).containing();
    FDEV& f = open();
    EXPECT_EQ(f.CTL_USER[0]->text(), QStringLiteral("Délai (F4)"));
    EXPECT_EQ(f.CTX_USER[0]->toolTip(), QStringLiteral("Liste de choix par F4"));
    EXPECT_EQ(f.CTL_USER[3]->text(), QStringLiteral("Zone"));  // a table the choice database lacks: no list
    f.Affiche_ChoixUser(0);
    EXPECT_TRUE(f.FRM_TBUSER01->isVisibleTo(&f));
    EXPECT_EQ(f.DBG_TBUSER01->MaxRows(), 2);
    f.DBG_TBUSER_DblClick(2);
    EXPECT_EQ(f.CTX_USER[0]->text(), QStringLiteral("2 semaines"));
    f.Cmd_DOSSAnnul_Click();
}

TEST_F(FdevTest, EditerChecksQuestionsAndContext)
{
    q.touch(q.folder() + QStringLiteral("STD.dot"));
    FDEV& f = open();
    const QString refus = app::compositionNotAvailableMessage();
    ASSERT_TRUE(go(QStringLiteral("ABC"), 8));
    boxes.expectMsgBox(QStringLiteral("Enregistrer tout d'abord créer une première version du devis (boutons 'Créer'/'Enreg.')..."));
    f.Cmd_DevEditer_Click();

    // Version 1 of dossier 7 without a text: a new text from the type's model.
    ASSERT_TRUE(go(QStringLiteral("ABC"), 7));
    boxes.expectMsgBox(refus).containing();
    f.Cmd_DevEditer_Click();
    const app::ContexteDevis& c = f.contexte();
    EXPECT_EQ(c.Dev_NumDoss, 7);
    EXPECT_EQ(c.Dev_NSeq, QStringLiteral("1"));
    EXPECT_EQ(c.Dev_Soc, QStringLiteral("ABC"));
    EXPECT_EQ(c.Dev_TarMat, QStringLiteral("P"));
    EXPECT_EQ(c.Dev_TarMO, QStringLiteral("V"));  // stored empty: the default
    EXPECT_EQ(c.Dev_Fichier, QStringLiteral("00007_01.ABC"));
    EXPECT_EQ(c.Dev_Modele, q.folder() + QStringLiteral("STD"));
    EXPECT_TRUE(c.Dev_Nouveau);
    EXPECT_EQ(c.Dev_RemCli, 5.0);

    // An existing text: Yes keeps it, No then No opens it, No then Yes overwrites, Cancel stops.
    q.touch(q.folder() + QStringLiteral("00007_01.ABC"));
    struct Case { int first; std::optional<int> second; bool launched; bool nouveau; };
    const Case cases[] = {{ui::vbYes, std::nullopt, true, false}, {ui::vbNo, ui::vbNo, true, false},
                          {ui::vbNo, ui::vbYes, true, true}, {ui::vbCancel, std::nullopt, false, true}};
    for (const Case& k : cases) {
        boxes.expectMsgBox(QStringLiteral("Voulez-vous conserver le texte existant ?"), k.first);
        if (k.second)
            boxes.expectMsgBox(QStringLiteral("Confirmez-vous l'écrasement du texte existant ?"), *k.second);
        if (k.launched)
            boxes.expectMsgBox(refus).containing();
        f.Cmd_DevEditer_Click();
        EXPECT_EQ(c.Dev_Nouveau, k.nouveau);
    }
    // A text locked read-only is refused.
    QFile::setPermissions(q.folder() + QStringLiteral("00007_01.ABC"), QFile::ReadOwner);
    boxes.expectMsgBox(QStringLiteral("est vérrouillé en lecture seule")).containing();
    f.Cmd_DevEditer_Click();
    QFile::setPermissions(q.folder() + QStringLiteral("00007_01.ABC"), QFile::ReadOwner | QFile::WriteOwner);

    // A customer no longer in the file.
    com->Execute(QStringLiteral("DELETE FROM TCLI WHERE TCLI_CODE = 'C1'"));
    boxes.expectMsgBox(QStringLiteral("Le client C1 n'existe plus\rvous devez choisir un client valide"));
    f.Cmd_DevEditer_Click();
    EXPECT_EQ(f.CTX_DOS_CodCli->text(), QString());
    // Cancelled, the dossier shows its vanished customer again, and says so.
    boxes.expectMsgBox(QStringLiteral("Le client C1 n'existe plus, choisissez un client valide"));
    f.Cmd_DOSSAnnul_Click();
    EXPECT_EQ(f.CTX_DOS_CodCli->text(), QStringLiteral("C1"));
}

TEST_F(FdevTest, EditerHandsTheCompositionTheDossiersOwnContext)
{
    q.touch(q.folder() + QStringLiteral("STD.dot"));
    // What another window left in the shared context never reaches the composition.
    app::ContexteDevis& shared = app::contexteDevis();
    shared.Dev_NumDoss = 99;
    shared.Dev_Soc = QStringLiteral("OLD");
    shared.Dev_Fichier = QStringLiteral("OLD.DOT");
    shared.Dev_TarMat = QStringLiteral("R");
    shared.Dev_NomCal = QStringLiteral("Ancien");
    shared.Dev_RemCli = 99;
    QWidget* caller = nullptr;
    std::optional<app::ContexteDevis> received;
    app::EnteteDevis header;
    app::AppliqueRetour back;
    app::setCompositionEntry({[&](QWidget* from, const app::ContexteDevis& ctx, const app::EnteteDevis& entete,
                                  app::AppliqueRetour retour) -> QWidget* {
                                  caller = from;
                                  received = ctx;
                                  header = entete;
                                  back = std::move(retour);
                                  return nullptr;  // nothing to show
                              },
                              {}});
    FDEV& f = open();
    ASSERT_TRUE(go(QStringLiteral("ABC"), 7));
    f.CTX_USER[0]->setText(QStringLiteral("Délai 3 sem."));
    f.Cmd_DevEditer_Click();
    app::setCompositionEntry({});
    ASSERT_TRUE(received);
    EXPECT_EQ(caller, &f);
    EXPECT_EQ(received->Dev_NumDoss, 7);
    EXPECT_EQ(received->Dev_NSeq, QStringLiteral("1"));
    EXPECT_EQ(received->Dev_Soc, QStringLiteral("ABC"));
    EXPECT_EQ(received->Dev_TarMat, QStringLiteral("P"));
    EXPECT_EQ(received->Dev_TarMO, QStringLiteral("V"));
    EXPECT_EQ(received->Dev_Fichier, QStringLiteral("00007_01.ABC"));
    EXPECT_EQ(received->Dev_Modele, q.folder() + QStringLiteral("STD"));
    EXPECT_TRUE(received->Dev_Nouveau);
    EXPECT_EQ(received->Dev_RemCli, 5.0);
    EXPECT_EQ(received->Dev_CategCli, QStringLiteral("A"));
    EXPECT_EQ(received->Dev_NomCal, QStringLiteral("Jean Dubois"));
    // The shared context is left as it was.
    EXPECT_EQ(shared.Dev_NumDoss, 99);
    EXPECT_EQ(shared.Dev_Fichier, QStringLiteral("OLD.DOT"));

    // The quote's header, as the window shows it.
    EXPECT_EQ(header.Origine, app::Lanceur::Version);
    EXPECT_EQ(header.CodeType, QStringLiteral("STD"));
    EXPECT_EQ(header.Commercial, QStringLiteral("JD"));
    EXPECT_EQ(header.CodeClient, QStringLiteral("C1"));
    EXPECT_EQ(header.Contact, QStringLiteral("M. O Brien"));
    EXPECT_EQ(header.Tel, f.FCLI_TEL1->text());
    EXPECT_EQ(header.DateDevis, f.FDEV_DATE->text());
    EXPECT_FALSE(header.DateDevis.isEmpty());
    ASSERT_EQ(header.ChampsLibres.size(), 15);
    EXPECT_EQ(header.champLibre(0), QStringLiteral("Délai 3 sem."));
    EXPECT_EQ(header.TauxTVA, std::optional<QString>(f.CTX_TXTVA->text()));

    // What the composition gives back goes into the window: a totalisation's amount and hours...
    ASSERT_TRUE(back);
    app::RetourComposition totaux;
    totaux.Montant = QStringLiteral("1 234,50");
    totaux.Temps = QStringLiteral("3,5");
    back(totaux);
    EXPECT_EQ(f.FDEV_MONTANT->text(), QStringLiteral("1 234,50"));
    EXPECT_EQ(f.FDEV_TEMPS->text(), QStringLiteral("3,5"));
    // ... and at the closing the tariff modes the user changed, into the version composed.
    app::RetourComposition fin;
    fin.Fermeture = true;
    fin.TarMat = QStringLiteral("R");
    fin.TarMO = QStringLiteral("R");
    back(fin);
    EXPECT_EQ(sql(QStringLiteral("select TDEV_TARMAT from TDEV where TDEV_SOC = 'ABC' and TDEV_NUMDOSS = 7 and TDEV_NSEQ = 1")).toString(),
              QStringLiteral("R"));
    EXPECT_EQ(sql(QStringLiteral("select TDEV_TARMO from TDEV where TDEV_SOC = 'ABC' and TDEV_NUMDOSS = 7 and TDEV_NSEQ = 1")).toString(),
              QStringLiteral("R"));
    // Never into another version the window shows by then.
    ASSERT_TRUE(go(QStringLiteral("XYZ"), 3));
    fin.TarMat = QStringLiteral("P");
    EXPECT_THROW(back(fin), std::runtime_error);
    EXPECT_EQ(sql(QStringLiteral("select TDEV_TARMAT from TDEV where TDEV_SOC = 'XYZ' and TDEV_NUMDOSS = 3")).toString(),
              QStringLiteral("R"));
}

TEST_F(FdevTest, EditerWithoutTheTypeModel)
{
    FDEV& f = open();
    ASSERT_TRUE(go(QStringLiteral("XYZ"), 3));
    boxes.expectMsgBox(QStringLiteral("Le fichier modèle ") + q.folder() + QStringLiteral("STD.dot est introuvable."));
    f.Cmd_DevEditer_Click();
    EXPECT_EQ(f.contexte().Dev_Fichier, QStringLiteral("00003_00.XYZ"));
}

TEST_F(FdevTest, TextLineAndViewOfAMissingText)
{
    q.touch(startup::Rep_GestDoc() + QStringLiteral("/00007_01.ABC"));
    FDEV& f = open();
    ASSERT_TRUE(go(QStringLiteral("ABC"), 7));
    EXPECT_EQ(f.CTL_InfosDev->text(), QStringLiteral("Fichier Word : ") + startup::Rep_GestDoc() + QStringLiteral("/00007_01.ABC"));
    // The line sits just above the version's button bar; the mail link shows beside a text.
    EXPECT_EQ(f.CTL_InfosDev->geometry().bottom() + 1, f.Frm_Boutons_Barre_Courte->y());
    EXPECT_TRUE(f.CTL_MailPDF->isVisibleTo(&f));
    EXPECT_TRUE(f.CTL_MailPDF->isEnabled());
    // A text in both folders: the texts folder's is the one shown.
    q.touch(q.folder() + QStringLiteral("00007_01.ABC"));
    f.Affiche_InfosDev();
    EXPECT_EQ(f.CTL_InfosDev->text(), QStringLiteral("Fichier Word : ") + q.folder() + QStringLiteral("00007_01.ABC"));
    ASSERT_TRUE(go(QStringLiteral("XYZ"), 3));
    EXPECT_EQ(f.CTL_InfosDev->text(), QString());
    EXPECT_FALSE(f.CTL_MailPDF->isVisibleTo(&f));
    boxes.expectMsgBox(QStringLiteral("Le texte du devis est introuvable."));
    f.Cmd_DevVoir_Click();
}

TEST_F(FdevTest, F12AndQuit)
{
    FDEV& f = open();
    QKeyEvent f12(QEvent::KeyPress, Qt::Key_F12, Qt::NoModifier);
    QApplication::sendEvent(&f, &f12);
    EXPECT_EQ(app::contexteDevis().Etat_Fenetre, 2);
    QApplication::sendEvent(&f, &f12);
    EXPECT_EQ(app::contexteDevis().Etat_Fenetre, 0);
    f.Cmd_Quitter_Click();
    kxtest::processEvents();
    EXPECT_EQ(dossierWindow(), nullptr);
}

TEST_F(FdevTest, RemindersWindowAsksForADossier)
{
    app::ContexteDevis& c = app::contexteDevis();
    c.Fl_RelDossier = true;
    c.Dev_Soc = QStringLiteral("XYZ");
    c.Dev_NumDoss = 3;
    FDEV& f = open();
    EXPECT_EQ(f.DBD_DOS->Recordset()->value(QStringLiteral("TDOS_SOC")).toString(), QStringLiteral("XYZ"));
    EXPECT_EQ(f.FDEV_NSEQ->text(), QStringLiteral("0"));
    EXPECT_FALSE(c.Fl_RelDossier);
    // A company code holding what looks like a placeholder is looked for as it stands.
    q.addCompany(QStringLiteral("A%2"), 3);
    q.addDossier(QStringLiteral("A%2"), 3);
    f.DBD_DOS->Refresh();
    c.Fl_RelDossier = true;
    c.Dev_Soc = QStringLiteral("A%2");
    f.Form_Activate();
    EXPECT_EQ(f.DBD_DOS->Recordset()->value(QStringLiteral("TDOS_SOC")).toString(), QStringLiteral("A%2"));
    EXPECT_EQ(f.DBD_DOS->Recordset()->value(QStringLiteral("TDOS_NUMDOSS")).toInt(), 3);
    c.Fl_RelDossier = true;
    c.Dev_Soc = QStringLiteral("X'Z");
    boxes.expectMsgBox(QStringLiteral("Erreur interne : dossier inaccessible"));
    f.Form_Activate();
    EXPECT_EQ(f.DBD_DOS->Recordset()->value(QStringLiteral("TDOS_SOC")).toString(), QStringLiteral("A%2"));
    EXPECT_FALSE(c.Fl_RelDossier);

    // A dossier being entered is neither written nor dropped by the request.
    f.Cmd_DOSSADD_Click();
    f.CTX_DOS_CodCli->setText(QStringLiteral("C2"));
    f.CTX_DOS_CodCli->setDataChanged(true);
    c.Fl_RelDossier = true;
    c.Dev_Soc = QStringLiteral("ABC");
    c.Dev_NumDoss = 7;
    boxes.expectMsgBox(kSaisie);
    f.Form_Activate();
    EXPECT_FALSE(c.Fl_RelDossier);
    EXPECT_EQ(f.DBD_DOS->Recordset()->EditMode(), db::dbEditAdd);
    EXPECT_EQ(f.CTX_DOS_CodCli->text(), QStringLiteral("C2"));
    EXPECT_EQ(sql(QStringLiteral("select count(*) from TDOS")).toInt(), 4);
    f.Cmd_DOSSAnnul_Click();
}

TEST_F(FdevTest, VersionDeleteWithItsTextAndEmptiedReminder)
{
    q.touch(q.folder() + QStringLiteral("00007_01.ABC"));
    FDEV& f = open();
    ASSERT_TRUE(go(QStringLiteral("ABC"), 7));
    // An emptied reminder date is stored as no date.
    f.FDEV_DATREL->setText(QString());
    f.FDEV_DATREL->setDataChanged(true);
    f.Cmd_DevUpdate_Click();
    EXPECT_TRUE(sql(QStringLiteral("select TDEV_DATREL from TDEV where TDEV_NUMDOSS = 7 and TDEV_NSEQ = 1")).isNull());
    // No to the text: both stay.
    boxes.expectMsgBox(QStringLiteral("Confirmer la suppression du devis"), ui::vbYes);
    boxes.expectMsgBox(QStringLiteral("Le texte du devis va être supprimé"), ui::vbNo);
    f.Cmd_DevDelete_Click();
    EXPECT_EQ(sql(QStringLiteral("select count(*) from TDEV where TDEV_NUMDOSS = 7")).toInt(), 2);
    EXPECT_TRUE(QFileInfo::exists(q.folder() + QStringLiteral("00007_01.ABC")));
    boxes.expectMsgBox(QStringLiteral("Confirmer la suppression du devis"), ui::vbYes);
    boxes.expectMsgBox(QStringLiteral("Le texte du devis va être supprimé"), ui::vbYes);
    f.Cmd_DevDelete_Click();
    EXPECT_EQ(sql(QStringLiteral("select count(*) from TDEV where TDEV_NUMDOSS = 7")).toInt(), 1);
    EXPECT_FALSE(QFileInfo::exists(q.folder() + QStringLiteral("00007_01.ABC")));
    EXPECT_EQ(f.FDEV_NSEQ->text(), QStringLiteral("0"));
    // The freed number is given again.
    f.Cmd_DevADD_Click();
    EXPECT_EQ(f.FDEV_NSEQ->text(), QStringLiteral("1"));
    f.Cmd_DevAnnul_Click();
}

TEST_F(FdevTest, VehicleLabelsAndVehicleFile)
{
    data::addRow(*q.base, QStringLiteral("TBUSER_NATVEH"), {{QStringLiteral("TBUSER_Ordre"), 1}, {QStringLiteral("TBUSER_Libelle"), QStringLiteral("A")}});
    data::addRow(*q.base, QStringLiteral("TBUSER_NATVEH"), {{QStringLiteral("TBUSER_Ordre"), 2}, {QStringLiteral("TBUSER_Libelle"), QString()}});
    data::addRow(*q.base, QStringLiteral("TBUSER_NATVEH"), {{QStringLiteral("TBUSER_Ordre"), 3}, {QStringLiteral("TBUSER_Libelle"), QStringLiteral("B")}});
    data::addRow(*com, QStringLiteral("TVEH"), {{QStringLiteral("TVEH_IMMAT"), QStringLiteral("AB-123-CD")}, {QStringLiteral("TVEH_ComplIdent"), QStringLiteral("VF1X")},
                                               {QStringLiteral("TVEH_MARQUE"), QStringLiteral("Renault")}, {QStringLiteral("TVEH_USER3"), QStringLiteral("1 500")}});
    FDEV& f = open();
    EXPECT_TRUE(f.BXC_NatVeh->isVisibleTo(&f));
    ASSERT_EQ(f.BXC_NatVeh->count(), 3);
    EXPECT_EQ(f.BXC_NatVeh->itemText(0), QString());
    EXPECT_EQ(f.BXC_NatVeh->itemText(2), QStringLiteral("B"));
    EXPECT_FALSE(f.BXC_LibOpe->isVisibleTo(&f));  // no label table
    // The make stops at 25 characters, and Backspace still works.
    QLineEdit* make = f.BXC_NatVeh->lineEdit();
    make->clear();
    for (int i = 0; i < 30; ++i) {
        QKeyEvent k(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
        QApplication::sendEvent(make, &k);
    }
    EXPECT_EQ(make->text().size(), 25);
    QKeyEvent bs(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
    QApplication::sendEvent(make, &bs);
    EXPECT_EQ(make->text().size(), 24);
    // What is typed in the combo is the dossier's make, unsaved until the dossier is saved.
    EXPECT_EQ(f.FDOS_NatVeh->text(), QString(24, QLatin1Char('x')));
    EXPECT_TRUE(f.FDOS_NatVeh->DataChanged());
    f.Cmd_DOSSAnnul_Click();
    EXPECT_EQ(f.BXC_NatVeh->currentText(), QString());

    ASSERT_TRUE(go(QStringLiteral("ABC"), 7));
    f.Appel_TVEH(QStringLiteral("AB-123-CD"), QString());
    EXPECT_EQ(f.CTX_USER[2]->text(), QStringLiteral("1 500"));
    EXPECT_EQ(f.FDOS_NatVeh->text(), QStringLiteral("Renault"));
    EXPECT_EQ(f.BXC_NatVeh->currentText(), QStringLiteral("Renault"));  // the combo over it follows
    EXPECT_EQ(f.CTX_USER[3]->text(), QString());
    f.Cmd_DOSSAnnul_Click();
    // The vehicle list: all vehicles, a pick copies the registration, the chassis number and the
    // vehicle's data.
    f.Affiche_ListeImmat();
    EXPECT_TRUE(f.Frm_Immat->isVisibleTo(&f));
    EXPECT_TRUE(f.OPT_Veh[0]->isChecked());
    f.DBG_Immat_DblClick();
    EXPECT_FALSE(f.Frm_Immat->isVisibleTo(&f));
    EXPECT_EQ(f.FDOS_IMMAT->text(), QStringLiteral("AB-123-CD"));
    EXPECT_EQ(f.FDOS_COMPLIDENT->text(), QStringLiteral("VF1X"));
    EXPECT_EQ(f.CTX_USER[2]->text(), QStringLiteral("1 500"));
    f.Cmd_DOSSAnnul_Click();
    f.Appel_TVEH(QStringLiteral("AB-1"), QString());  // fewer than 5 characters: nothing copied
    EXPECT_EQ(f.FDOS_NatVeh->text(), QString());

    // A pick in the combo goes into the dossier and is saved with it; the combo then shows each
    // dossier's own make.
    f.Cmd_DOSSAnnul_Click();
    f.BXC_NatVeh->setCurrentIndex(2);
    emit f.BXC_NatVeh->activated(2);
    EXPECT_EQ(f.FDOS_NatVeh->text(), QStringLiteral("B"));
    f.Cmd_DOSSUpdate_Click();
    EXPECT_EQ(sql(QStringLiteral("select TDOS_NATVEH from TDOS where TDOS_NUMDOSS = 7")).toString(), QStringLiteral("B"));
    ASSERT_TRUE(go(QStringLiteral("ABC"), 8));
    EXPECT_EQ(f.BXC_NatVeh->currentText(), QString());
    ASSERT_TRUE(go(QStringLiteral("ABC"), 7));
    EXPECT_EQ(f.BXC_NatVeh->currentText(), QStringLiteral("B"));
}

TEST_F(FdevTest, DeactivatedTypeAsksOnlyForANewDossier)
{
    q.base->Execute(QStringLiteral("UPDATE TTYP SET TTYP_Desactive = -1 WHERE TTYP_CODE = 'VID'"));
    FDEV& f = open();
    f.Cmd_DOSSADD_Click();
    f.DBC_TYP->setCurrentIndex(f.DBC_TYP->findText(QStringLiteral("Vide")));
    f.DBD_TYP->FindFirst(QStringLiteral("TTYP_CODE = 'VID'"));
    boxes.expectMsgBox(QStringLiteral("Ce modèle a été désactivé. Désirez-vous l'utiliser quand même ??"), ui::vbCancel);
    f.DBC_TYP_Click();
    EXPECT_EQ(f.DBC_TYP->currentIndex(), -1);
    f.Cmd_DOSSAnnul_Click();
    f.DBC_TYP_Click();  // an existing dossier: no question
}

TEST_F(FdevTest, ASingleActiveCompanyIsChosenForANewDossier)
{
    q.base->Execute(QStringLiteral("UPDATE TSOC SET TSOC_Desactive = -1 WHERE TSOC_CODE = 'XYZ'"));
    FDEV& f = open();
    EXPECT_EQ(f.DBC_SOC->count(), 2);  // browsing: every company
    f.Cmd_DOSSADD_Click();
    EXPECT_EQ(f.DBC_SOC->count(), 1);
    EXPECT_EQ(f.DBC_SOC->currentText(), QStringLiteral("Société ABC"));
    EXPECT_EQ(f.societeChoisie(), QStringLiteral("ABC"));
    f.Cmd_DOSSAnnul_Click();
    EXPECT_EQ(f.DBC_SOC->count(), 2);
}

TEST_F(FdevTest, SalesmanWorkstationKeepsANewDossierAcrossActivations)
{
    app::applidev().Gl_Cal = QStringLiteral("JD");
    FDEV& f = open();
    f.Cmd_DOSSADD_Click();
    EXPECT_EQ(f.FDOS_CAL->text(), QStringLiteral("JD"));
    f.DBC_SOC->setCurrentIndex(f.DBC_SOC->findText(QStringLiteral("Société XYZ")));
    f.DBC_SOC->setDataChanged(true);
    f.CTX_DOS_CodCli->setText(QStringLiteral("C2"));
    f.CTX_DOS_CodCli->setDataChanged(true);
    // The window comes back active (after a message box, say): the dossier being entered stays.
    f.Form_Activate();
    EXPECT_TRUE(f.Fl_NouvDossier);
    EXPECT_EQ(f.DBD_DOS->Recordset()->EditMode(), db::dbEditAdd);
    EXPECT_EQ(f.CTX_DOS_CodCli->text(), QStringLiteral("C2"));
    f.DBC_TYP->setCurrentIndex(f.DBC_TYP->findText(QStringLiteral("Standard")));
    f.DBC_TYP->setDataChanged(true);
    // Whatever stands in the salesman field, the workstation's salesman is written.
    f.FDOS_CAL->setText(QStringLiteral("PM"));
    f.FDOS_CAL->setDataChanged(true);
    f.Cmd_DOSSUpdate_Click();
    EXPECT_EQ(sql(QStringLiteral("select TDOS_CAL from TDOS where TDOS_SOC = 'XYZ' and TDOS_NUMDOSS = 4")).toString(), QStringLiteral("JD"));
    // The unsorted restricted list stays on the dossier just saved.
    EXPECT_EQ(f.DBD_DOS->Recordset()->value(QStringLiteral("TDOS_SOC")).toString(), QStringLiteral("XYZ"));
    EXPECT_EQ(dossierNumber(), QStringLiteral("4"));
    EXPECT_EQ(f.focusWidget(), f.Cmd_DevADD);
    // With nothing pending, an activation reads the restricted list again.
    f.Form_Activate();
    f.DBG_ListeDOSS->fetchAll();
    EXPECT_EQ(f.DBG_ListeDOSS->MaxRows(), 2);
}

TEST_F(FdevTest, ANoteOfSeveralLines)
{
    q.base->Execute(QStringLiteral("UPDATE TDEV SET TDEV_NOTE = ? WHERE TDEV_NUMDOSS = 7 AND TDEV_NSEQ = 1"), 0,
                    {QStringLiteral("Ligne 1\r\nLigne 2")});
    FDEV& f = open();
    ASSERT_TRUE(go(QStringLiteral("ABC"), 7));
    EXPECT_EQ(f.FDEV_NOTE->note(), QStringLiteral("Ligne 1\nLigne 2"));
    EXPECT_FALSE(f.FDEV_NOTE->DataChanged());
    f.FDEV_NOTE->editor()->appendPlainText(QStringLiteral("Ligne 3"));  // as typed
    EXPECT_TRUE(f.FDEV_NOTE->DataChanged());
    boxes.expectMsgBox(kSaisie);
    EXPECT_FALSE(go(QStringLiteral("ABC"), 8));
    f.Cmd_DevUpdate_Click();
    EXPECT_EQ(sql(QStringLiteral("select TDEV_NOTE from TDEV where TDEV_NUMDOSS = 7 and TDEV_NSEQ = 1")).toString(),
              QStringLiteral("Ligne 1\r\nLigne 2\r\nLigne 3"));
    // A dossier without version: the note is locked with the other version fields.
    ASSERT_TRUE(go(QStringLiteral("ABC"), 8));
    EXPECT_TRUE(f.FDEV_NOTE->editor()->isReadOnly());
    EXPECT_EQ(f.FDEV_NOTE->note(), QString());
}

TEST_F(FdevTest, DeletingTheOnlyDossierAndCancellingAFirstVersion)
{
    q.base->Execute(QStringLiteral("DELETE FROM TDOS WHERE TDOS_SOC = 'ABC'"));
    q.base->Execute(QStringLiteral("DELETE FROM TDEV WHERE TDEV_SOC = 'ABC'"));
    q.base->Execute(QStringLiteral("DELETE FROM TDEV WHERE TDEV_SOC = 'XYZ'"));
    FDEV& f = open();
    // One dossier, shown in full at the first activation.
    EXPECT_EQ(dossierNumber(), QStringLiteral("3"));
    EXPECT_EQ(f.FCLI_RS->text(), QStringLiteral("Prospect Martin"));
    EXPECT_FALSE(f.FDEV_NSEQ->isVisibleTo(&f));

    // A first version cancelled: nothing written, its fields empty and locked.
    f.Cmd_DevADD_Click();
    EXPECT_EQ(f.FDEV_NSEQ->text(), QStringLiteral("0"));
    EXPECT_FALSE(f.FDEV_DATE->text().isEmpty());
    EXPECT_TRUE(f.Cmd_DevUpdate->isEnabled());
    f.Cmd_DevAnnul_Click();
    EXPECT_EQ(sql(QStringLiteral("select count(*) from TDEV")).toInt(), 0);
    EXPECT_EQ(f.FDEV_DATE->text(), QString());
    EXPECT_EQ(f.FDEV_NSEQ->text(), QString());
    EXPECT_TRUE(f.FDEV_DATE->isReadOnly());
    EXPECT_FALSE(f.Cmd_DevUpdate->isEnabled());
    EXPECT_FALSE(f.Cmd_DevEditer->isEnabled());

    // Deleting it: versions without texts ask only for the dossier's confirmation.
    boxes.expectMsgBox(QStringLiteral("Confirmer la suppression du dossier"), ui::vbYes);
    f.Cmd_DOSSDelete_Click();
    EXPECT_EQ(boxes.recorded().size(), 1u);
    EXPECT_EQ(sql(QStringLiteral("select count(*) from TDOS")).toInt(), 0);
    EXPECT_TRUE(f.FRM_DevVide->isVisibleTo(&f));
    EXPECT_FALSE(f.Frm_dev->isVisibleTo(&f));
    EXPECT_EQ(f.CTX_DOS_CodCli->text(), QString());
    EXPECT_EQ(f.focusWidget(), f.Cmd_DOSSADD);
    // An empty list: delete only beeps.
    f.Cmd_DOSSDelete_Click();
    EXPECT_EQ(boxes.recorded().size(), 1u);
}

TEST_F(FdevTest, CreateWithoutQuoteTypes)
{
    q.base->Execute(QStringLiteral("DELETE FROM TTYP"));
    FDEV& f = open();
    boxes.expectMsgBox(QStringLiteral("Vous devez préalablement créer vos modèles (Types de devis)"));
    f.Cmd_DOSSADD_Click();
    EXPECT_FALSE(f.Fl_NouvDossier);
    EXPECT_NE(f.DBD_DOS->Recordset()->EditMode(), db::dbEditAdd);
}

TEST_F(FdevTest, SecondCurrencyAmountWithEitherSeparator)
{
    app::applidev().Gl_CoefDev = 2;
    app::applidev().Gl_LibDev2 = QStringLiteral("USD");
    FDEV& f = open();
    EXPECT_TRUE(f.CTX_DEVISE->isVisibleTo(&f));
    ASSERT_TRUE(go(QStringLiteral("ABC"), 7));
    const QString sep = QString(services::decimalSeparator());
    for (const char* typed : {"10,5", "10.5"}) {
        f.FDEV_MONTANT->setText(QString::fromLatin1(typed));
        EXPECT_EQ(f.CTX_DEVISE->text(), QStringLiteral("21") + sep + QStringLiteral("00 USD")) << typed;
    }
    f.FDEV_MONTANT->setText(QString());  // no amount, nothing converted
    EXPECT_EQ(f.CTX_DEVISE->text(), QString());
    f.Cmd_DevAnnul_Click();
}

TEST_F(FdevTest, WithoutSecondCurrencyTheConvertedAmountIsHidden)
{
    FDEV& f = open();
    EXPECT_FALSE(f.CTX_DEVISE->isVisibleTo(&f));
}

TEST_F(FdevTest, FreeFieldKeysAndDates)
{
    q.base->Execute(QStringLiteral("UPDATE TPAR SET TPAR_LIBUSER5 = 'Livraison', TPAR_USER5_TYP = 'D', TPAR_USER5_LNG = 10"));
    FDEV& f = open();
    auto press = [](QWidget* target, int key) {
        QKeyEvent k(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(target, &k);
    };
    // "C&ompl." goes to the first defined field among 3 to 15 (field 4 is not defined).
    f.Cmd_Infos_Click();
    EXPECT_EQ(f.focusWidget(), f.CTX_USER[2]);
    EXPECT_FALSE(f.CTX_USER[3]->isVisibleTo(&f));
    // Enter runs through the visible fields and from the last back to the first.
    press(f.CTX_USER[2], Qt::Key_Return);
    EXPECT_EQ(f.focusWidget(), f.CTX_USER[4]);
    press(f.CTX_USER[4], Qt::Key_Return);
    EXPECT_EQ(f.focusWidget(), f.CTX_USER[2]);
    // Field 1 without field 2 goes to the operation; Esc sends the frame back to its button.
    press(f.CTX_USER[0], Qt::Key_Return);
    EXPECT_EQ(f.focusWidget(), f.FDOS_RESUME);
    press(f.CTX_USER[0], Qt::Key_Escape);
    EXPECT_EQ(f.focusWidget(), f.Cmd_Infos);

    // Dates are rewritten, and a text that is no date is refused and emptied.
    f.CTX_USER[4]->setText(QStringLiteral("1/2/24"));
    EXPECT_TRUE(f.CTX_USER_LostFocus(4));
    EXPECT_EQ(f.CTX_USER[4]->text(), QStringLiteral("01/02/2024"));
    f.CTX_USER[4]->setText(QStringLiteral("demain"));
    boxes.expectMsgBox(QStringLiteral("Date incorrecte."));
    EXPECT_FALSE(f.CTX_USER_LostFocus(4));
    EXPECT_EQ(f.CTX_USER[4]->text(), QString());
    // While the date picker opens, a text that is no date is left for it.
    services::calendrier().Fl_Calendrier = true;
    f.CTX_USER[4]->setText(QStringLiteral("3"));
    EXPECT_FALSE(f.CTX_USER_LostFocus(4));
    EXPECT_EQ(f.CTX_USER[4]->text(), QStringLiteral("3"));
    services::calendrier().Fl_Calendrier = false;
    f.Cmd_DOSSAnnul_Click();

    // Only one field among 3 to 15: Enter stays in it.
    q.base->Execute(QStringLiteral("UPDATE TPAR SET TPAR_LIBUSER5 = NULL"));
    delete w.data();
    kxtest::processEvents();
    FDEV& g = open();
    g.Cmd_Infos_Click();
    press(g.CTX_USER[2], Qt::Key_Return);
    EXPECT_EQ(g.focusWidget(), g.CTX_USER[2]);
}

TEST_F(FdevTest, VatRateEnterGoesToTheSaveButtonAndStays)
{
    FDEV& f = open();
    ASSERT_TRUE(go(QStringLiteral("ABC"), 7));
    f.CTX_TXTVA->setFocus();
    QKeyEvent k(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(f.CTX_TXTVA, &k);
    kxtest::processEvents();
    EXPECT_EQ(f.focusWidget(), f.Cmd_DevUpdate);
}

TEST_F(FdevTest, AVersionTakenMeanwhileByAnotherWorkstationIsRefused)
{
    FDEV& f = open();
    ASSERT_TRUE(go(QStringLiteral("ABC"), 7));
    f.Cmd_DevADD_Click();
    ASSERT_EQ(f.FDEV_NSEQ->text(), QStringLiteral("2"));
    // Another workstation saves its version 2 of the same dossier first.
    addVersion(QStringLiteral("ABC"), 7, 2, when(2024, 6, 1), when(2024, 9, 1), QStringLiteral("R"), QStringLiteral("R"));
    boxes.expectMsgBox(QStringLiteral("Proc. Cmd_DevUpdate : ")).containing();
    f.Cmd_DevUpdate_Click();
    // Nothing of ours is written: the new version stays pending, the other one keeps its reminder,
    // and so does version 1.
    EXPECT_EQ(f.DBD_DEV->Recordset()->EditMode(), db::dbEditAdd);
    EXPECT_EQ(sql(QStringLiteral("select count(*) from TDEV where TDEV_NUMDOSS = 7")).toInt(), 3);
    EXPECT_FALSE(sql(QStringLiteral("select TDEV_DATREL from TDEV where TDEV_NUMDOSS = 7 and TDEV_NSEQ = 2")).isNull());
    EXPECT_FALSE(sql(QStringLiteral("select TDEV_DATREL from TDEV where TDEV_NUMDOSS = 7 and TDEV_NSEQ = 1")).isNull());
    f.Cmd_DevAnnul_Click();
}

// Two workstations show dossier 7; the other one saves first. This one's save is refused with a
// message naming the dossier: Non keeps what was typed on screen (a new save then writes it,
// knowingly), Oui reads the dossier again and drops the input.
TEST_F(FdevTest, ADossierChangedByAnotherWorkstationIsNotWrittenOver)
{
    const QString refused = QStringLiteral("Le dossier 7 a été modifié par un autre poste depuis que vous l'avez ouvert.");
    db::DatabasePtr other = db::DBEngine::OpenDatabase(q.base->Name());
    auto stored = [&] { return sql(QStringLiteral("select TDOS_CM from TDOS where TDOS_NUMDOSS = 7")).toString(); };
    auto type = [&](const QString& cm) {
        w->FDOS_CM->setText(cm);
        w->FDOS_CM->setDataChanged(true);
    };
    FDEV& f = open();
    ASSERT_TRUE(go(QStringLiteral("ABC"), 7));

    other->Execute(QStringLiteral("UPDATE TDOS SET TDOS_CM = 'B2' WHERE TDOS_SOC = 'ABC' AND TDOS_NUMDOSS = 7"));
    type(QStringLiteral("A2"));
    boxes.expectMsgBox(refused, ui::vbNo).containing();
    f.Cmd_DOSSUpdate_Click();
    boxes.verifyAllShown();
    EXPECT_EQ(stored(), QStringLiteral("B2"));
    EXPECT_EQ(f.FDOS_CM->text(), QStringLiteral("A2"));
    EXPECT_TRUE(services::Dirty(&f));
    // Told, the user saves again: the input is written.
    f.Cmd_DOSSUpdate_Click();
    EXPECT_EQ(stored(), QStringLiteral("A2"));

    other->Execute(QStringLiteral("UPDATE TDOS SET TDOS_CM = 'B3' WHERE TDOS_SOC = 'ABC' AND TDOS_NUMDOSS = 7"));
    type(QStringLiteral("A3"));
    boxes.expectMsgBox(refused, ui::vbYes).containing();
    f.Cmd_DOSSUpdate_Click();
    boxes.verifyAllShown();
    EXPECT_EQ(stored(), QStringLiteral("B3"));
    EXPECT_EQ(f.FDOS_CM->text(), QStringLiteral("B3"));
    EXPECT_FALSE(services::Dirty(&f));

    // The window's own saves, one after the other, are no conflict.
    for (const QString cm : {QStringLiteral("A4"), QStringLiteral("A5")}) {
        type(cm);
        f.Cmd_DOSSUpdate_Click();
        EXPECT_EQ(stored(), cm);
    }
    EXPECT_EQ(boxes.recorded().size(), 2u);
}

// The version frame: the other workstation's change of the version shown is named; the
// composition's own write of the version (through the window's source, as it does when it
// closes) is no conflict for the window's next save.
TEST_F(FdevTest, AVersionChangedByAnotherWorkstationIsNotWrittenOver)
{
    db::DatabasePtr other = db::DBEngine::OpenDatabase(q.base->Name());
    auto note = [&] { return sql(QStringLiteral("select TDEV_NOTE from TDEV where TDEV_NUMDOSS = 7 and TDEV_NSEQ = 1")).toString(); };
    FDEV& f = open();
    ASSERT_TRUE(go(QStringLiteral("ABC"), 7));
    ASSERT_EQ(f.FDEV_NSEQ->text(), QStringLiteral("1"));

    other->Execute(QStringLiteral("UPDATE TDEV SET TDEV_NOTE = 'Par B' WHERE TDEV_SOC = 'ABC' AND TDEV_NUMDOSS = 7 AND TDEV_NSEQ = 1"));
    f.FDEV_NOTE->editor()->setPlainText(QStringLiteral("Par A"));
    boxes.expectMsgBox(QStringLiteral("La version 1 du dossier 7 a été modifiée par un autre poste depuis que vous l'avez ouverte."),
                       ui::vbYes)
        .containing();
    f.Cmd_DevUpdate_Click();
    boxes.verifyAllShown();
    EXPECT_EQ(note(), QStringLiteral("Par B"));
    EXPECT_EQ(f.FDEV_NOTE->editor()->toPlainText(), QStringLiteral("Par B"));

    // The composition writes the version's tariff modes through the window's source...
    db::RecordsetPtr rs = f.DBD_DEV->Recordset();
    rs->Edit();
    rs->setValue(QStringLiteral("TDEV_TARMAT"), QStringLiteral("R"));
    rs->Update();
    f.DBD_DEV->notifyMoved();
    // ... and a statement of the program changes it too: the window's save goes ahead.
    q.base->Execute(QStringLiteral("UPDATE TDEV SET TDEV_MONTANT = 99 WHERE TDEV_SOC = 'ABC' AND TDEV_NUMDOSS = 7 AND TDEV_NSEQ = 1"));
    f.FDEV_NOTE->editor()->setPlainText(QStringLiteral("Par A"));
    f.Cmd_DevUpdate_Click();
    EXPECT_EQ(note(), QStringLiteral("Par A"));
    EXPECT_EQ(sql(QStringLiteral("select TDEV_TARMAT from TDEV where TDEV_NUMDOSS = 7 and TDEV_NSEQ = 1")).toString(), QStringLiteral("R"));
    EXPECT_EQ(boxes.recorded().size(), 1u);
}

TEST_F(FdevTest, PickListEdgeCases)
{
    FDEV& f = open();
    ASSERT_TRUE(go(QStringLiteral("ABC"), 8));
    // A code after the last customer: the list opens, without a validation message.
    f.CTX_DOS_CodCli->setText(QStringLiteral("ZZZ"));
    f.CTX_DOS_CodCli->setDataChanged(true);
    f.CTX_DOS_CodCli_LostFocus();
    EXPECT_TRUE(f.FRM_ListeCli->isVisibleTo(&f));
    EXPECT_TRUE(boxes.recorded().empty());
    // Leaving the code while the list is shown checks nothing.
    f.CTX_DOS_CodCli_LostFocus();
    EXPECT_TRUE(boxes.recorded().empty());
    // A customer deleted meanwhile: the message, and the list stays open.
    ASSERT_TRUE(f.DBD_CLILST->FindFirst(QStringLiteral("TCLI_CODE = 'C3'")));
    com->Execute(QStringLiteral("DELETE FROM TCLI WHERE TCLI_CODE = 'C3'"));
    boxes.expectMsgBox(QStringLiteral("Le client C3 vient d'être supprimé !"));
    f.DBG_ListeCli_DblClick();
    EXPECT_TRUE(f.FRM_ListeCli->isVisibleTo(&f));
    EXPECT_EQ(f.DBD_CLILST->RecordSource(), f.Source_ListeCli);
    // Esc closes it and empties the type-ahead buffer.
    int key = 'C';
    f.DBG_ListeCli_KeyDown(&key);
    key = 27;
    f.DBG_ListeCli_KeyDown(&key);
    EXPECT_FALSE(f.FRM_ListeCli->isVisibleTo(&f));
    EXPECT_EQ(f.Buffer_Cli, QString());
    EXPECT_EQ(f.CTX_Buffer->text(), QString());
    f.Cmd_DOSSAnnul_Click();
}

TEST_F(FdevTest, FreeFieldSetUpByDefinition)
{
    auto ctrl = data::createChoiceDatabase(q.folder() + QStringLiteral("CTRLKORV.MDB"), {QStringLiteral("TDELAI")});
    ctrl->Close();
    q.base->Execute(QStringLiteral(
        "UPDATE TPAR SET TPAR_USER1_TAB = 'TDELAI', "
        "TPAR_LIBUSER5 = 'Zone', TPAR_USER5_TYP = 'C', TPAR_USER5_LNG = 30, TPAR_USER5_TAB = 'tdelai', "
        "TPAR_LIBUSER6 = 'Livraison', TPAR_USER6_TYP = 'D', TPAR_USER6_LNG = 10, "
        "TPAR_LIBUSER7 = 'Divers', TPAR_USER7_TYP = 'C', TPAR_USER7_LNG = 0, "
        "TPAR_LIBUSER8 = 'Libre', "
        "TPAR_USER9_TYP = 'C', TPAR_USER9_TAB = 'TDELAI'"));
    FDEV& f = open();
    const int designed = f.CTX_USER[7]->width();  // a label without type keeps the designed box
    struct Case { int index; const char* caption; bool red; bool visible; int maxLength; int width; };
    const Case cases[] = {
        {0, "Délai (F4)", false, true, 15, f.CTX_USER[0]->width()},  // fields 1 and 2 keep black
        {2, "Poids", false, true, 15, designed * 10 / 15},           // number: two thirds
        // text of 30: twice as wide, within the room its frame has
        {4, "Zone (F4)", true, true, 30,
         std::min(designed * 30 / 15, f.FRM_Infos->width() - f.CTX_USER[4]->x() - ui::twipsToPixels(60))},
        {5, "Livraison", false, true, 10, designed * 10 / 15},        // date of 10
        {6, "Divers", false, true, 15, designed},                     // length 0 reads 15
        {7, "Libre", false, true, 50, designed},                      // no type: as designed
        {8, " (F4)", true, false, 15, designed},                      // no label: hidden
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index + 1);
        EXPECT_EQ(f.CTL_USER[c.index]->text(), QString::fromUtf8(c.caption));
        EXPECT_EQ(f.CTL_USER[c.index]->styleSheet().contains(QStringLiteral("255, 0, 0")), c.red);
        EXPECT_EQ(f.CTX_USER[c.index]->isVisibleTo(&f), c.visible);
        EXPECT_EQ(f.CTX_USER[c.index]->maxLength(), c.maxLength);
        EXPECT_NEAR(f.CTX_USER[c.index]->width(), c.width, 1);
        // No box runs past the edge of its frame.
        EXPECT_LE(f.CTX_USER[c.index]->geometry().right(), f.CTX_USER[c.index]->parentWidget()->width());
    }
    EXPECT_EQ(f.CTX_USER[4]->toolTip(), QStringLiteral("Liste de choix par F4"));
    EXPECT_TRUE(f.Cmd_Infos->isEnabled());
}

TEST_F(FdevTest, WithoutAnyFieldFrom3To15TheFreeFieldsFrameCannotOpen)
{
    q.base->Execute(QStringLiteral("UPDATE TPAR SET TPAR_LIBUSER3 = NULL, TPAR_USER3_TYP = NULL, TPAR_LIBUSER2 = 'Suite'"));
    FDEV& f = open();
    EXPECT_FALSE(f.Cmd_Infos->isEnabled());
    EXPECT_EQ(f.DBG_ListeDOSS->ColHeaderText(9), QStringLiteral("Suite"));
    EXPECT_FALSE(f.DBG_ListeDOSS->ColHidden(9));
    // Esc in field 1 then keeps the focus there.
    f.CTX_USER[0]->setFocus();
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(f.CTX_USER[0], &esc);
    EXPECT_EQ(f.focusWidget(), f.CTX_USER[0]);
}

TEST_F(FdevTest, HiddenByTheCompositionTheWindowKeepsItsVersion)
{
    FDEV& f = open();
    ASSERT_TRUE(go(QStringLiteral("ABC"), 7));
    f.DBD_DEV->MoveFirst();
    ASSERT_EQ(f.FDEV_NSEQ->text(), QStringLiteral("0"));
    // The composition hides the dossier window while it runs; the window's own state stays.
    f.hide();
    ASSERT_TRUE(go(QStringLiteral("ABC"), 7));
    EXPECT_EQ(f.FDEV_NSEQ->text(), QStringLiteral("0"));
    // And the dossier save still saves the version first.
    f.FDEV_NOTE->editor()->setPlainText(QStringLiteral("Vu en atelier"));
    f.Cmd_DOSSUpdate_Click();
    EXPECT_EQ(sql(QStringLiteral("select TDEV_NOTE from TDEV where TDEV_NUMDOSS = 7 and TDEV_NSEQ = 0")).toString(),
              QStringLiteral("Vu en atelier"));
    f.show();
}

TEST_F(FdevTest, BrowsingButtonsLeaveANewDossierAndARestrictedList)
{
    FDEV& f = open();
    f.Cmd_DOSSADD_Click();
    f.CMD_SOCSUIV_Click();
    EXPECT_EQ(f.DBD_DOS->Recordset()->EditMode(), db::dbEditAdd);
    f.CMD_DernDevis_Click();
    EXPECT_EQ(f.DBD_DOS->Recordset()->EditMode(), db::dbEditAdd);
    EXPECT_EQ(f.focusWidget(), f.CTX_DOS_CodCli);
    f.Cmd_DOSSAnnul_Click();
    delete w.data();
    kxtest::processEvents();

    // A salesman's list without the latest dossier: "Derniers Devis >" leaves the current one.
    app::applidev().Gl_Cal = QStringLiteral("PM");
    q.base->Execute(QStringLiteral("UPDATE TDEV SET TDEV_DATE = ? WHERE TDEV_NUMDOSS = 3"), 0, {when(2024, 4, 2)});
    FDEV& g = open();
    ASSERT_TRUE(go(QStringLiteral("XYZ"), 3));
    g.CMD_DernDevis_Click();  // ABC's highest dossier with a version is 7, not in this list
    EXPECT_EQ(g.DBD_DOS->Recordset()->value(QStringLiteral("TDOS_SOC")).toString(), QStringLiteral("XYZ"));
    g.CMD_DernDevis_Click();  // the same latest date: XYZ 3
    EXPECT_EQ(g.DBD_DOS->Recordset()->value(QStringLiteral("TDOS_SOC")).toString(), QStringLiteral("XYZ"));
    EXPECT_EQ(dossierNumber(), QStringLiteral("3"));
}

TEST_F(FdevTest, F8SavesTheDossierAndF10TheVersionFromTheirFields)
{
    FDEV& f = open();
    ASSERT_TRUE(go(QStringLiteral("ABC"), 7));
    auto press = [](QWidget* target, int key) {
        QKeyEvent k(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(target, &k);
    };
    f.FDEV_NOTE->editor()->setPlainText(QStringLiteral("Remise en main propre"));
    press(f.FDEV_NOTE->editor(), Qt::Key_F10);
    EXPECT_EQ(sql(QStringLiteral("select TDEV_NOTE from TDEV where TDEV_NUMDOSS = 7 and TDEV_NSEQ = 1")).toString(),
              QStringLiteral("Remise en main propre"));
    f.FDOS_CM->setText(QStringLiteral("CM-7"));
    f.FDOS_CM->setDataChanged(true);
    press(f.FDOS_CM, Qt::Key_F8);
    EXPECT_EQ(sql(QStringLiteral("select TDOS_CM from TDOS where TDOS_NUMDOSS = 7")).toString(), QStringLiteral("CM-7"));
    EXPECT_FALSE(services::Dirty(&f));
}

TEST_F(FdevTest, ListRestoredAfterAnEmptySelectionAndRefreshRefusals)
{
    app::applidev().Gl_Cal = QStringLiteral("PM");
    FDEV& f = open();
    // The list restored after a selection that found nothing is the salesman's, not all dossiers.
    f.DBD_DOS->setRecordSource(QStringLiteral("select * from TDOS where TDOS_CLIENT = 'NONE'"));
    f.DBD_DOS->Refresh();
    f.Refresh_ListeDoss();
    f.DBG_ListeDOSS->fetchAll();
    EXPECT_EQ(f.DBG_ListeDOSS->MaxRows(), 2);
    EXPECT_EQ(f.DBD_DOS->RecordSource(), f.SQL_ListeDoss);

    // "Ac&tu." refuses unsaved input, and a new dossier being entered.
    ASSERT_TRUE(go(QStringLiteral("XYZ"), 3));
    f.FDOS_CM->setText(QStringLiteral("X"));
    f.FDOS_CM->setDataChanged(true);
    boxes.expectMsgBox(kSaisie);
    f.CMD_REFRESH_Click();
    f.Cmd_DOSSAnnul_Click();
    f.Cmd_DOSSADD_Click();  // the salesman is already put in: unsaved input too
    boxes.expectMsgBox(kSaisie);
    f.CMD_REFRESH_Click();
    EXPECT_EQ(f.DBD_DOS->Recordset()->EditMode(), db::dbEditAdd);
    f.Cmd_DOSSAnnul_Click();
    // Otherwise it reads the dossiers again and comes back to the current one.
    ASSERT_TRUE(go(QStringLiteral("XYZ"), 3));
    f.CMD_REFRESH_Click();
    EXPECT_EQ(f.DBD_DOS->Recordset()->value(QStringLiteral("TDOS_SOC")).toString(), QStringLiteral("XYZ"));
    EXPECT_EQ(dossierNumber(), QStringLiteral("3"));
}

TEST_F(FdevTest, AnEmptyDossierTable)
{
    q.base->Execute(QStringLiteral("DELETE FROM TDOS"));
    FDEV& f = open();
    EXPECT_FALSE(f.listeADossiers());
    EXPECT_TRUE(f.Frm_dev->isVisibleTo(&f));
    EXPECT_FALSE(f.FRM_DevVide->isVisibleTo(&f));
    // The version commands have nothing to act on.
    f.Cmd_DevADD_Click();
    f.Cmd_DevDelete_Click();
    f.Cmd_DOSSDelete_Click();
    EXPECT_TRUE(boxes.recorded().empty());
    EXPECT_EQ(sql(QStringLiteral("select count(*) from TDEV where TDEV_NUMDOSS = 7")).toInt(), 2);
}

TEST_F(FdevTest, ANewVersionIsWrittenOnlyByItsSave)
{
    FDEV& f = open();
    ASSERT_TRUE(go(QStringLiteral("ABC"), 7));
    f.Cmd_DevADD_Click();
    f.FDEV_NOTE->editor()->setPlainText(QStringLiteral("brouillon"));
    // Cancelling the dossier re-reads its versions: the pending one goes, nothing is written.
    f.Cmd_DOSSAnnul_Click();
    EXPECT_EQ(sql(QStringLiteral("select count(*) from TDEV")).toInt(), 3);
    EXPECT_NE(f.DBD_DEV->Recordset()->EditMode(), db::dbEditAdd);
    EXPECT_EQ(f.FDEV_NSEQ->text(), QStringLiteral("1"));
    // Closing the window with a version being entered is refused like any unsaved input.
    f.Cmd_DevADD_Click();
    boxes.expectMsgBox(kSaisie);
    EXPECT_FALSE(f.close());
    EXPECT_EQ(sql(QStringLiteral("select count(*) from TDEV")).toInt(), 3);
    f.Cmd_DevAnnul_Click();
}

TEST_F(FdevTest, LeavingANewDossierForAnotherIsRefused)
{
    FDEV& f = open();
    f.Cmd_DOSSADD_Click();  // nothing typed yet
    boxes.expectMsgBox(kSaisie);
    EXPECT_FALSE(go(QStringLiteral("ABC"), 7));
    EXPECT_TRUE(f.Fl_NouvDossier);
    EXPECT_EQ(f.DBD_DOS->Recordset()->EditMode(), db::dbEditAdd);
    // Completed and saved, it takes a new number; dossier 7 keeps its own.
    f.DBC_SOC->setCurrentIndex(f.DBC_SOC->findText(QStringLiteral("Société ABC")));
    f.DBC_SOC->setDataChanged(true);
    f.DBC_TYP->setCurrentIndex(f.DBC_TYP->findText(QStringLiteral("Standard")));
    f.DBC_TYP->setDataChanged(true);
    f.CTX_DOS_CodCli->setText(QStringLiteral("C1"));
    f.CTX_DOS_CodCli->setDataChanged(true);
    f.Cmd_DOSSUpdate_Click();
    EXPECT_EQ(sql(QStringLiteral("select count(*) from TDOS where TDOS_SOC = 'ABC' and TDOS_NUMDOSS in (7, 9)")).toInt(), 2);
    EXPECT_EQ(dossierNumber(), QStringLiteral("9"));
}

TEST_F(FdevTest, BrowsingTheVersionsOfADossier)
{
    FDEV& f = open();
    ASSERT_TRUE(go(QStringLiteral("ABC"), 7));
    ASSERT_EQ(f.FDEV_NSEQ->text(), QStringLiteral("1"));
    f.Nav_Dev_Click(0);
    EXPECT_EQ(f.FDEV_NSEQ->text(), QStringLiteral("0"));
    EXPECT_EQ(f.CTX_TARMAT->text(), QStringLiteral("V1"));
    EXPECT_EQ(f.CTX_TARMO->text(), QStringLiteral("R"));
    f.Nav_Dev_Click(1);  // stays on the first
    EXPECT_EQ(f.FDEV_NSEQ->text(), QStringLiteral("0"));
    // Moving again to the dossier shown keeps its version; another dossier shows its last.
    ASSERT_TRUE(go(QStringLiteral("ABC"), 7));
    EXPECT_EQ(f.FDEV_NSEQ->text(), QStringLiteral("0"));
    ASSERT_TRUE(go(QStringLiteral("XYZ"), 3));
    ASSERT_TRUE(go(QStringLiteral("ABC"), 7));
    EXPECT_EQ(f.FDEV_NSEQ->text(), QStringLiteral("1"));
    f.Nav_Dev_Click(2);  // stays on the last
    EXPECT_EQ(f.FDEV_NSEQ->text(), QStringLiteral("1"));
    // A changed version is saved or cancelled first.
    f.FDEV_NOTE->editor()->setPlainText(QStringLiteral("modifiée"));
    boxes.expectMsgBox(kSaisie);
    f.Nav_Dev_Click(0);
    EXPECT_EQ(f.FDEV_NSEQ->text(), QStringLiteral("1"));
    f.Cmd_DevAnnul_Click();
    f.Nav_Dev_Click(0);
    EXPECT_EQ(f.FDEV_NSEQ->text(), QStringLiteral("0"));
    // Without versions the arrows are off.
    ASSERT_TRUE(go(QStringLiteral("ABC"), 8));
    EXPECT_FALSE(f.Nav_Dev[0]->isEnabled());
}

TEST_F(FdevTest, TheOperationCombo)
{
    data::addRow(*q.base, QStringLiteral("TBUSER_LIBOPE"), {{QStringLiteral("TBUSER_Ordre"), 1}, {QStringLiteral("TBUSER_Libelle"), QStringLiteral("Révision")}});
    q.base->Execute(QStringLiteral("UPDATE TDOS SET TDOS_RESUME = 'Carrosserie' WHERE TDOS_NUMDOSS = 7"));
    FDEV& f = open();
    ASSERT_TRUE(go(QStringLiteral("ABC"), 7));
    ASSERT_TRUE(f.BXC_LibOpe->isVisibleTo(&f));
    EXPECT_EQ(f.BXC_LibOpe->currentText(), QStringLiteral("Carrosserie"));
    // The operation box under the combo gives its focus to the combo.
    f.FDOS_RESUME->setFocus();
    EXPECT_EQ(f.focusWidget(), f.BXC_LibOpe);
    // Typed in the combo, the operation is the dossier's; Enter moves on to the sub-type.
    f.BXC_LibOpe->lineEdit()->setText(QString());
    for (QChar c : QStringLiteral("Vidange")) {
        QKeyEvent k(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(f.BXC_LibOpe->lineEdit(), &k);
    }
    EXPECT_EQ(f.FDOS_RESUME->text(), QStringLiteral("Vidange"));
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(f.BXC_LibOpe->lineEdit(), &enter);
    EXPECT_EQ(f.focusWidget(), f.CTX_STYPTRAV);
    f.Cmd_DOSSUpdate_Click();
    EXPECT_EQ(sql(QStringLiteral("select TDOS_RESUME from TDOS where TDOS_NUMDOSS = 7")).toString(), QStringLiteral("Vidange"));
}
