/*
 * Checks the system version, the choice of the help file and the starting of outside programs,
 * without launching anything. StarterSpy puts itself in place of the process-wide program starter,
 * so openHelp, startProgram and openWithDesktop run their own checks and then hand over a program
 * name and argument list that the test can read. An empty record is as telling as a full one: it
 * shows that the call was refused before the starter was reached. The starter and the program
 * folder are shared state, so the tests put them back when done.
 */
#include "platform/sys/help.h"
#include "platform/sys/process.h"
#include "platform/sys/system.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

// Records what would be started, without starting anything.
class StarterSpy {
public:
    // The installed function holds this, so a spy must stay where it was built for as long as it
    // is installed. The former starter is kept and put back by the destructor, which lets spies
    // follow one another in separate scopes.
    explicit StarterSpy(bool result = true) {
        previous_ = sys::setProgramStarter([this, result](const QString& p, const QStringList& a) {
            started.emplace_back(p, a);
            return result;
        });
    }
    ~StarterSpy() { sys::setProgramStarter(previous_); }
    std::vector<std::pair<QString, QStringList>> started;

private:
    sys::ProgramStarter previous_;
};

// Opening for writing is enough to create an empty file. A failed ASSERT leaves this helper only;
// the calling test goes on.
void touch(const QString& path) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
}

}  // namespace

TEST(SystemVersion, IsMajorDotMinor) {
    const QString version = sys::Version_OS();
    // Exactly two numbers without leading zeros: "6.1" matches, "06.1" and "6.1.3" do not.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^(0|[1-9]\\d*)\\.(0|[1-9]\\d*)$"))
                    .match(version)
                    .hasMatch())
        << version.toStdString();
}

TEST(HelpFile, ChoosesTheCompiledHelpBesideTheProgramWhenItIsThere) {
    QTemporaryDir dir;
    // Without the file: the name and .hlp, without a folder, and no help to show.
    EXPECT_EQ(sys::chooseHelpFile(dir.path(), QStringLiteral("KORVANEX")), QStringLiteral("KORVANEX.hlp"));
    // The folder must be set before Init_Aide, which takes it as the place to look for the help
    // file.
    sys::setProgramFolder(dir.path());
    sys::Init_Aide(QStringLiteral("KORVANEX"));
    EXPECT_EQ(sys::helpFile(), QStringLiteral("KORVANEX.hlp"));
    EXPECT_FALSE(sys::helpAvailable());
    {
        StarterSpy spy;
        EXPECT_FALSE(sys::openHelp());
        EXPECT_TRUE(spy.started.empty());
    }

    // With the file, whatever the system's version.
    touch(dir.path() + QStringLiteral("/KORVANEX.chm"));
    // Called again because the file has only now been created; the choice above was made without
    // it.
    sys::Init_Aide(QStringLiteral("KORVANEX"));
    EXPECT_EQ(sys::helpFile(), dir.path() + QStringLiteral("/KORVANEX.chm"));
    EXPECT_TRUE(sys::helpAvailable());
    {
        StarterSpy spy;
        EXPECT_TRUE(sys::openHelp());
        ASSERT_EQ(spy.started.size(), 1u);
        EXPECT_EQ(spy.started[0].first, QStringLiteral("xdg-open"));
        EXPECT_EQ(spy.started[0].second, QStringList({dir.path() + QStringLiteral("/KORVANEX.chm")}));
    }
    {
        // The file is there this time, so the false comes from the starter's own result being
        // passed through.
        StarterSpy spy(false);  // no viewer could be started
        EXPECT_FALSE(sys::openHelp());
    }
    // The program folder outlives the test, while the temporary folder it names is about to be
    // deleted.
    sys::setProgramFolder(QString());
}

TEST(HelpFile, FindsAHelpFileCopiedInAnotherCase) {
    QTemporaryDir dir;
    touch(dir.path() + QStringLiteral("/korvanex.CHM"));
    // The trailing slash must not be doubled, and the result carries the spelling found on disk:
    // on a case-sensitive file system "KORVANEX.chm" would not open it.
    EXPECT_EQ(sys::chooseHelpFile(dir.path() + u'/', QStringLiteral("KORVANEX")),
              dir.path() + QStringLiteral("/korvanex.CHM"));
}

TEST(OutsidePrograms, StartWithAnArgumentVector) {
    StarterSpy spy;
    // An argument with blanks, quotes and shell characters stays one argument.
    const QString argument = QStringLiteral("D:\\DOCS\\,proj 1,clé\"; rm -rf ~");
    EXPECT_TRUE(sys::startProgram(QStringLiteral("/opt/viewer/bin/viewer"), {argument}));
    ASSERT_EQ(spy.started.size(), 1u);
    EXPECT_EQ(spy.started[0].second, QStringList({argument}));
    // An empty program name is refused before the starter is called, so the count stays at one.
    EXPECT_FALSE(sys::startProgram(QString(), {}));
    EXPECT_EQ(spy.started.size(), 1u);
}

TEST(OutsidePrograms, OpenWithDesktopOnlyForAnExistingFile) {
    QTemporaryDir dir;
    const QString doc = dir.path() + QStringLiteral("/plan de masse.pdf");
    StarterSpy spy;
    EXPECT_FALSE(sys::openWithDesktop(doc));
    touch(doc);
    EXPECT_TRUE(sys::openWithDesktop(doc));
    ASSERT_EQ(spy.started.size(), 1u);
    EXPECT_EQ(spy.started[0].first, QStringLiteral("xdg-open"));
    EXPECT_EQ(spy.started[0].second, QStringList({doc}));

    // Programs and scripts are never handed to the opener.
    const QString launcher = dir.path() + QStringLiteral("/devis.desktop");
    touch(launcher);
    EXPECT_FALSE(sys::openWithDesktop(launcher));
    // The same PDF was accepted above; the execute bit alone turns it into a refusal.
    QFile::setPermissions(doc, QFile::permissions(doc) | QFileDevice::ExeOwner);
    EXPECT_FALSE(sys::openWithDesktop(doc));
    EXPECT_EQ(spy.started.size(), 1u);
}

TEST(OutsidePrograms, ProgramsAndScriptsAreRunnable) {
    QTemporaryDir dir;
    struct Case {
        const char* name;
        bool runnable;
    };
    // None of these files exists, so the answer rests on the suffix, compared without regard to
    // case.
    const Case cases[] = {
        {"a.EXE", true},  {"a.bat", true},     {"a.Com", true},      {"a.sh", true},
        {"a.desktop", true}, {"a.AppImage", true}, {"a.jar", true},  {"a.run", true},
        {"a.py", true},   {"a.cmd", true},     {"a.pdf", false},     {"a.docx", false},
        {"00012_00.SOC", false}, {"plan.dwg", false}, {"sans extension", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sys::isRunnableFile(dir.path() + u'/' + QString::fromUtf8(c.name)), c.runnable)
            << c.name;
    // A harmless name with the execute bit set is a program all the same.
    const QString script = dir.path() + QStringLiteral("/facture.pdf");
    touch(script);
    EXPECT_FALSE(sys::isRunnableFile(script));
    QFile::setPermissions(script, QFile::permissions(script) | QFileDevice::ExeOwner);
    EXPECT_TRUE(sys::isRunnableFile(script));
}
