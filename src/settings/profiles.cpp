/*
 * Answers questions about user profiles from the quote database and turns a profile's stored menu
 * rights into the state of a window. Profile names are compared in upper case in the loops here
 * rather than in the SQL, so these reads walk the rows of the profile table. A password check
 * collects the stored passwords of a name and tries each until one fits. Applying rights reads
 * them first, then hides or marks the matching menu items and closes the gap left by hidden
 * buttons. The login state is held in two process-wide variables handed out by reference.
 */
#include "settings/profiles.h"

#include "data/names.h"
#include "platform/sys/profile.h"
#include "platform/ui/windows.h"
#include "services/passwords.h"
#include "services/values.h"
#include "startup/settings.h"

#include <QAction>
#include <QFrame>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>

#include <functional>

namespace settings {

namespace {

QString field(const char* name) { return QString::fromLatin1(name); }

// Every stored password of a profile, matched without regard to case.
QVector<QVariant> storedPasswords(db::Database& base, const QString& name)
{
    QVector<QVariant> out;
    db::RecordsetPtr rs = base.OpenRecordset(
        QStringLiteral("SELECT %1, %2 FROM %3").arg(field(data::TZPR::PROFIL), field(data::TZPR::MDP), field(data::TZPR::Table)),
        db::dbOpenSnapshot);
    const QString wanted = name.toUpper();
    // The scan goes on after a match because a profile has one row per password. An unknown name
    // gives an empty list.
    for (; !rs->Eof(); rs->MoveNext())
        if (services::textOrEmpty(rs->value(field(data::TZPR::PROFIL))).toUpper() == wanted)
            out << rs->value(field(data::TZPR::MDP));
    rs->Close();
    return out;
}

}  // namespace

QString& Gl_Profil()
{
    // Built at the first call and returned by reference, so callers both read and assign the one
    // shared value.
    static QString profile;
    return profile;
}

bool& Fl_Login()
{
    static bool login = false;
    return login;
}

std::optional<QString> defaultPassword()
{
    const std::optional<QStringList> lines = startup::settingLines();
    if (!lines)
        return std::nullopt;
    // The first DEVMDP line decides: when its value is absent or Code_MDP gives a negative result,
    // the answer is nullopt and later lines are not tried.
    for (const QString& line : *lines) {
        const QString packed = sys::withoutSpaces(line);
        if (!sys::isSettingLine(packed, QStringLiteral("DEVMDP")))
            continue;
        const std::optional<QString> value = sys::plainValue(packed);
        if (value && services::Code_MDP(*value) >= 0)
            return *value;
        return std::nullopt;
    }
    return std::nullopt;
}

QString defaultPasswordMissingMessage()
{
    return QStringLiteral("Le mot de passe initial des profils (DEVMDP : 4 lettres majuscules) n'est pas défini "
                          "dans le fichier muraldis.ini.");
}

QList<QAction*> menuItems(QWidget* window)
{
    QList<QAction*> out;
    if (window == nullptr)
        return out;
    // A std::function because the lambda calls itself. Each item goes out before its drop-down: a
    // bar with A (holding A1, A2) and B gives A, A1, A2, B.
    const std::function<void(const QList<QAction*>&)> walk = [&](const QList<QAction*>& actions) {
        for (QAction* a : actions) {
            out << a;
            if (a->menu())
                walk(a->menu()->actions());
        }
    };
    if (auto* bar = window->findChild<QMenuBar*>()) {
        walk(bar->actions());
        return out;
    }
    return window->findChildren<QAction*>();
}

bool profileExists(db::Database& base, const QString& name)
{
    db::RecordsetPtr rs = base.OpenRecordset(
        QStringLiteral("SELECT DISTINCT %1 FROM %2").arg(field(data::TZPR::PROFIL), field(data::TZPR::Table)),
        db::dbOpenSnapshot);
    const QString wanted = name.toUpper();
    for (; !rs->Eof(); rs->MoveNext())
        if (services::textOrEmpty(rs->value(field(data::TZPR::PROFIL))).toUpper() == wanted)
            return true;
    return false;
}

bool passwordMatches(db::Database& base, const QString& name, const QString& password)
{
    // One fitting password is enough; a profile without rows falls through to false.
    try {
        const QVector<QVariant> stored = storedPasswords(base, name);
        db::DBEngine::Idle(db::dbFreeLocks);
        for (const QVariant& value : stored)
            if (services::Verifie_MDP(value, password))
                return true;
    } catch (const std::exception&) {
        // A profile whose rows cannot be read does not log in.
    }
    return false;
}

namespace {

// The shape is tested as well as the class, since other widgets such as QLabel are QFrames too.
bool isLine(const QWidget* w)
{
    const auto* frame = qobject_cast<const QFrame*>(w);
    return frame && (frame->frameShape() == QFrame::HLine || frame->frameShape() == QFrame::VLine);
}

void removeButton(QWidget* window, QWidget* button)
{
    const QWidget* container = button->parentWidget();
    const QString containerName = container ? container->objectName() : QString();
    // Only a tagged button closes its gap. With a button at y 100 and height 30, a tagged frame of
    // the same container at y 160 moves to 130.
    if (!ui::tag(button).isEmpty()) {
        const int top = button->y();
        const int height = button->height();
        for (QWidget* w : window->findChildren<QWidget*>()) {
            if (w == button || ui::tag(w).isEmpty() || !qobject_cast<QFrame*>(w))
                continue;
            if (!w->parentWidget() || w->parentWidget()->objectName() != containerName)
                continue;
            if (isLine(w) || w->y() > top)
                w->move(w->x(), w->y() - height);
        }
    }
    // Hidden and not deleted, because applyMenuRights still holds the button in its widget list.
    button->hide();
}

}  // namespace

void applyMenuRights(db::Database& base, const QString& profile, QWidget* window)
{
    struct Right {
        QString item;
        int level;
    };
    // The rights are read in full before the window is touched, so a failed read raises with no
    // control changed. Items with no row below level 2 keep their state.
    QVector<Right> rights;
    db::RecordsetPtr rs = base.OpenRecordset(
        QStringLiteral("SELECT %1, %2 FROM %3 WHERE %4 = ? AND %2 < 2")
            .arg(field(data::TZMN::NOM), field(data::TZMN::ACCES), field(data::TZMN::Table), field(data::TZMN::PROFIL)),
        db::dbOpenSnapshot, 0, {profile});
    for (; !rs->Eof(); rs->MoveNext())
        rights.push_back({services::textOrEmpty(rs->value(field(data::TZMN::NOM))),
                          rs->value(field(data::TZMN::ACCES)).toInt()});
    rs->Close();
    if (window == nullptr)
        return;
    const QList<QAction*> actions = window->findChildren<QAction*>();
    const QList<QWidget*> widgets = window->findChildren<QWidget*>();
    for (const Right& right : rights) {
        if (!right.item.startsWith(QLatin1String("M_")))
            continue;
        for (QAction* item : actions) {
            if (item->objectName() != right.item)
                continue;
            try {
                if (right.level == 0) {
                    item->setVisible(false);
                    // For "M_Clients", mid(1) gives "_Clients" and the name sought is
                    // "CMD_CLIENTS"; widget names are upper-cased too, so "Cmd_Clients" matches.
                    const QString buttonName = QStringLiteral("CMD") + right.item.mid(1).toUpper();
                    for (QWidget* w : widgets)
                        if (w->objectName().toUpper() == buttonName)
                            removeButton(window, w);
                } else {
                    // Level 1, for example, comes here: the item stays visible and only its tag
                    // changes.
                    ui::setTag(item, QStringLiteral("*RO*"));
                }
            } catch (const std::exception&) {
                // This control is passed over; the others still receive their rights.
            }
        }
    }
}

}  // namespace settings
