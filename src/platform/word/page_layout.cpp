// How a text lies on paper: the widths of a table's columns and the page setup of its first page.
#include "platform/word/word_impl.h"

#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/container/XNameAccess.hpp>
#include <com/sun/star/style/XStyleFamiliesSupplier.hpp>
#include <com/sun/star/text/HoriOrientation.hpp>
#include <com/sun/star/text/TableColumnSeparator.hpp>

#include <algorithm>
#include <cmath>

namespace word {

using namespace detail;

namespace {

// Points to the office's hundredths of a millimetre.
constexpr double HundredthsPerPoint = 2540.0 / 72.0;

struct ColumnEdges {
    Reference<css::beans::XPropertySet> table;
    Sequence<css::text::TableColumnSeparator> separators;
    double relativeSum = 0;
    double width = 0;   // hundredths of a millimetre
};

Reference<css::beans::XPropertySet> firstPageStyle(DocState& d);

ColumnEdges edgesOf(DocState& d, const QString& name)
{
    ColumnEdges e;
    e.table.set(d.table(name), UNO_QUERY_THROW);
    e.table->getPropertyValue("TableColumnSeparators") >>= e.separators;
    sal_Int16 sum = 0;
    e.table->getPropertyValue("TableColumnRelativeSum") >>= sum;
    e.relativeSum = sum;
    sal_Int32 width = 0;
    e.table->getPropertyValue("Width") >>= width;
    e.width = width;
    // A table as wide as the text reports the width it had before any layout (a hidden text is
    // not laid out): it is the page's width between the margins.
    sal_Int16 orientation = css::text::HoriOrientation::NONE;
    e.table->getPropertyValue("HoriOrient") >>= orientation;
    if (orientation == css::text::HoriOrientation::FULL) {
        const auto page = firstPageStyle(d);
        sal_Int32 pageWidth = 0, left = 0, right = 0;
        page->getPropertyValue("Width") >>= pageWidth;
        page->getPropertyValue("LeftMargin") >>= left;
        page->getPropertyValue("RightMargin") >>= right;
        if (pageWidth - left - right > 0)
            e.width = pageWidth - left - right;
    }
    if (e.relativeSum <= 0 || e.width <= 0)
        throw Error(QStringLiteral("The table has no width."));
    return e;
}

// The column's left and right edges, in the table's relative units.
std::pair<double, double> span(const ColumnEdges& e, int column)
{
    const int n = e.separators.getLength() + 1;
    if (column < 1 || column > n)
        throw Error(noSuchMember());
    const double left = column == 1 ? 0 : e.separators[column - 2].Position;
    const double right = column == n ? e.relativeSum : e.separators[column - 1].Position;
    return {left, right};
}

Reference<css::beans::XPropertySet> firstPageStyle(DocState& d)
{
    Reference<css::beans::XPropertySet> start(d.body()->createTextCursor(), UNO_QUERY_THROW);
    OUString name;
    start->getPropertyValue("PageStyleName") >>= name;
    Reference<css::style::XStyleFamiliesSupplier> families(d.model, UNO_QUERY_THROW);
    Reference<css::container::XNameAccess> styles(families->getStyleFamilies()->getByName("PageStyles"), UNO_QUERY_THROW);
    return Reference<css::beans::XPropertySet>(styles->getByName(name), UNO_QUERY_THROW);
}

}  // namespace

double Column::Width() const
{
    return guarded([&] {
        need(doc_);
        const ColumnEdges e = edgesOf(*doc_, table_);
        const auto [left, right] = span(e, col_);
        return (right - left) / e.relativeSum * e.width / HundredthsPerPoint;
    });
}

void Column::setWidth(double points) const
{
    guarded([&] {
        need(doc_);
        ColumnEdges e = edgesOf(*doc_, table_);
        const int n = e.separators.getLength() + 1;
        if (n == 1)
            return;   // a single column is as wide as its table
        const auto [left, right] = span(e, col_);
        const double wanted = points * HundredthsPerPoint / e.width * e.relativeSum;
        auto* edges = e.separators.getArray();
        if (col_ < n) {
            // The columns to its right move over by the difference; the last one gives or takes
            // it, down to a sliver.
            const double last = e.relativeSum - edges[n - 2].Position;
            const double delta = std::min(wanted - (right - left), last - 1);
            const double shrink = std::max(delta, 1 - (right - left));
            for (int i = col_ - 1; i <= n - 2; ++i)
                edges[i].Position = sal_Int16(std::lround(edges[i].Position + shrink));
        } else {
            // The last column: its left edge moves, within the column before it.
            const double limit = n > 2 ? edges[n - 3].Position : 0;
            edges[n - 2].Position = sal_Int16(std::lround(std::clamp(right - wanted, limit + 1, right - 1)));
        }
        e.table->setPropertyValue("TableColumnSeparators", Any(e.separators));
    });
}

PageSetup Document::PageSetup() const
{
    if (!doc_)
        throw Error(noSuchMember());
    class PageSetup p;
    p.doc_ = doc_;
    return p;
}

bool PageSetup::DifferentFirstPageHeaderFooter() const
{
    return guarded([&] {
        need(doc_);
        bool shared = true;
        firstPageStyle(*doc_)->getPropertyValue("FirstIsShared") >>= shared;
        return !shared;
    });
}

void PageSetup::setDifferentFirstPageHeaderFooter(bool different) const
{
    guarded([&] {
        need(doc_);
        const auto style = firstPageStyle(*doc_);
        bool shared = true;
        style->getPropertyValue("FirstIsShared") >>= shared;
        if (shared == !different)
            return;
        style->setPropertyValue("FirstIsShared", Any(!different));
        if (!different)
            return;
        // The office starts the first page's header and footer as copies of the others; they
        // start empty, as the word processor's own first page.
        for (const char* text : {"HeaderTextFirst", "FooterTextFirst"}) {
            Reference<css::text::XText> first;
            try {
                style->getPropertyValue(OUString::createFromAscii(text)) >>= first;
            } catch (const css::uno::Exception&) {
            }
            if (first.is())
                first->setString(OUString());
        }
    });
}

}  // namespace word
