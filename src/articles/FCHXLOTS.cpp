/*
 * Lets the user split a stock withdrawal over lots, exchanging data with its caller through the
 * shared SORTIE returned by sortie(). The tables and the quantity must be filled before the dialog
 * shows, since the first showEvent copies them into the grid. While the user types, check refuses
 * a quantity too large for the lot or for the whole withdrawal, and the LeaveCell handler then
 * holds the cursor in the cell once. Cmd_Terminer_Click writes the quantities back into Tab_QteLot
 * and closes only when their sum matches the total; Cmd_Annuler_Click writes zeros instead.
 */
#include "articles/FCHXLOTS.h"

#include "articles/G_STOCK.h"
#include "app/APPLIDEV.h"
#include "platform/ui/app.h"
#include "platform/ui/bound/boundgrid.h"
#include "platform/ui/bound/makers.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/windows.h"
#include "services/G_SERV.h"
#include "services/TRAD.h"
#include "services/grids/data_routines.h"
#include "services/workarea.h"

#include <QApplication>
#include <QDate>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace articles {

namespace {

// Numbered from 1 like the grid's columns. ColCount is an alias of the last column, so a column
// added after ColDate must take over the alias, and the header and width arrays, read at c - 1,
// must follow the same order.
enum : int { ColSite = 1, ColAllee, ColPoste, ColLot, ColQteLot, ColSortie, ColImp1, ColImp2, ColDate, ColCount = ColDate };

const QString StockProduct = QStringLiteral("BRELANCO");

}  // namespace

SORTIE& sortie()
{
    // Lot number -1 ends the list when the grid is filled. A table left at zeros would be read as
    // a full list of lots numbered 0, hence the fill here and in resetSortie.
    static SORTIE s = [] {
        SORTIE fresh;
        fresh.Tab_Lot.fill(-1);
        return fresh;
    }();
    return s;
}

void resetSortie()
{
    SORTIE fresh;
    fresh.Tab_Lot.fill(-1);
    sortie() = fresh;
}

FCHXLOTS::FCHXLOTS(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FCHXLOTS"));
    setModal(true);
    setWindowTitle(QStringLiteral("Choix des lots"));
    auto shown = [this](const char* name) {
        QLineEdit* b = ui::textBox(this, QString::fromLatin1(name));
        b->setReadOnly(true);
        b->setFocusPolicy(Qt::NoFocus);
        return b;
    };
    CTX_CODART = shown("CTX_CODART");
    CTX_QteOut = shown("CTX_QteOut");
    CTX_QteOut->setAlignment(Qt::AlignRight);
    CTX_Site = shown("CTX_Site");

    DBG_ChoixLot = new ui::BoundGrid(this, QStringLiteral("DBG_ChoixLot"));
    DBG_ChoixLot->setMaxCols(ColCount);
    const char* headers[ColCount] = {"Site", "Allee", "Poste", "Lot", "Qté lot", "Qté à sortir", "Imput. 1", "Imput. 2", "Date"};
    const int widths[ColCount] = {9, 6, 6, 6, 9, 10, 10, 10, 9};
    for (int c = 1; c <= ColCount; ++c) {
        DBG_ChoixLot->setColHeaderText(c, QString::fromUtf8(headers[c - 1]));
        DBG_ChoixLot->setColWidth(c, widths[c - 1]);
        // Only the quantity to take can be typed; the lot's own figures stay as the caller gave
        // them, and check relies on that when it reads the lot quantity back from the grid.
        DBG_ChoixLot->setColLocked(c, c != ColSortie);
    }
    DBG_ChoixLot->setCellTypeOf(ColLot, ui::CellTypeInteger);
    DBG_ChoixLot->setCellTypeOf(ColQteLot, ui::CellTypeFloat);
    DBG_ChoixLot->setCellTypeOf(ColSortie, ui::CellTypeFloat);
    connect(DBG_ChoixLot, &ui::BoundGrid::Change, this, [this](int c, int r) { check(c, r); });
    connect(DBG_ChoixLot, &ui::BoundGrid::LeaveCell, this, [this](int, int, int, int, bool* cancel) {
        // A refusal blocks one departure only: check has already put 0 in the cell, so the next
        // attempt to leave goes through.
        if (refused_) {
            *cancel = true;
            refused_ = false;
        }
    });
    connect(DBG_ChoixLot, &ui::BoundGrid::KeyDown, this, [this](int* key, int) {
        if (*key == 121) {   // F10
            *key = 0;
            Cmd_Terminer_Click();
        } else if (*key == 27) {
            *key = 0;
            Cmd_Annuler_Click();
        }
    });

    Cmd_Terminer = ui::commandButton(this, QStringLiteral("Cmd_Terminer"), QStringLiteral("&Appliquer"),
                                     QStringLiteral("Exécuter le déstockage dans les lots"));
    Cmd_Annuler = ui::commandButton(this, QStringLiteral("Cmd_Annuler"), QStringLiteral("Aba&ndon"), QStringLiteral("Abandon"));
    connect(Cmd_Terminer, &QPushButton::clicked, this, [this] { Cmd_Terminer_Click(); });
    connect(Cmd_Annuler, &QPushButton::clicked, this, &FCHXLOTS::Cmd_Annuler_Click);

    auto* head = new QGridLayout;
    head->addWidget(ui::label(this, QStringLiteral("CTL_Article"), QStringLiteral("Article")), 0, 0);
    head->addWidget(CTX_CODART, 0, 1);
    head->addWidget(ui::label(this, QStringLiteral("CTL_Site"), QStringLiteral("Site")), 0, 2);
    head->addWidget(CTX_Site, 0, 3);
    head->addWidget(ui::label(this, QStringLiteral("CTL_QteOut"), QStringLiteral("Qté totale à sortir")), 1, 0);
    head->addWidget(CTX_QteOut, 1, 1);
    head->setColumnStretch(1, 1);
    head->setColumnStretch(3, 1);
    auto* bar = new QHBoxLayout;
    bar->addStretch(1);
    bar->addWidget(Cmd_Terminer);
    bar->addWidget(Cmd_Annuler);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(head);
    layout->addWidget(DBG_ChoixLot, 1);
    layout->addLayout(bar);
    resize(860, 460);
}

void FCHXLOTS::Form_Load()
{
    ui::load(this);
    services::centreInWorkArea(this);
    services::Init_Separateur(this);
    // A negative Gl_NbrDec counts as 0 decimals. Cmd_Terminer_Click applies the same floor, so its
    // comparison uses the precision these columns show.
    const int decimals = std::max<int>(0, app::applidev().Gl_NbrDec);
    DBG_ChoixLot->setTypeFloatDecimalPlaces(ColQteLot, decimals);
    DBG_ChoixLot->setTypeFloatDecimalPlaces(ColSortie, decimals);
    refused_ = false;
    services::Traduit_Form(this);
}

void FCHXLOTS::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Filled once as the window comes up: its own message boxes must not wipe what was typed.
    if (!filled_)
        Form_Activate();
}

void FCHXLOTS::Form_Activate()
{
    filled_ = true;
    // Removes one override cursor that may still be set from before the window opened; Qt ignores
    // the call when there is none.
    QApplication::restoreOverrideCursor();
    const SORTIE& s = sortie();
    CTX_CODART->setText(s.Sortie_Codart);
    // This box is also the source of the total for check and Cmd_Terminer_Click, which parse its
    // text again; hence the 15 significant digits and the local decimal separator.
    CTX_QteOut->setText(QString::number(s.Sortie_Qte, 'g', 15).replace(QLatin1Char('.'), services::decimalSeparator()));
    CTX_Site->setText(s.Sortie_Site);
    // Tag is read here, at the first showing, so it has to be set before then. With any other
    // value no quantity is proposed and every lot starts at 0.
    const bool brelanco = Tag == StockProduct;
    if (brelanco) {
        DBG_ChoixLot->setColHeaderText(ColImp1, stock().Gl_LabImp1);
        DBG_ChoixLot->setColHeaderText(ColImp2, stock().Gl_LabImp2);
    }
    DBG_ChoixLot->setMaxRows(0);
    // The grid gets Taille rows however many lots there are; those after the last lot stay blank
    // and count as 0 at the end.
    DBG_ChoixLot->setMaxRows(SORTIE::Taille);
    double left = s.Sortie_Qte;
    auto set = [this](int col, int row, const QVariant& v) {
        DBG_ChoixLot->setCol(col);
        DBG_ChoixLot->setRow(row);
        DBG_ChoixLot->setValue(v);
    };
    for (int i = 1; i <= SORTIE::Taille; ++i) {
        if (s.Tab_Lot[std::size_t(i)] == -1)
            break;
        const std::size_t k = std::size_t(i);
        set(ColSite, i, s.Tab_Site[k]);
        set(ColAllee, i, s.Tab_Allee[k]);
        set(ColPoste, i, s.Tab_Poste[k]);
        set(ColLot, i, s.Tab_Lot[k]);
        set(ColQteLot, i, s.Tab_QteLot[k]);
        double take = 0;
        // Proposes quantities in table order, emptying each lot before going to the next: 10 to
        // take from lots of 4, 5 and 8 gives 4, 5 and 1, with left going 6, 1, 0. When the lots
        // hold less than asked, the remainder is proposed nowhere.
        if (brelanco && left > 0) {
            if (s.Tab_QteLot[k] >= left) {
                take = left;
                left = 0;
            } else {
                take = s.Tab_QteLot[k];
                left -= take;
            }
        }
        set(ColSortie, i, take);
        set(ColImp1, i, s.Tab_Imp1[k]);
        set(ColImp2, i, s.Tab_Imp2[k]);
        const QVariant date = s.Tab_DateLot[k];
        if (!date.isNull())
            set(ColDate, i, date.toDate().toString(QStringLiteral("dd/MM/yyyy")));
    }
    DBG_ChoixLot->SetActiveCell(ColSortie, 1);
    DBG_ChoixLot->setFocus();
}

double FCHXLOTS::taken(int row) const
{
    // Moves the grid's current cell although the method is const, so a caller must not count on
    // the cell it had selected. Blank or unreadable text gives 0.
    DBG_ChoixLot->setCol(ColSortie);
    DBG_ChoixLot->setRow(row);
    const QString text = DBG_ChoixLot->Text().trimmed();
    try {
        return text.isEmpty() ? 0.0 : services::Val_Num(text);
    } catch (const services::ConversionError&) {
        return 0.0;
    }
}

void FCHXLOTS::check(int col, int row)
{
    if (col != ColSortie)
        return;
    // An unreadable total stays 0, which makes every positive quantity too large.
    double total = 0;
    try {
        total = services::Val_Num(CTX_QteOut->text());
    } catch (const services::ConversionError&) {
    }
    DBG_ChoixLot->setCol(ColQteLot);
    DBG_ChoixLot->setRow(row);
    const QString batchText = DBG_ChoixLot->Text().trimmed();
    double batch = 0;
    try {
        batch = batchText.isEmpty() ? 0.0 : services::Val_Num(batchText);
    } catch (const services::ConversionError&) {
    }
    bool refuse = false;
    DBG_ChoixLot->setCol(ColSortie);
    const QString takenText = DBG_ChoixLot->Text().trimmed();
    double take = 0;
    try {
        take = takenText.isEmpty() ? 0.0 : services::Val_Num(takenText);
    } catch (const services::ConversionError&) {
        // A text that is no number is refused as a quantity too large would be.
        refuse = true;
    }
    // The lot sets a limit only when its quantity is positive; otherwise the total alone does.
    // With a total of 10, typing 5 against a lot of 4 is refused, and so is 11 against a lot of
    // 20.
    if ((batch > 0 && take > batch) || take > total)
        refuse = true;
    if (!refuse)
        return;
    for (int i = 0; i < 3; ++i)
        services::Beep();
    refused_ = true;
    DBG_ChoixLot->setCol(ColSortie);
    DBG_ChoixLot->setRow(row);
    DBG_ChoixLot->setValue(0.0);
}

bool FCHXLOTS::Cmd_Terminer_Click()
{
    // Ends an edit still open in the grid before the rows are read.
    if (DBG_ChoixLot->EditMode())
        DBG_ChoixLot->setEditMode(false);
    SORTIE& s = sortie();
    double sum = 0;
    const int rows = std::min(DBG_ChoixLot->MaxRows(), SORTIE::Taille);
    for (int r = 1; r <= rows; ++r) {
        DBG_ChoixLot->setCol(ColSortie);
        DBG_ChoixLot->setRow(r);
        if (DBG_ChoixLot->Text().trimmed().isEmpty())
            DBG_ChoixLot->setValue(0.0);
        const double v = taken(r);
        sum += v;
        // Tab_QteLot changes meaning here: it came in as the quantity in the lot and now holds the
        // quantity to take. It is written even when the sum is refused below, but the grid still
        // shows the lot quantities and a later attempt overwrites it.
        s.Tab_QteLot[std::size_t(r)] = v;
    }
    double total = 0;
    try {
        total = services::Val_Num(CTX_QteOut->text());
    } catch (const services::ConversionError&) {
    }
    const int decimals = std::max<int>(0, app::applidev().Gl_NbrDec);
    // The difference is rounded because sums of doubles are inexact: 0.1 + 0.2 against 0.3 leaves
    // about 5.6e-17, which is 0 at 3 decimals.
    if (services::Arrondi(sum - total, decimals) != 0) {
        ui::MsgBox(services::TRAD(
            QStringLiteral("La somme des qtés saisies ne correspond pas à la qté globale de la sortie.")));
        DBG_ChoixLot->setFocus();
        return false;
    }
    done(QDialog::Accepted);
    return true;
}

void FCHXLOTS::Cmd_Annuler_Click()
{
    SORTIE& s = sortie();
    const int rows = std::min(DBG_ChoixLot->MaxRows(), SORTIE::Taille);
    for (int r = 1; r <= rows; ++r) {
        DBG_ChoixLot->setCol(ColSortie);
        DBG_ChoixLot->setRow(r);
        if (DBG_ChoixLot->Text().trimmed().isEmpty())
            DBG_ChoixLot->setValue(0.0);
        // Leaves nothing to take for a caller that reads the table, including quantities stored by
        // an earlier refused attempt.
        s.Tab_QteLot[std::size_t(r)] = 0;
    }
    done(QDialog::Rejected);
}

void FCHXLOTS::keyPressEvent(QKeyEvent* e)
{
    // Serves F10 when a button has the focus; inside the grid the KeyDown handler deals with it.
    if (e->key() == Qt::Key_F10 && e->modifiers() == Qt::NoModifier) {
        Cmd_Terminer_Click();
        return;
    }
    // Escape abandons only from the grid; the window itself ignores it.
    if (e->key() == Qt::Key_Escape)
        return;
    QDialog::keyPressEvent(e);
}

// QDialog's accept and reject also end in done, so they close and unload the window by this same
// path.
void FCHXLOTS::done(int result) { ui::closeAndUnload(this, unloading_, result); }

}  // namespace articles
