// The suite's SQL dialect: a tokenizer, the translation of a statement to the store's own SQL,
// and the cutting of a statement into its select, condition and order parts for the lists'
// select, search and sort tools.
//
// Date literals #m/d/yyyy# (and #m/d/yy#, optionally with a time) are month first. A two-digit
// year is read with a fixed pivot: 00-29 are 2000-2029, 30-99 are 1930-1999.
//
// Text inside string literals ('...' or "..."), [bracketed names] and #date# literals is never
// rewritten.
#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

namespace db::jetsql {

struct Token {
    enum Kind { Word, Name, String, Date, Number, Param, Symbol };
    Kind kind = Symbol;
    QString text;   // as written
    QString value;  // Word: upper-case; Name: without brackets; String: content unquoted;
                    // Date: content between the number signs; Symbol/Number/Param: as written
    int pos = 0;
    int len = 0;
    bool spaceBefore = false;

    bool is(const char* upperWord) const { return kind == Word && value == QLatin1String(upperWord); }
    bool sym(const char* s) const { return kind == Symbol && value == QLatin1String(s); }
};

// Throws db::Error 3075 on an unterminated literal or bracket.
QVector<Token> tokenize(const QString& sql);

// A #...# literal's content as the stored date text ("yyyy-MM-dd" or "yyyy-MM-ddTHH:mm:ss").
// Throws db::Error 3075 when it is not a date.
QString dateLiteralToStorage(const QString& content);

// The three parts of a statement, cut at its own WHERE and ORDER BY (never inside a literal, a
// bracketed name or parentheses). Texts are trimmed, keywords excluded, a final ";" dropped.
struct StatementParts {
    QString select;     // everything before WHERE (or before ORDER BY when there is no WHERE)
    QString condition;  // between WHERE and ORDER BY; empty when there is no WHERE
    QString order;      // after ORDER BY; empty when there is none
    bool hasWhere = false;
    bool hasOrder = false;
};
StatementParts splitStatement(const QString& sql);

// What a statement becomes for the store.
struct Translation {
    enum Kind { Select, Insert, Update, Delete, MakeTable, Other };
    Kind kind = Other;
    QString sql;                 // the statement in the store's dialect
    QStringList files;           // other files to attach, local paths, in alias order
    QStringList fileAliases;     // schema names used for them in `sql`
    // Make-table (SELECT ... INTO t [IN 'file']): the target and the SELECT alone in `sql`.
    QString intoTable;
    int intoFileIndex = -1;      // index in `files`, -1 = this database
    // The table an INSERT, UPDATE or DELETE writes to (-1 file index: this database).
    QString targetTable;
    int targetFileIndex = -1;
    // The first table of FROM, for updatable recordsets.
    QString firstTable;
    int firstFileIndex = -1;
    QString firstAlias;          // the name the statement reaches it by
    bool updatable = false;      // one table, or LEFT JOINs onto the first table; no grouping
    bool rowidInjected = false;  // `kx_rowid` is the first column of the result
};

struct TranslateOptions {
    // Turns a file name written in a statement (Windows form) into a local path.
    std::function<QString(const QString&)> mapPath;
    // Attaches a local file and returns the schema name the statement must use for it; when
    // unset, files are named kx_f1, kx_f2... (translation without a database, in tests).
    std::function<QString(const QString&)> attach;
    // Primary-key fields of a table in a schema ("main" or an attached file's), for Last().
    std::function<QStringList(const QString& table, const QString& schema)> primaryKey;
    // Adds "<first table>.rowid AS kx_rowid" in front of the columns of an updatable SELECT.
    bool injectRowid = false;
};

// Throws db::Error 3075 on a malformed literal.
Translation translate(const QString& sql, const TranslateOptions& options);

}  // namespace db::jetsql
