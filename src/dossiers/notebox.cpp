#include "dossiers/notebox.h"

#include "platform/ui/bound/datasource.h"

#include <QResizeEvent>

namespace dossiers {

NoteBox::NoteBox(QWidget* parent, const QString& name) : ui::BoundTextBox(parent, name), editor_(new QPlainTextEdit(this))
{
    editor_->setObjectName(name + QStringLiteral("_Lignes"));
    editor_->setTabChangesFocus(true);
    editor_->setGeometry(rect());
    setFocusProxy(editor_);
    connect(editor_, &QPlainTextEdit::textChanged, this, [this] {
        // The box keeps the note's text for whoever reads it; a change typed by the user is
        // unsaved input of the version.
        QLineEdit::setText(editor_->toPlainText());
        if (!showing_)
            setDataChanged(true);
    });
}

void NoteBox::setNote(const QString& text)
{
    showing_ = true;
    editor_->setPlainText(text);
    showing_ = false;
    QLineEdit::setText(text);
}

void NoteBox::setLocked(bool locked)
{
    setReadOnly(locked);
    editor_->setReadOnly(locked);
}

QVariant NoteBox::valueFor(int fieldType) const
{
    // Stored notes separate their lines with CR LF, as they always have.
    QString text = editor_->toPlainText();
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return ui::parseTyped(text, fieldType, DataField());
}

void NoteBox::display(const QVariant& value, int fieldType)
{
    QString text = ui::displayText(value, fieldType);
    // The editor separates the lines of a stored note with line feeds.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    setNote(text);
}

void NoteBox::resizeEvent(QResizeEvent* event)
{
    ui::BoundTextBox::resizeEvent(event);
    editor_->setGeometry(rect());
}

}  // namespace dossiers
