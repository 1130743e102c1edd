#include "platform/ui/bound/makers.h"

#include "platform/ui/bound/boundcontrols.h"
#include "platform/ui/bound/datasource.h"

#include <QGroupBox>
#include <QLabel>
#include <QEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>

#include <algorithm>

namespace ui {

QGroupBox* frame(QWidget* parent, const QString& name, const QString& caption)
{
    auto* f = new QGroupBox(caption, parent);
    f->setObjectName(name);
    // Opaque: a frame kept behind others (a panel until it is brought forward) must not show
    // through the frame laid over it.
    f->setAutoFillBackground(true);
    return f;
}

QLabel* label(QWidget* parent, const QString& name, const QString& caption)
{
    auto* l = new QLabel(caption, parent);
    l->setObjectName(name);
    return l;
}

namespace {

// The position of the last folder separator of Text at or before From (either form of path).
qsizetype lastSeparator(const QString& text, qsizetype from = -1)
{
    return std::max(text.lastIndexOf(QLatin1Char('/'), from), text.lastIndexOf(QLatin1Char('\\'), from));
}

// Where the path begins in a caption: its first separator, or its drive ("C:").
qsizetype pathStart(const QString& text)
{
    const qsizetype drive = text.indexOf(QLatin1Char(':'), 0);
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('/') || text[i] == QLatin1Char('\\'))
            return i;
        if (i == drive && i > 0 && text[i - 1].isLetter() && i + 1 < text.size()
            && (text[i + 1] == QLatin1Char('/') || text[i + 1] == QLatin1Char('\\')))
            return i - 1;
    }
    return 0;
}

class PathLabel final : public QLabel {
public:
    explicit PathLabel(QWidget* parent) : QLabel(parent) {}

    QSize sizeHint() const override
    {
        const QSize whole = QLabel::sizeHint();
        const QString least = shortest();
        if (least == text())
            return whole;
        const int margins = whole.width() - fontMetrics().horizontalAdvance(text());
        return QSize(fontMetrics().horizontalAdvance(least) + margins, whole.height());
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        const QString whole = text();
        const int room = contentsRect().width() - 2 * margin() - 2 * indent();
        if (fontMetrics().horizontalAdvance(whole) <= room) {
            QLabel::paintEvent(event);
            return;
        }
        // The caption's words before the path, "…" and the end of the path that fits, cut at a
        // folder's boundary.
        const QString head = whole.left(pathStart(whole)) + QStringLiteral("…");
        qsizetype at = lastSeparator(whole);
        QString shown = at < 0 ? whole : head + whole.mid(at);
        while (at > pathStart(whole)) {
            const qsizetype before = lastSeparator(whole, at - 1);
            if (before < pathStart(whole) || fontMetrics().horizontalAdvance(head + whole.mid(before)) > room)
                break;
            shown = head + whole.mid(before);
            at = before;
        }
        if (fontMetrics().horizontalAdvance(shown) > room)
            shown = fontMetrics().elidedText(whole, Qt::ElideLeft, room);
        QPainter painter(this);
        style()->drawItemText(&painter, contentsRect(), int(alignment()), palette(), isEnabled(), shown, foregroundRole());
    }
    bool event(QEvent* e) override
    {
        // The whole caption as the tip, when the label cannot show it.
        if (e->type() == QEvent::ToolTip)
            setToolTip(fontMetrics().horizontalAdvance(text()) > contentsRect().width() ? text() : QString());
        return QLabel::event(e);
    }

private:
    // The least of the caption the label must show: its words, "…" and the file's name.
    QString shortest() const
    {
        const QString whole = text();
        const qsizetype at = lastSeparator(whole);
        return at < 0 ? whole : whole.left(pathStart(whole)) + QStringLiteral("…") + whole.mid(at);
    }
};

}  // namespace

QLabel* pathLabel(QWidget* parent, const QString& name)
{
    auto* l = new PathLabel(parent);
    l->setObjectName(name);
    return l;
}

QLineEdit* textBox(QWidget* parent, const QString& name)
{
    auto* b = new QLineEdit(parent);
    b->setObjectName(name);
    return b;
}

BoundTextBox* boundTextBox(QWidget* parent, DataSource* source, const QString& name, const QString& field, int limit)
{
    auto* box = new BoundTextBox(parent, name);
    box->setDataField(field);
    if (limit > 0)
        box->setMaxLength(limit);
    if (source)
        box->setDataSource(source);
    return box;
}

BoundCheckBox* boundCheckBox(QWidget* parent, DataSource* source, const QString& name, const QString& field,
                             const QString& caption)
{
    auto* box = new BoundCheckBox(parent, name);
    box->setText(caption);
    box->setDataField(field);
    box->setDataSource(source);
    return box;
}

QPushButton* commandButton(QWidget* parent, const QString& name, const QString& caption, const QString& tip)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setToolTip(tip);
    b->setAutoDefault(false);
    return b;
}

QRadioButton* optionButton(QWidget* parent, const QString& name, int index, const QString& caption)
{
    auto* b = new QRadioButton(caption, parent);
    b->setObjectName(name);
    b->setProperty("Index", index);
    return b;
}

}  // namespace ui
