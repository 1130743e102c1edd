// Character format of a range (the selection's own goes through selection.cpp).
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

// Reads and writes the character format of a range or of the selection, translating between Word's
// values and the office's Char properties. Each getter and setter hands a small function to
// fontGet or fontSet, which choose the target: the selection when there is an application state,
// otherwise the range's cursor or block of cells. When the selection supplies a pending format,
// setters record their value there and getters look there before they ask the document. Otherwise
// a setter's value goes through applyFormat. Text of mixed format reads as wdUndefined, or as an
// empty font name.
int tristate(const Reference<css::beans::XPropertySet>& props, const char* name, const std::function<bool(const Any&)>& isOn)
{
    const OUString n = OUString::createFromAscii(name);
    // A plain query: an object that cannot report property states is simply read by its value.
    Reference<css::beans::XPropertyState> st(props, UNO_QUERY);
    // Ambiguous means the text differs within the range, for example half of it bold, so neither
    // wdTrue nor wdFalse would be right.
    if (st.is() && st->getPropertyState(n) == css::beans::PropertyState_AMBIGUOUS_VALUE)
        return wdUndefined;
    return isOn(props->getPropertyValue(n)) ? wdTrue : wdFalse;
}

// Writes just the fields that are set in the format; the others stay as they are in the document.
// The colour must already be in the office's RGB order, with -1 for automatic.
void applyFormat(const Reference<css::beans::XPropertySet>& p, const PendingFormat& f)
{
    // One request for the whole format.
    std::vector<std::pair<OUString, Any>> values;
    // Tests whether a value was given, not whether it is true: hidden set to false must still be
    // written to show the text again.
    if (f.hidden)
        values.emplace_back("CharHidden", Any(*f.hidden));
    if (f.size)
        values.emplace_back("CharHeight", Any(float(*f.size)));
    if (f.name)
        values.emplace_back("CharFontName", Any(ou(*f.name)));
    if (f.color)
        values.emplace_back("CharColor", Any(sal_Int32(*f.color)));
    // The casts give each value the type the office declares for its property: a short for the
    // underline, a float for the height, a long for the colour.
    if (f.underline)
        values.emplace_back("CharUnderline", Any(sal_Int16(*f.underline ? css::awt::FontUnderline::SINGLE : css::awt::FontUnderline::NONE)));
    if (f.bold)
        values.emplace_back("CharWeight", Any(*f.bold ? css::awt::FontWeight::BOLD : css::awt::FontWeight::NORMAL));
    if (values.empty())
        return;
    // setPropertyValues wants the names in alphabetical order.
    std::sort(values.begin(), values.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    Reference<css::beans::XMultiPropertySet> multi(p, UNO_QUERY);
    // With a single value the combined call would save nothing.
    if (!multi.is() || values.size() == 1) {
        for (const auto& [name, value] : values)
            p->setPropertyValue(name, value);
        return;
    }
    // Two parallel lists: the value at a position belongs to the name at the same position, which
    // is why the pairs were sorted before being split.
    Sequence<OUString> names(values.size());
    Sequence<Any> anys(values.size());
    for (size_t i = 0; i < values.size(); ++i) {
        names.getArray()[i] = values[i].first;
        anys.getArray()[i] = values[i].second;
    }
    try {
        // If this fails with a runtime exception, the values are set again one by one from the
        // first; setting one twice gives the same result.
        multi->setPropertyValues(names, anys);
    } catch (const css::uno::RuntimeException&) {
        // Some of the office's objects offer the call without carrying it out (cell blocks).
        for (const auto& [name, value] : values)
            p->setPropertyValue(name, value);
    }
}

}   // namespace detail

using namespace detail;

// ---------------------------------------------------------------------------------------------
// Font of a range (the selection's font is in selection.cpp)

static Reference<css::beans::XPropertySet> rangeProps(const RangeData& d)
{
    // Text and cell ranges are formatted through their cursor; the remaining kinds are blocks of a
    // table, addressed by cell names.
    if (d.kind == RangeData::Text || d.kind == RangeData::Cell)
        return Reference<css::beans::XPropertySet>(d.cursor, UNO_QUERY_THROW);
    auto t = d.doc->table(d.table);
    const int rows = t->getRows()->getCount();
    // A last row or column of 0 means up to the table's end. The column count is taken from the
    // last row, since rows may differ in width.
    const int r2 = d.row2 > 0 ? d.row2 : rows;
    const int c2 = d.col2 > 0 ? d.col2 : columnCount(t, r2);
    Reference<css::table::XCellRange> cr(t, UNO_QUERY_THROW);
    // First row and column are raised to at least 1. In a table of five rows, rows 0 to 0 and
    // columns 2 to 2 give "B1:B5".
    auto block = cr->getCellRangeByName(ou(cellName(std::max(1, d.row1), std::max(1, d.col1)) + ":" + cellName(r2, c2)));
    return Reference<css::beans::XPropertySet>(block, UNO_QUERY_THROW);
}


namespace {

template <class Get>
auto fontGet(const class Font& f, const std::shared_ptr<AppState>& app, const std::shared_ptr<RangeData>& range, Get get)
{
    Q_UNUSED(f);
    return guarded([&] {
        // Stays null unless selectionProps points it at a pending format, so the getters must test
        // it before use.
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
        // Starts empty and receives only what the caller sets. Copying just those fields below
        // keeps earlier pending choices: bold, then a size, leaves both waiting.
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
    // The current state counts for wdToggle alone; otherwise 0 is off and every other value is on.
    if (v == wdToggle)
        return !current;
    return v != 0;
}

// Swaps the first and third bytes and keeps the middle one, so the same function converts both
// ways: Word's red 0x0000FF becomes 0xFF0000, and back again.
int bgrToRgb(int v) { return ((v & 0xFF) << 16) | (v & 0xFF00) | ((v >> 16) & 0xFF); }

// RGB values at the positions of Word's colour indexes, so index 6 is red, 0xFF0000. Entry 0 only
// fills the place of the automatic colour.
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
    // The document is asked only for a toggle. Partly hidden text reads as wdUndefined, which is
    // not wdTrue, so toggling hides all of it.
    const int cur = (value == wdToggle) ? Hidden() : 0;
    fontSet(app_, range_, [&](PendingFormat& f) { f.hidden = truth(value, cur == wdTrue); });
}

int Font::Bold() const
{
    return fontGet(*this, app_, range_, [](const Reference<css::beans::XPropertySet>& p, PendingFormat* pend) {
        if (pend && pend->bold)
            return *pend->bold ? wdTrue : wdFalse;
        // Weights are percentages with 100 as normal, so any heavier weight counts as bold, not
        // just the one setBold writes.
        return tristate(p, "CharWeight", [](const Any& a) { float w = 100; a >>= w; return w > 100.0f; });
    });
}

void Font::setBold(int value)
{
    // As with setHidden, toggling text that is only partly bold makes all of it bold.
    const int cur = (value == wdToggle) ? Bold() : 0;
    fontSet(app_, range_, [&](PendingFormat& f) { f.bold = truth(value, cur == wdTrue); });
}

int Font::Underline() const
{
    return fontGet(*this, app_, range_, [](const Reference<css::beans::XPropertySet>& p, PendingFormat* pend) {
        // The casts to int keep one return type throughout the function, which the compiler needs
        // to deduce it.
        if (pend && pend->underline)
            return *pend->underline ? int(wdUnderlineSingle) : int(wdUnderlineNone);
        // Any line style counts as underlined, so a double or wavy line also reads as
        // wdUnderlineSingle.
        const int t = tristate(p, "CharUnderline", [](const Any& a) { sal_Int16 u = 0; a >>= u; return u != 0; });
        return t == wdUndefined ? wdUndefined : (t == wdTrue ? int(wdUnderlineSingle) : int(wdUnderlineNone));
    });
}

void Font::setUnderline(int value)
{
    // A single line and wdTrue switch the underline on; any other value removes it.
    fontSet(app_, range_, [&](PendingFormat& f) { f.underline = (value == wdUnderlineSingle || value == wdTrue) ? 1 : 0; });
}

double Font::Size() const
{
    // The return type is spelt out because the branches return both int (wdUndefined) and double.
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
    // Both limits are allowed: 1 and 1638 pass, 0.5 and 1639 are refused before the text or the
    // pending format is touched.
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
        // A name has no number to stand for mixed fonts, so an empty string does.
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
        // A value that cannot be read stays -1 and so reports the automatic colour, like any
        // negative value from the office.
        sal_Int32 c = -1;
        p->getPropertyValue("CharColor") >>= c;
        return c < 0 ? wdColorAutomatic : bgrToRgb(c);
    });
}

void Font::setColor(int bgr)
{
    // The automatic colour is a marker, not a mix of red, green and blue, so it is replaced by -1
    // before any bytes are swapped.
    fontSet(app_, range_, [&](PendingFormat& f) { f.color = bgr == wdColorAutomatic ? -1 : bgrToRgb(bgr); });
}

int Font::ColorIndex() const
{
    const int bgr = Color();
    if (bgr == wdUndefined)
        return wdUndefined;
    if (bgr == wdColorAutomatic)
        return wdAuto;
    // Color() answers in Word's byte order and the table is in RGB, so the bytes are swapped back
    // before comparing.
    const int rgb = bgrToRgb(bgr);
    for (int i = 1; i <= 8; ++i)
        if (colorIndexRgb[i] == rgb)
            return i;
    // A colour outside the eight gives the same answer as text of mixed colours.
    return wdUndefined;
}

void Font::setColorIndex(int index)
{
    // Also keeps the table access below within its nine entries.
    if (index < 0 || index > 8)
        throw Error(QStringLiteral("The colour index %1 is not available.").arg(index));
    // The table's values are already RGB, so unlike in setColor nothing is converted.
    fontSet(app_, range_, [&](PendingFormat& f) { f.color = index == wdAuto ? -1 : colorIndexRgb[index]; });
}

}   // namespace word
