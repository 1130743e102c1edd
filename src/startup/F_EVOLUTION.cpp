/*
 * Shows the revision history of one module, read from a database file, as a single read-only text.
 * Form_Load has to come first: it settles the module number, points both data sources at the file,
 * fills the module list and sets available_ once all that has succeeded. The first show then calls
 * render, which turns the recordset into rows, has renderEvolutions lay them out and passes the
 * result to setText. Choosing another module repeats the query and the rendering.
 */
#include "startup/F_EVOLUTION.h"

#include "startup/working_windows.h"

#include "app/APPLIDEV.h"
#include "data/names.h"
#include "platform/sys/paths.h"
#include "platform/ui/bound/makers.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/screen.h"
#include "platform/ui/windows.h"
#include "services/values.h"

#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScreen>
#include <QVBoxLayout>

namespace startup {

namespace {

// Line ending of the text kept in text_; setText turns it into a plain line feed for the widget.
const QString CrLf = QStringLiteral("\r\n");

QString field(const char* name) { return QString::fromLatin1(name); }

}  // namespace

QString renderEvolutions(const QVector<EvolutionRow>& rows)
{
    const QString hyphens(72, QLatin1Char('-'));
    QString out;
    // Rows must arrive grouped by revision, as evolutionQuery sorts them: revisions 7, 7, 6 give
    // two headers, while 7, 6, 7 would give three.
    int previous = -1;
    for (const EvolutionRow& row : rows) {
        if (row.revision != previous) {
            // A Null or unreadable date leaves the parentheses of the header empty.
            const QDate date = row.date.isNull() ? QDate() : row.date.toDate();
            out += hyphens + CrLf + QStringLiteral("Révision ") + QString::number(row.revision) + QLatin1Char('\t')
                   + QLatin1Char('(') + (date.isValid() ? date.toString(QStringLiteral("dd/MM/yyyy")) : QString())
                   + QLatin1Char(')') + CrLf + hyphens + CrLf;
            previous = row.revision;
        }
        out += row.detail.trimmed() + CrLf + CrLf;
    }
    return out;
}

QString evolutionQuery(int module)
{
    // The values go in together, so a percent sign inside one is not taken for a marker. The
    // brackets allow a field name that SQL reserves. The descending revision puts the latest
    // changes first.
    return QStringLiteral("SELECT %1, %2, [%3], %4 FROM %5 WHERE %1 = %6 ORDER BY %1, %2 DESC")
        .arg(field(data::TEVOLUTION::NUMAPPLI), field(data::TEVOLUTION::REVISION), field(data::TEVOLUTION::DATE),
             field(data::TEVOLUTION::DETAIL), field(data::TEVOLUTION::Table), db::quoteNumber(qint64(module)));
}

F_EVOLUTION::F_EVOLUTION(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_EVOLUTION"));
    setWindowTitle(QStringLiteral("Evolutions"));
    setSizeGripEnabled(true);
    DBD_evolution = new ui::DataSource(this, QStringLiteral("DBD_evolution"));
    DBD_evolution->setRecordSource(QStringLiteral("REVOLUTION"));
    DBD_Modules = new ui::DataSource(this, QStringLiteral("DBD_Modules"));

    FRM_Choix = new QFrame(this);
    FRM_Choix->setObjectName(QStringLiteral("FRM_Choix"));
    CTL_Choix = ui::label(FRM_Choix, QStringLiteral("CTL_Choix"), QStringLiteral("Module MURALDIS"));
    DBC_Choix = new QComboBox(FRM_Choix);
    DBC_Choix->setObjectName(QStringLiteral("DBC_Choix"));
    DBC_Choix->setMinimumContentsLength(20);
    CTX_Choix = ui::textBox(FRM_Choix, QStringLiteral("CTX_Choix"));
    CTX_Choix->setReadOnly(true);
    CTX_Choix->setMaximumWidth(ui::twipsToPixels(800));
    auto* panel = new QHBoxLayout(FRM_Choix);
    panel->addWidget(CTL_Choix);
    panel->addWidget(DBC_Choix, 1);
    panel->addWidget(CTX_Choix);

    CTX_EVOLUTION = new QPlainTextEdit(this);
    CTX_EVOLUTION->setObjectName(QStringLiteral("CTX_EVOLUTION"));
    CTX_EVOLUTION->setReadOnly(true);
    CTX_EVOLUTION->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QPalette yellow = CTX_EVOLUTION->palette();
    yellow.setColor(QPalette::Base, QColor(0xFF, 0xFF, 0xC0));
    CTX_EVOLUTION->setPalette(yellow);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(FRM_Choix);
    layout->addWidget(CTX_EVOLUTION, 1);
    resize(ui::twipsToPixels(9405), ui::twipsToPixels(5970));

    // This signal is emitted for the user's choice only, so filling the list in Form_Load does not
    // run the handler.
    connect(DBC_Choix, &QComboBox::activated, this, [this] { DBC_Choix_Click(); });
}

void F_EVOLUTION::Form_Load()
{
    ui::load(this);
    // Centred on the screen.
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.center() - rect().center());
    }
    const app::APPLIDEV& g = app::applidev();
    // A command line set beforehand wins, even an empty one; otherwise the program's arguments are
    // taken without its name.
    QString commandLine = commandLine_ ? *commandLine_ : QStringList(QCoreApplication::arguments().mid(1)).join(QLatin1Char(' '));
    bool numberOk = true;
    if (!commandLine.isEmpty()) {
        // Slashes are dropped wherever they stand: "/5" gives 5. Text that is not a whole number,
        // such as "/5 /x", gives 0 and numberOk false, which is reported once the file is known to
        // exist.
        const QString number = QString(commandLine).remove(QLatin1Char('/')).trimmed();
        module_ = number.toInt(&numberOk);
    } else {
        module_ = g.Num_Appli;
    }
    withPanel_ = commandLine.isEmpty() && g.Num_Appli == 99;
    FRM_Choix->setVisible(withPanel_);

    const QString local = sys::toLocalPath(EvolutionPath);
    if (!QFileInfo::exists(local)) {
        setText(QStringLiteral("La liste des évolutions est introuvable : ") + EvolutionPath + CrLf);
        // Counts as rendered, so that the first show leaves this message in the window.
        rendered_ = true;
        return;
    }
    if (!numberOk) {
        setText(QStringLiteral("Numéro de module incorrect : ") + commandLine + CrLf);
        rendered_ = true;
        return;
    }
    // Tells the stage in the error message: 10 for the database path, 20 for the revision list, 30
    // for the modules.
    int stepNumber = 10;
    try {
        DBD_evolution->setDatabaseName(local);
        DBD_Modules->setDatabaseName(local);
        stepNumber = 20;
        DBD_evolution->setRecordSource(evolutionQuery(module_));
        DBD_evolution->Refresh();
        stepNumber = 30;
        DBD_Modules->setRecordSource(QStringLiteral("SELECT * FROM %1 ORDER BY %2")
                                         .arg(field(data::TNUMAPPLI::Table), field(data::TNUMAPPLI::NUMAPPLI)));
        DBD_Modules->Refresh();
        DBC_Choix->clear();
        // The user sees the name; the number goes along as the item's data, which render and
        // DBC_Choix_Click read back.
        for (db::RecordsetPtr rs = DBD_Modules->Recordset(); rs && !rs->Eof(); rs->MoveNext())
            DBC_Choix->addItem(services::textOrEmpty(rs->value(field(data::TNUMAPPLI::MODULE))),
                               rs->value(field(data::TNUMAPPLI::NUMAPPLI)));
        // Reached only when both sources have been read; after a failure it stays false and render
        // writes nothing.
        available_ = true;
    } catch (const std::exception& e) {
        const auto* dbError = dynamic_cast<const db::Error*>(&e);
        ui::MsgBox(QStringLiteral("Load: (") + QString::number(stepNumber) + QStringLiteral(") ")
                   + (dbError ? dbError->description() : QString::fromUtf8(e.what())));
    }
}

void F_EVOLUTION::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    Form_Activate();
}

// For a QDialog, accept, reject and the close box all end in done, so this one override covers
// them.
void F_EVOLUTION::done(int result) { ui::closeAndUnload(this, unloading_, result); }

void F_EVOLUTION::Form_Activate()
{
    // Once per opening: coming back to the window does not add the list again.
    if (rendered_)
        return;
    rendered_ = true;
    render();
}

void F_EVOLUTION::render()
{
    if (!available_)
        return;
    QString module;
    // The last item with the number wins; with no match the title carries no module name.
    for (int i = 0; i < DBC_Choix->count(); ++i)
        if (DBC_Choix->itemData(i).toInt() == module_)
            module = DBC_Choix->itemText(i);
    setWindowTitle(QStringLiteral("Evolutions ") + module);

    QVector<EvolutionRow> rows;
    db::RecordsetPtr rs = DBD_evolution->Recordset();
    if (rs) {
        // An empty recordset has both Eof and Bof set and no first record to move to.
        if (!rs->Eof() || !rs->Bof())
            rs->MoveFirst();
        for (; !rs->Eof(); rs->MoveNext())
            rows.push_back({rs->value(field(data::TEVOLUTION::REVISION)).toInt(),
                            rs->value(field(data::TEVOLUTION::DATE)),
                            services::textOrEmpty(rs->value(field(data::TEVOLUTION::DETAIL)))});
    }
    // Appends to the text already held, which is why DBC_Choix_Click empties text_ before calling
    // render.
    setText(text_ + renderEvolutions(rows));
}

void F_EVOLUTION::setText(const QString& text)
{
    text_ = text;
    CTX_EVOLUTION->setPlainText(QString(text).replace(CrLf, QStringLiteral("\n")));
}

void F_EVOLUTION::DBC_Choix_Click()
{
    CTX_Choix->clear();
    if (DBC_Choix->currentText().isEmpty())
        return;
    module_ = DBC_Choix->currentData().toInt();
    CTX_Choix->setText(QString::number(module_));
    try {
        DBD_evolution->setRecordSource(evolutionQuery(module_));
        DBD_evolution->Refresh();
    } catch (const db::Error& e) {
        // The previous list stays on display, since it is emptied only after a successful refresh.
        ui::MsgBox(QStringLiteral("DBD_evolution : ") + e.description());
        return;
    }
    text_.clear();
    CTX_EVOLUTION->clear();
    render();
}

void registerF_EVOLUTION()
{
    // Form_Load has to run here: the constructor does not call it, and the first show renders from
    // the data it has read.
    registerWorkingWindow(QStringLiteral("F_EVOLUTION"), [] {
        auto* w = new F_EVOLUTION;
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->Form_Load();
        return static_cast<QWidget*>(w);
    });
}

}  // namespace startup
