/*
 * Edits the bill of materials and the routing of one article as a list of lines, each an article
 * or an operation with a level that gives its depth. The lines in lines_ are the data and the grid
 * is a view of them: program changes go to both through setCell and setLock, and typed values come
 * back through readCell. A known article code, typed or picked from a list, starts Explose, which
 * writes that article and its whole tree from the active row downwards. Saving writes the lines to
 * the work table first and then has Enreg_Nomenc carry them into the stock and production
 * databases; the other ways out stop at the work table. Grid rows and columns count from 1, so row
 * r is lines_[r - 1].
 */
#include "articles/FCREANOM.h"

#include "articles/G_STOCK.h"
#include "articles/cost_explosion.h"
#include "articles/creation.h"
#include "app/APPLIDEV.h"
#include "data/names.h"
#include "platform/ui/app.h"
#include "platform/ui/bound/boundgrid.h"
#include "platform/ui/bound/datasource.h"
#include "platform/ui/bound/makers.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/keys.h"
#include "platform/ui/windows.h"
#include "services/G_SERV.h"
#include "services/TRAD.h"
#include "services/grids/Outils_Grille.h"
#include "services/grids/data_routines.h"
#include "services/values.h"
#include "services/workarea.h"

#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace articles {

namespace {

QString F(const char* name) { return QString::fromLatin1(name); }

// The variant shown in the heading is also the second part of the key with which operationsOf
// seeks an article's operations.
const QString Var00 = QStringLiteral("00");

// Key codes of the grid's key events.
enum : int { KeyReturn = 13, KeyEscape = 27, KeyInsert = 45, KeyDelete = 46, KeyF4 = 115, KeyF5 = 116, KeyF6 = 117, KeyF10 = 121 };

// A width of 0 hides the column: its cell still exists in every line and holds data the user does
// not see.
struct ColumnDef {
    const char* header;
    int type;
    int width;
};

// The grid's sixteen columns, in their fixed order.
const ColumnDef Columns[NomColCount] = {
    {"Niv.", ui::CellTypeInteger, 4},
    {"Code article/section", ui::CellTypeEdit, 18},
    {"Typ", ui::CellTypeEdit, 3},
    {"Qté unit.", ui::CellTypeFloat, 9},
    {"Unité", ui::CellTypeEdit, 5},
    {"Libellé article/opération", ui::CellTypeEdit, 24},
    {"Prix achat", ui::CellTypeFloat, 9},
    {"Px vente 1", ui::CellTypeFloat, 9},
    {"Px vente 2", ui::CellTypeFloat, 9},
    {"Père", ui::CellTypeEdit, 0},
    {"Tps prép.", ui::CellTypeFloat, 8},
    {"Tps unit", ui::CellTypeFloat, 8},
    {"Notes", ui::CellTypeEdit, 20},
    {"N° opér.", ui::CellTypeInteger, 0},
    {"N", ui::CellTypeEdit, 0},
    {"Numlig", ui::CellTypeInteger, 0},
};

// The columns that readCell converts to a decimal number. Level and operation number are whole
// numbers and have their own branch there.
bool numberColumn(int col)
{
    return col == ColQteUni || col == ColPMP || col == ColPVU1 || col == ColPVU2 || col == ColTmpPrep
           || col == ColTmpPie;
}

// A text of a kept recordset: Null reads as empty.
QString textOf(const db::Recordset& rs, const char* field)
{
    const QVariant v = rs.value(F(field));
    return services::textOrEmpty(v);
}

// A number of a kept recordset: Null reads as 0.
double numberOf(const db::Recordset& rs, const char* field)
{
    const QVariant v = rs.value(F(field));
    return v.isNull() ? 0.0 : v.toDouble();
}

// Codes that differ only in case count as the same article, so a walk over links or operations
// does not end at a change of case.
bool sameCode(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// The routing recordset of the program, opened on the production database when nobody has yet.
db::RecordsetPtr routing()
{
    auto& a = app::applidev();
    // The recordset is kept in the shared application state, so later calls reuse it. Without a
    // production database the result is null, and the callers test for that.
    if (!a.RS_Gam && a.DB_Prod) {
        a.RS_Gam = a.DB_Prod->OpenRecordset(F(data::TGAM::Table), db::dbOpenTable);
        // Seek on a table recordset works through the current index, so one must be set before the
        // first search.
        a.RS_Gam->setIndex(F(data::PrimaryKey));
    }
    return a.RS_Gam;
}

}  // namespace

// Only builds the widgets; databases and lines come in Form_Load.
FCREANOM::FCREANOM(const QString& code, const QString& label, const QString& unit, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FCREANOM"));
    setModal(true);
    setWindowTitle(QStringLiteral("KORVANEX: Décomposition de l'article (nomenclature/gamme)"));

    auto shown = [this](const char* name, int limit) {
        QLineEdit* b = ui::textBox(this, QString::fromLatin1(name));
        b->setMaxLength(limit);
        b->setReadOnly(true);
        // The heading fields are for display, so Tab goes past them.
        b->setFocusPolicy(Qt::NoFocus);
        return b;
    };
    CTX_CODART = shown("CTX_CODART", 20);
    CTX_LIBART = shown("CTX_LIBART", 50);
    CTX_UNITE = shown("CTX_UNITE", 3);
    CTX_Variante = shown("CTX_Variante", 2);
    CTX_MSG = shown("CTX_MSG", 40);
    CTX_CODART->setText(code);
    CTX_LIBART->setText(label);
    CTX_UNITE->setText(unit);
    CTX_Variante->setText(Var00);
    CTX_CODART->setMinimumWidth(170);
    CTX_LIBART->setMinimumWidth(360);
    CTX_UNITE->setFixedWidth(50);
    CTX_Variante->setFixedWidth(40);
    CTX_MSG->setMinimumWidth(200);
    CTL_Infos = ui::label(this, QStringLiteral("CTL_Infos"), QStringLiteral("Saisie composant (F5) / Saisie opération (F6)"));
    CTL_ZNOMENC = ui::label(this, QStringLiteral("CTL_ZNOMENC"), QStringLiteral("<--------------Articles--------------->"));
    CTL_ZGAMME = ui::label(this, QStringLiteral("CTL_ZGAMME"),
                           QStringLiteral("<--------------------Opérations---------------->"));

    DBG_NOMENC = new ui::BoundGrid(this, QStringLiteral("DBG_NOMENC"));
    buildGrid();

    Cmd_Update = ui::commandButton(this, QStringLiteral("Cmd_Update"), QStringLiteral("&Enreg."),
                                   QStringLiteral("Enregistrer la saisie (F10)"));
    Cmd_Annul = ui::commandButton(this, QStringLiteral("Cmd_Annul"), QStringLiteral("A&nnul"),
                                  QStringLiteral("Annuler les modifications"));
    Cmd_Quitter = ui::commandButton(this, QStringLiteral("Cmd_Quitter"), QStringLiteral("&Quit"));
    connect(Cmd_Update, &QPushButton::clicked, this, &FCREANOM::Cmd_Update_Click);
    connect(Cmd_Annul, &QPushButton::clicked, this, &FCREANOM::Cmd_Annul_Click);
    connect(Cmd_Quitter, &QPushButton::clicked, this, &FCREANOM::Cmd_Quitter_Click);

    auto* head = new QHBoxLayout;
    head->addWidget(new QLabel(QStringLiteral("Article"), this));
    head->addWidget(CTX_CODART);
    head->addWidget(CTX_LIBART, 1);
    head->addWidget(new QLabel(QStringLiteral("Unité"), this));
    head->addWidget(CTX_UNITE);
    head->addWidget(new QLabel(QStringLiteral("Variante"), this));
    head->addWidget(CTX_Variante);
    auto* modeLine = new QHBoxLayout;
    modeLine->addWidget(CTX_MSG);
    modeLine->addWidget(CTL_Infos);
    modeLine->addStretch(1);
    auto* bands = new QHBoxLayout;
    bands->addWidget(CTL_ZNOMENC);
    bands->addStretch(1);
    bands->addWidget(CTL_ZGAMME);
    bands->addStretch(1);
    auto* bar = new QHBoxLayout;
    bar->addStretch(1);
    bar->addWidget(Cmd_Update);
    bar->addWidget(Cmd_Annul);
    bar->addWidget(Cmd_Quitter);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(head);
    layout->addLayout(modeLine);
    layout->addLayout(bands);
    layout->addWidget(DBG_NOMENC, 1);
    layout->addLayout(bar);

    buildLists();
    resize(1180, 620);
}

FCREANOM::~FCREANOM() = default;

void FCREANOM::buildGrid()
{
    auto* g = DBG_NOMENC;
    g->setMaxCols(NomColCount);
    for (int c = 1; c <= NomColCount; ++c) {
        const ColumnDef& d = Columns[c - 1];
        g->setColHeaderText(c, QString::fromUtf8(d.header));
        g->setCellTypeOf(c, d.type);
        if (d.type == ui::CellTypeFloat)
            g->setTypeFloatDecimalPlaces(c, 2);
        g->setColWidth(c, d.width);
        if (d.width == 0)
            g->setColHidden(c, true);
    }
    g->setEditModePermanent(true);
    connect(g, &ui::BoundGrid::GotFocus, this, [this] { DBG_NOMENC_GotFocus(); });
    connect(g, &ui::BoundGrid::Change, this, [this](int c, int r) { DBG_NOMENC_Change(c, r); });
    // The handler can refuse the move by setting the cancel flag.
    connect(g, &ui::BoundGrid::LeaveCell, this,
            [this](int c, int r, int nc, int nr, bool* cancel) { DBG_NOMENC_LeaveCell(c, r, nc, nr, cancel); });
    // The key code is passed by pointer because the handler sets it to 0 for the keys it has dealt
    // with.
    connect(g, &ui::BoundGrid::KeyDown, this, [this](int* k, int s) { DBG_NOMENC_KeyDown(k, s); });
    connect(g, &ui::BoundGrid::Click, this, [this](int c, int r) { Selection_Ligne(c, r); });
}

void FCREANOM::buildLists()
{
    FRM_ListArti = ui::frame(this, QStringLiteral("FRM_ListArti"), QStringLiteral("Choix article"));
    DBD_TARTI = new ui::DataSource(this, QStringLiteral("DBD_TARTI"));
    // The order by code matters: the searches for the first code at or after a given text land on
    // the nearest article only in a sorted list.
    DBD_TARTI->setRecordSource(QStringLiteral(
        "select TARTI_CODART, TARTI_LIBART, TARTI_TYPE, TARTI_UNST_LIB, TARTI_PMP, TARTI_PVU1, TARTI_PVU2 from TARTI order by TARTI_CODART"));
    DBD_TARTI->setReadOnly(true);
    DBG_ListArti = new ui::BoundGrid(FRM_ListArti, QStringLiteral("DBG_ListArti"));
    DBG_ListArti->setMaxCols(4);
    const char* artCols[4][3] = {{"Code", data::TARTI::CODART, "14"}, {"Libellé", data::TARTI::LIBART, "30"},
                                 {"Type", data::TARTI::Type, "4"}, {"Unit.", data::TARTI::UNST_LIB, "4"}};
    for (int c = 1; c <= 4; ++c) {
        DBG_ListArti->setDataField(c, F(artCols[c - 1][1]));
        DBG_ListArti->setColHeaderText(c, QString::fromUtf8(artCols[c - 1][0]));
        DBG_ListArti->setColWidth(c, QString::fromLatin1(artCols[c - 1][2]).toDouble());
        DBG_ListArti->setColLocked(c, true);
    }
    DBG_ListArti->verticalHeader()->setVisible(false);
    DBG_ListArti->setDataSource(DBD_TARTI);
    const char* tips[] = {"Sélection de lignes de la liste", "Recherche dans la liste", "Classement de la liste",
                          "Restauration de la liste initiale"};
    const char* captions[] = {"Sél.", "Rech.", "Class.", "Rest."};
    auto* tools = new QHBoxLayout;
    for (int i = 0; i < 4; ++i) {
        Cmd_Op_ListeArti[i] = ui::commandButton(FRM_ListArti, QStringLiteral("Cmd_Op_ListeArti(%1)").arg(i),
                                                QString::fromUtf8(captions[i]), QString::fromUtf8(tips[i]));
        Cmd_Op_ListeArti[i]->setProperty("Index", i);
        tools->addWidget(Cmd_Op_ListeArti[i]);
        connect(Cmd_Op_ListeArti[i], &QPushButton::clicked, this, [this, i] {
            // The button's index tells Filtre_Grille which operation to do, in the order of the
            // captions: 0 select, 1 search, 2 sort, 3 restore.
            services::Filtre_Grille(DBD_TARTI, DBG_ListArti, qint16(i));
            DBG_ListArti->setFocus();
        });
    }
    tools->addStretch(1);
    Cmd_FermerArti = ui::commandButton(FRM_ListArti, QStringLiteral("Cmd_FermerArti"), QStringLiteral("&Fermer"),
                                       QStringLiteral("Fermer la fenêtre"));
    tools->addWidget(Cmd_FermerArti);
    connect(Cmd_FermerArti, &QPushButton::clicked, this, [this] {
        // The list must have the focus first, because the simulated Escape goes to the focused
        // widget and its key handler does the closing.
        DBG_ListArti->setFocus();
        ui::Envoi_Touches(QStringLiteral("{ESC}"));
    });
    auto* artLayout = new QVBoxLayout(FRM_ListArti);
    artLayout->addWidget(DBG_ListArti, 1);
    artLayout->addLayout(tools);
    connect(DBG_ListArti, &ui::BoundGrid::KeyDown, this, [this](int* k, int s) { DBG_ListArti_KeyDown(*k, s); });
    connect(DBG_ListArti, &ui::BoundGrid::DblClick, this, [this](int, int) {
        // A double click acts as Enter. The handler takes the key by reference and sets it to 0,
        // hence the variable.
        int k = KeyReturn;
        DBG_ListArti_KeyDown(k, 0);
    });
    FRM_ListArti->setVisible(false);

    FRM_ListSec = ui::frame(this, QStringLiteral("FRM_ListSec"), QStringLiteral("Choix section"));
    DBD_TSEC = new ui::DataSource(this, QStringLiteral("DBD_TSEC"));
    DBD_TSEC->setRecordSource(F(data::TSEC::Table));
    // Opened as a table and not as a query, since the section searches use Seek, which needs a
    // table recordset with an index.
    DBD_TSEC->setRecordsetType(db::dbOpenTable);
    DBD_TSEC->setReadOnly(true);
    DBG_ListSec = new ui::BoundGrid(FRM_ListSec, QStringLiteral("DBG_ListSec"));
    DBG_ListSec->setMaxCols(2);
    DBG_ListSec->setDataField(1, F(data::TSEC::CODSEC));
    DBG_ListSec->setColHeaderText(1, QStringLiteral("Code"));
    DBG_ListSec->setColWidth(1, 8);
    DBG_ListSec->setDataField(2, F(data::TSEC::Libsec));
    DBG_ListSec->setColHeaderText(2, QStringLiteral("Libellé"));
    DBG_ListSec->setColWidth(2, 26);
    for (int c = 1; c <= 2; ++c)
        DBG_ListSec->setColLocked(c, true);
    DBG_ListSec->setDataSource(DBD_TSEC);
    auto* secLayout = new QVBoxLayout(FRM_ListSec);
    secLayout->addWidget(DBG_ListSec, 1);
    connect(DBG_ListSec, &ui::BoundGrid::KeyDown, this, [this](int* k, int s) { DBG_ListSec_KeyDown(*k, s); });
    connect(DBG_ListSec, &ui::BoundGrid::DblClick, this, [this](int, int) {
        int k = KeyReturn;
        DBG_ListSec_KeyDown(k, 0);
    });
    // The section list goes as soon as its grid loses the focus.
    DBG_ListSec->installEventFilter(this);
    FRM_ListSec->setVisible(false);
}

// Called on each resize and again just before a list is shown, so that the lists follow the grid.
// Each is aligned to the grid's right edge and never wider than the grid.
void FCREANOM::placeLists()
{
    // Over the right part of the grid, where the labels and the operations lie.
    const QRect g = DBG_NOMENC->geometry();
    const int w = std::min(560, g.width());
    FRM_ListArti->setGeometry(g.right() - w, g.top(), w, g.height());
    const int ws = std::min(380, g.width());
    FRM_ListSec->setGeometry(g.right() - ws, g.top(), ws, g.height());
}

void FCREANOM::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    placeLists();
}

bool FCREANOM::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == DBG_ListSec && event->type() == QEvent::FocusOut && FRM_ListSec->isVisible()) {
        // Focus moving into the list's own cell editor keeps it.
        QWidget* to = QApplication::focusWidget();
        if (!to || !FRM_ListSec->isAncestorOf(to))
            FRM_ListSec->setVisible(false);
    }
    // The filter only watches: the event goes on to its normal handling even when the list was
    // hidden.
    return QDialog::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------------------------
// Loading

void FCREANOM::Form_Load()
{
    ui::load(this);
    // As wide as the grid wants, but never wider than the main window it centres on, nor than
    // the screen.
    QRect room = screen() ? screen()->availableGeometry() : QRect(0, 0, 1280, 1024);
    int wide = std::min(width(), room.width() - 16);
    if (QWidget* main = ui::mainWindow(); main && main != this)
        wide = std::min(wide, main->width());
    // The minimum of 600 is applied last, so it wins over a narrower main window or screen.
    resize(std::max(wide, 600), std::min(height(), room.height() - 120));
    services::centreInWorkArea(this);
    auto& a = app::applidev();
    Ouvre_Stock();
    if (!a.Rep_Stock.isEmpty() && a.DB_Stock) {
        DBD_TARTI->setDatabase(a.DB_Stock);
    }
    // Needs both a production path and an open database. This flag decides whether operations are
    // offered, exploded and saved.
    production_ = !a.Rep_Prod.isEmpty() && a.DB_Prod != nullptr;
    if (production_) {
        DBD_TSEC->setDatabase(a.DB_Prod);
        try {
            DBD_TSEC->Refresh();
            // Refresh has just opened the recordset; the primary key is set only when no index is
            // current, so that the Seek calls on sections have one.
            if (auto rs = DBD_TSEC->Recordset(); rs && rs->Index().isEmpty())
                rs->setIndex(F(data::PrimaryKey));
        } catch (const db::Error& e) {
            ui::MsgBox(e.description());
        }
    } else {
        // Without production only the bill of materials remains: the band captions and the key
        // hint go, the headings speak of articles alone, and the time and note columns are hidden.
        CTL_ZNOMENC->setVisible(false);
        CTL_ZGAMME->setVisible(false);
        CTL_Infos->setVisible(false);
        setWindowTitle(QStringLiteral("Décomposition de l'article (nomenclature)"));
        DBG_NOMENC->setColHeaderText(ColCodart, QStringLiteral("Code article"));
        DBG_NOMENC->setColHeaderText(ColLibart, QStringLiteral("Libellé article"));
        for (int c = ColTmpPrep; c <= ColNote; ++c)
            DBG_NOMENC->setColHidden(c, true);
    }
    services::Init_Separateur(this);
    niveau_ = 1;
    mode_ = Mode::Component;
    lines_.clear();
    setLineCount(1);
    Mode_Saisie_Ligne(1);
    activate(ColNiveau, 1);
    // Added last, so that either title receives it.
    setWindowTitle(windowTitle() + captionSuffix());
}

// ---------------------------------------------------------------------------------------------
// The grid as a view of the lines

void FCREANOM::showLine(int row)
{
    const NomLine& l = lines_[std::size_t(row - 1)];
    // setValue and setLock act on the grid's current cell, so row and column are set first.
    DBG_NOMENC->setRow(row);
    for (int c = 1; c <= NomColCount; ++c) {
        DBG_NOMENC->setCol(c);
        // The line keeps the new-line mark as a true or false value, while the grid shows "1" or
        // nothing.
        DBG_NOMENC->setValue(c == ColNewLig ? QVariant(l.isNew() ? QStringLiteral("1") : QString()) : l.cell[c]);
        DBG_NOMENC->setLock(l.lock[c]);
    }
}

void FCREANOM::showFrom(int row)
{
    for (int r = std::max(1, row); r <= int(lines_.size()); ++r)
        showLine(r);
}

void FCREANOM::setLineCount(int count)
{
    const int before = int(lines_.size());
    lines_.resize(std::size_t(count));
    for (int r = before; r < count; ++r) {
        NomLine& l = lines_[std::size_t(r)];
        for (int c : {int(ColPere), int(ColNumOpe), int(ColNewLig), int(ColNumLig)})
            l.lock[c] = true;
    }
    DBG_NOMENC->setMaxRows(count);
    showFrom(std::min(before, count) + 1);
}

// The new line takes the row number given and the lines from there on move down by one. All of
// them are redrawn, because setMaxRows changes only the number of rows and the cells are refilled
// from lines_.
void FCREANOM::insertLine(int before)
{
    NomLine l;
    for (int c : {int(ColPere), int(ColNumOpe), int(ColNewLig), int(ColNumLig)})
        l.lock[c] = true;
    lines_.insert(lines_.begin() + (before - 1), l);
    DBG_NOMENC->setMaxRows(int(lines_.size()));
    showFrom(before);
}

// The caller makes sure that the rows exist: row - 1 + count must not exceed the number of lines.
void FCREANOM::removeLines(int row, int count)
{
    lines_.erase(lines_.begin() + (row - 1), lines_.begin() + (row - 1 + count));
    DBG_NOMENC->setMaxRows(int(lines_.size()));
    showFrom(row);
}

void FCREANOM::readCell(int col, int row)
{
    NomLine& l = lines_[std::size_t(row - 1)];
    DBG_NOMENC->setRow(row);
    DBG_NOMENC->setCol(col);
    const QString text = DBG_NOMENC->Text().trimmed();
    if (col == ColNiveau || col == ColNumOpe) {
        bool ok = false;
        const int v = text.toInt(&ok);
        l.cell[col] = ok ? QVariant(v) : QVariant();
        // Text that is not a plain whole number is converted by Val_Num and cut to its whole part.
        // Empty text leaves the cell without a value, which is not the same as 0.
        if (!ok && !text.isEmpty())
            l.cell[col] = QVariant(int(services::Val_Num(text)));
    } else if (numberColumn(col)) {
        try {
            l.cell[col] = text.isEmpty() ? QVariant() : QVariant(services::Val_Num(text));
        } catch (const services::ConversionError&) {
            // Text that cannot be converted empties the cell with a beep, so no unreadable number
            // stays in the line.
            services::Beep();
            l.cell[col] = QVariant();
        }
        // The cell shows the number as kept.
        DBG_NOMENC->setValue(l.cell[col]);
    } else {
        // Kept as typed, outer spaces included; the code is trimmed where it is looked up.
        l.cell[col] = DBG_NOMENC->Text();
    }
}

// Writes the line and the grid together. Setting only one of them would let the screen and the
// data to be saved drift apart.
void FCREANOM::setCell(int row, int col, const QVariant& value)
{
    lines_[std::size_t(row - 1)].cell[col] = value;
    DBG_NOMENC->setRow(row);
    DBG_NOMENC->setCol(col);
    DBG_NOMENC->setValue(col == ColNewLig ? QVariant(value.toBool() ? QStringLiteral("1") : QString()) : value);
}

// The lock is kept in the line as well, since the key and delete handlers ask the line, not the
// grid, whether a cell may be changed.
void FCREANOM::setLock(int row, int col, bool lock)
{
    lines_[std::size_t(row - 1)].lock[col] = lock;
    DBG_NOMENC->setRow(row);
    DBG_NOMENC->setCol(col);
    DBG_NOMENC->setLock(lock);
}

// Moves the active cell without the checks of DBG_NOMENC_LeaveCell, which returns at once while
// quiet_ is set. The former value is restored rather than false, so that a nested call does not
// end the silence of an outer one.
void FCREANOM::activate(int col, int row)
{
    const bool was = quiet_;
    quiet_ = true;
    DBG_NOMENC->SetActiveCell(col, row);
    quiet_ = was;
}

// ---------------------------------------------------------------------------------------------
// Entry modes

void FCREANOM::setMode(Mode mode)
{
    mode_ = mode;
}

void FCREANOM::Mode_Saisie_Ligne(int row)
{
    if (mode_ == Mode::Component)
        Saisie_Composant(row);
    else
        Saisie_Operation(row);
}

void FCREANOM::Saisie_Composant(int row)
{
    CTX_MSG->setText(QStringLiteral("Saisie d'un composant"));
    // Only the message changes for a line that already has a code: switching the entry mode must
    // not wipe a filled line.
    if (row < 1 || row > int(lines_.size()) || !lines_[std::size_t(row - 1)].text(ColCodart).isEmpty())
        return;
    setCell(row, ColType, QString());
    setCell(row, ColUnite, QString());
    setCell(row, ColQteUni, QVariant());
    // These loops run over ranges of columns, so they depend on the fixed order of the grid's
    // columns: type to second sale price opens, setup time to note closes.
    for (int c = ColType; c <= ColPVU2; ++c)
        setLock(row, c, false);
    for (int c = ColTmpPrep; c <= ColNote; ++c)
        setLock(row, c, true);
}

void FCREANOM::Saisie_Operation(int row)
{
    CTX_MSG->setText(QStringLiteral("Saisie d'une opération"));
    if (row < 1 || row > int(lines_.size()) || !lines_[std::size_t(row - 1)].text(ColCodart).isEmpty())
        return;
    // An operation line starts with type M and unit H. Quantity and prices are emptied and locked,
    // and the times and the note open instead, the reverse of Saisie_Composant.
    setCell(row, ColType, QStringLiteral("M"));
    setCell(row, ColUnite, QStringLiteral("H"));
    setCell(row, ColQteUni, QVariant());
    for (int c : {int(ColPMP), int(ColPVU1), int(ColPVU2)})
        setCell(row, c, QVariant());
    for (int c = ColType; c <= ColPVU2; ++c)
        setLock(row, c, true);
    for (int c = ColTmpPrep; c <= ColNote; ++c)
        setLock(row, c, false);
}

// Makes sure that an empty line follows the one just filled and moves fillRow_ to it, so that
// successive Ajoute_ calls write one below the other. Filling row 3 of 3 appends row 4; filling
// row 3 of 5 inserts a new row 4 and pushes the old one to 5. The line left over after the last
// call is the next one to type in.
void FCREANOM::openLineBelow(int row, Mode prepare)
{
    if (row >= int(lines_.size()))
        setLineCount(row + 1);
    else
        insertLine(row + 1);
    fillRow_ = row + 1;
    activate(ColNiveau, row + 1);
    if (prepare == Mode::Component)
        Saisie_Composant(row + 1);
    else
        Saisie_Operation(row + 1);
}

// ---------------------------------------------------------------------------------------------
// Filling a line from the databases

void FCREANOM::Ajoute_Ligne_Article(int mode, const QString& code, const QString& type, double quantity,
                                    const QString& unit, const QString& label, double pmp, double pvu1, double pvu2,
                                    int level)
{
    // Mode 0 is the article the user entered: its level stays as it is, level and quantity remain
    // open, and the line is marked new. With mode 1 the line is a component read from the
    // database: the level is written, everything is locked and the line is not new.
    const int row = fillRow_;
    for (int c = 1; c <= NomColCount; ++c)
        setLock(row, c, true);
    if (mode == 1)
        setCell(row, ColNiveau, level);
    setLock(row, ColNiveau, mode != 0);
    setLock(row, ColQteUni, mode != 0);
    setCell(row, ColCodart, code);
    setCell(row, ColType, type);
    setCell(row, ColQteUni, quantity);
    setCell(row, ColUnite, unit);
    setCell(row, ColLibart, label);
    setCell(row, ColPMP, pmp);
    setCell(row, ColPVU1, pvu1);
    setCell(row, ColPVU2, pvu2);
    setCell(row, ColNewLig, mode == 0);
    // The row at the time of filling; later insertions and removals can make it stale, so
    // Cmd_Update_Click numbers the lines again.
    setCell(row, ColNumLig, row);
    DBG_NOMENC->setChangeMade(true);
    openLineBelow(row, Mode::Component);
}

void FCREANOM::Ajoute_Ligne_Operation(const QString& parent, const QString& section, const QString& label,
                                      double setup, double unitTime, const QString& note, int number, int level)
{
    const int row = fillRow_;
    // An operation lies one level below its article: those of an article at level 2 appear at
    // level 3.
    setCell(row, ColNiveau, level + 1);
    setCell(row, ColPere, parent);
    setCell(row, ColCodart, section);
    setCell(row, ColType, QStringLiteral("M"));
    setCell(row, ColQteUni, QVariant());
    setCell(row, ColUnite, QString());
    setCell(row, ColLibart, label);
    setCell(row, ColTmpPrep, setup);
    setCell(row, ColTmpPie, unitTime);
    setCell(row, ColNote, note);
    setCell(row, ColNumOpe, number);
    // Read from the routing, so not new; all its cells are locked below.
    setCell(row, ColNewLig, false);
    setCell(row, ColNumLig, row);
    for (int c = 1; c <= NomColCount; ++c)
        setLock(row, c, true);
    DBG_NOMENC->setChangeMade(true);
    openLineBelow(row, Mode::Operation);
}

// Writes the operations of one article below the current line, in the order of the routing's
// index. It does nothing when there is no routing recordset or the article has no row in it.
void FCREANOM::operationsOf(const QString& article, int level)
{
    db::RecordsetPtr gam = routing();
    if (!gam)
        return;
    gam->Seek(QStringLiteral(">="), {article, Var00});
    db::DBEngine::Idle(db::dbFreeLocks);
    if (gam->NoMatch())
        return;
    while (!gam->Eof() && sameCode(textOf(*gam, data::TGAM::Codart), article)) {
        Ajoute_Ligne_Operation(article, textOf(*gam, data::TGAM::CodSec), textOf(*gam, data::TGAM::Libope),
                               numberOf(*gam, data::TGAM::TmpPrep), numberOf(*gam, data::TGAM::TmpPie),
                               textOf(*gam, data::TGAM::Note), int(numberOf(*gam, data::TGAM::Numope)), level);
        gam->MoveNext();
    }
}

// Writes the article and its tree depth first, without recursion, on a single link recordset. P is
// the parent whose links are being read and d the depth; position[d] remembers the link to come
// back to. If X holds A and B, and A holds C, the lines are X at level L, A at L+1, C at L+2 and B
// at L+1.
void FCREANOM::Explose(const QString& code, int level)
{
    // The walk keeps the link it stands on at each depth; a bill deeper than this is refused.
    constexpr int MaxDepth = 32;
    const int L = level;
    // Filling starts at the active row, so callers activate the right row before calling.
    fillRow_ = DBG_NOMENC->ActiveRow() > 0 ? DBG_NOMENC->ActiveRow() : 1;
    // Leaves the active cell on the last line, the empty one after the tree. The callers then move
    // it to the quantity of the article they entered.
    auto finalStep = [this] {
        if (lines_.size() >= 2)
            activate(ColNiveau, int(lines_.size()));
    };
    try {
        Ouvre_Stock();
        db::RecordsetPtr arti = stock().RS_Arti;
        db::RecordsetPtr lien = arti ? RS_Lien() : nullptr;
        if (!arti || !lien)
            return;
        const bool withRouting = production_ && routing();

        arti->Seek(QStringLiteral("="), {code});
        db::DBEngine::Idle(db::dbFreeLocks);
        if (arti->NoMatch()) {
            ui::MsgBox(services::TRAD(QStringLiteral("Nomenclature erronée, article ")) + code
                       + services::TRAD(QStringLiteral(" inconnu !")));
            return;
        }
        const QString headType = textOf(*arti, data::TARTI::Type);
        // The quantity starts at 0, because it is the user who says how much of this article is
        // needed.
        Ajoute_Ligne_Article(0, code, headType, 0, textOf(*arti, data::TARTI::UNST_LIB),
                             textOf(*arti, data::TARTI::LIBART), numberOf(*arti, data::TARTI::PMP),
                             numberOf(*arti, data::TARTI::PVU1), numberOf(*arti, data::TARTI::PVU2), L);
        // Only an article of type F is taken apart; any other type is complete with its single
        // line.
        if (headType != QLatin1String("F")) {
            finalStep();
            return;
        }
        // The article's own operations come before its components.
        if (withRouting)
            operationsOf(code, L);

        auto pere = [&] { return textOf(*lien, data::TLIEN::PERE); };
        lien->Seek(QStringLiteral(">="), {code});
        db::DBEngine::Idle(db::dbFreeLocks);
        if (lien->NoMatch()) {
            ui::MsgBox(code + services::TRAD(QStringLiteral(" sans décomposition!")));
            return;
        }
        // The search accepts the next greater parent, so a hit may belong to another article; this
        // one then has no links.
        if (!sameCode(pere(), code)) {
            ui::MsgBox(code + services::TRAD(QStringLiteral(" sans décomposition!")));
            finalStep();
            return;
        }

        double quantity[MaxDepth + 1] = {};
        db::Bookmark position[MaxDepth + 1];
        QString parent[MaxDepth + 1];
        int d = 1;
        QString P = code;
        // Past the last link: stand on it with no parent, so that the walk climbs.
        auto next = [&] {
            lien->MoveNext();
            if (lien->Eof()) {
                lien->MoveLast();
                P.clear();
            }
        };
        for (;;) {
            // An empty P means that the links have run out, and sends the walk into the climbing
            // branch.
            if (!P.isEmpty() && !lien->Eof() && sameCode(pere(), P)) {
                const QString C = textOf(*lien, data::TLIEN::FILS);
                quantity[d] = numberOf(*lien, data::TLIEN::QTEUNI);
                arti->Seek(QStringLiteral("="), {C});
                db::DBEngine::Idle(db::dbFreeLocks);
                // A component missing from the article table stops the walk; the lines written
                // before it stay.
                if (arti->NoMatch()) {
                    ui::MsgBox(services::TRAD(QStringLiteral("Nomenclature erronée, article ")) + C
                               + services::TRAD(QStringLiteral(" inconnu !")));
                    return;
                }
                const QString type = textOf(*arti, data::TARTI::Type);
                const QString label = textOf(*arti, data::TARTI::LIBART);
                const QString unit = textOf(*arti, data::TARTI::UNST_LIB);
                const double pmp = numberOf(*arti, data::TARTI::PMP);
                const double pvu1 = numberOf(*arti, data::TARTI::PVU1);
                const double pvu2 = numberOf(*arti, data::TARTI::PVU2);
                // Saved before the search below, because the same recordset is used to find out
                // whether C has links of its own and loses its place.
                position[d] = lien->getBookmark();
                lien->Seek(QStringLiteral(">="), {C});
                db::DBEngine::Idle(db::dbFreeLocks);
                const bool hasComponents = !lien->NoMatch() && !lien->Eof() && sameCode(pere(), C);
                auto writeC = [&] {
                    // A link with quantity 0 gets no line.
                    if (quantity[d] == 0)
                        return;
                    // Depth 1 is one level below the article entered: with L = 2, its direct
                    // components are at level 3.
                    Ajoute_Ligne_Article(1, C, type, quantity[d], unit, label, pmp, pvu1, pvu2, L + d);
                    if (type == QLatin1String("F") && withRouting)
                        operationsOf(C, L + d);
                };
                if (hasComponents) {
                    // Parents opened on the way down are compared with C before it is opened as
                    // well. With A holding B and B holding A, the second A matches the entry kept
                    // for the first, and the walk stops instead of turning forever.
                    for (int k = 1; k <= d; ++k) {
                        if (!parent[k].isEmpty() && sameCode(parent[k], C)) {
                            services::Beep();
                            ui::MsgBox(services::TRAD(QStringLiteral("Attention, nomenclature bouclante entre ")) + C
                                       + services::TRAD(QStringLiteral(" et ")) + P);
                            finalStep();
                            return;
                        }
                    }
                    writeC();
                    // The arrays have slots up to MaxDepth, so going one deeper would write past
                    // their end. C itself already has its line.
                    if (d + 1 > MaxDepth) {
                        // The lines shown so far stay; the user is told whose bill goes too deep.
                        ui::MsgBox(messageNomenclatureTropProfonde(code, MaxDepth, C));
                        finalStep();
                        return;
                    }
                    // Going down: the search has already placed the recordset on the first link of
                    // C, so the next turn reads it directly.
                    ++d;
                    P = C;
                    position[d] = lien->getBookmark();
                    parent[d] = C;
                } else {
                    // Back to the link that was being read, since the search moved away; next()
                    // would otherwise continue from the wrong place.
                    lien->setBookmark(position[d]);
                    writeC();
                    next();
                }
            } else {
                // No more links for P, so climb. Below depth 1 the whole tree has been written.
                --d;
                if (d < 1) {
                    finalStep();
                    return;
                }
                // Returns to the link that led down, takes its parent as P again and moves past
                // it. Skipping that step would open the same component once more.
                lien->setBookmark(position[d]);
                P = pere();
                next();
            }
        }
    } catch (const db::Error& e) {
        ui::MsgBox(QStringLiteral("Proc. Explose Err. %1: ").arg(e.number()) + e.description());
    }
}

// ---------------------------------------------------------------------------------------------
// Grid events

void FCREANOM::DBG_NOMENC_GotFocus()
{
    const int row = DBG_NOMENC->ActiveRow();
    if (row < 1 || row > int(lines_.size()))
        return;
    // A line without a level takes the last level typed, so that components of the same depth can
    // be entered one after another.
    if (!lines_[std::size_t(row - 1)].hasLevel())
        setCell(row, ColNiveau, niveau_);
}

void FCREANOM::DBG_NOMENC_Change(int col, int row)
{
    if (row < 1 || row > int(lines_.size()))
        return;
    // Done first, because all the tests below look at the line and not at the grid.
    readCell(col, row);
    // A reference into lines_, which must not be used after Explose: inserting lines can move the
    // whole vector.
    NomLine& l = lines_[std::size_t(row - 1)];
    const bool operation = l.operationLine();
    // The entry mode follows the kind of line being typed, so F5 or F6 is not needed when
    // returning to a line of the other kind.
    setMode(operation ? Mode::Operation : Mode::Component);
    CTX_MSG->setText(operation ? QStringLiteral("Saisie d'une opération") : QStringLiteral("Saisie d'un composant"));
    setCell(row, ColNewLig, true);
    setCell(row, ColNumLig, row);

    if (col == ColNiveau) {
        // Levels start at 1; 0 or a negative level is raised to it before being remembered for the
        // next lines.
        if (l.level() <= 0)
            setCell(row, ColNiveau, 1);
        niveau_ = lines_[std::size_t(row - 1)].level();
        return;
    }
    if (col != ColCodart)
        return;
    const QString code = l.text(ColCodart).trimmed();
    if (code.isEmpty())
        return;
    if (mode_ == Mode::Component) {
        Ouvre_Stock();
        db::RecordsetPtr arti = stock().RS_Arti;
        bool found = false;
        if (arti) {
            try {
                arti->Seek(QStringLiteral("="), {code});
                db::DBEngine::Idle(db::dbFreeLocks);
                found = !arti->NoMatch();
            } catch (const db::Error& e) {
                ui::MsgBox(e.description());
                return;
            }
        }
        if (found) {
            if (!lines_[std::size_t(row - 1)].hasLevel())
                setCell(row, ColNiveau, 1);
            // Explose fills from the active row, so the cursor has to be on this line first. It
            // ends on the last line, and the next activate brings it back to the quantity.
            activate(ColCodart, row);
            Explose(code, lines_[std::size_t(row - 1)].level());
            activate(ColQteUni, row);
            return;
        }
        services::Beep();
        const int answer = ui::MsgBox(services::TRAD(QStringLiteral("Cet article n'existe pas.")) + QStringLiteral("\n\r")
                                          + QStringLiteral("Confirmez-vous sa création ?"),
                                      ui::vbYesNo);
        // On refusal the code is emptied and the cursor sent back towards the start of the line.
        if (answer != ui::vbYes) {
            setCell(row, ColCodart, QString());
            DBG_NOMENC->setCol(ColNiveau);
            ui::Envoi_Touches(QStringLiteral("^{LEFT}"));
            return;
        }
        // An article to be created gets type A unless the user has already given a type.
        if (lines_[std::size_t(row - 1)].text(ColType).isEmpty())
            setCell(row, ColType, QStringLiteral("A"));
        return;
    }

    // An operation: the section of that code, else the list at the nearest one.
    db::RecordsetPtr sec = DBD_TSEC->Recordset();
    if (!sec)
        return;
    try {
        sec->Seek(QStringLiteral(">="), {code});
        db::DBEngine::Idle(db::dbFreeLocks);
        if (sec->NoMatch() || sec->Eof()) {
            services::Beep();
            // The code lies after the last section: the recordset goes back to the first, so that
            // the list opens on a valid row.
            sec->MoveFirst();
        } else if (sameCode(textOf(*sec, data::TSEC::CODSEC), code)) {
            setCell(row, ColLibart, textOf(*sec, data::TSEC::Libsec));
            return;
        }
    } catch (const db::Error& e) {
        ui::MsgBox(e.description());
        return;
    }
    // The empty code tells Affiche_ListeSec to keep the position found by the search above, at the
    // nearest section.
    Affiche_ListeSec(QString());
}

void FCREANOM::DBG_NOMENC_LeaveCell(int col, int row, int newCol, int, bool* cancel)
{
    // Moves made by activate are not checked, only those of the user.
    if (quiet_ || row < 1 || row > int(lines_.size()))
        return;
    // Entering the type column allows the message again. Within one visit a wrong type holds the
    // cursor once, and the second attempt to leave passes.
    if (newCol == ColType)
        typeMessage_ = false;
    // Opening the section list can itself make the grid leave its cell; no check may interrupt
    // that.
    if (FRM_ListSec->isVisible())
        return;
    const NomLine& l = lines_[std::size_t(row - 1)];
    if (col == ColNiveau && !l.lock[ColNiveau]) {
        if (!l.hasLevel())
            return;
        if (l.level() == 0)
            setCell(row, ColNiveau, 1);
        bool accepted = true;
        try {
            // A level that does not fit the lines above is put back to 1 and the cursor stays in
            // the cell.
            accepted = Control_niveau(lines_, row, lines_[std::size_t(row - 1)].level());
        } catch (const std::exception& e) {
            ui::MsgBox(QStringLiteral("(Control_niveau): ") + QString::fromLocal8Bit(e.what()));
        }
        if (!accepted) {
            setCell(row, ColNiveau, 1);
            niveau_ = 1;
            services::Beep();
            *cancel = true;
        }
        return;
    }
    if (col == ColType) {
        const QString t = l.text(ColType);
        if (!t.isEmpty() && t != QLatin1String("A") && t != QLatin1String("F") && t != QLatin1String("M")) {
            if (!typeMessage_) {
                typeMessage_ = true;
                ui::MsgBox(services::TRAD(QStringLiteral("Le type doit être M (main d'oeuvre) ou A/F (article)")));
                services::Beep();
                *cancel = true;
            }
        }
        return;
    }
    if (col == ColPMP && !l.lock[ColPMP] && l.text(ColPMP).isEmpty())
        setCell(row, ColPMP, 0.0);
}

void FCREANOM::DBG_NOMENC_KeyDown(int* keyCode, int shift)
{
    // Copied, because *keyCode may be set to 0 below while the test after the switch still needs
    // the key pressed.
    const int key = *keyCode;
    const int row = DBG_NOMENC->ActiveRow();
    const bool block = DBG_NOMENC->IsBlockSelected();
    switch (key) {
    case KeyF5:
        *keyCode = 0;
        setMode(Mode::Component);
        // A locked code means that the line was filled from the database: the mode changes for the
        // next entries, but the line is left as it is.
        if (row >= 1 && !lines_[std::size_t(row - 1)].lock[ColCodart])
            Saisie_Composant(row);
        else
            CTX_MSG->setText(QStringLiteral("Saisie d'un composant"));
        break;
    case KeyF6:
        *keyCode = 0;
        if (!production_)
            break;
        setMode(Mode::Operation);
        if (row >= 1 && !lines_[std::size_t(row - 1)].lock[ColCodart])
            Saisie_Operation(row);
        else
            CTX_MSG->setText(QStringLiteral("Saisie d'une opération"));
        break;
    case KeyF4:
        *keyCode = 0;
        if (DBG_NOMENC->ActiveCol() != ColCodart || row < 1)
            break;
        if (DBG_NOMENC->EditMode())
            DBG_NOMENC->setEditMode(false);
        if (mode_ == Mode::Component)
            Affiche_ListeArti(lines_[std::size_t(row - 1)].text(ColCodart));
        else if (production_)
            Affiche_ListeSec(lines_[std::size_t(row - 1)].text(ColCodart));
        break;
    case KeyF10:
        *keyCode = 0;
        // Deferred to the event loop, because saving can close the window, and the grid must first
        // have finished with this key event.
        QTimer::singleShot(0, this, &FCREANOM::Cmd_Update_Click);
        break;
    case KeyDelete:
        // Without a selected block or the lowest bit of shift, the key keeps its usual effect on
        // the text of the cell. Insert follows the same rule.
        if ((block || (shift & 1)) && row >= 1) {
            *keyCode = 0;
            deleteActiveLine();
        }
        break;
    case KeyInsert:
        if ((block || (shift & 1)) && row >= 1) {
            *keyCode = 0;
            // Lines with a locked level belong to an exploded tree, and no line is inserted in
            // front of them.
            if (!lines_[std::size_t(row - 1)].lock[ColNiveau]) {
                insertLine(row);
                Mode_Saisie_Ligne(row);
                activate(ColNiveau, row);
            }
        }
        break;
    case KeyReturn: {
        if (row >= 1 && row == int(lines_.size())) {
            // Enter in the last column open to typing adds a line, but only on the last line and
            // only if it has a code, so empty lines do not pile up. That column is the second sale
            // price for a component and the note for an operation.
            const int lastCol = mode_ == Mode::Component ? ColPVU2 : ColNote;
            if (!lines_[std::size_t(row - 1)].text(ColCodart).trimmed().isEmpty()
                && DBG_NOMENC->ActiveCol() == lastCol) {
                setLineCount(row + 1);
                Mode_Saisie_Ligne(row + 1);
            }
        }
        break;
    }
    default:
        break;
    }
    if (DBG_NOMENC->IsBlockSelected() && key != KeyDelete && key != KeyInsert) {
        DBG_NOMENC->setAction(14);
        // Any other key while a row is selected returns the grid to permanent editing, which
        // Selection_Ligne had switched off.
        DBG_NOMENC->setEditModePermanent(true);
    }
}

void FCREANOM::deleteActiveLine()
{
    const int row = DBG_NOMENC->ActiveRow();
    if (row < 1 || row > int(lines_.size()))
        return;
    // A copy, not a reference: the type and level are still needed while lines are being erased.
    const NomLine l = lines_[std::size_t(row - 1)];
    // Components and operations read from the database cannot be removed one by one; they go with
    // the article above them.
    if (l.lock[ColNiveau])
        return;
    if (l.hasLevel() && !l.text(ColCodart).isEmpty()) {
        if (ui::MsgBox(services::TRAD(QStringLiteral("Confirmez-vous la suppression?")), ui::vbYesNo) != ui::vbYes) {
            services::Beep();
            return;
        }
    }
    DBG_NOMENC->setAction(14);
    const QString type = l.text(ColType);
    if (type == QLatin1String("A") || type == QLatin1String("M")) {
        removeLines(row, 1);
    } else if (type == QLatin1String("F")) {
        // An F article goes with everything below it, that is the following lines of a greater
        // level. With levels 1, 2, 3, 2, 1, deleting the first line removes four and stops at the
        // next 1.
        int count = 1;
        while (row - 1 + count < int(lines_.size())) {
            const NomLine& next = lines_[std::size_t(row - 1 + count)];
            if (!next.hasLevel() || next.level() <= l.level())
                break;
            ++count;
        }
        removeLines(row, count);
        // One empty line after the last line that holds a code.
        int used = int(lines_.size());
        while (used > 0 && lines_[std::size_t(used - 1)].text(ColCodart).trimmed().isEmpty())
            --used;
        // Shrinking first discards the empty lines with whatever locks they had; the second call
        // then creates a fresh one.
        setLineCount(used);
        setLineCount(used + 1);
        Mode_Saisie_Ligne(used + 1);
    } else {
        return;
    }
    // The grid keeps at least one line, since the entry needs a row to work on.
    if (lines_.empty()) {
        setLineCount(1);
        Mode_Saisie_Ligne(1);
    }
    DBG_NOMENC->setChangeMade(true);
    // The same row now holds the next line; after deleting at the end it is the last one that
    // exists.
    activate(ColNiveau, std::min(row, int(lines_.size())));
}

void FCREANOM::Selection_Ligne(int col, int row)
{
    // A click in column 0 marks the whole row, from column 1 to the last, as the block that Delete
    // and Insert act on. A click elsewhere goes back to cell editing.
    if (col == 0 && row >= 1) {
        DBG_NOMENC->setEditModePermanent(false);
        DBG_NOMENC->setRow(row);
        DBG_NOMENC->setRow2(row);
        DBG_NOMENC->setCol(1);
        DBG_NOMENC->setCol2(DBG_NOMENC->MaxCols());
        activate(ColNiveau, row);
        DBG_NOMENC->setAction(2);
        return;
    }
    if (DBG_NOMENC->IsBlockSelected())
        DBG_NOMENC->setAction(14);
    DBG_NOMENC->setEditModePermanent(true);
}

// ---------------------------------------------------------------------------------------------
// Pick lists

void FCREANOM::Affiche_ListeArti(const QString& code)
{
    try {
        if (!DBD_TARTI->Database())
            return;
        // The article query runs only when the list is first needed.
        if (!DBD_TARTI->Recordset())
            DBD_TARTI->Refresh();
        auto rs = DBD_TARTI->Recordset();
        // Beginning and end at the same time mean an empty recordset, in which there is nothing to
        // move to.
        if (rs && !(rs->Bof() && rs->Eof())) {
            bool placed = false;
            if (!code.trimmed().isEmpty()) {
                DBD_TARTI->FindFirst(QStringLiteral("TARTI_CODART >= %1").arg(db::quoteText(code.trimmed())));
                placed = !rs->NoMatch();
            }
            // With no code given, or none at or after it, the list starts at its first article.
            if (!placed)
                DBD_TARTI->MoveFirst();
        }
    } catch (const db::Error& e) {
        ui::MsgBox(QStringLiteral("DBG_ListArti_KeyDown :") + e.description());
        return;
    }
    placeLists();
    FRM_ListArti->raise();
    FRM_ListArti->setVisible(true);
    DBG_ListArti->setFocus();
}

void FCREANOM::Affiche_ListeSec(const QString& code)
{
    try {
        auto rs = DBD_TSEC->Recordset();
        if (!rs)
            return;
        if (!code.trimmed().isEmpty()) {
            rs->Seek(QStringLiteral(">="), {code.trimmed()});
            db::DBEngine::Idle(db::dbFreeLocks);
            if (rs->NoMatch() || rs->Eof())
                DBD_TSEC->MoveFirst();
        } else if (rs->Eof() || rs->Bof()) {
            DBD_TSEC->MoveFirst();
        }
        const int at = rs->AbsolutePosition();
        // The position counts from 0 and the grid's rows from 1. A negative one means no current
        // record, and the active cell is left alone.
        if (at >= 0)
            DBG_ListSec->SetActiveCell(1, at + 1);
    } catch (const db::Error& e) {
        ui::MsgBox(QStringLiteral("DBG_ListSec_KeyDown : ") + e.description());
        return;
    }
    placeLists();
    FRM_ListSec->raise();
    FRM_ListSec->setVisible(true);
    DBG_ListSec->setFocus();
}

// Enter takes the article, Escape closes the list, and a letter or digit jumps to the first code
// at or after that character.
void FCREANOM::DBG_ListArti_KeyDown(int& keyCode, int)
{
    try {
        auto rs = DBD_TARTI->Recordset();
        if (keyCode == KeyReturn) {
            keyCode = 0;
            if (!rs || rs->Eof() || rs->Bof())
                return;
            // Null label, unit or type read as empty.
            const QString code = textOf(*rs, data::TARTI::CODART);
            const int row = DBG_NOMENC->ActiveRow() > 0 ? DBG_NOMENC->ActiveRow() : 1;
            // Explose needs a level for the article, so a line without one becomes level 1.
            if (!lines_[std::size_t(row - 1)].hasLevel())
                setCell(row, ColNiveau, 1);
            const int level = lines_[std::size_t(row - 1)].level();
            FRM_ListArti->setVisible(false);
            // The picked article belongs on the line from which the list was opened, and Explose
            // starts at the active row.
            activate(ColCodart, row);
            Explose(code, level);
            DBG_NOMENC->setFocus();
            activate(ColQteUni, row);
            return;
        }
        if (keyCode == KeyEscape) {
            keyCode = 0;
            DBG_NOMENC->setFocus();
            FRM_ListArti->setVisible(false);
            return;
        }
        int k = keyCode;
        // Digits of the numeric keypad are brought to the codes of the ordinary ones: 97 becomes
        // 49, the character 1.
        if (k >= 96 && k <= 105)
            k -= 48;
        if ((k >= 'A' && k <= 'Z') || (k >= '0' && k <= '9')) {
            keyCode = 0;
            if (!rs)
                return;
            DBD_TARTI->FindFirst(QStringLiteral("TARTI_CODART >= %1").arg(db::quoteText(QString(QChar(k)))));
        }
    } catch (const db::Error& e) {
        ui::MsgBox(QStringLiteral("DBG_ListArti_KeyDown :") + e.description());
    }
}

void FCREANOM::DBG_ListSec_KeyDown(int& keyCode, int)
{
    try {
        if (keyCode == KeyReturn) {
            keyCode = 0;
            auto rs = DBD_TSEC->Recordset();
            if (!rs || rs->Eof() || rs->Bof())
                return;
            const QString code = textOf(*rs, data::TSEC::CODSEC);
            const QString label = textOf(*rs, data::TSEC::Libsec);
            const int row = DBG_NOMENC->ActiveRow() > 0 ? DBG_NOMENC->ActiveRow() : 1;
            // Hidden before the focus moves, so eventFilter has nothing left to hide when the
            // list's grid loses it.
            FRM_ListSec->setVisible(false);
            setCell(row, ColCodart, code);
            setCell(row, ColLibart, label);
            DBG_NOMENC->setFocus();
            // Code and label are now filled, so the setup time is the next value to type.
            activate(ColTmpPrep, row);
            return;
        }
        if (keyCode == KeyEscape) {
            keyCode = 0;
            DBG_NOMENC->setFocus();
            FRM_ListSec->setVisible(false);
        }
    } catch (const db::Error& e) {
        ui::MsgBox(QStringLiteral("DBG_ListSec_KeyDown : ") + e.description());
    }
}

// ---------------------------------------------------------------------------------------------
// Commands

void FCREANOM::writeWork()
{
    // Keeps the lines typed in the work table only. An error is shown but not passed on, so
    // leaving the window continues.
    auto& a = app::applidev();
    if (!a.DB_Loc)
        return;
    try {
        writeWorkTable(*a.DB_Loc, lines_);
    } catch (const db::Error& e) {
        ui::MsgBox(QStringLiteral("Err. enreg. nomenc. : %1").arg(e.number()));
        ui::MsgBox(e.description());
    }
}

void FCREANOM::Cmd_Update_Click()
{
    // A deferred F10 may arrive after the window has already ended; it must not save a second
    // time.
    if (end_ != End::Open)
        return;
    if (DBG_NOMENC->EditMode())
        DBG_NOMENC->setEditMode(false);
    if (ui::MsgBox(services::TRAD(QStringLiteral("Les données de nomenclature et de gamme vont être enregistrées.")),
                   ui::vbYesNo)
        != ui::vbYes)
        return;
    auto& a = app::applidev();
    try {
        // Thrown so that a database that is not open is reported by the same handler as a failed
        // write.
        if (!a.DB_Loc || !a.DB_Stock)
            throw db::Error(3420, QStringLiteral("La base de travail ou la base BRELANCO n'est pas ouverte."));
        // Insertions and removals have shifted the rows since the numbers were given: a line
        // filled at row 4 keeps 4 even when it now stands at row 5. Lines without a code are left
        // out.
        for (int r = 1; r <= int(lines_.size()); ++r)
            if (!lines_[std::size_t(r - 1)].text(ColCodart).isEmpty())
                lines_[std::size_t(r - 1)].cell[ColNumLig] = r;
        // The work table must be written first, because Enreg_Nomenc is given that database and
        // not the lines themselves. Without production it receives a null pointer for the routing
        // side.
        writeWorkTable(*a.DB_Loc, lines_);
        Enreg_Nomenc(*a.DB_Loc, *a.DB_Stock, production_ ? a.DB_Prod.get() : nullptr, CTX_CODART->text());
    } catch (const NomenclatureLoop& loop) {
        // Nothing is written: the lines stay in the window to be corrected.
        services::Beep();
        ui::MsgBox(services::TRAD(QStringLiteral("Attention, nomenclature bouclante entre ")) + loop.component
                   + services::TRAD(QStringLiteral(" et ")) + loop.parent);
        return;
    } catch (const db::Error& e) {
        ui::MsgBox(QStringLiteral("Cmd_Update Err. %1: ").arg(e.number()) + e.description());
        return;
    }
    // Written: saving these lines again would add nothing.
    for (NomLine& l : lines_)
        l.cell[ColNewLig] = false;
    // The kept article recordsets see the new rows.
    finish(End::Saved);
}

void FCREANOM::Cmd_Annul_Click()
{
    if (ui::MsgBox(services::TRAD(QStringLiteral("Abandonner la décomposition de l'article ?")), ui::vbYesNo) != ui::vbYes)
        return;
    // Giving up still leaves the lines in the work table; nothing goes to the stock or production
    // database.
    writeWork();
    finish(End::Cancelled);
}

void FCREANOM::Cmd_Quitter_Click()
{
    writeWork();
    finish(End::Quit);
}

void FCREANOM::finish(End end)
{
    // Set before done, which takes a window still open as closed by its close box and would write
    // the work table again.
    end_ = end;
    done(end == End::Saved ? QDialog::Accepted : QDialog::Rejected);
}

void FCREANOM::done(int result)
{
    // Closed by its close box: as Quit, the lines typed stay in the work table.
    if (end_ == End::Open) {
        writeWork();
        end_ = End::Quit;
    }
    // Every way out ends here with its result, whether it came through finish or the close box.
    ui::closeAndUnload(this, unloading_, result);
}

void FCREANOM::keyPressEvent(QKeyEvent* e)
{
    // Serves F10 when the key reaches the window itself, for example with the focus on a button;
    // in the grid DBG_NOMENC_KeyDown handles it.
    if (e->key() == Qt::Key_F10 && e->modifiers() == Qt::NoModifier) {
        Cmd_Update_Click();
        return;
    }
    // Escape belongs to the lists and the grid, not to the window.
    if (e->key() == Qt::Key_Escape)
        return;
    QDialog::keyPressEvent(e);
}

}  // namespace articles
