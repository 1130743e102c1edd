// Whole rows of a table in one go: a quote line written with its formats in a few requests instead
// of a move, a mask and a typing per cell; a row copied as a table of its own.
#include "platform/word/word_impl.h"

#include <com/sun/star/container/XNamed.hpp>
#include <com/sun/star/lang/IndexOutOfBoundsException.hpp>
#include <com/sun/star/datatransfer/XTransferableSupplier.hpp>
#include <com/sun/star/sheet/XCellRangeData.hpp>
#include <com/sun/star/table/XCellRange.hpp>
#include <com/sun/star/table/XTableRows.hpp>

namespace word {

using namespace detail;

PendingFormat detail::formatOfCell(const CellText& c)
{
    PendingFormat f;
    f.hidden = c.hidden;
    f.bold = c.bold;
    if (c.underline)
        f.underline = *c.underline ? 1 : 0;
    f.size = c.size;
    f.name = c.font;
    return f;
}

bool detail::formatsAlike(const CellText& a, const CellText& b)
{
    return a.hidden == b.hidden && a.bold == b.bold && a.underline == b.underline && a.size == b.size && a.font == b.font;
}

int Table::writeRow(const QVector<CellText>& cells, int before) const
{
    return guarded([&] {
        need(doc_);
        if (cells.isEmpty())
            throw Error(QStringLiteral("A row needs at least one cell."));
        for (const auto& c : cells)
            if (c.size && (*c.size < 1 || *c.size > 1638))
                throw Error(QStringLiteral("The font size must be between 1 and 1638 points."));
        auto t = doc_->table(name_);
        auto rows = t->getRows();
        // The office lays the text out once, after the whole row, not after each of its parts.
        LayoutHeld layout(*doc_);
        int index = 0;   // 0-based index of the new row
        if (before <= 0) {
            index = rows->getCount();
            rows->insertByIndex(index, 1);
        } else {
            index = before - 1;
            try {
                rows->insertByIndex(index, 1);
            } catch (const css::lang::IndexOutOfBoundsException&) {
                throw Error(noSuchMember());
            }
        }
        const int row = index + 1;
        Reference<css::table::XCellRange> range(t, UNO_QUERY_THROW);
        const QString all = cellName(row, 1) + QLatin1Char(':') + cellName(row, cells.size());
        Reference<css::sheet::XCellRangeData> data;
        try {
            data.set(range->getCellRangeByName(ou(all)), UNO_QUERY);
        } catch (const css::uno::RuntimeException&) {
        }
        if (!data.is()) {
            rows->removeByIndex(index, 1);
            throw Error(QStringLiteral("The row has fewer than %1 cells.").arg(cells.size()));
        }
        Sequence<Any> values(cells.size());
        for (int c = 0; c < cells.size(); ++c)
            values.getArray()[c] <<= ou(officeText(cells[c].text));
        Sequence<Sequence<Any>> block(1);
        block.getArray()[0] = values;
        data->setDataArray(block);
        // Formats: one request per run of neighbouring cells formatted alike.
        for (int c = 0; c < cells.size();) {
            int end = c;
            while (end + 1 < cells.size() && formatsAlike(cells[end + 1], cells[c]))
                ++end;
            const PendingFormat f = formatOfCell(cells[c]);
            if (!f.empty()) {
                const QString cellsOfRun = cellName(row, c + 1) + QLatin1Char(':') + cellName(row, end + 1);
                applyFormat(Reference<css::beans::XPropertySet>(range->getCellRangeByName(ou(cellsOfRun)), UNO_QUERY_THROW), f);
            }
            c = end + 1;
        }
        // The caret after the last cell's text, as after typing the row. Moved before the layout
        // is let go when the place is visible: a row inserted near the start of a long text moves
        // every page after it, which the office then lays out in its own time instead of before
        // this call returns. A hidden place is checked after the layout (the office moves the
        // caret out of hidden text only then).
        Reference<css::text::XText> last(t->getCellByName(ou(cellName(row, cells.size()))), UNO_QUERY_THROW);
        auto vc = doc_->vc();
        doc_->pending = {};
        doc_->activeAtStart = false;
        const bool visible = !cells.back().hidden.value_or(false);
        if (visible)
            gotoVc(*doc_, vc, last->getEnd(), false, true);
        layout.release();
        if (!visible)
            gotoVc(*doc_, vc, last->getEnd(), false);
        return row;
    });
}

Table Table::cloneRow(int row, const class Range& where) const
{
    return guarded([&] {
        need(doc_);
        const RangeData& w = *need(where.data_);
        if (w.kind != RangeData::Text || w.doc != doc_)
            throw Error(QStringLiteral("A table can only be placed in the main text of its document."));
        auto t = doc_->table(name_);
        const int width = columnCount(t, row);
        if (width == 0)
            throw Error(noSuchMember());
        auto ss = doc_->selectionSupplier();
        Reference<css::datatransfer::XTransferableSupplier> ts(doc_->controller(), UNO_QUERY_THROW);
        // The user's selection, put back afterwards.
        auto vc = doc_->vc();
        Reference<css::text::XTextTableCursor> block(ss->getSelection(), UNO_QUERY);
        Reference<css::text::XTextCursor> saved;
        if (!block.is())
            saved = vc->getText()->createTextCursorByRange(asRange(vc));
        auto tc = tableCursorAt(t, cellName(row, 1));
        tc->gotoCellByName(ou(cellName(row, width)), true);
        // The copy leaves out what the view does not show: hidden text is shown for it.
        auto view = doc_->viewSettings();
        bool showHidden = false, showMarks = false;
        view->getPropertyValue("ShowHiddenCharacters") >>= showHidden;
        view->getPropertyValue("ShowNonprintingCharacters") >>= showMarks;
        if (!showHidden || !showMarks) {
            view->setPropertyValue("ShowHiddenCharacters", Any(true));
            view->setPropertyValue("ShowNonprintingCharacters", Any(true));
        }
        ss->select(Any(tc));
        auto copy = ts->getTransferable();
        if (!showHidden || !showMarks) {
            view->setPropertyValue("ShowHiddenCharacters", Any(showHidden));
            view->setPropertyValue("ShowNonprintingCharacters", Any(showMarks));
        }
        QStringList before;
        for (const auto& n : doc_->tablesAccess()->getElementNames())
            before << qs(n);
        gotoVc(*doc_, vc, w.cursor->getStart(), false);
        ts->insertTransferable(copy);
        doc_->forgetTableOrder();
        QString made;
        for (const QString& n : doc_->bodyTables())
            if (!before.contains(n)) {
                made = n;
                break;
            }
        if (block.is()) {
            ss->select(Any(block));
            doc_->blockSelected = true;
        } else {
            gotoVc(*doc_, vc, saved->getStart(), false);
            gotoVc(*doc_, vc, saved->getEnd(), true);
        }
        if (made.isEmpty())
            throw Error(QStringLiteral("The row could not be copied there."));
        Table out;
        out.doc_ = doc_;
        out.name_ = made;
        return out;
    });
}

}   // namespace word
