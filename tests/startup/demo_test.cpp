// The demo suite written by the demo tool starts without any box, and the main window shows its
// caption.
#include "startup/MENUDEV.h"

#include "app/APPLIDEV.h"
#include "platform/ui/windows.h"
#include "startup/FARTINFOS.h"
#include "startup/M_FILOMAR.h"
#include "startup/suite.h"
#include "support/qt_app.h"
#include "support/scripted_dialogs.h"

#include "demo/demo_suite.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>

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

    // An article of the demo has a photo and a data sheet linked to it.
    startup::resetFilomar();
    startup::FARTINFOS* docs = startup::Affiche_DocumentsArticle(&w, QStringLiteral("TUBE40X40X2"), QStringLiteral("Tube"));
    ASSERT_NE(docs, nullptr);
    EXPECT_EQ(docs->CTL_NbPhotos->text(), QStringLiteral("2 Photo(s)"));
    EXPECT_FALSE(docs->IMG_Article->pixmap().isNull()) << "the photo shows";
    docs->CMD_PhotoSuiv->click();
    EXPECT_EQ(docs->CTL_PasDePhotos->text(), QStringLiteral("Fichier Texte"));
    ui::unload(docs);
    kxtest::processEvents();
    startup::resetFilomar();
}

}  // namespace
