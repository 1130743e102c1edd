// Every window of the program, opened on the demo suite on the screen this run has (the offscreen
// platform's screen, one run per size: 1024x768, 1280x1024 and 1920x1080) after the screen
// calibration of that size, is checked as a user would look at it:
// - the window, its title bar included, lies within the screen;
// - no visible label, button, check box, option or frame caption is wider than its control;
// - no combo and no grid column cuts its longest value (or its header) more than the same window
//   does on the design screen (800x600, where nothing is scaled);
// - no two visible controls of one container overlap, unless one is a frame holding the other;
//   a control that opaque controls stacked above it cover whole is not visible;
// - no visible control runs past the edge of the window or frame it lies in;
// - every grid column shows its header whole and lies within its grid's width;
// - a read-only box shows its text whole;
// - the window is wide enough for its title bar to show its title whole.
//
// With KORVANEX_WINDOW_PICTURES=<folder> (scripts/window-pictures runs it under Xvfb), the test
// WindowPictures.EveryWindow saves a picture of the screen with each window in front instead.
#include "startup/MENUDEV.h"

#include "articles/FCHXLOTS.h"
#include "articles/FCREANOM.h"
#include "composition/FCOMPO.h"
#include "customers/FCLIDEV.h"
#include "dossiers/FACPROF.h"
#include "customers/FREL.h"
#include "customers/FVISIT.h"
#include "dossiers/FLSTAFF.h"
#include "dossiers/FDEV.h"
#include "dossiers/records.h"
#include "platform/ui/app.h"
#include "platform/ui/bound/boundgrid.h"
#include "platform/ui/screen.h"
#include "platform/ui/windows.h"
#include "services/grids/FCHERCHE.h"
#include "services/grids/FCLASSE.h"
#include "services/grids/FSELECT.h"
#include "services/grids/F_CALENDAR.h"
#include "services/F_RPT.h"
#include "services/pickers.h"
#include "services/report_request.h"
#include "platform/sys/system.h"
#include "services/wait.h"
#include "settings/F_INIMDP.h"
#include "settings/F_MDP.h"
#include "settings/windows.h"
#include "startup/macros.h"
#include "app/APPLIDEV.h"
#include "data/names.h"
#include "services/passwords.h"
#include "startup/FLSTMAIL.h"
#include "startup/FSPLASH.h"
#include "startup/F_EVOLUTION.h"
#include "startup/FARTINFOS.h"
#include "startup/M_FILOMAR.h"
#include "startup/suite.h"
#include "startup/working_windows.h"
#include "support/qt_app.h"
#include "support/scripted_dialogs.h"

#include "app/APPLIDEV.h"
#include "data/databases.h"
#include "data/rows.h"
#include "demo/demo_suite.h"
#include "platform/sys/paths.h"
#include "dossiers/demotexts.h"
#include "gword/G_WORD.h"
#include "platform/db/db.h"
#include "settings/modelmaker.h"

#include <QListWidget>
#include <QAbstractButton>
#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QImage>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QRegion>
#include <QScreen>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>
#include <QTextEdit>
#include <QTemporaryDir>
#include <QThread>
#include <QToolButton>

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QLineEdit>

#include <csignal>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>

#include <xcb/xcb.h>

namespace {

// ---- The program, started once on the demo suite -------------------------------------------

struct Program {
    std::unique_ptr<kxtest::TestSuite> suite;
    // Does not own the window: the pointer turns null when the window is deleted. A value that is
    // not null is also the sign, for program() and for ProgramEnd, that the program has been
    // started.
    QPointer<startup::MENUDEV> menu;
    // Kept for the test that writes the quote models and texts, which needs the demo's data folder
    // after the start.
    demo::SuiteLayout layout;
};

// Gives the state without starting anything, so that the clean-up at the end can look at it in a
// run where every test was skipped. Use program() wherever the windows are needed.
Program& programState()
{
    static Program p;
    return p;
}

// Starts the program at the first call and hands back the same one afterwards. Building the demo
// suite and loading the main window is thus paid for once, and all the tests share the databases
// and settings: what one window case writes there is still present for the next.
Program& program()
{
    Program& p = programState();
    if (p.menu)
        return p;
    kxtest::application();
    p.suite = std::make_unique<kxtest::TestSuite>();
    const demo::SuiteLayout layout = demo::writeDemoSuite(p.suite->path(QStringLiteral("demo")));
    p.layout = layout;
    // The working folder and the drive variable hold for the whole process, so they are set before
    // the main window is created and loaded.
    QDir::setCurrent(layout.workFolder);
    qputenv("MURALDIS_DRIVE_C", layout.driveC.toLocal8Bit());
    ui::installToolkitTranslations();  // as the program does
    kxtest::ScriptedDialogs boxes;  // the start-up asks nothing
    p.menu = new startup::MENUDEV;
    p.menu->setRevision(1);
    p.menu->Form_Load();
    p.menu->show();
    kxtest::processEvents();
    return p;
}

// A window the ui layer has loaded goes through its unload, any other through Qt's close. The
// events run afterwards carry out what closing has queued, so the pointer must not be used once
// this returns.
void closeWindow(QWidget* window)
{
    if (window == nullptr)
        return;
    if (ui::isLoaded(window))
        ui::unload(window);
    else
        window->close();
    kxtest::processEvents();
}

// ---- What a window shows --------------------------------------------------------------------

QString pathOf(const QWidget* w, const QWidget* window)
{
    // Walks from the control up to the window, putting each name in front; a control without a
    // name is given its class name, as in FDEV/FRM_Infos/QLabel. The path is also the key under
    // which the design screen's values are compared with this run's, so it has to come out the
    // same on both screens.
    QStringList names;
    for (const QWidget* p = w; p != nullptr && p != window; p = p->parentWidget()) {
        QString name = p->objectName();
        if (name.isEmpty())
            name = QString::fromLatin1(p->metaObject()->className());
        names.prepend(name);
    }
    names.prepend(window->objectName());
    return names.join(QLatin1Char('/'));
}

// The toolkit's own composite widgets draw their inner parts themselves.
bool insideComposite(const QWidget* w, const QWidget* window)
{
    // The walk begins at the parent, so a combo or a grid is itself checked and just its inner
    // parts are skipped, such as the line edit inside an editable combo.
    for (const QWidget* p = w->parentWidget(); p != nullptr && p != window; p = p->parentWidget()) {
        if (qobject_cast<const QComboBox*>(p) || qobject_cast<const QAbstractScrollArea*>(p) || qobject_cast<const QLineEdit*>(p)
            || qobject_cast<const QCalendarWidget*>(p) || p->inherits("QAbstractSpinBox") || p->inherits("QToolBar")
            || p->inherits("QPrintPreviewWidget") || p->inherits("QMenuBar"))
            return true;
    }
    return false;
}

// Tells whether a control hides what lies beneath it. Plain labels and frames let it show through
// unless they fill their background, while the input controls and buttons paint their whole area.
bool isOpaque(const QWidget* w)
{
    return w->autoFillBackground() || w->testAttribute(Qt::WA_OpaquePaintEvent) || qobject_cast<const QAbstractScrollArea*>(w)
           || qobject_cast<const QLineEdit*>(w) || qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractButton*>(w);
}

// Visible to the user: shown, and not covered whole by opaque siblings stacked above it (a panel
// the window keeps behind its frames until it brings it forward).
bool seen(const QWidget* w, const QWidget* window)
{
    if (!w->isVisibleTo(window) || w->width() <= 0 || w->height() <= 0)
        return false;
    // Climbs through the ancestors too: a control is hidden when the frame that holds it is
    // covered, even if nothing lies over the control among its own siblings.
    for (const QWidget* c = w; c != window && c != nullptr; c = c->parentWidget()) {
        const QWidget* parent = c->parentWidget();
        if (parent == nullptr)
            break;
        // Begins as the whole rectangle and loses the area of each opaque sibling above. Both are
        // in the parent's coordinates, so they can be subtracted directly. Several siblings may
        // cover the control together, and one piece left over is enough to count it as seen.
        QRegion uncovered(c->geometry());
        bool above = false;
        // Qt keeps the child widgets in stacking order, the lowest first, and raise() moves a
        // widget to the end. The siblings met after the control are therefore those drawn over it.
        for (QObject* o : parent->children()) {
            auto* s = qobject_cast<QWidget*>(o);
            if (s == c) {
                above = true;
                continue;
            }
            if (above && s && !s->isWindow() && s->isVisibleTo(window) && isOpaque(s))
                uncovered -= s->geometry();
        }
        if (uncovered.isEmpty())
            return false;
    }
    return true;
}

QString shown(QString caption)
{
    // A doubled ampersand is a literal one, a single one marks the shortcut letter. The pairs are
    // parked as character 1 while the single ones are removed, otherwise both would vanish: "Lots
    // && &Sites" becomes "Lots & Sites".
    caption.replace(QLatin1String("&&"), QString(QChar(1)));
    caption.remove(QLatin1Char('&'));
    caption.replace(QChar(1), QLatin1Char('&'));
    return caption;
}

int textWidth(const QFont& font, const QString& text) { return QFontMetrics(font).horizontalAdvance(text); }

// The width a control needs to show its caption whole; 0 when it has none.
int captionNeeds(const QWidget* w)
{
    if (auto* label = qobject_cast<const QLabel*>(w)) {
        // A label that wraps has no single width to ask for, and a picture has no caption, so
        // neither is measured. For the others the size hint already counts the label's margins.
        if (label->text().isEmpty() || label->wordWrap() || label->pixmap().isNull() == false)
            return 0;
        return label->sizeHint().width();
    }
    if (auto* button = qobject_cast<const QPushButton*>(w)) {
        if (button->text().isEmpty())
            return 0;
        // Added up by hand because the size hint of a push button can include a minimum width
        // imposed by the style, which would report short captions as cut. The sum is the text
        // without its shortcut mark, the style's margin, the frame on both sides and, with an
        // icon, its width and a gap of 4 pixels.
        QStyleOptionButton opt;
        opt.initFrom(button);
        int needs = textWidth(button->font(), shown(button->text()))
                    + button->style()->pixelMetric(QStyle::PM_ButtonMargin, &opt, button)
                    + 2 * button->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, button);
        if (!button->icon().isNull())
            needs += button->iconSize().width() + 4;
        return needs;
    }
    // The size hint is used here since it includes the box or the round mark and the space before
    // the text.
    if (qobject_cast<const QCheckBox*>(w) || qobject_cast<const QRadioButton*>(w))
        return static_cast<const QAbstractButton*>(w)->text().isEmpty() ? 0 : w->sizeHint().width();
    if (auto* tool = qobject_cast<const QToolButton*>(w))
        return tool->text().isEmpty() || tool->toolButtonStyle() == Qt::ToolButtonIconOnly ? 0 : w->sizeHint().width();
    // The title is measured without its shortcut mark, with 8 pixels added for the space around it
    // in the border.
    if (auto* frame = qobject_cast<const QGroupBox*>(w))
        return frame->title().isEmpty() ? 0 : textWidth(frame->font(), shown(frame->title())) + 8;
    return 0;
}

// How much of its longest value a combo shows (1 when whole).
double comboShows(const QComboBox* combo)
{
    // The result is a share between 0 and 1, so that it can be compared between two screens where
    // the fonts and widths differ. An edit field of 104 pixels before a longest value of 200 gives
    // (104 - 4) / 200, that is 0.5. A combo that is empty or holds blank texts counts as whole.
    int longest = 0;
    for (int i = 0; i < combo->count(); ++i)
        longest = std::max(longest, textWidth(combo->font(), combo->itemText(i)));
    if (longest == 0)
        return 1;
    QStyleOptionComboBox opt;
    opt.initFrom(combo);
    opt.editable = combo->isEditable();
    opt.frame = combo->hasFrame();
    // The style is asked for the text area, which leaves out the arrow and the border; the width
    // of the whole combo would be too generous.
    const QRect field = combo->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, combo);
    return std::min(1.0, (field.width() - 4) / static_cast<double>(longest));
}

// How much of its longest value (its header included) each visible column of a grid shows.
std::map<int, double> columnsShow(const QTableView* grid)
{
    // Keyed by column index. Hidden columns and those of no width are left out, as are columns
    // with nothing to measure, so a missing key does not mean that a value is cut.
    std::map<int, double> shows;
    const QAbstractItemModel* model = grid->model();
    if (model == nullptr)
        return shows;
    const int cellMargin = 2 * (grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1);
    const int headerMargin = 2 * grid->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, grid->horizontalHeader());
    for (int c = 0; c < model->columnCount(); ++c) {
        if (grid->isColumnHidden(c) || grid->columnWidth(c) <= 0)
            continue;
        int longest = 0;
        if (!grid->horizontalHeader()->isHidden())
            longest = textWidth(grid->horizontalHeader()->font(), model->headerData(c, Qt::Horizontal).toString()) + headerMargin;
        // At most 300 rows are measured, which bounds the time spent on a long table; a longer
        // value further down is not seen.
        for (int r = 0; r < std::min(model->rowCount(), 300); ++r) {
            const QModelIndex at = model->index(r, c);
            // A cell drawn as a check box has no text to cut.
            if (at.data(Qt::CheckStateRole).isValid())
                continue;
            // A cell may carry a font of its own, bold for instance, which needs more room than
            // the grid's font.
            const QVariant f = at.data(Qt::FontRole);
            const QFont font = f.isValid() ? f.value<QFont>() : grid->font();
            longest = std::max(longest, textWidth(font, at.data(Qt::DisplayRole).toString()) + cellMargin);
        }
        if (longest > 0)
            shows[c] = std::min(1.0, grid->columnWidth(c) / static_cast<double>(longest));
    }
    return shows;
}

// How much of its longest value each combo and grid column of the window shows, by place.
std::map<QString, double> valuesShown(QWidget* window)
{
    // Taken twice for a window, once on the design screen and once on the screen of the run, then
    // compared key by key in faultsOf. Columns are counted from 1 in the key because it is also
    // printed in the fault.
    std::map<QString, double> shows;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (w->isWindow() || insideComposite(w, window) || !seen(w, window))
            continue;
        if (auto* combo = qobject_cast<QComboBox*>(w))
            shows[pathOf(w, window)] = comboShows(combo);
        if (auto* grid = qobject_cast<QTableView*>(w))
            for (const auto& [c, part] : columnsShow(grid))
                shows[pathOf(w, window) + QStringLiteral(" column %1").arg(c + 1)] = part;
    }
    return shows;
}

// Computed from the ui layer's twips and not from QScreen, so the limits are in the measure the
// windows are placed with. At 15 twips a pixel, 12000 by 9000 gives 800 by 600.
QRect screenRect()
{
    return QRect(0, 0, ui::twipsToPixels(ui::screenWidthTwips()), ui::twipsToPixels(ui::screenHeightTwips()));
}

// The window as the user sees it: with a title bar when the platform draws none.
QRect outerRect(const QWidget* window)
{
    // A frame geometry equal to the inner one means that nothing draws a frame, as on the
    // offscreen platform. The missing height is then added below, which makes the rectangle as
    // tall as it would be with a title bar while its top stays where it is.
    QRect outer = window->frameGeometry();
    if (outer == window->geometry())
        outer.setHeight(outer.height() + ui::twipsToPixels(ui::frameHeightTwips(window)));
    return outer;
}

// Everything wrong with the window as shown. Panel: a control the window brought forward over the
// others (it may overlap what lies under it).
QStringList faultsOf(QWidget* window, const std::map<QString, double>& design, const QString& panel = QString())
{
    // The faults are gathered and not asserted one by one, so a single run tells everything to
    // correct in a window. The events are run first because sizes and positions may still be
    // waiting in the queue.
    QStringList faults;
    auto fault = [&](const QString& text) { faults << text; };
    kxtest::processEvents();
    const QRect outer = outerRect(window);
    if (!screenRect().contains(outer))
        fault(QStringLiteral("%1 lies at %2,%3 %4x%5, out of the screen %6x%7")
                  .arg(window->objectName())
                  .arg(outer.x()).arg(outer.y()).arg(outer.width()).arg(outer.height())
                  .arg(screenRect().width()).arg(screenRect().height()));

    // The window and each control seen in it; the overlap check at the end looks at the direct
    // children of each of these.
    QList<QWidget*> containers{window};
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (w->isWindow() || insideComposite(w, window) || !seen(w, window))
            continue;
        containers << w;
        const int needs = captionNeeds(w);
        if (needs > w->width())
            fault(QStringLiteral("%1: its caption needs %2 pixels, it is %3 wide").arg(pathOf(w, window)).arg(needs).arg(w->width()));
        if (auto* calendar = qobject_cast<QCalendarWidget*>(w)) {
            // Its inner parts are skipped as those of a composite, so the calendar is checked as a
            // whole against the smallest size at which it can draw its days.
            const QSize m = calendar->minimumSizeHint();
            if (m.width() > w->width() || m.height() > w->height())
                fault(QStringLiteral("%1: needs %2x%3, is %4x%5").arg(pathOf(w, window)).arg(m.width()).arg(m.height()).arg(w->width()).arg(w->height()));
        }
    }
    // The title, in the title bar the window manager draws.
    if (window->width() < ui::titleBarNeeds(window))
        fault(QStringLiteral("%1: its title \"%2\" needs %3 pixels, the window is %4 wide")
                  .arg(window->objectName(), window->windowTitle()).arg(ui::titleBarNeeds(window)).arg(window->width()));
    // A second pass over the same controls, for the checks of edges, boxes and headers, which
    // apply whether or not a control has a caption.
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (w->isWindow() || insideComposite(w, window) || !seen(w, window))
            continue;
        // Within the window or frame it lies in: what runs past its edge is cut off (a picture,
        // or the empty strip that holds one, laid under the window may be larger than it).
        auto* picture = qobject_cast<QLabel*>(w);
        // Left out are the pages of a stacked widget, which the stack itself places, and labels
        // without text, which hold pictures.
        if (QWidget* parent = w->parentWidget();
            parent && !parent->inherits("QStackedWidget") && !(picture && picture->text().isEmpty())) {
            const QRect inside = parent->rect();
            const QRect g = w->geometry();
            // One pixel beyond each edge is tolerated, as converting twips to pixels rounds the
            // position and the size separately.
            if (g.right() > inside.right() + 1 || g.bottom() > inside.bottom() + 1 || g.left() < -1 || g.top() < -1)
                fault(QStringLiteral("%1 (%2,%3 %4x%5) runs past the edge of %6 (%7x%8)")
                          .arg(pathOf(w, window)).arg(g.x()).arg(g.y()).arg(g.width()).arg(g.height())
                          .arg(pathOf(parent, window)).arg(inside.width()).arg(inside.height()));
        }
        // A box the user cannot scroll through shows its text whole.
        if (auto* box = qobject_cast<QLineEdit*>(w); box && box->isReadOnly() && !box->text().isEmpty()) {
            QStyleOptionFrame opt;
            opt.initFrom(box);
            // The text has only the area inside the border, so that is what it is compared with,
            // plus 4 pixels for the space the box keeps around its text.
            const QRect field = box->style()->subElementRect(QStyle::SE_LineEditContents, &opt, box);
            const int needs = textWidth(box->font(), box->text()) + 4;
            if (needs > field.width())
                fault(QStringLiteral("%1: its text \"%2\" needs %3 pixels, it shows %4")
                          .arg(pathOf(w, window), box->text()).arg(needs).arg(field.width()));
        }
        // Every column shows its header whole, and no column is wider than its grid.
        if (auto* grid = qobject_cast<QTableView*>(w); grid && !grid->horizontalHeader()->isHidden() && grid->model()) {
            // The header's margin counts on both sides of the text, the same sum columnsShow makes
            // for the longest value.
            const int margin = 2 * grid->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, grid->horizontalHeader());
            for (int c = 0; c < grid->model()->columnCount(); ++c) {
                if (grid->isColumnHidden(c) || grid->columnWidth(c) <= 0)
                    continue;
                const QString header = grid->model()->headerData(c, Qt::Horizontal).toString();
                const int needs = textWidth(grid->horizontalHeader()->font(), header) + margin;
                if (!header.isEmpty() && needs > grid->columnWidth(c))
                    fault(QStringLiteral("%1 column %2: its header \"%3\" needs %4 pixels, the column is %5 wide")
                              .arg(pathOf(w, window)).arg(c + 1).arg(header).arg(needs).arg(grid->columnWidth(c)));
                // The viewport is the part of the grid that shows cells, without its scroll bar
                // and borders. A column wider than that could never be seen whole, even by
                // scrolling. A viewport of no width is passed over.
                if (grid->columnWidth(c) > grid->viewport()->width() && grid->viewport()->width() > 0)
                    fault(QStringLiteral("%1 column %2 is %3 pixels wide, its grid shows %4")
                              .arg(pathOf(w, window)).arg(c + 1).arg(grid->columnWidth(c)).arg(grid->viewport()->width()));
            }
        }
    }
    for (const auto& [where, part] : valuesShown(window)) {
        const auto it = design.find(where);
        // A place the design screen did not show is held to 1, that is, its value must be whole.
        // Elsewhere a loss of up to two points is accepted as rounding: with 60% on the design
        // screen, 59% passes and 57% is a fault.
        const double designed = it != design.end() ? it->second : 1.0;
        if (part < designed - 0.02)
            fault(QStringLiteral("%1 shows %2% of its longest value; the design screen shows %3%")
                      .arg(where).arg(qRound(part * 100)).arg(qRound(designed * 100)));
    }
    // Siblings alone are compared. A control and the frame it is a child of overlap by nature,
    // while two controls in different frames can meet only if the frames do, which is found one
    // level up.
    for (QWidget* container : containers) {
        QList<QWidget*> kids;
        for (QObject* o : container->children()) {
            auto* k = qobject_cast<QWidget*>(o);
            // Names beginning with qt_ belong to the toolkit's own helper widgets, which are no
            // concern of the window's layout.
            if (k && !k->isWindow() && !k->objectName().startsWith(QLatin1String("qt_")) && seen(k, window))
                kids << k;
        }
        for (int i = 0; i < kids.size(); ++i)
            for (int j = i + 1; j < kids.size(); ++j) {
                QWidget* a = kids[i];
                QWidget* b = kids[j];
                if (!a->geometry().intersects(b->geometry()))
                    continue;
                // A frame may surround siblings that are not its children, and then the overlap is
                // meant. The inner control must lie wholly inside: one that sticks out is still
                // reported. QLabel derives from QFrame, so a picture with a control laid on it
                // passes too.
                auto holds = [](const QWidget* frame, const QWidget* inner) {
                    return qobject_cast<const QFrame*>(frame) != nullptr && frame->geometry().contains(inner->geometry());
                };
                if (holds(a, b) || holds(b, a))
                    continue;
                // Only b is compared with the panel's name, because b is the upper one of the two.
                // A panel that was not raised above its neighbours, or that lets them show
                // through, remains a fault.
                if (!panel.isEmpty() && (b->objectName() == panel) && isOpaque(b))
                    continue;  // the panel brought forward lies over the others
                const QRect both = a->geometry().intersected(b->geometry());
                fault(QStringLiteral("%1 and %2 overlap (%3x%4 pixels)")
                          .arg(pathOf(a, window), pathOf(b, window)).arg(both.width()).arg(both.height()));
            }
    }
    return faults;
}

// ---- The windows ----------------------------------------------------------------------------

struct WindowCase {
    // Also names the test and the saved picture once its blanks are replaced, so two cases must
    // not share a name.
    QString name;
    std::function<QWidget*()> open;      // opens the window (and the state shown)
    QString panel;                        // a control brought forward over the others
    int minWidth = 0;                     // narrowest screen the window is made for (0: any)
};

QWidget* working(const QString& name)
{
    QWidget* w = startup::showWorkingWindow(name, startup::WindowMode::Modeless);
    kxtest::processEvents();
    return w;
}

// The dossier window, the dossier list's tools open over it.
QWidget* dossierWindow()
{
    QWidget* w = working(QStringLiteral("FDEV"));
    // Qt gives the keyboard focus to a control only while its window is active; the cases that put
    // the focus in a grid or a date field of this window depend on it.
    w->activateWindow();
    kxtest::processEvents();
    return w;
}

template <typename Dialog>
QWidget* gridDialog()
{
    auto* fdev = qobject_cast<dossiers::FDEV*>(dossierWindow());
    // The dialog is given no grid through its constructor, just the dossier window, so the focus
    // is put in the dossier grid before the dialog is made.
    fdev->DBG_ListeDOSS->setFocus();
    auto* d = new Dialog(fdev);
    d->setAttribute(Qt::WA_DeleteOnClose);
    d->show();
    return d;
}

QWidget* preview()
{
    auto* fdev = qobject_cast<dossiers::FDEV*>(dossierWindow());
    // Static because the dialog keeps a pointer to the printer and goes on using it after this
    // function has returned.
    static QPrinter printer(QPrinter::HighResolution);
    auto* d = new QPrintPreviewDialog(&printer, fdev);
    d->setObjectName(QStringLiteral("PrintPreview"));
    d->setAttribute(Qt::WA_DeleteOnClose);
    // The dialog asks for its pages through this signal when it is shown, so the connection has to
    // be in place before show() or the preview would have nothing to draw.
    QObject::connect(d, &QPrintPreviewDialog::paintRequested, fdev,
                     [fdev](QPrinter* p) { fdev->DBG_ListeDOSS->printTo(*p); });
    d->show();
    return d;
}

// The article documents window beside the dossier window (standing for the composition), on a
// picture linked to an article in the suite's document-link database.
QWidget* articleDocuments()
{
    QWidget* compo = dossierWindow();
    const QString stock = sys::toLocalPath(app::applidev().Rep_Stock);
    const QString base = QDir(stock).filePath(QStringLiteral("FILOMAR.MDB"));
    // The suite is shared and the case is opened twice in one test, on the design screen and then
    // on the run's. The base is created the first time and reopened afterwards, and the row is
    // looked for before it is added, so the article has one picture and not one more at each
    // opening.
    auto links = QFile::exists(base) ? db::DBEngine::OpenDatabase(base) : data::createDocumentLinkDatabase(base);
    if (links->OpenRecordset(QStringLiteral("select * from TPROJ_DETAIL where VALCHAMP = 'CHA100'"), db::dbOpenSnapshot)->Eof()) {
        const QString folder = QDir(stock).filePath(QStringLiteral("PHOTOS"));
        QDir().mkpath(folder);
        QImage photo(640, 480, QImage::Format_RGB32);
        photo.fill(Qt::darkCyan);
        photo.save(QDir(folder).filePath(QStringLiteral("charniere-inox-renforcee-vue-de-face.png")), "PNG");
        data::addRow(*links, QStringLiteral("TPROJ_DETAIL"),
                     {{QStringLiteral("PROJET"), QStringLiteral("PLOVIR-ARTICLES")}, {QStringLiteral("VALCHAMP"), QStringLiteral("CHA100")},
                      {QStringLiteral("PATHDOC"), folder + QLatin1Char('/')},
                      {QStringLiteral("NOMDOC"), QStringLiteral("charniere-inox-renforcee-vue-de-face.png")}});
    }
    // Closed before the window is opened on the same database, so the new row is written and this
    // connection is out of the way.
    links->Close();
    startup::resetFilomar();
    return startup::Affiche_DocumentsArticle(compo, QStringLiteral("CHA100"), QStringLiteral("Charnière inox renforcée 100 mm"));
}

// Only describes the windows; nothing opens until a case's open function is called. GoogleTest
// needs the number of cases while it lists the tests, before the program is started, and each test
// builds the list again and picks its case by index. The content and the order must therefore be
// the same at every call, and nothing here may touch the program outside the functions stored in
// the cases.
std::vector<WindowCase> everyWindow()
{
    // The working windows the program registers when it starts.
    dossiers::registerFDEV();
    // The registrations come before the loop over registeredWorkingWindows(), which makes a case
    // of each name it finds. A new working window gets its test by being registered here; left
    // out, it is not looked at.
    dossiers::registerFACPROF();
    settings::registerSettingsWindows();
    customers::registerFCLIDEV();
    customers::registerFollowUpWindows();
    startup::registerF_EVOLUTION();
    std::vector<WindowCase> cases;
    // program() is called inside the function and not while the list is built, so listing the
    // tests does not start the program.
    cases.push_back({QStringLiteral("MENUDEV"), [] { return static_cast<QWidget*>(program().menu.data()); }, {}});
    cases.push_back({QStringLiteral("FAcceuil"), [] { return static_cast<QWidget*>(startup::splashWindow()); }, {}});
    // The name is captured by value: the function runs long after the loop variable has gone.
    for (const QString& name : startup::registeredWorkingWindows())
        cases.push_back({name, [name] { return working(name); }, {}});
    // Makes an opening function out of an action on the dossier window: the window is opened, the
    // action brings it to the state to look at, and the events are run so that the state is on
    // screen when it is measured. The action is copied into the function, which outlives this
    // list.
    auto fdevWith = [](std::function<void(dossiers::FDEV&)> action) {
        return [action] {
            auto* fdev = qobject_cast<dossiers::FDEV*>(dossierWindow());
            action(*fdev);
            kxtest::processEvents();
            return static_cast<QWidget*>(fdev);
        };
    };
    cases.push_back({QStringLiteral("FDEV infos"), fdevWith([](dossiers::FDEV& w) { w.Cmd_Infos->click(); }),
                     QStringLiteral("FRM_Infos")});
    // A version whose quote text exists, in a folder with a long path: the Word file's line and
    // the mail link beside it.
    cases.push_back({QStringLiteral("FDEV Word file"), fdevWith([](dossiers::FDEV& w) {
                         // The name is built by nomTexteDevis from the dossier, version and
                         // company on show. The content is of no account, the file merely has to
                         // exist before Affiche_InfosDev is called to bring the display up to
                         // date.
                         const QString name = dossiers::nomTexteDevis(w.FDOS_NUMDOSS->text(), w.FDEV_NSEQ->text(),
                                                                      w.societeChoisie());
                         const QString folder = sys::toLocalPath(app::applidev().Rep_Devis);
                         QFile text(QDir(folder).filePath(name));
                         if (text.open(QIODevice::WriteOnly))
                             text.write("texte");
                         text.close();
                         w.Affiche_InfosDev();
                     }), {}});
    // The free fields at their longest: 30 characters.
    cases.push_back({QStringLiteral("FDEV long free fields"), fdevWith([](dossiers::FDEV& w) {
                         // The settings row is changed before Init_ChampsUser is called, and the
                         // panel is opened last. The change stays in the shared database, so the
                         // dossier windows opened later in the same run have these long fields
                         // too.
                         app::applidev().DB_Devis->Execute(QStringLiteral(
                             "UPDATE TPAR SET TPAR_LIBUSER3 = 'Chantier', TPAR_USER3_TYP = 'C', "
                             "TPAR_USER3_LNG = 30, TPAR_LIBUSER1 = 'Délai', TPAR_USER1_TYP = 'C', TPAR_USER1_LNG = 30"));
                         w.Init_ChampsUser();
                         w.Cmd_Infos->click();
                     }), QStringLiteral("FRM_Infos")});
    cases.push_back({QStringLiteral("FDEV customers"), fdevWith([](dossiers::FDEV& w) { w.Affiche_ListeCli(); }),
                     QStringLiteral("FRM_ListeCli")});
    cases.push_back({QStringLiteral("FDEV PDF options"), fdevWith([](dossiers::FDEV& w) { w.CTL_MailPDF_Click(); }),
                     QStringLiteral("FRM_OptPDF")});
    cases.push_back({QStringLiteral("FDEV vehicles"), fdevWith([](dossiers::FDEV& w) { w.Affiche_ListeImmat(); }),
                     QStringLiteral("Frm_Immat")});
    // The counterpart of fdevWith for the customers window.
    auto customersWith = [](std::function<void(customers::FCLIDEV&)> action) {
        return [action] {
            auto* w = qobject_cast<customers::FCLIDEV*>(working(QStringLiteral("FCLIDEV")));
            action(*w);
            kxtest::processEvents();
            return static_cast<QWidget*>(w);
        };
    };
    cases.push_back({QStringLiteral("FCLIDEV list"), customersWith([](customers::FCLIDEV& w) { w.Cmd_Liste_Click(); }),
                     QStringLiteral("FRM_CLI")});
    cases.push_back({QStringLiteral("FCLIDEV visits"), customersWith([](customers::FCLIDEV& w) { w.Cmd_Suivis_Click(); }),
                     QStringLiteral("FRM_Visites")});
    cases.push_back({QStringLiteral("FCLIDEV countries"), customersWith([](customers::FCLIDEV& w) { w.showCountries(); }),
                     QStringLiteral("Frm_pays")});
    cases.push_back({QStringLiteral("FVISIT customers"), [] {
                         auto* w = qobject_cast<customers::FVISIT*>(working(QStringLiteral("FVISIT")));
                         w->RechCli(1, QString());
                         kxtest::processEvents();
                         return static_cast<QWidget*>(w);
                     }, QStringLiteral("FRM_CLI")});
    cases.push_back({QStringLiteral("FDEV statistics"), fdevWith([](dossiers::FDEV& w) { w.CMD_StatPDR_Click(); }),
                     QStringLiteral("FRM_StatsPDR")});
    cases.push_back({QStringLiteral("FLSTAFF"), [] {
                         auto* w = new dossiers::FLSTAFF;
                         w->setAttribute(Qt::WA_DeleteOnClose);
                         // The window is loaded first and the totals written afterwards, so that
                         // loading cannot replace them. They grow up to 1 234 567,00 and include a
                         // negative one, to try the boxes with long amounts.
                         w->Form_Load();
                         w->CTL_MoyMag->setText(QStringLiteral("1 234,50"));
                         w->CTL_MoyFou->setText(QStringLiteral("12 345,00"));
                         w->CTL_MoyMdO->setText(QStringLiteral("123 456,75"));
                         w->CTL_MoyFac->setText(QStringLiteral("1 234 567,00"));
                         w->CTL_MoyMarge->setText(QStringLiteral("-12 345,25"));
                         w->show();
                         return static_cast<QWidget*>(w);
                     }, {}});
    cases.push_back({QStringLiteral("FDEV duplication"), fdevWith([](dossiers::FDEV& w) { w.Cmd_DOSSDupli->click(); }),
                     QStringLiteral("FRM_DupliDoss")});
    cases.push_back({QStringLiteral("FARTINFOS"), [] { return articleDocuments(); }, {}});
    // The composition's price adjustment panel, over the composition placed as it places itself
    // (without its document: the panel and the window's controls are what is looked at).
    auto composition = [] {
        auto* fdev = qobject_cast<dossiers::FDEV*>(dossierWindow());
        auto* c = new composition::FCOMPO(fdev, composition::Contexte{}, fdev->enteteComposition());
        c->setAttribute(Qt::WA_DeleteOnClose);
        // On the 800-pixel screen, 12000 twips wide, the window takes the full width; on a wider
        // one it leaves 2445 twips free on the right, which is 163 pixels.
        c->Marge_Droite = ui::screenWidthTwips() == 12000 ? 0 : 2445;
        const auto& a = app::applidev();
        // The window is 4200 twips high and its top is that much above the end of the work zone,
        // so its lower edge falls exactly on Haut_Menu + Haut_Zone. On a screen of 1280 pixels its
        // width is 19200 - 2445 = 16755 twips.
        ui::moveTwips(c, 0, a.Haut_Menu + a.Haut_Zone - 4200, ui::screenWidthTwips() - c->Marge_Droite, 4200);
        c->show();
        kxtest::processEvents();
        return c;
    };
    cases.push_back({QStringLiteral("FCOMPO price adjustment"), [composition] {
                         composition::FCOMPO* c = composition();
                         c->Ajustement();
                         kxtest::processEvents();
                         return static_cast<QWidget*>(c);
                     },
                     QStringLiteral("FRM_Ajuster"), 1280});
    // The composition's workbook panel (templates, sheets, presentation types), as the Excel
    // command shows it over the composition.
    cases.push_back({QStringLiteral("FCOMPO workbook panel"), [composition] {
                         composition::FCOMPO* c = composition();
                         // The lists are filled by hand, so the panel can be looked at without a
                         // workbook being opened.
                         c->BXL_FICXLS->addItems({QStringLiteral("CALCUL_CHAUDRONNERIE"), QStringLiteral("<Fournisseur ACME>")});
                         c->BXL_SHEETS->addItems({QStringLiteral("Calcul"), QStringLiteral("Nomenclature")});
                         // Raising the panel makes it the last of its siblings. faultsOf excuses
                         // the named panel only when it lies above the control it overlaps.
                         c->Frm_Excel->raise();
                         c->Frm_Excel->show();
                         kxtest::processEvents();
                         return static_cast<QWidget*>(c);
                     },
                     QStringLiteral("Frm_Excel"), 1280});
    cases.push_back({QStringLiteral("FSELECT"), [] { return gridDialog<services::FSELECT>(); }, {}});
    cases.push_back({QStringLiteral("FCHERCHE"), [] { return gridDialog<services::FCHERCHE>(); }, {}});
    cases.push_back({QStringLiteral("FCLASSE"), [] { return gridDialog<services::FCLASSE>(); }, {}});
    // Takes the function that creates the dialog. The focus is in the dossier's date field before
    // the dialog is made, as neither calendar is told of the field through its constructor.
    auto picker = [](auto make) {
        return [make] {
            auto* fdev = qobject_cast<dossiers::FDEV*>(dossierWindow());
            fdev->FDEV_DATE->setFocus();
            kxtest::processEvents();
            QWidget* d = make(fdev);
            d->setAttribute(Qt::WA_DeleteOnClose);
            d->show();
            return d;
        };
    };
    cases.push_back({QStringLiteral("F_CALENDAR"), picker([](QWidget* p) { return new services::F_CALENDAR(p); }), {}});
    cases.push_back({QStringLiteral("F_CALENDAR2"), picker([](QWidget* p) { return new services::F_CALENDAR2(p); }), {}});
    cases.push_back({QStringLiteral("Fmessage"), [] {
                         services::Affiche_Message(QStringLiteral("Lecture des dossiers de la société DUR"),
                                                   QStringLiteral("Dossier 1024"));
                         return static_cast<QWidget*>(services::waitWindow());
                     }, {}});
    cases.push_back({QStringLiteral("F_MSGTIMER"), [] {
                         auto* w = new services::F_MSGTIMER;
                         w->CTL_MESSAGE()->setText(QStringLiteral("Le dossier est enregistré."));
                         w->Form_Load();
                         w->show();
                         return static_cast<QWidget*>(w);
                     }, {}});
    cases.push_back({QStringLiteral("PrintPreview"), [] { return preview(); }, {}});
    cases.push_back({QStringLiteral("FLSTMAIL"), [] {
                         auto& g = app::applidev();
                         // The case is opened more than once on the same work table; without this
                         // the three mails would be added again each time and the "3 mail(s)"
                         // shown below would be wrong.
                         g.DB_Loc->Execute(QStringLiteral("delete * from TMP_MAIL;"));
                         const char* subjects[] = {"Votre devis n° 00042_03 : questions sur la pose du portail",
                                                   "Accord pour le devis", "Relance"};
                         for (int i = 0; i < 3; ++i)
                             g.DB_Loc->Execute(QStringLiteral("INSERT INTO TMP_MAIL (TMAIL_NUM, TMAIL_DATE, TMAIL_ADRESSE, TMAIL_SUJET, "
                                                              "TMAIL_CORPS, TMAIL_NAME, TMAIL_FILTER) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                                               0,
                                               {double(10 + i), QDateTime(QDate(2026, 11, 2 + i), QTime(9, 30)),
                                                QStringLiteral("jean.dupont@garage-dupont.fr"), QString::fromUtf8(subjects[i]),
                                                QStringLiteral("Bonjour,\nPouvez-vous me confirmer la date de pose ?\nCordialement"),
                                                QStringLiteral("Jean Dupont"), QStringLiteral("1797542938")});
                         auto* w = new startup::FLSTMAIL(program().menu);
                         w->setAttribute(Qt::WA_DeleteOnClose);
                         w->CTX_ADRESSE->setText(QStringLiteral("jean.dupont@garage-dupont.fr"));
                         // The order counts: the rows are loaded first, then a cell is made
                         // active, and only then is there a current mail whose body can be shown.
                         w->DBD_MAIL->setDatabase(g.DB_Loc);
                         w->DBD_MAIL->Refresh();
                         w->DBG_Mail->SetActiveCell(1, 1);
                         w->Affiche_Corps();
                         w->CTX_NBMAIL->setText(QStringLiteral("3 mail(s) trouvé(s)"));
                         w->setWindowTitle(QStringLiteral("Consultation des mails <jean.dupont@garage-dupont.fr> - 3 élément(s) trouvé(s)"));
                         w->show();
                         return static_cast<QWidget*>(w);
                     }, {}});
    // Opens the parts-list window on one article and puts it in a working state before the action:
    // the grid has the focus, a cell of the second row is active and another article has been
    // exploded into the list. The cases thus show filled rows, and the panels open over them.
    auto nomenclature = [](std::function<void(articles::FCREANOM&)> action) {
        return [action] {
            auto* w = new articles::FCREANOM(QStringLiteral("ESCALIER-EXT"), QStringLiteral("Escalier extérieur 12 marches"),
                                             QStringLiteral("U"), program().menu);
            w->setAttribute(Qt::WA_DeleteOnClose);
            w->Form_Load();
            w->show();
            kxtest::processEvents();
            w->DBG_NOMENC->setFocus();
            w->DBG_NOMENC->SetActiveCell(2, 1);
            w->Explose(QStringLiteral("PORTAIL-300"), 1);
            action(*w);
            kxtest::processEvents();
            return static_cast<QWidget*>(w);
        };
    };
    cases.push_back({QStringLiteral("FCREANOM"), nomenclature([](articles::FCREANOM&) {}), {}});
    cases.push_back({QStringLiteral("FCREANOM articles"),
                     nomenclature([](articles::FCREANOM& w) { w.Affiche_ListeArti(QStringLiteral("P")); }),
                     QStringLiteral("FRM_ListArti")});
    cases.push_back({QStringLiteral("FCREANOM sections"),
                     nomenclature([](articles::FCREANOM& w) { w.Affiche_ListeSec(QString()); }),
                     QStringLiteral("FRM_ListSec")});
    cases.push_back({QStringLiteral("FCHXLOTS"), [] {
                         // The request is shared by the program, so what an earlier opening left
                         // in it is cleared before it is filled.
                         articles::resetSortie();
                         auto& s = articles::sortie();
                         s.Sortie_Codart = QStringLiteral("GOND-16");
                         s.Sortie_Qte = 12;
                         s.Sortie_Site = QStringLiteral("ATELIER");
                         const double batches[] = {5, 4, 8};
                         // The request's tables are filled from index 1 while the C++ array starts
                         // at 0, hence i - 1. The batches hold 5, 4 and 8 for a request of 12: the
                         // first two give 9, so the third is needed to complete it.
                         for (int i = 1; i <= 3; ++i) {
                             s.Tab_Lot[i] = 2400 + i;
                             s.Tab_Site[i] = QStringLiteral("ATELIER");
                             s.Tab_Allee[i] = QStringLiteral("A%1").arg(i);
                             s.Tab_Poste[i] = QStringLiteral("0%1").arg(i);
                             s.Tab_QteLot[i] = batches[i - 1];
                             s.Tab_Imp1[i] = QStringLiteral("AFF-10%1").arg(i);
                             s.Tab_Imp2[i] = QStringLiteral("CH-%1").arg(i);
                             s.Tab_DateLot[i] = QDate(2026, 11, 10 + i);
                         }
                         auto* w = new articles::FCHXLOTS(program().menu);
                         w->Tag = QStringLiteral("BRELANCO");
                         w->setAttribute(Qt::WA_DeleteOnClose);
                         w->Form_Load();
                         w->show();
                         return static_cast<QWidget*>(w);
                     }, {}});
    cases.push_back({QStringLiteral("FSELMACRO"), [] {
                         // The query and the database go through program-wide variables, since the
                         // window's constructor takes nothing but its parent; they must be set
                         // before it is loaded.
                         startup::Gl_SqlMacro() = startup::macroQuery(QStringLiteral("MENUDEV"));
                         startup::Gl_BaseMacro() = app::applidev().DB_Devis->Name();
                         auto* w = new startup::FSELMACRO(program().menu);
                         w->setAttribute(Qt::WA_DeleteOnClose);
                         w->Form_Load();
                         w->show();
                         return static_cast<QWidget*>(w);
                     }, {}});
    // The report viewer showing the issued quotes of the work table through the demo's model.
    cases.push_back({QStringLiteral("F_RPT"), [] {
                         auto& g = app::applidev();
                         g.DB_Loc->Execute(QStringLiteral("delete * from TMP_RENTA;"));
                         // Sixty rows, enough for a list of some length. Every third row belongs
                         // to CAR and the others to DUR, which makes 20 and 40. The dossiers run
                         // from 40 to 99 and the amounts from 100 to 6000; the day goes back to 1
                         // after 28, so the date stays valid in November.
                         for (int i = 0; i < 60; ++i)
                             g.DB_Loc->Execute(QStringLiteral("INSERT INTO TMP_RENTA (SOC, NUMDOSS, NUMDEV, DATDEV, MONTANT, CLIENT, "
                                                              "TYPE, CAL, RESUME) VALUES (?, ?, 0, ?, ?, 'DUPONT', 'POR', 'JD', "
                                                              "'Portail coulissant motorisé')"),
                                               0, {i % 3 ? QStringLiteral("DUR") : QStringLiteral("CAR"), 40 + i,
                                                   QDate(2026, 11, 1 + i % 28), 100.0 * (i + 1)});
                         // The demo's models: in the sources, or beside the program in the build folder.
                         const QString sources = qEnvironmentVariable("KORVANEX_SOURCE_DIR");
                         sys::setProgramFolder(sources.isEmpty() ? QCoreApplication::applicationDirPath() + QStringLiteral("/../..")
                                                                 : sources + QStringLiteral("/tools/demo/reports"));
                         auto& e = services::Gl_Etat();
                         e.Fichier = QStringLiteral("IMPRENTA.RPT");
                         e.Base[1] = g.DB_Loc->Name();
                         e.Mode = 0;
                         auto* w = new services::F_RPT(program().menu);
                         {
                             // This scope holds the one confirmation that activating the viewer
                             // asks for, answered with yes. The script ends with the block, so a
                             // box that comes up later is not answered by it.
                             kxtest::ScriptedDialogs yes;
                             yes.expectMsgBox(QStringLiteral("Confirmation"), ui::vbYes);
                             w->Form_Activate();
                         }
                         // The program folder was moved only to find the report model. It is put
                         // back before the window is shown, so the cases that follow do not look
                         // for their files there.
                         sys::setProgramFolder(QString());
                         w->show();
                         return static_cast<QWidget*>(w);
                     }, {}});
    auto modelPicker = [](auto* w, QStringList files, const QString& prefix) {
        // A generic lambda is compiled once for each type of w, and each of these has its own
        // static folder: the text models and the report models do not mix. The folder lives until
        // the process ends, so the window can go on listing it after this function returns.
        static QTemporaryDir folder;
        for (const QString& f : files) {
            QFile file(QDir(folder.path()).filePath(f));
            // Opening for writing creates the file, left empty: the picker has to list the names,
            // not read the models.
            file.open(QIODevice::WriteOnly);
        }
        w->CTX_PATH->setText(folder.path() + QLatin1Char('/'));
        w->CTX_PREF->setText(prefix);
        w->setAttribute(Qt::WA_DeleteOnClose);
        w->show();
        return static_cast<QWidget*>(w);
    };
    cases.push_back({QStringLiteral("FCHXMODL"), [modelPicker] {
                         return modelPicker(new services::FCHXMODL(program().menu),
                                            {QStringLiteral("FACPROF.dot"), QStringLiteral("FACPROF2.dot"),
                                             QStringLiteral("FACPROF export Allemagne.dotx")},
                                            QStringLiteral("FACPROF"));
                     }, {}});
    cases.push_back({QStringLiteral("FCHXRPT"), [modelPicker] {
                         return modelPicker(new services::FCHXRPT(program().menu),
                                            {QStringLiteral("IMPRENTA.rpt"), QStringLiteral("IMPRENTA2.rpt"),
                                             QStringLiteral("IMPRENTA par commercial et par mois.rpt")},
                                            QStringLiteral("IMPRENTA"));
                     }, {}});
    cases.push_back({QStringLiteral("F_MDP"), [] {
                         auto* w = new settings::F_MDP;
                         w->setAttribute(Qt::WA_DeleteOnClose);
                         // Loaded before the texts are set, so that loading cannot clear them;
                         // they stand for a third attempt with an unknown profile.
                         w->Form_Load();
                         w->Label3->setText(QStringLiteral("3ème essai"));
                         w->CTL_MSG->setText(QStringLiteral("Profil <ATELIERS> inconnu !!"));
                         w->show();
                         return static_cast<QWidget*>(w);
                     }, {}});
    auto administration = [](bool advanced) {
        return [advanced] {
            // A profile to show, written once.
            db::Database& base = *app::applidev().DB_Devis;
            // The database is shared and the case is opened several times, so the profile and its
            // menu rights are added only when the profile is missing. The password is stored as
            // the result of Empreinte_MDP, not as typed.
            auto rs = base.OpenRecordset(QStringLiteral("SELECT * FROM TZPR WHERE TZPR_PROFIL = 'ATELIER'"), db::dbOpenSnapshot);
            if (rs->Eof()) {
                base.Execute(QStringLiteral("INSERT INTO TZPR (TZPR_PROFIL, TZPR_MDP, TZPR_NOTE) VALUES ('ATELIER', ?, 'chef')"),
                             0, {services::Empreinte_MDP(QStringLiteral("ROSE"))});
                base.Execute(QStringLiteral("INSERT INTO TZMN (TZMN_PROFIL, TZMN_NOM, TZMN_ACCES) VALUES "
                                            "('ATELIER', 'M_DEVIS', 2), ('ATELIER', 'M_DEVI_DEVIS', 2), ('ATELIER', 'M_INFOS', 2)"));
            }
            // The advanced panel is looked at with the dossier window open, which therefore comes
            // first; the panel itself is brought up last, once the administration window is on
            // screen.
            if (advanced)
                dossierWindow();
            auto* w = new settings::F_INIMDP;
            w->setAttribute(Qt::WA_DeleteOnClose);
            w->Form_Load();
            w->show();
            if (advanced)
                w->Cmd_avance_Click();
            return static_cast<QWidget*>(w);
        };
    };
    cases.push_back({QStringLiteral("F_INIMDP"), administration(false), {}});
    cases.push_back({QStringLiteral("F_INIMDP avance"), administration(true), QStringLiteral("Pnl_avance")});
    return cases;
}

// Brings the program back to its main window and splash window, which all the tests share. A
// window may be in both lists or disappear while another one closes; the QPointer is null by then
// and the entry is skipped. Windows that are hidden but still loaded are closed too, or the next
// opening would find them in their old state and size.
void closeAll()
{
    // Closing a window may delete others (its dialogs): each is looked at only while it lives.
    QList<QPointer<QWidget>> open;
    for (QWidget* w : QApplication::topLevelWidgets())
        open << w;
    for (QWidget* w : ui::loadedWindows())
        open << w;
    for (const QPointer<QWidget>& w : open)
        if (w && w != program().menu && w != startup::splashWindow() && (w->isVisible() || ui::isLoaded(w)))
            closeWindow(w);
}

// The window's values on the design screen, where nothing is scaled.
std::map<QString, double> designOf(const WindowCase& c)
{
    // These two stay open for the whole run and closeAll spares them, so they cannot be opened
    // afresh at the design size. With no design values, faultsOf requires each of their values to
    // be whole.
    if (c.name == QLatin1String("MENUDEV") || c.name == QLatin1String("FAcceuil"))
        return {};
    std::map<QString, double> design;
    {
        // The size is in twips, 800 by 600 pixels, and holds as long as the guard lives. The
        // window must be opened, measured and closed inside this block; one opened earlier would
        // keep the size of the other screen.
        kxtest::ScreenSizeGuard designScreen(12000, 9000);
        QWidget* w = c.open();
        if (w == nullptr)
            return {};
        kxtest::processEvents();
        design = valuesShown(w->window());
        closeWindow(w->window());
    }
    // The dossier window stays the one of the design screen while loaded: it goes with the rest.
    closeAll();
    return design;
}

// The parameter is an index into everyWindow(), not the case itself, because the cases hold
// functions that GoogleTest could not print in a readable way.
class WindowFit : public ::testing::TestWithParam<std::size_t> {};

TEST_P(WindowFit, FitsTheScreenAndShowsItsCaptionsWhole)
{
    program();
    const auto cases = everyWindow();
    ASSERT_LT(GetParam(), cases.size());
    const WindowCase& c = cases[GetParam()];
    if (screenRect().width() < c.minWidth)
        GTEST_SKIP() << c.name.toStdString() << " is made for screens from " << c.minWidth << " pixels wide";
    // Declared before both openings, so that it covers the design screen's as well as the one
    // being checked.
    kxtest::ScriptedDialogs boxes;
    // Must come before the opening below: it ends by closing everything, and the window is then
    // built anew at the size of this run. The other way round it would close the window under
    // test.
    const auto design = designOf(c);
    QWidget* w = c.open();
    ASSERT_NE(w, nullptr) << c.name.toStdString();
    const QStringList faults = faultsOf(w->window(), design, c.panel);
    EXPECT_TRUE(faults.isEmpty()) << c.name.toStdString() << " at " << screenRect().width() << "x"
                                  << screenRect().height() << ":\n  " << faults.join(QStringLiteral("\n  ")).toStdString();
    closeAll();
}

INSTANTIATE_TEST_SUITE_P(EveryWindow, WindowFit, ::testing::Range<std::size_t>(0, everyWindow().size()),
                         [](const ::testing::TestParamInfo<std::size_t>& info) {
                             // GoogleTest accepts only letters, digits and underscores in a
                             // parameter's name, and each name once; "FDEV Word file" becomes
                             // FDEV_Word_file.
                             QString name = everyWindow()[info.param].name;
                             name.replace(QLatin1Char(' '), QLatin1Char('_'));
                             return name.toStdString();
                         });

TEST(WindowPictures, EveryWindow)
{
    const QString folder = qEnvironmentVariable("KORVANEX_WINDOW_PICTURES");
    if (folder.isEmpty())
        GTEST_SKIP() << "KORVANEX_WINDOW_PICTURES names no folder";
    program();
    QDir().mkpath(folder);
    const QString size = QStringLiteral("%1x%2").arg(screenRect().width()).arg(screenRect().height());
    kxtest::ScriptedDialogs boxes;
    for (const WindowCase& c : everyWindow()) {
        // The same limit as in WindowFit, but the loop goes on to the next window since a skip
        // would end the whole test.
        if (screenRect().width() < c.minWidth)
            continue;
        QWidget* w = c.open();
        if (w == nullptr)
            continue;
        w->window()->raise();
        w->window()->activateWindow();
        // Let the window manager place and paint the window.
        for (int i = 0; i < 10; ++i) {
            kxtest::processEvents();
            QThread::msleep(50);
        }
        QString name = c.name;
        name.replace(QLatin1Char(' '), QLatin1Char('-'));
        // Window 0 is the root window, so the picture shows the whole screen, with frames and
        // whatever lies around the window.
        const QPixmap picture = QGuiApplication::primaryScreen()->grabWindow(0);
        // EXPECT and not ASSERT: a picture that cannot be written does not keep the other windows
        // from being taken.
        EXPECT_TRUE(picture.save(QDir(folder).filePath(QStringLiteral("%1-%2.png").arg(name, size)), "PNG")) << name.toStdString();
        closeAll();
    }
}

// ---- Windows over each other, under a window manager -------------------------------------------
// Run by the framed entries of the test (on a display of their own with a window manager, the
// office showing its windows): where the windows lie with the frames the window manager draws.

bool framed() { return qEnvironmentVariableIsSet("KORVANEX_FIT_FRAMED"); }

// Waits until Done holds (the window manager and the office answer in their own time).
bool waitUntil(const std::function<bool()>& done, int ms = 20000)
{
    // The condition is tried before the clock is read, so one that already holds costs no waiting.
    // The events must run between two tries, otherwise Qt would never learn of the new positions
    // it is asked about. False means the time ran out, with the condition not tried again.
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > ms)
            return false;
        kxtest::processEvents();
        QThread::msleep(20);
    }
    return true;
}

// The window once the window manager has framed it.
QRect framedRect(QWidget* w)
{
    // The frame is there once the outer rectangle is taller than the inner one. The result of the
    // wait is not passed on: if no frame comes, the bare window is returned after the delay, and
    // the caller's own checks must tell.
    waitUntil([w] { return w->frameGeometry().height() > w->geometry().height(); });
    return w->frameGeometry();
}

// The office's text window as the display shows it, frame included: the managed window of the
// office's process, its client area and the frame extents the window manager publishes.
QRect officeWindowRect(qint64 pid)
{
    // The window belongs to another process, so Qt knows nothing of it and the display is asked
    // directly through a connection of its own. The rectangle stays invalid when there is no
    // display or no suitable window, and the callers test isValid().
    QRect found;
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (c == nullptr || xcb_connection_has_error(c))
        return found;
    // The replies of the xcb library are allocated with malloc and belong to the caller, hence
    // std::free, which accepts a null reply. An atom that could not be obtained becomes
    // XCB_ATOM_NONE.
    auto atom = [c](const char* name) {
        xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(qstrlen(name)), name), nullptr);
        const xcb_atom_t a = r ? r->atom : XCB_ATOM_NONE;
        std::free(r);
        return a;
    };
    // Reads a property made of 32-bit values. The limit of 4096 counts units of four bytes, while
    // the length of the reply is in bytes, hence the division by 4. The list is cleared first, so
    // a property that is absent leaves it empty and not with the previous window's values.
    auto property = [c](xcb_window_t w, xcb_atom_t name, xcb_atom_t type, QVector<uint32_t>* values) {
        xcb_get_property_reply_t* r = xcb_get_property_reply(c, xcb_get_property(c, 0, w, name, type, 0, 4096), nullptr);
        values->clear();
        if (r != nullptr) {
            const auto* v = static_cast<const uint32_t*>(xcb_get_property_value(r));
            for (int i = 0; i < xcb_get_property_value_length(r) / 4; ++i)
                values->push_back(v[i]);
        }
        std::free(r);
    };
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    QVector<uint32_t> clients, owner, extents, state;
    // The window manager publishes on the root window the list of the windows it manages. Going
    // through it avoids the office's many internal windows, and the process number then singles
    // out the right program.
    property(root, atom("_NET_CLIENT_LIST"), XCB_ATOM_WINDOW, &clients);
    const xcb_atom_t pidAtom = atom("_NET_WM_PID"), extentsAtom = atom("_NET_FRAME_EXTENTS");
    for (uint32_t w : clients) {
        property(w, pidAtom, XCB_ATOM_CARDINAL, &owner);
        if (owner.isEmpty() || owner[0] != uint32_t(pid))
            continue;
        xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(c, xcb_get_geometry(c, w), nullptr);
        // A framed window is a child of its frame, so the position in its geometry is relative to
        // that frame. Translating its corner 0,0 to the root gives the place on the screen.
        xcb_translate_coordinates_reply_t* at =
            xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, w, root, 0, 0), nullptr);
        property(w, extentsAtom, XCB_ATOM_CARDINAL, &extents);
        // The extents come in the order left, right, top, bottom. An 800x400 client area at 4,24
        // with extents 4, 4, 24, 4 gives the rectangle 0,0 808x428. Windows up to 200 pixels wide
        // are passed over, so a small one of the same process is not taken for the text window.
        if (g != nullptr && at != nullptr && extents.size() == 4 && g->width > 200)
            found = QRect(at->dst_x - int(extents[0]), at->dst_y - int(extents[2]), g->width + int(extents[0] + extents[1]),
                          g->height + int(extents[2] + extents[3]));
        std::free(g);
        std::free(at);
        if (found.isValid())
            break;
    }
    xcb_disconnect(c);
    return found;
}

// Does nothing without a folder in the environment, so the tests can call it at every stage
// without a condition.
void savePicture(const QString& name)
{
    const QString folder = qEnvironmentVariable("KORVANEX_WINDOW_PICTURES");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    const QString size = QStringLiteral("%1x%2").arg(screenRect().width()).arg(screenRect().height());
    QGuiApplication::primaryScreen()->grabWindow(0).save(QDir(folder).filePath(QStringLiteral("%1-%2.png").arg(name, size)), "PNG");
}

// Every working window that takes the width of the main window lies under it and under its task
// buttons, title bar included.
TEST(WindowsOverEachOther, WorkingWindowsLieUnderTheMainWindowsFrame)
{
    if (!framed())
        GTEST_SKIP() << "run by the framed entries, under a window manager";
    program();
    kxtest::ScriptedDialogs boxes;
    // Measured once and used for every window in the loop, as the main window stays in place
    // throughout.
    const QRect menu = framedRect(program().menu);
    ASSERT_GT(menu.height(), program().menu->height()) << "the window manager framed the main window";
    // The work area starts under the frame.
    EXPECT_GE(ui::twipsToPixels(app::applidev().Haut_Menu), menu.bottom() + 1);
    // QRect's bottom() is the last row inside, so the first free one is bottom() + 1. With the
    // check above, the work area may start there or up to two pixels lower, which leaves room for
    // rounding from twips: with a bottom at 89 it must start between 90 and 92.
    EXPECT_LE(ui::twipsToPixels(app::applidev().Haut_Menu), menu.bottom() + 3);
    for (const QString& name : startup::registeredWorkingWindows()) {
        QWidget* w = working(name);
        ASSERT_NE(w, nullptr) << name.toStdString();
        const QRect r = framedRect(w->window());
        EXPECT_GT(r.top(), menu.bottom()) << name.toStdString() << " covers the main window's task buttons: its frame at "
                                          << r.top() << ", the main window's bottom at " << menu.bottom();
        EXPECT_LE(r.bottom(), screenRect().bottom()) << name.toStdString();
        // The windows are looked at one at a time, so each is placed as if it were the only one
        // open.
        closeAll();
    }
}

// The text window fills the band between the main window and the composition, frames included,
// as wide as the composition; after the office is killed and the saved text reopened it goes back
// there, and the composition writes its lines again.
TEST(WindowsOverEachOther, TheTextWindowFillsTheBandAboveTheComposition)
{
    if (!framed())
        GTEST_SKIP() << "run by the framed entries, under a window manager";
    if (screenRect().width() < 1280)
        GTEST_SKIP() << "the composition is made for screens from 1280 pixels wide";
    program();
    kxtest::ScriptedDialogs boxes;
    // The demo's models and texts, made through the office.
    {
        db::Database& quote = *app::applidev().DB_Devis;
        // The quote types are read from the database first, as a model is written for them; the
        // texts come after the models. Both must be there before the composition is opened on a
        // dossier.
        QList<QPair<QString, QString>> types;
        for (auto rs = quote.OpenRecordset(QStringLiteral("SELECT TTYP_CODE, TTYP_LIB FROM TTYP"), db::dbOpenSnapshot); !rs->Eof();
             rs->MoveNext())
            types.append({rs->value(0).toString(), rs->value(1).toString()});
        settings::writeQuoteModels(program().layout.dataFolder, types);
        dossiers::writeQuoteTexts(program().layout.dataFolder, quote);
    }
    // Registered here because everyWindow() leaves the composition out and opens it directly,
    // without its document.
    composition::registerFCOMPO();
    const QRect menu = framedRect(program().menu);

    auto* fdev = qobject_cast<dossiers::FDEV*>(working(QStringLiteral("FDEV")));
    ASSERT_NE(fdev, nullptr);
    // The events run after the search let the rest of the dossier window follow the new current
    // row before its quote is edited.
    ASSERT_TRUE(fdev->DBD_DOS->FindFirst(QStringLiteral("TDOS_SOC = 'DUR' AND TDOS_NUMDOSS = 12")));
    kxtest::processEvents();
    // The box is announced before the click, since the question comes while the command is still
    // running.
    boxes.expectMsgBox(QStringLiteral("Voulez-vous conserver le texte existant ?"), ui::vbYes);
    fdev->Cmd_DevEditer_Click();
    auto* c = qobject_cast<composition::FCOMPO*>(ui::findWindow(QStringLiteral("FCOMPO")));
    ASSERT_NE(c, nullptr);
    ASSERT_TRUE(c->documentPresent());

    // Used at each stage of the test. Both rectangles and the process number are read again every
    // time, because the office may have been restarted in between. An ASSERT in here ends the
    // lambda, not the test; the trace tells which stage a failure belongs to.
    auto inTheBand = [&](const char* when) {
        const QRect compo = framedRect(c);
        const qint64 pid = c->Obj_Word.processId();
        QRect text;
        // The office's window is placed once it is framed: wait until it lies where it was asked.
        waitUntil([&] {
            text = officeWindowRect(pid);
            return text.isValid() && std::abs(text.bottom() - (compo.top() - 1)) <= 2 && std::abs(text.width() - compo.width()) <= 2;
        });
        SCOPED_TRACE(when);
        ASSERT_TRUE(text.isValid()) << "no window of the office on the display";
        EXPECT_GT(compo.top(), menu.bottom());
        EXPECT_NEAR(text.left(), 0, 2);
        EXPECT_GT(text.top(), menu.bottom()) << "the text window covers the main window";
        EXPECT_LE(text.top(), menu.bottom() + 3);
        EXPECT_NEAR(text.width(), compo.width(), 2) << "as wide as the composition";
        // With the check below, the text window must end one to three rows above the composition's
        // first: if the composition starts at 600, the last row of the text lies between 597 and
        // 599. An overlap fails, and so does a visible gap.
        EXPECT_LT(text.bottom(), compo.top()) << "the text window runs under the composition";
        EXPECT_GE(text.bottom(), compo.top() - 3);
        EXPECT_LE(compo.bottom(), screenRect().bottom());
    };
    inTheBand("opened");
    savePicture(QStringLiteral("composition-with-text"));

    // A line written: the text window stays in its band.
    auto line = [c](const char* code) {
        c->Cmd_Annule_Click();
        c->CTX_CODART->setText(QString::fromLatin1(code));
        c->CTX_TPRO_LIB->setText(QStringLiteral("Butée de sol"));
        c->CTX_QTE->setText(QStringLiteral("4"));
        c->CTX_UNITE->setText(QStringLiteral("U"));
        c->CTX_TPRO_PU->setText(QStringLiteral("12,50"));
        c->CTX_TYPE->setText(QStringLiteral("N"));
        c->Cmd_Bas->click();
        kxtest::processEvents();
    };
    line("BUTEE-SOL");
    inTheBand("after a line");
    savePicture(QStringLiteral("composition-after-a-line"));
    if (const QString folder = qEnvironmentVariable("KORVANEX_WINDOW_PICTURES"); !folder.isEmpty())
        c->Doc_Compo.ExportAsFixedFormat(QDir(folder).filePath(QStringLiteral("devis-%1x%2.pdf").arg(screenRect().width()).arg(screenRect().height())));

    // The office killed, the saved text reopened.
    const qint64 killed = c->Obj_Word.processId();
    ::kill(pid_t(killed), SIGKILL);
    // The end of the process is noticed with some delay; the watch below must not run while the
    // document still seems present, or it would find nothing to do.
    ASSERT_TRUE(waitUntil([c] { return !c->documentPresent(); }));
    boxes.expectMsgBox(QStringLiteral("Voulez-vous rouvrir le dernier texte enregistré ?"), ui::vbYes).containing();
    // Called directly, with its question announced beforehand and answered with yes. It returns
    // with a document open again, in a new process, as the two checks after it require.
    c->Surveille_Document();
    ASSERT_TRUE(c->documentPresent());
    ASSERT_NE(c->Obj_Word.processId(), killed);
    inTheBand("reopened after a kill");
    line("BUTEE-2");
    // An empty code field is the sign that the line went through: the entry is cleared once it has
    // been written.
    EXPECT_EQ(c->CTX_CODART->text(), QString()) << "the line was written";
    savePicture(QStringLiteral("composition-after-a-kill"));
    // Marked as saved so that closing has no changes to ask about; a box that comes up all the
    // same is answered with no.
    c->Doc_Compo.setSaved(true);
    boxes.answerUnexpectedWith(ui::vbNo);
    closeWindow(c);
    closeAll();
}

// The program goes before the test program's own statics.
class ProgramEnd final : public ::testing::Environment {
public:
    // Runs after the last test, while Qt and the test support still exist. The order matters: the
    // windows are closed first, then the splash and the main window are deleted, then the events
    // are run, and the suite goes last because the windows work on its files. It reads
    // programState() so that a run which never started the program does not start it here.
    void TearDown() override
    {
        Program& p = programState();
        if (p.menu) {
            closeAll();
            delete startup::splashWindow();
            delete p.menu.data();
            kxtest::processEvents();
        }
        p.suite.reset();
    }
};

// Registered while the statics are initialised, before main runs the tests. GoogleTest takes
// ownership of the object and deletes it, so it must not be deleted here; the variable serves only
// to have the call made.
[[maybe_unused]] const auto* const programEnd = ::testing::AddGlobalTestEnvironment(new ProgramEnd);

}  // namespace
