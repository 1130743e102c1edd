// Typing into a box as the user does: the box takes the focus, a line's text is selected, and the
// keys are sent (the key simulator takes ASCII and Latin-1); typing nothing deletes the selection.
// Link Qt6::Test.
#pragma once

#include <QLineEdit>
#include <QString>
#include <QTest>
#include <QWidget>

namespace kxtest {

inline void type(QWidget* box, const QString& text)
{
    box->setFocus();
    if (auto* line = qobject_cast<QLineEdit*>(box))
        line->selectAll();
    if (text.isEmpty())
        QTest::keyClick(box, Qt::Key_Delete);
    else
        QTest::keyClicks(box, text);
}

}  // namespace kxtest
