/*
 * Builds the modal search dialog and runs its searches on the shared OUTILS_GRILLE state, which
 * gives the active column's field, cell type, title and data source. Cmd_GoCherche_Click turns the
 * typed value into one criterion according to the cell type and hands it to FindFirst or FindNext.
 * The caption of the search button decides which, so it is what the dialog remembers between two
 * presses, and typing a new value resets it. The value is checked when the box loses the focus and
 * read again when the search starts. Closing goes through done(), which restores the pointer and
 * unloads the window.
 */
#include "services/grids/FCHERCHE.h"

#include "platform/db/db.h"
#include "platform/sys/dates.h"
#include "platform/ui/app.h"
#include "platform/ui/bound/boundgrid.h"
#include "platform/ui/bound/datasource.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/keys.h"
#include "platform/ui/windows.h"
#include "services/G_SERV.h"
#include "services/TRAD.h"
#include "services/grids/Outils_Grille.h"
#include "services/grids/criteria.h"
#include "services/grids/data_routines.h"
#include "services/workarea.h"

#include <QFocusEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace services {

namespace {

// Compared with the button's caption in Cmd_GoCherche_Click: this exact text means FindNext, any
// other caption, the initial "&Rechercher" included, means FindFirst.
const QString Suivant = QStringLiteral("Suivant");
const QString Rechercher = QStringLiteral("Rechercher");

// The number routine's reading; nullopt when the text is not a number.
std::optional<double> readNumber(const QString& v)
{
    try {
        return Val_Num(v);
    } catch (const ConversionError&) {
        // Val_Num reports a bad text by exception; both callers want a plain test, so that they
        // can show their message and keep the dialog open.
        return std::nullopt;
    }
}

// The cell types whose value is read as a number, both in the focus check and in the criterion.
bool isNumeric(int type) { return type == ui::CellTypeFloat || type == ui::CellTypeInteger || type == ui::CellTypeNumber; }

}  // namespace

FCHERCHE::FCHERCHE(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FCHERCHE"));
    setWindowTitle(QStringLiteral("Recherche sur"));
    setModal(true);

    FND_LabelRech = new QLabel(QStringLiteral("Chaine recherchée:"), this);
    FND_LabelRech->setObjectName(QStringLiteral("FND_LabelRech"));
    CTX3_CHERCHE = new QLineEdit(this);
    CTX3_CHERCHE->setObjectName(QStringLiteral("CTX3_CHERCHE"));
    const QString labels[] = {QStringLiteral("Champ entier"), QStringLiteral("Début de champ"),
                              QStringLiteral("N'importe où dans le champ")};
    // The three buttons share one object name and differ by their Index property. Their order is
    // the value option() returns, so it must match the cases in Cmd_GoCherche_Click.
    for (int i = 0; i < 3; ++i) {
        auto* b = new QRadioButton(labels[i], this);
        b->setObjectName(QStringLiteral("FND3_OPTRECH"));
        b->setProperty("Index", i);
        b->installEventFilter(this);
        FND3_OPTRECH.append(b);
    }
    FND3_OPTRECH[2]->setChecked(true);
    Cmd_GoCherche = new QPushButton(QStringLiteral("&Rechercher"), this);
    Cmd_GoCherche->setObjectName(QStringLiteral("Cmd_GoCherche"));
    Cmd_GoCherche->setToolTip(QStringLiteral("Lancer la recherche"));
    Cmd_FinCherche = new QPushButton(QStringLiteral("&Fermer"), this);
    Cmd_FinCherche->setObjectName(QStringLiteral("Cmd_FinCherche"));
    Cmd_FinCherche->setToolTip(QStringLiteral("Fermer la fenêtre"));
    for (QPushButton* b : {Cmd_GoCherche, Cmd_FinCherche}) {
        // A push button in a QDialog is auto-default unless told otherwise, and Enter could then
        // press it instead of moving to the next field.
        b->setAutoDefault(false);
        b->setDefault(false);
    }

    auto* layout = new QGridLayout(this);
    layout->addWidget(FND_LabelRech, 0, 0);
    layout->addWidget(CTX3_CHERCHE, 0, 1, 1, 2);
    for (int i = 0; i < 3; ++i)
        layout->addWidget(FND3_OPTRECH[i], 1, i);
    layout->addWidget(Cmd_GoCherche, 2, 1);
    layout->addWidget(Cmd_FinCherche, 2, 2);

    connect(Cmd_GoCherche, &QPushButton::clicked, this, &FCHERCHE::Cmd_GoCherche_Click);
    connect(Cmd_FinCherche, &QPushButton::clicked, this, &FCHERCHE::Cmd_FinCherche_Click);
    connect(CTX3_CHERCHE, &QLineEdit::textChanged, this, [this] {
        // A new value: the next search starts from the first record.
        if (Cmd_GoCherche->text() != Rechercher)
            Cmd_GoCherche->setText(Rechercher);
    });
    CTX3_CHERCHE->installEventFilter(this);

    ui::load(this);
    centreInWorkArea(this);
    if (option() < 0)
        FND3_OPTRECH[0]->setChecked(true);
    Traduit_Form(this);
    setWindowTitle(TRAD("Recherche sur [") + outilsGrille().Titre_Outil + QStringLiteral("]"));    ui::widenToTitle(this);
}

void FCHERCHE::done(int result)
{
    // Escape and the window's close button also end here, through QDialog::reject(). The loaded
    // test keeps a repeated call from unloading the window twice.
    QDialog::done(result);
    ui::setMousePointer(ui::vbDefault);
    if (ui::isLoaded(this))
        ui::unload(this);
}

int FCHERCHE::option() const
{
    for (int i = 0; i < FND3_OPTRECH.size(); ++i)
        if (FND3_OPTRECH[i]->isChecked())
            return i;
    return -1;
}

bool FCHERCHE::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Enter acts as Tab in the value box and on the option buttons; returning true stops the
        // key itself from going any further.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            ui::Envoi_Touches(QStringLiteral("{TAB}"));
            return true;
        }
    } else if (event->type() == QEvent::FocusOut && watched == CTX3_CHERCHE && isVisible()) {
        // The focus leaving for another field of the dialog; not the dialog losing the activation
        // (another program, a message box), which would check the value again and again.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            CTX3_CHERCHE_LostFocus();
    }
    return QDialog::eventFilter(watched, event);
}

bool FCHERCHE::CTX3_CHERCHE_LostFocus()
{
    const int type = outilsGrille().Type_Outil;
    const QString v = CTX3_CHERCHE->text();
    if (type == ui::CellTypeDate) {
        if (v.isEmpty())
            return true;
        const auto d = sys::readDate(v);
        if (!d) {
            ui::MsgBox(TRAD("Saisie d'une date attendue."), ui::vbOKOnly);
            CTX3_CHERCHE->setFocus();
            return false;
        }
        // The date is rewritten in one form. If the text really changes, textChanged fires and the
        // next search starts from the first record; a date already in this form keeps "Suivant".
        CTX3_CHERCHE->setText(d->toString(QStringLiteral("dd/MM/yyyy")));
    } else if (isNumeric(type)) {
        if (v.trimmed().isEmpty()) {
            // An empty number box means zero: leaving it writes 0, so the search then looks for
            // records whose field equals 0.
            CTX3_CHERCHE->setText(QStringLiteral("0"));
            return true;
        }
        if (!readNumber(v)) {
            ui::MsgBox(TRAD("Saisie d'une valeur numérique attendue."), ui::vbOKOnly);
            CTX3_CHERCHE->setFocus();
            return false;
        }
    }
    return true;
}

void FCHERCHE::Cmd_FinCherche_Click()
{
    Libere_RowSource(this);
    done(QDialog::Rejected);
}

void FCHERCHE::Cmd_GoCherche_Click()
{
    OUTILS_GRILLE& o = outilsGrille();
    QString v = CTX3_CHERCHE->text();
    if (v.isEmpty()) {
        CTX3_CHERCHE->setFocus();
        return;
    }
    ui::setMousePointer(ui::vbHourglass);
    const QString f = o.Champ_Outil;
    QString criterion;
    if (o.Type_Outil == ui::CellTypeDate) {
        // Read again rather than relying on the focus check, because the criterion is built from
        // the date itself. A refusal must also undo the hourglass set above.
        const auto d = sys::readDate(v);
        if (!d) {
            ui::setMousePointer(ui::vbDefault);
            ui::MsgBox(TRAD("Saisie d'une date attendue."), ui::vbOKOnly);
            CTX3_CHERCHE->setFocus();
            return;
        }
        criterion = f + QStringLiteral(" =") + db::quoteDate(*d) + QLatin1Char(' ');
    } else if (isNumeric(o.Type_Outil)) {
        const auto n = readNumber(v);
        if (!n) {
            ui::setMousePointer(ui::vbDefault);
            ui::MsgBox(TRAD("Saisie d'une valeur numérique attendue."), ui::vbOKOnly);
            CTX3_CHERCHE->setFocus();
            return;
        }
        criterion = f + QStringLiteral(" =") + numberLiteral(*n) + QLatin1Char(' ');
    } else if (o.Type_Outil == ui::CellTypeCheckBox) {
        const QString u = v.toUpper();
        // "oui" becomes "OUI", which fires textChanged and resets the caption. On the next press
        // the text is already in capitals, nothing fires, and "Suivant" still leads to FindNext.
        CTX3_CHERCHE->setText(u);
        if (u == "OUI" || u == "VRAI" || u == "TRUE")
            criterion = f + QStringLiteral(" =True");
        else if (u == "NON" || u == "FAUX" || u == "FALSE")
            criterion = f + QStringLiteral(" =False");
    } else {
        // The option counts only for the remaining cell types. For the value "Dup", 1 compares
        // Left(field,3) with it, and 2 keeps the records where inStr finds it at a non-zero
        // position.
        switch (option()) {
        case 0:
            criterion = f + QStringLiteral(" =") + db::quoteText(v);
            break;
        case 1:
            criterion = QStringLiteral("Left(") + f + QLatin1Char(',') + QString::number(v.size()) + QStringLiteral(") =")
                        + db::quoteText(v);
            break;
        default:
            criterion = QStringLiteral("inStr(1,") + f + QLatin1Char(',') + db::quoteText(v) + QStringLiteral(") <> 0");
            break;
        }
    }
    if (criterion.isEmpty()) {
        ui::setMousePointer(ui::vbDefault);
        return;
    }

    ui::DataSource* data = o.Data_Outil;
    try {
        auto rs = data->Recordset();
        db::Bookmark before;
        // A bookmark needs a current record, so none is taken at the beginning or end of the
        // recordset, or without a recordset.
        const bool hadCurrent = rs && !rs->Eof() && !rs->Bof();
        if (hadCurrent)
            before = rs->getBookmark();
        if (Cmd_GoCherche->text() == Suivant)
            data->FindNext(criterion);
        else
            data->FindFirst(criterion);
        ui::DoEvents();
        rs = data->Recordset();
        if (!rs || rs->NoMatch()) {
            // Nothing found: the list stays on the record it was on.
            if (hadCurrent && rs && (rs->Eof() || rs->Bof() || rs->getBookmark() != before))
                data->setBookmark(before);
            ui::setMousePointer(ui::vbDefault);
            ui::MsgBox(TRAD("Elément non trouvé. Fin de la recherche."), ui::vbOKOnly);
            // With the caption reset, pressing the button again searches from the first record.
            Cmd_GoCherche->setText(Rechercher);
            Cmd_FinCherche->setFocus();
        } else {
            Cmd_GoCherche->setText(Suivant);
        }
    } catch (const db::Error& e) {
        ui::setMousePointer(ui::vbDefault);
        ui::MsgBox(QStringLiteral("Recherche (ERR. ") + QString::number(e.number()) + QStringLiteral("): ") + e.description(),
                   ui::vbOKOnly);
    }
    ui::setMousePointer(ui::vbDefault);
}

}  // namespace services
