// The spreadsheet layer over LibreOffice Calc, in the program's spreadsheet office process: worksheets.
#include "platform/excel/excel_impl.h"

namespace excel {

using namespace detail;

// ---------------------------------------------------------------------------------------------
// Worksheets

Range Range::make(std::shared_ptr<BookState> book, const QString& sheet, int r1, int c1, int r2, int c2)
{
    // Stores the corners as given, neither checking nor ordering them, and holds no reference to a
    // spreadsheet object beyond the book.
    Range r;
    r.book_ = std::move(book);
    r.sheetName_ = sheet;
    r.row1_ = r1;
    r.col1_ = c1;
    r.row2_ = r2;
    r.col2_ = c2;
    return r;
}


// Answers from the stored name without asking the spreadsheet. That name is how the other methods
// find their sheet, and only setName() on this same object changes it.
QString Worksheet::Name() const { return name_; }

void Worksheet::setName(const QString& name)
{
    guarded([&] {
        live(book_);
        // Refuses an empty name, one over 31 characters, and one holding a colon, slash,
        // backslash, question mark, asterisk or square bracket.
        if (name.isEmpty() || name.size() > 31 || name.contains(QRegularExpression(QStringLiteral("[:\\\\/?*\\[\\]]"))))
            throw Error(QStringLiteral("The sheet name \"%1\" is not valid.").arg(name));
        auto sheets = book_->sheets();
        for (const auto& n : sheets->getElementNames())
            if (qs(n).compare(name, Qt::CaseInsensitive) == 0 && qs(n) != name_)
                throw Error(QStringLiteral("That name is already taken. Try a different one."));
        Reference<css::container::XNamed>(book_->sheet(name_), UNO_QUERY_THROW)->setName(ou(name));
        // Follows the rename, so a failure there leaves this object still pointing at its sheet.
        name_ = name;
    });
}

// Position counted from 1 among the book's sheets, hidden ones included. With sheets A, B and C, B
// is found at i = 1 and gives 2. The comparison is exact, case included.
int Worksheet::Index() const
{
    return guarded([&] {
        live(book_);
        const auto names = book_->sheets()->getElementNames();
        for (int i = 0; i < names.getLength(); ++i)
            if (qs(names[i]) == name_)
                return i + 1;
        throw Error(noSuchMember());
    });
}

void Worksheet::Activate()
{
    guarded([&] {
        live(book_);
        auto sheet = book_->sheet(name_);
        Reference<css::sheet::XSpreadsheetView> view(book_->controller(), UNO_QUERY_THROW);
        view->setActiveSheet(sheet);
        // The active sheet is read back because the request alone does not show whether the view
        // followed it.
        Reference<css::container::XNamed> active(view->getActiveSheet(), UNO_QUERY_THROW);
        if (qs(active->getName()) != name_)
            throw Error(QStringLiteral("The sheet %1 cannot be activated: it is hidden.").arg(name_));
    });
}

int Worksheet::Visible() const
{
    return guarded([&] {
        live(book_);
        Reference<css::beans::XPropertySet> p(book_->sheet(name_), UNO_QUERY_THROW);
        // The extraction leaves v untouched when the property holds no boolean, so such a sheet
        // counts as visible.
        bool v = true;
        p->getPropertyValue("IsVisible") >>= v;
        return v ? int(xlSheetVisible) : int(xlSheetHidden);
    });
}

void Worksheet::setVisible(int visibility)
{
    guarded([&] {
        live(book_);
        // Both xlSheetVisible and 1 show the sheet; any other value hides it, and Visible() then
        // reports xlSheetHidden whichever value was used.
        const bool show = visibility == xlSheetVisible || visibility == 1;
        Reference<css::beans::XPropertySet> p(book_->sheet(name_), UNO_QUERY_THROW);
        p->setPropertyValue("IsVisible", Any(show));
        // Starts as the opposite of the wanted state, so a property that cannot be read counts as
        // a failure. Hiding the last visible sheet gives show = false and reads back true, which
        // raises the error.
        bool now = !show;
        p->getPropertyValue("IsVisible") >>= now;
        if (now != show)
            throw Error(QStringLiteral("Unable to set the Visible property: a workbook must keep at least one visible sheet."));
    });
}

Range Worksheet::Range(const QString& addressOrName) const
{
    return guarded([&] {
        live(book_);
        auto sheet = book_->sheet(name_);
        Reference<css::table::XCellRange> cr(sheet, UNO_QUERY_THROW);
        Reference<css::table::XCellRange> found;
        try {
            // An unknown name makes this call throw; the exception is swallowed so that found
            // stays empty and the error below can name the text and the sheet.
            found = cr->getCellRangeByName(ou(addressOrName));
        } catch (const css::uno::RuntimeException&) {
        }
        if (!found.is())
            throw Error(QStringLiteral("Method 'Range' of object '_Worksheet' failed: \"%1\" is not a cell or a name of sheet %2.")
                            .arg(addressOrName, name_));
        // The address counts from 0: "B2:C4" gives columns 1 to 2 and rows 1 to 3.
        return rangeOf(book_, name_, Reference<css::sheet::XCellRangeAddressable>(found, UNO_QUERY_THROW)->getRangeAddress());
    });
}

Range Worksheet::Cells(int row, int column) const
{
    if (row < 1 || column < 1)
        throw Error(QStringLiteral("Application-defined or object-defined error: cell %1,%2.").arg(row).arg(column));
    // Callers count from 1 and the address from 0, so Cells(2, 3), which is C2, becomes row 1 and
    // column 2. Start and end are equal because the range is one cell.
    css::table::CellRangeAddress a;
    a.StartRow = a.EndRow = row - 1;
    a.StartColumn = a.EndColumn = column - 1;
    return rangeOf(book_, name_, a);
}

Range Worksheet::UsedRange() const
{
    return guarded([&] {
        live(book_);
        auto sheet = book_->sheet(name_);
        auto cursor = sheet->createCursor();
        Reference<css::sheet::XUsedAreaCursor> used(cursor, UNO_QUERY_THROW);
        // The order and the flags matter: false moves the cursor to the first used cell, then true
        // stretches it to the last one. With data from B2 to D9 the cursor ends as B2:D9.
        used->gotoStartOfUsedArea(false);
        used->gotoEndOfUsedArea(true);
        return rangeOf(book_, name_, Reference<css::sheet::XCellRangeAddressable>(cursor, UNO_QUERY_THROW)->getRangeAddress());
    });
}

int Worksheets::Count() const
{
    return guarded([&] { return int(live(book_)->sheets()->getElementNames().getLength()); });
}

QStringList Worksheets::names() const
{
    return guarded([&] {
        QStringList out;
        for (const auto& n : live(book_)->sheets()->getElementNames())
            out << qs(n);
        return out;
    });
}

Worksheet Worksheets::Item(int index) const
{
    return guarded([&] {
        // The list is read anew on each call, so an index follows the current sheet order. Valid
        // indexes run from 1 to the count; 0 is refused, not taken as the first sheet.
        const QStringList n = names();
        if (index < 1 || index > n.size())
            throw Error(noSuchMember());
        Worksheet w;
        w.book_ = book_;
        w.name_ = n[index - 1];
        return w;
    });
}

Worksheet Worksheets::Item(const QString& name) const
{
    return guarded([&] {
        for (const QString& n : names())
            if (n.compare(name, Qt::CaseInsensitive) == 0) {
                Worksheet w;
                w.book_ = book_;
                // Keeps the book's spelling, not the caller's: asking for "data" returns a sheet
                // named "Data", which Index() needs for its exact comparison.
                w.name_ = n;
                return w;
            }
        throw Error(noSuchMember());
    });
}

Worksheet Worksheets::Add(const QString& name) const
{
    return guarded([&] {
        auto sheets = live(book_)->sheets();
        // The position counts from 0, so the current count places the new sheet last: with three
        // sheets it goes in at 3 and becomes the fourth.
        sheets->insertNewByName(ou(name), static_cast<sal_Int16>(sheets->getElementNames().getLength()));
        Worksheet w;
        w.book_ = book_;
        w.name_ = name;
        return w;
    });
}

}   // namespace excel
