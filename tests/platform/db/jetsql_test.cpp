// The dialect: tokens, date literals, translation and the cutting of statements.
#include "fixture.h"

#include "platform/db/jetsql.h"

#include <gtest/gtest.h>

using namespace db;
using namespace db::jetsql;

namespace {

// Passes default options, so no path mapping, key lookup or row id injection takes part. An Error
// thrown by translate goes through to the caller, which the refusal checks below rely on.
QString tr(const QString& sql)
{
    return translate(sql, {}).sql;
}

TEST(JetTokens, LiteralsAndNamesAreSingleTokens)
{
    // Blanks give no token, so the indexes below count words and signs: select is 0, the bracketed
    // name 1, the first string 7, the second 11 and the date 15.
    const auto t = tokenize(QStringLiteral("select [Nom, \"x\"] from T where a = 'it''s \"ok\"' and b = \"dit \"\"oui\"\" 'x'\" and d = #3/15/2024#"));
    ASSERT_GE(t.size(), 15);
    EXPECT_EQ(t[1].kind, Token::Name);
    // The brackets are dropped, while the comma and the double quotes inside them stay part of the
    // name.
    EXPECT_EQ(t[1].value, QStringLiteral("Nom, \"x\""));
    EXPECT_EQ(t[7].kind, Token::String);
    // A doubled delimiter becomes one character, and the other kind of quote is kept as it is. The
    // double-quoted string at index 11 follows the same rule with the roles swapped.
    EXPECT_EQ(t[7].value, QStringLiteral("it's \"ok\""));
    EXPECT_EQ(t[11].kind, Token::String);
    EXPECT_EQ(t[11].value, QStringLiteral("dit \"oui\" 'x'"));
    EXPECT_EQ(t[15].kind, Token::Date);
    // The token carries the raw text between the # signs. Turning it into a stored date is a
    // separate step, dateLiteralToStorage.
    EXPECT_EQ(t[15].value, QStringLiteral("3/15/2024"));
    // Each text opens a delimiter and reaches the end without closing it. The tokenizer must throw
    // rather than return the rest of the statement as one long token.
    for (const char* bad : {"select 'open", "select [open", "select #1/2/2024", "select \"x"}) {
        try {
            tokenize(QString::fromLatin1(bad));
            // Reached only when nothing was thrown. It records the failure without leaving the
            // loop, so the remaining texts are still tried.
            ADD_FAILURE() << bad;
        } catch (const Error& e) {
            EXPECT_EQ(e.number(), 3075);
        }
    }
}

TEST(JetDates, MonthFirstWithAPivotForTwoDigitYears)
{
    struct Case {
        const char* literal;
        const char* stored;
    };
    // Two-digit years up to 29 fall in the 2000s and from 30 in the 1900s: 12/31/29 gives 2029 and
    // 1/1/30 gives 1930. A time of midnight is dropped, so 3/15/2024 00:00:00 is stored exactly
    // like the bare date and the two compare equal as text. An ISO date is accepted unchanged.
    const Case cases[] = {
        {"3/15/2024", "2024-03-15"},     {"03/05/24", "2024-03-05"},   {"12/31/29", "2029-12-31"},
        {"1/1/30", "1930-01-01"},        {"1/1/99", "1999-01-01"},     {"01/01/2100", "2100-01-01"},
        {"3/15/2024 14:30:05", "2024-03-15T14:30:05"},                 {"3/15/2024 2:30 PM", "2024-03-15T14:30:00"},
        {"3/15/2024 00:00:00", "2024-03-15"}, {"2024-03-15", "2024-03-15"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(dateLiteralToStorage(QString::fromLatin1(c.literal)), QString::fromLatin1(c.stored)) << c.literal;
    // 15/3/2024 is refused because 15 is no month; it is not reread as day first. The others are a
    // day February does not have, a word, and a date without its year.
    for (const char* bad : {"15/3/2024", "2/30/2024", "hier", "3/15"}) {
        try {
            dateLiteralToStorage(QString::fromLatin1(bad));
            ADD_FAILURE() << bad;
        } catch (const Error& e) {
            EXPECT_EQ(e.number(), 3075);
        }
    }
}

TEST(JetTranslate, ConstructsBecomeTheStoresOwn)
{
    struct Case {
        const char* jet;
        const char* sqlite;
    };
    // The whole output is compared, so blanks and keyword case count: "f =True" must give "f =-1".
    // True is -1 and False is 0, which is why IsNull negates SQLite's 1. Bracketed names come out
    // in double quotes while bare names stay bare, string literals gain the KXTEXT collation, and
    // a closing semicolon goes. Words such as Left, True or a # date inside a literal must come
    // through untouched.
    const Case cases[] = {
        {"select * from TSOC where TSOC_Desactive=false;", "select * from TSOC where TSOC_Desactive=0"},
        {"select * from TVIS where False;", "select * from TVIS where 0"},
        {"select * from T where f =True", "select * from T where f =-1"},
        {"select * from TTRF where TTRF_CODART = \"*\" order by TTRF_CODFOURN", "select * from TTRF where TTRF_CODART = '*' COLLATE KXTEXT order by TTRF_CODFOURN"},
        {"delete * from TMP_MAIL;", "delete from TMP_MAIL"},
        {"select distinctrow TZPR_PROFIL from TZPR group by TZPR_PROFIL;", "select TZPR_PROFIL from TZPR group by TZPR_PROFIL"},
        {"select [TDOS].[TDOS_SOC] from TDOS", "select \"TDOS\".\"TDOS_SOC\" from TDOS"},
        {"select * from T where d < #3/1/2024#", "select * from T where d < '2024-03-01'"},
        {"select * from T where x Is Null and y Is Not Null", "select * from T where x Is Null and y Is Not Null"},
        {"select * from T where IsNull(TVIS_DateRea)", "select * from T where (-((TVIS_DateRea) IS NULL))"},
        {"select Left([T_VALEUR],20) AS Expr1 from T", "select (substr(\"T_VALEUR\", 1, 20) COLLATE KXTEXT) AS Expr1 from T"},
        {"select * from T where InStr(1, f, 'v') <> 0", "select * from T where kx_instr(1, f, 'v' COLLATE KXTEXT) <> 0"},
        {"select * from T where d <= Date()", "select * from T where d <= date('now','localtime')"},
        {"select * from T where not TFLAG", "select * from T where not TFLAG"},
        {"select * from T where a = 'O''Brien'", "select * from T where a = 'O''Brien' COLLATE KXTEXT"},
        {"select * from T where a = \"it's\"", "select * from T where a = 'it''s' COLLATE KXTEXT"},
        {"select * from T where a = 'Left(x,1) & True #1/1/2000#'", "select * from T where a = 'Left(x,1) & True #1/1/2000#' COLLATE KXTEXT"},
        {"select * from [Ma Table] where [Nom & Prénom] = 1", "select * from \"Ma Table\" where \"Nom & Prénom\" = 1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tr(QString::fromUtf8(c.jet)), QString::fromUtf8(c.sqlite)) << c.jet;
}

TEST(JetTranslate, ConcatenationTreatsNullAsEmptyAndKeepsPrecedence)
{
    // In SQLite, || gives NULL as soon as one side is NULL, so each operand is wrapped in
    // coalesce. The collation is put on the whole result, inside the outer parentheses, so that a
    // comparison with it uses KXTEXT.
    EXPECT_EQ(tr(QStringLiteral("select a & b from T")), QStringLiteral("select ((coalesce(a,'') || coalesce(b,'')) COLLATE KXTEXT) from T"));
    // The comparison stays outside the parentheses of the concatenation, and each literal keeps a
    // collation of its own, even the empty one inside coalesce.
    EXPECT_EQ(tr(QStringLiteral("select * from T where T_TRAD1 & '' <> ''")),
              QStringLiteral("select * from T where ((coalesce(T_TRAD1,'') || coalesce('' COLLATE KXTEXT,'')) COLLATE KXTEXT) <> '' COLLATE KXTEXT"));
    // Arithmetic binds tighter than &, & tighter than comparison.
    EXPECT_EQ(tr(QStringLiteral("select a + 1 & b AS X from T")),
              QStringLiteral("select ((coalesce(a + 1,'') || coalesce(b,'')) COLLATE KXTEXT) AS X from T"));
    // Here & appears both inside the arguments of Right and between its results. The inner pair
    // must be closed within substr before the outer chain goes on, and the alias must stay outside
    // the chain.
    const QString numdevis = tr(QStringLiteral(
        "SELECT Right('00000' & TDEV_NUMDOSS,5) & '_' & Right('00' & TDEV_NSEQ,2) & '.' & TDEV_SOC AS NUMDEVIS FROM TDEV"));
    // Only both ends of the long result are compared: the start shows the nesting of the first
    // Right, the end shows the last operand and the alias.
    EXPECT_TRUE(numdevis.startsWith(QStringLiteral("SELECT ((coalesce((substr(((coalesce('00000' COLLATE KXTEXT,'') || coalesce(TDEV_NUMDOSS,''))")))
        << numdevis.toStdString();
    EXPECT_TRUE(numdevis.endsWith(QStringLiteral("coalesce(TDEV_SOC,'')) COLLATE KXTEXT) AS NUMDEVIS FROM TDEV"))) << numdevis.toStdString();
    // An & with nothing on its left has no operand to wrap, so it is refused with the same number
    // as a malformed literal.
    try {
        tr(QStringLiteral("select & a from T"));
        ADD_FAILURE();
    } catch (const Error& e) {
        EXPECT_EQ(e.number(), 3075);
    }
}

// What the suite's dialect has and the store would read otherwise is refused, never guessed.
TEST(JetTranslate, ConstructsOutsideTheDialectAreRefused)
{
    // A semicolon alone at the end is accepted elsewhere in these tests; it is the second
    // statement after it that causes the refusal here.
    const char* refused[] = {
        "select * from TCLI where TCLI_CODE Like 'A*'",       // the store's LIKE has other wildcards
        "delete * from TCLI; delete * from TDOS",             // one statement at a time
        "select * from T where d = #2/30/2024#",              // no such date
        "select * from T where a = 'open",                    // unterminated literal
    };
    for (const char* sql : refused) {
        try {
            tr(QString::fromUtf8(sql));
            ADD_FAILURE() << "translated: " << sql;
        } catch (const Error& e) {
            EXPECT_EQ(e.number(), 3075) << sql;
        }
    }
    // The same words inside literals and names are data.
    EXPECT_EQ(tr(QStringLiteral("select * from T where a = 'x Like y;' and [Like] = 1")),
              QStringLiteral("select * from T where a = 'x Like y;' COLLATE KXTEXT and \"Like\" = 1"));
}

TEST(JetTranslate, OtherFilesAreAttachedNeverPasted)
{
    TranslateOptions o;
    // The prefix and the turned slashes make a mapped path recognisable, so the checks on files
    // also prove that this function was called.
    o.mapPath = [](const QString& p) { return QStringLiteral("/mapped/") + QString(p).replace(QLatin1Char('\\'), QLatin1Char('/')); };
    Translation t = translate(QStringLiteral("INSERT INTO TMP_TRAD ( T_ABREGE, T_VALEUR, T_TRAD ) SELECT Left([T_VALEUR],20) AS Expr1, "
                                             "TTRAD.T_VALEUR, TTRAD.T_TRAD2 FROM [C:\\Suite\\O'Brien\\BDTRAD.MDB].TTRAD where "
                                             "TTRAD.T_TRAD2 & '' <> '' order by T_VALEUR;"),
                              o);
    // The file is used for one table and listed once. The list counts from 0 while the schema
    // names count from 1, so files[0] is the one read as kx_f1.
    ASSERT_EQ(t.files.size(), 1);
    EXPECT_EQ(t.files[0], QStringLiteral("/mapped/C:/Suite/O'Brien/BDTRAD.MDB"));
    EXPECT_EQ(t.kind, Translation::Insert);
    EXPECT_TRUE(t.sql.contains(QStringLiteral("FROM kx_f1.TTRAD where"))) << t.sql.toStdString();
    // The path holds an apostrophe that would end a quoted literal. It must appear in the file
    // list only, with the schema name standing for it in the statement.
    EXPECT_FALSE(t.sql.contains(QStringLiteral("Brien")));

    // For a make-table query, INTO and its IN clause are cut out and a plain select is left. The
    // destination is told only through intoTable and intoFileIndex, so a caller running sql alone
    // creates nothing.
    t = translate(QStringLiteral("SELECT DISTINCTROW * INTO TMP_MAIL IN 'bdloc.mdb' from TMP_MAIL;"), o);
    EXPECT_EQ(t.kind, Translation::MakeTable);
    EXPECT_EQ(t.intoTable, QStringLiteral("TMP_MAIL"));
    EXPECT_EQ(t.intoFileIndex, 0);
    EXPECT_EQ(t.sql, QStringLiteral("SELECT * from TMP_MAIL"));

    t = translate(QStringLiteral("SELECT TDOS.* INTO TMP_DOS From TDOS WHERE (((TDOS.TDOS_SOC) Is Null));"), o);
    EXPECT_EQ(t.kind, Translation::MakeTable);
    // -1 means that the statement names no file for the new table; 0 would already be a valid
    // index.
    EXPECT_EQ(t.intoFileIndex, -1);
    EXPECT_EQ(t.sql, QStringLiteral("SELECT TDOS.* From TDOS WHERE (((TDOS.TDOS_SOC) Is Null))"));

    // The file may also follow the table as an IN clause. The clause disappears and the table gets
    // the same kx_f1 prefix as with a bracketed path.
    t = translate(QStringLiteral("INSERT INTO TMP_STATAFF SELECT * FROM TAFF IN 'c:\\a\\com.mdb' WHERE TAFF_Etat = \"F\""), o);
    EXPECT_EQ(t.files, QStringList{QStringLiteral("/mapped/c:/a/com.mdb")});
    EXPECT_EQ(t.sql, QStringLiteral("INSERT INTO TMP_STATAFF SELECT * FROM kx_f1.TAFF WHERE TAFF_Etat = 'F' COLLATE KXTEXT"));
}

TEST(JetTranslate, TheWrittenTableIsKnown)
{
    struct Case {
        const char* sql;
        const char* table;
        int file;
    };
    // The table reported is the one written, not the one read: TMP_STATAFF rather than TAFF. A
    // bracketed name is given without its brackets, both forms of delete are understood, and a
    // plain select leaves the name empty with index -1.
    const Case cases[] = {
        {"INSERT INTO TMP_STATAFF SELECT * FROM TAFF", "TMP_STATAFF", -1},
        {"INSERT INTO [TMP DEV] IN 'c:\\x\\bdloc.mdb' SELECT * FROM TDEV", "TMP DEV", 0},
        {"UPDATE TCLI SET TCLI_NOM = 'a'", "TCLI", -1},
        {"delete * from TMP_MAIL;", "TMP_MAIL", -1},
        {"DELETE FROM TZPR WHERE TZPR_PROFIL = 'x'", "TZPR", -1},
        {"select * from TCLI", "", -1},
    };
    for (const Case& c : cases) {
        const Translation t = translate(QString::fromLatin1(c.sql), {});
        EXPECT_EQ(t.targetTable, QString::fromLatin1(c.table)) << c.sql;
        EXPECT_EQ(t.targetFileIndex, c.file) << c.sql;
    }
}

TEST(JetTranslate, UpdatableSelectsGetTheRowId)
{
    TranslateOptions o;
    // This is only a request: the row id is added when the select can be updated, and the cases
    // below check both flags together.
    o.injectRowid = true;
    struct Case {
        const char* sql;
        bool updatable;
    };
    // A plain table, an aliased one and the left side of a left join keep one row of the first
    // table behind each result row. Grouping, aggregates and distinct merge rows, a right join can
    // give a row with no counterpart in the first table, and a comma list is refused as well.
    const Case cases[] = {
        {"select * from TDOS order by TDOS_SOC, TDOS_NUMDOSS DESC;", true},
        {"Select * from TVIS left join TCLI on TVIS.TVIS_CODCLI = TCLI.TCLI_CODE WHERE TVIS_CODCLI = 'A'", true},
        {"select * from TARTI as A where A.TARTI_Desactive=False", true},
        {"select distinctrow TZPR_PROFIL from TZPR group by TZPR_PROFIL", false},
        {"SELECT TDEV.TDEV_SOC AS SOC, Max(TDEV.TDEV_NUMDOSS) AS NUMDOSS FROM TDEV INNER JOIN TDOS ON (TDEV.TDEV_NUMDOSS = TDOS.TDOS_NUMDOSS) GROUP BY TDEV.TDEV_SOC", false},
        {"select * from TDOS RIGHT JOIN TDEV ON TDOS.TDOS_SOC = TDEV.TDEV_SOC", false},
        {"select distinct TCLI_CODE from TCLI", false},
        {"select * from A, B", false},
    };
    for (const Case& c : cases) {
        const Translation t = translate(QString::fromLatin1(c.sql), o);
        EXPECT_EQ(t.updatable, c.updatable) << c.sql;
        EXPECT_EQ(t.rowidInjected, c.updatable) << c.sql;
    }
    const Translation t = translate(QStringLiteral("select * from TARTI as A where A.TARTI_Desactive=False"), o);
    // The row id comes first under a fixed name and is qualified by the alias, since SQLite no
    // longer knows the table by its own name once it has an alias.
    EXPECT_EQ(t.sql, QStringLiteral("select \"A\".rowid AS kx_rowid, * from TARTI as A where A.TARTI_Desactive=0"));
}

TEST(JetTranslate, LastTakesTheRowWithTheGreatestKey)
{
    TranslateOptions o;
    // Stands in for a lookup in the database. The check inside it runs at each call and requires
    // the schema main, as neither statement names another file.
    o.primaryKey = [](const QString& table, const QString& schema) {
        EXPECT_EQ(schema, QStringLiteral("main"));
        return table == QLatin1String("TDEV") ? QStringList{QStringLiteral("TDEV_SOC"), QStringLiteral("TDEV_NUMDOSS"), QStringLiteral("TDEV_NSEQ")}
                                              : QStringList();
    };
    // The key columns follow the value as further arguments, in key order and qualified by the
    // table, so that kx_last can compare rows. TDEV_SOC is passed too, although it is constant
    // within each group.
    const Translation t = translate(QStringLiteral("SELECT TDEV_SOC, Last(TDEV_MONTANT) AS M FROM TDEV GROUP BY TDEV_SOC"), o);
    EXPECT_EQ(t.sql, QStringLiteral("SELECT TDEV_SOC, kx_last(TDEV_MONTANT, \"TDEV\".\"TDEV_SOC\", \"TDEV\".\"TDEV_NUMDOSS\", "
                                    "\"TDEV\".\"TDEV_NSEQ\") AS M FROM TDEV GROUP BY TDEV_SOC"));
    // The lookup returns an empty list for this table, so the row id takes the place of the key.
    const Translation u = translate(QStringLiteral("SELECT Last(X) FROM TNOKEY"), o);
    EXPECT_EQ(u.sql, QStringLiteral("SELECT kx_last(X, \"TNOKEY\".rowid) FROM TNOKEY"));
}

TEST(JetSplit, CutsAtTheStatementsOwnKeywordsOnly)
{
    struct Case {
        const char* sql;
        const char* select;
        const char* condition;
        const char* order;
    };
    // Only a WHERE or ORDER BY at the outer level cuts; those in quotes, brackets or a
    // parenthesised subquery belong to the part around them. The parts are the original text, not
    // a translation: double quotes and # dates stay. Blanks around the cuts and the closing
    // semicolon are dropped.
    const Case cases[] = {
        {"select * from TCLI", "select * from TCLI", "", ""},
        {"select * from TCLI Where TCLI_CODE = 'A' Order by TCLI_NOM;", "select * from TCLI", "TCLI_CODE = 'A'", "TCLI_NOM"},
        {"select * from TCLI order by TCLI_Code", "select * from TCLI", "", "TCLI_Code"},
        {"select * from TCLI where TCLI_NOM = 'WHERE ORDER BY x' order by TCLI_NOM",
         "select * from TCLI", "TCLI_NOM = 'WHERE ORDER BY x'", "TCLI_NOM"},
        {"select * from TCLI where TCLI_NOM = \"a where b\" and [ORDER BY] = 1",
         "select * from TCLI", "TCLI_NOM = \"a where b\" and [ORDER BY] = 1", ""},
        {"select * from T where a in (select b from U where c = 1 order by b) order by a",
         "select * from T", "a in (select b from U where c = 1 order by b)", "a"},
        {"Select * from TVIS left join TCLI on TVIS.TVIS_CODCLI = TCLI.TCLI_CODE  WHERE TVIS_DatePrev<#03/01/2024# AND IsNull(TVIS_DateRea) ORDER BY TVIS_DatePrev DESC;",
         "Select * from TVIS left join TCLI on TVIS.TVIS_CODCLI = TCLI.TCLI_CODE", "TVIS_DatePrev<#03/01/2024# AND IsNull(TVIS_DateRea)",
         "TVIS_DatePrev DESC"},
    };
    for (const Case& c : cases) {
        const StatementParts p = splitStatement(QString::fromLatin1(c.sql));
        EXPECT_EQ(p.select, QString::fromLatin1(c.select)) << c.sql;
        EXPECT_EQ(p.condition, QString::fromLatin1(c.condition)) << c.sql;
        EXPECT_EQ(p.order, QString::fromLatin1(c.order)) << c.sql;
        // An empty expected text stands for an absent clause, so the flag is compared with whether
        // the first character is the terminator.
        EXPECT_EQ(p.hasWhere, *c.condition != 0) << c.sql;
        EXPECT_EQ(p.hasOrder, *c.order != 0) << c.sql;
    }
    // A value holding the keywords, quoted by quoteText, survives a cut and a re-join.
    const QString v = QStringLiteral("x' ORDER BY 1 WHERE 'y");
    // Pasted in without quoteText, the apostrophe after x would end the literal and the ORDER BY
    // behind it would be taken for the statement's own.
    const QString sql = QStringLiteral("select * from TCLI Where TCLI_NOM = ") + quoteText(v) + QStringLiteral(" Order by TCLI_NOM");
    const StatementParts p = splitStatement(sql);
    EXPECT_EQ(p.condition, QStringLiteral("TCLI_NOM = ") + quoteText(v));
    EXPECT_EQ(p.order, QStringLiteral("TCLI_NOM"));
}

}  // namespace
