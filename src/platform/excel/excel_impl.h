// Inside of the spreadsheet layer: the state behind the handles, and the helpers its files share.
#pragma once

#include "platform/excel/excel.h"
#include "platform/office/document.h"

#include "platform/office/uno.h"

#include <com/sun/star/awt/Point.hpp>
#include <com/sun/star/awt/PosSize.hpp>
#include <com/sun/star/awt/Size.hpp>
#include <com/sun/star/awt/XControlModel.hpp>
#include <com/sun/star/drawing/XControlShape.hpp>
#include <com/sun/star/drawing/XDrawPage.hpp>
#include <com/sun/star/drawing/XDrawPages.hpp>
#include <com/sun/star/drawing/XDrawPagesSupplier.hpp>
#include <com/sun/star/drawing/XShape.hpp>
#include <com/sun/star/form/FormComponentType.hpp>
#include <com/sun/star/awt/XDevice.hpp>
#include <com/sun/star/awt/XTopWindow2.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/container/XNameAccess.hpp>
#include <com/sun/star/container/XNamed.hpp>
#include <com/sun/star/frame/XController.hpp>
#include <com/sun/star/frame/XFrame.hpp>
#include <com/sun/star/frame/XStorable.hpp>
#include <com/sun/star/frame/XTitle.hpp>
#include <com/sun/star/lang/DisposedException.hpp>
#include <com/sun/star/lang/Locale.hpp>
#include <com/sun/star/lang/XMultiServiceFactory.hpp>
#include <com/sun/star/sheet/AddressConvention.hpp>
#include <com/sun/star/sheet/CellFlags.hpp>
#include <com/sun/star/sheet/FormulaResult.hpp>
#include <com/sun/star/sheet/XCalculatable.hpp>
#include <com/sun/star/sheet/XCellRangeAddressable.hpp>
#include <com/sun/star/sheet/XCellRangeData.hpp>
#include <com/sun/star/sheet/XCellRangeReferrer.hpp>
#include <com/sun/star/sheet/XFormulaParser.hpp>
#include <com/sun/star/sheet/XFormulaTokens.hpp>
#include <com/sun/star/sheet/XNamedRange.hpp>
#include <com/sun/star/sheet/XNamedRanges.hpp>
#include <com/sun/star/sheet/XSheetCellCursor.hpp>
#include <com/sun/star/sheet/XSheetOperation.hpp>
#include <com/sun/star/sheet/XSpreadsheet.hpp>
#include <com/sun/star/sheet/XSpreadsheetDocument.hpp>
#include <com/sun/star/sheet/XSpreadsheetView.hpp>
#include <com/sun/star/sheet/XSpreadsheets.hpp>
#include <com/sun/star/sheet/XUsedAreaCursor.hpp>
#include <com/sun/star/table/CellContentType.hpp>
#include <com/sun/star/table/CellAddress.hpp>
#include <com/sun/star/table/XCell.hpp>
#include <com/sun/star/table/XCellRange.hpp>
#include <com/sun/star/text/XText.hpp>
#include <com/sun/star/util/Date.hpp>
#include <com/sun/star/util/NumberFormat.hpp>
#include <com/sun/star/util/XCloseable.hpp>
#include <com/sun/star/util/XModifiable.hpp>
#include <com/sun/star/util/XNumberFormatTypes.hpp>
#include <com/sun/star/util/XNumberFormatsSupplier.hpp>
#include <com/sun/star/util/XNumberFormatter.hpp>
#include <com/sun/star/util/NotNumericException.hpp>
#include <com/sun/star/view/XSelectionSupplier.hpp>

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <cmath>

namespace excel {

using office::Any;
using office::OUString;
using office::Reference;
using office::Sequence;
using office::UNO_QUERY;
using office::UNO_QUERY_THROW;
using office::ou;
using office::qs;
namespace css = office::css;

QString workbookGone();
QString noSuchMember();
// The spreadsheet's words for what befalls its workbooks and for the office's failures.
const office::DocumentWords& excelWords();

// Runs f, turning every failure of the office into excel::Error.
template <class F>
auto guarded(F&& f) -> decltype(f())
{
    return office::translated<Error>(excelWords(), std::forward<F>(f));
}

namespace detail {

struct BookState;

// This Application's workbooks, in opening order, and the active one.
struct AppState : office::DocumentViews<BookState> {
    std::shared_ptr<BookState> activeBook();   // Error when none
    bool screenUpdating = true;
};

struct BookState : office::OpenDocument {
    std::weak_ptr<AppState> app;
    Reference<css::sheet::XSpreadsheetDocument> doc;
    bool fromTemplate = false;
    // The typed-entry reader of this workbook and its French number key, made at the first entry:
    // one for the workbook's life, not one per cell.
    Reference<css::util::XNumberFormatter> formatter;
    sal_Int32 numberKey = 0;
    // Its views hold their repaints while the Application's ScreenUpdating is off.
    bool viewsLocked = false;

    ~BookState()
    {
        if (officeGone()) {
            keepUnreleased(doc);
            keepUnreleased(formatter);
        }
    }

    void check() const
    {
        if (!isOpen())
            throw Error(workbookGone());
        if (!doc->getSheets().is())
            throw Error(workbookGone());
    }
    Reference<css::sheet::XSpreadsheets> sheets() const { return doc->getSheets(); }
    Reference<css::sheet::XSpreadsheet> sheet(const QString& name) const
    {
        auto s = sheets();
        if (!s->hasByName(ou(name)))
            throw Error(noSuchMember());
        return Reference<css::sheet::XSpreadsheet>(s->getByName(ou(name)), UNO_QUERY_THROW);
    }
    QString sheetNameAt(int index) const
    {
        const auto names = sheets()->getElementNames();
        if (index < 0 || index >= names.getLength())
            throw Error(QStringLiteral("The name refers to a sheet that no longer exists."));
        return qs(names[index]);
    }
    Reference<css::frame::XController> controller() const
    {
        auto c = model->getCurrentController();
        if (!c.is())
            throw Error(workbookGone());
        return c;
    }
    Reference<css::awt::XWindow> window() const { return office::containerWindow(model); }
};

// The workbook, when open; Error otherwise.
std::shared_ptr<BookState> live(const std::shared_ptr<BookState>& b);
// The Application, when it was started; Error for Nothing.
std::shared_ptr<AppState> need(const std::shared_ptr<AppState>& a);
// Takes over a workbook the office has just loaded (a file, or a new workbook on a template).
std::shared_ptr<BookState> adopt(const std::shared_ptr<AppState>& app, const Reference<css::lang::XComponent>& comp,
                                 const QString& path, bool asNew);

// Cell values: the workbook's day zero, whether a cell shows a date, the standard format of a
// kind in the French locale, and Excel's form of a cell address ("$B$12", or "B12").
QDate nullDate(const BookState& b);
bool isDateFormat(const BookState& b, const Reference<css::beans::XPropertySet>& cell);
sal_Int32 standardFormat(const BookState& b, sal_Int16 type);
QString excelAddress(int row, int col, bool absolute = true);

}   // namespace detail

// A Range of a sheet from an office range address (inside members of Range's friends).
#define rangeOf(book, sheet, addr) \
    [&](const css::table::CellRangeAddress& a_) { return Range::make(book, sheet, a_.StartRow, a_.StartColumn, a_.EndRow, a_.EndColumn); }(addr)

}   // namespace excel
