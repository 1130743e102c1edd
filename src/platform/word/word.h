// The word processor the program drives: the subset of Word's object model it calls (Application,
// Documents, Document, Selection, Range, Bookmarks, Tables, Font, views, export to PDF), with Word's
// names and constants, implemented over LibreOffice Writer.
//
// Objects are light handles, copied freely; a default-constructed Application is "Nothing".
// Each Application is the view of one window of the program on the shared Writer process: its
// ActiveDocument is its own last document, and its Quit closes only its own documents (the process
// ends when no document at all is left in it).
//
// Positions: Range::Start/End give integers counted as Word does closely enough (every character,
// paragraph mark, end-of-cell mark 1; a table split adds exactly 1). They cost a few requests
// whatever the text's length (the layer keeps, per table, the paragraph that follows it, and counts
// from there); compare ranges (compareStarts, InRange...) wherever only order or equality matters,
// which costs one.
// Reads always include hidden text, whatever the view shows. A cell's text ends with "\r\a" (Word's
// end-of-cell mark, which callers drop); paragraphs are separated by "\r".
//
// Handles: a Range follows the edits made around it. Table handles name their table and hold
// while it exists. Row, Column and Cell handles (and Rows/Columns/Cells taken from them) hold
// an index into their table: they do NOT follow rows inserted or deleted above them, and name
// whatever row or cell has that index after such an edit. Take them again after inserting rows.
//
// Every call costs messages to the office. The layer keeps each document's view, caret and text
// interfaces while the document is open in its window, so that reading a property of the selection
// is one request; for many cells use the bulk calls (Table::texts, writeRow, Document::snapshot,
// Table::writeBack) rather than a walk of cells.
//
// Every failure raises word::Error, whose description is the one Word would give (in English,
// as Word's messages were); a document the office lost or the user closed reports an error at
// the next call and nothing of it is touched again.
#pragma once

#include "platform/sys/error.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

namespace office {
class Process;
}

namespace word {

// Word's failure; number 4198, Word's "command failed".
class Error : public sys::PlatformError {
public:
    explicit Error(const QString& description) : sys::PlatformError(4198, description) {}
};

// ---------------------------------------------------------------------------------------------
// Word's constants, with Word's values.

constexpr int wdTrue = -1;
constexpr int wdFalse = 0;
constexpr int wdToggle = 9999998;
constexpr int wdUndefined = 9999999;   // a font property that differs within the range

enum WdUnits : int {
    wdCharacter = 1, wdWord = 2, wdSentence = 3, wdParagraph = 4, wdLine = 5, wdStory = 6,
    wdScreen = 7, wdSection = 8, wdColumn = 9, wdRow = 10, wdWindow = 11, wdCell = 12,
    wdCharacterFormatting = 13, wdParagraphFormatting = 14, wdTable = 15, wdItem = 16,
};
enum WdMovementType : int { wdMove = 0, wdExtend = 1 };
enum WdCollapseDirection : int { wdCollapseStart = 1, wdCollapseEnd = 0 };

enum WdInformation : int {
    wdActiveEndAdjustedPageNumber = 1,
    wdActiveEndSectionNumber = 2,
    wdActiveEndPageNumber = 3,
    wdNumberOfPagesInDocument = 4,
    // Writer has no line numbers within a page. Information(10) gives a key with Word's use in
    // the program: equal for two positions in the same table row (the table is identified for the
    // life of the document, also across splits of other tables) and, outside tables, the
    // paragraph's number in its story. Compare it only for equality.
    wdFirstCharacterLineNumber = 10,
    wdWithInTable = 12,
};

enum WdSeekView : int {
    wdSeekMainDocument = 0, wdSeekPrimaryHeader = 1, wdSeekFirstPageHeader = 2,
    wdSeekEvenPagesHeader = 3, wdSeekPrimaryFooter = 4, wdSeekFirstPageFooter = 5,
    wdSeekEvenPagesFooter = 6, wdSeekFootnotes = 7, wdSeekEndnotes = 8,
    wdSeekCurrentPageHeader = 9, wdSeekCurrentPageFooter = 10,
};
enum WdSpecialPane : int { wdPaneNone = 0, wdPaneFootnotes = 7 };
enum WdViewType : int {
    wdNormalView = 1, wdOutlineView = 2, wdPrintView = 3, wdPrintPreview = 4, wdMasterView = 5,
    wdWebView = 6,
};
enum WdWindowState : int { wdWindowStateNormal = 0, wdWindowStateMaximize = 1, wdWindowStateMinimize = 2 };

enum WdGoToItem : int { wdGoToPage = 1, wdGoToTable = 2, wdGoToFootnote = 4, wdGoToBookmark = -1 };
enum WdGoToDirection : int { wdGoToFirst = 1, wdGoToLast = -1, wdGoToNext = 2, wdGoToPrevious = 3, wdGoToAbsolute = 1 };

enum WdSaveFormat : int {
    wdFormatDocument = 0,        // Word 97
    wdFormatTemplate = 1,        // Word 97 template
    wdFormatXMLDocument = 12,    // Office Open XML
    wdFormatXMLTemplate = 14,    // Office Open XML template
    wdFormatPDF = 17,
    wdFormatOriginal = -100,     // ours: keep the document's own format (SaveAs without a format)
};
enum WdSaveOptions : int { wdDoNotSaveChanges = 0, wdSaveChanges = -1, wdPromptToSaveChanges = -2 };
enum WdNewDocumentType : int { wdNewBlankDocument = 0 };

enum WdExportFormat : int { wdExportFormatPDF = 17 };
enum WdExportRange : int { wdExportAllDocument = 0, wdExportSelection = 1, wdExportCurrentPage = 2, wdExportFromTo = 3 };
enum WdExportOptimizeFor : int { wdExportOptimizeForPrint = 0, wdExportOptimizeForOnScreen = 1 };

enum WdUnderline : int { wdUnderlineNone = 0, wdUnderlineSingle = 1 };
enum WdColorIndex : int { wdAuto = 0, wdBlack = 1, wdBlue = 2, wdTurquoise = 3, wdBrightGreen = 4, wdPink = 5, wdRed = 6, wdYellow = 7, wdWhite = 8 };
constexpr int wdColorRed = 255;          // Font.Color values are BGR, as Word's
constexpr int wdColorBlue = 0xFF0000;
constexpr int wdColorAutomatic = -16777216;

enum WdRowHeightRule : int { wdRowHeightAuto = 0, wdRowHeightAtLeast = 1, wdRowHeightExactly = 2 };
enum WdDeleteCells : int { wdDeleteCellsShiftLeft = 0, wdDeleteCellsShiftUp = 1, wdDeleteCellsEntireRow = 2, wdDeleteCellsEntireColumn = 3 };

// ---------------------------------------------------------------------------------------------

namespace detail {
struct AppState;
struct DocState;
struct RangeData;
}   // namespace detail

class Application;
class Document;
class Table;
class Range;
class Table;
class Cell;

// One cell of a row written by Table::writeRow: its text (paragraphs separated by "\r") and, where
// set, its character format; unset properties keep the format the new row takes from its
// neighbour.
struct CellText {
    QString text;
    std::optional<bool> hidden, bold, underline;
    std::optional<double> size;     // points
    std::optional<QString> font;    // font name
};

// --- Rows filled in place (the line engine) ---------------------------------------------------
// Part of one cell's text formatted on its own by Table::fillRow: `length` characters from
// `start` (0-based, a paragraph break counting one) of cell `column` (1-based).
struct CharRun {
    int column = 0, start = 0, length = 0;
    std::optional<bool> hidden, underline, bold;
};

// Where a table lies against a bookmark of the main text.
enum class Placement {
    Before,      // the table ends before the bookmark starts
    Holds,       // the bookmark starts inside the table
    After,       // the table starts after the bookmark
    Elsewhere,   // the bookmark is missing or not in the main text (a header, a footer)
};

// A top-level table of the main text as Document::snapshot read it.
struct TableSnapshot;
struct DocumentSnapshot;

// Character format of a selection or range. Getters return wdTrue / wdFalse / wdUndefined (mixed);
// Size returns wdUndefined and Name "" when mixed. On a collapsed selection, setters record a
// pending format that the next typed text takes (and that any move drops), as Word does.
class Font {
public:
    int Hidden() const;
    void setHidden(int value);     // wdTrue/true, wdFalse/false, wdToggle
    int Bold() const;
    void setBold(int value);
    int Underline() const;         // wdUnderlineNone / wdUnderlineSingle / wdUndefined
    void setUnderline(int value);
    double Size() const;
    void setSize(double points);
    QString Name() const;
    void setName(const QString& name);
    int ColorIndex() const;
    void setColorIndex(int index);
    int Color() const;             // BGR
    void setColor(int bgr);

private:
    friend class Selection;
    friend class Range;
    std::shared_ptr<detail::AppState> app_;     // selection font when set
    std::shared_ptr<detail::RangeData> range_;  // range font otherwise
};

// A span of one story (main text, a header, a footer, a cell) of one document. It follows the edits
// made around it, as Word's ranges do.
class Range {
public:
    Range() = default;
    bool isNull() const { return !data_; }

    int Start() const;
    int End() const;
    QString Text() const;
    void setText(const QString& text);   // replaces the content; the range then spans the new text
    class Font Font() const;
    void Select() const;                 // makes it the selection of its document's window
    void Copy() const;
    void Cut() const;
    void Paste() const;                  // replaces the range by what Copy/Cut took
    void Collapse(int direction = wdCollapseStart);
    QVariant Information(int type) const;
    bool isCollapsed() const;

    // Order without integers: <0, 0, >0 as this range's start/end lies before, at or after the
    // other's. Both must be in the same story (a header cannot be compared with the main text).
    int compareStarts(const Range& other) const;
    int compareEnds(const Range& other) const;
    bool InRange(const Range& outer) const;      // this range lies within outer
    bool isEqual(const Range& other) const;      // same start and end

    // Tables containing the range (Tables(1) is the innermost top-level one), cells of it.
    class Tables Tables() const;
    class Cells Cells() const;

private:
    friend class Selection;
    friend class Document;
    friend class Bookmark;
    friend class Table;
    friend class Row;
    friend class Column;
    friend class Cell;
    friend class Font;
    friend class Bookmarks;
    friend class Tables;
    explicit Range(std::shared_ptr<detail::RangeData> d) : data_(std::move(d)) {}
    std::shared_ptr<detail::RangeData> data_;
};

class Bookmark {
public:
    QString Name() const;
    class Range Range() const;
    int Start() const;
    int End() const;
    bool Empty() const;
    void Select() const;
    void Delete() const;

private:
    friend class Bookmarks;
    std::shared_ptr<detail::DocState> doc_;
    QString name_;   // the name as stored in the document
};

// Bookmark names are unique document-wide, looked up without regard to case, enumerated in
// alphabetical order (Word's), and must be valid Word names (a letter first, then letters, digits
// or "_", at most 40 characters): Add raises an Error for any other name.
class Bookmarks {
public:
    int Count() const;
    bool Exists(const QString& name) const;
    Bookmark Item(const QString& name) const;   // Error when absent
    Bookmark Item(int index) const;             // 1-based, alphabetical
    Bookmark operator()(const QString& name) const { return Item(name); }
    Bookmark operator()(int index) const { return Item(index); }
    // Over the given range, else over the selection; an existing bookmark of that name moves.
    Bookmark Add(const QString& name, const class Range& range = {}) const;
    QStringList names() const;                  // snapshot, alphabetical
    static bool isValidName(const QString& name);

private:
    friend class Document;
    std::shared_ptr<detail::DocState> doc_;
};

class Cell {
public:
    class Range Range() const;           // its text ends with "\r\a"
    void Select() const;                 // selects the cell's content (not its end mark)
    int RowIndex() const;                // 1-based
    int ColumnIndex() const;
    void Delete(int shift = wdDeleteCellsShiftLeft) const;
    void setHeightRule(int rule) const;  // of its row

private:
    friend class Table;
    friend class Row;
    friend class Column;
    friend class Cells;
    std::shared_ptr<detail::DocState> doc_;
    QString table_;   // Writer table name
    int row_ = 0, col_ = 0;
};

class Cells {
public:
    int Count() const;
    Cell Item(int index) const;          // 1-based
    Cell operator()(int index) const { return Item(index); }
    // Whole rows or columns go (EntireRow, EntireColumn); cells shifted left or up only when the
    // block is whole rows, Error otherwise (the office's tables cannot shift single cells).
    void Delete(int shift = wdDeleteCellsShiftLeft) const;
    void setHeightRule(int rule) const;
    int HeightRule() const;
    void AutoFit() const;                // automatic row height

private:
    friend class Range;
    friend class Row;
    friend class Column;
    friend class Selection;
    std::shared_ptr<detail::DocState> doc_;
    QString table_;
    int row1_ = 0, col1_ = 0, row2_ = 0, col2_ = 0;   // 1-based inclusive block; col2_ 0 = to last
};

class Row {
public:
    int Index() const;
    class Cells Cells() const;
    class Range Range() const;
    void Select() const;
    void Delete() const;
    void setHeightRule(int rule) const;

private:
    friend class Rows;
    friend class Range;
    friend class Selection;
    friend class Cell;
    std::shared_ptr<detail::DocState> doc_;
    QString table_;
    int row_ = 0;
};

class Rows {
public:
    int Count() const;
    Row Item(int index) const;
    Row operator()(int index) const { return Item(index); }
    Row First() const { return Item(1); }
    Row Last() const { return Item(Count()); }
    void Add() const;                          // one row at the end, formatted like the last

private:
    friend class Table;
    friend class Selection;
    std::shared_ptr<detail::DocState> doc_;
    QString table_;
    int first_ = 0, last_ = 0;                // rows of a selection, 0 = every row
};

class Column {
public:
    int Index() const;
    class Cells Cells() const;
    void Select() const;
    // Width in points. Setting it moves the columns to its right over by the difference, which
    // the last column gives or takes (the table keeps its width); the last column's own width
    // moves its left edge.
    double Width() const;
    void setWidth(double points) const;

private:
    friend class Columns;
    std::shared_ptr<detail::DocState> doc_;
    QString table_;
    int col_ = 0;
};

class Columns {
public:
    int Count() const;
    Column Item(int index) const;
    Column operator()(int index) const { return Item(index); }

private:
    friend class Table;
    friend class Selection;
    std::shared_ptr<detail::DocState> doc_;
    QString table_;
    int first_ = 0, last_ = 0;
};

class Table {
public:
    class Range Range() const;   // from the first cell's first character to after the last row
    class Rows Rows() const;
    class Columns Columns() const;
    class Cell Cell(int row, int column) const;
    void Select() const;
    void Delete() const;
    // Whether every row has the same cells (Word refuses column access otherwise).
    bool Uniform() const;

    // Bulk access for walks over many cells: text of every cell, row by row (no end-of-cell
    // mark; paragraphs of a cell joined by "\r"), and a bulk write of plain texts (no format set;
    // a format that covered a whole cell stays on its new text).
    QVector<QStringList> texts() const;
    void setTexts(const QVector<QStringList>& rows, int firstRow = 1, int firstColumn = 1) const;

    // Writes one row in one go: a new row above row `before` (1-based), or after the last row when
    // before is 0, holding each cell's text and format (cells beyond the row's own are an Error;
    // missing ones stay empty). Returns the new row's index. The selection is left where Word's
    // stands after typing the row cell by cell: at the end of the last written cell's text.
    int writeRow(const QVector<CellText>& cells, int before = 0) const;
    // A copy of row `row` (texts, formats, widths) as a new one-row table at `where` in the main
    // text, made through the layer's own transfer: the desktop's clipboard is not touched, nor the
    // selection. Returns the new table.
    Table cloneRow(int row, const class Range& where) const;
    // Writes the cells of row `row` (their content is replaced) as writeRow does, then the partial
    // formats `runs`. Insert: a new row is made first above row `row` (0: after the last row).
    // The selection is left at the end of the last written cell's text, or collapsed at the start
    // of the row's first cell (caretAtStart), where a bookmark markAtStart is laid when named.
    // Returns the row written.
    int fillRow(int row, const QVector<CellText>& cells, const QVector<CharRun>& runs = {}, bool insert = false,
                bool caretAtStart = false, const QString& markAtStart = QString()) const;
    // The texts of row `row`'s cells in one request (no end-of-cell mark; paragraphs joined by "\r").
    QStringList rowTexts(int row) const;
    // A sub-total table: one that holds a STOT… or STOTPLUS… bookmark (in any of its cells,
    // nested tables included).
    bool isSubtotal() const;
    // Replaces the cells' texts by `texts` (row by row, as texts() reads them) and keeps each
    // cell's character format: only cells whose text changes are written, and in those only the
    // part that changes, so that a partly hidden cell keeps its hidden part hidden when that part
    // stays. `current` is what texts() read (read again when empty).
    void writeBack(const QVector<QStringList>& texts, const QVector<QStringList>& current = {}) const;

    // --- Hidden text by blocks of cells, for the print masking (hidden_cells.cpp) ---------------
    // A rectangle of cells: rows row1..row2 and columns col1..col2, 1-based and inclusive.
    struct CellBlock {
        int row1 = 1, col1 = 1, row2 = 1, col2 = 1;
        bool operator==(const CellBlock&) const = default;
    };
    // Sets (or clears) the hidden character attribute of all the text of each block, one request
    // per block, the layout made once at the end. A block beyond the table's cells is an Error;
    // the blocks before it keep their new attribute.
    void setHidden(const QVector<CellBlock>& blocks, bool hidden) const;
    // The text of one column's cell in every row, top to bottom (as texts() reads it; a row without
    // that cell gives a null text), and the number of cells of each row: a few requests whatever
    // the table's length, where texts() makes the office read every cell.
    QStringList columnTexts(int column, QVector<int>* rowWidths = nullptr) const;
    // Writes cells of row `row` by their address, without moving the selection: each cell given
    // (cells[i] is column i + 1) has its text replaced and its format set where the CellText sets
    // one; a cell left out (nullopt, or beyond the vector) keeps its content. Then the partial
    // formats `runs`. A row or a cell the table does not have is an Error.
    void writeCells(int row, const QVector<std::optional<CellText>>& cells, const QVector<CharRun>& runs = {}) const;

    QString name() const { return name_; }   // Writer's own name of the table, stable until deleted
    bool operator==(const Table& o) const { return doc_ == o.doc_ && name_ == o.name_; }

private:
    friend class Tables;
    friend class Selection;
    friend class Cell;
    friend class Document;
    std::shared_ptr<detail::DocState> doc_;
    QString name_;
};

// Top-level tables of the main text in document order, or those holding a selection/range.
class Tables {
public:
    int Count() const;
    Table Item(int index) const;   // 1-based
    Table operator()(int index) const { return Item(index); }
    // A new table of empty cells at the range (in the main text), as Word's Tables.Add.
    Table Add(const class Range& where, int numRows, int numColumns) const;

private:
    friend class Document;
    friend class Range;
    friend class Selection;
    std::shared_ptr<detail::DocState> doc_;
    std::shared_ptr<detail::RangeData> within_;   // set: only the table that holds this range
};

// Find settings of the selection: the program only resets them.
class Find {
public:
    void ClearFormatting() {}
    void setText(const QString&) {}
};

class Selection {
public:
    int Start() const;
    int End() const;
    void setStart(int position);
    void setEnd(int position);
    void SetRange(int start, int end);
    class Range Range() const;        // a range that stays where the selection is now
    QString Text() const;
    void setText(const QString& text);        // replaces the selection; selects the new text
    class Font Font() const;
    QVariant Information(int type) const;
    bool isCollapsed() const;
    void Collapse(int direction = wdCollapseStart);

    // Moves. Return the number of units moved (0 when already at the limit), as Word does.
    int MoveRight(int unit = wdCharacter, int count = 1, int extend = wdMove);
    int MoveLeft(int unit = wdCharacter, int count = 1, int extend = wdMove);
    int MoveUp(int unit = wdLine, int count = 1, int extend = wdMove);
    int MoveDown(int unit = wdLine, int count = 1, int extend = wdMove);
    int Move(int unit = wdCharacter, int count = 1);
    int HomeKey(int unit = wdLine, int extend = wdMove);
    int EndKey(int unit = wdLine, int extend = wdMove);
    int StartOf(int unit = wdWord, int extend = wdMove);
    int EndOf(int unit = wdWord, int extend = wdMove);
    // Next/previous/first/last table (What wdGoToTable) or footnote reference of the main text
    // (wdGoToFootnote: the caret before the reference mark); the selection stays when there is none.
    class Range GoTo(int what, int which, int count = 1, const QString& name = {});

    // Typing: replaces a non-empty selection, takes the pending format, leaves the caret after
    // the text. "\r" starts a new paragraph (also in a cell); "\r\n" counts as one paragraph
    // break; "\v" and a lone "\n" are line breaks.
    void TypeText(const QString& text);
    void TypeParagraph();
    void Delete(int unit = wdCharacter, int count = 1);

    // Tables.
    class Tables Tables() const;
    class Rows Rows() const;
    class Columns Columns() const;
    class Cells Cells() const;
    // The table cell that holds the caret, in a few requests; false outside the tables (line engine).
    bool caretCell(class Table* table, int* row, int* column = nullptr) const;
    void InsertRows(int count = 1);          // above the selection's row; caret in the first new cell
    void InsertRowsAbove(int count = 1) { InsertRows(count); }
    void InsertRowsBelow(int count = 1);     // caret in the first new cell
    void SplitTable();                       // the selection's row starts a new table
    void SelectRow();
    void SelectColumn();
    void SelectCell();

    void Copy();
    void Cut();
    void Paste();
    class Find Find() const { return {}; }

private:
    friend class Application;
    std::shared_ptr<detail::AppState> app_;
};

class View {
public:
    int Type() const;
    void setType(int type);
    int SeekView() const;
    void setSeekView(int seek);
    int SplitSpecial() const;            // always wdPaneNone: no split panes
    void setSplitSpecial(int pane);      // footnote pane: nothing to show
    bool ShowAll() const;
    void setShowAll(bool on);
    bool ShowHiddenText() const;
    void setShowHiddenText(bool on);
    void NextHeaderFooter();
    void PreviousHeaderFooter();

private:
    friend class Window;
    friend class Pane;
    std::shared_ptr<detail::AppState> app_;
};

class Pane {
public:
    class View View() const;

private:
    friend class Window;
    std::shared_ptr<detail::AppState> app_;
};

class Window {
public:
    class View View() const;
    Pane ActivePane() const;
    bool DisplayRulers() const;
    void setDisplayRulers(bool on);
    int WindowState() const;
    void setWindowState(int state);

private:
    friend class Application;
    friend class Document;
    std::shared_ptr<detail::AppState> app_;
};

// The office's layout of a document held for a whole command: the command's edits are laid out
// once, when the hold is released (or goes), instead of after each of them. Page counts and line
// positions read while it is held give the old layout: ask for them after. Holds of one document
// nest; the text is laid out when the last goes.
class LayoutHold {
public:
    LayoutHold() = default;
    void release() { held_.reset(); }   // lays out now
    bool held() const { return bool(held_); }

private:
    friend class Document;
    std::shared_ptr<void> held_;
};

// How the pages of a document are laid out (Word's Document.PageSetup), for the page style of its
// first page.
class PageSetup {
public:
    // A first page with a header and footer of its own (empty until written), the others sharing
    // the page style's header and footer.
    bool DifferentFirstPageHeaderFooter() const;
    void setDifferentFirstPageHeaderFooter(bool different) const;

private:
    friend class Document;
    std::shared_ptr<detail::DocState> doc_;
};

class Document {
public:
    Document() = default;
    bool isNull() const { return !doc_; }

    QString Name() const;        // file name, or "Document1" style before the first save
    QString FullName() const;    // local path, or Name() before the first save
    QString Path() const;        // folder, "" before the first save
    bool ReadOnly() const;
    bool Saved() const;
    void setSaved(bool saved);
    // Whether the office still holds it (false once closed, by the program or the user, or when
    // the office has gone).
    bool isOpen() const;
    // Whether it went with its office, which stopped by itself (killed, crashed): what it held
    // then, saved or not, can no more be asked.
    bool lostWithOffice() const;

    void Activate();
    void Save();
    // Replaces an existing file; without a format, the document's own (a new document: its model's).
    void SaveAs(const QString& fileName, int fileFormat = wdFormatOriginal);
    void Close(int saveChanges = wdDoNotSaveChanges);
    // PDF of the whole document or of pages from..to (1-based). Hidden text is left out.
    void ExportAsFixedFormat(const QString& outputFileName, int exportFormat = wdExportFormatPDF,
                             bool openAfterExport = false,
                             int optimizeFor = wdExportOptimizeForPrint,
                             int range = wdExportAllDocument, int from = 1, int to = 1);

    class Bookmarks Bookmarks() const;
    class Tables Tables() const;
    class Range Range() const;                   // the whole main text
    class Range Range(int start, int end) const; // main-text positions
    class Window ActiveWindow() const;
    class PageSetup PageSetup() const;
    QString AttachedTemplate() const;            // path of the model, "" when none
    void setAttachedTemplate(const QString& path);
    // Number of pages as laid out now.
    int pageCount() const;
    // Holds the layout until the hold is released (see LayoutHold).
    LayoutHold holdLayout() const;
    // The format the document is stored in (wdFormatDocument, wdFormatXMLDocument ...).
    int SaveFormat() const;

    // The main text's top-level tables in one call: see DocumentSnapshot. `bookmarks` are the
    // bookmarks each table is placed against.
    DocumentSnapshot snapshot(const QStringList& bookmarks = {}) const;
    // Office interfaces the layer keeps for this document now (0 once it is closed or lost).
    int heldInterfaces() const;

    bool operator==(const Document& o) const { return doc_ == o.doc_; }

private:
    friend class Application;
    friend class Documents;
    friend class Selection;
    std::shared_ptr<detail::DocState> doc_;
};

class Documents {
public:
    int Count() const;                          // documents of this application view
    Document Item(int index) const;             // 1-based
    Document Item(const QString& name) const;   // by Name, without regard to case
    Document operator()(int index) const { return Item(index); }
    Document operator()(const QString& name) const { return Item(name); }
    // A lock that an office of this program left beside the file when it stopped is removed first,
    // so that the file opens for writing; a file another user holds opens read-only (heldBy).
    Document Open(const QString& fileName, bool readOnly = false);
    // The user who has the file open elsewhere, named by the office's lock beside it; "" when
    // nobody does (a lock an office of this program left when it stopped is removed).
    static QString heldBy(const QString& fileName);
    // Whether the office reads the file as a text document: false for an empty file and for one it
    // could only read as plain characters (anything that is not a document).
    bool isTextDocument(const QString& fileName) const;
    // Blank without a template; else an unsaved new document on the model (.dot, .dotx, or any
    // existing document used as a model), the model itself unchanged.
    Document Add(const QString& templatePath = {}, bool newTemplate = false,
                 int documentType = wdNewBlankDocument, bool visible = true);

private:
    friend class Application;
    std::shared_ptr<detail::AppState> app_;
};

class Application {
public:
    Application() = default;        // Nothing
    // Starts Word (joins the program's Writer process, starting it when needed).
    static Application create();
    // Word on a given office process (tests that must lose their office on purpose).
    static Application createOn(std::shared_ptr<office::Process> process);
    bool isNothing() const { return !app_; }
    explicit operator bool() const { return !isNothing(); }
    bool operator==(const Application& o) const { return app_ == o.app_; }

    class Documents Documents() const;
    Document ActiveDocument() const;      // Error when this view has no document
    class Selection Selection() const;
    class Window ActiveWindow() const;

    bool Visible() const;
    void setVisible(bool visible);
    int WindowState() const;
    void setWindowState(int state);
    // Window geometry in points (twips / 20), of the active document's window.
    double Left() const;
    double Top() const;
    double Width() const;
    double Height() const;
    void setLeft(double points);
    void setTop(double points);
    void setWidth(double points);
    void setHeight(double points);
    void Move(double left, double top);        // Tasks(name).Move
    void Resize(double width, double height);  // Tasks(name).Resize
    void Activate();
    bool ScreenUpdating() const;
    void setScreenUpdating(bool on);

    // Keys of the program that act while the keyboard is in the text window: each press of one of
    // `codes` (the program's key codes, platform/ui/keys.h: F2 113, F5 116 ... F12 123, Escape 27)
    // in the window of one of this view's documents, those opened later included, is kept from the
    // word processor and handed to `handler` on the program's main thread, with the shift state
    // (Shift 1, Ctrl 2, Alt 4). Every other key stays the word processor's. No codes: none.
    void setProgramKeys(const QVector<int>& codes, std::function<void(int code, int shift)> handler);

    // Closes this view's documents without saving (a text left to the user is not one of them
    // once released with leaveToUser), and ends the office when no document is left in it.
    void Quit(int saveChanges = wdDoNotSaveChanges);
    // Forgets the view's documents without closing them: the user keeps reading them.
    void leaveToUser();

    // The office process of this view (tests).
    qint64 processId() const;

private:
    std::shared_ptr<detail::AppState> app_;
};

struct TableSnapshot {
    Table table;
    int rows = 0, columns = 0;          // columns: the widest row
    QVector<QStringList> texts;         // as Table::texts: hidden text included, nested tables
                                        // flattened into their cell's paragraphs
    QStringList subtotalMarks;          // STOT…/STOTPLUS… bookmarks it holds
    QVector<Placement> placement;       // against each bookmark given, in that order
    bool isSubtotal() const { return !subtotalMarks.isEmpty(); }
};

struct DocumentSnapshot {
    QStringList bookmarks;              // the bookmarks asked for
    QVector<TableSnapshot> tables;      // in document order
};

// Brings forward the first text window of the running office whose title contains the fragment,
// without regard to case. The office's windows are not titled as the program's callers expect
// ("Microsoft Word", "Word"): a fragment of that name stands for any text window. False, and no
// office started, when none is found.
bool bringWindowForward(const QString& titleFragment);

}   // namespace word
