/*
 * Turns the text of a criterion into an expression tree and tests that tree against recordset rows
 * in memory, without asking SQLite. Compiling goes once through tokens, a recursive-descent parser
 * and column lookup, so syntax errors, unknown fields and wrong argument counts are thrown before
 * a row is read. Matching then walks the tree for each row, passing small tagged values upwards
 * and following three-valued logic, in which a Null operand can leave the answer unknown. The tree
 * can also be asked for the column-equals-literal conditions that a matching row has to meet.
 */
#include "platform/db/criteria.h"

#include "platform/db/db.h"
#include "platform/db/jetsql.h"

#include <QDate>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace db::criteria {

using backend::Cell;

namespace {

// The result of evaluating one node. A text is either borrowed from the row's cell or owned in a
// string of its own; a borrowed one is valid only while the row's memory is.
struct Val {
    enum Kind : std::uint8_t { Null, Int, Real, Text };
    Kind k = Null;
    qint64 i = 0;
    double d = 0;
    const char* p = nullptr;  // text not owned (a row's value)
    int n = 0;
    bool owned = false;
    std::string own;

    // The pointer into an owned string is taken at each call and not stored, because copying or
    // moving a Val may move the bytes of its string.
    const char* text() const { return owned ? own.data() : p; }
    int size() const { return owned ? int(own.size()) : n; }
    QString qstring() const { return QString::fromUtf8(text(), size()); }

    static Val ofInt(qint64 v) { Val x; x.k = Int; x.i = v; return x; }
    static Val ofReal(double v) { Val x; x.k = Real; x.d = v; return x; }
    static Val ofText(std::string s) { Val x; x.k = Text; x.owned = true; x.own = std::move(s); return x; }
    static Val ofText(const QString& s) { return ofText(s.toStdString()); }
};

// Reads a whole text as a number: "12" and "12  " give 12, "12a" and an empty text return false.
// The out value may have been overwritten even on false, so use it only after true.
bool textAsNumber(const Val& v, double& out)
{
    // A row's text comes with a length and no promised terminator, while strtod needs a closing
    // zero, hence the copy.
    const std::string s(v.text(), size_t(v.size()));
    if (s.empty())
        return false;
    char* end = nullptr;
    out = std::strtod(s.c_str(), &end);
    while (end && *end == ' ')
        ++end;
    return end && *end == 0;
}

bool isNum(const Val& v) { return v.k == Val::Int || v.k == Val::Real; }
// Meaningful for Int and Real only: a text leaves d at 0, so callers with mixed operands test
// isNum first.
double num(const Val& v) { return v.k == Val::Int ? double(v.i) : v.d; }

// -2 when unknown (a Null side), else -1/0/1.
int compare(const Val& a, const Val& b)
{
    if (a.k == Val::Null || b.k == Val::Null)
        return -2;
    if (isNum(a) && isNum(b)) {
        // Two integers are compared as such because a double is exact only up to 2^53:
        // 9007199254740993 and 9007199254740992 would come out equal as doubles.
        if (a.k == Val::Int && b.k == Val::Int)
            return a.i < b.i ? -1 : (a.i > b.i ? 1 : 0);
        const double x = num(a), y = num(b);
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    if (a.k == Val::Text && b.k == Val::Text) {
        const int c = backend::compareText(a.text(), a.size(), b.text(), b.size());
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    // A number against a text: compared as numbers when the text is one, as the store does for
    // a number field; otherwise numbers sort before texts.
    double x = 0;
    if (isNum(a)) {
        // 5 against "12" gives -1 because 5 < 12; 5 against "abc" also gives -1, this time because
        // the text is not a number and sorts after it.
        if (textAsNumber(b, x))
            return num(a) < x ? -1 : (num(a) > x ? 1 : 0);
        return -1;
    }
    if (textAsNumber(a, x))
        return x < num(b) ? -1 : (x > num(b) ? 1 : 0);
    return 1;
}

// -1 true, 0 false, 1 unknown
int truth(const Val& v)
{
    switch (v.k) {
    case Val::Null: return 1;
    case Val::Int: return v.i != 0 ? -1 : 0;
    case Val::Real: return v.d != 0 ? -1 : 0;
    // A text is true only when it reads as a number other than 0: "2" is true, while "0" and "abc"
    // are false, not unknown.
    default: {
        double x = 0;
        return textAsNumber(v, x) && x != 0 ? -1 : 0;
    }
    }
}

// The inverse of truth: unknown (1) becomes a Null value, so that truth gives the same state back
// when a parent node reads the result.
Val fromTruth(int t) { return t == 1 ? Val() : Val::ofInt(t == -1 ? -1 : 0); }

// The text used by & and the text functions. Null becomes an empty text, so "a" & Null is "a".
// Reals keep 15 significant digits, which hides binary rounding: 0.1 + 0.2 reads "0.3".
std::string asText(const Val& v)
{
    switch (v.k) {
    case Val::Null: return {};
    case Val::Int: return std::to_string(v.i);
    case Val::Real: return QString::number(v.d, 'g', 15).toStdString();
    default: return std::string(v.text(), size_t(v.size()));
    }
}

}  // namespace

// One operation of the tree, owning its operands in kids. Between has three (value, low, high), In
// has the value followed by the list, Concat two or more, Func its arguments. The evaluation
// indexes kids without checking, so the parser must keep these counts.
struct Node {
    enum Op { Const, Col, Not, Neg, Or, And, Cmp, Add, Sub, Mul, Div, Concat, IsNull, Between, In, Func };
    Op op = Const;
    int cmp = 0;  // 0 =, 1 <>, 2 <, 3 >, 4 <=, 5 >=
    // Set for Is Not Null, Not Between and Not In; a Not in front of a whole condition is a node
    // of its own.
    bool negate = false;
    Val val;
    // Index into the row's cells, as answered by the resolver at compile time.
    int col = -1;
    QString fname;
    std::vector<std::unique_ptr<Node>> kids;

    // The row must have a cell at every column index used in the tree. The result may point into
    // the row's text, so it must not outlive that memory.
    Val eval(const Cell* row) const;
};

Val Node::eval(const Cell* row) const
{
    switch (op) {
    case Const:
        return val;
    case Col: {
        const Cell& c = row[col];
        Val v;
        switch (c.kind) {
        case Cell::Integer: v.k = Val::Int; v.i = c.i; break;
        case Cell::Real: v.k = Val::Real; v.d = c.d; break;
        // Text and blob bytes are borrowed, not copied, which keeps a column read cheap; from here
        // on a blob is treated as text.
        case Cell::Text:
        case Cell::Blob: v.k = Val::Text; v.p = c.p; v.n = int(c.len); break;
        default: break;
        }
        return v;
    }
    case Not: {
        const int t = truth(kids[0]->eval(row));
        // True and false swap, unknown stays unknown: Not (Null = 1) is still Null, so the row
        // does not match.
        return fromTruth(t == 1 ? 1 : (t == -1 ? 0 : -1));
    }
    case Neg: {
        const Val v = kids[0]->eval(row);
        if (v.k == Val::Int) return Val::ofInt(-v.i);
        if (v.k == Val::Real) return Val::ofReal(-v.d);
        double x = 0;
        if (v.k == Val::Text && textAsNumber(v, x)) return Val::ofReal(-x);
        return {};
    }
    case Or: {
        const int a = truth(kids[0]->eval(row));
        // A true left side settles the result and the right side is not evaluated. Otherwise Null
        // Or True is true, while Null Or False stays unknown.
        if (a == -1) return fromTruth(-1);
        const int b = truth(kids[1]->eval(row));
        if (b == -1) return fromTruth(-1);
        return fromTruth(a == 1 || b == 1 ? 1 : 0);
    }
    case And: {
        const int a = truth(kids[0]->eval(row));
        // The mirror of Or: one false side settles it, even beside a Null, so False And Null is
        // false and True And Null is unknown.
        if (a == 0) return fromTruth(0);
        const int b = truth(kids[1]->eval(row));
        if (b == 0) return fromTruth(0);
        return fromTruth(a == 1 || b == 1 ? 1 : -1);
    }
    case Cmp: {
        const int c = compare(kids[0]->eval(row), kids[1]->eval(row));
        // Must come before the operator is applied: -2 means unknown, and the tests below would
        // take it for "less than".
        if (c == -2) return {};
        bool r = false;
        switch (cmp) {
        case 0: r = c == 0; break;
        case 1: r = c != 0; break;
        case 2: r = c < 0; break;
        case 3: r = c > 0; break;
        case 4: r = c <= 0; break;
        default: r = c >= 0; break;
        }
        return fromTruth(r ? -1 : 0);
    }
    case Add: case Sub: case Mul: case Div: {
        const Val a = kids[0]->eval(row), b = kids[1]->eval(row);
        if (a.k == Val::Null || b.k == Val::Null) return {};
        double x = 0, y = 0;
        // Texts that read as numbers take part in arithmetic, so "5" + "3" is 8 and not "53". A
        // text that does not read as one makes the whole result Null.
        if (!isNum(a) && !textAsNumber(a, x)) return {};
        if (!isNum(b) && !textAsNumber(b, y)) return {};
        if (isNum(a)) x = num(a);
        if (isNum(b)) y = num(b);
        // Integers stay integers for +, - and *; division goes on to the real branch, so 7 / 2 is
        // 3.5.
        if (op != Div && a.k == Val::Int && b.k == Val::Int) {
            if (op == Add) return Val::ofInt(a.i + b.i);
            if (op == Sub) return Val::ofInt(a.i - b.i);
            return Val::ofInt(a.i * b.i);
        }
        if (op == Add) return Val::ofReal(x + y);
        if (op == Sub) return Val::ofReal(x - y);
        if (op == Mul) return Val::ofReal(x * y);
        // Division by zero gives Null rather than an error, so a comparison built on it is unknown
        // and the row is passed over.
        if (y == 0) return {};
        return Val::ofReal(x / y);
    }
    case Concat: {
        std::string s;
        for (const auto& k : kids)
            s += asText(k->eval(row));
        return Val::ofText(std::move(s));
    }
    case IsNull: {
        const bool isNull = kids[0]->eval(row).k == Val::Null;
        return fromTruth((isNull != negate) ? -1 : 0);
    }
    case Between: {
        const Val v = kids[0]->eval(row);
        const int lo = compare(v, kids[1]->eval(row));
        const int hi = compare(v, kids[2]->eval(row));
        // One Null among the three operands makes the answer unknown, even when the other bound
        // already excludes the value: 5 Between 10 And Null is Null.
        if (lo == -2 || hi == -2) return {};
        // Both bounds are included, and they are not swapped when reversed: 5 Between 10 And 1 is
        // false.
        const bool in = lo >= 0 && hi <= 0;
        return fromTruth(in != negate ? -1 : 0);
    }
    case In: {
        const Val v = kids[0]->eval(row);
        if (v.k == Val::Null) return {};
        // A Null in the list matters only when nothing else matches: 1 In (1, Null) is true, but 2
        // In (1, Null) is unknown, and so is 2 Not In (1, Null).
        bool unknown = false;
        for (size_t i = 1; i < kids.size(); ++i) {
            const int c = compare(v, kids[i]->eval(row));
            if (c == 0) return fromTruth(negate ? 0 : -1);
            if (c == -2) unknown = true;
        }
        return unknown ? Val() : fromTruth(negate ? -1 : 0);
    }
    case Func: {
        // All arguments are evaluated first, Null ones included; the parser has checked their
        // number, so the fixed indexes below exist.
        std::vector<Val> a;
        for (const auto& k : kids)
            a.push_back(k->eval(row));
        if (fname == QLatin1String("ISNULL"))
            return Val::ofInt(a[0].k == Val::Null ? -1 : 0);
        // Today in the storage form of a date at midnight, so that it compares as text with stored
        // dates. It is read anew at each evaluation.
        if (fname == QLatin1String("DATE"))
            return Val::ofText(QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
        if (fname == QLatin1String("LEFT") || fname == QLatin1String("RIGHT")) {
            if (a[0].k == Val::Null || a[1].k == Val::Null) return {};
            const QString s = QString::fromStdString(asText(a[0]));
            const qint64 n = a[1].k == Val::Int ? a[1].i : qint64(num(a[1]));
            if (n < 0) return {};
            return Val::ofText(fname == QLatin1String("LEFT") ? s.left(n) : s.right(n));
        }
        if (fname == QLatin1String("INSTR")) {
            // With three or four arguments the first is the start position and the two texts move
            // up by one; with two the search starts at 1.
            const bool hasStart = a.size() >= 3;
            const Val& s = a[hasStart ? 1 : 0];
            const Val& part = a[hasStart ? 2 : 1];
            if (s.k == Val::Null || part.k == Val::Null || (hasStart && a[0].k == Val::Null)) return {};
            const qint64 start = hasStart ? (a[0].k == Val::Int ? a[0].i : qint64(num(a[0]))) : 1;
            // Only a fourth argument equal to 0 makes the search case-sensitive; if it is left out
            // or Null, case is ignored.
            const bool binary = a.size() == 4 && truth(a[3]) == 0 && a[3].k != Val::Null && num(a[3]) == 0;
            const QString hay = QString::fromStdString(asText(s));
            // Positions count from 1. InStr(3, "abcabc", "B") searches from index 2, finds index 4
            // and returns 5; a start outside the text returns 0, the same as not found.
            if (start < 1 || start > hay.size() + 1) return Val::ofInt(0);
            const qsizetype pos = hay.indexOf(QString::fromStdString(asText(part)), start - 1,
                                              binary ? Qt::CaseSensitive : Qt::CaseInsensitive);
            return Val::ofInt(pos < 0 ? 0 : pos + 1);
        }
        if (fname == QLatin1String("CDBL")) {
            if (a[0].k == Val::Null) return {};
            if (isNum(a[0])) return Val::ofReal(num(a[0]));
            bool ok = false;
            // Accepts a decimal comma as well as a point: " 3,5 " gives 3.5. A text that still
            // does not convert gives Null.
            const double x = QString::fromStdString(asText(a[0])).trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
            return ok ? Val::ofReal(x) : Val();
        }
        return {};
    }
    }
    return {};
}

namespace {

using jetsql::Token;

// Recursive descent with one method per precedence level, from loosest to tightest: Or, And, Not,
// comparison, &, + and -, * and /, sign, primary. Each method starts at token i_ and leaves i_ on
// the first token it did not use.
class Parser {
public:
    Parser(const QString& text, const std::function<int(const QString&, const QString&)>& resolve)
        : text_(text), t_(jetsql::tokenize(text)), resolve_(resolve)
    {
    }

    std::unique_ptr<Node> parse()
    {
        // An empty criterion is an error, not a condition that accepts all rows.
        if (t_.isEmpty())
            fail(QStringLiteral("critère vide"));
        auto n = orExpr();
        // Each level stops quietly at a token it does not know, so leftovers are caught here: in a
        // = 1 = 2 the second = is reported as unexpected.
        if (i_ < t_.size())
            fail(QStringLiteral("« %1 » inattendu").arg(t_[i_].text));
        return n;
    }

private:
    QString text_;
    QVector<Token> t_;
    // Held by reference: the caller's function must outlive the parser, as it does within compile.
    const std::function<int(const QString&, const QString&)>& resolve_;
    int i_ = 0;

    [[noreturn]] void fail(const QString& what) const
    {
        throw Error(3075, QStringLiteral("Erreur de syntaxe (%1) dans le critère « %2 ».").arg(what, text_));
    }
    // Null past the last token, which makes word and sym answer false there, so the rules can look
    // ahead without testing for the end.
    const Token* peek(int k = 0) const { return (i_ + k < t_.size()) ? &t_[i_ + k] : nullptr; }
    bool word(const char* w, int k = 0) const { return peek(k) && peek(k)->is(w); }
    bool sym(const char* s, int k = 0) const { return peek(k) && peek(k)->sym(s); }

    // Adds only the operands that are given; nodes with more than two get the rest pushed on
    // afterwards.
    static std::unique_ptr<Node> make(Node::Op op, std::unique_ptr<Node> a = {}, std::unique_ptr<Node> b = {})
    {
        auto n = std::make_unique<Node>();
        n->op = op;
        if (a) n->kids.push_back(std::move(a));
        if (b) n->kids.push_back(std::move(b));
        return n;
    }

    std::unique_ptr<Node> orExpr()
    {
        auto l = andExpr();
        while (word("OR")) {
            ++i_;
            // The tree so far becomes the left operand, so a Or b Or c is (a Or b) Or c. The And,
            // + and * levels group the same way, which is what makes 10 - 3 - 2 equal 5.
            l = make(Node::Or, std::move(l), andExpr());
        }
        return l;
    }
    std::unique_ptr<Node> andExpr()
    {
        auto l = notExpr();
        while (word("AND")) {
            ++i_;
            l = make(Node::And, std::move(l), notExpr());
        }
        return l;
    }
    // Not is looser than a comparison: Not a = 1 means Not (a = 1). The call to itself allows Not
    // Not.
    std::unique_ptr<Node> notExpr()
    {
        if (word("NOT")) {
            ++i_;
            return make(Node::Not, notExpr());
        }
        return cmpExpr();
    }
    std::unique_ptr<Node> cmpExpr()
    {
        auto l = concatExpr();
        // The two tables run in parallel: ops[k] gets codes[k], the number stored in Node::cmp. !=
        // shares code 1 with <>, and == shares code 0 with =. Keep them and the loop's bound in
        // step.
        static const char* const ops[] = {"=", "<>", "<", ">", "<=", ">=", "!=", "=="};
        static const int codes[] = {0, 1, 2, 3, 4, 5, 1, 0};
        for (int k = 0; k < 8; ++k)
            if (sym(ops[k])) {
                ++i_;
                auto n = make(Node::Cmp, std::move(l), concatExpr());
                n->cmp = codes[k];
                return n;
            }
        if (word("IS")) {
            ++i_;
            bool neg = false;
            if (word("NOT")) {
                ++i_;
                neg = true;
            }
            if (!word("NULL"))
                fail(QStringLiteral("Null attendu après Is"));
            ++i_;
            auto n = make(Node::IsNull, std::move(l));
            n->negate = neg;
            return n;
        }
        bool neg = false;
        // Looks one word further before taking Not, so that it is consumed only when it belongs to
        // Between or In.
        if (word("NOT") && (word("BETWEEN", 1) || word("IN", 1))) {
            ++i_;
            neg = true;
        }
        if (word("BETWEEN")) {
            ++i_;
            // The bounds are read below the And level, so the And between them is left for this
            // rule; a further And after the high bound joins conditions as usual.
            auto lo = concatExpr();
            if (!word("AND"))
                fail(QStringLiteral("And attendu dans Between"));
            ++i_;
            auto n = make(Node::Between, std::move(l), std::move(lo));
            n->kids.push_back(concatExpr());
            n->negate = neg;
            return n;
        }
        if (word("IN")) {
            ++i_;
            if (!sym("("))
                fail(QStringLiteral("liste attendue après In"));
            ++i_;
            auto n = make(Node::In, std::move(l));
            n->negate = neg;
            while (true) {
                // An item is read before a closing parenthesis is looked for, so an empty list is
                // a syntax error.
                n->kids.push_back(concatExpr());
                if (sym(",")) {
                    ++i_;
                    continue;
                }
                if (!sym(")"))
                    fail(QStringLiteral(") attendue"));
                ++i_;
                break;
            }
            return n;
        }
        if (word("LIKE"))
            fail(QStringLiteral("Like n'est pas pris en charge"));
        return l;
    }
    // A chain of & becomes one node with all its parts, not nested pairs. It is looser than +, so
    // "a" & 1 + 2 gives "a3".
    std::unique_ptr<Node> concatExpr()
    {
        auto l = addExpr();
        if (!sym("&"))
            return l;
        auto n = make(Node::Concat, std::move(l));
        while (sym("&")) {
            ++i_;
            n->kids.push_back(addExpr());
        }
        return n;
    }
    std::unique_ptr<Node> addExpr()
    {
        auto l = mulExpr();
        while (sym("+") || sym("-")) {
            const bool add = sym("+");
            ++i_;
            l = make(add ? Node::Add : Node::Sub, std::move(l), mulExpr());
        }
        return l;
    }
    std::unique_ptr<Node> mulExpr()
    {
        auto l = unary();
        while (sym("*") || sym("/")) {
            const bool mul = sym("*");
            ++i_;
            l = make(mul ? Node::Mul : Node::Div, std::move(l), unary());
        }
        return l;
    }
    // A sign binds tighter than * and /. The minus stays a node over its operand, so -5 is a Neg
    // and not a constant, which matters to equalities; a plus is dropped without converting
    // anything.
    std::unique_ptr<Node> unary()
    {
        if (sym("-")) {
            ++i_;
            return make(Node::Neg, unary());
        }
        if (sym("+")) {
            ++i_;
            return unary();
        }
        return primary();
    }
    std::unique_ptr<Node> constant(Val v)
    {
        auto n = make(Node::Const);
        n->val = std::move(v);
        return n;
    }
    std::unique_ptr<Node> primary()
    {
        const Token* t = peek();
        if (!t)
            fail(QStringLiteral("expression incomplète"));
        switch (t->kind) {
        case Token::Number: {
            ++i_;
            bool ok = false;
            // Digits alone make an integer; with a point or an exponent, or when too large for 64
            // bits, the number becomes a real: 10 is Int, 1e1 and 9223372036854775808 are Real.
            if (!t->value.contains(QLatin1Char('.')) && !t->value.contains(QLatin1Char('e'), Qt::CaseInsensitive)) {
                const qint64 v = t->value.toLongLong(&ok);
                if (ok)
                    return constant(Val::ofInt(v));
            }
            return constant(Val::ofReal(t->value.toDouble()));
        }
        case Token::String:
            ++i_;
            return constant(Val::ofText(t->value));
        case Token::Date:
            ++i_;
            // A date literal becomes a text in storage form, so it is compared with date columns
            // as text.
            return constant(Val::ofText(jetsql::dateLiteralToStorage(t->value)));
        // Refused at compile time, since evaluation receives a row and no parameter values.
        case Token::Param:
            fail(QStringLiteral("paramètre ? dans un critère"));
        case Token::Symbol:
            if (t->sym("(")) {
                ++i_;
                auto n = orExpr();
                if (!sym(")"))
                    fail(QStringLiteral(") attendue"));
                ++i_;
                return n;
            }
            fail(QStringLiteral("« %1 » inattendu").arg(t->text));
        case Token::Word:
            // True is -1, the value comparisons produce as well, so a comparison result can be
            // compared with True. These three words are tested on Word tokens only; a Name token
            // with the same spelling is a column.
            if (t->is("TRUE")) { ++i_; return constant(Val::ofInt(-1)); }
            if (t->is("FALSE")) { ++i_; return constant(Val::ofInt(0)); }
            if (t->is("NULL")) { ++i_; return constant(Val()); }
            if (sym("(", 1))
                return function();
            [[fallthrough]];
        case Token::Name: {
            QString first = t->kind == Token::Name ? t->value : t->text;
            ++i_;
            QString table;
            QString name = first;
            // A separator followed by a name makes the first part the table, as in t.c or t!c.
            // Without it the resolver gets an empty table name and has to decide from the field
            // name alone.
            if ((sym(".") || sym("!")) && peek(1) && (peek(1)->kind == Token::Word || peek(1)->kind == Token::Name)) {
                table = first;
                name = peek(1)->kind == Token::Name ? peek(1)->value : peek(1)->text;
                i_ += 2;
            }
            const int col = resolve_(table, name);
            // Refusing a negative index here lets evaluation index the row without a check.
            if (col < 0)
                throw Error(3070, QStringLiteral("Le champ '%1' du critère « %2 » est inconnu.")
                                      .arg(table.isEmpty() ? name : table + QLatin1Char('.') + name, text_));
            auto n = make(Node::Col);
            n->col = col;
            return n;
        }
        }
        fail(QStringLiteral("expression incomplète"));
    }
    std::unique_ptr<Node> function()
    {
        const QString name = peek()->value;
        // Steps over the name and the opening parenthesis, which primary has already seen.
        i_ += 2;
        auto n = make(Node::Func);
        n->fname = name;
        if (!sym(")")) {
            while (true) {
                // Arguments are full expressions, so a comparison or an Or may stand inside one.
                n->kids.push_back(orExpr());
                if (sym(",")) {
                    ++i_;
                    continue;
                }
                break;
            }
        }
        if (!sym(")"))
            fail(QStringLiteral(") attendue après les arguments de %1").arg(name));
        ++i_;
        // The only check of argument counts. A function added here needs its branch in Node::eval
        // too, and its limits must cover each index that branch reads.
        const size_t argc = n->kids.size();
        bool ok = false;
        if (name == QLatin1String("ISNULL") || name == QLatin1String("CDBL"))
            ok = argc == 1;
        else if (name == QLatin1String("DATE"))
            ok = argc == 0;
        else if (name == QLatin1String("LEFT") || name == QLatin1String("RIGHT"))
            ok = argc == 2;
        else if (name == QLatin1String("INSTR"))
            ok = argc >= 2 && argc <= 4;
        else
            throw Error(3085, QStringLiteral("Fonction '%1' inconnue dans le critère « %2 ».").arg(name, text_));
        if (!ok)
            fail(QStringLiteral("nombre d'arguments de %1").arg(name));
        return n;
    }
};

}  // namespace

std::shared_ptr<Expression> Expression::compile(const QString& text,
                                                const std::function<int(const QString&, const QString&)>& resolve)
{
    std::shared_ptr<Expression> e(new Expression());
    Parser p(text, resolve);
    // A syntax error leaves through here as db::Error, and the half-built expression is released
    // with it.
    e->root_ = p.parse();
    return e;
}

// Defined below Node, where the type is complete and its tree can be deleted.
Expression::~Expression() = default;

// Collects conditions that must all hold for a row to match; they are necessary, not sufficient,
// so a candidate still has to pass matches. Only And nodes are followed: a = 1 And (b = 2 Or c =
// 3) yields just a = 1. The stack takes the right side first, so a = 1 And b = 2 lists b before a.
std::vector<Expression::Equality> Expression::equalities() const
{
    std::vector<Equality> out;
    std::vector<const Node*> stack{root_.get()};
    while (!stack.empty()) {
        const Node* n = stack.back();
        stack.pop_back();
        if (n->op == Node::And) {
            stack.push_back(n->kids[0].get());
            stack.push_back(n->kids[1].get());
            continue;
        }
        if (n->op != Node::Cmp || n->cmp != 0)
            continue;
        const Node* col = n->kids[0].get();
        const Node* lit = n->kids[1].get();
        // Puts the column first, so 5 = a is handled like a = 5.
        if (col->op != Node::Col)
            std::swap(col, lit);
        // Column against column is skipped, and so is a = -5, whose right side is a Neg node.
        // Leaving a condition out only makes the list less selective.
        if (col->op != Node::Col || lit->op != Node::Const)
            continue;
        Equality e;
        e.column = col->col;
        if (lit->val.k == Val::Text) {
            // Tells the literal's type, not the column's: a numeric cell 12 also matches the
            // literal "12", because compare reads the text as a number.
            e.text = true;
            // The key is equal exactly when the collation finds the texts equal, so a hash lookup
            // agrees with compare.
            e.value = backend::textKey(lit->val.text(), lit->val.size());
        } else if (isNum(lit->val)) {
            e.number = num(lit->val);
        } else {
            // A comparison with Null is never true, and there is no value to look up.
            continue;
        }
        out.push_back(std::move(e));
    }
    return out;
}

bool Expression::matches(const Cell* row) const
{
    // Only true accepts the row; unknown is treated like false. The tree is not changed, so one
    // expression can test many rows.
    return truth(root_->eval(row)) == -1;
}

}  // namespace db::criteria
