// A quote line written into a row that is already there (the row the line engine prepared): the
// texts of its cells in one request, their formats by runs of cells, and the formats that cover
// only part of a cell (a descriptive text hidden after its visible label, the underlined
// characters of an indented code) one request group each.
#include "platform/word/word_impl.h"

#include <com/sun/star/sheet/XCellRangeData.hpp>
#include <com/sun/star/table/XCellRange.hpp>

namespace word {

using namespace detail;

namespace {

PendingFormat formatOfCell(const CellText& c)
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

bool formatsAlike(const CellText& a, const CellText& b)
{
    return a.hidden == b.hidden && a.bold == b.bold && a.underline == b.underline && a.size == b.size && a.font == b.font;
}

}   // namespace

void Table::fillRow(int row, const QVector<CellText>& cells, const QVector<CharRun>& runs) const
{
    guarded([&] {
        need(doc_);
        if (cells.isEmpty())
            throw Error(QStringLiteral("A row needs at least one cell."));
        auto t = doc_->table(name_);
        if (row < 1 || row > t->getRows()->getCount())
            throw Error(noSuchMember());
        LayoutHeld layout(*doc_);
        Reference<css::table::XCellRange> range(t, UNO_QUERY_THROW);
        const QString all = cellName(row, 1) + QLatin1Char(':') + cellName(row, cells.size());
        Reference<css::sheet::XCellRangeData> data;
        try {
            data.set(range->getCellRangeByName(ou(all)), UNO_QUERY);
        } catch (const css::uno::RuntimeException&) {
        }
        if (!data.is())
            throw Error(QStringLiteral("The row has fewer than %1 cells.").arg(cells.size()));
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
        for (const CharRun& r : runs) {
            if (r.column < 1 || r.column > cells.size() || r.length <= 0 || r.start < 0)
                continue;
            PendingFormat f;
            f.hidden = r.hidden;
            f.bold = r.bold;
            if (r.underline)
                f.underline = *r.underline ? 1 : 0;
            if (f.empty())
                continue;
            Reference<css::text::XText> text(t->getCellByName(ou(cellName(row, r.column))), UNO_QUERY_THROW);
            auto cursor = text->createTextCursor();
            cursor->gotoStart(false);
            if (r.start > 0)
                cursor->goRight(sal_Int16(r.start), false);
            cursor->goRight(sal_Int16(r.length), true);
            applyFormat(Reference<css::beans::XPropertySet>(cursor, UNO_QUERY_THROW), f);
        }
        // The caret after the last cell's text, as after typing the row.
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
    });
}

}   // namespace word
