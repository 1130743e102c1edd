// Recordsets and statements on a small quote database: the program's own statements with their
// expected rows, seeks, finds, moves, edits, and the semantics the program relies on.
#include "fixture.h"

#include "platform/db/jetsql.h"

#include <QDir>

using namespace db;
using kxtest::DbTest;

namespace {

// Puts one field value into the text form used by the expected rows. Yes/No fields come out as
// numbers, so a True row is expected as "-1" and a False one as "0". Null becomes the word "Null",
// which keeps it apart from an empty text, printed as nothing.
QString text(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return QStringLiteral("Null");
    // A date at midnight is printed as a plain day, so #2/20/2024# gives "2024-02-20"; with a time
    // it gives the full ISO form, such as "2024-02-20T08:15:00". A date stored at exactly midnight
    // therefore looks the same as a date with no time.
    if (v.typeId() == QMetaType::QDateTime) {
        const QDateTime dt = v.toDateTime();
        return dt.time() == QTime(0, 0) ? dt.date().toString(Qt::ISODate) : dt.toString(Qt::ISODate);
    }
    return v.toString();
}

// Rows of a recordset, each "a|b|c" over the named columns, in recordset order.
QStringList rows(const RecordsetPtr& rs, const QStringList& columns)
{
    QStringList out;
    // An empty recordset must be answered before MoveFirst, which raises 3021 when there are no
    // rows (MovesEndsAndPositions holds it to that).
    if (rs->RecordCount() == 0)
        return out;
    rs->MoveFirst();
    // The walk starts at the first row wherever the recordset stood, and leaves it past the last
    // one. A test that goes on using the same recordset must seek, find or move before it reads a
    // value.
    while (!rs->Eof()) {
        QStringList vals;
        for (const QString& c : columns)
            vals << text(rs->value(c));
        out << vals.join(QLatin1Char('|'));
        rs->MoveNext();
    }
    return out;
}

// Builds the quote database afresh for each test, as GoogleTest makes a new fixture object and
// runs SetUp before every test. Tests may therefore add fields, delete rows or change counters
// without disturbing one another. The counts, positions and sums expected below are worked out
// from the rows inserted in SetUp, so changing one of those rows means going through the
// expectations of the whole program of tests.
class QuoteDb : public DbTest {
protected:
    // The connection that plays the program's own. Tests needing a second workstation open another
    // Database on d->Name(), the same file.
    DatabasePtr d;

    void SetUp() override
    {
        // The tables are made before any row goes in, and most INSERTs below give no column list,
        // so their values follow the order in which the fields are declared here. Inserting a
        // field in the middle of a table shifts those values.
        d = create(QStringLiteral("KORVANEX.MDB"));
        addTable(QStringLiteral("TSOC"),
                 {field(QStringLiteral("TSOC_CODE"), dbText, 3), field(QStringLiteral("TSOC_LIB"), dbText, 40),
                  field(QStringLiteral("TSOC_NSEQ"), dbLong), field(QStringLiteral("TSOC_Desactive"), dbBoolean)},
                 {QStringLiteral("TSOC_CODE")});
        // The key is company plus number, so dossier 1 may exist in both A and B. Joins and
        // searches that forget the company would mix the two, and several expected results would
        // show it.
        addTable(QStringLiteral("TDOS"),
                 {field(QStringLiteral("TDOS_SOC"), dbText, 3), field(QStringLiteral("TDOS_NUMDOSS"), dbLong),
                  field(QStringLiteral("TDOS_CODCLI"), dbText, 10), field(QStringLiteral("TDOS_CAL"), dbText, 5),
                  field(QStringLiteral("TDOS_DATE"), dbDate)},
                 {QStringLiteral("TDOS_SOC"), QStringLiteral("TDOS_NUMDOSS")});
        // Three key parts: company, dossier, version. This is the table used for seeks on partial
        // keys, since one, two or three parts can be given.
        addTable(QStringLiteral("TDEV"),
                 {field(QStringLiteral("TDEV_SOC"), dbText, 3), field(QStringLiteral("TDEV_NUMDOSS"), dbLong),
                  field(QStringLiteral("TDEV_NSEQ"), dbLong), field(QStringLiteral("TDEV_DATE"), dbDate),
                  field(QStringLiteral("TDEV_DATREL"), dbDate), field(QStringLiteral("TDEV_MONTANT"), dbCurrency)},
                 {QStringLiteral("TDEV_SOC"), QStringLiteral("TDEV_NUMDOSS"), QStringLiteral("TDEV_NSEQ")});
        addTable(QStringLiteral("TCLI"),
                 {field(QStringLiteral("TCLI_CODE"), dbText, 10), field(QStringLiteral("TCLI_NOM"), dbText, 40),
                  field(QStringLiteral("TCLI_TEL"), dbText, 20)},
                 {QStringLiteral("TCLI_CODE")});
        // The key is a counter, and the INSERTs leave it out by naming their columns. The four
        // visits get 1 to 4 in the order they are written, which is why a row added later is
        // expected to be number 5.
        addTable(QStringLiteral("TVIS"),
                 {field(QStringLiteral("TVIS_NumLig"), dbLong, 0, dbAutoIncrField), field(QStringLiteral("TVIS_CODCLI"), dbText, 10),
                  field(QStringLiteral("TVIS_DatePrev"), dbDate), field(QStringLiteral("TVIS_DateRea"), dbDate),
                  field(QStringLiteral("TVIS_Objet"), dbText, 50)},
                 {QStringLiteral("TVIS_NumLig")});
        addTable(QStringLiteral("TTRF"),
                 {field(QStringLiteral("TTRF_CODFOURN"), dbText, 10), field(QStringLiteral("TTRF_REFFOURN"), dbText, 20),
                  field(QStringLiteral("TTRF_CODART"), dbText, 20), field(QStringLiteral("TTRF_LIB"), dbText, 40)},
                 {QStringLiteral("TTRF_CODFOURN"), QStringLiteral("TTRF_REFFOURN")});
        // No key at all: the table takes 'Admin' and 'admin' as two rows, which the GROUP BY and
        // the case-blind WHERE then have to bring together.
        addTable(QStringLiteral("TZPR"), {field(QStringLiteral("TZPR_PROFIL"), dbText, 20), field(QStringLiteral("TZPR_FORM"), dbText, 20)}, {});

        // The rows are chosen to be awkward. Quote A-9-1 has no dossier and dossier A-3 has no
        // quote, so left, right and inner joins give different rows. Visit 'XXX' has no customer.
        // TCLI_TEL holds a value, a Null and an empty text. 'JP' and 'jp' differ in case alone,
        // and 'ÉLO' tests the place of an accent. Dates between # signs are read month first:
        // #2/1/2024# is the first of February.
        exec({"INSERT INTO TSOC VALUES ('A', 'Société A', 12, False)", "INSERT INTO TSOC VALUES ('B', 'Société B', 3, True)",
              "INSERT INTO TDOS VALUES ('A', 1, 'DUP', 'JP', #1/10/2024#)", "INSERT INTO TDOS VALUES ('A', 2, 'MAR', Null, #2/1/2024#)",
              "INSERT INTO TDOS VALUES ('B', 1, 'DUP', 'jp', #3/1/2024#)", "INSERT INTO TDOS VALUES ('A', 3, 'ÉLO', 'PL', #3/5/2024#)",
              "INSERT INTO TDEV VALUES ('A', 1, 1, #1/10/2024#, Null, 100)",
              "INSERT INTO TDEV VALUES ('A', 1, 2, #1/20/2024#, #2/20/2024#, 150)",
              "INSERT INTO TDEV VALUES ('A', 2, 1, #2/1/2024#, #3/1/2024#, 80)",
              "INSERT INTO TDEV VALUES ('B', 1, 1, #3/1/2024#, Null, 500)",
              "INSERT INTO TDEV VALUES ('B', 1, 2, #3/2/2024#, #4/1/2024#, 520)",
              "INSERT INTO TDEV VALUES ('A', 9, 1, #5/1/2024#, Null, 10)",
              "INSERT INTO TCLI VALUES ('DUP', 'Dupont', '0102')", "INSERT INTO TCLI VALUES ('MAR', 'Martin', Null)",
              "INSERT INTO TCLI VALUES ('ÉLO', 'Éloïse', '')",
              "INSERT INTO TVIS (TVIS_CODCLI, TVIS_DatePrev, TVIS_DateRea, TVIS_Objet) VALUES ('DUP', #3/1/2024#, Null, 'Relance')",
              "INSERT INTO TVIS (TVIS_CODCLI, TVIS_DatePrev, TVIS_DateRea, TVIS_Objet) VALUES ('DUP', #2/1/2024#, #2/3/2024#, 'Visite')",
              "INSERT INTO TVIS (TVIS_CODCLI, TVIS_DatePrev, TVIS_DateRea, TVIS_Objet) VALUES ('MAR', #1/15/2024#, Null, 'Appel')",
              "INSERT INTO TVIS (TVIS_CODCLI, TVIS_DatePrev, TVIS_DateRea, TVIS_Objet) VALUES ('XXX', #1/16/2024#, Null, 'Orphelin')",
              "INSERT INTO TTRF VALUES ('F1', 'R1', '*', 'Vis')", "INSERT INTO TTRF VALUES ('F1', 'R2', 'ART1', 'Clou')",
              "INSERT INTO TTRF VALUES ('F2', 'R1', '*', 'Colle')",
              "INSERT INTO TZPR VALUES ('Admin', 'FDEV')", "INSERT INTO TZPR VALUES ('admin', 'FCLI')",
              "INSERT INTO TZPR VALUES ('Vendeur', 'FDEV')"});
    }

    // Runs the statements in the order given. The literals are decoded as UTF-8 because they hold
    // accented names. An Error is not caught here, so a refused statement ends the test instead of
    // leaving a half-filled database.
    void exec(std::initializer_list<const char*> statements)
    {
        for (const char* s : statements)
            d->Execute(QString::fromUtf8(s));
    }

    // The definition is filled in completely, fields first and then the key that names them,
    // before it is appended to the database's tables.
    void addTable(const QString& name, const QVector<Field>& fields, const QStringList& key)
    {
        TableDef t = d->CreateTableDef(name);
        for (const Field& f : fields)
            t.AppendField(f);
        // An empty key list leaves the table without an index, as for TZPR and TVAL.
        if (!key.isEmpty())
            t.AppendIndex(index(QStringLiteral("PrimaryKey"), key, true));
        d->TableDefs().Append(t);
    }
};

// ---------------------------------------------------------------------------------------------
// The program's own statements, each with the rows it must give on this small database.

TEST_F(QuoteDb, TheProgramsStatementsGiveTheExpectedRows)
{
    // A statement, the columns to compare, and the rows expected in order. The columns are one
    // comma-separated text, split before the rows are read, so no spaces may follow the commas.
    struct Case {
        const char* sql;
        const char* columns;
        QStringList expected;
    };
    // Some results worked out. Max(TDEV_NUMDOSS) for A is 2 and not 9, because the inner join
    // drops quote A-9-1. Sum for B is 500 + 520 = 1020; A has 100 + 150 + 80 + 10 = 340 and fails
    // the HAVING. Dossier A-3 has no quote, so its NUMDEVIS is built from Nulls: '00000' & Null is
    // '00000', and the whole becomes "00000_00.". Left(TCLI_CODE, 1) >= 'e' keeps ÉLO, as É sorts
    // after e.
    const Case cases[] = {
        {"select * from TDOS order by TDOS_SOC, TDOS_NUMDOSS DESC;", "TDOS_SOC,TDOS_NUMDOSS", {"A|3", "A|2", "A|1", "B|1"}},
        {"select * from TDOS WHERE TDOS.TDOS_CAL = 'JP' ", "TDOS_SOC,TDOS_NUMDOSS", {"A|1", "B|1"}},
        {"select * from TDEV where ( TDEV_SOC = 'A' and TDEV_NUMDOSS = 1) order by TDEV_NSEQ", "TDEV_NSEQ,TDEV_DATREL",
         {"1|Null", "2|2024-02-20"}},
        {"select * from TVIS where False;", "TVIS_NumLig", {}},
        {"SELECT TDEV.TDEV_SOC AS SOC, Max(TDEV.TDEV_NUMDOSS) AS NUMDOSS, Max(TDEV.TDEV_DATE) AS DATMAX FROM TDEV INNER JOIN "
         "TDOS ON (TDEV.TDEV_NUMDOSS = TDOS.TDOS_NUMDOSS) AND (TDEV.TDEV_SOC = TDOS.TDOS_SOC) GROUP BY TDEV.TDEV_SOC ORDER BY "
         "TDEV.TDEV_SOC;",
         "SOC,NUMDOSS,DATMAX", {"A|2|2024-02-01", "B|1|2024-03-02"}},
        {"select * from TSOC;", "TSOC_CODE", {"A", "B"}},
        {"select * from TSOC where TSOC_Desactive=false;", "TSOC_CODE,TSOC_Desactive", {"A|0"}},
        {"select * from TSOC where TSOC_Desactive = True", "TSOC_CODE,TSOC_Desactive", {"B|-1"}},
        {"select * from TSOC where not TSOC_Desactive", "TSOC_CODE", {"A"}},
        {"select * from TCLI order by TCLI_Code", "TCLI_CODE", {"DUP", "ÉLO", "MAR"}},
        {"select * from TTRF where TTRF_CODART = \"*\" order by TTRF_CODFOURN, TTRF_REFFOURN", "TTRF_CODFOURN,TTRF_REFFOURN",
         {"F1|R1", "F2|R1"}},
        {"select distinctrow TZPR_PROFIL from TZPR group by TZPR_PROFIL;", "TZPR_PROFIL", {"Admin", "Vendeur"}},
        {"SELECT Right('00000' & TDEV_NUMDOSS,5) & '_' & Right('00' & TDEV_NSEQ,2) & '.' & TDEV_SOC AS NUMDEVIS FROM TDOS "
         "LEFT JOIN TDEV ON (TDOS.TDOS_SOC = TDEV.TDEV_SOC) AND (TDOS.TDOS_NUMDOSS = TDEV.TDEV_NUMDOSS) ORDER BY NUMDEVIS DESC",
         "NUMDEVIS", {"00002_01.A", "00001_02.B", "00001_02.A", "00001_01.B", "00001_01.A", "00000_00."}},
        {"SELECT TDEV.TDEV_SOC, TDEV.TDEV_NUMDOSS, TDEV.TDEV_NSEQ FROM TDOS RIGHT JOIN TDEV ON (TDOS.TDOS_SOC = TDEV.TDEV_SOC) "
         "AND (TDOS.TDOS_NUMDOSS = TDEV.TDEV_NUMDOSS) WHERE TDEV_DATREL Is Not Null AND TDEV_DATREL <= #4/1/2024# AND "
         "TDOS_CAL = 'jp' ORDER BY TDEV_DATREL, TDEV_SOC, TDEV_NUMDOSS, TDEV_NSEQ",
         "TDEV_SOC,TDEV_NUMDOSS,TDEV_NSEQ", {"A|1|2", "B|1|2"}},
        {"SELECT TDEV.TDEV_SOC, TDEV.TDEV_NUMDOSS, TDOS.TDOS_CAL FROM TDOS RIGHT JOIN TDEV ON (TDOS.TDOS_SOC = TDEV.TDEV_SOC) "
         "AND (TDOS.TDOS_NUMDOSS = TDEV.TDEV_NUMDOSS) WHERE TDEV_NSEQ = 1 ORDER BY TDEV_NUMDOSS DESC, TDEV_SOC",
         "TDEV_SOC,TDEV_NUMDOSS,TDOS_CAL", {"A|9|Null", "A|2|Null", "A|1|JP", "B|1|jp"}},
        {"Select * from TVIS left join TCLI on TVIS.TVIS_CODCLI = TCLI.TCLI_CODE  WHERE TVIS_CODCLI = 'dup' ORDER BY "
         "TVIS_DatePrev DESC;",
         "TVIS_Objet,TCLI_NOM", {"Relance|Dupont", "Visite|Dupont"}},
        {"Select * from TVIS left join TCLI on TVIS.TVIS_CODCLI = TCLI.TCLI_CODE  WHERE TVIS_DatePrev<#03/01/2024# AND "
         "IsNull(TVIS_DateRea) ORDER BY TVIS_DatePrev DESC;",
         "TVIS_Objet,TCLI_NOM", {"Orphelin|Null", "Appel|Martin"}},
        {"select * from TVIS where TVIS_DateRea Is Not Null", "TVIS_Objet", {"Visite"}},
        {"select * from TVIS where TVIS_DateRea Is Null order by TVIS_DatePrev", "TVIS_Objet", {"Appel", "Orphelin", "Relance"}},
        {"SELECT TDEV_SOC, TDEV_NUMDOSS, Last(TDEV_MONTANT) AS MT, Last(TDEV_DATREL) AS REL FROM TDEV GROUP BY TDEV_SOC, "
         "TDEV_NUMDOSS ORDER BY TDEV_SOC, TDEV_NUMDOSS",
         "TDEV_SOC,TDEV_NUMDOSS,MT,REL", {"A|1|150|2024-02-20", "A|2|80|2024-03-01", "A|9|10|Null", "B|1|520|2024-04-01"}},
        {"SELECT TDEV_SOC, Sum(TDEV_MONTANT) AS TOT FROM TDEV GROUP BY TDEV_SOC HAVING Sum(TDEV_MONTANT) > 700 ORDER BY TDEV_SOC",
         "TDEV_SOC,TOT", {"B|1020"}},
        {"select * from TCLI where InStr(1, TCLI_NOM, 'ART') <> 0", "TCLI_CODE", {"MAR"}},
        {"select * from TCLI where Left(TCLI_CODE, 2) = 'du'", "TCLI_CODE", {"DUP"}},
        {"select * from TCLI where left(TCLI_Code,1) >= 'e' order by TCLI_CODE", "TCLI_CODE", {"ÉLO", "MAR"}},
        {"select * from TDEV where TDEV_DATREL Is Not Null AND TDEV_DATREL <= Date() order by TDEV_DATREL", "TDEV_DATREL",
         {"2024-02-20", "2024-03-01", "2024-04-01"}},
        {"select * from TDOS where TDOS_DATE >= #03/01/24# order by TDOS_DATE", "TDOS_SOC,TDOS_NUMDOSS", {"B|1", "A|3"}},
        {"select * from TDOS where TDOS_CAL & '' <> '' order by TDOS_SOC, TDOS_NUMDOSS", "TDOS_NUMDOSS", {"1", "3", "1"}},
        {"select Max(TDOS_NUMDOSS) AS M from TDOS where TDOS_SOC = 'a'", "M", {"3"}},
        {"select * from TDEV where TDEV_DATE BETWEEN #1/15/2024# AND #3/1/2024# order by TDEV_DATE", "TDEV_DATE",
         {"2024-01-20", "2024-02-01", "2024-03-01"}},
        {"select * from TZPR where TZPR_PROFIL = 'ADMIN' order by TZPR_FORM", "TZPR_FORM", {"FCLI", "FDEV"}},
    };
    // The error is caught inside the loop, so one refused statement is reported with its text and
    // the remaining cases still run.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        try {
            RecordsetPtr rs = d->OpenRecordset(QString::fromUtf8(c.sql), dbOpenSnapshot);
            // The lists are compared in order, so a case whose statement has no ORDER BY also
            // fixes the order in which its rows come back.
            EXPECT_EQ(rows(rs, QString::fromLatin1(c.columns).split(QLatin1Char(','))), c.expected);
        } catch (const Error& e) {
            ADD_FAILURE() << e.description().toStdString();
        }
    }
}

// A made table keeps each field's type and size; a counter becomes a plain Long that holds the
// copied numbers, so that rows copied back from it never collide with the source's counter.
TEST_F(QuoteDb, MakeTableKeepsTypesAndSizesAndTurnsCountersIntoLongs)
{
    // The table has a counter, a sized text and a date: three things a made table could lose on
    // the way.
    addTable(QStringLiteral("TMP_MAIL"),
             {field(QStringLiteral("TMAIL_NUM"), dbLong, 0, dbAutoIncrField), field(QStringLiteral("TMAIL_SUJET"), dbText, 80),
              field(QStringLiteral("TMAIL_Date"), dbDate)},
             {QStringLiteral("TMAIL_NUM")});
    d->Execute(QStringLiteral("INSERT INTO TMP_MAIL (TMAIL_SUJET, TMAIL_Date) VALUES ('Modèle', #1/2/2024#)"));
    DatabasePtr work = create(QStringLiteral("bdloc.mdb"));
    // The statements name the target file by its full path, while work stays open on the same file
    // as a second connection.
    const QString target = path(QStringLiteral("bdloc.mdb"));
    EXPECT_EQ(d->Execute(QStringLiteral("SELECT DISTINCTROW * INTO TMP_MAIL IN '%1' from TMP_MAIL;").arg(target)), 1);
    // A made table is not overwritten: the same statement run again finds TMP_MAIL in the target
    // and is refused with 3010. A caller that wants a fresh copy must drop the old table first.
    EXPECT_DB_ERROR(d->Execute(QStringLiteral("SELECT DISTINCTROW * INTO TMP_MAIL IN '%1' from TMP_MAIL;").arg(target)), 3010);

    // The table was created through d, not through work, so the definitions work holds are read
    // again before they are asked for it.
    work->TableDefs().Refresh();
    const TableDef& t = work->TableDefs()[QStringLiteral("TMP_MAIL")];
    EXPECT_EQ(t.field(QStringLiteral("TMAIL_SUJET")).Size, 80);
    EXPECT_EQ(t.field(QStringLiteral("TMAIL_Date")).Type, dbDate);
    EXPECT_FALSE(t.field(QStringLiteral("TMAIL_NUM")).isAutoIncrement());
    EXPECT_EQ(t.field(QStringLiteral("TMAIL_NUM")).Type, dbLong);
    // The key of the source is not carried over. A copy that needs seeks or unique rows has to be
    // given its index afterwards.
    EXPECT_TRUE(t.Indexes().isEmpty());
    RecordsetPtr rs = work->OpenRecordset(QStringLiteral("select * from TMP_MAIL order by TMAIL_Date"));
    ASSERT_EQ(rs->RecordCount(), 1);
    EXPECT_EQ(rs->value(QStringLiteral("TMAIL_Date")).toDateTime(), QDateTime(QDate(2024, 1, 2), QTime(0, 0)));
    EXPECT_EQ(rs->value(QStringLiteral("TMAIL_NUM")).toInt(), 1);
    // The added row sets no number, and since TMAIL_NUM is now a plain Long nothing fills it in:
    // it stays Null, where the source's counter would have given 2.
    rs->AddNew();
    rs->setValue(QStringLiteral("TMAIL_SUJET"), QStringLiteral("Suivant"));
    rs->Update();
    rs->MoveLast();
    EXPECT_TRUE(rs->value(QStringLiteral("TMAIL_NUM")).isNull());
    // The copy's rows go back into the source: the counter numbers them afresh.
    work->Execute(QStringLiteral("UPDATE TMP_MAIL SET TMAIL_NUM = Null"));
    // work is closed before d reads the file through IN, so the added row and the cleared numbers
    // are complete in the file by then.
    work->Close();
    // Both rows of the copy carry a Null number and get new ones. The source had used 1 for its
    // own row, so they become 2 and 3. Had the copied 1 been kept, it would have met the existing
    // 1 in the primary key.
    EXPECT_EQ(d->Execute(QStringLiteral("INSERT INTO TMP_MAIL SELECT * FROM TMP_MAIL IN '%1'").arg(target)), 2);
    EXPECT_EQ(rows(d->OpenRecordset(QStringLiteral("select * from TMP_MAIL order by TMAIL_NUM")), {QStringLiteral("TMAIL_NUM")}),
              (QStringList{"1", "2", "3"}));

    // TDOS_SOC is filled in on all dossiers, so the condition matches nothing. The statement
    // copies no rows but still makes the table, with the five fields and their types: a way to get
    // an empty table of the same shape.
    EXPECT_EQ(d->Execute(QStringLiteral("SELECT TDOS.* INTO TMP_DOS From TDOS WHERE (((TDOS.TDOS_SOC) Is Null));")), 0);
    const TableDef& copy = d->TableDefs()[QStringLiteral("TMP_DOS")];
    ASSERT_EQ(copy.Fields().size(), 5);
    EXPECT_EQ(copy.field(QStringLiteral("TDOS_CODCLI")).Size, 10);
    EXPECT_EQ(copy.field(QStringLiteral("TDOS_NUMDOSS")).Type, dbLong);
}

// Dossier duplication and the translation table: rows cross files named in the statement.
TEST_F(QuoteDb, StatementsReachOtherFilesThroughThePathMapper)
{
    // The folders must exist before the file is created in them; they copy the layout that the
    // c:\suite path in the statement will be mapped to.
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("suite/trad")));
    DatabasePtr trad = create(QStringLiteral("suite/trad/BDTRAD.MDB"));
    TableDef tt = trad->CreateTableDef(QStringLiteral("TTRAD"));
    tt.AppendField(field(QStringLiteral("T_VALEUR"), dbText, 255));
    tt.AppendField(field(QStringLiteral("T_TRAD1"), dbText, 255));
    trad->TableDefs().Append(tt);
    // Three rows, of which one has a translation. The other two hold a Null and an empty text, the
    // two forms of "nothing" that the statement's condition must leave out.
    trad->Execute(QStringLiteral("INSERT INTO TTRAD VALUES ('Bonjour tout le monde, ceci est long', 'Hello everybody')"));
    trad->Execute(QStringLiteral("INSERT INTO TTRAD VALUES ('Sans traduction', Null)"));
    trad->Execute(QStringLiteral("INSERT INTO TTRAD VALUES ('Vide', '')"));
    trad->Close();

    DatabasePtr work = create(QStringLiteral("BDLOC.MDB"));
    TableDef t = work->CreateTableDef(QStringLiteral("TMP_TRAD"));
    t.AppendField(field(QStringLiteral("T_ABREGE"), dbText, 20));
    t.AppendField(field(QStringLiteral("T_VALEUR"), dbText, 255));
    t.AppendField(field(QStringLiteral("T_TRAD"), dbText, 255));
    work->TableDefs().Append(t);

    const QString root = dir.path();
    // The mapper turns a path written in a statement into a real one. "c:\suite\trad\BDTRAD.MDB"
    // first becomes "c:/suite/trad/BDTRAD.MDB", then mid(3) drops "c:/" and the test's folder is
    // put in front. Slashes are changed first, or the test on "c:/" would not match. The root is
    // captured by value, so the mapper does not depend on a local variable staying alive.
    DBEngine::setPathMapper([root](const QString& p) {
        QString s = p;
        s.replace(QLatin1Char('\\'), QLatin1Char('/'));
        if (s.startsWith(QLatin1String("c:/"), Qt::CaseInsensitive))
            s = root + QLatin1Char('/') + s.mid(3);
        return s;
    });
    const int n = work->Execute(QStringLiteral(
        "INSERT INTO TMP_TRAD ( T_ABREGE, T_VALEUR, T_TRAD ) SELECT Left([T_VALEUR],20) AS Expr1, TTRAD.T_VALEUR, TTRAD.T_TRAD1 "
        "FROM [c:\\suite\\trad\\BDTRAD.MDB].TTRAD where TTRAD.T_TRAD1 & '' <> '' order by T_VALEUR;"));
    // The mapper is set on the engine and not on one database, so it is taken off again before the
    // later statements, which use real paths, and before other tests.
    DBEngine::setPathMapper({});
    // TTRAD.T_TRAD1 & '' turns Null into an empty text, so a single comparison with '' leaves out
    // both the Null row and the empty one. One row of three is copied.
    EXPECT_EQ(n, 1);
    RecordsetPtr rs = work->OpenRecordset(QStringLiteral("TMP_TRAD"));
    ASSERT_EQ(rs->RecordCount(), 1);
    // Left(..., 20) cuts inside "monde": "Bonjour tout le " is 16 characters and four more make
    // "mond". The result fills the 20 characters of T_ABREGE exactly.
    EXPECT_EQ(rs->value(QStringLiteral("T_ABREGE")).toString(), QStringLiteral("Bonjour tout le mond"));

    // The other file is released after the statement: it can be deleted at once.
    EXPECT_TRUE(QFile::remove(path(QStringLiteral("suite/trad/BDTRAD.MDB"))));

    // Dossier duplication: quote rows to the work database and back, in one transaction.
    EXPECT_EQ(d->Execute(QStringLiteral("SELECT TDEV.* INTO TMP_DEV IN '%1' From TDEV WHERE (((TDEV.TDEV_SOC) Is Null));")
                             .arg(work->Name())),
              0);
    // The transaction is opened on d and covers the copy out, the delete and the copy back, so
    // that a failure between the delete and the copy back need not lose the dossier's quotes.
    d->BeginTrans();
    // IN names the file written to here, while in the statement that copies back it names the file
    // read. The two markers take their values in the order of the list, company then dossier. The
    // answer counts the rows written: versions 1 and 2.
    EXPECT_EQ(d->Execute(QStringLiteral("INSERT INTO TMP_DEV IN '%1' SELECT * FROM TDEV WHERE TDEV_SOC = ? AND TDEV_NUMDOSS = ? "
                                        "ORDER BY TDEV_NSEQ DESC")
                             .arg(work->Name()),
                         0, {QStringLiteral("A"), 1}),
              2);
    work->Close();
    // The originals go first because the rows coming back carry the same three key parts; with
    // them still in place the insert would break the primary key.
    d->Execute(QStringLiteral("DELETE * FROM TDEV WHERE TDEV_SOC = 'A' AND TDEV_NUMDOSS = 1"));
    EXPECT_EQ(d->Execute(QStringLiteral("INSERT INTO TDEV SELECT * FROM TMP_DEV IN '%1'").arg(path(QStringLiteral("BDLOC.MDB")))), 2);
    d->CommitTrans();
    EXPECT_EQ(d->OpenRecordset(QStringLiteral("select * from TDEV where TDEV_SOC = 'A' and TDEV_NUMDOSS = 1"))->RecordCount(), 2);
}

// ---------------------------------------------------------------------------------------------
// Moves

TEST_F(QuoteDb, MovesEndsAndPositions)
{
    // Six rows, so positions run from 0 to 5. The steps below depend on one another: each starts
    // where the last one left the recordset.
    RecordsetPtr rs = d->OpenRecordset(QStringLiteral("select * from TDEV order by TDEV_SOC, TDEV_NUMDOSS, TDEV_NSEQ"));
    EXPECT_EQ(rs->RecordCount(), 6);
    EXPECT_FALSE(rs->Bof());
    EXPECT_EQ(rs->AbsolutePosition(), 0);
    rs->MoveLast();
    EXPECT_EQ(rs->AbsolutePosition(), 5);
    rs->MoveNext();
    EXPECT_TRUE(rs->Eof());
    EXPECT_EQ(rs->AbsolutePosition(), -1);
    // Moving onto the end is allowed once; moving on from there is an error. A loop must test Eof
    // before each MoveNext and before reading a value.
    EXPECT_DB_ERROR(rs->MoveNext(), 3021);
    EXPECT_DB_ERROR(rs->value(0), 3021);
    // From past the end, one step back gives the last row again, so a caller that overran can
    // recover without MoveLast.
    rs->MovePrevious();
    EXPECT_FALSE(rs->Eof());
    rs->MoveFirst();
    rs->MovePrevious();
    EXPECT_TRUE(rs->Bof());
    EXPECT_DB_ERROR(rs->MovePrevious(), 3021);
    // The recordset stands before the first row, which counts as position -1, so three steps
    // forward lead to position 2 and not 3.
    rs->Move(3);
    EXPECT_EQ(rs->AbsolutePosition(), 2);
    // A jump too far back stops before the first row without an error, unlike MovePrevious, which
    // is refused when already there.
    rs->Move(-10);
    EXPECT_TRUE(rs->Bof());
    rs->setAbsolutePosition(4);
    EXPECT_EQ(rs->value(QStringLiteral("TDEV_SOC")).toString(), QStringLiteral("B"));
    // With six rows the highest position is 5, so 6 is refused with 3001; it is not taken as "past
    // the end".
    EXPECT_DB_ERROR(rs->setAbsolutePosition(6), 3001);

    RecordsetPtr none = d->OpenRecordset(QStringLiteral("select * from TDEV where False"));
    // With no rows, Eof and Bof are both true, and this is how a caller can tell an empty
    // recordset from one standing at an end. MoveFirst and getBookmark then have no row to work on
    // and raise 3021.
    EXPECT_TRUE(none->Eof());
    EXPECT_TRUE(none->Bof());
    EXPECT_EQ(none->RecordCount(), 0);
    EXPECT_DB_ERROR(none->MoveFirst(), 3021);
    EXPECT_DB_ERROR(none->getBookmark(), 3021);
}

// Names are looked up without regard to case and may carry their table in front, as in
// "TVIS.TVIS_Objet". An unknown name and an index out of range give the same error, 3265; hasField
// answers the question without raising one.
TEST_F(QuoteDb, FieldsByNameInAnyCaseAndByIndex)
{
    RecordsetPtr rs = d->OpenRecordset(QStringLiteral("TCLI"));
    // Given a bare table name and no type, OpenRecordset gives a table recordset, the kind that
    // can Seek. A select gives one that cannot, as the 3251 in SeekOnFullAndPartialKeys shows.
    EXPECT_EQ(rs->Type(), dbOpenTable);
    EXPECT_EQ(rs->FieldCount(), 3);
    EXPECT_EQ(rs->Fields(QStringLiteral("tcli_nom")).Value().toString(), QStringLiteral("Dupont"));
    EXPECT_EQ(rs->Fields(1).Name(), QStringLiteral("TCLI_NOM"));
    EXPECT_EQ(rs->Fields(QStringLiteral("TCLI_TEL")).Size(), 20);
    EXPECT_EQ(rs->Fields(QStringLiteral("TCLI_TEL")).Type(), dbText);
    EXPECT_TRUE(rs->hasField(QStringLiteral("TCLI_CODE")));
    EXPECT_FALSE(rs->hasField(QStringLiteral("TCLI_X")));
    EXPECT_DB_ERROR(rs->Fields(QStringLiteral("TCLI_X")), 3265);
    EXPECT_DB_ERROR(rs->Fields(7), 3265);
    // Sizes read through a query too (the customer card limits its inputs by them).
    RecordsetPtr q = d->OpenRecordset(QStringLiteral("Select * from TVIS left join TCLI on TVIS.TVIS_CODCLI = TCLI.TCLI_CODE"));
    EXPECT_EQ(q->Fields(QStringLiteral("TCLI_TEL")).Size(), 20);
    EXPECT_EQ(q->Fields(QStringLiteral("TVIS.TVIS_Objet")).Size(), 50);
}

// ---------------------------------------------------------------------------------------------
// Seek

TEST_F(QuoteDb, SeekOnFullAndPartialKeys)
{
    RecordsetPtr rs = d->OpenRecordset(QStringLiteral("TDEV"), dbOpenTable);
    rs->setIndex(QStringLiteral("PrimaryKey"));
    EXPECT_EQ(rs->Index(), QStringLiteral("PrimaryKey"));
    // Names the current row by its three key parts, such as "A-1-2". It reads through the captured
    // recordset, so it follows each seek, and it raises an error when there is no current row.
    auto at = [&] {
        return QStringLiteral("%1-%2-%3")
            .arg(rs->value(0).toString())
            .arg(rs->value(1).toInt())
            .arg(rs->value(2).toInt());
    };
    // An operator, the key parts given and the row it must land on.
    struct Case {
        const char* op;
        QVariantList key;
        const char* expected;  // nullptr: no match
    };
    // Only the key parts given are compared, which decides what a partial key means. ">" with A
    // passes over every A row to B-1-1, and "<" with A finds nothing because no row comes before
    // A's. "<=" with A, 2 still includes A-2-1, since it equals the two parts given. ">=" and ">"
    // take the first row that fits, "<=" and "<" the last one.
    const Case cases[] = {
        {"=", {QStringLiteral("A"), 1, 2}, "A-1-2"},
        {"=", {QStringLiteral("a"), 1, 2}, "A-1-2"},            // text keys ignore case
        {"=", {QStringLiteral("A"), 1}, "A-1-1"},               // partial key: first of the key
        {"=", {QStringLiteral("B")}, "B-1-1"},
        {"=", {QStringLiteral("A"), 5}, nullptr},
        {">=", {QStringLiteral("A"), 3}, "A-9-1"},
        {">=", {QStringLiteral("A"), 1, 9999}, "A-2-1"},
        {">", {QStringLiteral("A")}, "B-1-1"},
        {">", {QStringLiteral("B")}, nullptr},
        {"<=", {QStringLiteral("A"), 1, 9999}, "A-1-2"},        // last version of dossier A-1
        {"<=", {QStringLiteral("A"), 2}, "A-2-1"},
        {"<", {QStringLiteral("A"), 2}, "A-1-2"},
        {"<", {QStringLiteral("A")}, nullptr},
        {">=", {QStringLiteral("Z")}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.op) + " " + QVariant(c.key).toStringList().join(QLatin1Char(',')).toStdString());
        // Each case starts from A-1-1, so a failed seek can be checked by seeing that the row has
        // not moved.
        rs->MoveFirst();
        rs->Seek(QString::fromLatin1(c.op), c.key);
        if (c.expected) {
            EXPECT_FALSE(rs->NoMatch());
            EXPECT_EQ(at(), QString::fromLatin1(c.expected));
        } else {
            EXPECT_TRUE(rs->NoMatch());
            EXPECT_EQ(at(), QStringLiteral("A-1-1"));  // a failed seek leaves the row where it was
        }
    }
    // ">=" with a key past the dossier's versions, then back one: the dossier's last version.
    rs->Seek(QStringLiteral(">="), {QStringLiteral("A"), 1, 9999});
    // The seek landed on A-2-1, the first row after dossier A-1, so one step back is that
    // dossier's version 2. This takes two calls where "<=" with the same key takes one.
    rs->MovePrevious();
    EXPECT_EQ(at(), QStringLiteral("A-1-2"));
    // Past the very end: no match, and MovePrevious from where the seek left works.
    rs->MoveLast();
    rs->Seek(QStringLiteral(">="), {QStringLiteral("B"), 1, 9999});
    EXPECT_TRUE(rs->NoMatch());
    EXPECT_EQ(at(), QStringLiteral("B-1-2"));

    // What Seek refuses: an operator it does not know (3001), a key part that does not suit its
    // field, here a text for the dossier number (3464), and more parts than the index has (3001).
    // An unknown index name is refused by setIndex with 3800, before any seek.
    EXPECT_DB_ERROR(rs->Seek(QStringLiteral("=="), {QStringLiteral("A")}), 3001);
    EXPECT_DB_ERROR(rs->Seek(QStringLiteral("="), {QStringLiteral("A"), QStringLiteral("un"), 1}), 3464);
    EXPECT_DB_ERROR(rs->Seek(QStringLiteral("="), {QStringLiteral("A"), 1, 1, 1}), 3001);
    EXPECT_DB_ERROR(rs->setIndex(QStringLiteral("NTX_ABSENT")), 3800);
    EXPECT_DB_ERROR(d->OpenRecordset(QStringLiteral("select * from TDEV"))->Seek(QStringLiteral("="), {QStringLiteral("A")}), 3251);
}

// Rows a statement adds or removes are seen by a table recordset at its next seek.
TEST_F(QuoteDb, SeeksSeeWhatStatementsWrote)
{
    RecordsetPtr rs = d->OpenRecordset(QStringLiteral("TCLI"));
    RecordsetPtr other = d->OpenRecordset(QStringLiteral("TSOC"));
    // The failed seek comes before the INSERT on purpose: whatever the recordset has read or kept
    // by then must not hide the row written afterwards. No index was chosen, so the seek runs on
    // the primary key.
    rs->Seek(QStringLiteral("="), {QStringLiteral("NEW")});
    EXPECT_TRUE(rs->NoMatch());
    d->Execute(QStringLiteral("INSERT INTO TCLI (TCLI_CODE, TCLI_NOM) VALUES ('NEW', 'Nouveau')"));
    rs->Seek(QStringLiteral("="), {QStringLiteral("new")});
    EXPECT_FALSE(rs->NoMatch());
    EXPECT_EQ(rs->value(QStringLiteral("TCLI_NOM")).toString(), QStringLiteral("Nouveau"));
    d->Execute(QStringLiteral("delete * from TCLI where TCLI_CODE = 'NEW'"));
    rs->Seek(QStringLiteral("="), {QStringLiteral("NEW")});
    EXPECT_TRUE(rs->NoMatch());
    // A recordset on another table, opened before those writes, must still seek as before.
    other->Seek(QStringLiteral("="), {QStringLiteral("B")});
    EXPECT_FALSE(other->NoMatch());
}

// A table recordset walks its rows in the order of its current index, the primary key until
// setIndex names another. The customers added here make the two orders differ: by code AAA comes
// first, while by name its "Zoé" comes last.
TEST_F(QuoteDb, TableRecordsetsWalkIndexOrder)
{
    TableDef& t = d->TableDefs()[QStringLiteral("TCLI")];
    // The index is added to a table that already has rows, so it must take in the customers from
    // SetUp as well as those inserted after it.
    t.AppendIndex(index(QStringLiteral("NTX_NOM"), {QStringLiteral("TCLI_NOM")}));
    d->Execute(QStringLiteral("INSERT INTO TCLI VALUES ('AAA', 'Zoé', Null)"));
    d->Execute(QStringLiteral("INSERT INTO TCLI VALUES ('EMI', 'emile', Null)"));
    d->Execute(QStringLiteral("INSERT INTO TCLI VALUES ('EZZ', 'Fabre', Null)"));
    RecordsetPtr rs = d->OpenRecordset(QStringLiteral("TCLI"));
    EXPECT_EQ(rows(rs, {QStringLiteral("TCLI_CODE")}), (QStringList{"AAA", "DUP", "ÉLO", "EMI", "EZZ", "MAR"}));
    // Changing the index reorders the same recordset; it need not be opened again. Seek keys then
    // refer to TCLI_NOM and no longer to the code.
    rs->setIndex(QStringLiteral("NTX_NOM"));
    // Case ignored, accents next to their letter: Dupont < Éloïse < emile < Fabre < Martin < Zoé.
    EXPECT_EQ(rows(rs, {QStringLiteral("TCLI_NOM")}),
              (QStringList{"Dupont", "Éloïse", "emile", "Fabre", "Martin", "Zoé"}));
    // "E" alone is not a whole name, so ">=" gives the first name at or after it. Dupont comes
    // before E, which leaves Éloïse.
    rs->Seek(QStringLiteral(">="), {QStringLiteral("E")});
    EXPECT_EQ(rs->value(QStringLiteral("TCLI_NOM")).toString(), QStringLiteral("Éloïse"));
    rs->Seek(QStringLiteral("="), {QStringLiteral("ÉLOÏSE")});
    EXPECT_FALSE(rs->NoMatch());
    rs->Seek(QStringLiteral("="), {QStringLiteral("Eloise")});  // accents count for equality
    EXPECT_TRUE(rs->NoMatch());
    rs->Seek(QStringLiteral(">"), {QStringLiteral("Éloïse")});
    EXPECT_EQ(rs->value(QStringLiteral("TCLI_NOM")).toString(), QStringLiteral("emile"));
}

// ---------------------------------------------------------------------------------------------
// Finds

TEST_F(QuoteDb, FindsWithCriteria)
{
    RecordsetPtr rs = d->OpenRecordset(QStringLiteral("select * from TDEV order by TDEV_SOC, TDEV_NUMDOSS, TDEV_NSEQ"));
    // Positions found by FindFirst and FindLast over the six quotes in key order. Where the two
    // are equal, a single row fits.
    struct Case {
        const char* criteria;
        int first;  // position, -1 for no match
        int last;
    };
    // For example, TDEV_DATREL is Null at positions 0, 3 and 4, so the first is 0 and the last 4.
    // BETWEEN 80 AND 100 includes both ends: 100 is at 0 and 80 at 2. TDEV_NUMDOSS = 9 Or
    // TDEV_NSEQ = 2 fits 1, 3 and 5. The InStr case builds "B-1" from two fields and finds 'b-1'
    // in it, as case is ignored there too.
    const Case cases[] = {
        {"TDEV_SOC = 'b'", 4, 5},
        {"TDEV_SOC = 'A' and TDEV_NUMDOSS = 1", 0, 1},
        {"TDEV_SOC > 'A'", 4, 5},
        {"TDEV_DATREL Is Null", 0, 4},
        {"TDEV_DATREL Is Not Null And TDEV_DATREL <= #3/1/2024#", 1, 2},
        {"[TDEV_DATE] = #3/2/2024#", 5, 5},
        {"TDEV_MONTANT >= 150 And Not (TDEV_SOC = 'A')", 4, 5},
        {"TDEV_NUMDOSS = 9 Or TDEV_NSEQ = 2", 1, 5},
        {"Left(TDEV_SOC, 1) = 'a' AND TDEV_NSEQ > 1", 1, 1},
        {"InStr(1, TDEV_SOC & '-' & TDEV_NUMDOSS, 'b-1') <> 0", 4, 5},
        {"Right('00' & TDEV_NSEQ, 2) = '02'", 1, 5},
        {"TDEV_SOC = 'C'", -1, -1},
        {"TDEV.TDEV_SOC = 'B' AND IsNull(TDEV_DATREL)", 4, 4},
        {"TDEV_MONTANT BETWEEN 80 AND 100", 0, 2},
        {"TDEV_NUMDOSS IN (2, 9)", 2, 3},
    };
    // The fixture has no row where "TDEV_SOC = 'A' AND NUMDOSS 9" sorts before B: positions
    // are A-1-1, A-1-2, A-2-1, A-9-1, B-1-1, B-1-2.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.criteria);
        // Starting in the middle shows that FindFirst and FindLast search the whole recordset and
        // not just the rows after or before the current one. It also gives failed finds a position
        // to stay at: 2, unlike the ends.
        rs->setAbsolutePosition(2);
        rs->FindFirst(QString::fromLatin1(c.criteria));
        EXPECT_EQ(rs->NoMatch(), c.first < 0);
        EXPECT_EQ(rs->AbsolutePosition(), c.first < 0 ? 2 : c.first);
        rs->setAbsolutePosition(2);
        rs->FindLast(QString::fromLatin1(c.criteria));
        EXPECT_EQ(rs->AbsolutePosition(), c.last < 0 ? 2 : c.last);
    }
    rs->FindFirst(QStringLiteral("TDEV_NSEQ = 2"));
    EXPECT_EQ(rs->AbsolutePosition(), 1);
    // FindNext begins after the current row and FindPrevious before it, so the same condition can
    // be repeated without finding the same row again. Versions numbered 2 are at 1 and 5: the next
    // one from 1 is 5, then there is none and the recordset stays at 5.
    rs->FindNext(QStringLiteral("TDEV_NSEQ = 2"));
    EXPECT_EQ(rs->AbsolutePosition(), 5);
    rs->FindNext(QStringLiteral("TDEV_NSEQ = 2"));
    EXPECT_TRUE(rs->NoMatch());
    EXPECT_EQ(rs->AbsolutePosition(), 5);
    rs->FindPrevious(QStringLiteral("TDEV_NSEQ = 2"));
    EXPECT_EQ(rs->AbsolutePosition(), 1);
    rs->FindPrevious(QStringLiteral("TDEV_NSEQ = 2"));
    EXPECT_TRUE(rs->NoMatch());
    EXPECT_EQ(rs->AbsolutePosition(), 1);
    // From past the end, FindPrevious starts at the last row.
    rs->MoveLast();
    rs->MoveNext();
    rs->FindPrevious(QStringLiteral("TDEV_NSEQ = 1"));
    // Position 5 holds a version 2, so the nearest version 1 going back from the end is B-1-1, at
    // 4.
    EXPECT_EQ(rs->AbsolutePosition(), 4);

    // Three different errors for three kinds of bad condition: an unknown field (3070), an
    // expression that is cut short (3075) and an unknown function (3085). Nz is among the
    // functions the conditions do not know.
    EXPECT_DB_ERROR(rs->FindFirst(QStringLiteral("TDEV_ABSENT = 1")), 3070);
    EXPECT_DB_ERROR(rs->FindFirst(QStringLiteral("TDEV_SOC = ")), 3075);
    EXPECT_DB_ERROR(rs->FindFirst(QStringLiteral("Nz(TDEV_SOC) = 'A'")), 3085);
}

// A find and the same condition in a WHERE must agree row for row.
TEST_F(QuoteDb, FindsAgreeWithTheStore)
{
    // Conditions where two evaluators could easily part ways: accents, case, Null against an empty
    // text, and & with a Null. The last one holds for Martin alone, whose telephone is Null and
    // adds nothing to the name.
    const char* criteria[] = {
        "TCLI_NOM >= 'e'", "TCLI_NOM = 'éloïse'", "TCLI_NOM = 'Eloise'", "TCLI_TEL = ''", "TCLI_TEL Is Null",
        "TCLI_TEL <> ''", "TCLI_CODE < 'f'", "TCLI_NOM & TCLI_TEL = 'Martin'",
    };
    for (const char* c : criteria) {
        SCOPED_TRACE(c);
        RecordsetPtr all = d->OpenRecordset(QStringLiteral("select * from TCLI order by TCLI_CODE"));
        QStringList found;
        all->FindFirst(QString::fromUtf8(c));
        // The loop collects the matches in the recordset's order and ends when FindNext sets
        // NoMatch. It relies on FindNext starting past the current row; otherwise it would not
        // end.
        while (!all->NoMatch()) {
            found << all->value(0).toString();
            all->FindNext(QString::fromUtf8(c));
        }
        // The same text goes into a WHERE with the same ORDER BY, so the two lists can be compared
        // directly, order included.
        RecordsetPtr where = d->OpenRecordset(QStringLiteral("select * from TCLI where %1 order by TCLI_CODE").arg(QString::fromUtf8(c)));
        EXPECT_EQ(found, rows(where, {QStringLiteral("TCLI_CODE")}));
    }
}

// ---------------------------------------------------------------------------------------------
// Bookmarks, clones, requery

TEST_F(QuoteDb, BookmarksClonesAndLastModified)
{
    RecordsetPtr rs = d->OpenRecordset(QStringLiteral("select * from TDEV order by TDEV_DATE"));
    rs->Move(3);
    // The bookmark names the row and not its position, and it stays good through the moves and
    // finds that follow until Requery.
    const Bookmark b = rs->getBookmark();
    const QVariant date = rs->value(QStringLiteral("TDEV_DATE"));
    rs->MoveFirst();
    rs->FindFirst(QStringLiteral("TDEV_SOC = 'B'"));
    rs->setBookmark(b);
    EXPECT_EQ(rs->value(QStringLiteral("TDEV_DATE")), date);
    // A bookmark this recordset did not give out is refused with 3159 and not taken for some row.
    EXPECT_DB_ERROR(rs->setBookmark(Bookmark("xx")), 3159);

    RecordsetPtr copy = rs->Clone();
    EXPECT_EQ(copy->RecordCount(), rs->RecordCount());
    EXPECT_DB_ERROR(copy->value(0), 3021);  // a clone starts without a current row
    copy->setBookmark(b);                   // bookmarks are shared with the original
    EXPECT_EQ(copy->value(QStringLiteral("TDEV_DATE")), date);
    // Moving the clone must leave the original at position 3, or a search made on a clone would
    // move the row a window shows.
    copy->MoveLast();
    EXPECT_EQ(rs->AbsolutePosition(), 3);  // own position

    rs->Edit();
    rs->setValue(QStringLiteral("TDEV_MONTANT"), 999.5);
    rs->Update();
    rs->MoveFirst();
    // LastModified gives the bookmark of the row last written, which brings the caller back to it
    // after any move.
    rs->setBookmark(rs->LastModified());
    EXPECT_DOUBLE_EQ(rs->value(QStringLiteral("TDEV_MONTANT")).toDouble(), 999.5);
    // The clone was made before the edit, yet it reads the new amount: original and clone share
    // their rows, not just their bookmarks.
    copy->setBookmark(b);
    EXPECT_DOUBLE_EQ(copy->value(QStringLiteral("TDEV_MONTANT")).toDouble(), 999.5);
    // A list read again has new bookmarks: an old one names no row.
    rs->Requery();
    EXPECT_DB_ERROR(rs->setBookmark(b), 3159);
    // Requery also forgets which row was last written, so LastModified must be used before it.
    EXPECT_DB_ERROR(rs->LastModified(), 3021);
}

// A recordset opened on a select keeps the rows it had when opened. Rows another connection adds
// or deletes do not change its count; rows added through it do. Requery runs the select again, and
// from then on the rows are those of the file, in the order asked for.
TEST_F(QuoteDb, DynasetMembershipIsFixedUntilRequery)
{
    RecordsetPtr rs = d->OpenRecordset(QStringLiteral("select * from TCLI where TCLI_CODE >= 'D' order by TCLI_CODE"));
    EXPECT_EQ(rs->RecordCount(), 3);
    // A second connection to the same file, standing for another workstation.
    DatabasePtr other = DBEngine::OpenDatabase(d->Name());
    other->Execute(QStringLiteral("INSERT INTO TCLI VALUES ('FAB', 'Fabre', Null)"));
    other->Execute(QStringLiteral("DELETE * FROM TCLI WHERE TCLI_CODE = 'MAR'"));
    EXPECT_EQ(rs->RecordCount(), 3);  // as it was opened

    rs->AddNew();  // own rows appear, at the end
    rs->setValue(QStringLiteral("TCLI_CODE"), QStringLiteral("ZED"));
    rs->setValue(QStringLiteral("TCLI_NOM"), QStringLiteral("Zed"));
    rs->Update();
    // Three rows from the opening and one of its own. MAR is still counted although it is deleted
    // in the file, and FAB is not, although it is there.
    EXPECT_EQ(rs->RecordCount(), 4);
    rs->MoveLast();
    EXPECT_EQ(rs->value(QStringLiteral("TCLI_CODE")).toString(), QStringLiteral("ZED"));

    rs->Requery();
    EXPECT_EQ(rows(rs, {QStringLiteral("TCLI_CODE")}), (QStringList{"DUP", "ÉLO", "FAB", "ZED"}));
}

// ---------------------------------------------------------------------------------------------
// Editing

TEST_F(QuoteDb, AddNewEditDeleteAndEditMode)
{
    RecordsetPtr rs = d->OpenRecordset(QStringLiteral("TSOC"));
    EXPECT_EQ(rs->EditMode(), dbEditNone);
    // With no Edit or AddNew begun, both Update and setValue are refused with 3020.
    EXPECT_DB_ERROR(rs->Update(), 3020);
    EXPECT_DB_ERROR(rs->setValue(QStringLiteral("TSOC_LIB"), QStringLiteral("x")), 3020);

    rs->MoveFirst();
    rs->AddNew();
    EXPECT_EQ(rs->EditMode(), dbEditAdd);
    EXPECT_EQ(rs->value(QStringLiteral("TSOC_Desactive")).toInt(), 0);  // a Yes/No starts at No
    rs->setValue(QStringLiteral("TSOC_CODE"), QStringLiteral("C"));
    rs->setValue(QStringLiteral("TSOC_LIB"), QStringLiteral("Société C"));
    // Until Update, reading a field gives the value being entered, not the one in the file.
    EXPECT_EQ(rs->value(QStringLiteral("TSOC_LIB")).toString(), QStringLiteral("Société C"));
    rs->Update();
    EXPECT_EQ(rs->EditMode(), dbEditNone);
    EXPECT_EQ(rs->value(QStringLiteral("TSOC_CODE")).toString(), QStringLiteral("A"));  // still where it was
    EXPECT_EQ(rows(rs, {QStringLiteral("TSOC_CODE")}), (QStringList{"A", "B", "C"}));

    rs->AddNew();
    rs->setValue(QStringLiteral("TSOC_CODE"), QStringLiteral("X"));
    // CancelUpdate drops the new row before it reaches the table, so X is neither counted nor
    // stored.
    rs->CancelUpdate();
    EXPECT_EQ(rs->RecordCount(), 3);

    rs->MoveFirst();
    rs->Edit();
    EXPECT_EQ(rs->EditMode(), dbEditInProgress);
    // The old value is read in the middle of the edit and written back one higher: 12 becomes 13.
    // This is how the program's counters move on.
    rs->setValue(QStringLiteral("TSOC_NSEQ"), rs->value(QStringLiteral("TSOC_NSEQ")).toInt() + 1);
    rs->setValue(QStringLiteral("TSOC_Desactive"), true);
    rs->Update();
    EXPECT_EQ(rs->value(QStringLiteral("TSOC_NSEQ")).toInt(), 13);
    EXPECT_EQ(rs->value(QStringLiteral("TSOC_Desactive")).toInt(), -1);
    RecordsetPtr check = d->OpenRecordset(QStringLiteral("select * from TSOC where TSOC_Desactive = True"));
    // B was inactive from the start and A has just become so, which makes two.
    EXPECT_EQ(check->RecordCount(), 2);

    // A move drops an edit not written.
    rs->Edit();
    rs->setValue(QStringLiteral("TSOC_LIB"), QStringLiteral("Perdu"));
    // Nothing warns of the lost edit: EditMode goes back to none and the typed text is gone. Code
    // that moves must call Update first if the values matter.
    rs->MoveNext();
    EXPECT_EQ(rs->EditMode(), dbEditNone);
    rs->MovePrevious();
    EXPECT_EQ(rs->value(QStringLiteral("TSOC_LIB")).toString(), QStringLiteral("Société A"));

    // Delete: no current row until a move; the next row follows.
    rs->MoveFirst();
    rs->Delete();
    // The deleted row gives its own error, 3167, where standing at an end gives 3021.
    EXPECT_DB_ERROR(rs->value(0), 3167);
    rs->MoveNext();
    EXPECT_EQ(rs->value(QStringLiteral("TSOC_CODE")).toString(), QStringLiteral("B"));
    EXPECT_EQ(rs->RecordCount(), 2);
    EXPECT_EQ(d->OpenRecordset(QStringLiteral("TSOC"))->RecordCount(), 2);

    // A key written twice is refused, and the recordset stays usable.
    rs->AddNew();
    rs->setValue(QStringLiteral("TSOC_CODE"), QStringLiteral("b"));
    // The key ignores case, so 'b' meets the existing 'B' and is refused with 3022.
    EXPECT_DB_ERROR(rs->Update(), 3022);
    // A refused Update leaves the new row being entered, so the caller can correct it and try
    // again. One that gives up must cancel.
    rs->CancelUpdate();
    EXPECT_EQ(rs->RecordCount(), 2);
}

// In a table recordset a new row takes its place in the index order at once, while a select
// recordset puts it at the end. The current row stays the one it was, here MAR, even though BBB
// now stands before it.
TEST_F(QuoteDb, TableRecordsetsPlaceNewAndChangedRowsInIndexOrder)
{
    RecordsetPtr rs = d->OpenRecordset(QStringLiteral("TCLI"));
    rs->MoveLast();  // MAR
    rs->AddNew();
    rs->setValue(QStringLiteral("TCLI_CODE"), QStringLiteral("BBB"));
    rs->Update();
    EXPECT_EQ(rs->value(QStringLiteral("TCLI_CODE")).toString(), QStringLiteral("MAR"));
    EXPECT_EQ(rows(rs, {QStringLiteral("TCLI_CODE")}), (QStringList{"BBB", "DUP", "ÉLO", "MAR"}));
    rs->Seek(QStringLiteral("="), {QStringLiteral("BBB")});
    rs->Edit();
    rs->setValue(QStringLiteral("TCLI_CODE"), QStringLiteral("ZZZ"));
    rs->Update();
    EXPECT_EQ(rs->value(QStringLiteral("TCLI_CODE")).toString(), QStringLiteral("ZZZ"));
    // Changing the key moves the row: BBB, first of four, becomes ZZZ at position 3. The recordset
    // moves with it, so the next step back gives MAR and not the neighbours BBB used to have.
    EXPECT_EQ(rs->AbsolutePosition(), 3);
    rs->MovePrevious();
    EXPECT_EQ(rs->value(QStringLiteral("TCLI_CODE")).toString(), QStringLiteral("MAR"));
}

// Checks what a field's definition does to the values: defaults appear as soon as AddNew is
// called, sizes and types are checked by setValue, and a missing or empty required field is found
// by Update. The counter refuses to be written at all.
TEST_F(QuoteDb, DefaultsSizesRequiredAndEmptyTexts)
{
    TableDef t = d->CreateTableDef(QStringLiteral("TMP_TABLEAU"));
    t.AppendField(field(QStringLiteral("TMP_NUM"), dbLong, 0, dbAutoIncrField));
    Field lib = field(QStringLiteral("TMP_LIB"), dbText, 10);
    // A text default is written as an expression, quotes included: these two quote marks mean an
    // empty text, not a missing default. In the same way Date() below is worked out when a row is
    // added.
    lib.DefaultValue = QStringLiteral("\"\"");
    t.AppendField(lib);
    Field qte = field(QStringLiteral("TMP_QTE"), dbDouble);
    qte.DefaultValue = 1;
    t.AppendField(qte);
    Field code = field(QStringLiteral("TMP_CODE"), dbText, 5);
    code.Required = true;
    // Required refuses Null and AllowZeroLength = false refuses an empty text. They are separate
    // rules with separate errors, 3314 and 3315.
    code.AllowZeroLength = false;
    t.AppendField(code);
    Field quand = field(QStringLiteral("TMP_DATE"), dbDate);
    quand.DefaultValue = QStringLiteral("Date()");
    t.AppendField(quand);
    t.AppendField(field(QStringLiteral("TMP_MEMO"), dbMemo));
    d->TableDefs().Append(t);

    RecordsetPtr rs = d->OpenRecordset(QStringLiteral("select * from TMP_TABLEAU order by TMP_NUM"));
    rs->AddNew();
    // In Qt 6 a variant holding an empty QString is not null, so this line and the next together
    // show that the default gave an empty text and not a Null.
    EXPECT_EQ(rs->value(QStringLiteral("TMP_LIB")), QVariant(QString()));
    EXPECT_FALSE(rs->value(QStringLiteral("TMP_LIB")).isNull());
    EXPECT_DOUBLE_EQ(rs->value(QStringLiteral("TMP_QTE")).toDouble(), 1.0);
    EXPECT_EQ(rs->value(QStringLiteral("TMP_DATE")).toDateTime().date(), QDate::currentDate());
    EXPECT_TRUE(rs->value(QStringLiteral("TMP_MEMO")).isNull());
    EXPECT_DB_ERROR(rs->Update(), 3314);  // TMP_CODE required
    // The refused Update left the new row open, so values can go on being set in it without
    // another AddNew.
    rs->setValue(QStringLiteral("TMP_CODE"), QString());
    EXPECT_DB_ERROR(rs->Update(), 3315);  // and not empty
    // Written out as try and catch because the message is checked too: it must name the field and
    // its table. "onze lettre" has 11 characters for a field of 10, while "dix lettre" below has
    // exactly 10 and is taken.
    try {
        rs->setValue(QStringLiteral("TMP_LIB"), QStringLiteral("onze lettre"));
        FAIL();
    } catch (const Error& e) {
        EXPECT_EQ(e.number(), 3163);
        EXPECT_TRUE(e.description().contains(QStringLiteral("TMP_LIB")));
        EXPECT_TRUE(e.description().contains(QStringLiteral("TMP_TABLEAU")));
    }
    rs->setValue(QStringLiteral("TMP_LIB"), QStringLiteral("dix lettre"));
    rs->setValue(QStringLiteral("TMP_CODE"), QStringLiteral("C1"));
    rs->setValue(QStringLiteral("TMP_MEMO"), QString(5000, QLatin1Char('m')));
    EXPECT_DB_ERROR(rs->setValue(QStringLiteral("TMP_NUM"), 5), 3164);
    EXPECT_DB_ERROR(rs->setValue(QStringLiteral("TMP_QTE"), QStringLiteral("beaucoup")), 3421);
    // Typed text is accepted with a decimal comma and stored as 2.5. This holds for setValue; the
    // same text bound to a statement is refused, as the next test shows.
    rs->setValue(QStringLiteral("TMP_QTE"), QStringLiteral("2,5"));
    rs->Update();
    rs->MoveFirst();
    // The updates refused before did not use up a number: the first row stored is number 1.
    EXPECT_EQ(rs->value(QStringLiteral("TMP_NUM")).toInt(), 1);
    EXPECT_DOUBLE_EQ(rs->value(QStringLiteral("TMP_QTE")).toDouble(), 2.5);
    EXPECT_EQ(rs->value(QStringLiteral("TMP_MEMO")).toString().size(), 5000);
    // The size holds for statements too; an accented letter counts as one.
    EXPECT_DB_ERROR(d->Execute(QStringLiteral("UPDATE TMP_TABLEAU SET TMP_LIB = 'onze lettre'")), 3163);
    // Ten accented letters fill the field exactly, though they take 20 bytes in UTF-8: the size is
    // counted in characters.
    EXPECT_EQ(d->Execute(QStringLiteral("UPDATE TMP_TABLEAU SET TMP_LIB = 'éèêëàâäôöù'")), 1);
    // Defaults apply to statements as well.
    d->Execute(QStringLiteral("INSERT INTO TMP_TABLEAU (TMP_CODE) VALUES ('C2')"));
    RecordsetPtr again = d->OpenRecordset(QStringLiteral("select * from TMP_TABLEAU where TMP_CODE = 'C2'"));
    EXPECT_EQ(again->value(QStringLiteral("TMP_LIB")).toString(), QString());
    EXPECT_FALSE(again->value(QStringLiteral("TMP_LIB")).isNull());
    // The row inserted by the statement gets the next number after the one added through the
    // recordset.
    EXPECT_EQ(again->value(QStringLiteral("TMP_NUM")).toInt(), 2);
}

// Statements write their values as given: each must suit its field, or the statement is refused
// whole with an error naming the field (a text in a date field would later read as no date).
TEST_F(QuoteDb, StatementsWriteOnlyValuesTheirFieldsHold)
{
    // One column for each type, none of them required and no key, so every case can insert a row
    // with a single column filled and the others Null.
    addTable(QStringLiteral("TVAL"),
             {field(QStringLiteral("V_BYTE"), dbByte), field(QStringLiteral("V_INT"), dbInteger),
              field(QStringLiteral("V_LONG"), dbLong), field(QStringLiteral("V_DBL"), dbDouble),
              field(QStringLiteral("V_CUR"), dbCurrency), field(QStringLiteral("V_BOOL"), dbBoolean),
              field(QStringLiteral("V_DATE"), dbDate)},
             {});
    struct Case {
        const char* column;
        QVariant value;  // bound to the statement's marker
        int error;       // 0: written
    };
    // The limits come from the types: a byte holds 0 to 255, an Integer -32768 to 32767, a Long up
    // to 2147483647. A number out of range gives 3349, a value of the wrong kind 3421. The text
    // "12" is taken as a number but "2,5" is not. A date field takes a date, a date with a time,
    // or Null; a bare number such as 45000 is refused.
    const Case cases[] = {
        {"V_BYTE", 255, 0},
        {"V_BYTE", 256, 3349},
        {"V_BYTE", -1, 3349},
        {"V_INT", -32768, 0},
        {"V_INT", 70000, 3349},
        {"V_LONG", qint64(2147483647), 0},
        {"V_LONG", qint64(99999999999), 3349},
        {"V_LONG", QStringLiteral("12"), 0},
        {"V_LONG", QStringLiteral("douze"), 3421},
        {"V_DBL", 2.5, 0},
        {"V_DBL", QStringLiteral("2,5"), 3421},
        {"V_CUR", QStringLiteral(""), 3421},
        {"V_BOOL", true, 0},
        {"V_BOOL", QStringLiteral("oui"), 3421},
        {"V_DATE", QDate(2024, 2, 29), 0},
        {"V_DATE", QDateTime(QDate(2024, 2, 29), QTime(8, 15)), 0},
        {"V_DATE", QStringLiteral("pas une date"), 3421},
        {"V_DATE", true, 3421},
        {"V_DATE", 45000, 3421},
        {"V_DATE", QVariant(), 0},
    };
    for (const Case& c : cases) {
        const QString column = QString::fromLatin1(c.column);
        SCOPED_TRACE(column.toStdString() + " <- " + c.value.toString().toStdString());
        try {
            // The column name is put into the statement's text, while the value is bound to the
            // marker with its own type, so that it reaches the field check unchanged.
            EXPECT_EQ(d->Execute(QStringLiteral("INSERT INTO TVAL (%1) VALUES (?)").arg(column), 0, {c.value}), 1);
            // Reached when the statement went through, so it fails the cases that expected an
            // error. The handler below does the reverse and fails those that expected none.
            EXPECT_EQ(c.error, 0);
        } catch (const Error& e) {
            EXPECT_EQ(e.number(), c.error) << e.description().toStdString();
            EXPECT_TRUE(e.description().contains(column)) << e.description().toStdString();
        }
    }
    // Literals written in the statement are held to the same rules.
    EXPECT_DB_ERROR(d->Execute(QStringLiteral("INSERT INTO TVAL (V_DATE) VALUES ('31/02/2024')")), 3421);
    EXPECT_EQ(d->Execute(QStringLiteral("INSERT INTO TVAL (V_DATE, V_BOOL) VALUES (#2/29/2024#, False)")), 1);
    // One row that does not fit refuses the whole statement: 12 x 10000 is too large, 3 x 10000 is not.
    const int before = d->OpenRecordset(QStringLiteral("TVAL"))->RecordCount();
    // TSOC_NSEQ is 12 for A and 3 for B, so the products are 120000, beyond an Integer's 32767,
    // and 30000, within it. Neither row may remain.
    EXPECT_DB_ERROR(d->Execute(QStringLiteral("INSERT INTO TVAL (V_INT) SELECT TSOC_NSEQ * 10000 FROM TSOC")), 3349);
    RecordsetPtr all = d->OpenRecordset(QStringLiteral("TVAL"));
    all->MoveLast();
    EXPECT_EQ(all->RecordCount(), before);
    // 'x' & V_LONG is a text beginning with x for any row, even where V_LONG is Null, so none of
    // the results is a number. The row holding 12 must still hold it afterwards.
    EXPECT_DB_ERROR(d->Execute(QStringLiteral("UPDATE TVAL SET V_LONG = 'x' & V_LONG")), 3421);
    EXPECT_EQ(d->OpenRecordset(QStringLiteral("select * from TVAL where V_LONG = 12"))->RecordCount(), 1);
}

// Values must come back as they went in: Null stays apart from an empty text, and each field has a
// fixed type, a Long reading as an int, a Currency as a double and a date as a date and time.
TEST_F(QuoteDb, ValuesKeepNullTypesAndDates)
{
    RecordsetPtr rs = d->OpenRecordset(QStringLiteral("select * from TCLI order by TCLI_CODE"));
    rs->FindFirst(QStringLiteral("TCLI_CODE = 'MAR'"));
    EXPECT_TRUE(rs->value(QStringLiteral("TCLI_TEL")).isNull());
    rs->FindFirst(QStringLiteral("TCLI_CODE = 'ÉLO'"));
    EXPECT_FALSE(rs->value(QStringLiteral("TCLI_TEL")).isNull());
    EXPECT_EQ(rs->value(QStringLiteral("TCLI_TEL")).toString(), QString());

    RecordsetPtr dev = d->OpenRecordset(QStringLiteral("TDEV"));
    EXPECT_EQ(dev->value(QStringLiteral("TDEV_DATE")).typeId(), QMetaType::QDateTime);
    EXPECT_EQ(dev->value(QStringLiteral("TDEV_NUMDOSS")).typeId(), QMetaType::Int);
    EXPECT_EQ(dev->value(QStringLiteral("TDEV_MONTANT")).typeId(), QMetaType::Double);
    // A date field takes a date, a date and time, or a typed date text.
    struct Case {
        // What is assigned, and what the field must hold after Update. The slashed text is read
        // day first, unlike the dates between # signs in statements.
        QVariant in;
        QDateTime out;
    };
    const Case cases[] = {
        {QDate(2024, 12, 25), QDateTime(QDate(2024, 12, 25), QTime(0, 0))},
        {QDateTime(QDate(2024, 12, 25), QTime(10, 30)), QDateTime(QDate(2024, 12, 25), QTime(10, 30))},
        {QStringLiteral("25/12/2024"), QDateTime(QDate(2024, 12, 25), QTime(0, 0))},
        {QStringLiteral("2024-12-25"), QDateTime(QDate(2024, 12, 25), QTime(0, 0))},
    };
    for (const Case& c : cases) {
        dev->Edit();
        dev->setValue(QStringLiteral("TDEV_DATREL"), c.in);
        dev->Update();
        EXPECT_EQ(dev->value(QStringLiteral("TDEV_DATREL")).toDateTime(), c.out);
    }
    dev->Edit();
    EXPECT_DB_ERROR(dev->setValue(QStringLiteral("TDEV_DATREL"), QStringLiteral("31/02/2024")), 3421);
    // The refused text left the edit open, so the field can still be set to Null and the row
    // written.
    dev->setValue(QStringLiteral("TDEV_DATREL"), QVariant());
    dev->Update();
    EXPECT_TRUE(dev->value(QStringLiteral("TDEV_DATREL")).isNull());
    // Max of a date column reads back as a date.
    RecordsetPtr m = d->OpenRecordset(QStringLiteral("select Max(TDEV_DATE) AS DATMAX from TDEV"));
    // The latest date is that of quote A-9-1. A plain Max over the stored values would be of
    // little use if the column's type were lost, so both the value and the field type are checked.
    EXPECT_EQ(m->value(0).toDateTime(), QDateTime(QDate(2024, 5, 1), QTime(0, 0)));
    EXPECT_EQ(m->Fields(0).Type(), dbDate);
}

// The grid of visits writes through its join with the customers.
TEST_F(QuoteDb, LeftJoinDynasetsWriteToTheFirstTable)
{
    RecordsetPtr rs = d->OpenRecordset(QStringLiteral(
        "Select * from TVIS left join TCLI on TVIS.TVIS_CODCLI = TCLI.TCLI_CODE WHERE TVIS_CODCLI = ? ORDER BY TVIS_DatePrev DESC;"),
        dbOpenDynaset, 0, {QStringLiteral("DUP")});
    EXPECT_TRUE(rs->Updatable());
    ASSERT_EQ(rs->RecordCount(), 2);
    // Newest first, the last row is the visit planned for the first of February, 'Visite'.
    rs->MoveLast();
    rs->Edit();
    rs->setValue(QStringLiteral("TVIS_Objet"), QStringLiteral("Visite faite"));
    // A customer's field belongs to the joined table and cannot be written through the join: 3164.
    // The edit under way is not lost, and the visit's own field is still written by Update.
    EXPECT_DB_ERROR(rs->setValue(QStringLiteral("TCLI_NOM"), QStringLiteral("X")), 3164);
    rs->Update();
    EXPECT_EQ(rs->value(QStringLiteral("TCLI_NOM")).toString(), QStringLiteral("Dupont"));
    RecordsetPtr check = d->OpenRecordset(QStringLiteral("select * from TVIS where TVIS_Objet = 'Visite faite'"));
    EXPECT_EQ(check->RecordCount(), 1);
    EXPECT_EQ(d->OpenRecordset(QStringLiteral("select * from TCLI where TCLI_NOM = 'Dupont'"))->RecordCount(), 1);

    rs->AddNew();
    rs->setValue(QStringLiteral("TVIS_CODCLI"), QStringLiteral("DUP"));
    rs->setValue(QStringLiteral("TVIS_Objet"), QStringLiteral("Nouvelle"));
    rs->Update();
    rs->setBookmark(rs->LastModified());
    // Four visits were inserted in SetUp, so the counter gives 5. LastModified is needed to get
    // there, because adding a row does not move to it.
    EXPECT_EQ(rs->value(QStringLiteral("TVIS_NumLig")).toInt(), 5);
    // Delete removes the visit and leaves the customer joined to it, so the table is back to four
    // visits.
    rs->Delete();
    EXPECT_EQ(d->OpenRecordset(QStringLiteral("TVIS"))->RecordCount(), 4);

    // Grouped rows stand for several stored rows and a snapshot is for reading, so both answer
    // Updatable with false and refuse Edit or AddNew with 3027.
    RecordsetPtr grouped = d->OpenRecordset(QStringLiteral("select TVIS_CODCLI, Count(*) AS N from TVIS group by TVIS_CODCLI"));
    EXPECT_FALSE(grouped->Updatable());
    EXPECT_DB_ERROR(grouped->Edit(), 3027);
    RecordsetPtr snap = d->OpenRecordset(QStringLiteral("select * from TVIS"), dbOpenSnapshot);
    EXPECT_FALSE(snap->Updatable());
    EXPECT_DB_ERROR(snap->AddNew(), 3027);
}

// The company counter: Edit reads the row afresh, so two workstations never hand out one number.
TEST_F(QuoteDb, EditReadsTheRowAsItIsInTheFile)
{
    DatabasePtr other = DBEngine::OpenDatabase(d->Name());
    RecordsetPtr mine = d->OpenRecordset(QStringLiteral("TSOC"));
    RecordsetPtr theirs = other->OpenRecordset(QStringLiteral("TSOC"));
    // The other workstation takes the counter from 12 to 13 before mine has read any value.
    theirs->Edit();
    theirs->setValue(QStringLiteral("TSOC_NSEQ"), theirs->value(QStringLiteral("TSOC_NSEQ")).toInt() + 1);
    theirs->Update();
    mine->Edit();
    // mine was opened while the counter was 12 but had read nothing from the row, so its first
    // Edit raises no conflict and simply brings the file's 13. Adding one gives 14, not a second
    // 13.
    EXPECT_EQ(mine->value(QStringLiteral("TSOC_NSEQ")).toInt(), 13);
    mine->setValue(QStringLiteral("TSOC_NSEQ"), mine->value(QStringLiteral("TSOC_NSEQ")).toInt() + 1);
    mine->Update();
    EXPECT_EQ(d->OpenRecordset(QStringLiteral("TSOC"))->value(QStringLiteral("TSOC_NSEQ")).toInt(), 14);

    // Both read the counter, one writes first: the other is told, and its number is not written.
    // (theirs last saw the counter at 13: its Edit is refused once and shows the file's row.)
    mine->Edit();
    EXPECT_DB_ERROR(theirs->Edit(), 3197);
    EXPECT_EQ(theirs->value(QStringLiteral("TSOC_NSEQ")).toInt(), 14);
    // The refused Edit has already shown the file's row, so a second one goes ahead. It writes 15
    // while mine is still in the middle of its own edit on 14.
    theirs->Edit();
    theirs->setValue(QStringLiteral("TSOC_NSEQ"), theirs->value(QStringLiteral("TSOC_NSEQ")).toInt() + 1);
    theirs->Update();
    // mine works from the 14 it read and also arrives at 15. Its Update finds that the row has
    // changed since the Edit and refuses, or the same number would be given out twice.
    mine->setValue(QStringLiteral("TSOC_NSEQ"), mine->value(QStringLiteral("TSOC_NSEQ")).toInt() + 1);
    EXPECT_DB_ERROR(mine->Update(), 3197);
    EXPECT_EQ(mine->EditMode(), dbEditNone);
    EXPECT_EQ(mine->value(QStringLiteral("TSOC_NSEQ")).toInt(), 15);  // what the file holds
    // After a refusal the whole step is done again, reading included: 15 is read and 16 is
    // written.
    mine->Edit();
    mine->setValue(QStringLiteral("TSOC_NSEQ"), mine->value(QStringLiteral("TSOC_NSEQ")).toInt() + 1);
    mine->Update();
    EXPECT_EQ(d->OpenRecordset(QStringLiteral("TSOC"))->value(QStringLiteral("TSOC_NSEQ")).toInt(), 16);
    // A change to another field of the row between Edit and Update is a change of the row too:
    // written over, it would be lost.
    EXPECT_DB_ERROR(theirs->Edit(), 3197);
    mine->Edit();
    theirs->Edit();
    theirs->setValue(QStringLiteral("TSOC_LIB"), QStringLiteral("Renommée"));
    theirs->Update();
    // The number 17 has no conflict of its own, since the other workstation changed the name and
    // not the counter. The Update is still refused, the new name is shown and the counter stays at
    // 16.
    mine->setValue(QStringLiteral("TSOC_NSEQ"), 17);
    EXPECT_DB_ERROR(mine->Update(), 3197);
    EXPECT_EQ(mine->value(QStringLiteral("TSOC_LIB")).toString(), QStringLiteral("Renommée"));
    EXPECT_EQ(d->OpenRecordset(QStringLiteral("TSOC"))->value(QStringLiteral("TSOC_NSEQ")).toInt(), 16);

    other->Execute(QStringLiteral("DELETE * FROM TSOC WHERE TSOC_CODE = 'A'"));
    // A row deleted in the file is a different case from a changed one: the error is 3167 and a
    // second try would not help.
    EXPECT_DB_ERROR(mine->Edit(), 3167);
}

// Two workstations on one file: a row another connection changed after this recordset read it
// is not written over. Each kind of recordset, the row first read, then changed elsewhere, then
// edited here: the Edit is refused and the row shown becomes the file's; a new Edit goes ahead.
TEST_F(QuoteDb, AnEditOverARowAnotherWorkstationChangedIsRefused)
{
    // The name shown on failure, the table or select to open, and the kind of recordset.
    struct Case {
        const char* what;
        const char* source;
        int type;
    };
    const Case cases[] = {
        {"table", "TDOS", dbOpenTable},
        {"dynaset", "select * from TDOS order by TDOS_SOC, TDOS_NUMDOSS DESC", dbOpenDynaset},
        {"dynaset over a join", "select TDOS.*, TCLI.TCLI_NOM from TDOS left join TCLI on TDOS.TDOS_CODCLI = TCLI.TCLI_CODE",
         dbOpenDynaset},
    };
    DatabasePtr other = DBEngine::OpenDatabase(d->Name());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Puts the row back to 'JP', as the round before left 'A2' in it.
        d->Execute(QStringLiteral("UPDATE TDOS SET TDOS_CAL = 'JP' WHERE TDOS_SOC = 'A' AND TDOS_NUMDOSS = 1"));
        RecordsetPtr mine = d->OpenRecordset(QString::fromLatin1(c.source), c.type);
        // Table recordsets are searched by key and the two others by condition, but all stand on
        // dossier A-1 afterwards.
        if (c.type == dbOpenTable)
            mine->Seek(QStringLiteral("="), {QStringLiteral("A"), 1});
        else
            mine->FindFirst(QStringLiteral("TDOS_SOC = 'A' AND TDOS_NUMDOSS = 1"));
        ASSERT_FALSE(mine->NoMatch());
        // Reading the value matters to the test and not just as a check: it makes the recordset
        // hold the row as it was before the other workstation writes.
        EXPECT_EQ(mine->value(QStringLiteral("TDOS_CAL")).toString(), QStringLiteral("JP"));

        other->Execute(QStringLiteral("UPDATE TDOS SET TDOS_CAL = 'B2' WHERE TDOS_SOC = 'A' AND TDOS_NUMDOSS = 1"));
        EXPECT_DB_ERROR(mine->Edit(), 3197);
        EXPECT_EQ(mine->EditMode(), dbEditNone);
        EXPECT_EQ(mine->value(QStringLiteral("TDOS_CAL")).toString(), QStringLiteral("B2"));

        // Told, the program writes knowingly over what it now shows.
        mine->Edit();
        mine->setValue(QStringLiteral("TDOS_CAL"), QStringLiteral("A2"));
        mine->Update();
        // Read through the other connection, so the value is known to have reached the file and
        // not just the recordset that wrote it.
        EXPECT_EQ(other->OpenRecordset(QStringLiteral("select TDOS_CAL from TDOS where TDOS_SOC = 'A' and TDOS_NUMDOSS = 1"))
                      ->value(0)
                      .toString(),
                  QStringLiteral("A2"));
    }
}

// What counts as a change of the row: Null is not an empty text, a text's case counts, a number
// is the same number whether stored whole or as a real, and a row written again with the very
// values it held is not changed.
TEST_F(QuoteDb, AChangeOfTheRowIsTellingValuesApart)
{
    // Each case first puts the row in a known state, has it read, then lets the other workstation
    // write; refused says whether the Edit must see a change.
    struct Case {
        const char* what;
        const char* before;  // statement run on this workstation before the row is read
        const char* theirs;  // statement of the other workstation
        bool refused;
    };
    // In doubles 0.1 + 0.2 is 0.30000000000000004, so writing 0.3 over it is a change, however
    // small, while writing the same sum again is not. 150.0 and 150, or 0.0 and -0.0, are equal
    // numbers. Rounding the values before comparing, or comparing them as text, would get some of
    // these cases wrong.
    const Case cases[] = {
        {"Null made empty", "UPDATE TCLI SET TCLI_TEL = Null WHERE TCLI_CODE = 'DUP'",
         "UPDATE TCLI SET TCLI_TEL = '' WHERE TCLI_CODE = 'DUP'", true},
        {"empty made Null", "UPDATE TCLI SET TCLI_TEL = '' WHERE TCLI_CODE = 'DUP'",
         "UPDATE TCLI SET TCLI_TEL = Null WHERE TCLI_CODE = 'DUP'", true},
        {"Null left Null", "UPDATE TCLI SET TCLI_TEL = Null WHERE TCLI_CODE = 'DUP'",
         "UPDATE TCLI SET TCLI_TEL = Null WHERE TCLI_CODE = 'DUP'", false},
        {"case of a text", "UPDATE TCLI SET TCLI_NOM = 'Dupont' WHERE TCLI_CODE = 'DUP'",
         "UPDATE TCLI SET TCLI_NOM = 'DUPONT' WHERE TCLI_CODE = 'DUP'", true},
        {"same text written again", "UPDATE TCLI SET TCLI_NOM = 'Dupont' WHERE TCLI_CODE = 'DUP'",
         "UPDATE TCLI SET TCLI_NOM = 'Dupont' WHERE TCLI_CODE = 'DUP'", false},
        {"real written as a whole number", "UPDATE TDEV SET TDEV_MONTANT = 150.0 WHERE TDEV_NUMDOSS = 1 AND TDEV_NSEQ = 2",
         "UPDATE TDEV SET TDEV_MONTANT = 150 WHERE TDEV_NUMDOSS = 1 AND TDEV_NSEQ = 2", false},
        {"minus zero", "UPDATE TDEV SET TDEV_MONTANT = 0.0 WHERE TDEV_NUMDOSS = 1 AND TDEV_NSEQ = 2",
         "UPDATE TDEV SET TDEV_MONTANT = -0.0 WHERE TDEV_NUMDOSS = 1 AND TDEV_NSEQ = 2", false},
        {"sum of reals written again", "UPDATE TDEV SET TDEV_MONTANT = 0.1 + 0.2 WHERE TDEV_NUMDOSS = 1 AND TDEV_NSEQ = 2",
         "UPDATE TDEV SET TDEV_MONTANT = 0.1 + 0.2 WHERE TDEV_NUMDOSS = 1 AND TDEV_NSEQ = 2", false},
        {"the last digit of a real", "UPDATE TDEV SET TDEV_MONTANT = 0.1 + 0.2 WHERE TDEV_NUMDOSS = 1 AND TDEV_NSEQ = 2",
         "UPDATE TDEV SET TDEV_MONTANT = 0.3 WHERE TDEV_NUMDOSS = 1 AND TDEV_NSEQ = 2", true},
        {"a date", "UPDATE TDEV SET TDEV_DATREL = #2/20/2024# WHERE TDEV_NUMDOSS = 1 AND TDEV_NSEQ = 2",
         "UPDATE TDEV SET TDEV_DATREL = #2/21/2024# WHERE TDEV_NUMDOSS = 1 AND TDEV_NSEQ = 2", true},
    };
    DatabasePtr other = DBEngine::OpenDatabase(d->Name());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        d->Execute(QString::fromUtf8(c.before));
        // The statement's own text tells which table the case is about, and so which recordset
        // must hold the row.
        const bool customer = QByteArray(c.before).contains("TCLI");
        RecordsetPtr mine = customer ? d->OpenRecordset(QStringLiteral("select * from TCLI where TCLI_CODE = 'DUP'"))
                                     : d->OpenRecordset(QStringLiteral("select * from TDEV where TDEV_NUMDOSS = 1 and TDEV_NSEQ = 2"));
        mine->value(0);  // the row is read, as a window shows it
        other->Execute(QString::fromUtf8(c.theirs));
        if (c.refused) {
            EXPECT_DB_ERROR(mine->Edit(), 3197);
        } else {
            mine->Edit();
            // The accepted Edit is dropped without writing, so that the next case starts from its
            // own first statement and nothing else.
            mine->CancelUpdate();
        }
    }
}

// The program's own writes through the same connection are no conflict: a row saved twice in a
// row, a row another recordset of the program wrote (the composition writing a version the
// dossier window shows), a row a statement of the program changed, a row changed by the program
// between Edit and Update.
TEST_F(QuoteDb, TheProgramsOwnWritesAreNoConflict)
{
    DatabasePtr other = DBEngine::OpenDatabase(d->Name());
    RecordsetPtr window = d->OpenRecordset(QStringLiteral("select * from TDEV where TDEV_SOC = 'A' and TDEV_NUMDOSS = 1 order by TDEV_NSEQ"));
    EXPECT_EQ(window->value(QStringLiteral("TDEV_MONTANT")).toDouble(), 100.0);

    // Saved twice in a row.
    for (double amount : {110.0, 120.0}) {
        // The second round edits a row whose stored value the first round has just changed. The
        // recordset must count its own write as known, or saving twice would be refused.
        window->Edit();
        window->setValue(QStringLiteral("TDEV_MONTANT"), amount);
        window->Update();
    }
    // Another recordset of the same connection.
    RecordsetPtr composition = d->OpenRecordset(QStringLiteral("TDEV"));
    // A second recordset of the same connection placed on the same row, quote A-1-1.
    composition->Seek(QStringLiteral("="), {QStringLiteral("A"), 1, 1});
    ASSERT_FALSE(composition->NoMatch());
    composition->Edit();
    composition->setValue(QStringLiteral("TDEV_MONTANT"), 130.0);
    composition->Update();
    window->Edit();
    // The window last wrote 120, and its Edit brings in the 130 written by the other recordset
    // without a refusal.
    EXPECT_EQ(window->value(QStringLiteral("TDEV_MONTANT")).toDouble(), 130.0);
    window->setValue(QStringLiteral("TDEV_MONTANT"), 140.0);
    window->Update();
    // A statement of the program.
    d->Execute(QStringLiteral("UPDATE TDEV SET TDEV_DATREL = #6/1/2024# WHERE TDEV_SOC = 'A' AND TDEV_NUMDOSS = 1 AND TDEV_NSEQ = 1"));
    window->Edit();
    window->setValue(QStringLiteral("TDEV_MONTANT"), 150.0);
    window->Update();
    // Between Edit and Update, through another recordset.
    window->Edit();
    // The window has begun its edit when the other recordset clears the date. What follows must
    // neither be refused nor bring the old date back.
    composition->Edit();
    composition->setValue(QStringLiteral("TDEV_DATREL"), QVariant());
    composition->Update();
    // The window sets the amount alone. The stored row must end with 160 from here and the Null
    // date from the other recordset, so an Update may not write back old values of fields it did
    // not set.
    window->setValue(QStringLiteral("TDEV_MONTANT"), 160.0);
    window->Update();
    RecordsetPtr stored = other->OpenRecordset(
        QStringLiteral("select TDEV_MONTANT, TDEV_DATREL from TDEV where TDEV_SOC = 'A' and TDEV_NUMDOSS = 1 and TDEV_NSEQ = 1"));
    EXPECT_EQ(stored->value(0).toDouble(), 160.0);
    EXPECT_TRUE(stored->value(1).isNull());

    // And the other workstation's write after all of them is still seen as such.
    other->Execute(QStringLiteral("UPDATE TDEV SET TDEV_MONTANT = 1 WHERE TDEV_SOC = 'A' AND TDEV_NUMDOSS = 1 AND TDEV_NSEQ = 1"));
    // Accepting the connection's own writes must not blind the recordset to others: the amount of
    // 1 came from another connection and is reported.
    EXPECT_DB_ERROR(window->Edit(), 3197);
}

// A row the other workstation deleted after it was read: the Edit says so, nothing is written
// and nothing comes back.
TEST_F(QuoteDb, AnEditOfARowAnotherWorkstationDeletedIsRefused)
{
    DatabasePtr other = DBEngine::OpenDatabase(d->Name());
    // The same steps for both kinds of recordset. Each round inserts GON again, which the key
    // allows because the round before ended with the row deleted.
    for (int type : {int(dbOpenTable), int(dbOpenDynaset)}) {
        SCOPED_TRACE(type);
        d->Execute(QStringLiteral("INSERT INTO TCLI VALUES ('GON', 'Gone', Null)"));
        RecordsetPtr mine = type == dbOpenTable ? d->OpenRecordset(QStringLiteral("TCLI"), dbOpenTable)
                                                : d->OpenRecordset(QStringLiteral("select * from TCLI"), dbOpenDynaset);
        if (type == dbOpenTable)
            mine->Seek(QStringLiteral("="), {QStringLiteral("GON")});
        else
            mine->FindFirst(QStringLiteral("TCLI_CODE = 'GON'"));
        ASSERT_FALSE(mine->NoMatch());
        EXPECT_EQ(mine->value(QStringLiteral("TCLI_NOM")).toString(), QStringLiteral("Gone"));
        other->Execute(QStringLiteral("DELETE * FROM TCLI WHERE TCLI_CODE = 'GON'"));
        EXPECT_DB_ERROR(mine->Edit(), 3167);
        // The refused Edit must not have put the row back, so the table is searched once more for
        // it.
        EXPECT_EQ(d->OpenRecordset(QStringLiteral("select * from TCLI where TCLI_CODE = 'GON'"))->RecordCount(), 0);
    }
}

// Two sets of comparisons: literals against each other, then literals against a stored name. The
// letters are compared first, and an accent decides where they are equal: 'e' comes before 'é',
// and both come before 'f'.
TEST_F(QuoteDb, TextComparisonIgnoresCaseButNotAccents)
{
    struct Case {
        const char* condition;
        bool holds;
    };
    // 'Ça' > 'cz' is false because ç sorts with c, and then a comes before z. A comparison with
    // Null does not hold, even for an empty text, and an empty text is not Null.
    const Case cases[] = {
        {"'É' = 'é'", true},  {"'ÉLOÏSE' = 'éloïse'", true}, {"'e' = 'é'", false}, {"'e' < 'é'", true},
        {"'é' < 'f'", true},  {"'Œuvre' = 'œuvre'", true},    {"'abc' = 'ABC'", true}, {"'a' < 'B'", true},
        {"'Ça' > 'cz'", false}, {"'' = Null", false},         {"'' Is Null", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.condition);
        RecordsetPtr rs = d->OpenRecordset(
            QStringLiteral("select * from TSOC where TSOC_CODE = 'A' and %1").arg(QString::fromUtf8(c.condition)));
        // TSOC_CODE = 'A' picks a single row, so the count is 1 when the condition holds and 0
        // when it does not.
        EXPECT_EQ(rs->RecordCount(), c.holds ? 1 : 0);
    }
    // Against a text column (the collation of the column decides).
    d->Execute(QStringLiteral("UPDATE TSOC SET TSOC_LIB = 'Éloïse' WHERE TSOC_CODE = 'A'"));
    struct Col {
        const char* value;
        const char* op;
        bool holds;
    };
    // Read as value, operator, stored name. "Elz" is greater than Éloïse because z against o
    // settles it before any accent is looked at; "Eloise" has the same letters and comes first for
    // want of accents.
    const Col cols[] = {
        {"éloïse", "=", true}, {"ÉLOÏSE", "=", true}, {"ELOÏSE", "=", false}, {"Eloise", "=", false}, {"Eloise", "<", true},
        {"Elz", ">", true},    {"elo", "<", true},    {"F", ">", true},
    };
    for (const Col& c : cols) {
        SCOPED_TRACE(std::string(c.value) + c.op);
        // The value goes in as a quoted literal on the left and the column stands on the right, so
        // the column's collation has to apply from that side too.
        RecordsetPtr rs = d->OpenRecordset(
            QStringLiteral("select * from TSOC where TSOC_CODE = 'A' and %2 %1 TSOC_LIB").arg(QString::fromLatin1(c.op), quoteText(QString::fromUtf8(c.value))));
        EXPECT_EQ(rs->RecordCount(), c.holds ? 1 : 0);
    }
}

}  // namespace

namespace {

// The structure update adds fields while lists are open: they read the new shape at Requery.
TEST_F(QuoteDb, RecordsetsFollowAFieldAddedWhileOpen)
{
    // Both kinds of recordset are opened before the field exists: one on the table, one on a
    // select.
    RecordsetPtr table = d->OpenRecordset(QStringLiteral("TSOC"));
    RecordsetPtr query = d->OpenRecordset(QStringLiteral("select * from TSOC order by TSOC_CODE"));
    TableDef& t = d->TableDefs()[QStringLiteral("TSOC")];
    Field f = field(QStringLiteral("TSOC_NUM"), dbLong, 0, dbAutoIncrField);
    // A counter added to a table with rows numbers those already there: A gets 1 and B gets 2.
    t.AppendField(f);
    d->TableDefs().Refresh();
    EXPECT_EQ(t.Name(), QStringLiteral("TSOC"));  // still a valid reference after Refresh
    EXPECT_TRUE(d->TableDefs()[QStringLiteral("TSOC")].hasField(QStringLiteral("TSOC_NUM")));
    for (const RecordsetPtr& rs : {table, query}) {
        // Requery is what makes an open recordset take up the new field, for reading by name as
        // well as for its rows.
        rs->Requery();
        ASSERT_TRUE(rs->hasField(QStringLiteral("TSOC_NUM")));
        EXPECT_EQ(rows(rs, {QStringLiteral("TSOC_CODE"), QStringLiteral("TSOC_NUM")}), (QStringList{"A|1", "B|2"}));
    }
    // rows() has left the recordset past its end, so it is placed again before the edit. The
    // update then shows that a row can be written in the new shape and keeps its number.
    table->Seek(QStringLiteral("="), {QStringLiteral("B")});
    table->Edit();
    table->setValue(QStringLiteral("TSOC_LIB"), QStringLiteral("Société B modifiée"));
    table->Update();
    EXPECT_EQ(table->value(QStringLiteral("TSOC_NUM")).toInt(), 2);
}

}  // namespace

namespace {

// Repeated finds on one column look values up; every change of the rows must show in them.
TEST_F(QuoteDb, RepeatedFindsSeeEveryChange)
{
    RecordsetPtr rs = d->OpenRecordset(QStringLiteral("select * from TCLI order by TCLI_CODE"));
    // The same finds are made several times over, so that whatever is kept from one find for the
    // next gets used, including for a name that is not there.
    for (int round = 0; round < 3; ++round) {
        rs->FindFirst(QStringLiteral("TCLI_NOM = 'martin'"));
        EXPECT_FALSE(rs->NoMatch());
        EXPECT_EQ(rs->value(0).toString(), QStringLiteral("MAR"));
        rs->FindFirst(QStringLiteral("TCLI_NOM = 'ÉLOÏSE'"));
        EXPECT_EQ(rs->value(0).toString(), QStringLiteral("ÉLO"));
        rs->FindFirst(QStringLiteral("TCLI_NOM = 'Eloïse'"));
        EXPECT_TRUE(rs->NoMatch());
    }
    rs->AddNew();
    rs->setValue(QStringLiteral("TCLI_CODE"), QStringLiteral("MA2"));
    rs->setValue(QStringLiteral("TCLI_NOM"), QStringLiteral("MARTIN"));
    rs->Update();
    // Although MA2 sorts before MAR, the row added here stands at the end of this recordset, so
    // FindLast gives MA2 and FindPrevious then gives MAR. A lookup must return matches in the
    // recordset's order, not in that of the codes.
    rs->FindLast(QStringLiteral("TCLI_NOM = 'martin'"));
    EXPECT_EQ(rs->value(0).toString(), QStringLiteral("MA2"));
    rs->FindPrevious(QStringLiteral("TCLI_NOM = 'martin'"));
    EXPECT_EQ(rs->value(0).toString(), QStringLiteral("MAR"));
    rs->Edit();
    // Changing the name must take MAR out of the matches for 'martin' and put it among those for
    // 'Durand'; the finds below check both sides.
    rs->setValue(QStringLiteral("TCLI_NOM"), QStringLiteral("Durand"));
    rs->Update();
    rs->FindFirst(QStringLiteral("TCLI_NOM = 'martin'"));
    EXPECT_EQ(rs->value(0).toString(), QStringLiteral("MA2"));
    rs->FindNext(QStringLiteral("TCLI_NOM = 'martin'"));
    EXPECT_TRUE(rs->NoMatch());
    EXPECT_EQ(rs->value(0).toString(), QStringLiteral("MA2"));
    rs->FindFirst(QStringLiteral("TCLI_NOM = 'Durand' AND TCLI_CODE = 'MAR'"));
    EXPECT_FALSE(rs->NoMatch());
    // The current row, found just above, is the one deleted; a find for its name must no longer
    // give it.
    rs->Delete();
    rs->FindFirst(QStringLiteral("TCLI_NOM = 'Durand'"));
    EXPECT_TRUE(rs->NoMatch());
    // Numbers: a number column looked up by value, Null never equal.
    RecordsetPtr dev = d->OpenRecordset(QStringLiteral("select * from TDEV order by TDEV_SOC, TDEV_NUMDOSS, TDEV_NSEQ"));
    for (int round = 0; round < 2; ++round) {
        dev->FindFirst(QStringLiteral("TDEV_MONTANT = 520"));
        EXPECT_EQ(dev->AbsolutePosition(), 5);
        // 2.0 must match the whole number 2 stored in the field, and the second condition narrows
        // the matches from positions 1 and 5 to A's row at 1.
        dev->FindFirst(QStringLiteral("TDEV_NSEQ = 2.0 AND TDEV_SOC = 'a'"));
        EXPECT_EQ(dev->AbsolutePosition(), 1);
    }
}

}  // namespace
