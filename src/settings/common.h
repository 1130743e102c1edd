// What the settings windows share: where their databases lie, their caption rule, the program's
// writes into bound boxes. (The check of a code that becomes part of a file name is
// sys::codeFitsFileName, platform/sys/files.h.)
#pragma once

#include "platform/db/db.h"
#include "platform/ui/bound/boundcontrols.h"
#include "platform/ui/bound/datasource.h"
#include "platform/ui/bound/makers.h"

#include <QPlainTextEdit>
#include <QString>

class QPushButton;
class QRadioButton;
class QWidget;

namespace ui {
class BoundTextBox;
}

namespace settings {

// Full local path of the quote database (texts folder and file name) and of the commercial
// database (empty when the commercial database is not configured).
QString quoteDatabasePath();
QString commercialDatabasePath();
// The texts folder, as a local folder ending with "/" (the quote-type models lie there).
QString textsFolder();

// Caption of a settings window once loaded: its own caption, twenty blanks, the data-folder label.
void appendDataLabel(QWidget* window);

// The program writes into a bound box: the record will receive it at the next write, so a value
// that differs from the shown one counts as unsaved input, as if typed.
void setBoundText(ui::BoundTextBox* box, const QString& text);

// Several lines of text bound to a memo field.
using ui::BoundMemo;

}  // namespace settings
