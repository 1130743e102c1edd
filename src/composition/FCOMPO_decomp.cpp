// The made article's decomposition as the insertion commands write it: the article of the entry
// line as the head line, then the components of its bill of materials valid today, depth first,
// indented by level, with their quantities multiplied down the levels; each made article followed
// by its routing's labour lines when the production database is there.
//
// The bill of materials is read anew for each decomposition, so that links changed during a
// composition are seen. The walk itself (composition/decomposition.h) decides the lines; here they
// are priced from the articles and the sections and written one row each through the word layer's
// row writer.
#include "composition/FCOMPO.h"

#include "app/APPLIDEV.h"
#include "articles/cost_explosion.h"
#include "articles/discount.h"
#include "composition/decomposition.h"
#include "data/names.h"
#include "platform/ui/app.h"
#include "platform/ui/dialogs.h"
#include "services/G_SERV.h"
#include "services/TRAD.h"
#include "services/values.h"
#include "services/best_effort.h"
#include "startup/trap.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>

namespace composition {

using services::TRAD;

namespace {

// Turns the Latin-1 table and column name constants of data/names.h into the QString that the
// recordset and query calls take.
QString F(const char* nom) { return QString::fromLatin1(nom); }

// A field that must hold a value: Null is the error of the line.
QVariant requis(const db::Recordset& rs, const char* nom)
{
    const QVariant v = rs.value(F(nom));
    // The throw ends the work on the current line. Creation_Ligne_Decomp catches it before
    // writing, so that article gets no row; Creation_ligne_gamme catches it outside its loop, so
    // the remaining operations are dropped too.
    if (v.isNull())
        throw services::ConversionError(94, QStringLiteral("Invalid use of Null"));
    return v;
}

// The counterpart of requis for optional columns: Null becomes an empty text and the line goes on.
QString texte(const db::Recordset& rs, const char* nom) { return services::textOrEmpty(rs.value(F(nom))); }

}  // namespace

namespace {

// Writes a line's row at the decomposition's place and moves the place on. Rows still missing are
// made for aReserver lines at once: in insert mode above the place, else after the table's last
// row (in append mode the lines go into the rows that follow, and past the end into new ones).
void ecritLigne(FCOMPO::PlaceDecomp& place, G_WORD::WordApp& app, const LigneEcrite& l, bool insertion, int aReserver)
{
    // The head line goes into the row the command prepared, so it makes no row and leaves both
    // counters alone, in insert and append mode alike.
    if (place.tete) {
        place.table.fillRow(place.ligne, l.cellules, l.parties);
        place.tete = false;
        ++place.ligne;
        return;
    }
    // Rows are made only when no reserved one is left. In append mode the lines first fill the
    // existing rows below the head, and this test turns true once the place has passed the last
    // one.
    if (place.reservees == 0 && (insertion || place.ligne > place.lignes)) {
        // The line being written needs a row itself, so at least one is made whatever the caller
        // counted.
        const int n = std::max(1, aReserver);
        word::Selection sel = app.Selection();
        // In insert mode the place can also lie past the end, when the head was the last row.
        // There is then no row to insert above, and the new ones go below the last. Example: table
        // of 5 rows, head in row 3, next line in row 4 with 4 to reserve: 4 rows go in above row
        // 4, the old rows 4 and 5 become 8 and 9, and lignes becomes 9.
        if (place.ligne <= place.lignes) {
            place.table.Cell(place.ligne, 1).Select();
            sel.Collapse(word::wdCollapseStart);
            sel.InsertRows(n);
        } else {
            place.table.Cell(place.lignes, 1).Select();
            sel.Collapse(word::wdCollapseStart);
            sel.InsertRowsBelow(n);
        }
        place.lignes += n;
        place.reservees = n;
    }
    // After an insertion the first new row has the index place.ligne, so the same index serves
    // here for new and existing rows.
    place.table.fillRow(place.ligne, l.cellules, l.parties);
    if (place.reservees > 0)
        --place.reservees;
    ++place.ligne;
}

// The rows made ahead that no line took.
void rendReservees(FCOMPO::PlaceDecomp& place)
{
    // Each deletion moves the next surplus row up to the same index, so place.ligne stays fixed
    // while both counters go down. Rows are left over when a line counted in the reservation was
    // given up before writing.
    for (; place.reservees > 0; --place.reservees, --place.lignes)
        place.table.Rows().Item(place.ligne).Delete();
}

}  // namespace

// Works in two stages: the walk first yields the full list of lines, then they are written in
// order. An error in the first stage therefore leaves the table untouched, while a walk that stops
// early still has the lines it found written before its message is shown.
void FCOMPO::Traiter_Decomp(bool Insertion)
{
    auto message = [this](const QString& texte) { messageCompo(texte); };
    auto erreurGenerale = [&](int numero, const QString& description) {
        message(QStringLiteral("Proc. Traiter_Decomp : ") + QString::number(numero) + QStringLiteral("  - ") + description);
    };

    ParcoursDecomp parcours;
    try {
        Init_Niveaux();
        const auto& a = app::applidev();
        // The links, read fresh: the user may have changed a bill since the last decomposition.
        QVector<LienNomenclature> liens;
        // Without the stock database the list stays empty and the walk gets no links.
        if (a.DB_Stock) {
            auto rs = a.DB_Stock->OpenRecordset(QStringLiteral("select * from %1 order by %2, %3, %4")
                                                    .arg(F(data::TLIEN::Table), F(data::TLIEN::PERE),
                                                         F(data::TLIEN::VARPERE), F(data::TLIEN::NUMORD)),
                                                db::dbOpenSnapshot);
            // Quantity and validity dates are passed on as raw variants, so a Null reaches the
            // walk as Null and is not turned into zero or an empty text here.
            for (; !rs->Eof(); rs->MoveNext())
                liens << LienNomenclature{texte(*rs, data::TLIEN::PERE), texte(*rs, data::TLIEN::VARPERE),
                                          rs->value(F(data::TLIEN::FILS)), rs->value(F(data::TLIEN::QTEUNI)),
                                          rs->value(F(data::TLIEN::DebApplic)), rs->value(F(data::TLIEN::FinApplic))};
            db::DBEngine::Idle(db::dbFreeLocks);
        }
        const QString tete = CTX_CODART->text();
        // The head article is checked before the walk, so an unknown code ends the command with no
        // row written.
        if (!Posit_Arti(tete.trimmed())) {
            message(TRAD(QStringLiteral("Erreur interne, article introuvable : ")) + tete);
            return;
        }
        const double q = services::Val_Num(CTX_QTE->text());
        // The walk calls Posit_Arti for the codes it meets, which moves the shared article record.
        // Creation_Ligne_Decomp must therefore position it again for its own line.
        parcours = parcourtNomenclature(tete, q, liens, [this](const QString& c) { return Posit_Arti(c); },
                                        QDate::currentDate());
    } catch (...) {
        const startup::ErrorInfo e = startup::currentError();
        erreurGenerale(e.number, e.description);
        return;
    }
    // There is no return here: whatever lines the walk gave are still written after the message.
    if (parcours.fin == ParcoursDecomp::SansDecomposition)
        message(CTX_CODART->text().trimmed() + TRAD(QStringLiteral(" sans décomposition!")));

    // The lines, from the row the command prepared.
    placeDecomp = {};
    // The place is read from the caret once. From then on the rows are addressed by number,
    // because insertions move the selection.
    try {
        word::Selection sel = Obj_Word.Selection();
        placeDecomp.table = sel.Tables().Item(1);
        placeDecomp.ligne = sel.Cells().Item(1).RowIndex();
        placeDecomp.lignes = placeDecomp.table.Rows().Count();
        Obj_Word.Activate();
        G_WORD::Word_Rapide();
    } catch (...) {
        const startup::ErrorInfo e = startup::currentError();
        erreurGenerale(e.number, e.description);
        return;
    }
    for (int i = 0; i < parcours.lignes.size(); ++i) {
        const LigneDecomp& l = parcours.lignes[i];
        // The number of walk lines still to come, which lets one insertion make rows for them all.
        // With 5 lines, suite is 3 at the second one, which asks for 1 + 3 = 4 rows. Labour lines
        // are not in this count; they add their own.
        placeDecomp.suite = int(parcours.lignes.size()) - i - 1;
        // A line whose article can't be read shows its message and returns, and the loop goes on
        // with the next.
        Creation_Ligne_Decomp(l.indent, l.code, l.qte, l.niveau, Insertion);
    }
    // The caret at the start of the row after the lines.
    services::bestEffort("put the caret back on the decomposed line", [&] {
        // The surplus rows must go before the count is taken, otherwise the caret could land in an
        // empty reserved row. When the lines end at the bottom of the table there is no row after
        // them and the caret is not placed.
        rendReservees(placeDecomp);
        const int lignes = placeDecomp.table.Rows().Count();
        word::Selection sel = Obj_Word.Selection();
        if (placeDecomp.ligne <= lignes) {
            placeDecomp.table.Cell(placeDecomp.ligne, 1).Select();
            sel.Collapse(word::wdCollapseStart);
        }
    });

    // Reported after the rows are written, so the user sees the message beside the lines found up
    // to the stop. An article without decomposition was already announced above and falls to the
    // default.
    switch (parcours.fin) {
    case ParcoursDecomp::ComposantInconnu:
        message(TRAD(QStringLiteral("Nomenclature erronée, article ")) + parcours.code + TRAD(QStringLiteral(" inconnu !")));
        break;
    case ParcoursDecomp::Boucle:
        ui::Beep();
        message(TRAD(QStringLiteral("Attention, nomenclature bouclante entre ")) + parcours.boucle1
                + TRAD(QStringLiteral(" et ")) + parcours.boucle2);
        break;
    case ParcoursDecomp::TropProfonde:
        message(articles::messageNomenclatureTropProfonde(CTX_CODART->text(), kNiveauMax, parcours.code));
        break;
    case ParcoursDecomp::Erreur:
        erreurGenerale(parcours.numeroErreur, parcours.erreur);
        break;
    default:
        break;
    }
    // Clearing the place makes a later direct call of Creation_Ligne_Decomp take its row from the
    // caret again.
    placeDecomp = {};
}

// Writes one article's row and, for a made article, its labour rows below it. Level 0 takes its
// values from the entry fields, so what the user typed wins over the article record; deeper levels
// read the record. Values are gathered completely before anything is written, so a failure there
// leaves no half-filled row.
void FCOMPO::Creation_Ligne_Decomp(const QString& Indent, const QString& Code, const double& Qte, const int& Niv,
                                   const bool& Insertion)
{
    auto message = [this](const QString& texte) { messageCompo(texte); };
    const auto& a = app::applidev();
    const OptionsLigne options = lireOptionsLigne();
    // The options say what is hidden, so they are negated here to say what may be shown. The level
    // is weighed against the limits for detail and prices.
    const MasquesNiveau masques = masquesNiveau(Niv, Niv_MaxDet, Niv_MaxPrix, !options.prixMasques, !options.qteMasques);
    const QString code = Code.trimmed();
    ValeursDecomp v;
    try {
        // Must come before RS_Arti is read below, since it puts that recordset on this line's
        // article.
        if (!Posit_Arti(code)) {
            message(TRAD(QStringLiteral("Erreur interne : article introuvable : ")) + code);
            return;
        }
        v.indent = Indent;
        v.code = Code;
        v.niveau = Niv;
        if (Niv == 0) {
            // Empty numeric fields are set to "0" in the form itself, so the user sees the value
            // that was used.
            for (QLineEdit* e : {CTX_TPRO_PU, CTX_QTE, CTX_POIDS})
                if (e->text().isEmpty())
                    e->setText(QStringLiteral("0"));
            v.qte = services::Val_Num(CTX_QTE->text());
            v.unite = CTX_UNITE->text();
            v.libelle = CTX_TPRO_LIB->text();
            v.user1 = CTX_USER1->text();
            v.user2 = CTX_USER2->text();
            v.user3 = CTX_USER3->text();
            v.user4 = CTX_USER4->text();
            v.rempl = CTX_REMPL->text();
            // The head counts as a made article whatever CTX_TYPE holds, so its routing is looked
            // up at the end like that of any "F" component.
            v.type = QStringLiteral("F");
            v.descr[0] = CTX_TPRO_DESCR->text();
            v.descr[1] = CTX_TPRO_DESCR2->text();
            // The field holds the weight of one unit: 2.5 for a quantity of 4 gives 10.
            v.poidstot = services::Val_Num(CTX_POIDS->text()) * v.qte;
            // The customer's discount for this article on the sale price of the material tariff.
            v.taux = tauxSaisie(QStringLiteral("A"), false, true);
        } else {
            const db::Recordset& rs = *RS_Arti;
            v.qte = Qte;
            // Unit, label and type are mandatory: a Null in one of them drops the line. The free
            // texts below may be empty.
            v.unite = requis(rs, data::TARTI::UNST_LIB).toString();
            v.libelle = requis(rs, data::TARTI::LIBART).toString();
            v.type = requis(rs, data::TARTI::Type).toString();
            v.user1 = texte(rs, data::TARTI::USER1);
            v.user2 = texte(rs, data::TARTI::USER2);
            v.user3 = texte(rs, data::TARTI::USER3);
            const QVariant user4 = rs.value(F(data::TARTI::USER4));
            // Unlike the other three user fields, this one shows "0" when it is empty or Null.
            v.user4 = user4.isNull() || user4.toString().isEmpty() ? QStringLiteral("0") : user4.toString();
            v.rempl = texte(rs, data::TARTI::REMPL);
            v.descr[0] = texte(rs, data::TARTI::DESCR);
            v.descr[1] = texte(rs, data::TARTI::INFOS);
            if (v.type == QLatin1String("A")) {
                // The cost price is PMP raised by COEFFRG percent: 10 with a rate of 5 gives 10.5.
                // Only type "A" components are priced here; the cost of a made one shows through
                // its own components and labour lines.
                v.pdr = requis(rs, data::TARTI::PMP).toDouble() * (1 + requis(rs, data::TARTI::COEFFRG).toDouble() / 100);
                // Tar_Mat chooses the gross price: "R" the cost price just computed, "V" PVU1, "P"
                // PVU2. With any other setting the line is given up after the message. Under "R",
                // 4 units at 10.5 give a gross amount of 42.
                if (Tar_Mat == QLatin1String("R")) {
                    v.pubrut = v.pdr;
                } else if (Tar_Mat == QLatin1String("V")) {
                    v.pubrut = requis(rs, data::TARTI::PVU1).toDouble();
                } else if (Tar_Mat == QLatin1String("P")) {
                    v.pubrut = requis(rs, data::TARTI::PVU2).toDouble();
                } else {
                    message(TRAD(QStringLiteral("Le type de tarification n'a pas été initialisé ")) + QChar(13)
                            + TRAD(QStringLiteral("Voir Paramètres Généraux")));
                    return;
                }
                v.mtbrut = v.qte * v.pubrut;
                v.mtpdr = v.qte * v.pdr;
            }
        }
    } catch (...) {
        message(QStringLiteral("Proc. Creation_Ligne_Decomp : ") + startup::currentError().description);
        return;
    }

    try {
        // No decomposition is under way, so the row holding the caret becomes the place and is
        // filled as a head line.
        if (placeDecomp.table.name().isEmpty()) {
            word::Selection sel = Obj_Word.Selection();
            placeDecomp.table = sel.Tables().Item(1);
            placeDecomp.ligne = sel.Cells().Item(1).RowIndex();
            placeDecomp.lignes = placeDecomp.table.Rows().Count();
            placeDecomp.tete = true;
        }
        const QStringList colonnes = colonnesModele();
        // The descriptive texts follow the type of the entry line's article for every line.
        const QString type = CTX_TYPE->text();
        OptionsDecomp o;
        o.nbrDec = options.nbrDec;
        // Each of the two texts has its own option per article type; a type other than "F", "A" or
        // "N" shows neither.
        for (int k = 0; k < 2; ++k) {
            o.descr[k] = (type == QLatin1String("F") && options.descrF[k]) || (type == QLatin1String("A") && options.descrA[k])
                         || (type == QLatin1String("N") && options.descrN[k]);
            o.masqueDescr[k] = options.masqueDescr[k];
        }
        ecritLigne(placeDecomp, Obj_Word, celluleDecomp(colonnes, v, masques, o), Insertion, 1 + placeDecomp.suite);
    } catch (...) {
        message(QStringLiteral("Proc. Creation_Ligne_Decomp : ") + startup::currentError().description);
        return;
    }
    Descr_HorsTableau(Niv == 0 ? CTX_CODART->text() : code);
    // Comes after the article's row so that the operations stand directly below it. A row that
    // failed has already returned, and so gets no labour lines.
    if (!a.Rep_Prod.isEmpty() && v.type == QLatin1String("F"))
        Creation_ligne_gamme(Code, Qte, Niv, Insertion);
}

// Writes one row per operation, one level below the article, with the masks of that deeper level.
// Qte is the quantity already multiplied down the levels, so the hours cover the whole order.
void FCOMPO::Creation_ligne_gamme(const QString& Code, const double& Qte, const int& Niv, const bool& Insertion)
{
    const auto& a = app::applidev();
    if (a.Rep_Prod.isEmpty() || !a.DB_Prod)
        return;
    auto message = [this](const QString& texte) { messageCompo(texte); };
    const OptionsLigne options = lireOptionsLigne();
    const MasquesNiveau masques =
        masquesNiveau(Niv + 1, Niv_MaxDet, Niv_MaxPrix, !options.prixMasques, !options.qteMasques);
    const QString code = Code.trimmed();
    const QStringList colonnes = colonnesModele();
    try {
        // Every operation of the article from its variant "00" on, in the order of the routing's
        // key (variant, operation number).
        auto rs = a.DB_Prod->OpenRecordset(QStringLiteral("select * from %1 where %2 = ? and %3 >= '00' order by %3, %4")
                                               .arg(F(data::TGAM::Table), F(data::TGAM::Codart), F(data::TGAM::Vargam),
                                                    F(data::TGAM::Numope)),
                                           db::dbOpenSnapshot, 0, {code});
        db::DBEngine::Idle(db::dbFreeLocks);
        int restantes = rs->RecordCount();
        for (; !rs->Eof(); rs->MoveNext(), --restantes) {
            OperationGamme op;
            op.section = requis(*rs, data::TGAM::CodSec).toString();
            op.libelle = texte(*rs, data::TGAM::Libope);
            op.fournisseur = texte(*rs, data::TGAM::CodFourn);
            // Preparation time counts once, piece time for each unit: 0.5 and 0.2 for 10 pieces
            // give 2.5.
            op.heures = requis(*rs, data::TGAM::TmpPrep).toDouble() + requis(*rs, data::TGAM::TmpPie).toDouble() * Qte;
            auto sec = a.DB_Prod->OpenRecordset(QStringLiteral("select %1, %2 from %3 where %4 = ?")
                                                    .arg(F(data::TSEC::CoutHRevient), F(data::TSEC::COUTHVENTE),
                                                         F(data::TSEC::Table), F(data::TSEC::CODSEC)),
                                                db::dbOpenSnapshot, 0, {op.section});
            // An unknown section is only reported: the operation's row is still written, without
            // rates from a section.
            if (sec->Eof()) {
                message(TRAD(QStringLiteral("Erreur GAMME: Code de section [")) + op.section
                        + TRAD(QStringLiteral("] inconnu !! ")));
            } else {
                // The values are read by position, so this order must match the select above. A
                // Null rate counts as 0.
                const QVariant revient = sec->value(0), vente = sec->value(1);
                op.tauxRevient = revient.isNull() ? 0 : revient.toDouble();
                if (Tar_MO == QLatin1String("R"))
                    op.tauxBrut = op.tauxRevient;
                else if (Tar_MO == QLatin1String("V"))
                    op.tauxBrut = vente.isNull() ? 0 : vente.toDouble();
            }
            // restantes includes the operation being written. With 2 operations and 3 components
            // to come, the first asks for 2 + 3 = 5 rows, unless reserved ones are left.
            // Operations of later components find their rows through a new reservation once these
            // run out.
            ecritLigne(placeDecomp, Obj_Word, celluleGamme(colonnes, op, Niv + 1, masques), Insertion,
                       std::max(1, restantes) + placeDecomp.suite);
        }
    } catch (...) {
        message(QStringLiteral("Proc. Creation_ligne_gamme : ") + startup::currentError().description);
    }
}

}  // namespace composition
