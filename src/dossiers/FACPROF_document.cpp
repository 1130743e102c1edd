// The pro-forma invoice document: made from the text of the chosen quote version and a pro-forma
// model, saved as the dossier's .PRF document and left open in the word processor for the user.
//
// The quote text's body goes from document to document through the word processor's own transfer:
// the desktop's clipboard is never used, so what the user copied stays there, and only the copy
// made in this run can enter the invoice.
#include "dossiers/FACPROF.h"

#include "app/APPLIDEV.h"
#include "data/names.h"
#include "gword/G_WORD.h"
#include "platform/db/db.h"
#include "platform/sys/paths.h"
#include "platform/ui/bound/boundgrid.h"
#include "platform/ui/bound/datasource.h"
#include "platform/ui/dialogs.h"
#include "services/G_SERV.h"
#include "services/TRAD.h"
#include "services/formats.h"
#include "services/pickers.h"
#include "startup/M_WINDOWS.h"
#include "startup/documents.h"
#include "startup/trap.h"

#include <QCheckBox>
#include <QDate>
#include <QFileInfo>
#include <QLineEdit>

#include <functional>

namespace dossiers {

namespace {

// The second currency's fixed divisor of the pro-forma amounts.
constexpr double DiviseurDevise = 6.55957;

const char* const SignetsDevis[] = {"RS",  "ADR1",     "ADR2",     "ADR3",     "ADR4",       "CONTACT", "TEL",
                                    "FAX", "NUMDEV",   "TVAINTRA", "STYPTRAV", "CLIUSER1",   "CLIUSER2", "COMMERCIAL"};

QString& champ(ValeursProforma& v, const QString& nom)
{
    static QString rien;
    static const std::pair<const char*, QString ValeursProforma::*> champs[] = {
        {"RS", &ValeursProforma::RS},           {"ADR1", &ValeursProforma::ADR1},         {"ADR2", &ValeursProforma::ADR2},
        {"ADR3", &ValeursProforma::ADR3},       {"ADR4", &ValeursProforma::ADR4},         {"CONTACT", &ValeursProforma::CONTACT},
        {"TEL", &ValeursProforma::TEL},         {"FAX", &ValeursProforma::FAX},           {"NUMDEV", &ValeursProforma::NUMDEV},
        {"TVAINTRA", &ValeursProforma::TVAINTRA}, {"STYPTRAV", &ValeursProforma::STYPTRAV}, {"CLIUSER1", &ValeursProforma::CLIUSER1},
        {"CLIUSER2", &ValeursProforma::CLIUSER2}, {"COMMERCIAL", &ValeursProforma::COMMERCIAL}};
    for (const auto& [n, m] : champs)
        if (nom == QLatin1String(n))
            return v.*m;
    rien.clear();
    return rien;
}

// A cell's text without Word's end-of-cell mark and the paragraph mark before it.
QString sansFinDeCellule(QString t)
{
    while (!t.isEmpty() && (t.endsWith(QChar(7)) || t.endsWith(QLatin1Char('\r')) || t.endsWith(QLatin1Char('\n'))))
        t.chop(1);
    return t;
}

}  // namespace

void ValeursProforma::calcule()
{
    tva = taux / 100 * net;
    ttc = net + tva;
    netDevise = services::Arrondi(net / DiviseurDevise, 2);
    ttcDevise = services::Arrondi(ttc / DiviseurDevise, 2);
}

void FACPROF::Cmd_Editer_Click() { editer(); }

double FACPROF::litTotal(const QString& signet, bool* trouve)
{
    auto& w = G_WORD::Gl_Word();
    *trouve = w.W_Existe_Signet(Obj_Word, signet);
    if (!*trouve)
        return 0;
    // The whole cell that holds the bookmark.
    w.W_CellulePrec(Obj_Word);
    w.W_CelluleSuiv(Obj_Word);
    const QString texte = sansFinDeCellule(w.W_LitTexte(Obj_Word));
    if (texte.trimmed().isEmpty())
        return 0;
    return services::Val_Num(texte);
}

void FACPROF::ecritSignet(const QString& signet, const QString& texte)
{
    auto& w = G_WORD::Gl_Word();
    if (!w.W_Existe_Signet(Obj_Word, signet))
        return;
    w.W_Insertion(Obj_Word, texte);
    w.W_CarGauche(Obj_Word, int(texte.size()), 1);
    // Set again around the value, so that a later run finds the value inside its bookmark.
    w.W_EditionSignet(Obj_Word, signet);
}

void FACPROF::compo_adresse(const QString& s)
{
    auto& w = G_WORD::Gl_Word();
    // Each statement goes on when one before it fails.
    auto essaie = [](const std::function<void()>& f) { startup::trapped(f, [](const startup::ErrorInfo&) {}); };
    essaie([&] {
        if (w.W_Existe_Signet(Obj_Word, QStringLiteral("RS") + s))
            w.W_Insertion(Obj_Word, valeurs.RS);
    });
    // Empty address lines close up: the next line takes their bookmark.
    int n = 1;
    for (const QString* ligne : {&valeurs.ADR1, &valeurs.ADR2, &valeurs.ADR3}) {
        if (ligne->trimmed().isEmpty())
            continue;
        essaie([&] {
            if (w.W_Existe_Signet(Obj_Word, QStringLiteral("ADR%1").arg(n) + s))
                w.W_Insertion(Obj_Word, *ligne);
        });
        ++n;
    }
    essaie([&] {
        if (w.W_Existe_Signet(Obj_Word, QStringLiteral("ADR%1").arg(n) + s))
            w.W_Insertion(Obj_Word, valeurs.ADR4);
    });
    for (const char* nom : {"CONTACT", "TEL", "FAX", "TVAINTRA", "STYPTRAV", "CLIUSER1", "CLIUSER2", "COMMERCIAL"}) {
        const QString valeur = champ(valeurs, QString::fromLatin1(nom));
        essaie([&] {
            if (!valeur.trimmed().isEmpty() && w.W_Existe_Signet(Obj_Word, QString::fromLatin1(nom) + s))
                w.W_Insertion(Obj_Word, valeur);
        });
    }
}

void FACPROF::compo_entete_fac(const QString& s)
{
    auto signale = [](const startup::ErrorInfo&) {
        ui::MsgBox(services::TRAD(QStringLiteral("Erreur dans la composition de l'entête")), ui::vbOKOnly);
    };
    auto etape = [&](const std::function<void()>& f) { startup::trapped(f, signale); };
    etape([&] { compo_adresse(s); });
    etape([&] { ecritSignet(QStringLiteral("NUMDEV") + s, valeurs.NUMDEV); });
    etape([&] { ecritSignet(QStringLiteral("DATFACT") + s, QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"))); });
}

namespace {

// A step of the invoice that fails is shown and tried once more; failing again, the invoice stops
// there with its message, instead of trying for ever.
bool etape(const std::function<void()>& f)
{
    const auto signale = [](const startup::ErrorInfo& e) {
        ui::MsgBox(QStringLiteral("PROC. Cmd_Editer Err. %1: ").arg(e.number) + e.description, ui::vbOKOnly);
    };
    return startup::trapped(f, signale) || startup::trapped(f, signale);
}

}  // namespace

bool FACPROF::editer()
{
    if (!Obj_Word.isNothing()) {
        Obj_Word.leaveToUser();
        Obj_Word = word::Application();
    }
    valeurs = ValeursProforma{};
    DemandeProforma d;
    if (!demande(d))
        return false;
    auto& w = G_WORD::Gl_Word();
    // Word.
    w.W_CreationObjet(Obj_Word);
    w.W_FenAppAfficher(Obj_Word);
    w.W_FenAppRestauration(Obj_Word);
    w.W_FenAppDeplacement(Obj_Word, QStringLiteral("Microsoft Word"), 0, 0);
    w.W_FenAppDimension(Obj_Word, QStringLiteral("Microsoft Word"), 600, 450);
    // Keeping: the invoice is opened again as it is.
    if (d.conserver) {
        w.W_FichierOuvrir(Obj_Word, d.proforma);
        startup::Active_Application(Obj_Word, QStringLiteral("Microsoft Word"));
        return true;
    }
    // Making anew, from the quote text, which is closed unchanged.
    bool copie = false;
    if (!litDevis(d.texte) || !copieCorps(copie))
        return false;
    w.W_FichierFermer(Obj_Word, 2);
    if (!composeFacture(d.modele, copie) || !composeEntetes())
        return false;
    // Saved as the dossier's pro-forma document and left open in front.
    w.W_FichierEnregistrerSous(Obj_Word, d.proforma);
    startup::Active_Application(Obj_Word, QStringLiteral("Microsoft Word"));
    return true;
}

bool FACPROF::demande(DemandeProforma& d)
{
    auto& a = app::applidev();
    // The chosen row.
    QString q;
    const int row = DBG_ListeDOSS->ActiveRow();
    if (row >= 1) {
        DBG_ListeDOSS->setCol(1);
        DBG_ListeDOSS->setRow(row);
        q = DBG_ListeDOSS->Text();
    }
    if (q.isEmpty()) {
        services::Beep();
        DBG_ListeDOSS->setFocus();
        return false;
    }
    // The version's amount.
    if (!etape([&] {
            auto rs = DBD_DEV->Recordset();
            if (!rs)
                return;
            rs->FindFirst(QStringLiteral("NumDevis = ") + db::quoteText(q));
            if (!rs->NoMatch())
                valeurs.montant = rs->value(QLatin1String(data::TDEV::MONTANT)).toDouble();
        }))
        return false;
    // The rate.
    if (CTX_TXTVA->text().isEmpty()) {
        services::Beep();
        ui::MsgBox(services::TRAD(QStringLiteral("Saisir un taux de T.V.A.")), ui::vbOKOnly);
        CTX_TXTVA->setFocus();
        return false;
    }
    if (!etape([&] { valeurs.taux = services::Val_Num(CTX_TXTVA->text()); }))
        return false;
    // The quote text.
    d.texte = sys::toLocalPath(startup::Rech_Doc(a.Rep_Devis, q));
    if (!QFileInfo(d.texte).isFile()) {
        ui::MsgBox(services::TRAD(QStringLiteral("Texte du devis introuvable.")), ui::vbOKOnly);
        return false;
    }
    // Keep or make anew an existing invoice.
    d.proforma = sys::toLocalPath(startup::Rech_Doc(a.Rep_Devis, nomProforma(q)));
    if (QFileInfo(d.proforma).isFile())
        d.conserver = ui::MsgBox(services::TRAD(QStringLiteral("Cette facture existe déjà. Voulez-vous conserver le texte existant ?")),
                                 ui::vbYesNo) == ui::vbYes;
    // The model.
    const QString modele = services::Choix_Modele(a.Rep_Devis, QStringLiteral("FACPROF"));
    if (modele.isEmpty())
        return false;
    d.modele = sys::toLocalPath(modele);
    return true;
}

bool FACPROF::litDevis(const QString& texte)
{
    auto& w = G_WORD::Gl_Word();
    // The word processor has a window to bring forward only once a document is open in it; the
    // Alt key once sent to Word's window means nothing to it.
    if (!etape([&] {
            if (Obj_Word.Documents().Count() > 0)
                Obj_Word.Activate();
        }))
        return false;
    w.W_FichierOuvrir(Obj_Word, texte);
    // The quote values.
    for (const char* nom : SignetsDevis) {
        const QString signet = QString::fromLatin1(nom);
        if (w.W_Existe_Signet(Obj_Word, signet))
            champ(valeurs, signet) = w.W_LitTexte(Obj_Word);
    }
    // The totals; without their bookmark, gross and net are the version's amount.
    bool trouve = false;
    if (!etape([&] {
            valeurs.brut = litTotal(QStringLiteral("SMTBRUT"), &trouve);
            if (!trouve)
                valeurs.brut = valeurs.montant;
        }))
        return false;
    if (!etape([&] {
            valeurs.net = litTotal(QStringLiteral("SMTNET"), &trouve);
            if (!trouve)
                valeurs.net = valeurs.montant;
        }))
        return false;
    return etape([&] { valeurs.remise = litTotal(QStringLiteral("SMTREM"), &trouve); });
}

bool FACPROF::copieCorps(bool& copie)
{
    copie = false;
    if (!BXK_ImprDev->isChecked())
        return true;
    auto& w = G_WORD::Gl_Word();
    // The quote's totals leave the copy: their table, or the lines that hold them.
    bool unTotal = false;
    for (const char* nom : {"SMTBRUT", "SMTNET", "STXTVA", "SMTTVA", "STTC"})
        if (w.W_Existe_Signet(Obj_Word, QString::fromLatin1(nom)))
            unTotal = true;
    if (unTotal) {
        bool dansTableau = false;
        if (!etape([&] { dansTableau = Obj_Word.Selection().Information(word::wdWithInTable).toBool(); }))
            return false;
        if (dansTableau) {
            w.W_TableauSelectionnerTableau(Obj_Word);
            w.W_EditionCouper(Obj_Word);
        } else {
            for (const char* nom : {"SMTBRUT", "SMTNET", "STXTVA", "SMTTVA", "STTC", "DEVISE"}) {
                if (!w.W_Existe_Signet(Obj_Word, QString::fromLatin1(nom)))
                    continue;
                w.W_EditionAtteindre(Obj_Word, QString::fromLatin1(nom));
                if (!etape([&] {
                        auto sel = Obj_Word.Selection();
                        sel.HomeKey(word::wdLine);
                        sel.EndKey(word::wdLine, word::wdExtend);
                        sel.Delete(word::wdCharacter, 1);
                    }))
                    return false;
            }
        }
    }
    // FINTEXTE and what follows it leave the quote text.
    w.W_DebutDocument(Obj_Word);
    if (w.W_Existe_Signet(Obj_Word, QStringLiteral("FINTEXTE"))) {
        w.W_EditionAtteindre(Obj_Word, QStringLiteral("FINTEXTE"));
        w.W_FinDocument(Obj_Word, 1);
        w.W_EditionCouper(Obj_Word);
    }
    // The copy starts after DEBTEXTE, else after the quote number.
    w.W_EditionAtteindre(Obj_Word, w.W_Existe_Signet(Obj_Word, QStringLiteral("DEBTEXTE")) ? QStringLiteral("DEBTEXTE")
                                                                                          : QStringLiteral("NUMDEV"));
    // No bookmark of the quote text goes into the invoice.
    if (!etape([&] {
            auto marques = Obj_Word.ActiveDocument().Bookmarks();
            const int n = marques.Count();
            for (int i = 0; i < n; ++i)
                marques.Item(1).Delete();
        }))
        return false;
    // The body, to the end of the text.
    w.W_CarDroite(Obj_Word, 2, 0);
    w.W_ParaVersBas(Obj_Word, 1, 0);
    w.W_FinDocument(Obj_Word, 1);
    copie = w.W_EditionCopier(Obj_Word);
    return true;
}

bool FACPROF::composeFacture(const QString& modele, bool copie)
{
    auto& a = app::applidev();
    auto& w = G_WORD::Gl_Word();
    // The invoice from the model, the caret at its start.
    w.W_FichierNouveau(Obj_Word, modele);
    w.W_AffichagePage(Obj_Word);
    if (w.W_AffichageEntete(Obj_Word))
        w.W_AffichageEntete(Obj_Word, 0);
    w.W_DebutDocument(Obj_Word);
    w.W_CarGauche(Obj_Word, 1, 0);
    if (!etape([&] { w.W_DebutLigne(Obj_Word); }))
        return false;
    // The quote's body first, only what this run copied.
    if (copie)
        w.W_EditionColler(Obj_Word);
    // VAT and total.
    if (!etape([&] { valeurs.calcule(); }))
        return false;
    w.W_AffichageNotesBasPg(Obj_Word);
    // The totals group.
    const auto f = [](double v, const char* masque) { return services::formatNumber(v, QString::fromLatin1(masque)); };
    return etape([&] {
        if (valeurs.brut != 0)
            ecritSignet(QStringLiteral("SHTBRUT"), f(valeurs.brut, "## ### ##0.00"));
        if (valeurs.brut != 0 && valeurs.remise != 0)
            ecritSignet(QStringLiteral("SREM"), f(valeurs.remise, "# ### ##0.00"));
        ecritSignet(QStringLiteral("SHTNET"), f(valeurs.net, "## ### ##0.00"));
        ecritSignet(QStringLiteral("SMTREM"), f(valeurs.remise, "## ### ##0.00"));
        ecritSignet(QStringLiteral("STXTVA"), f(valeurs.taux, "#0.00") + QStringLiteral("%"));
        ecritSignet(QStringLiteral("SMTTVA"), f(valeurs.tva, "# ### ##0.00"));
        ecritSignet(QStringLiteral("STTC"), f(valeurs.ttc, "## ### ##0.00") + QLatin1Char(' ') + a.Gl_LibDev1);
        ecritSignet(QStringLiteral("DEVISEHT"), f(valeurs.netDevise, "## ### ##0.00"));
        ecritSignet(QStringLiteral("DEVISE"), f(valeurs.ttcDevise, "## ### ##0.00") + QLatin1Char(' ') + a.Gl_LibDev2);
    });
}

bool FACPROF::composeEntetes()
{
    auto& w = G_WORD::Gl_Word();
    // The header of the first page, and the number of pages.
    int pages = 1;
    w.W_DebutDocument(Obj_Word);
    if (!w.W_AffichageEntete(Obj_Word))
        w.W_AffichageEntete(Obj_Word, 1);
    w.W_DebutDocument(Obj_Word);
    if (!etape([&] { pages = w.W_SelInfo(Obj_Word, word::wdNumberOfPagesInDocument).toInt(); }))
        return false;
    // The header groups.
    compo_entete_fac(QStringLiteral("_P1"));
    if (pages > 1) {
        w.W_AffichageEntetePiedPgSuiv(Obj_Word);
        compo_entete_fac(QString());
    }
    // Back to the text; the first 20 characters of the last page's footer go. A one-page invoice
    // whose first page has a header of its own (the "_P1" group) ends on that first page, whose
    // own footer the model leaves empty: there is nothing to cut, and going into it would make the
    // word processor store the invoice without the following pages' header and footer and their
    // bookmarks.
    w.W_AffichageEntete(Obj_Word, 0);
    w.W_FinDocument(Obj_Word);
    w.W_AffichagePage(Obj_Word);
    bool premierePageSeule = false;
    if (!etape([&] { premierePageSeule = pages <= 1 && Obj_Word.ActiveDocument().Bookmarks().Exists(QStringLiteral("NUMDEV_P1")); }))
        return false;
    if (!premierePageSeule) {
        if (!etape([&] { w.W_AffichagePiedPage(Obj_Word); }))
            return false;
        w.W_CarDroite(Obj_Word, 20, 1);
        w.W_EditionCouper(Obj_Word);
        if (!etape([&] { w.W_AffichagePiedPage(Obj_Word); }))
            return false;
    }
    w.W_DebutDocument(Obj_Word);
    return true;
}

}  // namespace dossiers
