// The main text's tables read in one call (texts, sub-totals, places against bookmarks), their
// texts written back without losing the cells' formats, and sub-total tables told by structure.
#include "platform/word/word_impl.h"

#include <com/sun/star/container/XNamed.hpp>
#include <com/sun/star/lang/IllegalArgumentException.hpp>
#include <com/sun/star/sheet/XCellRangeData.hpp>
#include <com/sun/star/text/XTextContent.hpp>

namespace word {
namespace detail {

bool isSubtotalName(const QString& name)
{
    // STOTPLUS… starts with STOT as well.
    return name.startsWith(QLatin1String("STOT"), Qt::CaseInsensitive);
}

namespace {

// The first cell's start and the last cell's end of a top-level table.
Reference<css::text::XTextRange> tableEdge(const DocState& d, const QString& table, bool end)
{
    auto t = d.table(table);
    if (!end)
        return Reference<css::text::XText>(t->getCellByName("A1"), UNO_QUERY_THROW)->getStart();
    const int rows = t->getRows()->getCount();
    return Reference<css::text::XText>(t->getCellByName(ou(cellName(rows, columnCount(t, rows)))), UNO_QUERY_THROW)->getEnd();
}

// The top-level table holding a place of the main text, by comparing with each table's edges
// (for places in nested tables, whose own table is not a top-level one); "" when none.
QString topTableHolding(const DocState& d, const QStringList& order, const Reference<css::text::XTextRange>& place)
{
    auto cmp = d.bodyCompare();
    for (const QString& name : order) {
        try {
            if (cmp->compareRegionStarts(tableEdge(d, name, false), place) >= 0
                && cmp->compareRegionStarts(place, tableEdge(d, name, true)) >= 0)
                return name;
        } catch (const css::lang::IllegalArgumentException&) {
            return {};   // not in the main text
        }
    }
    return {};
}

}   // namespace

const std::map<QString, QString>& DocState::subtotalTables() const
{
    const QStringList order = bodyTables();
    auto marks = bookmarksAccess();
    QStringList names;
    for (const auto& n : marks->getElementNames())
        if (isSubtotalName(qs(n)))
            names << qs(n);
    if (subtotalKnown && names == subtotalMarksSeen)
        return subtotalTableOf;
    std::map<QString, QString> tableOf;
    for (const QString& n : names) {
        Reference<css::text::XTextContent> mark(marks->getByName(ou(n)), UNO_QUERY_THROW);
        auto anchor = mark->getAnchor();
        Reference<css::beans::XPropertySet> p(anchor, UNO_QUERY_THROW);
        Reference<css::text::XTextTable> t;
        p->getPropertyValue("TextTable") >>= t;
        if (!t.is())
            continue;   // not in a table
        QString table = qs(Reference<css::container::XNamed>(t, UNO_QUERY_THROW)->getName());
        if (!order.contains(table))
            table = topTableHolding(*this, order, anchor->getStart());
        if (!table.isEmpty())
            tableOf[n] = table;
    }
    subtotalMarksSeen = names;
    subtotalTableOf = std::move(tableOf);
    subtotalKnown = true;
    return subtotalTableOf;
}

}   // namespace detail

using namespace detail;

bool Table::isSubtotal() const
{
    return guarded([&] {
        need(doc_);
        for (const auto& [mark, table] : doc_->subtotalTables())
            if (table == name_)
                return true;
        return false;
    });
}

DocumentSnapshot Document::snapshot(const QStringList& bookmarks) const
{
    return guarded([&] {
        if (!doc_)
            throw Error(noDocumentOpen());
        need(doc_);
        DocumentSnapshot snap;
        snap.bookmarks = bookmarks;
        const QStringList order = doc_->bodyTables();
        for (const QString& name : order) {
            TableSnapshot ts;
            ts.table.doc_ = doc_;
            ts.table.name_ = name;
            ts.texts = tableTexts(doc_->table(name));
            ts.rows = ts.texts.size();
            for (const auto& r : ts.texts)
                ts.columns = std::max(ts.columns, int(r.size()));
            ts.placement.fill(Placement::Elsewhere, bookmarks.size());
            snap.tables << ts;
        }
        for (const auto& [mark, table] : doc_->subtotalTables()) {
            const int i = order.indexOf(table);
            if (i >= 0)
                snap.tables[i].subtotalMarks << mark;
        }
        for (auto& t : snap.tables)
            t.subtotalMarks.sort(Qt::CaseInsensitive);

        // Places against the bookmarks: tables are in document order, so the first table ending
        // after the bookmark's start is the one that may hold it; a binary search finds it.
        auto marks = doc_->bookmarksAccess();
        auto cmp = doc_->bodyCompare();
        for (int b = 0; b < bookmarks.size(); ++b) {
            QString stored;
            if (marks->hasByName(ou(bookmarks[b]))) {
                stored = bookmarks[b];
            } else {
                for (const auto& n : marks->getElementNames())
                    if (qs(n).compare(bookmarks[b], Qt::CaseInsensitive) == 0)
                        stored = qs(n);
            }
            if (stored.isEmpty() || order.isEmpty())
                continue;
            Reference<css::text::XTextContent> mark(marks->getByName(ou(stored)), UNO_QUERY_THROW);
            auto at = mark->getAnchor()->getStart();
            auto endOf = [&](int i) {
                const auto& ts = snap.tables[i];
                auto t = doc_->table(order[i]);
                const int lastWidth = ts.texts.isEmpty() ? 1 : int(ts.texts.last().size());
                return Reference<css::text::XText>(t->getCellByName(ou(cellName(ts.rows, lastWidth))), UNO_QUERY_THROW)->getEnd();
            };
            try {
                int lo = 0, hi = order.size();   // first table whose end is not before the mark
                while (lo < hi) {
                    const int mid = (lo + hi) / 2;
                    if (cmp->compareRegionStarts(endOf(mid), at) > 0)
                        lo = mid + 1;
                    else
                        hi = mid;
                }
                for (int i = 0; i < order.size(); ++i)
                    snap.tables[i].placement[b] = i < lo ? Placement::Before : Placement::After;
                if (lo < order.size()) {
                    auto start = Reference<css::text::XText>(doc_->table(order[lo])->getCellByName("A1"), UNO_QUERY_THROW)->getStart();
                    if (cmp->compareRegionStarts(start, at) >= 0)
                        snap.tables[lo].placement[b] = Placement::Holds;
                }
            } catch (const css::lang::IllegalArgumentException&) {
                // A header's or footer's bookmark: no place against the main text's tables.
                for (auto& t : snap.tables)
                    t.placement[b] = Placement::Elsewhere;
            }
        }
        return snap;
    });
}

void Table::writeBack(const QVector<QStringList>& texts, const QVector<QStringList>& current) const
{
    guarded([&] {
        need(doc_);
        doc_->caretCell.reset();   // as for every table asked for by name
        const QVector<QStringList> old = current.isEmpty() ? tableTexts(doc_->table(name_)) : current;
        QVector<CellEdit> edits;
        for (int r = 0; r < texts.size() && r < old.size(); ++r) {
            for (int c = 0; c < texts[r].size() && c < old[r].size(); ++c) {
                if (texts[r][c] == old[r][c])
                    continue;
                const QString from = officeText(old[r][c]);
                const QString to = officeText(texts[r][c]);
                CellEdit e;
                e.cell = cellName(r + 1, c + 1);
                // Only the part that changes is replaced: the characters kept keep their format,
                // the new ones take the format of the characters they replace, or of the character
                // before them. The common end is taken first, so that a change next to a hidden
                // reference at the end of a cell stays outside it.
                int suffix = 0;
                while (suffix < from.size() && suffix < to.size()
                       && from[from.size() - 1 - suffix] == to[to.size() - 1 - suffix])
                    ++suffix;
                int prefix = 0;
                while (prefix < from.size() - suffix && prefix < to.size() - suffix && from[prefix] == to[prefix])
                    ++prefix;
                if (prefix == 0 && suffix == 0) {
                    // All of it changes: a format that covered the whole cell stays on the new text.
                    e.text = to;
                } else {
                    e.keep = prefix;
                    e.count = from.size() - prefix - suffix;
                    e.text = to.mid(prefix, to.size() - prefix - suffix);
                }
                edits << e;
            }
        }
        // Cell by cell from here, each cell cost about ten messages; inside the office the whole
        // table is one request, with the layout held until its last cell.
        writeCellsInOffice(*doc_, name_, edits);
    });
}

}   // namespace word
