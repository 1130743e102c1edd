/*
 * Composes an article code from the segments that its family defines. Form_Load turns each segment
 * row into one visible entry and keeps its kind, length and decimals as text in hidden boxes
 * beside it. Enter in an entry passes those texts to checkSegment, and an accepted entry is
 * written back completed before a simulated Tab moves on. The composed code is refreshed when a
 * changed entry loses the focus, after the entries are emptied, or at load when nothing is left to
 * type. Cmd_Ok_Click then appends the code shown to the family code and hands the result to the
 * shared creation record and to the signal.
 */
#include "articles/FCOMPART.h"

#include "articles/G_STOCK.h"
#include "articles/creation.h"
#include "data/names.h"
#include "platform/ui/bound/makers.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/keys.h"
#include "platform/ui/windows.h"
#include "services/TRAD.h"
#include "services/values.h"
#include "services/workarea.h"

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

const QString Constant = QStringLiteral("K");

// Text that is not a whole number, the empty text included, counts as 0, so an empty decimals box
// means a number without decimals.
int numberOf(const QString& text)
{
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    return ok ? n : 0;
}

// A negative count gives an empty text, so an entry that already fills its length gets no padding.
QString zeros(int n) { return QString(qMax(0, n), QLatin1Char('0')); }

QString field(const char* name) { return QString::fromLatin1(name); }

}  // namespace

// Works on texts alone and shows nothing itself. With type N, length 8 and decimals 2, "12.5" is
// completed to "12.50" and then padded to "00012.50", while "12" becomes "00012.00".
SegmentCheck checkSegment(const QString& type, const QString& length, const QString& decimals, const QString& entry)
{
    using services::TRAD;
    SegmentCheck r;
    // Set before any test, so that each refusal returns the entry exactly as typed. For type C and
    // free segments it is also the accepted result, outer spaces included; Compose_Code trims them
    // later.
    r.entry = entry;
    QString t = entry.trimmed();
    const int longueur = numberOf(length);
    const int dec = numberOf(decimals);
    if (type == QLatin1String("C")) {
        if (t.size() != longueur) {
            r.message = TRAD(QStringLiteral("Longueur obligatoire : ")) + length + TRAD(QStringLiteral(" caractères"));
            return r;
        }
    } else if (type == QLatin1String("N")) {
        int point = 0;  // position, counted from 1, of the last point
        for (int i = 0; i < t.size(); ++i) {
            const QChar c = t[i];
            if (c == QLatin1Char('.'))
                point = i + 1;
            else if (!(c >= QLatin1Char('0') && c <= QLatin1Char('9'))) {
                r.message = TRAD(QStringLiteral("Champ numérique (chiffres ou .)"));
                return r;
            }
        }
        if (dec != 0) {
            if (point > 0) {
                // The position counts from 1, so the difference is the number of characters after
                // the point: in "12.5" the point is at 3 and 4 - 3 leaves 1. An entry ending in
                // its point has 0 and receives all its decimals.
                const int typed = t.size() - point;
                if (typed > dec) {
                    r.message = TRAD(QStringLiteral("Maximum ")) + decimals + TRAD(QStringLiteral(" décimales"));
                    return r;
                }
                t += zeros(dec - typed);
            } else if (!t.isEmpty()) {
                // A whole number typed where decimals are kept: its decimals are zeros.
                t += QLatin1Char('.') + zeros(dec);
            }
        } else if (point > 0) {
            r.message = TRAD(QStringLiteral("Un nombre entier est attendu"));
            return r;
        }
        // Measured after the decimals were added, so the point and the decimals use up length too.
        // With length 5 and decimals 2, "123" has become "123.00", six characters, and is refused.
        if (t.size() > longueur) {
            r.message = TRAD(QStringLiteral("Longueur limitée à ")) + length + TRAD(QStringLiteral(" (chiffres ou .)"));
            return r;
        }
        // An empty numeric entry ends up as zeros over the whole length: length 4 gives "0000".
        r.entry = zeros(longueur - t.size()) + t;
    }
    // Segments that are neither C nor N come here without any test.
    r.accepted = true;
    return r;
}

FCOMPART::FCOMPART(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FCOMPART"));
    setWindowTitle(QStringLiteral("Composition du code article"));
    // The window does not block its opener, which learns the result through codeComposed.
    setModal(false);
    CTL_CODFAM = ui::label(this, QStringLiteral("CTL_CODFAM"), QStringLiteral("Code article"));
    CTX_CODFAM = ui::textBox(this, QStringLiteral("CTX_CODFAM"));
    CTX_CODFAM->setReadOnly(true);
    CTX_SUITE_CODE = ui::textBox(this, QStringLiteral("CTX_SUITE_CODE"));
    CTX_SUITE_CODE->setReadOnly(true);
    auto* head = new QHBoxLayout;
    head->addWidget(CTL_CODFAM);
    head->addWidget(CTX_CODFAM);
    head->addWidget(CTX_SUITE_CODE, 1);

    auto* rows = new QGridLayout;
    for (int i = 0; i < Rows; ++i) {
        auto* title = ui::label(this, QStringLiteral("CTL_ARG"), QString());
        auto* entry = ui::textBox(this, QStringLiteral("CTX_ARG"));
        title->setProperty("Index", i);
        entry->setProperty("Index", i);
        // Entries stay hidden until Form_Load gives them a segment. The first hidden one marks the
        // end of the list for Compose_Code and Cmd_Annuler_Click.
        entry->setVisible(false);
        entry->installEventFilter(this);
        // textEdited reports typing only, not setText, so code that changes an entry itself has to
        // set changed_ too.
        connect(entry, &QLineEdit::textEdited, this, [this, i] { changed_[i] = true; });
        CTL_ARG << title;
        CTX_ARG << entry;
        for (auto* hidden : {&CTX_TYPE, &CTX_LONG, &CTX_NBRDEC}) {
            auto* box = new QLineEdit(this);
            box->setVisible(false);
            box->setProperty("Index", i);
            *hidden << box;
        }
        CTX_TYPE[i]->setObjectName(QStringLiteral("CTX_TYPE"));
        CTX_LONG[i]->setObjectName(QStringLiteral("CTX_LONG"));
        CTX_NBRDEC[i]->setObjectName(QStringLiteral("CTX_NBRDEC"));
        rows->addWidget(title, i, 0);
        rows->addWidget(entry, i, 1);
    }
    rows->setColumnMinimumWidth(0, 180);
    rows->setColumnStretch(1, 1);
    // Also gives the vector its size: without it, the indexing in eventFilter and in the lambdas
    // above would go out of range.
    changed_.fill(false, Rows);

    Cmd_Ok = ui::commandButton(this, QStringLiteral("Cmd_Ok"), QStringLiteral("&Ok"),
                               QStringLiteral("Accepter le code article"));
    Cmd_Annuler = ui::commandButton(this, QStringLiteral("Cmd_Annuler"), QStringLiteral("A&nnuler"),
                                    QStringLiteral("Annuler la saisie"));
    Cmd_Fermer = ui::commandButton(this, QStringLiteral("Cmd_Fermer"), QStringLiteral("&Fermer"),
                                   QStringLiteral("Fermer la fenêtre"));
    connect(Cmd_Ok, &QPushButton::clicked, this, &FCOMPART::Cmd_Ok_Click);
    connect(Cmd_Annuler, &QPushButton::clicked, this, &FCOMPART::Cmd_Annuler_Click);
    connect(Cmd_Fermer, &QPushButton::clicked, this, &FCOMPART::Cmd_Fermer_Click);
    auto* bar = new QHBoxLayout;
    bar->addStretch(1);
    bar->addWidget(Cmd_Ok);
    bar->addWidget(Cmd_Annuler);
    bar->addWidget(Cmd_Fermer);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(head);
    layout->addLayout(rows);
    layout->addStretch(1);
    layout->addLayout(bar);
}

bool FCOMPART::isConstant(int index) const { return CTX_TYPE[index]->text() == Constant; }

void FCOMPART::Form_Load()
{
    ui::load(this);
    services::centreInWorkArea(this);
    Ouvre_Stock();
    // Code_Arti is both input and output: it holds the family code here, and Cmd_Ok_Click replaces
    // it with the full code.
    const QString family = creation().Code_Arti;
    const db::RecordsetPtr rs = stock().RS_FamDet;
    if (!rs)
        return;
    const QString codeField = field(data::TFAM_DETAIL::CODE);
    int row = 0;
    int variables = 0;
    try {
        rs->Seek(QStringLiteral(">="), {family});
        db::DBEngine::Idle(db::dbFreeLocks);
        // Only the family's own rows define it: a later family found by the seek does not.
        if (rs->NoMatch() || rs->Eof() || services::textOrEmpty(rs->value(codeField)) != family) {
            ui::MsgBox(services::TRAD(QStringLiteral("La définition du code article n'a pas été saisie pour la famille ")) +
                       family);
            return;
        }
        CTX_CODFAM->setText(family);
        for (; !rs->Eof() && services::textOrEmpty(rs->value(codeField)) == family; rs->MoveNext()) {
            // Tested before the row is used, so a family of exactly ten segments loads without the
            // message and an eleventh never reaches the arrays.
            if (row == Rows) {
                ui::MsgBox(services::TRAD(QStringLiteral(
                    "Cette famille a plus de dix segments : seuls les dix premiers sont proposés.")));
                break;
            }
            // A segment without type, length or title reads as a free segment of length 0 without
            // title.
            const QString type = services::textOrEmpty(rs->value(field(data::TFAM_DETAIL::TYPE)));
            const QVariant length = rs->value(field(data::TFAM_DETAIL::LONG_));
            const QVariant decimals = rs->value(field(data::TFAM_DETAIL::NBRDEC));
            const QString title = services::textOrEmpty(rs->value(field(data::TFAM_DETAIL::TITRE)));
            CTX_ARG[row]->setVisible(true);
            CTX_TYPE[row]->setText(type);
            CTX_LONG[row]->setText(length.isNull() ? QStringLiteral("0") : QString::number(length.toInt()));
            CTX_NBRDEC[row]->setText(decimals.isNull() ? QString() : QString::number(decimals.toInt()));
            // The title of a constant segment is its content, so it goes into the entry and the
            // caption stays empty. It is read-only, Tab passes over it, and it does not count as
            // something to type.
            if (type == Constant) {
                CTX_ARG[row]->setText(title);
                CTX_ARG[row]->setReadOnly(true);
                CTX_ARG[row]->setFocusPolicy(Qt::ClickFocus);
            } else {
                CTL_ARG[row]->setText(title);
                ++variables;
            }
            ++row;
        }
    } catch (const db::Error& e) {
        ui::MsgBox(QStringLiteral("Proc. FCOMPART/form_load : ") + e.description() + QStringLiteral(" (") +
                   QString::number(e.number()) + QStringLiteral(")"));
        return;
    }
    // With constants only, no entry is ever edited and no focus change would compose the code, so
    // it is done here.
    if (variables == 0)
        Compose_Code();
    services::Traduit_Form(this);
}

void FCOMPART::Compose_Code()
{
    QString suite;
    // isHidden tells whether the entry itself was hidden, even while the window is not yet on
    // screen; isVisible would be false for all entries during Form_Load.
    for (int i = 0; i < Rows && !CTX_ARG[i]->isHidden(); ++i)
        suite += CTX_ARG[i]->text().trimmed();
    CTX_SUITE_CODE->setText(suite);
}

bool FCOMPART::checkEntry(int index)
{
    QLineEdit* entry = CTX_ARG[index];
    const SegmentCheck check =
        checkSegment(CTX_TYPE[index]->text(), CTX_LONG[index]->text(), CTX_NBRDEC[index]->text(), entry->text());
    if (!check.accepted) {
        ui::MsgBox(check.message);
        entry->setFocus();
        return false;
    }
    // setText does not raise textEdited, so the change is marked by hand. The Tab sent below then
    // takes the focus away, and eventFilter recomposes the code with the completed entry.
    if (check.entry != entry->text()) {
        entry->setText(check.entry);
        changed_[index] = true;
    }
    ui::Envoi_Touches(QStringLiteral("{TAB}"));
    return true;
}

void FCOMPART::Cmd_Ok_Click()
{
    creation().Code_Arti = CTX_CODFAM->text() + CTX_SUITE_CODE->text();
    // The copy is taken before the window closes, so the signal carries this code whatever happens
    // to the shared record meanwhile.
    const QString code = creation().Code_Arti;
    done(QDialog::Accepted);
    emit codeComposed(code);
}

void FCOMPART::Cmd_Annuler_Click()
{
    for (int i = 0; i < Rows && !CTX_ARG[i]->isHidden(); ++i) {
        // Constants keep their text, since they belong to the family's definition. The window
        // stays open for a new entry.
        if (!isConstant(i) && !CTX_ARG[i]->text().isEmpty()) {
            CTX_ARG[i]->clear();
            changed_[i] = true;
        }
    }
    // The code shown follows the emptied entries: accepting now gives no segment typed before.
    Compose_Code();
    if (!CTX_ARG[0]->isHidden())
        CTX_ARG[0]->setFocus();
}

// The simulated Escape arrives in keyPressEvent, which closes the window as rejected and leaves
// Code_Arti alone.
void FCOMPART::Cmd_Fermer_Click() { ui::Envoi_Touches(QStringLiteral("{ESC}")); }

bool FCOMPART::eventFilter(QObject* watched, QEvent* e)
{
    // The cast serves only to compare addresses; an object that is not an entry gives -1 and
    // passes through.
    const int index = CTX_ARG.indexOf(static_cast<QLineEdit*>(watched));
    if (index >= 0 && !unloading_) {
        if (e->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(e)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                checkEntry(index);
                // Enter stops here, otherwise the dialog could take it as a press of its default
                // button.
                return true;
            }
        } else if (e->type() == QEvent::FocusIn && isConstant(index)) {
            ui::Envoi_Touches(QStringLiteral("{TAB}"));
        } else if (e->type() == QEvent::FocusOut && changed_[index]) {
            // changed_ stays set once an entry was changed, so later focus losses compose again,
            // with the same result if nothing moved.
            Compose_Code();
        }
    }
    return QDialog::eventFilter(watched, e);
}

void FCOMPART::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape) {
        done(QDialog::Rejected);
        return;
    }
    QDialog::keyPressEvent(e);
}

void FCOMPART::done(int result) { ui::closeAndUnload(this, unloading_, result); }

}  // namespace articles
