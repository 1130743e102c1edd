// The version note: a bound text box whose text runs over several lines.
//
// The box stays a bound text box for the window's routines (unsaved-input test, lock, binding),
// and shows and takes its text through a multi-line editor that fills it, so that the lines of a
// stored note are shown and written back as they are.
#pragma once

#include "platform/ui/bound/boundcontrols.h"

#include <QPlainTextEdit>

namespace dossiers {

class NoteBox : public ui::BoundTextBox {
public:
    explicit NoteBox(QWidget* parent = nullptr, const QString& name = QString());

    QPlainTextEdit* editor() const { return editor_; }
    // The note as typed, its lines separated by line feeds.
    QString note() const { return editor_->toPlainText(); }
    void setNote(const QString& text);
    // Read-only for the editor as for the box.
    void setLocked(bool locked);

    QVariant valueFor(int fieldType) const override;

protected:
    void display(const QVariant& value, int fieldType) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QPlainTextEdit* editor_;
    bool showing_ = false;
};

}  // namespace dossiers
