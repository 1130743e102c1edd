/*
 * Converts byte strings from one encoding to another with iconv. Each call opens a converter for
 * one pair of names, runs a single conversion and closes it, so no state passes between calls.
 * Decoding and encoding go through the same path, with UTF-8 as the side that meets QString.
 * Unknown names fail when the converter is built, bad text while it runs, both as sys::Error.
 */
#include "platform/sys/codepage.h"

#include "platform/sys/error.h"

#include <cerrno>
#include <iconv.h>

namespace sys {

namespace {

class Converter {
public:
    Converter(const QString& from, const QString& to) {
        // iconv_open takes the target name first, the reverse of this constructor's order.
        cd_ = ::iconv_open(to.toLatin1().constData(), from.toLatin1().constData());
        if (cd_ == reinterpret_cast<iconv_t>(-1)) {
            // Tell which of the two names is unknown.
            iconv_t probe = ::iconv_open("UTF-8", from.toLatin1().constData());
            // If From opens against UTF-8, To is blamed; when both names are unknown, From is the
            // one reported.
            const QString unknown = probe == reinterpret_cast<iconv_t>(-1) ? from : to;
            if (probe != reinterpret_cast<iconv_t>(-1))
                ::iconv_close(probe);
            // Throwing here means the destructor does not run, so the failed descriptor is never
            // passed to iconv_close.
            throw Error(QStringLiteral("Page de code inconnue : %1").arg(unknown));
        }
    }
    ~Converter() { ::iconv_close(cd_); }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // From and To serve the error messages; the conversion itself depends on cd_.
    QByteArray convert(const QByteArray& bytes, const QString& from, const QString& to) {
        QByteArray out;
        // A first guess, not a limit: 3 bytes get 28, and the E2BIG branch grows the buffer if
        // needed. The 16 gives even empty input some room.
        out.resize(bytes.size() * 4 + 16);
        char* in = const_cast<char*>(bytes.constData());
        size_t inLeft = static_cast<size_t>(bytes.size());
        char* outPtr = out.data();
        size_t outLeft = static_cast<size_t>(out.size());
        while (true) {
            const size_t r = inLeft == 0 ? ::iconv(cd_, nullptr, nullptr, &outPtr, &outLeft)
                                         : ::iconv(cd_, &in, &inLeft, &outPtr, &outLeft);
            if (r != static_cast<size_t>(-1)) {
                if (inLeft == 0)
                    break;
                continue;
            }
            if (errno == E2BIG) {
                // Resizing may move the buffer, so the position is kept as a count. With 27 of 28
                // bytes used, the buffer becomes 56 and 29 remain; iconv has already advanced the
                // input, so the loop resumes where it stopped.
                const qsizetype used = outPtr - out.data();
                out.resize(out.size() * 2);
                outPtr = out.data() + used;
                outLeft = static_cast<size_t>(out.size() - used);
                continue;
            }
            // Counted in bytes from 0 in the source; for encodeCodePage that means UTF-8 bytes,
            // not characters.
            const qsizetype offset = in - bytes.constData();
            if (errno == EILSEQ)
                throw Error(QStringLiteral("Conversion de %1 en %2 impossible : caractère invalide "
                                           "ou sans équivalent à la position %3.")
                                .arg(from, to)
                                .arg(offset));
            // Input ending inside a multibyte sequence lands here, such as UTF-8 text whose last
            // byte is a lone C3.
            throw Error(QStringLiteral("Conversion de %1 en %2 impossible : texte tronqué à la "
                                       "position %3.")
                            .arg(from, to)
                            .arg(offset));
        }
        out.resize(outPtr - out.data());
        return out;
    }

private:
    iconv_t cd_;
};

}  // namespace

QByteArray convertCodePage(const QByteArray& bytes, const QString& from, const QString& to) {
    Converter converter(from, to);
    return converter.convert(bytes, from, to);
}

QString decodeCodePage(const QByteArray& bytes, const QString& codePage) {
    return QString::fromUtf8(convertCodePage(bytes, codePage, QStringLiteral("UTF-8")));
}

QByteArray encodeCodePage(const QString& text, const QString& codePage) {
    return convertCodePage(text.toUtf8(), QStringLiteral("UTF-8"), codePage);
}

}  // namespace sys
