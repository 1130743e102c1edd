// The composition's totalisation: the "Totalisation" entry of the menu "Recalculs" runs the
// recalculation of the whole text (recalcul.h) with what the window holds, shows the profitability
// figures, and hands the net amount and the hours to the dossier window; "Majoration du Total HT
// Net" marks the net total up in the text's markup bookmarks.
#include "composition/FCOMPO.h"
#include "composition/recalcul.h"

#include "app/APPLIDEV.h"
#include "platform/ui/app.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/windows.h"
#include "services/G_SERV.h"
#include "services/TRAD.h"
#include "services/formats.h"
#include "services/best_effort.h"
#include "startup/trap.h"

#include <QAction>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <cmath>

namespace composition {

using services::TRAD;

void FCOMPO::construitTotalisation()
{
    // The profitability frame the totalisation fills is the F12 panel's (its fields are built
    // with the options panel).
    for (QAction* a : {M_RECALCSIMPLE, M_MAJO})
        QObject::disconnect(a, nullptr, this, nullptr);
    connect(M_RECALCSIMPLE, &QAction::triggered, this, &FCOMPO::M_RECALCSIMPLE_Click);
    connect(M_MAJO, &QAction::triggered, this, &FCOMPO::M_MAJO_Click);
}

EntreeRecalcul FCOMPO::entreeRecalcul() const
{
    const auto& a = app::applidev();
    EntreeRecalcul e;
    e.wordApp = Obj_Word;
    e.doc = Doc_Compo;
    e.col = Col;
    e.depuisDossier = modeVersion();
    e.tauxDossier = entete_.TauxTVA.value_or(QString());
    e.tarMat = e.tarMO = -1;
    for (int i = 0; i < int(BXO_PrixMat.size()); ++i)
        if (BXO_PrixMat[i] && BXO_PrixMat[i]->isChecked())
            e.tarMat = i;
    for (int i = 0; i < int(BXO_PrixMO.size()); ++i)
        if (BXO_PrixMO[i] && BXO_PrixMO[i]->isChecked())
            e.tarMO = i;
    e.modeAjust = Mode_Ajust;
    e.coefConversion = Coef_Prix;
    if (auto* f = findChild<QLineEdit*>(QStringLiteral("CTX_MtForce")))
        e.mtForce = f->text();
    e.loc = a.DB_Loc;
    if (!a.Rep_Stock.isEmpty())
        e.stock = a.DB_Stock;
    if (!a.Rep_Prod.isEmpty())
        e.prod = a.DB_Prod;
    if (!a.Rep_Achat.isEmpty())
        e.achat = a.DB_Achat;
    e.tvaDef = a.Gl_TvaDef;
    e.coefDev = a.Gl_CoefDev;
    e.libDev2 = a.Gl_LibDev2;
    return e;
}

void FCOMPO::M_RECALCSIMPLE_Click() { recalcul(); }

void FCOMPO::finExecution()
{
    Fl_Recalcul = false;
    setEnabled(true);
    ui::setMousePointer(ui::vbDefault);
    Ajust_Val1 = Ajust_Val2 = Ajust_Val3 = Ajust_Val4 = 0;
    Mode_Ajust = 0;
    if (auto* m = findChild<QLineEdit*>(QStringLiteral("CTX_MtForce")))
        m->clear();
}

void FCOMPO::recalcul()
{
    // One run at a time; while it runs the window takes no other command.
    if (Fl_Recalcul)
        return;
    Fl_Recalcul = true;
    setEnabled(false);
    // Every end, the failures included, leaves the adjustment cleared: a plain "Totalisation" that
    // follows always runs in mode 0.
    struct Fin {
        FCOMPO* f;
        ~Fin() { f->finExecution(); }
    } fin{this};

    if (!documentPresent()) {
        Surveille_Document();
        return;
    }
    if (Mode_Ajust == AjustMajoration)
        if (auto* p = findChild<QLineEdit*>(QStringLiteral("CTX_PCMAJO")); p && p->text().isEmpty())
            p->setText(QStringLiteral("0"));

    // The run goes through the whole text: the caret (and with it the view) comes back to where
    // the user left it, so that the next line goes where it was going.
    struct RetourCaret {
        word::Range place;
        ~RetourCaret()
        {
            try {
                if (!place.isNull())
                    place.Select();
            } catch (...) {
                // The place went with the rows the run rewrote: the caret stays where the run left it.
            }
        }
    } retour;
    services::bestEffort("note where the caret was", [&] {
        retour.place = Obj_Word.Selection().Range();
    });

    Recalcul run(entreeRecalcul());
    run.ajustement = ajustementRecalcul;
    run.articlesFabriques = fabriquesRecalcul;
    run.montreFenetre = [this] {
        show();
        raise();
    };
    const FinRecalcul issue = run.lance();
    Fin_Recalcul = issue;
    if (issue == FinRecalcul::Complet) {
        const TotauxRecalcul& t = run.totaux;
        CTX_PDRMAT->setText(services::formatNumber(t.pdrMat, kMasqueTotaux));
        CTX_PDRMO->setText(services::formatNumber(t.pdrMO, kMasqueTotaux));
        CTX_PDRTOT->setText(services::formatNumber(t.pdrTot, kMasqueTotaux));
        CTX_MARGE->setText(services::formatNumber(t.marge, kMasqueTotaux));
        CTX_PCMARGE->clear();
        if (t.pdrTot != 0)
            CTX_PCMARGE->setText(services::formatNumber(
                services::Arrondi(services::Arrondi(t.marge, 2) / t.pdrTot * 100, 2), QStringLiteral("##0.00")));
        ui::DoEvents();
        if (t.ecartForce) {
            show();
            raise();
            ui::MsgBox(TRAD(QStringLiteral("L'ajustement parfait est impossible du fait des arrondis")) + QChar(13)
                           + TRAD(QStringLiteral("Vous devrez le terminer manuellement")),
                       ui::vbOKOnly);
        }
        CTX_TotHeu->setText(services::numberText(t.heures));
        // The quote's amount and time belong to the dossier window's version: a model has none.
        if (modeVersion()) {
            app::RetourComposition r;
            r.Montant = formate(t.net);
            r.Temps = services::numberText(t.heures);
            rendAuLanceur(r);
        }
    }
    if (issue == FinRecalcul::Complet || issue == FinRecalcul::Vide) {
        setEnabled(true);
        if (CTX_QTE)
            CTX_QTE->setFocus();
    }
}

void FCOMPO::M_MAJO_Click()
{
    if (Fl_Recalcul || !documentPresent())
        return;
    appliqueMajoration();
}

void FCOMPO::appliqueMajoration(const std::optional<QString>& taux)
{
    word::Bookmarks signets = Doc_Compo.Bookmarks();
    if (!signets.Exists(QStringLiteral("MTPLUS")) || !signets.Exists(QStringLiteral("PCPLUS"))) {
        ui::MsgBox(QStringLiteral("Modèle incomplet pour cette fonctionnalité (Signets manquants) ..."), ui::vbOKOnly);
        return;
    }
    const std::optional<double> montant = Majoration_Total(taux);
    if (montant && modeVersion()) {
        app::RetourComposition r;
        r.Montant = services::numberText(services::Arrondi(*montant, 2));
        rendAuLanceur(r);
    }
}

std::optional<double> FCOMPO::Majoration_Total(const std::optional<QString>& Taux)
{
    word::Document& doc = Doc_Compo;
    word::Bookmarks signets = doc.Bookmarks();
    // A bookmark's text as the totalisation wrote it; nullopt when missing or not a number.
    auto valeur = [&](const char* nom) -> std::optional<double> {
        if (!signets.Exists(QLatin1String(nom)))
            return std::nullopt;
        const QString t = signets(QLatin1String(nom)).Range().Text().trimmed();
        if (t.isEmpty())
            return std::nullopt;
        try {
            return services::Val_Num(t);
        } catch (const services::ConversionError&) {
            return std::nullopt;
        }
    };
    auto refus = [&](const QString& texte) {
        show();
        raise();
        ui::MsgBox(TRAD(texte), ui::vbOKOnly);
        return std::nullopt;
    };
    const std::optional<double> net = valeur("SMTNET");
    const std::optional<double> tva = valeur("SMTTVA");
    // The markup in place (0 after a totalisation): the VAT in the text is that of the net total
    // marked up by it, so that a second markup replaces the first.
    const double avant = valeur("MTPLUS").value_or(0);
    if (!net || !tva || *net == 0 || *net + avant == 0)
        return refus(QStringLiteral("Le total HT net ou la TVA du devis n'ont pu être lus : lancez d'abord la totalisation."));
    const double N = *net;
    const std::optional<QString> reponse = Taux ? Taux : ui::askText(QStringLiteral("Appliquer une majoration au total HT Net (%) :"),
                                                       QStringLiteral("Majoration Total HT net"), QStringLiteral("0"));
    if (!reponse || reponse->trimmed().isEmpty())
        return N;
    double p = 0;
    try {
        p = services::Val_Num(*reponse);
    } catch (const services::ConversionError&) {
        return refus(QStringLiteral("La majoration saisie n'est pas un nombre."));
    }
    const double M = p / 100 * N;
    const double echelle = (N + M) / (N + avant);
    const double T = *tva * echelle;
    const double C = N + M + T;
    const QString masque = QStringLiteral("### ##0.00");
    try {
        Recalcul::ecritSignet(doc, QStringLiteral("PCPLUS"), services::formatNumber(p, QStringLiteral("#0")));
        Recalcul::ecritSignet(doc, QStringLiteral("MTPLUS"), services::formatNumber(M, masque));
        // The VAT of each rate follows the marked-up net total.
        for (const char* nom : {"SMTTVA1", "SMTTVA2"})
            if (const auto v = valeur(nom))
                Recalcul::ecritSignet(doc, QLatin1String(nom), services::formatNumber(*v * echelle, masque));
        Recalcul::ecritSignet(doc, QStringLiteral("SMTTVA"), services::formatNumber(T, masque));
        Recalcul::ecritSignet(doc, QStringLiteral("STTC"), services::formatNumber(C, masque));
        Recalcul::ecritSignet(doc, QStringLiteral("SMTNETPLUS"), services::formatNumber(N + M, masque));
        // The second-currency total converts the marked-up total as the totalisation converts
        // its own (the total including VAT, else the net total): the text never shows two totals.
        const auto& a = app::applidev();
        if (a.Gl_CoefDev != 0 && signets.Exists(QStringLiteral("DEVISE"))) {
            const double base = signets.Exists(QStringLiteral("STTC")) ? C : N + M;
            Recalcul::ecritSignet(doc, QStringLiteral("DEVISE"),
                                  (services::formatNumber(a.Gl_CoefDev * base, QStringLiteral("# ### ##0.00")).trimmed()
                                   + QLatin1Char(' ') + a.Gl_LibDev2).trimmed());
        }
    } catch (...) {
        const QString d = startup::currentError().description;
        show();
        raise();
        ui::MsgBox(QStringLiteral("Proc. Majoration_Total : ") + d, ui::vbOKOnly);
        return std::nullopt;
    }
    return N + M;
}

}  // namespace composition
