// The splash window: its picture, its place under the main window and the work area's height.
#include "startup/FSPLASH.h"

#include "app/APPLIDEV.h"

#include "support/qt_app.h"
#include "support/scripted_dialogs.h"

#include "platform/sys/error.h"
#include "platform/ui/screen.h"
#include "platform/ui/windows.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace startup;

// Checks where the splash window lands, which picture it shows and the work area height it
// records, on screens of a simulated size. Each test calls startOn to fake the screen and load a
// main window, then Affiche_Accueil to place the splash under it, and reads the outcome from
// splashWindow and the shared applidev record. Settings that steer the splash go into that record
// between the two calls. Loaded windows and applidev outlive a test, so both are cleared before
// and after it.
class SplashTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        kxtest::application();
        closeAll();
        app::resetApplidev();
    }
    void TearDown() override
    {
        closeAll();
        app::resetApplidev();
    }
    void closeAll()
    {
        for (QWidget* w : ui::loadedWindows())
            ui::unload(w);
        kxtest::processEvents();
    }
    // The main window is 900 twips high and leaves 2445 twips free on the right, so a 15360 screen
    // gives 12915; a 12000 screen is taken whole.
    QWidget* startOn(int width, int height)
    {
        // Held by the fixture rather than a local, so the simulated size lasts after startOn
        // returns.
        screen_ = std::make_unique<kxtest::ScreenSizeGuard>(width, height);
        auto* main = new QWidget;
        main->setObjectName(QStringLiteral("MENUDEV"));
        ui::moveTwips(main, 0, 0, width == 12000 ? 12000 : width - 2445, 900);
        ui::load(main);
        return main;
    }
    std::unique_ptr<kxtest::ScreenSizeGuard> screen_;
    QTemporaryDir dir_;
};

TEST_F(SplashTest, PlacedUnderTheMainWindowDownToTheBottom)
{
    QWidget* main = startOn(15360, 11520);
    Affiche_Accueil(main);
    FAcceuil* splash = splashWindow();
    ASSERT_NE(splash, nullptr);
    EXPECT_TRUE(splash->isVisible());
    EXPECT_EQ(ui::loadedWindows().size(), 2);
    // Under the main window's title bar too.
    const int frame = ui::frameHeightTwips(main);
    ASSERT_GT(frame, 0);
    // The 15 twips of tolerance are one pixel at 96 dpi, enough to absorb rounding to whole
    // pixels.
    EXPECT_NEAR(ui::topTwips(splash), 900 + frame + 1, 15);
    EXPECT_EQ(ui::leftTwips(splash), 0);
    EXPECT_EQ(ui::widthTwips(splash), 12915);
    EXPECT_NEAR(ui::heightTwips(splash), 11520 - 900 - frame, 15);
    // The work area is the window's height after its calibration.
    const double r = 12915.0 / 11970;
    // The scale follows the window's width: 12915 / 11970 is about 1.079, so the expected height
    // is near 9710 twips.
    EXPECT_NEAR(app::applidev().Haut_Zone, 9000 * r, 15);
    EXPECT_TRUE(splash->Img_acceuil()->isVisible());
}

TEST_F(SplashTest, AScreen9000TwipsHighGivesAWorkAreaOf9000)
{
    QWidget* main = startOn(12000, 9000);
    Affiche_Accueil(main);
    EXPECT_EQ(app::applidev().Haut_Zone, 9000);
    EXPECT_EQ(ui::widthTwips(splashWindow()), 12000);
}

TEST_F(SplashTest, SplashPicturesOffShowNoPicture)
{
    QWidget* main = startOn(15360, 11520);
    app::applidev().Gl_Mire = false;
    app::applidev().Gl_ImgAccueil = QStringLiteral("/nowhere/mire.jpg");  // not even looked at
    Affiche_Accueil(main);
    EXPECT_FALSE(splashWindow()->Img_acceuil()->isVisible());
}

TEST_F(SplashTest, TheWorkstationsPictureReplacesTheStoredOne)
{
    QWidget* main = startOn(15360, 11520);
    const QString file = QDir(dir_.path()).filePath(QStringLiteral("mire.png"));
    // The 40 by 30 size is what identifies the picture below; its colour is not compared.
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(file));
    app::applidev().Gl_ImgAccueil = file;
    Affiche_Accueil(main);
    const QPixmap shown = splashWindow()->Img_acceuil()->pixmap();
    EXPECT_EQ(shown.size(), QSize(40, 30));
}

TEST_F(SplashTest, APictureThatCannotBeReadIsReportedAndTheWorkAreaIsStillMeasured)
{
    QWidget* main = startOn(15360, 11520);
    const QString file = QDir(dir_.path()).filePath(QStringLiteral("mire.jpg"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a picture");
    f.close();
    app::applidev().Gl_ImgAccueil = file;
    // Zeroed so that a height above 9000 can only come from the call that throws.
    app::applidev().Haut_Zone = 0;
    // The error must still reach the caller, but only once the window is placed and measured, as
    // the checks after it require.
    EXPECT_THROW(Affiche_Accueil(main), sys::Error);
    FAcceuil* splash = splashWindow();
    ASSERT_NE(splash, nullptr);
    EXPECT_TRUE(splash->isVisible()) << "shown and placed all the same";
    EXPECT_NEAR(ui::topTwips(splash), 900 + ui::frameHeightTwips(main) + 1, 15);
    EXPECT_GT(app::applidev().Haut_Zone, 9000) << "the work area is measured all the same";
    // The stored picture stays in place when the replacement cannot be decoded.
    EXPECT_EQ(splash->Img_acceuil()->pixmap().size(), FAcceuil::pictureStored().size());
}

TEST_F(SplashTest, ShownAgainAfterAComposition)
{
    QWidget* main = startOn(15360, 11520);
    Affiche_Accueil(main);
    FAcceuil* first = splashWindow();
    // Hidden is not unloaded: the window must be found again and reused, not created a second
    // time.
    first->hide();
    Montre_Accueil();
    EXPECT_EQ(splashWindow(), first) << "a loaded splash window is only shown";
    EXPECT_TRUE(first->isVisible());
    ui::unload(first);
    kxtest::processEvents();
    // With no splash loaded, a new one is made and placed. The call takes no window, so it has to
    // find the main one itself.
    Montre_Accueil();
    ASSERT_NE(splashWindow(), nullptr);
    EXPECT_TRUE(splashWindow()->isVisible());
    EXPECT_NEAR(ui::topTwips(splashWindow()), 900 + ui::frameHeightTwips(main) + 1, 15);
}

}  // namespace
