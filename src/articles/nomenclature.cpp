/*
 * Checks and saves the nomenclature grid in two stages, with the TMP_NOMENC work table between
 * them. Control_niveau judges a level typed in the grid, and writeWorkTable copies the filled
 * lines to the work table. Enreg_Nomenc then reads them back in line order, derives each line's
 * parent from the levels, refuses links that would close a loop, and writes articles, links and
 * operations in one transaction. The new-line mark carries through: only marked lines are written
 * to the stock and production tables, and the mark is cleared with that write.
 */
#include "articles/nomenclature.h"

#include "data/names.h"

#include <QMap>
#include <QSet>
#include <QStringList>

namespace articles {

namespace {

QString F(const char* name) { return QString::fromLatin1(name); }

// The work table's field of each grid column.
const char* fieldOf(int col)
{
    namespace N = data::TMP_NOMENC;
    // writeWorkTable asks for every column from ColNiveau to ColNumLig, so a column added in that
    // range needs its case here.
    switch (col) {
    case ColNiveau: return N::Niveau;
    case ColCodart: return N::Codart;
    case ColType: return N::Type;
    case ColQteUni: return N::QteUni;
    case ColUnite: return N::Unite;
    case ColLibart: return N::Libart;
    case ColPMP: return N::PMP;
    case ColPVU1: return N::PVU1;
    case ColPVU2: return N::PVU2;
    case ColPere: return N::Pere;
    case ColTmpPrep: return N::TmpPrep;
    case ColTmpPie: return N::TmpPie;
    case ColNote: return N::Note;
    case ColNumOpe: return N::NumOpe;
    case ColNewLig: return N::NewLig;
    case ColNumLig: return N::NumLig;
    default: return nullptr;
    }
}

bool textColumn(int col)
{
    return col == ColCodart || col == ColType || col == ColUnite || col == ColLibart || col == ColPere
           || col == ColNote;
}

// A text of the work table: Null and empty alike.
QString textOf(const db::Recordset& rs, const char* field)
{
    const QVariant v = rs.value(F(field));
    return services::textOrEmpty(v);
}

double numberOf(const db::Recordset& rs, const char* field)
{
    const QVariant v = rs.value(F(field));
    return v.isNull() ? 0.0 : v.toDouble();
}

// Whether Target lies in From's bill of materials (From itself included), through the links
// stored in TLIEN and those about to be added. The walk visits each article once.
bool inBillOf(db::Database& stockBase, const QMultiMap<QString, QString>& added, const QString& from,
              const QString& target)
{
    // The variant is not part of the query: links of all variants count when looking for a loop.
    const QString children = QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                                 .arg(F(data::TLIEN::FILS), F(data::TLIEN::Table), F(data::TLIEN::PERE));
    QSet<QString> seen;
    QStringList pending{from};
    while (!pending.isEmpty()) {
        const QString code = pending.takeLast();
        // Tested before anything is read, so an article placed directly under itself is caught at
        // once.
        if (code.compare(target, Qt::CaseInsensitive) == 0)
            return true;
        if (seen.contains(code.toUpper()))
            continue;
        // Remembering visited codes in upper case ends the walk even when the stored bills already
        // contain a loop, and saves reading a shared sub-assembly twice.
        seen.insert(code.toUpper());
        auto rs = stockBase.OpenRecordset(children, db::dbOpenSnapshot, 0, {code});
        for (; !rs->Eof(); rs->MoveNext())
            if (!rs->value(0).isNull())
                pending << rs->value(0).toString();
        db::DBEngine::Idle(db::dbFreeLocks);
        // Equal keys lie side by side in a QMultiMap, so this run gives all the children added
        // under the code.
        for (auto it = added.constFind(code); it != added.constEnd() && it.key() == code; ++it)
            pending << it.value();
    }
    return false;
}

}  // namespace

bool NomLine::blank() const
{
    // Relies on the order of the column constants. The parent is left out, so a line holding
    // nothing but a parent is still blank.
    for (int c = ColNiveau; c <= ColNote; ++c)
        if (c != ColPere && !text(c).trimmed().isEmpty())
            return false;
    return true;
}

// Rows count from 1 while lines counts from 0. Looking upwards, the nearest line one level higher
// is the parent, and it must be an unlocked line of type "F". After levels 1, 2, 2, a level 3
// hangs on the last 2; after a lone level 1 it is refused, since level 2 is missing.
bool Control_niveau(const NomLines& lines, int row, int level)
{
    if (row <= 1)
        return level == 0 || level == 1;
    if (level <= 0)
        return false;
    for (int r = row - 1; r >= 1; --r) {
        const NomLine& above = lines[std::size_t(r - 1)];
        if (!above.hasLevel())
            continue;
        const int l = above.level();
        if (l == level - 1)
            return !above.lock[ColCodart] && above.text(ColType) == QLatin1String("F");
        if (l < level - 1)
            return false;
    }
    // Reached when no line above is shallower than the one asked for, as for another level 1 under
    // a list that starts at 1.
    return true;
}

void writeWorkTable(db::Database& work, const NomLines& lines)
{
    db::Transaction trans(work);
    work.Execute(QStringLiteral("DELETE FROM %1").arg(F(data::TMP_NOMENC::Table)));
    auto rs = work.OpenRecordset(F(data::TMP_NOMENC::Table), db::dbOpenTable);
    int row = 0;
    for (const NomLine& line : lines) {
        // Blank lines are counted though not stored, so the line number stays the grid row: with
        // row 2 blank, rows 1 and 3 are stored as 1 and 3.
        ++row;
        if (line.blank())
            continue;
        rs->AddNew();
        for (int c = ColNiveau; c <= ColNumLig; ++c) {
            // Stays Null for an empty number, which keeps "not entered" distinct from 0 in the
            // table.
            QVariant v;
            if (c == ColNumLig)
                v = row;
            else if (c == ColNewLig)
                v = line.isNew() ? -1 : 0;
            else if (textColumn(c))
                v = line.text(c).isEmpty() ? QVariant() : QVariant(line.text(c));
            else if (!line.text(c).trimmed().isEmpty())
                v = c == ColNiveau || c == ColNumOpe ? QVariant(line.cell[c].toInt()) : QVariant(line.cell[c].toDouble());
            rs->setValue(F(fieldOf(c)), v);
        }
        rs->Update();
    }
    trans.commit();
}

// Expects the lines already in the work table. NomenclatureLoop is thrown before anything is
// written to the stock or production, but the work table has by then lost its unfinished lines and
// received its parents. Without a production database, operations are not written.
SaveCounts Enreg_Nomenc(db::Database& work, db::Database& stockBase, db::Database* production, const QString& head)
{
    namespace N = data::TMP_NOMENC;
    SaveCounts counts;
    struct Row {
        int numLig;
        int level;
        QString code, type, unit, label, note, pere;
        double qte, pmp, pvu1, pvu2, prep, pie;
        bool isNew;
    };
    std::vector<Row> rows;

    // The lines in grid order, each with its parent: a line belongs to the last line of the level
    // just above it. Those prepared but never filled go.
    {
        db::Transaction trans(work);
        work.Execute(QStringLiteral("DELETE FROM TMP_NOMENC WHERE TMP_Type IS NULL OR TMP_Codart IS NULL"));
        auto rs = work.OpenRecordset(QStringLiteral("select * from TMP_NOMENC order by TMP_NumLig;"), db::dbOpenDynaset);
        QMap<int, QString> parentOf;
        parentOf[0] = head;
        while (!rs->Eof()) {
            Row r;
            r.numLig = rs->value(F(N::NumLig)).toInt();
            // A line without a level counts as level 1, directly under the head article.
            r.level = rs->value(F(N::Niveau)).isNull() ? 1 : rs->value(F(N::Niveau)).toInt();
            r.code = textOf(*rs, N::Codart);
            r.type = textOf(*rs, N::Type);
            r.unit = textOf(*rs, N::Unite);
            r.label = textOf(*rs, N::Libart);
            r.note = textOf(*rs, N::Note);
            r.qte = numberOf(*rs, N::QteUni);
            r.pmp = numberOf(*rs, N::PMP);
            r.pvu1 = numberOf(*rs, N::PVU1);
            r.pvu2 = numberOf(*rs, N::PVU2);
            r.prep = numberOf(*rs, N::TmpPrep);
            r.pie = numberOf(*rs, N::TmpPie);
            r.isNew = rs->value(F(N::NewLig)).toInt() != 0;
            // With head P and lines A (1), B (2), C (2), D (1), the parents are A under P, B and C
            // under A, and D under P. Line order is therefore essential.
            r.pere = r.level <= 1 ? head : parentOf.value(r.level - 1);
            // Replaces the previous article of this level, so the lines that follow attach to the
            // latest one.
            parentOf[r.level] = r.code;
            rs->Edit();
            rs->setValue(F(N::Pere), r.pere);
            rs->Update();
            rows.push_back(r);
            rs->MoveNext();
        }
        rs.reset();
        trans.commit();
        if (rows.empty())
            return counts;
    }

    // No link may close a loop: each new link is checked against the stored bills and the links
    // before it, so the first line that would close one is the one named.
    {
        QMultiMap<QString, QString> added;
        for (const Row& r : rows) {
            // Lines already saved have their links in TLIEN, where inBillOf reads them; a line of
            // type "M" is an operation and makes no link.
            if (!r.isNew || r.type == QLatin1String("M"))
                continue;
            // The walk starts at the child and looks for the parent. If A already contains B, a
            // new line putting A under B reaches B from A and is refused.
            if (inBillOf(stockBase, added, r.code, r.pere))
                throw NomenclatureLoop{r.code, r.pere};
            added.insert(r.pere, r.code);
        }
    }

    // The writes, all or nothing over the stock, production and work databases: one
    // transaction on the stock's connection with the other two files attached to it.
    QStringList others;
    // The same object may serve as both databases; it is then not attached a second time and its
    // tables need no file prefix.
    const bool ownProduction = production && production != &stockBase;
    if (ownProduction)
        others << production->Name();
    if (&work != &stockBase)
        others << work.Name();
    db::Transaction trans(stockBase, others);
    auto arti = stockBase.OpenRecordset(F(data::TARTI::Table), db::dbOpenTable);
    arti->setIndex(F(data::PrimaryKey));
    auto lien = stockBase.OpenRecordset(F(data::TLIEN::Table), db::dbOpenTable);
    lien->setIndex(F(data::PrimaryKey));
    // The routing's table, in the production file reached through the stock's connection.
    const QString gamTable = production ? (ownProduction ? db::fileRef(production->Name()) + QLatin1Char('.') : QString())
                                              + F(data::TGAM::Table)
                                        : QString();
    // Used for parent and child alike: pdr_explose finds children only if the first link carries
    // the requested variant on both sides.
    const QString var = QStringLiteral("00");
    int counter = 1;
    for (const Row& r : rows) {
        if (!r.isNew)
            continue;
        if (r.type != QLatin1String("M")) {
            // Operation numbers start again at 1 after each new article line; numbers already
            // taken under the parent are skipped further down.
            counter = 1;
            arti->Seek(QStringLiteral("="), {r.code});
            db::DBEngine::Idle(db::dbFreeLocks);
            // Only an unknown article is created. A known one keeps its stored label, unit and
            // prices, whatever the line says.
            if (arti->NoMatch()) {
                arti->AddNew();
                arti->setValue(F(data::TARTI::CODART), r.code);
                arti->setValue(F(data::TARTI::LIBART), r.label);
                arti->setValue(F(data::TARTI::Type), r.type);
                if (r.type == QLatin1String("F"))
                    arti->setValue(F(data::TARTI::Sous_Type), QStringLiteral("SEM"));
                arti->setValue(F(data::TARTI::UNST_LIB), r.unit);
                arti->setValue(F(data::TARTI::PMP), r.pmp);
                arti->setValue(F(data::TARTI::PVU1), r.pvu1);
                arti->setValue(F(data::TARTI::PVU2), r.pvu2);
                arti->Update();
                ++counts.articles;
            }
            // Sought on the full key of parent, child and both variants. A link already there
            // keeps its stored quantity, and r.qte is not applied.
            lien->Seek(QStringLiteral("="), {r.pere, var, r.code, var});
            db::DBEngine::Idle(db::dbFreeLocks);
            if (lien->NoMatch()) {
                lien->AddNew();
                lien->setValue(F(data::TLIEN::PERE), r.pere);
                lien->setValue(F(data::TLIEN::VARPERE), var);
                lien->setValue(F(data::TLIEN::FILS), r.code);
                lien->setValue(F(data::TLIEN::VARFILS), var);
                lien->setValue(F(data::TLIEN::NUMORD), 0);
                lien->setValue(F(data::TLIEN::QTEUNI), r.qte);
                lien->Update();
                ++counts.links;
            }
        } else if (production) {
            // Looks for a free number in steps of 5: with 1 and 6 taken, the operation gets 11.
            // The query uses the transaction's own connection, so it also sees the operations
            // inserted just before.
            for (;;) {
                auto taken = stockBase.OpenRecordset(
                    QStringLiteral("SELECT %2 FROM %1 WHERE %2 = ? AND %3 = ? AND %4 = ?")
                        .arg(gamTable, F(data::TGAM::Codart), F(data::TGAM::Vargam), F(data::TGAM::Numope)),
                    db::dbOpenSnapshot, 0, {r.pere, var, counter});
                if (taken->Eof())
                    break;
                counter += 5;
            }
            // On an operation line the code column holds the section and the label column the
            // operation's text; the article it belongs to is the parent.
            stockBase.Execute(QStringLiteral("INSERT INTO %1 (%2, %3, %4, %5, %6, %7, %8, %9) VALUES (?, ?, ?, ?, ?, ?, ?, ?)")
                                  .arg(gamTable, F(data::TGAM::Codart), F(data::TGAM::Vargam), F(data::TGAM::Numope),
                                       F(data::TGAM::CodSec), F(data::TGAM::Libope), F(data::TGAM::TmpPrep),
                                       F(data::TGAM::TmpPie), F(data::TGAM::Note)),
                              db::dbFailOnError,
                              {r.pere, var, counter, r.code, r.label, r.prep, r.pie, r.note});
            ++counts.operations;
            counter += 5;
        }
    }
    arti.reset();
    lien.reset();
    // Written: the same lines saved again add nothing. Marked in the same transaction, so that a
    // save that failed leaves the lines to be saved again.
    const QString workTable = (&work != &stockBase ? db::fileRef(work.Name()) + QLatin1Char('.') : QString())
                              + F(N::Table);
    // Run on the stock's connection and not on work, so that it falls within the open transaction.
    stockBase.Execute(QStringLiteral("UPDATE %1 SET %2 = 0").arg(workTable, F(N::NewLig)));
    trans.commit();
    return counts;
}

}  // namespace articles
