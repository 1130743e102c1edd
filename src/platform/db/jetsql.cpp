/*
 * Turns statements written in the Jet dialect of SQL into text SQLite can run, and reports what
 * the caller needs to know about them: the kind, the table written to, the first table read, the
 * other files named, and whether rows can be written back. The text is cut into tokens, a first
 * pass over the tokens fills in those facts and marks tokens to drop, and a second pass writes the
 * new text from the same tokens. The second pass depends on the first, which finds the table that
 * Last() sorts by and the place where a row id column goes in. Files are attached through
 * callbacks in the options as they are met. A separate splitter cuts a statement into select,
 * condition and order without translating it.
 */
#include "platform/db/jetsql.h"

#include "platform/db/backend.h"
#include "platform/db/db.h"
#include "platform/sys/dates.h"

#include <QDate>
#include <QRegularExpression>
#include <QTime>

#include <vector>

namespace db::jetsql {

namespace {

Error syntaxError(const QString& what, const QString& sql)
{
    // Both values go in through one arg() call, which replaces the markers in a single pass. A
    // "%1" or "%2" inside the quoted statement is therefore shown as it is and not taken for a
    // marker.
    return Error(3075, QStringLiteral("Erreur de syntaxe (%1) dans l'instruction « %2 ».").arg(what, sql));
}

// Digits and accented letters count, so a name such as "Numéro_2" stays one word. The same test
// decides in append() where two pieces would run together.
bool isWordChar(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); }

}  // namespace

// Each token keeps two readings: text is the exact slice of the source, value is the decoded
// content. For a plain word, value is in upper case so keywords match however they were typed,
// while text keeps the spelling for output. The pos and len let splitStatement cut the original
// string. White space gives no token and survives only as spaceBefore on the token after it. Text,
// brackets or dates left open throw error 3075.
QVector<Token> tokenize(const QString& s)
{
    QVector<Token> out;
    const int n = int(s.size());
    int i = 0;
    bool space = false;
    while (i < n) {
        const QChar c = s[i];
        if (c.isSpace()) {
            space = true;
            ++i;
            continue;
        }
        Token t;
        t.pos = i;
        t.spaceBefore = space;
        space = false;
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            QString v;
            int j = i + 1;
            bool closed = false;
            while (j < n) {
                if (s[j] == c) {
                    // A doubled quote of the same kind stands for one quote: 'l''eau' gives the
                    // value l'eau. The other kind of quote is ordinary content, so "l'eau" needs
                    // no doubling.
                    if (j + 1 < n && s[j + 1] == c) {
                        v += c;
                        j += 2;
                        continue;
                    }
                    closed = true;
                    break;
                }
                v += s[j++];
            }
            if (!closed)
                throw syntaxError(QStringLiteral("texte sans guillemet de fin"), s);
            t.kind = Token::String;
            t.value = v;
            i = j + 1;
        } else if (c == QLatin1Char('[')) {
            // The name runs to the first closing bracket, with no escape for one inside it.
            // Spaces, dots and slashes are kept, which is how a file path can be written as a
            // name.
            const int j = int(s.indexOf(QLatin1Char(']'), i + 1));
            if (j < 0)
                throw syntaxError(QStringLiteral("crochet sans fin"), s);
            t.kind = Token::Name;
            t.value = s.mid(i + 1, j - i - 1);
            i = j + 1;
        } else if (c == QLatin1Char('#')) {
            const int j = int(s.indexOf(QLatin1Char('#'), i + 1));
            if (j < 0)
                throw syntaxError(QStringLiteral("date sans # de fin"), s);
            t.kind = Token::Date;
            t.value = s.mid(i + 1, j - i - 1);
            i = j + 1;
        } else if (c.isDigit() || (c == QLatin1Char('.') && i + 1 < n && s[i + 1].isDigit())) {
            int j = i;
            while (j < n && s[j].isDigit())
                ++j;
            if (j < n && s[j] == QLatin1Char('.')) {
                ++j;
                while (j < n && s[j].isDigit())
                    ++j;
            }
            // The exponent is taken only when at least one digit follows it. "1e5" is one number,
            // but "1e" gives the number 1 and then the word e. A leading minus is never part of
            // the number; it comes out as its own symbol.
            if (j < n && (s[j] == QLatin1Char('e') || s[j] == QLatin1Char('E'))) {
                int k = j + 1;
                if (k < n && (s[k] == QLatin1Char('+') || s[k] == QLatin1Char('-')))
                    ++k;
                if (k < n && s[k].isDigit()) {
                    while (k < n && s[k].isDigit())
                        ++k;
                    j = k;
                }
            }
            t.kind = Token::Number;
            t.value = s.mid(i, j - i);
            i = j;
        } else if (c.isLetter() || c == QLatin1Char('_')) {
            int j = i;
            while (j < n && isWordChar(s[j]))
                ++j;
            t.kind = Token::Word;
            t.value = s.mid(i, j - i).toUpper();
            i = j;
        } else if (c == QLatin1Char('?')) {
            t.kind = Token::Param;
            t.value = QStringLiteral("?");
            ++i;
        } else {
            // Two-character operators are tried before falling back to the single character, so
            // "<=" is one token and not "<" then "=". The size of the value is also the distance
            // to move on, so an entry here must be spelled as it is in the source.
            static const char* const two[] = {"<>", "<=", ">=", "!=", "||", "=="};
            t.kind = Token::Symbol;
            t.value = QString(c);
            for (const char* op : two) {
                if (i + 1 < n && s[i] == QLatin1Char(op[0]) && s[i + 1] == QLatin1Char(op[1])) {
                    t.value = QLatin1String(op);
                    break;
                }
            }
            i += int(t.value.size());
        }
        t.len = i - t.pos;
        t.text = s.mid(t.pos, t.len);
        out.push_back(t);
    }
    return out;
}

// The month comes first whatever the user's locale: #03/04/2024# is the 4th of March. Content that
// does not read as a date throws error 3075 and never becomes a null.
QString dateLiteralToStorage(const QString& content)
{
    // Statements write dates month first ("#03/15/2024#"), or in the stored form.
    const std::optional<QDateTime> dt =
        sys::readDateTime(content, {.time = true, .stored = true, .monthFirst = true});
    if (!dt)
        throw Error(3075, QStringLiteral("La date #%1# n'est pas une date valide (mois/jour/année).").arg(content));
    return backend::dateToStorage(*dt);
}

// The cuts are made in the original text at token positions, so the spelling inside each part is
// untouched. "SELECT * FROM t WHERE a=1 ORDER BY b;" gives "SELECT * FROM t", "a=1" and "b". Words
// inside text literals or brackets cannot be mistaken for clauses, since the tokenizer has already
// set them apart.
StatementParts splitStatement(const QString& sql)
{
    const QVector<Token> t = tokenize(sql);
    int end = int(t.size());
    while (end > 0 && t[end - 1].sym(";"))
        --end;
    // The end of the last token that is not a semicolon, so trailing semicolons and spaces fall
    // outside every part. It is 0 for an empty statement, which leaves all the parts empty.
    const int textEnd = end > 0 ? t[end - 1].pos + t[end - 1].len : 0;
    int depth = 0;
    int where = -1, order = -1;
    for (int i = 0; i < end; ++i) {
        // Only clauses outside parentheses count, so a subquery keeps its own WHERE and ORDER BY.
        // A WHERE is accepted only before any ORDER BY has been seen; the order position is
        // therefore after the condition, and the lengths computed below cannot be negative.
        if (t[i].sym("("))
            ++depth;
        else if (t[i].sym(")"))
            --depth;
        else if (depth == 0 && t[i].is("WHERE") && where < 0 && order < 0)
            where = i;
        else if (depth == 0 && t[i].is("ORDER") && i + 1 < end && t[i + 1].is("BY"))
            order = i;
    }
    StatementParts p;
    const int selectEnd = where >= 0 ? t[where].pos : (order >= 0 ? t[order].pos : textEnd);
    p.select = sql.left(selectEnd).trimmed();
    if (where >= 0) {
        p.hasWhere = true;
        const int b = t[where].pos + t[where].len;
        const int e = order >= 0 ? t[order].pos : textEnd;
        p.condition = sql.mid(b, e - b).trimmed();
    }
    if (order >= 0) {
        p.hasOrder = true;
        const int b = t[order + 1].pos + t[order + 1].len;
        p.order = sql.mid(b, textEnd - b).trimmed();
    }
    return p;
}

// ---------------------------------------------------------------------------------------------

namespace {

// Tells a file from an ordinary table or alias in [x].y. [Clients].Nom is a column of a table,
// while [data/base.mdb].Clients is a table in another file because of the slash and the dot.
bool looksLikeFile(const QString& name)
{
    return name.contains(QLatin1Char('\\')) || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('.')) ||
           name.contains(QLatin1Char(':'));
}

// Expects the upper-case value of a word. The list serves two purposes: it stops a word after a
// table name from being read as its alias, and it marks where an operand of & ends. Adding or
// removing a word changes both. Bracketed names are never tested against it, so a column called
// [Order] stays usable.
bool isClauseWord(const QString& w)
{
    static const QStringList words = {
        QStringLiteral("AND"),    QStringLiteral("OR"),     QStringLiteral("NOT"),   QStringLiteral("IS"),
        QStringLiteral("LIKE"),   QStringLiteral("BETWEEN"), QStringLiteral("AS"),   QStringLiteral("FROM"),
        QStringLiteral("WHERE"),  QStringLiteral("SELECT"), QStringLiteral("ON"),    QStringLiteral("ORDER"),
        QStringLiteral("GROUP"),  QStringLiteral("HAVING"), QStringLiteral("BY"),    QStringLiteral("THEN"),
        QStringLiteral("ELSE"),   QStringLiteral("WHEN"),   QStringLiteral("END"),   QStringLiteral("CASE"),
        QStringLiteral("INTO"),   QStringLiteral("VALUES"), QStringLiteral("JOIN"),  QStringLiteral("INNER"),
        QStringLiteral("OUTER"),  QStringLiteral("UNION"),  QStringLiteral("ASC"),   QStringLiteral("DESC"),
        QStringLiteral("DISTINCT"), QStringLiteral("DISTINCTROW"), QStringLiteral("IN"), QStringLiteral("SET"),
        QStringLiteral("LEFT"),   QStringLiteral("RIGHT"),  QStringLiteral("FULL"),  QStringLiteral("CROSS"),
        QStringLiteral("LIMIT"),  QStringLiteral("ALL"),    QStringLiteral("DELETE"), QStringLiteral("UPDATE"),
        QStringLiteral("INSERT"),
    };
    return words.contains(w);
}

bool isAggregate(const QString& w)
{
    return w == QLatin1String("MAX") || w == QLatin1String("MIN") || w == QLatin1String("SUM") ||
           w == QLatin1String("COUNT") || w == QLatin1String("AVG") || w == QLatin1String("LAST") ||
           w == QLatin1String("FIRST");
}

// Works in one go: the constructor pairs the parentheses, run() checks and analyses, then emits.
// It holds references to the statement, the options and the result, so all three must outlive it;
// translate() keeps them alive for the whole call.
class Translator {
public:
    Translator(const QString& sql, QVector<Token> toks, const TranslateOptions& o, Translation& out)
        : sql_(sql), t_(std::move(toks)), o_(o), out_(out)
    {
        const int n = int(t_.size());
        // Pairs are recorded in both directions, from opening to closing and back, so the scans
        // can jump over a whole parenthesis either way. Unbalanced parentheses throw here, which
        // lets the later passes use match_ on any parenthesis without testing for -1.
        match_.assign(size_t(n), -1);
        skip_.assign(size_t(n), 0);
        std::vector<int> stack;
        for (int i = 0; i < n; ++i) {
            if (t_[i].sym("("))
                stack.push_back(i);
            else if (t_[i].sym(")")) {
                if (stack.empty())
                    throw syntaxError(QStringLiteral("parenthèse fermante en trop"), sql_);
                match_[size_t(i)] = stack.back();
                match_[size_t(stack.back())] = i;
                stack.pop_back();
            }
        }
        if (!stack.empty())
            throw syntaxError(QStringLiteral("parenthèse non fermée"), sql_);
    }

    void run()
    {
        int end = int(t_.size());
        while (end > 0 && t_[end - 1].sym(";"))
            --end;
        for (int i = 0; i < end; ++i) {
            if (t_[i].sym(";"))
                throw syntaxError(QStringLiteral("une seule instruction à la fois"), sql_);
            // The store's own LIKE has other wildcards ("*" would be a plain star): refused
            // rather than answered wrongly, as the finds refuse it.
            if (t_[i].is("LIKE"))
                throw syntaxError(QStringLiteral("Like n'est pas pris en charge"), sql_);
        }
        // Must be set before analyse(), since tok() treats everything from end_ on as absent. The
        // trailing semicolons are thereby left out of both the analysis and the output.
        end_ = end;
        analyse();
        out_.sql = emitRange(0, end_).trimmed();
    }

private:
    const QString& sql_;
    QVector<Token> t_;
    const TranslateOptions& o_;
    Translation& out_;
    std::vector<int> match_;
    // Tokens marked here stay in place, so indexes remain valid, but emitSeq leaves them out and
    // the operand scans stop at them.
    std::vector<char> skip_;
    int end_ = 0;
    int selectIdx_ = -1;
    // Index of the SELECT token after which the row id column is written, or -1, which matches no
    // token, when none is wanted.
    int injectAfter_ = -1;

    // Gives an empty token outside the statement, so callers can look ahead or behind without
    // checking bounds first.
    const Token& tok(int i) const
    {
        static const Token none;
        return (i >= 0 && i < end_) ? t_[i] : none;
    }

    // Returns one index per distinct mapped path, so a file named several times is attached once.
    // The analysis and the emission both call this for the same reference, and the second call
    // finds the first one's entry. The alias is obtained before either list grows, so an attach
    // that throws leaves files and fileAliases the same length.
    int fileIndex(const QString& raw)
    {
        QString local = o_.mapPath ? o_.mapPath(raw) : QString(raw).replace(QLatin1Char('\\'), QLatin1Char('/'));
        for (int i = 0; i < out_.files.size(); ++i)
            if (out_.files[i] == local)
                return i;
        const QString alias = o_.attach ? o_.attach(local) : QStringLiteral("kx_f%1").arg(out_.files.size() + 1);
        out_.files << local;
        out_.fileAliases << alias;
        return int(out_.files.size()) - 1;
    }

    // Reads a table reference at i (name, [file].name, name IN 'file'); returns the index after it.
    int tableRef(int i, QString& name, int& file)
    {
        file = -1;
        // The [file].name form is tested first, because otherwise the path in brackets would be
        // taken for the table name. A return of -1 means that no name stands at i. For the two
        // forms with a file, the result is i + 3: name, IN and file, or file, dot and name.
        if (tok(i).kind == Token::Name && tok(i + 1).sym(".") && looksLikeFile(tok(i).value) &&
            (tok(i + 2).kind == Token::Word || tok(i + 2).kind == Token::Name)) {
            file = fileIndex(tok(i).value);
            name = tok(i + 2).kind == Token::Word ? tok(i + 2).text : tok(i + 2).value;
            return i + 3;
        }
        if (tok(i).kind != Token::Word && tok(i).kind != Token::Name)
            return -1;
        name = tok(i).kind == Token::Word ? tok(i).text : tok(i).value;
        if (tok(i + 1).is("IN") && tok(i + 2).kind == Token::String) {
            file = fileIndex(tok(i + 2).value);
            return i + 3;
        }
        return i + 1;
    }

    void analyse()
    {
        if (end_ == 0)
            return;
        const Token& first = tok(0);
        if (first.is("SELECT"))
            out_.kind = Translation::Select;
        else if (first.is("INSERT"))
            out_.kind = Translation::Insert;
        else if (first.is("UPDATE"))
            out_.kind = Translation::Update;
        else if (first.is("DELETE"))
            out_.kind = Translation::Delete;
        else if (first.sym("(") && tok(1).is("SELECT"))
            out_.kind = Translation::Select;

        // The table written to.
        {
            // Index where the target's name should stand: after INTO, after UPDATE, or after the
            // first FROM of a DELETE, which allows for the star in "DELETE * FROM t". If no name
            // is there, the target is simply left unset and no error is raised.
            int at = -1;
            if (out_.kind == Translation::Insert && tok(1).is("INTO"))
                at = 2;
            else if (out_.kind == Translation::Update)
                at = 1;
            else if (out_.kind == Translation::Delete)
                for (int i = 1; i < end_ && at < 0; ++i)
                    if (t_[i].is("FROM"))
                        at = i + 1;
            if (at > 0) {
                QString name;
                int file = -1;
                if (tableRef(at, name, file) > 0) {
                    out_.targetTable = name;
                    out_.targetFileIndex = file;
                }
            }
        }

        // The statement's own SELECT (an INSERT's source included), at the outer level.
        int depth = 0;
        // A statement wrapped whole in parentheses has its SELECT at depth 1, so none is found. It
        // is still of kind Select, but gets no first table and is not updatable.
        for (int i = 0; i < end_; ++i) {
            if (t_[i].sym("("))
                ++depth;
            else if (t_[i].sym(")"))
                --depth;
            else if (depth == 0 && t_[i].is("SELECT")) {
                selectIdx_ = i;
                break;
            }
        }
        if (selectIdx_ < 0)
            return;

        // SELECT ... INTO target [IN 'file'] FROM: a make-table.
        int fromIdx = -1;
        depth = 0;
        for (int i = selectIdx_ + 1; i < end_; ++i) {
            if (t_[i].sym("("))
                ++depth;
            else if (t_[i].sym(")"))
                --depth;
            else if (depth == 0 && t_[i].is("INTO") && out_.kind == Translation::Select) {
                QString name;
                int file = -1;
                const int after = tableRef(i + 1, name, file);
                if (after < 0)
                    throw syntaxError(QStringLiteral("table attendue après INTO"), sql_);
                // The INTO clause is dropped so that what is emitted is a plain SELECT giving the
                // rows. In "SELECT a INTO t IN 'f.mdb' FROM s", tokens 2 to 5 are marked and i is
                // set to 5, so the loop goes on at FROM, token 6.
                for (int k = i; k < after; ++k)
                    skip_[size_t(k)] = 1;
                out_.kind = Translation::MakeTable;
                out_.intoTable = name;
                out_.intoFileIndex = file;
                i = after - 1;
            } else if (depth == 0 && t_[i].is("FROM")) {
                fromIdx = i;
                break;
            }
        }
        if (fromIdx < 0)
            return;

        int i = fromIdx + 1;
        // Nested joins open with parentheses, as in "FROM ((a LEFT JOIN b ...", so they are
        // stepped over to reach the first table. A subquery as the first source ends the analysis,
        // leaving firstTable empty.
        while (tok(i).sym("("))
            ++i;
        if (tok(i).is("SELECT"))
            return;
        QString name;
        int file = -1;
        const int after = tableRef(i, name, file);
        if (after < 0)
            return;
        out_.firstTable = name;
        // The alias defaults to the table's own name, so it can qualify columns in every case.
        // "FROM Clients c" and "FROM Clients AS c" both give c; in "FROM Clients WHERE" the next
        // word is a clause word and the default stands.
        out_.firstFileIndex = file;
        out_.firstAlias = name;
        if (tok(after).is("AS") && (tok(after + 1).kind == Token::Word || tok(after + 1).kind == Token::Name))
            out_.firstAlias = tok(after + 1).kind == Token::Word ? tok(after + 1).text : tok(after + 1).value;
        else if ((tok(after).kind == Token::Word && !isClauseWord(tok(after).value)) || tok(after).kind == Token::Name)
            out_.firstAlias = tok(after).kind == Token::Word ? tok(after).text : tok(after).value;

        if (out_.kind != Translation::Select)
            return;
        // Rows are written through when they are the first table's own: no grouping, no
        // aggregate, and only LEFT JOINs hanging on it (conditions and sorting do not matter).
        bool updatable = file < 0;
        bool inFrom = false;
        depth = 0;
        for (int k = selectIdx_ + 1; k < end_ && updatable; ++k) {
            const Token& x = t_[k];
            if (x.sym("("))
                ++depth;
            else if (x.sym(")"))
                --depth;
            if (depth == 0 && k == fromIdx)
                inFrom = true;
            else if (depth == 0 && (x.is("WHERE") || x.is("ORDER")))
                inFrom = false;
            if (x.is("DISTINCT") || x.is("GROUP") || x.is("HAVING") || x.is("UNION"))
                updatable = false;
            else if (x.kind == Token::Word && isAggregate(x.value) && tok(k + 1).sym("(") && k < fromIdx)
                updatable = false;
            else if (x.is("JOIN") && inFrom) {
                // Joins are checked inside parentheses too, since nested joins are written that
                // way. Both "LEFT JOIN" and "LEFT OUTER JOIN" pass. Any other join, or a comma
                // between tables, makes the rows read-only.
                const Token& prev = tok(k - 1);
                const bool left = prev.is("LEFT") || (prev.is("OUTER") && tok(k - 2).is("LEFT"));
                if (!left)
                    updatable = false;
            } else if (x.sym(",") && depth == 0 && inFrom)
                updatable = false;
        }
        out_.updatable = updatable;
        if (updatable && o_.injectRowid) {
            injectAfter_ = selectIdx_;
            out_.rowidInjected = true;
        }
    }

    // Keeps the source's spacing but adds a space where two words or literals would otherwise
    // merge. "DELETE *FROM t" loses its star, and FROM, which had no space before it, would become
    // "DELETEFROM" without this. An empty piece adds nothing, not even its space.
    static void append(QString& out, const QString& piece, bool spaceBefore)
    {
        if (piece.isEmpty())
            return;
        if (!out.isEmpty() && !out.endsWith(QLatin1Char(' '))) {
            const QChar last = out.back();
            const QChar first = piece.front();
            const bool glue = (isWordChar(last) || last == QLatin1Char('\'') || last == QLatin1Char('"')) &&
                              (isWordChar(first) || first == QLatin1Char('\'') || first == QLatin1Char('"'));
            if (spaceBefore || glue)
                out += QLatin1Char(' ');
        }
        out += piece;
    }

    // Decides how tightly & binds. Comparisons, commas and clause words end an operand, but
    // arithmetic does not: in "a + 1 & b = c" the operands are "a + 1" and "b". LEFT and RIGHT
    // before a parenthesis are function calls and belong to the operand; elsewhere they introduce
    // a join.
    bool isBoundary(int i) const
    {
        const Token& x = t_[i];
        if (x.kind == Token::Symbol) {
            static const QStringList ops = {QStringLiteral(","), QStringLiteral(";"), QStringLiteral("="),
                                            QStringLiteral("<>"), QStringLiteral("<"), QStringLiteral(">"),
                                            QStringLiteral("<="), QStringLiteral(">="), QStringLiteral("!="),
                                            QStringLiteral("&"), QStringLiteral("==")};
            return ops.contains(x.value);
        }
        if (x.kind == Token::Word) {
            if ((x.value == QLatin1String("LEFT") || x.value == QLatin1String("RIGHT")) && tok(i + 1).sym("("))
                return false;
            return isClauseWord(x.value);
        }
        return false;
    }

    // Walks left from i and returns the index where the operand starts, or i + 1 when there is
    // none. A closing parenthesis is jumped to its opening one, so for "Left(x, 2) & y" the whole
    // call including its name is taken. It never goes below lo, where text already emitted ends.
    int scanLeft(int i, int lo) const
    {
        int start = i + 1;
        int j = i;
        while (j >= lo) {
            if (t_[j].sym(")")) {
                const int o = match_[size_t(j)];
                if (o < lo)
                    break;
                start = o;
                j = o - 1;
                continue;
            }
            if (t_[j].sym("(") || isBoundary(j) || skip_[size_t(j)])
                break;
            start = j;
            --j;
        }
        return start;
    }

    // The mirror of scanLeft: returns the index just past the operand, or i itself when there is
    // none. When another & follows directly, the result is the index of that &, which is how
    // emitRange recognises a chain.
    int scanRight(int i, int hi) const
    {
        int j = i;
        while (j < hi) {
            if (t_[j].sym("(")) {
                const int c = match_[size_t(j)];
                if (c >= hi)
                    break;
                j = c + 1;
                continue;
            }
            if (t_[j].sym(")") || isBoundary(j) || skip_[size_t(j)])
                break;
            ++j;
        }
        return j;
    }

    // Rewrites each & at this level, leaving those inside parentheses to the recursive calls. "a &
    // b & c" has its & at 1 and 3: the first right operand ends at 3, which is the next &, so all
    // three operands join one chain. Each is wrapped in coalesce because SQLite's || gives null if
    // either side is null, while & treats null as empty text. Operands hold no & of their own
    // level, so the recursion ends.
    QString emitRange(int b, int e)
    {
        std::vector<int> amps;
        int depth = 0;
        for (int i = b; i < e; ++i) {
            if (t_[i].sym("("))
                ++depth;
            else if (t_[i].sym(")"))
                --depth;
            else if (depth == 0 && t_[i].sym("&"))
                amps.push_back(i);
        }
        if (amps.empty())
            return emitSeq(b, e);
        QString out;
        int pos = b;
        size_t k = 0;
        while (k < amps.size()) {
            const int a = amps[k];
            const int ls = scanLeft(a - 1, pos);
            QStringList ops;
            if (ls >= a)
                throw syntaxError(QStringLiteral("opérande manquant avant &"), sql_);
            ops << emitRange(ls, a).trimmed();
            int re = scanRight(a + 1, e);
            if (re == a + 1)
                throw syntaxError(QStringLiteral("opérande manquant après &"), sql_);
            ops << emitRange(a + 1, re).trimmed();
            ++k;
            while (k < amps.size() && amps[k] == re) {
                const int re2 = scanRight(re + 1, e);
                if (re2 == re + 1)
                    throw syntaxError(QStringLiteral("opérande manquant après &"), sql_);
                ops << emitRange(re + 1, re2).trimmed();
                re = re2;
                ++k;
            }
            append(out, emitSeq(pos, ls), tok(pos).spaceBefore);
            QStringList parts;
            for (const QString& op : ops)
                parts << QStringLiteral("coalesce(%1,'')").arg(op);
            // The explicit collation makes the joined text compare as text columns do, and the
            // outer parentheses keep it a single operand for whatever surrounds it.
            append(out,
                   QStringLiteral("((%1) COLLATE %2)").arg(parts.join(QStringLiteral(" || ")),
                                                         QLatin1String(backend::kTextCollation)),
                   t_[ls].spaceBefore);
            pos = re;
        }
        append(out, emitSeq(pos, e), tok(pos).spaceBefore);
        return out;
    }

    // Takes the index of the opening parenthesis and returns the translated arguments. Only commas
    // at the call's own level separate them, and each one goes through emitRange, so nested calls
    // and & inside an argument are handled. "()" gives an empty list, not one empty argument.
    QVector<QString> args(int open)
    {
        QVector<QString> a;
        const int close = match_[size_t(open)];
        if (close == open + 1)
            return a;
        int start = open + 1;
        int depth = 0;
        for (int i = open + 1; i < close; ++i) {
            if (t_[i].sym("("))
                ++depth;
            else if (t_[i].sym(")"))
                --depth;
            else if (depth == 0 && t_[i].sym(",")) {
                a << emitRange(start, i).trimmed();
                start = i + 1;
            }
        }
        a << emitRange(start, close).trimmed();
        return a;
    }

    // Receives arguments already translated and checks their number before using them. The several
    // values go into arg() together, so a "%1" within an argument's text literal is not replaced.
    // A name without a branch gives an empty string, which append() would drop along with the
    // whole call.
    QString function(const QString& name, const QVector<QString>& a)
    {
        auto need = [&](int lo, int hi) {
            if (a.size() < lo || a.size() > hi)
                throw syntaxError(QStringLiteral("nombre d'arguments de %1").arg(name), sql_);
        };
        const QString coll = QLatin1String(backend::kTextCollation);
        if (name == QLatin1String("LEFT")) {
            need(2, 2);
            return QStringLiteral("(substr(%1, 1, %2) COLLATE %3)").arg(a[0], a[1], coll);
        }
        if (name == QLatin1String("RIGHT")) {
            need(2, 2);
            // For "ABCDE" and 2 the start is 5 - 2 + 1 = 4, giving "DE". Asking for 10 would give
            // -4, and SQLite counts negative starts from the end, so max() brings it to 1 and the
            // whole text is returned.
            return QStringLiteral("(substr(%1, max(length(%1) - (%2) + 1, 1)) COLLATE %3)").arg(a[0], a[1], coll);
        }
        if (name == QLatin1String("INSTR")) {
            need(2, 4);
            if (a.size() == 2)
                return QStringLiteral("kx_instr(1, %1, %2)").arg(a[0], a[1]);
            if (a.size() == 3)
                return QStringLiteral("kx_instr(%1, %2, %3)").arg(a[0], a[1], a[2]);
            return QStringLiteral("kx_instr(%1, %2, %3, %4)").arg(a[0], a[1], a[2], a[3]);
        }
        if (name == QLatin1String("ISNULL")) {
            need(1, 1);
            // SQLite gives 1 for a true test; the minus sign makes it -1, the value TRUE is also
            // translated to.
            return QStringLiteral("(-((%1) IS NULL))").arg(a[0]);
        }
        if (name == QLatin1String("DATE")) {
            need(0, 0);
            return QStringLiteral("date('now','localtime')");
        }
        if (name == QLatin1String("CDBL")) {
            need(1, 1);
            // Accepts a decimal comma: " 12,5 " becomes 12.5. An empty or blank text becomes null
            // through nullif, where CAST alone would give 0.
            return QStringLiteral("CAST(replace(nullif(trim(%1), ''), ',', '.') AS REAL)").arg(a[0]);
        }
        // Passes the first table's key columns after the expression, qualified by its alias so
        // they stay unambiguous in a join, or the row id when no key is known. This relies on
        // analyse() having found the first table; without one the call is refused.
        if (name == QLatin1String("LAST")) {
            need(1, 1);
            if (out_.firstTable.isEmpty())
                throw syntaxError(QStringLiteral("Last() sans table"), sql_);
            const QString schema =
                out_.firstFileIndex < 0 ? QStringLiteral("main") : out_.fileAliases[out_.firstFileIndex];
            QStringList keys = o_.primaryKey ? o_.primaryKey(out_.firstTable, schema) : QStringList();
            const QString alias = backend::quoteIdent(out_.firstAlias);
            QStringList k;
            for (const QString& f : keys)
                k << alias + QLatin1Char('.') + backend::quoteIdent(f);
            if (k.isEmpty())
                k << alias + QStringLiteral(".rowid");
            return QStringLiteral("kx_last(%1, %2)").arg(a[0], k.join(QStringLiteral(", ")));
        }
        return {};
    }

    // Must list exactly the names function() has a branch for. Callers also check that a
    // parenthesis follows, so LEFT in "LEFT JOIN" is not touched.
    static bool isFunction(const QString& w)
    {
        return w == QLatin1String("LEFT") || w == QLatin1String("RIGHT") || w == QLatin1String("INSTR") ||
               w == QLatin1String("ISNULL") || w == QLatin1String("DATE") || w == QLatin1String("CDBL") ||
               w == QLatin1String("LAST");
    }

    static QString sqlString(const QString& v)
    {
        QString s = v;
        s.replace(QLatin1Char('\''), QLatin1String("''"));
        return QLatin1Char('\'') + s + QLatin1Char('\'');
    }

    // Writes the tokens from b up to e one by one. The range must hold no & at its own level,
    // which emitRange sees to. Branches that append their own piece move i past the tokens they
    // used and skip the common append at the end.
    QString emitSeq(int b, int e)
    {
        QString out;
        for (int i = b; i < e; ++i) {
            if (skip_[size_t(i)])
                continue;
            const Token& x = t_[i];
            QString piece;
            switch (x.kind) {
            case Token::String:
                // Text literals compare as text columns do (case ignored): the literal carries
                // the collation, except where SQL wants a bare literal.
                piece = sqlString(x.value);
                if (!tok(i - 1).is("DEFAULT"))
                    piece += QStringLiteral(" COLLATE ") + QLatin1String(backend::kTextCollation);
                break;
            case Token::Date:
                piece = QLatin1Char('\'') + dateLiteralToStorage(x.value) + QLatin1Char('\'');
                break;
            case Token::Name:
            case Token::Word: {
                if (x.kind == Token::Name && tok(i + 1).sym(".") && looksLikeFile(x.value) &&
                    (tok(i + 2).kind == Token::Word || tok(i + 2).kind == Token::Name)) {
                    const int f = fileIndex(x.value);
                    append(out, out_.fileAliases[f] + QLatin1Char('.'), x.spaceBefore);
                    ++i;  // the dot; the table name follows glued to it
                    const Token& tn = t_[i + 1];
                    out += tn.kind == Token::Name ? backend::quoteIdent(tn.value) : tn.text;
                    ++i;
                    continue;
                }
                // "Clients IN 'f.mdb'" becomes the file's alias, a dot and the table. An ordinary
                // list such as "x IN ('a', 'b')" has a parenthesis after IN rather than a text, so
                // it does not come this way.
                if (tok(i + 1).is("IN") && tok(i + 2).kind == Token::String) {
                    const int f = fileIndex(tok(i + 2).value);
                    piece = out_.fileAliases[f] + QLatin1Char('.') +
                            (x.kind == Token::Name ? backend::quoteIdent(x.value) : x.text);
                    append(out, piece, x.spaceBefore);
                    i += 2;
                    continue;
                }
                if (x.kind == Token::Name) {
                    piece = backend::quoteIdent(x.value);
                    break;
                }
                if (tok(i + 1).sym("(") && isFunction(x.value)) {
                    const int close = match_[size_t(i + 1)];
                    piece = function(x.value, args(i + 1));
                    append(out, piece, x.spaceBefore);
                    i = close;
                    continue;
                }
                if (x.value == QLatin1String("TRUE"))
                    piece = QStringLiteral("-1");
                else if (x.value == QLatin1String("FALSE"))
                    piece = QStringLiteral("0");
                else if (x.value == QLatin1String("DISTINCTROW"))
                    piece.clear();
                else if (x.value == QLatin1String("DELETE") && tok(i + 1).sym("*")) {
                    piece = x.text;
                    skip_[size_t(i + 1)] = 1;
                } else
                    piece = x.text;
                break;
            }
            case Token::Symbol:
                // The content goes back through emitRange, not emitSeq, so a subquery or a group
                // has its own & rewritten. The loop then continues after the closing parenthesis.
                if (x.sym("(")) {
                    const int close = match_[size_t(i)];
                    append(out, QStringLiteral("(") + emitRange(i + 1, close).trimmed() + QStringLiteral(")"),
                           x.spaceBefore);
                    i = close;
                    continue;
                }
                if (x.sym("&"))
                    throw syntaxError(QStringLiteral("&"), sql_);
                piece = x.text;
                break;
            default:
                piece = x.text;
                break;
            }
            append(out, piece, x.spaceBefore);
            // Puts the first table's row id at the head of the columns: "SELECT a FROM t" reads
            // t's rowid as kx_rowid, then a. The name is qualified by the alias because joined
            // tables have row ids too.
            if (i == injectAfter_)
                append(out, backend::quoteIdent(out_.firstAlias) + QStringLiteral(".rowid AS kx_rowid,"), true);
        }
        return out;
    }
};

}  // namespace

// Throws on a syntax error or an unreadable date. The attach callback may have run by then, as
// files are attached during the analysis, and nothing here detaches them.
Translation translate(const QString& sql, const TranslateOptions& options)
{
    Translation out;
    Translator tr(sql, tokenize(sql), options, out);
    tr.run();
    return out;
}

}  // namespace db::jetsql
