// Boxes in tests: a scripted dialog service that records every message box and input box and
// answers from a queue of expected boxes. A box nobody expected, or one that differs from the
// next expected one, fails the test (ADD_FAILURE) and raises ui::UnexpectedDialog, so the code
// under test stops there instead of running on with an invented answer. Expected boxes that
// never came fail the test when the service goes out of scope.
//
//   kxtest::ScriptedDialogs boxes;          // installs itself; the previous service comes back
//   boxes.expectMsgBox("Base de données introuvable.", ui::vbOK);
//   boxes.expectMsgBox("Voulez-vous continuer ?", ui::vbNo).withTitle("Enregistrement")
//        .withStyle(ui::vbYesNo | ui::vbQuestion);
//   boxes.expectInputBox("Code ?", "01");   // or std::nullopt for Cancel
//   ... run the code ...
//   EXPECT_EQ(boxes.recorded().size(), 2u);
//
// Also here: EndProgramGuard (endProgram throws ui::ProgramEnded for the guard's life) and
// ScreenSizeGuard (a fixed screen size in twips for the guard's life) and LocaleGuard (the locale
// variables the C library reads, for the guard's life).
#pragma once

#include "platform/ui/app.h"
#include "platform/ui/dialogs.h"
#include "support/env.h"  // LocaleGuard, EnvGuard

#include <QByteArray>
#include <QString>

#include <deque>
#include <optional>
#include <vector>

namespace kxtest {

struct RecordedBox {
    enum class Kind { Message, Input, File };
    Kind kind = Kind::Message;
    QString text;   // message text, input prompt, or the proposed file name of a file choice
    QString title;  // as shown (the program's title when none was given)
    bool saving = false;                  // file choices: to save (else to open)
    int style = 0;  // message boxes: buttons + icon + default button
    QString defaultText;                  // input boxes; file choices: the starting folder
    std::optional<QPoint> positionTwips;  // input boxes
    int answer = 0;                       // message boxes: the button answered
    std::optional<QString> answerText;    // input boxes and file choices: nullopt = Cancel
};

class ScriptedDialogs final : public ui::DialogService {
public:
    // One expected box. Its text must equal the box's text exactly unless containing() was used.
    class Expectation {
    public:
        Expectation& withTitle(const QString& title);
        Expectation& withStyle(int style);
        // The box's text need only contain the expected text.
        Expectation& containing();

    private:
        friend class ScriptedDialogs;
        RecordedBox::Kind kind = RecordedBox::Kind::Message;
        QString text;
        bool partial = false;
        std::optional<QString> title;
        std::optional<int> style;
        int answer = ui::vbOK;
        std::optional<QString> answerText;
    };

    ScriptedDialogs();
    // Answering the boxes nobody expected with Answer from the start (see answerUnexpectedWith):
    // the set-up of windows whose keys and clicks show boxes.
    explicit ScriptedDialogs(int unexpectedAnswer);
    ~ScriptedDialogs() override;
    ScriptedDialogs(const ScriptedDialogs&) = delete;
    ScriptedDialogs& operator=(const ScriptedDialogs&) = delete;

    // Expects a message box with that text, answered with Answer (ui::vbOK, vbYes, ...).
    Expectation& expectMsgBox(const QString& text, int answer = ui::vbOK);
    // Expects an input box with that prompt, answered with a text or cancelled (nullopt).
    Expectation& expectInputBox(const QString& prompt, std::optional<QString> answer);

    // Every box shown so far, expected or not, in order.
    const std::vector<RecordedBox>& recorded() const { return recorded_; }
    // The texts of the message boxes shown so far.
    std::vector<QString> messageTexts() const;
    // Expects a file choice whose title is Title (exactly), answered with a local path or cancelled.
    Expectation& expectFileChoice(const QString& title, std::optional<QString> answer);

    // By default a box nobody expected raises ui::UnexpectedDialog after failing the test. Code
    // that runs inside a Qt event handler (keys, clicks) cannot let an exception through the
    // event loop: there, have unexpected boxes answered with Answer instead (the test still
    // fails). Cancel for input boxes and file choices.
    void answerUnexpectedWith(int answer);

    // Expected boxes not shown yet.
    std::size_t pending() const { return expected_.size(); }
    // Fails the test for each expected box not shown yet and forgets them.
    void verifyAllShown();

    int showMessage(const ui::MessageBoxRequest& request) override;
    std::optional<QString> askText(const ui::InputBoxRequest& request) override;
    std::optional<QString> chooseFile(const ui::FileChoiceRequest& request) override;

private:
    std::optional<Expectation> take(const RecordedBox& box);
    // Fails the test; throws unless answerUnexpectedWith was called.
    void unexpected(const RecordedBox& box, const QString& why);
    std::optional<int> unexpectedAnswer_;
    std::deque<Expectation> expected_;
    std::vector<RecordedBox> recorded_;
    std::unique_ptr<ui::DialogService> previous_;
};

// endProgram throws ui::ProgramEnded while the guard lives (the default in tests already; the
// guard makes it explicit and restores what was set).
class EndProgramGuard {
public:
    EndProgramGuard();
    ~EndProgramGuard();

private:
    ui::EndMode previous_;
};

// A fixed screen size in twips while the guard lives.
class ScreenSizeGuard {
public:
    ScreenSizeGuard(int widthTwips, int heightTwips);
    ~ScreenSizeGuard();
};


}  // namespace kxtest
