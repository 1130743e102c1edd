/*
 * Builds the entry window for a supplier's price line and adds that line to the tariff table.
 * Form_Load fills the supplier list from the purchasing database, and every later change of the
 * supplier text goes through showSupplierName, which looks the name up again. Cmd_Update_Click
 * checks the entries, writes the row, and then records the reference and supplier for the caller
 * before it closes the dialog. Both the list and the name lookup do without the purchasing
 * database when it is not open; saving needs it only if no recordset was handed over with
 * setTariffs.
 */
#include "articles/FCRETTRF.h"

#include "data/names.h"
#include "platform/ui/app.h"
#include "platform/ui/bound/makers.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/keys.h"
#include "platform/ui/windows.h"
#include "services/G_SERV.h"
#include "services/TRAD.h"
#include "services/values.h"
#include "services/workarea.h"
#include "app/APPLIDEV.h"

#include <QComboBox>
#include <QDate>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace articles {

namespace {

// Turns a table or column name constant into the string type that the queries and the recordset
// calls take.
QString field(const char* name) { return QString::fromLatin1(name); }

}  // namespace

// Creates and connects everything, but leaves the unit, the prices and the supplier list to
// Form_Load. The reference and label are set here and kept by Form_Load.
FCRETTRF::FCRETTRF(const QString& reference, const QString& label, QWidget* parent) : CreationDialog(parent)
{
    setObjectName(QStringLiteral("FCRETTRF"));
    setWindowTitle(QStringLiteral("KORVANEX: Création d'un tarif (article non stocké)"));

    CTX_CODART = ui::textBox(this, QStringLiteral("CTX_CODART"));
    CTX_CODART->setMaxLength(20);
    CTX_UNITE = ui::textBox(this, QStringLiteral("CTX_UNITE"));
    CTX_UNITE->setMaxLength(3);
    CTX_LIBART = ui::textBox(this, QStringLiteral("CTX_LIBART"));
    CTX_LIBART->setMaxLength(50);
    for (QLineEdit* b : {CTX_CODART, CTX_UNITE, CTX_LIBART})
        services::installTextInput(b);
    DBC_CodFourn = new QComboBox(this);
    DBC_CodFourn->setObjectName(QStringLiteral("DBC_CodFourn"));
    DBC_CodFourn->setEditable(true);
    // A supplier code typed by hand stays in the text only; Enter does not add it to the list.
    DBC_CodFourn->setInsertPolicy(QComboBox::NoInsert);
    // The text is the code as typed: the name shows only once it equals a supplier's code.
    DBC_CodFourn->setCompleter(nullptr);
    DBC_CodFourn->lineEdit()->setMaxLength(12);
    // An editable combo box passes typing and clicks in its text to an inner line edit, so both
    // objects are watched; eventFilter treats them alike.
    DBC_CodFourn->installEventFilter(this);
    DBC_CodFourn->lineEdit()->installEventFilter(this);
    // The first connection follows each change of the text, so a lookup runs at every keystroke;
    // the second covers a choice made in the list.
    connect(DBC_CodFourn, &QComboBox::editTextChanged, this, [this] { showSupplierName(); });
    connect(DBC_CodFourn, &QComboBox::activated, this, [this] { showSupplierName(); });
    CTL_RSFourn = ui::label(this, QStringLiteral("CTL_RSFourn"), QString());
    CTL_RSFourn->setMinimumWidth(220);
    CTX_PrxAchat = ui::textBox(this, QStringLiteral("CTX_PrxAchat"));
    CTX_PrxVente = ui::textBox(this, QStringLiteral("CTX_PrxVente"));
    for (QLineEdit* b : {CTX_PrxAchat, CTX_PrxVente}) {
        services::installNumericInput(b, 1);
        b->setAlignment(Qt::AlignRight);
    }
    // Follows the length limits above, so a reference over 20 characters or a label over 50 is
    // cut.
    CTX_CODART->setText(reference);
    CTX_LIBART->setText(label);

    Cmd_Update = ui::commandButton(this, QStringLiteral("Cmd_Update"), QStringLiteral("&Enreg."),
                                   QStringLiteral("Enregistrer la saisie (F10)"));
    Cmd_Annul = ui::commandButton(this, QStringLiteral("Cmd_Annul"), QStringLiteral("A&nnul"),
                                  QStringLiteral("Annuler les modifications"));
    Cmd_Quitter = ui::commandButton(this, QStringLiteral("Cmd_Quitter"), QStringLiteral("&Quit"));
    connect(Cmd_Update, &QPushButton::clicked, this, [this] { Cmd_Update_Click(); });
    connect(Cmd_Annul, &QPushButton::clicked, this, &CreationDialog::Cmd_Annul_Click);
    connect(Cmd_Quitter, &QPushButton::clicked, this, &CreationDialog::Cmd_Quitter_Click);

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Réf. Article"), this), 0, 0);
    grid->addWidget(CTX_CODART, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Unité"), this), 1, 0);
    grid->addWidget(CTX_UNITE, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Libellé"), this), 2, 0);
    grid->addWidget(CTX_LIBART, 2, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Fournisseur"), this), 3, 0);
    grid->addWidget(DBC_CodFourn, 3, 1);
    grid->addWidget(CTL_RSFourn, 3, 2);
    // The one caption held in a member and given an object name; the other captions of this grid
    // are anonymous labels.
    LBL_PMP = ui::label(this, QStringLiteral("LBL_PMP"), QStringLiteral("Prix d'achat"));
    grid->addWidget(LBL_PMP, 4, 0);
    grid->addWidget(CTX_PrxAchat, 4, 1);
    grid->addWidget(new QLabel(QStringLiteral("Prix de vente"), this), 5, 0);
    grid->addWidget(CTX_PrxVente, 5, 1);
    grid->setColumnStretch(2, 1);

    QWidget* order[] = {CTX_CODART, CTX_UNITE, CTX_LIBART, DBC_CodFourn, CTX_PrxAchat, CTX_PrxVente,
                        Cmd_Update, Cmd_Annul, Cmd_Quitter};
    // Eight links for nine widgets, each call placing one widget right after its predecessor.
    // Enter in the supplier field relies on this order, as it is turned into a Tab.
    for (std::size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    auto* bar = new QHBoxLayout;
    bar->addStretch(1);
    bar->addWidget(Cmd_Update);
    bar->addWidget(Cmd_Annul);
    bar->addWidget(Cmd_Quitter);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(bar);
}

// Gives the starting values and fills the supplier list. If the purchasing database is not open
// the list stays empty, and a code can still be typed.
void FCRETTRF::Form_Load()
{
    ui::load(this);
    services::centreInWorkArea(this);
    CTX_UNITE->setText(QStringLiteral("UN"));
    CTX_PrxAchat->setText(QStringLiteral("0"));
    CTX_PrxVente->setText(QStringLiteral("0"));
    // The supplier list: the codes of TFOU of the purchasing database.
    const QSignalBlocker quiet(DBC_CodFourn);
    DBC_CodFourn->clear();
    if (auto base = app::applidev().DB_Achat) {
        try {
            auto rs = base->OpenRecordset(
                QStringLiteral("SELECT %1 FROM %2 ORDER BY %1").arg(field(data::TFOU::CodFourn), field(data::TFOU::Table)),
                db::dbOpenSnapshot);
            // A read error part way is reported and ends the loop; the codes already added remain
            // and loading goes on.
            for (; !rs->Eof(); rs->MoveNext())
                DBC_CodFourn->addItem(services::textOrEmpty(rs->value(0)));
        } catch (const db::Error& e) {
            ui::MsgBox(e.description());
        }
    }
    // Qt selects the first item added to an empty combo box, so without this reset the window
    // would open with the first supplier already chosen. As the signals are still blocked, the
    // name label has to be cleared by hand as well.
    DBC_CodFourn->setCurrentIndex(-1);
    DBC_CodFourn->setEditText(QString());
    CTL_RSFourn->clear();
    setWindowTitle(windowTitle() + captionSuffix());
}

void FCRETTRF::showSupplierName()
{
    // Clearing comes first, so an empty code, an unknown code, a closed database or a failed query
    // all end with a blank name and not the previous supplier's.
    CTL_RSFourn->clear();
    const QString code = DBC_CodFourn->currentText();
    auto base = app::applidev().DB_Achat;
    if (code.isEmpty() || !base)
        return;
    try {
        // The typed code is a bound value: any character is compared as it stands.
        auto rs = base->OpenRecordset(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                                          .arg(field(data::TFOU::RSfourn), field(data::TFOU::Table),
                                               field(data::TFOU::CodFourn)),
                                      db::dbOpenSnapshot, 0, {code});
        // No row is the normal case while a code is being typed: for a supplier "AB12", the texts
        // "A", "AB" and "AB1" show nothing unless they are codes too.
        if (!rs->Eof())
            CTL_RSFourn->setText(services::textOrEmpty(rs->value(0)));
    } catch (const db::Error& e) {
        ui::MsgBox(e.description());
    }
    // Lets waiting events run, so that the name can be repainted at once. Another edit may be
    // handled inside this call and enter this method again, so no step that relies on code should
    // follow it.
    ui::DoEvents();
}

// Works in the order check, convert, write, publish, close. A false result means that the dialog
// was not closed and the entries are still there to correct.
bool FCRETTRF::Cmd_Update_Click()
{
    // The reference is required after the supplier: a line without one could never be typed again.
    struct Required {
        QWidget* field;
        QString text;
        const char* message;
    };
    // The order of this table is the order of the checks: with both supplier and reference empty,
    // only the supplier is reported and gets the focus. The supplier test asks for a non-empty
    // code, not for one present in the list. The unit is not checked and may be saved empty.
    const Required required[] = {
        {DBC_CodFourn, DBC_CodFourn->currentText(), "Saisie fournisseur obligatoire."},
        {CTX_CODART, CTX_CODART->text(), "Saisie référence obligatoire."},
        {CTX_LIBART, CTX_LIBART->text(), "Saisie libellé obligatoire."},
    };
    for (const Required& r : required) {
        if (r.text.isEmpty()) {
            ui::Beep();
            r.field->setFocus();
            ui::MsgBox(services::TRAD(QString::fromUtf8(r.message)));
            return false;
        }
    }
    // An empty price is saved as 0; the zero is put in the field first because Val_Num below is
    // given the text as it stands.
    for (QLineEdit* b : {CTX_PrxAchat, CTX_PrxVente})
        if (b->text().isEmpty())
            b->setText(QStringLiteral("0"));

    // Read once, so that the saved row and createdSupplier() hold the same code.
    const QString supplier = DBC_CodFourn->currentText();
    try {
        db::RecordsetPtr rs = tariffs_;
        // A recordset set by the caller is used without looking at DB_Achat; the message about the
        // closed database concerns only the case where the table must be opened here.
        if (!rs) {
            auto base = app::applidev().DB_Achat;
            if (!base) {
                ui::MsgBox(services::TRAD(QStringLiteral("La base tarif n'est pas ouverte.")));
                return false;
            }
            rs = base->OpenRecordset(field(data::TTRF::Table), db::dbOpenTable);
        }
        // Converted ahead of AddNew, so a number that cannot be read leaves no addition to cancel.
        const double purchase = services::Val_Num(CTX_PrxAchat->text());
        const double sale = services::Val_Num(CTX_PrxVente->text());
        auto set = [&](const char* name, const QVariant& v) { rs->setValue(field(name), v); };
        // The typed reference goes to REFFOURN, while CODART receives the fixed "*". The update
        // date is today at midnight, so lines saved on the same day carry equal values.
        rs->AddNew();
        try {
            set(data::TTRF::CODART, QStringLiteral("*"));
            set(data::TTRF::REFFOURN, CTX_CODART->text());
            set(data::TTRF::LIBART, CTX_LIBART->text());
            set(data::TTRF::UN, CTX_UNITE->text());
            set(data::TTRF::CODFOURN, supplier);
            set(data::TTRF::PUnit, purchase);
            set(data::TTRF::PrixVen, sale);
            set(data::TTRF::DatMaj, QDateTime(QDate::currentDate(), QTime(0, 0)));
            rs->Update();
        } catch (...) {
            // Any exception, not just a database one, must cancel the addition, since the
            // recordset may go on being used by the caller. The rethrow then lets the outer
            // handlers choose the message.
            rs->CancelUpdate();
            throw;
        }
    } catch (const db::Error& e) {
        ui::MsgBox(e.description());
        return false;
    } catch (const services::ConversionError& e) {
        ui::MsgBox(e.description());
        return false;
    }
    // Published after the write and before close(), so the caller finds both values ready when the
    // dialog ends as Saved.
    reference_ = CTX_CODART->text();
    supplier_ = supplier;
    creation().Fl_ArtiCree = true;
    close(CreationEnd::Saved);
    return true;
}

// Acts on the supplier field alone; events of other objects go straight to the base class.
bool FCRETTRF::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == DBC_CodFourn || watched == DBC_CodFourn->lineEdit()) {
        if (e->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(e)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                // Enter in the supplier field moves to the next field. Returning true stops the
                // key here, so it cannot also press the dialog's default button.
                ui::Envoi_Touches(QStringLiteral("{TAB}"));
                return true;
            }
        } else if (e->type() == QEvent::FocusIn && DBC_CodFourn->currentText().isEmpty()) {
            // An empty supplier text must not keep a name beside it when the field is entered.
            CTL_RSFourn->clear();
        } else if (e->type() == QEvent::MouseButtonPress) {
            // A click looks the name up again even though the text has not changed.
            showSupplierName();
        }
    }
    return QDialog::eventFilter(watched, e);
}

}  // namespace articles
