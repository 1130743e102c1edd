// The spreadsheet layer over LibreOffice Calc, in the program's spreadsheet office process: the application and its workbooks.
#include "platform/excel/excel_impl.h"

namespace excel {

using namespace detail;

// Members that use the shared state fetch it through here, so a handle whose app_ is null raises
// Error instead of dereferencing a null pointer.
std::shared_ptr<AppState> detail::need(const std::shared_ptr<AppState>& a)
{
    if (!a)
        throw Error(QStringLiteral("Object variable not set: the spreadsheet was not started."));
    return a;
}

std::shared_ptr<BookState> AppState::activeBook()
{
    return activeDoc<Error>(excelWords());
}

// ---------------------------------------------------------------------------------------------
// Workbooks and Application

int Workbooks::Count() const
{
    // docs can still hold entries whose workbook is closed, so its size is not the count; only
    // open ones add to n.
    int n = 0;
    for (const auto& b : need(app_)->docs)
        n += b->isOpen() ? 1 : 0;
    return n;
}

// The index is 1-based and counts open workbooks only. With docs holding A (open), B (closed) and
// C (open), Item(2) returns C: A raises n to 1, B stops at isOpen() before the increment, and C
// raises n to 2. Zero, a negative index or one past the last open workbook matches nothing and
// throws.
Workbook Workbooks::Item(int index) const
{
    int n = 0;
    for (const auto& b : need(app_)->docs)
        if (b->isOpen() && ++n == index) {
            Workbook w;
            w.book_ = b;
            return w;
        }
    throw Error(noSuchMember());
}

// Names are compared without regard to case, and the first open match in docs order wins. No match
// throws, as with a bad index.
Workbook Workbooks::Item(const QString& name) const
{
    for (const auto& b : need(app_)->docs) {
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
        // Checked before the process is touched, so a wrong path gets its own message and starts
        // nothing. A directory fails this test too.
        if (!fi.isFile())
            throw Error(QStringLiteral("'%1' could not be found.").arg(QDir::toNativeSeparators(fileName)));
        // The office may have ended since the last call. The replacement is stored in the shared
        // state, so other handles on the same AppState use it as well.
        if (!app->process->isAlive())
            app->process = office::Process::shared(office::App::Calc);
        office::documentHolder(fileName);   // clears a lock its stopped office left
        // A workbook by any name is edited as itself, never as a new workbook on it.
        auto comp = app->process->impl().load(office::toFileUrl(fileName),
                                              {office::prop("AsTemplate", false), office::prop("ReadOnly", readOnly),
                                               office::prop("Hidden", !app->visible)});
        Workbook w;
        w.book_ = adopt(app, comp, fileName, false);
        // Set only when read-only was asked for; otherwise whatever adopt() left in the flag
        // stands.
        if (readOnly)
            w.book_->readOnly = true;
        return w;
    });
}

QString Workbooks::heldBy(const QString& fileName)
{
    return office::documentHolder(fileName);
}

// An empty template path loads a blank spreadsheet from the factory URL. Otherwise the template
// must be an existing file, and AsTemplate makes LibreOffice build a new untitled document from
// it, leaving the template itself unedited.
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
        // Unlike Open, no path is passed to adopt(): the new workbook has no file of its own yet,
        // even when it came from a template.
        w.book_ = adopt(app, comp, QString(), true);
        return w;
    });
}

void Workbooks::Close()
{
    guarded([&] {
        auto app = need(app_);
        // Iterating over a copy keeps the loop valid if closing a workbook changes docs. An
        // exception from one close skips the remaining workbooks and the clear() below, which is
        // why Quit clears docs itself.
        auto books = app->docs;
        for (const auto& b : books) {
            if (!b->isOpen())
                continue;
            Workbook w;
            w.book_ = b;
            w.Close(false);
        }
        app->docs.clear();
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

Workbooks Application::Workbooks() const
{
    // The class keyword is needed because, inside Application, plain Workbooks names this member
    // function and hides the type.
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
        // UNO_QUERY yields an empty reference where UNO_QUERY_THROW would throw, so a selection
        // that has no single range address, such as a drawing shape, reaches the message below.
        Reference<css::sheet::XCellRangeAddressable> sel(ss->getSelection(), UNO_QUERY);
        if (!sel.is())
            throw Error(QStringLiteral("No cell is selected."));
        const auto a = sel->getRangeAddress();
        // The top-left cell stands for the whole selection. For B2:D5, StartRow and StartColumn
        // are both 1, counted from zero, which gives B2.
        return Range::make(b, b->sheetNameAt(a.Sheet), a.StartRow, a.StartColumn, a.StartRow, a.StartColumn);
    });
}

void Application::Activate()
{
    guarded([&] {
        auto b = need(app_)->activeBook();
        b->check();
        auto c = b->controller();
        if (c->getFrame().is())
            c->getFrame()->activate();
        Reference<css::awt::XTopWindow> top(b->window(), UNO_QUERY);
        // A hidden application is not raised to the front, though its frame is still activated
        // above.
        if (top.is() && need(app_)->visible)
            top->toFront();
    });
}

bool Application::Visible() const { return need(app_)->visible; }

void Application::setVisible(bool visible)
{
    guarded([&] {
        auto app = need(app_);
        // Stored before the windows are updated, since Open and Add derive their Hidden property
        // from it; the setting therefore also reaches workbooks loaded later.
        app->visible = visible;
        for (const auto& b : app->docs) {
            if (!b->isOpen())
                continue;
            auto w = b->window();
            office::showSettled(w, visible);
        }
    });
}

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

// Any value other than xlMaximized and xlMinimized restores the normal window state.
void Application::setWindowState(int state)
{
    guarded([&] {
        auto b = need(app_)->activeBook();
        b->check();
        office::setWindowState(b->window(), state == xlMaximized   ? office::WindowState::Maximized
                                            : state == xlMinimized ? office::WindowState::Minimized
                                                                   : office::WindowState::Normal);
    });
}

namespace {
// Shared by the geometry getters and setters: it yields the active workbook's window, or throws
// when there is none.
Reference<css::awt::XWindow> placedWindow(const std::shared_ptr<AppState>& app)
{
    auto b = app->activeBook();
    b->check();
    auto w = b->window();
    if (!w.is())
        throw Error(workbookGone());
    return w;
}
void setGeometry(const std::shared_ptr<AppState>& app, std::optional<double> l, std::optional<double> t,
                 std::optional<double> wd, std::optional<double> h)
{
    office::placeWindow(placedWindow(app), l, t, wd, h);
}
}   // namespace

double Application::Left() const { return guarded([&] { return office::windowPoints(placedWindow(need(app_))).left; }); }
double Application::Top() const { return guarded([&] { return office::windowPoints(placedWindow(need(app_))).top; }); }
double Application::Width() const { return guarded([&] { return office::windowPoints(placedWindow(need(app_))).width; }); }
double Application::Height() const { return guarded([&] { return office::windowPoints(placedWindow(need(app_))).height; }); }
// Each of the four setters fills one optional and leaves the other three empty.
void Application::setLeft(double v) { guarded([&] { setGeometry(need(app_), v, {}, {}, {}); }); }
void Application::setTop(double v) { guarded([&] { setGeometry(need(app_), {}, v, {}, {}); }); }
void Application::setWidth(double v) { guarded([&] { setGeometry(need(app_), {}, {}, v, {}); }); }
void Application::setHeight(double v) { guarded([&] { setGeometry(need(app_), {}, {}, {}, v); }); }

void Application::Calculate() { ActiveWorkbook().Calculate(); }

bool Application::ScreenUpdating() const { return need(app_)->screenUpdating; }

void Application::setScreenUpdating(bool on)
{
    guarded([&] {
        auto app = need(app_);
        app->screenUpdating = on;
        for (const auto& b : app->docs) {
            // Controller locks nest in UNO, so each lock needs exactly one unlock. viewsLocked
            // keeps them paired: turning updating off twice locks once, because on the second call
            // viewsLocked already equals !on, and turning it on then unlocks once.
            if (!b->isOpen() || b->viewsLocked == !on)
                continue;
            if (on)
                b->model->unlockControllers();
            else
                b->model->lockControllers();
            b->viewsLocked = !on;
        }
    });
}

void Application::Quit()
{
    guarded([&] {
        auto app = need(app_);
        // A workbook that fails to close does not keep the office running when nothing is left
        // in it.
        std::exception_ptr failure;
        try {
            Workbooks().Close();
        } catch (...) {
            // The failure is kept rather than thrown at once, so that the process can still be
            // ended first. docs is cleared here because the failed Close never got that far.
            failure = std::current_exception();
            app->docs.clear();
        }
        // The process comes from Process::shared, so it is ended only while alive, not pinned and
        // holding no documents; a workbook that stayed open keeps it running.
        auto p = app->process;
        // Only the spreadsheet's own office: the quote text lives in another process.
        if (p && p->isAlive() && !p->pinned() && p->documentCount() == 0)
            p->terminate();
        // The caller still learns of the failed close, after the attempt to shut down.
        if (failure)
            std::rethrow_exception(failure);
    });
}

// The id can change during the life of the application, since Open and Add replace a process that
// has ended.
qint64 Application::processId() const { return need(app_)->process->pid(); }

}   // namespace excel
