// The dossier window as its users meet it: a salesman's workstation coming back to the window,
// the second-currency amount, an empty selection, and a suite without commercial database.
// (Refusals in their own words: FDEV_test.)
#include "dossiers/FDEV.h"
#include "fdev_fixture.h"
#include "support/modal.h"

#include "services/grids/FSELECT.h"
#include "services/grids/Outils_Grille.h"

#include <QApplication>
#include <QDialog>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

using namespace dossiers;

using kxtest::FdevTest;
using kxtest::when;

namespace {

class FdevBehaviourTest : public FdevTest {
protected:
    // The list's rows as "company number", in the order shown.
    QStringList rows()
    {
        QStringList out;
        w->DBG_ListeDOSS->fetchAll();
        for (int r = 1; r <= w->DBG_ListeDOSS->MaxRows(); ++r)
            out << cell(1, r) + QLatin1Char(' ') + cell(2, r);
        return out;
    }
    QString current()
    {
        auto rs = w->DBD_DOS->Recordset();
        return rs->value(QStringLiteral("TDOS_SOC")).toString() + QLatin1Char(' ')
               + rs->value(QStringLiteral("TDOS_NUMDOSS")).toString();
    }
    // Window becomes the active window, as a window manager makes it.
    static void activate(QWidget& window)
    {
        window.activateWindow();
        QApplication::setActiveWindow(&window);
        kxtest::processEvents();
    }
    // The window loses the activation to Other, then gets it back.
    void leaveAndComeBack(QWidget& other)
    {
        other.show();
        activate(other);
        other.hide();
        activate(*w);
    }
    // A dossier another workstation adds meanwhile.
    void addedElsewhere(const QString& soc, int num)
    {
        q.addDossier(soc, num, QStringLiteral("C2"));
        q.base->Execute(QStringLiteral("UPDATE TDOS SET TDOS_CAL = 'PM' WHERE TDOS_SOC = ? AND TDOS_NUMDOSS = ?"), 0,
                        {soc, num});
    }
};

using kxtest::whenShown;

TEST_F(FdevBehaviourTest, ASalesmansListKeepsTheWindowsOrderAndTheShownDossierAndVersion)
{
    app::applidev().Gl_Cal = QStringLiteral("PM");
    addedElsewhere(QStringLiteral("ABC"), 5);
    addVersion(QStringLiteral("XYZ"), 3, 1, when(2024, 6, 3), QVariant(), QStringLiteral("R"), QStringLiteral("V"));
    FDEV& f = open();
    // Company, then the newest dossier first, as the window's own list.
    EXPECT_EQ(rows(), (QStringList{"ABC 8", "ABC 5", "XYZ 3"}));
    EXPECT_TRUE(f.SQL_ListeDoss.contains(QStringLiteral("'PM'")));

    // The user looks at version 0 of XYZ 3, goes to another window and comes back.
    ASSERT_TRUE(go(QStringLiteral("XYZ"), 3));
    EXPECT_EQ(f.FDEV_NSEQ->text(), QStringLiteral("1"));
    f.DBD_DEV->MoveFirst();
    EXPECT_EQ(f.FDEV_NSEQ->text(), QStringLiteral("0"));
    addedElsewhere(QStringLiteral("XYZ"), 4);
    QWidget other;
    leaveAndComeBack(other);
    // The list is read again (the new dossier is in it) and the window stays where it was.
    EXPECT_EQ(rows(), (QStringList{"ABC 8", "ABC 5", "XYZ 4", "XYZ 3"}));
    EXPECT_EQ(current(), QStringLiteral("XYZ 3"));
    EXPECT_EQ(dossierNumber(), QStringLiteral("3"));
    EXPECT_EQ(f.FDEV_NSEQ->text(), QStringLiteral("0"));
    EXPECT_EQ(f.CTX_NBRDEV->text(), QStringLiteral("1"));
}

TEST_F(FdevBehaviourTest, ABoxOfTheWindowItselfDoesNotReadTheListAgain)
{
    app::applidev().Gl_Cal = QStringLiteral("PM");
    FDEV& f = open();
    activate(f);
    ASSERT_TRUE(go(QStringLiteral("XYZ"), 3));
    addedElsewhere(QStringLiteral("ABC"), 5);

    // A box the window shows (a message, a refusal): closing it comes back to the same list.
    QDialog box(&f);
    box.setModal(true);
    QTimer::singleShot(0, &box, [&] {
        activate(box);
        box.accept();
    });
    box.exec();
    activate(f);
    EXPECT_EQ(rows(), (QStringList{"ABC 8", "XYZ 3"}));
    EXPECT_EQ(current(), QStringLiteral("XYZ 3"));
    EXPECT_EQ(dossierNumber(), QStringLiteral("3"));

    // Coming back from another window reads it again, still on the same dossier.
    QWidget other;
    leaveAndComeBack(other);
    EXPECT_EQ(rows(), (QStringList{"ABC 8", "ABC 5", "XYZ 3"}));
    EXPECT_EQ(current(), QStringLiteral("XYZ 3"));
}

TEST_F(FdevBehaviourTest, AnEmptySelectionStaysEmptyUntilTheUserRestoresTheList)
{
    app::applidev().Gl_Cal = QStringLiteral("PM");
    FDEV& f = open();
    activate(f);
    auto selectOn = [&](int column, const QString& value) {
        f.DBG_ListeDOSS->SetActiveCell(column, 1);
        whenShown<services::FSELECT>([value](services::FSELECT& d) {
            d.DBC3_SELECTION->setCurrentIndex(1);
            d.CTX3_SELECTION->setText(value);
            d.Cmd_GoSelection->click();
        });
        f.Cmd_ToolBar_Click(services::OutilSelection);
        kxtest::processEvents();
    };
    boxes.expectMsgBox(QStringLiteral("Sélection vide."));
    selectOn(3, QStringLiteral("NONE"));
    EXPECT_TRUE(rows().isEmpty());
    // Coming back to the window leaves the result as it is.
    QWidget other;
    leaveAndComeBack(other);
    EXPECT_TRUE(rows().isEmpty());
    // An empty value goes back to the salesman's list.
    selectOn(3, QString());
    EXPECT_EQ(rows(), (QStringList{"ABC 8", "XYZ 3"}));

    // "Ac&tu." on an empty result restores the list too.
    boxes.expectMsgBox(QStringLiteral("Sélection vide."));
    selectOn(3, QStringLiteral("NONE"));
    EXPECT_TRUE(rows().isEmpty());
    f.CMD_REFRESH_Click();
    EXPECT_EQ(rows(), (QStringList{"ABC 8", "XYZ 3"}));
}

TEST_F(FdevBehaviourTest, AnEmptySelectionShowsNoDossier)
{
    FDEV& f = open();
    activate(f);
    ASSERT_TRUE(go(QStringLiteral("ABC"), 7));
    ASSERT_EQ(f.FCLI_RS->text(), QStringLiteral("Garage Dupont"));
    ASSERT_FALSE(f.FDEV_DATE->text().isEmpty());
    f.DBG_ListeDOSS->SetActiveCell(3, 1);
    whenShown<services::FSELECT>([](services::FSELECT& d) {
        d.DBC3_SELECTION->setCurrentIndex(0);   // "Commençant par"
        d.CTX3_SELECTION->setText(QStringLiteral("xyz"));
        d.Cmd_GoSelection->click();
    });
    boxes.expectMsgBox(QStringLiteral("Sélection vide."));
    f.Cmd_ToolBar_Click(services::OutilSelection);
    kxtest::processEvents();
    ASSERT_TRUE(rows().isEmpty());
    // Nothing of the dossier shown before stays: its customer, its version's date, amount, hours.
    EXPECT_EQ(f.FCLI_RS->text(), QString());
    EXPECT_EQ(f.FCLI_TEL1->text(), QString());
    EXPECT_EQ(f.FDEV_DATE->text(), QString());
    EXPECT_EQ(f.FDEV_MONTANT->text(), QString());
    EXPECT_EQ(f.FDEV_TEMPS->text(), QString());
    EXPECT_EQ(f.CTX_TARMAT->text(), QString());
    EXPECT_FALSE(f.FDEV_NSEQ->isVisible());
    EXPECT_FALSE(f.Cmd_DevEditer->isEnabled());
    // The list restored shows its dossier again.
    f.CMD_REFRESH_Click();
    kxtest::processEvents();
    ASSERT_FALSE(rows().isEmpty());
    EXPECT_FALSE(f.FCLI_RS->text().isEmpty());
}

TEST_F(FdevBehaviourTest, TheSecondCurrencyFollowsTheShownVersionsAmount)
{
    app::applidev().Gl_CoefDev = 2;
    app::applidev().Gl_LibDev2 = QStringLiteral("FRF");
    q.base->Execute(QStringLiteral("UPDATE TDEV SET TDEV_MONTANT = 100 WHERE TDEV_NUMDOSS = 7 AND TDEV_NSEQ = 1"));
    FDEV& f = open();
    const QString sep = QString(services::decimalSeparator());
    ASSERT_TRUE(go(QStringLiteral("ABC"), 7));
    EXPECT_EQ(f.CTX_DEVISE->text(), QStringLiteral("200") + sep + QStringLiteral("00 FRF"));
    // Version 0 has no amount: nothing stands beside it.
    f.DBD_DEV->MoveFirst();
    EXPECT_EQ(f.FDEV_MONTANT->text(), QString());
    EXPECT_EQ(f.CTX_DEVISE->text(), QString());
    // Another dossier whose version has no amount, after one that had.
    f.DBD_DEV->MoveLast();
    EXPECT_FALSE(f.CTX_DEVISE->text().isEmpty());
    ASSERT_TRUE(go(QStringLiteral("XYZ"), 3));
    EXPECT_EQ(f.CTX_DEVISE->text(), QString());
}

TEST_F(FdevBehaviourTest, WithoutCommercialDatabaseTheCustomersComeFromTheQuoteDatabase)
{
    // The customers of the quote database, as the start-up opens them for such a suite.
    data::addRow(*q.base, QStringLiteral("TCLI"), {{QStringLiteral("TCLI_CODE"), QStringLiteral("C1")},
                                                  {QStringLiteral("TCLI_RS"), QStringLiteral("Garage Dupont (devis)")},
                                                  {QStringLiteral("TCLI_Valide"), -1}});
    data::addRow(*q.base, QStringLiteral("TCLI"), {{QStringLiteral("TCLI_CODE"), QStringLiteral("C2")},
                                                  {QStringLiteral("TCLI_RS"), QStringLiteral("Transports (devis)")}});
    data::addRow(*q.base, QStringLiteral("TCLI_CONTACT"),
                 {{QStringLiteral("TCLI_CONTACT_CodCli"), QStringLiteral("C1")}, {QStringLiteral("TCLI_CONTACT_Num"), 1},
                  {QStringLiteral("TCLI_CONTACT_Nom"), QStringLiteral("M. O Brien")},
                  {QStringLiteral("TCLI_CONTACT_Tel"), QStringLiteral("0607080910")}});
    auto& a = app::applidev();
    a.Rep_Com.clear();
    a.Mdb_Com.clear();
    a.DB_Com.reset();
    a.RS_Cli = q.base->OpenRecordset(QStringLiteral("TCLI"), db::dbOpenTable, db::dbReadOnly);
    a.RS_Cli->setIndex(QStringLiteral("PrimaryKey"));

    FDEV& f = open();
    EXPECT_EQ(cell(14, 1), QStringLiteral("Transports (devis)"));  // ABC 8
    EXPECT_EQ(cell(14, 2), QStringLiteral("Garage Dupont (devis)"));  // ABC 7
    ASSERT_TRUE(go(QStringLiteral("ABC"), 7));
    EXPECT_EQ(f.FCLI_RS->text(), QStringLiteral("Garage Dupont (devis)"));
    EXPECT_EQ(f.FCLI_TEL1->text(), QStringLiteral("0607080910"));
    EXPECT_EQ(f.DBC_Contact->count(), 1);
    // The pick list reads the same customers.
    ASSERT_TRUE(f.DBD_CLILST->Recordset());
    EXPECT_EQ(f.DBD_CLILST->Recordset()->RecordCount(), 2);
}

}  // namespace
