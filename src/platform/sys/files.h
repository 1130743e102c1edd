// Files the program writes itself (exports, logs, settings) are written whole or not at all:
// a temporary file in the same folder, flushed to disk, then renamed over the target, so a crash
// or a full disk never leaves half a file behind.
#pragma once

#include <QByteArray>
#include <QString>

namespace sys {

// Writes Data to LocalPath atomically; throws sys::Error naming the file on failure, and leaves
// any earlier file of that name untouched.
void writeFileAtomically(const QString& localPath, const QByteArray& data);

// Appends Text to LocalPath (created when missing), for logs that grow line by line.
// Throws sys::Error naming the file on failure.
void appendToFile(const QString& localPath, const QByteArray& data);

// A code that names a file (a quote type's model "<code>.DOT", a company's quote texts
// "00042_03.<code>"): no path separator, no "..", no character a file name cannot hold on any
// workstation of the suite. The message shown when such a code is refused.
bool codeFitsFileName(const QString& code);
QString codeRefusedMessage(const QString& code);

}  // namespace sys
