// The quote models of a new installation, made through the word processor as Word 97 templates:
// the empty model VIDE.DOT and one model per quote type. Each holds what the composition reads and
// fills: the header bookmarks (customer, address lines, salesman, contact, dossier, quote number
// and date, free fields, payment terms), the article table whose model row carries one bookmark
// per known column, the total bookmarks, and the quote number and date in the header of the
// continuation pages.
#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace word {
class Application;
}

namespace settings {

// The column bookmarks of the model row, left to right, with their column titles.
QList<QPair<QString, QString>> modelColumns();
// The header bookmarks a model holds.
QStringList modelHeaderBookmarks();
// The total bookmarks a model holds.
QStringList modelTotalBookmarks();

// Writes one model at Path (a Word 97 template), whole or not at all; Title is its first line.
void writeQuoteModel(word::Application& app, const QString& path, const QString& title);

// Writes VIDE.DOT and "<code>.DOT" for each (code, label) into Folder; returns the files written.
// A code that cannot name a file is skipped.
QStringList writeQuoteModels(const QString& folder, const QList<QPair<QString, QString>>& types);

}  // namespace settings
