// The spreadsheet layer over LibreOffice Calc, in the program's spreadsheet office process.
#include "platform/excel/excel.h"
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

// Drives LibreOffice Calc over UNO through small handle objects for the application, workbooks,
// sheets, ranges, names and check boxes. A handle holds shared state plus a name or zero-based
// coordinates and looks the UNO object up again when used, so a sheet that was renamed or deleted
// surfaces as an error at the next call. Opening or adding a workbook goes through adopt, which
// fills a BookState and registers it with the AppState; closing takes it out again. Calls that
// reach Calc run inside guarded, which turns UNO exceptions into Error, usually after live has
// confirmed that the workbook is still open.
Error::Error(const QString& description)
    : std::runtime_error(description.toStdString()), description_(description) {}

namespace {

QString workbookGone()
{
    return QStringLiteral("The workbook is no longer open in the spreadsheet: it was closed outside the "
                          "program, or the spreadsheet stopped. Open it again.");
}
QString noSuchMember() { return QStringLiteral("Subscript out of range."); }

QString describe(const OUString& message, const QString& otherwise)
{
    return office::userMessage(message, otherwise,
                               QStringLiteral("The spreadsheet could not carry out the command (%1)."));
}

// Runs the callable and passes its result through, void included, while translating whatever UNO
// throws into Error. Public methods wrap their whole body in it, so callers have one exception
// type to handle for failures on the Calc side.
template <class F>
auto guarded(F&& f) -> decltype(f())
{
    try {
        return f();
    } catch (const Error&) {
        // Guarded calls nest, for example Item calls names and Close calls Save. An Error made by
        // the inner call passes through unchanged, so its specific message survives.
        throw;
    } catch (const office::Error& e) {
        throw Error(e.description());
    } catch (const css::lang::DisposedException&) {
        // DisposedException is a RuntimeException, which is in turn a uno::Exception, so the
        // handlers must go from the most derived to the most general. In another order this
        // message would be lost to a broader handler.
        throw Error(workbookGone());
    } catch (const css::uno::RuntimeException& e) {
        throw Error(describe(e.Message, workbookGone()));
    } catch (const css::uno::Exception& e) {
        throw Error(describe(e.Message, QStringLiteral("The spreadsheet refused the command.")));
    }
}

}   // namespace

namespace detail {

struct BookState;

// State shared by the application handles and the workbook collection. It owns the books strongly,
// in the order they were adopted, while each book points back weakly; two strong links would form
// a cycle and neither side would ever be freed.
struct AppState {
    std::shared_ptr<office::Process> process;
    std::vector<std::shared_ptr<BookState>> books;
    // Weak, so remembering the active book does not keep it alive once it has been forgotten and
    // its last handle is gone.
    std::weak_ptr<BookState> active;
    bool visible = false;

    // Returns the remembered active book while it is open. Otherwise it searches from the newest
    // book backwards, makes the first open one active and returns it; with no open book it throws.
    std::shared_ptr<BookState> activeBook()
    {
        auto b = active.lock();
        if (b && isOpen(*b))
            return b;
        for (auto it = books.rbegin(); it != books.rend(); ++it)
            if (isOpen(**it)) {
                active = *it;
                return *it;
            }
        throw Error(QStringLiteral("No workbook is open."));
    }
    // Declared here and defined after BookState, because at this point BookState is an incomplete
    // type whose members cannot be called.
    static bool isOpen(const BookState& b);
    // Drops the list's share of the book. Handles that still hold the state keep it alive, and
    // their next call to live fails with the message that the workbook is gone.
    void forget(const BookState* b)
    {
        books.erase(std::remove_if(books.begin(), books.end(), [b](const auto& x) { return x.get() == b; }), books.end());
    }
};

// What the handles of one workbook share: the UNO views of the document, the watch that records
// its closing, and where and in which format it is saved. A path or filter changed by SaveAs is
// therefore seen through each handle of that book.
struct BookState {
    std::weak_ptr<AppState> app;
    // The book keeps the process it was loaded in. When Open or Add later gives the application a
    // new process, books from the dead one still test their own process and correctly report
    // themselves as closed.
    std::shared_ptr<office::Process> process;
    std::shared_ptr<office::DocumentWatch> watch;
    Reference<css::lang::XComponent> component;
    Reference<css::frame::XModel> model;
    Reference<css::sheet::XSpreadsheetDocument> doc;
    // Empty until the workbook has a file of its own. Save refuses an empty path, and Name falls
    // back to the document title.
    QString path;
    QString filter;
    bool readOnly = false;
    bool fromTemplate = false;

    // Uses local flags and the process state without calling the document, so it can be asked
    // after the office has stopped. The book counts as open when the watch has seen no closing and
    // the process that loaded it is alive.
    bool isOpen() const { return watch && !watch->closed.load() && process && process->isAlive(); }
    void check() const
    {
        if (!isOpen())
            throw Error(workbookGone());
        // Asks the document itself after the local test. If it went away without the watch
        // noticing, this call throws or gives nothing, and both end as an Error once inside
        // guarded.
        if (!doc->getSheets().is())
            throw Error(workbookGone());
    }
    Reference<css::sheet::XSpreadsheets> sheets() const { return doc->getSheets(); }
    // Finds a sheet by name and throws the subscript error when it is missing, so callers do not
    // have to test the result for null.
    Reference<css::sheet::XSpreadsheet> sheet(const QString& name) const
    {
        auto s = sheets();
        if (!s->hasByName(ou(name)))
            throw Error(noSuchMember());
        return Reference<css::sheet::XSpreadsheet>(s->getByName(ou(name)), UNO_QUERY_THROW);
    }
    // Turns the zero-based sheet number of a UNO address into the name that handles store. The
    // bounds test covers an address that still points to a deleted sheet.
    QString sheetNameAt(int index) const
    {
        const auto names = sheets()->getElementNames();
        if (index < 0 || index >= names.getLength())
            throw Error(QStringLiteral("The name refers to a sheet that no longer exists."));
        return qs(names[index]);
    }
    Reference<css::frame::XController> controller() const
    {
        // A document without a view has no controller. Selection and activation cannot work then,
        // so this is reported in the same way as a closed workbook.
        auto c = model->getCurrentController();
        if (!c.is())
            throw Error(workbookGone());
        return c;
    }
    Reference<css::awt::XWindow> window() const { return office::containerWindow(model); }
};

bool AppState::isOpen(const BookState& b) { return b.isOpen(); }

}   // namespace detail

using namespace detail;

namespace {

// The gate in front of calls on a book: throws for an empty handle or a closed workbook, otherwise
// returns the same pointer so that it can be chained, as in live(book_)->sheets().
std::shared_ptr<BookState> live(const std::shared_ptr<BookState>& b)
{
    if (!b)
        throw Error(QStringLiteral("Object variable not set: no workbook."));
    b->check();
    return b;
}

// Rejects an application handle that did not come from create and so carries no state, before
// anything dereferences it.
std::shared_ptr<AppState> need(const std::shared_ptr<AppState>& a)
{
    if (!a)
        throw Error(QStringLiteral("Object variable not set: the spreadsheet was not started."));
    return a;
}

// Turns a freshly loaded component into a tracked workbook. With asNew the path stays empty and
// the first save needs a name; otherwise the given file becomes the workbook's own path.
std::shared_ptr<BookState> adopt(const std::shared_ptr<AppState>& app, const Reference<css::lang::XComponent>& comp,
                                 const QString& path, bool asNew)
{
    if (!comp.is())
        throw Error(QStringLiteral("The spreadsheet could not open the workbook."));
    auto b = std::make_shared<BookState>();
    b->app = app;
    b->process = app->process;
    b->component = comp;
    b->model.set(comp, UNO_QUERY);
    b->doc.set(comp, UNO_QUERY);
    b->watch = std::make_shared<office::DocumentWatch>();
    // Watching starts before the type test and before registration, so a document that closes
    // early is already marked as closed by the time a handle uses it.
    office::Process::Impl::watch(comp, b->watch);
    if (!b->doc.is()) {
        // The file loaded, but as something other than a spreadsheet. It is closed here because it
        // has not been added to the list yet, and nothing else would close it.
        Reference<css::util::XCloseable>(comp, UNO_QUERY_THROW)->close(true);
        throw Error(QStringLiteral("The file is not a workbook."));
    }
    const QString loaded = office::loadedFilter(b->model);
    if (asNew) {
        const QString f = office::documentFilterOfTemplate(loaded);
        // A workbook made from a template must be saved as a document, so the document filter that
        // belongs to the template's filter is preferred. Next comes the loaded filter itself, and
        // the Excel 97 format when that is unknown too.
        b->filter = !f.isEmpty() ? f : (loaded.isEmpty() ? QStringLiteral("MS Excel 97") : loaded);
        b->fromTemplate = true;
    } else {
        b->filter = loaded.isEmpty() ? QStringLiteral("MS Excel 97") : loaded;
        b->path = QFileInfo(path).absoluteFilePath();
    }
    Reference<css::frame::XStorable> st(comp, UNO_QUERY);
    // Calc decides whether the file can be written, for instance when it is locked. Open sets the
    // flag as well when the caller asked for read-only.
    b->readOnly = st.is() && st->isReadonly();
    // Registration comes after the steps that can reject the document, so a failed load leaves no
    // entry behind. The new book also becomes the active one.
    app->books.push_back(b);
    app->active = b;
    if (app->visible) {
        auto w = b->window();
        office::showSettled(w, true);
    }
    return b;
}

// Maps an Excel format number to a Calc filter name, and throws for a number it does not know. For
// xlWorkbookNormal the extension decides, ignoring case: "Stock.XLS" gives "MS Excel 97", while
// "Stock.ods" keeps the filter passed in as own.
QString filterFor(int format, const QString& path, const QString& own)
{
    switch (format) {
    case xlExcel8: return QStringLiteral("MS Excel 97");
    case xlTemplate8: return QStringLiteral("MS Excel 97 Vorlage/Template");
    case xlOpenXMLWorkbook: return QStringLiteral("Calc MS Excel 2007 XML");
    case xlOpenDocumentSpreadsheet: return QStringLiteral("calc8");
    case xlWorkbookNormal: {
        const QString ext = QFileInfo(path).suffix().toLower();
        if (ext == QLatin1String("xls"))
            return QStringLiteral("MS Excel 97");
        if (ext == QLatin1String("xlt"))
            return QStringLiteral("MS Excel 97 Vorlage/Template");
        return own;
    }
    default: throw Error(QStringLiteral("The file format %1 is not supported.").arg(format));
    }
}


// Day zero of the document's date serials. It is a setting of each document, so it is read from
// there, with 30 December 1899, the usual Calc default, when the property cannot be read.
QDate nullDate(const BookState& b)
{
    Reference<css::beans::XPropertySet> p(b.doc, UNO_QUERY);
    css::util::Date d;
    if (p.is() && (p->getPropertyValue("NullDate") >>= d))
        return QDate(d.Year, d.Month, d.Day);
    return QDate(1899, 12, 30);
}

// Calc stores a date as a plain number, and only the cell's number format tells the two apart. The
// format key is resolved through the document that owns it.
bool isDateFormat(const BookState& b, const Reference<css::beans::XPropertySet>& cell)
{
    sal_Int32 key = 0;
    cell->getPropertyValue("NumberFormat") >>= key;
    Reference<css::util::XNumberFormatsSupplier> s(b.doc, UNO_QUERY_THROW);
    Reference<css::beans::XPropertySet> fmt = s->getNumberFormats()->getByKey(key);
    sal_Int16 type = 0;
    fmt->getPropertyValue("Type") >>= type;
    // Type is a set of bits, so testing the DATE bit accepts date-and-time formats and
    // user-defined date formats as well. A pure time format lacks the bit and stays a number.
    return (type & css::util::NumberFormat::DATE) != 0;
}

css::lang::Locale french()
{
    css::lang::Locale l;
    l.Language = "fr";
    l.Country = "FR";
    return l;
}

// Key of the document's standard format of the given type in French. Range::enter also parses
// typed text with such a key, so the locale decides how decimals and dates are read.
sal_Int32 standardFormat(const BookState& b, sal_Int16 type)
{
    Reference<css::util::XNumberFormatsSupplier> s(b.doc, UNO_QUERY_THROW);
    Reference<css::util::XNumberFormatTypes> types(s->getNumberFormats(), UNO_QUERY_THROW);
    return types->getStandardFormat(type, french());
}

// Builds an A1 address from zero-based coordinates, with dollar signs unless absolute is false.
// Row 4 and column 27 give "$AB$5".
QString excelAddress(int row, int col, bool absolute = true)
{
    QString letters;
    // Column letters count from A as 1 and have no zero digit, hence the minus one at each step.
    // For column 27, c is 28: 27 % 26 gives B, then c becomes 1 and gives A in front, so AB.
    int c = col + 1;
    while (c > 0) {
        letters.prepend(QChar('A' + (c - 1) % 26));
        c = (c - 1) / 26;
    }
    return absolute ? QStringLiteral("$%1$%2").arg(letters).arg(row + 1) : letters + QString::number(row + 1);
}

}   // namespace

// ---------------------------------------------------------------------------------------------
// Range

namespace {
struct RangeRef {
    std::shared_ptr<BookState> book;
    Reference<css::sheet::XSpreadsheet> sheet;
};
}   // namespace

// Common start of the single-cell methods: checks the book, finds the sheet by name and fetches
// the cell. UNO takes the column before the row, the reverse of the parameters here.
static Reference<css::table::XCell> firstCell(const std::shared_ptr<BookState>& book, const QString& sheetName, int row, int col)
{
    live(book);
    auto sheet = book->sheet(sheetName);
    return sheet->getCellByPosition(col, row);
}

int Range::Row() const { return row1_ + 1; }
int Range::Column() const { return col1_ + 1; }
// Both bounds are inclusive, so a single cell, where row1_ equals row2_, counts as one row.
int Range::rowCount() const { return row2_ - row1_ + 1; }
int Range::columnCount() const { return col2_ - col1_ + 1; }

// Gives absolute addresses without the sheet name, and collapses a single cell to one address:
// "$B$2", but "$B$2:$C$5" for a block.
QString Range::Address() const
{
    if (row1_ == row2_ && col1_ == col2_)
        return excelAddress(row1_, col1_);
    return excelAddress(row1_, col1_) + ":" + excelAddress(row2_, col2_);
}

Worksheet Range::Worksheet() const
{
    // The method name hides the type of the same name inside this class, so the keyword class is
    // needed to declare the variable.
    class Worksheet w;
    w.book_ = book_;
    w.name_ = sheetName_;
    return w;
}

// Reads the top-left cell of the range, whatever its size. Empty cells and formulas that end in an
// error give an invalid QVariant, a date format gives a QDateTime, and other content a double or a
// string.
QVariant Range::Value() const
{
    return guarded([&]() -> QVariant {
        auto cell = firstCell(book_, sheetName_, row1_, col1_);
        Reference<css::beans::XPropertySet> props(cell, UNO_QUERY_THROW);
        auto type = cell->getType();
        auto number = [&](double v) -> QVariant {
            if (isDateFormat(*book_, props)) {
                const QDate base = nullDate(*book_);
                // The whole part counts days and the rest is time of day. With day zero at 30
                // December 1899, 45000.75 gives 15 March 2023 at 18:00; rounding down also keeps
                // the time part positive for serials below zero.
                const double days = std::floor(v);
                const QDateTime dt(base.addDays(qint64(days)), QTime(0, 0));
                // Rounded to the nearest millisecond, because the fraction of a day is seldom
                // exact in binary and cutting it off could land one millisecond early.
                return dt.addMSecs(qint64(std::llround((v - days) * 86400000.0)));
            }
            return v;
        };
        switch (type) {
        case css::table::CellContentType_EMPTY: return {};
        case css::table::CellContentType_VALUE: return number(cell->getValue());
        case css::table::CellContentType_TEXT: return qs(Reference<css::text::XText>(cell, UNO_QUERY_THROW)->getString());
        case css::table::CellContentType_FORMULA: {
            sal_Int32 result = 0;
            // A formula cell reports FORMULA as its type whatever it yields, so the kind of its
            // result has to be asked separately before choosing the number or the string.
            props->getPropertyValue("FormulaResultType2") >>= result;
            if (result == css::sheet::FormulaResult::VALUE)
                return number(cell->getValue());
            if (result == css::sheet::FormulaResult::STRING)
                return qs(Reference<css::text::XText>(cell, UNO_QUERY_THROW)->getString());
            return {};   // an error value
        }
        default: return {};
        }
    });
}

namespace {

// How a value goes into a cell: a number as a number, a date as its serial (shown with a date
// format), anything else as text. Never as a formula.
enum class CellKind { Empty, Number, Date, Text };

// Sorts a QVariant by its stored type, not by its content, so the string "12" is Text. Types
// without a case of their own go in as text, and an invalid value is Empty.
CellKind kindOf(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Bool:
        return CellKind::Number;
    case QMetaType::QDate:
    case QMetaType::QDateTime:
        return value.isNull() ? CellKind::Empty : CellKind::Date;
    default:
        return !value.isValid() || value.isNull() ? CellKind::Empty : CellKind::Text;
    }
}

// The reverse of the date step in Range::Value: days since the document's day zero plus the part
// of the day gone by. With day zero at 30 December 1899, noon on 1 January 1900 gives 2 + 0.5 =
// 2.5.
double dateSerial(const BookState& b, const QVariant& value)
{
    const QDateTime dt = value.typeId() == QMetaType::QDate ? QDateTime(value.toDate(), QTime(0, 0)) : value.toDateTime();
    return nullDate(b).daysTo(dt.date()) + dt.time().msecsSinceStartOfDay() / 86400000.0;
}

}   // namespace

// Writes to the top-left cell of the range and leaves the others alone. For a number the cell's
// format is not touched, so a number put into a cell with a date format is read back by Value as a
// date.
void Range::setValue(const QVariant& value) const
{
    guarded([&] {
        auto cell = firstCell(book_, sheetName_, row1_, col1_);
        Reference<css::beans::XPropertySet> props(cell, UNO_QUERY_THROW);
        switch (kindOf(value)) {
        case CellKind::Number:
            cell->setValue(value.toDouble());
            break;
        case CellKind::Date:
            cell->setValue(dateSerial(*book_, value));
            // Without a date format the cell would show the bare serial, and Value would return a
            // double instead of a date.
            props->setPropertyValue("NumberFormat", Any(standardFormat(*book_, css::util::NumberFormat::DATE)));
            break;
        case CellKind::Empty:
            // Removes content and leaves formatting and notes in place. DATETIME is needed next to
            // VALUE, because Calc counts numbers shown as dates or times separately.
            Reference<css::sheet::XSheetOperation>(cell, UNO_QUERY_THROW)->clearContents(
                css::sheet::CellFlags::VALUE | css::sheet::CellFlags::STRING | css::sheet::CellFlags::FORMULA |
                css::sheet::CellFlags::DATETIME);
            break;
        case CellKind::Text:
            // A text stays text, "=..." included: data never becomes a formula.
            Reference<css::text::XText>(cell, UNO_QUERY_THROW)->setString(ou(value.toString()));
            break;
        }
    });
}

// Enters text roughly as if it were typed: what parses as a number or date in the French locale is
// stored as a number with a matching format, and the rest as text. "12,5" becomes 12.5.
void Range::enter(const QString& text) const
{
    guarded([&] {
        auto cell = firstCell(book_, sheetName_, row1_, col1_);
        const QString t = text.trimmed();
        // Text beginning with "=", "+" or "@" skips the number parser and is stored as text, so
        // "+5" stays the two characters typed.
        if (!t.isEmpty() && !t.startsWith(QLatin1Char('=')) && !t.startsWith(QLatin1Char('+')) && !t.startsWith(QLatin1Char('@'))) {
            try {
                // The formatter is created in the book's own process and attached to the book's
                // formats, since the format keys used below are valid in that document alone.
                auto formatter = book_->process->impl().create("com.sun.star.util.NumberFormatter");
                Reference<css::util::XNumberFormatter> f(formatter, UNO_QUERY_THROW);
                f->attachNumberFormatsSupplier(Reference<css::util::XNumberFormatsSupplier>(book_->doc, UNO_QUERY_THROW));
                const sal_Int32 key = standardFormat(*book_, css::util::NumberFormat::NUMBER);
                // Detection gives the format that suits the input, such as a date, and throws when
                // the text is not numeric. Both parser calls run before the cell is written, so
                // the fall back to text starts from an untouched cell.
                const sal_Int32 detected = f->detectNumberFormat(key, ou(t));
                const double v = f->convertStringToNumber(key, ou(t));
                cell->setValue(v);
                Reference<css::beans::XPropertySet>(cell, UNO_QUERY_THROW)->setPropertyValue("NumberFormat", Any(detected));
                return;
            } catch (const css::util::NotNumericException&) {
            }
        }
        // Reached for text that was not parsed or did not parse. The original string is stored, so
        // leading and trailing spaces survive.
        Reference<css::text::XText>(cell, UNO_QUERY_THROW)->setString(ou(text));
    });
}

// Gives what the cell shows, formatted, where Value gives the underlying content. A number with
// two decimals in its format comes back as that formatted string.
QString Range::Text() const
{
    return guarded([&] {
        auto cell = firstCell(book_, sheetName_, row1_, col1_);
        return qs(Reference<css::text::XText>(cell, UNO_QUERY_THROW)->getString());
    });
}

// Returns an empty string for a cell without a formula, so a constant is not mistaken for one.
// Through this interface Calc uses its English function names.
QString Range::Formula() const
{
    return guarded([&] {
        auto cell = firstCell(book_, sheetName_, row1_, col1_);
        if (cell->getType() != css::table::CellContentType_FORMULA)
            return QString();
        return qs(cell->getFormula());
    });
}

void Range::setFormula(const QString& formula) const
{
    guarded([&] {
        // Calc would accept other input here and interpret it as a typed entry, turning "12" into
        // a number. Asking for the equals sign keeps this method to formulas.
        if (!formula.startsWith(QLatin1Char('=')))
            throw Error(QStringLiteral("A formula begins with \"=\"."));
        firstCell(book_, sheetName_, row1_, col1_)->setFormula(ou(formula));
    });
}

// Reads the whole block in one call, which costs far less between processes than cell by cell.
// Unlike Value it looks at no formats, so dates come back as serial numbers.
QVector<QVector<QVariant>> Range::Values() const
{
    return guarded([&] {
        live(book_);
        auto sheet = book_->sheet(sheetName_);
        Reference<css::sheet::XCellRangeData> data(sheet->getCellRangeByPosition(col1_, row1_, col2_, row2_), UNO_QUERY_THROW);
        QVector<QVector<QVariant>> out;
        for (const auto& row : data->getDataArray()) {
            QVector<QVariant> r;
            for (const auto& v : row) {
                double d;
                OUString s;
                // The bulk data holds doubles and strings. An empty string is how a blank cell
                // arrives and becomes an invalid QVariant; whatever fits neither type does too.
                if (v >>= d)
                    r << d;
                else if (v >>= s)
                    r << (s.isEmpty() ? QVariant() : QVariant(qs(s)));
                else
                    r << QVariant();
            }
            out << r;
        }
        return out;
    });
}

// Writes a block in one call, starting at the top-left cell. Its size comes from the data and not
// from this range: three rows with at most four columns, written from B2, fill B2:E4.
void Range::setValues(const QVector<QVector<QVariant>>& rows) const
{
    guarded([&] {
        live(book_);
        if (rows.isEmpty())
            return;
        // The bulk call needs a rectangle, so the longest row sets the width and shorter rows are
        // filled up with empty cells.
        int width = 0;
        for (const auto& r : rows)
            width = std::max(width, int(r.size()));
        auto sheet = book_->sheet(sheetName_);
        Reference<css::sheet::XCellRangeData> data(
            sheet->getCellRangeByPosition(col1_, row1_, col1_ + width - 1, row1_ + rows.size() - 1), UNO_QUERY_THROW);
        Sequence<Sequence<Any>> arr(rows.size());
        QVector<QPair<int, int>> dates;   // cells that take a date format after the bulk write
        for (int i = 0; i < rows.size(); ++i) {
            Sequence<Any> row(width);
            for (int c = 0; c < width; ++c) {
                const QVariant v = c < rows[i].size() ? rows[i][c] : QVariant();
                switch (kindOf(v)) {
                case CellKind::Number:
                    row.getArray()[c] <<= v.toDouble();
                    break;
                case CellKind::Date:
                    row.getArray()[c] <<= dateSerial(*book_, v);
                    dates.append({i, c});
                    break;
                case CellKind::Empty:
                    // A blank cell is sent as an empty string, the same form in which Values
                    // receives one.
                    row.getArray()[c] <<= OUString();
                    break;
                case CellKind::Text:
                    row.getArray()[c] <<= ou(v.toString());
                    break;
                }
            }
            arr.getArray()[i] = row;
        }
        // Replaces the content of the whole target block, so positions missing from a short row
        // are blanked and do not keep their former value.
        data->setDataArray(arr);
        if (!dates.isEmpty()) {
            // The bulk write carries values and no formats, so date cells get theirs afterwards,
            // one by one. The format key is looked up once for the lot.
            const Any dateFormat(standardFormat(*book_, css::util::NumberFormat::DATE));
            for (const auto& [r, c] : dates) {
                Reference<css::beans::XPropertySet> cell(sheet->getCellByPosition(col1_ + c, row1_ + r), UNO_QUERY_THROW);
                cell->setPropertyValue("NumberFormat", dateFormat);
            }
        }
    });
}

// Row and column count from 1 at the top-left of this range and may lead outside it. From C5,
// Cells(2, 3) gives row index 4 + 2 - 1 = 5 and column index 2 + 3 - 1 = 4, which is E6.
Range Range::Cells(int row, int column) const
{
    if (row < 1 || column < 1)
        throw Error(QStringLiteral("Application-defined or object-defined error: cell %1,%2.").arg(row).arg(column));
    Range r = *this;
    r.row1_ = r.row2_ = row1_ + row - 1;
    r.col1_ = r.col2_ = col1_ + column - 1;
    return r;
}

// Supports the last-cell type and nothing else. The answer is the bottom-right corner of the
// sheet's used area, whatever part of the sheet this range covers.
Range Range::SpecialCells(int type) const
{
    if (type != xlCellTypeLastCell)
        throw Error(QStringLiteral("No cells were found."));
    return guarded([&] {
        live(book_);
        auto sheet = book_->sheet(sheetName_);
        auto cursor = sheet->createCursor();
        Reference<css::sheet::XUsedAreaCursor> used(cursor, UNO_QUERY_THROW);
        // The first move drops the cursor's current extent and the second one extends it, so the
        // cursor ends up covering the used area from start to end.
        used->gotoStartOfUsedArea(false);
        used->gotoEndOfUsedArea(true);
        const auto a = Reference<css::sheet::XCellRangeAddressable>(cursor, UNO_QUERY_THROW)->getRangeAddress();
        Range r = *this;
        r.row1_ = r.row2_ = a.EndRow;
        r.col1_ = r.col2_ = a.EndColumn;
        return r;
    });
}

void Range::Select() const
{
    guarded([&] {
        live(book_);
        auto sheet = book_->sheet(sheetName_);
        Reference<css::sheet::XSpreadsheetView> view(book_->controller(), UNO_QUERY_THROW);
        // The sheet is brought to the front first, so the selection made next is on the sheet the
        // view shows.
        view->setActiveSheet(sheet);
        Reference<css::view::XSelectionSupplier> ss(view, UNO_QUERY_THROW);
        ss->select(Any(sheet->getCellRangeByPosition(col1_, row1_, col2_, row2_)));
    });
}

void Range::ClearContents() const
{
    guarded([&] {
        live(book_);
        auto sheet = book_->sheet(sheetName_);
        Reference<css::sheet::XSheetOperation> op(sheet->getCellRangeByPosition(col1_, row1_, col2_, row2_), UNO_QUERY_THROW);
        // The same set of flags as for an empty value in setValue: the cells are emptied and their
        // formatting remains.
        op->clearContents(css::sheet::CellFlags::VALUE | css::sheet::CellFlags::STRING | css::sheet::CellFlags::FORMULA |
                          css::sheet::CellFlags::DATETIME);
    });
}

// ---------------------------------------------------------------------------------------------
// Worksheets

Range Range::make(std::shared_ptr<BookState> book, const QString& sheet, int r1, int c1, int r2, int c2)
{
    // The bounds are zero-based and inclusive, as in UNO addresses. Nothing is checked here; a
    // wrong sheet or position shows up when the range is used.
    Range r;
    r.book_ = std::move(book);
    r.sheetName_ = sheet;
    r.row1_ = r1;
    r.col1_ = c1;
    r.row2_ = r2;
    r.col2_ = c2;
    return r;
}

// Converts a UNO range address into a Range. The lambda's parameter makes sure that addr, often a
// call into Calc, is evaluated once although four of its fields are read. The sheet number in the
// address is not used; the caller supplies the name.
#define rangeOf(book, sheet, addr) \
    [&](const css::table::CellRangeAddress& a_) { return Range::make(book, sheet, a_.StartRow, a_.StartColumn, a_.EndRow, a_.EndColumn); }(addr)

QString Worksheet::Name() const { return name_; }

void Worksheet::setName(const QString& name)
{
    guarded([&] {
        live(book_);
        if (name.isEmpty() || name.size() > 31 || name.contains(QRegularExpression(QStringLiteral("[:\\\\/?*\\[\\]]"))))
            throw Error(QStringLiteral("The sheet name \"%1\" is not valid.").arg(name));
        auto sheets = book_->sheets();
        // Names must differ by more than case. The sheet's own present name is left out of the
        // test, so "stock" can be renamed to "Stock".
        for (const auto& n : sheets->getElementNames())
            if (qs(n).compare(name, Qt::CaseInsensitive) == 0 && qs(n) != name_)
                throw Error(QStringLiteral("That name is already taken. Try a different one."));
        Reference<css::container::XNamed>(book_->sheet(name_), UNO_QUERY_THROW)->setName(ou(name));
        // Updated once Calc has accepted the name. Other handles still hold the old name, and
        // their next call fails with the subscript error.
        name_ = name;
    });
}

// One-based position among all sheets, hidden ones included. Names::Add subtracts one from it to
// get back to the UNO sheet number.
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
        // The view does not report a refusal to show a hidden sheet, so the sheet that is active
        // afterwards is read back and compared.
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
        bool v = true;
        p->getPropertyValue("IsVisible") >>= v;
        return v ? int(xlSheetVisible) : int(xlSheetHidden);
    });
}

void Worksheet::setVisible(int visibility)
{
    guarded([&] {
        live(book_);
        // Both xlSheetVisible and a plain 1 show the sheet; any other value hides it.
        const bool show = visibility == xlSheetVisible || visibility == 1;
        Reference<css::beans::XPropertySet> p(book_->sheet(name_), UNO_QUERY_THROW);
        p->setPropertyValue("IsVisible", Any(show));
        // Starts as the opposite of the wanted state, so a read that yields nothing counts as a
        // refusal. The read-back is what reveals that Calc kept the last visible sheet visible.
        bool now = !show;
        p->getPropertyValue("IsVisible") >>= now;
        if (now != show)
            throw Error(QStringLiteral("Unable to set the Visible property: a workbook must keep at least one visible sheet."));
    });
}

// Accepts an address such as "B2:D5" or a name known to the sheet, and leaves the parsing to Calc.
Range Worksheet::Range(const QString& addressOrName) const
{
    return guarded([&] {
        live(book_);
        auto sheet = book_->sheet(name_);
        Reference<css::table::XCellRange> cr(sheet, UNO_QUERY_THROW);
        Reference<css::table::XCellRange> found;
        // Calc may throw for text it cannot resolve. Swallowing that here lets both outcomes, an
        // exception and a null result, end in the one message below that quotes the text and the
        // sheet.
        try {
            found = cr->getCellRangeByName(ou(addressOrName));
        } catch (const css::uno::RuntimeException&) {
        }
        if (!found.is())
            throw Error(QStringLiteral("Method 'Range' of object '_Worksheet' failed: \"%1\" is not a cell or a name of sheet %2.")
                            .arg(addressOrName, name_));
        return rangeOf(book_, name_, Reference<css::sheet::XCellRangeAddressable>(found, UNO_QUERY_THROW)->getRangeAddress());
    });
}

// Plain arithmetic without a call to Calc: Cells(3, 2) gives row index 2 and column index 1, which
// is B3. A closed workbook or missing sheet is noticed when the returned range is used.
Range Worksheet::Cells(int row, int column) const
{
    if (row < 1 || column < 1)
        throw Error(QStringLiteral("Application-defined or object-defined error: cell %1,%2.").arg(row).arg(column));
    css::table::CellRangeAddress a;
    a.StartRow = a.EndRow = row - 1;
    a.StartColumn = a.EndColumn = column - 1;
    return rangeOf(book_, name_, a);
}

// Covers the block from the first to the last used cell, so it need not begin at A1. SpecialCells
// finds its last cell with the same cursor moves.
Range Worksheet::UsedRange() const
{
    return guarded([&] {
        live(book_);
        auto sheet = book_->sheet(name_);
        auto cursor = sheet->createCursor();
        Reference<css::sheet::XUsedAreaCursor> used(cursor, UNO_QUERY_THROW);
        used->gotoStartOfUsedArea(false);
        used->gotoEndOfUsedArea(true);
        return rangeOf(book_, name_, Reference<css::sheet::XCellRangeAddressable>(cursor, UNO_QUERY_THROW)->getRangeAddress());
    });
}

int Worksheets::Count() const
{
    return guarded([&] { return int(live(book_)->sheets()->getElementNames().getLength()); });
}

// Lists the sheets in tab order, the order that Item(int) and Worksheet::Index count by.
QStringList Worksheets::names() const
{
    return guarded([&] {
        QStringList out;
        for (const auto& n : live(book_)->sheets()->getElementNames())
            out << qs(n);
        return out;
    });
}

// Counts from 1, and the handle stores the name found at that position. Moving the sheet later
// does not change which one the handle means.
Worksheet Worksheets::Item(int index) const
{
    return guarded([&] {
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
                // Takes the spelling from the workbook and not from the caller, because Index and
                // the drawing lookup compare sheet names exactly.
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
        // The current number of sheets is the position just past the last one, so the new sheet
        // goes to the end.
        sheets->insertNewByName(ou(name), static_cast<sal_Int16>(sheets->getElementNames().getLength()));
        Worksheet w;
        w.book_ = book_;
        w.name_ = name;
        return w;
    });
}

// ---------------------------------------------------------------------------------------------
// Controls of a sheet

namespace {

// Calc keeps one drawing page per sheet in the same order, so the sheet's position in the name
// list is also the number of its page.
Reference<css::drawing::XDrawPage> drawPageOf(const BookState& b, const QString& sheet)
{
    const auto names = b.sheets()->getElementNames();
    for (sal_Int32 i = 0; i < names.getLength(); ++i) {
        if (qs(names[i]) == sheet) {
            Reference<css::drawing::XDrawPagesSupplier> dps(b.doc, UNO_QUERY_THROW);
            return Reference<css::drawing::XDrawPage>(dps->getDrawPages()->getByIndex(i), UNO_QUERY_THROW);
        }
    }
    throw Error(noSuchMember());
}

// Check box models of the sheet's drawing, in drawing order.
QVector<Reference<css::beans::XPropertySet>> checkBoxes(const BookState& b, const QString& sheet)
{
    QVector<Reference<css::beans::XPropertySet>> out;
    auto page = drawPageOf(b, sheet);
    const sal_Int32 n = page->getCount();
    for (sal_Int32 i = 0; i < n; ++i) {
        Reference<css::drawing::XControlShape> shape(page->getByIndex(i), UNO_QUERY);
        // A drawing also holds pictures, lines and other shapes. Those without a control, and
        // control shapes that have no model yet, are passed over.
        if (!shape.is())
            continue;
        Reference<css::beans::XPropertySet> model(shape->getControl(), UNO_QUERY);
        if (!model.is())
            continue;
        sal_Int16 classId = 0;
        model->getPropertyValue("ClassId") >>= classId;
        if (classId == css::form::FormComponentType::CHECKBOX)
            out << model;
    }
    return out;
}

// Resolves the name held by a handle to the live model. If names repeat, the first box in drawing
// order is the one that is read and changed.
Reference<css::beans::XPropertySet> checkBox(const BookState& b, const QString& sheet, const QString& name)
{
    for (const auto& m : checkBoxes(b, sheet)) {
        OUString n;
        m->getPropertyValue("Name") >>= n;
        if (qs(n) == name)
            return m;
    }
    throw Error(noSuchMember());
}

}   // namespace

bool OLEObject::Value() const
{
    return guarded([&] {
        live(book_);
        sal_Int16 state = 0;
        checkBox(*book_, sheet_, name_)->getPropertyValue("State") >>= state;
        // A value of 2 means undetermined, which counts as not ticked.
        return state == 1;
    });
}

void OLEObject::setValue(bool ticked) const
{
    guarded([&] {
        live(book_);
        // A truth value goes in as a 16-bit integer, the type of the State property; 1 is ticked
        // and 0 is not.
        checkBox(*book_, sheet_, name_)->setPropertyValue("State", Any(sal_Int16(ticked ? 1 : 0)));
    });
}

int OLEObjects::Count() const
{
    return guarded([&] { return int(checkBoxes(*live(book_), sheet_).size()); });
}

OLEObject OLEObjects::Item(int index) const
{
    return guarded([&] {
        const auto boxes = checkBoxes(*live(book_), sheet_);
        // Numbering starts at 1 and counts check boxes alone, so other shapes in the drawing do
        // not shift it.
        if (index < 1 || index > boxes.size())
            throw Error(noSuchMember());
        OUString n;
        boxes[index - 1]->getPropertyValue("Name") >>= n;
        OLEObject o;
        o.book_ = book_;
        o.sheet_ = sheet_;
        o.name_ = qs(n);
        return o;
    });
}

OLEObject OLEObjects::Item(const QString& name) const
{
    return guarded([&] {
        QString found;
        for (const auto& m : checkBoxes(*live(book_), sheet_)) {
            OUString n;
            m->getPropertyValue("Name") >>= n;
            // An exact name replaces a looser match found earlier and ends the loop. Without one,
            // the first name that differs just in case is used, in the spelling of the control.
            if (qs(n) == name) {
                found = name;
                break;
            }
            if (found.isEmpty() && qs(n).compare(name, Qt::CaseInsensitive) == 0)
                found = qs(n);
        }
        if (found.isEmpty())
            throw Error(noSuchMember());
        OLEObject o;
        o.book_ = book_;
        o.sheet_ = sheet_;
        o.name_ = found;
        return o;
    });
}

// Creates a shape and a check box model, joins them and adds the shape to the sheet's drawing.
// Name and caption both get the given name, and the returned handle finds the box again by it.
OLEObject OLEObjects::AddCheckBox(const QString& name, bool ticked, const class Range& at) const
{
    return guarded([&] {
        live(book_);
        // Shapes and control models have to come from the document's own factory in order to be
        // placed on its pages.
        Reference<css::lang::XMultiServiceFactory> f(book_->doc, UNO_QUERY_THROW);
        Reference<css::drawing::XControlShape> shape(f->createInstance("com.sun.star.drawing.ControlShape"), UNO_QUERY_THROW);
        Reference<css::awt::XControlModel> model(f->createInstance("com.sun.star.form.component.CheckBox"), UNO_QUERY_THROW);
        Reference<css::beans::XPropertySet> mp(model, UNO_QUERY_THROW);
        mp->setPropertyValue("Name", Any(ou(name)));
        mp->setPropertyValue("Label", Any(ou(name)));
        mp->setPropertyValue("State", Any(sal_Int16(ticked ? 1 : 0)));
        mp->setPropertyValue("DefaultState", Any(sal_Int16(ticked ? 1 : 0)));
        auto sheet = book_->sheet(sheet_);
        Reference<css::beans::XPropertySet> cell(sheet->getCellByPosition(at.col1_, at.row1_), UNO_QUERY_THROW);
        css::awt::Point pos;
        // The cell's position and the shape's position use the same unit, 1/100 mm from the
        // sheet's top-left corner, so the value is passed on unchanged.
        cell->getPropertyValue("Position") >>= pos;
        Reference<css::drawing::XShape> sh(shape, UNO_QUERY_THROW);
        sh->setPosition(pos);
        sh->setSize(css::awt::Size(2000, 450));
        shape->setControl(model);
        // Adding the shape comes last, so a failure in an earlier step leaves the sheet without a
        // half-made box.
        drawPageOf(*book_, sheet_)->add(sh);
        OLEObject o;
        o.book_ = book_;
        o.sheet_ = sheet_;
        o.name_ = name;
        return o;
    });
}

OLEObjects Worksheet::OLEObjects() const
{
    class OLEObjects o;
    o.book_ = book_;
    o.sheet_ = name_;
    return o;
}

// ---------------------------------------------------------------------------------------------
// Names

namespace {

// One defined name in its three forms: the full name that callers see, the sheet that owns it, and
// the bare name Calc knows. An empty sheet means the name belongs to the whole workbook.
struct NameEntry {
    QString excelName, sheet, local;
};

// The document and each sheet expose their names through the same property, so one helper serves
// both scopes.
Reference<css::sheet::XNamedRanges> namedRangesOf(const Reference<css::uno::XInterface>& owner)
{
    Reference<css::beans::XPropertySet> p(owner, UNO_QUERY_THROW);
    return Reference<css::sheet::XNamedRanges>(p->getPropertyValue("NamedRanges"), UNO_QUERY_THROW);
}

// Lists the workbook's names first and then those of each sheet in tab order. Names::Count and
// Names::Item(int) both count over this list, so its order fixes the numbering.
QVector<NameEntry> allNames(const BookState& b)
{
    QVector<NameEntry> out;
    for (const auto& n : namedRangesOf(b.doc)->getElementNames())
        out.append({qs(n), QString(), qs(n)});
    auto sheets = b.sheets();
    for (const auto& s : sheets->getElementNames()) {
        Reference<css::uno::XInterface> sheet(sheets->getByName(s), UNO_QUERY_THROW);
        Reference<css::sheet::XNamedRanges> local;
        try {
            local = namedRangesOf(sheet);
        } catch (const css::uno::Exception&) {
            continue;
        }
        for (const auto& n : local->getElementNames()) {
            QString sheetName = qs(s);
            // A sheet name with anything but ASCII letters, digits and underscores is put in
            // quotes. The name Total on the sheet "Mon mois" is listed as 'Mon mois'!Total.
            if (sheetName.contains(QRegularExpression(QStringLiteral("[^A-Za-z0-9_]"))))
                sheetName = QLatin1Char('\'') + sheetName + QLatin1Char('\'');
            out.append({sheetName + QLatin1Char('!') + qs(n), qs(s), qs(n)});
        }
    }
    return out;
}

// An empty sheet selects the workbook's names, otherwise those of that sheet. This matches how
// allNames fills its entries, so an entry's sheet and local name lead back to the same object.
Reference<css::sheet::XNamedRange> namedRange(const BookState& b, const QString& sheet, const QString& local)
{
    Reference<css::sheet::XNamedRanges> ranges =
        sheet.isEmpty() ? namedRangesOf(b.doc) : namedRangesOf(Reference<css::uno::XInterface>(b.sheet(sheet), UNO_QUERY_THROW));
    return Reference<css::sheet::XNamedRange>(ranges->getByName(ou(local)), UNO_QUERY_THROW);
}

}   // namespace

QString Name::RefersTo() const
{
    return guarded([&] {
        live(book_);
        QString content = qs(namedRange(*book_, sheet_, localName_)->getContent());
        // Calc writes "$Calcul.$B$2:$B$5"; Excel "Calcul!$B$2:$B$5".
        static const QRegularExpression ref(QStringLiteral("\\$?('[^']+'|[A-Za-z0-9_]+)\\.(\\$?[A-Z]+\\$?[0-9]+)"));
        // Text between matches is copied as it stands and each match is rewritten. For
        // "$Calcul.$B$2:$B$5" the match covers "$Calcul.$B$2", becomes "Calcul!$B$2", and the tail
        // ":$B$5" is added at the end.
        QString out;
        QString lastSheet;
        int pos = 0;
        auto it = ref.globalMatch(content);
        while (it.hasNext()) {
            auto m = it.next();
            out += content.mid(pos, m.capturedStart() - pos);
            // When the second corner repeats the sheet, as in "$Calcul.$B$2:$Calcul.$B$5", the
            // text so far ends in a colon and the sheet is the same. The prefix is then left out,
            // giving "Calcul!$B$2:$B$5".
            const bool continuation = out.endsWith(QLatin1Char(':')) && m.captured(1) == lastSheet;
            if (!continuation)
                out += m.captured(1) + QLatin1Char('!');
            out += m.captured(2);
            lastSheet = m.captured(1);
            pos = m.capturedEnd();
        }
        out += content.mid(pos);
        return QStringLiteral("=") + out;
    });
}

// Lets Calc's own parser print the name's tokens in the R1C1 convention instead of converting the
// text. Relative parts are printed from the name's reference position.
QString Name::RefersToR1C1() const
{
    return guarded([&] {
        live(book_);
        auto nr = namedRange(*book_, sheet_, localName_);
        Reference<css::lang::XMultiServiceFactory> f(book_->doc, UNO_QUERY_THROW);
        Reference<css::sheet::XFormulaParser> parser(f->createInstance("com.sun.star.sheet.FormulaParser"), UNO_QUERY_THROW);
        Reference<css::beans::XPropertySet> pp(parser, UNO_QUERY_THROW);
        pp->setPropertyValue("FormulaConvention", Any(css::sheet::AddressConvention::XL_R1C1));
        pp->setPropertyValue("CompileEnglish", Any(true));
        Reference<css::sheet::XFormulaTokens> tokens(nr, UNO_QUERY_THROW);
        return QStringLiteral("=") + qs(parser->printFormula(tokens->getTokens(), nr->getReferencePosition()));
    });
}

// Tells whether RefersToRange can give cells: the name must resolve to a range on an existing
// sheet, and its text must hold no "#REF!". A constant or a general formula gives false.
bool Name::hasRange() const
{
    return guarded([&] {
        live(book_);
        Reference<css::sheet::XCellRangeReferrer> ref(namedRange(*book_, sheet_, localName_), UNO_QUERY_THROW);
        auto cells = ref->getReferredCells();
        if (!cells.is())
            return false;
        const auto a = Reference<css::sheet::XCellRangeAddressable>(cells, UNO_QUERY_THROW)->getRangeAddress();
        return a.Sheet < book_->sheets()->getElementNames().getLength() && !RefersTo().contains("#REF!");
    });
}

Range Name::RefersToRange() const
{
    return guarded([&] {
        live(book_);
        Reference<css::sheet::XCellRangeReferrer> ref(namedRange(*book_, sheet_, localName_), UNO_QUERY_THROW);
        auto cells = ref->getReferredCells();
        if (!cells.is())
            throw Error(QStringLiteral("The name %1 refers to no cell.").arg(name_));
        const auto a = Reference<css::sheet::XCellRangeAddressable>(cells, UNO_QUERY_THROW)->getRangeAddress();
        // The sheet comes from the address and not from the name's scope, since a name that
        // belongs to one sheet may point to another.
        return rangeOf(book_, book_->sheetNameAt(a.Sheet), a);
    });
}

int Names::Count() const
{
    return guarded([&] { return int(allNames(*live(book_)).size()); });
}

Name Names::Item(int index) const
{
    // The list is read once, so the bounds test and the entry used come from the same state of the
    // workbook.
    return guarded([&] {
        const auto all = allNames(*live(book_));
        if (index < 1 || index > all.size())
            throw Error(noSuchMember());
        Name n;
        n.book_ = book_;
        n.name_ = all[index - 1].excelName;
        n.sheet_ = all[index - 1].sheet;
        n.localName_ = all[index - 1].local;
        return n;
    });
}

// Looks for the full form, ignoring case. A name that belongs to a sheet has to be given with its
// prefix, as in "Calcul!Total"; "Total" alone finds the workbook's name.
Name Names::Item(const QString& name) const
{
    return guarded([&] {
        for (const auto& e : allNames(*live(book_)))
            if (e.excelName.compare(name, Qt::CaseInsensitive) == 0) {
                Name n;
                n.book_ = book_;
                n.name_ = e.excelName;
                n.sheet_ = e.sheet;
                n.localName_ = e.local;
                return n;
            }
        throw Error(noSuchMember());
    });
}

// Compares in the same way as Item(const QString&), so a name reported here can be fetched there,
// and asking does not throw when it is missing.
bool Names::exists(const QString& name) const
{
    return guarded([&] {
        for (const auto& e : allNames(*live(book_)))
            if (e.excelName.compare(name, Qt::CaseInsensitive) == 0)
                return true;
        return false;
    });
}

// Defines a name for the whole workbook, written in Calc's notation with absolute addresses. The
// cells B2 to B5 of Calcul give "$Calcul.$B$2:$Calcul.$B$5", which RefersTo shows as
// "=Calcul!$B$2:$B$5".
void Names::Add(const QString& name, const class Range& refersTo) const
{
    guarded([&] {
        live(book_);
        QString sheet = refersTo.sheetName_;
        if (sheet.contains(QRegularExpression(QStringLiteral("[^A-Za-z0-9_]"))))
            sheet = QLatin1Char('\'') + sheet + QLatin1Char('\'');
        QString content = QStringLiteral("$%1.%2").arg(sheet, excelAddress(refersTo.row1_, refersTo.col1_));
        if (refersTo.row2_ != refersTo.row1_ || refersTo.col2_ != refersTo.col1_)
            content += QStringLiteral(":$%1.%2").arg(sheet, excelAddress(refersTo.row2_, refersTo.col2_));
        css::table::CellAddress base;
        // Calc wants a base cell for relative references. The addresses here are absolute, so the
        // base does not shift them, but Index makes a missing sheet fail before the name is added.
        base.Sheet = static_cast<sal_Int16>(refersTo.Worksheet().Index() - 1);
        namedRangesOf(book_->doc)->addNewByName(ou(name), ou(content), base, 0);
    });
}

// ---------------------------------------------------------------------------------------------
// Workbook

QString Workbook::Name() const
{
    return guarded([&] {
        if (!book_)
            throw Error(noSuchMember());
        // A workbook with a file is named from its stored path without asking Calc, so its name
        // can still be read after it was closed. One without a file needs the live document's
        // title.
        if (!book_->path.isEmpty())
            return QFileInfo(book_->path).fileName();
        live(book_);
        Reference<css::frame::XTitle> t(book_->model, UNO_QUERY);
        return t.is() ? qs(t->getTitle()) : QStringLiteral("Classeur1");
    });
}

// Falls back to the plain name for a workbook without a file, whereas Path gives an empty string
// then.
QString Workbook::FullName() const { return book_ && !book_->path.isEmpty() ? book_->path : Name(); }
QString Workbook::Path() const { return book_ && !book_->path.isEmpty() ? QFileInfo(book_->path).absolutePath() : QString(); }

// The reverse of filterFor. A filter it does not list gives xlWorkbookNormal, and passing that to
// SaveAs keeps the book's own filter unless the extension is xls or xlt.
int Workbook::FileFormat() const
{
    if (!book_)
        throw Error(noSuchMember());
    const QString& f = book_->filter;
    if (f == QLatin1String("MS Excel 97"))
        return xlExcel8;
    if (f == QLatin1String("MS Excel 97 Vorlage/Template"))
        return xlTemplate8;
    if (f == QLatin1String("Calc MS Excel 2007 XML"))
        return xlOpenXMLWorkbook;
    if (f == QLatin1String("calc8"))
        return xlOpenDocumentSpreadsheet;
    return xlWorkbookNormal;
}

bool Workbook::Saved() const
{
    return guarded([&] { return !Reference<css::util::XModifiable>(live(book_)->model, UNO_QUERY_THROW)->isModified(); });
}

void Workbook::setSaved(bool saved)
{
    guarded([&] { Reference<css::util::XModifiable>(live(book_)->model, UNO_QUERY_THROW)->setModified(!saved); });
}

bool Workbook::isOpen() const { return book_ && book_->isOpen(); }

void Workbook::Activate()
{
    guarded([&] {
        live(book_);
        // The book becomes the application's active one even if it has no frame to activate, so
        // ActiveWorkbook follows this call.
        if (auto app = book_->app.lock())
            app->active = book_;
        auto c = book_->controller();
        if (c->getFrame().is())
            c->getFrame()->activate();
    });
}

void Workbook::Save()
{
    guarded([&] {
        live(book_);
        // A new workbook has neither a path nor permission to reuse its template's file, so a
        // first save must go through SaveAs.
        if (book_->path.isEmpty())
            throw Error(QStringLiteral("The workbook %1 has never been saved: save it under a name first.").arg(Name()));
        if (book_->readOnly)
            throw Error(QStringLiteral("The workbook %1 is read-only.").arg(QDir::toNativeSeparators(book_->path)));
        office::storeWhole(book_->model, book_->path, book_->filter, true);
        // The modified mark is cleared after the file has been written. If storing throws, the
        // workbook still counts as unsaved.
        Reference<css::util::XModifiable>(book_->model, UNO_QUERY_THROW)->setModified(false);
    });
}

void Workbook::SaveAs(const QString& fileName, int fileFormat)
{
    guarded([&] {
        live(book_);
        const QString target = QFileInfo(fileName).absoluteFilePath();
        const QString filter = filterFor(fileFormat, target, book_->filter);
        office::storeWhole(book_->model, target, filter, false);
        // The book takes on its new path and format after the store has succeeded, so a failed
        // SaveAs leaves it tied to its old file. A copy of a read-only workbook can be saved
        // normally from then on.
        book_->path = target;
        book_->filter = filter;
        book_->readOnly = false;
        Reference<css::util::XModifiable>(book_->model, UNO_QUERY_THROW)->setModified(false);
    });
}

void Workbook::Close(bool saveChanges)
{
    guarded([&] {
        if (!book_)
            throw Error(noSuchMember());
        auto app = book_->app.lock();
        // A workbook that is already gone is still removed from the application's list, and the
        // caller is told why nothing was closed or saved.
        if (!book_->isOpen()) {
            if (app)
                app->forget(book_.get());
            throw Error(workbookGone());
        }
        // Saving comes before anything is marked as closing. If Save throws, as it does for a
        // workbook without a path, the book stays open and listed.
        if (saveChanges && !Saved())
            Save();
        // The watch is told beforehand that this closing comes from the program. The closed flag
        // follows once close has returned, so a refused close does not mark the book as closed.
        book_->watch->closing = true;
        Reference<css::util::XCloseable>(book_->component, UNO_QUERY_THROW)->close(true);
        book_->watch->closed = true;
        if (app)
            app->forget(book_.get());
    });
}

Worksheets Workbook::Worksheets() const
{
    class Worksheets w;
    w.book_ = book_;
    return w;
}

Names Workbook::Names() const
{
    class Names n;
    n.book_ = book_;
    return n;
}

// Asks the view which sheet is in front and stores its name, so the handle keeps meaning that
// sheet when the user moves to another.
Worksheet Workbook::ActiveSheet() const
{
    return guarded([&] {
        live(book_);
        Reference<css::sheet::XSpreadsheetView> view(book_->controller(), UNO_QUERY_THROW);
        Worksheet w;
        w.book_ = book_;
        w.name_ = qs(Reference<css::container::XNamed>(view->getActiveSheet(), UNO_QUERY_THROW)->getName());
        return w;
    });
}

void Workbook::Calculate()
{
    // Recalculates all formulas, not just those that Calc considers out of date.
    guarded([&] { Reference<css::sheet::XCalculatable>(live(book_)->doc, UNO_QUERY_THROW)->calculateAll(); });
}

// ---------------------------------------------------------------------------------------------
// Workbooks and Application

int Workbooks::Count() const
{
    int n = 0;
    for (const auto& b : need(app_)->books)
        n += b->isOpen() ? 1 : 0;
    return n;
}

Workbook Workbooks::Item(int index) const
{
    int n = 0;
    // The counter moves only for open books. With three books of which the second is closed,
    // Item(2) gives the third; an index below 1 matches nothing and ends in the error.
    for (const auto& b : need(app_)->books)
        if (b->isOpen() && ++n == index) {
            Workbook w;
            w.book_ = b;
            return w;
        }
    throw Error(noSuchMember());
}

// Compares file names such as "Stock.xls" without folders and ignoring case. Two open files with
// the same name in different folders resolve to the one opened first.
Workbook Workbooks::Item(const QString& name) const
{
    for (const auto& b : need(app_)->books) {
        if (!b->isOpen())
            continue;
        Workbook w;
        w.book_ = b;
        if (w.Name().compare(name, Qt::CaseInsensitive) == 0)
            return w;
    }
    throw Error(noSuchMember());
}

Workbook Workbooks::Open(const QString& fileName, bool readOnly)
{
    return guarded([&] {
        auto app = need(app_);
        const QFileInfo fi(fileName);
        if (!fi.isFile())
            throw Error(QStringLiteral("'%1' could not be found.").arg(QDir::toNativeSeparators(fileName)));
        // If the office stopped since the last use, a new process is obtained before loading.
        // Books from the old process are not revived; they go on reporting themselves as closed.
        if (!app->process->isAlive())
            app->process = office::Process::shared(office::App::Calc);
        // A workbook by any name is edited as itself, never as a new workbook on it.
        auto comp = app->process->impl().load(office::toFileUrl(fileName),
                                              {office::prop("AsTemplate", false), office::prop("ReadOnly", readOnly),
                                               office::prop("Hidden", !app->visible)});
        Workbook w;
        w.book_ = adopt(app, comp, fileName, false);
        // The caller's wish is recorded on the book itself, so Save refuses even if Calc did not
        // report the document as read-only.
        if (readOnly)
            w.book_->readOnly = true;
        return w;
    });
}

// Starts an unsaved workbook, blank when no template is given and otherwise a copy of the
// template. Either way adopt gets an empty path, so saving cannot write over the template.
Workbook Workbooks::Add(const QString& templatePath)
{
    return guarded([&] {
        auto app = need(app_);
        if (!app->process->isAlive())
            app->process = office::Process::shared(office::App::Calc);
        Reference<css::lang::XComponent> comp;
        if (templatePath.isEmpty()) {
            comp = app->process->impl().load(QStringLiteral("private:factory/scalc"), {office::prop("Hidden", !app->visible)});
        } else {
            if (!QFileInfo(templatePath).isFile())
                throw Error(QStringLiteral("'%1' could not be found.").arg(QDir::toNativeSeparators(templatePath)));
            comp = app->process->impl().load(office::toFileUrl(templatePath),
                                             {office::prop("AsTemplate", true), office::prop("Hidden", !app->visible)});
        }
        Workbook w;
        w.book_ = adopt(app, comp, QString(), true);
        return w;
    });
}

void Workbooks::Close()
{
    guarded([&] {
        auto app = need(app_);
        // A copy of the list is walked, because closing a book removes it from app->books and
        // would upset a loop over the original.
        auto books = app->books;
        for (const auto& b : books) {
            if (!b->isOpen())
                continue;
            Workbook w;
            w.book_ = b;
            // Unsaved changes are dropped without asking. A caller that wants to keep them has to
            // save first.
            w.Close(false);
        }
        // Removes what the loop skipped, the entries of books that were already closed.
        app->books.clear();
    });
}

Application Application::create()
{
    return guarded([] {
        Application a;
        a.app_ = std::make_shared<AppState>();
        a.app_->process = office::Process::shared(office::App::Calc);
        return a;
    });
}

// The collection shares the application's state, so books opened through one handle are seen by
// the others.
Workbooks Application::Workbooks() const
{
    class Workbooks w;
    w.app_ = need(app_);
    return w;
}

Workbook Application::ActiveWorkbook() const
{
    return guarded([&] {
        Workbook w;
        w.book_ = need(app_)->activeBook();
        return w;
    });
}

Worksheet Application::ActiveSheet() const { return ActiveWorkbook().ActiveSheet(); }

Range Application::ActiveCell() const
{
    return guarded([&] {
        auto b = need(app_)->activeBook();
        b->check();
        Reference<css::view::XSelectionSupplier> ss(b->controller(), UNO_QUERY_THROW);
        // The selection may be a drawing object or something else without a cell address; the
        // query then gives null and the error below follows.
        Reference<css::sheet::XCellRangeAddressable> sel(ss->getSelection(), UNO_QUERY);
        if (!sel.is())
            throw Error(QStringLiteral("No cell is selected."));
        const auto a = sel->getRangeAddress();
        // The start position is used for both corners, so a selection of B2:D5 gives B2.
        return Range::make(b, b->sheetNameAt(a.Sheet), a.StartRow, a.StartColumn, a.StartRow, a.StartColumn);
    });
}

// Activates the frame of the active workbook, and raises its window just when the application is
// meant to be visible, so a hidden session does not come to the front.
void Application::Activate()
{
    guarded([&] {
        auto b = need(app_)->activeBook();
        b->check();
        auto c = b->controller();
        if (c->getFrame().is())
            c->getFrame()->activate();
        Reference<css::awt::XTopWindow> top(b->window(), UNO_QUERY);
        if (top.is() && need(app_)->visible)
            top->toFront();
    });
}

// Returns the stored setting, not the state of a window, so it has an answer with no workbook
// open.
bool Application::Visible() const { return need(app_)->visible; }

void Application::setVisible(bool visible)
{
    guarded([&] {
        auto app = need(app_);
        // Stored before the loop, because Open, Add and adopt use the setting for workbooks that
        // come later. The loop applies it to those open now.
        app->visible = visible;
        for (const auto& b : app->books) {
            if (!b->isOpen())
                continue;
            auto w = b->window();
            office::showSettled(w, visible);
        }
    });
}

// Each workbook has its own window in Calc, so the state reported is that of the active one;
// without an open workbook this throws.
int Application::WindowState() const
{
    return guarded([&] {
        auto b = need(app_)->activeBook();
        b->check();
        switch (office::windowState(b->window())) {
        case office::WindowState::Minimized: return int(xlMinimized);
        case office::WindowState::Maximized: return int(xlMaximized);
        default: return int(xlNormal);
        }
    });
}

void Application::setWindowState(int state)
{
    guarded([&] {
        auto b = need(app_)->activeBook();
        b->check();
        // Any state other than xlMaximized or xlMinimized restores the normal window.
        office::setWindowState(b->window(), state == xlMaximized   ? office::WindowState::Maximized
                                            : state == xlMinimized ? office::WindowState::Minimized
                                                                   : office::WindowState::Normal);
    });
}

namespace {
// Common entry for reading and changing the geometry: takes the active workbook, confirms that it
// is alive and insists on a window, so the callers below can use the result directly.
Reference<css::awt::XWindow> placedWindow(const std::shared_ptr<AppState>& app)
{
    auto b = app->activeBook();
    b->check();
    auto w = b->window();
    if (!w.is())
        throw Error(workbookGone());
    return w;
}
// Each public setter fills in one of the four values and leaves the other three unset.
void setGeometry(const std::shared_ptr<AppState>& app, std::optional<double> l, std::optional<double> t,
                 std::optional<double> wd, std::optional<double> h)
{
    office::placeWindow(placedWindow(app), l, t, wd, h);
}
}   // namespace

// The four getters ask for the window anew each time, so they follow the user's moves and switch
// to another window when the active workbook changes.
double Application::Left() const { return guarded([&] { return office::windowPoints(placedWindow(need(app_))).left; }); }
double Application::Top() const { return guarded([&] { return office::windowPoints(placedWindow(need(app_))).top; }); }
double Application::Width() const { return guarded([&] { return office::windowPoints(placedWindow(need(app_))).width; }); }
double Application::Height() const { return guarded([&] { return office::windowPoints(placedWindow(need(app_))).height; }); }
void Application::setLeft(double v) { guarded([&] { setGeometry(need(app_), v, {}, {}, {}); }); }
void Application::setTop(double v) { guarded([&] { setGeometry(need(app_), {}, v, {}, {}); }); }
void Application::setWidth(double v) { guarded([&] { setGeometry(need(app_), {}, {}, v, {}); }); }
void Application::setHeight(double v) { guarded([&] { setGeometry(need(app_), {}, {}, {}, v); }); }

void Application::Calculate() { ActiveWorkbook().Calculate(); }

void Application::Quit()
{
    guarded([&] {
        auto app = need(app_);
        // The workbooks go first, without saving, so that the document count tested below no
        // longer includes them.
        Workbooks().Close();
        // The process is shared, so it is ended only if it is alive, is not pinned and holds no
        // further document; otherwise it keeps running for its other users.
        auto p = app->process;
        // Only the spreadsheet's own office: the quote text lives in another process.
        if (p && p->isAlive() && !p->pinned() && p->documentCount() == 0)
            p->terminate();
    });
}

qint64 Application::processId() const { return need(app_)->process->pid(); }

}   // namespace excel
