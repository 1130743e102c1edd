// Keyboard macros: the launcher behind a window's macro button (Lance_Macro), the picker window
// FSELMACRO and the player (Execute_Macro).
//
// A macro is a row of TMACRO in the quote database: a name, the window it is limited to (its name,
// such as FDEV, or "*" for every window) and a keystroke text in the notation of platform/ui/keys.h
// (plain characters, "~" for Enter, braces naming keys with an optional repeat count, "+", "^" and
// "%" holding Shift, Ctrl and Alt for the next key or a group in parentheses). The text may hold
// the print token "[ImpEcran]" (exactly these capitals): the player prints the active window there.
// "{PRTSC}" copies the screen to the clipboard on the workstations the macros were written on; it
// means nothing to a printout here and is left out when a macro plays.
//
// Keys go only to the program's own windows: to the window that was active when the macro was
// launched (the picker has closed by then).
#pragma once

#include "platform/ui/bound/boundgrid.h"
#include "platform/ui/bound/datasource.h"

#include <QDialog>
#include <QString>
#include <QVariant>

#include <memory>

class QFrame;
class QPushButton;
class QWidget;

namespace startup {

// The print token of a keystroke text.
inline const QString ImpEcran = QStringLiteral("[ImpEcran]");

// Module variables shared by the launcher and the picker: the query of the macro list and the
// full path of the database it was opened on; the launcher writes both before each use.
QString& Gl_SqlMacro();
QString& Gl_BaseMacro();

// The printer of the macros' print token: its orientation (1 portrait, 2 landscape) and the print
// of a window's client area. The program's printer is the workstation's default printer; tests
// install their own.
class FormPrinter {
public:
    virtual ~FormPrinter() = default;
    virtual int Orientation() const = 0;
    virtual void setOrientation(int orientation) = 0;
    // Prints Window's client area as an image; raises ui::Error when it cannot.
    virtual void PrintForm(QWidget* window) = 0;
};
FormPrinter& formPrinter();
// Installs Printer; returns the one it replaces (null for the program's own printer).
std::unique_ptr<FormPrinter> installFormPrinter(std::unique_ptr<FormPrinter> printer);

// The query of the macros that apply to the window Name (its own or "*"), in the engine's order.
QString macroQuery(const QString& windowName);

// Plays the macros that apply to Window (the active window when null): nothing without a macro,
// the only one at once, else the picker, which plays the chosen one. Errors of the list, of the
// keys or of the printer go to the caller.
void Lance_Macro(QWidget* window = nullptr);

// Plays a keystroke text: each piece before a print token is typed, then the active window is
// printed in landscape (the printer's orientation comes back afterwards, errors included), and so
// on; what follows the last token is typed last. Keys typed before a print have reached their
// window when it is printed. A malformed text raises ui::Error before any key is sent.
void Execute_Macro(const QVariant& text);

// Shows Window's macro button bar (the control Pic_Boutons_Macro, with its button TLB_MACRO)
// when a macro applies to it, hides it otherwise; a window without a bar is left alone. A failing
// read of the macros hides the bar.
void Affiche_Barre_Macro(QWidget* window);

// Makes a window's macro button bar in Container (hidden until Affiche_Barre_Macro shows it): the
// frame Pic_Boutons_Macro, 615 x 400 twips, holding the button TLB_MACRO, which plays the macros of
// the window it belongs to. The caller places the frame.
QFrame* addMacroBar(QWidget* container);

// Makes Window's macro button play the window's macros, with a failure shown in a box
// ("Lance_Macro : " and its description).
void connectMacroButton(QWidget* window);

// The macro picker, caption "Selectionnez la macro à exécuter :": the macros of the launcher's
// query in a grid; Enter or a double click plays the active row's macro, Escape or "&Fermer" plays
// nothing.
class FSELMACRO : public QDialog {
    Q_OBJECT
public:
    explicit FSELMACRO(QWidget* parent = nullptr);

    ui::DataSource* DBD_LSTMAC = nullptr;
    ui::BoundGrid* DBG_LSTMAC = nullptr;
    QPushButton* Cmd_Quitter = nullptr;

    void Form_Load();
    void Form_Activate();
    // Enter in the grid: the current row's macro is read, the picker unloads and the macro plays.
    void DBG_LSTMAC_Enter();
    void Cmd_Quitter_Click();

    // The macro chosen (played by the launcher once the picker has closed); empty when none.
    const QString& chosen() const { return chosen_; }
    bool wasChosen() const { return wasChosen_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    bool doubleClick_ = false;
    bool unloading_ = false;
    bool wasChosen_ = false;
    QString chosen_;
};

}  // namespace startup
