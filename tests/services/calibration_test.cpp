// Screen calibration of a working window laid out for a screen 9000 twips high.
#include "services/calibration.h"

#include "support/qt_app.h"
#include "support/scripted_dialogs.h"

#include "platform/ui/bound/boundcontrols.h"
#include "platform/ui/bound/datasource.h"
#include "platform/ui/screen.h"
#include "platform/ui/windows.h"

#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTableView>
#include <QTextEdit>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

using services::Calibre_Ecran;

constexpr int MainHeight = 1200;

// Twips come back in whole pixels (15 twips each).
#define EXPECT_TWIPS(actual, expected) EXPECT_NEAR((actual), (expected), 15.0)

struct Layout {
    const char* name;
    int left, top, width, height;
};

class CalibrationTest : public ::testing::Test {
protected:
    void SetUp() override { kxtest::application(); }
    void TearDown() override
    {
        for (QWidget* w : ui::loadedWindows())
            ui::unload(w);
        kxtest::processEvents();
    }

    // The main window across the top of a screen of that size, as the start-up places it.
    void startOn(int screenWidth, int screenHeight)
    {
        screen_ = std::make_unique<kxtest::ScreenSizeGuard>(screenWidth, screenHeight);
        for (QWidget* w : ui::loadedWindows())
            ui::unload(w);
        main_ = new QWidget;
        main_->setObjectName(QStringLiteral("MENUDEV"));
        ui::moveTwips(main_, 0, 0, screenWidth == 12000 ? 12000 : screenWidth - 2445, MainHeight);
        ui::load(main_);
    }

    // A working window 9000 twips wide and 6000 high with one control of each kind.
    QWidget* makeWindow(int width = 9000)
    {
        auto* w = new QWidget;
        w->setObjectName(QStringLiteral("FDEV"));
        ui::moveTwips(w, 0, 0, width, 6000);
        ui::load(w);
        auto place = [](QWidget* c, const char* name, int l, int t, int wd, int h) {
            c->setObjectName(QLatin1String(name));
            ui::moveTwips(c, l, t, wd, h);
            return c;
        };
        place(new QLineEdit(w), "CTX_CODE", 1500, 1500, 1500, 300);
        place(new QTextEdit(w), "CTX_NOTES", 1500, 2100, 3000, 900);
        place(new QLabel(QStringLiteral("Fixe"), w), "Z_Fixe", 300, 300, 1500, 300);
        place(new QLabel(QStringLiteral("petit z"), w), "zLabel", 300, 900, 1500, 300);
        place(new QFrame(w), "PIC_BOUTONS_Liste", 0, 4500, 9000, 450);
        place(new QFrame(w), "Frm_Boutons_Bas", 0, 3000, 4500, 600);
        place(new QToolButton(w), "Cmd_ToolBar", 600, 3600, 450, 450);
        place(new QLabel(w), "CTL_Parque", -75000, 600, 600, 300);
        place(new QLabel(w), "CTL_Presque", -405, 600, 600, 300);
        auto* line = new QFrame(w);
        line->setFrameShape(QFrame::HLine);
        place(line, "Line1", 150, 5400, 6000, 15);
        auto* grid = new QTableView(w);
        auto* model = new QStandardItemModel(3, 3, grid);
        grid->setModel(model);
        grid->verticalHeader()->hide();
        place(grid, "DBG_Liste", 4500, 300, 3000, 1200);
        for (int c = 0; c < 3; ++c)
            grid->setColumnWidth(c, 40);  // 600 twips each: far narrower than the grid
        auto* label = w->findChild<QLabel*>(QStringLiteral("zLabel"));
        QFont f = label->font();
        f.setPointSizeF(8);
        label->setFont(f);
        return w;
    }

    QWidget* at(QWidget* w, const char* name) { return ui::control(w, QLatin1String(name)); }

    std::unique_ptr<kxtest::ScreenSizeGuard> screen_;
    QWidget* main_ = nullptr;
};

TEST_F(CalibrationTest, AScreen9000TwipsHighKeepsTheDesign)
{
    startOn(12000, 9000);
    QWidget* w = makeWindow();
    EXPECT_EQ(Calibre_Ecran(w, -1), 0);
    EXPECT_TWIPS(ui::widthTwips(w), 9000);
    EXPECT_TWIPS(ui::leftTwips(at(w, "CTX_CODE")), 1500);
}

TEST_F(CalibrationTest, A4To3ScreenScalesByTheWidthRatio)
{
    startOn(15360, 11520);  // 1024 x 768
    QWidget* w = makeWindow();
    const double r = 12915.0 / 9000;
    EXPECT_EQ(Calibre_Ecran(w, -1), 0);
    // The window under the main window and its title bar, as wide as it.
    ASSERT_GT(ui::frameHeightTwips(main_), 0);
    EXPECT_TWIPS(ui::topTwips(w), MainHeight + ui::frameHeightTwips(main_) + 1);
    EXPECT_TWIPS(ui::leftTwips(w), 0);
    EXPECT_TWIPS(ui::widthTwips(w), 12915);
    EXPECT_TWIPS(ui::heightTwips(w), 6000 * r);
    // A single-line text box: scaled like the other controls, since the toolkit never fits its
    // height to its font.
    QWidget* code = at(w, "CTX_CODE");
    EXPECT_TWIPS(ui::leftTwips(code), 1500 * r);
    EXPECT_TWIPS(ui::widthTwips(code), 1500 * r);
    EXPECT_TWIPS(ui::heightTwips(code), 300 * r);
    EXPECT_TWIPS(ui::topTwips(code), 1500 * r);
    // A text box with scroll bars grows in height.
    EXPECT_TWIPS(ui::heightTwips(at(w, "CTX_NOTES")), 900 * r);
    // "Z" controls are left alone; a small z is scaled, font included.
    QWidget* fixe = at(w, "Z_Fixe");
    EXPECT_TWIPS(ui::leftTwips(fixe), 300);
    EXPECT_TWIPS(ui::widthTwips(fixe), 1500);
    QWidget* small = at(w, "zLabel");
    EXPECT_TWIPS(ui::widthTwips(small), 1500 * r);
    EXPECT_NEAR(small->font().pointSizeF(), 8 * r, 0.01);
    // Button bars keep their height; PIC_BOUTONS keeps its top, FRM_BOUTONS moves with its middle.
    QWidget* pic = at(w, "PIC_BOUTONS_Liste");
    EXPECT_TWIPS(ui::topTwips(pic), 4500);
    EXPECT_TWIPS(ui::heightTwips(pic), 450);
    EXPECT_TWIPS(ui::widthTwips(pic), 9000 * r);
    QWidget* frm = at(w, "Frm_Boutons_Bas");
    EXPECT_TWIPS(ui::topTwips(frm), 3000 * r + 600 * (r - 1) / 2);
    EXPECT_TWIPS(ui::heightTwips(frm), 600);
    // Tool-bar buttons keep their size and top and move with their middle.
    QWidget* tool = at(w, "Cmd_ToolBar");
    EXPECT_TWIPS(ui::leftTwips(tool), 600 * r + 450 * (r - 1) / 2);
    EXPECT_TWIPS(ui::topTwips(tool), 3600);
    EXPECT_TWIPS(ui::widthTwips(tool), 450);
    // Parked controls stay parked; one at -405 is scaled like any other.
    EXPECT_TWIPS(ui::leftTwips(at(w, "CTL_Parque")), -75000);
    EXPECT_TWIPS(ui::leftTwips(at(w, "CTL_Presque")), -405 * r);
    // Lines never change.
    EXPECT_TWIPS(ui::leftTwips(at(w, "Line1")), 150);
    EXPECT_TWIPS(ui::widthTwips(at(w, "Line1")), 6000);
    // The grid's narrow columns widen by the factor, and the corner shows it.
    auto* grid = qobject_cast<QTableView*>(at(w, "DBG_Liste"));
    EXPECT_NEAR(ui::pixelsToTwips(grid->columnWidth(0)), 600 * r, 15);
    EXPECT_EQ(grid->property("CornerText").toString(), QStringLiteral(" %1").arg(static_cast<int>(r * 10000)));
}

TEST_F(CalibrationTest, AWideScreenScalesByThreeQuartersOfTheRatio)
{
    startOn(19200, 10800);  // 1280 x 720, 16:9
    QWidget* w = makeWindow();
    const double r = (16755.0 / 9000) * 0.75;
    EXPECT_EQ(Calibre_Ecran(w, -1), 0);
    EXPECT_TWIPS(ui::widthTwips(w), 16755);  // the window takes the full width...
    EXPECT_TWIPS(ui::heightTwips(w), 6000 * r);
    QWidget* code = at(w, "CTX_CODE");  // ...its controls three quarters of the ratio
    EXPECT_TWIPS(ui::leftTwips(code), 1500 * r);
    EXPECT_TWIPS(ui::widthTwips(code), 1500 * r);
}

TEST_F(CalibrationTest, A16To10ScreenToo)
{
    startOn(19200, 12000);  // 1280 x 800
    QWidget* w = makeWindow();
    const double r = 12000.0 * (16755.0 / 9000) * 4 / (3 * 19200.0);
    EXPECT_EQ(Calibre_Ecran(w, -1), 0);
    EXPECT_TWIPS(ui::widthTwips(at(w, "CTX_CODE")), 1500 * r);
}

TEST_F(CalibrationTest, AWindowWiderThanTheMainWindowIsLeftAlone)
{
    startOn(15360, 11520);
    QWidget* w = makeWindow(13500);
    EXPECT_EQ(Calibre_Ecran(w, -1), -1);
    EXPECT_TWIPS(ui::widthTwips(w), 13500);
    EXPECT_TWIPS(ui::leftTwips(at(w, "CTX_CODE")), 1500);
}

TEST_F(CalibrationTest, MinimisedWindowsAndModeMinus2ChangeNothing)
{
    startOn(15360, 11520);
    QWidget* w = makeWindow();
    EXPECT_EQ(Calibre_Ecran(w, -2), 0);
    w->setWindowState(Qt::WindowMaximized);
    EXPECT_EQ(Calibre_Ecran(w, -2), 2);
    w->setWindowState(Qt::WindowMinimized);
    EXPECT_EQ(Calibre_Ecran(w, -1), -2);
    EXPECT_TWIPS(ui::leftTwips(at(w, "CTX_CODE")), 1500);
}

TEST_F(CalibrationTest, OtherModesScaleTheControlsOnly)
{
    startOn(15360, 11520);
    QWidget* w = makeWindow();
    ui::moveTwips(w, 300, 600);
    EXPECT_EQ(Calibre_Ecran(w, 1), 0);  // screen width over the main window's
    EXPECT_TWIPS(ui::widthTwips(w), 9000);
    EXPECT_TWIPS(ui::leftTwips(at(w, "CTX_CODE")), 1500 * 15360.0 / 12915);
    QWidget* w2 = makeWindow();
    EXPECT_EQ(Calibre_Ecran(w2, 2), 0);  // the main window's over the screen's
    EXPECT_TWIPS(ui::leftTwips(at(w2, "CTX_CODE")), 1500 * 12915.0 / 15360);
}

TEST_F(CalibrationTest, AFactorOfExactlyOneScalesNothing)
{
    startOn(15360, 11520);
    QWidget* w = makeWindow(12915);
    EXPECT_EQ(Calibre_Ecran(w, -1), 0);
    EXPECT_TWIPS(ui::leftTwips(at(w, "CTX_CODE")), 1500);
    EXPECT_FALSE(at(w, "DBG_Liste")->property("CornerText").isValid());
}

TEST_F(CalibrationTest, AGridWhoseColumnsFillItIsFilledToItsNewWidth)
{
    startOn(15360, 11520);
    QWidget* w = makeWindow();
    auto* grid = qobject_cast<QTableView*>(at(w, "DBG_Liste"));
    // Three columns of 930 twips: 2790 of a 3000-twip grid, x = 2750 / 2790 below 1.01.
    for (int c = 0; c < 3; ++c)
        grid->setColumnWidth(c, 62);
    const double r = 12915.0 / 9000;
    Calibre_Ecran(w, -1);
    const double k = (3000 * r - 250) / 2790.0;
    EXPECT_NEAR(ui::pixelsToTwips(grid->columnWidth(0)) + ui::pixelsToTwips(grid->columnWidth(1))
                    + ui::pixelsToTwips(grid->columnWidth(2)),
                2790 * k, 45);
}

TEST_F(CalibrationTest, AListCombosListWidensWithItsColumns)
{
    startOn(15360, 11520);
    QWidget* w = makeWindow();
    auto* combo = new ui::BoundListCombo(w, QStringLiteral("DBC_SOC"));
    combo->setObjectName(QStringLiteral("DBC_SOC"));
    ui::moveTwips(combo, 1500, 900, 1500, 315);
    combo->AddItem(QStringLiteral("SOC1\tSociété un"));
    combo->AddItem(QStringLiteral("SOC2\tSociété deux"));
    combo->setColWidth(0, 900);
    combo->setColWidth(1, 2400);
    combo->setListWidth(3300);
    auto* list = qobject_cast<QTableView*>(combo->view());
    ASSERT_NE(list, nullptr);
    QFont eight = combo->font();
    eight.setPointSizeF(8);
    combo->setFont(eight);
    list->setFont(eight);
    const int rowHeight = list->verticalHeader()->defaultSectionSize();
    const double r = 12915.0 / 9000;
    EXPECT_EQ(Calibre_Ecran(w, -1), 0);
    EXPECT_TWIPS(ui::widthTwips(combo), 1500 * r);
    EXPECT_TWIPS(ui::heightTwips(combo), 315 * r) << "a combo's height follows its font";
    EXPECT_NEAR(combo->font().pointSizeF(), 8 * r, 0.01);
    EXPECT_NEAR(list->font().pointSizeF(), 8 * r, 0.01);
    EXPECT_TWIPS(ui::pixelsToTwips(list->columnWidth(0)), 900 * r);
    EXPECT_TWIPS(ui::pixelsToTwips(list->columnWidth(1)), 2400 * r);
    EXPECT_TWIPS(ui::pixelsToTwips(list->minimumWidth()), 3300 * r);
    EXPECT_NEAR(list->verticalHeader()->defaultSectionSize(), rowHeight * r, 1);
}

// A frame's new font reaches the controls inside it in the toolkit: each control still gets the
// factor once, from the font it had, and the kinds that keep their font keep it inside a frame.
TEST_F(CalibrationTest, FontsAreScaledOnceInsideNestedFrames)
{
    startOn(19200, 15360);  // 1280 x 1024
    QWidget* w = makeWindow();
    QFont eight = w->font();
    eight.setPointSizeF(8);
    w->setFont(eight);
    auto* outer = new QGroupBox(QStringLiteral("Dossier"), w);
    outer->setObjectName(QStringLiteral("Frm_Dossier"));
    ui::moveTwips(outer, 0, 0, 6000, 3000);
    auto* inner = new QGroupBox(QStringLiteral("Client"), outer);
    inner->setObjectName(QStringLiteral("FRM_CLI"));
    ui::moveTwips(inner, 60, 300, 5000, 2000);
    auto* label = new QLabel(QStringLiteral("Contremarque"), inner);
    label->setObjectName(QStringLiteral("CTL_CM"));
    ui::moveTwips(label, 60, 300, 1100, 255);
    auto* kept = new QLabel(QStringLiteral("Fixe"), inner);
    kept->setObjectName(QStringLiteral("Z_Fixe2"));
    ui::moveTwips(kept, 60, 900, 1100, 255);
    auto* caption = new QLabel(QStringLiteral("sans nom"), inner);  // not a control: takes its frame's
    ui::moveTwips(caption, 60, 1300, 1100, 255);
    auto* grid = new QTableView(outer);
    grid->setObjectName(QStringLiteral("DBG_Inner"));
    grid->setModel(new QStandardItemModel(2, 2, grid));
    ui::moveTwips(grid, 60, 2400, 3000, 500);
    const double r = (19200.0 - 2445) / 9000;
    ASSERT_EQ(Calibre_Ecran(w, -1), 0);
    EXPECT_NEAR(outer->font().pointSizeF(), 8 * r, 0.01);
    EXPECT_NEAR(inner->font().pointSizeF(), 8 * r, 0.01);
    EXPECT_NEAR(label->font().pointSizeF(), 8 * r, 0.01) << "scaled once, not once per frame";
    EXPECT_NEAR(kept->font().pointSizeF(), 8, 0.01);
    EXPECT_NEAR(grid->font().pointSizeF(), 8, 0.01) << "grids keep their font";
    EXPECT_NEAR(caption->font().pointSizeF(), 8 * r, 0.01);
    // The caption still fits the label laid out for it.
    EXPECT_LE(label->sizeHint().width(), label->width());
}

// The buttons of a bar that keeps its height keep their size and move with their middle, so that
// they stay whole inside it.
TEST_F(CalibrationTest, TheButtonsOfAButtonBarKeepTheirSize)
{
    startOn(15360, 11520);
    QWidget* w = makeWindow();
    auto* bar = at(w, "Frm_Boutons_Bas");
    auto* ok = new QPushButton(QStringLiteral("&Enreg."), bar);
    ok->setObjectName(QStringLiteral("Cmd_Update"));
    ui::moveTwips(ok, 900, 120, 800, 330);
    const double size = ok->font().pointSizeF();
    const double r = 12915.0 / 9000;
    ASSERT_EQ(Calibre_Ecran(w, -1), 0);
    EXPECT_TWIPS(ui::leftTwips(ok), 900 * r + 800 * (r - 1) / 2);
    EXPECT_TWIPS(ui::topTwips(ok), 120);
    EXPECT_TWIPS(ui::widthTwips(ok), 800);
    EXPECT_TWIPS(ui::heightTwips(ok), 330);
    EXPECT_NEAR(ok->font().pointSizeF(), size, 0.01);
    EXPECT_TRUE(QRect(QPoint(0, 0), bar->size()).contains(ok->geometry())) << "the button stays inside its bar";
}

// Controls that touch on the design screen still touch: their edges are scaled, not their sizes.
TEST_F(CalibrationTest, ControlsThatTouchNeverOverlap)
{
    startOn(19200, 15360);
    QWidget* w = makeWindow();
    QList<QLabel*> row;
    for (int i = 0; i < 8; ++i) {
        auto* l = new QLabel(QStringLiteral("C%1").arg(i), w);
        l->setObjectName(QStringLiteral("CTL_Row%1").arg(i));
        ui::moveTwips(l, 105 * i, 5100, 105, 255);  // 7 pixels each, side by side
        row << l;
    }
    ASSERT_EQ(Calibre_Ecran(w, -1), 0);
    for (int i = 0; i + 1 < row.size(); ++i)
        EXPECT_EQ(row[i]->geometry().right() + 1, row[i + 1]->x()) << i;
}

// A window that the factor would make taller than the room under the main window is scaled no
// further than it fits, its title bar included.
TEST_F(CalibrationTest, AWindowIsScaledNoFurtherThanTheRoomUnderTheMainWindow)
{
    startOn(19200, 15360);  // 1280 x 1024, the main window 16755 twips wide
    QWidget* w = makeWindow();
    ui::setHeightTwips(w, 8565);
    const double room = 15360 - (MainHeight + ui::frameHeightTwips(main_) + 1) - ui::frameHeightTwips(w);
    const double r = room / 8565;
    ASSERT_LT(r, 16755.0 / 9000);
    ASSERT_EQ(Calibre_Ecran(w, -1), 0);
    EXPECT_TWIPS(ui::widthTwips(w), 16755);
    EXPECT_LE(ui::topTwips(w) + ui::heightTwips(w) + ui::frameHeightTwips(w), 15360);
    EXPECT_TWIPS(ui::widthTwips(at(w, "CTX_CODE")), 1500 * r);
}

// A window arranged by a layout is scaled no further than its layout still fits the main window.
TEST_F(CalibrationTest, ALaidOutWindowIsScaledNoFurtherThanItsLayoutFits)
{
    startOn(15360, 11520);  // 1024 x 768, the main window 861 pixels wide
    auto* w = new QWidget;
    w->setObjectName(QStringLiteral("FTYP"));
    QFont eight = w->font();
    eight.setPointSizeF(8);
    w->setFont(eight);
    ui::load(w);
    auto* layout = new QHBoxLayout(w);
    for (int i = 0; i < 4; ++i) {
        auto* l = new QLabel(QStringLiteral("Descr. %1 des articles de type A").arg(i), w);
        l->setObjectName(QStringLiteral("CTL_Descr%1").arg(i));
        layout->addWidget(l);
    }
    const int needed = w->minimumSizeHint().width();
    ui::moveTwips(w, 0, 0, 9000, 6000);
    ASSERT_GT(needed * 12915.0 / 9000, 861) << "the factor alone would not fit";
    ASSERT_EQ(Calibre_Ecran(w, -1), 0);
    EXPECT_LE(w->minimumSizeHint().width(), 861);
    EXPECT_LE(w->width(), 861);
    EXPECT_GT(w->findChild<QLabel*>(QStringLiteral("CTL_Descr0"))->font().pointSizeF(), 8);
}

}  // namespace
