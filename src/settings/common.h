// What the settings windows share: where their databases lie, their caption rule, the program's
// writes into bound boxes, and the check of a code that becomes part of a file name.
#pragma once

#include "platform/db/db.h"
#include "platform/ui/bound/boundcontrols.h"
#include "platform/ui/bound/datasource.h"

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

// A code that names a file (a quote type's model "<code>.DOT", a company's quote texts): no path
// separator, no "..", no character a file name cannot hold on any workstation of the suite.
bool codeFitsFileName(const QString& code);
// The message shown when such a code is refused.
QString codeRefusedMessage(const QString& code);

// The controls the settings windows are made of, named as the program names them.
ui::BoundTextBox* boundTextBox(QWidget* parent, ui::DataSource* source, const QString& name, const QString& field,
                               int limit);
QPushButton* commandButton(QWidget* parent, const QString& name, const QString& caption,
                           const QString& tip = QString());
// An option button of a control array: its index is kept in the "Index" property.
QRadioButton* optionButton(QWidget* parent, const QString& name, int index, const QString& caption);

// Several lines of text bound to a memo field (an option's description): the same contract as
// the bound text box.
class BoundMemo : public QPlainTextEdit, public ui::BoundControl {
    Q_OBJECT
public:
    explicit BoundMemo(QWidget* parent = nullptr, const QString& name = QString());
    QVariant valueFor(int fieldType) const override;

protected:
    void display(const QVariant& value, int fieldType) override;

private:
    bool showing_ = false;
};

}  // namespace settings
