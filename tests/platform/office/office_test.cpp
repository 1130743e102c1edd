/*
 * Runs real office processes through their whole life: start, load, watch, close, end, sudden
 * death, and saving a text to disk. Process gives the handle, its impl() loads documents and
 * checks the connection, and a DocumentWatch records that a document was closed. Cases using
 * start() get an office of their own, while the shared() case tests the one handed out per App.
 * Each case ends or kills the offices it started, so documents must be loaded before that point.
 */
#include "platform/office/office.h"
#include "platform/office/uno.h"

#include <com/sun/star/util/XCloseable.hpp>
#include <com/sun/star/frame/XStorable.hpp>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>

using namespace office;

namespace {

Reference<css::lang::XComponent> newText(const Process& p)
{
    return p.impl().load(QStringLiteral("private:factory/swriter"), {prop("Hidden", true)});
}

}   // namespace

TEST(OfficeProcess, StartsConnectsCountsDocumentsAndEnds)
{
    auto p = Process::start(App::Writer, {true});
    ASSERT_TRUE(p->isAlive());
    EXPECT_TRUE(p->headless());
    EXPECT_TRUE(QFileInfo(p->profileDir()).isDir());
    EXPECT_EQ(p->documentCount(), 0);

    auto doc = newText(*p);
    ASSERT_TRUE(doc.is());
    EXPECT_EQ(p->documentCount(), 1);

    auto watch = std::make_shared<DocumentWatch>();
    // The flag is read right after close(true) with no waiting, so the close must be reported
    // before that call returns.
    Process::Impl::watch(doc, watch);
    EXPECT_FALSE(watch->closed.load());
    Reference<css::util::XCloseable>(doc, UNO_QUERY_THROW)->close(true);
    EXPECT_TRUE(watch->closed.load());
    EXPECT_EQ(p->documentCount(), 0);

    // Both are read while the office runs, as they identify what must be gone after terminate().
    const QString profile = p->profileDir();
    const qint64 pid = p->pid();
    p->terminate();
    EXPECT_FALSE(p->isAlive());
    EXPECT_FALSE(processRunning(pid));
    EXPECT_FALSE(QFileInfo::exists(profile));
    EXPECT_THROW(p->impl().check(), Error);
}

TEST(OfficeProcess, AKilledOfficeIsNoticedAndReportedAsAnError)
{
    auto p = Process::start(App::Calc, {true});
    ASSERT_TRUE(p->isAlive());
    auto doc = p->impl().load(QStringLiteral("private:factory/scalc"), {prop("Hidden", true)});
    auto watch = std::make_shared<DocumentWatch>();
    Process::Impl::watch(doc, watch);
    ::kill(static_cast<pid_t>(p->pid()), SIGKILL);
    // The kill is noticed in the office's own time, hence the polling: 1200 rounds of 50 ms make
    // 60 seconds.
    for (int i = 0; i < 1200 && p->isAlive(); ++i)   // a minute at most
        QThread::msleep(50);
    EXPECT_FALSE(p->isAlive());
    EXPECT_EQ(p->documentCount(), 0);
    try {
        p->impl().check();
        ADD_FAILURE() << "no error";
    } catch (const Error& e) {
        EXPECT_TRUE(e.description().contains("no longer running")) << e.description().toStdString();
    }
    // Nothing of it stays behind once the program lets it go.
    const QString profile = p->profileDir();
    // The document reference is dropped before the process handle; the profile is then checked at
    // once, so its removal must finish within the release.
    doc.clear();
    p.reset();
    EXPECT_FALSE(QFileInfo::exists(profile));
}

TEST(OfficeProcess, SharedProcessIsReusedAndRestartedAfterItDied)
{
    auto a = Process::shared(App::Writer);
    auto b = Process::shared(App::Writer);
    EXPECT_EQ(a.get(), b.get());
    auto c = Process::shared(App::Calc);
    EXPECT_NE(a->pid(), c->pid());   // never the same office for texts and workbooks
    ::kill(static_cast<pid_t>(a->pid()), SIGKILL);
    for (int i = 0; i < 1200 && a->isAlive(); ++i)   // a minute at most
        QThread::msleep(50);
    auto d = Process::shared(App::Writer);
    // Since a and b still hold the dead process, its address cannot be reused, and differing
    // pointers prove a new object.
    EXPECT_NE(d.get(), a.get());
    EXPECT_TRUE(d->isAlive());
    d->terminate();
    c->terminate();
}

TEST(OfficeStore, WritesWholeFileThroughATemporaryName)
{
    QTemporaryDir dir;
    auto p = Process::start(App::Writer, {true});
    auto doc = newText(*p);
    Reference<css::frame::XModel> model(doc, UNO_QUERY_THROW);
    const QString target = dir.filePath(QStringLiteral("00012_00.SOC"));
    storeWhole(model, target, QStringLiteral("MS Word 97"), true);
    QFile f(target);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.read(4).toHex(), QByteArray("d0cf11e0"));   // Word 97 container
    // Hidden files are counted too, so a leftover temporary with a leading dot would make this 2.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);   // no temporary left
    // The folder "missing" is never created, so the store has nowhere to write and must throw.
    EXPECT_THROW(storeWhole(model, dir.filePath(QStringLiteral("missing/x.doc")), QStringLiteral("MS Word 97"), true), Error);
    p->terminate();
}
