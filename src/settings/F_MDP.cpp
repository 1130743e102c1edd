/*
 * Runs a modal login: it reads a profile and a password, checks them against the quote database
 * and, on a match, applies the profile's menu rights to the calling window before recording the
 * login. Form_Load must run before the dialog is shown, because it finds that calling window and
 * starts the count of tries. The event filter turns Enter in the two boxes into the profile lookup
 * and the password check. Both successful and refused logins end in done, which empties the
 * password box and unloads the window.
 */
#include "settings/F_MDP.h"

#include "settings/profiles.h"

#include "app/APPLIDEV.h"
#include "platform/ui/app.h"
#include "platform/ui/bound/makers.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/windows.h"
#include "services/TRAD.h"
#include "services/passwords.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace settings {

F_MDP::F_MDP(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_MDP"));
    // The window carries the program's name: it asks for nothing else than who is there.
    setWindowTitle(ui::programTitle());
    setModal(true);
    Label1 = ui::label(this, QStringLiteral("Label1"), QStringLiteral("Profil utilisateur"));
    CTX_MDP_PROFIL = ui::textBox(this, QStringLiteral("CTX_MDP_PROFIL"));
    CTX_MDP_PROFIL->setMaxLength(8);
    Label2 = ui::label(this, QStringLiteral("Label2"), QStringLiteral("Mot de passe"));
    CTX_MDP_PSWD = ui::textBox(this, QStringLiteral("CTX_MDP_PSWD"));
    CTX_MDP_PSWD->setMaxLength(4);
    CTX_MDP_PSWD->setEchoMode(QLineEdit::Password);
    CTL_MSG = ui::label(this, QStringLiteral("CTL_MSG"), QString());
    // A hidden label holding the longest message, with eight wide letters to match the profile
    // box's limit of 8, gives the width to reserve for CTL_MSG, which starts out empty.
    CTL_MSG->setMinimumWidth(ui::label(this, QStringLiteral("CTL_MSG_Largeur"), QStringLiteral("Profil <MMMMMMMM> inconnu !!"))->sizeHint().width());
    findChild<QLabel*>(QStringLiteral("CTL_MSG_Largeur"))->hide();
    Label3 = ui::label(this, QStringLiteral("Label3"), QString());
    Label3->setMinimumWidth(Label3->fontMetrics().horizontalAdvance(QStringLiteral("3ème essai")) + 4);
    Cmd_Abandon = ui::commandButton(this, QStringLiteral("Cmd_Abandon"), QStringLiteral("&Fermer"),
                                    QStringLiteral("Fermer la fenêtre"));

    auto* grid = new QGridLayout;
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(CTX_MDP_PROFIL, 0, 1);
    grid->addWidget(Label2, 1, 0);
    grid->addWidget(CTX_MDP_PSWD, 1, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(Label3);
    bottom->addStretch(1);
    bottom->addWidget(Cmd_Abandon);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(CTL_MSG);
    layout->addLayout(bottom);

    CTX_MDP_PROFIL->installEventFilter(this);
    CTX_MDP_PSWD->installEventFilter(this);
    connect(Cmd_Abandon, &QPushButton::clicked, this, &F_MDP::Cmd_Abandon_Click);
}

// The window must be loaded before the list is read, since its own position gives the caller: at
// index 2 the caller is entry 1, while at index 0, or when absent, there is none.
void F_MDP::Form_Load()
{
    const QList<QWidget*> before = ui::loadedWindows();
    ui::load(this);
    const QList<QWidget*> loaded = ui::loadedWindows();
    const qsizetype at = loaded.indexOf(this);
    caller_ = at > 0 ? loaded.at(at - 1) : nullptr;
    Q_UNUSED(before);
    attempt_ = 1;
    services::Traduit_Form(this);
}

// An empty name counts as existing, so no "inconnu" message is shown for it. A missing database or
// a failed query gives false, which the user sees as an unknown profile.
bool F_MDP::Existe_Profil() const
{
    const QString name = CTX_MDP_PROFIL->text();
    if (name.isEmpty())
        return true;
    const db::DatabasePtr& base = app::applidev().DB_Devis;
    if (!base)
        return false;
    try {
        return profileExists(*base, name);
    } catch (const std::exception&) {
        return false;
    }
}

void F_MDP::CTX_MDP_PROFIL_Enter()
{
    CTX_MDP_PROFIL->setText(CTX_MDP_PROFIL->text().toUpper());
    if (Existe_Profil()) {
        CTX_MDP_PSWD->setFocus();
        return;
    }
    CTL_MSG->setText(QStringLiteral("Profil <") + CTX_MDP_PROFIL->text() + QStringLiteral("> inconnu !!"));
    CTX_MDP_PROFIL->setFocus();
}

void F_MDP::CTX_MDP_PSWD_Enter()
{
    using services::TRAD;
    if (CTX_MDP_PROFIL->text().trimmed().isEmpty()) {
        CTX_MDP_PROFIL->setFocus();
        return;
    }
    // Enter in the profile box moves the focus here on key press, so the release of that same key
    // can arrive with the password still empty. Returning here keeps it from costing a try.
    if (CTX_MDP_PSWD->text().trimmed().isEmpty()) {
        CTX_MDP_PSWD->setFocus();
        return;
    }
    CTX_MDP_PSWD->setText(CTX_MDP_PSWD->text().toUpper());
    // A negative code means the text is not an acceptable password. The user is told so and the
    // try count stays unchanged.
    if (services::Code_MDP(CTX_MDP_PSWD->text()) < 0) {
        ui::MsgBox(TRAD(QStringLiteral("4 lettres majuscules pour le mot de passe !")), ui::vbOKOnly);
        CTX_MDP_PSWD->clear();
        CTX_MDP_PROFIL->setFocus();
        return;
    }
    ui::setMousePointer(ui::vbHourglass);
    const db::DatabasePtr base = app::applidev().DB_Devis;
    const QString profile = CTX_MDP_PROFIL->text();
    // Without an open database the match is false, so the attempt is handled as a wrong password.
    const bool match = base && passwordMatches(*base, profile, CTX_MDP_PSWD->text());
    // The typed password leaves the window's memory as soon as it is checked.
    CTX_MDP_PSWD->clear();
    // The rights come first: if applying them throws, Gl_Profil and Fl_Login keep their earlier
    // values and the login is refused.
    if (match) {
        try {
            applyMenuRights(*base, profile, caller_);
        } catch (const std::exception&) {
            ui::setMousePointer(ui::vbDefault);
            ui::MsgBox(TRAD(QStringLiteral("Accès refusé")), ui::vbOKOnly);
            done(QDialog::Rejected);
            return;
        }
        Gl_Profil() = profile;
        Fl_Login() = true;
        ui::setMousePointer(ui::vbDefault);
        done(QDialog::Accepted);
        return;
    }
    // attempt_ goes from 1 to 2 to 3 on the first two failures; the third failure finds 3 here and
    // closes the window.
    if (attempt_ > 2) {
        ui::MsgBox(TRAD(QStringLiteral("Accès refusé")), ui::vbOKOnly);
        ui::setMousePointer(ui::vbDefault);
        done(QDialog::Rejected);
        return;
    }
    ui::MsgBox(TRAD(QStringLiteral("Identification incorrecte")), ui::vbOKOnly);
    ++attempt_;
    Label3->setText(QString::number(attempt_) + QStringLiteral("ème essai"));
    CTX_MDP_PROFIL->setFocus();
    ui::setMousePointer(ui::vbDefault);
}

void F_MDP::Cmd_Abandon_Click()
{
    CTX_MDP_PROFIL->clear();
    done(QDialog::Rejected);
}

// Escape also comes through here, as QDialog's reject calls done, so the typed password is cleared
// on that path too.
void F_MDP::done(int result)
{
    CTX_MDP_PSWD->clear();
    ui::closeAndUnload(this, unloading_, result);
}

// Returning true consumes the key, so the dialog does not also treat Enter as a press of its
// default button. Other keys go on to the box, and one typed in a non-empty profile box first
// clears the old message.
bool F_MDP::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == CTX_MDP_PROFIL && event->type() == QEvent::KeyPress && !CTX_MDP_PROFIL->text().isEmpty()) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            CTX_MDP_PROFIL_Enter();
            return true;
        }
        CTL_MSG->clear();
    } else if (watched == CTX_MDP_PSWD) {
        // The password box cannot keep the focus while the profile is empty; this also covers the
        // empty name that Existe_Profil lets through.
        if (event->type() == QEvent::FocusIn && CTX_MDP_PROFIL->text().isEmpty()) {
            CTX_MDP_PROFIL->setFocus();
        } else if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
                return true;  // the check runs when the key comes up
        } else if (event->type() == QEvent::KeyRelease) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                CTX_MDP_PSWD_Enter();
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

void openF_MDP()
{
    // The parent is the window loaded last, read before this one loads. The QPointer becomes null
    // if the dialog is destroyed while loading or running, hence the test before each later use.
    QPointer<F_MDP> w = new F_MDP(ui::lastLoadedWindow());
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->Form_Load();
    if (w)
        w->exec();
    if (w && ui::isLoaded(w))
        ui::unload(w);
    if (w)
        w->deleteLater();
}

}  // namespace settings
