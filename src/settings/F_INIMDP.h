// The profile administration window F_INIMDP, "Initialisation des mots de passe": the profiles
// (TZPR), the passwords of the selected profile (shown masked, stored as digests), its access
// level for every menu item of the main window (TZMN), and the advanced panel that records which
// fields and buttons of an open window are protected for the profile (TZCH).
//
// The grids write their rows themselves as the user changes them: a password when its cell is
// left, a note when it is typed, a menu level (and those it is copied to) when it changes, a
// field protection when it is added, changed or removed.
#pragma once

#include <QDialog>
#include <QString>
#include <QVariant>

class QGroupBox;
class QPushButton;
class QStackedWidget;
class QTableWidget;
class QTableWidgetItem;

namespace settings {

class F_INIMDP : public QDialog {
    Q_OBJECT
public:
    explicit F_INIMDP(QWidget* parent = nullptr);

    QTableWidget* DBG_PRF = nullptr;
    QTableWidget* DBG_MDP = nullptr;
    QGroupBox* Frm_menus = nullptr;
    QTableWidget* DBG_AUT = nullptr;
    QPushButton* Cmd_ADD = nullptr;
    QPushButton* Cmd_avance = nullptr;
    QPushButton* Cmd_Quitter = nullptr;
    // The advanced panel.
    QGroupBox* FRM_ChoixChp = nullptr;
    QTableWidget* DBG_ListeChp = nullptr;
    QGroupBox* Frm_avance = nullptr;
    QTableWidget* DBG_CHP = nullptr;
    QPushButton* CMD_Voir_Avance = nullptr;
    QPushButton* Cmd_close_avance = nullptr;

    // Columns of the grids (0-based).
    enum { MdpPassword = 0, MdpNote = 1, MdpStored = 2, MdpProfile = 3 };
    enum { AutMenu = 0, AutLevel = 1, AutName = 2, AutProfile = 3 };
    enum { ChpTag = 0, ChpLevel = 1, ChpProfile = 2, ChpWindow = 3, ChpName = 4 };
    static const QString Mask;  // "****"

    // Loading: placed under the main window, the profiles read, the first one selected; without
    // the quote database the window says so and unloads (false).
    bool Form_Load();
    QString currentProfile() const { return profile_; }

    // Profiles.
    void selectProfile(int row);
    void DBG_PRF_Click(int row);
    void DBG_PRF_Delete();
    void Cmd_ADD_Click();

    // Passwords: leaving the password cell of Row (false: the cursor stays), Enter in the notes of
    // the last row, Delete with a row selected.
    bool leavePassword(int row);
    bool leaveRow(int row, int newRow);
    void DBG_MDP_NotesEnter();
    void DBG_MDP_Delete();

    // Menu rights: a level typed in Row (false: refused, the cursor stays).
    bool setLevel(int row, const QString& level);
    // The level of a menu item of the main window (0 top, 1 under it ...).
    static int menuLevel(const QVariant& index);

    // The advanced panel.
    void Cmd_avance_Click();
    QString protectedWindow() const { return protected_; }
    bool panelOpen() const;
    void DBG_ListeChp_Choose(int row);
    bool setProtection(int row, const QString& level);
    void CMD_Voir_Avance_Click();
    void Cmd_close_avance_Click();
    void Cmd_Quitter_Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void done(int result) override;

private:
    void readProfiles();
    void fillPasswords();
    void fillRights();
    void styleRight(int row, bool locked);
    void writeRight(int row);
    QTableWidgetItem* cell(QTableWidget* grid, int row, int col);
    void setCell(QTableWidget* grid, int row, int col, const QString& text);
    void dropEmptyLastRow();

    QString profile_;
    int refLevel_ = 0;
    QString refText_;
    QString protected_;
    bool filling_ = false;
    bool unloading_ = false;
    bool keepCell_ = false;
};

// Shows the administration window (modal) over the program's windows.
void openF_INIMDP();

}  // namespace settings
