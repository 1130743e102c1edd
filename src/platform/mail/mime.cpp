// Messages written and read with the MIME library.
#include "platform/mail/mail.h"

#include "platform/sys/error.h"

#include <QFile>
#include <QFileInfo>

#include <gmime/gmime.h>

#include <mutex>

namespace mail {

namespace {

// std::call_once lets several threads reach their first message together: one runs g_mime_init and
// the others wait until it is done. draftMessage and parseMessage both call this before their
// first GMime call.
void initMime()
{
    static std::once_flag once;
    std::call_once(once, [] { g_mime_init(); });
}

// Owns the one reference a GMime constructor returns and drops it when the scope ends, also when
// an exception leaves the function. Containers take a reference of their own when a part is added
// to them, so the wrapper may go while the message lives on. Copying is barred because two
// wrappers would release the same reference twice.
template <typename T>
struct GObjectPtr {
    T* p = nullptr;
    explicit GObjectPtr(T* o) : p(o) {}
    ~GObjectPtr()
    {
        if (p)
            g_object_unref(p);
    }
    GObjectPtr(const GObjectPtr&) = delete;
    GObjectPtr& operator=(const GObjectPtr&) = delete;
    T* get() const { return p; }
};

// GMime returns null for a header or name that is absent; that becomes a null QString here.
QString fromUtf8(const char* s) { return s ? QString::fromUtf8(s) : QString(); }

}  // namespace

// Builds the message as a tree and writes it out as text: without an attachment the empty text
// part is the whole body, otherwise a multipart/mixed holds the text and then the file. Throws
// sys::Error when the attachment cannot be opened.
QByteArray draftMessage(const QString& to, const QString& subject, const QString& attachment)
{
    initMime();
    GObjectPtr<GMimeMessage> msg(g_mime_message_new(TRUE));
    if (!to.isEmpty())
        g_mime_message_add_mailbox(msg.get(), GMIME_ADDRESS_TYPE_TO, nullptr, to.toUtf8().constData());
    g_mime_message_set_subject(msg.get(), subject.toUtf8().constData(), "utf-8");
    // Mail programs that honour this header open the message as a draft to complete and send, not
    // as received mail.
    g_mime_object_set_header(GMIME_OBJECT(msg.get()), "X-Unsent", "1", nullptr);

    GObjectPtr<GMimeTextPart> text(g_mime_text_part_new_with_subtype("plain"));
    g_mime_text_part_set_text(text.get(), "");
    if (attachment.isEmpty()) {
        g_mime_message_set_mime_part(msg.get(), GMIME_OBJECT(text.get()));
    } else {
        QFile f(attachment);
        if (!f.open(QIODevice::ReadOnly))
            throw sys::Error(QStringLiteral("la pièce jointe %1 ne peut pas être lue.").arg(attachment));
        const QByteArray bytes = f.readAll();
        GObjectPtr<GMimeMultipart> mixed(g_mime_multipart_new_with_subtype("mixed"));
        g_mime_multipart_add(mixed.get(), GMIME_OBJECT(text.get()));
        // Only what follows the last dot counts, in either case: "Report.PDF" is sent as
        // application/pdf, "a.pdf.zip" as application/octet-stream.
        const bool pdf = QFileInfo(attachment).suffix().compare(QLatin1String("pdf"), Qt::CaseInsensitive) == 0;
        GObjectPtr<GMimePart> part(g_mime_part_new_with_type("application", pdf ? "pdf" : "octet-stream"));
        g_mime_part_set_filename(part.get(), QFileInfo(attachment).fileName().toUtf8().constData());
        GObjectPtr<GMimeStream> stream(g_mime_stream_mem_new_with_buffer(bytes.constData(), size_t(bytes.size())));
        // The encoding given here describes the bytes in the stream, which are the raw file; the
        // base64 set on the part below is what they are written out in.
        GObjectPtr<GMimeDataWrapper> content(g_mime_data_wrapper_new_with_stream(stream.get(), GMIME_CONTENT_ENCODING_DEFAULT));
        g_mime_part_set_content(part.get(), content.get());
        g_mime_part_set_content_encoding(part.get(), GMIME_CONTENT_ENCODING_BASE64);
        g_mime_multipart_add(mixed.get(), GMIME_OBJECT(part.get()));
        g_mime_message_set_mime_part(msg.get(), GMIME_OBJECT(mixed.get()));
    }
    // The string is the caller's to free. QByteArray copies it up to the first zero byte, which a
    // binary attachment does not cut short because base64 has turned it into plain ASCII.
    char* s = g_mime_object_to_string(GMIME_OBJECT(msg.get()), nullptr);
    QByteArray out(s);
    g_free(s);
    return out;
}

namespace {

// What visit gathers from one message, carried from part to part through the callback's data
// pointer.
struct Walk {
    QString body;
    bool bodyFound = false;
    bool meeting = false;
};

// A part without a Content-Disposition header counts as inline.
bool isAttachment(GMimeObject* part)
{
    GMimeContentDisposition* d = g_mime_object_get_content_disposition(part);
    return d && g_mime_content_disposition_is_attachment(d);
}

// Called for each part of a message in turn. Calendar parts only decide whether it is a meeting
// request and never become the body; containers and parts that are not text are passed over.
void visit(GMimeObject*, GMimeObject* part, gpointer data)
{
    auto* w = static_cast<Walk*>(data);
    if (!GMIME_IS_TEXT_PART(part))
        return;
    GMimeContentType* type = g_mime_object_get_content_type(part);
    if (g_mime_content_type_is_type(type, "text", "calendar")) {
        const char* method = g_mime_content_type_get_parameter(type, "method");
        bool request = method && g_ascii_strcasecmp(method, "REQUEST") == 0;
        if (!request) {
            char* t = g_mime_text_part_get_text(GMIME_TEXT_PART(part));
            // Lines of a calendar may be folded; METHOD stands on a line of its own at the top.
            const QString text = fromUtf8(t).replace(QLatin1String("\r\n "), QString()).replace(QLatin1String("\n "), QString());
            g_free(t);
            // Splitting at the line feed leaves a carriage return at the end of each line, which
            // trimmed() takes off before the comparison.
            for (const QString& line : text.split(QLatin1Char('\n')))
                if (line.trimmed().compare(QLatin1String("METHOD:REQUEST"), Qt::CaseInsensitive) == 0)
                    request = true;
        }
        // Once a request is found, a later calendar part with another method does not undo it.
        w->meeting = w->meeting || request;
        return;
    }
    // The first plain text part that is not an attachment is the body. A flag records it, not the
    // text itself, so an empty first part still keeps later ones out.
    if (!w->bodyFound && g_mime_content_type_is_type(type, "text", "plain") && !isAttachment(part)) {
        char* t = g_mime_text_part_get_text(GMIME_TEXT_PART(part));
        w->body = fromUtf8(t);
        g_free(t);
        w->bodyFound = true;
    }
}

}  // namespace

// Input that GMime cannot parse gives a default Message, not an error.
Message parseMessage(const QByteArray& raw)
{
    initMime();
    Message m;
    GObjectPtr<GMimeStream> stream(g_mime_stream_mem_new_with_buffer(raw.constData(), size_t(raw.size())));
    GObjectPtr<GMimeParser> parser(g_mime_parser_new_with_stream(stream.get()));
    GMimeMessage* parsed = g_mime_parser_construct_message(parser.get(), nullptr);
    if (!parsed)
        return m;
    GObjectPtr<GMimeMessage> msg(parsed);

    // Only the first sender is used. The list belongs to the message and is not released here; an
    // entry that is a group has a name but no address.
    if (InternetAddressList* from = g_mime_message_get_from(msg.get());
        from && internet_address_list_length(from) > 0) {
        InternetAddress* a = internet_address_list_get_address(from, 0);
        m.name = fromUtf8(internet_address_get_name(a));
        if (INTERNET_ADDRESS_IS_MAILBOX(a))
            m.address = fromUtf8(internet_address_mailbox_get_addr(INTERNET_ADDRESS_MAILBOX(a)));
    }
    m.subject = fromUtf8(g_mime_message_get_subject(msg.get()));
    if (GDateTime* d = g_mime_message_get_date(msg.get()))
        m.sent = QDateTime::fromSecsSinceEpoch(g_date_time_to_unix(d)).toLocalTime();

    Walk w;
    if (GMimeObject* top = g_mime_message_get_mime_part(msg.get())) {
        // The foreach goes down into nested multiparts by itself but takes only a multipart, so a
        // message of a single part is handed to visit directly.
        if (GMIME_IS_MULTIPART(top))
            g_mime_multipart_foreach(GMIME_MULTIPART(top), visit, &w);
        else
            visit(nullptr, top, &w);
    }
    m.body = w.body;
    m.meetingRequest = w.meeting;
    return m;
}

}  // namespace mail
