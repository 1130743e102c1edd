// The korvanex program: the main window is the object the program starts with; its load handler
// runs the start-up, then the window shows and the program reacts to window events.
//
// The program's working folder is the suite's KORVANEX folder: the settings file and the path
// database are found in its parent folder, the work database is made in it.
//
// KORVANEX_SCREENSHOT=<file.png>: once the main window shows, save a picture of the screen to that
// file and quit (used to check a start on a machine without a display).

#include "composition/FCOMPO.h"
#include "customers/FCLIDEV.h"
#include "dossiers/FACPROF.h"
#include "customers/FREL.h"
#include "dossiers/FDEV.h"
#include "settings/windows.h"
#include "app/APPLIDEV.h"
#include "startup/F_EVOLUTION.h"
#include "startup/MENUDEV.h"
#include "startup/M_WINDOWS.h"

#include "platform/db/db.h"
#include "platform/office/office.h"
#include "platform/sys/log.h"
#include "platform/sys/paths.h"
#include "platform/ui/app.h"
#include "platform/ui/dialogs.h"
#include "platform/word/word.h"
#include "services/TRAD.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <cstdio>

namespace {

void saveScreenAndQuit(QWidget* window, const QString& file)
{
    auto* timer = new QTimer(window);
    timer->setInterval(200);
    QObject::connect(timer, &QTimer::timeout, window, [window, file, timer, waited = 0]() mutable {
        waited += timer->interval();
        QWindow* handle = window->windowHandle();
        if ((!handle || !handle->isExposed()) && waited < 20000)
            return;
        if (waited < 1000)
            return;  // let the window manager and the first paints settle
        timer->stop();
        QPixmap picture;
        if (QScreen* screen = QGuiApplication::primaryScreen())
            picture = screen->grabWindow(0);
        if (picture.isNull())
            picture = window->grab();
        const bool saved = picture.save(file, "PNG");
        std::fprintf(stderr, "%s %s\n", saved ? "Image enregistrée :" : "Image non enregistrée :",
                     file.toLocal8Bit().constData());
        QCoreApplication::exit(saved ? 0 : 1);
    });
    timer->start();
}

}  // namespace

int main(int argc, char* argv[])
{
    // The program places its windows and the office's: it runs on X11 (XWayland on a Wayland
    // desktop), where windows may be placed.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("KORVANEX"));
    // The log goes in the user's state folder; a folder that cannot be written gives no log.
    sys::startLog(sys::defaultLogFolder());
    ui::installProgramRuntime();
    // File names written inside statements are the suite's stored paths, like those of TPATH.
    db::DBEngine::setPathMapper([](const QString& path) { return sys::toLocalPath(path); });
    // A save that waits for another workstation's lock shows that it waits.
    db::DBEngine::setBusyHook(ui::waitCursorUntilIdle);

    // The databases and recordsets the start-up keeps are closed, and the offices the program
    // started ended, before the program's static objects go, whichever way the program ends.
    const auto release = [] {
        services::resetTraduction();
        app::resetApplidev();
        // No office outlives the program: those it started end with it, their profiles removed.
        office::endAll();
    };
    ui::atProgramEnd(release);

    // A title that none of the program's windows carries may be the text window of the office.
    startup::setOfficeWindowRaiser(word::bringWindowForward);

    // The working windows the main window's menus and task buttons open.
    dossiers::registerFDEV();
    dossiers::registerFACPROF();
    composition::registerFCOMPO();
    settings::registerSettingsWindows();
    customers::registerFCLIDEV();
    customers::registerFollowUpWindows();
    startup::registerF_EVOLUTION();

    auto* menu = new startup::MENUDEV;
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->Form_Load();
    menu->show();

    // The text office is started once the main window is up, in the background and out of sight,
    // and kept for the program's whole run: every text then opens in a warm office. When it stops
    // by itself, a new one is started at once; the user is told of it once, here when no text was
    // open in it (a window whose text was lost tells of it itself).
    office::setStopNotice([](office::App app, bool documentsLost) {
        if (app != office::App::Writer || documentsLost)
            return;
        QMetaObject::invokeMethod(qApp, [] {
            ui::MsgBox(QStringLiteral("Le traitement de texte s'est arrêté ; il a été relancé."), ui::vbOKOnly | ui::vbInformation);
        }, Qt::QueuedConnection);
    });
    QTimer::singleShot(0, qApp, [] { office::startInBackground(office::App::Writer); });

    const QString screenshot = qEnvironmentVariable("KORVANEX_SCREENSHOT");
    if (!screenshot.isEmpty())
        saveScreenAndQuit(menu, screenshot);
    const int status = app.exec();
    release();
    return status;
}
