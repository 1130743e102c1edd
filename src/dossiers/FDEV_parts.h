// What the dossier window's files share: the messages and list query the window uses in several
// areas, the reading of a field, the error boxes and trap of its procedures, and the placing of its
// controls in twips inside their parent (they are made by platform/ui/bound/makers.h).
#pragma once

#include "platform/sys/paths.h"
#include "platform/ui/bound/boundcontrols.h"
#include "platform/ui/bound/datasource.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/screen.h"
#include "platform/ui/windows.h"
#include "services/values.h"
#include "startup/trap.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRect>
#include <QString>
#include <QVariant>

namespace dossiers::fdev {

inline const QString kSaisie = QStringLiteral("Enregistrez ou annulez d'abord votre saisie");
inline const QString kListeDoss = QStringLiteral("select * from TDOS order by TDOS_SOC, TDOS_NUMDOSS DESC;");

// A field's text, Null giving an empty text.
inline QString txt(const QVariant& v) { return services::textOrEmpty(v); }

// Places a control in twips inside its parent.
template <typename W>
W* place(W* w, int left, int top, int width, int height)
{
    w->setGeometry(ui::twipsToPixels(QRect(left, top, width, height)));
    return w;
}

inline QString errorText(const startup::ErrorInfo& e) { return e.description; }

// The procedure's box: its name, then what failed, untranslated.
inline void report(const QString& prefix)
{
    const startup::ErrorInfo e = startup::currentError();
    ui::MsgBox(prefix + errorText(e));
}

// The box of a procedure that also shows the error's number: its name, the number, the separator
// and the description.
struct numbered {
    QString prefix;
    QString separator;
    numbered(const QString& p, const QString& s) : prefix(p), separator(s) {}
};

inline void reportNumbered(const QString& prefix, const QString& sep)
{
    const startup::ErrorInfo e = startup::currentError();
    ui::MsgBox(prefix + QString::number(e.number) + sep + e.description);
}

// Runs a procedure of the window under the program's trap (startup::trapped): on a failure, the
// procedure's box, and the procedure ends there.
template <typename Action>
bool trap(const QString& prefix, Action&& action)
{
    return startup::trapped(action, [&](const startup::ErrorInfo& e) { ui::MsgBox(prefix + errorText(e)); });
}
template <typename Action>
bool trap(const numbered& box, Action&& action)
{
    return startup::trapped(action, [&](const startup::ErrorInfo& e) {
        ui::MsgBox(box.prefix + QString::number(e.number) + box.separator + e.description);
    });
}

// The window's task button lives in the main window; without one (the window opened on its own)
// there is no button to show or hide.
inline bool hasTaskButton()
{
    QWidget* main = ui::mainWindow();
    return main && ui::control(main, QStringLiteral("CMD_M_DEVI_DEVIS"));
}

inline QString localFolder(const QString& stored) { return stored.isEmpty() ? QString() : sys::toLocalPath(stored); }

// The captions of the list tools (selection, search, sort, print, export), shared by the three lists.
inline constexpr const char* kToolCaptions[5] = {"Sélection", "Recherche", "Classement", "Impression", "Excel"};

}  // namespace dossiers::fdev
