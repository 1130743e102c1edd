// The composition's line engine: the entry line written as a quote line (Creation_ligne), the two
// insertion commands (F6 above the caret, F5 at the end of the table or at OPTIONS), the
// descriptive texts outside the tables, the position bookmarks WPOS and SAVEPOS, the row tests and
// the cell readers, and the update of an existing line.
//
// A line goes over to the word processor as one row (word::Table::fillRow): the line format of
// composition/lines.h decides each cell's text and attributes, so that a line costs a few office
// requests whatever the number of columns.
#include "composition/FCOMPO.h"

#include "app/APPLIDEV.h"
#include "articles/discount.h"
#include "data/names.h"
#include "platform/ui/app.h"
#include "platform/ui/dialogs.h"
#include "services/G_SERV.h"
#include "services/TRAD.h"
#include "services/values.h"
#include "services/best_effort.h"
#include "startup/trap.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace composition {

using services::TRAD;

namespace {

QString descriptionCourante() { return startup::currentError().description; }

// A cell's text without Word's end-of-cell mark.
QString sansMarque(const QString& t) { return t.endsWith(QLatin1String("\r\a")) ? t.left(t.size() - 2) : t; }

// Hands the mouse pointer and a button back on every way out of a command.
struct FinCommande {
    QPushButton* bouton;
    ~FinCommande()
    {
        if (bouton)
            bouton->setEnabled(true);
        ui::setMousePointer(ui::vbDefault);
    }
};

}  // namespace

// ---- Options read by the writers ---------------------------------------------------------------

OptionsLigne FCOMPO::lireOptionsLigne() const
{
    OptionsLigne o;
    o.prixMasques = BXK_PRIX && !BXK_PRIX->isChecked();
    o.qteMasques = BXK_QTE && !BXK_QTE->isChecked();
    o.nbrDec = app::applidev().Gl_NbrDec;
    auto coche = [](const QCheckBox* b) { return b && b->isChecked(); };
    o.descrA[0] = coche(BXK_DART1A);
    o.descrA[1] = coche(BXK_DART2A);
    o.descrF[0] = coche(BXK_DART1F);
    o.descrF[1] = coche(BXK_DART2F);
    o.descrN[0] = coche(BXK_TRF1);
    o.descrN[1] = coche(BXK_TRF2);
    o.masqueDescr[0] = coche(BXK_MskET1);
    o.masqueDescr[1] = coche(BXK_MskET2);
    return o;
}

// ---- Font presets ------------------------------------------------------------------------------

namespace {
void police(G_WORD::WordApp& w, bool gras, bool souligne)
{
    G_WORD::Gl_Word().W_FormatCaracteres(w, 10, souligne ? 1 : 0, std::nullopt, std::nullopt, std::nullopt,
                                         std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                                         std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                                         QStringLiteral("Times New Roman"), gras ? 1 : 0);
}
}  // namespace

void FCOMPO::Police_Gras() { police(Obj_Word, true, false); }
void FCOMPO::Police_GrasSouligne() { police(Obj_Word, true, true); }
void FCOMPO::Police_Normale() { police(Obj_Word, false, false); }
void FCOMPO::Police_Soulignee() { police(Obj_Word, false, true); }

// ---- The line writer ---------------------------------------------------------------------------

void FCOMPO::textesSaisie(EntreeLigne& e) const
{
    e.code = CTX_CODART->text();
    e.codFourn = CTX_CODFOURN->text();
    e.unite = CTX_UNITE->text();
    e.libelle = CTX_TPRO_LIB->text();
    e.user1 = CTX_USER1->text();
    e.user2 = CTX_USER2->text();
    e.user3 = CTX_USER3->text();
    e.user4 = CTX_USER4->text();
    e.rempl = CTX_REMPL->text();
    e.type = CTX_TYPE->text();
    e.descr1 = CTX_TPRO_DESCR->text();
    e.descr2 = CTX_TPRO_DESCR2->text();
}

QStringList FCOMPO::colonnesModele() const
{
    QStringList colonnes = Tab_Colonnes.mid(0, Nb_Colonnes);
    while (colonnes.size() < Nb_Colonnes)
        colonnes << QString();
    return colonnes;
}

void FCOMPO::Creation_ligne()
{
    auto signale = [this] {
        const QString d = descriptionCourante();
        messageCompo(QStringLiteral("Proc. Création_ligne: ") + d);
    };
    EntreeLigne e;
    e.txtva = CTX_TXTVA->text();
    const OptionsLigne o = lireOptionsLigne();
    if (o.prixMasques || o.qteMasques) {
        // Hidden cells stay visible on the screen; print leaves them out.
        try {
            Obj_Word.ActiveWindow().View().setShowHiddenText(true);
        } catch (...) {
            signale();
        }
    }
    auto nombre = [&](QLineEdit* champ, double& valeur) {
        if (champ->text().isEmpty())
            champ->setText(QStringLiteral("0"));
        try {
            valeur = services::Val_Num(champ->text());
        } catch (...) {
            valeur = 0;
            signale();
        }
    };
    nombre(CTX_TPRO_PU, e.pubrut);
    nombre(CTX_PDR, e.pdr);
    nombre(CTX_QTE, e.qte);
    nombre(CTX_POIDS, e.poids);
    textesSaisie(e);

    double taux = 0;
    try {
        taux = tauxSaisie(e.type, false, true);
    } catch (...) {
        signale();
    }

    ValeursLigne v;
    try {
        v = calculeLigne(e, taux);
    } catch (...) {
        signale();
    }

    if (Nb_Colonnes > 0) {
        try {
            const QStringList colonnes = colonnesModele();
            LigneEcrite l = celluleLigne(colonnes, e, o, v);
            if (sansGras_) {
                // The line does not take the look of the row it was inserted above.
                for (auto& c : l.cellules) {
                    c.bold = false;
                    c.underline = false;
                }
            }
            CibleLigne cible;
            if (cible_) {
                cible = *cible_;
                cible_.reset();
            } else if (!caretLigne(cible.table, cible.row)) {
                throw word::Error(QStringLiteral("The requested member of the collection does not exist."));
            }
            cible.row = cible.table.fillRow(cible.mode == CibleLigne::Ajouter ? 0 : cible.row, l.cellules, l.parties,
                                            cible.mode != CibleLigne::Remplir, caretDebutLigne_,
                                            caretDebutLigne_ ? QStringLiteral("SAVEPOS") : QString());
            cible.mode = CibleLigne::Remplir;
            ligneEcrite_ = cible;
        } catch (...) {
            signale();
        }
    }
    cible_.reset();
    Descr_HorsTableau(QString());
}

bool FCOMPO::enteteSuiteAJour()
{
    // Reading the header lays the text out as counting its pages does: once found as it should
    // be, it is not read again for the same values.
    const QString attendu = Num_Devis + QLatin1Char('\n') + Dat_Devis;
    if (enteteVerifie_ == attendu)
        return true;
    // The header bookmarks of the following pages, read where they lie (none: nothing to write).
    const std::pair<QString, QString> signets[] = {{QStringLiteral("NUMDEV_P2"), Num_Devis},
                                                   {QStringLiteral("DATDEV_P2"), Dat_Devis}};
    for (const auto& [nom, valeur] : signets) {
        if (!signets_.contains(nom))
            continue;
        word::Bookmarks b = Doc_Compo.Bookmarks();
        if (!b.Exists(nom) || b.Item(nom).Range().Text() != valeur)
            return false;
    }
    enteteVerifie_ = attendu;
    return true;
}

bool FCOMPO::caretLigne(word::Table& table, int& ligne)
{
    return Obj_Word.Selection().caretCell(&table, &ligne);
}

bool FCOMPO::champsNumeriques()
{
    const std::pair<QLineEdit*, QString> champs[] = {{CTX_QTE, QStringLiteral("Qté")},
                                                     {CTX_TPRO_PU, CTL_PU->text()},
                                                     {CTX_PDR, QStringLiteral("Prix de revient")},
                                                     {CTX_POIDS, CTL_Poids->text()}};
    for (const auto& [champ, libelle] : champs) {
        try {
            services::Val_Num(champ->text());
        } catch (const services::ConversionError&) {
            show();
            raise();
            ui::MsgBox(QStringLiteral("Proc. Création_ligne: ") + libelle + QStringLiteral(" : ") + champ->text(),
                       ui::vbOKOnly);
            champ->setFocus();
            return false;
        }
    }
    return true;
}

void FCOMPO::messageCompo(const QString& texte)
{
    show();
    raise();
    ui::MsgBox(texte, ui::vbOKOnly);
    services::bestEffort("give the word processor back the focus", [&] {
        if (!Obj_Word.isNothing())
            Obj_Word.Activate();
    });
    G_WORD::Word_Rapide();
}

double FCOMPO::tauxSaisie(const QString& type, bool pourMiseAJour, bool montreFenetre)
{
    const int indexTarif = BXO_PrixMat[1]->isChecked() ? 1 : (BXO_PrixMat[2]->isChecked() ? 2 : 0);
    bool trouve = false;
    double tauxV = ctx.Dev_RemCli, tauxP = ctx.Dev_RemCli;
    if (type == QLatin1String("A")) {
        if (montreFenetre) {
            show();
            raise();
        }
        trouve = articles::Taux_Remise(ctx.Dev_CategCli, CTX_CLREM->text(), tauxV, tauxP, indexTarif, true);
    }
    return tauxLigne(type, indexTarif, ctx.Dev_RemCli, trouve, tauxV, tauxP, pourMiseAJour);
}

bool FCOMPO::quantiteNulle() const
{
    if (CTX_QTE->text().isEmpty())
        return true;
    return services::Val_Num(CTX_QTE->text()) == 0;
}

// ---- Insertion above the caret (F6) ------------------------------------------------------------

void FCOMPO::Insert_Arti()
{
    auto& w = G_WORD::Gl_Word();
    const QString titre = QStringLiteral("Insérer dans le document");
    if (!documentPresent())
        return;
    EnCommande enCommande(commandeEnCours_);
    const bool codeVide = sansBlancs(CTX_CODART->text()).isEmpty();
    if (CTX_TPRO_LIB->text().isEmpty() && CTX_CODART->text().isEmpty()) {
        ui::Beep();
        return;
    }
    if (!champsNumeriques())
        return;
    if (CTX_TPRO_PU->text().isEmpty())
        CTX_TPRO_PU->setText(QStringLiteral("0"));
    const double prix = services::Val_Num(CTX_TPRO_PU->text());
    if (prix != 0 && quantiteNulle()) {
        ui::Beep();
        show();
        raise();
        if (ui::MsgBox(TRAD(QStringLiteral("Quantité égale à 0 ?")), ui::vbOKCancel, titre) == ui::vbCancel) {
            CTX_QTE->setFocus();
            return;
        }
    }
    bool decomposition = false;
    if (CTX_TYPE->text() == QLatin1String("F")) {
        show();
        raise();
        const int r = questionDecomposition(TRAD(QStringLiteral("Voulez-vous composer la décomposition de l'article "))
                                                + CTX_CODART->text() + QStringLiteral(" ?"),
                                            titre);
        if (r == ui::vbCancel)
            return;
        decomposition = r == ui::vbYes;
    }

    // The row: the empty one that holds the caret, or a new one above the caret's row.
    auto horsTableau = [&] {
        ui::Beep();
        if (prix == 0 && codeVide) {
            // A line of text alone goes anywhere, also outside the tables.
            w.W_Insertion(Obj_Word, CTX_TPRO_LIB->text());
            CTX_TPRO_LIB->clear();
            return;
        }
        show();
        raise();
        ui::MsgBox(TRAD(QStringLiteral("Le curseur doit être positionné dans le tableau.")), ui::vbOKOnly);
    };
    word::Table table;
    int ligne = 0;
    bool vide = false;
    try {
        // Outside the tables (or in a text without any) the row cannot be prepared.
        if (!caretLigne(table, ligne)) {
            horsTableau();
            return;
        }
        const QStringList textes = table.rowTexts(ligne);
        vide = sansBlancs(textes.value(1)).isEmpty();
        if (!vide && col(QStringLiteral("CODART")) != 0) {
            // The new line takes the nomenclature level of the row it goes above.
            CTX_CODART->setText(blancsDeTete(textes.value(col(QStringLiteral("CODART")) - 1)) + CTX_CODART->text());
        }
        if (decomposition && !vide && !w.W_TableauInsererLigne(Obj_Word)) {
            horsTableau();
            return;
        }
    } catch (...) {
        horsTableau();
        return;
    }

    bool pagesSuite = false;
    try {
        sansGras_ = true;
        struct Remet {
            bool& b;
            ~Remet() { b = false; }
        } remet{sansGras_};
        // Counting the pages lays the whole text out: they are counted only when the
        // continuation header is not already as its update would write it.
        const bool enteteAJour = enteteSuiteAJour();
        const int pagesAvant = enteteAJour ? 0 : Doc_Compo.pageCount();
        // The text is laid out once, after the line, not after each of its changes.
        word::LayoutHold miseEnPage = Doc_Compo.holdLayout();
        if (decomposition) {
            table.Cell(ligne, 1).Select();
            word::Selection sel = Obj_Word.Selection();
            sel.Collapse(word::wdCollapseStart);
            // The line does not take the look of the row it was inserted above.
            sel.Font().setBold(word::wdFalse);
            sel.Font().setUnderline(word::wdUnderlineNone);
            Sauve_SAVEPOS();
            Traiter_Decomp(true);
        } else {
            // The line goes over as one row: into the empty row, or as a new row above the
            // caret's, written whole.
            cible_ = CibleLigne{table, ligne, vide ? CibleLigne::Remplir : CibleLigne::InsererAvant};
            caretDebutLigne_ = true;
            struct Remet {
                bool& b;
                ~Remet() { b = false; }
            } remetCaret{caretDebutLigne_};
            Creation_ligne();
            ligne = ligneEcrite_.row;
        }
        miseEnPage.release();
        if (!enteteAJour) {
            const int pagesApres = Doc_Compo.pageCount();
            if (pagesApres > 1 && pagesApres != pagesAvant) {
                pagesSuite = true;
                Maj_PagesSuite();
            }
        }
        // Back to the first cell of the line written, marked by SAVEPOS.
        if (decomposition) {
            Retour_SAVEPOS();
        } else {
            // The writer left the caret there, with SAVEPOS (the descriptive texts bring the caret
            // back there too): asked for after the line, either would wait for the layout of the
            // whole text after it.
        }
        Cmd_Annule_Click();
    } catch (...) {
        if (pagesSuite)
            return;
        const QString d = descriptionCourante();
        show();
        raise();
        ui::MsgBox(d, ui::vbOKOnly);
    }
}

int FCOMPO::questionDecomposition(const QString& question, const QString& titre)
{
    return ui::MsgBox(question, ui::vbYesNoCancel, titre);
}

// ---- Addition at the end of the table (F5) ------------------------------------------------------

void FCOMPO::AjoutFin_Arti()
{
    auto& w = G_WORD::Gl_Word();
    if (!documentPresent())
        return;
    const QString titre = TRAD(QStringLiteral("Ajout en fin de tableau"));
    EnCommande enCommande(commandeEnCours_);
    Cmd_Bas->setEnabled(false);
    FinCommande fin{Cmd_Bas};
    const bool ligneOption = CTX_TYPE->text() == QLatin1String("O");

    try {
        word::Table table;
        int ligne = 0;
        const bool enTableau = caretLigne(table, ligne);
        if (!ligneOption && !enTableau) {
            show();
            raise();
            ui::MsgBox(TRAD(QStringLiteral("Le curseur doit être positionné dans un tableau.")), ui::vbOKOnly);
            return;
        }
        if (enTableau) {
            table.Rows().Item(ligne).setHeightRule(word::wdRowHeightAuto);
            // A sub-total row is a table of its own, known by the bookmark it carries.
            if (table.isSubtotal()) {
                show();
                raise();
                ui::MsgBox(TRAD(QStringLiteral("Vous êtes positionné dans un tableau de sous-total")), ui::vbOKOnly);
                return;
            }
        }
    } catch (...) {
        const QString d = descriptionCourante();
        show();
        raise();
        ui::MsgBox(TRAD(QStringLiteral("Le curseur n'est pas positionné dans un tableau. ")) + d, ui::vbOKOnly);
        services::bestEffort("give the word processor back the focus", [&] {
            Obj_Word.Activate();
        });
        return;
    }

    auto errInsert = [this] {
        const QString d = descriptionCourante();
        ui::MsgBox(QStringLiteral("Proc. AjoutFin_Arti (Err_Insert) : ") + d, ui::vbOKOnly);
    };
    if (CTX_CODART->text().isEmpty() && CTX_TPRO_LIB->text().isEmpty()) {
        ui::Beep();
        return;
    }
    if (!champsNumeriques())
        return;
    try {
        if (quantiteNulle()) {
            ui::Beep();
            show();
            raise();
            if (!ligneOption
                && ui::MsgBox(TRAD(QStringLiteral("Quantité égale à 0 ?")), ui::vbOKCancel, titre) == ui::vbCancel) {
                CTX_QTE->setFocus();
                return;
            }
        }
    } catch (...) {
        errInsert();
    }
    bool decomposition = false;
    try {
        if (CTX_TYPE->text() == QLatin1String("F")) {
            show();
            raise();
            if (!Posit_Arti(CTX_CODART->text())) {
                ui::MsgBox(TRAD(QStringLiteral("Erreur interne : article introuvable : ")) + CTX_CODART->text(),
                           ui::vbOKOnly);
                return;
            }
            const int r = questionDecomposition(TRAD(QStringLiteral("Voulez-vous utiliser la décomposition de l'article "))
                                                    + CTX_CODART->text() + QStringLiteral(" ?"),
                                                titre);
            if (r == ui::vbCancel)
                return;
            decomposition = r == ui::vbYes;
        }
    } catch (...) {
        errInsert();
    }
    try {
        if (ligneOption && w.W_Existe_Signet(Obj_Word, QStringLiteral("OPTIONS"))) {
            // The option lines follow one another at OPTIONS.
            w.W_EditionAtteindre(Obj_Word, QStringLiteral("OPTIONS"));
            w.W_Insertion(Obj_Word, CTX_TPRO_LIB->text() + QStringLiteral("\r\n"));
            w.W_EditionSignet(Obj_Word, QStringLiteral("OPTIONS"));
            return;
        }
    } catch (...) {
        errInsert();
    }

    int pagesAvant = 0;
    try {
        Obj_Word.Activate();
        G_WORD::Word_Rapide();
        // The pages are counted before the row is added (the empty row that the line goes into can
        // itself be what moves the text onto a second page), and only when the following pages'
        // header may need its update: counting them lays the whole text out.
        if (!enteteSuiteAJour())
            pagesAvant = Doc_Compo.pageCount();
        ui::setMousePointer(ui::vbHourglass);
        // The text is laid out once, after the line, not after each of its changes.
        word::LayoutHold miseEnPage = Doc_Compo.holdLayout();
        if (decomposition) {
            Posit_FinTableau();
            Traiter_Decomp(false);
        } else {
            // The last row when it is empty, else a new row after it, written whole.
            word::Table table;
            int ligne = 0;
            if (!caretLigne(table, ligne))
                throw word::Error(QStringLiteral("The requested member of the collection does not exist."));
            const int derniere = table.Rows().Count();
            const bool vide = sansBlancs(table.rowTexts(derniere).value(1)).isEmpty();
            cible_ = CibleLigne{table, derniere, vide ? CibleLigne::Remplir : CibleLigne::Ajouter};
            Creation_ligne();
        }
        miseEnPage.release();
        ui::setMousePointer(ui::vbDefault);
    } catch (...) {
        // Nothing is typed in place of the line: the message says what failed.
        const QString d = descriptionCourante();
        ui::setMousePointer(ui::vbDefault);
        show();
        raise();
        ui::MsgBox(QStringLiteral("Proc. AjoutFin_Arti (Err_Tableau) : ") + d, ui::vbOKOnly);
        return;
    }
    try {
        if (pagesAvant == 1 && Doc_Compo.pageCount() != pagesAvant) {
            try {
                Maj_PagesSuite();
            } catch (...) {
                const QString d = descriptionCourante();
                show();
                raise();
                ui::MsgBox(QStringLiteral("Proc. AjoutFin_Arti (Err_PGSuiv) : ") + d, ui::vbOKOnly);
                return;
            }
        }
        G_WORD::Word_Rapide();
        Cmd_Annule_Click();
    } catch (...) {
        const QString d = descriptionCourante();
        show();
        raise();
        ui::MsgBox(QStringLiteral("Proc. AjoutFin_Arti (Err_Tableau) : ") + d, ui::vbOKOnly);
    }
}

// ---- Descriptive texts outside the tables --------------------------------------------------------

void FCOMPO::Descr_HorsTableau(const QString& CodeArticle)
{
    try {
        QString texte1, texte2, libelle;
        if (!CodeArticle.isEmpty()) {
            if (!Fl_DescrHT && !Fl_DescrTHT)
                return;
            if (!Posit_Arti(CodeArticle))
                return;
            auto champ = [this](const char* nom) {
                return services::textOrEmpty(RS_Arti->value(QString::fromLatin1(nom)));
            };
            if (Fl_DescrHT)
                texte1 = sansBlancs(champ(data::TARTI::DESCR));
            if (Fl_DescrTHT)
                texte2 = sansBlancs(champ(data::TARTI::INFOS));
            libelle = champ(data::TARTI::LIBART);
        } else {
            const QString type = CTX_TYPE->text();
            auto choisi = [&](QCheckBox* n, QCheckBox* a, QCheckBox* f) {
                return (type == QLatin1String("N") && n->isChecked()) || (type == QLatin1String("A") && a->isChecked())
                       || (type == QLatin1String("F") && f->isChecked());
            };
            if (Fl_DescrHT && choisi(BXK_TRF1_HT, BXK_DART1A_HT, BXK_DART1F_HT))
                texte1 = sansBlancs(CTX_TPRO_DESCR->text());
            if (Fl_DescrTHT && choisi(BXK_TRF2_HT, BXK_DART2A_HT, BXK_DART2F_HT))
                texte2 = sansBlancs(CTX_TPRO_DESCR2->text());
            libelle = CTX_TPRO_LIB->text();
        }
        if (texte1.isEmpty() && texte2.isEmpty())
            return;
        // The row just written, in whatever table it is: the caret comes back there.
        word::Table table;
        int ligne = 0;
        if (!caretLigne(table, ligne))
            throw word::Error(QStringLiteral("The requested member of the collection does not exist."));
        if (!texte1.isEmpty())
            ecritDescriptif(QStringLiteral("DESCRHT"), texte1, libelle, BXK_MskHT1->isChecked());
        if (!texte2.isEmpty())
            ecritDescriptif(QStringLiteral("DESCRTHT"), texte2, libelle, BXK_MskHT2->isChecked());
        table.Cell(ligne, 1).Select();
        Obj_Word.Selection().MoveLeft(word::wdCharacter, 1);
        Obj_Word.setScreenUpdating(true);
    } catch (...) {
        ui::MsgBox(QStringLiteral("Proc. Descr. hors tableau: ") + descriptionCourante(), ui::vbOKOnly);
    }
}

void FCOMPO::ecritDescriptif(const QString& signet, const QString& texte, const QString& libelle, bool masque)
{
    word::Document doc = Obj_Word.ActiveDocument();
    doc.Bookmarks().Item(signet).Select();
    word::Selection sel = Obj_Word.Selection();
    word::Font font = sel.Font();
    const int gras = font.Bold();
    const int souligne = font.Underline();
    const double taille = font.Size();
    if (masque)
        sel.Font().setHidden(word::wdTrue);
    if (BXK_LibEnTitre->isChecked()) {
        if (BXK_TitreEnGras->isChecked())
            sel.Font().setBold(word::wdTrue);
        if (BXK_TitreSouligne->isChecked())
            sel.Font().setUnderline(word::wdUnderlineSingle);
        // An empty or zero size keeps the size found at the bookmark.
        const double corps = valeurNiveau(CTX_TitreCorps->text());
        if (CTX_TitreCorps->text() != QLatin1String("0") && corps > 0)
            sel.Font().setSize(corps);
        sel.TypeText(libelle + QStringLiteral("\r"));
        if (gras != word::wdUndefined)
            sel.Font().setBold(gras);
        if (souligne != word::wdUndefined)
            sel.Font().setUnderline(souligne);
        if (taille != word::wdUndefined && taille > 0)
            sel.Font().setSize(taille);
        if (masque)
            sel.Font().setHidden(word::wdTrue);
    }
    sel.TypeText(texte);
    sel.Font().setHidden(word::wdFalse);
    sel.TypeParagraph();
    sel.MoveRight(word::wdCharacter, 1);
    doc.Bookmarks().Add(signet);
    sel.TypeParagraph();
}

// ---- Position bookmarks and row operations -------------------------------------------------------

void FCOMPO::Sauve_Position()
{
    word::Selection sel = Obj_Word.Selection();
    sel.HomeKey(word::wdLine);
    Obj_Word.ActiveDocument().Bookmarks().Add(QStringLiteral("WPOS"), sel.Range());
}

void FCOMPO::Restaure_Position()
{
    G_WORD::Gl_Word().W_EditionAtteindre(Obj_Word, QStringLiteral("WPOS"));
    Obj_Word.ActiveDocument().Bookmarks().Item(QStringLiteral("WPOS")).Delete();
}

void FCOMPO::Sauve_SAVEPOS() { G_WORD::Gl_Word().W_EditionSignet(Obj_Word, QStringLiteral("SAVEPOS")); }

void FCOMPO::Retour_SAVEPOS()
{
    auto& w = G_WORD::Gl_Word();
    if (w.W_Existe_Signet(Obj_Word, QStringLiteral("SAVEPOS")))
        w.W_EditionAtteindre(Obj_Word, QStringLiteral("SAVEPOS"));
}

QString FCOMPO::Lit_Selection() { return sansBlancs(G_WORD::Gl_Word().W_LitTexte(Obj_Word)); }

bool FCOMPO::Ligne_Vide()
{
    try {
        word::Table t;
        int ligne = 0;
        if (!caretLigne(t, ligne))
            throw word::Error(QStringLiteral("The requested member of the collection does not exist."));
        const QStringList textes = t.rowTexts(ligne);
        if (textes.size() < 2)
            throw word::Error(QStringLiteral("The requested member of the collection does not exist."));
        t.Cell(ligne, 1).Select();
        return sansBlancs(textes[1]).isEmpty();
    } catch (...) {
        const QString d = descriptionCourante();
        messageCompo(QStringLiteral("Proc. Ligne_Vide: ") + d);
        return false;
    }
}

bool FCOMPO::Tableau_Vide()
{
    try {
        word::Table t = Obj_Word.Selection().Tables().Item(1);
        const QVector<QStringList> textes = t.texts();
        int r = 0, c = 0;
        for (r = 0; r < textes.size(); ++r)
            for (c = 0; c < textes[r].size(); ++c)
                if (!sansBlancs(textes[r][c]).isEmpty()) {
                    t.Cell(r + 1, c + 1).Select();
                    return false;
                }
        if (!textes.isEmpty() && !textes.last().isEmpty())
            t.Cell(int(textes.size()), int(textes.last().size())).Select();
        return true;
    } catch (...) {
        const QString d = descriptionCourante();
        messageCompo(QStringLiteral("Proc. Tableau_Vide: ") + d);
        return true;
    }
}

void FCOMPO::Posit_FinTableau()
{
    word::Selection sel = Obj_Word.Selection();
    word::Table t;
    int ligne = 0;
    if (!caretLigne(t, ligne))
        throw word::Error(QStringLiteral("The requested member of the collection does not exist."));
    const int n = t.Rows().Count();
    t.Cell(n, 1).Select();
    if (sansBlancs(t.rowTexts(n).value(1)).isEmpty())
        return;
    // A row added at the end takes the last row's look, as the word processor adds one when the
    // caret moves on from the last cell.
    t.Rows().Add();
    t.Cell(n + 1, 1).Select();
    sel.Collapse(word::wdCollapseStart);
}

// ---- Cell reading and line update -----------------------------------------------------------------

QString FCOMPO::Lit_Cellule(int ligne, int colonne)
{
    try {
        word::Table t;
        int ici = 0;
        if (!caretLigne(t, ici))
            return QString();
        return sansMarque(t.Cell(ligne, colonne).Range().Text());
    } catch (...) {
        return QString();
    }
}

int FCOMPO::Rech_Colonne(const QString& code) const
{
    for (int i = 0; i < Nb_Colonnes && i < Tab_Colonnes.size(); ++i)
        if (Tab_Colonnes[i] == code)
            return i + 1;
    return -1;
}

bool FCOMPO::Existe_Arti_Tableau(const QString& code)
{
    int colonne = 0;
    for (int i = 0; i + 1 < Tab_Colonnes.size(); ++i)
        if (Tab_Colonnes[i] == QLatin1String("CODART")) {
            colonne = i + 1;
            break;
        }
    if (colonne == 0)
        return false;
    word::Table t;
    int ici = 0;
    if (!caretLigne(t, ici))
        throw word::Error(QStringLiteral("The requested member of the collection does not exist."));
    const QVector<QStringList> textes = t.texts();
    for (int r = 0; r < textes.size(); ++r) {
        if (colonne <= textes[r].size() && sansBlancs(textes[r][colonne - 1]) == code) {
            t.Cell(r + 1, colonne).Select();
            return true;
        }
    }
    if (!textes.isEmpty())
        t.Cell(int(textes.size()), colonne).Select();
    return false;
}

void FCOMPO::Maj_ligne(double quantite)
{
    auto& w = G_WORD::Gl_Word();
    try {
        const OptionsLigne o = lireOptionsLigne();
        if (o.prixMasques || o.qteMasques)
            Obj_Word.ActiveWindow().View().setShowHiddenText(true);
        if (CTX_TPRO_PU->text().isEmpty())
            CTX_TPRO_PU->setText(QStringLiteral("0"));
        const double pu = services::Val_Num(CTX_TPRO_PU->text());
        double q = quantite;
        if (CTX_POIDS->text().isEmpty())
            CTX_POIDS->setText(QStringLiteral("0"));
        const double poids = services::Val_Num(CTX_POIDS->text());
        const QString type = CTX_TYPE->text();
        const double taux = tauxSaisie(type, true, false);
        const double punet = services::Arrondi((1 - taux / 100) * pu, 2);
        double brut = quantite * pu;
        double net = quantite * punet;
        // The line's cost grows with the quantity added, as its amounts do.
        if (CTX_PDR->text().isEmpty())
            CTX_PDR->setText(QStringLiteral("0"));
        double coutTotal = quantite * services::Val_Num(CTX_PDR->text());

        // The row's cells by the column map, from the row's first cell.
        word::Table t;
        int ligne = 0;
        if (!caretLigne(t, ligne))
            throw word::Error(QStringLiteral("The requested member of the collection does not exist."));
        const QStringList textes = t.rowTexts(ligne);
        auto ecrit = [&](int colonne, bool masque, const QString& texte) {
            t.Cell(ligne, colonne).Select();
            w.W_Masque(Obj_Word, masque ? 1 : 0);
            w.W_Insertion(Obj_Word, sansBlancs(texte));
        };
        for (int i = 0; i < Nb_Colonnes; ++i) {
            const QString& code = Tab_Colonnes[i];
            const double avant = nombreCellule(sansBlancs(textes.value(i)));
            if (code == QLatin1String("QTE")) {
                q += avant;
                if (q != 0)
                    ecrit(i + 1, o.qteMasques, texteQuantite(q, o.nbrDec));
            } else if (code == QLatin1String("MTNET")) {
                net += avant;
                if (q != 0)
                    ecrit(i + 1, o.prixMasques, texteMasque(net, kMasqueMontant));
            } else if (code == QLatin1String("MTBRUT")) {
                brut += avant;
                if (q != 0)
                    ecrit(i + 1, o.prixMasques, texteMasque(brut, kMasqueMontant));
            } else if (code == QLatin1String("MTPDR")) {
                coutTotal += avant;
                if (q != 0)
                    ecrit(i + 1, o.prixMasques, texteMasque(coutTotal, kMasqueMontant));
            } else if (code == QLatin1String("POIDSTOT")) {
                // The line's total weight grows by the unit weight of the quantity added; the unit
                // weight itself stays.
                const double total = avant + poids * quantite;
                if (total != 0)
                    ecrit(i + 1, o.qteMasques, texteMasque(total, kMasquePoids));
            }
        }
    } catch (...) {
        const QString d = descriptionCourante();
        messageCompo(QStringLiteral("Proc. Maj_ligne: ") + d);
    }
}

void FCOMPO::Ajuster_Mtligne()
{
    try {
        word::Selection sel = Obj_Word.Selection();
        word::Table t = sel.Tables().Item(1);
        const int ligne = sel.Cells().Item(1).RowIndex();
        const int premiere = sel.Cells().Item(1).ColumnIndex();
        QStringList textes = t.texts().value(ligne - 1);
        double q = 0, pubrut = 0, pcrem = 0, punet = 0, punetCalcule = 0;
        auto ecrit = [&](int i, double valeur) {
            const QString texte = texteMasque(valeur, QStringLiteral("# ##0.00"));
            t.Cell(ligne, premiere + i).Range().setText(texte);
            if (premiere - 1 + i < textes.size())
                textes[premiere - 1 + i] = texte;
        };
        for (int i = 0; i < Nb_Colonnes; ++i) {
            const QString& code = Tab_Colonnes[i];
            const double n = nombreCellule(sansBlancs(textes.value(premiere - 1 + i)));
            if (code == QLatin1String("QTE")) {
                q += n;
            } else if (code == QLatin1String("PUBRUT")) {
                pubrut = n;
            } else if (code == QLatin1String("PCREM")) {
                pcrem = n;
                if (pcrem != 0)
                    punetCalcule = services::Arrondi((1 - pcrem / 100) * pubrut, 2);
            } else if (code == QLatin1String("PUNET")) {
                if (pcrem != 0) {
                    ecrit(i, punetCalcule);
                    punet += punetCalcule;
                } else {
                    punet += n;
                }
            } else if (code == QLatin1String("MTNET")) {
                if (punet != 0)
                    ecrit(i, q * punet);
            } else if (code == QLatin1String("MTBRUT")) {
                if (pubrut != 0)
                    ecrit(i, q * pubrut);
            } else if (code == QLatin1String("MTREM")) {
                if (punet != 0)
                    ecrit(i, (punet - pubrut) * q);
            }
        }
    } catch (...) {
        const QString d = descriptionCourante();
        show();
        raise();
        ui::MsgBox(QStringLiteral("Proc. Ajuster_Mtligne: ") + d, ui::vbOKOnly);
        services::bestEffort("give the word processor back the focus", [&] {
            Obj_Word.Activate();
        });
    }
}

}  // namespace composition
