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

void detail::applyRuns(const Reference<css::text::XTextTable>& t, int row, const QVector<CharRun>& runs, int columns)
{
    for (const CharRun& r : runs) {
        if (r.column < 1 || (columns > 0 && r.column > columns) || r.length <= 0 || r.start < 0)
            continue;
        PendingFormat f;
        f.hidden = r.hidden;
        f.bold = r.bold;
        if (r.underline)
            f.underline = *r.underline ? 1 : 0;
        if (f.empty())
            continue;
        Reference<css::text::XText> text(t->getCellByName(ou(cellName(row, r.column))), UNO_QUERY);
        if (!text.is())
            throw Error(noSuchMember());
        auto cursor = text->createTextCursor();
        cursor->gotoStart(false);
        if (r.start > 0)
            cursor->goRight(sal_Int16(r.start), false);
        cursor->goRight(sal_Int16(r.length), true);
        applyFormat(Reference<css::beans::XPropertySet>(cursor, UNO_QUERY_THROW), f);
    }
}

bool detail::formatsAlike(const CellText& a, const CellText& b)
{
    return a.hidden == b.hidden && a.bold == b.bold && a.underline == b.underline && a.size == b.size && a.font == b.font;
}

int Table::writeRow(const QVector<CellText>& cells, int before) const
{
    // A new row filled as the line engine fills one, the caret after its last cell's text.
    return fillRow(std::max(before, 0), cells, {}, true);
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
        const bool shown = doc_->userView.has_value();
        if (!shown)
            showHiddenText(*doc_);
        ss->select(Any(tc));
        auto copy = ts->getTransferable();
        if (!shown)
            hideHiddenText(*doc_);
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
