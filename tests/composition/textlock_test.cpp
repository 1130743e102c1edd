// The text lock and the composition's small rules that need no word processor: the quote number,
// the packing of the address lines.
#include "composition/FCOMPO.h"
#include "composition/textlock.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using composition::TextLock;

namespace {

// Leaves a complete lock at the place TextLock looks for it, as another taker would. Truncate
// replaces a lock already there, so a test can change the holder while a TextLock believes it has
// the file. A failed ASSERT here ends only this helper, since it returns void; the calling test
// runs on with the failure recorded.
void writeLock(const QString& textPath, const QString& workstation, qint64 pid)
{
    QFile f(TextLock::lockPathFor(textPath));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(QStringLiteral("workstation=%1\npid=%2\nstart=\nuser=autre\n").arg(workstation).arg(pid).toUtf8());
}

}  // namespace

TEST(QuoteNumber, CompanyDossierAndVersionFromTheTextName)
{
    // The extension is dropped, the underscore becomes a hyphen and leading zeros stay:
    // 00042_03.ABC gives ABC, then 00042-03.
    EXPECT_EQ(composition::numeroDevis(QStringLiteral("ABC"), QStringLiteral("00042_03.ABC")), QStringLiteral("ABC00042-03"));
    EXPECT_EQ(composition::numeroDevis(QStringLiteral("X"), QStringLiteral("12345_10.X")), QStringLiteral("X12345-10"));
}

TEST(AddressLines, PackedWithThePostcodeLineAndTheCountry)
{
    struct Case {
        const char* name;
        QStringList in;   // adr1, adr2, adr3, codp, ville, country label
        QStringList out;  // ADR1 .. ADRn
    };
    // These three blanks part postcode from town. The line is made even when both are empty, which
    // is why the blank cases expect it alone.
    const QString three = QStringLiteral("   ");
    // Filled address lines move up over empty ones, then come the postcode line and the country.
    // An absent country gives a single blank, and shorter lists are filled with single blanks up
    // to four entries: "nothing at all" gives the postcode line and three of them, while three
    // address lines with a country give five.
    const Case cases[] = {
        {"lines 1 and 3, no country", {"1 rue A", "", "Bât. C", "75001", "Paris", ""}, {"1 rue A", "Bât. C", "75001" + three + "Paris", " "}},
        {"with a country", {"1 rue A", "", "Bât. C", "75001", "Paris", "France"}, {"1 rue A", "Bât. C", "75001" + three + "Paris", "France"}},
        {"five lines", {"l1", "l2", "l3", "1000", "Bruxelles", "Belgique"}, {"l1", "l2", "l3", "1000" + three + "Bruxelles", "Belgique"}},
        {"blank lines skipped, kept as typed", {"  ", " l2 ", "", "", "", ""}, {" l2 ", three, " ", " "}},
        {"nothing at all", {"", "", "", "", "", ""}, {three, " ", " ", " "}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(composition::lignesAdresse(c.in[0], c.in[1], c.in[2], c.in[3], c.in[4], c.in[5]), c.out);
    }
}

// The stages share one text path, and each TextLock lives in its own block so that it is gone
// before the next stage looks at the file. Their order matters: the stale lock reuses the process
// that first served as the live holder.
TEST(TextLock, TakenReleasedAndRefusedWhileAnotherProcessHoldsIt)
{
    QTemporaryDir dir;
    const QString text = dir.path() + QStringLiteral("/00042_03.ABC");
    // The office's own lock file beside the text is not ours: never touched.
    const QString officeLock = dir.path() + QStringLiteral("/.~lock.00042_03.ABC#");
    {
        QFile f(officeLock);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("office");
    }
    {
        TextLock lock;
        ASSERT_EQ(lock.take(text), TextLock::Result::Taken);
        EXPECT_TRUE(QFile::exists(TextLock::lockPathFor(text)));
        EXPECT_EQ(TextLock::read(TextLock::lockPathFor(text)).workstation, QSysInfo::machineHostName());
        EXPECT_TRUE(lock.stillHeld());
        lock.release();
        EXPECT_FALSE(QFile::exists(TextLock::lockPathFor(text)));
    }
    // A live process of this workstation holds it.
    QProcess other;
    // A real child process supplies a pid that is surely running. It must outlast the checks up to
    // the kill, hence the 30 seconds, and waitForStarted comes first because processId is 0 until
    // the start.
    other.start(QStringLiteral("sleep"), {QStringLiteral("30")});
    ASSERT_TRUE(other.waitForStarted());
    writeLock(text, QSysInfo::machineHostName(), other.processId());
    {
        TextLock lock;
        EXPECT_EQ(lock.take(text), TextLock::Result::HeldElsewhere);
        EXPECT_EQ(lock.holder().pid, other.processId());
        EXPECT_FALSE(lock.held());
    }
    EXPECT_TRUE(QFile::exists(TextLock::lockPathFor(text))) << "a refused taker leaves the holder's lock";
    // Another workstation: its process cannot be seen from here, so it counts as running.
    writeLock(text, QStringLiteral("POSTE-BUREAU-2"), 1);
    {
        TextLock lock;
        EXPECT_EQ(lock.take(text), TextLock::Result::HeldElsewhere);
        EXPECT_EQ(lock.holder().workstation, QStringLiteral("POSTE-BUREAU-2"));
    }
    // The process ended without removing its lock: taken over.
    const qint64 gone = other.processId();
    other.kill();
    // Waiting also reaps the child: on Unix a killed process keeps its pid until then and could
    // still pass for running. The pid was copied before the kill because QProcess forgets it once
    // the process ends.
    other.waitForFinished();
    writeLock(text, QSysInfo::machineHostName(), gone);
    {
        TextLock lock;
        EXPECT_EQ(lock.take(text), TextLock::Result::Taken);
        EXPECT_EQ(TextLock::read(TextLock::lockPathFor(text)).pid, QCoreApplication::applicationPid());
        // Someone else took it meanwhile: it is no longer ours, and releasing leaves theirs.
        writeLock(text, QStringLiteral("POSTE-BUREAU-2"), 1);
        EXPECT_FALSE(lock.stillHeld());
    }
    // Read after the block has destroyed the TextLock, so this shows that its end did not remove a
    // lock now naming someone else.
    EXPECT_EQ(TextLock::read(TextLock::lockPathFor(text)).workstation, QStringLiteral("POSTE-BUREAU-2"));
    EXPECT_TRUE(QFile::exists(officeLock));
}

TEST(TextLock, AFolderThatCannotHoldTheLockFails)
{
    TextLock lock;
    // The folder does not exist, so no lock file can be made there. That is Failed with an error
    // text, kept apart from HeldElsewhere, which means there is a holder to name.
    EXPECT_EQ(lock.take(QStringLiteral("/nonexistent-folder-kx/00001_00.ABC")), TextLock::Result::Failed);
    EXPECT_FALSE(lock.error().isEmpty());
}

namespace {

// Unlike writeLock, takes any bytes and sets the file's age, for the rules that depend on how long
// ago a lock was written.
void writeRaw(const QString& textPath, const QByteArray& bytes, int secondsAgo)
{
    const QString path = TextLock::lockPathFor(textPath);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
    // Closing flushes the bytes before the time is set; a later write would bring the modification
    // time back to now. The file is reopened because setFileTime needs an open file, and without
    // Truncate so that the bytes stay.
    f.close();
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addSecs(-secondsAgo), QFileDevice::FileModificationTime));
}

}  // namespace

TEST(TextLock, AnUnreadableLockIsStaleOnceItsWriterHadTimeToFillIt)
{
    QTemporaryDir dir;
    const QString text = dir.path() + QStringLiteral("/00012_00.DUR");
    struct Case {
        const char* name;
        // In the damaged case the escape \x02 ends at the g of "garbage", which is no hex digit; a
        // word beginning with a to f would be swallowed into the escape.
        QByteArray bytes;
        // The cases fix only the two sides of the limit: 0 seconds is still being written, 30
        // seconds is already stale.
        int secondsAgo;
        TextLock::Result expected;
    } cases[] = {
        {"empty, just made: being written", "", 0, TextLock::Result::HeldElsewhere},
        {"empty, a minute old", "", 60, TextLock::Result::Taken},
        {"damaged, a day old", "\x01\x02garbage", 86400, TextLock::Result::Taken},
        {"half written, old", "workstation=", 30, TextLock::Result::Taken},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeRaw(text, c.bytes, c.secondsAgo);
        TextLock lock;
        EXPECT_EQ(lock.take(text), c.expected);
        if (c.expected == TextLock::Result::Taken) {
            EXPECT_EQ(TextLock::read(TextLock::lockPathFor(text)).pid, QCoreApplication::applicationPid());
            EXPECT_TRUE(lock.stillHeld());
        } else {
            EXPECT_FALSE(lock.held());
            EXPECT_EQ(TextLock::read(TextLock::lockPathFor(text)).content, c.bytes) << "left as it was";
        }
        lock.release();
        // The refused case leaves its lock in place, so it is cleared by hand before the next
        // round.
        QFile::remove(TextLock::lockPathFor(text));
    }
    // Nothing left beside the text but the text's own files.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

TEST(TextLock, AnotherWorkstationsLockIsNamedWithItsAgeAndTakenOverOnceOnly)
{
    QTemporaryDir dir;
    const QString text = dir.path() + QStringLiteral("/00012_00.DUR");
    // 3 * 3600 + 5 * 60 is 11100 seconds, shown below as "3 h 05 min" with the minutes on two
    // digits.
    writeRaw(text, "workstation=POSTE-BUREAU-2\npid=4242\nstart=\nuser=autre\n", 3 * 3600 + 5 * 60);
    TextLock refused;
    ASSERT_EQ(refused.take(text), TextLock::Result::HeldElsewhere);
    // Keeps the holder as the user saw it; takeOver succeeds only while the lock on disk is still
    // this one.
    const TextLock::Holder seen = refused.holder();
    EXPECT_FALSE(TextLock::checkableHere(seen));
    EXPECT_EQ(seen.workstation, QStringLiteral("POSTE-BUREAU-2"));
    EXPECT_EQ(TextLock::ageText(seen), QStringLiteral("3 h 05 min"));

    // Two users confirm the take-over of the same stale lock: the first gets it, the second finds
    // the lock changed since he saw it and does not.
    TextLock first, second;
    EXPECT_EQ(first.takeOver(text, seen), TextLock::Result::Taken);
    // The file now holds the first taker's lock, which no longer matches seen.
    EXPECT_EQ(second.takeOver(text, seen), TextLock::Result::HeldElsewhere);
    EXPECT_TRUE(first.stillHeld()) << "the second taker put the first one's lock back";
    EXPECT_FALSE(second.held());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList({QStringLiteral("00012_00.DUR.korvanex-lock")}))
        << "no stale file left aside";

    // A lock that changed between the question and the answer is not taken over either.
    first.release();
    writeRaw(text, "workstation=POSTE-BUREAU-3\npid=7\nstart=\nuser=autre\n", 0);
    TextLock late;
    EXPECT_EQ(late.takeOver(text, seen), TextLock::Result::HeldElsewhere);
    // The holder reported is the one found on disk now, not the one passed in as seen.
    EXPECT_EQ(late.holder().workstation, QStringLiteral("POSTE-BUREAU-3"));
    EXPECT_EQ(TextLock::read(TextLock::lockPathFor(text)).workstation, QStringLiteral("POSTE-BUREAU-3"));
}
