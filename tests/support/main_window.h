// The program's main window as its working windows find it, by its name: the named task buttons,
// each hidden until its window shows, and the window loaded first, as the program does. The case
// unloads and deletes it at its end.
#pragma once

#include "platform/ui/windows.h"

#include <QPushButton>
#include <QWidget>

#include <initializer_list>

namespace kxtest {

inline QWidget* loadMainWindow(std::initializer_list<const char*> taskButtons)
{
    auto* main = new QWidget;
    main->setObjectName(QStringLiteral("MENUDEV"));
    for (const char* name : taskButtons) {
        auto* button = new QPushButton(main);
        button->setObjectName(QString::fromLatin1(name));
        button->setVisible(false);
    }
    ui::load(main);
    return main;
}

}  // namespace kxtest
