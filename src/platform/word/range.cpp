// Ranges of the word layer: spans of a story, their text, order and positions (integers counted
// as the header says), and the user's caret moved onto them.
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

// A lone "\n" in the input passes unchanged and so ends up the same as a converted "\v". For
// example "a\r\nb\vc" becomes "a\rb\nc".
QString officeText(const QString& wordTextIn)
{
    // Word's paragraph mark is "\r"; "\r\n" typed by the program is one paragraph break; "\v" is
    // a line break.
    QString s = wordTextIn;
    // This has to come before the "\v" step. In the other order "\r\v" would first become "\r\n"
    // and then be folded into one paragraph break, losing the line break.
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\r"));
    s.replace(QLatin1Char('\v'), QLatin1Char('\n'));
    return s;
}

// The new cursor is made by the text that holds r, so this works for a place in a cell or a header
// as well as in the body. It is a cursor of its own: moving it later leaves r where it was.
std::shared_ptr<RangeData> textRange(const std::shared_ptr<DocState>& doc, const Reference<css::text::XTextRange>& r)
{
    auto d = std::make_shared<RangeData>();
    d->doc = doc;
    d->kind = RangeData::Text;
    d->cursor = r->getText()->createTextCursorByRange(r);
    return d;
}

// Rows and columns count from 1. A name the table does not have, such as a column beyond a short
// row, raises an error, so callers can use the result without testing it.
Reference<css::text::XText> cellText(const DocState& doc, const QString& table, int row, int col)
{
    auto t = doc.table(table);
    Reference<css::text::XText> c(t->getCellByName(ou(cellName(row, col))), UNO_QUERY);
    if (!c.is())
        throw Error(noSuchMember());
    return c;
}

// A span of cells has no cursor to ask: its first cell is looked up by table name on each call, so
// the answer follows the table as it is now.
Reference<css::text::XTextRange> RangeData::startRange() const
{
    if (kind == Text || kind == Cell)
        return cursor->getStart();
    return cellText(*doc, table, row1, col1)->getStart();
}

Reference<css::text::XTextRange> RangeData::endRange() const
{
    if (kind == Text || kind == Cell)
        return cursor->getEnd();
    auto t = doc->table(table);
    // Zero in row2 or col2 means "to the last one". The column count is asked for row r itself,
    // since rows may differ in length: with three rows, the last having two cells, both zeros lead
    // to row 3, column 2.
    const int r = row2 > 0 ? row2 : t->getRows()->getCount();
    const int c = col2 > 0 ? col2 : columnCount(t, r);
    return cellText(*doc, table, r, c)->getEnd();
}

// Each cell is a text of its own, so a span of cells belongs to no single text. compareIn reads
// the empty reference as the sign to compare through the body instead.
Reference<css::text::XText> RangeData::ownText() const
{
    if (kind == Text || kind == Cell)
        return cursor->getText();
    return {};
}

// ---------------------------------------------------------------------------------------------
// Positions

namespace {

// The offset is the length of the string between the body's start and the place. Pass collapsed as
// true when the place is known to be empty, which saves one request. A place outside the body
// makes the office throw; positionOf and tableStart both catch that.
int bodyOffset(const DocState& d, const Reference<css::text::XTextRange>& place, bool collapsed = false)
{
    auto c = d.body()->createTextCursorByRange(place);
    if (!collapsed)
        c->collapseToStart();
    c->gotoStart(true);
    return c->getString().getLength();
}

// Lengths of a table's cells, row by row (each counts its text and its end mark).
QVector<QVector<int>> cellLengths(const Reference<css::text::XTextTable>& t)
{
    QVector<QVector<int>> out;
    for (const auto& row : tableTexts(t)) {
        QVector<int> r;
        for (const auto& text : row)
            r << text.size();   // Word's "\r" for the office's paragraph break: the same count
        out << r;
    }
    return out;
}

// The same for a table known by name, through the bulk text access kept for it since the last
// walk of the text (one request; cell by cell for tables whose rows differ in shape).
QVector<QVector<int>> cellLengths(DocState& d, const QString& name, Reference<css::text::XTextTable> t = {})
{
    // This is a reference into the kept map, so setting or clearing it below also changes what the
    // next call finds. An entry that is missing is created empty here.
    auto& data = d.tableData[name];
    try {
        if (!data.is()) {
            if (!t.is())
                t = d.table(name);
            data.set(t, UNO_QUERY);
        }
        if (data.is()) {
            QVector<QVector<int>> out;
            for (const auto& row : data->getDataArray()) {
                QVector<int> r;
                for (const auto& v : row) {
                    OUString text;
                    v >>= text;
                    // The length is taken after the conversion to Word's characters, the form
                    // Range::Text gives out, so that lengths and texts agree.
                    r << wordText(qs(text)).size();
                }
                out << r;
            }
            return out;
        }
    } catch (const css::uno::RuntimeException&) {
        // Clearing the kept access makes the next call fetch it afresh, while this call goes on to
        // the cell by cell count below.
        data.clear();   // rows of different shapes, or a table gone meanwhile
    }
    return cellLengths(t.is() ? t : d.table(name));
}

// The end mark is added here, one per cell, so the lengths passed in must be those of the text
// alone. An empty cell still takes one position: lengths {3, 0} and {5} give 4 + 1 + 6 = 11.
int tableLength(const QVector<QVector<int>>& lens)
{
    int n = 0;
    for (const auto& r : lens)
        for (int l : r)
            n += l + 1;
    return n;
}

// Where a top-level table starts: the body text counts every cell of the tables before a place,
// so the paragraph after the table lies at the table's start plus its length. That paragraph is
// known from the last walk of the text (DocState::tableFollower); the walk is made again only
// when the tables changed. -1 for a table that is not a top-level one of the main text.
int tableStart(DocState& d, const QString& table, int length, int depth = 0)
{
    // The first round may work from a follower that has since gone; the exception then drops the
    // known order and the second round uses a new one. A second failure ends in -1.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!d.bodyTables().contains(table))
            return -1;
        const auto it = d.tableFollower.find(table);
        if (it == d.tableFollower.end())
            return -1;
        // Taken as a copy, because the nested call below may forget the table order while this
        // entry is still being used.
        const auto follower = it->second;
        try {
            if (follower.paragraph.is())
                return bodyOffset(d, follower.paragraph) - length;
            // A table followed directly by another has no paragraph to measure from, so its start
            // is the next table's start less its own length. If the paragraph after both lies at
            // 50 and the lengths are 11 and 20, the second starts at 30 and the first at 19. The
            // depth bound ends the recursion in a very long chain.
            if (!follower.table.isEmpty() && depth < 1000) {
                const int next = tableStart(d, follower.table, tableLength(cellLengths(d, follower.table)), depth + 1);
                return next < 0 ? -1 : next - length;
            }
            return -1;
        } catch (const css::uno::RuntimeException&) {
            // The paragraph went (joined to another): walk the text again.
            d.forgetTableOrder();
        }
    }
    return -1;
}

}   // namespace

// There are three ways to count. A place in the body is measured from the body's start, a place in
// a cell is its offset in the cell added to the cell's own position, and a place in a header or
// footer is counted from the start of that text.
int positionOf(DocState& d, const Reference<css::text::XTextRange>& place)
{
    // Callers give collapsed places (a range's start or end).
    // The cell the place is in, if any, from the place's own properties.
    Reference<css::beans::XPropertySet> p(place, UNO_QUERY);
    Reference<css::text::XTextTable> t;
    Reference<css::beans::XPropertySet> cell;
    if (p.is()) {
        // The cell is asked for first, and the table only if there is a cell, so a place in plain
        // text costs one request instead of two.
        p->getPropertyValue("Cell") >>= cell;
        if (cell.is())
            p->getPropertyValue("TextTable") >>= t;
    }
    if (!t.is() || !cell.is()) {
        try {
            return bodyOffset(d, place, true);
        } catch (const css::uno::RuntimeException&) {
            // A header or footer: its own count.
            auto c = place->getText()->createTextCursorByRange(place);
            c->collapseToStart();
            c->gotoStart(true);
            return c->getString().getLength();
        }
    }
    Reference<css::text::XText> cellText(cell, UNO_QUERY_THROW);
    auto c = cellText->createTextCursorByRange(place);
    // The cursor's string now runs from the cell's start to the place, which is the offset only
    // because the place is collapsed.
    c->gotoStart(true);
    const int inCell = c->getString().getLength();
    OUString cname;
    cell->getPropertyValue("CellName") >>= cname;
    return positionInCell(d, d.nameOfTable(t), qs(cname), inCell, t);
}

// Adds up the cells before the named one, row by row. With the table at 10 and lengths {3, 0} and
// {5}, offset 2 in the first cell of row 2 gives 10 + 4 + 1 + 2 = 17. The result is -1 if the cell
// name cannot be parsed.
int positionInCell(DocState& d, const QString& tname, const QString& cname, int inCell,
                   const Reference<css::text::XTextTable>& t)
{
    int row = 0, col = 0;
    if (!parseCellName(cname, &row, &col))
        return -1;
    const auto lens = cellLengths(d, tname, t);
    const int start = tableStart(d, tname, tableLength(lens));
    // The table is not a top-level one of the body, so there is no body position to add to: the
    // count stays relative to the cell.
    if (start < 0)
        return inCell;
    int pos = start;
    for (int r = 0; r < lens.size(); ++r) {
        for (int k = 0; k < lens[r].size(); ++k) {
            if (r + 1 == row && k + 1 == col)
                return pos + inCell;
            pos += lens[r][k] + 1;
        }
    }
    // The lengths hold no such cell, so the answer is the place just after the table.
    return pos;
}

// Rows count from 1. With the table at 10 and lengths {3, 0} and {5}, row 2 starts at 15 and ends
// at 21. A row past the last gives the table's end, since the loop stops with the lengths. On -1
// the callers turn to positionOf.
int tablePosition(DocState& d, const QString& table, int row, bool end)
{
    const auto lens = cellLengths(d, table);
    const int start = tableStart(d, table, tableLength(lens));
    if (start < 0)
        return -1;
    // Start of row `row`, or end of it (after its last cell's end mark).
    int pos = start;
    for (int r = 0; r < lens.size() && r < (end ? row : row - 1); ++r)
        for (int l : lens[r])
            pos += l + 1;
    return pos;
}

// The way back from a body position to a place. It walks the body's paragraphs and tables in
// order, with acc holding the position at which the current one starts. Each step must count
// exactly as positionOf does, or a position would not lead back to its place.
Reference<css::text::XTextRange> placeAt(DocState& d, int position)
{
    if (position < 0)
        throw Error(QStringLiteral("Value out of range."));
    Reference<css::container::XEnumerationAccess> ea(d.body(), UNO_QUERY_THROW);
    auto e = ea->createEnumeration();
    int acc = 0;
    while (e->hasMoreElements()) {
        Any el = e->nextElement();
        Reference<css::text::XTextTable> t(el, UNO_QUERY);
        if (t.is()) {
            const QString name = qs(Reference<css::container::XNamed>(t, UNO_QUERY_THROW)->getName());
            const auto lens = cellLengths(t);
            const int len = tableLength(lens);
            // The test is strict because the position right after the last end mark belongs to
            // what follows the table: a table at 10 with length 11 holds 10 to 20, and 21 is the
            // next element's start.
            if (position < acc + len) {
                int pos = acc;
                for (int r = 0; r < lens.size(); ++r) {
                    for (int k = 0; k < lens[r].size(); ++k) {
                        // The offset equal to the cell's length is still inside, just before the
                        // end mark. A cell of three characters starting at 10 takes 10 to 13, and
                        // the next cell starts at 14.
                        if (position <= pos + lens[r][k]) {
                            auto cell = cellText(d, name, r + 1, k + 1);
                            auto c = cell->createTextCursor();
                            c->gotoStart(false);
                            c->goRight(static_cast<sal_Int16>(position - pos), false);
                            return asRange(c);
                        }
                        pos += lens[r][k] + 1;
                    }
                }
            }
            acc += len;
            continue;
        }
        Reference<css::text::XTextRange> par(el, UNO_QUERY);
        if (!par.is())
            continue;
        const int len = par->getString().getLength();
        // The paragraph's end counts as inside it, and its break takes one more position. With
        // paragraphs "ab" and "cd", position 2 is the end of the first and 3 the start of the
        // second.
        if (position <= acc + len) {
            auto c = d.body()->createTextCursorByRange(par->getStart());
            int left = position - acc;
            while (left > 0) {
                // goRight takes a 16-bit count, so a long way is gone in pieces: 40000 becomes
                // 32767 and then 7233.
                const int step = std::min(left, 32767);
                c->goRight(static_cast<sal_Int16>(step), false);
                left -= step;
            }
            return asRange(c);
        }
        acc += len + 1;
    }
    // A position beyond the text is not an error, unlike a negative one: it gives the body's end.
    return d.body()->getEnd();
}

// A table known to the body is answered by name alone. Others, such as one in a header or inside a
// cell, are traced through their anchor. The result is empty if the anchor has no text or the
// office refuses, so callers have to test it.
Reference<css::text::XText> textHoldingTable(DocState& doc, const Reference<css::text::XTextTable>& table)
{
    const QString name = qs(Reference<css::container::XNamed>(table, UNO_QUERY_THROW)->getName());
    if (doc.bodyTables().contains(name))
        return doc.body();
    try {
        auto anchor = table->getAnchor();
        if (anchor.is() && anchor->getText().is())
            return anchor->getText();
    } catch (const css::uno::RuntimeException&) {
    }
    return {};
}

namespace {

// Tells whether the caret really arrived. A caller that already holds the compare interface can
// pass it to save a query; otherwise it comes from the text of the target. When the two lie in
// different texts the comparison throws, which here simply means "not there".
bool caretAt(const Reference<css::text::XTextViewCursor>& vc, const Reference<css::text::XTextRange>& to,
             const Reference<css::text::XTextRangeCompare>& textCompare)
{
    try {
        // Starts are compared: the ranges themselves serve, without asking for their starts.
        Reference<css::text::XTextRangeCompare> cmp = textCompare;
        if (!cmp.is())
            cmp.set(to->getText(), UNO_QUERY);
        return cmp.is() && cmp->compareRegionStarts(asRange(vc), to) == 0;
    } catch (const css::uno::Exception&) {
        return false;   // another text: a cell, a header
    }
}

}   // namespace

// Whether the view lays out hidden text now, in one request: the caret then reaches every place.
static bool hiddenTextShown(const DocState& doc)
{
    // Without view settings the answer is false, which sends gotoVc on to showing the hidden text.
    auto s = doc.viewSettingsMulti();
    if (!s.is())
        return false;
    // The values come back in the order of these names, and v[0] and v[1] below depend on it.
    static const Sequence<OUString> names = nameList({"ShowHiddenCharacters", "ShowNonprintingCharacters"});
    const auto v = s->getPropertyValues(names);
    bool hidden = false, marks = false;
    v[0] >>= hidden;
    v[1] >>= marks;
    return hidden && marks;
}

// Moves the caret, with checks only where they are needed. With extend or reachable the move is
// made once and taken as it falls; otherwise the arrival is compared with the target, and hidden
// text is switched on if the caret did not get there. To select a span, go to its start first and
// then extend to its end.
void gotoVc(const DocState& doc, const Reference<css::text::XTextViewCursor>& vc,
            const Reference<css::text::XTextRange>& to, bool extend, bool reachable,
            const Reference<css::text::XTextRangeCompare>& textCompare)
{
    // What is remembered about the caret's old place is dropped before the first move, so it is
    // gone even if a move throws.
    doc.lineBelow.reset();
    doc.blockSelected = false;
    doc.caretCell.reset();
    if (extend) {
        vc->gotoRange(to, true);
        return;
    }
    if (reachable) {
        vc->gotoRange(to, false);
        return;
    }
    try {
        vc->gotoRange(to, false);
        // The office may move the caret somewhere else without an exception, so a call that
        // returns is not yet proof of arrival.
        if (caretAt(vc, to, textCompare))
            return;
    } catch (const css::uno::RuntimeException&) {
    }
    // Hidden text laid out: the caret reaches every place, and stays where the office put it.
    if (hiddenTextShown(doc))
        return;
    // Landed elsewhere or refused: the place is hidden and hidden text is not shown.
    showHiddenText(doc);
    // The office lays the text out again in its own time.
    for (int attempt = 0;; ++attempt) {
        try {
            vc->gotoRange(to, false);
            if (caretAt(vc, to, textCompare))
                return;
        } catch (const css::uno::RuntimeException&) {
        }
        // The first try is followed by up to twenty more with 25 ms between them, so the waits add
        // up to about half a second before the error.
        if (attempt >= 20)
            throw Error(QStringLiteral("Word cannot place the cursor there: the text may be hidden."));
        QThread::msleep(25);
    }
}

// Outside a table only the view cursor is filled in and the other fields keep their defaults, so
// test the table before using the name, row or column.
Caret caretOf(DocState& doc)
{
    Caret c;
    c.vc = doc.vc();
    Reference<css::beans::XPropertySet> p(c.vc, UNO_QUERY_THROW);
    c.table.set(p->getPropertyValue("TextTable"), UNO_QUERY);
    if (c.table.is()) {
        c.tableName = qs(Reference<css::container::XNamed>(c.table, UNO_QUERY_THROW)->getName());
        Reference<css::beans::XPropertySet> cell(p->getPropertyValue("Cell"), UNO_QUERY);
        if (cell.is()) {
            OUString n;
            cell->getPropertyValue("CellName") >>= n;
            c.cell = qs(n);
            parseCellName(c.cell, &c.row, &c.col);
        }
    }
    return c;
}
}   // namespace detail

using namespace detail;

// ---------------------------------------------------------------------------------------------
// Range

int Range::Start() const
{
    return guarded([&] {
        auto& d = need(data_);
        // A table or a run of rows from the first column can be placed from the cell lengths
        // alone. If that yields -1, the general way through the first cell's start is used.
        if ((d->kind == RangeData::Table || d->kind == RangeData::Row) && d->col1 <= 1) {
            const int at = tablePosition(*d->doc, d->table, std::max(1, d->row1), false);
            if (at >= 0)
                return at;
        }
        return positionOf(*d->doc, d->startRange());
    });
}

int Range::End() const
{
    return guarded([&] {
        auto& d = need(data_);
        if (d->kind == RangeData::Table || d->kind == RangeData::Row) {
            // After the last cell's end mark, where the text after the table starts.
            if (d->row2 > 0 && d->col2 == 0) {
                // This needs a known last row and no column limit, since tablePosition counts
                // whole rows.
                const int at = tablePosition(*d->doc, d->table, d->row2, true);
                if (at >= 0)
                    return at;
            }
            // The place found is the end of the last cell's text, so one is added for its end
            // mark. If that text ends at 20, the result is 21, the same as tablePosition gives for
            // that row.
            return positionOf(*d->doc, d->endRange()) + 1;
        }
        // A range over the whole story includes the final paragraph mark, which the cursor cannot
        // cover; Text adds the matching "\r".
        return positionOf(*d->doc, d->endRange()) + (d->wholeStory ? 1 : 0);
    });
}

// Zeros in the range mean from the first or to the last. With row marks, a row of "a" and "b"
// gives "a\r\ab\r\a\r\a". A mark is two characters here but one position in Start and End, so the
// length of this text is no measure of positions.
static QString cellsText(DocState& doc, const RangeData& r, bool rowMarks)
{
    auto t = doc.table(r.table);
    const int rows = t->getRows()->getCount();
    const int r1 = std::max(1, r.row1), r2 = r.row2 > 0 ? r.row2 : rows;
    QString out;
    for (int row = r1; row <= r2; ++row) {
        // Asked again for each row, as rows may differ in length.
        const int last = r.col2 > 0 ? r.col2 : columnCount(t, row);
        for (int col = std::max(1, r.col1); col <= last; ++col) {
            Reference<css::text::XText> cell(t->getCellByName(ou(cellName(row, col))), UNO_QUERY);
            if (cell.is())
                out += wordText(qs(cell->getString())) + QStringLiteral("\r\a");
        }
        if (rowMarks)
            out += QStringLiteral("\r\a");
    }
    return out;
}

QString Range::Text() const
{
    return guarded([&] {
        auto& d = need(data_);
        switch (d->kind) {
        case RangeData::Text: return wordText(qs(d->cursor->getString())) + (d->wholeStory ? QStringLiteral("\r") : QString());
        case RangeData::Cell: return wordText(qs(d->cursor->getString())) + QStringLiteral("\r\a");
        case RangeData::Cells: return cellsText(*d->doc, *d, false);
        default: return cellsText(*d->doc, *d, true);
        }
    });
}

void Range::setText(const QString& text)
{
    guarded([&] {
        auto& d = need(data_);
        if (d->kind != RangeData::Text && d->kind != RangeData::Cell)
            throw Error(QStringLiteral("This command is not available for a range of several cells."));
        const QString s = officeText(text);
        auto t = d->cursor->getText();
        // The text being replaced may include the paragraph after a table, from which tableStart
        // measures, so the known order cannot outlive this change.
        d->doc->forgetTableOrder();
        t->insertString(asRange(d->cursor), ou(s), true);
        d->cursor->collapseToEnd();
        if (!s.isEmpty())
            d->cursor->goLeft(static_cast<sal_Int16>(s.size()), true);
    });
}

Font Range::Font() const
{
    // The word "class" is needed because inside this method the plain name Font means the method,
    // which hides the type.
    class Font f;
    f.range_ = data_;
    return f;
}

void Range::Select() const
{
    guarded([&] {
        auto& d = need(data_);
        auto vc = d->doc->vc();
        d->doc->pending = {};
        // A span within one text is selected by the caret; a span of cells needs a table cursor,
        // handed to the controller as a selection.
        if (d->kind == RangeData::Text || d->kind == RangeData::Cell) {
            gotoVc(*d->doc, vc, d->cursor->getStart(), false);
            gotoVc(*d->doc, vc, d->cursor->getEnd(), true);
            return;
        }
        auto t = d->doc->table(d->table);
        const int rows = t->getRows()->getCount();
        const int r2 = d->row2 > 0 ? d->row2 : rows;
        const int c2 = d->col2 > 0 ? d->col2 : columnCount(t, r2);
        auto tc = tableCursorAt(t, cellName(std::max(1, d->row1), std::max(1, d->col1)));
        tc->gotoCellByName(ou(cellName(r2, c2)), true);
        auto ss = d->doc->selectionSupplier();
        d->doc->lineBelow.reset();
        ss->select(Any(tc));
        // Set only after the select call has returned, so a refused selection is not recorded as a
        // block.
        d->doc->blockSelected = true;
    });
}

namespace {
// One holder for the whole process, which is what lets a copy from one document be pasted into
// another. It is empty until the first Copy and keeps its content until the next.
Reference<css::datatransfer::XTransferable>& clipboard()
{
    // The program's own clipboard for copies between its texts: the desktop's stays untouched.
    static Reference<css::datatransfer::XTransferable> clip;
    return clip;
}
}   // namespace

void Range::Copy() const
{
    guarded([&] {
        auto& d = need(data_);
        Reference<css::datatransfer::XTransferableSupplier> ts(d->doc->controller(), UNO_QUERY_THROW);
        auto ss = d->doc->selectionSupplier();
        // Word's Range.Copy leaves the user's selection alone: put it back afterwards.
        Reference<css::text::XTextTableCursor> block(ss->getSelection(), UNO_QUERY);
        auto vc = d->doc->vc();
        // Left empty when a block of cells is selected. Otherwise it is a separate cursor over the
        // selection, needed because Select moves the view cursor.
        Reference<css::text::XTextCursor> saved;
        if (!block.is())
            saved = vc->getText()->createTextCursorByRange(asRange(vc));
        Select();
        // The controller hands out whatever is selected at this moment, so Select has to come
        // first and the user's selection can be put back only afterwards.
        clipboard() = ts->getTransferable();
        if (block.is()) {
            d->doc->lineBelow.reset();
            ss->select(Any(block));
            d->doc->blockSelected = true;
        } else {
            gotoVc(*d->doc, vc, saved->getStart(), false);
            gotoVc(*d->doc, vc, saved->getEnd(), true);
        }
    });
}

void Range::Cut() const
{
    guarded([&] {
        // Copying comes first: if it fails, nothing has been deleted yet.
        Copy();
        auto& d = need(data_);
        d->doc->forgetTableOrder();
        if (d->kind == RangeData::Text || d->kind == RangeData::Cell) {
            d->cursor->setString(OUString());
        } else {
            // Copy has put the user's selection back, and the dispatched command works on the
            // selection, so the range has to be selected again.
            Select();
            d->doc->dispatch(d->kind == RangeData::Table ? ".uno:DeleteTable" : ".uno:DeleteRows");
        }
    });
}

void Range::Paste() const
{
    guarded([&] {
        auto& d = need(data_);
        // Tested before Select, so that an empty clipboard leaves the user's selection as it was.
        if (!clipboard().is())
            throw Error(QStringLiteral("The clipboard is empty."));
        Select();
        Reference<css::datatransfer::XTransferableSupplier> ts(d->doc->controller(), UNO_QUERY_THROW);
        ts->insertTransferable(clipboard());
        d->doc->forgetTableOrder();
    });
}

// Whatever the kind was, the result is of kind Text, so a collapsed cell no longer adds its end
// mark in Text. A direction other than wdCollapseStart collapses to the end.
void Range::Collapse(int direction)
{
    guarded([&] {
        auto& d = need(data_);
        if (d->kind == RangeData::Text || d->kind == RangeData::Cell) {
            if (direction == wdCollapseStart)
                d->cursor->collapseToStart();
            else
                d->cursor->collapseToEnd();
            d->kind = RangeData::Text;
            return;
        }
        // The place has to be fetched while the kind still says a span of cells, because
        // startRange and endRange choose by it.
        auto place = direction == wdCollapseStart ? d->startRange() : d->endRange();
        auto c = place->getText()->createTextCursorByRange(place);
        d->cursor = c;
        d->kind = RangeData::Text;
    });
}

bool Range::isCollapsed() const
{
    return guarded([&] {
        auto& d = need(data_);
        // A Cell range is never collapsed, even with an empty cell, as it still stands for the
        // cell and its end mark.
        return (d->kind == RangeData::Text) && d->cursor->isCollapsed();
    });
}

QVariant Range::Information(int type) const
{
    return guarded([&]() -> QVariant {
        auto& d = need(data_);
        switch (type) {
        case wdWithInTable: {
            // The other kinds are made of table cells, so the answer needs no request.
            if (d->kind != RangeData::Text && d->kind != RangeData::Cell)
                return true;
            Reference<css::beans::XPropertySet> p(d->cursor, UNO_QUERY_THROW);
            return Reference<css::text::XTextTable>(p->getPropertyValue("TextTable"), UNO_QUERY).is();
        }
        case wdNumberOfPagesInDocument: {
            Reference<css::beans::XPropertySet> c(d->doc->controller(), UNO_QUERY_THROW);
            sal_Int32 n = 0;
            c->getPropertyValue("PageCount") >>= n;
            return int(n);
        }
        default:
            throw Error(QStringLiteral("Information type %1 is only available for the selection.").arg(type));
        }
    });
}

// The result is negative when x lies before y, zero at the same place and positive after it.
// Ranges that share one text are compared by that text; all other pairs, among them those with a
// span of cells, go through the body.
static int compareIn(const RangeData& a, const Reference<css::text::XTextRange>& x,
                     const RangeData& b, const Reference<css::text::XTextRange>& y, bool starts)
{
    if (a.doc != b.doc)
        throw Error(QStringLiteral("The ranges are not in the same document."));
    Reference<css::text::XText> ta = a.ownText(), tb = b.ownText();
    Reference<css::text::XTextRangeCompare> cmp;
    if (ta.is() && tb.is() && ta == tb)
        cmp.set(ta, UNO_QUERY);
    if (!cmp.is())
        cmp.set(a.doc->body(), UNO_QUERY_THROW);
    const int r = starts ? cmp->compareRegionStarts(x, y) : cmp->compareRegionEnds(x, y);
    return -r;   // the office answers 1 when the first lies before
}

int Range::compareStarts(const Range& other) const
{
    return guarded([&] {
        need(data_);
        need(other.data_);
        return compareIn(*data_, data_->startRange(), *other.data_, other.data_->startRange(), true);
    });
}

int Range::compareEnds(const Range& other) const
{
    return guarded([&] {
        need(data_);
        need(other.data_);
        return compareIn(*data_, data_->endRange(), *other.data_, other.data_->endRange(), false);
    });
}

bool Range::InRange(const Range& outer) const
{
    // The bounds are inclusive: 5 to 12 lies in 5 to 20, and a range lies in itself. Ranges of
    // different documents raise an error instead of giving false.
    return compareStarts(outer) >= 0 && compareEnds(outer) <= 0;
}

bool Range::isEqual(const Range& other) const
{
    return compareStarts(other) == 0 && compareEnds(other) == 0;
}

Tables Range::Tables() const
{
    class Tables t;
    t.doc_ = need(data_)->doc;
    t.within_ = data_;
    return t;
}

Cells Range::Cells() const
{
    return guarded([&] {
        auto& d = need(data_);
        class Cells c;
        c.doc_ = d->doc;
        if (d->kind == RangeData::Text || d->kind == RangeData::Cell) {
            Reference<css::beans::XPropertySet> p(d->cursor, UNO_QUERY_THROW);
            Reference<css::text::XTextTable> t(p->getPropertyValue("TextTable"), UNO_QUERY);
            Reference<css::beans::XPropertySet> cell(p->getPropertyValue("Cell"), UNO_QUERY);
            if (!t.is() || !cell.is())
                throw Error(QStringLiteral("The selection is not in a table."));
            OUString n;
            cell->getPropertyValue("CellName") >>= n;
            int r = 0, col = 0;
            parseCellName(qs(n), &r, &col);
            c.table_ = qs(Reference<css::container::XNamed>(t, UNO_QUERY_THROW)->getName());
            // A text range yields exactly one cell, so the first and last row are the same, and
            // likewise the columns.
            c.row1_ = c.row2_ = r;
            c.col1_ = c.col2_ = col;
        } else {
            c.table_ = d->table;
            c.row1_ = std::max(1, d->row1);
            c.col1_ = std::max(1, d->col1);
            c.row2_ = d->row2 > 0 ? d->row2 : d->doc->table(d->table)->getRows()->getCount();
            // Passed on as it is, zero included, because the last column can differ from row to
            // row, while the last row is one number for the table and is settled above.
            c.col2_ = d->col2;
        }
        return c;
    });
}

}   // namespace word
