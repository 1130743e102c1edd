/*
 * Runs the list tools on a bound grid, mostly by cutting its data source's SQL statement into
 * select, condition and order. Outils_Grille puts those parts and the active column into the
 * shared OUTILS_GRILLE state, then opens one modal dialog that works from it. Filtre_Grille skips
 * the dialogs and that state: it changes one part, reassembles the statement and refreshes the
 * source. Printing and export leave the statement alone.
 */
#include "services/grids/Outils_Grille.h"

#include "platform/db/jetsql.h"
#include "platform/ui/app.h"
#include "platform/ui/bound/boundgrid.h"
#include "platform/ui/bound/datasource.h"
#include "services/grids/gridexport.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/windows.h"
#include "services/TRAD.h"
#include "services/grids/FCHERCHE.h"
#include "services/grids/FCLASSE.h"
#include "services/grids/FSELECT.h"

#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QPointer>

namespace services {

QWidget* callingWindow(const ui::BoundGrid* grid)
{
    if (grid)
        return grid->window();
    return ui::lastLoadedWindow();
}

namespace {

// While a tool dialog runs, the window of its list refuses to close (its close box, the window
// manager, the accessibility layer): the dialog works on that window's grid and data source.
class ClosingHeld final : public QObject {
public:
    explicit ClosingHeld(QWidget* window) : window_(window)
    {
        // The filter lasts as long as this object, which lives on the stack around the dialog's
        // exec. window_ is a QPointer, so the destructor leaves out a window that is already gone.
        if (window_)
            window_->installEventFilter(this);
    }
    ~ClosingHeld() override
    {
        if (window_)
            window_->removeEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::Close)
            return false;
        // Both steps count: ignore makes the close report a refusal, and returning true keeps the
        // event from the window's own handler.
        event->ignore();
        return true;
    }

private:
    QPointer<QWidget> window_;
};

}  // namespace

OUTILS_GRILLE& outilsGrille()
{
    static OUTILS_GRILLE state;
    return state;
}

void resetOutilsGrille()
{
    outilsGrille() = OUTILS_GRILLE();
}

namespace {

// Keywords and names in capitals; quoted values and dates as they were written, so a value keeps
// its own letters when the statement is rebuilt.
QString upperOutsideLiterals(const QString& part)
{
    QString out = part;
    QVector<db::jetsql::Token> tokens;
    try {
        tokens = db::jetsql::tokenize(part);
    } catch (const db::Error&) {
        // A part the tokenizer refuses is raised whole, quoted values included.
        return part.toUpper();
    }
    for (const auto& t : tokens) {
        if (t.kind == db::jetsql::Token::String || t.kind == db::jetsql::Token::Date)
            continue;
        // Each token is put back at its own position, so the spacing between tokens stays: nom =
        // 'Dupont' becomes NOM = 'Dupont'.
        out.replace(t.pos, t.len, part.mid(t.pos, t.len).toUpper());
    }
    return out;
}

// Puts the mouse pointer back and the grid's drawing on, whatever happens in between.
struct RedrawGuard {
    ui::BoundGrid* grid;
    ~RedrawGuard() { grid->setRedraw(true); }
};

// result turns false only when the user says no to one of the two questions; a failed export shows
// its message and leaves it true. Each way out calls restore, which brings the data source back to
// its record.
void exportGrid(ui::BoundGrid* grid, ui::DataSource* data, bool& result)
{
    db::Bookmark saved;
    bool haveBookmark = false;
    if (data && data->Recordset()) {
        auto rs = data->Recordset();
        // At either end of the recordset there is no current record to mark, so restore then does
        // nothing.
        if (!rs->Eof() && !rs->Bof()) {
            saved = rs->getBookmark();
            haveBookmark = true;
        }
    }
    auto restore = [&] {
        if (haveBookmark)
            data->setBookmark(saved);
    };

    if (ui::MsgBox(TRAD("Confirmez-vous la création du fichier Excel ?"), ui::vbYesNo) == ui::vbNo) {
        result = false;
        restore();
        return;
    }
    // The grid's TextTip names the file: Clients gives Clients.XLS in the current directory.
    const QString name = grid->TextTip() + QStringLiteral(".XLS");
    const QString folder = QDir::currentPath();
    const QString path = QDir(folder).filePath(name);
    bool replace = false;
    if (QFileInfo::exists(path)) {
        // Another export (or another file) already has this name: it is replaced only when the
        // user says so.
        if (ui::MsgBox(TRAD("Le fichier ") + path + TRAD(" existe déjà. Voulez-vous le remplacer ?"),
                       ui::vbYesNo | ui::vbQuestion)
            == ui::vbNo) {
            result = false;
            restore();
            return;
        }
        replace = true;
    }

    // Protection is lifted for the export only. The catches keep a ui::Error or db::Error as text,
    // so the pointer and the protection are put back before the message appears.
    const bool protect = grid->Protect();
    grid->setProtect(false);
    grid->printSettings().colHeaders = true;
    ui::setMousePointer(ui::vbHourglass);
    QString failure;
    try {
        services::exportGridToExcel(*grid, path, QStringLiteral("Feuille1"), replace);
    } catch (const ui::Error& e) {
        failure = e.description();
    } catch (const db::Error& e) {
        failure = e.description();
    }
    ui::setMousePointer(ui::vbDefault);
    grid->setProtect(protect);

    if (failure.isEmpty())
        ui::MsgBox(TRAD("Votre fichier Excel a été créé dans ") + folder + QStringLiteral("   sous le nom :  ") + name,
                   ui::vbOKOnly);
    else
        ui::MsgBox(TRAD("Le fichier Excel n'a pas pu être créé : ") + failure, ui::vbOKOnly | ui::vbCritical);
    restore();
}

}  // namespace

QString assembleStatement(const QString& select, const QString& condition, const QString& order,
                          const QString& terminator)
{
    // Select * From T, condition A=1, order B and terminator ; give: Select * From T Where A=1
    // Order by B; with two spaces before Order.
    QString s = select;
    if (!condition.trimmed().isEmpty())
        s += QStringLiteral(" Where ") + condition.trimmed() + QLatin1Char(' ');
    if (!order.trimmed().isEmpty())
        s += QStringLiteral(" Order by ") + order.trimmed();
    return s + terminator;
}

void Decoupe_SQL(const QString& Statement, QString& Select, QString& Condition, QString& Order)
{
    if (Statement.isEmpty())
        return;
    const db::jetsql::StatementParts parts = db::jetsql::splitStatement(Statement);
    Select = upperOutsideLiterals(parts.select);
    Condition = upperOutsideLiterals(parts.condition);
    Order = upperOutsideLiterals(parts.order);
}

void Marque_Colonne(ui::BoundGrid* Grille)
{
    const int active = Grille->ActiveCol();
    if (active <= 0)
        return;
    // Stopping at the first italic header is enough because this function leaves one italic column
    // at most.
    for (int c = 1; c <= Grille->MaxCols(); ++c) {
        if (Grille->headerItalic(c)) {
            Grille->setHeaderItalic(c, false);
            break;
        }
    }
    Grille->setHeaderItalic(active, true);
}

bool Outils_Grille(qint16& Action, ui::BoundGrid* Grille, ui::DataSource* Data)
{
    bool result = true;
    // Export returns before the shared state is touched, so the parts cut for an earlier tool stay
    // as they were.
    if (Action == OutilExport) {
        exportGrid(Grille, Data, result);
        return result;
    }

    OUTILS_GRILLE& o = outilsGrille();
    // Without a data source the parts keep their former values. Further down, the window's tag is
    // filled only while blank; *** stands for a list that started without a condition, so that the
    // tag is no longer blank and later calls leave it alone.
    if (Data) {
        Decoupe_SQL(Data->RecordSource(), o.SQL_Select, o.SQL_Where, o.SQL_Order);
        o.Grille_SQL = Grille;
    }
    // The calling window keeps the condition its list started with, for the selection dialog's
    // way back. It is the grid's own window, also when another window was loaded after it: the
    // condition of one window's list must never become another window's way back.
    if (QWidget* w = callingWindow(Grille); w && ui::tag(w).trimmed().isEmpty())
        ui::setTag(w, o.SQL_Where.trimmed().isEmpty() ? QStringLiteral("***") : o.SQL_Where);

    if (Action == OutilImpression) {
        auto& p = Grille->printSettings();
        p.border = true;
        p.colHeaders = true;
        p.rowHeaders = false;
        p.orientation = 2;
        p.gridLines = true;
        p.color = false;
        p.shadows = false;
        p.type = 0;
        Grille->PrintSheet();
        return result;
    }

    o.Col_Outil = Grille->ActiveCol();
    Grille->setCol(o.Col_Outil);
    o.Champ_Outil = Grille->DataField(o.Col_Outil);
    // A column without a data field cannot be named in a condition or an order, so no dialog
    // opens; the result is still true.
    if (o.Champ_Outil.isEmpty()) {
        ui::Beep();
        ui::MsgBox(TRAD("Opération impossible sur cette colonne."), ui::vbOKOnly);
        return result;
    }
    Grille->setRow(-1);
    o.Type_Outil = qint16(Grille->CellTypeOf(o.Col_Outil));
    // Row 0 is the header row, so Text gives the column's title here.
    Grille->setRow(0);
    o.Titre_Outil = Grille->Text();

    // Set after the last early return; Clear sets both back to null on leaving, also when a dialog
    // throws, so no pointer to a closed window's grid stays in the shared state.
    o.Data_Outil = Data;
    o.Grille_Outil = Grille;
    struct Clear {
        OUTILS_GRILLE& o;
        ~Clear()
        {
            o.Data_Outil = nullptr;
            o.Grille_Outil = nullptr;
        }
    } clear{o};
    // The dialogs unload themselves when they close (they are deleted later, as every unloaded
    // window is).
    QWidget* parent = Grille->window();
    const ClosingHeld held(parent);
    switch (Action) {
    case OutilSelection:
        (new FSELECT(parent))->exec();
        break;
    case OutilRecherche:
        (new FCHERCHE(parent))->exec();
        break;
    case OutilClassement:
        (new FCLASSE(parent))->exec();
        break;
    default:
        break;
    }
    return result;
}

void Filtre_Grille(ui::DataSource* Data, ui::BoundGrid* Grille, qint16 Mode)
{
    // The statement of the first use is kept in the data source's tag, before any mode changes it.
    // Later calls find the tag filled and leave it, so restoring goes back to that statement and
    // not to the last filter.
    if (Data->Tag().isEmpty())
        Data->setTag(Data->RecordSource());

    const int savedCol = Grille->ActiveCol();
    Grille->setCol(savedCol);
    const QString field = Grille->DataField(savedCol);
    Grille->setRow(0);
    const QString header = Grille->Text();
    QString select, condition, order;
    // Starting from the current statement lets a new criterion keep the present order, and a new
    // sort keep the present condition.
    Decoupe_SQL(Data->RecordSource(), select, condition, order);

    // Restoring takes the whole statement from the tag and needs no field.
    if (Mode != FiltreRestauration && field.isEmpty()) {
        ui::Beep();
        ui::MsgBox(TRAD("Opération impossible sur cette colonne."), ui::vbOKOnly);
        return;
    }

    const QString formerStatement = Data->RecordSource();
    bool set = false;
    switch (Mode) {
    case FiltreCritere: {
        const QString v = ui::InputBox(TRAD("Critère de sélection (") + header + QStringLiteral(") : ")).trimmed();
        // Replaces the former condition instead of adding to it. Du typed on column NOM gives
        // Left(NOM, 2) = the quoted Du, which keeps the rows whose field begins with those
        // letters.
        condition = QStringLiteral("Left(") + field + QStringLiteral(", ") + QString::number(v.size())
                    + QStringLiteral(") = ") + db::quoteText(v);
        set = true;
        break;
    }
    case FiltreRecherche: {
        // Not trimmed, unlike the criterion: spaces typed at either end are part of the search.
        // instr finds the text anywhere in the field, and set stays false because the list itself
        // does not change.
        const QString v = ui::InputBox(TRAD("Expression à rechercher (") + header + QStringLiteral(") : "));
        // A search that finds nothing leaves the list on the record it was on.
        Data->FindFirst(QStringLiteral("instr(1,") + field + QLatin1Char(',') + db::quoteText(v)
                        + QStringLiteral(") <> 0"));
        break;
    }
    case FiltreClassement:
        order = field;
        set = true;
        break;
    default:
        break;
    }
    if (Mode == FiltreCritere || Mode == FiltreClassement) {
        Data->setRecordSource(assembleStatement(select, condition, order, QString()));
    } else if (Mode == FiltreRestauration && Data->RecordSource() != Data->Tag()) {
        // Reached only when the statement differs from the first one; otherwise set stays false
        // and the list is not read again.
        Data->setRecordSource(Data->Tag());
        set = true;
    }
    if (set) {
        Grille->setRedraw(false);
        // Turns drawing back on when the block is left, also when the refresh below throws.
        RedrawGuard guard{Grille};
        if (Grille->VirtualMode())
            Grille->setVirtualMaxRows(-1);
        else
            Grille->setMaxRows(0);
        try {
            Data->Refresh();
        } catch (const db::Error&) {
            // The list shows its former statement again; the window reports the error.
            Data->setRecordSource(formerStatement);
            // A second failure is swallowed so that the throw below passes on the first error, the
            // one the new statement caused.
            try {
                Data->Refresh();
            } catch (const db::Error&) {
            }
            throw;
        }
    }
    // The cursor returns to the column it was on; the row is whatever the grid has as active after
    // the refresh.
    Grille->SetActiveCell(savedCol, Grille->ActiveRow());
}

}  // namespace services
