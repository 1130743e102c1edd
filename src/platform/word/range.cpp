// Ranges, positions, fonts, bookmarks and tables of the word layer.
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
    while (t->getCellByName(ou(cellName(row, n + 1))).is())
        ++n;
    return n;
}

Reference<css::text::XTextTableCursor> tableCursorAt(const Reference<css::text::XTextTable>& t, const QString& cell)
{
    auto tc = t->createCursorByCellName(ou(cell));
    if (!tc.is())
        throw Error(QStringLiteral("The cell %1 does not exist in this table (its cells may be merged or split).").arg(cell));
    return tc;
}

QString wordText(const QString& officeText)
{
    QString s = officeText;
    s.replace(QLatin1Char('\n'), QLatin1Char('\r'));
    return s;
}

static QString officeText(const QString& wordTextIn)
{
    // Word's paragraph mark is "\r"; "\r\n" typed by the program is one paragraph break; "\v" is
    // a line break.
    QString s = wordTextIn;
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\r"));
    s.replace(QLatin1Char('\v'), QLatin1Char('\n'));
    return s;
}

std::shared_ptr<RangeData> textRange(const std::shared_ptr<DocState>& doc, const Reference<css::text::XTextRange>& r)
{
    auto d = std::make_shared<RangeData>();
    d->doc = doc;
    d->kind = RangeData::Text;
    d->cursor = r->getText()->createTextCursorByRange(r);
    return d;
}

static Reference<css::text::XText> cellText(const DocState& doc, const QString& table, int row, int col)
{
    auto t = doc.table(table);
    Reference<css::text::XText> c(t->getCellByName(ou(cellName(row, col))), UNO_QUERY);
    if (!c.is())
        throw Error(noSuchMember());
    return c;
}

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
    const int r = row2 > 0 ? row2 : t->getRows()->getCount();
    const int c = col2 > 0 ? col2 : columnCount(t, r);
    return cellText(*doc, table, r, c)->getEnd();
}

Reference<css::text::XText> RangeData::ownText() const
{
    if (kind == Text || kind == Cell)
        return cursor->getText();
    return {};
}

int tristate(const Reference<css::beans::XPropertySet>& props, const char* name, const std::function<bool(const Any&)>& isOn)
{
    const OUString n = OUString::createFromAscii(name);
    Reference<css::beans::XPropertyState> st(props, UNO_QUERY);
    if (st.is() && st->getPropertyState(n) == css::beans::PropertyState_AMBIGUOUS_VALUE)
        return wdUndefined;
    return isOn(props->getPropertyValue(n)) ? wdTrue : wdFalse;
}

void applyFormat(const Reference<css::beans::XPropertySet>& p, const PendingFormat& f)
{
    if (f.hidden)
        p->setPropertyValue("CharHidden", Any(*f.hidden));
    if (f.bold)
        p->setPropertyValue("CharWeight", Any(*f.bold ? css::awt::FontWeight::BOLD : css::awt::FontWeight::NORMAL));
    if (f.underline)
        p->setPropertyValue("CharUnderline", Any(sal_Int16(*f.underline ? css::awt::FontUnderline::SINGLE : css::awt::FontUnderline::NONE)));
    if (f.size)
        p->setPropertyValue("CharHeight", Any(float(*f.size)));
    if (f.name) {
        p->setPropertyValue("CharFontName", Any(ou(*f.name)));
    }
    if (f.color)
        p->setPropertyValue("CharColor", Any(sal_Int32(*f.color)));
}

// ---------------------------------------------------------------------------------------------
// Positions

namespace {

int bodyOffset(DocState& d, const Reference<css::text::XTextRange>& place)
{
    auto c = d.body()->createTextCursorByRange(place);
    c->collapseToStart();
    c->gotoStart(true);
    return c->getString().getLength();
}

// Lengths of a table's cells, row by row (each counts its text and its end mark).
QVector<QVector<int>> cellLengths(DocState& d, const QString& table)
{
    auto t = d.table(table);
    QVector<QVector<int>> out;
    const int rows = t->getRows()->getCount();
    try {
        Reference<css::sheet::XCellRangeData> data(t, UNO_QUERY_THROW);
        const auto arr = data->getDataArray();
        for (const auto& row : arr) {
            QVector<int> r;
            for (const auto& v : row) {
                OUString s;
                v >>= s;
                r << s.getLength();
            }
            out << r;
        }
        if (out.size() == rows)
            return out;
    } catch (const css::uno::Exception&) {
    }
    out.clear();
    for (int r = 1; r <= rows; ++r) {
        QVector<int> lens;
        for (int c = 1;; ++c) {
            Reference<css::text::XText> cell(t->getCellByName(ou(cellName(r, c))), UNO_QUERY);
            if (!cell.is())
                break;
            lens << cell->getString().getLength();
        }
        out << lens;
    }
    return out;
}

int tableLength(const QVector<QVector<int>>& lens)
{
    int n = 0;
    for (const auto& r : lens)
        for (int l : r)
            n += l + 1;
    return n;
}

int tableStart(DocState& d, const QString& table)
{
    // The body text counts every cell of the tables before a place: the paragraph after the table
    // lies at the table's start plus its length.
    Reference<css::container::XEnumerationAccess> ea(d.body(), UNO_QUERY_THROW);
    auto e = ea->createEnumeration();
    bool found = false;
    while (e->hasMoreElements()) {
        Any el = e->nextElement();
        if (found) {
            Reference<css::text::XTextRange> par(el, UNO_QUERY);
            if (par.is())
                return bodyOffset(d, par->getStart()) - tableLength(cellLengths(d, table));
        }
        Reference<css::text::XTextTable> t(el, UNO_QUERY);
        if (t.is() && qs(Reference<css::container::XNamed>(t, UNO_QUERY_THROW)->getName()) == table)
            found = true;
    }
    return -1;
}

}   // namespace

int positionOf(DocState& d, const Reference<css::text::XTextRange>& place)
{
    auto text = place->getText();
    Reference<css::uno::XInterface> a(text, UNO_QUERY), b(d.body(), UNO_QUERY);
    if (a == b)
        return bodyOffset(d, place);
    auto c = text->createTextCursorByRange(place);
    c->collapseToStart();
    Reference<css::beans::XPropertySet> p(c, UNO_QUERY_THROW);
    Reference<css::text::XTextTable> t(p->getPropertyValue("TextTable"), UNO_QUERY);
    Reference<css::beans::XPropertySet> cell(p->getPropertyValue("Cell"), UNO_QUERY);
    c->gotoStart(true);
    const int inCell = c->getString().getLength();
    if (!t.is() || !cell.is())
        return inCell;   // a header or footer: its own count
    const QString tname = qs(Reference<css::container::XNamed>(t, UNO_QUERY_THROW)->getName());
    OUString cname;
    cell->getPropertyValue("CellName") >>= cname;
    int row = 0, col = 0;
    if (!parseCellName(qs(cname), &row, &col))
        return -1;
    const int start = tableStart(d, tname);
    if (start < 0)
        return inCell;
    const auto lens = cellLengths(d, tname);
    int pos = start;
    for (int r = 0; r < lens.size(); ++r) {
        for (int k = 0; k < lens[r].size(); ++k) {
            if (r + 1 == row && k + 1 == col)
                return pos + inCell;
            pos += lens[r][k] + 1;
        }
    }
    return pos;
}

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
            const auto lens = cellLengths(d, name);
            const int len = tableLength(lens);
            if (position < acc + len) {
                int pos = acc;
                for (int r = 0; r < lens.size(); ++r) {
                    for (int k = 0; k < lens[r].size(); ++k) {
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
        if (position <= acc + len) {
            auto c = d.body()->createTextCursorByRange(par->getStart());
            int left = position - acc;
            while (left > 0) {
                const int step = std::min(left, 32767);
                c->goRight(static_cast<sal_Int16>(step), false);
                left -= step;
            }
            return asRange(c);
        }
        acc += len + 1;
    }
    return d.body()->getEnd();
}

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

bool caretAt(const Reference<css::text::XTextViewCursor>& vc, const Reference<css::text::XTextRange>& to)
{
    try {
        Reference<css::text::XTextRangeCompare> cmp(to->getText(), UNO_QUERY);
        return cmp.is() && cmp->compareRegionStarts(vc->getStart(), to->getStart()) == 0;
    } catch (const css::uno::Exception&) {
        return false;   // another text: a cell, a header
    }
}

}   // namespace

void gotoVc(const DocState& doc, const Reference<css::text::XTextViewCursor>& vc,
            const Reference<css::text::XTextRange>& to, bool extend)
{
    doc.lineBelow.reset();
    if (extend) {
        vc->gotoRange(to, true);
        return;
    }
    try {
        vc->gotoRange(to, false);
        if (caretAt(vc, to))
            return;
    } catch (const css::uno::RuntimeException&) {
    }
    // Landed elsewhere or refused: the place is hidden and hidden text is not shown.
    auto s = doc.viewSettings();
    s->setPropertyValue("ShowHiddenCharacters", Any(true));
    s->setPropertyValue("ShowNonprintingCharacters", Any(true));
    // The office lays the text out again in its own time.
    for (int attempt = 0;; ++attempt) {
        try {
            vc->gotoRange(to, false);
            if (caretAt(vc, to))
                return;
        } catch (const css::uno::RuntimeException&) {
        }
        if (attempt >= 20)
            throw Error(QStringLiteral("Word cannot place the cursor there: the text may be hidden."));
        QThread::msleep(25);
    }
}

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

static const std::shared_ptr<DocState>& need(const std::shared_ptr<DocState>& d)
{
    if (!d)
        throw Error(QStringLiteral("Object variable not set: no document."));
    d->check();
    return d;
}

static const std::shared_ptr<RangeData>& need(const std::shared_ptr<RangeData>& r)
{
    if (!r)
        throw Error(QStringLiteral("Object variable not set: no range."));
    r->doc->check();
    return r;
}

// ---------------------------------------------------------------------------------------------
// Range

int Range::Start() const
{
    return guarded([&] { return positionOf(*need(data_)->doc, data_->startRange()); });
}

int Range::End() const
{
    return guarded([&] {
        auto& d = need(data_);
        if (d->kind == RangeData::Table || d->kind == RangeData::Row) {
            // After the last cell's end mark, where the text after the table starts.
            return positionOf(*d->doc, d->endRange()) + 1;
        }
        return positionOf(*d->doc, d->endRange()) + (d->wholeStory ? 1 : 0);
    });
}

static QString cellsText(DocState& doc, const RangeData& r, bool rowMarks)
{
    auto t = doc.table(r.table);
    const int rows = t->getRows()->getCount();
    const int r1 = std::max(1, r.row1), r2 = r.row2 > 0 ? r.row2 : rows;
    QString out;
    for (int row = r1; row <= r2; ++row) {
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
        t->insertString(asRange(d->cursor), ou(s), true);
        d->cursor->collapseToEnd();
        if (!s.isEmpty())
            d->cursor->goLeft(static_cast<sal_Int16>(s.size()), true);
    });
}

Font Range::Font() const
{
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
        Reference<css::view::XSelectionSupplier> ss(d->doc->controller(), UNO_QUERY_THROW);
        d->doc->lineBelow.reset();
        ss->select(Any(tc));
    });
}

namespace {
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
        Reference<css::view::XSelectionSupplier> ss(d->doc->controller(), UNO_QUERY_THROW);
        // Word's Range.Copy leaves the user's selection alone: put it back afterwards.
        Reference<css::text::XTextTableCursor> block(ss->getSelection(), UNO_QUERY);
        auto vc = d->doc->vc();
        Reference<css::text::XTextCursor> saved;
        if (!block.is())
            saved = vc->getText()->createTextCursorByRange(asRange(vc));
        Select();
        clipboard() = ts->getTransferable();
        if (block.is()) {
            d->doc->lineBelow.reset();
            ss->select(Any(block));
        } else {
            gotoVc(*d->doc, vc, saved->getStart(), false);
            gotoVc(*d->doc, vc, saved->getEnd(), true);
        }
    });
}

void Range::Cut() const
{
    guarded([&] {
        Copy();
        auto& d = need(data_);
        d->doc->forgetTableOrder();
        if (d->kind == RangeData::Text || d->kind == RangeData::Cell) {
            d->cursor->setString(OUString());
        } else {
            Select();
            d->doc->dispatch(d->kind == RangeData::Table ? ".uno:DeleteTable" : ".uno:DeleteRows");
        }
    });
}

void Range::Paste() const
{
    guarded([&] {
        auto& d = need(data_);
        if (!clipboard().is())
            throw Error(QStringLiteral("The clipboard is empty."));
        Select();
        Reference<css::datatransfer::XTransferableSupplier> ts(d->doc->controller(), UNO_QUERY_THROW);
        ts->insertTransferable(clipboard());
        d->doc->forgetTableOrder();
    });
}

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
        return (d->kind == RangeData::Text) && d->cursor->isCollapsed();
    });
}

QVariant Range::Information(int type) const
{
    return guarded([&]() -> QVariant {
        auto& d = need(data_);
        switch (type) {
        case wdWithInTable: {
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
            c.row1_ = c.row2_ = r;
            c.col1_ = c.col2_ = col;
        } else {
            c.table_ = d->table;
            c.row1_ = std::max(1, d->row1);
            c.col1_ = std::max(1, d->col1);
            c.row2_ = d->row2 > 0 ? d->row2 : d->doc->table(d->table)->getRows()->getCount();
            c.col2_ = d->col2;
        }
        return c;
    });
}

// ---------------------------------------------------------------------------------------------
// Font of a range (the selection's font is in selection.cpp)

static Reference<css::beans::XPropertySet> rangeProps(const RangeData& d)
{
    if (d.kind == RangeData::Text || d.kind == RangeData::Cell)
        return Reference<css::beans::XPropertySet>(d.cursor, UNO_QUERY_THROW);
    auto t = d.doc->table(d.table);
    const int rows = t->getRows()->getCount();
    const int r2 = d.row2 > 0 ? d.row2 : rows;
    const int c2 = d.col2 > 0 ? d.col2 : columnCount(t, r2);
    Reference<css::table::XCellRange> cr(t, UNO_QUERY_THROW);
    auto block = cr->getCellRangeByName(ou(cellName(std::max(1, d.row1), std::max(1, d.col1)) + ":" + cellName(r2, c2)));
    return Reference<css::beans::XPropertySet>(block, UNO_QUERY_THROW);
}


namespace {

template <class Get>
auto fontGet(const class Font& f, const std::shared_ptr<AppState>& app, const std::shared_ptr<RangeData>& range, Get get)
{
    Q_UNUSED(f);
    return guarded([&] {
        PendingFormat* pending = nullptr;
        Reference<css::beans::XPropertySet> p = app ? selectionProps(app, &pending) : rangeProps(*need(range));
        return get(p, pending);
    });
}

template <class Set>
void fontSet(const std::shared_ptr<AppState>& app, const std::shared_ptr<RangeData>& range, Set set)
{
    guarded([&] {
        PendingFormat* pending = nullptr;
        Reference<css::beans::XPropertySet> p = app ? selectionProps(app, &pending) : rangeProps(*need(range));
        PendingFormat f;
        set(f);
        if (pending) {
            // A collapsed selection: the next typed text takes it.
            if (f.hidden) pending->hidden = f.hidden;
            if (f.bold) pending->bold = f.bold;
            if (f.underline) pending->underline = f.underline;
            if (f.size) pending->size = f.size;
            if (f.name) pending->name = f.name;
            if (f.color) pending->color = f.color;
            return;
        }
        applyFormat(p, f);
    });
}

bool truth(int v, bool current)
{
    if (v == wdToggle)
        return !current;
    return v != 0;
}

int bgrToRgb(int v) { return ((v & 0xFF) << 16) | (v & 0xFF00) | ((v >> 16) & 0xFF); }

const int colorIndexRgb[] = {-1, 0x000000, 0x0000FF, 0x00FFFF, 0x00FF00, 0xFF00FF, 0xFF0000, 0xFFFF00, 0xFFFFFF};

}   // namespace

int Font::Hidden() const
{
    return fontGet(*this, app_, range_, [](const Reference<css::beans::XPropertySet>& p, PendingFormat* pend) {
        if (pend && pend->hidden)
            return *pend->hidden ? wdTrue : wdFalse;
        return tristate(p, "CharHidden", [](const Any& a) { bool b = false; a >>= b; return b; });
    });
}

void Font::setHidden(int value)
{
    const int cur = (value == wdToggle) ? Hidden() : 0;
    fontSet(app_, range_, [&](PendingFormat& f) { f.hidden = truth(value, cur == wdTrue); });
}

int Font::Bold() const
{
    return fontGet(*this, app_, range_, [](const Reference<css::beans::XPropertySet>& p, PendingFormat* pend) {
        if (pend && pend->bold)
            return *pend->bold ? wdTrue : wdFalse;
        return tristate(p, "CharWeight", [](const Any& a) { float w = 100; a >>= w; return w > 100.0f; });
    });
}

void Font::setBold(int value)
{
    const int cur = (value == wdToggle) ? Bold() : 0;
    fontSet(app_, range_, [&](PendingFormat& f) { f.bold = truth(value, cur == wdTrue); });
}

int Font::Underline() const
{
    return fontGet(*this, app_, range_, [](const Reference<css::beans::XPropertySet>& p, PendingFormat* pend) {
        if (pend && pend->underline)
            return *pend->underline ? int(wdUnderlineSingle) : int(wdUnderlineNone);
        const int t = tristate(p, "CharUnderline", [](const Any& a) { sal_Int16 u = 0; a >>= u; return u != 0; });
        return t == wdUndefined ? wdUndefined : (t == wdTrue ? int(wdUnderlineSingle) : int(wdUnderlineNone));
    });
}

void Font::setUnderline(int value)
{
    fontSet(app_, range_, [&](PendingFormat& f) { f.underline = (value == wdUnderlineSingle || value == wdTrue) ? 1 : 0; });
}

double Font::Size() const
{
    return fontGet(*this, app_, range_, [](const Reference<css::beans::XPropertySet>& p, PendingFormat* pend) -> double {
        if (pend && pend->size)
            return *pend->size;
        Reference<css::beans::XPropertyState> st(p, UNO_QUERY);
        if (st.is() && st->getPropertyState("CharHeight") == css::beans::PropertyState_AMBIGUOUS_VALUE)
            return wdUndefined;
        float h = 0;
        p->getPropertyValue("CharHeight") >>= h;
        return h;
    });
}

void Font::setSize(double points)
{
    if (points < 1 || points > 1638)
        throw Error(QStringLiteral("The font size must be between 1 and 1638 points."));
    fontSet(app_, range_, [&](PendingFormat& f) { f.size = points; });
}

QString Font::Name() const
{
    return fontGet(*this, app_, range_, [](const Reference<css::beans::XPropertySet>& p, PendingFormat* pend) {
        if (pend && pend->name)
            return *pend->name;
        Reference<css::beans::XPropertyState> st(p, UNO_QUERY);
        if (st.is() && st->getPropertyState("CharFontName") == css::beans::PropertyState_AMBIGUOUS_VALUE)
            return QString();
        OUString n;
        p->getPropertyValue("CharFontName") >>= n;
        return qs(n);
    });
}

void Font::setName(const QString& name)
{
    fontSet(app_, range_, [&](PendingFormat& f) { f.name = name; });
}

int Font::Color() const
{
    return fontGet(*this, app_, range_, [](const Reference<css::beans::XPropertySet>& p, PendingFormat* pend) {
        if (pend && pend->color)
            return bgrToRgb(*pend->color);
        Reference<css::beans::XPropertyState> st(p, UNO_QUERY);
        if (st.is() && st->getPropertyState("CharColor") == css::beans::PropertyState_AMBIGUOUS_VALUE)
            return wdUndefined;
        sal_Int32 c = -1;
        p->getPropertyValue("CharColor") >>= c;
        return c < 0 ? wdColorAutomatic : bgrToRgb(c);
    });
}

void Font::setColor(int bgr)
{
    fontSet(app_, range_, [&](PendingFormat& f) { f.color = bgr == wdColorAutomatic ? -1 : bgrToRgb(bgr); });
}

int Font::ColorIndex() const
{
    const int bgr = Color();
    if (bgr == wdUndefined)
        return wdUndefined;
    if (bgr == wdColorAutomatic)
        return wdAuto;
    const int rgb = bgrToRgb(bgr);
    for (int i = 1; i <= 8; ++i)
        if (colorIndexRgb[i] == rgb)
            return i;
    return wdUndefined;
}

void Font::setColorIndex(int index)
{
    if (index < 0 || index > 8)
        throw Error(QStringLiteral("The colour index %1 is not available.").arg(index));
    fontSet(app_, range_, [&](PendingFormat& f) { f.color = index == wdAuto ? -1 : colorIndexRgb[index]; });
}

// ---------------------------------------------------------------------------------------------
// Bookmarks

namespace {

Reference<css::container::XNameAccess> bookmarksOf(const std::shared_ptr<DocState>& doc)
{
    if (!doc)
        throw Error(noDocumentOpen());
    doc->check();
    Reference<css::text::XBookmarksSupplier> s(doc->model, UNO_QUERY_THROW);
    return s->getBookmarks();
}

QStringList sortedNames(const Reference<css::container::XNameAccess>& marks)
{
    QStringList names;
    for (const auto& n : marks->getElementNames())
        names << qs(n);
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        const int c = a.compare(b, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a < b;
    });
    return names;
}

QString findName(const Reference<css::container::XNameAccess>& marks, const QString& name)
{
    if (marks->hasByName(ou(name)))
        return name;
    for (const auto& n : marks->getElementNames())
        if (qs(n).compare(name, Qt::CaseInsensitive) == 0)
            return qs(n);
    return {};
}

Reference<css::text::XTextRange> anchorOf(const std::shared_ptr<DocState>& doc, const QString& storedName)
{
    auto marks = bookmarksOf(doc);
    Reference<css::text::XTextContent> bm(marks->getByName(ou(storedName)), UNO_QUERY_THROW);
    return bm->getAnchor();
}

}   // namespace

bool Bookmarks::isValidName(const QString& name)
{
    static const QRegularExpression re(QStringLiteral("^[\\p{L}][\\p{L}\\p{N}_]{0,39}$"));
    return re.match(name).hasMatch();
}

int Bookmarks::Count() const
{
    return guarded([&] { return int(bookmarksOf(doc_)->getElementNames().getLength()); });
}

bool Bookmarks::Exists(const QString& name) const
{
    return guarded([&] { return !findName(bookmarksOf(doc_), name).isEmpty(); });
}

Bookmark Bookmarks::Item(const QString& name) const
{
    return guarded([&] {
        const QString stored = findName(bookmarksOf(doc_), name);
        if (stored.isEmpty())
            throw Error(noSuchMember());
        Bookmark b;
        b.doc_ = doc_;
        b.name_ = stored;
        return b;
    });
}

Bookmark Bookmarks::Item(int index) const
{
    return guarded([&] {
        const QStringList names = sortedNames(bookmarksOf(doc_));
        if (index < 1 || index > names.size())
            throw Error(noSuchMember());
        Bookmark b;
        b.doc_ = doc_;
        b.name_ = names[index - 1];
        return b;
    });
}

QStringList Bookmarks::names() const
{
    return guarded([&] { return sortedNames(bookmarksOf(doc_)); });
}

Bookmark Bookmarks::Add(const QString& name, const class Range& range) const
{
    return guarded([&] {
        if (!isValidName(name))
            throw Error(QStringLiteral("Bad bookmark name."));
        auto marks = bookmarksOf(doc_);
        Reference<css::text::XTextRange> where;
        if (!range.isNull()) {
            need(range.data_);
            if (range.data_->kind == RangeData::Text || range.data_->kind == RangeData::Cell) {
                where = asRange(range.data_->cursor);
            } else {
                auto s = range.data_->startRange();
                where = s;
            }
        } else {
            auto vc = doc_->vc();
            where = asRange(vc->getText()->createTextCursorByRange(asRange(vc)));
        }
        // The office would keep an old mark of that name and rename the new one: Word moves it.
        const QString old = findName(marks, name);
        if (!old.isEmpty()) {
            Reference<css::text::XTextContent> bm(marks->getByName(ou(old)), UNO_QUERY_THROW);
            bm->getAnchor()->getText()->removeTextContent(bm);
        }
        Reference<css::lang::XMultiServiceFactory> f(doc_->model, UNO_QUERY_THROW);
        Reference<css::text::XTextContent> bm(f->createInstance("com.sun.star.text.Bookmark"), UNO_QUERY_THROW);
        Reference<css::container::XNamed>(bm, UNO_QUERY_THROW)->setName(ou(name));
        auto c = where->getText()->createTextCursorByRange(where);
        where->getText()->insertTextContent(asRange(c), bm, !c->isCollapsed());
        Bookmark b;
        b.doc_ = doc_;
        b.name_ = name;
        return b;
    });
}

QString Bookmark::Name() const { return name_; }

Range Bookmark::Range() const
{
    return guarded([&] { return word::Range(textRange(doc_, anchorOf(doc_, name_))); });
}

int Bookmark::Start() const { return Range().Start(); }
int Bookmark::End() const { return Range().End(); }

bool Bookmark::Empty() const
{
    return guarded([&] {
        auto a = anchorOf(doc_, name_);
        return a->getText()->createTextCursorByRange(a)->isCollapsed();
    });
}

void Bookmark::Select() const
{
    guarded([&] {
        auto a = anchorOf(doc_, name_);
        auto vc = doc_->vc();
        doc_->pending = {};
        doc_->activeAtStart = false;
        gotoVc(*doc_, vc, a->getStart(), false);
        gotoVc(*doc_, vc, a->getEnd(), true);
    });
}

void Bookmark::Delete() const
{
    guarded([&] {
        auto marks = bookmarksOf(doc_);
        Reference<css::text::XTextContent> bm(marks->getByName(ou(name_)), UNO_QUERY_THROW);
        bm->getAnchor()->getText()->removeTextContent(bm);
    });
}

// ---------------------------------------------------------------------------------------------
// Tables

static QString tableOfRange(const RangeData& r)
{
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
            if (n.isEmpty() || index != 1)
                throw Error(noSuchMember());
            t.name_ = n;
            return t;
        }
        const QStringList names = doc_->bodyTables();
        if (index < 1 || index > names.size())
            throw Error(noSuchMember());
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
        t->initialize(numRows, numColumns);
        auto text = r->cursor->getText();
        text->insertTextContent(asRange(r->cursor), Reference<css::text::XTextContent>(t.get()), false);
        Table out;
        out.doc_ = doc_;
        out.name_ = qs(Reference<css::container::XNamed>(t, UNO_QUERY_THROW)->getName());
        return out;
    });
}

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
        const int rows = doc_->table(name_)->getRows()->getCount();
        return word::Range(block(doc_, RangeData::Table, name_, 1, 1, rows, 0));
    });
}

Rows Table::Rows() const
{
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

QVector<QStringList> Table::texts() const
{
    return guarded([&] {
        need(doc_);
        auto t = doc_->table(name_);
        QVector<QStringList> out;
        try {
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
        out.clear();
        const int rows = t->getRows()->getCount();
        for (int r = 1; r <= rows; ++r) {
            QStringList row;
            for (int c = 1;; ++c) {
                Reference<css::text::XText> cell(t->getCellByName(ou(cellName(r, c))), UNO_QUERY);
                if (!cell.is())
                    break;
                row << wordText(qs(cell->getString()));
            }
            out << row;
        }
        return out;
    });
}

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
        r.row_ = (first_ > 0 ? first_ : 1) + index - 1;
        return r;
    });
}

void Rows::Add() const
{
    guarded([&] {
        need(doc_);
        auto rows = doc_->table(table_)->getRows();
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
        doc_->table(table_)->getRows()->removeByIndex(row_ - 1, 1);
    });
}

void Row::setHeightRule(int rule) const
{
    guarded([&] {
        need(doc_);
        Reference<css::beans::XPropertySet> p(doc_->table(table_)->getRows()->getByIndex(row_ - 1), UNO_QUERY_THROW);
        p->setPropertyValue("IsAutoHeight", Any(rule == wdRowHeightAuto));
    });
}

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
        auto text = cellText(*doc_, table_, row_, col_);
        auto vc = doc_->vc();
        doc_->pending = {};
        doc_->activeAtStart = false;
        gotoVc(*doc_, vc, text->getStart(), false);
        gotoVc(*doc_, vc, text->getEnd(), true);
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
            n += std::max(0, last - col1_ + 1);
        }
        return n;
    });
}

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
        Reference<css::beans::XPropertySet> p(doc_->table(table_)->getRows()->getByIndex(row1_ - 1), UNO_QUERY_THROW);
        bool autoHeight = true;
        p->getPropertyValue("IsAutoHeight") >>= autoHeight;
        return autoHeight ? int(wdRowHeightAuto) : int(wdRowHeightAtLeast);
    });
}

void Cells::AutoFit() const { setHeightRule(wdRowHeightAuto); }

}   // namespace word
