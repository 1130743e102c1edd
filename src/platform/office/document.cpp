/*
 * Carries out the document work common to the layers: wording the office's failures, finding who
 * holds a file, and taking over, querying and closing a loaded document. adoptLoaded fills an
 * OpenDocument and ties it to a watch, whose flags closeByProgram then sets around the close. An
 * office failure leaves these functions as a UNO exception, except in closeQuietly, which swallows
 * it.
 */
#include "platform/office/document.h"

#include <com/sun/star/frame/XStorable.hpp>
#include <com/sun/star/util/XCloseable.hpp>
#include <com/sun/star/util/XModifiable.hpp>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>
#include <QRegularExpression>

namespace office {

// "Write failed: at /build/sw/nameuno.cxx:487" loses its location, then the colon left hanging,
// and comes out as "Write failed". A message that was empty from the start gives whenEmpty; one
// that held nothing but a location gives whenInternal.
QString userMessage(const OUString& message, const QString& whenEmpty, const QString& whenInternal)
{
    QString m = qs(message).trimmed();
    if (m.isEmpty())
        return whenEmpty;
    // The office appends where in its own sources it failed: "at /build/.../nameuno.cxx:487".
    static const QRegularExpression location(
        QStringLiteral("(?:\\s*\\bat\\s+)?(?:[\\w.+-]*/)*[\\w.+-]+\\.(?:cxx|hxx|cpp|hpp|cc|c|h|java):\\d+"));
    m.remove(location);
    static const QRegularExpression sourcePath(QStringLiteral("\\S*/source/\\S*"));
    m.remove(sourcePath);
    m = m.trimmed();
    while (!m.isEmpty() && (m.endsWith(QLatin1Char(':')) || m.endsWith(QLatin1Char(',')) || m.endsWith(QLatin1Char('-'))))
        m = m.chopped(1).trimmed();
    return m.isEmpty() ? whenInternal : m;
}

namespace {

// The fields of a lock file: the user's name in the office, the system user, the host, the time,
// the office's profile; separated by commas, ended by a semicolon, "\" escaping either.
QStringList lockFields(const QByteArray& content)
{
    QStringList fields;
    QString field;
    const QString text = QString::fromUtf8(content);
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // "Doe\, J,jd;" gives "Doe, J" and "jd". A backslash that ends the text escapes nothing
        // and is kept as it is.
        if (c == QLatin1Char('\\') && i + 1 < text.size()) {
            field += text[++i];
        } else if (c == QLatin1Char(',')) {
            fields << field;
            field.clear();
        } else if (c == QLatin1Char(';')) {
            break;
        } else {
            field += c;
        }
    }
    // The last field has no comma after it, so it is added here, whether a semicolon or the end of
    // the text closed it.
    fields << field;
    return fields;
}

}   // namespace

QString documentHolder(const QString& path)
{
    const QFileInfo file(path);
    const QString lockPath = file.absoluteDir().filePath(QStringLiteral(".~lock.%1#").arg(file.fileName()));
    QFile lock(lockPath);
    if (!lock.exists() || !lock.open(QIODevice::ReadOnly))
        return {};
    const QStringList f = lockFields(lock.read(4096));
    lock.close();
    // value() gives an empty string for a field the lock does not have, so a short or empty lock
    // file is read without a bounds check.
    const QString officeUser = f.value(0).trimmed(), systemUser = f.value(1).trimmed(), host = f.value(2).trimmed();
    const QString profile = programProfileOf(fromFileUrl(f.value(4).trimmed()));
    const bool thisHost = host.compare(QSysInfo::machineHostName(), Qt::CaseInsensitive) == 0;
    // A profile path can be checked only on the machine it belongs to. A lock from another host,
    // or one whose profile is not the program's, is reported as held and left in place.
    if (thisHost && !profile.isEmpty()) {
        if (!isLiveProfile(profile)) {
            QFile::remove(lockPath);   // its office stopped without removing it
            return {};
        }
        if (isOwnProfile(profile))
            return {};
    }
    // A lock that names nobody still means the file is taken; "?" keeps that apart from the empty
    // answer for a free file.
    const QString who = !officeUser.isEmpty() ? officeUser : systemUser;
    return who.isEmpty() ? QStringLiteral("?") : who;
}

void closeQuietly(const Reference<css::lang::XComponent>& comp)
{
    try {
        Reference<css::util::XCloseable> closeable(comp, UNO_QUERY);
        // Passing true hands ownership to whoever vetoes the close, who must then close the
        // component later. A component without XCloseable is disposed of directly.
        if (closeable.is())
            closeable->close(true);
        else if (comp.is())
            comp->dispose();
    } catch (const css::uno::Exception&) {
        // It goes either way: nothing of it is kept.
    }
}

void adoptLoaded(OpenDocument& doc, const std::shared_ptr<Process>& process, const Reference<css::lang::XComponent>& comp,
                 const QString& path, bool asNew, const QString& fallbackFilter)
{
    doc.process = process;
    doc.component = comp;
    doc.model.set(comp, UNO_QUERY);
    doc.watch = std::make_shared<DocumentWatch>();
    Process::Impl::watch(comp, doc.watch, process);
    const QString loaded = loadedFilter(doc.model);
    // For a new document the format that goes with the template comes first, then the loaded one,
    // then the fallback. Its path is not set, since the file it was made from is not where it is
    // to be saved.
    if (asNew) {
        const QString own = documentFilterOfTemplate(loaded);
        doc.filter = !own.isEmpty() ? own : (loaded.isEmpty() ? fallbackFilter : loaded);
    } else {
        doc.filter = loaded.isEmpty() ? fallbackFilter : loaded;
        doc.path = QFileInfo(path).absoluteFilePath();
    }
    Reference<css::frame::XStorable> st(comp, UNO_QUERY);
    doc.readOnly = st.is() && st->isReadonly();
}

bool OpenDocument::modified() const
{
    return Reference<css::util::XModifiable>(model, UNO_QUERY_THROW)->isModified();
}

void OpenDocument::setModified(bool on) const
{
    Reference<css::util::XModifiable>(model, UNO_QUERY_THROW)->setModified(on);
}

void closeByProgram(OpenDocument& doc)
{
    // The order matters: closing is set first so that it already stands while the office announces
    // the close, and closed only once close returns, so a close that throws does not mark the
    // document closed here.
    doc.watch->closing = true;
    Reference<css::util::XCloseable>(doc.component, UNO_QUERY_THROW)->close(true);
    doc.watch->closed = true;
}

}   // namespace office
