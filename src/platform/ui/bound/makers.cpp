#include "platform/ui/bound/makers.h"

#include "platform/ui/bound/boundcontrols.h"
#include "platform/ui/bound/datasource.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace ui {

QGroupBox* frame(QWidget* parent, const QString& name, const QString& caption)
{
    auto* f = new QGroupBox(caption, parent);
    f->setObjectName(name);
    return f;
}

QLabel* label(QWidget* parent, const QString& name, const QString& caption)
{
    auto* l = new QLabel(caption, parent);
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
