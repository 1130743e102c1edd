/*
 * Starts outside programs through one replaceable function and decides which files may be handed
 * to the desktop. startProgram is the single way out: openWithDesktop checks its file first and
 * then goes through it, so a starter installed with setProgramStarter sees both kinds of launch.
 * That starter is shared by the whole process and stays until it is replaced.
 */
#include "platform/sys/process.h"

#include <QFileInfo>
#include <QProcess>

namespace sys {

namespace {

bool startDetachedProcess(const QString& program, const QStringList& arguments) {
    return QProcess::startDetached(program, arguments);
}

ProgramStarter& starter() {
    static ProgramStarter current = startDetachedProcess;
    return current;
}

}  // namespace

ProgramStarter setProgramStarter(ProgramStarter newStarter) {
    ProgramStarter previous = starter();
    // Calling an empty std::function throws, so an empty one is turned into the real starter here
    // and startProgram can call the result without a test.
    starter() = newStarter ? std::move(newStarter) : ProgramStarter(startDetachedProcess);
    return previous;
}

bool startProgram(const QString& program, const QStringList& arguments) {
    if (program.isEmpty())
        return false;
    return starter()(program, arguments);
}

bool openWithDesktop(const QString& localPath) {
    const QFileInfo info(localPath);
    if (localPath.isEmpty() || !info.exists() || isRunnableFile(localPath))
        return false;
    // The file name is passed as one argument, never through a shell.
    return startProgram(QStringLiteral("xdg-open"), {info.absoluteFilePath()});
}

bool isRunnableFile(const QString& localPath) {
    static const QStringList runnable = {
        QStringLiteral("exe"),  QStringLiteral("bat"),     QStringLiteral("com"),
        QStringLiteral("cmd"),  QStringLiteral("pif"),     QStringLiteral("scr"),
        QStringLiteral("msi"),  QStringLiteral("vbs"),     QStringLiteral("vbe"),
        QStringLiteral("js"),   QStringLiteral("jse"),     QStringLiteral("wsf"),
        QStringLiteral("wsh"),  QStringLiteral("ps1"),     QStringLiteral("lnk"),
        QStringLiteral("sh"),   QStringLiteral("bash"),    QStringLiteral("zsh"),
        QStringLiteral("csh"),  QStringLiteral("ksh"),     QStringLiteral("desktop"),
        QStringLiteral("appimage"), QStringLiteral("jar"), QStringLiteral("run"),
        QStringLiteral("bin"),  QStringLiteral("py"),      QStringLiteral("pyw"),
        QStringLiteral("pl"),   QStringLiteral("rb"),      QStringLiteral("php"),
        QStringLiteral("deb"),  QStringLiteral("rpm"),     QStringLiteral("elf"),
        QStringLiteral("so"),   QStringLiteral("out"),     QStringLiteral("x86_64"),
    };
    const QFileInfo info(localPath);
    const QString name = info.fileName();
    // The text after the last dot decides, in any case: "report.pdf.EXE" gives "exe" and is
    // runnable, while "setup" has no dot and is left to the execute-bit test.
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot >= 0 && runnable.contains(name.mid(dot + 1).toLower()))
        return true;
    // Folders usually carry the execute bit too; isFile keeps them from being refused here.
    if (info.exists() && info.isFile() && info.isExecutable())
        return true;
    return false;
}

}  // namespace sys
