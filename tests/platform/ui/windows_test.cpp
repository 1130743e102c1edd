/*
 * Checks the list of loaded windows: its order, how windows leave it, lookups by name and caption,
 * tags, and centring. The first window loaded acts as the main one. The list is shared between
 * cases, so each one starts with a CleanRegistry, whose destructor unloads what is left before
 * another case expects an empty list. Lookups by caption need their windows shown first.
 */
#include "platform/ui/windows.h"
#include "support/qt_app.h"
#include "support/scripted_dialogs.h"
#include "platform/ui/screen.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

// findWindow compares the object name, findWindowByCaption searches the title. The window has no
// parent: once loaded, unloading deletes it; otherwise the caller must.
QWidget* makeWindow(const QString& name, const QString& caption) {
    auto* w = new QWidget;
    w->setObjectName(name);
    w->setWindowTitle(caption);
    return w;
}

// Unloads whatever a test left loaded.
struct CleanRegistry {
    // Qt needs its application object before the first widget, so this must come ahead of every
    // makeWindow call.
    CleanRegistry() { kxtest::application(); }
    ~CleanRegistry() {
        for (QWidget* w : ui::loadedWindows())
            ui::unload(w);
        kxtest::processEvents();
    }
};

}  // namespace

TEST(LoadedWindows, KeepLoadOrderAndLeaveWhenUnloadedOrDestroyed) {
    CleanRegistry clean;
    EXPECT_EQ(ui::mainWindow(), nullptr);
    EXPECT_EQ(ui::lastLoadedWindow(), nullptr);
    QWidget* menu = makeWindow(QStringLiteral("MENUDEV"), QStringLiteral("KORVANEX   V9.5.03"));
    QWidget* dossiers = makeWindow(QStringLiteral("FDEV"), QStringLiteral("Dossiers"));
    QWidget* compo = makeWindow(QStringLiteral("FCOMPO"), QStringLiteral("Composition"));
    ui::load(menu);
    ui::load(dossiers);
    ui::load(compo);
    ui::load(dossiers);  // already loaded: stays where it was
    EXPECT_EQ(ui::loadedWindows(), (QList<QWidget*>{menu, dossiers, compo}));
    EXPECT_EQ(ui::mainWindow(), menu);
    EXPECT_EQ(ui::lastLoadedWindow(), compo);
    EXPECT_TRUE(ui::isLoaded(dossiers));

    EXPECT_EQ(ui::findWindow(QStringLiteral("fcompo")), compo);
    EXPECT_EQ(ui::findWindow(QStringLiteral("FLISTE")), nullptr);

    // QPointer turns null when its widget is destroyed, so the deletion can be checked without
    // touching freed memory.
    QPointer<QWidget> guard(compo);
    ui::unload(compo);
    EXPECT_FALSE(ui::isLoaded(compo));
    EXPECT_EQ(ui::lastLoadedWindow(), dossiers);
    EXPECT_EQ(ui::findWindow(QStringLiteral("FCOMPO")), nullptr);
    // Events run before the guard is read, so a deletion put off to the event loop counts too.
    kxtest::processEvents();
    EXPECT_TRUE(guard.isNull()) << "an unloaded window is deleted";

    delete dossiers;  // a window destroyed by other means leaves the list as well
    EXPECT_EQ(ui::loadedWindows(), (QList<QWidget*>{menu}));
    ui::load(nullptr);
    EXPECT_EQ(ui::loadedWindows().size(), 1);
}

TEST(LoadedWindows, SameNameTwiceFindsTheMostRecent) {
    CleanRegistry clean;
    QWidget* first = makeWindow(QStringLiteral("FLISTE"), QStringLiteral("Liste 1"));
    QWidget* second = makeWindow(QStringLiteral("FLISTE"), QStringLiteral("Liste 2"));
    ui::load(first);
    ui::load(second);
    EXPECT_EQ(ui::findWindow(QStringLiteral("FLISTE")), second);
}

TEST(LoadedWindows, FindByCaptionFragment) {
    CleanRegistry clean;
    QWidget* menu = makeWindow(QStringLiteral("MENUDEV"), QStringLiteral("KORVANEX   V9.5.03"));
    QWidget* hidden = makeWindow(QStringLiteral("FCACHE"), QStringLiteral("Document1 - Traitement"));
    QWidget* doc = makeWindow(QStringLiteral("FDOC"), QStringLiteral("Document1 - Traitement"));
    QWidget* untitled = makeWindow(QStringLiteral("FVIDE"), QString());
    // 254 times x and then FIN make 257 characters; xFIN would match if the whole caption were
    // searched.
    QWidget* longTitle = makeWindow(QStringLiteral("FLONG"), QString(254, u'x') + QStringLiteral("FIN"));
    // hidden is loaded before doc with the same caption but never shown; getting doc back shows
    // that invisible windows are passed over.
    for (QWidget* w : {menu, hidden, doc, untitled, longTitle})
        ui::load(w);
    menu->show();
    doc->show();
    untitled->show();
    longTitle->show();
    kxtest::processEvents();

    EXPECT_EQ(ui::findWindowByCaption(QStringLiteral("document1 - traitement")), doc);
    EXPECT_EQ(ui::findWindowByCaption(QStringLiteral("korvanex")), menu);
    EXPECT_EQ(ui::findWindowByCaption(QStringLiteral("absent")), nullptr);
    EXPECT_EQ(ui::Cherche_Fenetre(QStringLiteral("Document1")), doc);
    // Only the first 254 characters of a caption are compared.
    EXPECT_EQ(ui::findWindowByCaption(QStringLiteral("xFIN")), nullptr);
    EXPECT_EQ(ui::findWindowByCaption(QStringLiteral("xxx")), longTitle);
    // An empty fragment finds a visible window with a caption, never the untitled one.
    QWidget* any = ui::findWindowByCaption(QString());
    ASSERT_NE(any, nullptr);
    EXPECT_FALSE(any->windowTitle().isEmpty());
    EXPECT_TRUE(any->isVisible());
    // The active window comes first.
    menu->activateWindow();
    kxtest::processEvents();
    // The window system may refuse or delay activation, so the order is checked only when menu
    // really became active.
    if (QApplication::activeWindow() == menu) {
        EXPECT_EQ(ui::findWindowByCaption(QString()), menu);
    }

    ui::Premier_Plan(QStringLiteral("absent"));  // nothing found: nothing happens
    ui::Premier_Plan(QStringLiteral("DOCUMENT1"));
}

TEST(LoadedWindows, TagsAndControlsByName) {
    CleanRegistry clean;
    // Never loaded, so CleanRegistry does not delete it; the unique_ptr does, and the QLineEdit
    // goes with its parent.
    std::unique_ptr<QWidget> window(makeWindow(QStringLiteral("FDEV"), QStringLiteral("Dossiers")));
    auto* field = new QLineEdit(window.get());
    field->setObjectName(QStringLiteral("CTX_SOC"));
    EXPECT_EQ(ui::tag(window.get()), QString());
    ui::setTag(window.get(), QStringLiteral("TDOS_NUMDOSS > 0"));
    EXPECT_EQ(ui::tag(window.get()), QStringLiteral("TDOS_NUMDOSS > 0"));
    EXPECT_EQ(ui::control(window.get(), QStringLiteral("ctx_soc")), field);
    EXPECT_EQ(ui::control(window.get(), QStringLiteral("CTX_CLI")), nullptr);
}

TEST(LoadedWindows, CentreInTheZoneUnderTheMainWindow) {
    CleanRegistry clean;
    QWidget* menu = makeWindow(QStringLiteral("MENUDEV"), QStringLiteral("KORVANEX"));
    QWidget* dialog = makeWindow(QStringLiteral("FSELECT"), QStringLiteral("Sélection"));
    ui::moveTwips(dialog, 0, 0, 6000, 3000);
    // No window loaded yet: across the screen.
    {
        kxtest::ScreenSizeGuard screen(12000, 9000);
        // The zone starts at 900 and is 7500 high: left is (12000 - 6000) / 2 = 3000, top is 900 +
        // (7500 - 3000) / 2 = 3150.
        ui::centreWindow(dialog, 900, 7500);
        EXPECT_EQ(ui::leftTwips(dialog), 3000);
        EXPECT_EQ(ui::topTwips(dialog), 900 + 2250);
    }
    // Loaded first, menu becomes the main window and its width replaces the screen's: left is
    // (15360 - 6000) / 2 = 4680, top is 900 + (9000 - 3000) / 2 = 3900.
    ui::load(menu);
    ui::moveTwips(menu, 0, 0, 15360, 900);
    ui::load(dialog);
    ui::centreWindow(dialog, 900, 9000);
    EXPECT_EQ(ui::leftTwips(dialog), 4680);
    EXPECT_EQ(ui::topTwips(dialog), 3900);
}
