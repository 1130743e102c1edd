// The login window F_MDP: a user profile and one of its passwords, three tries. A successful
// login records the profile (Gl_Profil, Fl_Login in settings/profiles.h) and applies the
// profile's menu rights to the calling window, the window loaded just before this one.
//
// A caller loads its own window, then shows F_MDP modally (openF_MDP), then reads Fl_Login and
// Gl_Profil.
#pragma once

#include <QDialog>
#include <QPointer>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;

namespace settings {

class F_MDP : public QDialog {
    Q_OBJECT
public:
    explicit F_MDP(QWidget* parent = nullptr);

    QLabel* Label1 = nullptr;
    QLineEdit* CTX_MDP_PROFIL = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* CTX_MDP_PSWD = nullptr;
    QLabel* CTL_MSG = nullptr;
    QLabel* Label3 = nullptr;
    QPushButton* Cmd_Abandon = nullptr;

    // Loads the window: the quote database, the first try, the captions translated; the calling
    // window is the one loaded before it (none when it is the only one).
    void Form_Load();
    // Enter in the profile box: the profile upper-cased and looked up.
    void CTX_MDP_PROFIL_Enter();
    // Enter released in the password box: the check.
    void CTX_MDP_PSWD_Enter();
    void Cmd_Abandon_Click();
    // True when a profile of the profile box's name exists (or the box is empty).
    bool Existe_Profil() const;

    int attempt() const { return attempt_; }
    QWidget* caller() const { return caller_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void done(int result) override;

private:
    int attempt_ = 1;
    QPointer<QWidget> caller_;
    bool unloading_ = false;
};

// Shows the login window modally over the window loaded last.
void openF_MDP();

}  // namespace settings
