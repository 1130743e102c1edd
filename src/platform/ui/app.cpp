#include "platform/ui/app.h"

#include "platform/ui/dialogs.h"
#include "platform/ui/help.h"
#include "platform/ui/keys.h"
#include "platform/sys/log.h"

#include <QApplication>
#include <QStringList>
#include <QCursor>
#include <QEventLoop>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace ui {

namespace {

EndMode& currentEndMode() {
    static EndMode mode = EndMode::Throw;
    return mode;
}

std::vector<std::function<void()>>& endHooks() {
    static std::vector<std::function<void()>> hooks;
    return hooks;
}

int& currentPointer() {
    static int pointer = vbDefault;
    return pointer;
}

}  // namespace

void installProgramRuntime() {
    installQtDialogs();
    setEndMode(EndMode::Exit);
    installHelpKey();
    installEnterPressesButtons();
    if (!installToolkitTranslations())
        std::fprintf(stderr, "Les textes du toolkit en français sont introuvables (%s).\n",
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath).toLocal8Bit().constData());
}

bool installToolkitTranslations() {
    static QTranslator* installed = nullptr;
    if (installed != nullptr)
        return true;
    if (QCoreApplication::instance() == nullptr)
        return false;
    // Dates, month and day names and the toolkit's number fields read as in France.
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(QStringLiteral("qtbase_fr"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    installed = translator;
    return true;
}

void setEndMode(EndMode mode) { currentEndMode() = mode; }
EndMode endMode() { return currentEndMode(); }

void atProgramEnd(std::function<void()> hook) {
    if (hook)
        endHooks().push_back(std::move(hook));
}

void endProgram(int code) {
    if (currentEndMode() == EndMode::Throw)
        throw ProgramEnded(code);
    // Ending at once: no window's closing handler runs. The hooks stop what the program started
    // outside itself (office processes); a failing hook must not keep the program alive.
    // The failures are logged once every hook has run.
    auto& hooks = endHooks();
    QStringList failures;
    for (auto it = hooks.rbegin(); it != hooks.rend(); ++it) {
        try {
            (*it)();
        } catch (const std::exception& e) {
            failures << QString::fromUtf8(e.what());
        } catch (...) {
            failures << QStringLiteral("?");
        }
    }
    for (const QString& failure : std::as_const(failures))
        qCWarning(sys::lcTrap).noquote() << "a step of the program's end failed:" << failure;
    std::fflush(nullptr);
    std::_Exit(code);
}

void setMousePointer(int pointer) {
    if (QGuiApplication::instance() == nullptr) {
        currentPointer() = pointer;
        return;
    }
    const bool hourglass = pointer == vbHourglass;
    const bool wasHourglass = currentPointer() == vbHourglass;
    if (hourglass && !wasHourglass)
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    else if (!hourglass && wasHourglass) {
        while (QGuiApplication::overrideCursor() != nullptr)
            QGuiApplication::restoreOverrideCursor();
    }
    currentPointer() = hourglass ? vbHourglass : vbDefault;
}

int mousePointer() { return currentPointer(); }

void waitCursorUntilIdle() {
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr)
        return;
    static bool shown = false;
    if (shown || currentPointer() == vbHourglass)
        return;
    shown = true;
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    // The wait ends with the statement that waits; the next turn of the event loop comes after it.
    QTimer::singleShot(0, QCoreApplication::instance(), [] {
        shown = false;
        // The hourglass set meanwhile by the program stays; a default set meanwhile removed ours.
        if (currentPointer() != vbHourglass && QGuiApplication::overrideCursor() != nullptr)
            QGuiApplication::restoreOverrideCursor();
    });
}

void DoEvents() {
    if (QCoreApplication::instance() != nullptr)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void Beep() {
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr)
        QApplication::beep();
}

}  // namespace ui
