/*
 * Works out one article's costs by recursion: pdr_explose gathers the recordsets, builds one
 * Marche over them and turns the way its walk ended into a result. Marche::visite calls itself for
 * each child with the quantity multiplied down the path, and adds into the single accumulator r,
 * so the sums are complete once the outermost call returns. Every depth of the recursion shares
 * the same recordset cursors, and each Seek moves them. Whatever is still needed after a nested
 * call must therefore be copied out before it, as liens does with the links.
 */
#include "articles/cost_explosion.h"

#include "articles/G_STOCK.h"
#include "data/names.h"
#include "platform/sys/dates.h"
#include "platform/ui/dialogs.h"
#include "services/TRAD.h"
#include "services/values.h"
#include "app/APPLIDEV.h"
#include "startup/trap.h"

#include <QDateTime>

#include <vector>

namespace articles {

namespace {

QString F(const char* name) { return QString::fromLatin1(name); }

QString texte(const db::Recordset& rs, const char* field)
{
    const QVariant v = rs.value(F(field));
    return services::textOrEmpty(v);
}

// A Null number counts as 0, so a component with no price or weight adds nothing and does not stop
// the walk.
double nombre(const db::Recordset& rs, const char* field)
{
    const QVariant v = rs.value(F(field));
    return v.isNull() ? 0.0 : v.toDouble();
}

// Codes that differ only by case are one article here, so "ab1" and "AB1" belong to the same run
// of routing or link rows.
bool memeCode(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// Brings a date field to a plain day, dropping any time of day. Null and text that cannot be read
// both give an invalid QDate, which lienValide takes as no limit.
QDate jourDe(const QVariant& v)
{
    if (v.isNull())
        return {};
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().date();
    if (v.typeId() == QMetaType::QDate)
        return v.toDate();
    return sys::readDate(v.toString(), {.time = true, .stored = true}).value_or(QDate());
}

// One link under a parent, as read from TLIEN.
struct Lien {
    QString fils;
    double quantite = 0;
    QVariant debut, fin;
};

// The walk over one article's bill of materials.
class Marche {
public:
    // Keeps references and bare pointers: the callback and the recordsets must outlive the walk. A
    // null gam means that no routing is priced.
    Marche(const QString& variante, const Annonce& annonce, db::Recordset& arti, db::Recordset& lien,
           db::Recordset* gam, db::Recordset* sections, const QDate& jour)
        : variante_(variante), annonce_(annonce), arti_(arti), lien_(lien), gam_(gam), sections_(sections),
          jour_(jour)
    {
    }

    // Any value but Normale ends the whole walk: each level hands it up at once without trying the
    // next sibling.
    enum class Fin { Normale, Manquant, TropDeNiveaux };

    // Visits an article reached with the cumulative quantity q at the level given; enDate: the link
    // that led to it is valid today, which only a bought component needs to count.
    Fin visite(const QString& code, double q, int niveau, bool enDate = true)
    {
        arti_.Seek(QStringLiteral("="), {code});
        db::DBEngine::Idle(db::dbFreeLocks);
        if (arti_.NoMatch()) {
            annonce_(services::TRAD(QStringLiteral("L'article ")) + code + services::TRAD(QStringLiteral(" n'existe plus")));
            return Fin::Manquant;
        }
        // Any type other than "F", an empty one included, is a leaf priced from its own row, and
        // the links under it are not read.
        if (texte(arti_, data::TARTI::Type) != QLatin1String("F")) {
            // Tested after the lookup, so a link out of its dates still stops the walk when the
            // article it names is missing.
            if (!enDate)
                return Fin::Normale;
            const double pmp = nombre(arti_, data::TARTI::PMP);
            const double coef = nombre(arti_, data::TARTI::COEFFRG);
            // COEFFRG is a percentage on top of PMP: with PMP 10, COEFFRG 5 and q 3, the component
            // adds 10 x 1.05 x 3 = 31.5.
            r.matiere += pmp * (1 + coef / 100) * q;
            r.poids += nombre(arti_, data::TARTI::POIDS) * q;
            r.vente1 += nombre(arti_, data::TARTI::PVU1) * q;
            r.vente2 += nombre(arti_, data::TARTI::PVU2) * q;
            return Fin::Normale;
        }
        double lancement = nombre(arti_, data::TARTI::QTE_LANC);
        // A launch quantity of 0 or Null becomes 1: it divides the preparation time in gamme, and
        // one unit then bears all of that time.
        if (lancement == 0)
            lancement = 1;
        gamme(code, lancement, q);

        // The children are copied out before any is visited, because the nested calls move lien_
        // to other parents.
        const std::vector<Lien> enfants = liens(code);
        if (enfants.empty())
            return Fin::Normale;
        // The starting article is at level 0. A made article without links has already returned
        // above, so it is accepted even at level 20.
        if (niveau >= NiveauMaxExplosion) {
            annonce_(services::TRAD(QStringLiteral("Le nombre de niveaux dépasse les possibilités actuelles du programme")));
            return Fin::TropDeNiveaux;
        }
        for (const Lien& l : enfants) {
            // Quantities multiply along the path: 2 of a sub-assembly holding 3 of a part gives q
            // = 1 x 2 x 3 = 6 for the part.
            const Fin f = visite(l.fils, q * l.quantite, niveau + 1, lienValide(l.debut, l.fin, jour_));
            if (f != Fin::Normale)
                return f;
        }
        return Fin::Normale;
    }

    // Holds partial sums when the walk ends early, so it is to be read after Fin::Normale.
    CoutExplose r;

private:
    // The operations of the article's routing, whatever their variant, in the routing's order.
    void gamme(const QString& code, double lancement, double q)
    {
        if (!gam_)
            return;
        // Seeking ">=" on the code alone lands on the article's first operation, or on a later
        // article's row when it has none; the code test in the loop tells the two apart.
        gam_->Seek(QStringLiteral(">="), {code});
        db::DBEngine::Idle(db::dbFreeLocks);
        while (!gam_->NoMatch() && !gam_->Eof() && memeCode(texte(*gam_, data::TGAM::Codart), code)) {
            const QString section = texte(*gam_, data::TGAM::CodSec);
            bool trouvee = false;
            if (sections_) {
                sections_->Seek(QStringLiteral("="), {section});
                db::DBEngine::Idle(db::dbFreeLocks);
                trouvee = !sections_->NoMatch();
            }
            if (!trouvee) {
                annonce_(services::TRAD(QStringLiteral("La section ")) + section
                         + services::TRAD(QStringLiteral(" n'existe plus ! ")));
            } else {
                // Preparation is spread over the launch quantity, the unit time is not: 2 of
                // preparation for a launch of 10, 0.5 per piece and q 4 give (0.2 + 0.5) x 4 =
                // 2.8, which is then multiplied by each rate.
                const double heures =
                    (nombre(*gam_, data::TGAM::TmpPrep) / lancement + nombre(*gam_, data::TGAM::TmpPie)) * q;
                r.mainOeuvre += heures * nombre(*sections_, data::TSEC::CoutHRevient);
                r.mainOeuvreVente += heures * nombre(*sections_, data::TSEC::COUTHVENTE);
            }
            gam_->MoveNext();
        }
    }

    // The links of a made article. It has children when the first link found under it is of the
    // variant asked for, its child's variant as well; the links after it need only the parent's.
    std::vector<Lien> liens(const QString& code)
    {
        std::vector<Lien> enfants;
        lien_.Seek(QStringLiteral(">="), {code, variante_});
        db::DBEngine::Idle(db::dbFreeLocks);
        if (lien_.NoMatch() || lien_.Eof())
            return enfants;
        auto duParent = [&] {
            return memeCode(texte(lien_, data::TLIEN::PERE), code) && texte(lien_, data::TLIEN::VARPERE) == variante_;
        };
        if (!duParent() || texte(lien_, data::TLIEN::VARFILS) != variante_)
            return enfants;
        while (!lien_.Eof() && duParent()) {
            enfants.push_back({texte(lien_, data::TLIEN::FILS), nombre(lien_, data::TLIEN::QTEUNI),
                               lien_.value(F(data::TLIEN::DebApplic)), lien_.value(F(data::TLIEN::FinApplic))});
            lien_.MoveNext();
        }
        return enfants;
    }

    QString variante_;
    const Annonce& annonce_;
    db::Recordset& arti_;
    db::Recordset& lien_;
    db::Recordset* gam_;
    db::Recordset* sections_;
    QDate jour_;
};

}  // namespace

db::RecordsetPtr ouvreSections(db::Database& prod)
{
    // Opened as a table because gamme looks sections up by Seek, which needs a current index.
    db::RecordsetPtr sections = prod.OpenRecordset(F(data::TSEC::Table), db::dbOpenTable);
    sections->setIndex(F(data::PrimaryKey));
    return sections;
}

bool lienValide(const QVariant& debut, const QVariant& fin, const QDate& jour)
{
    const QDate d = jourDe(debut), f = jourDe(fin);
    if (d.isValid() && d > jour)
        return false;
    if (f.isValid() && f < jour)
        return false;
    return true;
}

std::optional<CoutExplose> pdr_explose(const QString& Code, const QString& Variante, const Annonce& annonce,
                                       db::RecordsetPtr sections, const QDate& aujourdhui)
{
    // Declared outside the try so that the handler can use it too, and kept in a local because
    // Marche holds a reference to it.
    const Annonce dire = annonce ? annonce : Annonce([](const QString& m) { ui::MsgBox(m, ui::vbOKOnly); });
    try {
        auto& a = app::applidev();
        if (!stock().RS_Arti && !Ouvre_Stock())
            return std::nullopt;
        db::RecordsetPtr arti = stock().RS_Arti;
        db::RecordsetPtr lien = RS_Lien();
        if (!arti || !lien)
            return std::nullopt;
        // An empty Rep_Prod switches the routing off even when RS_Gam is set.
        db::RecordsetPtr gam = a.Rep_Prod.isEmpty() ? nullptr : a.RS_Gam;
        if (gam && !sections && a.DB_Prod)
            sections = ouvreSections(*a.DB_Prod);
        Marche m(Variante, dire, *arti, *lien, gam.get(), sections.get(), aujourdhui);
        // Starting from a quantity of 1 is what makes the figures per unit. A bought article
        // passed as Code is priced as a single component.
        switch (m.visite(Code, 1, 0)) {
        case Marche::Fin::Normale: return m.r;
        case Marche::Fin::TropDeNiveaux: return CoutExplose{};
        case Marche::Fin::Manquant: return std::nullopt;
        }
    } catch (...) {
        const startup::ErrorInfo e = startup::currentError();
        dire(QStringLiteral("Proc. pdr_explose : ") + e.description);
    }
    return std::nullopt;
}

QString messageNomenclatureTropProfonde(const QString& article, int niveaux, const QString& composant)
{
    using services::TRAD;
    return TRAD(QStringLiteral("La nomenclature de l'article ")) + article.trimmed() + TRAD(QStringLiteral(" a plus de "))
           + QString::number(niveaux) + TRAD(QStringLiteral(" niveaux : la décomposition s'arrête sous le composant "))
           + composant.trimmed() + QStringLiteral(".");
}

}  // namespace articles
