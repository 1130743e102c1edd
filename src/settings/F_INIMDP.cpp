/*
 * Runs the modal dialog where an administrator edits profiles with their passwords, menu rights
 * and field protections, all kept in the quote database. Choosing a profile sets profile_ and
 * refills the password and rights grids; the grids' hidden columns carry the keys with which an
 * edited cell is written back at once, without a save button. The advanced panel does the same for
 * the tagged controls of one other loaded window, whose name is held in protected_. Code that
 * fills a grid raises filling_, so that the change handlers do not take its writes for the user's
 * typing. openF_INIMDP goes through Form_Load first and runs the dialog only if that succeeds.
 */
#include "settings/F_INIMDP.h"

#include "settings/profiles.h"

#include "app/APPLIDEV.h"
#include "data/names.h"
#include "platform/ui/app.h"
#include "platform/ui/bound/makers.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/screen.h"
#include "platform/ui/windows.h"
#include "services/TRAD.h"
#include "services/grids/data_routines.h"
#include "services/passwords.h"
#include "services/values.h"
#include "startup/working_windows.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace settings {

// The text a password cell shows in place of a password that is already stored. leavePassword
// compares the cell with it to tell an untouched cell from a typed one, so the two uses must keep
// the same value.
const QString F_INIMDP::Mask = QStringLiteral("****");

namespace {

using services::TRAD;

// Turns a table or column name constant into a QString, so that it can be put into the SQL texts
// with arg(). Values typed by the user go as "?" parameters instead.
QString field(const char* name) { return QString::fromLatin1(name); }

// The database is looked up again at each call and never returned closed: a missing or closed one
// is thrown as a db::Error. Callers therefore make the call inside their try block, where it is
// reported like any failed query.
db::Database& quote()
{
    const db::DatabasePtr& base = app::applidev().DB_Devis;
    if (!base || !base->isOpen())
        throw db::Error(3420, QStringLiteral("Objet invalide ou n'est plus défini."));
    return *base;
}

// Makes an empty grid whose columns from hiddenFrom onwards are hidden. With four headers and
// hiddenFrom 2, columns 0 and 1 are seen while 2 and 3 only carry the row's key; a hiddenFrom
// equal to the number of headers hides nothing.
QTableWidget* grid(QWidget* parent, const QString& name, const QStringList& headers, int hiddenFrom)
{
    auto* g = new QTableWidget(0, int(headers.size()), parent);
    g->setObjectName(name);
    g->setHorizontalHeaderLabels(headers);
    for (int c = hiddenFrom; c < headers.size(); ++c)
        g->setColumnHidden(c, true);
    g->verticalHeader()->setDefaultSectionSize(g->fontMetrics().height() + 6);
    return g;
}

// Typed passwords are shown as asterisks while they are typed.
class PasswordDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The base class chooses the editor; only a line edit has an echo mode, hence the cast. This
    // covers the typing alone: once the editor closes, it is leavePassword that replaces the
    // cell's text.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto* line = qobject_cast<QLineEdit*>(editor))
            line->setEchoMode(QLineEdit::Password);
        return editor;
    }
};

// Gives the label under which a control is listed and its protection stored: its tag, with "<Btn>
// " in front for a push or tool button, cut to 30 characters. The prefix takes 6 of them, so a
// button keeps at most 24 characters of its tag. DBG_ListeChp_Choose compares these labels to find
// duplicates, so a change here would no longer match the rows already stored.
QString designation(const QWidget* control)
{
    QString text = ui::tag(control);
    if (qobject_cast<const QPushButton*>(control) || qobject_cast<const QToolButton*>(control))
        text = QStringLiteral("<Btn> ") + text;
    return text.left(30);
}

}  // namespace

// Builds the controls and connects them, but reads nothing from the database; the grids stay empty
// until Form_Load.
F_INIMDP::F_INIMDP(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_INIMDP"));
    setWindowTitle(QStringLiteral("Initialisation des mots de passe"));
    setModal(true);

    DBG_PRF = grid(this, QStringLiteral("DBG_PRF"), {QStringLiteral("Profils")}, 1);
    DBG_PRF->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBG_PRF->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBG_PRF->setSelectionMode(QAbstractItemView::SingleSelection);
    DBG_PRF->horizontalHeader()->setStretchLastSection(true);
    // The two hidden columns hold the stored form of the password and the profile name. Together
    // they are the WHERE key of the row's updates and its deletion.
    DBG_MDP = grid(this, QStringLiteral("DBG_MDP"),
                   {QStringLiteral("Mot de passe"), QStringLiteral("Notes"), field(data::TZPR::MDP), field(data::TZPR::PROFIL)}, 2);
    // The table does not take ownership of a column delegate, so the grid is given as its parent
    // to have it deleted along with it.
    DBG_MDP->setItemDelegateForColumn(MdpPassword, new PasswordDelegate(DBG_MDP));
    DBG_MDP->horizontalHeader()->setStretchLastSection(true);
    DBG_MDP->setColumnWidth(MdpPassword, DBG_MDP->fontMetrics().horizontalAdvance(QStringLiteral("Mot de passe")) + 24);

    Frm_menus = ui::frame(this, QStringLiteral("Frm_menus"), QStringLiteral("Autorisations générales sur les menus"));
    DBG_AUT = grid(Frm_menus, QStringLiteral("DBG_AUT"),
                   {QStringLiteral("Menu"), QStringLiteral("Autoris."), field(data::TZMN::NOM), field(data::TZMN::PROFIL)}, 2);
    DBG_AUT->setColumnWidth(AutMenu, DBG_AUT->fontMetrics().horizontalAdvance(QString(36, QLatin1Char('m'))));
    DBG_AUT->horizontalHeader()->setStretchLastSection(true);
    auto* menusLayout = new QVBoxLayout(Frm_menus);
    menusLayout->addWidget(DBG_AUT);

    // The advanced panel, behind the menus until "Avancé" brings it forward.
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("Pnl_avance"));
    FRM_ChoixChp = ui::frame(panel, QStringLiteral("FRM_ChoixChp"), QStringLiteral("Choix des champs à protéger"));
    DBG_ListeChp = grid(FRM_ChoixChp, QStringLiteral("DBG_ListeChp"), {QStringLiteral("Champ"), QStringLiteral("Nom")}, 1);
    DBG_ListeChp->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBG_ListeChp->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBG_ListeChp->horizontalHeader()->setStretchLastSection(true);
    auto* choixLayout = new QVBoxLayout(FRM_ChoixChp);
    choixLayout->addWidget(DBG_ListeChp);
    Frm_avance = ui::frame(panel, QStringLiteral("Frm_avance"),
                           QStringLiteral("Sécurités avancées (autorisations sur les champs)"));
    DBG_CHP = grid(Frm_avance, QStringLiteral("DBG_CHP"),
                   {QStringLiteral("Désignation du champ"), QStringLiteral("Autoris."), field(data::TZCH::PROFIL),
                    field(data::TZCH::FRMNOM), field(data::TZCH::CHPNOM)},
                   2);
    DBG_CHP->setColumnWidth(ChpTag, DBG_CHP->fontMetrics().horizontalAdvance(QString(30, QLatin1Char('n'))));
    DBG_CHP->horizontalHeader()->setStretchLastSection(true);
    CMD_Voir_Avance = ui::commandButton(Frm_avance, QStringLiteral("CMD_Voir_Avance"), QStringLiteral("Voir le résultat"));
    Cmd_close_avance = ui::commandButton(Frm_avance, QStringLiteral("Cmd_close_avance"), QStringLiteral("Fermer"));
    auto* avanceLayout = new QVBoxLayout(Frm_avance);
    avanceLayout->addWidget(DBG_CHP, 1);
    auto* avanceBar = new QHBoxLayout;
    avanceBar->addStretch(1);
    avanceBar->addWidget(CMD_Voir_Avance);
    avanceBar->addWidget(Cmd_close_avance);
    avanceLayout->addLayout(avanceBar);
    auto* panelLayout = new QHBoxLayout(panel);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->addWidget(FRM_ChoixChp, 2);
    panelLayout->addWidget(Frm_avance, 3);

    // The menu rights are page 0 and the advanced panel page 1. Cmd_avance_Click goes to the panel
    // by its index, so the order of the two addWidget calls matters.
    auto* stack = new QStackedWidget(this);
    stack->setObjectName(QStringLiteral("Stk_menus"));
    stack->addWidget(Frm_menus);
    stack->addWidget(panel);

    Cmd_ADD = ui::commandButton(this, QStringLiteral("Cmd_ADD"), QStringLiteral("&Créer"),
                                QStringLiteral("Saisir une nouvelle fiche"));
    Cmd_avance = ui::commandButton(this, QStringLiteral("Cmd_avance"), QStringLiteral("Avancé"));
    Cmd_Quitter = ui::commandButton(this, QStringLiteral("Cmd_Quitter"), QStringLiteral("&Quit"));

    // Wide enough for the headers and a note.
    for (QTableWidget* g : {DBG_PRF, DBG_MDP})
        g->setMinimumWidth(ui::twipsToPixels(3600));
    auto* left = new QVBoxLayout;
    left->addWidget(DBG_PRF, 1);
    left->addWidget(DBG_MDP, 1);
    auto* body = new QHBoxLayout;
    body->addLayout(left, 2);
    body->addWidget(stack, 5);
    auto* bar = new QHBoxLayout;
    bar->addWidget(Cmd_ADD);
    bar->addWidget(Cmd_avance);
    bar->addStretch(1);
    bar->addWidget(Cmd_Quitter);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(body, 1);
    layout->addLayout(bar);
    resize(ui::twipsToPixels(12600), ui::twipsToPixels(7000));

    connect(Cmd_ADD, &QPushButton::clicked, this, &F_INIMDP::Cmd_ADD_Click);
    connect(Cmd_avance, &QPushButton::clicked, this, &F_INIMDP::Cmd_avance_Click);
    connect(Cmd_Quitter, &QPushButton::clicked, this, &F_INIMDP::Cmd_Quitter_Click);
    connect(CMD_Voir_Avance, &QPushButton::clicked, this, &F_INIMDP::CMD_Voir_Avance_Click);
    connect(Cmd_close_avance, &QPushButton::clicked, this, &F_INIMDP::Cmd_close_avance_Click);

    // A move between cells of the same row changes no profile, and a move made by the code under
    // filling_ is followed by its own call to selectProfile. Only a real change of row loads the
    // grids from here.
    connect(DBG_PRF, &QTableWidget::currentCellChanged, this, [this](int row, int, int previous, int) {
        if (!filling_ && row != previous)
            selectProfile(row);
    });
    // Clicking the row that is already current raises no currentCellChanged, so the click has its
    // own path, through which the profile can be read again.
    connect(DBG_PRF, &QTableWidget::cellClicked, this, [this](int row, int) { DBG_PRF_Click(row); });
    // Saves an edited password row. The password goes through leavePassword, which checks it
    // first; a note is written directly, but only for a row that is already in the table.
    connect(DBG_MDP, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (filling_)
            return;
        if (item->column() == MdpPassword) {
            leavePassword(item->row());
        } else if (item->column() == MdpNote) {
            // A new row has no stored password yet, hence no key to update by. Its note waits in
            // the cell, and leavePassword inserts it together with the password.
            const QString stored = cell(DBG_MDP, item->row(), MdpStored)->text();
            if (stored.isEmpty())
                return;
            try {
                quote().Execute(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ? AND %4 = ?")
                                    .arg(field(data::TZPR::Table), field(data::TZPR::NOTE), field(data::TZPR::PROFIL),
                                         field(data::TZPR::MDP)),
                                0, {item->text(), cell(DBG_MDP, item->row(), MdpProfile)->text(), stored});
            } catch (const db::Error& e) {
                ui::MsgBox(QStringLiteral("DBD_MDP : ") + e.description());
            }
        }
    });
    // Guards the move from one password row to another. A previous row of -1 means that no row was
    // current before, so there is nothing to leave.
    connect(DBG_MDP, &QTableWidget::currentCellChanged, this, [this](int row, int, int previous, int) {
        if (filling_ || keepCell_ || previous < 0 || row == previous)
            return;
        if (!leaveRow(previous, row)) {
            // The grid is still in the middle of its own move here, so the return to the refused
            // row is put off until the event loop runs again. Until then keepCell_ stays raised,
            // otherwise the move back would itself be tested as leaving a row.
            keepCell_ = true;
            QTimer::singleShot(0, this, [this, previous] {
                DBG_MDP->setCurrentCell(previous, MdpPassword);
                keepCell_ = false;
            });
        }
    });
    connect(DBG_AUT, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (filling_ || item->column() != AutLevel)
            return;
        const int row = item->row();
        // After a refused level the cell is opened again for typing. This waits for the event loop
        // because the signal comes while the editor that made the change is still closing.
        if (!setLevel(row, item->text()))
            QTimer::singleShot(0, this, [this, row] {
                DBG_AUT->setCurrentCell(row, AutLevel);
                DBG_AUT->editItem(DBG_AUT->item(row, AutLevel));
            });
    });
    connect(DBG_ListeChp, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { DBG_ListeChp_Choose(row); });
    connect(DBG_CHP, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (filling_ || item->column() != ChpLevel)
            return;
        setProtection(item->row(), item->text());
    });
    // The grids' own signals do not tell of the Enter and Delete keys, nor the frame's of a click
    // on its background, so eventFilter watches for them.
    for (QTableWidget* g : {DBG_PRF, DBG_MDP, DBG_ListeChp})
        g->installEventFilter(this);
    Frm_avance->installEventFilter(this);
}

// Returns the item of a cell and creates it if the cell has none, so callers can use the result
// without testing it for null. Putting a new item in the grid raises itemChanged, so filling_ is
// up meanwhile; its former value is restored, not simply cleared, because the caller may itself be
// filling.
QTableWidgetItem* F_INIMDP::cell(QTableWidget* g, int row, int col)
{
    QTableWidgetItem* item = g->item(row, col);
    if (item == nullptr) {
        const bool was = filling_;
        filling_ = true;
        item = new QTableWidgetItem;
        g->setItem(row, col, item);
        filling_ = was;
    }
    return item;
}

// Writes a cell without waking the itemChanged handlers. Without the guard, setLevel writing a
// level would be called again by its own write. As in cell(), the former value of filling_ is put
// back so that calls can nest.
void F_INIMDP::setCell(QTableWidget* g, int row, int col, const QString& text)
{
    const bool was = filling_;
    filling_ = true;
    cell(g, row, col)->setText(text);
    filling_ = was;
}

// Prepares the window before it is run and returns false if it must not be. With no open database
// the dialog is already closed by then through done(), and openF_INIMDP does not go on to exec().
bool F_INIMDP::Form_Load()
{
    ui::load(this);
    const app::APPLIDEV& g = app::applidev();
    ui::setTopTwips(this, g.Haut_Menu + 1);
    // Centres the dialog on the width of the main window: with 20000 twips for the main window and
    // 12600 for this one, the left edge is put at 3700.
    if (QWidget* main = ui::mainWindow(); main && main != this)
        ui::setLeftTwips(this, (ui::widthTwips(main) - ui::widthTwips(this)) / 2);
    services::Traduit_Form(this);
    if (!g.DB_Devis || !g.DB_Devis->isOpen()) {
        ui::MsgBox(QStringLiteral("X_mabd ouverte requise"), ui::vbOKOnly);
        done(QDialog::Rejected);
        return false;
    }
    if (auto* stack = findChild<QStackedWidget*>(QStringLiteral("Stk_menus")))
        stack->setCurrentWidget(Frm_menus);
    // The profile named "*" is not announced. Any other is added to the title, so a profile called
    // ATELIER gives "... (Profil actif: ATELIER)".
    if (Gl_Profil() != QLatin1String("*"))
        setWindowTitle(windowTitle() + QStringLiteral(" (Profil actif: ") + Gl_Profil() + QLatin1Char(')'));
    readProfiles();
    return true;
}

// ---- Profiles ----------------------------------------------------------------------------------

void F_INIMDP::readProfiles()
{
    filling_ = true;
    DBG_PRF->setRowCount(0);
    try {
        // The table has one row per password, so a profile with three passwords stands there three
        // times; GROUP BY brings it down to one line in the list.
        db::RecordsetPtr rs = quote().OpenRecordset(QStringLiteral("SELECT %1 FROM %2 GROUP BY %1")
                                                        .arg(field(data::TZPR::PROFIL), field(data::TZPR::Table)),
                                                    db::dbOpenSnapshot);
        for (; !rs->Eof(); rs->MoveNext()) {
            const int row = DBG_PRF->rowCount();
            DBG_PRF->insertRow(row);
            DBG_PRF->setItem(row, 0, new QTableWidgetItem(services::textOrEmpty(rs->value(field(data::TZPR::PROFIL)))));
        }
    } catch (const db::Error& e) {
        ui::MsgBox(QStringLiteral("DBD_PRF : ") + e.description());
    }
    filling_ = false;
    // The first row is made current under filling_, which silences the handler, and then loaded by
    // one explicit call. Leaving both active would read the passwords and rights twice.
    if (DBG_PRF->rowCount() > 0) {
        filling_ = true;
        DBG_PRF->setCurrentCell(0, 0);
        filling_ = false;
        selectProfile(0);
    } else {
        // With no profile left, the dependent grids are emptied too; otherwise they would still
        // show, and let the user edit, the rows of a profile that is gone.
        profile_.clear();
        DBG_MDP->setRowCount(0);
        DBG_AUT->setRowCount(0);
    }
}

// Makes the profile of this row the current one and fills both dependent grids from it. profile_
// must be set first, since both queries take it as their parameter.
void F_INIMDP::selectProfile(int row)
{
    if (row < 0 || row >= DBG_PRF->rowCount())
        return;
    profile_ = DBG_PRF->item(row, 0) ? DBG_PRF->item(row, 0)->text() : QString();
    if (profile_.isEmpty())
        return;
    fillPasswords();
    fillRights();
}

void F_INIMDP::DBG_PRF_Click(int row)
{
    if (DBG_PRF->rowCount() == 0 || row < 0)
        return;
    const QString name = DBG_PRF->item(row, 0) ? DBG_PRF->item(row, 0)->text() : QString();
    // Looks for the first row bearing the clicked name. If it is not the current row, moving there
    // raises currentCellChanged, which loads it; if it is, no signal would come, so selectProfile
    // is called directly.
    for (int r = 0; r < DBG_PRF->rowCount(); ++r) {
        if (DBG_PRF->item(r, 0) && DBG_PRF->item(r, 0)->text() == name) {
            if (r != DBG_PRF->currentRow())
                DBG_PRF->setCurrentCell(r, 0);
            else
                selectProfile(r);
            return;
        }
    }
    ui::MsgBox(TRAD(QStringLiteral("Erreur d'accès aux profils")), ui::vbOKOnly);
}

// Deletes the current profile after confirmation. Any answer but Yes leaves it alone, and so does
// a row with a blank name.
void F_INIMDP::DBG_PRF_Delete()
{
    const int row = DBG_PRF->currentRow();
    if (row < 0 || !DBG_PRF->item(row, 0) || DBG_PRF->item(row, 0)->text().trimmed().isEmpty())
        return;
    const QString name = DBG_PRF->item(row, 0)->text();
    if (ui::MsgBox(TRAD(QStringLiteral("Confirmez-vous la suppression du profil ")) + name, ui::vbYesNo) != ui::vbYes)
        return;
    try {
        db::Database& base = quote();
        // The three deletions share one transaction and are committed together after the last, so
        // a failure in the middle skips the commit.
        db::Transaction transaction(base);
        // The profile goes whole: passwords, menu rights and field protections.
        for (const auto& [table, column] : {std::pair{data::TZPR::Table, data::TZPR::PROFIL},
                                            std::pair{data::TZMN::Table, data::TZMN::PROFIL},
                                            std::pair{data::TZCH::Table, data::TZCH::PROFIL}})
            base.Execute(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(field(table), field(column)), 0, {name});
        transaction.commit();
    } catch (const db::Error& e) {
        ui::MsgBox(QStringLiteral("DBD_PRF : ") + e.description());
    }
    // The list is read again even after an error, so that it shows what the database really holds.
    // The first profile then becomes the current one.
    readProfiles();
}

// Creates a profile with one password and full rights on the menus. An empty name, which is also
// what a cancelled input gives, ends it without a message. The hourglass is put back before each
// message and on each way out.
void F_INIMDP::Cmd_ADD_Click()
{
    const QString name = ui::InputBox(TRAD(QStringLiteral("Nom du profil")));
    if (name.isEmpty())
        return;
    ui::setMousePointer(ui::vbHourglass);
    try {
        db::Database& base = quote();
        if (profileExists(base, name)) {
            ui::setMousePointer(ui::vbDefault);
            ui::MsgBox(TRAD(QStringLiteral("Ce profil existe déjà : ")) + name, ui::vbOKOnly);
            return;
        }
        // The first password comes from the default one, and without it the creation stops here,
        // before the transaction is opened and anything is written.
        const std::optional<QString> initial = defaultPassword();
        if (!initial) {
            ui::setMousePointer(ui::vbDefault);
            ui::MsgBox(defaultPasswordMissingMessage(), ui::vbOKOnly);
            return;
        }
        // The profile is written whole or not at all: a profile without its rights would open
        // every menu.
        db::Transaction transaction(base);
        // Only the digest of the default password is stored, in the same form leavePassword
        // writes. The note is set to a single space.
        base.Execute(QStringLiteral("INSERT INTO %1 (%2, %3, %4) VALUES (?, ?, ?)")
                         .arg(field(data::TZPR::Table), field(data::TZPR::PROFIL), field(data::TZPR::MDP),
                              field(data::TZPR::NOTE)),
                     0, {name, services::Empreinte_MDP(*initial), QStringLiteral(" ")});
        // Each menu action whose object name begins with "M_" gets a row at level 2, read and
        // write; separators are passed over. fillRights later finds the action again by this
        // object name, so renaming an action cuts it off from the rights already stored.
        for (QAction* item : menuItems(ui::mainWindow())) {
            if (!item->objectName().startsWith(QLatin1String("M_")) || item->isSeparator()
                || item->text() == QLatin1String("-"))
                continue;
            base.Execute(QStringLiteral("INSERT INTO %1 (%2, %3, %4) VALUES (?, ?, 2)")
                             .arg(field(data::TZMN::Table), field(data::TZMN::PROFIL), field(data::TZMN::NOM),
                                  field(data::TZMN::ACCES)),
                         0, {name, item->objectName()});
        }
        transaction.commit();
    } catch (const std::exception& e) {
        ui::setMousePointer(ui::vbDefault);
        // A database error carries its own description; any other standard exception has only
        // what().
        const auto* dbError = dynamic_cast<const db::Error*>(&e);
        ui::MsgBox(QStringLiteral("Création d'un profil: ") + (dbError ? dbError->description() : QString::fromUtf8(e.what())),
                   ui::vbOKOnly);
        return;
    }
    readProfiles();
    ui::setMousePointer(ui::vbDefault);
}

// ---- Passwords ---------------------------------------------------------------------------------

void F_INIMDP::fillPasswords()
{
    filling_ = true;
    DBG_MDP->setRowCount(0);
    try {
        db::RecordsetPtr rs = quote().OpenRecordset(
            QStringLiteral("SELECT %1, %2, %3 FROM %4 WHERE %1 = ?")
                .arg(field(data::TZPR::PROFIL), field(data::TZPR::MDP), field(data::TZPR::NOTE), field(data::TZPR::Table)),
            db::dbOpenSnapshot, 0, {profile_});
        for (; !rs->Eof(); rs->MoveNext()) {
            const int row = DBG_MDP->rowCount();
            DBG_MDP->insertRow(row);
            // No stored password, nor anything made from one, is ever shown.
            DBG_MDP->setItem(row, MdpPassword, new QTableWidgetItem(Mask));
            DBG_MDP->setItem(row, MdpNote, new QTableWidgetItem(services::textOrEmpty(rs->value(field(data::TZPR::NOTE)))));
            DBG_MDP->setItem(row, MdpStored, new QTableWidgetItem(services::textOrEmpty(rs->value(field(data::TZPR::MDP)))));
            DBG_MDP->setItem(row, MdpProfile, new QTableWidgetItem(services::textOrEmpty(rs->value(field(data::TZPR::PROFIL)))));
        }
    } catch (const db::Error& e) {
        ui::MsgBox(QStringLiteral("DBD_MDP : ") + e.description());
    }
    filling_ = false;
}

// Checks and saves the password typed in a row, and returns false when it was refused or could not
// be written. Rows outside the grid and cells still showing Mask count as done. On success the
// cell shows Mask again.
bool F_INIMDP::leavePassword(int row)
{
    if (row < 0 || row >= DBG_MDP->rowCount())
        return true;
    const QString typed = cell(DBG_MDP, row, MdpPassword)->text();
    if (typed == Mask)
        return true;  // untouched: the stored password stays
    // What is typed is cut to four characters and put in capitals before the check, so "abcdef" is
    // taken as "ABCD". A negative result of Code_MDP means that the password is refused.
    const QString password = typed.left(4).toUpper();
    if (services::Code_MDP(password) < 0) {
        ui::MsgBox(TRAD(QStringLiteral("4 lettres majuscules pour le mot de passe !")), ui::vbOKOnly);
        // The refused text is not left on screen; the cursor stays in the cell.
        setCell(DBG_MDP, row, MdpPassword, QString());
        // The editor is reopened only after the current signal has been dealt with. The row may
        // have been removed by then, hence the second test against rowCount().
        QTimer::singleShot(0, this, [this, row] {
            if (row < DBG_MDP->rowCount()) {
                DBG_MDP->setCurrentCell(row, MdpPassword);
                DBG_MDP->editItem(DBG_MDP->item(row, MdpPassword));
            }
        });
        return false;
    }
    const QString digest = services::Empreinte_MDP(password);
    const QString old = cell(DBG_MDP, row, MdpStored)->text();
    // A row added with Enter has blank hidden cells. It is given the current profile here, as that
    // is part of the key for its later updates and deletion.
    if (cell(DBG_MDP, row, MdpProfile)->text().isEmpty())
        setCell(DBG_MDP, row, MdpProfile, profile_);
    const QString profile = cell(DBG_MDP, row, MdpProfile)->text();
    try {
        // An empty stored value marks a row that is not in the table yet: it is inserted with
        // whatever note is already typed, an empty one going in as NULL.
        if (old.isEmpty()) {
            const QString note = cell(DBG_MDP, row, MdpNote)->text();
            quote().Execute(QStringLiteral("INSERT INTO %1 (%2, %3, %4) VALUES (?, ?, ?)")
                                .arg(field(data::TZPR::Table), field(data::TZPR::PROFIL), field(data::TZPR::MDP),
                                     field(data::TZPR::NOTE)),
                            0, {profile, digest, note.isEmpty() ? QVariant() : QVariant(note)});
        } else {
            // The password column is both set and compared, so %2 appears twice. The parameters
            // follow the question marks: new digest, profile, old digest.
            quote().Execute(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ? AND %2 = ?")
                                .arg(field(data::TZPR::Table), field(data::TZPR::MDP), field(data::TZPR::PROFIL)),
                            0, {digest, profile, old});
        }
    } catch (const db::Error& e) {
        // After a failed write the cell goes back to what matches the table: Mask if a password is
        // stored, blank if the row is still new.
        setCell(DBG_MDP, row, MdpPassword, old.isEmpty() ? QString() : Mask);
        ui::MsgBox(QStringLiteral("DBD_MDP : ") + e.description());
        return false;
    }
    // The hidden key must follow the table. If it kept the old digest, the next change, note or
    // deletion on this row would find nothing to act on.
    setCell(DBG_MDP, row, MdpStored, digest);
    setCell(DBG_MDP, row, MdpPassword, Mask);
    return true;
}

// Tells whether the cursor may leave a password row for newRow. A row with something in its
// password cell can always be left. One without may only be left upwards, and if it is the last
// row it is removed: from an empty row 2 of rows 0 to 2, going to row 1 drops row 2, while an
// empty row higher up stays.
bool F_INIMDP::leaveRow(int row, int newRow)
{
    if (row < 0 || row >= DBG_MDP->rowCount())
        return true;
    if (!cell(DBG_MDP, row, MdpPassword)->text().isEmpty())
        return true;
    if (newRow > row)
        return false;  // a row without a password is not left downwards
    if (row == DBG_MDP->rowCount() - 1) {
        // Removing a row can move the current cell, which must not be taken for another row change
        // by the user.
        filling_ = true;
        DBG_MDP->removeRow(row);
        filling_ = false;
    }
    return true;
}

// Enter in the notes of the last row opens a new blank row below and goes to its password cell.
// Nothing reaches the database until a password is accepted there. In another column, on another
// row or without a profile, the call does nothing.
void F_INIMDP::DBG_MDP_NotesEnter()
{
    if (profile_.isEmpty() || DBG_MDP->currentColumn() != MdpNote || DBG_MDP->currentRow() != DBG_MDP->rowCount() - 1)
        return;
    const int row = DBG_MDP->rowCount();
    filling_ = true;
    DBG_MDP->insertRow(row);
    for (int c = 0; c < DBG_MDP->columnCount(); ++c)
        DBG_MDP->setItem(row, c, new QTableWidgetItem);
    filling_ = false;
    // This move is made by the code, so keepCell_ holds back the row check that a user's move
    // would go through.
    keepCell_ = true;
    DBG_MDP->setCurrentCell(row, MdpPassword);
    keepCell_ = false;
}

// Removes the last row if it was never saved and has no password typed. Both cells are tested
// because a refused change also leaves the password cell blank, and there the stored value shows
// that the row must stay.
void F_INIMDP::dropEmptyLastRow()
{
    const int last = DBG_MDP->rowCount() - 1;
    if (last >= 0 && cell(DBG_MDP, last, MdpStored)->text().isEmpty() && cell(DBG_MDP, last, MdpPassword)->text().isEmpty()) {
        filling_ = true;
        DBG_MDP->removeRow(last);
        filling_ = false;
    }
}

void F_INIMDP::DBG_MDP_Delete()
{
    // The row number is read before the selection is cleared, since the rest of the method works
    // on that row.
    const int row = DBG_MDP->currentRow();
    DBG_MDP->clearSelection();
    if (row < 0)
        return;
    if (DBG_MDP->rowCount() == 1) {
        ui::MsgBox(TRAD(QStringLiteral("Il doit rester au moins 1 mot de passe pour ce profil !")), ui::vbOKOnly);
        return;
    }
    const QString stored = cell(DBG_MDP, row, MdpStored)->text();
    // A row that was never saved has no key in the table and only leaves the grid. For a saved one
    // the table comes first, and an error there keeps the row on screen.
    if (!stored.isEmpty()) {
        try {
            quote().Execute(QStringLiteral("DELETE FROM %1 WHERE %2 = ? AND %3 = ?")
                                .arg(field(data::TZPR::Table), field(data::TZPR::PROFIL), field(data::TZPR::MDP)),
                            0, {cell(DBG_MDP, row, MdpProfile)->text(), stored});
        } catch (const db::Error& e) {
            ui::MsgBox(QStringLiteral("DBD_MDP : ") + e.description());
            return;
        }
    }
    filling_ = true;
    DBG_MDP->removeRow(row);
    filling_ = false;
    dropEmptyLastRow();
}

// ---- Menu rights -------------------------------------------------------------------------------

int F_INIMDP::menuLevel(const QVariant& index)
{
    // The level is read from the trailing zeros of the code: 3000 gives 0, 3200 gives 1, 3210
    // gives 2 and 3214 gives 3. The tests must run from the thousands down, because 3000 also
    // divides by 100 and by 10.
    const int code = index.toInt();
    if (code % 1000 == 0)
        return 0;
    if (code % 100 == 0)
        return 1;
    if (code % 10 == 0)
        return 2;
    return 3;
}

void F_INIMDP::fillRights()
{
    // Shows the profile's rights, one row per stored right, with the caption and depth taken from
    // the matching action of the main window. The order of the rows is that of the query, not that
    // of the menus.
    filling_ = true;
    DBG_AUT->setRowCount(0);
    // The items of the main window, with their place in its menu bar (an item without a menu
    // code takes its level from its place: on the bar 0, in a drop-down 1).
    QWidget* main = ui::mainWindow();
    const QList<QAction*> items = menuItems(main);
    QMenuBar* bar = main ? main->findChild<QMenuBar*>() : nullptr;
    try {
        db::RecordsetPtr rs = quote().OpenRecordset(
            QStringLiteral("SELECT %1, %2, %3 FROM %4 WHERE %1 = ?")
                .arg(field(data::TZMN::PROFIL), field(data::TZMN::NOM), field(data::TZMN::ACCES), field(data::TZMN::Table)),
            db::dbOpenSnapshot, 0, {profile_});
        for (; !rs->Eof(); rs->MoveNext()) {
            const int row = DBG_AUT->rowCount();
            DBG_AUT->insertRow(row);
            const QString name = services::textOrEmpty(rs->value(field(data::TZMN::NOM)));
            const QVariant access = rs->value(field(data::TZMN::ACCES));
            auto* menu = new QTableWidgetItem;
            menu->setFlags(menu->flags() & ~Qt::ItemIsEditable);
            auto* level = new QTableWidgetItem(access.isNull() ? QString() : QString::number(access.toInt()));
            DBG_AUT->setItem(row, AutMenu, menu);
            DBG_AUT->setItem(row, AutLevel, level);
            DBG_AUT->setItem(row, AutName, new QTableWidgetItem(name));
            DBG_AUT->setItem(row, AutProfile, new QTableWidgetItem(services::textOrEmpty(rs->value(field(data::TZMN::PROFIL)))));

            // Depth 5 lies below the deepest level menuLevel can give. It stays for a right whose
            // name matches no action; such a row also keeps a blank caption.
            int depth = 5;
            QAction* item = nullptr;
            for (QAction* a : items)
                if (a->objectName() == name) {
                    item = a;
                    break;
                }
            if (item != nullptr) {
                const QVariant code = item->property("Index");
                if (code.isValid())
                    depth = menuLevel(code);
                else
                    depth = bar && bar->actions().contains(item) ? 0 : 1;
                QString caption = item->text().trimmed();
                // Drops the first ampersand, the keyboard mark of a menu text, so "&Fichier" is
                // listed as "Fichier".
                const qsizetype amp = caption.indexOf(QLatin1Char('&'));
                if (amp >= 0)
                    caption.remove(amp, 1);
                // The leading blanks are more than layout: setLevel measures them to find the
                // items below a menu. An item at depth 2 gets 8 of them, and the caption was
                // trimmed first so that no others are counted.
                menu->setText((QString(4 * depth, QLatin1Char(' ')) + caption).left(60));
                QFont font = DBG_AUT->font();
                if (depth <= 1)
                    font.setBold(true);
                if (depth == 0) {
                    font.setPointSize(10);
                    menu->setForeground(QColor(Qt::red));
                }
                menu->setFont(font);
            }
            // The reference: the last row at the reference's level or above it.
            if (depth <= refLevel_) {
                refLevel_ = depth;
                refText_ = level->text();
            } else if (refText_ == QLatin1String("0")) {
                // Under a reference at 0 the deeper row is shown as 0 and locked. This changes the
                // display only: filling_ is up, so the handler does not write it and the table
                // keeps the level stored for that item.
                level->setText(QStringLiteral("0"));
                styleRight(row, true);
            }
        }
    } catch (const db::Error& e) {
        ui::MsgBox(QStringLiteral("DBD_AUT : ") + e.description());
    }
    filling_ = false;
}

// Shows a right as locked or free. A locked one takes the colour of a button and its level can no
// longer be typed; setLevel frees it again when the menu above it gets 1 or 2.
void F_INIMDP::styleRight(int row, bool locked)
{
    const QColor face = palette().color(QPalette::Button);
    for (int c : {int(AutMenu), int(AutLevel)}) {
        QTableWidgetItem* item = cell(DBG_AUT, row, c);
        if (locked)
            item->setBackground(face);
        else
            item->setBackground(QBrush());
    }
    QTableWidgetItem* level = cell(DBG_AUT, row, AutLevel);
    const bool was = filling_;
    filling_ = true;
    level->setFlags(locked ? (level->flags() & ~Qt::ItemIsEditable) : (level->flags() | Qt::ItemIsEditable));
    if (!locked)
        level->setForeground(QColor(Qt::black));
    filling_ = was;
}

// Writes the level shown in a row to the table, by the profile and menu name in its hidden
// columns. Errors are not caught here but go up to setLevel, whose transaction must not be
// committed after one.
void F_INIMDP::writeRight(int row)
{
    quote().Execute(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ? AND %4 = ?")
                        .arg(field(data::TZMN::Table), field(data::TZMN::ACCES), field(data::TZMN::PROFIL),
                             field(data::TZMN::NOM)),
                    0, {cell(DBG_AUT, row, AutLevel)->text().toInt(), cell(DBG_AUT, row, AutProfile)->text(),
                        cell(DBG_AUT, row, AutName)->text()});
}

// Gives a menu and the items below it the same level. Only the exact texts 0, 1 and 2 are
// accepted; for others it returns false, and the caller reopens the cell.
bool F_INIMDP::setLevel(int row, const QString& level)
{
    if (row < 0 || row >= DBG_AUT->rowCount())
        return true;
    QTableWidgetItem* item = cell(DBG_AUT, row, AutLevel);
    const QString previous = item->data(Qt::UserRole).isValid() ? item->data(Qt::UserRole).toString() : QString();
    if (level != QLatin1String("0") && level != QLatin1String("1") && level != QLatin1String("2")) {
        ui::Beep();
        ui::MsgBox(TRAD(QStringLiteral("0 : invisible,  1 : lecture seule,  2 : lecture/écriture")), ui::vbOKOnly);
        return false;
    }
    setCell(DBG_AUT, row, AutLevel, level);
    // Counts the blanks that fillRights put before the caption, four for each level.
    auto indent = [this](int r) {
        const QString label = cell(DBG_AUT, r, AutMenu)->text();
        return label.size() - label.trimmed().size();
    };
    const int own = indent(row);
    QList<int> changed{row};
    // The items below are the rows that directly follow with a larger indent, up to the first that
    // has not. With indents 0, 4, 8, 4, 0, a change on the first row reaches the next three, and
    // one on the second row only the third.
    for (int r = row + 1; r < DBG_AUT->rowCount() && indent(r) > own; ++r) {
        setCell(DBG_AUT, r, AutLevel, level);
        styleRight(r, level == QLatin1String("0"));
        changed << r;
    }
    // The whole branch is written in one transaction, so that a menu and its items change
    // together.
    try {
        db::Database& base = quote();
        db::Transaction transaction(base);
        for (int r : std::as_const(changed))
            writeRight(r);
        transaction.commit();
    } catch (const db::Error& e) {
        ui::MsgBox(QStringLiteral("DBD_AUT : ") + e.description());
    }
    Q_UNUSED(previous);
    return true;
}

// ---- Field protections -------------------------------------------------------------------------

bool F_INIMDP::panelOpen() const
{
    // The stack is found by the object name given in the constructor. Any page other than the menu
    // rights counts as the open panel.
    auto* stack = findChild<QStackedWidget*>(QStringLiteral("Stk_menus"));
    return stack && stack->currentWidget() != Frm_menus;
}

// Opens the advanced panel for another loaded window, listing its protections for the current
// profile and the controls that can be protected. Without a profile there is nobody to protect
// fields for, so the focus goes to the creation button instead.
void F_INIMDP::Cmd_avance_Click()
{
    if (DBG_PRF->rowCount() == 0) {
        Cmd_ADD->setFocus();
        return;
    }
    const QList<QWidget*> loaded = ui::loadedWindows();
    QWidget* target = nullptr;
    // Searches from the end of the list and takes the first window that is not this dialog. Index
    // 0 is never tried, so with nothing else loaded the user is asked to open the window first.
    for (qsizetype i = loaded.size() - 1; i >= 1; --i)
        if (loaded[i]->objectName() != objectName()) {
            target = loaded[i];
            break;
        }
    if (target == nullptr) {
        ui::MsgBox(TRAD(QStringLiteral("Vous devez préalablement activer l'élément du menu que vous désirez paramétrer.")),
                   ui::vbOKOnly);
        return;
    }
    // The object name is the key under which the protections are stored, and CMD_Voir_Avance_Click
    // uses it to find the window again.
    protected_ = target->objectName();
    FRM_ChoixChp->setTitle(QStringLiteral("Protection de : ") + target->windowTitle());

    filling_ = true;
    DBG_CHP->setRowCount(0);
    try {
        db::RecordsetPtr rs = quote().OpenRecordset(
            QStringLiteral("SELECT * FROM %1 WHERE %2 = ? AND %3 = ?")
                .arg(field(data::TZCH::Table), field(data::TZCH::PROFIL), field(data::TZCH::FRMNOM)),
            db::dbOpenSnapshot, 0, {profile_, protected_});
        for (; !rs->Eof(); rs->MoveNext()) {
            const int row = DBG_CHP->rowCount();
            DBG_CHP->insertRow(row);
            auto* tag = new QTableWidgetItem(services::textOrEmpty(rs->value(field(data::TZCH::CHPTAG))));
            // The designation is part of the stored row and cannot be edited; the level beside it
            // is the one visible cell open to typing.
            tag->setFlags(tag->flags() & ~Qt::ItemIsEditable);
            DBG_CHP->setItem(row, ChpTag, tag);
            const QVariant access = rs->value(field(data::TZCH::ACCES));
            DBG_CHP->setItem(row, ChpLevel, new QTableWidgetItem(access.isNull() ? QString() : QString::number(access.toInt())));
            DBG_CHP->setItem(row, ChpProfile, new QTableWidgetItem(services::textOrEmpty(rs->value(field(data::TZCH::PROFIL)))));
            DBG_CHP->setItem(row, ChpWindow, new QTableWidgetItem(services::textOrEmpty(rs->value(field(data::TZCH::FRMNOM)))));
            DBG_CHP->setItem(row, ChpName, new QTableWidgetItem(services::textOrEmpty(rs->value(field(data::TZCH::CHPNOM)))));
        }
    } catch (const db::Error& e) {
        ui::MsgBox(QStringLiteral("DBD_CHP : ") + e.description());
    }

    DBG_ListeChp->setRowCount(0);
    // The search goes through nested controls as well. A control without a tag is left out, as it
    // would have no designation to be listed under.
    for (QWidget* control : target->findChildren<QWidget*>()) {
        if (ui::tag(control).isEmpty())
            continue;
        const int row = DBG_ListeChp->rowCount();
        DBG_ListeChp->insertRow(row);
        DBG_ListeChp->setItem(row, 0, new QTableWidgetItem(designation(control)));
        DBG_ListeChp->setItem(row, 1, new QTableWidgetItem(control->objectName()));
    }
    filling_ = false;
    if (auto* stack = findChild<QStackedWidget*>(QStringLiteral("Stk_menus")))
        stack->setCurrentIndex(1);
}

// Adds the chosen control to the protections of the current profile and window.
void F_INIMDP::DBG_ListeChp_Choose(int row)
{
    if (row < 0 || row >= DBG_ListeChp->rowCount())
        return;
    const QString tag = cell(DBG_ListeChp, row, 0)->text();
    // A designation already in the list is not added again; its row stays with the level it has.
    for (int r = 0; r < DBG_CHP->rowCount(); ++r)
        if (cell(DBG_CHP, r, ChpTag)->text() == tag)
            return;
    const QString name = cell(DBG_ListeChp, row, 1)->text();
    try {
        // A new protection starts at level 1, read only. The grid gets its row after the insertion
        // has succeeded, so a failure leaves no row without a counterpart in the table.
        quote().Execute(QStringLiteral("INSERT INTO %1 (%2, %3, %4, %5, %6) VALUES (?, ?, ?, ?, 1)")
                            .arg(field(data::TZCH::Table), field(data::TZCH::PROFIL), field(data::TZCH::FRMNOM),
                                 field(data::TZCH::CHPNOM), field(data::TZCH::CHPTAG), field(data::TZCH::ACCES)),
                        0, {profile_, protected_, name, tag});
    } catch (const db::Error& e) {
        ui::MsgBox(QStringLiteral("DBD_CHP : ") + e.description());
        return;
    }
    filling_ = true;
    const int r = DBG_CHP->rowCount();
    DBG_CHP->insertRow(r);
    auto* tagItem = new QTableWidgetItem(tag);
    tagItem->setFlags(tagItem->flags() & ~Qt::ItemIsEditable);
    DBG_CHP->setItem(r, ChpTag, tagItem);
    DBG_CHP->setItem(r, ChpLevel, new QTableWidgetItem(QStringLiteral("1")));
    DBG_CHP->setItem(r, ChpProfile, new QTableWidgetItem(profile_));
    DBG_CHP->setItem(r, ChpWindow, new QTableWidgetItem(protected_));
    DBG_CHP->setItem(r, ChpName, new QTableWidgetItem(name));
    filling_ = false;
}

// Applies a level typed for a protected field: 0 or 1 is stored, 2 removes the protection. It
// returns false only for a text that is not one of these levels; a database error is reported and
// still gives true.
bool F_INIMDP::setProtection(int row, const QString& level)
{
    if (row < 0 || row >= DBG_CHP->rowCount())
        return true;
    // Profile, window and control name identify the protection. The order of this list must match
    // the three conditions of the WHERE text below.
    const QVariantList key{cell(DBG_CHP, row, ChpProfile)->text(), cell(DBG_CHP, row, ChpWindow)->text(),
                           cell(DBG_CHP, row, ChpName)->text()};
    const QString where = QStringLiteral(" WHERE %1 = ? AND %2 = ? AND %3 = ?")
                              .arg(field(data::TZCH::PROFIL), field(data::TZCH::FRMNOM), field(data::TZCH::CHPNOM));
    if (level != QLatin1String("0") && level != QLatin1String("1") && level != QLatin1String("2")) {
        ui::Beep();
        ui::MsgBox(TRAD(QStringLiteral("0 : invisible,  1 : lecture seule,  2 : lecture/écriture")), ui::vbOKOnly);
        return false;
    }
    try {
        if (level == QLatin1String("2")) {
            // Read-write is no protection: the row goes.
            quote().Execute(QStringLiteral("DELETE FROM %1").arg(field(data::TZCH::Table)) + where, 0, key);
            // This runs inside the change signal of a cell in that very row, so its removal waits
            // for the event loop. Row numbers may have shifted by then, which is why the row is
            // looked up again by its designation.
            QTimer::singleShot(0, this, [this, tag = cell(DBG_CHP, row, ChpTag)->text()] {
                for (int r = 0; r < DBG_CHP->rowCount(); ++r)
                    if (DBG_CHP->item(r, ChpTag) && DBG_CHP->item(r, ChpTag)->text() == tag) {
                        filling_ = true;
                        DBG_CHP->removeRow(r);
                        filling_ = false;
                        return;
                    }
            });
        } else {
            // The level comes before the key in the parameters because SET stands before WHERE in
            // the statement.
            quote().Execute(QStringLiteral("UPDATE %1 SET %2 = ?").arg(field(data::TZCH::Table), field(data::TZCH::ACCES)) + where,
                            0, QVariantList{level.toInt()} + key);
        }
    } catch (const db::Error& e) {
        ui::MsgBox(QStringLiteral("DBD_CHP : ") + e.description());
    }
    return true;
}

// Closes the protected window and opens it afresh, modeless. It is reopened by the name kept in
// protected_, because w should not be used once unloaded, and the loop ends there for the same
// reason. If the window is no longer loaded, nothing happens.
void F_INIMDP::CMD_Voir_Avance_Click()
{
    try {
        for (QWidget* w : ui::loadedWindows()) {
            if (w->objectName() != protected_)
                continue;
            ui::unload(w);
            startup::showWorkingWindow(protected_, startup::WindowMode::Modeless);
            return;
        }
    } catch (...) {
        // Showing the result again is a convenience: nothing is reported.
    }
}

void F_INIMDP::Cmd_close_avance_Click()
{
    if (auto* stack = findChild<QStackedWidget*>(QStringLiteral("Stk_menus")))
        stack->setCurrentWidget(Frm_menus);
}

void F_INIMDP::Cmd_Quitter_Click() { done(QDialog::Rejected); }

// QDialog sends Escape and reject() here as well as the Quit button, so the release of the row
// sources sits here to cover each of these ways out. It must come before the window is unloaded,
// and is skipped once unloading_ is set.
void F_INIMDP::done(int result)
{
    if (!unloading_)
        services::Libere_RowSource(this);
    ui::closeAndUnload(this, unloading_, result);
}

// Handles the keys and clicks that the grids do not deal with themselves. Returning true keeps the
// event from the watched widget; what is not recognised goes on to QDialog.
bool F_INIMDP::eventFilter(QObject* watched, QEvent* event)
{
    // A click on the background of the protections brings the menu rights forward.
    if (watched == Frm_avance && event->type() == QEvent::MouseButtonPress) {
        Cmd_close_avance_Click();
        return true;
    }
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
        if (watched == DBG_MDP && enter && DBG_MDP->currentColumn() == MdpNote) {
            DBG_MDP_NotesEnter();
            return true;
        }
        // Delete acts on a password only when its whole row is selected, so pressing it in a
        // single cell does not remove the row.
        if (watched == DBG_MDP && key == Qt::Key_Delete && !DBG_MDP->selectionModel()->selectedRows().isEmpty()) {
            DBG_MDP_Delete();
            return true;
        }
        if (watched == DBG_ListeChp && enter) {
            DBG_ListeChp_Choose(DBG_ListeChp->currentRow());
            return true;
        }
    } else if (event->type() == QEvent::KeyRelease && watched == DBG_PRF) {
        // The profile list answers when the key is released, by which time the grid has already
        // handled the press. A row with a blank name is ignored, so neither key can act on it.
        const int key = static_cast<QKeyEvent*>(event)->key();
        const int row = DBG_PRF->currentRow();
        if (row >= 0 && DBG_PRF->item(row, 0) && !DBG_PRF->item(row, 0)->text().trimmed().isEmpty()) {
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                DBG_PRF_Click(row);
                return true;
            }
            if (key == Qt::Key_Delete) {
                DBG_PRF_Delete();
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Opens the dialog and returns when it is closed. Deletion on close is turned off so that this
// function alone disposes of it, and the QPointer becomes null if it is destroyed earlier, hence
// the test before each use after Form_Load.
void openF_INIMDP()
{
    QPointer<F_INIMDP> w = new F_INIMDP(ui::lastLoadedWindow());
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    if (w->Form_Load() && w)
        w->exec();
    // The dialog can still be loaded here, so it is unloaded before its deletion. deleteLater
    // leaves the object alive until events still under way for it are finished.
    if (w && ui::isLoaded(w))
        ui::unload(w);
    if (w)
        w->deleteLater();
}

}  // namespace settings
