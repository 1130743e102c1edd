// The entry line of the composition: its fields and keys, the loading of a stock article or a
// tariff row into it with its gross prices by the material tariff mode, the lookup of a typed
// code (with the offers to create what does not exist), the quantity-band prices, the floor price,
// the exchange of the two sale prices and the clear button.
#include "composition/FCOMPO.h"

#include "articles/FCOMPART.h"
#include "articles/FCREARTI.h"
#include "articles/FCRETTRF.h"
#include "articles/G_STOCK.h"
#include "data/names.h"
#include "platform/ui/bound/datasource.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/keys.h"
#include "platform/ui/windows.h"
#include "services/G_SERV.h"
#include "services/TRAD.h"
#include "services/formats.h"
#include "services/values.h"
#include "app/APPLIDEV.h"
#include "app/quantities.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

#include <utility>

namespace composition {

using services::TRAD;

namespace {

// The tabs of the lists.
constexpr int OngletOptions = 0, OngletArticles = 1, OngletTarifs = 3;

// A price put into the entry line: two decimals, the workstation's separator, no blank around.
QString textePrix(double prix) { return services::formatNumber(prix, QStringLiteral("# ### ##0.00")).trimmed(); }

// The data:: field and table names are plain char constants; this turns them into the QString that
// recordsets, SQL texts and the tariff readers take.
QString nomChamp(const char* nom) { return QString::fromLatin1(nom); }

// A value of the tariff list as a number: Null and an empty text are 0, a text is read as typed.
double nombre(const QVariant& v)
{
    // Null is tested first, so a missing price, rate or flag counts as 0 and the callers need no
    // check of their own.
    if (v.isNull())
        return 0;
    if (v.typeId() == QMetaType::QString)
        return services::Val_Num(v.toString());
    // Lets a yes/no field such as PasDeRemise be read like the numbers and compared with 0.
    if (v.typeId() == QMetaType::Bool)
        return v.toBool() ? 1 : 0;
    return v.toDouble();
}

double nombreOuZero(const QVariant& v) { return v.isNull() ? 0.0 : v.toDouble(); }

void selectionneTout(QLineEdit* champ)
{
    // After the focus change settles (a mouse click would otherwise place the caret).
    QPointer<QLineEdit> e = champ;
    // The field is the timer's context, so the call is dropped if the field is destroyed first.
    // The focus test covers a field already left by then, which must not end up with its text
    // selected.
    QTimer::singleShot(0, champ, [e] {
        if (e && e->hasFocus())
            e->selectAll();
    });
}

// Return on the main keyboard and Enter on the keypad are two different keys in Qt; both have to
// count as validation.
bool estEntree(const QKeyEvent* k) { return k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter; }

// The handlers of the entry fields: focus received, keys, focus lost. A field that loses the focus
// because its window gave way to another window (a message box, the word processor) has not been
// left: nothing runs then.
class ToucheSaisie final : public QObject {
public:
    // The form is the filter's parent and so its owner: the filter goes with the form, and f_
    // needs no separate guard.
    explicit ToucheSaisie(FCOMPO* f) : QObject(f), f_(f) {}

    // Focus events are only observed: false is returned so that the field still handles them
    // itself. For a key press the answer comes from touche, where true swallows the key before the
    // field sees it.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::FocusIn:
            focusIn(watched);
            return false;
        case QEvent::FocusOut: {
            const auto reason = static_cast<QFocusEvent*>(event)->reason();
            // A popup, such as the field's own context menu, takes the focus without the user
            // leaving the field, so it is excluded together with a change of active window. A
            // setFocus() call made in code carries another reason and does count as leaving.
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
                focusOut(watched);
            return false;
        }
        case QEvent::KeyPress:
            return touche(watched, static_cast<QKeyEvent*>(event));
        default:
            return false;
        }
    }

private:
    // The code and price fields have handlers of their own on the form; quantity, unit and type
    // only need their content selected so that typing replaces it.
    void focusIn(QObject* w)
    {
        if (w == f_->CTX_CODART)
            f_->CTX_CODART_GotFocus();
        else if (w == f_->CTX_TPRO_PU)
            f_->CTX_TPRO_PU_GotFocus();
        else if (w == f_->CTX_QTE || w == f_->CTX_UNITE || w == f_->CTX_TYPE)
            selectionneTout(static_cast<QLineEdit*>(w));
    }

    // Only three fields have work to do when left: the code is looked up, the quantity applies its
    // band price and the price is checked against the floor. The other watched fields fall
    // through.
    void focusOut(QObject* w)
    {
        if (w == f_->CTX_CODART)
            f_->CTX_CODART_LostFocus();
        else if (w == f_->CTX_QTE)
            f_->CTX_QTE_LostFocus();
        else if (w == f_->CTX_TPRO_PU)
            f_->CTX_TPRO_PU_LostFocus();
    }

    // The result is handed back unchanged as the filter's answer, so true drops the key and false
    // lets the field receive it.
    static bool filtreNumerique(QLineEdit* champ, QKeyEvent* k) { return services::filtreSaisieNum(champ, *k, 1); }

    // Returns true when the key has been dealt with here. Enter never reaches the fields that use
    // it for navigation; each branch sends the focus on, and that move in turn fires the
    // focus-lost handler of the field being left.
    bool touche(QObject* w, QKeyEvent* k)
    {
        if (w == f_->CTX_CODART) {
            if (!estEntree(k))
                return false;
            // Leaving by a simulated Tab makes the field lose the focus in the ordinary way, so
            // CTX_CODART_LostFocus does the lookup and Enter needs no lookup code of its own.
            ui::Envoi_Touches(QStringLiteral("{TAB}"));
            return true;
        }
        if (w == f_->CTX_QTE) {
            if (estEntree(k)) {
                // The focus-out of the quantity is delivered before the focus-in of the price, so
                // CTX_QTE_LostFocus has already put the band price in place when the price text
                // gets selected.
                f_->CTX_TPRO_PU->setFocus();
                return true;
            }
            return filtreNumerique(f_->CTX_QTE, k);
        }
        if (w == f_->CTX_TPRO_PU) {
            // Only a bare F4 exchanges the prices; with a modifier, as in Alt+F4, the key goes on
            // to the numeric filter.
            if (k->key() == Qt::Key_F4 && k->modifiers() == Qt::NoModifier) {
                f_->Echange_Prix();
                return true;
            }
            if (estEntree(k)) {
                f_->CTX_QTE->setFocus();
                return true;
            }
            return filtreNumerique(f_->CTX_TPRO_PU, k);
        }
        if (w == f_->CTX_UNITE) {
            if (!estEntree(k))
                return false;
            // The type field can be hidden, and a hidden field cannot take the focus, so Enter
            // then goes straight to the description.
            if (f_->CTX_TYPE->isVisible())
                f_->CTX_TYPE->setFocus();
            else
                f_->CTX_TPRO_LIB->setFocus();
            return true;
        }
        if (w == f_->CTX_TYPE) {
            if (!estEntree(k))
                return false;
            f_->CTX_TPRO_LIB->setFocus();
            return true;
        }
        if (w == f_->CTX_TXTVA)
            return filtreNumerique(f_->CTX_TXTVA, k);  // Enter too is dropped there
        return false;
    }

    FCOMPO* f_;
};

}  // namespace

// ---- The fields --------------------------------------------------------------------------------

QGroupBox* FCOMPO::construitLigneSaisie()
{
    Frm_article = new QGroupBox(QStringLiteral("Article"), this);
    Frm_article->setObjectName(QStringLiteral("Frm_article"));
    auto* gl = new QGridLayout(Frm_article);
    gl->setContentsMargins(4, 2, 4, 2);
    gl->setVerticalSpacing(2);
    // Creates a field whose object name is the member's name. A longueur of 0 leaves Qt's default
    // length in place, so only fields with a real limit pass one, for instance 10 for the
    // quantity.
    auto texte = [this](const char* name, int longueur = 0, bool droite = false) {
        auto* e = new QLineEdit(Frm_article);
        e->setObjectName(QLatin1String(name));
        if (longueur > 0)
            e->setMaxLength(longueur);
        if (droite)
            e->setAlignment(Qt::AlignRight);
        return e;
    };
    // Captions that no other code needs to find pass nullptr and stay without an object name.
    auto etiquette = [this](const char* name, const QString& caption) {
        auto* l = new QLabel(caption, Frm_article);
        if (name)
            l->setObjectName(QLatin1String(name));
        return l;
    };
    CTX_CODART = texte("CTX_CODART");
    CTX_TPRO_LIB = texte("CTX_TPRO_LIB");
    CTX_QTE = texte("CTX_QTE", 10, true);
    CTX_UNITE = texte("CTX_UNITE", 4);
    CTX_TYPE = texte("CTX_TYPE", 1);
    CTX_TPRO_PU = texte("CTX_TPRO_PU", 0, true);
    CTX_PDR = texte("CTX_PDR", 0, true);
    CTX_CODFOURN = texte("CTX_CODFOURN");
    CTX_TXTVA = texte("CTX_TXTVA", 5, true);
    CTX_POIDS = texte("CTX_POIDS", 0, true);
    CHK_PasDeRemise = new QCheckBox(Frm_article);
    CHK_PasDeRemise->setObjectName(QStringLiteral("CHK_PasDeRemise"));
    CHK_PasDeRemise->setToolTip(QStringLiteral("Pas de remise"));
    CTL_Prod = etiquette("CTL_Prod", QStringLiteral("Code"));
    CTL_TYPE = etiquette("CTL_TYPE", QStringLiteral("Type"));
    CTL_PU = etiquette("CTL_PU", QStringLiteral("Prix vendu"));
    CTL_CodFourn = etiquette("CTL_CodFourn", QStringLiteral("Fourn."));
    CTL_Poids = etiquette("CTL_Poids", QStringLiteral("Poids"));
    CTL_ChoixPrix = etiquette("CTL_ChoixPrix", QStringLiteral("(Prix 1<->2 : F4)"));
    // The hint starts hidden: CTX_TPRO_PU_GotFocus shows it only when a second price exists, and
    // CTX_TPRO_PU_LostFocus takes it away.
    CTL_ChoixPrix->hide();
    Cmd_Annule = new QPushButton(QStringLiteral("E&ffacer"), Frm_article);
    Cmd_Annule->setObjectName(QStringLiteral("Cmd_Annule"));
    Cmd_Annule->setToolTip(QStringLiteral("Effacer les informations article ci-dessus"));
    connect(Cmd_Annule, &QPushButton::clicked, this, &FCOMPO::Cmd_Annule_Click);

    gl->addWidget(CTL_Prod, 0, 0);
    gl->addWidget(CTX_CODART, 0, 1);
    gl->addWidget(etiquette(nullptr, QStringLiteral("Désignation")), 0, 2);
    gl->addWidget(CTX_TPRO_LIB, 0, 3, 1, 5);
    gl->addWidget(etiquette(nullptr, QStringLiteral("Qté")), 1, 0);
    gl->addWidget(CTX_QTE, 1, 1);
    gl->addWidget(etiquette(nullptr, QStringLiteral("Unité")), 1, 2);
    gl->addWidget(CTX_UNITE, 1, 3);
    gl->addWidget(CTL_TYPE, 1, 4);
    gl->addWidget(CTX_TYPE, 1, 5, Qt::AlignLeft);
    gl->addWidget(CTL_CodFourn, 1, 6);
    gl->addWidget(CTX_CODFOURN, 1, 7);
    gl->addWidget(CTL_PU, 2, 0);
    gl->addWidget(CTX_TPRO_PU, 2, 1);
    gl->addWidget(etiquette(nullptr, QStringLiteral("Prix de revient")), 2, 2);
    gl->addWidget(CTX_PDR, 2, 3);
    gl->addWidget(CTL_Poids, 2, 4);
    gl->addWidget(CTX_POIDS, 2, 5);
    gl->addWidget(etiquette(nullptr, QStringLiteral("TVA%")), 2, 6);
    // The VAT rate and the no-discount box share one grid cell through this inner layout; the rate
    // gets the stretch and the box keeps its natural width.
    auto* tva = new QHBoxLayout;
    tva->setContentsMargins(0, 0, 0, 0);
    tva->addWidget(CTX_TXTVA, 1);
    tva->addWidget(CHK_PasDeRemise);
    gl->addLayout(tva, 2, 7);
    gl->addWidget(CTL_ChoixPrix, 3, 1, 1, 3);
    gl->addWidget(Cmd_Annule, 3, 6, 1, 2, Qt::AlignRight);
    // The odd columns hold the fields and the even ones the captions, so extra width goes to the
    // fields.
    for (int c : {1, 3, 5, 7})
        gl->setColumnStretch(c, 1);
    for (QLineEdit* e : {CTX_QTE, CTX_TPRO_PU, CTX_PDR, CTX_POIDS, CTX_CODFOURN, CTX_UNITE})
        e->setMinimumWidth(70);
    CTX_TXTVA->setMinimumWidth(45);
    CTX_TYPE->setMaximumWidth(30);

    // The hidden companions that carry article data to the line writers.
    CTX_TPRO_PU_Bis = texte("CTX_TPRO_PU_Bis");
    CTX_USER1 = texte("CTX_USER1");
    CTX_USER2 = texte("CTX_USER2");
    CTX_USER3 = texte("CTX_USER3");
    CTX_USER4 = texte("CTX_USER4");
    CTX_REMPL = texte("CTX_REMPL");
    CTX_CLREM = texte("CTX_CLREM");
    CTX_TPRO_DESCR = texte("CTX_TPRO_DESCR");
    CTX_TPRO_DESCR2 = texte("CTX_TPRO_DESCR2");
    // These fields belong to the group box but to no layout, so without hide() they would show up
    // piled in its top left corner.
    for (QLineEdit* cache : {CTX_TPRO_PU_Bis, CTX_USER1, CTX_USER2, CTX_USER3, CTX_USER4, CTX_REMPL, CTX_CLREM,
                             CTX_TPRO_DESCR, CTX_TPRO_DESCR2})
        cache->hide();

    // The keyboard order differs from the grid order: the supplier, at the end of the second row,
    // comes before the price. setTabOrder links widgets in pairs, so each entry is chained to the
    // one before it and a new field only has to be inserted at its place.
    QWidget* ordre[] = {CTX_CODART, CTX_TPRO_LIB, CTX_QTE, CTX_UNITE, CTX_TYPE, CTX_CODFOURN,
                        CTX_TPRO_PU, CTX_PDR, CTX_POIDS, CTX_TXTVA, CHK_PasDeRemise, Cmd_Annule};
    for (std::size_t i = 1; i < std::size(ordre); ++i)
        setTabOrder(ordre[i - 1], ordre[i]);

    // One filter object serves the six fields that need handling and tells them apart by pointer.
    // Description, supplier, cost price and weight keep the plain behaviour of a line edit.
    auto* touches = new ToucheSaisie(this);
    for (QLineEdit* e : {CTX_CODART, CTX_QTE, CTX_TPRO_PU, CTX_UNITE, CTX_TYPE, CTX_TXTVA})
        e->installEventFilter(touches);
    CTX_QTE->setText(QStringLiteral("0"));
    return Frm_article;
}

// ---- Article pricing -----------------------------------------------------------------------------

db::RecordsetPtr FCOMPO::articlesGardes()
{
    // The recordset is fetched once and then kept in RS_Arti. While it is still null each call
    // tries again, so a stock database that becomes available later is picked up; callers must be
    // ready for a null result.
    if (!RS_Arti) {
        // The stock link's kept articles: one current article for the composition and its lines.
        if (app::applidev().Rep_Stock.isEmpty())
            return nullptr;
        if (!articles::stock().RS_Arti)
            articles::Ouvre_Stock();
        RS_Arti = articles::stock().RS_Arti;
    }
    return RS_Arti;
}

// Makes the article with this code the current record of the shared recordset and tells whether it
// exists. Init_Arti and the floor price check then read that current record, so they depend on the
// position left here.
bool FCOMPO::Posit_Arti(const QVariant& code)
{
    const db::RecordsetPtr rs = articlesGardes();
    if (!rs || rs->RecordCount() == 0)
        return false;
    const QString cherche = services::textOrEmpty(code);
    const QString codeField = nomChamp(data::TARTI::CODART);
    // When the current record already carries the code, compared without regard to case, the Seek
    // is skipped and the shared position does not move.
    if (!rs->Eof() && !rs->Bof()
        && services::textOrEmpty(rs->value(codeField)).compare(cherche, Qt::CaseInsensitive) == 0)
        return true;
    // A failed Seek leaves no usable current record, so after a false result the recordset must
    // not be read.
    rs->Seek(QStringLiteral("="), {cherche});
    db::DBEngine::Idle(db::dbFreeLocks);
    return !rs->NoMatch();
}

// Empties the line after a failed article load. The quantity, the VAT rate and the no-discount box
// are left as they are.
void FCOMPO::videLigne()
{
    for (QLineEdit* e : {CTX_CODFOURN, CTX_CODART, CTX_UNITE, CTX_TYPE, CTX_POIDS, CTX_USER1, CTX_USER2, CTX_USER3,
                         CTX_USER4, CTX_REMPL, CTX_CLREM, CTX_TPRO_PU, CTX_TPRO_PU_Bis, CTX_PDR, CTX_TPRO_LIB,
                         CTX_TPRO_DESCR, CTX_TPRO_DESCR2})
        e->clear();
}

// Loads the current record of the article recordset into the entry line, so Posit_Arti must have
// succeeded beforehand. The quantity is not touched; the caller resets it.
void FCOMPO::Init_Arti()
{
    // Everything is read before anything is written: a load that fails leaves an empty line,
    // never the fields of two articles side by side.
    auto echec = [this](const QString& description) {
        videLigne();
        show();
        raise();
        ui::MsgBox(QStringLiteral("Proc. Init_Arti: ") + description, ui::vbOKOnly);
    };
    try {
        const db::RecordsetPtr rs = articlesGardes();
        // Having no current record is raised as a database error so that it ends in the same
        // catch, and so the same cleared line and message, as a failed read.
        if (!rs || rs->Eof() || rs->Bof())
            throw db::Error(3021, QStringLiteral("Aucun enregistrement en cours."));
        auto v = [&](const char* nom) { return rs->value(nomChamp(nom)); };
        auto t = [&](const char* nom) { return services::textOrEmpty(v(nom)); };
        const QString code = t(data::TARTI::CODART);
        const QVariant pmp = v(data::TARTI::PMP);
        // A missing purchase price stops the load, whereas a missing sale price merely counts as
        // 0: the cost price is computed from PMP and a Null there would pass for a cost of
        // nothing.
        if (pmp.isNull()) {
            echec(QStringLiteral("le prix d'achat (PMP) de l'article ") + code + QStringLiteral(" n'est pas renseigné."));
            return;
        }
        const QVariant poids = v(data::TARTI::POIDS);
        // COEFFRG is a percentage added to the purchase price: a PMP of 80 with a COEFFRG of 5
        // gives 80 * 1.05 = 84. A Null coefficient adds nothing.
        const double revient = pmp.toDouble() * (1 + nombreOuZero(v(data::TARTI::COEFFRG)) / 100);
        double unitaire = 0, alternatif = 0;
        if (Tar_Mat == QLatin1String("R")) {
            // In cost mode both price fields hold the cost, so exchanging them changes nothing in
            // value. A mode other than R, V or P leaves both at 0.
            unitaire = alternatif = revient;
        } else if (Tar_Mat == QLatin1String("V") || Tar_Mat == QLatin1String("P")) {
            double s2 = nombreOuZero(v(data::TARTI::PVU2));
            double s1 = nombreOuZero(v(data::TARTI::PVU1));
            // A sale price of 0 means not filled in and borrows the other one: PVU1 = 12 with PVU2
            // = 0 gives 12 for both. Only when both are 0 does the line show a zero price.
            if (s2 == 0)
                s2 = s1;
            else if (s1 == 0)
                s1 = s2;
            unitaire = Tar_Mat == QLatin1String("V") ? s1 : s2;
            alternatif = Tar_Mat == QLatin1String("V") ? s2 : s1;
        }
        // The second description wins as soon as it holds something other than blanks; otherwise
        // the main one is used. The text goes in untrimmed.
        const QString libelle2 = t(data::TARTI::libart2);
        const QString libelle = libelle2.trimmed().isEmpty() ? t(data::TARTI::LIBART) : libelle2;
        // The values are taken out by position further down, from 0 to 10, so adding or moving an
        // entry here means renumbering the setText calls. A Null weight stays an empty text
        // instead of becoming 0.
        const QString valeurs[] = {t(data::TARTI::UNST_LIB), t(data::TARTI::Type),
                                   poids.isNull() ? QString() : services::numberText(poids.toDouble()),
                                   t(data::TARTI::USER1), t(data::TARTI::USER2), t(data::TARTI::USER3),
                                   t(data::TARTI::USER4), t(data::TARTI::REMPL), t(data::TARTI::CLREM),
                                   t(data::TARTI::DESCR), t(data::TARTI::INFOS)};

        // A stock article carries no supplier here, so one left by an earlier tariff row has to
        // go.
        CTX_CODFOURN->clear();
        CTX_CODART->setText(code);
        CTX_UNITE->setText(valeurs[0]);
        CTX_TYPE->setText(valeurs[1]);
        CTX_POIDS->setText(valeurs[2]);
        CTX_USER1->setText(valeurs[3]);
        CTX_USER2->setText(valeurs[4]);
        CTX_USER3->setText(valeurs[5]);
        CTX_USER4->setText(valeurs[6]);
        CTX_REMPL->setText(valeurs[7]);
        CTX_CLREM->setText(valeurs[8]);
        CTX_TPRO_PU->setText(textePrix(unitaire));
        // The price that the mode did not select is kept in the hidden field, where Echange_Prix
        // finds it for F4.
        CTX_TPRO_PU_Bis->setText(textePrix(alternatif));
        CTX_PDR->setText(textePrix(revient));
        CTX_TPRO_LIB->setText(libelle);
        CTX_TPRO_DESCR->setText(valeurs[9]);
        CTX_TPRO_DESCR2->setText(valeurs[10]);
    } catch (const db::Error& e) {
        echec(e.description());
    } catch (const services::ConversionError& e) {
        echec(e.description());
    }
}

// Loads a row of the tariff list, counted from 1. The lecteurTarifs function supplies the cells
// when one is set, otherwise valeurTarif does.
void FCOMPO::Init_TTRF(int row)
{
    chargeTarif(
        [this, row](const QString& field) {
            return lecteurTarifs ? lecteurTarifs(row, field) : valeurTarif(row, field);
        },
        QStringLiteral("Init_TTRF"));
}

// Fills the entry line from a tariff row through a reader function, so the same code serves a row
// of the list (Init_TTRF) and a record read from the table (chargeTarifCree). All reads come
// before the first write: a failing read leaves the former line whole, where Init_Arti empties it.
void FCOMPO::chargeTarif(const std::function<QVariant(const QString&)>& lire, const QString& procedure)
{
    try {
        auto t = [&](const char* nom) { return services::textOrEmpty(lire(nomChamp(nom))); };
        auto n = [&](const char* nom) { return nombre(lire(nomChamp(nom))); };
        const QString fournisseur = t(data::TTRF::CODFOURN), reference = t(data::TTRF::REFFOURN),
                      unite = t(data::TTRF::UN), libelle = t(data::TTRF::LIBART), descr = t(data::TTRF::Memo),
                      descr2 = t(data::TTRF::Memo2);
        const double achat = n(data::TTRF::PUnit);
        // In cost mode the purchase price itself becomes the line's price; every other mode takes
        // the tariff's sale price.
        const double prix = Tar_Mat == QLatin1String("R") ? achat : n(data::TTRF::PrixVen);
        const double taux = n(data::TTRF::TauxTVA);
        const bool sansRemise = n(data::TTRF::PasDeRemise) != 0;
        QString tva;
        // A rate of 0 counts as not given. The order is the row's own rate, then the dossier
        // header's, then the general default, so a row without a rate takes 20 when the header
        // holds 20.
        if (taux != 0) {
            tva = services::numberText(taux);
        } else if (entete_.TauxTVA) {
            tva = *entete_.TauxTVA;
        } else {
            // Composing a type's model: no dossier window, the general parameters' rate.
            tva = services::numberText(app::applidev().Gl_TvaDef);
        }

        CTX_TYPE->setText(QStringLiteral("N"));
        CTX_CODFOURN->setText(fournisseur);
        CTX_CODART->setText(reference);
        CTX_UNITE->setText(unite);
        for (QLineEdit* e : {CTX_POIDS, CTX_USER1, CTX_USER2, CTX_USER3, CTX_USER4, CTX_REMPL, CTX_CLREM})
            e->clear();
        CTX_TPRO_PU->setText(textePrix(prix));
        // A tariff row has a single price, so both fields receive it. Leaving the hidden one as it
        // was would let F4 bring back the price of the previous article.
        CTX_TPRO_PU_Bis->setText(textePrix(prix));
        CTX_PDR->setText(textePrix(achat));
        CTX_TPRO_LIB->setText(libelle);
        CTX_TPRO_DESCR->setText(descr);
        CTX_TPRO_DESCR2->setText(descr2);
        CTX_TXTVA->setText(tva);
        // Shown only: the line's discount does not depend on it.
        CHK_PasDeRemise->setChecked(sansRemise);
    } catch (const std::exception& e) {
        show();
        raise();
        QString description = QString::fromUtf8(e.what());
        if (auto* d = dynamic_cast<const db::Error*>(&e))
            description = d->description();
        else if (auto* c = dynamic_cast<const services::ConversionError*>(&e))
            description = c->description();
        ui::MsgBox(QStringLiteral("Proc. ") + procedure + QStringLiteral(": ") + description, ui::vbOKOnly);
    }
}

// Returns the list row of a reference, or -1. The position is first computed with two queries and
// verified against the list; the row-by-row reading is the fallback when there is no database, a
// query fails or the check does not match.
int FCOMPO::chercheTarif(const QString& reference) const
{
    const QString ref = nomChamp(data::TTRF::REFFOURN), four = nomChamp(data::TTRF::CODFOURN), lib = nomChamp(data::TTRF::LIBART);
    auto lire = [this](int row, const QString& field) {
        return lecteurTarifs ? lecteurTarifs(row, field) : valeurTarif(row, field);
    };
    auto memeReference = [&](int row) {
        return services::textOrEmpty(lire(row, ref)).compare(reference, Qt::CaseInsensitive) == 0;
    };
    // The list's rows count from 1 (row 0 is its header). It shows the non-stock lines of the table
    // by supplier, then reference: a reference the table does not hold is in no row, and one it
    // holds stands on the row after the lines before it, when the list still shows them all in that
    // order (checked; otherwise the list is read row by row).
    if (const db::DatabasePtr base = app::applidev().DB_Achat) {
        try {
            const QString nonStocke = QString::fromLatin1(data::TTRF::NonStockCode);
            const db::RecordsetPtr premier = base->OpenRecordset(
                QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ? AND %4 = ? ORDER BY %1, %4")
                    .arg(four, nomChamp(data::TTRF::Table), nomChamp(data::TTRF::CODART), ref),
                db::dbOpenSnapshot, 0, {nonStocke, reference});
            // The table itself lacks the reference, so the list is not read at all.
            if (premier->Eof())
                return -1;
            const QVariant fournisseur = premier->value(0);
            // Counts the lines that sort before the one found. If the supplier before it has 3
            // lines and its own supplier has one smaller reference, the count is 4 and the line
            // stands on row 5.
            const db::RecordsetPtr avant = base->OpenRecordset(
                QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ? AND (%3 < ? OR (%3 = ? AND %4 < ?))")
                    .arg(nomChamp(data::TTRF::Table), nomChamp(data::TTRF::CODART), four, ref),
                db::dbOpenSnapshot, 0, {nonStocke, fournisseur, fournisseur, reference});
            const int row = avant->value(0).toInt() + 1;
            // A Null supplier is rejected because SQL comparisons with Null match nothing and the
            // count would mean nothing. The reference and supplier read back from the list confirm
            // that the computed row is the right one.
            if (!fournisseur.isNull() && memeReference(row)
                && services::textOrEmpty(lire(row, four)) == services::textOrEmpty(fournisseur))
                return row;
        } catch (const db::Error&) {
            // Read row by row below.
        }
    }
    // The loop has no upper bound: it ends on a match or on the first row whose reference,
    // supplier and description are all Null. A row lacking only its reference is passed over.
    for (int row = 1;; ++row) {
        const QVariant r = lire(row, ref);
        if (r.isNull() && lire(row, four).isNull() && lire(row, lib).isNull())
            return -1;  // past the list's last row
        if (services::textOrEmpty(r).compare(reference, Qt::CaseInsensitive) == 0)
            return row;
    }
}

// Reads the tariff line just created straight from the table, by supplier and reference, for when
// the list does not offer it. True means that the record was found; chargeTarif reports its own
// reading errors.
bool FCOMPO::chargeTarifCree()
{
    const db::DatabasePtr base = app::applidev().DB_Achat;
    if (!base)
        return false;
    try {
        const db::RecordsetPtr rs = base->OpenRecordset(
            QStringLiteral("SELECT * FROM %1 WHERE %2 = ? AND %3 = ? AND %4 = ?")
                .arg(nomChamp(data::TTRF::Table), nomChamp(data::TTRF::CODART), nomChamp(data::TTRF::CODFOURN),
                     nomChamp(data::TTRF::REFFOURN)),
            db::dbOpenSnapshot, 0,
            {QString::fromLatin1(data::TTRF::NonStockCode), tarifCreeFournisseur_, tarifCreeReference_});
        if (rs->Eof())
            return false;
        chargeTarif([&rs](const QString& field) { return rs->value(field); }, QStringLiteral("Init_TTRF"));
        return true;
    } catch (const db::Error& e) {
        ui::MsgBox(QStringLiteral("Proc. Init_TTRF: ") + e.description(), ui::vbOKOnly);
        return false;
    }
}

// ---- The code field ------------------------------------------------------------------------------

namespace {

// Everything of the entry line but the code, the quantity and the VAT rate: what a code not found
// must not leave behind, or the next line written would mix the previous item with the new code.
void videSuiteSaisie(FCOMPO& f)
{
    for (QLineEdit* e : {f.CTX_TPRO_LIB, f.CTX_UNITE, f.CTX_TYPE, f.CTX_CODFOURN, f.CTX_TPRO_PU, f.CTX_TPRO_PU_Bis,
                         f.CTX_PDR, f.CTX_POIDS, f.CTX_USER1, f.CTX_USER2, f.CTX_USER3, f.CTX_USER4, f.CTX_REMPL,
                         f.CTX_CLREM, f.CTX_TPRO_DESCR, f.CTX_TPRO_DESCR2})
        e->clear();
    f.CHK_PasDeRemise->setChecked(false);
}

}  // namespace

// Code_Arti holds a code in progress from the moment a family code is recognised until
// Reprise_Creation takes it over; in between, coming back to the field shows that code again.
void FCOMPO::CTX_CODART_GotFocus()
{
    if (!Code_Arti.isEmpty())
        CTX_CODART->setText(Code_Arti);
}

// Looks up the typed code according to the current tab: stock articles, with article families
// tried first, or tariffs. A hit loads the line and moves to the quantity; a miss offers to create
// the item. An empty code does nothing, so the field can be crossed freely.
void FCOMPO::CTX_CODART_LostFocus()
{
    // The lookup moves the focus, opens message boxes and runs the event loop, any of which can
    // make the field lose the focus again; the flag stops a second lookup from starting inside the
    // first.
    if (enRecherche_)
        return;
    const QString code = CTX_CODART->text();
    if (code.isEmpty())
        return;
    const auto& a = app::applidev();
    // The destructor lowers the flag on each of the many returns and on an exception; a path that
    // left it raised would disable the lookup for good.
    struct Garde {
        bool& b;
        explicit Garde(bool& x) : b(x) { b = true; }
        ~Garde() { b = false; }
    } garde(enRecherche_);
    auto demande = [this](const char* absent, const char* offre) {
        show();
        raise();
        return ui::MsgBox(TRAD(QString::fromUtf8(absent)) + QStringLiteral("\n\r") + TRAD(QString::fromUtf8(offre)),
                          ui::vbYesNo | ui::vbDefaultButton1) == ui::vbYes;
    };
    try {
        switch (SST_PROD->currentIndex()) {
        case OngletOptions:
            CTX_UNITE->setFocus();
            return;
        case OngletArticles: {
            if (a.Rep_Stock.isEmpty() || !articlesGardes())
                return;
            if (const db::RecordsetPtr familles = articles::stock().RS_Fam) {
                // Families come before articles: a code known as a family opens the code
                // composition window even if an article bears the same code. Code_Arti is set
                // first because that window reads it.
                familles->Seek(QStringLiteral("="), {code});
                db::DBEngine::Idle(db::dbFreeLocks);
                if (!familles->NoMatch()) {
                    Code_Arti = code;
                    ouvreCompositionCode(code);
                    return;
                }
            }
            const bool trouve = Posit_Arti(code);
            // Cleared before the creation is offered, so that a raised flag seen by
            // Reprise_Creation comes from this creation and not from an earlier one.
            Fl_ArtiCree = false;
            if (trouve) {
                // The article list shows the article found.
                if (auto* source = findChild<ui::DataSource*>(QStringLiteral("DBD_TARTI")); source && source->Recordset()) {
                    source->Recordset()->FindFirst(nomChamp(data::TARTI::CODART) + QStringLiteral(" = ") + db::quoteText(code));
                    source->notifyMoved();
                }
                Init_Arti();
                CTX_QTE->setText(QStringLiteral("0"));
                CTX_QTE->setFocus();
                return;
            }
            if (demande("Cet article n'existe pas en stock.", "Désirez-vous le créer ?")) {
                Fl_CreaArti = true;
                ouvreCreationArticle();
            } else {
                // Lets the events left by the closed message box run while the lookup flag is
                // still up, before the focus is placed.
                QCoreApplication::processEvents();
                CTX_CODART->clear();
                videSuiteSaisie(*this);
                CTX_CODART->setFocus();
            }
            return;
        }
        case OngletTarifs: {
            if (a.Rep_Achat.isEmpty())
                return;
            const int row = chercheTarif(code);
            Fl_ArtiCree = false;
            if (row >= 0) {
                Init_TTRF(row);
                CTX_QTE->setText(QStringLiteral("0"));
                CTX_QTE->setFocus();
                return;
            }
            if (demande("Cet article n'existe pas en tarif.", "Désirez-vous le créer dans la base tarif ?")) {
                Fl_CreaArti = true;
                ouvreCreationTarif();
            } else {
                QCoreApplication::processEvents();
                // Unlike the stock case, the typed code stays and the focus goes to the
                // description, so an item absent from the tariff can still be entered by hand.
                videSuiteSaisie(*this);
                CTX_TPRO_LIB->setFocus();
            }
            return;
        }
        default:
            return;
        }
    } catch (const db::Error& e) {
        ui::MsgBox(QStringLiteral("Proc. CTX_CODART_LostFocus: ") + e.description(), ui::vbOKOnly);
    }
}

// ---- Creation windows ----------------------------------------------------------------------------

void FCOMPO::ouvreCreationArticle()
{
    // exec() runs its own event loop, during which the window may be destroyed; the QPointer then
    // turns null and the end is taken as Quit.
    QPointer<articles::FCREARTI> w = new articles::FCREARTI(CTX_CODART->text(), CTX_TPRO_LIB->text(), this);
    // The new row goes through the article list's data source when the list has one.
    if (auto* source = findChild<ui::DataSource*>(QStringLiteral("DBD_TARTI")); source && source->Recordset())
        w->setArticles(source->Recordset());
    w->Form_Load();
    w->exec();
    const articles::CreationEnd fin = w ? w->end() : articles::CreationEnd::Quit;
    // Cancelling also drops the typed code, while a window closed in another way keeps it and
    // clears the rest. After a save the fields are left alone, since Reprise_Creation reloads
    // them.
    if (fin == articles::CreationEnd::Cancelled) {
        for (QLineEdit* e : {CTX_CODART, CTX_TPRO_LIB, CTX_UNITE, CTX_TYPE})
            e->clear();
    } else if (fin != articles::CreationEnd::Saved) {
        videSuiteSaisie(*this);
    }
    // The composition is the active window again.
    Reprise_Creation();
}

void FCOMPO::ouvreCreationTarif()
{
    QPointer<articles::FCRETTRF> w = new articles::FCRETTRF(CTX_CODART->text(), CTX_TPRO_LIB->text(), this);
    if (auto* source = findChild<ui::DataSource*>(QStringLiteral("DBD_TTRF")); source && source->Recordset())
        w->setTariffs(source->Recordset());
    w->Form_Load();
    w->exec();
    const articles::CreationEnd fin = w ? w->end() : articles::CreationEnd::Quit;
    if (fin == articles::CreationEnd::Cancelled) {
        for (QLineEdit* e : {CTX_CODART, CTX_TPRO_LIB, CTX_UNITE, CTX_TYPE, CTX_CODFOURN})
            e->clear();
    } else if (fin != articles::CreationEnd::Saved) {
        videSuiteSaisie(*this);
    } else if (w) {
        // Supplier and reference are both kept because several suppliers can use the same
        // reference. A non-empty reference is also what tells Reprise_Creation that a tariff, not
        // an article, was created.
        tarifCreeFournisseur_ = w->createdSupplier();
        tarifCreeReference_ = w->createdReference();
    }
    Reprise_Creation();
}

void FCOMPO::ouvreCompositionCode(const QString& famille)
{
    Q_UNUSED(famille);  // read by the window from Code_Arti
    auto* w = new articles::FCOMPART(this);
    w->Form_Load();
    // Closed, whatever closed it, the composition takes the code it left (or the family code).
    connect(w, &QDialog::finished, this, [this] { QTimer::singleShot(0, this, &FCOMPO::Reprise_Creation); });
    // show() returns at once, unlike the exec() of the creation windows, so the follow-up hangs on
    // the finished signal.
    w->show();
}

// Takes up the entry again after a creation or code composition window: a created tariff is loaded
// directly, a created article by running the lookup again, and a code left in Code_Arti goes into
// the code field.
void FCOMPO::Reprise_Creation()
{
    if (Fl_ArtiCree) {
        if (!tarifCreeReference_.isEmpty()) {
            // A tariff line: it comes into the list and into the entry line, with or without a
            // stock database.
            Fl_ArtiCree = false;
            rafraichitTarifs();
            bool charge = false;
            const QString four = nomChamp(data::TTRF::CODFOURN);
            // Starts at the first row with the reference and stops at the first row with another
            // one. As the list is sorted by supplier first, the same reference from a further
            // supplier may stand well below; the direct read that follows covers that case.
            for (int row = chercheTarif(tarifCreeReference_); row >= 0 && !charge; ++row) {
                auto lire = [this, row](const QString& f) {
                    return lecteurTarifs ? lecteurTarifs(row, f) : valeurTarif(row, f);
                };
                if (services::textOrEmpty(lire(nomChamp(data::TTRF::REFFOURN))).compare(tarifCreeReference_, Qt::CaseInsensitive) != 0)
                    break;
                if (services::textOrEmpty(lire(four)) == tarifCreeFournisseur_) {
                    Init_TTRF(row);
                    charge = true;
                }
            }
            if (!charge)
                charge = chargeTarifCree();
            // Emptied whether or not the load worked, otherwise the next article created would be
            // mistaken for a tariff.
            tarifCreeFournisseur_.clear();
            tarifCreeReference_.clear();
            if (charge) {
                CTX_QTE->setText(QStringLiteral("0"));
                CTX_QTE->setFocus();
            }
        } else if (!app::applidev().Rep_Stock.isEmpty()) {
            Fl_ArtiCree = false;
            // The article list, once read, shows the created article.
            if (auto* source = findChild<ui::DataSource*>(QStringLiteral("DBD_TARTI")); source && source->Recordset())
                source->Refresh();
            CTX_CODART->setFocus();
            // Run again from inside the lookup that offered the creation: this one is wanted.
            const bool enRecherche = std::exchange(enRecherche_, false);
            CTX_CODART_LostFocus();
            enRecherche_ = enRecherche;
        }
    }
    if (!Code_Arti.isEmpty()) {
        CTX_CODART->setText(Code_Arti);
        // Emptied before the focus arrives, so that CTX_CODART_GotFocus does not write the same
        // code again over what the user types later.
        Code_Arti.clear();
        CTX_CODART->setFocus();
    }
}

// ---- Quantity, bands, floor price, price exchange, clear ------------------------------------------

void FCOMPO::CTX_QTE_LostFocus()
{
    try {
        // An empty quantity becomes 0 before the band search and the formatting, which both read
        // the field's text.
        if (CTX_QTE->text().isEmpty())
            CTX_QTE->setText(QStringLiteral("0"));
        // Quantity bands hold sale prices, so they are consulted only in the two sale modes and
        // only with a Rep_Com set.
        if (!app::applidev().Rep_Com.isEmpty() && (Tar_Mat == QLatin1String("V") || Tar_Mat == QLatin1String("P")))
            Prix_Tranche();
        CTX_QTE->setText(app::Format_Qte(CTX_QTE->text()));
    } catch (const services::ConversionError& e) {
        ui::MsgBox(QStringLiteral("Proc. CTX_QTE_LostFocus: ") + e.description(), ui::vbOKOnly);
    } catch (const db::Error& e) {
        ui::MsgBox(QStringLiteral("Proc. Prix_Tranche: ") + e.description(), ui::vbOKOnly);
    }
}

void FCOMPO::Prix_Tranche()
{
    const double q = services::Val_Num(CTX_QTE->text());
    const db::RecordsetPtr rs = app::applidev().RS_Prix;
    if (!rs)
        return;
    const QString code = CTX_CODART->text();
    const QString codeField = nomChamp(data::TPRIX::CODART);
    auto memeArticle = [&] { return services::textOrEmpty(rs->value(codeField)).compare(code, Qt::CaseInsensitive) == 0; };
    // Seek with >= lands on the first record whose key is not below the code, which may belong to
    // the next article; hence the comparison of the code before going on.
    rs->Seek(QStringLiteral(">="), {code});
    db::DBEngine::Idle(db::dbFreeLocks);
    if (rs->NoMatch() || rs->Eof() || !memeArticle())
        return;
    bool prise = false;
    double b1 = 0, b2 = 0;
    for (; !rs->Eof() && memeArticle(); rs->MoveNext()) {
        // The limit is exclusive and the first band above the quantity wins, which relies on the
        // records coming in rising order. With bands of 10 and 50, a quantity of 9 takes the
        // first, 10 takes the second and 50 takes none.
        if (nombreOuZero(rs->value(nomChamp(data::TPRIX::MAXTRANCHE))) > q) {
            b2 = nombreOuZero(rs->value(nomChamp(data::TPRIX::PUV2)));
            b1 = nombreOuZero(rs->value(nomChamp(data::TPRIX::PUV1)));
            prise = true;
            break;
        }
    }
    // At or above the last band no band applies: the prices stay as they are.
    if (!prise)
        return;
    // As in Init_Arti, a price of 0 borrows the other: PUV1 = 9.5 with PUV2 = 0 gives 9.5 for
    // both.
    if (b2 == 0)
        b2 = b1;
    else if (b1 == 0)
        b1 = b2;
    const bool vente1 = Tar_Mat == QLatin1String("V");
    CTX_TPRO_PU->setText(textePrix(vente1 ? b2 : b1));
    CTX_TPRO_PU_Bis->setText(textePrix(vente1 ? b1 : b2));
}

void FCOMPO::CTX_TPRO_PU_GotFocus()
{
    selectionneTout(CTX_TPRO_PU);
    CTL_ChoixPrix->setVisible(!CTX_TPRO_PU_Bis->text().isEmpty());
}

void FCOMPO::CTX_TPRO_PU_LostFocus()
{
    if (CTX_TPRO_PU->text().isEmpty())
        return;
    // The floor is a sale price: in cost-price mode the price field holds a cost, not checked.
    if (Tar_Mat == QLatin1String("R")) {
        CTL_ChoixPrix->hide();
        return;
    }
    try {
        // The floor belongs to the stock article, so a code the stock does not hold, such as a
        // free entry, is accepted at whatever price. Posit_Arti also places RS_Arti on the record
        // read next.
        if (app::applidev().Rep_Stock.isEmpty() || !Posit_Arti(CTX_CODART->text())) {
            CTL_ChoixPrix->hide();
            return;
        }
        const QVariant plancher = RS_Arti->value(nomChamp(data::TARTI::PVUMIN));
        if (plancher.isNull()) {
            CTL_ChoixPrix->hide();
            return;
        }
        const double p = plancher.toDouble();
        // A floor of 0 means none. With a floor of 12.50, a price of 12.49 is refused and 12.50
        // passes.
        if (p != 0 && services::Val_Num(CTX_TPRO_PU->text()) < p) {
            ui::MsgBox(TRAD(QStringLiteral("Le prix plancher est de ")) + services::formatNumber(p, QStringLiteral("### ##0.00")),
                       ui::vbOKOnly);
            // The price stays as typed; the field is left only with a price at the floor or above.
            QPointer<QLineEdit> prix = CTX_TPRO_PU;
            // The focus is still on its way to another field at this point, so taking it back has
            // to wait for the next turn of the event loop. The F4 hint stays visible since the
            // user returns to the price.
            QTimer::singleShot(0, this, [prix] {
                if (prix)
                    prix->setFocus();
            });
            return;
        }
        CTL_ChoixPrix->hide();
    } catch (const db::Error& e) {
        ui::MsgBox(QStringLiteral("Proc. CTX_TPRO_PU_LostFocus: ") + e.description(), ui::vbOKOnly);
    } catch (const services::ConversionError& e) {
        ui::MsgBox(QStringLiteral("Proc. CTX_TPRO_PU_LostFocus: ") + e.description(), ui::vbOKOnly);
    }
}

// Swaps the visible price with the hidden one, so pressing F4 twice brings the first amount back.
// Without a second price nothing happens.
void FCOMPO::Echange_Prix()
{
    if (CTX_TPRO_PU_Bis->text().isEmpty())
        return;
    try {
        // Both texts are converted before either field is written, so a text that is not a number
        // leaves the two prices where they were.
        const double unitaire = services::Val_Num(CTX_TPRO_PU->text());
        const double alternatif = services::Val_Num(CTX_TPRO_PU_Bis->text());
        CTX_TPRO_PU->setText(services::numberText(alternatif));
        CTX_TPRO_PU_Bis->setText(services::numberText(unitaire));
    } catch (const services::ConversionError& e) {
        ui::MsgBox(QStringLiteral("Proc. Echange_Prix: ") + e.description(), ui::vbOKOnly);
    }
}

void FCOMPO::Cmd_Annule_Click()
{
    try {
        for (QLineEdit* e : {CTX_CODART, CTX_UNITE, CTX_TYPE, CTX_CODFOURN, CTX_USER1, CTX_USER2, CTX_USER3, CTX_USER4,
                             CTX_REMPL, CTX_CLREM, CTX_TPRO_PU, CTX_TPRO_PU_Bis, CTX_TPRO_LIB})
            e->clear();
        CTX_QTE->setText(QStringLiteral("0"));
        // Gaining the focus runs CTX_CODART_GotFocus, which writes Code_Arti back into the emptied
        // field if a code is still held there.
        CTX_CODART->setFocus();
    } catch (const std::exception& e) {
        show();
        ui::MsgBox(QStringLiteral("Cmd_Annule : ") + QString::fromUtf8(e.what()), ui::vbOKOnly);
    }
}

}  // namespace composition
