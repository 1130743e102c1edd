/*
 * Stands in for the program's dialog service during a test. Constructing a ScriptedDialogs
 * installs a Forwarder in the global slot, and each box the code under test opens then passes
 * through it to showMessage, askText or chooseFile. Those three record the box, have take compare
 * it with the front of the expectation queue, and return the scripted answer. A mismatch goes to
 * unexpected, which fails the test and then either throws or lets a fixed answer through.
 * Expectations must be queued in the order the boxes will appear, and the destructor reports the
 * ones left over before it puts the earlier service back.
 */
#include "support/scripted_dialogs.h"

#include "platform/ui/screen.h"

#include <gtest/gtest.h>

namespace kxtest {

namespace {

// A wrapper installed in the global slot, forwarding to the ScriptedDialogs that owns the slot's
// lifetime (the service itself lives on the test's stack).
class Forwarder final : public ui::DialogService {
public:
    explicit Forwarder(ScriptedDialogs* target) : target_(target) {}
    int showMessage(const ui::MessageBoxRequest& request) override {
        return target_->showMessage(request);
    }
    std::optional<QString> askText(const ui::InputBoxRequest& request) override {
        return target_->askText(request);
    }
    std::optional<QString> chooseFile(const ui::FileChoiceRequest& request) override {
        return target_->chooseFile(request);
    }

private:
    ScriptedDialogs* target_;
};

// Used for failure messages alone. The style reads 0 for input boxes and file choices, since only
// showMessage fills it in.
std::string describe(const RecordedBox& box) {
    const QString kind = box.kind == RecordedBox::Kind::Message ? QStringLiteral("message box")
                         : box.kind == RecordedBox::Kind::Input ? QStringLiteral("input box")
                                                                : QStringLiteral("file choice");
    return QStringLiteral("%1 [title \"%2\", style %3]: \"%4\"")
        .arg(kind, box.title)
        .arg(box.style)
        .arg(box.text)
        .toStdString();
}

}  // namespace

ScriptedDialogs::Expectation& ScriptedDialogs::Expectation::withTitle(const QString& t) {
    title = t;
    return *this;
}

ScriptedDialogs::Expectation& ScriptedDialogs::Expectation::withStyle(int s) {
    style = s;
    return *this;
}

ScriptedDialogs::Expectation& ScriptedDialogs::Expectation::containing() {
    partial = true;
    return *this;
}

ScriptedDialogs::ScriptedDialogs() {
    // The slot takes ownership of what is installed, while this object belongs to the test, so a
    // small forwarder is handed over in its place. It keeps a plain pointer to this object.
    auto forwarder = std::make_unique<Forwarder>(this);
    previous_ = ui::installDialogs(std::move(forwarder));
}

ScriptedDialogs::ScriptedDialogs(int unexpectedAnswer) : ScriptedDialogs() { answerUnexpectedWith(unexpectedAnswer); }

ScriptedDialogs::~ScriptedDialogs() {
    // Reports first, then restores. Putting the previous service back takes the forwarder out of
    // the slot before the object it points to is gone. With nested instances, the inner one must
    // end first.
    verifyAllShown();
    ui::installDialogs(std::move(previous_));
}

ScriptedDialogs::Expectation& ScriptedDialogs::expectMsgBox(const QString& text, int answer) {
    Expectation e;
    e.kind = RecordedBox::Kind::Message;
    e.text = text;
    e.answer = answer;
    expected_.push_back(e);
    // Returns the queued element itself, so a chained withTitle, withStyle or containing changes
    // the stored expectation. Later push_backs on a deque leave the reference valid; it ends when
    // take pops the element.
    return expected_.back();
}

ScriptedDialogs::Expectation& ScriptedDialogs::expectInputBox(const QString& prompt,
                                                              std::optional<QString> answer) {
    Expectation e;
    e.kind = RecordedBox::Kind::Input;
    e.text = prompt;
    e.answerText = std::move(answer);
    expected_.push_back(e);
    return expected_.back();
}

ScriptedDialogs::Expectation& ScriptedDialogs::expectFileChoice(const QString& title,
                                                                std::optional<QString> answer) {
    Expectation e;
    e.kind = RecordedBox::Kind::File;
    // For a file choice the expected text is the dialog's title, which take compares with
    // box.title and not with the proposed file name.
    e.text = title;
    e.answerText = std::move(answer);
    expected_.push_back(e);
    return expected_.back();
}

void ScriptedDialogs::answerUnexpectedWith(int answer) { unexpectedAnswer_ = answer; }

std::vector<QString> ScriptedDialogs::messageTexts() const {
    std::vector<QString> texts;
    for (const RecordedBox& box : recorded_) {
        if (box.kind == RecordedBox::Kind::Message)
            texts.push_back(box.text);
    }
    return texts;
}

void ScriptedDialogs::verifyAllShown() {
    for (const Expectation& e : expected_) {
        ADD_FAILURE() << "Expected "
                      << (e.kind == RecordedBox::Kind::Message ? "message box"
                          : e.kind == RecordedBox::Kind::Input ? "input box"
                                                               : "file choice")
                      << " never shown: \"" << e.text.toStdString() << "\"";
    }
    // Emptying the queue keeps the destructor from reporting the same boxes again after a test has
    // called this itself.
    expected_.clear();
}

void ScriptedDialogs::unexpected(const RecordedBox& box, const QString& why) {
    ADD_FAILURE() << "Unexpected " << describe(box) << " — " << why.toStdString();
    // Tests whether an answer was set, not its value, so an answer of 0 counts too. The failure
    // above is recorded in both modes.
    if (unexpectedAnswer_)
        return;
    throw ui::UnexpectedDialog(QStringLiteral("Boîte inattendue : %1").arg(box.text));
}

namespace {

const char* kindName(RecordedBox::Kind kind) {
    switch (kind) {
    case RecordedBox::Kind::Message: return "a message box";
    case RecordedBox::Kind::Input: return "an input box";
    case RecordedBox::Kind::File: return "a file choice";
    }
    return "a box";
}

}  // namespace

// Checks the box against the next expected one, which it uses up either way (a box other than
// the expected one fails once). Returns the expectation when the box matches.
std::optional<ScriptedDialogs::Expectation> ScriptedDialogs::take(const RecordedBox& box) {
    if (expected_.empty()) {
        unexpected(box, QStringLiteral("no box was expected"));
        return std::nullopt;
    }
    // A copy, because pop_front destroys the element. With "A" and "B" queued and "X" then "B"
    // shown, "X" fails against "A" and uses it up, and "B" still matches.
    const Expectation e = expected_.front();
    expected_.pop_front();
    QString why;
    // Has no effect on file choices, whose title must be equal to the expected text even after
    // containing().
    const bool textMatches = e.partial ? box.text.contains(e.text) : box.text == e.text;
    // The kind is compared first because the text means something different for each kind. Only
    // the first difference found is reported; an empty reason means the box matches.
    if (e.kind != box.kind)
        why = QStringLiteral("%1 was expected: \"%2\"").arg(QString::fromLatin1(kindName(e.kind)), e.text);
    else if (box.kind == RecordedBox::Kind::File ? box.title != e.text : !textMatches)
        why = QStringLiteral("the next expected box says \"%1\"").arg(e.text);
    else if (e.title && *e.title != box.title)
        why = QStringLiteral("expected title \"%1\"").arg(*e.title);
    else if (e.style && *e.style != box.style)
        why = QStringLiteral("expected style %1").arg(*e.style);
    if (!why.isEmpty()) {
        unexpected(box, why);
        return std::nullopt;
    }
    return e;
}

int ScriptedDialogs::showMessage(const ui::MessageBoxRequest& request) {
    RecordedBox box;
    box.kind = RecordedBox::Kind::Message;
    box.text = request.text;
    box.title = request.title;
    box.style = request.style;
    // Recorded before the check, so that a box which makes take throw still appears in recorded().
    // The answer is filled in afterwards.
    recorded_.push_back(box);
    const std::optional<Expectation> e = take(box);
    const int answer = e ? e->answer : unexpectedAnswer_.value_or(ui::vbCancel);
    recorded_.back().answer = answer;
    return answer;
}

std::optional<QString> ScriptedDialogs::askText(const ui::InputBoxRequest& request) {
    RecordedBox box;
    box.kind = RecordedBox::Kind::Input;
    box.text = request.prompt;
    box.title = request.title;
    box.defaultText = request.defaultText;
    box.positionTwips = request.positionTwips;
    recorded_.push_back(box);
    const std::optional<Expectation> e = take(box);
    // Without a matching expectation the result is nullopt, the same as Cancel.
    const std::optional<QString> answer = e ? e->answerText : std::nullopt;
    recorded_.back().answerText = answer;
    return answer;
}

std::optional<QString> ScriptedDialogs::chooseFile(const ui::FileChoiceRequest& request) {
    RecordedBox box;
    box.kind = RecordedBox::Kind::File;
    box.text = request.fileName;
    box.title = request.title;
    box.saving = request.mode == ui::FileChoiceRequest::Mode::Save;
    box.defaultText = request.folder;
    recorded_.push_back(box);
    const std::optional<Expectation> e = take(box);
    const std::optional<QString> answer = e ? e->answerText : std::nullopt;
    recorded_.back().answerText = answer;
    return answer;
}

// The old mode is read in the initialiser list, before the body changes it; the destructor needs
// that value.
EndProgramGuard::EndProgramGuard() : previous_(ui::endMode()) { ui::setEndMode(ui::EndMode::Throw); }
EndProgramGuard::~EndProgramGuard() { ui::setEndMode(previous_); }

// Saves no earlier size: the destructor resets the screen size instead of restoring a stored one.
ScreenSizeGuard::ScreenSizeGuard(int widthTwips, int heightTwips) {
    ui::setScreenSizeTwips(widthTwips, heightTwips);
}
ScreenSizeGuard::~ScreenSizeGuard() { ui::resetScreenSize(); }

}  // namespace kxtest
