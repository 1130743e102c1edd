// The spreadsheet layer over LibreOffice Calc, in the program's spreadsheet office process: workbooks.
#include "platform/excel/excel_impl.h"

namespace excel {

using namespace detail;

// Gives callers workbook objects that are thin handles on a shared BookState, which holds the
// path, filter and flags next to the document. adopt() fills that state from an opened component
// and registers it with the application; Close() takes it out again. Methods that need the
// document pass through live() first, while some, such as FileFormat(), answer from the stored
// state alone. Save() and SaveAs() choose a filter, store the document, then update the state, so
// the stored path and filter describe the last successful save.
QString workbookGone()
{
    return QStringLiteral("The workbook is no longer open in the spreadsheet: it was closed outside the "
                          "program, or the spreadsheet stopped. Open it again.");
}
QString noSuchMember() { return QStringLiteral("Subscript out of range."); }

const office::DocumentWords& excelWords()
{
    static const office::DocumentWords words{
        workbookGone(), QStringLiteral("No workbook is open."),
        QStringLiteral("The spreadsheet stopped: the workbooks it had open were closed with it. Open the workbook again."),
        QStringLiteral("The spreadsheet refused the command."),
        QStringLiteral("The spreadsheet could not carry out the command.")};
    return words;
}

namespace detail {

// Returns the same pointer it was given, so a caller can check and use the book in one expression,
// as in live(book_)->modified(). A null book throws here; a book that exists is left to its own
// check().
std::shared_ptr<BookState> live(const std::shared_ptr<BookState>& b)
{
    if (!b)
        throw Error(QStringLiteral("Object variable not set: no workbook."));
    b->check();
    return b;
}

std::shared_ptr<BookState> adopt(const std::shared_ptr<AppState>& app, const Reference<css::lang::XComponent>& comp,
                                 const QString& path, bool asNew)
{
    if (!comp.is())
        throw Error(QStringLiteral("The spreadsheet could not open the workbook."));
    // If either step below fails, the exception drops the last reference to this state and the
    // application never hears of it. add() therefore comes last, once doc and fromTemplate are
    // set.
    auto b = std::make_shared<BookState>();
    b->app = app;
    if (!office::adopt<css::sheet::XSpreadsheetDocument>(*b, app->process, comp, path, asNew, QStringLiteral("MS Excel 97")))
        throw Error(QStringLiteral("The file is not a workbook."));
    b->doc.set(comp, UNO_QUERY);
    b->fromTemplate = asNew;
    app->add(b);
    return b;
}

}   // namespace detail

namespace {

// Turns a format number into a filter name. A specific format decides alone, whatever the
// extension; only xlWorkbookNormal looks at the path. With it, "Report.XLT" has the lowered suffix
// "xlt" and gives the template filter, while "Report.ods" gives back own, the filter the workbook
// already has.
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

}   // namespace

// ---------------------------------------------------------------------------------------------
// Workbook

QString Workbook::Name() const
{
    return guarded([&] {
        if (!book_)
            throw Error(noSuchMember());
        // A stored path is enough to answer, so the name stays readable after the workbook has
        // closed. Only a workbook without a path has to be open, because its title comes from the
        // model.
        if (!book_->path.isEmpty())
            return QFileInfo(book_->path).fileName();
        live(book_);
        Reference<css::frame::XTitle> t(book_->model, UNO_QUERY);
        return t.is() ? qs(t->getTitle()) : QStringLiteral("Classeur1");
    });
}

// Without a path this falls back to Name(), so a null book throws here, whereas Path() answers a
// null book with an empty string.
QString Workbook::FullName() const { return book_ && !book_->path.isEmpty() ? book_->path : Name(); }
QString Workbook::Path() const { return book_ && !book_->path.isEmpty() ? QFileInfo(book_->path).absolutePath() : QString(); }

// Reverse of filterFor(). An unlisted filter gives xlWorkbookNormal, and passing that back to
// SaveAs() keeps the same filter unless the new name ends in xls or xlt.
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
    return guarded([&] { return !live(book_)->modified(); });
}

void Workbook::setSaved(bool saved)
{
    guarded([&] { live(book_)->setModified(!saved); });
}

bool Workbook::ReadOnly() const
{
    return guarded([&] {
        live(book_);
        if (book_->readOnly)
            return true;
        Reference<css::frame::XStorable> st(book_->model, UNO_QUERY);
        return st.is() && st->isReadonly();
    });
}

bool Workbook::isOpen() const { return book_ && book_->isOpen(); }

void Workbook::Activate()
{
    guarded([&] {
        live(book_);
        // The book holds its application weakly, so it may be gone. The active book is set before
        // the frame is touched and so changes even when there is no frame to activate.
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
        if (book_->path.isEmpty())
            throw Error(QStringLiteral("The workbook %1 has never been saved: save it under a name first.").arg(Name()));
        if (book_->readOnly)
            throw Error(QStringLiteral("The workbook %1 is read-only.").arg(QDir::toNativeSeparators(book_->path)));
        office::storeWhole(book_->model, book_->path, book_->filter, true);
        // Reached only when storing did not throw, so a failed save leaves the workbook marked as
        // modified.
        book_->setModified(false);
    });
}

void Workbook::SaveAs(const QString& fileName, int fileFormat)
{
    guarded([&] {
        live(book_);
        // Made absolute now, so that a later change of the current directory cannot redirect the
        // next Save().
        const QString target = QFileInfo(fileName).absoluteFilePath();
        const QString filter = filterFor(fileFormat, target, book_->filter);
        office::storeWhole(book_->model, target, filter, false);
        // From here on Save(), Name() and Path() follow the new file. The fields change only after
        // the store, so a failure leaves the workbook tied to its former file.
        book_->path = target;
        book_->filter = filter;
        book_->readOnly = false;
        book_->setModified(false);
    });
}

void Workbook::Close(bool saveChanges)
{
    guarded([&] {
        if (!book_)
            throw Error(noSuchMember());
        auto app = book_->app.lock();
        // A workbook closed elsewhere is still registered, so it is removed before the error is
        // thrown.
        if (!book_->isOpen()) {
            if (app)
                app->forget(book_.get());
            throw Error(workbookGone());
        }
        // If Save() throws, for instance because there is no path yet, the lines below are skipped
        // and the workbook stays open and registered. An unmodified workbook skips Save() and so
        // closes even without a path.
        if (saveChanges && !Saved())
            Save();
        office::closeByProgram(*book_);
        if (app)
            app->forget(book_.get());
    });
}

Worksheets Workbook::Worksheets() const
{
    // The word "class" is needed: inside this method the plain name means the method itself, not
    // the type.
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

Worksheet Workbook::ActiveSheet() const
{
    return guarded([&] {
        live(book_);
        Reference<css::sheet::XSpreadsheetView> view(book_->controller(), UNO_QUERY_THROW);
        Worksheet w;
        w.book_ = book_;
        // The sheet is remembered by name, not by reference, so later calls on the result look it
        // up again in the book.
        w.name_ = qs(Reference<css::container::XNamed>(view->getActiveSheet(), UNO_QUERY_THROW)->getName());
        return w;
    });
}

void Workbook::Calculate()
{
    guarded([&] { Reference<css::sheet::XCalculatable>(live(book_)->doc, UNO_QUERY_THROW)->calculateAll(); });
}

}   // namespace excel
