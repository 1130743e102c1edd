// The program's log: one line per message of the program's categories, bounded by rotation, and
// never a failure of the program when it cannot be written.
#include "platform/sys/log.h"

#include "support/log_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

Q_LOGGING_CATEGORY(lcOther, "other.module")

TEST(ProgramLog, OneLinePerMessageOfTheProgramsCategoriesOnly)
{
    kxtest::LogFile log;
    ASSERT_TRUE(log.started());
    EXPECT_EQ(sys::logFilePath(), QFileInfo(log.path()).absoluteFilePath());
    qCInfo(sys::lcOffice) << "text office started";
    qCWarning(sys::lcDatabase) << "two\nlines";
    qCInfo(lcOther) << "not the program's";
    qCDebug(sys::lcTrap) << "detail not asked for";
    const QStringList lines = log.lines();
    ASSERT_EQ(lines.size(), 2) << lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(lines[0].contains(QStringLiteral(" info korvanex.office: text office started"))) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].contains(QStringLiteral(" warning korvanex.db: two | lines"))) << lines[1].toStdString();

    // More detail when the rules ask for it.
    QLoggingCategory::setFilterRules(QStringLiteral("korvanex.trap.debug=true"));
    qCDebug(sys::lcTrap) << "detail asked for";
    QLoggingCategory::setFilterRules(QString());
    EXPECT_EQ(log.lines(QStringLiteral("korvanex.trap")).size(), 1);
}

TEST(ProgramLog, RotatesPastItsSizeAndKeepsItsFiles)
{
    kxtest::LogFile log(sys::LogLimits{400, 3});
    ASSERT_TRUE(log.started());
    const QString line = QString(60, QLatin1Char('x'));
    for (int i = 0; i < 40; ++i)
        qCInfo(sys::lcOffice).noquote() << i << line;
    const QStringList files = QDir(log.folder()).entryList(QDir::Files, QDir::Name);
    EXPECT_EQ(files, (QStringList{QStringLiteral("korvanex.log"), QStringLiteral("korvanex.log.1"),
                                  QStringLiteral("korvanex.log.2")}));
    for (const QString& f : files)
        EXPECT_LE(QFileInfo(log.path(f)).size(), 400) << f.toStdString();
    // The newest lines in the current file, the ones before them in .1, none lost between.
    const QStringList current = log.lines({}, QStringLiteral("korvanex.log"));
    const QStringList previous = log.lines({}, QStringLiteral("korvanex.log.1"));
    ASSERT_FALSE(current.isEmpty());
    ASSERT_FALSE(previous.isEmpty());
    EXPECT_TRUE(current.last().contains(QStringLiteral("korvanex.office: 39 "))) << current.last().toStdString();
    const int firstCurrent = current.first().section(QStringLiteral("korvanex.office: "), 1).section(QLatin1Char(' '), 0, 0).toInt();
    EXPECT_TRUE(previous.last().contains(QStringLiteral("korvanex.office: %1 ").arg(firstCurrent - 1)))
        << previous.last().toStdString();
}

TEST(ProgramLog, AFolderOrFileThatCannotBeWrittenGivesNoLogAndTheProgramGoesOn)
{
    QTemporaryDir dir;
    QFile plain(dir.filePath(QStringLiteral("plain")));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    // A folder that cannot be made (a file is in its way): no log.
    EXPECT_FALSE(sys::startLog(dir.filePath(QStringLiteral("plain/logs"))));
    EXPECT_TRUE(sys::logFilePath().isEmpty());
    qCWarning(sys::lcTrap) << "goes nowhere";

    // A file whose writes fail (a full disk): the log ends at the first line, the program goes on.
    const QString full = dir.filePath(QStringLiteral("full"));
    ASSERT_TRUE(QDir().mkpath(full));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/full"), full + QStringLiteral("/korvanex.log")));
    ASSERT_TRUE(sys::startLog(full));
    qCWarning(sys::lcTrap) << "cannot be written";
    EXPECT_TRUE(sys::logFilePath().isEmpty());
    qCWarning(sys::lcTrap) << "nor this one";
    sys::stopLog();
}
