// The dossier window and the customer window together: a new prospect created while a dossier is
// entered comes back in the dossier window's customer pick list, and nothing is written into the
// dossier.
#include "customers/FCLIDEV.h"

#include "dossiers/fdev_fixture.h"
#include "startup/working_windows.h"
#include "support/main_window.h"

#include <QPushButton>

namespace {

class NewProspect : public kxtest::FdevTest {
protected:
    QPointer<QWidget> main;

    void SetUp() override
    {
        FdevTest::SetUp();
        data::addRow(*com, "TCAT", {{"TCAT_CODE", "PRO"}, {"TCAT_LIBELLE", "Professionnel"}});
        customers::registerFCLIDEV();
        // The main window with the two windows' task buttons, loaded first as the program does.
        main = kxtest::loadMainWindow({"CMD_M_DEVI_DEVIS", "CMD_M_CLIDEV"});
    }
    void TearDown() override
    {
        if (auto* c = ui::findWindow("FCLIDEV"))
            delete c;
        startup::registerWorkingWindow("FCLIDEV", {});
        FdevTest::TearDown();
        if (main) {
            ui::unload(main);
            delete main.data();
        }
        kxtest::processEvents();
    }
    QStringList pickList()
    {
        QStringList codes;
        auto rs = w->DBD_CLILST->Recordset()->Clone();
        for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext())
            codes << rs->value("TCLI_CODE").toString();
        return codes;
    }
};

TEST_F(NewProspect, IsCreatedFromTheDossierWindowAndAppearsInItsPickList)
{
    auto& f = open();
    ASSERT_TRUE(go("ABC", 7));
    auto& a = app::applidev();
    a.Code_NouvCli = "OLD";
    ASSERT_TRUE(f.Cmd_NouvCli->isEnabled());
    f.Cmd_NouvCli->click();
    kxtest::processEvents();
    EXPECT_TRUE(a.Code_NouvCli.isEmpty());
    auto* c = qobject_cast<customers::FCLIDEV*>(ui::findWindow("FCLIDEV"));
    ASSERT_NE(c, nullptr);
    ASSERT_TRUE(c->isVisible());

    // The customer window opens on a new card at its code box's first focus.
    c->FCLI_CODE_GotFocus();
    ASSERT_TRUE(c->Fl_NouvFiche);
    EXPECT_FALSE(a.Fl_CliDepuisDev);
    c->FCLI_CODE->setText("PROSP1");
    c->FCLI_RS->setText("Prospect du jour");
    c->FCLI_ADR1->setText("3 place Neuve");
    c->FCLI_CODP->setText("38000");
    c->FCLI_VILLE->setText("Grenoble");
    for (auto* b : {c->FCLI_CODE, c->FCLI_RS, c->FCLI_ADR1, c->FCLI_CODP, c->FCLI_VILLE})
        b->setDataChanged(true);
    c->DBC_CAT->setCurrentIndex(0);
    emit c->DBC_CAT->activated(0);
    c->Cmd_Update_Click();
    EXPECT_EQ(a.Code_NouvCli, "PROSP1");

    // Back in the dossier window: the pick list knows the prospect; the dossier is unchanged.
    f.activateWindow();
    f.Form_Activate();
    kxtest::processEvents();
    EXPECT_TRUE(pickList().contains("PROSP1"));
    EXPECT_EQ(sql("SELECT TDOS_CLIENT FROM TDOS WHERE TDOS_SOC = 'ABC' AND TDOS_NUMDOSS = 7").toString(), "C1");
    EXPECT_EQ(f.CTX_DOS_CodCli->text(), "C1");
}

}  // namespace
