// The wait window, the balloon and the timed message.
#include "services/wait.h"

#include "support/qt_app.h"

#include "platform/ui/screen.h"
#include "platform/ui/windows.h"
#include "services/workarea.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Windows here outlive the calls that open them, so each test ends by clearing whatever is still
// loaded, even when it stopped early on a failed assertion.
class WaitTest : public ::testing::Test {
protected:
    void SetUp() override { kxtest::application(); }
    void TearDown() override
    {
        // An empty text closes the wait window, and does nothing if there is none.
        services::Affiche_Message(QString());
        for (QWidget* w : ui::loadedWindows())
            ui::unload(w);
        // Unloaded windows are destroyed once events are processed, so this has to follow the
        // loop.
        kxtest::processEvents();
    }
};

TEST_F(WaitTest, AnEmptyTextWithNoWindowDoesNothing)
{
    services::Affiche_Message(QString());
    EXPECT_EQ(services::waitWindow(), nullptr);
    EXPECT_TRUE(ui::loadedWindows().isEmpty());
}

TEST_F(WaitTest, TwoTextsThenAnEmptyOne)
{
    services::Affiche_Message(QStringLiteral("Création du PDF"), QStringLiteral("étape 1"));
    // The guarded pointer becomes null when the window is destroyed, which lets the end of the
    // test check the destruction without touching a dead object.
    QPointer<services::Fmessage> window = services::waitWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Message"));
    EXPECT_EQ(window->CTL_Texte()->text(), QStringLiteral("Création du PDF"));
    EXPECT_EQ(window->CTL_Infos()->text(), QStringLiteral("étape 1"));
    EXPECT_EQ(window->findChild<QLabel*>(QStringLiteral("Label2"))->text(), QStringLiteral("Veuillez patienter ..."));

    services::Affiche_Message(QStringLiteral("Préparation du mail"));
    EXPECT_EQ(services::waitWindow(), window.data()) << "one wait window, kept across calls";
    EXPECT_EQ(window->CTL_Texte()->text(), QStringLiteral("Préparation du mail"));
    EXPECT_EQ(window->CTL_Infos()->text(), QString()) << "no second line given: it is emptied";

    services::Affiche_Message(QString());
    EXPECT_EQ(services::waitWindow(), nullptr);
    // Closing has two stages: the window stops counting as loaded at once, and the object is gone
    // after the events have run.
    EXPECT_FALSE(ui::isLoaded(window));
    kxtest::processEvents();
    EXPECT_TRUE(window.isNull());
}

// The horizontal centre comes from the width of the MENUDEV window, the vertical one from the work
// area's top and height. A wait window 3000 twips square would stand at left (12000 - 3000) / 2 =
// 4500 and top 901 + (7500 - 3000) / 2 = 3151. The tolerance of 15 twips is one pixel at 96 dpi.
TEST_F(WaitTest, TheWaitWindowCentresInTheWorkArea)
{
    auto* main = new QWidget;
    main->setObjectName(QStringLiteral("MENUDEV"));
    ui::moveTwips(main, 0, 0, 12000, 900);
    // Loading the window also puts it among those that TearDown unloads.
    ui::load(main);
    services::setWorkAreaSource([] { return services::WorkArea{901, 7500}; });
    services::Affiche_Message(QStringLiteral("Patience"));
    services::Fmessage* window = services::waitWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_NEAR(ui::leftTwips(window), (12000 - ui::widthTwips(window)) / 2, 15);
    EXPECT_NEAR(ui::topTwips(window), 901 + (7500 - ui::heightTwips(window)) / 2, 15);
    // The source is set for the whole program, so it is cleared to keep this work area out of
    // later tests.
    services::setWorkAreaSource({});
}

TEST_F(WaitTest, TheBalloonClosesAtTheFirstMouseMoveOverItsText)
{
    QPointer<services::Fbulle> balloon = new services::Fbulle;
    balloon->TxtBulle()->setText(QStringLiteral("Article de stock"));
    balloon->TxtBulle()->move(4, 0);
    balloon->TxtBulle()->setVisible(true);
    balloon->resize(200, 60);
    balloon->show();
    EXPECT_TRUE(ui::isLoaded(balloon));
    // Elsewhere in the balloon: it stays.
    QMouseEvent outside(QEvent::MouseMove, QPointF(150, 50), QPointF(150, 50), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    // sendEvent delivers before it returns, so the result can be checked on the next line and the
    // event can live on the stack.
    QCoreApplication::sendEvent(balloon, &outside);
    EXPECT_TRUE(ui::isLoaded(balloon));
    // Over the text: it goes.
    QMouseEvent over(QEvent::MouseMove, QPointF(5, 5), QPointF(5, 5), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    // The receiver makes the difference: this event goes to the label itself, the previous one to
    // the balloon around it.
    QCoreApplication::sendEvent(balloon->TxtBulle(), &over);
    EXPECT_FALSE(ui::isLoaded(balloon));
    kxtest::processEvents();
    EXPECT_TRUE(balloon.isNull());
}

TEST_F(WaitTest, TheTimedMessageClosesItselfAfterThreeSeconds)
{
    QPointer<services::F_MSGTIMER> message = new services::F_MSGTIMER;
    EXPECT_EQ(message->CTL_MESSAGE()->text(), QStringLiteral("Message"));
    message->CTL_MESSAGE()->setText(QStringLiteral("Sauvegarde terminée"));
    // Called after the text is set, so that the width check below applies to the new text.
    message->Form_Load();
    message->show();
    EXPECT_TRUE(message->Timer1()->isActive());
    EXPECT_EQ(message->Timer1()->interval(), 3000);
    EXPECT_GE(message->width(), message->CTL_MESSAGE()->width());
    // The tick, without waiting three seconds.
    QMetaObject::invokeMethod(message->Timer1(), "timeout", Qt::DirectConnection);
    EXPECT_FALSE(message->Timer1()->isActive());
    EXPECT_FALSE(ui::isLoaded(message));
    kxtest::processEvents();
    EXPECT_TRUE(message.isNull());
}

}  // namespace
