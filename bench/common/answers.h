// The user's answers in a benchmark: a message box that holds one of the texts answered Yes gets
// Yes; any other is printed (unless it holds one of the texts expected quietly) and gets No where
// it asks Yes/No, else OK. Input boxes are cancelled. A box nobody expected is printed rather than
// stopping the run, so a measure never waits on a window.
#pragma once

#include "platform/ui/dialogs.h"

#include <QString>
#include <QStringList>

#include <cstdio>
#include <optional>

namespace kxbench {

class Answers : public ui::DialogService {
public:
    explicit Answers(QStringList yes = {}, QStringList quiet = {}) : yes_(std::move(yes)), quiet_(std::move(quiet)) {}

    int showMessage(const ui::MessageBoxRequest& r) override
    {
        if (holds(r.text, yes_))
            return ui::vbYes;
        if (!holds(r.text, quiet_))
            std::fprintf(stderr, "message: %s\n", qPrintable(r.text));
        return (r.style & 7) == ui::vbYesNoCancel || (r.style & 7) == ui::vbYesNo ? ui::vbNo : ui::vbOK;
    }
    std::optional<QString> askText(const ui::InputBoxRequest&) override { return std::nullopt; }

private:
    static bool holds(const QString& text, const QStringList& parts)
    {
        for (const QString& p : parts)
            if (text.contains(p))
                return true;
        return false;
    }
    QStringList yes_, quiet_;
};

}  // namespace kxbench
