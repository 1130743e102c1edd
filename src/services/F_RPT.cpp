/*
 * Carries one print request from start to finish: a shared request record is read, a report model
 * is opened and adapted to it, and the result is previewed or printed from a modal dialog.
 * showReportViewer runs the dialog's loop, showEvent schedules Form_Activate, and that method
 * calls prepare and then acts on the request's mode. The request must be filled before the dialog
 * is shown, because closing passes through done, which empties it and releases the report. The
 * preview draws its pages from the same report object, so they exist only between prepare and
 * done.
 */
#include "services/F_RPT.h"

#include "platform/sys/paths.h"
#include "platform/sys/system.h"
#include "platform/ui/app.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/screen.h"
#include "platform/ui/windows.h"
#include "services/TRAD.h"
#include "services/formats.h"
#include "services/report_request.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QPrintPreviewWidget>
#include <QTimer>
#include <QAction>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

namespace services {

// --- The request ------------------------------------------------------------------------------

ETAT& Gl_Etat()
{
    // Built at the first call and shared by all callers, so what a window writes here is what the
    // viewer reads later.
    static ETAT etat;
    return etat;
}

// Empties the fields whose emptiness means "not asked for" to Form_Activate and prepare. The
// arrays are used from index 1, so slot 0 is left alone. Mode, Table and NomFormule are not
// touched here; resetGl_Etat replaces the whole record instead.
void Vide_Etat()
{
    ETAT& e = Gl_Etat();
    e.Fichier.clear();
    for (int i = 1; i <= 6; ++i) {
        e.Base[i].clear();
        e.Instruction[i].clear();
        e.Tri[i].clear();
    }
    for (int k = 1; k <= 60; ++k)
        e.Formule[k].clear();
    e.Selection.clear();
}

void resetGl_Etat() { Gl_Etat() = ETAT{}; }

// --- Translation of formulas ------------------------------------------------------------------

QString translateFormulaLiterals(const QString& formula)
{
    QString text = formula;
    // The scan runs on a copy of the source formula while the replacements go into text, so a
    // translation that itself holds quotes cannot disturb the search for the next literal.
    QString rest = formula.trimmed();
    while (!rest.isEmpty()) {
        const int open = int(rest.indexOf(QLatin1Char('"')));
        if (open < 0)
            break;
        // Trimming drops the blanks after the opening quote: " Total " is looked up as "Total ",
        // and a literal made of blanks alone becomes empty and is skipped. An opening quote
        // without its closing one ends the scan.
        rest = rest.mid(open + 1).trimmed();
        const int close = int(rest.indexOf(QLatin1Char('"')));
        if (close < 0)
            break;
        const QString literal = rest.left(close);
        if (!literal.isEmpty()) {
            const QString translated = TRAD(literal);
            if (translated != literal)
                text.replace(literal, translated, Qt::CaseSensitive);
        }
        rest = rest.mid(close + 1).trimmed();
    }
    return text;
}

namespace {

// Numbers and dates of the reports in the program's own forms.
QString reportFormat(const QVariant& v, const QString& mask)
{
    if (v.isNull())
        return QString();
    switch (v.typeId()) {
    case QMetaType::QDate: return v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    // A time of exactly 00:00:00 counts as a plain date and prints without its hour; 00:00:01
    // prints in full.
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        return dt.time() == QTime(0, 0) ? dt.date().toString(QStringLiteral("dd/MM/yyyy"))
                                        : dt.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    }
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong: return mask.isEmpty() ? numberText(v.toDouble()) : formatNumber(v.toDouble(), mask);
    default: return v.toString();
    }
}

}  // namespace

// --- The viewer -------------------------------------------------------------------------------

F_RPT::F_RPT(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_RPT"));
    setModal(true);
    setWindowTitle(QStringLiteral("Impression"));
    resize(ui::twipsToPixels(11400), ui::twipsToPixels(8400));
    CRViewer91 = new QPrintPreviewWidget(&printer_, this);
    CRViewer91->setObjectName(QStringLiteral("CRViewer91"));
    // Hidden until the preview branch of Form_Activate shows it; showsReport relies on this
    // visibility.
    CRViewer91->hide();
    // The viewer's own commands: print the report shown, move through its pages, zoom.
    Tlb_Viewer = new QToolBar(this);
    Tlb_Viewer->setObjectName(QStringLiteral("Tlb_Viewer"));
    Tlb_Viewer->hide();
    auto add = [this](const QString& text, QStyle::StandardPixmap icon, auto slot) {
        QAction* a = Tlb_Viewer->addAction(style()->standardIcon(icon), text);
        a->setToolTip(text);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    add(QStringLiteral("Imprimer"), QStyle::SP_DialogSaveButton, [this] {
        if (!report_)
            return;
        // Caught inside the slot because an exception must not travel through Qt's event loop. The
        // viewer stays open after the message, so the user can print again.
        try {
            report::printers().printWithDialog(*report_, this);
        } catch (const sys::PlatformError& err) {
            ui::MsgBox(err.description(), ui::vbOKOnly | ui::vbExclamation);
        }
    });
    Tlb_Viewer->addSeparator();
    add(QStringLiteral("Première page"), QStyle::SP_MediaSkipBackward, [this] { CRViewer91->setCurrentPage(1); });
    add(QStringLiteral("Page précédente"), QStyle::SP_MediaSeekBackward,
        [this] { CRViewer91->setCurrentPage(CRViewer91->currentPage() - 1); });
    add(QStringLiteral("Page suivante"), QStyle::SP_MediaSeekForward,
        [this] { CRViewer91->setCurrentPage(CRViewer91->currentPage() + 1); });
    add(QStringLiteral("Dernière page"), QStyle::SP_MediaSkipForward, [this] { CRViewer91->setCurrentPage(CRViewer91->pageCount()); });
    Tlb_Viewer->addSeparator();
    add(QStringLiteral("Agrandir"), QStyle::SP_ArrowUp, [this] { CRViewer91->zoomIn(); });
    add(QStringLiteral("Réduire"), QStyle::SP_ArrowDown, [this] { CRViewer91->zoomOut(); });
    add(QStringLiteral("Pleine largeur"), QStyle::SP_TitleBarMaxButton, [this] { CRViewer91->fitToWidth(); });
    add(QStringLiteral("Page entière"), QStyle::SP_TitleBarNormalButton, [this] { CRViewer91->fitInView(); });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Tlb_Viewer);
    layout->addWidget(CRViewer91);
    // The preview asks for its pages through this signal each time it is rebuilt. The test on
    // report_ covers a request that comes before prepare has opened the report or after done has
    // released it.
    connect(CRViewer91, &QPrintPreviewWidget::paintRequested, this, [this](QPrinter* p) {
        if (report_)
            report_->render(*p);
    });
    ui::load(this);
}

F_RPT::~F_RPT() = default;

bool F_RPT::showsReport() const { return CRViewer91->isVisible() && report_ != nullptr; }

void F_RPT::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A window can be shown more than once, hence the flag. The zero delay lets the show finish
    // and the modal loop run before Form_Activate, which may ask a question or close the window at
    // once.
    if (!activated_) {
        activated_ = true;
        QTimer::singleShot(0, this, &F_RPT::Form_Activate);
    }
}

void F_RPT::unloadNow()
{
    done(QDialog::Rejected);
}

// Opens the model and applies the request to it. The order counts: the model's own texts and
// formulas are translated first, then the request's formulas overwrite them and so stay as the
// caller wrote them, and the data is fetched last, once locations, statements, selection and sorts
// are set. Errors are not handled here; they go up to Form_Activate.
void F_RPT::prepare()
{
    ETAT& e = Gl_Etat();
    // The model lies in the program's folder; its name is matched without regard to case.
    report_ = report::Report::open(sys::toLocalPath(QDir(sys::programFolder()).filePath(e.Fichier)));
    report_->setFormatter(reportFormat);

    // The report's texts in the workstation's language and font.
    const TRADUCTION& t = traduction();
    for (report::Section& s : report_->sections())
        for (report::ReportObject& o : s.objects)
            if (o.kind == report::TextObject) {
                // An empty translation font keeps the font of the model, whereas the character set
                // is replaced in either case.
                if (!t.Gl_Font.isEmpty())
                    o.fontName = t.Gl_Font;
                o.charset = t.Gl_Charset;
                o.text = TRAD(o.text, true);
            }
    for (report::FormulaField& f : report_->formulaFields())
        if (f.kind == report::FormulaFieldKind && f.text.contains(QLatin1Char('"')))
            f.text = translateFormulaLiterals(f.text);

    // Databases of the report's tables.
    auto& tables = report_->tables();
    for (int i = 1; i <= 6; ++i) {
        if (e.Base[i].isEmpty())
            continue;
        const QString location = sys::toLocalPath(e.Base[i]);
        // A named entry applies to every table of exactly that name, case included. Without a name
        // the entry goes by position: Base[2] sets tables[1], and an entry beyond the last table
        // is ignored.
        if (!e.Table[i].isEmpty()) {
            for (report::DatabaseTable& table : tables)
                if (table.name == e.Table[i]) {
                    table.location = location;
                    table.statement = e.Instruction[i];
                }
        } else if (tables.size() >= i) {
            tables[i - 1].location = location;
            tables[i - 1].statement = e.Instruction[i];
        }
    }
    // Formula texts.
    auto& formulas = report_->formulaFields();
    for (int k = 1; k <= 60; ++k) {
        if (e.Formule[k].isEmpty())
            continue;
        // As with the tables, a name comes before the position, but here the first match ends the
        // search. By position, Formule[3] sets formulas[2], counted over all formula fields
        // whatever their kind.
        if (!e.NomFormule[k].isEmpty()) {
            for (report::FormulaField& f : formulas)
                if (f.name == e.NomFormule[k]) {
                    f.text = e.Formule[k];
                    break;
                }
        } else if (formulas.size() >= k) {
            formulas[k - 1].text = e.Formule[k];
        }
    }
    if (!e.Selection.isEmpty())
        report_->setRecordSelectionFormula(e.Selection);
    // Sorts: the first field of that name among the report's tables, once.
    for (int i = 1; i <= 6; ++i) {
        if (e.Tri[i].isEmpty())
            continue;
        // Stops both loops at the first table that has the field. If "NOM" is first met as "Nom"
        // in a table called Clients, the sort added is "Clients.Nom". A sort already in the model
        // is not added twice, and a name found in no table is passed over.
        bool found = false;
        for (int t2 = 0; t2 < tables.size() && !found; ++t2)
            for (const QString& field : report_->fieldNames(t2))
                if (field.compare(e.Tri[i], Qt::CaseInsensitive) == 0) {
                    const QString name = tables[t2].name + QLatin1Char('.') + field;
                    if (!report_->sortFields().contains(name))
                        report_->addSortField(name);
                    found = true;
                    break;
                }
    }
    report_->fetch();
}

void F_RPT::Form_Activate()
{
    // The work is done once, at the first activation; a call made before the window shows also
    // keeps the show from scheduling another.
    if (ran_)
        return;
    activated_ = ran_ = true;
    ui::setMousePointer(ui::vbDefault);
    ETAT& e = Gl_Etat();
    // Without a model name there is nothing to print, so the window closes before any question is
    // asked.
    if (e.Fichier.isEmpty()) {
        unloadNow();
        return;
    }
    if (ui::MsgBox(TRAD(QStringLiteral("Confirmation")), ui::vbYesNo) == ui::vbNo) {
        unloadNow();
        return;
    }
    try {
        prepare();
        switch (e.Mode) {
        case 0:
            // The printer is set up from the report before the preview is built, since
            // updatePreview raises paintRequested and the pages are then rendered on that printer.
            // The window stays open until the user closes it.
            report_->preparePrinter(printer_);
            Tlb_Viewer->show();
            CRViewer91->show();
            CRViewer91->updatePreview();
            CRViewer91->fitToWidth();
            return;
        case 1:
            report::printers().printDefault(*report_);
            unloadNow();
            return;
        case 2:
            report::printers().printWithDialog(*report_, this);
            unloadNow();
            return;
        default:
            // Any other mode leaves the report attached and not shown.
            return;
        }
    } catch (const sys::PlatformError& err) {
        // A model that cannot be read, a database that cannot be reached, a formula refused, a
        // printer that fails: told, and the viewer closes without printing.
        ui::MsgBox(err.description(), ui::vbOKOnly | ui::vbExclamation);
        unloadNow();
    }
}

// Both unloadNow and the dialog's own closing end here. The request and the report are cleared
// unless unloading_ is already set, so a call that comes back during the unloading does not clear
// them again; the flag is handed to closeAndUnload for that purpose.
void F_RPT::done(int result)
{
    if (!unloading_) {
        Vide_Etat();
        report_.reset();
    }
    ui::closeAndUnload(this, unloading_, result);
}

void showReportViewer(QWidget* parent)
{
    // Unloading deletes the window once its loop has ended.
    auto* w = new F_RPT(parent);
    // Form_Activate fires inside this loop: in modes 1 and 2 the window closes by itself after
    // printing, in the others the call waits for the user.
    w->exec();
}

}  // namespace services
