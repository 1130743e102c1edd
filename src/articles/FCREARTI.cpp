/*
 * Builds the entry window for a new stock article, keeps its sale prices up to date while the user
 * types, and adds one row to the article table. The constructor creates and wires the fields, then
 * Form_Load puts in the starting values. From there eventFilter drives the work: leaving the type
 * runs its check, leaving the purchase price or a coefficient recomputes the prices.
 * Cmd_Update_Click reads the fields back, writes the row, and only after that sets created_ and
 * closes the dialog. The fields themselves hold the state between these steps, as text, so each
 * step converts them again.
 */
#include "articles/FCREARTI.h"

#include "articles/G_STOCK.h"
#include "data/names.h"
#include "platform/ui/bound/makers.h"
#include "platform/ui/app.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/windows.h"
#include "services/G_SERV.h"
#include "services/TRAD.h"
#include "services/formats.h"
#include "services/workarea.h"
#include "app/APPLIDEV.h"
#include "startup/macros.h"

#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace articles {

namespace {

// Used for computed prices only: the starting "0" and a price typed by hand do not pass through
// it.
const QString PriceMask = QStringLiteral("### ### ##0.00");

// An empty field counts as 0, any other is read as a typed number.
double numberIn(const QLineEdit* box)
{
    // The empty test lets Calcul_PV run on a half-filled form, where most coefficients are still
    // blank.
    return box->text().isEmpty() ? 0.0 : services::Val_Num(box->text());
}

}  // namespace

// Overhead is applied first, then the sale coefficient on top of the result, so the two
// percentages multiply and do not add: 100 with 10 and 20 gives 100 * 1.1 * 1.2 = 132, not 130.
// Rounding once at the end matters for small prices: 0.33 with 10 and 100 gives 0.726, so 0.73,
// where a cost first rounded to 0.36 would give 0.72.
double salePrice(double purchase, double overhead, double coefficient)
{
    return services::Arrondi(purchase * (1 + overhead / 100) * (1 + coefficient / 100), 2);
}

// Leaves the window complete but without its default values, which Form_Load sets. The code and
// label are the exception: they are filled here and Form_Load does not touch them.
FCREARTI::FCREARTI(const QString& code, const QString& label, QWidget* parent) : CreationDialog(parent)
{
    setObjectName(QStringLiteral("FCREARTI"));
    setWindowTitle(QStringLiteral("KORVANEX: Création d'un article en stock"));

    auto box = [this](const char* name, int limit) {
        QLineEdit* b = ui::textBox(this, QString::fromLatin1(name));
        // A limit of 0 means that no maximum is set here; the numeric fields are created that way.
        if (limit > 0)
            b->setMaxLength(limit);
        return b;
    };
    CTX_CODART = box("CTX_CODART", 20);
    CTX_LIBART = box("CTX_LIBART", 50);
    CTX_UNITE = box("CTX_UNITE", 3);
    CTX_TYPE = box("CTX_TYPE", 1);
    CTX_FOURN = box("CTX_FOURN", 12);
    CTX_PMP = box("CTX_PMP", 0);
    CTX_PVU1 = box("CTX_PVU1", 0);
    CTX_COEFU1 = box("CTX_COEFU1", 0);
    CTX_PVU2 = box("CTX_PVU2", 0);
    CTX_COEFU2 = box("CTX_COEFU2", 0);
    CTX_CoefFRG = box("CTX_CoefFRG", 0);
    for (QLineEdit* b : {CTX_CODART, CTX_LIBART, CTX_UNITE, CTX_TYPE, CTX_FOURN})
        services::installTextInput(b);
    for (QLineEdit* b : {CTX_PMP, CTX_PVU1, CTX_COEFU1, CTX_PVU2, CTX_COEFU2, CTX_CoefFRG}) {
        services::installNumericInput(b, 1);
        b->setAlignment(Qt::AlignRight);
    }
    // These are the fields whose loss of focus has an effect, handled in eventFilter. The two sale
    // prices are left out on purpose of the mechanism: leaving a price typed by hand does not by
    // itself start a calculation that could replace it.
    for (QLineEdit* b : {CTX_PMP, CTX_COEFU1, CTX_COEFU2, CTX_CoefFRG, CTX_TYPE})
        b->installEventFilter(this);
    // Set after the length limits, so a longer text is cut to 20 characters for the code and 50
    // for the label.
    CTX_CODART->setText(code);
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
    int row = 0;
    // Adds one captioned row and moves row on. It shares row by reference with the code below,
    // which places two more lines by hand and must advance it itself.
    auto line = [&](const QString& caption, QWidget* field, QWidget* after = nullptr) {
        grid->addWidget(new QLabel(caption, this), row, 0);
        grid->addWidget(field, row, 1);
        if (after)
            grid->addWidget(after, row, 2);
        ++row;
    };
    line(QStringLiteral("Code"), CTX_CODART);
    line(QStringLiteral("Libellé"), CTX_LIBART);
    line(QStringLiteral("Unité"), CTX_UNITE);
    line(QStringLiteral("Type"), CTX_TYPE, new QLabel(QStringLiteral("(F: fabriqué; A:acheté)"), this));
    line(QStringLiteral("Fournisseur"), CTX_FOURN);
    // Kept as a member, unlike the other captions, because CTX_TYPE_LostFocus hides and shows it
    // together with its field.
    LBL_PMP = ui::label(this, QStringLiteral("LBL_PMP"), QStringLiteral("Prix d'achat (PMP)"));
    grid->addWidget(LBL_PMP, row, 0);
    grid->addWidget(CTX_PMP, row, 1);
    ++row;
    grid->addWidget(new QLabel(QStringLiteral("Coef. frais généraux"), this), row, 0);
    auto* frg = new QHBoxLayout;
    frg->addWidget(CTX_CoefFRG);
    frg->addWidget(new QLabel(QStringLiteral("%"), this));
    grid->addLayout(frg, row, 1);
    ++row;
    grid->setColumnStretch(1, 1);

    auto* prices = new QGroupBox(QStringLiteral("Prix de vente "), this);
    // This layout belongs to the group box, so the price and coefficient fields added to it become
    // children of the box, although they were created as children of the dialog.
    auto* pg = new QGridLayout(prices);
    pg->addWidget(new QLabel(QStringLiteral("Coefficients d'ajustement auto."), prices), 0, 2, 1, 2);
    pg->addWidget(new QLabel(QStringLiteral("1 :"), prices), 1, 0);
    pg->addWidget(CTX_PVU1, 1, 1);
    pg->addWidget(CTX_COEFU1, 1, 2);
    pg->addWidget(new QLabel(QStringLiteral("%"), prices), 1, 3);
    pg->addWidget(new QLabel(QStringLiteral("2 :"), prices), 2, 0);
    pg->addWidget(CTX_PVU2, 2, 1);
    pg->addWidget(CTX_COEFU2, 2, 2);
    pg->addWidget(new QLabel(QStringLiteral("%"), prices), 2, 3);

    // Tab order as the fields are listed: the purchase price, the prices, then the overhead.
    QWidget* order[] = {CTX_CODART, CTX_LIBART, CTX_UNITE, CTX_TYPE, CTX_FOURN, CTX_PMP, CTX_PVU1,
                        CTX_COEFU1, CTX_PVU2, CTX_COEFU2, CTX_CoefFRG, Cmd_Update, Cmd_Annul, Cmd_Quitter};
    // Each call links one neighbouring pair, so the chain must be built from first to last; the
    // loop starts at 1 because it looks back at i - 1.
    for (std::size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    auto* bar = new QHBoxLayout;
    QFrame* macros = startup::addMacroBar(this);
    // Freezes the bar at its present size, so that the layout gives the spare width to the stretch
    // beside it.
    macros->setFixedSize(macros->size());
    bar->addWidget(macros);
    bar->addStretch(1);
    bar->addWidget(Cmd_Update);
    bar->addWidget(Cmd_Annul);
    bar->addWidget(Cmd_Quitter);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(prices);
    layout->addLayout(bar);
}

// Type "A" agrees with the purchase price being visible from the start, so the type check need not
// run here. The title suffix is added to the title as it stands, so a second call would append it
// again.
void FCREARTI::Form_Load()
{
    ui::load(this);
    services::centreInWorkArea(this);
    CTX_UNITE->setText(QStringLiteral("UN"));
    CTX_TYPE->setText(QStringLiteral("A"));
    CTX_FOURN->clear();
    CTX_PMP->clear();
    CTX_PVU1->setText(QStringLiteral("0"));
    CTX_COEFU1->clear();
    CTX_PVU2->setText(QStringLiteral("0"));
    CTX_COEFU2->clear();
    CTX_CoefFRG->clear();
    setWindowTitle(windowTitle() + captionSuffix());
    startup::Affiche_Barre_Macro(this);
}

// Recomputes only the prices that have a coefficient; a coefficient that is empty or 0 leaves its
// price as typed. With purchase 100, overhead 10, first coefficient 20 and the second empty, price
// 1 becomes 132 and price 2 does not change.
void FCREARTI::Calcul_PV()
{
    try {
        // The four numbers are read before either price is written, so a field that cannot be
        // converted leaves both prices as they were.
        const double purchase = numberIn(CTX_PMP);
        const double overhead = numberIn(CTX_CoefFRG);
        const double coef1 = numberIn(CTX_COEFU1);
        const double coef2 = numberIn(CTX_COEFU2);
        if (coef1 != 0)
            CTX_PVU1->setText(services::formatNumber(salePrice(purchase, overhead, coef1), PriceMask));
        if (coef2 != 0)
            CTX_PVU2->setText(services::formatNumber(salePrice(purchase, overhead, coef2), PriceMask));
    } catch (const services::ConversionError& e) {
        ui::MsgBox(QStringLiteral("Proc. Calcul_PV : ") + e.description());
    }
}

// Puts the type in capitals, so "f" is accepted as "F", then shows or hides the purchase price to
// match. An empty type is refused like any other wrong one. The event filter ignores the result;
// the refusal works through the focus.
bool FCREARTI::CTX_TYPE_LostFocus()
{
    CTX_TYPE->setText(CTX_TYPE->text().toUpper());
    const QString type = CTX_TYPE->text();
    if (type != QLatin1String("F") && type != QLatin1String("A")) {
        ui::Beep();
        CTX_TYPE->setFocus();
        return false;
    }
    const bool made = type == QLatin1String("F");
    // Without this, a price typed before the change to "F" would stay in the hidden field and
    // still enter the calculation and the saved row. Going back to "A" shows the field empty.
    if (made)
        CTX_PMP->clear();
    CTX_PMP->setVisible(!made);
    LBL_PMP->setVisible(!made);
    return true;
}

// Checks the required fields, converts the numbers, adds the row, then closes. Each failure
// returns false before the close, so the window stays open with what was typed.
bool FCREARTI::Cmd_Update_Click()
{
    // The code is required as the label is: an article without a code could never be typed again.
    for (QLineEdit* required : {CTX_CODART, CTX_LIBART, CTX_TYPE, CTX_UNITE}) {
        if (required->text().isEmpty()) {
            ui::Beep();
            required->setFocus();
            ui::MsgBox(services::TRAD(QStringLiteral("Saisie obligatoire.")));
            return false;
        }
    }
    // Val_Num is called directly below, without the empty test of numberIn, so blank numbers are
    // turned into a visible "0" first.
    for (QLineEdit* b : {CTX_PMP, CTX_PVU1, CTX_PVU2, CTX_CoefFRG, CTX_COEFU1, CTX_COEFU2})
        if (b->text().isEmpty())
            b->setText(QStringLiteral("0"));

    const bool made = CTX_TYPE->text() == QLatin1String("F");
    try {
        db::RecordsetPtr rs = articles_;
        // With no recordset from the caller, the table is opened on the stock database. DB_Stock
        // is tested rather than the result of Ouvre_Stock, because only the database is needed
        // here. No message is shown when it is still unset, since Ouvre_Stock has already shown
        // one.
        if (!rs) {
            auto& a = app::applidev();
            if (!a.DB_Stock)
                Ouvre_Stock();
            if (!a.DB_Stock)
                return false;
            rs = a.DB_Stock->OpenRecordset(QString::fromLatin1(data::TARTI::Table), db::dbOpenTable);
        }
        auto set = [&](const char* field, const QVariant& v) { rs->setValue(QString::fromLatin1(field), v); };
        // All conversions come before AddNew, so a bad number is reported while no new row is
        // pending.
        const double pmp = services::Val_Num(CTX_PMP->text());
        const double frg = services::Val_Num(CTX_CoefFRG->text());
        const double pvu1 = services::Val_Num(CTX_PVU1->text());
        const double pvu2 = services::Val_Num(CTX_PVU2->text());
        const double coef1 = services::Val_Num(CTX_COEFU1->text());
        const double coef2 = services::Val_Num(CTX_COEFU2->text());
        rs->AddNew();
        try {
            set(data::TARTI::CODART, CTX_CODART->text());
            set(data::TARTI::LIBART, CTX_LIBART->text());
            set(data::TARTI::UNST_LIB, CTX_UNITE->text());
            set(data::TARTI::Type, CTX_TYPE->text());
            // The subtype is written for a made article only; for a bought one the field is not
            // set here.
            if (made)
                set(data::TARTI::Sous_Type, QStringLiteral("FIN"));
            set(data::TARTI::FOURN, CTX_FOURN->text());
            set(data::TARTI::PMP, pmp);
            set(data::TARTI::COEFFRG, frg);
            set(data::TARTI::PVU1, pvu1);
            set(data::TARTI::PVU2, pvu2);
            set(data::TARTI::COEFU1, coef1);
            set(data::TARTI::COEFU2, coef2);
            set(data::TARTI::USER3, QString(""));
            set(data::TARTI::REMPL, QString(""));
            set(data::TARTI::UNACH_LIB, QString(""));
            set(data::TARTI::ALLEE, QString(""));
            set(data::TARTI::POSTE, QString(""));
            set(data::TARTI::USER4, 0.0);
            set(data::TARTI::FOURN2, QStringLiteral(" "));
            rs->Update();
        } catch (...) {
            // Drops the half-filled row before the error goes on to the handlers below. The
            // recordset may be the caller's own and outlive this window, so it must not keep a
            // pending addition.
            rs->CancelUpdate();
            throw;
        }
    } catch (const db::Error& e) {
        ui::MsgBox(QStringLiteral("Proc. FCREARTI.Cmd_update : ") + e.description());
        return false;
    } catch (const services::ConversionError& e) {
        ui::MsgBox(QStringLiteral("Proc. FCREARTI.Cmd_update : ") + e.description());
        return false;
    }
    // Reached only once Update has succeeded, so the flag and createdCode() never announce a row
    // that was not written.
    creation().Fl_ArtiCree = true;
    created_ = CTX_CODART->text();

    // A bought article skips the question, as made is tested first. The parts window is opened
    // before close() because it takes this dialog as its parent.
    if (made && ui::MsgBox(services::TRAD(QStringLiteral(
                               "Désirez-vous saisir la décomposition de cet article (nomenclature et gamme) ?")),
                           ui::vbYesNo) == ui::vbYes) {
        ouvreNomenclature(this, created_);
    }
    close(CreationEnd::Saved);
    return true;
}

// The unloading() test keeps the focus lost during closing from starting a type check or a
// calculation. The other filtered fields all share Calcul_PV. The event is passed on afterwards,
// so the field still does its own focus handling.
bool FCREARTI::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::FocusOut && !unloading()) {
        if (watched == CTX_TYPE)
            CTX_TYPE_LostFocus();
        else
            Calcul_PV();
    }
    return QDialog::eventFilter(watched, e);
}

}  // namespace articles
