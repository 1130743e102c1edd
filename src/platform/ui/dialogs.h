// The dialog service: every message box, input box and file choice of the program goes through
// dialogs().
// The program installs the Qt dialogs (installQtDialogs, done by installProgramRuntime); tests
// install a scripted service that answers from a queue and fails on a box nobody expected.
// Before anything is installed, any box raises ui::UnexpectedDialog: a box is never shown by
// accident where nobody can answer it.
//
// Texts are shown as given: translation is the caller's business, never the service's.
#pragma once

#include "platform/ui/error.h"

#include <QPoint>
#include <QString>

#include <memory>
#include <optional>

namespace ui {

// Buttons, icon and default button of a message box, with the values the program's code uses.
enum MsgBoxStyle : int {
    vbOKOnly = 0,
    vbOKCancel = 1,
    vbAbortRetryIgnore = 2,
    vbYesNoCancel = 3,
    vbYesNo = 4,
    vbRetryCancel = 5,
    vbCritical = 16,
    vbQuestion = 32,
    vbExclamation = 48,
    vbInformation = 64,
    vbDefaultButton1 = 0,
    vbDefaultButton2 = 256,
    vbDefaultButton3 = 512,
};

// The button that closed a message box.
enum MsgBoxResult : int {
    vbOK = 1,
    vbCancel = 2,
    vbAbort = 3,
    vbRetry = 4,
    vbIgnore = 5,
    vbYes = 6,
    vbNo = 7,
};

// The program's title: the title of a box that is given none.
QString programTitle();  // "KORVANEX"

// Parts of a style value.
int buttonsOf(int style);        // style & 7
int iconOf(int style);           // style & 112
int defaultButtonOf(int style);  // 0, 1 or 2 (first, second, third button)

// What a box asks, as the service receives it (title already resolved to the program's title
// when none was given).
struct MessageBoxRequest {
    QString text;   // as given, CR LF / CR line breaks included
    int style = vbOKOnly;
    QString title;
};

struct InputBoxRequest {
    QString prompt;
    QString title;
    QString defaultText;
    std::optional<QPoint> positionTwips;  // top-left corner on the screen, in twips
    bool secret = false;                  // the typed text is not shown (a password)
};

// A file to open or to save, chosen by the user.
struct FileChoiceRequest {
    enum class Mode { Open, Save };
    Mode mode = Mode::Open;
    QString title;        // resolved like a box's title
    QString folder;       // local folder the choice starts in (empty: the current folder)
    QString fileName;     // proposed name (saving)
    QString filter;       // Qt filter text, e.g. "Classeurs (*.xls *.xlsx)"
};

class DialogService {
public:
    virtual ~DialogService() = default;
    // Shows a message box; returns the button chosen (one of MsgBoxResult). Escape gives Cancel
    // where there is a Cancel button, OK in an OK box, and does nothing in a Yes/No or
    // Abort/Retry/Ignore box.
    virtual int showMessage(const MessageBoxRequest& request) = 0;
    // Shows an input box; nullopt when cancelled.
    virtual std::optional<QString> askText(const InputBoxRequest& request) = 0;
    // Lets the user choose a file; the local path chosen, nullopt when cancelled. The default
    // refuses (UnexpectedDialog), for services that show no file choices.
    virtual std::optional<QString> chooseFile(const FileChoiceRequest& request);
};

// The installed service.
DialogService& dialogs();

// Installs Service and returns the one it replaces (null when none was installed).
std::unique_ptr<DialogService> installDialogs(std::unique_ptr<DialogService> service);

// Installs the Qt dialogs (the program's service).
void installQtDialogs();

// The message box: Prompt, buttons/icon/default (MsgBoxStyle values added), title (empty: the
// program's title). Returns the button chosen.
int MsgBox(const QString& prompt, int style = vbOKOnly, const QString& title = QString());

// The input box: Prompt, title (empty: the program's title), default text, optional position in
// twips. Cancel gives an empty text, as an empty answer does.
QString InputBox(const QString& prompt, const QString& title = QString(),
                 const QString& defaultText = QString(),
                 std::optional<QPoint> positionTwips = std::nullopt);

// The same, telling Cancel from an empty answer.
std::optional<QString> askText(const QString& prompt, const QString& title = QString(),
                               const QString& defaultText = QString(),
                               std::optional<QPoint> positionTwips = std::nullopt);

// A password: an input box whose typed text is not shown; nullopt when cancelled.
std::optional<QString> askSecret(const QString& prompt, const QString& title = QString());

// A file to open / to save, chosen by the user; nullopt when cancelled.
std::optional<QString> chooseOpenFile(const QString& title, const QString& folder = QString(),
                                      const QString& filter = QString());
std::optional<QString> chooseSaveFile(const QString& title, const QString& folder = QString(),
                                      const QString& fileName = QString(),
                                      const QString& filter = QString());

// Raised by the default service (nothing installed) and by scripted services for a box
// nobody expected.
class UnexpectedDialog : public Error {
public:
    using Error::Error;
};

}  // namespace ui
