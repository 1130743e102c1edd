/*
 * Turns a JSON print model and the records of a database table into printed pages. A model is
 * loaded into sections and objects first; selection and sort calls then only note what is wanted
 * and clear fetched_, and the next render reads the records again. Fetching checks the names used
 * by groups, objects and formulas, builds one SQL statement and fills columns_ and rows_, whose
 * indexes match. Rendering plans every page in millimetres before painting, so the page total is
 * known from the first page. The printer must be prepared before render, which takes the page size
 * from it.
 */
#include "platform/report/report.h"

#include "platform/db/db.h"
#include "platform/sys/dates.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontMetricsF>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPageLayout>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

#include <cmath>

namespace report {

namespace {

// Matches without regard to case. An unknown kind stops the loading, since a misspelled section
// would otherwise just be absent from the printed pages.
Section::Kind sectionKind(const QString& kind, const QString& file)
{
    static const std::pair<const char*, Section::Kind> kinds[] = {
        {"reportHeader", Section::ReportHeader}, {"pageHeader", Section::PageHeader},     {"groupHeader", Section::GroupHeader},
        {"detail", Section::Detail},             {"groupFooter", Section::GroupFooter},   {"reportFooter", Section::ReportFooter},
        {"pageFooter", Section::PageFooter}};
    for (const auto& [name, k] : kinds)
        if (kind.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return k;
    throw Error(QStringLiteral("Le modèle d'impression %1 contient une section de genre inconnu : \"%2\".").arg(file, kind));
}

int objectKind(const QString& kind, const QString& file)
{
    static const std::pair<const char*, int> kinds[] = {{"text", TextObject},   {"field", FieldObject}, {"formula", FormulaObject},
                                                        {"sum", SumObject},     {"count", CountObject}, {"special", SpecialObject}};
    for (const auto& [name, k] : kinds)
        if (kind.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return k;
    throw Error(QStringLiteral("Le modèle d'impression %1 contient un objet de genre inconnu : \"%2\".").arg(file, kind));
}

// --- Formula texts ---------------------------------------------------------------------------

struct Token {
    // Join stands for both + and &. End is the default kind, so a plain Token{} closes a token
    // list.
    enum Kind { Field, Text, Number, Date, Op, Word, Open, Close, Join, End };
    Kind kind = End;
    // Filled for Field (the name without its braces), Op and Word.
    QString text;
    // Filled for Text, Number and Date, with the type that is later bound as a query parameter.
    QVariant value;
};

// Cuts a formula into tokens in one pass from left to right, throwing at the first character that
// fits no token. It checks the spelling only: the order of tokens is judged by SelectionParser or
// formulaValue. The argument what opens the error message, so the user learns which formula is
// refused. An empty text gives a list holding End alone.
QVector<Token> tokenize(const QString& s, const QString& what)
{
    QVector<Token> out;
    int i = 0;
    const int n = int(s.size());
    auto refuse = [&](const QString& why) {
        throw Error(QStringLiteral("%1 refusée : %2 (%3).").arg(what, why, s));
    };
    while (i < n) {
        const QChar c = s[i];
        if (c.isSpace()) {
            ++i;
            continue;
        }
        Token t;
        if (c == QLatin1Char('{')) {
            // The name runs to the next closing brace, so it may hold spaces and dots:
            // {Orders.Ship day} gives "Orders.Ship day".
            const int close = int(s.indexOf(QLatin1Char('}'), i));
            if (close < 0)
                refuse(QStringLiteral("accolade non fermée"));
            t.kind = Token::Field;
            t.text = s.mid(i + 1, close - i - 1).trimmed();
            i = close + 1;
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            QString text;
            int j = i + 1;
            bool closed = false;
            while (j < n) {
                if (s[j] == c) {
                    // A doubled quote stands for one quote inside the text: 'l''an' gives l'an.
                    // The other kind of quote needs no doubling, as only the character that opened
                    // the text can close it.
                    if (j + 1 < n && s[j + 1] == c) {
                        text += c;
                        j += 2;
                        continue;
                    }
                    closed = true;
                    break;
                }
                text += s[j++];
            }
            if (!closed)
                refuse(QStringLiteral("guillemet non fermé"));
            t.kind = Token::Text;
            t.value = text;
            i = j + 1;
        } else if (c == QLatin1Char('#')) {
            const int close = int(s.indexOf(QLatin1Char('#'), i + 1));
            if (close < 0)
                refuse(QStringLiteral("date non fermée"));
            const QString d = s.mid(i + 1, close - i - 1).trimmed();
            // Formulas write dates month first, as statements do.
            const std::optional<QDate> date = sys::readDate(d, {.monthFirst = true});
            if (!date)
                refuse(QStringLiteral("date illisible #%1#").arg(d));
            t.kind = Token::Date;
            t.value = *date;
            i = close + 1;
        } else if (c.isDigit() || ((c == QLatin1Char('-') || c == QLatin1Char('.')) && i + 1 < n && s[i + 1].isDigit())) {
            int j = i + 1;
            while (j < n && (s[j].isDigit() || s[j] == QLatin1Char('.')))
                ++j;
            bool ok = false;
            const double v = s.mid(i, j - i).toDouble(&ok);
            if (!ok)
                refuse(QStringLiteral("nombre illisible"));
            t.kind = Token::Number;
            // Whole values are kept as integers, so 3 and 3.0 both become 3. The limit of 1e15
            // keeps the cast within what a double holds exactly and a qint64 can take.
            if (v == std::floor(v) && std::abs(v) < 1e15)
                t.value = qint64(v);
            else
                t.value = v;
            i = j;
        } else if (c == QLatin1Char('<') || c == QLatin1Char('>') || c == QLatin1Char('=')) {
            int j = i + 1;
            // Takes the longest operator: <= is one token, not < followed by =. The pair == also
            // passes here and is refused later by the parser's list of operators.
            if (j < n && (s[j] == QLatin1Char('=') || (c == QLatin1Char('<') && s[j] == QLatin1Char('>'))))
                ++j;
            t.kind = Token::Op;
            t.text = s.mid(i, j - i);
            i = j;
        } else if (c == QLatin1Char('(')) {
            t.kind = Token::Open;
            ++i;
        } else if (c == QLatin1Char(')')) {
            t.kind = Token::Close;
            ++i;
        } else if (c == QLatin1Char('+') || c == QLatin1Char('&')) {
            t.kind = Token::Join;
            ++i;
        } else if (c.isLetter()) {
            int j = i + 1;
            while (j < n && (s[j].isLetterOrNumber() || s[j] == QLatin1Char('_')))
                ++j;
            t.kind = Token::Word;
            t.text = s.mid(i, j - i);
            i = j;
        } else {
            refuse(QStringLiteral("caractère inattendu « %1 »").arg(c));
        }
        out << t;
    }
    // The closing End lets the parser look at the current token without testing the length of the
    // list.
    out << Token{};
    return out;
}

// "Table.Field" split at its last dot.
std::pair<QString, QString> splitName(const QString& name)
{
    // The last dot counts, so "Stock.Old.Price" gives the table "Stock.Old" and the field "Price".
    // A name without a dot gives an empty table, which callers take as the report's own.
    const int dot = int(name.lastIndexOf(QLatin1Char('.')));
    if (dot < 0)
        return {QString(), name.trimmed()};
    return {name.left(dot).trimmed(), name.mid(dot + 1).trimmed()};
}

// Returns the field as the table spells it, not as the formula does. The SQL text is thus built
// from a name found in the given list, whatever the case used in the formula.
QString checkedField(const QString& ref, const QString& table, const QStringList& fields, const QString& what)
{
    const auto [t, f] = splitName(ref);
    if (!t.isEmpty() && t.compare(table, Qt::CaseInsensitive) != 0)
        throw Error(QStringLiteral("%1 refusée : la table %2 n'est pas celle de l'état (%3).").arg(what, t, table));
    for (const QString& name : fields)
        if (name.compare(f, Qt::CaseInsensitive) == 0)
            return name;
    throw Error(QStringLiteral("%1 refusée : le champ %2 n'existe pas dans %3.").arg(what, f, table));
}

// Recursive descent over: or-expr := and-expr ("or" and-expr)*; and-expr := term ("and" term)*;
// term := "(" or-expr ")" | {Table.Field} op literal.
class SelectionParser {
public:
    // The token list is held by reference and must outlive the parser; it must also end with End.
    SelectionParser(const QVector<Token>& tokens, const QString& table, const QStringList& fields, const QString& formula)
        : t_(tokens), table_(table), fields_(fields), formula_(formula)
    {
    }

    // A condition must use up all the tokens: after a complete one, anything but End is refused,
    // such as a second condition with no "and" before it.
    Where parse()
    {
        Where w;
        w.sql = orExpr(w.params);
        if (peek().kind != Token::End)
            refuse(QStringLiteral("texte en trop après la condition"));
        return w;
    }

private:
    const Token& peek() const { return t_[pos_]; }
    // Steps past the token it returns, End included. Wherever End can be taken this way the caller
    // refuses it at once, so pos_ is not used again beyond the list.
    const Token& next() { return t_[pos_++]; }
    [[noreturn]] void refuse(const QString& why) const
    {
        throw Error(QStringLiteral("Formule de sélection refusée : %1 (%2).").arg(why, formula_));
    }
    bool isWord(const char* w) const
    {
        return peek().kind == Token::Word && peek().text.compare(QLatin1String(w), Qt::CaseInsensitive) == 0;
    }

    // Parameters are appended in the order the question marks are written, which is what ties each
    // value to its place. For {T.A} = 1 or {T.B} > 2 and {T.C} = 3 the result is [A] = ? OR [B] >
    // ? AND [C] = ? with 1, 2, 3. No parentheses are added, because SQL also binds AND tighter
    // than OR.
    QString orExpr(QVariantList& params)
    {
        QString sql = andExpr(params);
        while (isWord("or")) {
            ++pos_;
            sql += QStringLiteral(" OR ") + andExpr(params);
        }
        return sql;
    }
    QString andExpr(QVariantList& params)
    {
        QString sql = term(params);
        while (isWord("and")) {
            ++pos_;
            sql += QStringLiteral(" AND ") + term(params);
        }
        return sql;
    }
    QString term(QVariantList& params)
    {
        if (peek().kind == Token::Open) {
            ++pos_;
            const QString inner = orExpr(params);
            if (next().kind != Token::Close)
                refuse(QStringLiteral("parenthèse non fermée"));
            // The formula's own parentheses are written back, as they may override the precedence
            // of AND over OR.
            return QLatin1Char('(') + inner + QLatin1Char(')');
        }
        if (peek().kind != Token::Field)
            refuse(QStringLiteral("une condition commence par un champ {Table.Champ}"));
        const QString field = checkedField(next().text, table_, fields_, QStringLiteral("Formule de sélection"));
        if (peek().kind != Token::Op)
            refuse(QStringLiteral("opérateur de comparaison attendu après {%1}").arg(field));
        const QString op = next().text;
        static const QStringList ops = {QStringLiteral("="),  QStringLiteral("<>"), QStringLiteral("<"),
                                        QStringLiteral(">"),  QStringLiteral("<="), QStringLiteral(">=")};
        if (!ops.contains(op))
            refuse(QStringLiteral("opérateur inconnu %1").arg(op));
        const Token& lit = next();
        if (lit.kind != Token::Number && lit.kind != Token::Text && lit.kind != Token::Date)
            refuse(QStringLiteral("une valeur est attendue après %1").arg(op));
        // The literal goes out as a bound parameter and never into the SQL text, so quotes in it
        // need no escaping and a date needs no SQL notation.
        params << lit.value;
        return QStringLiteral("[%1] %2 ?").arg(field, op);
    }

    const QVector<Token>& t_;
    QString table_;
    QStringList fields_;
    QString formula_;
    int pos_ = 0;
};

// Used when no formatter is set. The mask counts for numbers only, and only through what follows
// its first point: "#,##0.00" has 8 characters with the point at index 5, so 8 - 5 - 1 = 2
// decimals and 1234.5 prints as 1234.50, without a thousands separator. A mask without a point
// rounds to whole numbers.
QString defaultFormat(const QVariant& v, const QString& mask)
{
    if (v.isNull())
        return QString();
    switch (v.typeId()) {
    case QMetaType::QDate: return v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        // A time of exactly midnight is taken as a date without a time, so only the day is
        // printed.
        if (dt.time() == QTime(0, 0))
            return dt.date().toString(QStringLiteral("dd/MM/yyyy"));
        return dt.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    }
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong: {
        if (mask.isEmpty())
            return v.toString();
        const int dot = int(mask.indexOf(QLatin1Char('.')));
        const int decimals = dot < 0 ? 0 : int(mask.size()) - dot - 1;
        return QString::number(v.toDouble(), 'f', decimals);
    }
    default: return v.toString();
    }
}

// An inch is 25.4 mm: 50.8 mm at 600 dpi gives 1200 device units.
double mmToDevice(double mm, int dpi) { return mm / 25.4 * dpi; }

}  // namespace

// --- Reading a model -------------------------------------------------------------------------

std::unique_ptr<Report> Report::open(const QString& localPath)
{
    QFile f(localPath);
    if (!f.exists())
        throw Error(QStringLiteral("Le modèle d'impression %1 est introuvable.").arg(localPath));
    if (!f.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("Le modèle d'impression %1 ne peut pas être lu : %2").arg(localPath, f.errorString()));
    return fromJson(f.readAll(), QFileInfo(localPath).fileName());
}

// Builds the whole report from its description, or throws before the caller gets anything.
// Left-out settings take defaults: margins of 10 mm, sections 5 mm high, objects 40 mm wide and as
// high as their section. Field names are not looked up here, since the database may not be known
// yet; fetch does that.
std::unique_ptr<Report> Report::fromJson(const QByteArray& json, const QString& file)
{
    QJsonParseError pe;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &pe);
    if (doc.isNull() || !doc.isObject())
        throw Error(QStringLiteral("Le modèle d'impression %1 n'est pas une description d'état lisible (%2, position %3).")
                        .arg(file, pe.errorString())
                        .arg(pe.offset));
    const QJsonObject o = doc.object();
    // Only the beginning is compared, so any version number after the name is accepted.
    if (!o.value(QStringLiteral("format")).toString().startsWith(QLatin1String("korvanex-report")))
        throw Error(QStringLiteral("Le modèle d'impression %1 n'est pas une description d'état de ce programme "
                                   "(\"format\": \"korvanex-report 1\" attendu).")
                        .arg(file));
    auto r = std::unique_ptr<Report>(new Report);
    r->name_ = file;
    r->landscape_ = o.value(QStringLiteral("orientation")).toString().compare(QLatin1String("landscape"), Qt::CaseInsensitive) == 0;
    r->margins_ = o.value(QStringLiteral("margins")).toDouble(10);
    const QJsonObject font = o.value(QStringLiteral("font")).toObject();
    r->fontName_ = font.value(QStringLiteral("name")).toString(r->fontName_);
    r->fontSize_ = font.value(QStringLiteral("size")).toDouble(r->fontSize_);
    for (const QJsonValue& t : o.value(QStringLiteral("tables")).toArray())
        r->tables_.push_back({t.toString(), QString()});
    if (r->tables_.isEmpty())
        throw Error(QStringLiteral("Le modèle d'impression %1 ne nomme aucune table (\"tables\").").arg(file));
    r->modelSelection_ = o.value(QStringLiteral("selection")).toString();
    for (const QJsonValue& s : o.value(QStringLiteral("sort")).toArray())
        r->modelSort_ << s.toString();
    for (const QJsonValue& fv : o.value(QStringLiteral("formulas")).toArray()) {
        const QJsonObject fo = fv.toObject();
        FormulaField f;
        f.name = fo.value(QStringLiteral("name")).toString();
        f.text = fo.value(QStringLiteral("text")).toString();
        r->formulas_.push_back(f);
    }
    for (const QJsonValue& sv : o.value(QStringLiteral("sections")).toArray()) {
        const QJsonObject so = sv.toObject();
        Section s;
        s.kind = sectionKind(so.value(QStringLiteral("kind")).toString(), file);
        s.field = so.value(QStringLiteral("field")).toString();
        s.height = so.value(QStringLiteral("height")).toDouble(5);
        if ((s.kind == Section::GroupHeader || s.kind == Section::GroupFooter) && s.field.isEmpty())
            throw Error(QStringLiteral("Le modèle d'impression %1 a un groupe sans champ (\"field\").").arg(file));
        for (const QJsonValue& ov : so.value(QStringLiteral("objects")).toArray()) {
            const QJsonObject oo = ov.toObject();
            ReportObject ro;
            ro.kind = objectKind(oo.value(QStringLiteral("kind")).toString(), file);
            // The text member holds something different for each kind: the words to print, a
            // field, a formula's name or the name of a special value. A count needs none, as it
            // only counts the records of its section.
            switch (ro.kind) {
            case TextObject: ro.text = oo.value(QStringLiteral("text")).toString(); break;
            case FieldObject:
            case SumObject: ro.text = oo.value(QStringLiteral("field")).toString(); break;
            case FormulaObject: ro.text = oo.value(QStringLiteral("name")).toString(); break;
            case SpecialObject: ro.text = oo.value(QStringLiteral("value")).toString(); break;
            default: break;
            }
            ro.mask = oo.value(QStringLiteral("mask")).toString();
            ro.fontName = oo.value(QStringLiteral("font")).toString();
            ro.size = oo.value(QStringLiteral("size")).toDouble(0);
            ro.bold = oo.value(QStringLiteral("bold")).toBool(false);
            const QString align = oo.value(QStringLiteral("align")).toString();
            ro.align = align == QLatin1String("right") ? 1 : align == QLatin1String("center") ? 2 : 0;
            ro.x = oo.value(QStringLiteral("x")).toDouble(0);
            ro.y = oo.value(QStringLiteral("y")).toDouble(0);
            ro.width = oo.value(QStringLiteral("width")).toDouble(40);
            ro.height = oo.value(QStringLiteral("height")).toDouble(s.height);
            s.objects.push_back(ro);
        }
        r->sections_.push_back(s);
    }
    // A formula's form is checked now, so that a bad model is told before anything is read.
    for (const FormulaField& f : r->formulas_)
        tokenize(f.text, QStringLiteral("Formule %1").arg(f.name));
    if (!r->modelSelection_.isEmpty())
        tokenize(r->modelSelection_, QStringLiteral("Formule de sélection"));
    return r;
}

namespace {
// What a table's rows are read from: the file's table or query, or the statement given for it.
QString sourceOf(const DatabaseTable& table)
{
    if (table.statement.trimmed().isEmpty())
        return QStringLiteral("[%1]").arg(table.name);
    // A given statement becomes a derived table carrying the table's name: "SELECT * FROM A;" for
    // the table T gives (SELECT * FROM A) AS [T]. Closing semicolons have to go, because one
    // inside the parentheses would break the outer statement.
    QString statement = table.statement.trimmed();
    while (statement.endsWith(QLatin1Char(';')))
        statement.chop(1);
    return QStringLiteral("(%1) AS [%2]").arg(statement, table.name);
}
}  // namespace

// Gives an empty list for an index out of range, a table without a location, or a database that
// cannot be read; database errors are not passed on.
QStringList Report::fieldNames(int index)
{
    if (index < 0 || index >= tables_.size() || tables_[index].location.isEmpty())
        return {};
    try {
        auto base = db::DBEngine::OpenDatabase(tables_[index].location, false, true);
        // The condition 1 = 0 returns no record, yet the recordset still describes its fields.
        auto rs = base->OpenRecordset(QStringLiteral("SELECT * FROM %1 WHERE 1 = 0").arg(sourceOf(tables_[index])), db::dbOpenSnapshot);
        QStringList names;
        for (const db::Field& f : rs->FieldDefs())
            names << f.Name;
        return names;
    } catch (const db::Error&) {
        return {};
    }
}

// An empty formula is accepted and lifts the earlier one, as fetch skips blank formulas. The
// model's own selection stays in force beside this one. The former formula is kept when the new
// one is refused, because nothing is stored before the checks are over.
void Report::setRecordSelectionFormula(const QString& formula)
{
    // The form is checked at once; the names when the records are read.
    const QVector<Token> tokens = tokenize(formula, QStringLiteral("Formule de sélection"));
    for (const Token& t : tokens)
        if (t.kind == Token::Join)
            throw Error(QStringLiteral("Formule de sélection refusée : seules des comparaisons {Table.Champ} <op> valeur "
                                       "jointes par and/or sont admises (%1).")
                            .arg(formula));
    selection_ = formula;
    fetched_ = false;
}

void Report::addSortField(const QString& tableField, bool ascending)
{
    // The two lists run in parallel: entry i of sortAscending_ is the direction of entry i of
    // sort_, so they must grow together.
    sort_ << tableField;
    sortAscending_ << ascending;
    fetched_ = false;
}

QStringList Report::sortFields() const { return sort_; }

// Gives the index in columns_, which is also the index in a row's values. It depends on fetch
// having filled columns_; before that every name gives -1. A name with another table's prefix is
// refused even if the field exists here.
int Report::column(const QString& tableField, bool* ok) const
{
    const auto [t, f] = splitName(tableField);
    const bool tableOk = t.isEmpty() || t.compare(tables_.value(0).name, Qt::CaseInsensitive) == 0;
    for (int i = 0; tableOk && i < columns_.size(); ++i)
        if (columns_[i].compare(f, Qt::CaseInsensitive) == 0) {
            if (ok)
                *ok = true;
            return i;
        }
    if (ok)
        *ok = false;
    return -1;
}

Where selectionToWhere(const QString& formula, const QString& table, const QStringList& fields)
{
    const QVector<Token> tokens = tokenize(formula, QStringLiteral("Formule de sélection"));
    return SelectionParser(tokens, table, fields, formula).parse();
}

// Reads the records of the first table into memory. The order matters: the column names must be
// known before the names in the model can be checked, the selections turned into SQL and the sort
// fields resolved.
void Report::fetch()
{
    const DatabaseTable& main = tables_.first();
    if (main.location.isEmpty())
        throw Error(QStringLiteral("L'état %1 n'a pas de base de données pour sa table %2.").arg(name_, main.name));
    if (!QFileInfo::exists(main.location))
        throw Error(QStringLiteral("La base de données %1 de l'état %2 est introuvable.").arg(main.location, name_));
    db::DatabasePtr base;
    db::RecordsetPtr rs;
    try {
        base = db::DBEngine::OpenDatabase(main.location, false, true);
        columns_.clear();
        auto probe = base->OpenRecordset(QStringLiteral("SELECT * FROM %1 WHERE 1 = 0").arg(sourceOf(main)), db::dbOpenSnapshot);
        for (const db::Field& f : probe->FieldDefs())
            columns_ << f.Name;
    } catch (const db::Error& e) {
        throw Error(QStringLiteral("La table %1 de l'état %2 ne peut pas être lue : %3").arg(main.name, name_, e.description()));
    }
    // Every name the model uses must be a field of the table.
    auto check = [&](const QString& ref, const QString& where) {
        bool ok = false;
        column(ref, &ok);
        if (!ok)
            throw Error(QStringLiteral("L'état %1 nomme %2 (%3), qui n'est pas un champ de la table %4.").arg(name_, ref, where, main.name));
    };
    // The check is made before the records are read because column gives -1 for a missing field,
    // and the printing code would then leave a blank or a zero instead of telling the user.
    for (const Section& s : sections_) {
        if (!s.field.isEmpty())
            check(s.field, QStringLiteral("groupe"));
        for (const ReportObject& o : s.objects)
            if (o.kind == FieldObject || o.kind == SumObject)
                check(o.text, QStringLiteral("objet"));
    }
    for (const FormulaField& f : formulas_)
        for (const Token& t : tokenize(f.text, QStringLiteral("Formule %1").arg(f.name)))
            if (t.kind == Token::Field)
                check(t.text, QStringLiteral("formule %1").arg(f.name));

    QString sql = QStringLiteral("SELECT * FROM %1").arg(sourceOf(main));
    QVariantList params;
    QStringList conditions;
    for (const QString& formula : {modelSelection_, selection_}) {
        // A blank formula must be skipped: the parser expects at least one condition and would
        // refuse it.
        if (formula.trimmed().isEmpty())
            continue;
        const Where w = selectionToWhere(formula, main.name, columns_);
        // The parentheses keep an "or" inside its own formula. With A or B in the model and C from
        // the program, the result is (A OR B) AND (C); without them, records matching A alone
        // would pass.
        conditions << QLatin1Char('(') + w.sql + QLatin1Char(')');
        params += w.params;
    }
    if (!conditions.isEmpty())
        sql += QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
    QStringList order;
    auto orderBy = [&](const QString& ref, bool ascending) {
        bool ok = false;
        const int c = column(ref, &ok);
        if (!ok)
            throw Error(QStringLiteral("L'état %1 ne peut pas être trié sur %2 : ce n'est pas un champ de la table %3.")
                            .arg(name_, ref, main.name));
        order << QStringLiteral("[%1]%2").arg(columns_[c], ascending ? QString() : QStringLiteral(" DESC"));
    };
    // Groups come first, in their order, so that each group's records stand together.
    for (const Section& s : sections_)
        if (s.kind == Section::GroupHeader)
            orderBy(s.field, true);
    // The program's sort fields come before the model's, which only settle what is still equal. A
    // group on Client, a descending sort on Day and a model sort on Number give ORDER BY [Client],
    // [Day] DESC, [Number].
    for (int i = 0; i < sort_.size(); ++i)
        orderBy(sort_[i], sortAscending_[i]);
    for (const QString& s : modelSort_)
        orderBy(s, true);
    if (!order.isEmpty())
        sql += QStringLiteral(" ORDER BY ") + order.join(QStringLiteral(", "));
    try {
        rs = base->OpenRecordset(sql, db::dbOpenSnapshot, 0, params);
        rows_.clear();
        // The statement selects * from the same source as the probe, so value i belongs to
        // columns_[i].
        const int n = rs->FieldCount();
        while (!rs->Eof()) {
            Row row;
            row.values.resize(n);
            for (int i = 0; i < n; ++i)
                row.values[i] = rs->value(i);
            rows_.push_back(std::move(row));
            rs->MoveNext();
        }
    } catch (const db::Error& e) {
        throw Error(QStringLiteral("Les données de l'état %1 ne peuvent pas être lues : %2").arg(name_, e.description()));
    }
    // Set only once the last record is in. When render's call to fetch throws, the flag stays
    // false and the next render reads again.
    fetched_ = true;
}

// --- Values ----------------------------------------------------------------------------------

QString Report::format(const QVariant& v, const QString& mask) const
{
    return formatter_ ? formatter_(v, mask) : defaultFormat(v, mask);
}

// Joins the quoted texts, numbers and field values in the order they stand; the + and & signs add
// nothing themselves. With the name "Durand", "Client : " + {T.Name} gives "Client : Durand".
// Without a record, the fields are left out and the fixed texts remain. Dates, comparisons, words
// and parentheses are refused.
QString Report::formulaValue(const FormulaField& f, const Row* row) const
{
    QString out;
    for (const Token& t : tokenize(f.text, QStringLiteral("Formule %1").arg(f.name))) {
        switch (t.kind) {
        case Token::Text: out += t.value.toString(); break;
        case Token::Number: out += t.value.toString(); break;
        case Token::Field: {
            const int c = column(t.text);
            if (row && c >= 0)
                out += format(row->values[c], QString());
            break;
        }
        case Token::Join:
        case Token::End: break;
        default:
            throw Error(QStringLiteral("Formule %1 refusée : seuls des textes entre guillemets et des champs {Table.Champ} "
                                       "joints par + ou & sont admis (%2).")
                            .arg(f.name, f.text));
        }
    }
    return out;
}

// One section set on one page by the plan in render. The values given in braces there follow the
// order of these members, and the default last of -1 makes an empty range.
struct Report::Placed {
    int section = 0;
    double y = 0;        // millimetres from the top of the printable area
    int row = -1;        // the record the section shows (headers and details)
    int first = 0, last = -1;   // the records a footer sums
};

// Gives the text of one object, or an empty text when there is nothing to show: no record, an
// unknown formula name or an unknown special value. The caller works out sums and count beforehand
// from the section's range of records; sums carries a single value, the total for this object.
QString Report::valueText(const ReportObject& o, const Row* row, const QVector<double>* sums, int count, int page, int pages) const
{
    switch (o.kind) {
    case TextObject: return o.text;
    case FieldObject: {
        const int c = column(o.text);
        return row && c >= 0 ? format(row->values[c], o.mask) : QString();
    }
    case FormulaObject:
        for (const FormulaField& f : formulas_)
            if (f.name.compare(o.text, Qt::CaseInsensitive) == 0)
                return formulaValue(f, row);
        return QString();
    case SumObject: return sums ? format(sums->value(0), o.mask) : QString();
    case CountObject: return QString::number(count);
    case SpecialObject:
        if (o.text.compare(QLatin1String("page"), Qt::CaseInsensitive) == 0)
            return QString::number(page);
        if (o.text.compare(QLatin1String("pages"), Qt::CaseInsensitive) == 0)
            return QString::number(pages);
        if (o.text.compare(QLatin1String("date"), Qt::CaseInsensitive) == 0)
            return QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
        return QString();
    default: return QString();
    }
}

// --- Printing --------------------------------------------------------------------------------

void Report::preparePrinter(QPrinter& printer) const
{
    printer.setPageOrientation(landscape_ ? QPageLayout::Landscape : QPageLayout::Portrait);
    printer.setPageMargins(QMarginsF(margins_, margins_, margins_, margins_), QPageLayout::Millimeter);
}

// Works in two passes: the first decides the page and height of each section, the second paints
// them. Returns the number of pages, at least 1, since a report without records still has its page
// header and footer and its report header and footer.
int Report::render(QPrinter& printer)
{
    if (!fetched_)
        fetch();
    const QRectF area = printer.pageLayout().paintRect(QPageLayout::Millimeter);
    const double pageHeight = area.height();

    // Finds the first section of a kind, so a second page header or page footer in the model is
    // not printed. Other kinds may have several sections, which placeAll sets one below the other.
    auto indexOf = [&](Section::Kind k) {
        for (int i = 0; i < sections_.size(); ++i)
            if (sections_[i].kind == k)
                return i;
        return -1;
    };
    const int pageHeader = indexOf(Section::PageHeader);
    const int pageFooter = indexOf(Section::PageFooter);
    const double headerHeight = pageHeader >= 0 ? sections_[pageHeader].height : 0;
    const double footerHeight = pageFooter >= 0 ? sections_[pageFooter].height : 0;
    QVector<int> groupHeaders, groupFooters;   // per group level, the section (or -1)
    for (int i = 0; i < sections_.size(); ++i)
        if (sections_[i].kind == Section::GroupHeader)
            groupHeaders << i;
    // Pairs each group header with the footer on the same field; when several match, the last one
    // counts. A group footer whose field has no group header is not placed at all.
    for (int h : groupHeaders) {
        int footer = -1;
        for (int i = 0; i < sections_.size(); ++i)
            if (sections_[i].kind == Section::GroupFooter && sections_[i].field.compare(sections_[h].field, Qt::CaseInsensitive) == 0)
                footer = i;
        groupFooters << footer;
    }
    QVector<int> groupColumns;
    for (int h : groupHeaders)
        groupColumns << column(sections_[h].field);

    // The plan: which section goes where on which page.
    QVector<QVector<Placed>> pages(1);
    double y = headerHeight;
    auto place = [&](const Placed& p) {
        const double h = sections_[p.section].height;
        // With 277 mm to print on, a 20 mm header and a 10 mm footer, sections may reach down to
        // 267: a 5 mm section at 262 still fits, the next one opens a page and starts at 20. The
        // second condition lets a section too high for any page go on a page with nothing else
        // placed yet, rather than leave that page empty before it.
        if (y + h > pageHeight - footerHeight && y > headerHeight) {
            pages.push_back({});
            y = headerHeight;
        }
        Placed q = p;
        q.y = y;
        pages.back().push_back(q);
        y += h;
    };
    // Copies the record and range of the model Placed to every section of the kind, in the order
    // of the model file; only the section index is replaced.
    auto placeAll = [&](Section::Kind k, const Placed& model) {
        for (int i = 0; i < sections_.size(); ++i)
            if (sections_[i].kind == k) {
                Placed p = model;
                p.section = i;
                place(p);
            }
    };
    placeAll(Section::ReportHeader, Placed{0, 0, rows_.isEmpty() ? -1 : 0, 0, int(rows_.size()) - 1});
    QVector<int> groupStart(groupHeaders.size(), 0);
    const int n = int(rows_.size());
    for (int r = 0; r < n; ++r) {
        // The first group level whose value changes opens, with every level under it.
        int changed = int(groupHeaders.size());
        // With groups on Client and Month, a new month alone gives changed = 1 and leaves the
        // client open. A new client gives 0, which also closes and reopens the month, even if its
        // value is the same on both records. If nothing changes, changed stays at the number of
        // levels and both loops below do nothing.
        for (int g = 0; g < groupHeaders.size(); ++g)
            if (r == 0 || rows_[r].values.value(groupColumns[g]) != rows_[r - 1].values.value(groupColumns[g])) {
                changed = g;
                break;
            }
        // Footers close from the innermost level outwards and show the last record of the group
        // that ended, r - 1. They must be placed before the headers below, which overwrite
        // groupStart. For clients A, A, B the footer placed at r = 2 sums records 0 to 1.
        if (r > 0)
            for (int g = int(groupHeaders.size()) - 1; g >= changed; --g)
                if (groupFooters[g] >= 0)
                    place(Placed{groupFooters[g], 0, r - 1, groupStart[g], r - 1});
        for (int g = changed; g < groupHeaders.size(); ++g) {
            groupStart[g] = r;
            place(Placed{groupHeaders[g], 0, r, r, r});
        }
        // The range is the record itself, so a sum in a detail section gives that record's value
        // and a count gives 1.
        placeAll(Section::Detail, Placed{0, 0, r, r, r});
    }
    // Nothing follows the last record to reveal a change, so the groups still open are closed
    // here. Without records no group was opened and no footer is due.
    if (n > 0)
        for (int g = int(groupHeaders.size()) - 1; g >= 0; --g)
            if (groupFooters[g] >= 0)
                place(Placed{groupFooters[g], 0, n - 1, groupStart[g], n - 1});
    // Without records this gives row -1 and the range 0 to -1: fields stay blank, sums are 0 and
    // counts are 0.
    placeAll(Section::ReportFooter, Placed{0, 0, n - 1, 0, n - 1});

    QPainter painter;
    if (!painter.begin(&printer))
        throw Error(QStringLiteral("L'imprimante refuse l'impression de l'état %1.").arg(name_));
    const int dpi = printer.resolution();
    const QRectF paintRect = printer.pageLayout().paintRectPixels(dpi);
    Q_UNUSED(paintRect);
    const int pageCount = int(pages.size());
    // Paints one section with its top at the given height in millimetres. The record and the range
    // of p are separate: fields and formulas show the record, sums and counts run over the range.
    // A row outside rows_ becomes a null pointer, which valueText prints as blank fields.
    auto paintSection = [&](const Section& s, double top, const Placed* p, int page) {
        const Row* row = p && p->row >= 0 && p->row < rows_.size() ? &rows_[p->row] : nullptr;
        for (const ReportObject& o : s.objects) {
            QVector<double> sums;
            int count = 0;
            if (p && (o.kind == SumObject || o.kind == CountObject)) {
                const int c = o.kind == SumObject ? column(o.text) : -1;
                double sum = 0;
                // Each record in the range is counted, even if the summed field is null in it; a
                // null adds 0 to the sum.
                for (int r = p->first; r <= p->last && r < rows_.size(); ++r) {
                    ++count;
                    if (c >= 0)
                        sum += rows_[r].values[c].toDouble();
                }
                sums << sum;
            }
            const QString text = valueText(o, row, &sums, count, page, pageCount);
            if (text.isEmpty())
                continue;
            QFont font(o.fontName.isEmpty() ? fontName_ : o.fontName);
            font.setPointSizeF(o.size > 0 ? o.size : fontSize_);
            font.setBold(o.bold);
            painter.setFont(font);
            // The printer's origin is the corner of its printable area, not of the paper, so the
            // margins must not be added here.
            const QRectF box(mmToDevice(o.x, dpi), mmToDevice(top + o.y, dpi), mmToDevice(o.width, dpi), mmToDevice(o.height, dpi));
            const int align = (o.align == 1 ? Qt::AlignRight : o.align == 2 ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter;
            painter.drawText(box, align | Qt::TextSingleLine, text);
        }
    };
    for (int pg = 0; pg < pageCount; ++pg) {
        // Starting the painter already opened the first page; a call before it would put out a
        // blank sheet.
        if (pg > 0)
            printer.newPage();
        if (pageHeader >= 0) {
            // The page header shows the record of the first section placed on the page, and its
            // sums cover that section's range only, not the page. Likewise the page footer follows
            // the last section. If nothing was placed, the default Placed leaves the fields blank.
            const Placed first = pages[pg].isEmpty() ? Placed{} : pages[pg].first();
            paintSection(sections_[pageHeader], 0, &first, pg + 1);
        }
        for (const Placed& p : pages[pg])
            paintSection(sections_[p.section], p.y, &p, pg + 1);
        if (pageFooter >= 0) {
            const Placed last = pages[pg].isEmpty() ? Placed{} : pages[pg].last();
            paintSection(sections_[pageFooter], pageHeight - footerHeight, &last, pg + 1);
        }
    }
    painter.end();
    return pageCount;
}

// --- Printers --------------------------------------------------------------------------------

namespace {

class WorkstationPrinters final : public PrinterService {
public:
    void printDefault(Report& report) override
    {
        const QPrinterInfo info = QPrinterInfo::defaultPrinter();
        if (info.isNull())
            throw Error(QStringLiteral("Aucune imprimante par défaut n'est installée sur ce poste."));
        QPrinter printer(info, QPrinter::HighResolution);
        report.preparePrinter(printer);
        report.render(printer);
    }
    bool printWithDialog(Report& report, QWidget* parent) override
    {
        // The model's orientation and margins are set before the dialog opens, so that it starts
        // from them. What the user changes there still counts, because render reads the page
        // layout afterwards. On cancel, false is returned and no record has been read.
        QPrinter printer(QPrinter::HighResolution);
        report.preparePrinter(printer);
        QPrintDialog dialog(&printer, parent);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        report.render(printer);
        return true;
    }
};

// Returns the holder itself and not the service, so that installPrinters can exchange what it
// owns. The workstation's printers are put in on first use.
std::unique_ptr<PrinterService>& installed()
{
    static std::unique_ptr<PrinterService> service = std::make_unique<WorkstationPrinters>();
    return service;
}

}  // namespace

PrinterService& printers() { return *installed(); }

// Hands the former service to the caller, who then owns it and can give it back later; null brings
// back the workstation's printers. A reference obtained from printers() before the exchange lasts
// only as long as the caller keeps the former service.
std::unique_ptr<PrinterService> installPrinters(std::unique_ptr<PrinterService> service)
{
    // Taken out first, as assigning the new service over it would destroy the former one.
    std::unique_ptr<PrinterService> former = std::move(installed());
    installed() = service ? std::move(service) : std::make_unique<WorkstationPrinters>();
    return former;
}

}  // namespace report
