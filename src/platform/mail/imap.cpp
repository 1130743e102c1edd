// The inbox over IMAP: one TLS connection per call, opened by the transfer library, over which the
// few commands needed are spoken directly. The inbox is opened read-only (EXAMINE) and messages
// are read with BODY.PEEK, so listing or opening a mail never marks it as read.
#include "platform/mail/mail.h"
#include "platform/sys/log.h"

#include <QElapsedTimer>
#include <QRegularExpression>

#include <curl/curl.h>
#include <poll.h>

#include <mutex>

namespace mail {

// Runs IMAP as blocking pairs of command and answer. Each public function builds a Session, which
// connects in its constructor, then calls login(), then examineInbox(), and only then sends UID
// commands, since the server accepts those only once a mailbox is open. command() sends a tagged
// line and gathers the answer through readResponseLine(), which takes its bytes from buffer_,
// refilled from the connection by fill(). Failures of the exchange are thrown as ImapError, and
// leaving the function by return or exception ends the session through the destructor.
ImapError::ImapError(Kind kind, const QString& description)
    : std::runtime_error(description.toStdString()), kind_(kind)
{
}

namespace {

// One command's complete answer: the tagged line that ends it, split in two, and the lines that
// came before it in the order received.
struct Response {
    QByteArray status;                 // OK, NO or BAD
    QByteArray statusText;             // the rest of the tagged line
    struct Untagged {
        QByteArray text;               // the line, literals left out
        std::vector<QByteArray> literals;
    };
    std::vector<Untagged> untagged;
};

class Session {
public:
    explicit Session(const ImapAccount& a) : account_(a)
    {
        static std::once_flag once;
        // The library's global setup must come before its other calls, and call_once keeps it to a
        // single run even when several threads open sessions.
        std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
        // The name is pasted into a URL below. Refusing characters such as a colon, slash or @
        // keeps it from being read as a port, a path or a user.
        static const QRegularExpression host(QStringLiteral("^[A-Za-z0-9.-]+$"));
        if (!host.match(a.server).hasMatch())
            throw ImapError(ImapError::Kind::Connection,
                            QStringLiteral("le nom du serveur de messagerie « %1 » n'est pas valable.").arg(a.server));
        h_ = curl_easy_init();
        const QByteArray url = QStringLiteral("imaps://%1:%2/").arg(a.server).arg(a.port).toUtf8();
        curl_easy_setopt(h_, CURLOPT_URL, url.constData());
        // Makes the perform call stop once the connection is up, leaving it open for
        // curl_easy_send and curl_easy_recv.
        curl_easy_setopt(h_, CURLOPT_CONNECT_ONLY, 1L);
        curl_easy_setopt(h_, CURLOPT_SSL_VERIFYPEER, 1L);
        // The value 2 requires the certificate to match the host name, in addition to the check of
        // its issuer above.
        curl_easy_setopt(h_, CURLOPT_SSL_VERIFYHOST, 2L);
        curl_easy_setopt(h_, CURLOPT_CONNECTTIMEOUT_MS, long(a.timeoutMs));
        // Keeps the library from using signals for its timeouts, which would disturb a program
        // with several threads.
        curl_easy_setopt(h_, CURLOPT_NOSIGNAL, 1L);
        const QByteArray ca = a.extraCaFile.toLocal8Bit();
        if (!ca.isEmpty())
            curl_easy_setopt(h_, CURLOPT_CAINFO, ca.constData());
        const CURLcode rc = curl_easy_perform(h_);
        if (rc != CURLE_OK) {
            const QString why = QString::fromUtf8(curl_easy_strerror(rc));
            if (rc == CURLE_PEER_FAILED_VERIFICATION || rc == CURLE_SSL_CACERT_BADFILE)
                throw ImapError(ImapError::Kind::Connection,
                                QStringLiteral("le certificat du serveur de messagerie %1 n'a pas pu être vérifié (%2).")
                                    .arg(a.server, why));
            throw ImapError(ImapError::Kind::Connection,
                            QStringLiteral("le serveur de messagerie %1 (port %2) ne répond pas (%3).")
                                .arg(a.server).arg(a.port).arg(why));
        }
        // The raw socket is needed only for poll() in wait(); data goes through the library, which
        // does the encryption.
        curl_socket_t s = CURL_SOCKET_BAD;
        curl_easy_getinfo(h_, CURLINFO_ACTIVESOCKET, &s);
        socket_ = s;
        // The transfer library has read the server's greeting and capabilities already.
    }
    ~Session()
    {
        if (h_) {
            // send() can throw, and an exception leaving a destructor would end the whole process,
            // so a failure here is only logged.
            try {
                send("LOGOUT");
            } catch (const std::exception& e) {
                // The session ends whether the server heard its end or not.
                qCInfo(sys::lcBestEffort) << "mail server not told the session's end:" << e.what();
            }
            curl_easy_cleanup(h_);
        }
    }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Builds an IMAP quoted string. Line breaks and null bytes cannot appear in one, even escaped,
    // so they are refused; a line break would end the command early.
    static QByteArray quoted(const QString& s)
    {
        QByteArray b = s.toUtf8();
        if (b.contains('\r') || b.contains('\n') || b.contains('\0'))
            throw ImapError(ImapError::Kind::Protocol, QStringLiteral("un texte envoyé au serveur contient un saut de ligne."));
        // Backslashes are doubled first. In the other order, the backslashes added before the
        // quotes would be doubled too, and the quotes would end the string. The text a"b becomes
        // "a\"b".
        b.replace('\\', "\\\\").replace('"', "\\\"");
        return '"' + b + '"';
    }

    void login()
    {
        // Checked here and not by ok(), so that a refusal is reported as Kind::Login and the
        // caller can tell a wrong password from a protocol failure.
        const Response r = command("LOGIN " + quoted(account_.user) + ' ' + quoted(account_.password));
        if (r.status != "OK")
            throw ImapError(ImapError::Kind::Login,
                            QStringLiteral("le serveur a refusé l'utilisateur ou le mot de passe (%1).")
                                .arg(QString::fromUtf8(r.statusText).trimmed()));
    }

    // Opens the inbox read-only; returns its UIDVALIDITY.
    std::uint32_t examineInbox()
    {
        const Response r = command("EXAMINE INBOX");
        ok(r);
        static const QRegularExpression re(QStringLiteral("\\[UIDVALIDITY (\\d+)\\]"));
        // The value arrives in an untagged line such as "* OK [UIDVALIDITY 42]", so the collected
        // lines are searched, not the tagged one.
        for (const auto& u : r.untagged)
            if (const auto m = re.match(QString::fromLatin1(u.text)); m.hasMatch())
                return m.captured(1).toUInt();
        throw ImapError(ImapError::Kind::Protocol, QStringLiteral("le serveur ne donne pas l'identité de la boîte de réception."));
    }

    // Sends one command and blocks until its tagged line arrives. A NO or BAD answer is returned,
    // not thrown; the caller must check it, through ok() or by itself.
    Response command(const QByteArray& cmd)
    {
        const QByteArray tag = "K" + QByteArray::number(++tag_);
        send(tag + ' ' + cmd);
        Response r;
        for (;;) {
            Response::Untagged line;
            readResponseLine(line);
            // The space after the tag matters: without it K1 would also match a line tagged K10.
            // For "K1 OK done", rest is "OK done", which splits into status "OK" and text "done".
            if (line.text.startsWith(tag + ' ')) {
                const QByteArray rest = line.text.mid(tag.size() + 1);
                const int sp = rest.indexOf(' ');
                r.status = sp < 0 ? rest.trimmed() : rest.left(sp);
                r.statusText = sp < 0 ? QByteArray() : rest.mid(sp + 1);
                return r;
            }
            // The server is closing, so the tagged line being waited for may never come.
            if (line.text.startsWith("* BYE"))
                throw ImapError(ImapError::Kind::Connection, QStringLiteral("le serveur de messagerie a fermé la connexion."));
            r.untagged.push_back(std::move(line));
        }
    }

    static void ok(const Response& r)
    {
        if (r.status != "OK")
            throw ImapError(ImapError::Kind::Protocol,
                            QStringLiteral("le serveur de messagerie a répondu : %1").arg(QString::fromUtf8(r.statusText).trimmed()));
    }

private:
    void wait(short events)
    {
        pollfd p{static_cast<int>(socket_), events, 0};
        // The time limit covers one wait, not a whole command, so a long message can take longer
        // in total as long as data keeps arriving. A timeout (0) and a poll error (-1) are treated
        // alike.
        const int rc = ::poll(&p, 1, account_.timeoutMs);
        if (rc <= 0)
            throw ImapError(ImapError::Kind::Connection, QStringLiteral("le serveur de messagerie ne répond plus."));
    }

    void send(const QByteArray& line)
    {
        const QByteArray data = line + "\r\n";
        size_t done = 0;
        // The library may accept only part of the data; done counts what has gone, and the next
        // turn sends the rest. When nothing can be taken, wait() blocks until the socket is
        // writable.
        while (done < size_t(data.size())) {
            size_t n = 0;
            const CURLcode rc = curl_easy_send(h_, data.constData() + done, size_t(data.size()) - done, &n);
            if (rc == CURLE_AGAIN) {
                wait(POLLOUT);
                continue;
            }
            if (rc != CURLE_OK)
                throw ImapError(ImapError::Kind::Connection,
                                QStringLiteral("la connexion au serveur de messagerie est perdue (%1).")
                                    .arg(QString::fromUtf8(curl_easy_strerror(rc))));
            done += n;
        }
    }

    void fill()
    {
        char buf[16384];
        for (;;) {
            size_t n = 0;
            // Receiving is tried before waiting because the library may already hold decrypted
            // bytes, for which poll() would not report the socket as readable.
            const CURLcode rc = curl_easy_recv(h_, buf, sizeof buf, &n);
            if (rc == CURLE_AGAIN) {
                wait(POLLIN);
                continue;
            }
            // A successful read of 0 bytes means that the server closed the connection.
            if (rc != CURLE_OK || n == 0)
                throw ImapError(ImapError::Kind::Connection,
                                QStringLiteral("la connexion au serveur de messagerie est perdue (%1).")
                                    .arg(QString::fromUtf8(curl_easy_strerror(rc))));
            buffer_.append(buf, qsizetype(n));
            return;
        }
    }

    QByteArray readLine()
    {
        for (;;) {
            // A read may end in the middle of a line or bring several. What follows the line break
            // stays in buffer_ for the next call, and an incomplete line waits there for more
            // bytes.
            const int end = buffer_.indexOf("\r\n");
            if (end >= 0) {
                QByteArray line = buffer_.left(end);
                buffer_.remove(0, end + 2);
                return line;
            }
            fill();
        }
    }

    // Takes exactly n bytes, line breaks included, since a literal's content is not split into
    // lines.
    QByteArray readBytes(qsizetype n)
    {
        while (buffer_.size() < n)
            fill();
        QByteArray out = buffer_.left(n);
        buffer_.remove(0, n);
        return out;
    }

    // One response line, with the literals ({n} at a line's end) it carries.
    void readResponseLine(Response::Untagged& out)
    {
        static const QRegularExpression literal(QStringLiteral("\\{(\\d+)\\}$"));
        for (;;) {
            const QByteArray part = readLine();
            out.text += part;
            // Latin-1 maps each byte to one character, so a line with bytes in another encoding
            // can still be matched.
            const auto m = literal.match(QString::fromLatin1(part));
            if (!m.hasMatch())
                return;
            // For "* 3 FETCH (UID 42 BODY[] {1200}", the next 1200 bytes go into literals, then
            // the loop reads the rest of the line, here ")". Because text joins the pieces, a UID
            // placed after the literal is found as well.
            out.literals.push_back(readBytes(m.captured(1).toLongLong()));
        }
    }

    ImapAccount account_;
    CURL* h_ = nullptr;
    curl_socket_t socket_ = CURL_SOCKET_BAD;
    // Bytes received but not yet consumed; the front is the next byte of the server's answer.
    QByteArray buffer_;
    int tag_ = 0;
};

// Returns 0 when the line has no UID, which is unambiguous because IMAP numbers UIDs from 1.
std::uint32_t uidOf(const QByteArray& fetchLine)
{
    static const QRegularExpression re(QStringLiteral("UID (\\d+)"));
    const auto m = re.match(QString::fromLatin1(fetchLine));
    return m.hasMatch() ? m.captured(1).toUInt() : 0;
}

}  // namespace

InboxListing listInboxFrom(const ImapAccount& account, const QString& address,
                           const std::function<void(const QString&)>& progress)
{
    Session s(account);
    s.login();
    InboxListing out;
    out.uidValidity = s.examineInbox();
    // An empty address still connects, logs in and reports the UIDVALIDITY, but runs no search and
    // lists no mails.
    if (address.isEmpty())
        return out;
    QByteArray search = "UID SEARCH ";
    // The two encodings differ as soon as the address holds a character outside ASCII, and the
    // server must then be told the charset.
    if (address.toUtf8() != address.toLatin1())
        search += "CHARSET UTF-8 ";
    const Response r = s.command(search + "FROM " + Session::quoted(address));
    Session::ok(r);
    std::vector<std::uint32_t> uids;
    for (const auto& u : r.untagged)
        if (u.text.startsWith("* SEARCH"))
            for (const QByteArray& n : u.text.mid(8).simplified().split(' '))
                if (!n.isEmpty())
                    uids.push_back(n.toUInt());
    // Batches are cut from the sorted list, so sorting each batch by UID further down is enough to
    // put the whole listing in ascending order.
    std::sort(uids.begin(), uids.end());

    // In batches, so a large result does not make one huge answer.
    for (size_t i = 0; i < uids.size(); i += 50) {
        QByteArray set;
        for (size_t j = i; j < std::min(uids.size(), i + 50); ++j)
            set += (set.isEmpty() ? "" : ",") + QByteArray::number(uids[j]);
        const Response f = s.command("UID FETCH " + set + " (UID BODY.PEEK[])");
        Session::ok(f);
        std::vector<ListedMail> batch;
        for (const auto& u : f.untagged) {
            // A server may send unrequested lines, such as a FETCH that only reports flags;
            // without a literal there is no message to parse.
            if (u.literals.empty() || !u.text.contains("FETCH"))
                continue;
            ListedMail m;
            m.uid = uidOf(u.text);
            m.message = parseMessage(u.literals.front());
            // Called in the order the server answered, before the batch is sorted. The test is
            // needed because the default is an empty function, and calling one throws.
            if (progress)
                progress(m.message.address);
            batch.push_back(std::move(m));
        }
        std::sort(batch.begin(), batch.end(), [](const ListedMail& a, const ListedMail& b) { return a.uid < b.uid; });
        for (auto& m : batch)
            out.mails.push_back(std::move(m));
    }
    return out;
}

QByteArray fetchInboxMessage(const ImapAccount& account, std::uint32_t uidValidity, std::uint32_t uid)
{
    Session s(account);
    s.login();
    // A UID identifies a message only under the same UIDVALIDITY; after a change the same number
    // could belong to another mail, so nothing is fetched.
    if (s.examineInbox() != uidValidity)
        throw ImapError(ImapError::Kind::Changed,
                        QStringLiteral("la boîte de réception a été reconstruite depuis la liste : listez les mails à nouveau."));
    const Response f = s.command("UID FETCH " + QByteArray::number(uid) + " (UID BODY.PEEK[])");
    Session::ok(f);
    for (const auto& u : f.untagged)
        if (!u.literals.empty() && uidOf(u.text) == uid)
            return u.literals.front();
    throw ImapError(ImapError::Kind::Changed, QStringLiteral("ce mail n'est plus dans la boîte de réception."));
}

}  // namespace mail
