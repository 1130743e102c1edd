// Small documents made through the word layer itself, as the program's models look: a header with
// bookmarks, a column-bookmarked article table, a totals table and a footer.
#pragma once

#include "platform/word/word.h"

#include <QString>

namespace fixture {

// Writes the quote model into dir under baseName + the extension of the format (".dot", ".dotx",
// ".doc", ".docx") and returns its path.
QString makeQuoteModel(word::Application& app, const QString& dir, const QString& baseName, int format);

// Number of pages of a PDF file (counts its page objects).
int pdfPageCount(const QString& path);

// First bytes of a file, in hex.
QByteArray magic(const QString& path);

}   // namespace fixture
