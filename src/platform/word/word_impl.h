// Inside of the word layer: the state behind the handles, and the UNO helpers shared by its files.
#pragma once

#include "platform/office/document.h"
#include "platform/word/word.h"

#include <com/sun/star/beans/XPropertyState.hpp>
#include <com/sun/star/container/XNameAccess.hpp>
#include <com/sun/star/frame/XController.hpp>
#include <com/sun/star/frame/XDispatchHelper.hpp>
#include <com/sun/star/frame/XDispatchProvider.hpp>
#include <com/sun/star/frame/XFrame.hpp>
#include <com/sun/star/lang/DisposedException.hpp>
#include <com/sun/star/table/XCell.hpp>
#include <com/sun/star/text/XText.hpp>
#include <com/sun/star/text/XTextCursor.hpp>
#include <com/sun/star/text/XTextDocument.hpp>
#include <com/sun/star/text/XTextRange.hpp>
#include <com/sun/star/text/XTextTable.hpp>
#include <com/sun/star/text/XTextTableCursor.hpp>
#include <com/sun/star/text/XTextViewCursor.hpp>
#include <com/sun/star/beans/XMultiPropertySet.hpp>
#include <com/sun/star/lang/XMultiServiceFactory.hpp>
#include <com/sun/star/text/XTextRangeCompare.hpp>
#include <com/sun/star/sheet/XCellRangeData.hpp>
#include <com/sun/star/view/XSelectionSupplier.hpp>

#include <QMap>

#include <atomic>
#include <map>

#include <optional>
#include <vector>

namespace word {

using office::Any;
using office::OUString;
using office::Reference;
using office::Sequence;
using office::UNO_QUERY;
using office::UNO_QUERY_THROW;
using office::ou;
using office::qs;
namespace css = office::css;

// A sequence of names for the multi-property calls (given in alphabetical order).
inline Sequence<OUString> nameList(std::initializer_list<const char*> names)
{
    Sequence<OUString> out(static_cast<sal_Int32>(names.size()));
    int i = 0;
    for (const char* n : names)
        out.getArray()[i++] = OUString::createFromAscii(n);
    return out;
}

// UNO references do not convert to a base interface by themselves.
template <class T>
Reference<css::text::XTextRange> asRange(const Reference<T>& r)
{
    return Reference<css::text::XTextRange>(r.get());
}

QString noDocumentOpen();
QString documentGone();
QString noSuchMember();
// Word's words for what befalls its documents and for the office's failures.
const office::DocumentWords& wordWords();

// Runs f, turning every failure of the office into word::Error.
template <class F>
auto guarded(F&& f) -> decltype(f())
{
    return office::translated<Error>(wordWords(), std::forward<F>(f));
}

namespace detail {

// Character format recorded on a collapsed selection, applied to the next typed text.
struct PendingFormat {
    std::optional<bool> hidden, bold;
    std::optional<int> underline;
    std::optional<double> size;
    std::optional<QString> name;
    std::optional<int> color;   // RGB as the office stores it
    Reference<css::text::XTextRange> at;   // the caret it was recorded at
    // The selection holds the mark of the empty paragraph the caret is in, just before a table
    // (Word extends over it; the office cannot select it): formats go to that paragraph at once.
    bool paragraphMark = false;
    bool empty() const { return !hidden && !bold && !underline && !size && !name && !color; }
};

// The format a cell of a written row asks for, and whether two cells ask for the same one (cells
// alike are formatted in one request).
PendingFormat formatOfCell(const CellText& c);
bool formatsAlike(const CellText& a, const CellText& b);
// The formats of parts of cells of row `row` of table `t`, a run at a time; runs beyond column
// `columns` (when above 0) and runs without a format are passed over, a cell the row lacks is an
// Error.
// A sub-total bookmark's name: STOT… (STOTPLUS… included).
bool isSubtotalName(const QString& name);
// Bookmarks: the mark of that name, in any case, taken away (Word's names are unique); a new mark
// at `where` in `text` (absorb: spanning it).
void removeMarkNamed(DocState& doc, const QString& name);
void insertMark(DocState& doc, const QString& name, const Reference<css::text::XText>& text,
                const Reference<css::text::XTextRange>& where, bool absorb);
void applyRuns(const Reference<css::text::XTextTable>& t, int row, const QVector<CharRun>& runs, int columns = 0);

// The program's keys taken from the text windows (Application::setProgramKeys): read on the
// office's threads, which hand each press over to the program's main thread.
struct KeyRoute {
    QVector<int> codes;
    std::function<void(int, int)> handler;
    std::atomic<bool> active{true};
};
// Gives a document's window the route's keys (none: takes back those it had).
void routeKeys(DocState& doc, const std::shared_ptr<KeyRoute>& route);

// This view's documents, in opening order, and the active one.
struct AppState : office::DocumentViews<DocState> {
    bool screenUpdating = true;
    std::shared_ptr<KeyRoute> keys;   // the program's keys in its text windows

    std::shared_ptr<DocState> activeDoc();   // Error when none
};

struct DocState : office::OpenDocument {
    DocState() = default;
    ~DocState();   // once its office has gone, the office objects kept are never released
    std::weak_ptr<AppState> app;
    Reference<css::text::XTextDocument> text;
    QString untitled;    // "Document1" ...
    int seek = 0;        // SeekView asked last
    Reference<css::text::XTextRange> bodyReturn;   // main-text place left for a header or footer
    PendingFormat pending;
    std::map<QString, int> tableSerial;   // stable keys for Information(10)
    int nextSerial = 1;
    bool activeAtStart = false;   // the layer made a selection whose active end is its start
    // The user's own view (hidden text, formatting marks) while the layer shows the hidden text.
    struct UserView {
        bool hidden = false, marks = false;
        QMap<QString, bool> each;
    };
    mutable std::optional<UserView> userView;
    // The handler that takes the program's keys in this document's window, and where it is set.
    Reference<css::uno::XInterface> keyHandler, keyTaker;
    // Word extends a block of whole rows ending at the table's last row one line down over the
    // paragraph below the table; the office keeps a cell selection inside its table, so the layer
    // remembers that the selection also holds that line (any other move or selection forgets it).
    struct LineBelow {
        QString table;
        int r1 = 0, r2 = 0, c1 = 0, c2 = 0;
    };
    mutable std::optional<LineBelow> lineBelow;
    // Document order of the main text's tables, known for this set of table names (walking the
    // whole text each time would cost a call per paragraph).
    mutable QStringList tableNamesSeen, tableOrder;
    // What follows each of those tables in the main text: the paragraph after it (a live object of
    // the office, which follows the edits made elsewhere), or the table right after it. A table's
    // position is counted back from there, without walking the text. The layer forgets it when it
    // types or joins paragraphs itself or the tables change; a paragraph break typed by hand in the
    // office window right after a table is not seen until then.
    struct Follower {
        Reference<css::text::XTextRange> paragraph;
        QString table;
    };
    mutable std::map<QString, Follower> tableFollower;
    // The tables met by that walk, as the office's objects: a table the office hands back (the
    // table of a place) is named from them without asking; and the bulk text access of those
    // whose cells were measured for a position.
    mutable std::vector<std::pair<Reference<css::text::XTextTable>, QString>> tablesWalked;
    mutable std::map<QString, Reference<css::sheet::XCellRangeData>> tableData;
    QString nameOfTable(const Reference<css::text::XTextTable>& table) const;
    // Sub-total bookmarks (STOT…, STOTPLUS…) and the top-level table each lies in, known for this
    // set of bookmark names and this order of tables.
    mutable QStringList subtotalMarksSeen;
    mutable std::map<QString, QString> subtotalTableOf;
    mutable bool subtotalKnown = false;

    // The interfaces of the document's view and text, asked of the office once and kept while the
    // document stays open in its window: asking again in every member cost several messages a
    // call. They are dropped when the document closes, its window goes (the controller's dispose
    // listener tells) or the office stops, and never used after that.
    struct Held {
        Reference<css::frame::XController> controller;
        Reference<css::text::XTextViewCursor> vc;
        Reference<css::beans::XPropertySet> vcProps;
        Reference<css::view::XSelectionSupplier> selection;
        Reference<css::beans::XPropertySet> viewSettings;
        Reference<css::beans::XMultiPropertySet> viewSettingsMulti;
        Reference<css::lang::XMultiServiceFactory> factory;
        Reference<css::text::XText> body;
        Reference<css::text::XTextRangeCompare> bodyCompare;
        Reference<css::container::XNameAccess> tables, bookmarks;
        Reference<css::frame::XDispatchHelper> dispatcher;
        Reference<css::frame::XDispatchProvider> commands;   // the window's, for office commands
    };
    mutable std::optional<Held> held;
    mutable std::shared_ptr<std::atomic<bool>> viewGone;   // set when the controller is disposed
    void forgetHeld() const;
    int heldCount() const;   // interfaces kept now (tests)
    // The cell the layer last moved the caret into by cells (MoveRight/MoveLeft by wdCell), so
    // that the next such move need not ask the office where the caret is: it only checks that the
    // caret is still inside that cell's text (one request). Forgotten whenever rows or tables may
    // have changed (a table asked for by name, an office command, a change of the tables' order)
    // and on every other move of the caret.
    struct CaretCellMemo {
        Reference<css::text::XTextTable> table;
        int row = 0, col = 0;
        Reference<css::text::XText> text;
        Reference<css::text::XTextRangeCompare> compare;
    };
    mutable std::optional<CaretCellMemo> caretCell;
    // Whether the layer itself selected a block of cells last (the office's selection is then a
    // table cursor, which only a query of the selection tells).
    mutable bool blockSelected = true;

    void check() const;   // Error when closed or the office has gone
    Reference<css::frame::XController> controller() const;
    Reference<css::text::XTextViewCursor> vc() const;
    Reference<css::beans::XPropertySet> vcProps() const;
    Reference<css::view::XSelectionSupplier> selectionSupplier() const;
    Reference<css::text::XText> body() const;
    Reference<css::text::XTextRangeCompare> bodyCompare() const;
    Reference<css::container::XNameAccess> tablesAccess() const;
    Reference<css::container::XNameAccess> bookmarksAccess() const;
    Reference<css::beans::XPropertySet> viewSettings() const;
    Reference<css::beans::XMultiPropertySet> viewSettingsMulti() const;   // null when not offered
    Reference<css::lang::XMultiServiceFactory> factory() const;          // the document's
    Reference<css::frame::XFrame> frame() const;
    // Runs an office command on the document's window. tablesChange: the command may split, join
    // or move tables (the order of tables is read again at the next need).
    void dispatch(const char* command, const QVector<css::beans::PropertyValue>& args = {},
                  bool tablesChange = true) const;
    Reference<css::text::XTextTable> table(const QString& name) const;
    QStringList bodyTables() const;   // top-level tables of the main text, in document order
    void forgetTableOrder() const;    // after a move of tables (cut, paste) or of paragraphs
    // Forgets the order of tables kept when the text's tables no longer stand in it (the user moved,
    // deleted or added tables in the office's window without changing their names): one request.
    void checkTableOrder() const;
    // Sub-total bookmark names in the document and the table of each (bodyTables() order).
    const std::map<QString, QString>& subtotalTables() const;
    int serialOf(const QString& tableName);
    QString nameOrUntitled() const;
};

// A place in the document: a text range inside one text (main text, header, cell), or a block of
// cells of a table (rows row1..row2, columns col1..col2, 1-based; col2 0 = each row to its end).
struct RangeData {
    enum Kind { Text, Cell, Row, Table, Cells };
    std::shared_ptr<DocState> doc;
    Kind kind = Text;
    Reference<css::text::XTextCursor> cursor;   // Text and Cell
    QString table;
    int row1 = 0, col1 = 0, row2 = 0, col2 = 0;
    bool wholeStory = false;   // the main text: Word counts and reads its final paragraph mark

    Reference<css::text::XTextRange> startRange() const;
    Reference<css::text::XTextRange> endRange() const;
    Reference<css::text::XText> ownText() const;   // text both ends lie in, when one
};

std::shared_ptr<RangeData> textRange(const std::shared_ptr<DocState>& doc, const Reference<css::text::XTextRange>& r);

// Cell names: "B3" <-> (row 3, column 2).
QString cellName(int row, int column);
bool parseCellName(const QString& name, int* row, int* column);
int columnCount(const Reference<css::text::XTextTable>& t, int row);
// A cursor on a table's cell; Error when the table has no such cell (merged or split cells).
Reference<css::text::XTextTableCursor> tableCursorAt(const Reference<css::text::XTextTable>& t, const QString& cell);

// Deletes a block of a table's cells as Cells.Delete with Shift (WdDeleteCells); Error for what the
// office's tables cannot do (cells shifted left or up out of a part of a row).
void deleteCells(DocState& doc, const QString& tableName, int row1, int col1, int row2, int col2, int shift);

// Word's text of a range: paragraphs separated by "\r".
QString wordText(const QString& officeText);
// The office's text of Word's: "\r\n" typed by the program is one paragraph break; "\v" is a
// line break.
QString officeText(const QString& wordText);
// Text of every cell of a table, row by row, as Table::texts reads it (one request for tables
// whose rows have the same cells).
QVector<QStringList> tableTexts(const Reference<css::text::XTextTable>& table);
// A cell's text; Error when the table has no such cell.
Reference<css::text::XText> cellText(const DocState& doc, const QString& table, int row, int col);

// A handle's document or range, checked to be still open.
inline const std::shared_ptr<DocState>& need(const std::shared_ptr<DocState>& d)
{
    if (!d)
        throw Error(QStringLiteral("Object variable not set: no document."));
    d->check();
    return d;
}
inline const std::shared_ptr<RangeData>& need(const std::shared_ptr<RangeData>& r)
{
    if (!r)
        throw Error(QStringLiteral("Object variable not set: no range."));
    r->doc->check();
    return r;
}

// Holds the office's layout of a document while it lives (edits made in a row are laid out once
// at its end). Never around layout queries (pages, lines): they would read the old layout.
class LayoutHeld {
public:
    explicit LayoutHeld(const DocState& doc);
    ~LayoutHeld();
    LayoutHeld(const LayoutHeld&) = delete;
    LayoutHeld& operator=(const LayoutHeld&) = delete;
    void release();   // lays out now

private:
    Reference<css::frame::XModel> model_;
};

// Replaces the texts of some cells of a table in one request, inside the office (in_office.cpp):
// for each cell, keep < 0 replaces its whole text (a format covering the whole cell stays on the
// new text); otherwise the `count` characters after the first `keep` are replaced by `text` and
// the rest of the cell keeps its format. Error when the table or a cell does not exist.
struct CellEdit {
    QString cell;   // "B3"
    int keep = -1, count = 0;
    QString text;   // the office's text (officeText)
};
void writeCellsInOffice(const DocState& doc, const QString& table, const QVector<CellEdit>& edits);

// The names of the main text's top-level tables in document order, read inside the office in one
// request (in_office.cpp).
QStringList tableOrderInOffice(const DocState& doc);
// Makes the new text of the document be written in a language ("fr", "FR"): its defaults and its
// styles that name another language take it, inside the office in one request (in_office.cpp);
// whether the document holds changes stays as it was.
void setLanguageInOffice(const DocState& doc, const QString& language, const QString& country);

// Integer positions (see word.h) of a collapsed place in the main text; -1 outside it.
int positionOf(DocState& doc, const Reference<css::text::XTextRange>& place);
Reference<css::text::XTextRange> placeAt(DocState& doc, int position);
// The same for a place `inCell` characters into cell `cell` ("B3") of table `table` (t: that
// table's object when the caller has it).
int positionInCell(DocState& doc, const QString& table, const QString& cell, int inCell,
                   const Reference<css::text::XTextTable>& t = {});
// The position of a bookmark's start or end (a stored name), found inside the office in one
// request (in_office.cpp); Error when the document has no such bookmark.
int positionOfMark(DocState& doc, const QString& storedName, bool end);

// Where the user's caret stands, as a model cursor of its text, and the table cell it is in.
struct Caret {
    Reference<css::text::XTextViewCursor> vc;
    Reference<css::text::XTextTable> table;   // null outside tables
    QString tableName, cell;
    int row = 0, col = 0;
};
Caret caretOf(DocState& doc);

// The text (main text, header, footer) that holds a table: its anchor is no use for that.
Reference<css::text::XText> textHoldingTable(DocState& doc, const Reference<css::text::XTextTable>& table);

// Moves the user's caret to a place. The office refuses to put it into text that is hidden while
// hidden text is not shown: then hidden text is shown (as Word shows it for the program's reads and
// writes) and the move made again.
// reachable: the caller knows the place is not hidden (the check costs requests).
// cellCompare: the comparison of the text `to` lies in, when the caller has it.
void gotoVc(const DocState& doc, const Reference<css::text::XTextViewCursor>& vc,
            const Reference<css::text::XTextRange>& to, bool extend, bool reachable = false,
            const Reference<css::text::XTextRangeCompare>& textCompare = {});
inline void gotoVc(const std::shared_ptr<DocState>& doc, const Reference<css::text::XTextViewCursor>& vc,
                   const Reference<css::text::XTextRange>& to, bool extend, bool reachable = false)
{
    gotoVc(*doc, vc, to, extend, reachable);
}

// Shows the hidden text of the document's window, and nothing else: the office lays hidden text out
// only while formatting marks are on, so they are switched on with every kind of mark (paragraph,
// space, tab, break) off. The user's own view is kept, and put back by hideHiddenText once the
// program no longer needs its hidden text shown.
void showHiddenText(const DocState& doc);
void hideHiddenText(const DocState& doc);

// Character format of a property set (cursor, cell block) as Word reports it.
int tristate(const Reference<css::beans::XPropertySet>& props, const char* name, const std::function<bool(const Any&)>& isOn);
void applyFormat(const Reference<css::beans::XPropertySet>& props, const PendingFormat& f);

// Properties of the selection's text (selection.cpp); on a collapsed selection *pending is set to
// the document's pending format, which setters fill instead of the text.
Reference<css::beans::XPropertySet> selectionProps(const std::shared_ptr<AppState>& app, PendingFormat** pending);

}   // namespace detail
}   // namespace word
