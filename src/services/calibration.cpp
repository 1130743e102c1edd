#include "services/calibration.h"

#include "platform/ui/bound/boundcontrols.h"
#include "platform/ui/bound/boundgrid.h"
#include "platform/ui/screen.h"
#include "platform/ui/windows.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QHeaderView>
#include <QTextEdit>
#include <QToolButton>

#include <algorithm>
#include <cmath>

namespace services {

namespace {

constexpr double TwipsPerGridUnit = 121.75;

int scaled(double value) { return static_cast<int>(std::lround(value)); }

bool isLine(const QWidget* w)
{
    const auto* frame = qobject_cast<const QFrame*>(w);
    return frame != nullptr && (frame->frameShape() == QFrame::HLine || frame->frameShape() == QFrame::VLine);
}

bool isMenu(const QWidget* w) { return w->inherits("QMenu") || w->inherits("QMenuBar"); }
bool isFarPointButton(const QWidget* w) { return qobject_cast<const QToolButton*>(w) != nullptr; }
bool isTextBox(const QWidget* w)
{
    return qobject_cast<const QLineEdit*>(w) != nullptr || qobject_cast<const QTextEdit*>(w) != nullptr
           || qobject_cast<const QPlainTextEdit*>(w) != nullptr;
}
// ScrollBars is 0 for a single-line box.
bool hasScrollBars(const QWidget* w) { return isTextBox(w) && qobject_cast<const QLineEdit*>(w) == nullptr; }
bool isListCombo(const QWidget* w) { return qobject_cast<const ui::BoundListCombo*>(w) != nullptr; }
bool isComboBox(const QWidget* w) { return qobject_cast<const QComboBox*>(w) != nullptr; }

bool isControl(const QWidget* w)
{
    const QString name = w->objectName();
    return !name.isEmpty() && !name.startsWith(QLatin1String("qt_"));
}

// Nothing outside a window's own controls is scaled: widgets inside a composite control (a
// combo's edit line, a grid's headers) belong to it.
bool insideComposite(const QWidget* w, const QWidget* window)
{
    for (const QWidget* p = w->parentWidget(); p != nullptr && p != window; p = p->parentWidget()) {
        if (isComboBox(p) || qobject_cast<const QAbstractItemView*>(p) != nullptr || isTextBox(p)
            || qobject_cast<const QTabBar*>(p) != nullptr)
            return true;
    }
    return false;
}

void scaleFont(QWidget* w, double r)
{
    QFont f = w->font();
    if (f.pointSizeF() > 0)
        f.setPointSizeF(f.pointSizeF() * r);
    else if (f.pixelSize() > 0)
        f.setPixelSize(std::max(1, scaled(f.pixelSize() * r)));
    w->setFont(f);
}

// The list of a list combo: each of its columns and the list's own width.
void scaleListColumns(ui::BoundListCombo* combo, double r)
{
    auto* list = qobject_cast<QTableView*>(combo->view());
    if (list == nullptr)
        return;
    for (int column = 0; column < combo->ColumnCount(); ++column)
        list->setColumnWidth(column, std::max(0, scaled(list->columnWidth(column) * r)));
    if (list->minimumWidth() > 0)
        list->setMinimumWidth(std::max(1, scaled(list->minimumWidth() * r)));
}

// The rows of a list combo's list: their font and their height.
void scaleListRows(ui::BoundListCombo* combo, double r)
{
    QAbstractItemView* view = combo->view();
    if (view == nullptr)
        return;
    scaleFont(view, r);
    if (auto* list = qobject_cast<QTableView*>(view)) {
        QHeaderView* rows = list->verticalHeader();
        rows->setMinimumSectionSize(std::min(rows->minimumSectionSize(), rows->defaultSectionSize()));
        rows->setDefaultSectionSize(std::max(1, scaled(rows->defaultSectionSize() * r)));
    }
}

void scaleGrid(QTableView* grid, int notedWidth, double r)
{
    // The row-header column counts as column 0.
    auto* bound = qobject_cast<ui::BoundGrid*>(grid);
    const int columns = bound != nullptr ? bound->MaxCols() : (grid->model() ? grid->model()->columnCount() : 0);
    auto width = [&](int c) -> double {  // in grid units
        if (c == 0)
            return !grid->verticalHeader()->isHidden() ? ui::pixelsToTwips(grid->verticalHeader()->width()) / TwipsPerGridUnit : 0;
        if (bound != nullptr)
            return bound->ColWidth(c);
        return ui::pixelsToTwips(grid->columnWidth(c - 1)) / TwipsPerGridUnit;
    };
    auto hidden = [&](int c) {
        if (c == 0)
            return grid->verticalHeader()->isHidden();
        return bound != nullptr ? bound->ColHidden(c) : grid->isColumnHidden(c - 1);
    };
    double sum = 0;
    for (int c = 0; c <= columns; ++c)
        if (!hidden(c))
            sum += width(c);
    const double product = sum * TwipsPerGridUnit;
    if (product <= 0)
        return;
    const double x = (notedWidth - 250) / product;
    const double k = x >= 1.01 ? r : (ui::widthTwips(grid) - 250) / product;
    if (k <= 1)
        return;
    for (int c = 0; c <= columns; ++c) {
        if (hidden(c))
            continue;
        if (c == 0) {
            grid->verticalHeader()->setFixedWidth(ui::twipsToPixels(scaled(width(0) * k * TwipsPerGridUnit)));
        } else if (bound != nullptr) {
            bound->setColWidth(c, width(c) * k);
        } else {
            grid->setColumnWidth(c - 1, ui::twipsToPixels(scaled(width(c) * k * TwipsPerGridUnit)));
        }
    }
    // The corner cell shows the factor that was applied.
    if (bound != nullptr) {
        bound->setCol(0);
        bound->setRow(0);
        bound->setText(QLatin1Char(' ') + QString::number(static_cast<qint64>(k * 10000)));
    }
    grid->setProperty("CornerText", QLatin1Char(' ') + QString::number(static_cast<qint64>(k * 10000)));
}

void scaleControl(QWidget* c, double r)
{
    // 1. Check boxes and option buttons.
    if (qobject_cast<QCheckBox*>(c) != nullptr || qobject_cast<QRadioButton*>(c) != nullptr)
        scaleFont(c, r);

    const QString upper = c->objectName().left(11).toUpper();
    const bool picBoutons = upper == QLatin1String("PIC_BOUTONS");
    const bool frmBoutons = upper == QLatin1String("FRM_BOUTONS");
    const bool line = isLine(c) || isMenu(c);
    const bool fpButton = isFarPointButton(c);

    // 2. Top; the width before any scaling is kept for the grid rule.
    const int notedWidth = ui::widthTwips(c);
    if (!line && !fpButton) {
        if (frmBoutons)
            ui::setTopTwips(c, scaled(ui::topTwips(c) * r + ui::heightTwips(c) * (r - 1) / 2));
        else if (!picBoutons)
            ui::setTopTwips(c, scaled(ui::topTwips(c) * r));
    }
    // 3. Left; controls parked out of sight stay parked.
    if (!line) {
        const int left = ui::leftTwips(c);
        if (left > -500) {
            if (fpButton)
                ui::setLeftTwips(c, scaled(left * r + ui::widthTwips(c) * (r - 1) / 2));
            else
                ui::setLeftTwips(c, scaled(left * r));
        } else {
            ui::setLeftTwips(c, scaled((left + 75000) * r - 75000));
        }
    }
    // 4. Height.
    if (!line && !isComboBox(c) && !fpButton && !picBoutons && !frmBoutons) {
        if (!isTextBox(c) || hasScrollBars(c))
            ui::setHeightTwips(c, scaled(ui::heightTwips(c) * r));
    }
    // 5. Width; a list combo's list columns and the list itself widen with it.
    if (!line && !fpButton) {
        ui::setWidthTwips(c, scaled(ui::widthTwips(c) * r));
        if (auto* combo = qobject_cast<ui::BoundListCombo*>(c))
            scaleListColumns(combo, r);
    }
    // 6. Fonts of text boxes, labels, command buttons, frames and combos.
    int notedHeight = 0;
    const bool frame = qobject_cast<QGroupBox*>(c) != nullptr
                       || (qobject_cast<QFrame*>(c) != nullptr && !isLine(c) && qobject_cast<QLabel*>(c) == nullptr
                           && qobject_cast<QAbstractItemView*>(c) == nullptr && !isTextBox(c));
    if (isTextBox(c) || qobject_cast<QLabel*>(c) != nullptr || qobject_cast<QPushButton*>(c) != nullptr || frame
        || isComboBox(c)) {
        notedHeight = ui::heightTwips(c);
        scaleFont(c, r);
        if (isListCombo(c))
            scaleListRows(qobject_cast<ui::BoundListCombo*>(c), r);
    }
    // 7. A single-line text box keeps its bottom edge if its font changed its height.
    if (isTextBox(c) && !hasScrollBars(c) && notedHeight > 0)
        ui::setTopTwips(c, ui::topTwips(c) + notedHeight - ui::heightTwips(c));
    // 8. Grids.
    if (auto* grid = qobject_cast<QTableView*>(c))
        scaleGrid(grid, notedWidth, r);
    // 9. Tab controls.
    if (auto* tabs = qobject_cast<QTabWidget*>(c)) {
        const int height = tabs->tabBar()->height();
        tabs->tabBar()->setFixedHeight(std::max(1, scaled(height * r)));
    }
}

}  // namespace

int windowState(const QWidget* window)
{
    const Qt::WindowStates s = window->windowState();
    if (s & Qt::WindowMinimized)
        return 1;
    if (s & (Qt::WindowMaximized | Qt::WindowFullScreen))
        return 2;
    return 0;
}

qint16 Calibre_Ecran(QWidget* Feuille, int Mode)
{
    const int screenWidth = ui::screenWidthTwips();
    const int screenHeight = ui::screenHeightTwips();
    if (screenHeight == 9000)
        return 0;
    if (windowState(Feuille) == 1)
        return -2;
    if (Mode == -2)
        return static_cast<qint16>(windowState(Feuille));

    QWidget* main = ui::mainWindow();
    const int w0 = main != nullptr ? ui::widthTwips(main) : screenWidth;
    const int h0 = main != nullptr ? ui::heightTwips(main) : 0;

    double r = 1;
    if (Mode == -1) {
        r = static_cast<double>(w0) / ui::widthTwips(Feuille);
        if (r < 1)
            return -1;
        if (static_cast<double>(screenHeight) / screenWidth < 0.75)
            r = screenHeight * r * 4 / (3.0 * screenWidth);
        ui::moveTwips(Feuille, 0, h0 + 1, w0, scaled(ui::heightTwips(Feuille) * r));
    } else if (Mode == 2) {
        r = static_cast<double>(w0) / screenWidth;
    } else {
        r = static_cast<double>(screenWidth) / w0;
    }
    if (r == 1)
        return static_cast<qint16>(windowState(Feuille));

    // Controls in the window's order; each is looked at once, with the values it has then.
    const QList<QWidget*> all = Feuille->findChildren<QWidget*>();
    for (QWidget* c : all) {
        if (!isControl(c) || insideComposite(c, Feuille))
            continue;
        if (c->objectName().startsWith(QLatin1Char('Z')))
            continue;
        scaleControl(c, r);
    }
    return static_cast<qint16>(windowState(Feuille));
}

}  // namespace services
