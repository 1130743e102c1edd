// The selection of the word layer: the user's caret in the office window (its view cursor), moved
// and read as Word's Selection is. Edits and reads go through model cursors made from it: the view
// cursor alone reads "" and ignores edits inside tables.
#include "platform/word/word_impl.h"

#include <com/sun/star/container/XEnumeration.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/lang/IllegalArgumentException.hpp>
#include <com/sun/star/text/XFootnotesSupplier.hpp>
#include <com/sun/star/container/XNamed.hpp>
#include <com/sun/star/lang/XMultiServiceFactory.hpp>
#include <com/sun/star/text/XTextContent.hpp>
#include <com/sun/star/datatransfer/XTransferableSupplier.hpp>
#include <com/sun/star/table/XCellRange.hpp>
#include <com/sun/star/table/XTableRows.hpp>
#include <com/sun/star/text/XPageCursor.hpp>
#include <com/sun/star/text/XParagraphCursor.hpp>
#include <com/sun/star/text/XTextRangeCompare.hpp>
#include <com/sun/star/text/XTextTableCursor.hpp>
#include <com/sun/star/text/XWordCursor.hpp>
#include <com/sun/star/view/XLineCursor.hpp>
#include <com/sun/star/view/XSelectionSupplier.hpp>
#include <com/sun/star/view/XViewCursor.hpp>

#include <QRegularExpression>
#include <QElapsedTimer>
#include <QThread>

namespace word {
namespace detail {

// The block of cells the user or the program selected as cells (rows, columns, a table), if any.
struct CellBlock {
    // An empty name marks "no block"; validity rests on it alone, so the row and column fields
    // mean nothing while it is empty.
    QString table;
    // Row and column numbers count from 1 and both corners belong to the block. B2:C4 is r1 = 2,
    // c1 = 2, r2 = 4, c2 = 3.
    int r1 = 0, c1 = 0, r2 = 0, c2 = 0;
    bool valid() const { return !table.isEmpty(); }
};

// Asking the office for its selection costs several messages: it is asked only when the selection
// may be a block, that is when the layer selected one itself or the caret is not collapsed (a
// block selected by hand over one empty cell reads as a caret in it, which it amounts to).
static CellBlock cellBlockOf(DocState& doc, std::optional<bool> vcCollapsed = std::nullopt)
{
    CellBlock b;
    // With the flag set, the collapse test is skipped, because a block the layer selected must be
    // found even if the view cursor reports itself as collapsed.
    if (!doc.blockSelected) {
        const bool collapsed = vcCollapsed ? *vcCollapsed : bool(doc.vc()->isCollapsed());
        if (collapsed)
            return b;
    }
    Reference<css::text::XTextTableCursor> tc(doc.selectionSupplier()->getSelection(), UNO_QUERY);
    // The office's answer corrects the flag both ways: a block selected by hand sets it, and a
    // flag left from a selection that is gone is cleared.
    doc.blockSelected = tc.is();
    if (!tc.is())
        return b;
    const QString name = qs(tc->getRangeName());
    const QStringList parts = name.split(QLatin1Char(':'));
    if (!parseCellName(parts.value(0), &b.r1, &b.c1))
        return b;
    // A block of one cell is named "B3", without a colon, so there is no second part and both
    // corners become that cell.
    if (parts.size() < 2 || !parseCellName(parts[1], &b.r2, &b.c2)) {
        b.r2 = b.r1;
        b.c2 = b.c1;
    }
    // The name need not begin at the upper left cell. "C4:A2" gives rows 4 and 2 and columns 3 and
    // 1; after the two swaps it reads as A2:C4, the order the loops over a block count on.
    if (b.r1 > b.r2)
        std::swap(b.r1, b.r2);
    if (b.c1 > b.c2)
        std::swap(b.c1, b.c2);
    Reference<css::text::XTextTable> t;
    // The range name does not hold the table's name, so it is taken from the table the view cursor
    // is in. Without one the name stays empty and the block counts as not valid.
    doc.vcProps()->getPropertyValue("TextTable") >>= t;
    if (t.is())
        b.table = qs(Reference<css::container::XNamed>(t, UNO_QUERY_THROW)->getName());
    return b;
}

// Finds what a format of the selection is to be read from or written to. When *pending is set on
// return, a new format must go there and not to the returned set, which then serves for reading.
Reference<css::beans::XPropertySet> selectionProps(const std::shared_ptr<AppState>& app, PendingFormat** pending)
{
    auto doc = app->activeDoc();
    doc->check();
    auto vc = doc->vc();
    const bool collapsed = vc->isCollapsed();
    if (collapsed && doc->pending.paragraphMark)   // an empty paragraph's mark: no word to format
        return Reference<css::beans::XPropertySet>(vc->getText()->createTextCursorByRange(asRange(vc)), UNO_QUERY_THROW);
    if (collapsed && !doc->blockSelected) {
        // Never set character properties on a collapsed cursor (the office formats the whole
        // word): keep them for the next typed text. Reads of a pending property need no cursor.
        if (!doc->pending.at.is())
            doc->pending.at = vc->getStart();
        *pending = &doc->pending;
        return doc->vcProps();
    }
    // Reached with an open selection, or with a caret while the layer believes a block is
    // selected. The office decides which it is; a table cursor takes a format for its cells
    // directly.
    Reference<css::view::XSelectionSupplier> ss = doc->selectionSupplier();
    Reference<css::text::XTextTableCursor> tc(ss->getSelection(), UNO_QUERY);
    doc->blockSelected = tc.is();
    if (tc.is())
        return Reference<css::beans::XPropertySet>(tc, UNO_QUERY_THROW);
    auto mc = vc->getText()->createTextCursorByRange(asRange(vc));
    // The flag spoke of a block but the office has none, so this is a plain caret after all and
    // its formats must wait for the next typed text as above.
    if (collapsed) {
        if (!doc->pending.at.is())
            doc->pending.at = asRange(mc);
        *pending = &doc->pending;
    }
    return Reference<css::beans::XPropertySet>(mc, UNO_QUERY_THROW);
}

}   // namespace detail

using namespace detail;

namespace {

// The common entry of the selection's methods: a missing application becomes an error here, and
// check() runs before a cursor of the document is used.
std::shared_ptr<DocState> docOf(const std::shared_ptr<AppState>& app)
{
    if (!app)
        throw Error(QStringLiteral("Object variable not set: Word was not started."));
    auto d = app->activeDoc();
    d->check();
    return d;
}

// The new cursor covers the same range as the view cursor but moves on its own: the visible caret
// stays put until gotoVc takes it to the result.
Reference<css::text::XTextCursor> modelCursor(const Reference<css::text::XTextViewCursor>& vc)
{
    return vc->getText()->createTextCursorByRange(asRange(vc));
}


// Whether two collapsed places of the text t are the same (one request).
bool samePlaceIn(const Reference<css::text::XText>& t, const Reference<css::text::XTextRange>& a,
                 const Reference<css::text::XTextRange>& b)
{
    try {
        Reference<css::text::XTextRangeCompare> cmp(t, UNO_QUERY);
        // A result of 0 means equal starts, which for collapsed places means the same place. A
        // text that cannot compare counts as "not the same".
        return cmp.is() && cmp->compareRegionStarts(a, b) == 0;
    } catch (const css::uno::Exception&) {
        return false;   // another text
    }
}

// Takes row and column counted from 1 and throws instead of returning a null text, so callers use
// the result without a test of their own.
Reference<css::text::XText> cellTextAt(DocState& doc, const QString& table, int row, int col)
{
    Reference<css::text::XText> c(doc.table(table)->getCellByName(ou(cellName(row, col))), UNO_QUERY);
    if (!c.is())
        throw Error(QStringLiteral("The cell %1 does not exist in this table (its cells may be merged or split).")
                        .arg(cellName(row, col)));
    return c;
}

void selectCellContent(DocState& doc, const Reference<css::text::XText>& cell,
                       const Reference<css::text::XTextRangeCompare>& cellCompare = {})
{
    // The view cursor selects what it is moved to: the cell's whole text, in one request.
    auto vc = doc.vc();
    // A text is itself a range over its whole content, so the cell can be passed as the target
    // without asking for its start and end.
    gotoVc(doc, vc, Reference<css::text::XTextRange>(cell.get()), false, false, cellCompare);
}

// The start (or end) of the story holding the caret: the main text starts at its first table's
// first cell when it begins with a table.
Reference<css::text::XTextRange> storyEdge(DocState& doc, const Caret& c, bool end)
{
    // Inside a table the cursor's own text is just the cell. The story is the text that holds the
    // table, so it is looked up from there.
    Reference<css::text::XText> text = c.table.is() ? textHoldingTable(doc, c.table) : c.vc->getText();
    if (!text.is())
        text = c.vc->getText();
    // UNO objects are the same when their XInterface references are equal; comparing the XText
    // references themselves would not be a dependable test of identity.
    Reference<css::uno::XInterface> a(text, UNO_QUERY), b(doc.body(), UNO_QUERY);
    if (end)
        return text->getEnd();
    if (a == b) {
        Reference<css::container::XEnumerationAccess> ea(text, UNO_QUERY_THROW);
        auto e = ea->createEnumeration();
        if (e->hasMoreElements()) {
            Reference<css::text::XTextTable> t(e->nextElement(), UNO_QUERY);
            if (t.is()) {
                // If the first cell cannot be had as a text, the search falls through to the plain
                // start of the story.
                Reference<css::text::XText> first(t->getCellByName("A1"), UNO_QUERY);
                if (first.is())
                    return first->getStart();
            }
        }
    }
    return text->getStart();
}

void requireTable(const Caret& c)
{
    // Row 0 stands for a caret without a usable row number, so commands that count rows are
    // refused there as they are outside a table.
    if (!c.table.is() || c.row == 0)
        throw Error(QStringLiteral("This command is not available because the selection is not in a table."));
}

}   // namespace

// ---------------------------------------------------------------------------------------------

// A collapsed caret is its own place: no range of its start or end is asked for.
int Selection::Start() const
{
    return guarded([&] {
        auto d = docOf(app_);
        auto vc = d->vc();
        const bool collapsed = vc->isCollapsed();
        // The collapse state already read is handed on, which saves a second request for it.
        auto b = cellBlockOf(*d, collapsed);
        // A block has no text range of its own, so its start is that of its first cell's text and
        // End() gives the end of its last cell's text. For B2:C4 these are the start of B2 and the
        // end of C4.
        if (b.valid())
            return positionOf(*d, cellTextAt(*d, b.table, b.r1, b.c1)->getStart());
        return positionOf(*d, collapsed ? asRange(vc) : vc->getStart());
    });
}

int Selection::End() const
{
    return guarded([&] {
        auto d = docOf(app_);
        auto vc = d->vc();
        const bool collapsed = vc->isCollapsed();
        auto b = cellBlockOf(*d, collapsed);
        if (b.valid())
            return positionOf(*d, cellTextAt(*d, b.table, b.r2, b.c2)->getEnd());
        return positionOf(*d, collapsed ? asRange(vc) : vc->getEnd());
    });
}

void Selection::SetRange(int start, int end)
{
    guarded([&] {
        auto d = docOf(app_);
        auto a = placeAt(*d, start);
        // An end before the start is raised to the start: SetRange(10, 4) leaves a caret at 10.
        // Both places are worked out before the caret moves, so a failure here leaves the
        // selection as it was.
        auto b = placeAt(*d, std::max(start, end));
        auto vc = d->vc();
        d->pending = {};
        d->activeAtStart = false;
        // The caret is first set down at the start and then stretched to the end, which makes the
        // end the active side and fits activeAtStart being false.
        gotoVc(d, vc, a, false);
        if (end > start)
            gotoVc(d, vc, b, true);
    });
}

// A start moved beyond the end takes the end with it. For a selection of 5 to 9, setStart(7) gives
// 7 to 9 and setStart(12) gives a caret at 12.
void Selection::setStart(int position) { SetRange(position, std::max(position, End())); }
// The mirror case: for a selection of 5 to 9, setEnd(3) pulls the start back too and leaves a
// caret at 3.
void Selection::setEnd(int position) { SetRange(std::min(Start(), position), position); }

Range Selection::Range() const
{
    return guarded([&] {
        auto d = docOf(app_);
        auto b = cellBlockOf(*d);
        if (b.valid()) {
            auto r = std::make_shared<RangeData>();
            r->doc = d;
            // A block is handed on by table name and corner cells and not as a text range, since
            // its cells are separate texts.
            r->kind = RangeData::Cells;
            r->table = b.table;
            r->row1 = b.r1;
            r->col1 = b.c1;
            r->row2 = b.r2;
            r->col2 = b.c2;
            // The type is written with its namespace because the name Range alone means this
            // method inside the class.
            return word::Range(r);
        }
        return word::Range(textRange(d, asRange(d->vc())));
    });
}

QString Selection::Text() const { return Range().Text(); }

bool Selection::isCollapsed() const
{
    return guarded([&] {
        auto d = docOf(app_);
        if (!d->vc()->isCollapsed())
            return false;
        // A collapsed view cursor is not proof enough: a block the layer selected may still be
        // there, and such a selection is not a caret.
        return !cellBlockOf(*d, true).valid();
    });
}

void Selection::Collapse(int direction)
{
    guarded([&] {
        auto d = docOf(app_);
        // The block is read before the caret moves, since the move ends the selection it is read
        // from.
        auto b = cellBlockOf(*d);
        auto vc = d->vc();
        d->pending = {};
        if (b.valid()) {
            // A block collapses into one of its corner cells: to the start of the first cell's
            // text or to the end of the last cell's text.
            auto cell = direction == wdCollapseStart ? cellTextAt(*d, b.table, b.r1, b.c1) : cellTextAt(*d, b.table, b.r2, b.c2);
            gotoVc(d, vc, direction == wdCollapseStart ? cell->getStart() : cell->getEnd(), false);
            return;
        }
        if (direction == wdCollapseStart)
            vc->collapseToStart();
        else
            vc->collapseToEnd();
    });
}

Font Selection::Font() const
{
    // The word "class" is needed because the method Font hides the type of the same name here.
    // Rows() and Columns() below do the same.
    class Font f;
    f.app_ = app_;
    return f;
}

QVariant Selection::Information(int type) const
{
    return guarded([&]() -> QVariant {
        auto d = docOf(app_);
        switch (type) {
        case wdWithInTable: {
            Reference<css::text::XTextTable> t;
            // Outside tables the property holds no table, the reference stays null and the answer
            // is false.
            d->vcProps()->getPropertyValue("TextTable") >>= t;
            return t.is();
        }
        case wdNumberOfPagesInDocument: {
            Reference<css::beans::XPropertySet> c(d->controller(), UNO_QUERY_THROW);
            sal_Int32 n = 0;
            c->getPropertyValue("PageCount") >>= n;
            return int(n);
        }
        case wdActiveEndAdjustedPageNumber:
        case wdActiveEndPageNumber: {
            Reference<css::text::XPageCursor> pc(d->vc(), UNO_QUERY_THROW);
            return int(pc->getPage());
        }
        case wdFirstCharacterLineNumber: {
            auto c = caretOf(*d);
            // Inside a table the number joins the table's serial and the row: serial 2 and row 5
            // give 2000005. Two carets thus get the same number only when both table and row
            // agree, as long as rows stay below a million.
            if (c.table.is())
                return d->serialOf(c.tableName) * 1000000 + c.row;
            // Outside tables: the paragraph's number in its story.
            auto text = c.vc->getText();
            Reference<css::text::XTextRangeCompare> cmp(text, UNO_QUERY_THROW);
            Reference<css::container::XEnumerationAccess> ea(text, UNO_QUERY_THROW);
            auto e = ea->createEnumeration();
            int n = 0;
            auto start = c.vc->getStart();
            while (e->hasMoreElements()) {
                Any el = e->nextElement();
                // Tables are counted as well as paragraphs, so after one paragraph and one table
                // the next paragraph has number 3.
                ++n;
                Reference<css::text::XTextTable> t(el, UNO_QUERY);
                if (t.is())
                    continue;
                Reference<css::text::XTextRange> par(el, UNO_QUERY);
                // The comparison gives 1 when the first range ends before the second and 0 when
                // they end together. The first paragraph that does not end before the caret is
                // therefore the one that holds it.
                if (par.is() && cmp->compareRegionEnds(start, par) >= 0)
                    return n;
            }
            return n;
        }
        case wdActiveEndSectionNumber:
            return 1;
        default:
            throw Error(QStringLiteral("Information type %1 is not available.").arg(type));
        }
    });
}

// ---------------------------------------------------------------------------------------------
// Moves

namespace {

// Whether the caret stands in an empty paragraph of a text that a table follows at once (the
// separator a table split leaves): the one character Word extends over there is the paragraph's
// mark, which the office cannot select.
bool isEmptyParagraphBeforeTable(DocState& d, const Reference<css::text::XTextViewCursor>& vc,
                                 const Reference<css::text::XTextCursor>& mc)
{
    Reference<css::text::XParagraphCursor> pc(mc, UNO_QUERY);
    // A paragraph is empty when the cursor is at its start and at its end at once.
    if (!pc.is() || !pc->isStartOfParagraph() || !pc->isEndOfParagraph())
        return false;
    Reference<css::beans::XPropertySet> here(vc, UNO_QUERY_THROW);
    if (Reference<css::text::XTextTable>(here->getPropertyValue("TextTable"), UNO_QUERY).is())
        return false;
    // One step of the view cursor tells what follows; it is put back at once.
    auto back = vc->getText()->createTextCursorByRange(vc->getStart());
    // This step really moves the user's caret, so each path after it must pass the line that puts
    // the caret back before returning.
    const bool moved = vc->goRight(1, false);
    const bool intoTable = moved && Reference<css::text::XTextTable>(here->getPropertyValue("TextTable"), UNO_QUERY).is();
    gotoVc(d, vc, asRange(back), false);
    return intoTable;
}

int moveCharacters(DocState& d, int count, bool right, bool extend)
{
    auto vc = d.vc();
    // Cleared before the tests below, so that a paragraph mark noted by an earlier move does not
    // outlive this one.
    d.pending = {};
    if (count <= 0)
        return 0;
    int left = count;
    if (!extend) {
        // Word collapses a selection to its edge and counts that as the move.
        auto b = cellBlockOf(d);
        // With a block selected, a move right starts at the end of its last cell and a move left
        // at the start of its first. Getting there uses up one of the characters: a move by 3 then
        // goes 2 further.
        if (b.valid()) {
            auto cell = right ? cellTextAt(d, b.table, b.r2, b.c2) : cellTextAt(d, b.table, b.r1, b.c1);
            gotoVc(d, vc, right ? cell->getEnd() : cell->getStart(), false);
            --left;
        } else if (!vc->isCollapsed()) {
            if (right)
                vc->collapseToEnd();
            else
                vc->collapseToStart();
            --left;
        }
        d.activeAtStart = false;
        if (left == 0)
            return count;
        // Model cursors count every character, hidden ones included; they stop at a cell's edge,
        // where the view cursor takes over (it crosses cells and tables).
        auto mc = modelCursor(vc);
        // A model cursor that cannot make the full distance is thrown away. The view cursor has
        // not moved yet, so it starts from the same place with the whole remainder.
        const bool ok = right ? mc->goRight(static_cast<sal_Int16>(left), false) : mc->goLeft(static_cast<sal_Int16>(left), false);
        if (ok) {
            gotoVc(d, vc, asRange(mc), false);
            return count;
        }
        const bool vok = right ? vc->goRight(static_cast<sal_Int16>(left), false) : vc->goLeft(static_cast<sal_Int16>(left), false);
        // When the view cursor fails too, only the collapse is reported: of 3 characters with a
        // selection open, 2 were left, so the result is 1. Without a selection it is 0.
        return vok ? count : count - left;
    }
    if (vc->isCollapsed()) {
        auto mc = modelCursor(vc);
        // Asked just for a single character to the right, since the test itself moves the visible
        // caret and costs several requests.
        if (right && left == 1 && isEmptyParagraphBeforeTable(d, vc, mc)) {
            // The caret stays where it is and only this note records the "selected" mark.
            // selectionProps reads it and then formats the empty paragraph directly instead of
            // keeping the format for typed text.
            d.pending.paragraphMark = true;
            return count;
        }
        const bool ok = right ? mc->goRight(static_cast<sal_Int16>(left), true) : mc->goLeft(static_cast<sal_Int16>(left), true);
        if (ok) {
            // The view cursor is still collapsed at the old place, so extending it to the far end
            // of the model cursor selects just the characters passed.
            gotoVc(d, vc, right ? mc->getEnd() : mc->getStart(), true);
            // After extending to the left the moving end is the start of the selection.
            d.activeAtStart = !right;
            return count;
        }
    }
    // Reached when a selection is already open or the model cursor met the edge of its text. The
    // view cursor keeps its fixed end and moves the other one. The result is the full count or 0.
    const bool vok = right ? vc->goRight(static_cast<sal_Int16>(left), true) : vc->goLeft(static_cast<sal_Int16>(left), true);
    return vok ? count : 0;
}

// The table and cell the caret is in (null table outside tables).
struct CaretCell {
    Reference<css::text::XTextTable> table;
    // Both stay 0 outside tables, which is what callers test for.
    int row = 0, col = 0;
    bool named = false;   // the cell has a plain name ("B3"); split cells have longer ones
};

CaretCell caretCell(DocState& d)
{
    CaretCell c;
    // The view cursor has no multi-property access: two requests.
    auto p = d.vcProps();
    Reference<css::beans::XPropertySet> cell;
    p->getPropertyValue("Cell") >>= cell;
    // The table is asked for only when there is a cell, so a caret outside tables costs one
    // request instead of two.
    if (cell.is())
        p->getPropertyValue("TextTable") >>= c.table;
    if (c.table.is() && cell.is()) {
        OUString n;
        cell->getPropertyValue("CellName") >>= n;
        c.named = parseCellName(qs(n), &c.row, &c.col);
    }
    return c;
}

// Whether the caret still lies in the text of the cell the layer last moved it into (the office
// refuses to compare places of two different texts).
bool caretInside(DocState& d, const DocState::CaretCellMemo& m)
{
    try {
        // The result of the comparison does not matter, only whether it is refused: the comparer
        // belongs to the remembered cell's text and throws for a place in another text.
        m.compare->compareRegionStarts(asRange(d.vc()), Reference<css::text::XTextRange>(m.text.get()));
        return true;
    } catch (const css::uno::Exception&) {
        // The memo is dropped at once, so later calls do not pay for a comparison that is bound to
        // fail.
        d.caretCell.reset();
        return false;
    }
}

int moveCells(DocState& d, int count, bool right)
{
    d.pending = {};
    int moved = 0;
    for (int i = 0; i < count; ++i) {
        CaretCell c;
        // A block the layer selected moves from its last cell; otherwise the caret's cell (the
        // active end of a block selected by hand).
        CellBlock b;
        // Asked only under the flag: without it cellBlockOf would spend requests on a case the
        // branches below already cover.
        if (d.blockSelected)
            b = cellBlockOf(d);
        if (b.valid()) {
            c.table = d.table(b.table);
            // A move to the left starts from the block's first cell instead of its last.
            c.row = right ? b.r2 : b.r1;
            c.col = right ? b.c2 : b.c1;
            c.named = true;
        } else if (d.caretCell && caretInside(d, *d.caretCell)) {
            // The remembered cell spares the property requests of caretCell. This pays off when a
            // row is filled cell by cell with repeated moves.
            c.table = d.caretCell->table;
            c.row = d.caretCell->row;
            c.col = d.caretCell->col;
            c.named = true;
        } else {
            c = caretCell(d);
        }
        if (!c.table.is() || c.row == 0)
            throw Error(QStringLiteral("This command is not available because the selection is not in a table."));
        Reference<css::text::XText> next;
        int row = c.row, col = c.col + 1;   // the cell moved into
        if (right) {
            // The next cell of the row, else the first of the next row (rows may hold different
            // numbers of cells).
            next.set(c.table->getCellByName(ou(cellName(row, col))), UNO_QUERY);
            // From B3 the order tried is C3, then A4, then a new row. A missing C3 shows as a null
            // reference, not as a wrong cell.
            if (!next.is()) {
                row = c.row + 1;
                col = 1;
                next.set(c.table->getCellByName(ou(cellName(row, col))), UNO_QUERY);
            }
            if (!next.is()) {
                // From the last cell Word adds a row formatted like the last one and enters it.
                auto rows = c.table->getRows();
                const int n = rows->getCount();
                // Rows are inserted by an index from 0 and named from 1: with 4 rows, index 4
                // appends and the new row is number 5. The column is still 1 from the step before.
                rows->insertByIndex(n, 1);
                row = n + 1;
                next.set(c.table->getCellByName(ou(cellName(row, col))), UNO_QUERY_THROW);
            }
        } else {
            // Going back uses a table cursor, which finds the last cell of the row above whatever
            // its width, and also reaches split cells that a computed name would miss.
            auto tc = tableCursorAt(c.table, cellName(c.row, c.col));
            // At the first cell there is nothing further back. The loop ends and the steps made so
            // far are reported: from B1 a move by 3 gives 1.
            if (!tc->goLeft(1, false))
                break;
            const OUString name = tc->getRangeName();
            next.set(c.table->getCellByName(name), UNO_QUERY_THROW);
            if (!parseCellName(qs(name), &row, &col))
                row = 0;   // a split cell: not kept
        }
        Reference<css::text::XTextRangeCompare> nextCompare(next, UNO_QUERY);
        selectCellContent(d, next, nextCompare);
        // Kept only with a plain cell name and a working comparer, as the next step needs both to
        // trust the memo.
        if (row > 0 && nextCompare.is())
            d.caretCell = DocState::CaretCellMemo{c.table, row, col, next, nextCompare};
        ++moved;
    }
    d.activeAtStart = false;
    return moved;
}

}   // namespace

int Selection::MoveRight(int unit, int count, int extend)
{
    return guarded([&] {
        auto d = docOf(app_);
        switch (unit) {
        case wdCharacter: return moveCharacters(*d, count, true, extend == wdExtend);
        case wdCell: return moveCells(*d, count, true);
        case wdWord: {
            d->pending = {};
            auto vc = d->vc();
            auto mc = modelCursor(vc);
            // A plain move right goes on from the end of a selection. An extending one keeps the
            // range, so that its start stays fixed while the words are added.
            if (extend != wdExtend)
                mc->collapseToEnd();
            Reference<css::text::XWordCursor> wc(mc, UNO_QUERY_THROW);
            int n = 0;
            for (; n < count; ++n)
                if (!wc->gotoNextWord(extend == wdExtend))
                    break;
            // Only the far end is passed on; the view cursor supplies the fixed end itself.
            if (extend == wdExtend)
                gotoVc(d, vc, mc->getEnd(), true);
            else
                gotoVc(d, vc, asRange(mc), false);
            return n;
        }
        default: throw Error(QStringLiteral("Bad parameter: unit %1.").arg(unit));
        }
    });
}

int Selection::MoveLeft(int unit, int count, int extend)
{
    return guarded([&] {
        auto d = docOf(app_);
        switch (unit) {
        case wdCharacter: return moveCharacters(*d, count, false, extend == wdExtend);
        case wdCell: return moveCells(*d, count, false);
        case wdWord: {
            d->pending = {};
            auto vc = d->vc();
            auto mc = modelCursor(vc);
            // Both kinds of move go back from the start of the selection. The cursor stays
            // collapsed because only the place it reaches matters; gotoVc does the extending.
            mc->collapseToStart();
            Reference<css::text::XWordCursor> wc(mc, UNO_QUERY_THROW);
            int n = 0;
            for (; n < count; ++n)
                if (!wc->gotoPreviousWord(false))
                    break;
            gotoVc(d, vc, asRange(mc), extend == wdExtend);
            return n;
        }
        default: throw Error(QStringLiteral("Bad parameter: unit %1.").arg(unit));
        }
    });
}

static int moveVertically(const std::shared_ptr<AppState>& app, int unit, int count, int extend, bool down)
{
    auto d = docOf(app);
    d->pending = {};
    auto vc = d->vc();
    // The note on the line below a table serves a single vertical move. It is copied before it is
    // cleared, because the move up below must still see it.
    const auto below = d->lineBelow;
    d->lineBelow.reset();
    switch (unit) {
    case wdLine: {
        if (down && extend == wdExtend && count > 0) {
            // Whole rows down to the table's last row: the selection takes in the line below the
            // table as well (the office would keep it inside the table).
            auto b = cellBlockOf(*d);
            if (b.valid()) {
                auto t = d->table(b.table);
                const int rows = t->getRows()->getCount();
                // All three conditions are needed for whole rows that reach the table's end. In a
                // table of 5 rows and 3 columns, A4:C5 qualifies; A3:C4 and B4:C5 do not.
                if (b.r2 == rows && b.c1 == 1 && b.c2 >= columnCount(t, rows)) {
                    // The selection in the office stays as it is and only the block's corners are
                    // noted. Delete compares them with the block it finds and then removes the
                    // line below as well.
                    d->lineBelow = DocState::LineBelow{b.table, b.r1, b.r2, b.c1, b.c2};
                    return 1;
                }
            }
        }
        if (below && !down && extend == wdExtend && count > 0) {
            // Back up from the line below the table: the rows alone stay selected.
            return 1;
        }
        Reference<css::view::XViewCursor> v(vc, UNO_QUERY_THROW);
        int n = 0;
        // Single steps let the loop stop at the first refused line, so the result is the number of
        // lines really passed.
        for (; n < count; ++n)
            if (!(down ? v->goDown(1, extend == wdExtend) : v->goUp(1, extend == wdExtend)))
                break;
        return n;
    }
    case wdParagraph: {
        if (extend == wdExtend) {
            auto mc = modelCursor(vc);
            Reference<css::text::XParagraphCursor> pc(mc, UNO_QUERY_THROW);
            int n = 0;
            for (; n < count; ++n)
                if (!(down ? pc->gotoNextParagraph(true) : pc->gotoPreviousParagraph(true)))
                    break;
            // The model cursor has gone the whole way first, so the visible selection is stretched
            // once and not per paragraph.
            gotoVc(d, vc, down ? mc->getEnd() : mc->getStart(), true);
            return n;
        }
        // The office's own paragraph command enters tables as Word does (a model paragraph
        // cursor jumps over them).
        for (int i = 0; i < count; ++i)
            d->dispatch(down ? ".uno:GoToNextPara" : ".uno:GoToPrevPara");
        return count;
    }
    case wdRow: {
        auto c = caretOf(*d);
        requireTable(c);
        const int rows = c.table->getRows()->getCount();
        const int target = down ? c.row + count : c.row - count;
        // A target above the first row moves nothing at all, not even as far as row 1.
        if (target < 1)
            return 0;
        // Beyond the last row the caret leaves the table by one step from the end of its last
        // cell. From row 3 of 4 with a count of 5 the result is 2: one row and the step out.
        if (target > rows) {
            auto last = cellTextAt(*d, c.tableName, rows, columnCount(c.table, rows));
            gotoVc(d, vc, last->getEnd(), false);
            vc->goRight(1, extend == wdExtend);
            return rows - c.row + 1;
        }
        // Rows may differ in width, so the column is cut to the target row's last cell: from
        // column 5 into a row of 3 cells the caret lands in column 3.
        auto cell = cellTextAt(*d, c.tableName, target, std::min(c.col, columnCount(c.table, target)));
        gotoVc(d, vc, cell->getStart(), extend == wdExtend);
        return count;
    }
    default:
        throw Error(QStringLiteral("Bad parameter: unit %1.").arg(unit));
    }
}

int Selection::MoveUp(int unit, int count, int extend)
{
    return guarded([&] { return moveVertically(app_, unit, count, extend, false); });
}

int Selection::MoveDown(int unit, int count, int extend)
{
    return guarded([&] { return moveVertically(app_, unit, count, extend, true); });
}

int Selection::Move(int unit, int count)
{
    // A negative count turns the direction round: Move(wdRow, -2) is MoveUp(wdRow, 2). Rows,
    // paragraphs and lines go vertically; the other units go through MoveRight and MoveLeft, which
    // refuse those they do not know.
    if (unit == wdRow)
        return count >= 0 ? MoveDown(wdRow, count) : MoveUp(wdRow, -count);
    if (unit == wdParagraph || unit == wdLine)
        return count >= 0 ? MoveDown(unit, count) : MoveUp(unit, -count);
    return count >= 0 ? MoveRight(unit, count) : MoveLeft(unit, -count);
}

static int homeOrEnd(const std::shared_ptr<AppState>& app, int unit, int extend, bool end)
{
    auto d = docOf(app);
    d->pending = {};
    auto vc = d->vc();
    const bool ext = extend == wdExtend;
    switch (unit) {
    case wdLine: {
        Reference<css::view::XLineCursor> lc(vc, UNO_QUERY_THROW);
        if (end)
            lc->gotoEndOfLine(ext);
        else
            lc->gotoStartOfLine(ext);
        return 1;
    }
    case wdStory: {
        auto c = caretOf(*d);
        // From inside a table this goes to the edge of the text around the table, not to the edge
        // of the cell.
        gotoVc(d, vc, storyEdge(*d, c, end), ext);
        return 1;
    }
    case wdRow: {
        auto c = caretOf(*d);
        auto b = cellBlockOf(*d);
        // With a block of rows selected, Home works from its first row and End from its last,
        // whichever row the caret is reported in.
        if (b.valid())
            c.row = end ? b.r2 : b.r1;
        requireTable(c);
        auto cell = end ? cellTextAt(*d, c.tableName, c.row, columnCount(c.table, c.row)) : cellTextAt(*d, c.tableName, c.row, 1);
        gotoVc(d, vc, end ? cell->getEnd() : cell->getStart(), ext);
        return 1;
    }
    case wdColumn: {
        auto c = caretOf(*d);
        auto b = cellBlockOf(*d);
        // Both Home and End use the block's first column.
        if (b.valid())
            c.col = b.c1;
        requireTable(c);
        const int rows = c.table->getRows()->getCount();
        const int row = end ? rows : 1;
        // The first or last row can be narrower than the caret's, so the column is limited to the
        // cells that row has.
        auto cell = cellTextAt(*d, c.tableName, row, std::min(c.col, columnCount(c.table, row)));
        gotoVc(d, vc, end ? cell->getEnd() : cell->getStart(), ext);
        return 1;
    }
    case wdParagraph: {
        // The paragraph's edge is found with a model cursor that does not select. Whether the way
        // there becomes a selection is decided only in the gotoVc call.
        auto mc = modelCursor(vc);
        Reference<css::text::XParagraphCursor> pc(mc, UNO_QUERY_THROW);
        if (end)
            pc->gotoEndOfParagraph(false);
        else
            pc->gotoStartOfParagraph(false);
        gotoVc(d, vc, asRange(mc), ext);
        return 1;
    }
    case wdCell: {
        auto c = caretOf(*d);
        requireTable(c);
        auto cell = cellTextAt(*d, c.tableName, c.row, c.col);
        gotoVc(d, vc, end ? cell->getEnd() : cell->getStart(), ext);
        return 1;
    }
    default:
        throw Error(QStringLiteral("Bad parameter: unit %1.").arg(unit));
    }
}

int Selection::HomeKey(int unit, int extend) { return guarded([&] { return homeOrEnd(app_, unit, extend, false); }); }
int Selection::EndKey(int unit, int extend) { return guarded([&] { return homeOrEnd(app_, unit, extend, true); }); }
int Selection::StartOf(int unit, int extend) { return HomeKey(unit, extend); }
int Selection::EndOf(int unit, int extend) { return EndKey(unit, extend); }

namespace {

// The caret goes before the reference mark of a footnote of the main text (its tables included):
// the first or last one, or the count-th after or before the selection's start.
void goToFootnote(DocState& d, int which, int count)
{
    Reference<css::text::XFootnotesSupplier> fs(d.model, UNO_QUERY_THROW);
    Reference<css::container::XIndexAccess> notes(fs->getFootnotes(), UNO_QUERY_THROW);
    // This comparer knows the main text only; that is what makes the filter in the loop below
    // work.
    Reference<css::text::XTextRangeCompare> cmp(d.body(), UNO_QUERY_THROW);
    // Reference marks in document order.
    std::vector<Reference<css::text::XTextRange>> marks;
    for (sal_Int32 i = 0; i < notes->getCount(); ++i) {
        Reference<css::text::XTextContent> note(notes->getByIndex(i), UNO_QUERY);
        if (!note.is())
            continue;
        auto mark = note->getAnchor()->getStart();
        // The comparison is made just to see whether it is refused. Marks that belong to another
        // text, such as a header or a frame, throw and are left out, so the later comparisons are
        // all within reach of the comparer.
        try {
            cmp->compareRegionStarts(mark, d.body()->getStart());
        } catch (const css::lang::IllegalArgumentException&) {
            continue;   // not in the main text
        }
        // A result above 0 means the first range begins earlier. The new mark goes in front of the
        // first one it precedes: with marks at 10 and 40, one at 25 is put before 40.
        auto at = std::find_if(marks.begin(), marks.end(),
                               [&](const auto& m) { return cmp->compareRegionStarts(mark, m) > 0; });
        marks.insert(at, mark);
    }
    if (marks.empty())
        return;
    auto vc = d.vc();
    auto here = vc->getStart();
    // Counts of 0 and below are taken as 1.
    const int n = std::max(count, 1);
    Reference<css::text::XTextRange> target;
    switch (which) {
    // A count beyond the last footnote stops at the last: 5 with three marks gives index 2.
    case wdGoToFirst: target = marks[std::min<size_t>(n, marks.size()) - 1]; break;
    case wdGoToLast: target = marks.back(); break;
    case wdGoToNext: {
        int seen = 0;
        // A mark exactly at the caret is not counted, so repeated calls go on to the next footnote
        // instead of staying at the one just reached.
        for (const auto& m : marks)
            if (cmp->compareRegionStarts(here, m) > 0 && ++seen == n) {
                target = m;
                break;
            }
        break;
    }
    case wdGoToPrevious: {
        // Walks from the end of the text, so the first mark found before the caret is the nearest
        // one.
        int seen = 0;
        for (auto it = marks.rbegin(); it != marks.rend(); ++it)
            if (cmp->compareRegionStarts(*it, here) > 0 && ++seen == n) {
                target = *it;
                break;
            }
        break;
    }
    default:
        throw Error(QStringLiteral("Bad parameter: which %1.").arg(which));
    }
    // With fewer than n footnotes in that direction there is no target, and the caret and its
    // pending format stay untouched.
    if (target.is()) {
        d.pending = {};
        gotoVc(d, vc, target, false);
    }
}

}   // namespace

Range Selection::GoTo(int what, int which, int count, const QString& name)
{
    return guarded([&] {
        auto d = docOf(app_);
        if (what == wdGoToBookmark) {
            Document doc;
            doc.doc_ = d;
            doc.Bookmarks().Item(name).Select();
            // The result is the selection as it stands after the move, read by the Range method.
            return Range();
        }
        if (what == wdGoToFootnote) {
            goToFootnote(*d, which, count);
            return Range();
        }
        if (what != wdGoToTable)
            throw Error(QStringLiteral("This GoTo item is not available."));
        const QStringList tables = d->bodyTables();
        if (tables.isEmpty())
            return Range();
        auto vc = d->vc();
        Reference<css::text::XTextRangeCompare> cmp(d->body(), UNO_QUERY_THROW);
        auto here = vc->getStart();
        int target = -1;
        switch (which) {
        case wdGoToFirst: target = std::min<int>(std::max(count, 1), tables.size()) - 1; break;
        case wdGoToLast: target = tables.size() - 1; break;
        case wdGoToNext: {
            int seen = 0;
            for (int i = 0; i < tables.size(); ++i) {
                auto a1 = cellTextAt(*d, tables[i], 1, 1)->getStart();
                // The caret must lie before the table's first cell, so the table it stands in is
                // not counted: from inside the second table the next one is the third.
                if (cmp->compareRegionStarts(here, a1) > 0 && ++seen == std::max(count, 1)) {
                    target = i;
                    break;
                }
            }
            break;
        }
        case wdGoToPrevious: {
            int seen = 0;
            for (int i = tables.size() - 1; i >= 0; --i) {
                auto t = d->table(tables[i]);
                const int rows = t->getRows()->getCount();
                auto end = cellTextAt(*d, tables[i], rows, columnCount(t, rows))->getEnd();
                // Here the whole table must lie before the caret, up to the end of its last cell.
                // The table the caret is in is therefore passed over as well.
                if (cmp->compareRegionStarts(end, here) > 0 && ++seen == std::max(count, 1)) {
                    target = i;
                    break;
                }
            }
            break;
        }
        default:
            throw Error(QStringLiteral("Bad parameter: which %1.").arg(which));
        }
        // A target of -1 means there are not that many tables in the direction asked for; the
        // caret then stays and the unchanged selection is returned.
        if (target >= 0) {
            d->pending = {};
            gotoVc(d, vc, cellTextAt(*d, tables[target], 1, 1)->getStart(), false);
        }
        return Range();
    });
}

// ---------------------------------------------------------------------------------------------
// Typing

namespace {

// Collects the bookmarks that end at the given place and the collapsed ones that stand there. It
// must run before the text is inserted, while they still end at that place.
std::vector<Reference<css::text::XTextContent>> marksEndingAt(const Reference<css::text::XText>& t,
                                                              const Reference<css::text::XTextRange>& at)
{
    std::vector<Reference<css::text::XTextContent>> out;
    auto pc = t->createTextCursorByRange(at);
    Reference<css::text::XParagraphCursor> para(pc, UNO_QUERY_THROW);
    // The cursor is spread over the paragraph holding the place, so the enumeration below does not
    // walk the whole text.
    para->gotoStartOfParagraph(false);
    para->gotoEndOfParagraph(true);
    Reference<css::text::XTextRangeCompare> cmp(t, UNO_QUERY_THROW);
    Reference<css::container::XEnumerationAccess> ea(pc, UNO_QUERY_THROW);
    auto paragraphs = ea->createEnumeration();
    while (paragraphs->hasMoreElements()) {
        Reference<css::container::XEnumerationAccess> pa(paragraphs->nextElement(), UNO_QUERY);
        if (!pa.is())
            continue;
        auto portions = pa->createEnumeration();
        while (portions->hasMoreElements()) {
            Reference<css::beans::XPropertySet> portion(portions->nextElement(), UNO_QUERY);
            if (!portion.is())
                continue;
            OUString type;
            portion->getPropertyValue("TextPortionType") >>= type;
            if (type != "Bookmark")
                continue;
            bool collapsed = false, isStart = false;
            portion->getPropertyValue("IsCollapsed") >>= collapsed;
            portion->getPropertyValue("IsStart") >>= isStart;
            // A bookmark over some text shows up as two portions. Its start portion is passed
            // over, so a mark that merely begins at the caret is not collected.
            if (isStart && !collapsed)
                continue;
            Reference<css::text::XTextRange> where(portion, UNO_QUERY);
            if (!where.is() || cmp->compareRegionStarts(where, at) != 0)
                continue;
            Reference<css::text::XTextContent> mark(portion->getPropertyValue("Bookmark"), UNO_QUERY);
            if (mark.is())
                out.push_back(mark);
        }
    }
    return out;
}

void restoreMarks(DocState& d, const Reference<css::text::XText>& t,
                  const std::vector<Reference<css::text::XTextContent>>& marks, const Reference<css::text::XTextRange>& end)
{
    Reference<css::lang::XMultiServiceFactory> f(d.model, UNO_QUERY_THROW);
    for (const auto& mark : marks) {
        // The name and the start are read before the mark is removed, since the new mark is built
        // from them.
        const OUString name = Reference<css::container::XNamed>(mark, UNO_QUERY_THROW)->getName();
        auto range = t->createTextCursorByRange(mark->getAnchor()->getStart());
        const bool collapsed = t->createTextCursorByRange(mark->getAnchor())->isCollapsed();
        // The old mark must go first: bookmark names are unique in a document, and the new one is
        // to take the same name.
        t->removeTextContent(mark);
        // A mark without extent is set at the given place. One with extent runs from its old start
        // to that place, which takes back the stretch into the new paragraph.
        if (collapsed)
            range = t->createTextCursorByRange(end);
        else
            range->gotoRange(end, true);
        Reference<css::text::XTextContent> again(f->createInstance("com.sun.star.text.Bookmark"), UNO_QUERY_THROW);
        Reference<css::container::XNamed>(again, UNO_QUERY_THROW)->setName(name);
        // The last argument makes the bookmark span the range; for a collapsed range it is
        // inserted as a point.
        t->insertTextContent(asRange(range), again, !range->isCollapsed());
    }
}

}   // namespace

static void typeInto(DocState& d, const QString& text, bool selectTyped)
{
    auto vc = d.vc();
    const bool collapsed = vc->isCollapsed();
    if (!collapsed || d.blockSelected) {
        auto b = cellBlockOf(d, collapsed);
        // With a block selected, the text goes in at the start of its first cell and the contents
        // of the cells are kept.
        if (b.valid())
            gotoVc(d, vc, cellTextAt(d, b.table, b.r1, b.c1)->getStart(), false);
    }
    auto t = vc->getText();
    auto mc = t->createTextCursorByRange(asRange(vc));
    PendingFormat pending = d.pending;
    // Pending formats hold only for the place they were set at. If the caret has moved since, or
    // text is selected, they are dropped and the typed text takes the format around it.
    if (!pending.empty() && !(collapsed && pending.at.is() && samePlaceIn(t, pending.at, asRange(mc))))
        pending = {};
    const QString s = officeText(text);
    // The office moves a bookmark that ends at a paragraph split into the new paragraph; Word
    // leaves it where it was: note such marks and put them back after typing.
    std::vector<Reference<css::text::XTextContent>> marks;
    // Asked only when a paragraph is split at a caret, because walking the portions costs many
    // requests.
    if (collapsed && s.contains(QLatin1Char('\r')))
        marks = marksEndingAt(t, asRange(mc));
    // A paragraph typed or joined moves the paragraphs positions are counted from.
    if (!collapsed || s.contains(QLatin1Char('\r')))
        d.forgetTableOrder();
    // The last argument lets the new text replace what the range held, so typing over a selection
    // needs no separate delete.
    t->insertString(asRange(mc), ou(s), true);
    if (!marks.empty()) {
        auto first = t->createTextCursorByRange(asRange(mc));
        first->collapseToEnd();
        // Stepping back by the length of the text leads to where typing began, and that is where
        // the noted marks ended. A paragraph break counts as one character, so "ab\r" is 3 steps.
        first->goLeft(static_cast<sal_Int16>(s.size()), false);
        restoreMarks(d, t, marks, asRange(first));
    }
    mc->collapseToEnd();
    // The pending format serves one typing. The local copy is still needed below.
    d.pending = {};
    d.activeAtStart = false;
    if (selectTyped || (!pending.empty() && !s.isEmpty())) {
        auto typed = t->createTextCursorByRange(asRange(mc));
        if (!s.isEmpty())
            typed->goLeft(static_cast<sal_Int16>(s.size()), true);
        // The format is set on the typed characters as a range, since setting it at a collapsed
        // caret would change the word around it.
        if (!pending.empty() && !s.isEmpty())
            applyFormat(Reference<css::beans::XPropertySet>(typed, UNO_QUERY_THROW), pending);
        if (selectTyped) {
            gotoVc(d, vc, typed->getStart(), false);
            gotoVc(d, vc, typed->getEnd(), true);
            return;
        }
    }
    // After text that is not hidden the caret can always stand: no need to check where it landed.
    const bool visible = !pending.hidden.value_or(false);
    gotoVc(d, vc, asRange(mc), false, visible);
}

void Selection::TypeText(const QString& text)
{
    // Leaves the caret after the new text, while setText below leaves the new text selected.
    guarded([&] { typeInto(*docOf(app_), text, false); });
}

void Selection::setText(const QString& text)
{
    guarded([&] { typeInto(*docOf(app_), text, true); });
}

void Selection::TypeParagraph() { TypeText(QStringLiteral("\r")); }

namespace {

// Deletes whole rows of a table that end at its last row (the table itself when they are all of
// it) and the paragraph below the table, as Word deletes a selection of them; the caret then stands
// where the rows were.
void deleteRowsAndLineBelow(DocState& d, const CellBlock& b)
{
    auto t = d.table(b.table);
    auto body = d.body();
    // The elements of the main text around the table: the one before it and the two after it.
    Reference<css::container::XEnumerationAccess> ea(body, UNO_QUERY_THROW);
    auto e = ea->createEnumeration();
    Reference<css::uno::XInterface> self(t, UNO_QUERY);
    Any before, after, next;
    bool found = false;
    while (e->hasMoreElements()) {
        Any el = e->nextElement();
        // Up to the table each element overwrites the last, so at the end this holds the one
        // directly before it, or nothing when the table comes first.
        if (!found) {
            if (Reference<css::uno::XInterface>(el, UNO_QUERY) == self)
                found = true;
            else
                before = el;
            continue;
        }
        if (!after.hasValue())
            after = el;
        else {
            next = el;
            break;
        }
    }
    if (!found)
        throw Error(QStringLiteral("The table is not in the main text."));
    Reference<css::text::XTextRange> line(after, UNO_QUERY);        // a paragraph
    // A query on an empty or unfitting element gives a null reference. The tests below rely on
    // this to tell paragraph, table and nothing apart.
    Reference<css::text::XTextRange> prevPara(before, UNO_QUERY);
    Reference<css::text::XTextTable> prevTable(before, UNO_QUERY);
    Reference<css::text::XTextRange> nextPara(next, UNO_QUERY);
    Reference<css::text::XTextTable> nextTable(next, UNO_QUERY);

    const int rows = t->getRows()->getCount();
    // Only when the block covers rows 1 to the last is the table removed as a whole; removing some
    // rows leaves the table with the others.
    const bool whole = b.r1 == 1 && b.r2 == rows;
    if (whole)
        body->removeTextContent(Reference<css::text::XTextContent>(t, UNO_QUERY_THROW));
    else
        t->getRows()->removeByIndex(b.r1 - 1, b.r2 - b.r1 + 1);
    d.forgetTableOrder();

    auto vc = d.vc();
    if (line.is()) {
        Reference<css::text::XTextCursor> c;
        if (whole && prevPara.is() && !prevTable.is()) {
            // Joined to the paragraph before the table, which keeps its own format.
            c = body->createTextCursorByRange(prevPara->getEnd());
            // From the end of the paragraph before to the end of the line below, so the break
            // between them goes too: "Intro", table, "Line" becomes "Intro", with the caret at its
            // end.
            c->gotoRange(line->getEnd(), true);
        } else if (nextPara.is() && !nextTable.is()) {
            c = body->createTextCursorByRange(line->getStart());
            // Reaching to the start of the next paragraph takes the line's own break along, so no
            // empty paragraph stays behind.
            c->gotoRange(nextPara->getStart(), true);
        } else if (!nextTable.is()) {
            // The last paragraph of the text keeps its mark, as Word's does.
            c = body->createTextCursorByRange(line->getStart());
            c->gotoRange(line->getEnd(), true);
        }
        // No cursor was made when another table follows directly. The line is then kept with its
        // text, and the caret just goes to its start.
        if (c.is()) {
            c->setString(OUString());
            gotoVc(d, vc, c->getStart(), false);
            return;
        }
        gotoVc(d, vc, line->getStart(), false);
        return;
    }
    // With no paragraph after the table, the caret goes to the first cell of the last row that is
    // left.
    if (!whole) {
        auto last = t->getRows()->getCount();
        Reference<css::text::XText> cell(t->getCellByName(ou(cellName(last, 1))), UNO_QUERY);
        if (cell.is())
            gotoVc(d, vc, cell->getStart(), false);
    }
}

}   // namespace

void Selection::Delete(int unit, int count)
{
    guarded([&] {
        auto d = docOf(app_);
        d->pending = {};
        auto b = cellBlockOf(*d);
        // The note counts only while the very block it was made for is still selected. With
        // another selection, the line below a table must not be deleted.
        if (b.valid() && d->lineBelow && d->lineBelow->table == b.table && d->lineBelow->r1 == b.r1
            && d->lineBelow->r2 == b.r2 && d->lineBelow->c1 == b.c1 && d->lineBelow->c2 == b.c2) {
            d->lineBelow.reset();
            deleteRowsAndLineBelow(*d, b);
            return;
        }
        if (b.valid()) {
            // A block of cells: their contents go, the cells stay.
            auto t = d->table(b.table);
            for (int r = b.r1; r <= b.r2; ++r)
                for (int c = b.c1; c <= b.c2; ++c)
                    if (Reference<css::text::XText> cell(t->getCellByName(ou(cellName(r, c))), UNO_QUERY); cell.is())
                        cell->setString(OUString());
            return;
        }
        auto vc = d->vc();
        auto mc = modelCursor(vc);
        d->forgetTableOrder();
        // Unit and count matter only at a caret. With text selected, the selection goes, whatever
        // they say.
        if (mc->isCollapsed()) {
            if (unit != wdCharacter)
                throw Error(QStringLiteral("Bad parameter: unit %1.").arg(unit));
            if (count > 0)
                mc->goRight(static_cast<sal_Int16>(count), true);
            else
                mc->goLeft(static_cast<sal_Int16>(-count), true);
        }
        mc->setString(OUString());
        gotoVc(d, vc, asRange(mc), false);
    });
}

// ---------------------------------------------------------------------------------------------
// Tables

Tables Selection::Tables() const { return Range().Tables(); }

Rows Selection::Rows() const
{
    return guarded([&] {
        auto d = docOf(app_);
        class Rows r;
        r.doc_ = d;
        auto b = cellBlockOf(*d);
        if (b.valid()) {
            r.table_ = b.table;
            // First and last row count from 1 and both belong to the result. Without a block they
            // are the same, the caret's row.
            r.first_ = b.r1;
            r.last_ = b.r2;
            return r;
        }
        auto c = caretOf(*d);
        requireTable(c);
        r.table_ = c.tableName;
        r.first_ = r.last_ = c.row;
        return r;
    });
}

Columns Selection::Columns() const
{
    return guarded([&] {
        auto d = docOf(app_);
        class Columns r;
        r.doc_ = d;
        auto b = cellBlockOf(*d);
        if (b.valid()) {
            r.table_ = b.table;
            r.first_ = b.c1;
            r.last_ = b.c2;
            return r;
        }
        auto c = caretOf(*d);
        requireTable(c);
        r.table_ = c.tableName;
        r.first_ = r.last_ = c.col;
        return r;
    });
}

Cells Selection::Cells() const { return Range().Cells(); }

static void insertRows(const std::shared_ptr<AppState>& app, int count, bool below)
{
    auto d = docOf(app);
    d->pending = {};
    if (count < 1)
        return;
    auto c = caretOf(*d);
    auto b = cellBlockOf(*d);
    if (b.valid())
        c.row = below ? b.r2 : b.r1;
    requireTable(c);
    // For 2 rows at row 3: inserted above, the index is 2 and the new rows are 3 and 4; inserted
    // below, the index is 3 and they are 4 and 5.
    const int at = below ? c.row : c.row - 1;   // 0-based index of the first new row
    c.table->getRows()->insertByIndex(at, count);
    // Word selects the new rows: a move left then lands in the first new cell.
    auto first = cellTextAt(*d, c.tableName, at + 1, 1);
    auto last = cellTextAt(*d, c.tableName, at + count, columnCount(c.table, at + count));
    auto tc = tableCursorAt(c.table, cellName(at + 1, 1));
    tc->gotoCellByName(ou(cellName(at + count, columnCount(c.table, at + count))), true);
    auto ss = d->selectionSupplier();
    // The noted line belonged to the selection replaced here.
    d->lineBelow.reset();
    ss->select(Any(tc));
    // Set by hand because cellBlockOf asks the office only under this flag when the view cursor
    // looks collapsed.
    d->blockSelected = true;
    Q_UNUSED(first);
    Q_UNUSED(last);
}

void Selection::InsertRows(int count) { guarded([&] { insertRows(app_, count, false); }); }
void Selection::InsertRowsBelow(int count) { guarded([&] { insertRows(app_, count, true); }); }

void Selection::SplitTable()
{
    guarded([&] {
        auto d = docOf(app_);
        auto c = caretOf(*d);
        requireTable(c);
        if (c.row == 1)
            throw Error(QStringLiteral("The table cannot be split at its first row."));
        // Counted before the command is sent, as the change of this number is the first sign that
        // the split has happened.
        const auto before = d->tablesAccess()->getElementNames().getLength();
        d->dispatch(".uno:SplitTable", {office::prop("Type", sal_Int16(0))});
        // The caret ends on the first row of the lower table; until it is there the text may
        // still be read as before the split. A busy office may take its time: whatever follows
        // (the table of the caret, the order of the tables) is read only once the split is done,
        // never from the text as it was.
        const auto splitDone = [&] {
            if (d->tablesAccess()->getElementNames().getLength() == before)
                return false;
            const auto now = caretOf(*d);
            // The caret was not in row 1 before, since that is refused above, so finding it there
            // shows the new state and not the old one.
            return now.table.is() && now.row == 1;
        };
        QElapsedTimer clock;
        clock.start();
        while (!splitDone()) {
            // The wait is limited to 120000 milliseconds, two minutes, after which the call fails
            // instead of hanging on.
            if (clock.elapsed() > 120000)
                throw Error(QStringLiteral("Word could not split the table."));
            QThread::msleep(10);
        }
        // Done last, so that an order of the tables read during the wait is not kept.
        d->forgetTableOrder();
    });
}

void Selection::SelectRow()
{
    guarded([&] {
        auto d = docOf(app_);
        auto c = caretOf(*d);
        auto b = cellBlockOf(*d);
        requireTable(c);
        // A selected block is widened to whole rows: B2:B3 in a table of 4 columns becomes A2:D3.
        const int r1 = b.valid() ? b.r1 : c.row, r2 = b.valid() ? b.r2 : c.row;
        auto tc = tableCursorAt(c.table, cellName(r1, 1));
        tc->gotoCellByName(ou(cellName(r2, columnCount(c.table, r2))), true);
        auto ss = d->selectionSupplier();
        d->lineBelow.reset();
        ss->select(Any(tc));
        d->blockSelected = true;
    });
}

void Selection::SelectColumn()
{
    guarded([&] {
        auto d = docOf(app_);
        auto c = caretOf(*d);
        auto b = cellBlockOf(*d);
        requireTable(c);
        // A selected block keeps its columns and grows to the table's full height: B2:C2 in a
        // table of 5 rows becomes B1:C5.
        const int c1 = b.valid() ? b.c1 : c.col, c2 = b.valid() ? b.c2 : c.col;
        auto tc = tableCursorAt(c.table, cellName(1, c1));
        tc->gotoCellByName(ou(cellName(c.table->getRows()->getCount(), c2)), true);
        auto ss = d->selectionSupplier();
        d->lineBelow.reset();
        ss->select(Any(tc));
        d->blockSelected = true;
    });
}

void Selection::SelectCell()
{
    guarded([&] {
        auto d = docOf(app_);
        auto c = caretOf(*d);
        requireTable(c);
        // Selects the text within the cell and not the cell as a block, so what follows acts on
        // the content.
        selectCellContent(*d, cellTextAt(*d, c.tableName, c.row, c.col));
    });
}

void Selection::Copy() { Range().Copy(); }
void Selection::Cut() { Range().Cut(); }
void Selection::Paste() { Range().Paste(); }

}   // namespace word
