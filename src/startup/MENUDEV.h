// The main window: a thin bar across the top of the screen with the menu bar that opens the
// working windows, the row of task buttons that bring open working windows back (all hidden until
// a working window shows its own), and the macro button box. Its load handler, Form_Load, is the
// program's start-up sequence.
#pragma once

#include <QMainWindow>
#include <QString>

#include <functional>

class QAction;
class QFrame;
class QLabel;
class QMenu;
class QPushButton;

namespace startup {

class MENUDEV : public QMainWindow {
    Q_OBJECT

public:
    explicit MENUDEV(QWidget* parent = nullptr);
    ~MENUDEV() override;

    // Steps of the start-up that other parts of the program provide: the Word command object,
    // the splash window (which sets Haut_Zone) and the documents folder; and the release of the
    // Word command object when the window unloads. An empty step is passed over.
    struct Etapes {
        std::function<void()> creeCommandeWord;
        std::function<void(MENUDEV&)> afficheAccueil;
        std::function<void()> initRepDoc;
        std::function<void()> libereCommandeWord;
    };
    void setEtapes(Etapes etapes) { etapes_ = std::move(etapes); }

    // The revision shown in the caption (the program's own unless set).
    void setRevision(int revision) { revision_ = revision; }

    // The start-up steps, to change one of them (tests).
    Etapes& etapes() { return etapes_; }

    // The load handler: the whole start-up sequence, run once before the window is first shown.
    // Each action that fails is reported and the sequence goes on; the fatal cases end the
    // program.
    void Form_Load();

    // The caption's version and data-folder part: "   V" major.minor.revision (two digits, the
    // last two of a longer number), 26 blanks and the data-folder label.
    static QString versionText(int major, int minor, int revision, const QString& libDonnees);

    // Menu handlers; each receives its item's menu code and does not use it.
    void M_DEVI_DEVIS_Click(int Index);
    void M_FACPROF_Click(int Index);
    void M_CLIDEV_Click(int Index);
    void M_VISITE_Click();
    void M_CLI_CAT_Click(int Index);
    void M_RELA_Click(int Index);
    void M_RENTA_Click(int Index);
    void M_TABL_SOCI_Click(int Index);
    void M_TABL_PRO_Click(int Index);
    void M_TABL_TYPE_Click(int Index);
    void M_PARAM_Click(int Index);
    void M_PERSO_Click(int Index);
    void M_MACROS_Click(int Index);
    void M_HELP_Click(int Index);
    void M_INFOS_Click();
    // Unloads the main window, which ends the program (once a running composition has asked its
    // own question).
    void M_DEVI_QUIT_Click(int Index);
    // The composition's task button: brings the running composition forward.
    void CMD_M_COMPO_Click();

    // Enables the menu items whose windows the program has (see working_windows.h); the others
    // stay disabled. Done when the window is made and at the end of the start-up.
    void actualiseMenus();

    // Set while the window puts itself back to normal after being minimised with another window
    // maximised (see changeEvent).
    bool Fl_MenuRetabli = false;

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;
    // The window manager frames the window after it shows: the work area starts under the frame.
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // Haut_Menu from the window's height, title bar included; the splash window follows.
    void mesureHautMenu();
    // Releases the Word command object and ends the program, unless a running composition keeps
    // the user working (false).
    bool Form_Unload();
    // Follows the window's minimising and restoring with the other windows.
    void Form_Resize();
    void wireMenus();

    QAction* addItem(QMenu* menu, const char* name, const QString& caption, int code);
    QAction* addBarItem(const char* name, const QString& caption, int code);
    QMenu* addDropDown(const char* name, const QString& caption, int code, const char* firstSeparator);
    QPushButton* addTaskButton(const char* name, const QString& caption, const QString& tip,
                               const QString& description, int width);

    Etapes etapes_;
    int revision_;
};

}  // namespace startup
