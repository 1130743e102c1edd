// A quote line written into a row that is already there (the row the line engine prepared): the
// texts of its cells in one request, their formats by runs of cells, and the formats that cover
// only part of a cell (a descriptive text hidden after its visible label, the underlined
// characters of an indented code) one request group each.
#include "platform/word/word_impl.h"

#include <com/sun/star/container/XNamed.hpp>
#include <com/sun/star/sheet/XCellRangeData.hpp>
#include <com/sun/star/text/XTextContent.hpp>
#include <com/sun/star/table/XCellRange.hpp>

namespace word {

using namespace detail;

int Table::fillRow(int row, const QVector<CellText>& cells, const QVector<CharRun>& runs, bool insert,
                   bool caretAtStart, const QString& markAtStart) const
{
    return guarded([&] {
        need(doc_);
        if (cells.isEmpty())
            throw Error(QStringLiteral("A row needs at least one cell."));
        for (const auto& c : cells)
            if (c.size && (*c.size < 1 || *c.size > 1638))
                throw Error(QStringLiteral("The font size must be between 1 and 1638 points."));
        if (!markAtStart.isEmpty() && !Bookmarks::isValidName(markAtStart))
            throw Error(QStringLiteral("Bad bookmark name."));
        auto t = doc_->table(name_);
        auto rows = t->getRows();
        const int count = rows->getCount();
        if (insert ? (row < 0 || row > count + 1) : (row < 1 || row > count))
            throw Error(noSuchMember());
        // The office lays the text out once, after the whole row.
        LayoutHeld layout(*doc_);
        if (insert) {
            if (row == 0)
                row = count + 1;
            rows->insertByIndex(row - 1, 1);
        }
        Reference<css::table::XCellRange> range(t, UNO_QUERY_THROW);
        const QString all = cellName(row, 1) + QLatin1Char(':') + cellName(row, cells.size());
        Reference<css::sheet::XCellRangeData> data;
        try {
            data.set(range->getCellRangeByName(ou(all)), UNO_QUERY);
        } catch (const css::uno::RuntimeException&) {
        }
        if (!data.is()) {
            // A row made for cells it cannot hold does not stay in the text.
            if (insert)
                rows->removeByIndex(row - 1, 1);
            throw Error(QStringLiteral("The row has fewer than %1 cells.").arg(cells.size()));
        }
        Sequence<Any> values(cells.size());
        for (int c = 0; c < cells.size(); ++c)
            values.getArray()[c] <<= ou(officeText(cells[c].text));
        Sequence<Sequence<Any>> block(1);
        block.getArray()[0] = values;
        data->setDataArray(block);
        for (int c = 0; c < cells.size();) {
            int end = c;
            while (end + 1 < cells.size() && formatsAlike(cells[end + 1], cells[c]))
                ++end;
            const PendingFormat f = formatOfCell(cells[c]);
            if (!f.empty()) {
                const QString run = cellName(row, c + 1) + QLatin1Char(':') + cellName(row, end + 1);
                applyFormat(Reference<css::beans::XPropertySet>(range->getCellRangeByName(ou(run)), UNO_QUERY_THROW), f);
            }
            c = end + 1;
        }
        applyRuns(t, row, runs, cells.size());
        if (!markAtStart.isEmpty()) {
            // Laid while the layout is held: a mark laid after the row would wait for the layout of
            // the whole text after it. An existing mark of that name moves.
            removeMarkNamed(*doc_, markAtStart);
            Reference<css::text::XText> first(t->getCellByName(ou(cellName(row, 1))), UNO_QUERY_THROW);
            insertMark(*doc_, markAtStart, first, first->getStart(), false);
        }
        // The caret after the last cell's text, as after typing the row, or at the start of the
        // row. Moved while the layout is held when the place is visible: the office then lays the
        // text after the row out in its own time instead of before this call returns.
        const CellText& at = caretAtStart ? cells.front() : cells.back();
        Reference<css::text::XText> cell(t->getCellByName(ou(cellName(row, caretAtStart ? 1 : cells.size()))),
                                         UNO_QUERY_THROW);
        auto place = caretAtStart ? cell->getStart() : cell->getEnd();
        auto vc = doc_->vc();
        doc_->pending = {};
        doc_->activeAtStart = false;
        const bool visible = !at.hidden.value_or(false);
        if (visible)
            gotoVc(*doc_, vc, place, false, true);
        layout.release();
        if (!visible)
            gotoVc(*doc_, vc, place, false);
        return row;
    });
}

QStringList Table::rowTexts(int row) const
{
    return guarded([&] {
        need(doc_);
        auto t = doc_->table(name_);
        const int width = columnCount(t, row);
        if (width == 0)
            throw Error(noSuchMember());
        Reference<css::table::XCellRange> range(t, UNO_QUERY_THROW);
        Reference<css::sheet::XCellRangeData> data(
            range->getCellRangeByName(ou(cellName(row, 1) + QLatin1Char(':') + cellName(row, width))), UNO_QUERY_THROW);
        QStringList out;
        const auto block = data->getDataArray();
        if (block.getLength() > 0)
            for (const auto& v : block[0]) {
                OUString s;
                v >>= s;
                out << wordText(qs(s));
            }
        return out;
    });
}

bool Selection::caretCell(Table* table, int* row, int* column) const
{
    return guarded([&] {
        if (!app_)
            throw Error(QStringLiteral("Object variable not set: Word was not started."));
        auto d = app_->activeDoc();
        d->check();
        const Caret c = caretOf(*d);
        if (!c.table.is() || c.row == 0)
            return false;
        table->doc_ = d;
        table->name_ = c.tableName;
        *row = c.row;
        if (column)
            *column = c.col;
        return true;
    });
}

}   // namespace word
