/*
 * Checks the conversion between twips and pixels, at 15 twips a pixel, and the helpers that read
 * and place widgets in twips. Numbers and rectangles are converted first, without a widget. The
 * later cases need the Qt application, because they use the primary screen and real windows. The
 * screen size can be replaced through shared state, which a scoped guard puts back.
 */
#include "platform/ui/screen.h"
#include "support/qt_app.h"
#include "support/scripted_dialogs.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QWidget>

#include <gtest/gtest.h>

TEST(Twips, ConvertAtFifteenAPixel) {
    struct Case {
        int twips;
        int pixels;
    };
    // Rounding goes to the nearest pixel: 7 twips are 0.47 pixel and give 0, 8 are 0.53 and give
    // 1.
    const Case cases[] = {{0, 0}, {15, 1}, {12000, 800}, {9000, 600}, {15360, 1024},
                          {7, 0}, {8, 1}, {22, 1}, {23, 2}, {-15, -1}, {1440, 96}};
    for (const Case& c : cases)
        EXPECT_EQ(ui::twipsToPixels(c.twips), c.pixels) << c.twips;
    EXPECT_EQ(ui::pixelsToTwips(800), 12000);
    EXPECT_EQ(ui::pixelsToTwips(-2), -30);
    EXPECT_EQ(ui::twipsToPixels(QRect(150, 300, 1500, 3000)), QRect(10, 20, 100, 200));
    EXPECT_EQ(ui::pixelsToTwips(QRect(10, 20, 100, 200)), QRect(150, 300, 1500, 3000));
    // Rectangles that touch in twips touch in pixels: a label and the box right of it.
    const QRect label = ui::twipsToPixels(QRect(2350, 1680, 400, 255));
    // The edges are rounded, not the width: 2350 gives 157 and 2750 gives 183, so the label is 26
    // wide. Rounding 400 on its own would give 27 and overlap the box by a pixel.
    const QRect box = ui::twipsToPixels(QRect(2750, 1680, 450, 300));
    EXPECT_EQ(label.right() + 1, box.left());
    EXPECT_FALSE(label.intersects(box));
}

TEST(Screen, SizeInTwipsComesFromTheScreenOrTheTest) {
    kxtest::application();
    const QSize real = QGuiApplication::primaryScreen()->geometry().size();
    EXPECT_EQ(ui::screenWidthTwips(), real.width() * 15);
    EXPECT_EQ(ui::screenHeightTwips(), real.height() * 15);
    {
        kxtest::ScreenSizeGuard screen(12000, 9000);
        EXPECT_EQ(ui::screenWidthTwips(), 12000);
        EXPECT_EQ(ui::screenHeightTwips(), 9000);
        // A size set inside the scope replaces the guard's; leaving the scope brings the real
        // screen back for the last check.
        ui::setScreenSizeTwips(15360, 11520);
        EXPECT_EQ(ui::screenWidthTwips(), 15360);
        EXPECT_EQ(ui::screenHeightTwips(), 11520);
    }
    EXPECT_EQ(ui::screenWidthTwips(), real.width() * 15);
}

TEST(Placement, WindowAndControlRoundTripInTwips) {
    kxtest::application();
    QWidget window;
    window.setWindowTitle(QStringLiteral("FDEV"));
    auto* label = new QLabel(QStringLiteral("Client"), &window);
    // Multiples of 15 fall on whole pixels, so these values come back unchanged.
    ui::moveTwips(&window, 1500, 750, 9000, 6000);
    ui::moveTwips(label, 120, 240, 1800, 285);
    window.show();
    kxtest::processEvents();

    EXPECT_EQ(ui::leftTwips(&window), 1500);
    EXPECT_EQ(ui::topTwips(&window), 750);
    EXPECT_EQ(ui::widthTwips(&window), 9000);
    EXPECT_EQ(ui::heightTwips(&window), 6000);
    // Controls: relative to the window's client area; values off the pixel grid round to it.
    EXPECT_EQ(ui::leftTwips(label), 120);
    EXPECT_EQ(ui::topTwips(label), 240);
    EXPECT_EQ(ui::widthTwips(label), 1800);
    EXPECT_EQ(ui::heightTwips(label), 285);
    EXPECT_EQ(label->geometry(), QRect(8, 16, 120, 19));

    ui::setLeftTwips(&window, 3000);
    ui::setTopTwips(&window, 0);
    ui::setWidthTwips(&window, 6000);
    ui::setHeightTwips(&window, 4500);
    kxtest::processEvents();
    EXPECT_EQ(ui::leftTwips(&window), 3000);
    EXPECT_EQ(ui::topTwips(&window), 0);
    EXPECT_EQ(ui::widthTwips(&window), 6000);
    EXPECT_EQ(ui::heightTwips(&window), 4500);

    // Centring as the windows do it on a fixed screen.
    kxtest::ScreenSizeGuard screen(12000, 9000);
    // (12000 - 6000) / 2 = 3000, whatever the real screen measures.
    ui::setLeftTwips(&window, (ui::screenWidthTwips() - ui::widthTwips(&window)) / 2);
    EXPECT_EQ(ui::leftTwips(&window), 3000);
    ui::setHeightTwips(label, 300);
    EXPECT_EQ(ui::topTwips(label), 240);
    EXPECT_EQ(label->height(), 20);
}
