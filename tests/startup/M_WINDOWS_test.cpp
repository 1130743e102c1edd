// Window services: finding a window by its title, bringing an application to the front, and the
// centring of the windows in the work area.
#include "startup/M_WINDOWS.h"

#include "app/APPLIDEV.h"

#include "support/qt_app.h"
#include "support/scripted_dialogs.h"

#include "platform/ui/screen.h"
#include "platform/ui/windows.h"

#include <QApplication>
#include <QWidget>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using namespace startup;

class WindowServicesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        kxtest::application();
        closeAll();
        // The centring test writes Haut_Menu and Haut_Zone into the shared application state, so
        // it is reset before and after every test.
        app::resetApplidev();
    }
    void TearDown() override
    {
        // The raisers set by the tests capture a local list by reference; one left in place would
        // write to a list that is gone.
        setOfficeWindowRaiser({});
        closeAll();
        app::resetApplidev();
    }
    void closeAll()
    {
        for (QWidget* w : ui::loadedWindows())
            ui::unload(w);
        kxtest::processEvents();
    }
    QWidget* window(const char* name, const QString& caption, bool visible = true)
    {
        auto* w = new QWidget;
        w->setObjectName(QLatin1String(name));
        w->setWindowTitle(caption);
        // Hidden windows are loaded too, so visibility is the only thing that sets them apart when
        // Cherche_Fenetre searches.
        ui::load(w);
        if (visible)
            w->show();
        return w;
    }
};

// An office application as the services see it.
struct FakeApplication {
    bool visible = false;
    int activations = 0;
    bool failVisible = false;
    void setVisible(bool v)
    {
        // Throws before visible is changed, as a failed automation call would, so the caller has
        // to cope with a step that did nothing.
        if (failVisible)
            throw std::runtime_error("Automation error");
        visible = v;
    }
    void Activate() { ++activations; }
};

TEST_F(WindowServicesTest, ChercheFenetreMatchesAFragmentInAnyCase)
{
    window("MENUDEV", QStringLiteral("KORVANEX   V9.5.01"));
    QWidget* dossiers = window("FDEV", QStringLiteral("Gestion des devis - SOC1"));
    window("FHIDDEN", QStringLiteral("Devis caché"), false);
    EXPECT_EQ(Cherche_Fenetre(QStringLiteral("gestion des DEVIS")), dossiers);
    EXPECT_EQ(Cherche_Fenetre(QStringLiteral("caché")), nullptr) << "hidden windows are skipped";
    EXPECT_EQ(Cherche_Fenetre(QStringLiteral("Microsoft Word")), nullptr);
    EXPECT_NE(Cherche_Fenetre(QString()), nullptr) << "an empty fragment matches a window with a caption";
}

TEST_F(WindowServicesTest, PremierPlanAsksTheOfficeLinkForItsWindows)
{
    window("MENUDEV", QStringLiteral("KORVANEX"));
    QStringList asked;
    setOfficeWindowRaiser([&](const QString& fragment) {
        asked.append(fragment);
        return true;
    });
    Premier_Plan(QStringLiteral("Microsoft Word"));
    Premier_Plan(QStringLiteral("KORVANEX"));  // the program's own window: the office is not asked
    // The program's own windows are searched first. The first title is found in none of them and
    // goes to the raiser; the second belongs to the window made above and never gets there.
    EXPECT_EQ(asked, QStringList{QStringLiteral("Microsoft Word")});
    setOfficeWindowRaiser({});
    Premier_Plan(QStringLiteral("Microsoft Word"));  // nobody to ask: nothing happens
}

TEST_F(WindowServicesTest, ActiveApplicationAlwaysSucceeds)
{
    FakeApplication word;
    QStringList asked;
    setOfficeWindowRaiser([&](const QString& fragment) {
        asked.append(fragment);
        return false;  // no such window
    });
    // True comes back although the raiser has just answered that no such window exists; the result
    // does not tell whether anything came to the front.
    EXPECT_TRUE(Active_Application(word, QStringLiteral("Microsoft Word")));
    EXPECT_TRUE(word.visible);
    EXPECT_EQ(word.activations, 1);
    EXPECT_EQ(asked, QStringList{QStringLiteral("Microsoft Word")});

    // A failing step is shown alone and the next steps run.
    word.failVisible = true;
    kxtest::ScriptedDialogs boxes;
    boxes.expectMsgBox(QStringLiteral("Automation error")).withStyle(ui::vbOKOnly);
    EXPECT_TRUE(Active_Application(word, QStringLiteral("Microsoft Word")));
    // Up from 1 to 2: the exception from setVisible was shown in a box and Activate still ran
    // after it.
    EXPECT_EQ(word.activations, 2);
}

TEST_F(WindowServicesTest, WindowsCentreInTheWorkAreaUnderTheMainWindow)
{
    kxtest::ScreenSizeGuard screen(15360, 11520);
    QWidget* main = window("MENUDEV", QStringLiteral("KORVANEX"));
    ui::moveTwips(main, 0, 0, 12915, 900);
    app::applidev().Haut_Menu = 901;
    app::applidev().Haut_Zone = 10000;
    QWidget* w = window("FSOC", QStringLiteral("Sociétés"));
    ui::moveTwips(w, 0, 0, 6000, 4500);
    Centre_Fenetre(w);
    // Centred on the main window's width, not the screen's: (12915 - 6000) / 2 gives 3457, where
    // the 15360 screen would give 4680. The top is 901 + 2750 = 3651, the middle of the zone below
    // the menu. The tolerance of 15 twips is one pixel.
    EXPECT_NEAR(ui::leftTwips(w), (12915 - 6000) / 2, 15);
    EXPECT_NEAR(ui::topTwips(w), 901 + (10000 - 4500) / 2, 15);
}

}  // namespace
