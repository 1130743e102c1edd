// The spreadsheet layer over LibreOffice Calc, in the program's spreadsheet office process: ranges of cells, their values and formulas.
#include "platform/excel/excel_impl.h"

namespace excel {

using namespace detail;

namespace detail {

// Serial numbers count days from this date, which is a setting of each workbook, so it is read
// rather than assumed. Calc's usual 1899-12-30 stands in when the property cannot be read; with
// it, serial 45292 is 2024-01-01.
QDate nullDate(const BookState& b)
{
    Reference<css::beans::XPropertySet> p(b.doc, UNO_QUERY);
    css::util::Date d;
    if (p.is() && (p->getPropertyValue("NullDate") >>= d))
        return QDate(d.Year, d.Month, d.Day);
    return QDate(1899, 12, 30);
}

// The type is a set of bits: a date-and-time format carries DATE together with TIME, so the bit is
// tested, not equality. A format showing time alone is not a date here.
bool isDateFormat(const BookState& b, const Reference<css::beans::XPropertySet>& cell)
{
    sal_Int32 key = 0;
    cell->getPropertyValue("NumberFormat") >>= key;
    Reference<css::util::XNumberFormatsSupplier> s(b.doc, UNO_QUERY_THROW);
    Reference<css::beans::XPropertySet> fmt = s->getNumberFormats()->getByKey(key);
    sal_Int16 type = 0;
    fmt->getPropertyValue("Type") >>= type;
    return (type & css::util::NumberFormat::DATE) != 0;
}

namespace {
css::lang::Locale french()
{
    css::lang::Locale l;
    l.Language = "fr";
    l.Country = "FR";
    return l;
}

}   // namespace

// The key returned belongs to this workbook's own table of formats, so it must not be carried over
// to another workbook.
sal_Int32 standardFormat(const BookState& b, sal_Int16 type)
{
    Reference<css::util::XNumberFormatsSupplier> s(b.doc, UNO_QUERY_THROW);
    Reference<css::util::XNumberFormatTypes> types(s->getNumberFormats(), UNO_QUERY_THROW);
    return types->getStandardFormat(type, french());
}

// Takes zero-based row and column. Column letters have no zero digit, hence the - 1 at each step:
// for col 27, c is 28, which gives B and leaves 1, which gives A, so "AB". Column 25 gives "Z" and
// stops.
QString excelAddress(int row, int col, bool absolute)
{
    QString letters;
    int c = col + 1;
    while (c > 0) {
        letters.prepend(QChar('A' + (c - 1) % 26));
        c = (c - 1) / 26;
    }
    return absolute ? QStringLiteral("$%1$%2").arg(letters).arg(row + 1) : letters + QString::number(row + 1);
}

}   // namespace detail

// ---------------------------------------------------------------------------------------------
// Range

namespace {
// Checks that the workbook is open, then finds the sheet by name, so a closed book or a removed
// sheet ends in Error. The office takes the column before the row, the reverse of this layer.
Reference<css::table::XCell> firstCell(const std::shared_ptr<BookState>& book, const QString& sheetName, int row, int col)
{
    live(book);
    auto sheet = book->sheet(sheetName);
    return sheet->getCellByPosition(col, row);
}
}   // namespace

// The corners are stored zero-based and inclusive; callers see Excel's numbering from 1.
int Range::Row() const { return row1_ + 1; }
int Range::Column() const { return col1_ + 1; }
// Both corners belong to the range, hence the + 1: rows 1 to 4 make four rows, and a single cell
// makes one.
int Range::rowCount() const { return row2_ - row1_ + 1; }
int Range::columnCount() const { return col2_ - col1_ + 1; }

QString Range::Address() const
{
    if (row1_ == row2_ && col1_ == col2_)
        return excelAddress(row1_, col1_);
    return excelAddress(row1_, col1_) + ":" + excelAddress(row2_, col2_);
}

Worksheet Range::Worksheet() const
{
    // Inside this method the name Worksheet means the method itself, so the type needs the class
    // keyword. The office is not asked here; a missing sheet shows when the handle is used.
    class Worksheet w;
    w.book_ = book_;
    w.name_ = sheetName_;
    return w;
}

// Reads the top left cell, whatever the size of the range. Date cells give a QDateTime, other
// numbers a double, text a QString; empty cells and formula errors give an invalid QVariant.
QVariant Range::Value() const
{
    return guarded([&]() -> QVariant {
        auto cell = firstCell(book_, sheetName_, row1_, col1_);
        Reference<css::beans::XPropertySet> props(cell, UNO_QUERY_THROW);
        auto type = cell->getType();
        auto number = [&](double v) -> QVariant {
            if (isDateFormat(*book_, props)) {
                const QDate base = nullDate(*book_);
                // Whole days and the part of a day are split with floor, which keeps the fraction
                // positive even before day zero. 45292.75 becomes 2024-01-01 plus 0.75 × 86400000
                // = 64800000 ms, so 18:00. Rounding avoids losing a millisecond to the inexact
                // fraction.
                const double days = std::floor(v);
                const QDateTime dt(base.addDays(qint64(days)), QTime(0, 0));
                return dt.addMSecs(qint64(std::llround((v - days) * 86400000.0)));
            }
            return v;
        };
        switch (type) {
        case css::table::CellContentType_EMPTY: return {};
        case css::table::CellContentType_VALUE: return number(cell->getValue());
        case css::table::CellContentType_TEXT: return qs(Reference<css::text::XText>(cell, UNO_QUERY_THROW)->getString());
        case css::table::CellContentType_FORMULA: {
            // A formula cell reports its type as FORMULA whatever it yields, so the kind of its
            // result is read from this property. A numeric result goes through the same date test
            // as a typed number.
            sal_Int32 result = 0;
            props->getPropertyValue("FormulaResultType2") >>= result;
            if (result == css::sheet::FormulaResult::VALUE)
                return number(cell->getValue());
            if (result == css::sheet::FormulaResult::STRING)
                return qs(Reference<css::text::XText>(cell, UNO_QUERY_THROW)->getString());
            return {};   // an error value
        }
        default: return {};
        }
    });
}

namespace {

// How a value goes into a cell: a number as a number, a date as its serial (shown with a date
// format), anything else as text. Never as a formula.
enum class CellKind { Empty, Number, Date, Text };

// Decides by the variant's type, not its content: the string "12" is Text, and a bool is a Number,
// stored as 1 or 0. Types not listed are written as text through toString().
CellKind kindOf(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Bool:
        return CellKind::Number;
    case QMetaType::QDate:
    case QMetaType::QDateTime:
        return value.isNull() ? CellKind::Empty : CellKind::Date;
    default:
        return !value.isValid() || value.isNull() ? CellKind::Empty : CellKind::Text;
    }
}

// The reverse of the date reading in Value(): days since the workbook's day zero plus the share of
// the day gone. 2024-01-01 18:00 gives 45292 + 64800000 / 86400000 = 45292.75; a plain QDate
// counts as midnight.
double dateSerial(const BookState& b, const QVariant& value)
{
    const QDateTime dt = value.typeId() == QMetaType::QDate ? QDateTime(value.toDate(), QTime(0, 0)) : value.toDateTime();
    return nullDate(b).daysTo(dt.date()) + dt.time().msecsSinceStartOfDay() / 86400000.0;
}

}   // namespace

void Range::setValue(const QVariant& value) const
{
    guarded([&] {
        auto cell = firstCell(book_, sheetName_, row1_, col1_);
        Reference<css::beans::XPropertySet> props(cell, UNO_QUERY_THROW);
        switch (kindOf(value)) {
        case CellKind::Number:
            // The cell's format is left alone, so a number put into a cell that has a date format
            // is read back by Value() as a date.
            cell->setValue(value.toDouble());
            break;
        case CellKind::Date:
            cell->setValue(dateSerial(*book_, value));
            // Without a date format Value() would return the bare serial. The time of day stays in
            // the cell's number even where the format shows just the day.
            props->setPropertyValue("NumberFormat", Any(standardFormat(*book_, css::util::NumberFormat::DATE)));
            break;
        case CellKind::Empty:
            // These flags remove what the cell holds and leave its formatting and notes in place.
            Reference<css::sheet::XSheetOperation>(cell, UNO_QUERY_THROW)->clearContents(
                css::sheet::CellFlags::VALUE | css::sheet::CellFlags::STRING | css::sheet::CellFlags::FORMULA |
                css::sheet::CellFlags::DATETIME);
            break;
        case CellKind::Text:
            // A text stays text, "=..." included: data never becomes a formula.
            Reference<css::text::XText>(cell, UNO_QUERY_THROW)->setString(ou(value.toString()));
            break;
        }
    });
}

// Takes text as if typed by a French user: what reads as a number or date is stored as one, with a
// matching format, and the rest stays text. Entries starting with "=", "+" or "@" skip the number
// reading; a leading "-" does not, so "-5" becomes a number.
void Range::enter(const QString& text) const
{
    guarded([&] {
        auto cell = firstCell(book_, sheetName_, row1_, col1_);
        const QString t = text.trimmed();
        if (!t.isEmpty() && !t.startsWith(QLatin1Char('=')) && !t.startsWith(QLatin1Char('+')) && !t.startsWith(QLatin1Char('@'))) {
            try {
                // The formatter is stored last, after the supplier is attached and the key is
                // found. If either step fails, the field stays empty and the next entry starts
                // over, rather than using a half-prepared formatter.
                if (!book_->formatter.is()) {
                    Reference<css::util::XNumberFormatter> made(book_->process->impl().create("com.sun.star.util.NumberFormatter"),
                                                                UNO_QUERY_THROW);
                    made->attachNumberFormatsSupplier(Reference<css::util::XNumberFormatsSupplier>(book_->doc, UNO_QUERY_THROW));
                    book_->numberKey = standardFormat(*book_, css::util::NumberFormat::NUMBER);
                    book_->formatter = made;
                }
                const auto& f = book_->formatter;
                const sal_Int32 key = book_->numberKey;
                // Both calls come before the cell is touched, so text that is not numeric leaves
                // by the exception with the cell unchanged and is then written as text below. The
                // detected format is what makes a typed date come back as a date from Value().
                const sal_Int32 detected = f->detectNumberFormat(key, ou(t));
                const double v = f->convertStringToNumber(key, ou(t));
                cell->setValue(v);
                Reference<css::beans::XPropertySet>(cell, UNO_QUERY_THROW)->setPropertyValue("NumberFormat", Any(detected));
                return;
            } catch (const css::util::NotNumericException&) {
            }
        }
        // Stores the text as given, with its outer spaces; the trimmed copy served just for
        // recognition.
        Reference<css::text::XText>(cell, UNO_QUERY_THROW)->setString(ou(text));
    });
}

// Gives the cell as displayed, with its number format applied, where Value() gives the underlying
// number or date.
QString Range::Text() const
{
    return guarded([&] {
        auto cell = firstCell(book_, sheetName_, row1_, col1_);
        return qs(Reference<css::text::XText>(cell, UNO_QUERY_THROW)->getString());
    });
}

QString Range::Formula() const
{
    return guarded([&] {
        auto cell = firstCell(book_, sheetName_, row1_, col1_);
        // For a constant cell getFormula() would return the constant itself, so the type is
        // checked first and such cells give an empty string.
        if (cell->getType() != css::table::CellContentType_FORMULA)
            return QString();
        return qs(cell->getFormula());
    });
}

void Range::setFormula(const QString& formula) const
{
    guarded([&] {
        // Without the "=" the office would accept the string as an ordinary number or text, so
        // this is refused here. The office expects English function names and semicolons between
        // arguments.
        if (!formula.startsWith(QLatin1Char('=')))
            throw Error(QStringLiteral("A formula begins with \"=\"."));
        firstCell(book_, sheetName_, row1_, col1_)->setFormula(ou(formula));
    });
}

// Reads the whole block in one call to the office, as rows of columns. The data array carries no
// formats, so dates arrive as serial numbers, unlike in Value().
QVector<QVector<QVariant>> Range::Values() const
{
    return guarded([&] {
        live(book_);
        auto sheet = book_->sheet(sheetName_);
        Reference<css::sheet::XCellRangeData> data(sheet->getCellRangeByPosition(col1_, row1_, col2_, row2_), UNO_QUERY_THROW);
        QVector<QVector<QVariant>> out;
        for (const auto& row : data->getDataArray()) {
            QVector<QVariant> r;
            for (const auto& v : row) {
                double d;
                OUString s;
                if (v >>= d)
                    r << d;
                else if (v >>= s)
                    r << (s.isEmpty() ? QVariant() : QVariant(qs(s)));
                else
                    r << QVariant();
            }
            out << r;
        }
        return out;
    });
}

// Writes from the range's top left corner, and the size comes from the data: the range's own lower
// right corner plays no part, so cells beyond it may be overwritten. Values are sorted by kindOf()
// as in setValue().
void Range::setValues(const QVector<QVector<QVariant>>& rows) const
{
    guarded([&] {
        live(book_);
        if (rows.isEmpty())
            return;
        // The office requires an array of exactly the target's shape, so the widest row sets the
        // width and shorter rows are padded. Rows of three values and one value fill a 2 by 3
        // block, the last two cells being written empty.
        int width = 0;
        for (const auto& r : rows)
            width = std::max(width, int(r.size()));
        auto sheet = book_->sheet(sheetName_);
        Reference<css::sheet::XCellRangeData> data(
            sheet->getCellRangeByPosition(col1_, row1_, col1_ + width - 1, row1_ + rows.size() - 1), UNO_QUERY_THROW);
        Sequence<Sequence<Any>> arr(rows.size());
        QVector<QPair<int, int>> dates;   // cells that take a date format after the bulk write
        for (int i = 0; i < rows.size(); ++i) {
            Sequence<Any> row(width);
            for (int c = 0; c < width; ++c) {
                const QVariant v = c < rows[i].size() ? rows[i][c] : QVariant();
                switch (kindOf(v)) {
                case CellKind::Number:
                    row.getArray()[c] <<= v.toDouble();
                    break;
                case CellKind::Date:
                    row.getArray()[c] <<= dateSerial(*book_, v);
                    dates.append({i, c});
                    break;
                case CellKind::Empty:
                    row.getArray()[c] <<= OUString();
                    break;
                case CellKind::Text:
                    // setDataArray() takes strings as text, so one beginning with "=" does not
                    // become a formula.
                    row.getArray()[c] <<= ou(v.toString());
                    break;
                }
            }
            arr.getArray()[i] = row;
        }
        data->setDataArray(arr);
        // The bulk write carries values without formats, so date cells are formatted one by one
        // afterwards, all with one key looked up once. The stored pairs are offsets within the
        // block, hence the added corner.
        if (!dates.isEmpty()) {
            const Any dateFormat(standardFormat(*book_, css::util::NumberFormat::DATE));
            for (const auto& [r, c] : dates) {
                Reference<css::beans::XPropertySet> cell(sheet->getCellByPosition(col1_ + c, row1_ + r), UNO_QUERY_THROW);
                cell->setPropertyValue("NumberFormat", dateFormat);
            }
        }
    });
}

// Counts from 1 relative to this range's top left cell: on a range starting at C3, Cells(2, 1) is
// C4. The result may lie outside the range, and the office is not asked, so a position off the
// sheet fails when it is used.
Range Range::Cells(int row, int column) const
{
    if (row < 1 || column < 1)
        throw Error(QStringLiteral("Application-defined or object-defined error: cell %1,%2.").arg(row).arg(column));
    Range r = *this;
    r.row1_ = r.row2_ = row1_ + row - 1;
    r.col1_ = r.col2_ = col1_ + column - 1;
    return r;
}

// Supports just the last-cell kind. The answer concerns the whole sheet, not this range, which
// supplies the workbook and sheet.
Range Range::SpecialCells(int type) const
{
    if (type != xlCellTypeLastCell)
        throw Error(QStringLiteral("No cells were found."));
    return guarded([&] {
        live(book_);
        auto sheet = book_->sheet(sheetName_);
        auto cursor = sheet->createCursor();
        Reference<css::sheet::XUsedAreaCursor> used(cursor, UNO_QUERY_THROW);
        // The first move places the cursor at the start; the second, with true, stretches it to
        // the end, so the address covers the used area. Its corner may itself be empty: data in
        // A20 and D1 gives D20.
        used->gotoStartOfUsedArea(false);
        used->gotoEndOfUsedArea(true);
        const auto a = Reference<css::sheet::XCellRangeAddressable>(cursor, UNO_QUERY_THROW)->getRangeAddress();
        Range r = *this;
        r.row1_ = r.row2_ = a.EndRow;
        r.col1_ = r.col2_ = a.EndColumn;
        return r;
    });
}

void Range::Select() const
{
    guarded([&] {
        live(book_);
        auto sheet = book_->sheet(sheetName_);
        Reference<css::sheet::XSpreadsheetView> view(book_->controller(), UNO_QUERY_THROW);
        // The sheet is made active first, so that the selection falls on the sheet in view. A
        // workbook without a controller gives Error before this.
        view->setActiveSheet(sheet);
        Reference<css::view::XSelectionSupplier> ss(view, UNO_QUERY_THROW);
        ss->select(Any(sheet->getCellRangeByPosition(col1_, row1_, col2_, row2_)));
    });
}

// Clears every cell of the range, with the same flags as an empty value in setValue(). Formats
// remain, so a cell that held a date still shows a later number as a date.
void Range::ClearContents() const
{
    guarded([&] {
        live(book_);
        auto sheet = book_->sheet(sheetName_);
        Reference<css::sheet::XSheetOperation> op(sheet->getCellRangeByPosition(col1_, row1_, col2_, row2_), UNO_QUERY_THROW);
        op->clearContents(css::sheet::CellFlags::VALUE | css::sheet::CellFlags::STRING | css::sheet::CellFlags::FORMULA |
                          css::sheet::CellFlags::DATETIME);
    });
}

}   // namespace excel
