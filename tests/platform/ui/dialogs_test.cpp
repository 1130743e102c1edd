#include "platform/ui/dialogs.h"
#include "support/scripted_dialogs.h"

#include <gtest/gtest.h>

TEST(ScriptedDialogs, AnswersExpectedBox) {
    kxtest::ScriptedDialogs boxes;
    boxes.expectMsgBox(QStringLiteral("Continuer ?"), ui::vbYes);
    EXPECT_EQ(ui::MsgBox(QStringLiteral("Continuer ?"), ui::vbYesNo), ui::vbYes);
}
