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

#include <QHash>

#include <algorithm>
#include <cmath>
#include <tuple>
#include <utility>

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
bool isToolButton(const QWidget* w) { return qobject_cast<const QToolButton*>(w) != nullptr; }
bool isTextBox(const QWidget* w)
{
    return qobject_cast<const QLineEdit*>(w) != nullptr || qobject_cast<const QTextEdit*>(w) != nullptr
           || qobject_cast<const QPlainTextEdit*>(w) != nullptr;
}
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

// Fonts are scaled from the font each control had before the calibration, never from one it
// inherited from a frame scaled a moment before: a label in a frame in a frame would otherwise get
// the factor three times over. Each control's font is pinned as its own, so that a frame's new
// font no longer reaches the controls inside it; widgets that are not controls (a layout's
// unnamed captions) still take their parent's.
QFont scaledFont(QFont f, double r)
{
    if (f.pointSizeF() > 0)
        f.setPointSizeF(f.pointSizeF() * r);
    else if (f.pixelSize() > 0)
        f.setPixelSize(std::max(1, scaled(f.pixelSize() * r)));
    return f;
}

void pinFont(QWidget* w, QFont f)
{
    f.setResolveMask(QFont::AllPropertiesResolved);
    w->setFont(f);
}

using NotedFonts = QHash<const QWidget*, QFont>;

QFont notedFont(const NotedFonts& fonts, const QWidget* w)
{
    const auto it = fonts.constFind(w);
    return it != fonts.constEnd() ? *it : w->font();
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
void scaleListRows(ui::BoundListCombo* combo, const QFont& listFont, double r)
{
    QAbstractItemView* view = combo->view();
    if (view == nullptr)
        return;
    pinFont(view, scaledFont(listFont, r));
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

QString barName(const QWidget* w) { return w != nullptr ? w->objectName().left(11).toUpper() : QString(); }
bool isBar(const QWidget* w)
{
    const QString upper = barName(w);
    return upper == QLatin1String("PIC_BOUTONS") || upper == QLatin1String("FRM_BOUTONS");
}

// A command button of a button bar is the bar's kind of button: like the tool-bar buttons it keeps
// its size, top and font and only moves sideways, so that it stays whole inside a bar that keeps
// its height.
bool isBarButton(const QWidget* w)
{
    return qobject_cast<const QPushButton*>(w) != nullptr && isBar(w->parentWidget());
}

// A span (left and width, or top and height) scaled by its two edges, so that controls that touch
// on the design screen still touch and never overlap by a rounded pixel.
std::pair<int, int> scaledSpan(int start, int length, double r)
{
    const int from = scaled(start * r);
    const int to = scaled((start + length) * r);
    return {from, std::max(0, to - from)};
}

void scaleControl(QWidget* c, double r, const NotedFonts& fonts)
{
    const QString upper = barName(c);
    const bool picBoutons = upper == QLatin1String("PIC_BOUTONS");
    const bool frmBoutons = upper == QLatin1String("FRM_BOUTONS");
    const bool line = isLine(c) || isMenu(c);
    const bool toolButton = isToolButton(c) || isBarButton(c);
    const QFont font = notedFont(fonts, c);

    // Every control keeps its own font unless a rule below scales it.
    pinFont(c, font);
    if (line)
        return;

    // 1. Check boxes and option buttons.
    bool fontScaled = qobject_cast<QCheckBox*>(c) != nullptr || qobject_cast<QRadioButton*>(c) != nullptr;

    // 2. to 5. Place and size, in pixels (15 twips each). The width before any scaling is kept for
    // the grid rule.
    const QRect g = c->geometry();
    const int notedWidth = ui::pixelsToTwips(g.width());
    int top = g.y(), height = g.height(), left = g.x(), width = g.width();
    if (!toolButton) {
        if (frmBoutons) {
            // Moves as if scaled about its middle but keeps its own height.
            top = scaled(g.y() * r + g.height() * (r - 1) / 2);
        } else if (!picBoutons) {
            // Combo boxes and single-line text boxes take the height of their scaled font as the
            // other controls do: the toolkit never sizes them by their font by itself.
            std::tie(top, height) = scaledSpan(g.y(), g.height(), r);
        }
    }
    if (ui::pixelsToTwips(g.x()) > -500) {
        if (toolButton)
            left = scaled(g.x() * r + g.width() * (r - 1) / 2);
        else
            std::tie(left, width) = scaledSpan(g.x(), g.width(), r);
    } else {
        // Parked out of sight: it stays parked.
        left = ui::twipsToPixels(scaled((ui::pixelsToTwips(g.x()) + 75000) * r - 75000));
        if (!toolButton)
            width = scaled(g.width() * r);
    }
    c->setGeometry(left, top, width, height);
    if (auto* combo = qobject_cast<ui::BoundListCombo*>(c))
        scaleListColumns(combo, r);

    // 6. Fonts of text boxes, labels, command buttons, frames and combos.
    const bool frame = qobject_cast<QGroupBox*>(c) != nullptr
                       || (qobject_cast<QFrame*>(c) != nullptr && qobject_cast<QLabel*>(c) == nullptr
                           && qobject_cast<QAbstractItemView*>(c) == nullptr && !isTextBox(c));
    if (isTextBox(c) || qobject_cast<QLabel*>(c) != nullptr || (qobject_cast<QPushButton*>(c) != nullptr && !toolButton)
        || frame || isComboBox(c))
        fontScaled = true;
    if (fontScaled)
        pinFont(c, scaledFont(font, r));
    if (auto* combo = qobject_cast<ui::BoundListCombo*>(c); combo != nullptr && combo->view() != nullptr)
        scaleListRows(combo, notedFont(fonts, combo->view()), r);

    // 8. Grids.
    if (auto* grid = qobject_cast<QTableView*>(c))
        scaleGrid(grid, notedWidth, r);
    // 9. Tab controls.
    if (auto* tabs = qobject_cast<QTabWidget*>(c)) {
        const int tabHeight = tabs->tabBar()->height();
        tabs->tabBar()->setFixedHeight(std::max(1, scaled(tabHeight * r)));
    }
}

// The largest factor at which the window still fits the room under the main window (Room twips
// high, down to the bottom of the screen, its title bar included) and, for a window whose
// controls a layout arranges, at which the room its layout asks still fits the main window's
// width: its captions grow with the factor, its margins do not.
double fittingFactor(const QWidget* window, int mainWidth, int room)
{
    constexpr double Unlimited = 1e9;
    double fit = Unlimited;
    const int height = ui::heightTwips(window);
    const int usable = room - ui::frameHeightTwips(window);
    if (height > 0)
        fit = static_cast<double>(usable) / height;
    if (window->layout() != nullptr) {
        const QSize needed = window->minimumSizeHint();
        // Text widths follow the font's size to a pixel or so per caption.
        constexpr double TextRounding = 0.98;
        if (needed.width() > 0)
            fit = std::min(fit, TextRounding * mainWidth / ui::pixelsToTwips(needed.width()));
        if (needed.height() > 0)
            fit = std::min(fit, static_cast<double>(usable) / ui::pixelsToTwips(needed.height()));
    }
    return fit;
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
    // The main window's height as it stands on the screen, title bar included: the windows go
    // under it, never over its task buttons.
    const int h0 = main != nullptr ? ui::heightTwips(main) + ui::frameHeightTwips(main) : 0;

    double r = 1;
    if (Mode == -1) {
        r = static_cast<double>(w0) / ui::widthTwips(Feuille);
        if (r < 1)
            return -1;
        if (static_cast<double>(screenHeight) / screenWidth < 0.75)
            r = screenHeight * r * 4 / (3.0 * screenWidth);
        r = std::max(1.0, std::min(r, fittingFactor(Feuille, w0, screenHeight - (h0 + 1))));
        ui::moveTwips(Feuille, 0, h0 + 1, w0, scaled(ui::heightTwips(Feuille) * r));
    } else if (Mode == 2) {
        r = static_cast<double>(w0) / screenWidth;
    } else {
        r = static_cast<double>(screenWidth) / w0;
    }
    if (r == 1)
        return static_cast<qint16>(windowState(Feuille));

    // Controls in the window's order; each is looked at once, with the values it has then. Their
    // fonts are noted first, before any frame's change can reach them.
    QList<QWidget*> controls;
    NotedFonts fonts;
    const QList<QWidget*> all = Feuille->findChildren<QWidget*>();
    for (QWidget* c : all) {
        if (!isControl(c) || insideComposite(c, Feuille))
            continue;
        controls.append(c);
        fonts.insert(c, c->font());
        if (auto* combo = qobject_cast<QComboBox*>(c); combo != nullptr && combo->view() != nullptr)
            fonts.insert(combo->view(), combo->view()->font());
    }
    for (QWidget* c : controls) {
        if (c->objectName().startsWith(QLatin1Char('Z')))
            pinFont(c, fonts.value(c));
        else
            scaleControl(c, r, fonts);
    }
    return static_cast<qint16>(windowState(Feuille));
}

}  // namespace services
