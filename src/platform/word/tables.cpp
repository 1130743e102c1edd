// Tables of a document: the tables collection, rows, columns and cells, and the bulk reads and
// writes of cell texts.
#include "platform/word/word_impl.h"


#include <com/sun/star/awt/FontUnderline.hpp>
#include <com/sun/star/awt/FontWeight.hpp>
#include <com/sun/star/container/XEnumeration.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/container/XNamed.hpp>
#include <com/sun/star/datatransfer/XTransferableSupplier.hpp>
#include <com/sun/star/lang/XMultiServiceFactory.hpp>
#include <com/sun/star/table/XCellRange.hpp>
#include <com/sun/star/table/XTableColumns.hpp>
#include <com/sun/star/table/XTableRows.hpp>
#include <com/sun/star/sheet/XCellRangeData.hpp>
#include <com/sun/star/text/XBookmarksSupplier.hpp>
#include <com/sun/star/text/XPageCursor.hpp>
#include <com/sun/star/text/XTextContent.hpp>
#include <com/sun/star/text/XTextRangeCompare.hpp>
#include <com/sun/star/text/XTextTableCursor.hpp>
#include <com/sun/star/view/XSelectionSupplier.hpp>

#include <QRegularExpression>
#include <QThread>

#include <algorithm>

namespace word {
namespace detail {

// The letters are base 26 with digits 1 to 26 and no zero, so 1 is taken off before each remainder
// and each division. Column 3 gives remainder 2, "C", and then 2 / 26 = 0 ends the loop, so row 5
// makes "C5". Rows and columns count from 1; a column of 0 yields no letters at all, only the row
// number.
QString cellName(int row, int column)
{
    QString letters;
    int c = column;
    while (c > 0) {
        const int rem = (c - 1) % 26;
        letters.prepend(QChar('A' + rem));
        c = (c - 1) / 26;
    }
    return letters + QString::number(row);
}

// The pattern is anchored at both ends, so a name such as "A1.1.1" does not match. On false
// neither output is written; uniformTable takes that answer as the sign of split or merged cells.
bool parseCellName(const QString& name, int* row, int* column)
{
    static const QRegularExpression re(QStringLiteral("^([A-Za-z]+)([0-9]+)$"));
    const auto m = re.match(name);
    if (!m.hasMatch())
        return false;
    int c = 0;
    for (QChar ch : m.captured(1)) {
        const int v = ch.isUpper() ? ch.unicode() - 'A' + 1 : ch.unicode() - 'a' + 27;
        c = c * 26 + v;
    }
    *column = c;
    *row = m.captured(2).toInt();
    return true;
}

int columnCount(const Reference<css::text::XTextTable>& t, int row)
{
    // Rows may hold different numbers of cells: count the cells this row has.
    int n = 0;
    // Asks for one cell more than the row has: with A2, B2 and C2 present, the null for D2 ends
    // the loop at 3. Each cell costs a call to the office, and a row the table does not have
    // counts 0.
    while (t->getCellByName(ou(cellName(row, n + 1))).is())
        ++n;
    return n;
}

Reference<css::text::XTextTableCursor> tableCursorAt(const Reference<css::text::XTextTable>& t, const QString& cell)
{
    auto tc = t->createCursorByCellName(ou(cell));
    // A null cursor is turned into an Error here that names the cell, so callers can use the
    // result without testing it.
    if (!tc.is())
        throw Error(QStringLiteral("The cell %1 does not exist in this table (its cells may be merged or split).").arg(cell));
    return tc;
}

QString wordText(const QString& officeText)
{
    QString s = officeText;
    // One character stands for one character, so lengths and offsets in the text stay the same on
    // both sides.
    s.replace(QLatin1Char('\n'), QLatin1Char('\r'));
    return s;
}

}   // namespace detail

using namespace detail;

// ---------------------------------------------------------------------------------------------
// Tables

static QString tableOfRange(const RangeData& r)
{
    // Only Text and Cell ranges are asked through their cursor, which tells the table it stands in
    // now. The other kinds are blocks of cells made without a cursor, so the name stored in them
    // is the answer. An empty name means that the place is in no table.
    if (r.kind != RangeData::Text && r.kind != RangeData::Cell)
        return r.table;
    Reference<css::beans::XPropertySet> p(r.cursor, UNO_QUERY_THROW);
    Reference<css::text::XTextTable> t(p->getPropertyValue("TextTable"), UNO_QUERY);
    if (!t.is())
        return {};
    return qs(Reference<css::container::XNamed>(t, UNO_QUERY_THROW)->getName());
}

int Tables::Count() const
{
    return guarded([&] {
        if (!doc_)
            throw Error(noDocumentOpen());
        need(doc_);
        if (within_)
            return tableOfRange(*within_).isEmpty() ? 0 : 1;
        // bodyTables trusts its kept order as long as the set of names is the same. A table moved
        // within the text changes no name, so the order itself is compared with the office's
        // before it is used.
        doc_->checkTableOrder();
        return int(doc_->bodyTables().size());
    });
}

Table Tables::Item(int index) const
{
    return guarded([&] {
        if (!doc_)
            throw Error(noDocumentOpen());
        need(doc_);
        Table t;
        t.doc_ = doc_;
        if (within_) {
            const QString n = tableOfRange(*within_);
            // Within a range there is at most one table, the one the range stands in, so 1 is the
            // only index accepted. It agrees with Count, which answers 0 or 1 there.
            if (n.isEmpty() || index != 1)
                throw Error(noSuchMember());
            t.name_ = n;
            return t;
        }
        doc_->checkTableOrder();
        const QStringList names = doc_->bodyTables();
        if (index < 1 || index > names.size())
            throw Error(noSuchMember());
        // Indexes count from 1 in document order. The Table keeps the name and not the office's
        // object, and its methods look the table up again by that name on each use.
        t.name_ = names[index - 1];
        return t;
    });
}

Table Tables::Add(const class Range& where, int numRows, int numColumns) const
{
    return guarded([&] {
        if (!doc_)
            throw Error(noDocumentOpen());
        need(doc_);
        if (numRows < 1 || numColumns < 1 || numColumns > 63)
            throw Error(QStringLiteral("The number must be between 1 and 63."));
        auto& r = need(where.data_);
        if (r->kind != RangeData::Text)
            throw Error(QStringLiteral("A table cannot be added inside a table here."));
        Reference<css::lang::XMultiServiceFactory> f(doc_->model, UNO_QUERY_THROW);
        Reference<css::text::XTextTable> t(f->createInstance("com.sun.star.text.TextTable"), UNO_QUERY_THROW);
        // The size has to be given before the table goes into the text: the office builds the
        // cells at insertion.
        t->initialize(numRows, numColumns);
        auto text = r->cursor->getText();
        text->insertTextContent(asRange(r->cursor), Reference<css::text::XTextContent>(t.get()), false);
        Table out;
        out.doc_ = doc_;
        // Read once the table stands in the text. This name is all the returned Table has to find
        // it by, so it must be the one the document lists.
        out.name_ = qs(Reference<css::container::XNamed>(t, UNO_QUERY_THROW)->getName());
        return out;
    });
}

// Describes a block of cells by its corners, counted from 1 and both included. No cursor is set,
// so code that takes such a range must go by kind and coordinates. Whole tables and rows pass 0 as
// the last column, because their rows may differ in length; a column passes its real number.
static std::shared_ptr<RangeData> block(const std::shared_ptr<DocState>& doc, RangeData::Kind kind, const QString& table,
                                        int r1, int c1, int r2, int c2)
{
    auto d = std::make_shared<RangeData>();
    d->doc = doc;
    d->kind = kind;
    d->table = table;
    d->row1 = r1;
    d->col1 = c1;
    d->row2 = r2;
    d->col2 = c2;
    return d;
}

Range Table::Range() const
{
    return guarded([&] {
        need(doc_);
        // The number of rows is read now and stored in the range: rows added to the table later
        // are not part of it.
        const int rows = doc_->table(name_)->getRows()->getCount();
        return word::Range(block(doc_, RangeData::Table, name_, 1, 1, rows, 0));
    });
}

Rows Table::Rows() const
{
    // Inside this method the name Rows means the method itself, so the type has to be written with
    // the word class. The same holds for the other methods named after the type they return.
    class Rows r;
    r.doc_ = doc_;
    r.table_ = name_;
    return r;
}

Columns Table::Columns() const
{
    class Columns c;
    c.doc_ = doc_;
    c.table_ = name_;
    return c;
}

Cell Table::Cell(int row, int column) const
{
    return guarded([&] {
        need(doc_);
        auto t = doc_->table(name_);
        // Checked at once, so that a wrong index fails here and not at the first use of the cell.
        // The Cell keeps only its coordinates: after rows or cells before it are added or removed,
        // the same object stands for whatever cell now has that place.
        if (!t->getCellByName(ou(cellName(row, column))).is())
            throw Error(noSuchMember());
        class Cell c;
        c.doc_ = doc_;
        c.table_ = name_;
        c.row_ = row;
        c.col_ = column;
        return c;
    });
}

void Table::Select() const { Range().Select(); }

void Table::Delete() const
{
    guarded([&] {
        need(doc_);
        auto t = doc_->table(name_);
        doc_->body()->removeTextContent(Reference<css::text::XTextContent>(t, UNO_QUERY_THROW));
    });
}

// Uniform means that the names are all plain and that each row has as many cells as the others.
// A1, B1, A2, B2 count 2 and 2 and pass; with C2 added the counts are 2 and 3 and the answer is
// false.
static bool uniformTable(const Reference<css::text::XTextTable>& t)
{
    // One call: the cell names tell the shape ("A1.1.1" style names mean split or merged cells).
    std::map<int, int> perRow;
    for (const auto& n : t->getCellNames()) {
        int r = 0, c = 0;
        if (!parseCellName(qs(n), &r, &c))
            return false;
        ++perRow[r];
    }
    // -1 stands for no row compared yet, so the first row sets the width and is not tested against
    // it.
    int width = -1;
    for (const auto& [row, count] : perRow) {
        if (width >= 0 && count != width)
            return false;
        width = count;
    }
    return true;
}

bool Table::Uniform() const
{
    return guarded([&] {
        need(doc_);
        return uniformTable(doc_->table(name_));
    });
}

namespace detail {

// The result has one list for each row, and these lists may differ in length when the cell-by-cell
// way was taken. Callers must take the size of the row they are in, not that of the first one.
QVector<QStringList> tableTexts(const Reference<css::text::XTextTable>& t)
{
    QVector<QStringList> out;
    try {
        // One request; tables whose rows differ in shape refuse it.
        Reference<css::sheet::XCellRangeData> data(t, UNO_QUERY_THROW);
        for (const auto& row : data->getDataArray()) {
            QStringList r;
            for (const auto& v : row) {
                OUString s;
                v >>= s;
                r << wordText(qs(s));
            }
            out << r;
        }
        return out;
    } catch (const css::uno::RuntimeException&) {
        // Rows of different shapes: cell by cell.
    }
    // Starts again from nothing, so that no row left by the first way can stand in the result
    // beside the same row read by the second.
    out.clear();
    const int rows = t->getRows()->getCount();
    for (int r = 1; r <= rows; ++r) {
        QStringList row;
        // The row's length is not known beforehand; the first column without a cell ends it, so
        // the row is read and measured in the same pass.
        for (int c = 1;; ++c) {
            Reference<css::text::XText> cell(t->getCellByName(ou(cellName(r, c))), UNO_QUERY);
            if (!cell.is())
                break;
            row << wordText(qs(cell->getString()));
        }
        out << row;
    }
    return out;
}

}   // namespace detail

QVector<QStringList> Table::texts() const
{
    return guarded([&] {
        need(doc_);
        return tableTexts(doc_->table(name_));
    });
}

// Writes a rectangle as wide as the longest row given. Shorter rows are filled up with empty
// texts, and those cells are emptied in the table. With rows {a, b} and {c} from row 2, column 1,
// the block is A2:B3 and B3 ends up empty. Nothing is written when there are no rows or all of
// them are empty.
void Table::setTexts(const QVector<QStringList>& rows, int firstRow, int firstColumn) const
{
    guarded([&] {
        need(doc_);
        if (rows.isEmpty())
            return;
        int width = 0;
        for (const auto& r : rows)
            width = std::max(width, int(r.size()));
        if (width == 0)
            return;
        auto t = doc_->table(name_);
        Reference<css::table::XCellRange> cr(t, UNO_QUERY_THROW);
        const QString name = cellName(firstRow, firstColumn) + ":" +
                             cellName(firstRow + rows.size() - 1, firstColumn + width - 1);
        Reference<css::sheet::XCellRangeData> data(cr->getCellRangeByName(ou(name)), UNO_QUERY);
        if (!data.is())
            throw Error(QStringLiteral("The cells %1 are not in the table.").arg(name));
        // The office takes the data only if its rows and columns match the block exactly, which is
        // why the array is built from the same width as the block's name.
        Sequence<Sequence<Any>> arr(rows.size());
        for (int r = 0; r < rows.size(); ++r) {
            Sequence<Any> row(width);
            for (int c = 0; c < width; ++c)
                row.getArray()[c] <<= ou(c < rows[r].size() ? officeText(rows[r][c]) : QString());
            arr.getArray()[r] = row;
        }
        data->setDataArray(arr);
    });
}

int Rows::Count() const
{
    return guarded([&] {
        need(doc_);
        if (first_ > 0)
            return last_ - first_ + 1;
        return int(doc_->table(table_)->getRows()->getCount());
    });
}

Row Rows::Item(int index) const
{
    return guarded([&] {
        const int n = Count();
        if (index < 1 || index > n)
            throw Error(noSuchMember());
        Row r;
        r.doc_ = doc_;
        r.table_ = table_;
        // For part of a table's rows the index counts from the first of them: with first_ 3 and
        // last_ 5, index 2 is row 3 + 2 - 1 = 4. For all rows the index is the row number.
        r.row_ = (first_ > 0 ? first_ : 1) + index - 1;
        return r;
    });
}

void Rows::Add() const
{
    guarded([&] {
        need(doc_);
        auto rows = doc_->table(table_)->getRows();
        // Inserting at the index just past the last row appends; the office counts rows from 0, so
        // that index equals the count.
        rows->insertByIndex(rows->getCount(), 1);
    });
}

int Row::Index() const { return row_; }

Cells Row::Cells() const
{
    class Cells c;
    c.doc_ = doc_;
    c.table_ = table_;
    c.row1_ = c.row2_ = row_;
    c.col1_ = 1;
    // 0 stands for the row's last cell. Cells works out the real column with columnCount when it
    // counts or looks up, so cells added in the meantime are included.
    c.col2_ = 0;
    return c;
}

Range Row::Range() const
{
    return word::Range(block(doc_, RangeData::Row, table_, row_, 1, row_, 0));
}

void Row::Select() const { Range().Select(); }

void Row::Delete() const
{
    guarded([&] {
        need(doc_);
        // Row numbers here start at 1 and the office's at 0. After the removal this object stands
        // for the row that moved up into its place, if there is one.
        doc_->table(table_)->getRows()->removeByIndex(row_ - 1, 1);
    });
}

// Any rule other than wdRowHeightAuto only switches the automatic height off; no height is set
// with it.
void Row::setHeightRule(int rule) const
{
    guarded([&] {
        need(doc_);
        Reference<css::beans::XPropertySet> p(doc_->table(table_)->getRows()->getByIndex(row_ - 1), UNO_QUERY_THROW);
        // A row already of that rule is left alone: set again, the office lays it out again.
        bool autoHeight = false;
        p->getPropertyValue("IsAutoHeight") >>= autoHeight;
        if (autoHeight != (rule == wdRowHeightAuto))
            p->setPropertyValue("IsAutoHeight", Any(rule == wdRowHeightAuto));
    });
}

// Called by Columns::Count, and so by Columns::Item as well, before a column number is used: with
// rows of different lengths one number would not mean the same column in each row.
static void requireUniform(const DocState& doc, const QString& table)
{
    if (!uniformTable(doc.table(table)))
        throw Error(QStringLiteral("Cannot access individual columns in this collection because the table has mixed cell widths."));
}

int Columns::Count() const
{
    return guarded([&] {
        need(doc_);
        requireUniform(*doc_, table_);
        if (first_ > 0)
            return last_ - first_ + 1;
        return int(doc_->table(table_)->getColumns()->getCount());
    });
}

Column Columns::Item(int index) const
{
    return guarded([&] {
        const int n = Count();
        if (index < 1 || index > n)
            throw Error(noSuchMember());
        Column c;
        c.doc_ = doc_;
        c.table_ = table_;
        c.col_ = (first_ > 0 ? first_ : 1) + index - 1;
        return c;
    });
}

int Column::Index() const { return col_; }

Cells Column::Cells() const
{
    return guarded([&] {
        class Cells c;
        c.doc_ = doc_;
        c.table_ = table_;
        c.row1_ = 1;
        c.row2_ = doc_->table(table_)->getRows()->getCount();
        c.col1_ = c.col2_ = col_;
        return c;
    });
}

void Column::Select() const
{
    guarded([&] {
        need(doc_);
        const int rows = doc_->table(table_)->getRows()->getCount();
        word::Range r(block(doc_, RangeData::Cells, table_, 1, col_, rows, col_));
        r.Select();
    });
}

Range Cell::Range() const
{
    return guarded([&] {
        need(doc_);
        auto text = cellText(*doc_, table_, row_, col_);
        auto d = std::make_shared<RangeData>();
        d->doc = doc_;
        d->kind = RangeData::Cell;
        // A cursor over the whole of the cell's text, in one call.
        d->cursor = text->createTextCursorByRange(Reference<css::text::XTextRange>(text.get()));
        if (!d->cursor.is()) {
            // A cell holding a nested table gives no cursor over itself: walk one over it.
            d->cursor = text->createTextCursor();
            d->cursor->gotoStart(false);
            // The first move places the cursor without selecting, the second extends it, so the
            // whole text of the cell ends up between its two ends.
            d->cursor->gotoEnd(true);
        }
        d->table = table_;
        d->row1 = d->row2 = row_;
        d->col1 = d->col2 = col_;
        return word::Range(d);
    });
}

void Cell::Select() const
{
    guarded([&] {
        need(doc_);
        auto t = doc_->table(table_);
        Reference<css::text::XText> text(t->getCellByName(ou(cellName(row_, col_))), UNO_QUERY);
        if (!text.is())
            throw Error(noSuchMember());
        auto vc = doc_->vc();
        doc_->pending = {};
        doc_->activeAtStart = false;
        gotoVc(*doc_, vc, text->getStart(), false);
        gotoVc(*doc_, vc, text->getEnd(), true);
        // A move by cells from here need not ask where the caret is.
        Reference<css::text::XTextRangeCompare> compare(text, UNO_QUERY);
        // This has to come last: looking the table up above clears the memo. It is kept only when
        // the cell's text can compare places.
        if (compare.is())
            doc_->caretCell = DocState::CaretCellMemo{t, row_, col_, text, compare};
    });
}

int Cell::RowIndex() const { return row_; }
int Cell::ColumnIndex() const { return col_; }

void Cell::Delete(int shift) const
{
    guarded([&] {
        need(doc_);
        deleteCells(*doc_, table_, row_, col_, row_, col_, shift);
    });
}

void Cell::setHeightRule(int rule) const
{
    // The office keeps the height rule with the row, so setting it for one cell sets it for all
    // cells beside it.
    Row r;
    r.doc_ = doc_;
    r.table_ = table_;
    r.row_ = row_;
    r.setHeightRule(rule);
}

int Cells::Count() const
{
    return guarded([&] {
        need(doc_);
        auto t = doc_->table(table_);
        int n = 0;
        for (int r = row1_; r <= row2_; ++r) {
            const int last = col2_ > 0 ? col2_ : columnCount(t, r);
            // A row shorter than the block's first column adds nothing: from column 3, a row with
            // one cell would give 1 - 3 + 1 = -1 and lower the total.
            n += std::max(0, last - col1_ + 1);
        }
        return n;
    });
}

// Counts through the block row by row and from left to right: in A1:B2 index 3 is A2. An index
// below 1 or past the end matches no cell and ends in the error after the loops.
Cell Cells::Item(int index) const
{
    return guarded([&] {
        need(doc_);
        auto t = doc_->table(table_);
        int n = 0;
        for (int r = row1_; r <= row2_; ++r) {
            const int last = col2_ > 0 ? col2_ : columnCount(t, r);
            for (int c = col1_; c <= last; ++c) {
                if (++n == index) {
                    class Cell cell;
                    cell.doc_ = doc_;
                    cell.table_ = table_;
                    cell.row_ = r;
                    cell.col_ = c;
                    return cell;
                }
            }
        }
        throw Error(noSuchMember());
    });
}

void Cells::Delete(int shift) const
{
    guarded([&] {
        need(doc_);
        deleteCells(*doc_, table_, row1_, col1_, row2_, col2_, shift);
    });
}

void Cells::setHeightRule(int rule) const
{
    guarded([&] {
        need(doc_);
        auto rows = doc_->table(table_)->getRows();
        for (int r = row1_; r <= row2_; ++r) {
            Reference<css::beans::XPropertySet> p(rows->getByIndex(r - 1), UNO_QUERY_THROW);
            p->setPropertyValue("IsAutoHeight", Any(rule == wdRowHeightAuto));
        }
    });
}

int Cells::HeightRule() const
{
    return guarded([&] {
        need(doc_);
        // Only the block's first row is asked, even when the rows below follow another rule.
        Reference<css::beans::XPropertySet> p(doc_->table(table_)->getRows()->getByIndex(row1_ - 1), UNO_QUERY_THROW);
        bool autoHeight = true;
        p->getPropertyValue("IsAutoHeight") >>= autoHeight;
        return autoHeight ? int(wdRowHeightAuto) : int(wdRowHeightAtLeast);
    });
}

void Cells::AutoFit() const { setHeightRule(wdRowHeightAuto); }

}   // namespace word
