/*
 * Links entry controls to the fields of a data source's current record. displayText turns a
 * field's value into text and parseTyped turns typed text back into a value or throws, so the two
 * must stay in step. BoundControl shows a value through the control's own display, valueFor gives
 * back the edited one, and the changed flag tells the user's edits from values filled in by the
 * program. BoundListCombo also keeps a bound value beside each row, filled by hand or from a
 * second source.
 */
#include "platform/ui/bound/boundcontrols.h"

#include "platform/sys/dates.h"
#include "platform/sys/system.h"
#include "platform/ui/bound/datasource.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QStandardItemModel>
#include <QTableView>

namespace ui {

// ---------------------------------------------------------------------------------------------

namespace {

bool isNumberType(int t)
{
    return t == db::dbByte || t == db::dbInteger || t == db::dbLong || t == db::dbCurrency
           || t == db::dbSingle || t == db::dbDouble;
}

}  // namespace

QString displayText(const QVariant& value, int fieldType)
{
    if (!value.isValid() || value.isNull())
        return QString();
    if (fieldType == db::dbDate || value.typeId() == QMetaType::QDateTime || value.typeId() == QMetaType::QDate) {
        const QDateTime dt = value.toDateTime();
        if (!dt.isValid())
            return value.toString();
        // Midnight stands for a date without a time, so a value at 00:00:00 shows the day alone.
        if (dt.time() == QTime(0, 0))
            return dt.date().toString(QStringLiteral("dd/MM/yyyy"));
        return dt.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    }
    if (fieldType == db::dbBoolean)
        return value.toInt() != 0 ? QStringLiteral("-1") : QStringLiteral("0");
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float) {
        // Fifteen significant digits hide binary rounding: 0.1 + 0.2 shows as 0.3, not as
        // 0.30000000000000004.
        QString s = QString::number(value.toDouble(), 'g', 15);
        return s.replace(QLatin1Char('.'), sys::decimalSeparator());
    }
    return value.toString();
}

QVariant parseTyped(const QString& text, int fieldType, const QString& fieldName)
{
    const QString t = text.trimmed();
    auto refuse = [&] {
        throw db::Error(3421, QObject::tr("Valeur incorrecte pour le champ %1 : %2").arg(fieldName, text));
    };
    // Text goes through untrimmed, and an empty text stays a text. For the other types an empty
    // entry becomes an invalid QVariant, which displayText shows as empty again.
    if (fieldType == db::dbText || fieldType == db::dbMemo)
        return text;
    if (t.isEmpty())
        return QVariant();
    if (fieldType == db::dbBoolean) {
        const QString u = t.toUpper();
        if (u == "-1" || u == "1" || u == "VRAI" || u == "OUI" || u == "TRUE")
            return -1;
        if (u == "0" || u == "FAUX" || u == "NON" || u == "FALSE")
            return 0;
        refuse();
    }
    if (fieldType == db::dbDate) {
        // A date as the controls show it, with the time of day when it has one.
        const std::optional<QDateTime> d = sys::readDateTime(t, {.time = true});
        if (!d)
            refuse();
        return *d;
    }
    if (isNumberType(fieldType)) {
        // Comma and point are both accepted, whatever the locale: "1 234,5" becomes "1234.5". A
        // text holding both, as "1.234,5", becomes "1.234.5" and is refused.
        QString n = t;
        n.remove(QLatin1Char(' '));
        n.replace(QLatin1Char(','), QLatin1Char('.'));
        bool ok = false;
        const double v = n.toDouble(&ok);
        if (!ok)
            refuse();
        // Whole-number fields take the nearest integer, halves going away from zero: "2,5" gives 3
        // and "-2,5" gives -3.
        if (fieldType == db::dbByte || fieldType == db::dbInteger || fieldType == db::dbLong)
            return qint64(std::llround(v));
        return v;
    }
    return text;
}

// ---------------------------------------------------------------------------------------------

BoundControl::~BoundControl()
{
    if (sourceGuard_)
        sourceGuard_->detach(this);
}

void BoundControl::setDataSource(DataSource* source)
{
    if (sourceGuard_)
        sourceGuard_->detach(this);
    source_ = source;
    sourceGuard_ = source;
    if (!source)
        return;
    source->attach(this);
    auto rs = source->Recordset();
    // The value is shown at once when there is a current record and the field name is already set
    // and known; otherwise the control keeps its content.
    if (rs && !dataField_.isEmpty() && !rs->Eof() && !rs->Bof() && rs->hasField(dataField_)) {
        auto f = rs->Fields(dataField_);
        showValue(f.Value(), f.Type());
    }
}

void BoundControl::showValue(const QVariant& value, int fieldType)
{
    display(value, fieldType);
    // Cleared after display, because filling a control can raise its change signals; the other
    // order could leave a loaded value marked as edited.
    dataChanged_ = false;
}

// ---------------------------------------------------------------------------------------------

BoundTextBox::BoundTextBox(QWidget* parent, const QString& name) : QLineEdit(parent)
{
    setObjectName(name);
    // textEdited comes from the user's typing and not from setText, so display does not mark the
    // control as changed.
    connect(this, &QLineEdit::textEdited, this, [this] { setDataChanged(true); });
}

void BoundTextBox::display(const QVariant& value, int fieldType)
{
    setText(ui::displayText(value, fieldType));
}

QVariant BoundTextBox::valueFor(int fieldType) const
{
    return parseTyped(text(), fieldType, DataField());
}

// ---------------------------------------------------------------------------------------------

BoundCheckBox::BoundCheckBox(QWidget* parent, const QString& name) : QCheckBox(parent)
{
    setObjectName(name);
    connect(this, &QCheckBox::clicked, this, [this] { setDataChanged(true); });
}

void BoundCheckBox::display(const QVariant& value, int)
{
    setChecked(value.isValid() && !value.isNull() && value.toInt() != 0);
}

QVariant BoundCheckBox::valueFor(int) const
{
    // True is given as -1, in line with displayText and parseTyped, while display takes any
    // non-zero number as checked.
    return isChecked() ? -1 : 0;
}

// ---------------------------------------------------------------------------------------------

BoundListCombo::BoundListCombo(QWidget* parent, const QString& name) : QComboBox(parent)
{
    setObjectName(name);
    model_ = new QStandardItemModel(this);
    setModel(model_);
    popup_ = new QTableView(this);
    popup_->horizontalHeader()->hide();
    popup_->verticalHeader()->hide();
    popup_->setSelectionBehavior(QAbstractItemView::SelectRows);
    popup_->setShowGrid(false);
    setView(popup_);
    setModelColumn(0);
    connect(this, qOverload<int>(&QComboBox::activated), this, &BoundListCombo::onActivated);
}

void BoundListCombo::addRow(const QStringList& cells, const QVariant& bound)
{
    QList<QStandardItem*> items;
    for (const QString& c : cells)
        items.append(new QStandardItem(c));
    // bound_ runs parallel to the model's rows, so both must grow together. The model takes over
    // the items.
    model_->appendRow(items);
    bound_.append(bound);
    if (cells.size() > columnCount_)
        columnCount_ = int(cells.size());
}

void BoundListCombo::AddItem(const QString& tabSeparatedRow)
{
    const QStringList cells = tabSeparatedRow.split(QLatin1Char('\t'));
    addRow(cells, cells.value(0));
}

void BoundListCombo::Clear()
{
    filling_ = true;
    model_->clear();
    bound_.clear();
    columnCount_ = 1;
    setCurrentIndex(-1);
    filling_ = false;
}

void BoundListCombo::setRowSource(DataSource* source, const QStringList& listFields, const QString& boundColumn)
{
    rowSource_ = source;
    listFields_ = listFields;
    boundColumn_ = boundColumn;
    ReFill();
}

void BoundListCombo::ReFill()
{
    const QVariant keep = BoundText();
    Clear();
    if (!rowSource_ || !rowSource_->Recordset())
        return;
    // Set again here because Clear has just put it back to false.
    filling_ = true;
    // Read through a copy so that the row source's current record does not move.
    auto rs = rowSource_->Recordset()->Clone();
    QStringList fields = listFields_;
    if (fields.isEmpty())
        for (const db::Field& f : rs->FieldDefs())
            fields.append(f.Name);
    const QString boundField = boundColumn_.isEmpty() ? fields.value(0) : boundColumn_;
    if (!(rs->Bof() && rs->Eof())) {
        // Rows are added in record order, one for each record, which lets onActivated use a row
        // number as a record position.
        for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext()) {
            QStringList cells;
            for (const QString& f : std::as_const(fields)) {
                auto fv = rs->Fields(f);
                cells.append(ui::displayText(fv.Value(), fv.Type()));
            }
            addRow(cells, rs->value(boundField));
        }
    }
    // Chooses the kept value again, or nothing when it is gone. Setting the index explicitly
    // matters, since a Qt combo can select the first row by itself when an empty list is filled.
    setCurrentIndex(keep.isValid() ? int(bound_.indexOf(keep)) : -1);
    filling_ = false;
}

QString BoundListCombo::columnText(int row, int column) const
{
    if (row < 0 || row >= model_->rowCount())
        return QString();
    const QStandardItem* it = model_->item(row, column);
    return it ? it->text() : QString();
}

void BoundListCombo::setColWidth(int column, int twips)
{
    // 15 twips count as one pixel and the remainder is dropped: 1500 and 1514 both give 100.
    popup_->setColumnWidth(column, twips / 15);
}

void BoundListCombo::setListWidth(int twips)
{
    popup_->setMinimumWidth(twips / 15);
}

QVariant BoundListCombo::BoundText() const
{
    const int i = currentIndex();
    // The upper limit matters while addRow runs: the model has the new row before bound_ does.
    if (i < 0 || i >= bound_.size())
        return QVariant();
    return bound_.at(i);
}

QVariant BoundListCombo::valueFor(int fieldType) const
{
    const QVariant v = BoundText();
    if (!v.isValid() || v.isNull())
        return QVariant();
    if (fieldType == db::dbText || fieldType == db::dbMemo)
        return v.toString();
    return v;
}

void BoundListCombo::display(const QVariant& value, int)
{
    filling_ = true;
    int found = -1;
    if (value.isValid() && !value.isNull()) {
        for (int i = 0; i < bound_.size(); ++i) {
            // Compared as text and in any case, so the number 3 matches a bound "3"; the first
            // match wins. A value that is not in the list leaves nothing chosen.
            if (bound_.at(i).toString().compare(value.toString(), Qt::CaseInsensitive) == 0) {
                found = i;
                break;
            }
        }
    }
    setCurrentIndex(found);
    filling_ = false;
}

void BoundListCombo::onActivated(int row)
{
    if (filling_)
        return;
    setDataChanged(true);
    // The row source's current record follows the chosen row.
    if (rowSource_ && rowSource_->Recordset() && row >= 0)
        rowSource_->setAbsolutePosition(row);
}

void BoundListCombo::keyPressEvent(QKeyEvent* event)
{
    // Type-ahead: a letter or digit goes to the next row whose shown text begins with it.
    const QString t = event->text();
    if (!isEditable() && t.size() == 1 && t.at(0).isLetterOrNumber() && event->modifiers() == Qt::NoModifier) {
        const int n = count();
        // Starts just after the current row and wraps, coming to the current row last: with 5 rows
        // and row 3 chosen it tries 4, 0, 1, 2, 3. With none chosen (-1) it starts at 0, and an
        // empty list never reaches the division by n.
        for (int k = 1; k <= n; ++k) {
            const int i = (currentIndex() + k) % n;
            if (itemText(i).startsWith(t, Qt::CaseInsensitive)) {
                setCurrentIndex(i);
                // setCurrentIndex does not raise activated, so the changed flag and the row source
                // are brought up to date by this direct call.
                onActivated(i);
                break;
            }
        }
        event->accept();
        return;
    }
    QComboBox::keyPressEvent(event);
}


BoundMemo::BoundMemo(QWidget* parent, const QString& name) : QPlainTextEdit(parent)
{
    setObjectName(name);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // textChanged also fires when the program sets the text, so showing_, raised by display around
    // its setPlainText, keeps a loaded value from counting as an edit.
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (!showing_)
            setDataChanged(true);
    });
}

QVariant BoundMemo::valueFor(int fieldType) const { return parseTyped(toPlainText(), fieldType, DataField()); }

void BoundMemo::display(const QVariant& value, int fieldType)
{
    showing_ = true;
    setPlainText(displayText(value, fieldType));
    showing_ = false;
}

}  // namespace ui
