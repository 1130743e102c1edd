// The demo suite written by the demo tool starts without any box, and the main window shows its
// caption.
#include "startup/MENUDEV.h"

#include "app/APPLIDEV.h"
#include "startup/suite.h"
#include "support/qt_app.h"
#include "support/scripted_dialogs.h"

#include "demo/demo_suite.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

TEST(DemoSuite, StartsWithoutAnyBox)
{
    kxtest::application();
    kxtest::TestSuite suite;  // the program's state and folders come back afterwards
    const demo::SuiteLayout layout = demo::writeDemoSuite(suite.path(QStringLiteral("demo")));
    QDir::setCurrent(layout.workFolder);
    qputenv("MURALDIS_DRIVE_C", layout.driveC.toLocal8Bit());

    kxtest::ScriptedDialogs boxes;  // any box fails the test
    startup::MENUDEV w;
    w.setRevision(1);
    w.Form_Load();
    w.show();
    kxtest::processEvents();
    qunsetenv("MURALDIS_DRIVE_C");

    const QString title = w.windowTitle();
    EXPECT_TRUE(title.startsWith(QStringLiteral("KORVANEX   V9.5.01") + QString(26, QLatin1Char(' '))))
        << title.toStdString();
    EXPECT_TRUE(title.contains(QStringLiteral(" (%1)").arg(QLatin1String(demo::DefaultSalesman)))) << title.toStdString();
    EXPECT_TRUE(title.contains(QStringLiteral(" - ["))) << title.toStdString();
    EXPECT_EQ(app::applidev().Gl_Soc, QLatin1String(demo::DefaultCompany));
    EXPECT_TRUE(app::applidev().DB_Loc);
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(boxes.recorded().empty());
}

}  // namespace
