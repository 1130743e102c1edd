/*
 * Lets the user choose criteria for issued quotes and prints the matching ones, optionally keeping
 * only those with or without a job. The constructor lays out the fields, then Form_Load attaches
 * the databases, fills the lists and shows the optional fields; it must run before anything is
 * printed. Leaving a field checks its content, and filters() checks the dates again when a print
 * button is pressed. Cmd_Imprimer_Click then fills a table in the local database, marks the jobs
 * in it and prints the report from that database. The recordsets opened at load serve the salesman
 * check and the job search until the window closes.
 */
#include "customers/FRENTA.h"

#include "app/APPLIDEV.h"
#include "customers/FCLIDEV_parts.h"
#include "customers/customers.h"
#include "data/names.h"
#include "platform/sys/paths.h"
#include "platform/ui/app.h"
#include "platform/ui/bound/makers.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/keys.h"
#include "platform/ui/screen.h"
#include "platform/ui/windows.h"
#include "services/G_SERV.h"
#include "services/TRAD.h"
#include "services/grids/F_CALENDAR.h"
#include "services/values.h"
#include "startup/trap.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

namespace customers {

using fclidev::place;
using services::TRAD;
using services::textOrEmpty;

namespace {

constexpr int WidthTwips = 8200;
constexpr int HeightTwips = 5300;

// A date field's text read as a day; nullopt when it is not one.
std::optional<QDate> dayOf(const QString& text)
{
    // Text that cannot be read as a date makes parseTyped throw db::Error. That and a null value
    // both become nullopt, so callers have a single case to test. Any time part is dropped.
    try {
        const QVariant v = ui::parseTyped(text.trimmed(), db::dbDate, QString());
        if (v.isNull())
            return std::nullopt;
        return v.toDateTime().date();
    } catch (const db::Error&) {
        return std::nullopt;
    }
}

}  // namespace

// Only builds and connects the controls. The sources get their statements here but no database, so
// the lists stay empty until Form_Load.
FRENTA::FRENTA(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FRENTA"));
    setWindowTitle(QStringLiteral("KORVANEX: Devis émis et affaires   "));
    setAttribute(Qt::WA_DeleteOnClose, false);
    resize(ui::twipsToPixels(WidthTwips), ui::twipsToPixels(HeightTwips));

    DBD_CLI = new ui::DataSource(this, QStringLiteral("DBD_CLI"));
    DBD_CLI->setRecordSource(QStringLiteral("select * from TCLI order by TCLI_CODE"));
    DBD_CLI->setReadOnly(true);
    DBD_CATEG = new ui::DataSource(this, QStringLiteral("DBD_CATEG"));
    DBD_CATEG->setRecordSource(QStringLiteral("select * from TCAT order by TCAT_CODE"));
    DBD_CATEG->setReadOnly(true);
    DBD_TYPE = new ui::DataSource(this, QStringLiteral("DBD_TYPE"));
    DBD_TYPE->setRecordSource(QString(data::TTYP::Table));
    DBD_TYPE->setReadOnly(true);

    auto caption = [this](const char* name, const QString& text, int left, int top, int width) {
        return place(ui::label(this, name, text), left, top + 30, width, 255);
    };
    auto box = [this](const char* name, int left, int top, int width) {
        return place(ui::textBox(this, name), left, top, width, 300);
    };
    // Every list goes through the dialog's event filter, which gives it the same Enter behaviour
    // as the text fields.
    auto combo = [this](const char* name, int left, int top, int width) {
        auto* c = place(new ui::BoundListCombo(this, QLatin1String(name)), left, top, width, 300);
        c->setKind(ui::BoundListCombo::Kind::List);
        c->installEventFilter(this);
        return c;
    };
    caption("CTL_DATDEB", QStringLiteral("Devis émis entre le "), 120, 240, 1900);
    CTX_DATDEB = box("CTX_DATDEB", 2100, 240, 1200);
    Cmd_Cal_DatDeb = place(ui::commandButton(this, "Cmd_Cal_DatDeb", QStringLiteral("..."), QStringLiteral("Appel calendrier")),
                           3320, 240, 300, 300);
    caption("CTL_DATFIN", QStringLiteral("et le "), 3800, 240, 600);
    CTX_DATFIN = box("CTX_DATFIN", 4450, 240, 1200);
    Cmd_Cal_DatFin = place(ui::commandButton(this, "Cmd_Cal_DatFin", QStringLiteral("..."), QStringLiteral("Appel calendrier")),
                           5670, 240, 300, 300);

    caption("CTL_CLIENT", QStringLiteral("Client"), 120, 720, 1900);
    DBC_CLIENT = combo("DBC_CLIENT", 2100, 720, 1800);
    CTX_CLIENT = box("CTX_CLIENT", 4000, 720, 3900);
    caption("CTL_CATEG", QStringLiteral("Catégorie"), 120, 1140, 1900);
    DBC_CATEG = combo("DBC_CATEG", 2100, 1140, 1000);
    CTX_CATEG = box("CTX_CATEG", 3200, 1140, 4700);
    caption("CTL_TYPE", QStringLiteral("Type de devis"), 120, 1560, 1900);
    DBC_TYPE = combo("DBC_TYPE", 2100, 1560, 1000);
    CTX_TYPE = box("CTX_TYPE", 3200, 1560, 4700);
    // These three only display the label of the chosen code. Without focus they are also passed
    // over when Enter moves to the next field.
    for (QLineEdit* shown : {CTX_CLIENT, CTX_CATEG, CTX_TYPE}) {
        shown->setReadOnly(true);
        shown->setFocusPolicy(Qt::NoFocus);
    }
    caption("CTL_CAL", QStringLiteral("Commercial"), 120, 1980, 1900);
    CTX_CAL = box("CTX_CAL", 2100, 1980, 1000);
    CTX_CAL->setMaxLength(10);
    DBC_Cal = combo("DBC_Cal", 3200, 1980, 1500);
    // Stays hidden unless Form_Load finds salesmen to offer and the workstation is not tied to
    // one.
    DBC_Cal->setVisible(false);
    CTL_NomCal = place(ui::label(this, "CTL_NomCal", QString()), 4800, 2010, 3100, 255);
    CTL_USER1 = place(ui::label(this, "CTL_USER1", QString()), 120, 2430, 1900, 255);
    CTX_USER1 = box("CTX_USER1", 2100, 2400, 2000);
    CTL_USER2 = place(ui::label(this, "CTL_USER2", QString()), 120, 2850, 1900, 255);
    CTX_USER2 = box("CTX_USER2", 2100, 2820, 2000);
    // Form_Load shows a pair again only when the parameter table gives it a label. Visibility
    // matters beyond display: filters() ignores a field that is hidden.
    for (QWidget* hidden : std::initializer_list<QWidget*>{CTL_USER1, CTX_USER1, CTL_USER2, CTX_USER2})
        hidden->setVisible(false);
    // Without the filter these fields would lose the Enter key, F4 on dates and the checks made
    // when focus leaves.
    for (QLineEdit* e : {CTX_DATDEB, CTX_DATFIN, CTX_CAL, CTX_USER1, CTX_USER2})
        e->installEventFilter(this);

    auto* choice = place(ui::frame(this, "FRM_SELDEV", QString()), 120, 3300, WidthTwips - 240, 600);
    const char* const options[3] = {"Tous les devis", "Devis aboutis", "Devis non aboutis"};
    auto* group = new QButtonGroup(this);
    for (int i = 0; i < 3; ++i) {
        BXO_SELDEV[i] = place(ui::optionButton(choice, "BXO_SELDEV", i, QString::fromUtf8(options[i])), 200 + 2600 * i, 150, 2300, 300);
        BXO_SELDEV[i]->installEventFilter(this);
        group->addButton(BXO_SELDEV[i], i);
    }
    // One option is checked from the start, so a print without any choice takes all quotes.
    BXO_SELDEV[0]->setChecked(true);

    auto* bar = place(ui::frame(this, "Frm_Boutons_Barre", QString()), 0, HeightTwips - 700, WidthTwips, 700);
    const char* const captions[3] = {"&Aperçu", "&Impr", "I&mpr/chx"};
    const char* const tips[3] = {"Aperçu", "Impression par défaut", "Impression avec choix"};
    for (int i = 0; i < 3; ++i) {
        const QByteArray n = QStringLiteral("Cmd_Imprimer(%1)").arg(i).toLatin1();
        Cmd_Imprimer[i] = place(ui::commandButton(bar, n.constData(), QString::fromUtf8(captions[i]), QString::fromUtf8(tips[i])),
                                120 + 1300 * i, 160, 1200, 380);
        // The button's index travels unchanged to the report request, where it tells preview (0),
        // default printing (1) and printing with a choice (2) apart.
        connect(Cmd_Imprimer[i], &QPushButton::clicked, this, [this, i] { Cmd_Imprimer_Click(i); });
    }
    Cmd_Quitter = place(ui::commandButton(bar, "Cmd_Quitter", QStringLiteral("&Quit"), QString()), WidthTwips - 1320, 160, 1200, 380);
    connect(Cmd_Quitter, &QPushButton::clicked, this, &QDialog::close);

    for (int i = 0; i < 2; ++i) {
        QLineEdit* field = i == 0 ? CTX_DATDEB : CTX_DATFIN;
        // The field gets the focus before the calendar is called. Fl_Calendrier is raised
        // beforehand as well, because CTX_DAT_LostFocus skips its check while it is set; otherwise
        // opening the calendar over a half-typed date would bring up the error message.
        connect(i == 0 ? Cmd_Cal_DatDeb : Cmd_Cal_DatFin, &QPushButton::clicked, this, [field] {
            field->setFocus();
            services::calendrier().Fl_Calendrier = true;
            services::Affiche_Calendrier();
        });
    }
    // activated is emitted only for a choice made by the user, so the index changes in Form_Load
    // do not overwrite CTX_CAL. currentTextChanged, used for the three lists below, also follows
    // changes made by code.
    connect(DBC_Cal, qOverload<int>(&QComboBox::activated), this, &FRENTA::DBC_Cal_Click);
    connect(DBC_CLIENT, &QComboBox::currentTextChanged, this, [this](const QString&) { customerChosen(); });
    connect(DBC_CATEG, &QComboBox::currentTextChanged, this, [this](const QString&) { categoryChosen(); });
    connect(DBC_TYPE, &QComboBox::currentTextChanged, this, [this](const QString&) { typeChosen(); });
}

FRENTA::~FRENTA() = default;

// Runs three separately trapped parts: the lists, the optional fields, then jobs and salesmen. A
// failure in one is reported and the others still run.
void FRENTA::Form_Load()
{
    const auto& a = app::applidev();
    ui::load(this);
    ui::centreWindow(this, a.Haut_Menu, a.Haut_Zone);
    auto step = [](auto&& action) {
        startup::trapped(action, [](const startup::ErrorInfo& e) { ui::MsgBox(QStringLiteral("Form_Load : ") + e.description); });
    };
    step([&] {
        // Types come from the quote database, customers and categories from the one
        // customerDatabase returns. Each source needs its database before Refresh, and is
        // refreshed before a list takes its rows from it.
        DBD_TYPE->setDatabase(a.DB_Devis);
        const db::DatabasePtr clients = customerDatabase();
        DBD_CLI->setDatabase(clients);
        DBD_CATEG->setDatabase(clients);
        DBD_TYPE->Refresh();
        DBD_CLI->Refresh();
        DBD_CATEG->Refresh();
        DBC_CLIENT->setRowSource(DBD_CLI, {QString(data::TCLI::CODE), QString(data::TCLI::RS)}, QString(data::TCLI::CODE));
        DBC_CATEG->setRowSource(DBD_CATEG, {QString(data::TCAT::CODE), QString(data::TCAT::LIBELLE)}, QString(data::TCAT::CODE));
        DBC_TYPE->setRowSource(DBD_TYPE, {QString(data::TTYP::CODE), QString(data::TTYP::LIB)}, QString(data::TTYP::CODE));
        for (ui::BoundListCombo* c : {DBC_CLIENT, DBC_CATEG, DBC_TYPE}) {
            // No row is selected at the start, which filters() turns into an empty criterion.
            c->setCurrentIndex(-1);
            c->setListWidth(4800);
        }
    });
    step([&] {
        auto par = a.DB_Devis->OpenRecordset(QString(data::TPAR::Table), db::dbOpenTable);
        // Without a parameter record both optional fields stay hidden.
        if (par->Eof())
            return;
        const std::pair<QLabel*, QLineEdit*> fields[2] = {{CTL_USER1, CTX_USER1}, {CTL_USER2, CTX_USER2}};
        for (int i = 0; i < 2; ++i) {
            // Field names count from 1: i = 0 reads TPAR_LIBUSER1 and i = 1 reads TPAR_LIBUSER2.
            // An empty label keeps its pair hidden, whatever the other one does.
            const QString label = textOrEmpty(par->value(QStringLiteral("TPAR_LIBUSER%1").arg(i + 1)));
            if (label.isEmpty())
                continue;
            fields[i].first->setText(label);
            fields[i].first->setVisible(true);
            fields[i].second->setVisible(true);
        }
    });
    step([&] {
        // Without the commercial database the three recordsets stay null. The salesman check and
        // the job search each test for that.
        if (!a.DB_Com)
            return;
        // Only what the search of a dossier's job reads.
        RS_Aff = a.DB_Com->OpenRecordset(QStringLiteral("select TAFF_NUMDEV, TAFF_NUMAFF, TAFF_DATCREA from TAFF"),
                                         db::dbOpenDynaset, db::dbReadOnly);
        RS_Afs = a.DB_Com->OpenRecordset(QStringLiteral("select TAFS_NUMDEV, TAFS_NUMAFF, TAFS_DATCREA from TAFS"),
                                         db::dbOpenDynaset, db::dbReadOnly);
        // Opened as a table so that Seek can use the primary key, here and in CTX_CAL_LostFocus.
        RS_Cal = a.DB_Com->OpenRecordset(QString(data::TCAL::Table), db::dbOpenTable);
        RS_Cal->setIndex(QString(data::PrimaryKey));
        if (RS_Cal->RecordCount() == 0)
            return;
        // A workstation tied to a salesman gets a list with that single row, and the list stays
        // hidden. An unknown code is reported and leaves it empty.
        if (!a.Gl_Cal.isEmpty()) {
            RS_Cal->Seek(QStringLiteral("="), {a.Gl_Cal});
            db::DBEngine::Idle(db::dbFreeLocks);
            if (RS_Cal->NoMatch()) {
                ui::MsgBox(QStringLiteral("Code commercial <") + a.Gl_Cal + QStringLiteral("> inconnu !!!"));
                return;
            }
            // The tab separates the list's columns: columnText gives the code for column 0 and the
            // name for column 1, as DBC_Cal_Click expects.
            DBC_Cal->AddItem(textOrEmpty(RS_Cal->value(QString(data::TCAL::CODE))) + QLatin1Char('\t')
                             + textOrEmpty(RS_Cal->value(QString(data::TCAL::NOM))));
            DBC_Cal->setCurrentIndex(0);
            return;
        }
        DBC_Cal->setVisible(true);
        // MoveFirst needs at least one record, which the RecordCount test above has established.
        for (RS_Cal->MoveFirst(); !RS_Cal->Eof(); RS_Cal->MoveNext())
            DBC_Cal->AddItem(textOrEmpty(RS_Cal->value(QString(data::TCAL::CODE))) + QLatin1Char('\t')
                             + textOrEmpty(RS_Cal->value(QString(data::TCAL::NOM))));
        DBC_Cal->setCurrentIndex(-1);
    });
    services::Traduit_Form(this);
    // The title is read after Traduit_Form, so the data label and salesman code are added to
    // whatever title that call leaves.
    QString title = windowTitle() + QString(20, QLatin1Char(' ')) + a.Lib_Donnees;
    if (!a.Gl_Cal.isEmpty()) {
        title += QStringLiteral(" (") + a.Gl_Cal + QLatin1Char(')');
        // The code is locked as well as filled in, so the user cannot print another salesman's
        // quotes from this workstation. filters() reads it from this field.
        CTX_CAL->setText(a.Gl_Cal);
        CTX_CAL->setReadOnly(true);
    }
    setWindowTitle(title);
}

void FRENTA::closeEvent(QCloseEvent* event)
{
    // Guards the teardown against a second close event. The recordsets are released before the
    // window is unloaded.
    if (!unloaded_) {
        unloaded_ = true;
        RS_Aff.reset();
        RS_Afs.reset();
        RS_Cal.reset();
        ui::unload(this);
    }
    QDialog::closeEvent(event);
}

// ---- Fields ---------------------------------------------------------------------------------

bool FRENTA::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* ke = static_cast<QKeyEvent*>(event);
        const bool enter = ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter;
        // Enter acts like Tab here. Returning true consumes the key, since QDialog would otherwise
        // use it to press its default button.
        if (enter) {
            focusNextChild();
            return true;
        }
        // Limited to the two date fields, so F4 keeps its normal effect in the lists.
        if (ke->key() == Qt::Key_F4 && (watched == CTX_DATDEB || watched == CTX_DATFIN)) {
            services::calendrier().Fl_Calendrier = true;
            services::Affiche_Calendrier();
            return true;
        }
    }
    // The checks run first and the event still goes on to the base class, because the widget needs
    // it to finish losing focus.
    if (event->type() == QEvent::FocusOut) {
        if (watched == CTX_DATDEB || watched == CTX_DATFIN)
            CTX_DAT_LostFocus(static_cast<QLineEdit*>(watched));
        else if (watched == CTX_CAL)
            CTX_CAL_LostFocus();
    }
    return QDialog::eventFilter(watched, event);
}

// Returns false only when the text is not a date. An empty field is valid, and nothing is checked
// while the calendar is in use.
bool FRENTA::CTX_DAT_LostFocus(QLineEdit* field)
{
    if (field->text().trimmed().isEmpty() || services::calendrier().Fl_Calendrier)
        return true;
    if (const std::optional<QDate> d = dayOf(field->text())) {
        // Rewrites what was typed in one fixed form, so 5 March 2024 becomes 05/03/2024.
        field->setText(d->toString(QStringLiteral("dd/MM/yyyy")));
        return true;
    }
    ui::MsgBox(TRAD(QStringLiteral("Date incorrecte.")), ui::vbOKOnly);
    field->setFocus();
    return false;
}

void FRENTA::CTX_CAL_LostFocus()
{
    const QString code = CTX_CAL->text();
    // An empty code is valid and sets no salesman criterion, so only the name beside it is
    // cleared.
    if (code.isEmpty()) {
        CTL_NomCal->clear();
        return;
    }
    // With no salesman table open the code cannot be checked and is kept as typed.
    if (!RS_Cal)
        return;
    RS_Cal->Seek(QStringLiteral("="), {code});
    db::DBEngine::Idle(db::dbFreeLocks);
    // The unknown code stays in the field and the focus is not brought back; the user is only
    // told.
    if (RS_Cal->NoMatch()) {
        CTL_NomCal->clear();
        ui::MsgBox(QStringLiteral("Code commercial <") + code + QStringLiteral("> inconnu !!!"), ui::vbOKOnly);
    }
}

void FRENTA::DBC_Cal_Click(int row)
{
    // A negative index means no row, so the current code and name are kept.
    if (row < 0)
        return;
    CTX_CAL->setText(DBC_Cal->columnText(row, 0));
    CTL_NomCal->setText(DBC_Cal->columnText(row, 1));
}

// Customer and category exclude each other: choosing one empties the other. An empty or unselected
// list only clears its own label.
void FRENTA::customerChosen()
{
    if (DBC_CLIENT->currentText().isEmpty() || DBC_CLIENT->currentIndex() < 0) {
        CTX_CLIENT->clear();
        return;
    }
    const QString rs = DBC_CLIENT->columnText(DBC_CLIENT->currentIndex(), 1);
    if (rs.isEmpty())
        return;
    CTX_CLIENT->setText(rs);
    // Cleared by hand because the blocker below keeps categoryChosen from running when the list is
    // reset. The blocker lasts until the method returns.
    CTX_CATEG->clear();
    const QSignalBlocker quiet(DBC_CATEG);
    DBC_CATEG->setCurrentIndex(-1);
}

// The mirror of customerChosen: a category removes the customer and its label, again with the
// other list's signals held back.
void FRENTA::categoryChosen()
{
    if (DBC_CATEG->currentText().isEmpty() || DBC_CATEG->currentIndex() < 0) {
        CTX_CATEG->clear();
        return;
    }
    const QString label = DBC_CATEG->columnText(DBC_CATEG->currentIndex(), 1);
    if (label.isEmpty())
        return;
    CTX_CATEG->setText(label);
    CTX_CLIENT->clear();
    const QSignalBlocker quiet(DBC_CLIENT);
    DBC_CLIENT->setCurrentIndex(-1);
}

// The type combines freely with a customer or a category, so no other list is touched.
void FRENTA::typeChosen()
{
    if (DBC_TYPE->currentText().isEmpty() || DBC_TYPE->currentIndex() < 0) {
        CTX_TYPE->clear();
        return;
    }
    const QString label = DBC_TYPE->columnText(DBC_TYPE->currentIndex(), 1);
    if (!label.isEmpty())
        CTX_TYPE->setText(label);
}

// ---- Printing -------------------------------------------------------------------------------

std::optional<IssuedQuoteFilters> FRENTA::filters()
{
    IssuedQuoteFilters f;
    const QString start = CTX_DATDEB->text().trimmed();
    const QString end = CTX_DATFIN->text().trimmed();
    // Checked again here because a date can reach this point unchecked, for instance while
    // Fl_Calendrier is set. Past this loop each date is either empty or readable.
    for (QLineEdit* field : {CTX_DATDEB, CTX_DATFIN}) {
        if (!field->text().trimmed().isEmpty() && !dayOf(field->text())) {
            ui::MsgBox(TRAD(QStringLiteral("Date incorrecte.")), ui::vbOKOnly);
            field->setFocus();
            return std::nullopt;
        }
    }
    // An empty field leaves its bound unset, so the period can be open at either end.
    if (!start.isEmpty())
        f.from = dayOf(start);
    if (!end.isEmpty())
        f.to = dayOf(end);
    // Compared only when both bounds are given. Equal dates pass: 05/03/2024 to 05/03/2024 covers
    // a single day.
    if (f.from && f.to && *f.to < *f.from) {
        ui::MsgBox(TRAD(QStringLiteral("Dates dans le désordre")), ui::vbOKOnly);
        CTX_DATDEB->setFocus();
        return std::nullopt;
    }
    // Text counts only when it belongs to a selected row; with index -1 the criterion is empty.
    auto chosen = [](ui::BoundListCombo* c) { return c->currentIndex() < 0 ? QString() : c->currentText(); };
    f.customer = chosen(DBC_CLIENT);
    f.category = chosen(DBC_CATEG);
    f.type = chosen(DBC_TYPE);
    f.salesman = CTX_CAL->text();
    // A hidden free field adds no condition.
    f.user1 = CTX_USER1->isVisibleTo(this) ? CTX_USER1->text() : QString();
    // isVisibleTo looks at the field's visibility relative to this dialog, so the answer does not
    // depend on the dialog itself being on screen.
    f.user2 = CTX_USER2->isVisibleTo(this) ? CTX_USER2->text() : QString();
    return f;
}

void FRENTA::Cmd_Imprimer_Click(int index)
{
    const auto& a = app::applidev();
    // The print stops at the first step that fails: a half-built table is never printed.
    startup::trapped(
        [&] {
            // filters() has already shown its message and set the focus when it returns nullopt,
            // so the print just ends.
            const std::optional<IssuedQuoteFilters> f = filters();
            if (!f)
                return;
            // Thrown so that it takes the same path as any other failure: the handler below shows
            // the text followed by (3420).
            if (!a.DB_Loc || !a.DB_Devis)
                throw db::Error(3420, QStringLiteral("Base non ouverte"));
            const db::DatabasePtr clients = customerDatabase();
            ui::setMousePointer(ui::vbHourglass);
            // When no customer database is available, the name of the quote database is passed in
            // its place.
            const int rows = fillIssuedQuotes(*a.DB_Loc, a.DB_Devis->Name(), clients ? clients->Name() : a.DB_Devis->Name(), *f);
            // Nothing to print: the pointer is restored before the message, and neither the job
            // search nor the report is started.
            if (rows == 0) {
                ui::setMousePointer(ui::vbDefault);
                ui::MsgBox(TRAD(QStringLiteral("Aucun devis à traiter")), ui::vbOKOnly);
                return;
            }
            // An index whose recordset is null is left empty, and markJobs still receives both.
            JobIndex jobs, others;
            if (RS_Aff)
                jobs.load(*RS_Aff, QString(data::TAFF::NUMDEV), QString(data::TAFF::NUMAFF), QString(data::TAFF::DatCrea));
            if (RS_Afs)
                others.load(*RS_Afs, QString(data::TAFS::NUMDEV), QString(data::TAFS::NUMAFF), QString(data::TAFS::DATCREA));
            // All holds unless one of the other two options is checked; the first button needs no
            // test of its own.
            IssuedChoice choice = IssuedChoice::All;
            if (BXO_SELDEV[1]->isChecked())
                choice = IssuedChoice::WithJob;
            else if (BXO_SELDEV[2]->isChecked())
                choice = IssuedChoice::WithoutJob;
            // Works on the rows fillIssuedQuotes has just written, and must finish before the
            // report, which is given the same local database by name.
            markJobs(*a.DB_Loc, jobs, others, choice);
            ui::setMousePointer(ui::vbDefault);
            printReport(ReportPrint{QStringLiteral("IMPRENTA"), a.DB_Loc->Name(), QString(), index, QString()});
            ui::setMousePointer(ui::vbDefault);
        },
        [](const startup::ErrorInfo& e) {
            // The failure may have come while the hourglass was showing, so the pointer is reset
            // before the message appears.
            ui::setMousePointer(ui::vbDefault);
            ui::MsgBox(QStringLiteral("Proc. FRENTA/cmd_imprimer_click : ") + e.description + QStringLiteral(" (")
                           + QString::number(e.number) + QLatin1Char(')'),
                       ui::vbOKOnly);
        });
}

}  // namespace customers
