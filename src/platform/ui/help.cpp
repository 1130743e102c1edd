/*
 * Opens the help on F1 through a filter on the application object, and falls back to a message box
 * when sys::openHelp() reports failure.
 */
#include "platform/ui/help.h"

#include "platform/sys/help.h"
#include "platform/ui/dialogs.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

namespace ui {

namespace {

class HelpKeyFilter final : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // An application-wide filter also sees events for objects that are not widgets, such as
        // windows; those are passed on.
        if (event->type() == QEvent::KeyPress && watched->isWidgetType()) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_F1 && key->modifiers() == Qt::NoModifier) {
                // Every widget on the way sees the press; only the one it was sent to answers.
                if (watched == QApplication::focusWidget() || QApplication::focusWidget() == nullptr) {
                    showHelp();
                    // Stops the press here, so that the widget does not handle F1 as well.
                    return true;
                }
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

}  // namespace

QString noHelpMessage() {
    return QStringLiteral("Aucune aide n'est disponible : le fichier d'aide n'est pas installé.");
}

void showHelp() {
    if (sys::openHelp())
        return;
    MsgBox(noHelpMessage(), vbOKOnly | vbInformation);
}

void installHelpKey() {
    // Empties itself when the application object destroys its child, so a later application gets a
    // new filter.
    static QPointer<HelpKeyFilter> filter;
    if (!filter.isNull() || QCoreApplication::instance() == nullptr)
        return;
    filter = new HelpKeyFilter;
    filter->setParent(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(filter);
}

}  // namespace ui
