/*
 * Plays stored keystroke macros into a window and prints the active window wherever the macro's
 * text asks for it. A click on the macro button reaches Lance_Macro, which queries the quote
 * database, then plays a single macro at once or lets FSELMACRO choose among several. The query
 * and database name reach the picker through two globals, so they must be set before its
 * Form_Load. Execute_Macro cuts the text at the print tokens and alternates keys and prints.
 * Affiche_Barre_Macro uses the same query to show or hide the bar.
 */
#include "startup/macros.h"

#include "startup/M_WINDOWS.h"
#include "startup/trap.h"

#include "app/APPLIDEV.h"
#include "data/names.h"
#include "platform/ui/app.h"
#include "platform/ui/bound/makers.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/keys.h"
#include "platform/ui/screen.h"
#include "platform/ui/windows.h"
#include "services/TRAD.h"
#include "services/values.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace startup {

// Returned by reference so that callers can assign it. Lance_Macro overwrites it at each launch,
// and the picker's data source reads it.
QString& Gl_SqlMacro()
{
    static QString sql;
    return sql;
}

QString& Gl_BaseMacro()
{
    static QString base;
    return base;
}

// ---- The printer of the print token ----------------------------------------------------------

namespace {

// The workstation's default printer, kept for the program's life so that its orientation stays
// what the last caller left.
class DefaultFormPrinter final : public FormPrinter {
public:
    int Orientation() const override
    {
        return printer().pageLayout().orientation() == QPageLayout::Landscape ? 2 : 1;
    }
    // 2 is landscape; any other value gives portrait, which Orientation reports back as 1.
    void setOrientation(int orientation) override
    {
        printer().setPageOrientation(orientation == 2 ? QPageLayout::Landscape : QPageLayout::Portrait);
    }
    void PrintForm(QWidget* window) override
    {
        if (window == nullptr)
            throw ui::Error(QStringLiteral("Aucune fenêtre active à imprimer."));
        QPrinter& p = printer();
        if (QPrinterInfo::defaultPrinter().isNull())
            throw ui::Error(QStringLiteral("Aucune imprimante par défaut n'est installée."));
        // The default printer is looked up again at each print, so a change made while the program
        // runs is followed although the QPrinter object stays the same.
        p.setPrinterName(QPrinterInfo::defaultPrinter().printerName());
        const QPixmap picture = window->grab();
        QPainter painter;
        if (!painter.begin(&p))
            throw ui::Error(QStringLiteral("L'impression de la fenêtre n'a pas pu commencer."));
        const QRect page = painter.viewport();
        // The picture is enlarged or reduced until it touches one side of the page, without
        // distortion: 800 x 600 on a page of 4000 x 2800 becomes 3733 x 2800, placed in the top
        // left corner.
        const QSize size = picture.size().scaled(page.size(), Qt::KeepAspectRatio);
        painter.drawPixmap(QRect(QPoint(0, 0), size), picture);
        painter.end();
    }

private:
    static QPrinter& printer()
    {
        static QPrinter p(QPrinter::HighResolution);
        return p;
    }
};

// Holds nothing until formPrinter is first called or a printer is installed.
std::unique_ptr<FormPrinter>& installedPrinter()
{
    static std::unique_ptr<FormPrinter> printer;
    return printer;
}

}  // namespace

FormPrinter& formPrinter()
{
    if (!installedPrinter())
        installedPrinter() = std::make_unique<DefaultFormPrinter>();
    return *installedPrinter();
}

// The caller receives the previous printer, or null if there was none, and owns it. Installing
// null brings the default one back at the next call of formPrinter. References obtained earlier
// from formPrinter stay valid only while the returned printer is kept.
std::unique_ptr<FormPrinter> installFormPrinter(std::unique_ptr<FormPrinter> printer)
{
    std::unique_ptr<FormPrinter> previous = std::move(installedPrinter());
    installedPrinter() = std::move(printer);
    return previous;
}

// ---- The player ------------------------------------------------------------------------------

namespace {

// The keys of one piece, the Print Screen key left out.
std::vector<ui::KeyStroke> piece(const QString& keys)
{
    std::vector<ui::KeyStroke> strokes = ui::parseKeys(keys);
    strokes.erase(std::remove_if(strokes.begin(), strokes.end(),
                                 [](const ui::KeyStroke& s) { return s.key == Qt::Key_Print; }),
                  strokes.end());
    return strokes;
}

void send(const QString& keys, const std::vector<ui::KeyStroke>& strokes)
{
    // The observer of the keystroke layer sees each piece as it is sent.
    ui::KeysObserver observer = ui::setKeysObserver({});
    // The current observer can be obtained here only by replacing it, so it is taken out and put
    // back at once, before it is called.
    ui::setKeysObserver(observer);
    if (observer)
        observer(keys);
    ui::postKeysWhenFree(strokes);
}

// The keys sent reach their window before the print shows it.
void waitForKeys()
{
    QElapsedTimer clock;
    clock.start();
    // Keys are delivered by the event loop, so the wait has to run it. After five seconds the wait
    // ends even if keys are still pending, and the print goes ahead.
    while (ui::keysPending() && clock.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

void printActiveWindow()
{
    FormPrinter& printer = formPrinter();
    const int kept = printer.Orientation();
    try {
        // Windows are printed in landscape, and the orientation found on entry is restored on both
        // the normal and the failing path.
        printer.setOrientation(2);
        printer.PrintForm(QApplication::activeWindow());
    } catch (...) {
        // The printer goes back as it was whatever failed; the failure stops the macro.
        trapped([&] { printer.setOrientation(kept); }, [](const ErrorInfo&) {});
        throw;
    }
    printer.setOrientation(kept);
}

}  // namespace

// A text with n print tokens gives n + 1 pieces, and a print follows each piece but the last. Keys
// "A", a token and keys "B" therefore send A, print, then send B. Two tokens in a row enclose an
// empty piece and print twice.
void Execute_Macro(const QVariant& text)
{
    QString s = services::textOrEmpty(text);
    // Every piece is read first: a malformed text sends nothing.
    QStringList pieces;
    for (int p = s.indexOf(ImpEcran); p >= 0; p = s.indexOf(ImpEcran)) {
        pieces << s.left(p);
        s = s.mid(p + ImpEcran.size());
    }
    pieces << s;
    std::vector<std::vector<ui::KeyStroke>> strokes;
    for (const QString& keys : pieces)
        strokes.push_back(piece(keys));

    for (qsizetype i = 0; i < pieces.size(); ++i) {
        send(pieces[i], strokes[size_t(i)]);
        // The last piece is posted without a wait, so its keys may still be pending when this
        // method returns.
        if (i + 1 == pieces.size())
            break;
        waitForKeys();
        printActiveWindow();
    }
}

// ---- The launcher ----------------------------------------------------------------------------

QString macroQuery(const QString& windowName)
{
    // Rows whose form is '*' belong to every window. The three values are filled in by one call,
    // so a percent sign in the window's name is not taken for a placeholder.
    return QStringLiteral("select * from %1 where %2 = %3 or %2 = '*'")
        .arg(QLatin1String(data::TMACRO::Table), QLatin1String(data::TMACRO::Form), db::quoteText(windowName));
}

namespace {

db::DatabasePtr quoteDatabase()
{
    const db::DatabasePtr& base = app::applidev().DB_Devis;
    // A closed quote database becomes an error that callers can catch, instead of an access
    // through a null pointer.
    if (!base)
        throw services::RunError(91, QStringLiteral("Variable objet ou variable de bloc With non définie"));
    return base;
}

}  // namespace

void Lance_Macro(QWidget* window)
{
    // Without a window the active one is used, and its object name selects the macros. With no
    // active window either, nothing happens.
    if (window == nullptr)
        window = QApplication::activeWindow();
    if (window == nullptr)
        return;
    Gl_SqlMacro() = macroQuery(window->objectName());
    const db::DatabasePtr base = quoteDatabase();
    db::RecordsetPtr rs = base->OpenRecordset(Gl_SqlMacro(), db::dbOpenDynaset);
    Gl_BaseMacro() = base->Name();
    int count = 0;
    if (!rs->Eof()) {
        // Going to the last row lets RecordCount cover the whole result; going back puts the
        // cursor on the row that the single-macro case reads.
        rs->MoveLast();
        rs->MoveFirst();
        count = rs->RecordCount();
    }
    if (count == 0) {
        rs->Close();
        return;
    }
    if (count == 1) {
        // The text is read before the recordset closes, and the recordset is closed before the
        // keys start acting on the program.
        const QVariant detail = rs->value(QLatin1String(data::TMACRO::Detail));
        rs->Close();
        Execute_Macro(detail);
        return;
    }
    rs->Close();
    // exec runs its own event loop, during which the parent window may be destroyed and the picker
    // with it. The guarded pointer then turns null, and the test after exec also protects the
    // later use of window.
    QPointer<FSELMACRO> picker = new FSELMACRO(window);
    // The picker must outlive its closing, because the choice is read from it afterwards;
    // deleteLater then frees it.
    picker->setAttribute(Qt::WA_DeleteOnClose, false);
    picker->Form_Load();
    picker->exec();
    if (!picker)
        return;
    const bool chosen = picker->wasChosen();
    const QString text = picker->chosen();
    picker->deleteLater();
    // Played once the picker has closed: its keys go to the window that was active before it.
    if (chosen) {
        window->activateWindow();
        Execute_Macro(text);
    }
}

void Affiche_Barre_Macro(QWidget* window)
{
    if (window == nullptr)
        return;
    QWidget* bar = ui::control(window, QStringLiteral("Pic_Boutons_Macro"));
    if (bar == nullptr)
        return;
    bool any = false;
    try {
        // One row is enough to decide, so the rows are not counted. The name and '*' conditions
        // are those of Lance_Macro, which keeps the bar in step with what a click would find.
        db::RecordsetPtr rs = quoteDatabase()->OpenRecordset(macroQuery(window->objectName()), db::dbOpenSnapshot);
        any = !rs->Eof();
        rs->Close();
    } catch (const std::exception&) {
        any = false;  // the bar only offers macros it could read
    }
    if (QWidget* button = ui::control(window, QStringLiteral("TLB_MACRO")))
        button->setEnabled(any);
    bar->setVisible(any);
}

namespace {

void wireMacroButton(QAbstractButton* button)
{
    // A window may both make its bar and connect its button: the button plays once.
    static const char* const wired = "korvanexMacroButton";
    if (button->property(wired).toBool())
        return;
    // The mark is a property of the button itself, so it lasts exactly as long as the button and
    // its connection.
    button->setProperty(wired, true);
    // The keys of a macro go where the user was: the button never takes the focus.
    button->setFocusPolicy(Qt::NoFocus);
    button->setToolTip(QStringLiteral("Exécuter une macro"));
    if (button->text().isEmpty())
        button->setText(QStringLiteral("M"));
    // The window is looked up at the click, not when wiring, since the button's container may be
    // placed in its final window later. Errors end in a message here and do not travel through the
    // event loop.
    QObject::connect(button, &QAbstractButton::clicked, button, [button] {
        QWidget* window = button->window();
        trapped([window] { Lance_Macro(window); },
                [](const ErrorInfo& e) { ui::MsgBox(QStringLiteral("Lance_Macro : ") + e.description); });
    });
}

}  // namespace

// Finds the button by its object name, for windows that lay out their own bar. A window without
// one, or where that name is not a button, is left alone.
void connectMacroButton(QWidget* window)
{
    if (auto* button = qobject_cast<QAbstractButton*>(ui::control(window, QStringLiteral("TLB_MACRO"))))
        wireMacroButton(button);
}

// The bar starts hidden with its button disabled, and Affiche_Barre_Macro reveals it. Both object
// names must stay as they are, because that method finds the controls by them. The container owns
// the bar.
QFrame* addMacroBar(QWidget* container)
{
    auto* bar = new QFrame(container);
    bar->setObjectName(QStringLiteral("Pic_Boutons_Macro"));
    ui::moveTwips(bar, 0, 0, 615, 400);
    auto* button = new QPushButton(bar);
    button->setObjectName(QStringLiteral("TLB_MACRO"));
    ui::moveTwips(button, 60, 35, 495, 330);
    button->setEnabled(false);
    wireMacroButton(button);
    bar->hide();
    return bar;
}

// ---- The picker ------------------------------------------------------------------------------

FSELMACRO::FSELMACRO(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FSELMACRO"));
    setWindowTitle(QStringLiteral("Selectionnez la macro à exécuter :"));
    setModal(true);
    DBD_LSTMAC = new ui::DataSource(this, QStringLiteral("DBD_LSTMAC"));
    DBG_LSTMAC = new ui::BoundGrid(this, QStringLiteral("DBG_LSTMAC"));
    DBG_LSTMAC->setMaxCols(1);
    DBG_LSTMAC->setDataField(1, QLatin1String(data::TMACRO::NomMacro));
    DBG_LSTMAC->setColHeaderText(1, QStringLiteral("Nom de la Macro"));
    DBG_LSTMAC->setColWidth(1, 30);
    DBG_LSTMAC->setColLocked(1, true);
    DBG_LSTMAC->setProtect(true);
    DBG_LSTMAC->setDataSource(DBD_LSTMAC);
    // Mouse events of a scrolling view arrive at its viewport, so a filter on the grid itself
    // would miss the button release.
    DBG_LSTMAC->viewport()->installEventFilter(this);
    Cmd_Quitter = ui::commandButton(this, QStringLiteral("Cmd_Quitter"), QStringLiteral("&Fermer"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(DBG_LSTMAC, 1);
    auto* bar = new QHBoxLayout;
    bar->addStretch(1);
    bar->addWidget(Cmd_Quitter);
    layout->addLayout(bar);
    resize(ui::twipsToPixels(5000), ui::twipsToPixels(4200));

    connect(Cmd_Quitter, &QPushButton::clicked, this, &FSELMACRO::Cmd_Quitter_Click);
    // Enter (13) plays the current row and Escape (27) closes. The key is set to 0 before acting,
    // since both actions can close the dialog.
    connect(DBG_LSTMAC, &ui::BoundGrid::KeyDown, this, [this](int* key, int) {
        if (*key == 13) {
            *key = 0;
            DBG_LSTMAC_Enter();
        } else if (*key == 27) {
            *key = 0;
            Cmd_Quitter_Click();
        }
    });
    // The double click is only noted here; eventFilter acts on it when the button is released. Row
    // numbers below 1 are ignored.
    connect(DBG_LSTMAC, &ui::BoundGrid::DblClick, this, [this](int, int row) {
        if (row > 0)
            doubleClick_ = true;
    });
}

void FSELMACRO::Form_Load()
{
    ui::load(this);
    Centre_Fenetre(this);
    ui::setMousePointer(ui::vbHourglass);
    DBG_LSTMAC->setMaxRows(0);
    DBD_LSTMAC->setDatabaseName(Gl_BaseMacro());
    DBD_LSTMAC->setRecordSource(Gl_SqlMacro());
    // The hourglass is removed before the error goes on to the caller; otherwise it would stay on
    // screen.
    try {
        DBD_LSTMAC->Refresh();
    } catch (...) {
        ui::setMousePointer(ui::vbDefault);
        throw;
    }
    doubleClick_ = false;
    ui::setMousePointer(ui::vbDefault);
    services::Traduit_Form(this);
}

// exec shows the dialog after Form_Load has filled the grid, so the first row can be made active
// here.
void FSELMACRO::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    Form_Activate();
}

void FSELMACRO::Form_Activate()
{
    DBG_LSTMAC->setFocus();
    DBG_LSTMAC->SetActiveCell(1, 1);
}

void FSELMACRO::DBG_LSTMAC_Enter()
{
    // The choice comes from the data source's current record, not from the grid's cells. With no
    // current record the dialog stays open and nothing is marked as chosen.
    db::RecordsetPtr rs = DBD_LSTMAC->Recordset();
    if (!rs || rs->Eof() || rs->Bof())
        return;
    chosen_ = services::textOrEmpty(rs->value(QLatin1String(data::TMACRO::Detail)));
    wasChosen_ = true;
    done(QDialog::Accepted);
}

void FSELMACRO::Cmd_Quitter_Click() { done(QDialog::Rejected); }

// QDialog's accept and reject both end in done, so they leave through the same unloading as the
// button and the choice of a row.
void FSELMACRO::done(int result) { ui::closeAndUnload(this, unloading_, result); }

bool FSELMACRO::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == DBG_LSTMAC->viewport() && event->type() == QEvent::MouseButtonRelease && doubleClick_) {
        // Cleared before the Enter is sent, so one double click sends one Enter. That key comes
        // back through the KeyDown handler as 13 and reaches DBG_LSTMAC_Enter.
        doubleClick_ = false;
        // The grid receives this Enter as if typed, and plays the row the double click made active.
        ui::Envoi_Touches(QStringLiteral("{ENTER}"), false);
    }
    // The release is passed on as well, so the grid still finishes its own mouse handling.
    return QDialog::eventFilter(watched, event);
}

}  // namespace startup
