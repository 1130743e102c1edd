// Bookmarks of a document: names looked up without regard to case, added over a range or the
// selection, moved rather than duplicated.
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

using namespace detail;

// ---------------------------------------------------------------------------------------------
// Bookmarks

namespace {

// Carries out Word's bookmark operations on the office document's own collection of marks. The
// collection's methods turn the caller's name into its stored spelling and hand out Bookmark
// objects that hold just the document and that name. A Bookmark therefore finds its mark again at
// each call that needs its place, and sees it wherever edits have moved it. Adding a mark first
// removes those of the same name, then goes either through the window's own command or through a
// model cursor. Start and End are counted by a routine running inside the office.
Reference<css::container::XNameAccess> bookmarksOf(const std::shared_ptr<DocState>& doc)
{
    if (!doc)
        throw Error(noDocumentOpen());
    return doc->bookmarksAccess();
}

// Gives the order that numbers the marks for Item(index) and names().
QStringList sortedNames(const Reference<css::container::XNameAccess>& marks)
{
    QStringList names;
    for (const auto& n : marks->getElementNames())
        names << qs(n);
    // Names that differ only in case fall back to the exact comparison, so their order does not
    // depend on how the office lists them: b, a, A gives A, a, b.
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        const int c = a.compare(b, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a < b;
    });
    return names;
}

// Returns the stored spelling, or an empty string when no mark matches. Asked for "total" when the
// document holds "Total", it answers "Total".
QString findName(const Reference<css::container::XNameAccess>& marks, const QString& name)
{
    // The exact spelling wins over one that differs in case, and spares the walk through the
    // names.
    if (marks->hasByName(ou(name)))
        return name;
    for (const auto& n : marks->getElementNames())
        if (qs(n).compare(name, Qt::CaseInsensitive) == 0)
            return qs(n);
    return {};
}

// Needs the stored spelling, since getByName compares names exactly: pass names through findName
// first.
Reference<css::text::XTextRange> anchorOf(const std::shared_ptr<DocState>& doc, const QString& storedName)
{
    auto marks = bookmarksOf(doc);
    Reference<css::text::XTextContent> bm(marks->getByName(ou(storedName)), UNO_QUERY_THROW);
    return bm->getAnchor();
}

}   // namespace

bool Bookmarks::isValidName(const QString& name)
{
    // One letter, then up to 39 letters, digits or underscores, 40 characters in all: "Total_2"
    // passes, "2Total" and "my mark" do not.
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
        // Keeps the stored spelling, not the caller's, because the Bookmark's own methods look the
        // mark up by this exact name.
        b.name_ = stored;
        return b;
    });
}

Bookmark Bookmarks::Item(int index) const
{
    return guarded([&] {
        const QStringList names = sortedNames(bookmarksOf(doc_));
        // The index counts from 1 in the sorted order, so with three marks 0 and 4 are refused.
        // The list is read afresh at each call: adding or deleting a mark can shift the numbers of
        // the others.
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

void detail::removeMarkNamed(DocState& doc, const QString& name)
{
    // The office would keep an old mark of that name and rename the new one: Word moves it.
    auto marks = doc.bookmarksAccess();
    // The names are a copy taken before the loop, so removing marks does not disturb it. The loop
    // goes on after a match, so several spellings of one name all go.
    for (const auto& n : marks->getElementNames())
        if (qs(n).compare(name, Qt::CaseInsensitive) == 0) {
            Reference<css::text::XTextContent> bm(marks->getByName(n), UNO_QUERY_THROW);
            // A mark has to be removed through the text that holds it, which may be a table cell
            // or a header rather than the main text.
            bm->getAnchor()->getText()->removeTextContent(bm);
        }
    if (isSubtotalName(name))
        doc.subtotalKnown = false;   // a sub-total mark may move to another table
}

// Call removeMarkNamed first: this inserts without looking for a mark that already bears the name.
void detail::insertMark(DocState& doc, const QString& name, const Reference<css::text::XText>& text,
                        const Reference<css::text::XTextRange>& where, bool absorb)
{
    // The new mark belongs to no text until insertTextContent places it, so it gets its name
    // before it appears in the document.
    Reference<css::text::XTextContent> bm(doc.factory()->createInstance("com.sun.star.text.Bookmark"), UNO_QUERY_THROW);
    Reference<css::container::XNamed>(bm, UNO_QUERY_THROW)->setName(ou(name));
    text->insertTextContent(where, bm, absorb);
}

Bookmark Bookmarks::Add(const QString& name, const class Range& range) const
{
    return guarded([&] {
        // Checked before anything is removed, so a bad name leaves the existing marks as they are.
        if (!isValidName(name))
            throw Error(QStringLiteral("Bad bookmark name."));
        auto marks = bookmarksOf(doc_);
        need(doc_);
        removeMarkNamed(*doc_, name);
        Bookmark b;
        b.doc_ = doc_;
        b.name_ = name;
        // A null range stands for the selection. A selected block of cells takes the longer way
        // below.
        if (range.isNull() && !doc_->blockSelected) {
            // Over the selection: the office's own command marks what the window selects, in one
            // request (a mark made through the interfaces needs the selection's text, a cursor on
            // it and the new mark's own interfaces).
            doc_->dispatch(".uno:InsertBookmark", {office::prop("Bookmark", ou(name))}, false);
            // The command's outcome is judged by looking for the mark itself.
            if (!marks->hasByName(ou(name)))
                throw Error(QStringLiteral("Word could not add the bookmark %1 here.").arg(name));
            return b;
        }
        Reference<css::text::XTextRange> where;
        Reference<css::text::XText> text;
        if (!range.isNull()) {
            need(range.data_);
            // Text and cell ranges carry a cursor that can be marked directly; for the other kinds
            // the mark goes over what startRange() gives.
            if (range.data_->kind == RangeData::Text || range.data_->kind == RangeData::Cell)
                where = asRange(range.data_->cursor);
            else
                where = range.data_->startRange();
            text = where->getText();
            where = asRange(text->createTextCursorByRange(where));
        } else {
            // Over a block of cells the layer selected: a model cursor on the caret (the view
            // cursor itself is no place for a mark inside a table).
            auto vc = doc_->vc();
            text = vc->getText();
            where = asRange(text->createTextCursorByRange(asRange(vc)));
        }
        // Absorbing: the mark spans the range (a collapsed range gives a collapsed mark).
        insertMark(*doc_, name, text, where, true);
        return b;
    });
}

QString Bookmark::Name() const { return name_; }

Range Bookmark::Range() const
{
    // word::Range is written in full because inside Bookmark the plain name Range means this
    // method.
    return guarded([&] { return word::Range(textRange(doc_, anchorOf(doc_, name_))); });
}

int Bookmark::Start() const
{
    // The flag chooses which edge of the mark is counted: false its start, true its end. A mark
    // that has gone raises the no-such-member error.
    return guarded([&] { return positionOfMark(*need(doc_), name_, false); });
}

int Bookmark::End() const
{
    return guarded([&] { return positionOfMark(*need(doc_), name_, true); });
}

bool Bookmark::Empty() const
{
    return guarded([&] {
        auto a = anchorOf(doc_, name_);
        // An anchor cannot tell whether it is collapsed; a text cursor made over it can.
        return a->getText()->createTextCursorByRange(a)->isCollapsed();
    });
}

void Bookmark::Select() const
{
    guarded([&] {
        auto a = anchorOf(doc_, name_);
        auto vc = doc_->vc();
        // Formats waiting for the next typed text belong to the old caret place, so they are
        // dropped before the caret moves.
        doc_->pending = {};
        doc_->activeAtStart = false;
        // The first move puts the caret at the mark's start, the second extends the selection to
        // its end, which matches activeAtStart being false.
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
        // Cleared whatever the name, whereas removeMarkNamed does it only for sub-total names.
        doc_->subtotalKnown = false;
    });
}

}   // namespace word
