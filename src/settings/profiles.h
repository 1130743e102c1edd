// User profiles (TZPR, one row per password of a profile), their menu rights (TZMN) and field
// protections (TZCH), as the login window and the profile administration window use them.
// Passwords: services/passwords.h.
#pragma once

#include "platform/db/db.h"

#include <QString>

#include <optional>

class QAction;
class QWidget;

namespace settings {

// The profile of the last successful login, as typed in the login window; empty until one
// succeeds. The administration window reads "*" as no profile active.
QString& Gl_Profil();
// Set by a successful login and never reset.
bool& Fl_Login();

// The default password of a new profile: the key DEVMDP of the suite settings file (four capital
// letters, a workstation's setting); nullopt when it is missing or is not four capital letters.
std::optional<QString> defaultPassword();
// The message shown when it is.
QString defaultPasswordMissingMessage();

// True when a profile of that name exists, without regard to case.
bool profileExists(db::Database& base, const QString& name);
// True when Password (upper-cased) matches one of the stored passwords of the profile Name
// (without regard to case). A read that fails counts as no match.
bool passwordMatches(db::Database& base, const QString& name, const QString& password);

// Applies the menu rights of Profile to Window: menu items (actions named "M_...") at level 0
// are hidden with their button ("CMD" and the item's name without its first letter, the frames
// and lines below it in its container moving up to close the gap), those at levels below 2 but
// 0 are marked "*RO*" in their tag. Raises db::Error when the rights cannot be read; a control
// that cannot be treated is passed over.
void applyMenuRights(db::Database& base, const QString& profile, QWidget* window);

// The menu items of a window in their order on screen: for a window with a menu bar, each item of
// the bar followed by the items of its drop-down; otherwise the window's actions.
QList<QAction*> menuItems(QWidget* window);

}  // namespace settings
