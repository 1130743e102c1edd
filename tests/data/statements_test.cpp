// The program's statements that reach across the suite's files (job statistics, issued quotes,
// the dossier-key query), run on databases made from the schema, each with the rows it must give.
#include "data/databases.h"
#include "data/names.h"
#include "data/rows.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace {

// Writes a field as text so that a whole row can be compared as one string. A missing value
// becomes the word "Null" while an empty text stays empty, so the two can't be mistaken for each
// other in the expected rows.
QString cell(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return QStringLiteral("Null");
    // Dates lose their time of day, so 5 December 2023 at midnight reads 2023-12-05 whatever the
    // locale.
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().date().toString(Qt::ISODate);
    return v.toString();
}

// Reads from the current record to the end and leaves the recordset there, so a second call on the
// same recordset gives an empty list. An empty recordset also gives an empty list, not an error.
QStringList rows(const db::RecordsetPtr& rs, const QStringList& columns)
{
    QStringList out;
    for (; !rs->Eof(); rs->MoveNext()) {
        QStringList vals;
        for (const QString& c : columns)
            vals << cell(rs->value(c));
        out << vals.join(QLatin1Char('|'));
    }
    return out;
}

// Each test gets its own fixture object, so one test's inserts or stored queries never reach
// another.
class SuiteStatements : public ::testing::Test {
protected:
    // Declared before the database pointers: members are destroyed in reverse order, so the
    // pointers are released before the folder is deleted.
    QTemporaryDir dir;
    db::DatabasePtr quote, commercial, production, purchasing, stock, work;

    void SetUp() override
    {
        quote = data::createQuoteDatabase(dir.filePath(QStringLiteral("KORVANEX.MDB")));
        commercial = data::createCommercialDatabase(dir.filePath(QStringLiteral("COMMERCIAL.MDB")));
        production = data::createProductionDatabase(dir.filePath(QStringLiteral("PRODUCTION.MDB")));
        purchasing = data::createPurchasingDatabase(dir.filePath(QStringLiteral("ACHATS.MDB")));
        stock = data::createStockDatabase(dir.filePath(QStringLiteral("BRELANCO.MDB")));
        work = data::createWorkDatabase(dir.filePath(QStringLiteral("BDLOC.MDB")));

        using data::addRow;
        // An invalid variant, used for fields left without a value. It is distinct from
        // QVariant(""), which is an empty text; the statements have to cope with both.
        const QVariant Null;
        // The only dossier. Version B/7 below has no dossier row, which is what exercises the left
        // joins of the issued quotes.
        addRow(*quote, data::TDOS::Table, {{data::TDOS::SOC, "A"}, {data::TDOS::NUMDOSS, 1}, {data::TDOS::CLIENT, "DUP"},
                                           {data::TDOS::TYPE, "T1"}, {data::TDOS::RESUME, "Portail"}});
        struct Version {
            const char* soc;
            int num, seq;
            QDate date;
            double amount;
        };
        // In January, dossier A/1 has versions 0 and 1; version 2, of 20 March, falls outside. The
        // expected row is therefore version 1 with 20, neither the first version nor the newest of
        // all.
        for (const Version& v : {Version{"A", 1, 0, QDate(2024, 1, 5), 10}, Version{"A", 1, 1, QDate(2024, 1, 20), 20},
                                 Version{"A", 1, 2, QDate(2024, 3, 20), 30}, Version{"B", 7, 0, QDate(2024, 1, 7), 5}})
            addRow(*quote, data::TDEV::Table, {{data::TDEV::SOC, v.soc}, {data::TDEV::NUMDOSS, v.num}, {data::TDEV::NSEQ, v.seq},
                                               {data::TDEV::DATE, v.date}, {data::TDEV::MONTANT, v.amount}});
        // The category is stored in capitals, while the issued quotes' condition asks for 'c1':
        // the comparison has to ignore case.
        addRow(*commercial, data::TCLI::Table, {{data::TCLI::CODE, "DUP"}, {data::TCLI::RS, "Dupont"}, {data::TCLI::Categ, "C1"}});

        // Jobs: two of type T1 finished in January, one outside the period, one of another
        // type, one not finished.
        struct Job {
            const char* num;
            // Goes to TAFF_DatMaj, the date the period is tested on. The creation date is December
            // 2023 for every job, so a statement filtering on that one would find nothing in
            // January.
            QDate updated;
            const char* type;
            const char* state;
        };
        // AF2 is added before AF1, so only the statement's own ORDER BY can bring them into job
        // order. Their dates are the two ends of the period, which BETWEEN includes; AF3 lies one
        // day past it.
        for (const Job& j : {Job{"AF2", QDate(2024, 1, 31), "T1", "F"}, Job{"AF1", QDate(2024, 1, 1), "T1", "F"},
                             Job{"AF3", QDate(2024, 2, 1), "T1", "F"}, Job{"AF4", QDate(2024, 1, 10), "T2", "F"},
                             Job{"AF5", QDate(2024, 1, 10), "T1", "E"}})
            addRow(*commercial, data::TAFF::Table, {{data::TAFF::NUMAFF, j.num}, {data::TAFF::NomClient, "Dupont"},
                                                   {data::TAFF::DatCrea, QDate(2023, 12, 1)}, {data::TAFF::QTE, 2},
                                                   {data::TAFF::DatMaj, j.updated}, {data::TAFF::TYPTRAV, j.type},
                                                   {data::TAFF::Etat, j.state}});
        // Invoices: pro-formas ("PF-...") and jobs "*" do not count, nor a sum that is not positive.
        for (const auto& [fact, job, amount] : {std::tuple{"F001", "AF1", 500.0}, std::tuple{"F002", "AF3", 250.0},
                                                std::tuple{"PF-01", "AF1", 999.0}, std::tuple{"F003", "*", 10.0},
                                                std::tuple{"F004", "AF2", -5.0}})
            addRow(*commercial, data::TFAC::Table, {{data::TFAC::NumFact, fact}, {data::TFAC::NumAff, job}, {data::TFAC::MtHT, amount}});

        // Hours: typed with a comma or a point; "*" sections, empty hours and unknown sections add nothing.
        addRow(*production, data::TSEC::Table, {{data::TSEC::CODSEC, "S1"}, {data::TSEC::CoutHRevient, 40.0}});
        // A section with a cost of zero: AF4's 2 hours join to it and give 2 * 0 = 0, which the
        // HAVING clause then drops.
        addRow(*production, data::TSEC::Table, {{data::TSEC::CODSEC, "S2"}, {data::TSEC::CoutHRevient, 0.0}});
        // Only AF1 is left with a sum: (2.5 + 1.5) * 40 = 160. AF2 has nothing but an empty and a
        // null entry, and AF3's section has no match in the inner join. The hours are wrapped in
        // QVariant because every tuple in the list must have the same type.
        for (const auto& [job, sec, hours] : {std::tuple{"AF1", "S1", QVariant("2,5")}, std::tuple{"AF1", "S1", QVariant("1.5")},
                                              std::tuple{"AF1", "*", QVariant("3")}, std::tuple{"AF2", "S1", QVariant("")},
                                              std::tuple{"AF2", "S1", Null}, std::tuple{"AF3", "SX", QVariant("4")},
                                              std::tuple{"AF4", "S2", QVariant("2")}})
            addRow(*production, data::THEU::Table, {{data::THEU::NumAff, job}, {data::THEU::CodSec, sec}, {data::THEU::NbrHRea, hours}});

        // Orders: lines without a supplier reference or with "*" add nothing.
        addRow(*purchasing, data::TCMD::Table, {{data::TCMD::NumCmde, "CMD1"}, {data::TCMD::NumAff, "AF1"}});
        // An order without a job. Its line has a valid supplier reference, so only the test on
        // TCMD_NumAff keeps its 70 out of the result.
        addRow(*purchasing, data::TCMD::Table, {{data::TCMD::NumCmde, "CMD2"}, {data::TCMD::NumAff, ""}});
        // The line that counts gives 2 * 100 * (1 - 10 / 100) = 180. The null reference needs no
        // test of its own: comparing null with "*" is not true, so WHERE rejects the line just as
        // it does the "*" one.
        for (const auto& [cmd, qty, price, pc, ref] :
             {std::tuple{"CMD1", 2.0, 100.0, 10.0, QVariant("R1")}, std::tuple{"CMD1", 1.0, 50.0, 0.0, QVariant("*")},
              std::tuple{"CMD1", 1.0, 10.0, 0.0, Null}, std::tuple{"CMD2", 1.0, 70.0, 0.0, QVariant("R2")}})
            addRow(*purchasing, data::TCMD_DETAIL::Table,
                   {{data::TCMD_DETAIL::NumCmde, cmd}, {data::TCMD_DETAIL::Qte, qty}, {data::TCMD_DETAIL::PrixUnit, price},
                    {data::TCMD_DETAIL::PCRemise, pc}, {data::TCMD_DETAIL::RefFourn, ref}});

        // Stock issues ("S", in any case); a zero sum is not kept.
        for (const auto& [job, qty, pu, code] : {std::tuple{"AF1", 3.0, 10.0, "S"}, std::tuple{"AF1", 5.0, 10.0, "E"},
                                                 std::tuple{"AF2", 1.0, 0.0, "s"}})
            addRow(*stock, data::TMVTS::Table,
                   {{data::TMVTS::IMP1, job}, {data::TMVTS::QTE, qty}, {data::TMVTS::PU, pu}, {data::TMVTS::CODMVT, code}});
    }

    // The statement with its files written in: %Q quote, %C commercial, %P production,
    // %A purchasing, %S stock.
    QString withFiles(const char* sql) const
    {
        // Replaces every occurrence, so a statement may name the same file several times. The %1
        // of the issued quotes is left in place for a later arg(). The statements put the names in
        // brackets, so a path is read as a single name.
        return QString::fromUtf8(sql)
            .replace(QLatin1String("%Q"), quote->Name())
            .replace(QLatin1String("%C"), commercial->Name())
            .replace(QLatin1String("%P"), production->Name())
            .replace(QLatin1String("%A"), purchasing->Name())
            .replace(QLatin1String("%S"), stock->Name());
    }
};

// The job statistics' four read-only queries, opened through the quote database.
TEST_F(SuiteStatements, JobCostQueriesGiveTheirSums)
{
    struct Case {
        const char* sql;
        // Comma-separated names, split before reading; their order is that of the values in each
        // expected row.
        const char* columns;
        QStringList expected;
    };
    // Besides the hours' 160 and the orders' 180, stock gives 3 * 10 = 30 for AF1, the "E"
    // movement being left out and AF2's zero sum dropped. For invoices, "PF-01" is not below "PF-"
    // in text order, so this one comparison excludes the pro-formas.
    const Case cases[] = {
        {"SELECT THEU.THEU_NumAff, Sum(CDbl(THEU.THEU_NbrHRea) * TSEC.TSEC_CoutHRevient) AS TotMDO FROM [%P].THEU INNER JOIN "
         "[%P].TSEC ON THEU.THEU_CodSec = TSEC.TSEC_CODSEC WHERE THEU.THEU_CodSec <> \"*\" AND THEU.THEU_NbrHRea <> \"\" "
         "GROUP BY THEU.THEU_NumAff HAVING Sum(CDbl(THEU.THEU_NbrHRea) * TSEC.TSEC_CoutHRevient) <> 0 AND "
         "Sum(CDbl(THEU.THEU_NbrHRea)) <> 0 ORDER BY THEU.THEU_NumAff",
         "THEU_NumAff,TotMDO", {"AF1|160"}},
        {"SELECT TCMD.TCMD_NumAff, Sum(TCMD_DETAIL.TCMD_DETAIL_Qte * TCMD_DETAIL.TCMD_DETAIL_PrixUnit * (1 - "
         "TCMD_DETAIL.TCMD_DETAIL_PCRemise / 100)) AS TotFou FROM [%A].TCMD INNER JOIN [%A].TCMD_DETAIL ON TCMD.TCMD_NumCmde = "
         "TCMD_DETAIL.TCMD_DETAIL_NumCmde WHERE TCMD.TCMD_NumAff <> \"\" AND TCMD_DETAIL.TCMD_DETAIL_RefFourn <> \"*\" "
         "GROUP BY TCMD.TCMD_NumAff ORDER BY TCMD.TCMD_NumAff",
         "TCMD_NumAff,TotFou", {"AF1|180"}},
        {"SELECT TMVTS_IMP1, Sum(TMVTS_QTE * TMVTS_PU) AS TotMag FROM [%S].TMVTS WHERE TMVTS_CODMVT = \"S\" GROUP BY TMVTS_IMP1 "
         "HAVING Sum(TMVTS_QTE * TMVTS_PU) <> 0 ORDER BY TMVTS_IMP1",
         "TMVTS_IMP1,TotMag", {"AF1|30"}},
        {"SELECT TFAC_NumFact, TFAC_NumAff, Sum(TFAC_MtHT) AS TotFac FROM [%C].TFAC WHERE TFAC_NumFact < \"PF-\" AND "
         "TFAC_NumAff <> \"*\" GROUP BY TFAC_NumFact, TFAC_NumAff HAVING Sum(TFAC_MtHT) > 0 ORDER BY TFAC_NumAff",
         "TFAC_NumFact,TFAC_NumAff,TotFac", {"F001|AF1|500", "F002|AF3|250"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        // A statement the engine refuses is recorded as a failure with its description, and the
        // loop goes on to the remaining queries.
        try {
            auto rs = quote->OpenRecordset(withFiles(c.sql), db::dbOpenSnapshot);
            EXPECT_EQ(rows(rs, QString::fromLatin1(c.columns).split(QLatin1Char(','))), c.expected);
        } catch (const db::Error& e) {
            ADD_FAILURE() << e.description().toStdString();
        }
    }
}

// The jobs of a period and type go into the work table in job order, read from the commercial file.
TEST_F(SuiteStatements, JobsOfThePeriodFillTheStatisticsTable)
{
    // Both date literals are written month first, so #01/31/2024# is 31 January. Type 't1' has to
    // match the stored "T1". Execute returns the number of rows inserted.
    const int n = work->Execute(withFiles(
        "INSERT INTO TMP_STATAFF ( NumAff, Client, DateAff, Qte ) SELECT TAFF.TAFF_NUMAFF, TAFF.TAFF_NomClient, "
        "TAFF.TAFF_DatCrea, TAFF.TAFF_QTE FROM [%C].TAFF WHERE TAFF.TAFF_DatMaj BETWEEN #01/01/2024# AND #01/31/2024# AND "
        "TAFF.TAFF_TYPTRAV = 't1' AND TAFF.TAFF_Etat = \"F\" ORDER BY TAFF.TAFF_NUMAFF;"));
    EXPECT_EQ(n, 2);
    // Read back without an ORDER BY, so the expected order comes from the order in which the rows
    // were inserted.
    auto rs = work->OpenRecordset(QStringLiteral("select * from TMP_STATAFF"), db::dbOpenDynaset);
    // Marge is not in the insert's column list, so it must still be null.
    EXPECT_EQ(rows(rs, {"NumAff", "Client", "DateAff", "Qte", "Marge"}),
              (QStringList{"AF1|Dupont|2023-12-01|2|Null", "AF2|Dupont|2023-12-01|2|Null"}));
}

// Issued quotes: one row per dossier from its highest version issued in the period; a version
// without dossier still counts, and fails a condition on the customer.
TEST_F(SuiteStatements, IssuedQuotesTakeTheDossiersLastVersionOfThePeriod)
{
    // Grouping is on the version's own columns, so B/7 keeps its group although every dossier
    // column is null. The %1 stands at the end of the WHERE clause, where a further condition can
    // be added before the grouping.
    const char* insert =
        "INSERT INTO TMP_RENTA ( SOC, NUMDOSS, NUMDEV, DATDEV, DATREL, MONTANT, CLIENT, TYPE, CAL, RESUME, USER1, USER2, CM, "
        "NUMAFF ) SELECT TDEV.TDEV_SOC, TDEV.TDEV_NUMDOSS, Last(TDEV.TDEV_NSEQ), Last(TDEV.TDEV_DATE), Last(TDEV.TDEV_DATREL), "
        "Last(TDEV.TDEV_MONTANT), Last(TDOS.TDOS_CLIENT), Last(TDOS.TDOS_TYPE), Last(TDOS.TDOS_CAL), Last(TDOS.TDOS_RESUME), "
        "Last(TDOS.TDOS_USER1), Last(TDOS.TDOS_USER2), Last(TDOS.TDOS_CM), '' FROM ([%Q].TDEV LEFT JOIN [%Q].TDOS ON "
        "(TDEV.TDEV_SOC = TDOS.TDOS_SOC) AND (TDEV.TDEV_NUMDOSS = TDOS.TDOS_NUMDOSS)) LEFT JOIN [%C].TCLI ON TDOS.TDOS_CLIENT = "
        "TCLI.TCLI_CODE WHERE TDEV.TDEV_DATE >= #01/01/2024# AND TDEV.TDEV_DATE <= #01/31/2024#%1 GROUP BY TDEV.TDEV_SOC, "
        "TDEV.TDEV_NUMDOSS ORDER BY TDEV.TDEV_SOC, TDEV.TDEV_NUMDOSS;";
    // NUMAFF is inserted as '' and DATAFF is not inserted at all: the first must read as empty,
    // the second as Null.
    const QStringList columns{"SOC", "NUMDOSS", "NUMDEV", "DATDEV", "MONTANT", "CLIENT", "RESUME", "NUMAFF", "DATAFF"};

    EXPECT_EQ(work->Execute(withFiles(insert).arg(QString())), 2);
    EXPECT_EQ(rows(work->OpenRecordset(QStringLiteral("TMP_RENTA")), columns),
              (QStringList{"A|1|1|2024-01-20|20|DUP|Portail||Null", "B|7|0|2024-01-07|5|Null|Null||Null"}));

    // Emptied first, so that the rows read next come from the second insert alone.
    work->Execute(QStringLiteral("DELETE * FROM TMP_RENTA"));
    // The condition needs its leading space and AND because it is joined straight onto the date
    // test. B/7 has no customer, so its category is null and the row drops out, leaving one.
    EXPECT_EQ(work->Execute(withFiles(insert).arg(QStringLiteral(" AND TCLI.TCLI_Categ = 'c1'"))), 1);
    EXPECT_EQ(rows(work->OpenRecordset(QStringLiteral("TMP_RENTA")), {"SOC", "NUMDOSS", "NUMDEV"}), (QStringList{"A|1|1"}));
}

// The dossier-key query kept in the quote database for the document-link viewer.
TEST_F(SuiteStatements, TheDossierKeyQueryIsKeptAndRead)
{
    // The number is padded to five digits: '00000' & 1 is '000001', whose last five characters
    // follow the company, giving A00001. A number of more than five digits would lose its leading
    // ones.
    quote->CreateQueryDef(QStringLiteral("RDOS"),
                          QStringLiteral("SELECT [TDOS_SOC] & Right('00000' & [TDOS_NUMDOSS],5) AS NUMDEV, TDOS.* FROM TDOS;"));
    // A name already in use is refused. The first definition stays, as the NUMDEV column read
    // below shows.
    EXPECT_THROW(quote->CreateQueryDef(QStringLiteral("RDOS"), QStringLiteral("SELECT * FROM TDOS")), db::Error);
    auto rs = quote->OpenRecordset(QStringLiteral("RDOS"), db::dbOpenSnapshot);
    EXPECT_EQ(rows(rs, {"NUMDEV", "TDOS_RESUME"}), (QStringList{"A00001|Portail"}));
    // A column passed through the query keeps the field size of its table. The size belongs to the
    // field, so it can be read although rows() has left the recordset at its end.
    EXPECT_EQ(rs->Fields(QStringLiteral("TDOS_RESUME")).Size(), 50);
}

}  // namespace
