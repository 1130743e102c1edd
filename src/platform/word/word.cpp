// Application, Documents, Document, windows and views of the word layer.
#include "platform/word/word_impl.h"

#include <com/sun/star/awt/PosSize.hpp>
#include <com/sun/star/awt/XDevice.hpp>
#include <com/sun/star/awt/XTopWindow2.hpp>
#include <com/sun/star/awt/Key.hpp>
#include <com/sun/star/awt/KeyEvent.hpp>
#include <com/sun/star/awt/XKeyHandler.hpp>
#include <com/sun/star/awt/XUserInputInterception.hpp>
#include <com/sun/star/awt/XWindow2.hpp>
#include <com/sun/star/beans/UnknownPropertyException.hpp>
#include <com/sun/star/container/XEnumeration.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/container/XNamed.hpp>
#include <com/sun/star/document/XDocumentProperties.hpp>
#include <com/sun/star/document/XDocumentPropertiesSupplier.hpp>
#include <com/sun/star/document/XTypeDetection.hpp>
#include <com/sun/star/frame/DispatchHelper.hpp>
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/frame/XFramesSupplier.hpp>
#include <com/sun/star/frame/XTitle.hpp>
#include <com/sun/star/frame/XDispatchProvider.hpp>
#include <com/sun/star/frame/XStorable.hpp>
#include <com/sun/star/lang/XServiceInfo.hpp>
#include <com/sun/star/container/NoSuchElementException.hpp>
#include <com/sun/star/text/XBookmarksSupplier.hpp>
#include <com/sun/star/text/XPageCursor.hpp>
#include <cppuhelper/implbase1.hxx>
#include <com/sun/star/text/XTextTablesSupplier.hpp>
#include <com/sun/star/text/XTextViewCursorSupplier.hpp>
#include <com/sun/star/style/XStyleFamiliesSupplier.hpp>
#include <com/sun/star/util/XCloseable.hpp>
#include <com/sun/star/util/XModifiable.hpp>
#include <com/sun/star/view/XViewSettingsSupplier.hpp>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QThread>

#include <atomic>

namespace word {

QString noDocumentOpen() { return QStringLiteral("This command is not available because no document is open."); }
QString documentGone()
{
    return QStringLiteral("The document is no longer open in Word: it was closed outside the program, "
                          "or Word stopped. Open it again.");
}
QString noSuchMember() { return QStringLiteral("The requested member of the collection does not exist."); }

// The messages the shared office code uses when it reports errors for this layer. They are filled
// in by position, so their order must be that of the fields of DocumentWords. The object is built
// once, at the first call.
const office::DocumentWords& wordWords()
{
    static const office::DocumentWords words{
        documentGone(), noDocumentOpen(),
        QStringLiteral("Word stopped: the documents it had open were closed with it. Open the document again."),
        QStringLiteral("Word could not carry out the command."),
        QStringLiteral("Word could not carry out the command at the cursor's place.")};
    return words;
}

namespace detail {

namespace {
// One counter for the whole program, shared by all Application objects. The number is not given
// back when a document closes, so two untitled documents never share a name while the program
// runs.
std::atomic<int> untitledCounter{0};

// Turns a format number into the name of the office's export filter. The original format keeps the
// filter the document already has, passed as own. An unknown number throws, and SaveAs asks here
// before it writes, so such a call leaves no file behind.
QString filterOfFormat(int format, const QString& own)
{
    switch (format) {
    case wdFormatDocument: return QStringLiteral("MS Word 97");
    case wdFormatTemplate: return QStringLiteral("MS Word 97 Vorlage");
    case wdFormatXMLDocument: return QStringLiteral("MS Word 2007 XML");
    case wdFormatXMLTemplate: return QStringLiteral("MS Word 2007 XML Template");
    case wdFormatPDF: return QStringLiteral("writer_pdf_Export");
    case wdFormatOriginal: return own;
    default: throw Error(QStringLiteral("The file format %1 is not supported.").arg(format));
    }
}

Reference<css::awt::XWindow> containerWindow(const DocState& d)
{
    return office::containerWindow(d.model);
}

// Takes a document the office has just loaded into the application's care. The state joins the
// application's list only after the office layer has accepted it as a text document, so a failed
// opening leaves no entry. Keys are routed here as well, because setProgramKeys reaches only the
// documents open when it is called.
std::shared_ptr<DocState> adopt(const std::shared_ptr<AppState>& app, const Reference<css::lang::XComponent>& comp,
                                const QString& path, bool asNew)
{
    if (!comp.is())
        throw Error(QStringLiteral("Word could not open the document."));
    auto d = std::make_shared<DocState>();
    d->app = app;
    if (!office::adopt<css::text::XTextDocument>(*d, app->process, comp, path, asNew, QStringLiteral("MS Word 97")))
        throw Error(QStringLiteral("The file is not a text document."));
    d->text.set(comp, UNO_QUERY);
    // The counter is raised before it is used, so the first new document is Document1. Until the
    // document is saved under a name, this is what nameOrUntitled returns.
    if (asNew)
        d->untitled = QStringLiteral("Document%1").arg(++untitledCounter);
    app->add(d);
    if (app->keys)
        routeKeys(*d, app->keys);
    // The program's texts are French: what is written in them is spelt and hyphenated as French.
    if (!d->readOnly) {
        try {
            setLanguageInOffice(*d, QStringLiteral("fr"), QStringLiteral("FR"));
        } catch (const std::exception&) {
            // A text whose styles cannot be changed keeps its own language.
        }
    }
    return d;
}
}   // namespace

namespace {

// The program's code of an office key: F1-F24 112-135, Escape 27; 0 for any other.
int programKeyCode(sal_Int16 key)
{
    // Relies on the office numbering F1 to F24 without gaps: F5 lies 4 above F1 and gives 112 + 4
    // = 116.
    if (key >= css::awt::Key::F1 && key <= css::awt::Key::F24)
        return 112 + (key - css::awt::Key::F1);
    if (key == css::awt::Key::ESCAPE)
        return 27;
    return 0;
}

// Sees the document window's keys before the document does: the program's keys are kept from
// the word processor and handed over to the program's main thread (the office waits for the
// answer, so the program's work is never done here).
class ProgramKeyHandler : public cppu::WeakImplHelper1<css::awt::XKeyHandler> {
public:
    explicit ProgramKeyHandler(std::shared_ptr<KeyRoute> route) : route_(std::move(route)) {}

    // Returning true keeps the key from the document, false lets the document have it. The
    // program's handler is only queued, so the office gets its answer at once and does not wait
    // for the program's work.
    sal_Bool SAL_CALL keyPressed(const css::awt::KeyEvent& e) override
    {
        const int code = wanted(e);
        if (code == 0)
            return false;
        // The mask keeps the three lowest modifier bits and drops the others. Ctrl with Shift
        // arrives as 2 + 1 = 3.
        const int shift = e.Modifiers & 7;   // Shift 1, Ctrl 2, Alt 4, as the program counts them
        // The queued call owns its own copy of the route, because this handler may be removed
        // before the call runs. For the same reason active is tested again inside it: keys
        // switched off in between must no longer reach the program.
        auto route = route_;
        QMetaObject::invokeMethod(QCoreApplication::instance(), [route, code, shift] {
            if (route->active.load() && route->handler)
                route->handler(code, shift);
        }, Qt::QueuedConnection);
        return true;
    }
    // The release of a key is kept back like its press, so the document does not see half of a
    // keystroke.
    sal_Bool SAL_CALL keyReleased(const css::awt::KeyEvent& e) override { return wanted(e) != 0; }
    void SAL_CALL disposing(const css::lang::EventObject&) override {}

private:
    // Returns 0 for a key that is to stay with the document: one outside the known codes, one not
    // asked for, any key while the route is switched off, or when there is no application object
    // left to queue the call on.
    int wanted(const css::awt::KeyEvent& e) const
    {
        const int code = programKeyCode(e.KeyCode);
        if (code == 0 || !route_->active.load() || !route_->codes.contains(code) || !QCoreApplication::instance())
            return 0;
        return code;
    }
    std::shared_ptr<KeyRoute> route_;
};

}   // namespace

// Moves the key handler of a document to its present window, or takes it away. The old handler is
// removed first, from the window it was added to, so that a key is not reported twice. A null
// route, a route without codes or a closed document ends after the removal.
void routeKeys(DocState& doc, const std::shared_ptr<KeyRoute>& route)
{
    Reference<css::awt::XUserInputInterception> taker(doc.keyTaker, UNO_QUERY);
    Reference<css::awt::XKeyHandler> old(doc.keyHandler, UNO_QUERY);
    // Cleared before the office is called: if the removal fails, the document no longer refers to
    // a window that went.
    doc.keyTaker.clear();
    doc.keyHandler.clear();
    try {
        if (taker.is() && old.is())
            taker->removeKeyHandler(old);
    } catch (const css::uno::Exception&) {
        // The window went with its handler.
    }
    if (!route || route->codes.isEmpty() || !doc.isOpen())
        return;
    Reference<css::awt::XUserInputInterception> now(doc.controller(), UNO_QUERY);
    if (!now.is())
        return;
    Reference<css::awt::XKeyHandler> handler(new ProgramKeyHandler(route));
    now->addKeyHandler(handler);
    // Both are kept, since the removal needs the same window and the same handler object that were
    // used here.
    doc.keyTaker = now;
    doc.keyHandler = handler;
}

std::shared_ptr<DocState> AppState::activeDoc()
{
    return office::DocumentViews<DocState>::activeDoc<Error>(wordWords());
}

namespace {
// Tells that the document's window (its controller) went: closing the frame alone sends no close
// event to the document.
class ViewWatch : public cppu::WeakImplHelper1<css::lang::XEventListener> {
public:
    explicit ViewWatch(std::shared_ptr<std::atomic<bool>> gone) : gone_(std::move(gone)) {}
    // The office makes this call, possibly on another thread than the program's. It therefore sets
    // an atomic flag and touches nothing else of the document; DocState::check reads the flag at
    // its next call.
    void SAL_CALL disposing(const css::lang::EventObject&) override { gone_->store(true); }

private:
    // Shared with the DocState, so the listener can still set it when the state itself has already
    // been destroyed.
    std::shared_ptr<std::atomic<bool>> gone_;
};
}   // namespace

// While the office runs, the members release their references in the normal way. Once it is gone,
// a release would be a call to a process that no longer answers, so the references are handed to
// keepUnreleased first. A new office reference kept in DocState or in held needs its own line
// here.
DocState::~DocState()
{
    if (!officeGone())
        return;
    const auto keep = [](auto& o) { keepUnreleased(o); };
    keep(text);
    keep(bodyReturn);
    keep(pending.at);
    keep(keyTaker);
    if (held) {
        keep(held->controller);
        keep(held->vc);
        keep(held->vcProps);
        keep(held->selection);
        keep(held->viewSettings);
        keep(held->viewSettingsMulti);
        keep(held->factory);
        keep(held->body);
        keep(held->bodyCompare);
        keep(held->tables);
        keep(held->bookmarks);
        keep(held->dispatcher);
        keep(held->commands);
    }
    for (auto& [name, f] : tableFollower)
        keep(f.paragraph);
    for (auto& [t, name] : tablesWalked)
        keep(t);
    for (auto& [name, data] : tableData)
        keep(data);
    if (caretCell) {
        keep(caretCell->table);
        keep(caretCell->text);
        keep(caretCell->compare);
    }
}

// Drops what was obtained through the window or the table walk. The kept order of table names
// stays, since names remain valid without these objects; nameOfTable then finds no walked table
// and asks the office for the name.
void DocState::forgetHeld() const
{
    held.reset();
    caretCell.reset();
    tablesWalked.clear();
    tableData.clear();
}

// Counts the interfaces now kept for the document, which Document::heldInterfaces passes on. It
// makes no call to the office. An interface added to held must be added to this list too, or it is
// missing from the number.
int DocState::heldCount() const
{
    if (!held)
        return 0;
    int n = 0;
    for (bool is : {held->controller.is(), held->vc.is(), held->vcProps.is(),
                    held->selection.is(), held->viewSettings.is(), held->viewSettingsMulti.is(),
                    held->factory.is(), held->body.is(), held->bodyCompare.is(),
                    held->tables.is(), held->bookmarks.is(), held->dispatcher.is(), held->commands.is()})
        n += is ? 1 : 0;
    return n;
}

// Must run before held is read: it either leaves held filled with a controller or throws. While
// the window lives it costs no call to the office, only a look at the flag set by ViewWatch. After
// the window has gone it drops the kept references and asks for a controller once more.
void DocState::check() const
{
    if (!isOpen()) {
        forgetHeld();
        throw Error(documentGone());
    }
    if (held && viewGone && !viewGone->load())
        return;
    // First call, or the window went: a document whose window was closed has no controller.
    forgetHeld();
    auto c = model->getCurrentController();
    if (!c.is())
        throw Error(documentGone());
    // A new flag for each window: a late event from an earlier window sets the earlier flag and
    // cannot mark the new one as gone.
    viewGone = std::make_shared<std::atomic<bool>>(false);
    c->addEventListener(Reference<css::lang::XEventListener>(new ViewWatch(viewGone)));
    // Starts with the controller only. The getters below fill in the other members when they are
    // first asked for, and all of them go together in forgetHeld.
    held.emplace();
    held->controller = c;
}

Reference<css::frame::XController> DocState::controller() const
{
    check();
    return held->controller;
}

Reference<css::text::XTextViewCursor> DocState::vc() const
{
    check();
    // The pattern of these getters: check first, then ask the office only if the member is still
    // empty. The reference stays good until the window goes, and check empties held at that point.
    if (!held->vc.is()) {
        Reference<css::text::XTextViewCursorSupplier> s(held->controller, UNO_QUERY_THROW);
        held->vc = s->getViewCursor();
    }
    return held->vc;
}

Reference<css::beans::XPropertySet> DocState::vcProps() const
{
    // Calling vc() first also runs check(), so held exists by the time it is read on the next
    // line.
    auto v = vc();
    if (!held->vcProps.is())
        held->vcProps.set(v, UNO_QUERY_THROW);
    return held->vcProps;
}

Reference<css::view::XSelectionSupplier> DocState::selectionSupplier() const
{
    check();
    if (!held->selection.is())
        held->selection.set(held->controller, UNO_QUERY_THROW);
    return held->selection;
}

Reference<css::text::XText> DocState::body() const
{
    check();
    if (!held->body.is())
        held->body = text->getText();
    return held->body;
}

Reference<css::text::XTextRangeCompare> DocState::bodyCompare() const
{
    auto b = body();
    if (!held->bodyCompare.is())
        held->bodyCompare.set(b, UNO_QUERY_THROW);
    return held->bodyCompare;
}

Reference<css::container::XNameAccess> DocState::tablesAccess() const
{
    check();
    // The collection is kept, not its contents: bodyTables asks it for the names again each time,
    // and so notices tables that came or went.
    if (!held->tables.is()) {
        Reference<css::text::XTextTablesSupplier> s(text, UNO_QUERY_THROW);
        held->tables = s->getTextTables();
    }
    return held->tables;
}

Reference<css::container::XNameAccess> DocState::bookmarksAccess() const
{
    check();
    if (!held->bookmarks.is()) {
        Reference<css::text::XBookmarksSupplier> s(text, UNO_QUERY_THROW);
        held->bookmarks = s->getBookmarks();
    }
    return held->bookmarks;
}

Reference<css::beans::XPropertySet> DocState::viewSettings() const
{
    check();
    if (!held->viewSettings.is()) {
        Reference<css::view::XViewSettingsSupplier> s(held->controller, UNO_QUERY_THROW);
        held->viewSettings = s->getViewSettings();
    }
    return held->viewSettings;
}

Reference<css::beans::XMultiPropertySet> DocState::viewSettingsMulti() const
{
    auto settings = viewSettings();
    // A plain query, unlike the one in vcProps: a view without this interface gives an empty
    // reference, so the caller has to test it.
    if (!held->viewSettingsMulti.is())
        held->viewSettingsMulti.set(settings, UNO_QUERY);
    return held->viewSettingsMulti;
}

Reference<css::lang::XMultiServiceFactory> DocState::factory() const
{
    check();
    if (!held->factory.is())
        held->factory.set(model, UNO_QUERY_THROW);
    return held->factory;
}

// Locks the model's controllers for the lifetime of this object, which holds back the layout on
// screen. Each lock needs its own unlock, or the document's window stops being updated.
LayoutHeld::LayoutHeld(const DocState& doc) : model_(doc.model)
{
    model_->lockControllers();
}

LayoutHeld::~LayoutHeld()
{
    // A destructor that throws would end the program, so any failure to unlock stops here. Callers
    // that want to know of a failure call release() themselves beforehand.
    try {
        release();
    } catch (...) {
        // The office went meanwhile: nothing to lay out.
    }
}

void LayoutHeld::release()
{
    if (model_.is()) {
        auto m = model_;
        // Emptied before the unlock, so that a second release, such as the destructor's after an
        // explicit one, does nothing. A second unlock would take away a lock held by someone else.
        model_.clear();
        m->unlockControllers();
    }
}

// Returns an empty reference, not an Error, when the document or its window is gone, so callers
// test the result with is(). Exceptions other than Error pass through.
Reference<css::frame::XFrame> DocState::frame() const
{
    try {
        return controller()->getFrame();
    } catch (const Error&) {
        return {};
    }
}

// Sends a named command to the document's window and returns when it is done. The process is
// checked before the document, so that a stopped office is reported as such. Callers whose command
// cannot touch the tables may pass tablesChange as false and spare the next reader a walk through
// the text.
void DocState::dispatch(const char* command, const QVector<css::beans::PropertyValue>& args, bool tablesChange) const
{
    auto& p = process->impl();
    p.check();
    check();
    // Both memos describe where the caret was, and a command may move it, so they are dropped
    // before the command runs.
    lineBelow.reset();
    caretCell.reset();
    // The helper and the window's command access are kept with the view (asked once).
    if (!held->dispatcher.is())
        held->dispatcher = css::frame::DispatchHelper::create(p.remote);
    if (!held->commands.is())
        held->commands.set(held->controller->getFrame(), UNO_QUERY_THROW);
    // Asked synchronous: otherwise the office may answer before the command is done and the
    // next call would read a half-changed text (a table split, with both parts still one).
    Sequence<css::beans::PropertyValue> seq(args.size() + 1);
    for (int i = 0; i < args.size(); ++i)
        seq.getArray()[i] = args[i];
    // The sequence was made one longer than the caller's arguments for this: with one argument it
    // takes place 0 and this property place 1.
    seq.getArray()[args.size()] = office::prop("SynchronMode", true);
    held->dispatcher->executeDispatch(held->commands, OUString::createFromAscii(command), "", 0, seq);
    // A command may split, join or move tables without changing the set of their names, which is
    // all the kept order of tables is checked against: walk the text again at the next need.
    if (tablesChange)
        forgetTableOrder();
}

Reference<css::text::XTextTable> DocState::table(const QString& name) const
{
    caretCell.reset();   // the caller may change the table's rows
    auto tables = tablesAccess();
    Any t;
    // Only a missing name becomes the collection's error. Other failures, such as an office that
    // went, pass on to the caller as they are.
    try {
        t = tables->getByName(ou(name));
    } catch (const css::container::NoSuchElementException&) {
        throw Error(noSuchMember());
    }
    return Reference<css::text::XTextTable>(t, UNO_QUERY_THROW);
}

// Gives the top-level tables of the main text in document order. The document's list of names has
// no such order, so the text is walked from start to end once and the result kept. Later calls
// only compare the set of names and return the kept order if it is the same.
QStringList DocState::bodyTables() const
{
    QStringList all;
    for (const auto& n : tablesAccess()->getElementNames())
        all << qs(n);
    if (all.isEmpty()) {
        forgetTableOrder();
        return {};
    }
    // Sorted for two uses: the comparison with the kept names must not depend on the order in
    // which the office lists them, and the search in the consistency test needs sorted input.
    std::sort(all.begin(), all.end());
    if (all == tableNamesSeen)
        return tableOrder;
    // The walk fills local lists and the members are replaced only after it has succeeded. If it
    // throws, the order kept before is still whole.
    QStringList names;
    std::map<QString, Follower> followers;
    std::vector<std::pair<Reference<css::text::XTextTable>, QString>> walked;
    // Right after a table is split, the office may still name the new part after the old one
    // for a moment: a walk that meets a name twice, or one that the document does not list, is
    // made again once the office has finished.
    for (int attempt = 0;; ++attempt) {
        names.clear();
        followers.clear();
        walked.clear();
        // Notes for each table what comes straight after it. For table T1, table T2 and then a
        // paragraph, T1 is followed by the table T2 and T2 by that paragraph. Paragraphs further
        // on are not recorded, because previous is emptied after the first one.
        QString previous;   // the table just walked, while its follower is not known
        Reference<css::container::XEnumerationAccess> ea(body(), UNO_QUERY_THROW);
        auto e = ea->createEnumeration();
        while (e->hasMoreElements()) {
            const Any el = e->nextElement();
            Reference<css::text::XTextTable> t(el, UNO_QUERY);
            if (t.is()) {
                const QString name = qs(Reference<css::container::XNamed>(t, UNO_QUERY_THROW)->getName());
                if (!previous.isEmpty())
                    followers[previous].table = name;
                names << name;
                walked.emplace_back(t, name);
                previous = name;
                continue;
            }
            if (!previous.isEmpty()) {
                followers[previous].paragraph.set(el, UNO_QUERY);
                previous.clear();
            }
        }
        bool consistent = true;
        QStringList sorted = names;
        std::sort(sorted.begin(), sorted.end());
        // Names met twice lie side by side once sorted, so comparing neighbours finds them. The
        // walked names need only be among those listed, not equal to them: the list may also hold
        // tables in cells or headers, which this walk does not meet.
        for (int i = 0; i < sorted.size() && consistent; ++i)
            consistent = (i == 0 || sorted[i] != sorted[i - 1]) && std::binary_search(all.begin(), all.end(), sorted[i]);
        if (consistent)
            break;
        // With 20 ms between attempts, 100 repeats give the office about two seconds to settle.
        // After that an error is raised, since a wrong order would send later work to the wrong
        // table.
        if (attempt >= 100)
            throw Error(QStringLiteral("Word could not read the order of the tables of the document."));
        QThread::msleep(20);
    }
    tableNamesSeen = all;
    tableOrder = names;
    tableFollower = std::move(followers);
    tablesWalked = std::move(walked);
    // The data kept by table name and the sub-total tables were worked out for the earlier set of
    // tables, so they go as soon as a new order is in place.
    tableData.clear();
    subtotalKnown = false;
    return names;
}

// Finds the change bodyTables cannot see, the same names in another order, by comparing the kept
// order with the one the office reports. It only forgets and never walks: the caller's next
// bodyTables call does that if it is needed.
void DocState::checkTableOrder() const
{
    if (tableNamesSeen.isEmpty())
        return;   // nothing kept: the next read walks the text
    // An order the office cannot give at this moment (a table being split) is no answer: the
    // next read walks the text, which waits for the office to settle.
    bool same = false;
    try {
        same = tableOrderInOffice(*this) == tableOrder;
    } catch (const Error&) {
    }
    if (!same)
        forgetTableOrder();
}

QString DocState::nameOfTable(const Reference<css::text::XTextTable>& table) const
{
    // The bridge hands back the object it already holds for a table the walk met.
    for (const auto& [ref, name] : tablesWalked)
        if (ref.get() == table.get())
            return name;
    return qs(Reference<css::container::XNamed>(table, UNO_QUERY_THROW)->getName());
}

void DocState::forgetTableOrder() const
{
    caretCell.reset();
    tablesWalked.clear();
    tableData.clear();
    // Emptying these names is what forces the next walk: bodyTables returns the kept order only if
    // the document's names equal them, and it handles a document without tables before it
    // compares.
    tableNamesSeen.clear();
    tableOrder.clear();
    tableFollower.clear();
    subtotalKnown = false;
}

// Gives a table name a number at its first request and the same number from then on. Forgetting
// the order of tables does not touch these numbers; a table with another name counts as another
// table.
int DocState::serialOf(const QString& tableName)
{
    auto it = tableSerial.find(tableName);
    if (it != tableSerial.end())
        return it->second;
    const int s = nextSerial++;
    tableSerial[tableName] = s;
    return s;
}

QString DocState::nameOrUntitled() const
{
    return path.isEmpty() ? untitled : QFileInfo(path).fileName();
}

}   // namespace detail

using namespace detail;

// ---------------------------------------------------------------------------------------------
// Application

Application Application::create()
{
    return guarded([] {
        Application a;
        a.app_ = std::make_shared<AppState>();
        // The process is the shared one for texts, so several Application objects may work in the
        // same office. Quit takes this into account before it ends the process.
        a.app_->process = office::Process::shared(office::App::Writer);
        return a;
    });
}

// Works on a process the caller already has. No call to the office is made here, so a process that
// has stopped shows only at first use.
Application Application::createOn(std::shared_ptr<office::Process> process)
{
    Application a;
    a.app_ = std::make_shared<AppState>();
    a.app_->process = std::move(process);
    return a;
}

// Returns its own share of the state, so the state lives on through the call even if the
// Application object is dropped meanwhile. It covers the application only; document states have
// their own test.
static std::shared_ptr<AppState> need(const std::shared_ptr<AppState>& app)
{
    if (!app)
        throw Error(QStringLiteral("Object variable not set: Word was not started."));
    return app;
}

Documents Application::Documents() const
{
    class Documents d;
    d.app_ = need(app_);
    return d;
}

Document Application::ActiveDocument() const
{
    return guarded([&] {
        Document d;
        d.doc_ = need(app_)->activeDoc();
        return d;
    });
}

Selection Application::Selection() const
{
    class Selection s;
    s.app_ = need(app_);
    return s;
}

Window Application::ActiveWindow() const
{
    // The Window holds only the application. Each of its methods asks for the active document
    // anew, so the same Window object follows along when another document becomes active.
    Window w;
    w.app_ = need(app_);
    return w;
}

bool Application::Visible() const { return need(app_)->visible; }

void Application::setVisible(bool visible)
{
    guarded([&] {
        auto app = need(app_);
        // Kept as well as applied: Documents::Open and Documents::Add read it to decide whether a
        // new window starts hidden.
        app->visible = visible;
        for (const auto& d : app->docs) {
            if (!d->isOpen())
                continue;
            auto w = containerWindow(*d);
            office::showSettled(w, visible);
        }
    });
}

int Application::WindowState() const { return ActiveWindow().WindowState(); }
void Application::setWindowState(int state) { ActiveWindow().setWindowState(state); }

namespace {
Reference<css::awt::XWindow> placedWindow(const std::shared_ptr<AppState>& app)
{
    auto d = app->activeDoc();
    d->check();
    auto w = containerWindow(*d);
    if (!w.is())
        throw Error(documentGone());
    return w;
}
// A measure that is not given is passed on empty, so that moving the window does not need its size
// and resizing does not need its place.
void setGeometry(const std::shared_ptr<AppState>& app, std::optional<double> l, std::optional<double> t,
                 std::optional<double> wd, std::optional<double> h)
{
    office::placeWindow(placedWindow(app), l, t, wd, h);
}
}   // namespace

double Application::Left() const
{
    return guarded([&] { return office::windowPoints(placedWindow(need(app_))).left; });
}
double Application::Top() const
{
    return guarded([&] { return office::windowPoints(placedWindow(need(app_))).top; });
}
double Application::Width() const
{
    return guarded([&] { return office::windowPoints(placedWindow(need(app_))).width; });
}
double Application::Height() const
{
    return guarded([&] { return office::windowPoints(placedWindow(need(app_))).height; });
}
void Application::setLeft(double v) { guarded([&] { setGeometry(need(app_), v, {}, {}, {}); }); }
void Application::setTop(double v) { guarded([&] { setGeometry(need(app_), {}, v, {}, {}); }); }
void Application::setWidth(double v) { guarded([&] { setGeometry(need(app_), {}, {}, v, {}); }); }
void Application::setHeight(double v) { guarded([&] { setGeometry(need(app_), {}, {}, {}, v); }); }
void Application::Move(double left, double top) { guarded([&] { setGeometry(need(app_), left, top, {}, {}); }); }
void Application::Resize(double width, double height)
{
    guarded([&] { setGeometry(need(app_), {}, {}, width, height); });
}

void Application::Activate()
{
    guarded([&] {
        auto d = need(app_)->activeDoc();
        d->check();
        auto f = d->frame();
        if (!f.is())
            throw Error(documentGone());
        f->activate();
        Reference<css::awt::XTopWindow> top(f->getContainerWindow(), UNO_QUERY);
        // A hidden application is made active without its window being raised.
        if (top.is() && need(app_)->visible)
            top->toFront();
    });
}

bool Application::ScreenUpdating() const { return need(app_)->screenUpdating; }

void Application::setScreenUpdating(bool on)
{
    // Kept as a flag only: locking the office's controllers breaks the layout queries (pages,
    // lines) that the program makes while it writes.
    need(app_)->screenUpdating = on;
}

void Application::Quit(int saveChanges)
{
    guarded([&] {
        auto app = need(app_);
        // A copy, because Close takes the document out of app->docs, which would upset a loop
        // running over that list itself.
        auto docs = app->docs;
        // A document that fails to close does not keep the others open, nor the office running
        // when nothing is left in it.
        std::exception_ptr failure;
        for (const auto& d : docs) {
            if (d->isOpen()) {
                Document doc;
                doc.doc_ = d;
                try {
                    doc.Close(saveChanges);
                } catch (...) {
                    // Only the first failure is kept. It is thrown again at the very end, when the
                    // other documents have been closed and the process has been dealt with.
                    if (!failure)
                        failure = std::current_exception();
                }
            }
        }
        app->docs.clear();
        auto p = app->process;
        // The process may be shared, so it is ended only if it still runs, is not pinned and holds
        // no document any more. A document that failed to close, or one that belongs to another
        // user of the process, keeps it running.
        if (p && p->isAlive() && !p->pinned() && p->documentCount() == 0)
            p->terminate();
        if (failure)
            std::rethrow_exception(failure);
    });
}

// Replaces the set of keys the program takes from the documents. An empty list of codes leaves
// app->keys null, and routeKeys then only removes the old handlers.
void Application::setProgramKeys(const QVector<int>& codes, std::function<void(int, int)> handler)
{
    guarded([&] {
        auto app = need(app_);
        if (app->keys)
            app->keys->active = false;
        app->keys.reset();
        if (!codes.isEmpty()) {
            // A new object rather than a change to the old one, since the old one may be read on
            // the office's thread at this moment.
            app->keys = std::make_shared<KeyRoute>();
            app->keys->codes = codes;
            app->keys->handler = std::move(handler);
        }
        for (const auto& d : app->docs)
            if (d->isOpen())
                routeKeys(*d, app->keys);
    });
}

// Lets go of the documents without closing them: they stay open in the office, without the
// program's key handlers, and this application no longer lists them. A document that fails here
// does not stop the others from being released.
void Application::leaveToUser()
{
    if (!app_)
        return;
    // A text left to the user is the word processor's alone again, keys included.
    if (app_->keys)
        app_->keys->active = false;
    for (const auto& d : app_->docs) {
        try {
            if (d->isOpen())
                routeKeys(*d, nullptr);
        } catch (const std::exception&) {
        }
    }
    app_->keys.reset();
    app_->docs.clear();
}

qint64 Application::processId() const { return need(app_)->process->pid(); }

// ---------------------------------------------------------------------------------------------
// Documents

int Documents::Count() const
{
    int n = 0;
    // A document closed outside the program stays in the list until it is forgotten, so only those
    // still open are counted.
    for (const auto& d : need(app_)->docs)
        n += d->isOpen() ? 1 : 0;
    return n;
}

Document Documents::Item(int index) const
{
    int n = 0;
    for (const auto& d : need(app_)->docs) {
        // The test for open comes first, so a closed document does not use up a number. With the
        // first of three closed, index 1 is the second, which agrees with Count.
        if (d->isOpen() && ++n == index) {
            Document doc;
            doc.doc_ = d;
            return doc;
        }
    }
    throw Error(noSuchMember());
}

Document Documents::Item(const QString& name) const
{
    for (const auto& d : need(app_)->docs) {
        // Compares the file name without its folder, or the name DocumentN for a text never saved,
        // in any case of letters. If two open files in different folders share a name, the first
        // in the list is taken.
        if (d->isOpen() && d->nameOrUntitled().compare(name, Qt::CaseInsensitive) == 0) {
            Document doc;
            doc.doc_ = d;
            return doc;
        }
    }
    throw Error(noSuchMember());
}

Document Documents::Open(const QString& fileName, bool readOnly)
{
    return guarded([&] {
        // The file is tested before the office is involved, so the usual mistakes get a message of
        // their own and a stopped office is not started for them.
        const QFileInfo fi(fileName);
        if (!fi.isFile())
            throw Error(QStringLiteral("This file could not be found.\n(%1)").arg(QDir::toNativeSeparators(fileName)));
        if (!fi.isReadable())
            throw Error(QStringLiteral("Word cannot open the document: the user does not have access privileges (%1).")
                            .arg(QDir::toNativeSeparators(fileName)));
        auto app = need(app_);
        // A process that stopped is replaced here. Documents opened in the old one do not come
        // back; only new ones go to the new process.
        if (!app->process->isAlive())
            app->process = office::Process::shared(office::App::Writer);
        office::documentHolder(fileName);   // clears a lock its stopped office left
        // A model opened by its own name is edited as itself, never as a new document on it.
        QVector<css::beans::PropertyValue> props{office::prop("AsTemplate", false),
                                                 office::prop("ReadOnly", readOnly),
                                                 office::prop("Hidden", !app->visible)};
        auto comp = app->process->impl().load(office::toFileUrl(fileName), props);
        Document doc;
        doc.doc_ = adopt(app, comp, fileName, false);
        // Set only when read-only was asked for. Otherwise the value the state got during adoption
        // stands, so a file that could only be opened for reading keeps its mark.
        if (readOnly)
            doc.doc_->readOnly = true;
        return doc;
    });
}

QString Documents::heldBy(const QString& fileName)
{
    return office::documentHolder(fileName);
}

// Lets the office find the type from the file's content, without opening it as a document. A
// missing or empty file gives false, and so does a type the office does not know. Any type it does
// name counts, apart from the plain-text ones listed below.
bool Documents::isTextDocument(const QString& fileName) const
{
    return guarded([&] {
        const QFileInfo fi(fileName);
        if (!fi.isFile() || fi.size() == 0)
            return false;
        auto app = need(app_);
        if (!app->process->isAlive())
            app->process = office::Process::shared(office::App::Writer);
        Reference<css::document::XTypeDetection> detection(app->process->impl().create("com.sun.star.document.TypeDetection"),
                                                           UNO_QUERY_THROW);
        Sequence<css::beans::PropertyValue> descriptor(1);
        descriptor.getArray()[0] = office::prop("URL", ou(office::toFileUrl(fileName)));
        // With true the office looks inside the file and does not go by its extension alone.
        const QString type = qs(detection->queryTypeByDescriptor(descriptor, true));
        // What the office reads only as characters is no document: plain and encoded text.
        static const QStringList plain{QStringLiteral("generic_Text"), QStringLiteral("writer_Text"),
                                       QStringLiteral("writer_Text_encoded")};
        return !type.isEmpty() && !plain.contains(type);
    });
}

Document Documents::Add(const QString& templatePath, bool newTemplate, int documentType, bool visible)
{
    Q_UNUSED(documentType);
    return guarded([&] {
        auto app = need(app_);
        if (!app->process->isAlive())
            app->process = office::Process::shared(office::App::Writer);
        // The window shows only if both the application and this call want it; a hidden
        // application stays hidden.
        const bool hidden = !(app->visible && visible);
        Reference<css::lang::XComponent> comp;
        if (templatePath.isEmpty()) {
            comp = app->process->impl().load(QStringLiteral("private:factory/swriter"), {office::prop("Hidden", hidden)});
        } else {
            if (!QFileInfo(templatePath).isFile())
                throw Error(QStringLiteral("This file could not be found.\n(%1)").arg(QDir::toNativeSeparators(templatePath)));
            // Normally a new text is made from the template. With newTemplate the template itself
            // is loaded for editing. In both cases the state gets no path, so Save refuses until
            // SaveAs has given one.
            comp = app->process->impl().load(office::toFileUrl(templatePath),
                                             {office::prop("AsTemplate", !newTemplate), office::prop("Hidden", hidden)});
        }
        Document doc;
        doc.doc_ = adopt(app, comp, QString(), true);
        // Without this the state would keep the ordinary document filter, and saving in the
        // original format would write a document where a template is wanted.
        if (!templatePath.isEmpty() && newTemplate)
            doc.doc_->filter = QStringLiteral("MS Word 97 Vorlage");
        return doc;
    });
}

// ---------------------------------------------------------------------------------------------
// Document

static const std::shared_ptr<DocState>& live(const std::shared_ptr<DocState>& d)
{
    if (!d)
        throw Error(QStringLiteral("Object variable not set: no document."));
    d->check();
    return d;
}

QString Document::Name() const
{
    if (!doc_)
        throw Error(noSuchMember());
    // Needs no call to the office, so the name can still be read after the document was closed,
    // for example to put it in a message.
    return doc_->nameOrUntitled();
}

QString Document::FullName() const
{
    if (!doc_)
        throw Error(noSuchMember());
    return doc_->path.isEmpty() ? doc_->untitled : doc_->path;
}

QString Document::Path() const
{
    if (!doc_)
        throw Error(noSuchMember());
    return doc_->path.isEmpty() ? QString() : QFileInfo(doc_->path).absolutePath();
}

bool Document::ReadOnly() const { return doc_ && doc_->readOnly; }

bool Document::Saved() const
{
    return guarded([&] { return !live(doc_)->modified(); });
}

void Document::setSaved(bool saved)
{
    guarded([&] { live(doc_)->setModified(!saved); });
}

bool Document::isOpen() const { return doc_ && doc_->isOpen(); }
bool Document::lostWithOffice() const { return doc_ && doc_->lostWithOffice(); }

void Document::Activate()
{
    guarded([&] {
        live(doc_);
        // The application may already be gone, as the document does not keep it alive; the window
        // is then still activated. Setting active is what makes this document the one
        // ActiveDocument returns.
        if (auto app = doc_->app.lock())
            app->active = doc_;
        auto f = doc_->frame();
        if (f.is())
            f->activate();
    });
}

void Document::Save()
{
    guarded([&] {
        live(doc_);
        // Both refusals come before anything is written. A new text has no file to go to, and a
        // read-only one must not overwrite the file it came from.
        if (doc_->path.isEmpty())
            throw Error(QStringLiteral("The document %1 has never been saved: save it under a name first.").arg(doc_->untitled));
        if (doc_->readOnly)
            throw Error(QStringLiteral("This file is read-only: %1. Save it under another name.")
                            .arg(QDir::toNativeSeparators(doc_->path)));
        office::storeWhole(doc_->model, doc_->path, doc_->filter, true);
        // Reached only if storing did not throw, so a failed save leaves the document marked as
        // changed.
        doc_->setModified(false);
    });
}

void Document::SaveAs(const QString& fileName, int fileFormat)
{
    guarded([&] {
        live(doc_);
        const QString filter = filterOfFormat(fileFormat, doc_->filter);
        const QString target = QFileInfo(fileName).absoluteFilePath();
        // A PDF is a copy for output. The document keeps its path, its filter and its changed
        // state, and a later Save still goes to the file it had before.
        if (fileFormat == wdFormatPDF) {
            office::storeWhole(doc_->model, target, filter, true);
            return;
        }
        office::storeWhole(doc_->model, target, filter, false);
        // From here the document belongs to the new file. The read-only mark is taken off because
        // it was about the old one, so the next Save is accepted.
        doc_->path = target;
        doc_->filter = filter;
        doc_->readOnly = false;
        doc_->setModified(false);
    });
}

void Document::Close(int saveChanges)
{
    guarded([&] {
        if (!doc_)
            throw Error(noSuchMember());
        auto app = doc_->app.lock();
        // Closed outside the program: the entry is still taken from the application's list before
        // the error is raised, so the dead document does not linger there.
        if (!doc_->isOpen()) {
            if (app)
                app->forget(doc_.get());
            throw Error(documentGone());
        }
        // Only wdSaveChanges saves; with any other value changes are dropped without a question.
        // If Save throws, for instance for a text never saved, the document stays open.
        if (saveChanges == wdSaveChanges && !Saved())
            Save();
        office::closeByProgram(*doc_);
        // The references to the closed window are let go at once, even if the caller keeps this
        // Document object for longer.
        doc_->forgetHeld();
        if (app)
            app->forget(doc_.get());
    });
}

void Document::ExportAsFixedFormat(const QString& outputFileName, int exportFormat, bool openAfterExport,
                                   int optimizeFor, int range, int from, int to)
{
    Q_UNUSED(openAfterExport);
    Q_UNUSED(optimizeFor);
    guarded([&] {
        live(doc_);
        if (exportFormat != wdExportFormatPDF)
            throw Error(QStringLiteral("Only the PDF format can be exported."));
        QVector<css::beans::PropertyValue> data;
        // Pages 2 to 5 become the text "2-5" and the current page a single number, taken from the
        // view cursor. For any other range no page option is passed and the whole document is
        // exported. The last page is not compared with the number of pages.
        if (range == wdExportFromTo) {
            if (from < 1 || to < from)
                throw Error(QStringLiteral("The page range %1-%2 is not valid.").arg(from).arg(to));
            data.append(office::prop("PageRange", ou(QStringLiteral("%1-%2").arg(from).arg(to))));
        } else if (range == wdExportCurrentPage) {
            Reference<css::text::XPageCursor> pc(doc_->vc(), UNO_QUERY_THROW);
            data.append(office::prop("PageRange", ou(QString::number(pc->getPage()))));
        }
        Sequence<css::beans::PropertyValue> seq(data.size());
        for (int i = 0; i < data.size(); ++i)
            seq.getArray()[i] = data[i];
        // The options for the PDF travel as one property, FilterData, which holds the sequence
        // built above; the absolute path is needed because the office has a working folder of its
        // own.
        office::storeWhole(doc_->model, QFileInfo(outputFileName).absoluteFilePath(),
                           QStringLiteral("writer_pdf_Export"), true, {office::prop("FilterData", seq)});
    });
}

Bookmarks Document::Bookmarks() const
{
    class Bookmarks b;
    b.doc_ = doc_;
    return b;
}

Tables Document::Tables() const
{
    class Tables t;
    t.doc_ = doc_;
    return t;
}

Range Document::Range() const
{
    return guarded([&] {
        live(doc_);
        auto c = doc_->body()->createTextCursor();
        c->gotoStart(false);
        c->gotoEnd(true);
        auto r = textRange(doc_, asRange(c));
        // Marks the range as the whole text, which the cursor alone does not tell.
        r->wholeStory = true;
        return word::Range(r);
    });
}

Range Document::Range(int start, int end) const
{
    return guarded([&] {
        live(doc_);
        auto a = placeAt(*doc_, start);
        auto b = placeAt(*doc_, end);
        auto c = a->getText()->createTextCursorByRange(a);
        // A cursor cannot reach from one text into another, such as from the main text into a
        // table's cell. If the two places lie in different texts, the range stays empty at the
        // start place.
        if (b->getText() == a->getText())
            c->gotoRange(b, true);
        return word::Range(textRange(doc_, asRange(c)));
    });
}

Window Document::ActiveWindow() const
{
    Window w;
    if (!doc_)
        throw Error(noSuchMember());
    w.app_ = doc_->app.lock();
    if (!w.app_)
        throw Error(documentGone());
    return w;
}

QString Document::AttachedTemplate() const
{
    return guarded([&] {
        Reference<css::document::XDocumentPropertiesSupplier> s(live(doc_)->model, UNO_QUERY_THROW);
        const QString url = qs(s->getDocumentProperties()->getTemplateURL());
        return url.isEmpty() ? QString() : office::fromFileUrl(url);
    });
}

void Document::setAttachedTemplate(const QString& path)
{
    guarded([&] {
        Reference<css::document::XDocumentPropertiesSupplier> s(live(doc_)->model, UNO_QUERY_THROW);
        auto props = s->getDocumentProperties();
        // Address and name are set together, so they do not end up describing two templates. An
        // empty path clears both. The name is the file's without its last extension:
        // "Letter.v2.dot" gives "Letter.v2".
        props->setTemplateURL(path.isEmpty() ? OUString() : ou(office::toFileUrl(path)));
        props->setTemplateName(path.isEmpty() ? OUString() : ou(QFileInfo(path).completeBaseName()));
    });
}

int Document::pageCount() const
{
    return guarded([&] {
        Reference<css::beans::XPropertySet> c(live(doc_)->controller(), UNO_QUERY_THROW);
        sal_Int32 n = 0;
        c->getPropertyValue("PageCount") >>= n;
        return int(n);
    });
}

LayoutHold Document::holdLayout() const
{
    return guarded([&] {
        LayoutHold h;
        // The lock is shared among copies of the returned object: the layout stays held until it
        // is released or the last copy goes. A document that is not open throws here before
        // anything is locked.
        h.held_ = std::make_shared<LayoutHeld>(*live(doc_));
        return h;
    });
}

int Document::heldInterfaces() const
{
    if (!doc_)
        return 0;
    // No call to the office is made. A document found closed drops its references first, so the
    // count is then 0.
    if (!doc_->isOpen())
        doc_->forgetHeld();   // what the listeners told: closed, or the office went
    return doc_->heldCount();
}

// The reverse of filterOfFormat for the four formats a document can be edited in. Any other filter
// gives wdFormatOriginal, which filterOfFormat turns back into the document's own filter, so
// passing this result to SaveAs keeps the format.
int Document::SaveFormat() const
{
    if (!doc_)
        throw Error(noSuchMember());
    const QString& f = doc_->filter;
    if (f == QLatin1String("MS Word 97"))
        return wdFormatDocument;
    if (f == QLatin1String("MS Word 97 Vorlage"))
        return wdFormatTemplate;
    if (f == QLatin1String("MS Word 2007 XML"))
        return wdFormatXMLDocument;
    if (f == QLatin1String("MS Word 2007 XML Template"))
        return wdFormatXMLTemplate;
    return wdFormatOriginal;
}

// ---------------------------------------------------------------------------------------------
// Window, pane, view

View Window::View() const
{
    class View v;
    v.app_ = app_;
    return v;
}

Pane Window::ActivePane() const
{
    Pane p;
    p.app_ = app_;
    return p;
}

View Pane::View() const
{
    class View v;
    v.app_ = app_;
    return v;
}

bool Window::DisplayRulers() const
{
    return guarded([&] {
        bool on = false;
        need(app_)->activeDoc()->viewSettings()->getPropertyValue("ShowRulers") >>= on;
        return on;
    });
}

void Window::setDisplayRulers(bool on)
{
    guarded([&] { need(app_)->activeDoc()->viewSettings()->setPropertyValue("ShowRulers", Any(on)); });
}

int Window::WindowState() const
{
    return guarded([&] {
        auto d = need(app_)->activeDoc();
        d->check();
        switch (office::windowState(containerWindow(*d))) {
        case office::WindowState::Minimized: return int(wdWindowStateMinimize);
        case office::WindowState::Maximized: return int(wdWindowStateMaximize);
        default: return int(wdWindowStateNormal);
        }
    });
}

void Window::setWindowState(int state)
{
    guarded([&] {
        auto d = need(app_)->activeDoc();
        d->check();
        // A state other than maximized or minimized means the normal window.
        office::setWindowState(containerWindow(*d), state == wdWindowStateMaximize   ? office::WindowState::Maximized
                                                    : state == wdWindowStateMinimize ? office::WindowState::Minimized
                                                                                     : office::WindowState::Normal);
    });
}

int View::Type() const
{
    return guarded([&] {
        bool online = false;
        need(app_)->activeDoc()->viewSettings()->getPropertyValue("ShowOnlineLayout") >>= online;
        return online ? int(wdWebView) : int(wdPrintView);
    });
}

void View::setType(int type)
{
    guarded([&] {
        // The office's view has one switch here: wdWebView turns it on and any other type turns it
        // off. Type() therefore reads back as wdPrintView after a type such as an outline was set.
        need(app_)->activeDoc()->viewSettings()->setPropertyValue("ShowOnlineLayout", Any(type == wdWebView));
    });
}

int View::SplitSpecial() const { return wdPaneNone; }
void View::setSplitSpecial(int) {}

namespace detail {

// The formatting marks of the office's view, each shown on its own while formatting marks are on.
const char* const kMarks[] = {"ShowBreaks", "ShowParaBreaks", "ShowProtectedSpaces", "ShowSoftHyphens",
                              "ShowSpaces", "ShowTabstops"};

namespace {

// A flag the office does not know reads as false, so callers can go through the whole list of
// marks without testing which exist.
bool viewFlag(const Reference<css::beans::XPropertySet>& s, const char* name)
{
    bool on = false;
    try {
        s->getPropertyValue(OUString::createFromAscii(name)) >>= on;
    } catch (const css::beans::UnknownPropertyException&) {
    }
    return on;
}

void setViewFlag(const Reference<css::beans::XPropertySet>& s, const char* name, bool on)
{
    try {
        s->setPropertyValue(OUString::createFromAscii(name), Any(on));
    } catch (const css::beans::UnknownPropertyException&) {
        // An office without that mark has nothing to show or hide.
    }
}

}   // namespace

void showHiddenText(const DocState& d)
{
    auto s = d.viewSettings();
    // The user's own settings are saved at the first call only. A second call before
    // hideHiddenText would otherwise save the program's settings and lose the user's.
    if (!d.userView) {
        DocState::UserView own;
        own.hidden = viewFlag(s, "ShowHiddenCharacters");
        own.marks = viewFlag(s, "ShowNonprintingCharacters");
        for (const char* m : kMarks)
            own.each[QLatin1String(m)] = viewFlag(s, m);
        d.userView = own;
    }
    // Hidden text shows only while formatting marks as a whole are on, so each single mark is
    // switched off before the common switch is turned on. The page then shows the hidden text
    // without the other marks.
    for (const char* m : kMarks)
        setViewFlag(s, m, false);
    setViewFlag(s, "ShowHiddenCharacters", true);
    setViewFlag(s, "ShowNonprintingCharacters", true);
}

void hideHiddenText(const DocState& d)
{
    auto s = d.viewSettings();
    // Nothing was saved, so there are no user settings to put back; only the hidden text itself is
    // switched off.
    if (!d.userView) {
        setViewFlag(s, "ShowHiddenCharacters", false);
        return;
    }
    // Copied out before the reset, which destroys the saved settings. Because the reset comes
    // before the writing, the next showHiddenText saves the view afresh.
    const DocState::UserView own = *d.userView;
    d.userView.reset();
    setViewFlag(s, "ShowNonprintingCharacters", own.marks);
    for (const char* m : kMarks)
        setViewFlag(s, m, own.each.value(QLatin1String(m)));
    setViewFlag(s, "ShowHiddenCharacters", own.hidden);
}

}   // namespace detail

bool View::ShowAll() const
{
    // Looks at the common switch for formatting marks alone, while ShowHiddenText also requires
    // the one for hidden characters.
    return guarded([&] { return viewFlag(need(app_)->activeDoc()->viewSettings(), "ShowNonprintingCharacters"); });
}

void View::setShowAll(bool on)
{
    // What the program shows everything for is the hidden text it reads and writes: it is shown
    // without the page filling with formatting marks.
    setShowHiddenText(on);
}

bool View::ShowHiddenText() const
{
    return guarded([&] {
        auto s = need(app_)->activeDoc()->viewSettings();
        // The office hides these characters if either switch is off, so both must be on.
        return viewFlag(s, "ShowHiddenCharacters") && viewFlag(s, "ShowNonprintingCharacters");
    });
}

void View::setShowHiddenText(bool on)
{
    guarded([&] {
        auto d = need(app_)->activeDoc();
        if (on)
            showHiddenText(*d);
        else
            hideHiddenText(*d);
    });
}

namespace {

// Which header or footer of the page style the text is: Word's SeekView number, 0 for none.
int seekOfText(DocState& d, const Reference<css::text::XText>& t)
{
    if (!t.is())
        return 0;
    auto vc = d.vc();
    Reference<css::beans::XPropertySet> vp(vc, UNO_QUERY_THROW);
    OUString styleName;
    // The page style at the cursor decides which headers and footers are compared, so the cursor
    // has to be on the page the text belongs to.
    vp->getPropertyValue("PageStyleName") >>= styleName;
    Reference<css::style::XStyleFamiliesSupplier> fs(d.model, UNO_QUERY_THROW);
    Reference<css::container::XNameAccess> styles(fs->getStyleFamilies()->getByName("PageStyles"), UNO_QUERY_THROW);
    Reference<css::beans::XPropertySet> style(styles->getByName(styleName), UNO_QUERY_THROW);
    const std::pair<const char*, int> kinds[] = {
        {"HeaderTextFirst", wdSeekFirstPageHeader}, {"HeaderTextLeft", wdSeekEvenPagesHeader},
        {"HeaderText", wdSeekPrimaryHeader},        {"FooterTextFirst", wdSeekFirstPageFooter},
        {"FooterTextLeft", wdSeekEvenPagesFooter},  {"FooterText", wdSeekPrimaryFooter},
    };
    // Two UNO references are the same object if their XInterface is the same; references to other
    // interfaces of one object may differ. Both sides are therefore queried to it before the
    // comparison.
    Reference<css::uno::XInterface> mine(t, UNO_QUERY);
    int found = 0;
    for (const auto& [prop, seek] : kinds) {
        Reference<css::uno::XInterface> other;
        try {
            // A style whose header or footer is switched off, or an office without that property,
            // gives nothing to compare with, and the next kind is tried.
            other.set(style->getPropertyValue(OUString::createFromAscii(prop)), UNO_QUERY);
        } catch (const css::uno::Exception&) {
            continue;
        }
        if (other.is() && other == mine) {
            // Shared texts answer to several names: the primary one wins.
            if (seek == wdSeekPrimaryHeader || seek == wdSeekPrimaryFooter || !found)
                found = seek;
        }
    }
    if (!found) {
        // Not the page style's own text: a header or footer all the same if it is not the body.
        Reference<css::lang::XServiceInfo> si(t, UNO_QUERY);
        if (si.is() && si->supportsService("com.sun.star.text.HeaderFooter"))
            found = wdSeekPrimaryHeader;
    }
    return found;
}

Reference<css::text::XText> outerText(DocState& d, const Reference<css::text::XTextViewCursor>& vc)
{
    // In a table the cursor's text is the cell: climb to the text holding the table.
    Reference<css::beans::XPropertySet> p(vc, UNO_QUERY_THROW);
    Reference<css::text::XTextTable> t(p->getPropertyValue("TextTable"), UNO_QUERY);
    if (t.is()) {
        // The cell's text would be equal neither to the body nor to a header, so a caret inside a
        // table would be taken for being nowhere. If no holding text is found, the cursor's own
        // text is returned.
        auto text = textHoldingTable(d, t);
        if (text.is())
            return text;
    }
    return vc->getText();
}

}   // namespace

int View::SeekView() const
{
    return guarded([&] {
        auto d = need(app_)->activeDoc();
        d->check();
        auto t = outerText(*d, d->vc());
        Reference<css::uno::XInterface> a(t, UNO_QUERY), b(d->body(), UNO_QUERY);
        if (a == b)
            return int(wdSeekMainDocument);
        return seekOfText(*d, t);
    });
}

// Moves the caret between the main text and the header or footer of its page. The place in the
// main text is stored on leaving it and used on coming back. If the caret is already in the main
// text, asking for the main text does not move it.
void View::setSeekView(int seek)
{
    guarded([&] {
        auto d = need(app_)->activeDoc();
        d->check();
        auto vc = d->vc();
        Reference<css::uno::XInterface> a(outerText(*d, vc), UNO_QUERY), b(d->body(), UNO_QUERY);
        const bool inBody = a == b;
        d->pending = {};
        switch (seek) {
        case wdSeekMainDocument:
            if (!inBody) {
                if (d->bodyReturn.is())
                    gotoVc(d, vc, d->bodyReturn, false);
                else
                    gotoVc(d, vc, d->body()->getStart(), false);
            }
            break;
        case wdSeekPrimaryHeader:
        case wdSeekFirstPageHeader:
        case wdSeekEvenPagesHeader:
        case wdSeekCurrentPageHeader:
        case wdSeekPrimaryFooter:
        case wdSeekFirstPageFooter:
        case wdSeekEvenPagesFooter:
        case wdSeekCurrentPageFooter: {
            // Stored only on leaving the main text. Going on from a header to a footer keeps the
            // first place, so the way back still leads to where the caret was before.
            if (inBody)
                d->bodyReturn = asRange(d->body()->createTextCursorByRange(vc->getStart()));
            // The first three header constants lie at or below wdSeekEvenPagesHeader; the one for
            // the current page lies outside that run and is compared by itself.
            const bool header = seek <= wdSeekEvenPagesHeader || seek == wdSeekCurrentPageHeader;
            {
                // Word always has a header and a footer to go to: switch the page style's on.
                Reference<css::beans::XPropertySet> vp(vc, UNO_QUERY_THROW);
                OUString styleName;
                vp->getPropertyValue("PageStyleName") >>= styleName;
                Reference<css::style::XStyleFamiliesSupplier> fs(d->model, UNO_QUERY_THROW);
                Reference<css::container::XNameAccess> styles(fs->getStyleFamilies()->getByName("PageStyles"), UNO_QUERY_THROW);
                Reference<css::beans::XPropertySet> style(styles->getByName(styleName), UNO_QUERY_THROW);
                const char* on = header ? "HeaderIsOn" : "FooterIsOn";
                bool isOn = false;
                style->getPropertyValue(OUString::createFromAscii(on)) >>= isOn;
                // This changes the page style, and so all pages that use it, not just the view. It
                // is written only when the switch is off, so a page that has its header is left
                // alone.
                if (!isOn)
                    style->setPropertyValue(OUString::createFromAscii(on), Any(true));
            }
            // The jump starts from the caret's page, so the caret first goes back into the main
            // text, to the stored place or else to the start.
            if (!inBody)
                gotoVc(d, vc, d->bodyReturn.is() ? d->bodyReturn : d->body()->getStart(), false);
            d->dispatch(header ? ".uno:JumpToHeader" : ".uno:JumpToFooter");
            // The command itself does not report a failure. A caret still in the main text
            // afterwards shows that the page has no such area.
            Reference<css::uno::XInterface> now(outerText(*d, vc), UNO_QUERY);
            if (now == b)
                throw Error(header ? QStringLiteral("This page has no header.") : QStringLiteral("This page has no footer."));
            break;
        }
        default:
            // Footnotes and endnotes: nothing the program writes there.
            break;
        }
        // Reached only when the move succeeded: an error above leaves the earlier value in place.
        d->seek = seek;
    });
}

void View::NextHeaderFooter()
{
    guarded([&] {
        auto d = need(app_)->activeDoc();
        d->check();
        const int seek = SeekView();
        if (seek == wdSeekMainDocument)
            return;
        // SeekView names headers and footers only by their first, even and primary kinds, never as
        // those of the current page, so one comparison is enough here.
        const bool header = seek <= wdSeekEvenPagesHeader;
        auto vc = d->vc();
        Reference<css::text::XPageCursor> pc(vc, UNO_QUERY_THROW);
        // Back to the main text first, so that the page number read next is that of the stored
        // place and the page jump starts from there.
        if (d->bodyReturn.is())
            gotoVc(d, vc, d->bodyReturn, false);
        const int page = pc->getPage();
        pc->jumpToPage(static_cast<sal_Int16>(page + 1));
        d->dispatch(header ? ".uno:JumpToHeader" : ".uno:JumpToFooter");
    });
}

void View::PreviousHeaderFooter()
{
    guarded([&] {
        auto d = need(app_)->activeDoc();
        d->check();
        const int seek = SeekView();
        if (seek == wdSeekMainDocument)
            return;
        const bool header = seek <= wdSeekEvenPagesHeader;
        auto vc = d->vc();
        Reference<css::text::XPageCursor> pc(vc, UNO_QUERY_THROW);
        if (d->bodyReturn.is())
            gotoVc(d, vc, d->bodyReturn, false);
        const int page = pc->getPage();
        // There is no page before the first: on page 1 the caret stays there and returns to that
        // page's own header or footer. From page 3 it goes to page 2.
        if (page > 1)
            pc->jumpToPage(static_cast<sal_Int16>(page - 1));
        d->dispatch(header ? ".uno:JumpToHeader" : ".uno:JumpToFooter");
    });
}

bool bringWindowForward(const QString& titleFragment)
{
    // Takes a process that is already running and does not start one; without it there is no
    // window to raise and the answer is false.
    auto process = office::Process::running(office::App::Writer);
    if (!process)
        return false;
    // A fragment that is itself part of "Microsoft Word", such as "word", means the word processor
    // in general. The office's own titles need not contain it, so any visible window is accepted
    // then. A fragment such as "Letter" must occur in the window's title.
    const bool anyText = QStringLiteral("Microsoft Word").contains(titleFragment.trimmed(), Qt::CaseInsensitive) &&
                         !titleFragment.trimmed().isEmpty();
    try {
        Reference<css::frame::XFramesSupplier> desktop(process->impl().desktop, UNO_QUERY);
        if (!desktop.is())
            return false;
        Reference<css::container::XIndexAccess> frames(desktop->getFrames(), UNO_QUERY);
        if (!frames.is())
            return false;
        for (sal_Int32 i = 0; i < frames->getCount(); ++i) {
            Reference<css::frame::XFrame> frame(frames->getByIndex(i), UNO_QUERY);
            if (!frame.is())
                continue;
            Reference<css::awt::XWindow2> window(frame->getContainerWindow(), UNO_QUERY);
            // Windows of documents loaded hidden are in the same list and must not be raised.
            if (!window.is() || !window->isVisible())
                continue;
            Reference<css::frame::XTitle> titled(frame, UNO_QUERY);
            const QString title = titled.is() ? office::qs(titled->getTitle()) : QString();
            if (!anyText && !title.contains(titleFragment, Qt::CaseInsensitive))
                continue;
            frame->activate();
            Reference<css::awt::XTopWindow> top(window, UNO_QUERY);
            if (top.is())
                top->toFront();
            // The first window that fits is raised and the search ends; the order is that of the
            // office's list of frames.
            return true;
        }
    } catch (const css::uno::Exception&) {
        // The office went while its windows were being looked through: nothing to bring forward.
    }
    return false;
}

}   // namespace word
