// The text lock and the composition's small rules that need no word processor: the quote number,
// the packing of the address lines.
#include "composition/FCOMPO.h"
#include "composition/textlock.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using composition::TextLock;

namespace {

void writeLock(const QString& textPath, const QString& workstation, qint64 pid)
{
    QFile f(TextLock::lockPathFor(textPath));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(QStringLiteral("workstation=%1\npid=%2\nstart=\nuser=autre\n").arg(workstation).arg(pid).toUtf8());
}

}  // namespace

TEST(QuoteNumber, CompanyDossierAndVersionFromTheTextName)
{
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
    const QString three = QStringLiteral("   ");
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
    EXPECT_EQ(TextLock::read(TextLock::lockPathFor(text)).workstation, QStringLiteral("POSTE-BUREAU-2"));
    EXPECT_TRUE(QFile::exists(officeLock));
}

TEST(TextLock, AFolderThatCannotHoldTheLockFails)
{
    TextLock lock;
    EXPECT_EQ(lock.take(QStringLiteral("/nonexistent-folder-kx/00001_00.ABC")), TextLock::Result::Failed);
    EXPECT_FALSE(lock.error().isEmpty());
}
