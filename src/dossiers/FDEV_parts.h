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
#include "dossiers/numbering.h"
#include "services/values.h"
#include "startup/trap.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRect>
#include <QString>
#include <QVariant>

#include <optional>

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

// Inside a handler: the text of the refusal being handled, when it is one of the dossier rules
// (a deliberate no, not a failure).
inline std::optional<QString> refusalText()
{
    try {
        throw;
    } catch (const Refus& refus) {
        return refus.description();
    } catch (...) {
        return std::nullopt;
    }
}

// Inside a handler: a refusal of the dossier rules says only its own text (it is an answer to
// the user, not a failure of the procedure); true when it was one.
inline bool showRefusal()
{
    const auto refus = refusalText();
    if (refus)
        ui::MsgBox(*refus);
    return bool(refus);
}

// Inside a handler: a save refused because another workstation changed the record since the
// window read it is answered by the data source's offer to read it again (the input stays on
// screen otherwise); true when it was one.
inline bool resolveConflict(ui::DataSource* source)
{
    try {
        throw;
    } catch (const db::Error& e) {
        return source && source->resolveConflict(e);
    } catch (...) {
        return false;
    }
}

// The procedure's box: its name, then what failed, untranslated; a refusal in its own words.
inline void report(const QString& prefix)
{
    if (showRefusal())
        return;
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
    if (showRefusal())
        return;
    const startup::ErrorInfo e = startup::currentError();
    ui::MsgBox(prefix + QString::number(e.number) + sep + e.description);
}

// Runs a procedure of the window under the program's trap (startup::trapped): on a failure, the
// procedure's box (a refusal in its own words), and the procedure ends there.
template <typename Action>
bool trap(const QString& prefix, Action&& action)
{
    return startup::trapped(action, [&](const startup::ErrorInfo& e) {
        if (!showRefusal())
            ui::MsgBox(prefix + errorText(e));
    });
}
template <typename Action>
bool trap(const numbered& box, Action&& action)
{
    return startup::trapped(action, [&](const startup::ErrorInfo& e) {
        if (!showRefusal())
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
