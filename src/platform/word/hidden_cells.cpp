// Cells reached by their address rather than through the selection: the hidden character attribute
// of whole blocks of a table's cells in one request each, the texts of one column read in one
// request (the print masking marks hundreds of cells at once and reads only the code column, where
// cell by cell through the selection would cost several messages per cell, and reading every cell
// makes the office work through the whole table), and a row's cells written where they stand
// without moving the selection (the workbook imports fill rows one after the other).
#include "platform/word/word_impl.h"

#include <com/sun/star/lang/IndexOutOfBoundsException.hpp>
#include <com/sun/star/sheet/XCellRangeData.hpp>
#include <com/sun/star/table/XCellRange.hpp>
#include <com/sun/star/table/XTableRows.hpp>

#include <map>

namespace word {

using namespace detail;

void Table::setHidden(const QVector<CellBlock>& blocks, bool hidden) const
{
    guarded([&] {
        need(doc_);
        if (blocks.isEmpty())
            return;
        Reference<css::table::XCellRange> cells(doc_->table(name_), UNO_QUERY_THROW);
        const OUString property = OUString::createFromAscii("CharHidden");
        const Any value(hidden);
        LayoutHeld held(*doc_);
        for (const CellBlock& b : blocks) {
            const QString from = cellName(b.row1, b.col1), to = cellName(b.row2, b.col2);
            Reference<css::beans::XPropertySet> props;
            try {
                props.set(cells->getCellRangeByName(ou(from + QLatin1Char(':') + to)), UNO_QUERY);
            } catch (const css::uno::Exception&) {
                props.clear();   // no such cells
            }
            if (!props.is() || b.row1 < 1 || b.col1 < 1 || b.row2 < b.row1 || b.col2 < b.col1)
                throw Error(QStringLiteral("The cells %1 to %2 do not exist in this table (its cells may be merged or split).")
                                .arg(from, to));
            props->setPropertyValue(property, value);
        }
    });
}

QStringList Table::columnTexts(int column, QVector<int>* rowWidths) const
{
    return guarded([&] {
        need(doc_);
        auto t = doc_->table(name_);
        // The cells' names give the shape in one call: "B3" is row 3, column 2.
        std::map<int, int> perRow;
        bool named = true;
        for (const auto& n : t->getCellNames()) {
            int r = 0, c = 0;
            if (!parseCellName(qs(n), &r, &c)) {
                named = false;   // split cells: their rows are counted one by one
                break;
            }
            perRow[r] = std::max(perRow[r], c);
        }
        const int rows = named ? (perRow.empty() ? 0 : perRow.rbegin()->first) : t->getRows()->getCount();
        QVector<int> widths(rows, 0);
        bool whole = column >= 1;
        for (int r = 1; r <= rows; ++r) {
            widths[r - 1] = named ? perRow[r] : columnCount(t, r);
            whole = whole && widths[r - 1] >= column;
        }
        if (rowWidths)
            *rowWidths = widths;
        QStringList out;
        if (rows == 0)
            return out;
        if (whole && named) {
            try {
                Reference<css::table::XCellRange> cells(t, UNO_QUERY_THROW);
                Reference<css::sheet::XCellRangeData> data(
                    cells->getCellRangeByName(ou(cellName(1, column) + QLatin1Char(':') + cellName(rows, column))), UNO_QUERY_THROW);
                for (const auto& row : data->getDataArray()) {
                    OUString s;
                    if (row.getLength() > 0)
                        row[0] >>= s;
                    out << wordText(qs(s));
                }
                if (out.size() == rows)
                    return out;
            } catch (const css::uno::RuntimeException&) {
            } catch (const css::lang::IndexOutOfBoundsException&) {
            }
            out.clear();
        }
        for (int r = 1; r <= rows; ++r) {
            Reference<css::text::XText> cell;
            if (column >= 1 && column <= widths[r - 1])
                cell.set(t->getCellByName(ou(cellName(r, column))), UNO_QUERY);
            out << (cell.is() ? wordText(qs(cell->getString())) : QString());
        }
        return out;
    });
}

void Table::writeCells(int row, const QVector<std::optional<CellText>>& cells, const QVector<CharRun>& runs) const
{
    guarded([&] {
        need(doc_);
        auto t = doc_->table(name_);
        if (row < 1 || row > t->getRows()->getCount())
            throw Error(noSuchMember());
        Reference<css::table::XCellRange> range(t, UNO_QUERY_THROW);
        LayoutHeld layout(*doc_);
        auto cellOf = [&](int column) {
            Reference<css::text::XText> cell(t->getCellByName(ou(cellName(row, column))), UNO_QUERY);
            if (!cell.is())
                throw Error(noSuchMember());
            return cell;
        };
        for (int c = 0; c < cells.size(); ++c) {
            if (!cells[c])
                continue;
            const CellText& ct = *cells[c];
            cellOf(c + 1)->setString(ou(officeText(ct.text)));
            const PendingFormat f = formatOfCell(ct);
            if (!f.empty()) {
                const QString one = cellName(row, c + 1);
                applyFormat(Reference<css::beans::XPropertySet>(range->getCellRangeByName(ou(one + QLatin1Char(':') + one)),
                                                                UNO_QUERY_THROW),
                            f);
            }
        }
        applyRuns(t, row, runs);
    });
}

}   // namespace word
