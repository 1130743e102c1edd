/*
 * Carries each box from a free function to whichever service is installed. MsgBox, askText and the
 * file choosers pack their arguments into a request, with an empty title already replaced, and
 * hand it to dialogs(). That gives the service held by installed(), or one that throws while none
 * is held. QtDialogs turns a request into a modal Qt dialog and its outcome back into a result
 * code or an optional text. The installed service is shared state without a lock.
 */
#include "platform/ui/dialogs.h"

#include "platform/ui/screen.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFontMetrics>
#include <QInputDialog>
#include <QLineEdit>
#include <QLabel>
#include <QLayout>
#include <QMessageBox>
#include <QPushButton>

#include <algorithm>
#include <cstdio>

namespace ui {

namespace {

// Nothing installed: a box here would wait for an answer nobody can give.
class NoDialogs final : public DialogService {
public:
    // Writes the text to stderr before throwing, so that it leaves a trace even where a caller
    // catches the exception.
    int showMessage(const MessageBoxRequest& request) override {
        std::fprintf(stderr, "Boîte de message sans service de dialogue : %s\n",
                     request.text.toLocal8Bit().constData());
        throw UnexpectedDialog(QStringLiteral("Boîte de message inattendue (%1) : %2")
                                   .arg(request.title, request.text));
    }
    std::optional<QString> askText(const InputBoxRequest& request) override {
        std::fprintf(stderr, "Boîte de saisie sans service de dialogue : %s\n",
                     request.prompt.toLocal8Bit().constData());
        throw UnexpectedDialog(QStringLiteral("Boîte de saisie inattendue (%1) : %2")
                                   .arg(request.title, request.prompt));
    }
};

// Returns a reference to the pointer itself, so that installDialogs can both empty and refill it.
// Being local to the function, it is built on first use, whatever the order in which other statics
// start.
std::unique_ptr<DialogService>& installed() {
    static std::unique_ptr<DialogService> service;
    return service;
}

QString normaliseBreaks(QString text) {
    // The pairs go first: were single CRs replaced before them, "a\r\nb" would become "a\n\nb" and
    // show an empty line.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    return text;
}

QString resolvedTitle(const QString& title) { return title.isEmpty() ? programTitle() : title; }

// The width a box needs for the desktop to show its whole title: the title in the bold face title
// bars use, and room for the bar's icon and its three buttons. The desktop shortens a title wider
// than its box ("Insère... bleau").
int titleNeeds(const QWidget& box, const QString& title) {
    constexpr int BarButtonPixels = 28;
    QFont bold = box.font();
    bold.setBold(true);
    // A title 200 pixels wide needs 200 + 4 * 28 + 16 = 328 pixels: the icon is counted as a
    // fourth button, and 16 are spare.
    const int needs = QFontMetrics(bold).horizontalAdvance(title) + 4 * BarButtonPixels + 16;
    // Capped at the screen's width, so that a very long title cannot push the box beyond it.
    return std::min(needs, twipsToPixels(screenWidthTwips()));
}

class QtDialogs final : public DialogService {
public:
    int showMessage(const MessageBoxRequest& request) override {
        QMessageBox box(QApplication::activeWindow());
        box.setWindowTitle(request.title);
        // Texts carry data (names, descriptions with "<"): never read as markup.
        box.setTextFormat(Qt::PlainText);
        box.setText(normaliseBreaks(request.text));
        // Icon values are compared whole, not bit by bit: vbExclamation (48) is also vbCritical +
        // vbQuestion. Values without a case, such as 0 or 80, show no icon.
        switch (iconOf(request.style)) {
        case vbCritical: box.setIcon(QMessageBox::Critical); break;
        case vbQuestion: box.setIcon(QMessageBox::Question); break;
        case vbExclamation: box.setIcon(QMessageBox::Warning); break;
        case vbInformation: box.setIcon(QMessageBox::Information); break;
        default: box.setIcon(QMessageBox::NoIcon); break;
        }
        struct Choice {
            QString caption;
            int result;
        };
        // The order matters: the default button is an index into this list, and where
        // escapeCancels is set the last entry is the answer Escape gives.
        std::vector<Choice> choices;
        bool escapeCancels = false;
        switch (buttonsOf(request.style)) {
        case vbOKCancel:
            choices = {{QStringLiteral("OK"), vbOK}, {QStringLiteral("Annuler"), vbCancel}};
            escapeCancels = true;
            break;
        case vbAbortRetryIgnore:
            choices = {{QStringLiteral("&Abandonner"), vbAbort},
                       {QStringLiteral("&Réessayer"), vbRetry},
                       {QStringLiteral("&Ignorer"), vbIgnore}};
            break;
        case vbYesNoCancel:
            choices = {{QStringLiteral("&Oui"), vbYes},
                       {QStringLiteral("&Non"), vbNo},
                       {QStringLiteral("Annuler"), vbCancel}};
            escapeCancels = true;
            break;
        case vbYesNo:
            choices = {{QStringLiteral("&Oui"), vbYes}, {QStringLiteral("&Non"), vbNo}};
            break;
        case vbRetryCancel:
            choices = {{QStringLiteral("&Réessayer"), vbRetry}, {QStringLiteral("Annuler"), vbCancel}};
            escapeCancels = true;
            break;
        // Takes vbOKOnly and also 6 and 7, which the mask lets through but no style names.
        default:
            choices = {{QStringLiteral("OK"), vbOK}};
            escapeCancels = true;
            break;
        }
        std::vector<QPushButton*> buttons;
        for (const Choice& choice : choices) {
            // All share one role because the result is read from the button clicked, not from its
            // role. A reject role on a button would let Qt choose it for Escape by itself, even
            // where escapeCancels is false.
            QPushButton* button = box.addButton(choice.caption, QMessageBox::AcceptRole);
            buttons.push_back(button);
        }
        // The index can be 0 to 3, more than there may be buttons. vbYesNo + vbDefaultButton3
        // gives 2 with only two buttons, so the first one becomes the default.
        const std::size_t def = static_cast<std::size_t>(defaultButtonOf(request.style));
        box.setDefaultButton(buttons[def < buttons.size() ? def : 0]);
        if (escapeCancels)
            box.setEscapeButton(buttons.back());
        box.exec();
        // With buttons added by caption, the value exec() returns does not identify the choice, so
        // the clicked button is looked up. buttons and choices run in parallel, one index serving
        // both.
        for (std::size_t i = 0; i < buttons.size(); ++i) {
            if (box.clickedButton() == buttons[i])
                return choices[i].result;
        }
        // Reached when no listed button closed the box: the answer is then the Escape choice, or
        // the first button where there is none.
        return escapeCancels ? choices.back().result : choices.front().result;
    }

    std::optional<QString> askText(const InputBoxRequest& request) override {
        QInputDialog dialog(QApplication::activeWindow());
        dialog.setWindowTitle(request.title);
        dialog.setLabelText(normaliseBreaks(request.prompt));
        // The input dialog has no text format setting of its own, so its labels are reached as
        // children, to keep "<" in a prompt from being read as markup.
        for (QLabel* label : dialog.findChildren<QLabel*>())
            label->setTextFormat(Qt::PlainText);
        dialog.setTextValue(request.defaultText);
        if (request.secret)
            dialog.setTextEchoMode(QLineEdit::Password);
        dialog.setOkButtonText(QStringLiteral("OK"));
        dialog.setCancelButtonText(QStringLiteral("Annuler"));
        // The box sizes itself on its contents: its prompt is given the width the title needs.
        int margins = 0;
        if (const QLayout* layout = dialog.layout())
            margins = layout->contentsMargins().left() + layout->contentsMargins().right();
        // The label sits inside the layout's margins, so they are taken off: a title needing 328
        // pixels with margins of 11 on both sides gives a label of at least 306.
        for (QLabel* label : dialog.findChildren<QLabel*>())
            label->setMinimumWidth(std::max(label->minimumWidth(), titleNeeds(dialog, request.title) - margins));
        if (request.positionTwips)
            dialog.move(twipsToPixels(request.positionTwips->x()),
                        twipsToPixels(request.positionTwips->y()));
        // Cancel leaves here; an empty text that was accepted comes back as an empty QString,
        // which callers can tell apart.
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        return dialog.textValue();
    }

    std::optional<QString> chooseFile(const FileChoiceRequest& request) override {
        QFileDialog dialog(QApplication::activeWindow(), request.title, request.folder,
                           request.filter);
        // Saving must accept a name that does not exist yet, while opening accepts only an
        // existing file.
        const bool saving = request.mode == FileChoiceRequest::Mode::Save;
        dialog.setAcceptMode(saving ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        dialog.setFileMode(saving ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
        if (!request.fileName.isEmpty())
            dialog.selectFile(request.fileName);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return std::nullopt;
        return dialog.selectedFiles().front();
    }
};

}  // namespace

// NoDialogs does not override this, so a file choice made before any installation ends here too.
std::optional<QString> DialogService::chooseFile(const FileChoiceRequest& request) {
    throw UnexpectedDialog(QStringLiteral("Choix de fichier inattendu (%1)").arg(request.title));
}

QString programTitle() { return QStringLiteral("KORVANEX"); }

// The three parts use separate bits, so added styles come apart again: vbYesNo + vbQuestion +
// vbDefaultButton2 is 292, which gives 4, 32 and 1.
int buttonsOf(int style) { return style & 7; }
int iconOf(int style) { return style & 112; }
int defaultButtonOf(int style) { return (style & 768) >> 8; }

// The reference lasts only as long as the service stays installed, so ask again for each box
// rather than keep it.
DialogService& dialogs() {
    if (!installed()) {
        static NoDialogs none;
        return none;
    }
    return *installed();
}

// The old service is moved out before the new one takes its place, and the caller then owns it:
// keep it to reinstall later, or drop it and it is destroyed. Installing null brings back the
// refusing service.
std::unique_ptr<DialogService> installDialogs(std::unique_ptr<DialogService> service) {
    std::unique_ptr<DialogService> previous = std::move(installed());
    installed() = std::move(service);
    return previous;
}

void installQtDialogs() { installDialogs(std::make_unique<QtDialogs>()); }

int MsgBox(const QString& prompt, int style, const QString& title) {
    return dialogs().showMessage(MessageBoxRequest{prompt, style, resolvedTitle(title)});
}

std::optional<QString> askText(const QString& prompt, const QString& title,
                               const QString& defaultText, std::optional<QPoint> positionTwips) {
    return dialogs().askText(
        InputBoxRequest{prompt, resolvedTitle(title), defaultText, positionTwips});
}

std::optional<QString> askSecret(const QString& prompt, const QString& title) {
    InputBoxRequest request{prompt, resolvedTitle(title), QString(), std::nullopt};
    request.secret = true;
    return dialogs().askText(request);
}

// A cancelled box and an empty answer both end as an empty text here; use askText where the
// difference matters.
QString InputBox(const QString& prompt, const QString& title, const QString& defaultText,
                 std::optional<QPoint> positionTwips) {
    return askText(prompt, title, defaultText, positionTwips).value_or(QString());
}

}  // namespace ui

namespace ui {

std::optional<QString> chooseOpenFile(const QString& title, const QString& folder,
                                      const QString& filter) {
    // fileName stays empty, so the Qt dialog opens with no file preselected.
    FileChoiceRequest request;
    request.mode = FileChoiceRequest::Mode::Open;
    request.title = resolvedTitle(title);
    request.folder = folder;
    request.filter = filter;
    return dialogs().chooseFile(request);
}

std::optional<QString> chooseSaveFile(const QString& title, const QString& folder,
                                      const QString& fileName, const QString& filter) {
    FileChoiceRequest request;
    request.mode = FileChoiceRequest::Mode::Save;
    request.title = resolvedTitle(title);
    request.folder = folder;
    request.fileName = fileName;
    request.filter = filter;
    return dialogs().chooseFile(request);
}

}  // namespace ui
