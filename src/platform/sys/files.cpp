/*
 * Writes bytes to disk through POSIX calls and checks codes meant for file names. A full write
 * goes to a temporary file that is then renamed over the target, while an append goes straight to
 * the end of the file. Both share the same write loop and turn errno into a sys::Error naming the
 * file.
 */
#include "platform/sys/files.h"

#include "platform/sys/error.h"

#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sys {

namespace {

QString systemError(int code) { return QString::fromLocal8Bit(std::strerror(code)); }

// Takes the code as a parameter because cleanup calls made before throwing can change errno.
Error writeError(const QString& path, int code) {
    return Error(QStringLiteral("Le fichier %1 ne peut pas être écrit : %2")
                     .arg(path, systemError(code)));
}

// write may accept less than asked: if 4096 of 10000 bytes go through, the loop continues with the
// other 5904. A signal interruption is retried; on false, errno still tells the caller why.
bool writeAll(int fd, const char* data, qsizetype size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, static_cast<size_t>(size));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= n;
    }
    return true;
}

}  // namespace

void writeFileAtomically(const QString& localPath, const QByteArray& data) {
    const QFileInfo info(localPath);
    if (info.isDir())
        throw Error(QStringLiteral("Le fichier %1 ne peut pas être écrit : c'est un dossier.")
                        .arg(localPath));
    const QByteArray target = QFile::encodeName(info.absoluteFilePath());
    // The temporary file sits in the target's folder because rename cannot cross file systems.
    // mkstemp replaces the X's in place, so temp then holds the real name used by unlink and
    // rename.
    QByteArray temp = QFile::encodeName(info.absolutePath()) + "/." +
                      QFile::encodeName(info.fileName()) + ".XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0)
        throw writeError(localPath, errno);
    // A new file gets the usual permissions (mkstemp gives 0600); a replaced one keeps its own.
    mode_t mode = 0666;
    // The mask can be read only by setting another, so it is put back at once.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    // With a mask of 022, 0666 becomes 0644.
    mode &= ~mask;
    struct stat st {};
    // Keeps the permission bits and drops the file type that st_mode also carries.
    if (::stat(target.constData(), &st) == 0)
        mode = st.st_mode & 07777;
    ::fchmod(fd, mode);

    // The data must reach the disk before the rename, or a crash could leave the target's name on
    // an incomplete file.
    if (!writeAll(fd, data.constData(), data.size()) || ::fsync(fd) != 0) {
        const int code = errno;
        ::close(fd);
        ::unlink(temp.constData());
        throw writeError(localPath, code);
    }
    // close can report a late write error, so the target is still untouched at this point.
    if (::close(fd) != 0) {
        const int code = errno;
        ::unlink(temp.constData());
        throw writeError(localPath, code);
    }
    if (::rename(temp.constData(), target.constData()) != 0) {
        const int code = errno;
        ::unlink(temp.constData());
        throw writeError(localPath, code);
    }
    // Make the rename itself durable.
    const int dirFd = ::open(QFile::encodeName(info.absolutePath()).constData(), O_RDONLY | O_DIRECTORY);
    // The new file is already in place here, so a folder that cannot be opened is not reported as
    // a failure.
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
}

void appendToFile(const QString& localPath, const QByteArray& data) {
    const QByteArray name = QFile::encodeName(localPath);
    // O_APPEND moves to the current end at each write, even if another process has lengthened the
    // file meanwhile.
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
    if (fd < 0)
        throw writeError(localPath, errno);
    if (!writeAll(fd, data.constData(), data.size())) {
        const int code = errno;
        ::close(fd);
        throw writeError(localPath, code);
    }
    if (::close(fd) != 0)
        throw writeError(localPath, errno);
}

bool codeFitsFileName(const QString& code)
{
    // Refused anywhere in the code: "A..B" fails while "A.1" passes.
    if (code.contains(QLatin1String("..")))
        return false;
    for (QChar c : code) {
        // Control characters such as tab are refused too; a space, 32, is accepted.
        if (c.unicode() < 32 || QStringLiteral("\\/:*?\"<>|").contains(c))
            return false;
    }
    return true;
}

QString codeRefusedMessage(const QString& code)
{
    return QStringLiteral("Le code \"%1\" ne peut pas servir de nom de fichier : il ne doit contenir ni \"..\", "
                          "ni aucun des caractères \\ / : * ? \" < > |")
        .arg(code);
}

}  // namespace sys
