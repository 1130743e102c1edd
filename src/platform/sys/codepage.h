// Conversion of text between code pages, through iconv. Code-page names are those iconv knows
// ("windows-1252", "windows-1250", "utf-8", "CP1252", "ISO-8859-1", ...).
#pragma once

#include <QByteArray>
#include <QString>

namespace sys {

// Converts Bytes written in code page From into code page To. Throws sys::Error when a code page
// is unknown ("Page de code inconnue : ...") or when the text holds a sequence that is invalid in
// From or has no counterpart in To.
QByteArray convertCodePage(const QByteArray& bytes, const QString& from, const QString& to);

// Decodes bytes of a code page to text / encodes text into a code page (same errors).
QString decodeCodePage(const QByteArray& bytes, const QString& codePage);
QByteArray encodeCodePage(const QString& text, const QString& codePage);

}  // namespace sys
