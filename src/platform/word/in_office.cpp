// The word layer's own routines that run inside the office process, in one request each.
//
// Some bulk edits need many small office operations per cell (find the cell, place a cursor in
// it, replace part of its text). Made from the program, each operation is a message over the
// bridge and its answer (about 10 messages per cell, 0.3-0.5 ms each); made inside the office
// they are plain calls. The layer therefore keeps a small Basic library of its own, "KorvanexWord",
// in the user library container of the office it started (that office runs on a private profile
// that goes with it, so the user's own macros never see it). The library is written there the first
// time a routine is needed in an office process, and the routine is called through the office's
// script provider. Only the routines below run there; everything else goes through the UNO
// interfaces as before. See docs/ARCHITECTURE.md (the office link).
#include "platform/word/word_impl.h"

#include <com/sun/star/container/XNameContainer.hpp>
#include <com/sun/star/script/XLibraryContainer.hpp>
#include <com/sun/star/script/provider/XScript.hpp>
#include <com/sun/star/script/provider/XScriptProvider.hpp>
#include <com/sun/star/script/provider/XScriptProviderFactory.hpp>
#include <com/sun/star/script/provider/theMasterScriptProviderFactory.hpp>

#include <map>
#include <mutex>

namespace word {
namespace detail {

namespace {

constexpr const char* kLibrary = "KorvanexWord";
constexpr const char* kModule = "Cells";

// Every routine catches the office's failures itself and answers with a text (empty: done), so
// that no error of the office ever stops in the Basic runtime (which would wait on a dialog).
const char* const kSource = R"BASIC(
Option Explicit

' Moves a cursor right by n characters (the office's goRight takes at most 32767 at a time).
Sub MoveBy(oCursor As Object, ByVal n As Long, ByVal bExtend As Boolean)
    Dim k As Long
    Do While n > 0
        k = n
        If k > 32767 Then k = 32767
        oCursor.goRight(k, bExtend)
        n = n - k
    Loop
End Sub

' Replaces the texts of some cells of a table of the document, keeping their character formats.
' For each cell i: aKeep(i) < 0 replaces the whole cell text by aTexts(i); otherwise the aCount(i)
' characters after the first aKeep(i) are replaced by aTexts(i), the rest of the cell untouched.
' The document's layout is held until the last cell. Answers "" when done, "missing-table" or
' "missing-cell:<name>" (nothing written), or "error:<office's text>".
Function WriteCells(oModel As Object, sTable As String, aNames As Variant, aKeep As Variant, _
                    aCount As Variant, aTexts As Variant) As String
    Dim i As Long, bLocked As Boolean, sAnswer As String, sFailure As String
    Dim oTables As Object, oTable As Object, oCell As Object, oCursor As Object
    On Error GoTo Failed
    sAnswer = ""
    oTables = oModel.getTextTables()
    If Not oTables.hasByName(sTable) Then
        WriteCells = "missing-table"
        Exit Function
    End If
    oTable = oTables.getByName(sTable)
    ' Every cell is found before any is written: a table whose cells differ from what the caller
    ' read is left as it stands.
    For i = LBound(aNames) To UBound(aNames)
        If IsNull(oTable.getCellByName(aNames(i))) Then
            WriteCells = "missing-cell:" & aNames(i)
            Exit Function
        End If
    Next i
    oModel.lockControllers()
    bLocked = True
    For i = LBound(aNames) To UBound(aNames)
        oCell = oTable.getCellByName(aNames(i))
        If aKeep(i) < 0 Then
            oCell.setString(aTexts(i))
        Else
            oCursor = oCell.createTextCursor()
            MoveBy(oCursor, aKeep(i), False)
            MoveBy(oCursor, aCount(i), True)
            oCursor.setString(aTexts(i))
        End If
    Next i
Finish:
    On Error Resume Next
    If bLocked Then oModel.unlockControllers()
    WriteCells = sAnswer
    Exit Function
Failed:
    sFailure = Error$
    sAnswer = "error:" & sFailure
    Resume Finish
End Function

' Characters from the start of a text to a collapsed place in it; -1 when the place does not lie
' in that text.
Function CountBefore(oText As Object, oPlace As Object) As Long
    Dim oCursor As Object, n As Long
    n = -1
    On Error GoTo Done
    oCursor = oText.createTextCursorByRange(oPlace)
    oCursor.gotoStart(True)
    n = Len(oCursor.getString())
Done:
    CountBefore = n
End Function

Function IsSomething(v As Variant) As Boolean
    IsSomething = False
    If IsEmpty(v) Then Exit Function
    If IsNull(v) Then Exit Function
    IsSomething = True
End Function

' Where a bookmark's start (bEnd False) or end lies: Array("cell", table name, cell name,
' characters before it in the cell) in a table's cell; Array("text", characters before it in the
' main text); Array("other", characters before it in its own text: header, footer); Array("missing")
' when the document has no such bookmark; Array("error", office's text).
Function PlaceOfMark(oModel As Object, sName As String, ByVal bEnd As Boolean) As Variant
    Dim oMarks As Object, oAnchor As Object, oPlace As Object, oCursor As Object
    Dim vCell As Variant, vTable As Variant, n As Long, sFailure As String
    On Error GoTo Failed
    oMarks = oModel.getBookmarks()
    If Not oMarks.hasByName(sName) Then
        PlaceOfMark = Array("missing")
        Exit Function
    End If
    oAnchor = oMarks.getByName(sName).getAnchor()
    If bEnd Then
        oPlace = oAnchor.getEnd()
    Else
        oPlace = oAnchor.getStart()
    End If
    vCell = oPlace.getPropertyValue("Cell")
    If IsSomething(vCell) Then vTable = oPlace.getPropertyValue("TextTable")
    If IsSomething(vTable) Then
        oCursor = vCell.createTextCursorByRange(oPlace)
        oCursor.gotoStart(True)
        n = Len(oCursor.getString())
        PlaceOfMark = Array("cell", vTable.getName(), vCell.getPropertyValue("CellName"), n)
        Exit Function
    End If
    n = CountBefore(oModel.getText(), oPlace)
    If n >= 0 Then
        PlaceOfMark = Array("text", n)
        Exit Function
    End If
    n = CountBefore(oPlace.getText(), oPlace)
    If n >= 0 Then
        PlaceOfMark = Array("other", n)
        Exit Function
    End If
    sFailure = "no text holds the place"
    GoTo Answer
Failed:
    sFailure = Error$
    Resume Answer
Answer:
    PlaceOfMark = Array("error", sFailure)
End Function
' Names of the top-level tables of the main text in document order, each followed by a line feed;
' Chr(1) and the office's text when it failed.
Function TableOrder(oModel As Object) As String
    Dim oEnum As Object, oElement As Object, sNames As String
    On Error GoTo Failed
    sNames = ""
    oEnum = oModel.getText().createEnumeration()
    Do While oEnum.hasMoreElements()
        oElement = oEnum.nextElement()
        If oElement.supportsService("com.sun.star.text.TextTable") Then sNames = sNames & oElement.getName() & Chr(10)
    Loop
    TableOrder = sNames
    Exit Function
Failed:
    TableOrder = Chr(1) & Error$
End Function

' Makes the document's new text be written in a language: its defaults and every paragraph or
' character style that names another language take it. Whether the document holds changes is
' left as it was. Answers "" when done, "error:<office's text>" otherwise.
Function SetLanguage(oModel As Object, sLanguage As String, sCountry As String) As String
    Dim oLocale As New com.sun.star.lang.Locale, bModified As Boolean, oDefaults As Object
    Dim oStyles As Object, oStyle As Object, vFamily As Variant, i As Long, oOwn As Variant
    On Error GoTo Failed
    oLocale.Language = sLanguage
    oLocale.Country = sCountry
    bModified = oModel.isModified()
    oDefaults = oModel.createInstance("com.sun.star.text.Defaults")
    oOwn = oDefaults.CharLocale
    If oOwn.Language <> sLanguage Or oOwn.Country <> sCountry Then oDefaults.CharLocale = oLocale
    For Each vFamily In Array("ParagraphStyles", "CharacterStyles")
        oStyles = oModel.getStyleFamilies().getByName(vFamily)
        For i = 0 To oStyles.getCount() - 1
            oStyle = oStyles.getByIndex(i)
            If oStyle.getPropertyState("CharLocale") = com.sun.star.beans.PropertyState.DIRECT_VALUE Then
                oOwn = oStyle.CharLocale
                If oOwn.Language <> sLanguage Or oOwn.Country <> sCountry Then oStyle.CharLocale = oLocale
            End If
        Next i
    Next vFamily
    If Not bModified Then oModel.setModified(False)
    SetLanguage = ""
    Exit Function
Failed:
    SetLanguage = "error:" & Error$
End Function
)BASIC";

// The routines' script objects of each office process this program started (kept while the
// process runs; a new office gets the library anew). Never destroyed: at the program's end the
// bridge has gone before static objects are, and releasing an office object then would crash.
struct Installed {
    std::weak_ptr<office::Process> process;
    std::map<QString, Reference<css::script::provider::XScript>> scripts;
};
std::mutex installedMutex;
std::map<const office::Process*, Installed>& installed = *new std::map<const office::Process*, Installed>;

Reference<css::script::provider::XScript> scriptOf(const DocState& doc, const QString& routine)
{
    const auto& process = doc.process;
    if (!process)
        throw Error(documentGone());
    std::lock_guard<std::mutex> lock(installedMutex);
    // Forget the processes that ended (their objects are of no more use).
    for (auto it = installed.begin(); it != installed.end();)
        it = it->second.process.expired() ? installed.erase(it) : std::next(it);
    auto& entry = installed[process.get()];
    if (entry.process.lock() != process) {
        entry = {};
        entry.process = process;
    }
    auto found = entry.scripts.find(routine);
    if (found != entry.scripts.end())
        return found->second;
    auto& impl = process->impl();
    if (entry.scripts.empty()) {
        // First routine asked of this office: write the library into its user container.
        Reference<css::script::XLibraryContainer> libs(impl.create("com.sun.star.script.ApplicationScriptLibraryContainer"),
                                                       UNO_QUERY_THROW);
        const OUString lib = OUString::createFromAscii(kLibrary);
        if (!libs->hasByName(lib))
            libs->createLibrary(lib);
        if (!libs->isLibraryLoaded(lib))
            libs->loadLibrary(lib);
        Reference<css::container::XNameContainer> modules(libs->getByName(lib), UNO_QUERY_THROW);
        const OUString module = OUString::createFromAscii(kModule);
        const Any source(OUString::fromUtf8(kSource));
        if (modules->hasByName(module))
            modules->replaceByName(module, source);
        else
            modules->insertByName(module, source);
    }
    auto factory = css::script::provider::theMasterScriptProviderFactory::get(impl.remote);
    auto provider = factory->createScriptProvider(Any(OUString()));
    const QString uri = QStringLiteral("vnd.sun.star.script:%1.%2.%3?language=Basic&location=application")
                            .arg(QLatin1String(kLibrary), QLatin1String(kModule), routine);
    auto script = provider->getScript(ou(uri));
    entry.scripts[routine] = script;
    return script;
}

template <class T>
Sequence<T> sequenceOf(const QVector<T>& v)
{
    return Sequence<T>(v.constData(), static_cast<sal_Int32>(v.size()));
}

}   // namespace

void writeCellsInOffice(const DocState& doc, const QString& table, const QVector<CellEdit>& edits)
{
    if (edits.isEmpty())
        return;
    QVector<OUString> names, texts;
    QVector<sal_Int32> keep, count;
    for (const auto& e : edits) {
        names << ou(e.cell);
        keep << e.keep;
        count << e.count;
        texts << ou(e.text);
    }
    auto script = scriptOf(doc, QStringLiteral("WriteCells"));
    const Any list[] = {Any(doc.model), Any(ou(table)), Any(sequenceOf(names)), Any(sequenceOf(keep)),
                        Any(sequenceOf(count)), Any(sequenceOf(texts))};
    const Sequence<Any> args(list, 6);
    Sequence<sal_Int16> outIndex;
    Sequence<Any> out;
    OUString answer;
    script->invoke(args, outIndex, out) >>= answer;
    const QString a = qs(answer);
    if (a.isEmpty())
        return;
    if (a == QLatin1String("missing-table"))
        throw Error(noSuchMember());
    if (a.startsWith(QLatin1String("missing-cell:")))
        throw Error(QStringLiteral("The cell %1 does not exist in this table (its cells may be merged or split).")
                        .arg(a.mid(13)));
    // The office's own words name its internals: the user gets Word's.
    throw Error(QStringLiteral("Word could not carry out the command."));
}

QStringList tableOrderInOffice(const DocState& doc)
{
    auto script = scriptOf(doc, QStringLiteral("TableOrder"));
    const Any list[] = {Any(doc.model)};
    Sequence<sal_Int16> outIndex;
    Sequence<Any> out;
    OUString answer;
    script->invoke(Sequence<Any>(list, 1), outIndex, out) >>= answer;
    const QString a = qs(answer);
    if (a.startsWith(QChar(1)))
        throw Error(QStringLiteral("Word could not read the order of the tables of the document."));
    return a.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

void setLanguageInOffice(const DocState& doc, const QString& language, const QString& country)
{
    auto script = scriptOf(doc, QStringLiteral("SetLanguage"));
    const Any list[] = {Any(doc.model), Any(ou(language)), Any(ou(country))};
    Sequence<sal_Int16> outIndex;
    Sequence<Any> out;
    OUString answer;
    script->invoke(Sequence<Any>(list, 3), outIndex, out) >>= answer;
    if (!answer.isEmpty())
        throw Error(QStringLiteral("Word could not carry out the command."));
}

int positionOfMark(DocState& doc, const QString& storedName, bool end)
{
    auto script = scriptOf(doc, QStringLiteral("PlaceOfMark"));
    const Any list[] = {Any(doc.model), Any(ou(storedName)), Any(end)};
    Sequence<sal_Int16> outIndex;
    Sequence<Any> out;
    Sequence<Any> answer;
    script->invoke(Sequence<Any>(list, 3), outIndex, out) >>= answer;
    OUString kind;
    if (answer.getLength() > 0)
        answer[0] >>= kind;
    sal_Int32 count = -1;
    if (kind == "cell" && answer.getLength() == 4) {
        OUString table, cell;
        answer[1] >>= table;
        answer[2] >>= cell;
        answer[3] >>= count;
        return positionInCell(doc, qs(table), qs(cell), count);
    }
    if ((kind == "text" || kind == "other") && answer.getLength() == 2 && (answer[1] >>= count))
        return count;
    if (kind == "missing")
        throw Error(noSuchMember());
    throw Error(QStringLiteral("Word could not carry out the command."));
}

}   // namespace detail
}   // namespace word
