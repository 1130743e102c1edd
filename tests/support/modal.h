// Acting on a modal dialog from a test: the dialog's exec() holds the test until it closes, so
// the test's steps on it run from the dialog's own event loop.
#pragma once

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <exception>
#include <functional>

namespace kxtest {

// Runs Act on the dialog of type D once it is shown modally. A failure inside closes the dialog,
// so the test goes on instead of waiting forever.
template <class D>
void whenShown(std::function<void(D&)> act)
{
    QTimer::singleShot(0, [act] {
        auto* d = qobject_cast<D*>(QApplication::activeModalWidget());
        if (!d) {
            ADD_FAILURE() << "the expected dialog is not open";
            if (QWidget* other = QApplication::activeModalWidget())
                other->close();
            return;
        }
        try {
            act(*d);
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what();
            d->reject();
        }
    });
}

}  // namespace kxtest
