// The controls the windows are made of, each named as the program names it (the name the
// translation, the screen calibration and the unsaved-input check look it up by). The dossier
// window and the settings windows make their controls here.
#pragma once

#include <QString>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QWidget;

namespace ui {

class BoundCheckBox;
class BoundTextBox;
class DataSource;

// A frame with its caption (none when empty).
QGroupBox* frame(QWidget* parent, const QString& name, const QString& caption = QString());
// A label showing Caption.
QLabel* label(QWidget* parent, const QString& name, const QString& caption);
// A label whose caption ends with a file's path: when the caption is wider than the label, the
// path's first folders give way to "…" so that the words before it and the file's own name stay
// in view, and the whole caption is the label's tip. Its text is the whole caption; it asks for
// the width of the words, "…" and the file's name.
QLabel* pathLabel(QWidget* parent, const QString& name);
// A text box bound to nothing.
QLineEdit* textBox(QWidget* parent, const QString& name);
// A text box bound to Field of Source (no source: bound later); Limit characters at most when
// above 0.
BoundTextBox* boundTextBox(QWidget* parent, DataSource* source, const QString& name, const QString& field, int limit);
// A check box bound to Field of Source, showing Caption.
BoundCheckBox* boundCheckBox(QWidget* parent, DataSource* source, const QString& name, const QString& field,
                             const QString& caption);
// A command button with its caption and tip; Enter in the window does not press it.
QPushButton* commandButton(QWidget* parent, const QString& name, const QString& caption, const QString& tip = QString());
// An option button of a control array: its index is kept in the "Index" property.
QRadioButton* optionButton(QWidget* parent, const QString& name, int index, const QString& caption);

}  // namespace ui
