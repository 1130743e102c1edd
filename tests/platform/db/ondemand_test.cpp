// Recordsets that read on demand, on a table longer than what they read at once: a dynaset's
// row ids and windows of values, a table's index cursor. Changes made by another connection while
// they are open, seeks on a composite key, bookmarks across windows, rows added to a keyset.
#include "fixture.h"

#include "platform/db/backend.h"

#include <QDeadlineTimer>
#include <QThread>

#include <sqlite3.h>

using namespace db;
using kxtest::DbTest;

namespace {

constexpr int kRows = 1500;  // more rows than a dynaset reads at once, many windows of values

// Row i: company "A", "B" or "C" (500 rows each), dossier 1..250, version 1 or 2.
QString socOf(int i) { return QString(QChar(QLatin1Char(char('A' + i / 500)))); }
int numOf(int i) { return (i % 500) / 2 + 1; }
int seqOf(int i) { return i % 2 + 1; }

class LongTable : public DbTest {
protected:
    DatabasePtr d;

    void SetUp() override
    {
        d = create(QStringLiteral("LONG.MDB"));
        TableDef t = d->CreateTableDef(QStringLiteral("TLIG"));
        t.AppendField(field(QStringLiteral("TLIG_ID"), dbLong, 0, dbAutoIncrField));
        t.AppendField(field(QStringLiteral("TLIG_SOC"), dbText, 3));
        t.AppendField(field(QStringLiteral("TLIG_NUM"), dbLong));
        t.AppendField(field(QStringLiteral("TLIG_SEQ"), dbLong));
        t.AppendField(field(QStringLiteral("TLIG_LIB"), dbText, 40));
        t.AppendField(field(QStringLiteral("TLIG_QTE"), dbLong));
        t.AppendIndex(index(QStringLiteral("PrimaryKey"), {QStringLiteral("TLIG_SOC"), QStringLiteral("TLIG_NUM"), QStringLiteral("TLIG_SEQ")}, true));
        t.AppendIndex(index(QStringLiteral("NTX_QTE"), {QStringLiteral("TLIG_QTE")}));
        d->TableDefs().Append(t);
        d->BeginTrans();
        // Inserted out of key order, so that row ids and index order differ.
        for (int k = 0; k < kRows; ++k) {
            const int i = (k * 7) % kRows;
            d->Execute(QStringLiteral("INSERT INTO TLIG (TLIG_SOC, TLIG_NUM, TLIG_SEQ, TLIG_LIB, TLIG_QTE) VALUES (?, ?, ?, ?, ?)"), 0,
                       {socOf(i), numOf(i), seqOf(i), QStringLiteral("Ligne %1").arg(i), i % 10 == 0 ? QVariant() : QVariant(i % 97)});
        }
        d->CommitTrans();
    }

    static QString key(const RecordsetPtr& rs)
    {
        return QStringLiteral("%1-%2-%3")
            .arg(rs->value(QStringLiteral("TLIG_SOC")).toString())
            .arg(rs->value(QStringLiteral("TLIG_NUM")).toInt())
            .arg(rs->value(QStringLiteral("TLIG_SEQ")).toInt());
    }
    static QString keyOf(int i) { return QStringLiteral("%1-%2-%3").arg(socOf(i)).arg(numOf(i)).arg(seqOf(i)); }

    // Every row's key in the order of a statement, read into memory.
    QStringList snapshot(const QString& sql)
    {
        QStringList out;
        RecordsetPtr s = d->OpenRecordset(sql, dbOpenSnapshot);
        while (!s->Eof()) {
            out << key(s);
            s->MoveNext();
        }
        return out;
    }
};

const QString kInKeyOrder = QStringLiteral("select * from TLIG order by TLIG_SOC, TLIG_NUM, TLIG_SEQ");

// ---------------------------------------------------------------------------------------------

// A row another connection changes shows its new values when it is read again; a row it deletes
// reads as deleted (3167), in a dynaset and in a table cursor, and both move on past it.
TEST_F(LongTable, RowsChangedOrDeletedElsewhereAreReadAgain)
{
    RecordsetPtr dyn = d->OpenRecordset(kInKeyOrder);
    RecordsetPtr table = d->OpenRecordset(QStringLiteral("TLIG"), dbOpenTable);
    table->setIndex(QStringLiteral("PrimaryKey"));
    DatabasePtr other = DBEngine::OpenDatabase(d->Name());

    dyn->setAbsolutePosition(700);  // beyond the row ids read at the open
    ASSERT_EQ(key(dyn), keyOf(700));
    table->Seek(QStringLiteral("="), {socOf(700), numOf(700), seqOf(700)});
    ASSERT_FALSE(table->NoMatch());
    EXPECT_EQ(dyn->value(QStringLiteral("TLIG_LIB")).toString(), QStringLiteral("Ligne 700"));
    EXPECT_EQ(table->value(QStringLiteral("TLIG_LIB")).toString(), QStringLiteral("Ligne 700"));

    // The current row, and a neighbour already read with it.
    other->Execute(QStringLiteral("UPDATE TLIG SET TLIG_LIB = 'changée' WHERE TLIG_SOC = 'B' AND TLIG_NUM IN (101, 102)"));
    EXPECT_EQ(dyn->value(QStringLiteral("TLIG_LIB")).toString(), QStringLiteral("changée"));
    EXPECT_EQ(table->value(QStringLiteral("TLIG_LIB")).toString(), QStringLiteral("changée"));
    dyn->Move(2);
    table->Move(2);
    EXPECT_EQ(key(dyn), keyOf(702));
    EXPECT_EQ(key(table), keyOf(702));
    EXPECT_EQ(dyn->value(QStringLiteral("TLIG_LIB")).toString(), QStringLiteral("changée"));
    EXPECT_EQ(table->value(QStringLiteral("TLIG_LIB")).toString(), QStringLiteral("changée"));

    other->Execute(QStringLiteral("DELETE * FROM TLIG WHERE TLIG_SOC = 'B' AND TLIG_NUM = 102 AND TLIG_SEQ = 1"));
    for (const RecordsetPtr& rs : {dyn, table}) {
        try {
            rs->value(QStringLiteral("TLIG_LIB"));
            ADD_FAILURE() << "a deleted row was read";
        } catch (const Error& e) {
            EXPECT_EQ(e.number(), 3167);
            EXPECT_EQ(e.description(), QStringLiteral("L'enregistrement a été supprimé par un autre utilisateur (table 'TLIG')."));
        }
        EXPECT_DB_ERROR(rs->Edit(), 3167);
        rs->MoveNext();
        EXPECT_EQ(key(rs), keyOf(703));
        rs->MovePrevious();
        if (rs == dyn)
            EXPECT_DB_ERROR(rs->value(0), 3167);  // the keyset keeps the row's place
        else
            EXPECT_EQ(key(rs), keyOf(701));       // the index no longer holds it
    }
    // The dynaset's membership stays as it was opened; the table counts what it holds.
    EXPECT_EQ(dyn->RecordCount(), kRows);
    EXPECT_EQ(table->RecordCount(), kRows - 1);
}

// Another program's change (a connection of its own, not this program's) shows as well, once the
// layer looks at the file again.
TEST_F(LongTable, AnotherProgramsChangeShowsOnTheNextReads)
{
    RecordsetPtr dyn = d->OpenRecordset(kInKeyOrder);
    RecordsetPtr table = d->OpenRecordset(QStringLiteral("TLIG"));
    dyn->setAbsolutePosition(3);
    table->setAbsolutePosition(3);
    const int id = dyn->value(QStringLiteral("TLIG_ID")).toInt();
    ASSERT_EQ(table->value(QStringLiteral("TLIG_ID")).toInt(), id);
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(d->Name().toUtf8().constData(), &raw), SQLITE_OK);
    const QByteArray update = QStringLiteral("UPDATE TLIG SET TLIG_QTE = 4242 WHERE TLIG_ID = %1").arg(id).toUtf8();
    ASSERT_EQ(sqlite3_exec(raw, update.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(raw);
    for (const RecordsetPtr& rs : {dyn, table}) {
        QDeadlineTimer deadline(5000);
        while (rs->value(QStringLiteral("TLIG_QTE")).toInt() != 4242 && !deadline.hasExpired())
            QThread::msleep(5);
        EXPECT_EQ(rs->value(QStringLiteral("TLIG_QTE")).toInt(), 4242);
    }
}

// ---------------------------------------------------------------------------------------------

// Seek with each comparison on the full key and on its first parts, before the first key and past
// the last one; moves from the row found follow the index across the cursor's windows.
TEST_F(LongTable, SeekOnACompositeKey)
{
    RecordsetPtr rs = d->OpenRecordset(QStringLiteral("TLIG"));
    rs->setIndex(QStringLiteral("PrimaryKey"));
    struct Case {
        const char* op;
        QVariantList key;
        const char* expected;  // nullptr: no match
    };
    const Case cases[] = {
        {"=", {QStringLiteral("B"), 40, 2}, "B-40-2"},
        {"=", {QStringLiteral("b"), 40}, "B-40-1"},           // partial: the first of the key
        {"=", {QStringLiteral("C")}, "C-1-1"},
        {"=", {QStringLiteral("B"), 251}, nullptr},
        {">=", {QStringLiteral("B"), 40, 3}, "B-41-1"},
        {">=", {QStringLiteral("0")}, "A-1-1"},               // before the first key
        {">=", {QStringLiteral("C"), 250, 3}, nullptr},       // past the last
        {">", {QStringLiteral("B"), 40}, "B-41-1"},
        {">", {QStringLiteral("A")}, "B-1-1"},
        {">", {QStringLiteral("C"), 250, 2}, nullptr},
        {">", {QStringLiteral("C")}, nullptr},
        {"<=", {QStringLiteral("B"), 40, 9}, "B-40-2"},
        {"<=", {QStringLiteral("B"), 40}, "B-40-2"},          // partial: the last of the key
        {"<=", {QStringLiteral("Z")}, "C-250-2"},             // past the last key
        {"<=", {QStringLiteral("A"), 1, 0}, nullptr},
        {"<", {QStringLiteral("B")}, "A-250-2"},
        {"<", {QStringLiteral("B"), 1, 1}, "A-250-2"},
        {"<", {QStringLiteral("A"), 1, 1}, nullptr},          // before the first key
        {"<", {QStringLiteral("A")}, nullptr},
    };
    const QStringList order = snapshot(kInKeyOrder);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.op) + " " + QVariant(c.key).toStringList().join(QLatin1Char(',')).toStdString());
        rs->Seek(QStringLiteral("="), {QStringLiteral("A"), 7, 1});
        rs->Seek(QString::fromLatin1(c.op), c.key);
        if (!c.expected) {
            EXPECT_TRUE(rs->NoMatch());
            EXPECT_EQ(key(rs), QStringLiteral("A-7-1"));  // a failed seek leaves the row where it was
            continue;
        }
        ASSERT_FALSE(rs->NoMatch());
        const QString found = key(rs);
        EXPECT_EQ(found, QString::fromLatin1(c.expected));
        const int at = int(order.indexOf(found));
        EXPECT_EQ(rs->AbsolutePosition(), at);
        // Forty rows on and back, through the windows of neighbours.
        int moved = 0;
        for (; moved < 40 && at + moved + 1 < order.size(); ++moved) {
            rs->MoveNext();
            ASSERT_EQ(key(rs), order[at + moved + 1]);
        }
        for (int back = moved; back > -40 && at + back - 1 >= 0; --back) {
            rs->MovePrevious();
            ASSERT_EQ(key(rs), order[at + back - 1]);
        }
    }
}

// A secondary index with Null values: they come first, as in the index, whichever way the cursor
// walks; seeks below every value land among them or find nothing.
TEST_F(LongTable, TableCursorWalksTheIndexBothWays)
{
    RecordsetPtr rs = d->OpenRecordset(QStringLiteral("TLIG"));
    rs->setIndex(QStringLiteral("NTX_QTE"));
    QStringList expected;
    {
        RecordsetPtr s = d->OpenRecordset(QStringLiteral("select TLIG_ID from TLIG order by TLIG_QTE, TLIG_ID"), dbOpenSnapshot);
        while (!s->Eof()) {
            expected << s->value(0).toString();
            s->MoveNext();
        }
    }
    QStringList forward, backward;
    rs->MoveFirst();
    while (!rs->Eof()) {
        forward << rs->value(QStringLiteral("TLIG_ID")).toString();
        rs->MoveNext();
    }
    rs->MoveLast();
    while (!rs->Bof()) {
        backward.prepend(rs->value(QStringLiteral("TLIG_ID")).toString());
        rs->MovePrevious();
    }
    EXPECT_EQ(forward, expected);
    EXPECT_EQ(backward, expected);
    EXPECT_EQ(rs->RecordCount(), kRows);

    rs->Seek(QStringLiteral("<"), {0});
    ASSERT_FALSE(rs->NoMatch());
    EXPECT_TRUE(rs->value(QStringLiteral("TLIG_QTE")).isNull());  // the last of the Null values
    EXPECT_EQ(rs->AbsolutePosition(), kRows / 10 - 1);
    rs->MoveNext();
    EXPECT_EQ(rs->value(QStringLiteral("TLIG_QTE")), QVariant(0));
    rs->Seek(QStringLiteral(">="), {96});
    EXPECT_EQ(rs->value(QStringLiteral("TLIG_QTE")).toInt(), 96);
    rs->Seek(QStringLiteral(">"), {96});
    EXPECT_TRUE(rs->NoMatch());

    // Positions and moves by several rows, from the rows and from either end.
    rs->setAbsolutePosition(1000);
    EXPECT_EQ(rs->value(QStringLiteral("TLIG_ID")).toString(), expected[1000]);
    rs->Move(-990);
    EXPECT_EQ(rs->value(QStringLiteral("TLIG_ID")).toString(), expected[10]);
    EXPECT_EQ(rs->AbsolutePosition(), 10);
    rs->Move(-11);
    EXPECT_TRUE(rs->Bof());
    rs->Move(5);
    EXPECT_EQ(rs->value(QStringLiteral("TLIG_ID")).toString(), expected[4]);
    rs->Move(kRows);
    EXPECT_TRUE(rs->Eof());
    EXPECT_DB_ERROR(rs->setAbsolutePosition(kRows), 3001);
}

// ---------------------------------------------------------------------------------------------

// Bookmarks name their row whatever was read between, in a dynaset, its clone and a table.
TEST_F(LongTable, BookmarksHoldAcrossWindows)
{
    RecordsetPtr rs = d->OpenRecordset(kInKeyOrder);
    QVector<Bookmark> marks;
    const int at[] = {3, 600, 1490, 64, 63};
    for (int p : at) {
        rs->setAbsolutePosition(p);
        marks << rs->getBookmark();
    }
    RecordsetPtr copy = rs->Clone();
    rs->MoveFirst();
    rs->FindFirst(QStringLiteral("TLIG_SOC = 'C' AND TLIG_NUM = 200"));
    rs->MoveLast();
    for (int k = 0; k < marks.size(); ++k) {
        rs->setBookmark(marks[k]);
        EXPECT_EQ(key(rs), keyOf(at[k]));
        EXPECT_EQ(rs->AbsolutePosition(), at[k]);
        copy->setBookmark(marks[k]);
        EXPECT_EQ(key(copy), keyOf(at[k]));
    }

    RecordsetPtr table = d->OpenRecordset(QStringLiteral("TLIG"));
    table->Seek(QStringLiteral("="), {QStringLiteral("B"), 200, 1});
    const Bookmark b = table->getBookmark();
    table->MoveLast();
    table->setBookmark(b);
    EXPECT_EQ(key(table), QStringLiteral("B-200-1"));
    table->MoveNext();
    EXPECT_EQ(key(table), QStringLiteral("B-200-2"));
    EXPECT_DB_ERROR(table->setBookmark(marks[0]), 3159);  // a dynaset's bookmark
    table->Requery();
    EXPECT_DB_ERROR(table->setBookmark(b), 3159);
    rs->Requery();
    EXPECT_DB_ERROR(rs->setBookmark(marks[1]), 3159);
}

// Rows added through a dynaset come at its end, after every row it held, until Requery puts them
// in their place; rows added elsewhere once its row ids are all read wait for Requery.
TEST_F(LongTable, AddedRowsStayAtTheEndOfTheKeysetUntilRequery)
{
    RecordsetPtr rs = d->OpenRecordset(QStringLiteral("select * from TLIG where TLIG_SOC <> 'C' order by TLIG_SOC, TLIG_NUM, TLIG_SEQ"));
    EXPECT_EQ(key(rs), QStringLiteral("A-1-1"));
    EXPECT_EQ(rs->RecordCount(), 1000);
    DatabasePtr other = DBEngine::OpenDatabase(d->Name());
    other->Execute(QStringLiteral("INSERT INTO TLIG (TLIG_SOC, TLIG_NUM, TLIG_SEQ, TLIG_LIB) VALUES ('B', 0, 5, 'par un autre')"));
    rs->AddNew();
    rs->setValue(QStringLiteral("TLIG_SOC"), QStringLiteral("A"));
    rs->setValue(QStringLiteral("TLIG_NUM"), 0);
    rs->setValue(QStringLiteral("TLIG_SEQ"), 1);
    rs->Update();
    EXPECT_EQ(key(rs), QStringLiteral("A-1-1"));  // the current row stays
    EXPECT_EQ(rs->RecordCount(), 1001);
    rs->MoveLast();
    EXPECT_EQ(key(rs), QStringLiteral("A-0-1"));
    EXPECT_EQ(rs->getBookmark(), rs->LastModified());
    rs->MovePrevious();
    EXPECT_EQ(key(rs), QStringLiteral("B-250-2"));
    rs->Requery();
    EXPECT_EQ(rs->RecordCount(), 1002);
    EXPECT_EQ(key(rs), QStringLiteral("A-0-1"));
    rs->FindFirst(QStringLiteral("TLIG_LIB = 'par un autre'"));
    EXPECT_EQ(rs->AbsolutePosition(), 501);
}

// Finds on a long dynaset, forwards and backwards, agree with the same condition in a WHERE.
TEST_F(LongTable, FindsOnALongDynasetAgreeWithTheStore)
{
    const char* criteria[] = {
        "TLIG_NUM = 200", "TLIG_SOC = 'b' AND TLIG_SEQ = 2 AND TLIG_NUM > 245", "TLIG_QTE Is Null AND TLIG_SOC = 'C'",
        "TLIG_LIB = 'Ligne 1499'", "Right(TLIG_LIB, 3) = '999'", "TLIG_NUM = 9999",
        // Through another index than the dynaset's order, several rows; one row far beyond the
        // rows read at the open, its text in another case.
        "TLIG_QTE > 90", "TLIG_LIB >= 'LIGNE 1495'", "TLIG_LIB = 'ligne 1400'",
    };
    for (const char* c : criteria) {
        SCOPED_TRACE(c);
        const QString crit = QString::fromUtf8(c);
        const QStringList expected = snapshot(kInKeyOrder.left(kInKeyOrder.indexOf(QStringLiteral(" order"))) +
                                              QStringLiteral(" where ") + crit + QStringLiteral(" order by TLIG_SOC, TLIG_NUM, TLIG_SEQ"));
        RecordsetPtr rs = d->OpenRecordset(kInKeyOrder);
        QStringList forward;
        rs->FindFirst(crit);
        while (!rs->NoMatch()) {
            forward << key(rs);
            rs->FindNext(crit);
        }
        EXPECT_EQ(forward, expected);
        RecordsetPtr back = d->OpenRecordset(kInKeyOrder);
        QStringList backward;
        back->FindLast(crit);
        while (!back->NoMatch()) {
            backward.prepend(key(back));
            back->FindPrevious(crit);
        }
        EXPECT_EQ(backward, expected);
    }
}

// A row a find lands on beyond the rows read so far holds its place in the dynaset: it is
// changed, bookmarked and deleted there, and moves go on from it.
TEST_F(LongTable, ARowFoundBeyondTheRowsReadHoldsItsPlace)
{
    const QStringList all = snapshot(kInKeyOrder);
    const int at = int(all.indexOf(QStringLiteral("C-200-1")));
    RecordsetPtr rs = d->OpenRecordset(kInKeyOrder);
    rs->FindFirst(QStringLiteral("TLIG_SOC = 'c' AND TLIG_NUM = 200 AND TLIG_SEQ = 1"));
    ASSERT_FALSE(rs->NoMatch());
    EXPECT_EQ(key(rs), QStringLiteral("C-200-1"));
    rs->Edit();
    rs->setValue(QStringLiteral("TLIG_LIB"), QStringLiteral("changée"));
    rs->Update();
    EXPECT_EQ(rs->value(QStringLiteral("TLIG_LIB")).toString(), QStringLiteral("changée"));
    EXPECT_EQ(rs->AbsolutePosition(), at);
    rs->MoveNext();
    EXPECT_EQ(key(rs), all[at + 1]);
    rs->setBookmark(rs->LastModified());
    EXPECT_EQ(key(rs), QStringLiteral("C-200-1"));

    RecordsetPtr again = d->OpenRecordset(kInKeyOrder);
    again->FindFirst(QStringLiteral("TLIG_LIB = 'CHANGÉE'"));
    ASSERT_FALSE(again->NoMatch());
    EXPECT_EQ(key(again), QStringLiteral("C-200-1"));
    const Bookmark mark = again->getBookmark();
    again->MoveFirst();
    again->setBookmark(mark);
    EXPECT_EQ(again->AbsolutePosition(), at);
    again->FindFirst(QStringLiteral("TLIG_LIB = 'changée'"));
    again->Delete();
    again->MoveNext();
    EXPECT_EQ(key(again), all[at + 1]);
    EXPECT_EQ(again->RecordCount(), kRows - 1);
    again->FindFirst(QStringLiteral("TLIG_LIB = 'changée'"));
    EXPECT_TRUE(again->NoMatch());
    EXPECT_EQ(key(again), all[at + 1]);  // a failed find leaves the current row where it was
}

// A forward walk reads on in windows; rows another connection deletes or adds ahead of the walk,
// and values it changes there, are seen when the walk gets there, in the dynaset's order.
TEST_F(LongTable, AWalkGoesOnAcrossAnotherConnectionsChanges)
{
    DatabasePtr other = DBEngine::OpenDatabase(d->Name());
    const QString statements[] = {kInKeyOrder, QStringLiteral("select * from TLIG")};
    int added = 0;
    for (const QString& sql : statements) {
        SCOPED_TRACE(sql.toStdString());
        const QStringList before = snapshot(sql);
        RecordsetPtr rs = d->OpenRecordset(sql);
        QStringList walked;
        for (int k = 0; k < 100; ++k) {
            walked << key(rs);
            rs->MoveNext();
        }
        auto where = [](const QString& k) {
            const QStringList p = k.split(QLatin1Char('-'));
            return QVariantList{p[0], p[1].toInt(), p[2].toInt()};
        };
        const QString cond = QStringLiteral(" WHERE TLIG_SOC = ? AND TLIG_NUM = ? AND TLIG_SEQ = ?");
        other->Execute(QStringLiteral("DELETE FROM TLIG") + cond, 0, where(before[1100]));
        QVariantList changed = where(before[1200]);
        changed.prepend(QStringLiteral("vue en route"));
        other->Execute(QStringLiteral("UPDATE TLIG SET TLIG_LIB = ?") + cond, 0, changed);
        other->Execute(QStringLiteral("INSERT INTO TLIG (TLIG_SOC, TLIG_NUM, TLIG_SEQ, TLIG_LIB) VALUES ('C', 999, ?, 'ajoutée')"), 0,
                       {++added});
        QString seen;
        while (!rs->Eof()) {
            walked << key(rs);
            if (walked.last() == before[1200])
                seen = rs->value(QStringLiteral("TLIG_LIB")).toString();
            rs->MoveNext();
        }
        EXPECT_EQ(walked, snapshot(sql));
        EXPECT_FALSE(walked.contains(before[1100]));
        EXPECT_TRUE(walked.contains(QStringLiteral("C-999-%1").arg(added)));
        EXPECT_EQ(seen, QStringLiteral("vue en route"));
    }
}

}  // namespace
