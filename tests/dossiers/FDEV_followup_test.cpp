// The dossier window with the reminders window: its reminders button opens the reminders only
// while no input is pending, and a reminder's "Voir dossier" brings the dossier window to that
// dossier.
#include "customers/FREL.h"
#include "dossiers/FDEV.h"
#include "fdev_fixture.h"

#include "startup/working_windows.h"
#include "support/main_window.h"

#include <QPushButton>

#include <gtest/gtest.h>

using namespace dossiers;

namespace {

class FdevFollowUp : public kxtest::FdevTest {
protected:
    QPointer<QWidget> main;

    void SetUp() override
    {
        FdevTest::SetUp();
        main = kxtest::loadMainWindow({"CMD_M_RELA", "CMD_M_DEVI_DEVIS"});
        registerFDEV();
        customers::registerFollowUpWindows();
    }
    void TearDown() override
    {
        if (QWidget* rel = ui::findWindow("FREL"))
            delete rel;
        FdevTest::TearDown();
        if (main) {
            ui::unload(main);
            delete main.data();
        }
        kxtest::processEvents();
        for (const char* name : {"FDEV", "FREL", "FVISIT", "FRENTA"})
            startup::registerWorkingWindow(name, {});
    }
};

TEST_F(FdevFollowUp, RemindersButtonAndVoirDossier)
{
    w = qobject_cast<FDEV*>(startup::showWorkingWindow("FDEV", startup::WindowMode::Modeless));
    ASSERT_TRUE(w);
    kxtest::processEvents();
    FDEV& f = *w;

    // Pending input: the button does nothing.
    ASSERT_TRUE(go("XYZ", 3));
    f.FDOS_CM->setText("Changé");
    f.FDOS_CM->setDataChanged(true);
    f.Cmd_Relances_Click();
    EXPECT_EQ(ui::findWindow("FREL"), nullptr);
    f.Cmd_DOSSAnnul_Click();

    f.Cmd_Relances_Click();
    auto* rel = qobject_cast<customers::FREL*>(ui::findWindow("FREL"));
    ASSERT_TRUE(rel);
    ASSERT_EQ(rel->DBG_Liste->totalRows(), 1);
    EXPECT_EQ(rel->cell(customers::FREL::ColDoss, 1), "7");

    // "Voir dossier": the dossier window moves to the reminder's dossier.
    ASSERT_TRUE(go("XYZ", 3));
    rel->showDossier(1);
    kxtest::processEvents();
    f.Form_Activate();
    EXPECT_EQ(f.DBD_DOS->Recordset()->value("TDOS_SOC").toString(), "ABC");
    EXPECT_EQ(f.DBD_DOS->Recordset()->value("TDOS_NUMDOSS").toInt(), 7);
}

}  // namespace
