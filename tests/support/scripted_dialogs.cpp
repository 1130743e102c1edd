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

private:
    ScriptedDialogs* target_;
};

std::string describe(const RecordedBox& box) {
    const QString kind =
        box.kind == RecordedBox::Kind::Message ? QStringLiteral("message box")
                                               : QStringLiteral("input box");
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
    auto forwarder = std::make_unique<Forwarder>(this);
    previous_ = ui::installDialogs(std::move(forwarder));
}

ScriptedDialogs::~ScriptedDialogs() {
    verifyAllShown();
    ui::installDialogs(std::move(previous_));
}

ScriptedDialogs::Expectation& ScriptedDialogs::expectMsgBox(const QString& text, int answer) {
    Expectation e;
    e.kind = RecordedBox::Kind::Message;
    e.text = text;
    e.answer = answer;
    expected_.push_back(e);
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
                      << (e.kind == RecordedBox::Kind::Message ? "message box" : "input box")
                      << " never shown: \"" << e.text.toStdString() << "\"";
    }
    expected_.clear();
}

void ScriptedDialogs::unexpected(const RecordedBox& box, const QString& why) {
    ADD_FAILURE() << "Unexpected " << describe(box) << " — " << why.toStdString();
    throw ui::UnexpectedDialog(QStringLiteral("Boîte inattendue : %1").arg(box.text));
}

int ScriptedDialogs::showMessage(const ui::MessageBoxRequest& request) {
    RecordedBox box;
    box.kind = RecordedBox::Kind::Message;
    box.text = request.text;
    box.title = request.title;
    box.style = request.style;
    recorded_.push_back(box);
    if (expected_.empty())
        unexpected(box, QStringLiteral("no box was expected"));
    // A box other than the next expected one fails once: that expectation is dropped with it.
    const Expectation e = expected_.front();
    expected_.pop_front();
    if (e.kind != RecordedBox::Kind::Message)
        unexpected(box, QStringLiteral("an input box was expected: \"%1\"").arg(e.text));
    const bool textMatches = e.partial ? request.text.contains(e.text) : request.text == e.text;
    if (!textMatches)
        unexpected(box, QStringLiteral("the next expected box says \"%1\"").arg(e.text));
    if (e.title && *e.title != request.title)
        unexpected(box, QStringLiteral("expected title \"%1\"").arg(*e.title));
    if (e.style && *e.style != request.style)
        unexpected(box, QStringLiteral("expected style %1").arg(*e.style));
    recorded_.back().answer = e.answer;
    return e.answer;
}

std::optional<QString> ScriptedDialogs::askText(const ui::InputBoxRequest& request) {
    RecordedBox box;
    box.kind = RecordedBox::Kind::Input;
    box.text = request.prompt;
    box.title = request.title;
    box.defaultText = request.defaultText;
    box.positionTwips = request.positionTwips;
    recorded_.push_back(box);
    if (expected_.empty())
        unexpected(box, QStringLiteral("no box was expected"));
    const Expectation e = expected_.front();
    expected_.pop_front();
    if (e.kind != RecordedBox::Kind::Input)
        unexpected(box, QStringLiteral("a message box was expected: \"%1\"").arg(e.text));
    const bool textMatches = e.partial ? request.prompt.contains(e.text) : request.prompt == e.text;
    if (!textMatches)
        unexpected(box, QStringLiteral("the next expected box says \"%1\"").arg(e.text));
    if (e.title && *e.title != request.title)
        unexpected(box, QStringLiteral("expected title \"%1\"").arg(*e.title));
    recorded_.back().answerText = e.answerText;
    return e.answerText;
}

EndProgramGuard::EndProgramGuard() : previous_(ui::endMode()) { ui::setEndMode(ui::EndMode::Throw); }
EndProgramGuard::~EndProgramGuard() { ui::setEndMode(previous_); }

ScreenSizeGuard::ScreenSizeGuard(int widthTwips, int heightTwips) {
    ui::setScreenSizeTwips(widthTwips, heightTwips);
}
ScreenSizeGuard::~ScreenSizeGuard() { ui::resetScreenSize(); }

}  // namespace kxtest
