/*
 * Opens SQLite database files and carries values between the program's variants, bound parameters
 * and the compact cells that recordsets hold. A connection registers the text collation and the
 * SQL functions, then runs statements through exec, prepare, cached and step, where a failing
 * result goes through fail and comes out as a numbered Error. Other files are reached by attaching
 * them under an alias, which lasts until the attachments are released outside a transaction. Waits
 * for a lock pass through the busy handler, which leaves a per-thread note that the next result
 * closes with a log line. Comparison, date and number rules are shared by the SQL side and the
 * cell side, so a change to one of them must keep both in step.
 */
#include "platform/db/backend.h"

#include "platform/sys/log.h"
#include "platform/sys/dates.h"

#include <QDate>
#include <QDateTime>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTime>

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>
#include <mutex>
#include <unordered_map>

namespace db::backend {

// ---------------------------------------------------------------------------------------------
// Text collation

namespace {

QString primaryForm(const QString& s)
{
    // Base letters only, case folded: "É" and "e" weigh the same at this level.
    const QString d = s.normalized(QString::NormalizationForm_D);
    // Decomposition turns "É" into "E" followed by a combining accent; the loop drops the accent
    // and the folding gives "e". A mark that stayed would make the base letters differ and the
    // accent level of slowCompare would no longer be reached.
    QString out;
    out.reserve(d.size());
    for (QChar c : d) {
        const auto cat = c.category();
        if (cat == QChar::Mark_NonSpacing || cat == QChar::Mark_SpacingCombining || cat == QChar::Mark_Enclosing)
            continue;
        out.append(c);
    }
    return out.toCaseFolded();
}

// Two levels: base letters decide first, accents only between texts whose letters are the same.
// "Côte" comes before "cotes" because "cote" is shorter, accent or not; "cote" comes before "côte"
// because at the second level "t" meets a combining accent, which has the higher code. Texts that
// differ in case alone give 0.
int slowCompare(const char* a, int na, const char* b, int nb)
{
    const QString sa = QString::fromUtf8(a, na);
    const QString sb = QString::fromUtf8(b, nb);
    int c = primaryForm(sa).compare(primaryForm(sb));
    if (c != 0)
        return c < 0 ? -1 : 1;
    // Same letters: accents decide (an unaccented letter first), case never does.
    c = sa.normalized(QString::NormalizationForm_D)
            .toCaseFolded()
            .compare(sb.normalized(QString::NormalizationForm_D).toCaseFolded());
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

inline unsigned char lowerAscii(unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + 32 : c; }

// SQLite hands over byte lengths and text that need not end with a zero byte, so the lengths must
// be passed on as they are. The bytes are UTF-8 because the collation is registered for that
// encoding.
int collationCallback(void*, int na, const void* a, int nb, const void* b)
{
    return compareText(static_cast<const char*>(a), na, static_cast<const char*>(b), nb);
}

}  // namespace

// Plain ASCII is compared byte by byte with no allocation; a byte above 127 met before a
// difference sends both whole texts to slowCompare, since an accent may be spread over several
// bytes. "Abc" against "abD" stops at the third letter with -1, and "AB" against "ab" gives 0. The
// order must stay a consistent one, because SQLite sorts and indexes with it.
int compareText(const char* a, int na, const char* b, int nb)
{
    const int n = std::min(na, nb);
    for (int i = 0; i < n; ++i) {
        const unsigned char ca = static_cast<unsigned char>(a[i]);
        const unsigned char cb = static_cast<unsigned char>(b[i]);
        if ((ca | cb) & 0x80)
            return slowCompare(a, na, b, nb);
        if (ca != cb) {
            const unsigned char la = lowerAscii(ca), lb = lowerAscii(cb);
            if (la != lb)
                return la < lb ? -1 : 1;
        }
    }
    // Equal prefix: a non-ASCII tail may still fold onto nothing or onto the other side.
    for (int i = n; i < na; ++i)
        if (static_cast<unsigned char>(a[i]) & 0x80)
            return slowCompare(a, na, b, nb);
    for (int i = n; i < nb; ++i)
        if (static_cast<unsigned char>(b[i]) & 0x80)
            return slowCompare(a, na, b, nb);
    // Here both texts are ASCII and the common part is equal without regard to case, so the
    // shorter one comes first: "ab" before "ABC".
    return na == nb ? 0 : (na < nb ? -1 : 1);
}

// Gives a key that is the same for texts compareText holds equal, so that equality can be tested
// by plain bytes: "CÔTÉ" and "côté" share one key, "cote" has another. The keys serve for equality
// only; their byte order is not the collation's order.
std::string textKey(const char* s, int n)
{
    std::string out(s, size_t(n));
    bool ascii = true;
    for (char& c : out) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (u & 0x80) {
            ascii = false;
            break;
        }
        c = char(lowerAscii(u));
    }
    if (ascii)
        return out;
    // The partly lowered copy is dropped and the work starts again from the source bytes, as
    // accented text needs the same decomposition and folding as the second level of slowCompare.
    return QString::fromUtf8(s, n).normalized(QString::NormalizationForm_D).toCaseFolded().toStdString();
}

// ---------------------------------------------------------------------------------------------
// Dates

namespace {
// Written by hand for the years of four digits: a work table of many dated rows formats one date
// per row, and the format's interpretation costs more than the date.
bool fourDigitYear(const QDate& d) { return d.isValid() && d.year() >= 1 && d.year() <= 9999; }

// Writes `v` as `n` digits at `at`.
char* putDigits(char* at, int v, int n)
{
    // Filled from the last digit backwards, which pads with zeros on the left: 7 on two places
    // gives "07". Digits that do not fit in n places are lost, hence the check on four-digit years
    // before the callers come here.
    for (int i = n - 1; i >= 0; --i, v /= 10)
        at[i] = char('0' + v % 10);
    return at + n;
}

// "yyyy-MM-dd", then "THH:mm:ss" when `time` is given.
QString storedDate(const QDate& d, const QTime* time)
{
    // Ten characters for the date and nine for "T" and the time, as in "2024-03-05T14:07:09".
    // There is no closing zero; the length comes from the distance between the write position and
    // the start.
    char text[19];
    char* at = putDigits(text, d.year(), 4);
    *at++ = '-';
    at = putDigits(at, d.month(), 2);
    *at++ = '-';
    at = putDigits(at, d.day(), 2);
    if (time) {
        *at++ = 'T';
        at = putDigits(at, time->hour(), 2);
        *at++ = ':';
        at = putDigits(at, time->minute(), 2);
        *at++ = ':';
        at = putDigits(at, time->second(), 2);
    }
    return QString::fromLatin1(text, at - text);
}
}  // namespace

QString dateToStorage(const QDate& d)
{
    // An invalid date ends here too, and Qt formats it as an empty text.
    if (!fourDigitYear(d))
        return d.toString(QStringLiteral("yyyy-MM-dd"));
    return storedDate(d, nullptr);
}

QString dateToStorage(const QDateTime& dt)
{
    const QDate d = dt.date();
    const QTime t = dt.time();
    // A value at midnight is written as a date alone, so a date and the same day at 00:00:00 have
    // one stored text and compare equal. Milliseconds are not stored: 00:00:00.500 also gives the
    // date alone.
    if (t.hour() == 0 && t.minute() == 0 && t.second() == 0)
        return dateToStorage(d);
    if (!fourDigitYear(d) || !t.isValid())
        return dt.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss"));
    return storedDate(d, &t);
}

namespace {
// A date given to the engine as text: the stored form, or a date as a user types it, with its time.
constexpr sys::DateForms StoredOrTyped{.time = true, .stored = true};

// Reads exactly n decimal digits, and gives -1 as soon as another character is met, a sign or a
// space included: "08" gives 8, "-8" gives -1. The caller must have checked that n bytes are
// there.
int digits(const char* s, int n)
{
    int v = 0;
    for (int i = 0; i < n; ++i) {
        if (s[i] < '0' || s[i] > '9')
            return -1;
        v = v * 10 + (s[i] - '0');
    }
    return v;
}
}  // namespace

namespace {
// A local date and time as the program's value. Making one asks the system for the time zone's
// offset, which looks at the zone's file each time; a list reads the same days again and again,
// so the values made lately are kept (per thread, as connections are).
QDateTime localDateTime(const QDate& date, const QTime& time)
{
    // The key counts seconds, day number times 86400 plus the second of the day, so two times
    // within one second share an entry; the caller passes whole seconds. The values are returned
    // as copies, so emptying the table does not touch those already handed out.
    thread_local std::unordered_map<qint64, QDateTime> made;
    const qint64 key = date.toJulianDay() * 86400 + time.msecsSinceStartOfDay() / 1000;
    auto it = made.find(key);
    if (it != made.end())
        return it->second;
    // The whole table is dropped at 4096 entries instead of removing old ones one by one; the cost
    // is that the values still in use are made again once.
    if (made.size() >= 4096)
        made.clear();
    return made.emplace(key, QDateTime(date, time)).first->second;
}
}  // namespace

// Reads the stored form by fixed positions and leaves other shapes to the reader of typed dates.
// An impossible day such as "2024-02-30" gives an invalid value and is not tried as a typed date.
// The length test comes first because s[4] and s[7] are read without another check.
QDateTime dateFromStorage(const char* s, int n)
{
    if (n >= 10 && s[4] == '-' && s[7] == '-') {
        const int y = digits(s, 4), m = digits(s + 5, 2), d = digits(s + 8, 2);
        if (y < 0 || m < 0 || d < 0)
            return {};
        const QDate date(y, m, d);
        if (!date.isValid())
            return {};
        QTime time(0, 0);
        // Sixteen characters are enough for hours and minutes: "2024-03-05T14:07" gets 0 seconds.
        // With a shorter tail or another separator the time is passed over and the day is read at
        // midnight.
        if (n >= 16 && (s[10] == 'T' || s[10] == ' ') && s[13] == ':') {
            const int hh = digits(s + 11, 2), mm = digits(s + 14, 2);
            int ss = 0;
            if (n >= 19 && s[16] == ':')
                ss = digits(s + 17, 2);
            if (hh < 0 || mm < 0 || ss < 0)
                return {};
            time = QTime(hh, mm, ss);
            // An hour such as 25 leaves the day usable, as Qt takes midnight for an invalid time.
            // The value is made directly, because an invalid time has no second of the day to
            // build a cache key from.
            if (!time.isValid())
                return QDateTime(date, time);
        }
        return localDateTime(date, time);
    }
    return sys::readDateTime(QString::fromUtf8(s, n), StoredOrTyped).value_or(QDateTime());
}

// ---------------------------------------------------------------------------------------------
// SQL functions the translated statements call

namespace {

// InStr(start, text, part[, compare]): 1-based position or 0; text comparison ignores case unless
// compare is 0 (binary), as the suite's queries expect of a "contains" filter.
void instrFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    // A Null among the start, the text and the part gives Null, so a filter on an empty field does
    // not match instead of failing. A Null fourth argument is treated further down as if it were
    // left out.
    for (int i = 0; i < 3; ++i)
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL) {
            sqlite3_result_null(ctx);
            return;
        }
    const int start = sqlite3_value_int(argv[0]);
    const QString s = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(argv[1])),
                                        sqlite3_value_bytes(argv[1]));
    const QString part = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(argv[2])),
                                           sqlite3_value_bytes(argv[2]));
    const bool binary = argc > 3 && sqlite3_value_type(argv[3]) != SQLITE_NULL && sqlite3_value_int(argv[3]) == 0;
    // A start below 1 is an error of the statement, while a start past the end is simply "not
    // found". On "Devis", 5 characters, a start of 6 is still searched and a start of 7 gives 0 at
    // once.
    if (start < 1) {
        sqlite3_result_error(ctx, "InStr: position de départ invalide", -1);
        return;
    }
    if (start > s.size() + 1) {
        sqlite3_result_int(ctx, 0);
        return;
    }
    // The search counts from 0 and SQL from 1, hence the two shifts: in "Devis vert", looking for
    // "VERT" from 1 finds index 6 and returns 7; from 8 it returns 0. Positions are in UTF-16
    // units, so an accented letter held as one unit counts for one where its UTF-8 bytes would
    // count for two.
    const qsizetype pos = s.indexOf(part, start - 1, binary ? Qt::CaseSensitive : Qt::CaseInsensitive);
    sqlite3_result_int64(ctx, pos < 0 ? 0 : pos + 1);
}

// Orders values of different kinds as SQLite does: Null, then numbers, then text, then blobs. Thus
// 12 comes before "1" whatever the text says. The result may be any negative or positive number,
// so callers must test its sign.
int compareValues(sqlite3_value* a, sqlite3_value* b)
{
    auto rank = [](int t) { return t == SQLITE_NULL ? 0 : (t == SQLITE_INTEGER || t == SQLITE_FLOAT) ? 1 : t == SQLITE_TEXT ? 2 : 3; };
    const int ta = sqlite3_value_type(a), tb = sqlite3_value_type(b);
    if (rank(ta) != rank(tb))
        return rank(ta) < rank(tb) ? -1 : 1;
    switch (rank(ta)) {
    case 0:
        return 0;
    case 1:
        // Two integers are compared as 64-bit integers, because large ones that differ by 1 may
        // become the same double.
        if (ta == SQLITE_INTEGER && tb == SQLITE_INTEGER) {
            const auto x = sqlite3_value_int64(a), y = sqlite3_value_int64(b);
            return x < y ? -1 : (x > y ? 1 : 0);
        } else {
            const double x = sqlite3_value_double(a), y = sqlite3_value_double(b);
            return x < y ? -1 : (x > y ? 1 : 0);
        }
    case 2: {
        // The text is asked for before its byte count: asking for text may convert the value, and
        // the count must be that of the converted form.
        const char* x = reinterpret_cast<const char*>(sqlite3_value_text(a));
        const int nx = sqlite3_value_bytes(a);
        const char* y = reinterpret_cast<const char*>(sqlite3_value_text(b));
        const int ny = sqlite3_value_bytes(b);
        return compareText(x, nx, y, ny);
    }
    default: {
        const int nx = sqlite3_value_bytes(a), ny = sqlite3_value_bytes(b);
        const int c = std::memcmp(sqlite3_value_blob(a), sqlite3_value_blob(b), std::min(nx, ny));
        return c != 0 ? c : (nx < ny ? -1 : (nx > ny ? 1 : 0));
    }
    }
}

// Last(x): the value of x on the row of the group with the greatest ordering key (the following
// arguments, compared in order). The key is the first table's primary key, so that "the last
// version of each dossier" does not depend on the order SQLite happens to read rows in.
struct LastState {
    // The value and the keys are copies made with sqlite3_value_dup and owned by the state:
    // SQLite's own arguments last only for the call that receives them. lastStep replaces them and
    // lastFinal frees them with the state.
    sqlite3_value* value;
    sqlite3_value** keys;
    int nkeys;
};

void lastStep(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    // SQLite keeps one zeroed block for each group and returns the same one at each row; only a
    // pointer to the state is kept in it. A null pointer in the block therefore means the first
    // row of the group, and a null block means that memory ran out.
    auto** slot = static_cast<LastState**>(sqlite3_aggregate_context(ctx, sizeof(LastState*)));
    if (!slot)
        return;
    LastState*& st = *slot;
    if (!st) {
        st = new LastState{nullptr, nullptr, argc - 1};
        // The key slots start as null pointers, which sqlite3_value_free accepts, so the first row
        // goes through the same replacement code as the later ones. The array has at least one
        // slot even when no key is given.
        st->keys = new sqlite3_value*[std::max(1, argc - 1)]();
    } else {
        // The first key that differs decides. With (3, 1) kept, a row (3, 2) ties on 3, wins on 2
        // and replaces it; a row (2, 9) loses on its first key and is left out. When all the keys
        // tie, the loop runs to its end and the row read later replaces the earlier one.
        for (int i = 1; i < argc; ++i) {
            const int c = compareValues(argv[i], st->keys[i - 1]);
            if (c < 0)
                return;
            if (c > 0)
                break;
        }
    }
    sqlite3_value_free(st->value);
    st->value = sqlite3_value_dup(argv[0]);
    for (int i = 1; i < argc; ++i) {
        sqlite3_value_free(st->keys[i - 1]);
        st->keys[i - 1] = sqlite3_value_dup(argv[i]);
    }
}

void lastFinal(sqlite3_context* ctx)
{
    // A size of 0 asks for the block without creating it, so a group for which lastStep did not
    // run gives a null pointer and the result is Null.
    auto** slot = static_cast<LastState**>(sqlite3_aggregate_context(ctx, 0));
    if (!slot || !*slot) {
        sqlite3_result_null(ctx);
        return;
    }
    LastState* st = *slot;
    if (st->value)
        sqlite3_result_value(ctx, st->value);
    else
        sqlite3_result_null(ctx);
    // SQLite has taken its own copy of the result by now, so the state can be freed. This must
    // happen here, as SQLite releases only the block holding the pointer, not what it points to.
    sqlite3_value_free(st->value);
    for (int i = 0; i < st->nkeys; ++i)
        sqlite3_value_free(st->keys[i]);
    delete[] st->keys;
    delete st;
}

QString errText(sqlite3* db) { return QString::fromUtf8(sqlite3_errmsg(db)); }

std::function<void()>& busyHook()
{
    static std::function<void()> hook;
    return hook;
}

// How long a statement waits for another workstation's lock before it fails.
std::atomic<int>& busyWaitMs()
{
    static std::atomic<int> ms{kDefaultLockWaitMs};
    return ms;
}

// The wait for a lock under way on this thread: since when and on which file, for the log line
// that tells how it ended (the statement's next result).
struct LockWait {
    std::chrono::steady_clock::time_point since;
    QString file;
    bool waiting = false;
};
thread_local LockWait lockWaitUnderWay;

// Called with the result of each exec and step; it does nothing unless busyHandler noted a wait on
// this thread. It clears the note, so that one wait gives one closing log line even when the
// statement is stepped again for more rows.
void endLockWait(int rc)
{
    if (!lockWaitUnderWay.waiting)
        return;
    lockWaitUnderWay.waiting = false;
    const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now()
                                                                              - lockWaitUnderWay.since).count();
    // Extended result codes keep the primary code in their low byte: 517, one of the busy
    // variants, gives 5, which is SQLITE_BUSY.
    const int primary = rc & 0xff;
    if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED)
        qCWarning(sys::lcDatabase).noquote() << "gave up waiting for the lock on" << lockWaitUnderWay.file << "after"
                                             << waited << "ms";
    else
        qCInfo(sys::lcDatabase).noquote() << "lock on" << lockWaitUnderWay.file << "obtained after" << waited << "ms";
}

// Waits for another workstation's lock, in short then longer pauses (as SQLite's own timeout
// does), and tells the program once at the start of the wait, so that the user sees that the
// save is waiting and not that the program hangs.
int busyHandler(void* connection, int count)
{
    // The pauses add up to 328 ms; after these twelve, each further one lasts 100 ms. SQLite
    // passes the number of calls already made for the same lock, which is the index of the pause
    // to take. Returning 0 gives up, and the statement then fails as busy.
    static constexpr int kPauses[] = {1, 2, 5, 10, 15, 20, 25, 25, 25, 50, 50, 100};
    constexpr int kSteps = int(sizeof kPauses / sizeof kPauses[0]);
    if (count == 0) {
        lockWaitUnderWay = {std::chrono::steady_clock::now(), static_cast<const Connection*>(connection)->path(), true};
        qCInfo(sys::lcDatabase).noquote() << "waiting for another workstation's lock on" << lockWaitUnderWay.file;
    }
    // The hook runs on the waiting thread, inside the statement that is blocked, so it must be
    // quick and must not use this connection.
    if (count == 0 && busyHook())
        busyHook()();
    // Read again at each call, so a new limit set during a wait counts from the next pause. The
    // time waited is worked out from the table, not measured. With a limit of 400 ms, call 12
    // finds 328 ms waited and pauses 72 instead of 100; call 13 finds 428 and gives up.
    const int patience = busyWaitMs().load();
    int waited = 0;
    for (int i = 0; i < count && i < kSteps; ++i)
        waited += kPauses[i];
    if (count > kSteps)
        waited += (count - kSteps) * kPauses[kSteps - 1];
    if (waited >= patience)
        return 0;
    const int pause = std::min(count < kSteps ? kPauses[count] : kPauses[kSteps - 1], patience - waited);
    sqlite3_sleep(pause);
    return 1;
}

}  // namespace

void setBusyHook(std::function<void()> hook) { busyHook() = std::move(hook); }

// A negative limit counts as 0, with which a locked statement fails at the first call of
// busyHandler, without a pause.
void setLockWait(int ms) { busyWaitMs().store(std::max(0, ms)); }

int lockWait() { return busyWaitMs().load(); }

// ---------------------------------------------------------------------------------------------
// Connection

namespace {
// One write counter per file for the whole program, by the file's canonical path.
std::shared_ptr<std::atomic<quint64>> fileCounter(const QString& path)
{
    // The table holds weak references: a counter lives as long as a connection shares it, and the
    // next opening after that starts a new one at 0. The lock covers both the lookup and the
    // insertion, or two threads opening one file could each make a counter.
    static std::mutex lock;
    static QHash<QString, std::weak_ptr<std::atomic<quint64>>> counters;
    // Two ways of writing one path, such as through a symbolic link, lead to the same counter. The
    // canonical path is empty for a file that does not exist, and the path as given then serves as
    // key.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    const QString key = canonical.isEmpty() ? path : canonical;
    std::lock_guard<std::mutex> g(lock);
    auto counter = counters.value(key).lock();
    if (!counter) {
        counter = std::make_shared<std::atomic<quint64>>(0);
        counters.insert(key, counter);
    }
    return counter;
}
}  // namespace

// Each failure closes the handle before throwing, because the destructor does not run for an
// object whose constructor throws. The order counts: the busy handler must be in place before the
// first statement, and the schema must be read before the journal settings are changed. SQLite
// keeps this object's address for its callbacks, so the object must stay where it is while the
// connection is open.
Connection::Connection(const QString& path, bool readOnly, bool create, bool exclusive)
    : path_(path), readOnly_(readOnly), fileGeneration_(std::make_shared<std::atomic<quint64>>(0))
{
    int flags = readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE;
    if (create)
        flags |= SQLITE_OPEN_CREATE;
    // A connection is used by one thread at a time (the program's): SQLite's per-call locking
    // would only cost time.
    flags |= SQLITE_OPEN_NOMUTEX;
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &db_, flags, nullptr);
    if (rc != SQLITE_OK) {
        // SQLite usually gives a handle even when the opening fails; it carries the error text,
        // which must be read before the handle is closed.
        const QString msg = db_ ? errText(db_) : QString();
        sqlite3_close(db_);
        db_ = nullptr;
        throw Error(3051, QStringLiteral("Impossible d'ouvrir le fichier '%1' (%2).").arg(path, msg));
    }
    // fail needs the extended codes to tell a duplicate from a missing value, which share one
    // primary code. They also reach endLockWait, hence the masking there.
    sqlite3_extended_result_codes(db_, 1);
    // A second workstation writing the same file makes us wait for it rather than fail at once.
    sqlite3_busy_handler(db_, busyHandler, this);
    // Registered before the schema is read, so that statements prepared afterwards find the
    // collation and the functions. They belong to this connection alone; another tool that opens
    // the file does not have them.
    sqlite3_create_collation_v2(db_, kTextCollation, SQLITE_UTF8, nullptr, collationCallback, nullptr);
    sqlite3_create_function_v2(db_, "kx_instr", -1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, instrFunction,
                               nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db_, "kx_last", -1, SQLITE_UTF8, nullptr, nullptr, lastStep, lastFinal, nullptr);
    try {
        // Reading the schema tells a database from any other file.
        exec(QStringLiteral("SELECT count(*) FROM sqlite_master"));
        if (exclusive && !readOnly)
            exec(QStringLiteral("PRAGMA locking_mode=EXCLUSIVE"));
    } catch (const Error& e) {
        sqlite3_close(db_);
        db_ = nullptr;
        if (e.number() == 3343 || e.number() == 3049)
            throw;
        throw Error(3343, QStringLiteral("Le fichier '%1' n'est pas une base de données reconnue.").arg(path));
    }
    try {
        // Lists read a long table's rows by their ids (keysets, indexed cursors): with the
        // library's small default cache each of those reads goes back to the file. Pages stay
        // valid only while no other workstation writes the file, which the library checks itself.
        exec(QStringLiteral("PRAGMA cache_size=-32768"));
        setDurability(QStringLiteral("main"));
    } catch (...) {
        // A file another workstation holds in a mode this one cannot change: its own error.
        sqlite3_close(db_);
        db_ = nullptr;
        throw;
    }
    // The statements run so far used the private counter made in the initialiser. The counter
    // shared with the program's other connections to this file is taken only once the opening has
    // succeeded.
    fileGeneration_ = fileCounter(path);
    sqlite3_update_hook(db_, &Connection::rowWritten, this);
}

// Keys of the own-write table: the table's name folded to lower case (the program names its
// tables in any case) mixed with the row id.
quint64 Connection::rowKey(const char* table, int n, qint64 rowid)
{
    // The bytes of the name go in one by one, with A to Z lowered, so "TPATH" and "tpath" give one
    // key for the same row. The result is a hash: two different rows may share a key, and
    // wroteSince then answers for both together.
    quint64 h = 1469598103934665603ULL;
    for (int i = 0; i < n; ++i) {
        unsigned char ch = static_cast<unsigned char>(table[i]);
        if (ch >= 'A' && ch <= 'Z')
            ch = static_cast<unsigned char>(ch + ('a' - 'A'));
        h = (h ^ ch) * 1099511628211ULL;
    }
    quint64 r = static_cast<quint64>(rowid) * 0x9E3779B97F4A7C15ULL;
    return h ^ (r + 0x7F4A7C159E3779B9ULL + (h << 6) + (h >> 2));
}

// SQLite calls this for each row inserted, changed or deleted through this connection, while the
// statement is still running, so nothing here may use the connection. Rows of attached files are
// passed over: the table follows the main file only.
void Connection::rowWritten(void* self, int, const char* schema, const char* table, sqlite3_int64 rowid)
{
    auto* c = static_cast<Connection*>(self);
    if (!schema || std::strcmp(schema, "main") != 0 || !table)
        return;
    // A long import writes many rows that nobody edits afterwards: past a bound the table is
    // emptied, and the rows it held count as written (never a false refusal of an own write).
    constexpr size_t kKept = 1 << 16;
    if (c->ownWrites_.size() >= kKept) {
        c->ownWrites_.clear();
        // Set before the new write takes its number, so it is the last number whose row may have
        // been forgotten. A caller that noted this very number or a later one still gets an exact
        // answer from the table.
        c->ownForgotten_ = c->ownSerial_;
    }
    c->ownWrites_[rowKey(table, int(std::strlen(table)), rowid)] = ++c->ownSerial_;
}

// Tells whether this connection wrote the row after the caller noted the serial. A row written as
// number 11 gives true for serial 10 and false for 11. If the table was emptied at 70000, a serial
// of 69000 gives true for every row, since the table can no longer tell.
bool Connection::wroteSince(const QString& table, qint64 rowid, quint64 serial) const
{
    if (serial < ownForgotten_)
        return true;
    const QByteArray name = table.toUtf8();
    auto it = ownWrites_.find(rowKey(name.constData(), int(name.size()), rowid));
    return it != ownWrites_.end() && it->second > serial;
}

// The cached statements must be finalised before the handle closes, as sqlite3_close refuses a
// connection that still has statements.
Connection::~Connection()
{
    for (sqlite3_stmt* st : std::as_const(cache_))
        sqlite3_finalize(st);
    cache_.clear();
    if (db_) {
        // Statements a failing caller left behind would keep the file open.
        while (sqlite3_stmt* st = sqlite3_next_stmt(db_, nullptr))
            sqlite3_finalize(st);
        sqlite3_close(db_);
    }
}

void Connection::setDurability(const QString& schema)
{
    // The suite's files live in a shared folder, which cannot carry a write-ahead log (its
    // shared memory index works on one machine only): every file keeps the rollback journal,
    // whatever mode another program left it in, and each commit reaches the disk before the
    // statement returns. Set here rather than left to the system library's build defaults.
    // A read-only connection may not change the journal mode; it reads the file as it is.
    // Without a schema name the journal mode is also the one of every file attached later.
    if (!readOnly_)
        exec(schema == QLatin1String("main") ? QStringLiteral("PRAGMA journal_mode=DELETE")
                                            : QStringLiteral("PRAGMA %1.journal_mode=DELETE").arg(schema));
    // This setting belongs to the connection and is not written in the file, so a read-only
    // connection may set it too.
    exec(QStringLiteral("PRAGMA %1.synchronous=FULL").arg(schema));
}

QString Connection::fileName() const { return QFileInfo(path_).fileName(); }

// "main" and an alias that is not in the list both give the connection's own file, so an error
// message can still name one.
QString Connection::fileNameOf(const QString& schema) const
{
    for (const Attached& a : attached_)
        if (a.alias.compare(schema, Qt::CaseInsensitive) == 0)
            return QFileInfo(a.file).fileName();
    return fileName();
}

// Runs every statement of the text in turn, up to the first that fails. SQLite's separate message
// is freed unread, because fail takes the same text from the connection.
void Connection::exec(const QString& sql, const QString& context)
{
    char* err = nullptr;
    const int rc = sqlite3_exec(db_, sql.toUtf8().constData(), nullptr, nullptr, &err);
    endLockWait(rc);
    sqlite3_free(err);
    // Noted whatever the result: in a text of several statements, some may have written before the
    // one that failed.
    noteWrite();
    if (rc != SQLITE_OK)
        fail(rc, context.isEmpty() ? sql : context);
}

// The statement belongs to the caller, who must finalise it. On failure nothing is left to free,
// as fail does not return.
sqlite3_stmt* Connection::prepare(const QString& sql, const QString& context)
{
    sqlite3_stmt* st = nullptr;
    const QByteArray utf8 = sql.toUtf8();
    const int rc = sqlite3_prepare_v2(db_, utf8.constData(), static_cast<int>(utf8.size()), &st, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(st);
        fail(rc, context.isEmpty() ? sql : context);
    }
    return st;
}

// The statement stays the connection's property: callers reset it but must not finalise it. One
// SQL text has one statement, so asking for the same text while its rows are still being read
// starts it again from the beginning and loses the first reader's place.
sqlite3_stmt* Connection::cached(const QString& sql, const QString& context)
{
    auto it = cache_.constFind(sql);
    if (it != cache_.constEnd()) {
        // A reset keeps the parameters of the last use, so they are cleared as well; a parameter
        // left unbound is then Null and not an old value.
        sqlite3_reset(*it);
        sqlite3_clear_bindings(*it);
        return *it;
    }
    sqlite3_stmt* st = nullptr;
    const QByteArray utf8 = sql.toUtf8();
    const int rc = sqlite3_prepare_v3(db_, utf8.constData(), static_cast<int>(utf8.size()), SQLITE_PREPARE_PERSISTENT,
                                      &st, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(st);
        fail(rc, context.isEmpty() ? sql : context);
    }
    cache_.insert(sql, st);
    return st;
}

// Pointers obtained from cached before this call are no longer valid after it.
void Connection::clearCache()
{
    for (sqlite3_stmt* st : std::as_const(cache_))
        sqlite3_finalize(st);
    cache_.clear();
}

// Positions start at 1. A true Boolean is bound as -1, the form toStorage and the cells use, so
// that a comparison in SQL finds the same value. Types without a case of their own are bound as
// text.
void Connection::bind(sqlite3_stmt* st, int index, const QVariant& v)
{
    if (!v.isValid() || v.isNull()) {
        sqlite3_bind_null(st, index);
        return;
    }
    switch (v.typeId()) {
    case QMetaType::Bool:
        sqlite3_bind_int(st, index, v.toBool() ? -1 : 0);
        break;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        sqlite3_bind_int64(st, index, v.toLongLong());
        break;
    case QMetaType::Double:
    case QMetaType::Float:
        sqlite3_bind_double(st, index, v.toDouble());
        break;
    case QMetaType::QDate: {
        const QByteArray s = dateToStorage(v.toDate()).toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because the local array
        // ends with this block, before the statement is stepped. The blob and text cases below
        // rely on the same copy.
        sqlite3_bind_text(st, index, s.constData(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
        break;
    }
    case QMetaType::QDateTime: {
        const QByteArray s = dateToStorage(v.toDateTime()).toUtf8();
        sqlite3_bind_text(st, index, s.constData(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
        break;
    }
    case QMetaType::QByteArray: {
        const QByteArray b = v.toByteArray();
        sqlite3_bind_blob(st, index, b.constData(), static_cast<int>(b.size()), SQLITE_TRANSIENT);
        break;
    }
    default: {
        const QByteArray s = v.toString().toUtf8();
        sqlite3_bind_text(st, index, s.constData(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
        break;
    }
    }
}

void Connection::bindAll(sqlite3_stmt* st, const QVariantList& params)
{
    // The count is checked before anything is bound: a missing parameter would otherwise silently
    // be Null.
    const int n = sqlite3_bind_parameter_count(st);
    if (params.size() != n)
        throw Error(3061, QStringLiteral("Paramètres attendus : %1, reçus : %2.").arg(n).arg(params.size()));
    for (int i = 0; i < n; ++i)
        bind(st, i + 1, params[i]);
}

// True means that a row is ready to be read, false that the statement has finished; anything else
// throws. A finished statement is not reset here: that is left to the caller, or to the next call
// of cached for the same text.
bool Connection::step(sqlite3_stmt* st, const QString& context)
{
    const int rc = sqlite3_step(st);
    endLockWait(rc);
    if (rc == SQLITE_ROW)
        return true;
    if (!sqlite3_stmt_readonly(st))
        noteWrite();
    if (rc == SQLITE_DONE)
        return false;
    // The reset ends the failed run, so that the statement no longer holds its locks and can be
    // run again. The connection still reports the step's error afterwards, and fail reads it from
    // there.
    sqlite3_reset(st);
    fail(rc, context.isEmpty() ? QString::fromUtf8(sqlite3_sql(st)) : context);
}

int Connection::changes() const { return sqlite3_changes(db_); }
qint64 Connection::lastInsertRowid() const { return sqlite3_last_insert_rowid(db_); }
// SQLite turns autocommit off from BEGIN until COMMIT or ROLLBACK.
bool Connection::inTransaction() const { return sqlite3_get_autocommit(db_) == 0; }

// The number changes when another connection has modified the main file, not when this one has. It
// has a meaning only against an earlier number read on the same connection.
qint64 Connection::dataVersion()
{
    sqlite3_stmt* st = cached(QStringLiteral("PRAGMA data_version"));
    qint64 v = 0;
    if (step(st))
        v = sqlite3_column_int64(st, 0);
    // Without the reset, the kept statement could hold its read lock on the file after this call.
    sqlite3_reset(st);
    return v;
}

// Every path ends in a throw, which prepare, cached and step rely on. The primary code is tried
// first, then the names found in a constraint's message, and last the wording of the message,
// since a missing table, a missing column and a syntax error share one general code.
void Connection::fail(int rc, const QString& context) const
{
    const QString msg = errText(db_);
    const QString file = fileName();
    const int primary = rc & 0xff;
    switch (primary) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        throw Error(3260, QStringLiteral("La base '%1' est verrouillée par un autre utilisateur ; réessayez dans un instant.")
                              .arg(file));
    case SQLITE_READONLY:
        throw Error(3027, QStringLiteral("Mise à jour impossible : la base '%1' est ouverte en lecture seule.").arg(file));
    case SQLITE_NOTADB:
        throw Error(3343, QStringLiteral("Le fichier '%1' n'est pas une base de données reconnue.").arg(path_));
    case SQLITE_CORRUPT:
        throw Error(3049, QStringLiteral("La base '%1' est endommagée (%2).").arg(path_, msg));
    case SQLITE_CANTOPEN:
        throw Error(3051, QStringLiteral("Impossible d'ouvrir le fichier '%1' (%2).").arg(path_, msg));
    case SQLITE_FULL:
        throw Error(3035, QStringLiteral("Disque plein : la base '%1' ne peut plus grandir.").arg(path_));
    case SQLITE_IOERR:
        throw Error(3043, QStringLiteral("Erreur de lecture ou d'écriture sur la base '%1' (%2).").arg(path_, msg));
    case SQLITE_CONSTRAINT: {
        // When a write goes to an attached file, writeSchema_ holds its alias, so that the message
        // names that file and not the main one.
        const QString written = writeSchema_.isEmpty() ? file : fileNameOf(writeSchema_);
        // A constraint's message may carry a marker followed by a field name: "CHECK constraint
        // failed: kxsize:NOM" gives the field NOM. The name ends at a space or a comma. The three
        // markers are tried before the result code, so that the user is told the field and the
        // reason.
        static const QRegularExpression sizeRe(QStringLiteral("kxsize:([^\\s,]+)"));
        const auto m = sizeRe.match(msg);
        if (m.hasMatch())
            throw Error(3163, QStringLiteral("Le champ '%1' est trop petit pour la donnée à écrire (base '%2').")
                                  .arg(m.captured(1), written));
        static const QRegularExpression typeRe(QStringLiteral("kxtype:([^\\s,]+)"));
        if (const auto t = typeRe.match(msg); t.hasMatch())
            throw Error(3421, QStringLiteral("La valeur écrite ne convient pas au type du champ '%1' (base '%2').")
                                  .arg(t.captured(1), written));
        static const QRegularExpression rangeRe(QStringLiteral("kxrange:([^\\s,]+)"));
        if (const auto r = rangeRe.match(msg); r.hasMatch())
            throw Error(3349, QStringLiteral("La valeur écrite dépasse la capacité du champ '%1' (base '%2').")
                                  .arg(r.captured(1), written));
        // SQLite's text is of the form "UNIQUE constraint failed: TDEV.NUM"; what follows the
        // first colon, here "TDEV.NUM", goes in the message. The same cut gives the field in the
        // missing-value case below.
        if (rc == SQLITE_CONSTRAINT_UNIQUE || rc == SQLITE_CONSTRAINT_PRIMARYKEY)
            throw Error(3022, QStringLiteral("Écriture refusée : elle créerait un doublon dans l'index (%1) de la base '%2'.")
                                  .arg(msg.section(QLatin1Char(':'), 1).trimmed(), written));
        if (rc == SQLITE_CONSTRAINT_NOTNULL)
            throw Error(3314, QStringLiteral("Le champ '%1' doit être renseigné (base '%2').")
                                  .arg(msg.section(QLatin1Char(':'), 1).trimmed(), written));
        throw Error(3317, QStringLiteral("Écriture refusée par une règle de la base '%1' (%2).").arg(written, msg));
    }
    default:
        break;
    }
    static const QRegularExpression noTable(QStringLiteral("^no such table: (.+)$"));
    static const QRegularExpression noColumn(QStringLiteral("^no such column: (.+)$"));
    static const QRegularExpression tableExists(QStringLiteral("^table (.+) already exists$"));
    QRegularExpressionMatch m;
    if ((m = noTable.match(msg)).hasMatch()) {
        QString t = m.captured(1);
        QString in = file;
        // SQLite puts the alias before the table's name when the statement did: "kx_f1.TCLI"
        // becomes the table TCLI and the name of the file attached as kx_f1, because the alias
        // means nothing to a user.
        if (const int dot = t.indexOf(QLatin1Char('.')); dot > 0) {
            in = fileNameOf(t.left(dot));
            t = t.mid(dot + 1);
        }
        throw Error(3078, QStringLiteral("La table ou la requête '%1' est introuvable dans la base '%2'.").arg(t, in));
    }
    if ((m = noColumn.match(msg)).hasMatch())
        throw Error(3061, QStringLiteral("Le champ '%1' est inconnu dans l'instruction « %2 » (base '%3').")
                              .arg(m.captured(1), context, file));
    if ((m = tableExists.match(msg)).hasMatch())
        throw Error(3010, QStringLiteral("La table '%1' existe déjà dans la base '%2'.")
                              .arg(m.captured(1).remove(QLatin1Char('"')), file));
    if (msg.contains(QLatin1String("syntax error")) || msg.startsWith(QLatin1String("near ")) ||
        msg.contains(QLatin1String("unrecognized token")) || msg.contains(QLatin1String("incomplete input")))
        throw Error(3075, QStringLiteral("Erreur de syntaxe (%1) dans l'instruction « %2 » (base '%3').")
                              .arg(msg, context, file));
    if (msg.contains(QLatin1String("wrong number of arguments")) || msg.contains(QLatin1String("no such function")) ||
        msg.contains(QLatin1String("misuse of aggregate")))
        throw Error(3075, QStringLiteral("Expression incorrecte (%1) dans l'instruction « %2 » (base '%3').")
                              .arg(msg, context, file));
    throw Error(3000, QStringLiteral("Erreur de la base '%1' : %2 (%3).").arg(file, msg, context));
}

// Returns the schema name to put before a table. The connection's own file gives "main" and a file
// already attached gives its present alias, both by canonical path, so one file is not opened
// twice under two names.
QString Connection::attach(const QString& file)
{
    const QFileInfo fi(file);
    if (!fi.exists())
        throw Error(3024, QStringLiteral("Le fichier '%1' est introuvable.").arg(file));
    const QString canonical = fi.canonicalFilePath();
    if (canonical == QFileInfo(path_).canonicalFilePath())
        return QStringLiteral("main");
    for (const Attached& a : std::as_const(attached_))
        if (a.file == canonical)
            return a.alias;
    // The number goes up at each try, failed ones included, and does not go back after a release;
    // an alias therefore does not come to mean another file during the connection's life.
    const QString alias = QStringLiteral("kx_f%1").arg(++attachCounter_);
    // The file name is bound as a parameter, so a quote in a folder's name needs no escaping. The
    // alias cannot be bound, but it is built here from a number.
    sqlite3_stmt* st = prepare(QStringLiteral("ATTACH DATABASE ? AS %1").arg(alias));
    const QByteArray name = canonical.toUtf8();
    sqlite3_bind_text(st, 1, name.constData(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
    const int rc = sqlite3_step(st);
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE && rc != SQLITE_ROW) {
        const QString msg = errText(db_);
        throw Error(3051, QStringLiteral("Impossible d'ouvrir le fichier '%1' (%2).").arg(file, msg));
    }
    // Reading the other file's schema now tells a database from any other file.
    sqlite3_stmt* check = nullptr;
    const QByteArray q = QStringLiteral("SELECT count(*) FROM %1.sqlite_master").arg(alias).toUtf8();
    int rc2 = sqlite3_prepare_v2(db_, q.constData(), -1, &check, nullptr);
    if (rc2 == SQLITE_OK)
        rc2 = sqlite3_step(check);
    sqlite3_finalize(check);
    // Listed before the check's result is looked at, so that releaseAttachments can detach this
    // file too. That call drops the whole list, so aliases given earlier must then be asked for
    // again through attach.
    attached_.push_back({alias, canonical, fileCounter(canonical)});
    if (rc2 != SQLITE_ROW && rc2 != SQLITE_DONE) {
        releaseAttachments();
        throw Error(3343, QStringLiteral("Le fichier '%1' n'est pas une base de données reconnue.").arg(file));
    }
    // A file attached inside a transaction keeps the journal set at the opening (for every file
    // the connection reaches) and the library's synchronous level: neither may change there.
    if (!inTransaction()) {
        try {
            setDurability(alias);
        } catch (...) {
            releaseAttachments();
            throw;
        }
    }
    return alias;
}

void Connection::releaseAttachments()
{
    // SQLite does not detach a file inside a transaction, so the list is kept for a later call.
    // Outside one, the cached statements are finalised first, since one still in use would keep
    // its file attached.
    if (attached_.isEmpty() || inTransaction())
        return;
    // Cached statements may name an attached file: they go with it.
    clearCache();
    for (const Attached& a : std::as_const(attached_))
        sqlite3_exec(db_, QStringLiteral("DETACH DATABASE %1").arg(a.alias).toUtf8().constData(), nullptr, nullptr,
                     nullptr);
    attached_.clear();
}

// ---------------------------------------------------------------------------------------------
// Cells

int compareCells(const Cell& a, const Cell& b, bool textCollation)
{
    // The same order of kinds as compareValues, so rows sorted from cells agree with rows sorted
    // in SQL: Null, numbers, text, blobs.
    auto rank = [](Cell::Kind k) { return k == Cell::Null ? 0 : (k == Cell::Integer || k == Cell::Real) ? 1 : k == Cell::Text ? 2 : 3; };
    const int ra = rank(a.kind), rb = rank(b.kind);
    if (ra != rb)
        return ra < rb ? -1 : 1;
    switch (ra) {
    case 0:
        return 0;
    case 1:
        if (a.kind == Cell::Integer && b.kind == Cell::Integer)
            return a.i < b.i ? -1 : (a.i > b.i ? 1 : 0);
        else {
            const double x = a.kind == Cell::Integer ? double(a.i) : a.d;
            const double y = b.kind == Cell::Integer ? double(b.i) : b.d;
            return x < y ? -1 : (x > y ? 1 : 0);
        }
    case 2:
        // Without the collation, text falls through to the byte comparison used for blobs, where
        // case and accents count: "B" comes before "a".
        if (textCollation)
            return compareText(a.p, int(a.len), b.p, int(b.len));
        [[fallthrough]];
    default: {
        // With an empty side, memcmp is skipped because its pointer may be null; the lengths then
        // decide, the shorter first.
        const int c = (a.len && b.len) ? std::memcmp(a.p, b.p, std::min(a.len, b.len)) : 0;
        if (c != 0)
            return c < 0 ? -1 : 1;
        return a.len == b.len ? 0 : (a.len < b.len ? -1 : 1);
    }
    }
}

namespace blocks {
namespace {
// The pool lives until the process ends and is never destroyed: recordsets kept for the
// program's life (customers, price bands, translations) give their blocks back during exit,
// after function-local statics would already be gone.
std::mutex& poolMutex()
{
    static auto* m = new std::mutex;
    return *m;
}
std::vector<char*>& pool()
{
    static auto* p = new std::vector<char*>;
    return *p;
}
// Up to 64 MB kept between recordsets; beyond, blocks go back to the system.
constexpr size_t kKeep = 256;
}  // namespace

char* take()
{
    {
        // The lock covers only the pool's list; a new block is allocated after it is released. A
        // block taken from the pool still holds its former bytes, so nothing may count on zeros.
        std::lock_guard<std::mutex> lock(poolMutex());
        if (!pool().empty()) {
            char* b = pool().back();
            pool().pop_back();
            return b;
        }
    }
    return new char[kSize];
}

// Takes back a block obtained from take and accepts null. The giver must hold no pointer into it
// any more, since the next recordset may write over it at once.
void give(char* block)
{
    if (!block)
        return;
    {
        std::lock_guard<std::mutex> lock(poolMutex());
        if (pool().size() < kKeep) {
            pool().push_back(block);
            return;
        }
    }
    delete[] block;
}
}  // namespace blocks

const char* Arena::copySlow(const char* s, size_t n)
{
    // A text longer than a quarter of a block gets its own memory, and the current block stays in
    // use for the next short ones. Otherwise a long text could make most of a block be left
    // behind, as the space still free in the old block is not used again once a new one is
    // started.
    if (n > blocks::kSize / 4) {
        // A long text (a memo) gets a block of its own.
        large_.push_back(std::unique_ptr<char[]>(new char[n]));
        std::memcpy(large_.back().get(), s, n);
        return large_.back().get();
    }
    // Both lists hold pointers to blocks, so their growth does not move the bytes; the addresses
    // returned stay good as long as the arena keeps its blocks.
    blocks_.push_back(blocks::Ptr(blocks::take()));
    cur_ = blocks_.back().get();
    left_ = blocks::kSize;
    char* at = cur_;
    std::memcpy(at, s, n);
    cur_ += n;
    left_ -= n;
    return at;
}

namespace {
// The variant's type depends on the value: 2147483647 comes back as int, 2147483648 as a 64-bit
// integer. Code that tests the type must expect both.
QVariant intVariant(qint64 v)
{
    if (v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max())
        return QVariant(int(v));
    return QVariant(qlonglong(v));
}

// An empty text counts as false, and a number as true unless it is 0. For anything else the
// function returns false and leaves out as it was, so the caller must test the result first.
bool parseBool(const QString& s, bool& out)
{
    const QString t = s.trimmed().toLower();
    if (t == QLatin1String("true") || t == QLatin1String("vrai") || t == QLatin1String("oui") ||
        t == QLatin1String("yes") || t == QLatin1String("on")) {
        out = true;
        return true;
    }
    if (t == QLatin1String("false") || t == QLatin1String("faux") || t == QLatin1String("non") ||
        t == QLatin1String("no") || t == QLatin1String("off") || t.isEmpty()) {
        out = false;
        return true;
    }
    bool ok = false;
    const double d = t.toDouble(&ok);
    if (ok)
        out = d != 0;
    return ok;
}

// Spaces and no-break spaces are dropped as thousands separators, then the text is read with a
// point and, failing that, with a comma: "1 234,5" becomes "1234,5", then 1234.5. A comma is thus
// a decimal sign: "1,234" gives 1.234. Infinity and "nan", which Qt reads as numbers, are refused.
bool parseDouble(const QString& s, double& out)
{
    bool ok = false;
    QString t = s.trimmed();
    t.remove(QLatin1Char(' '));
    t.remove(QChar(0x00A0));
    out = t.toDouble(&ok);
    if (!ok) {
        t.replace(QLatin1Char(','), QLatin1Char('.'));
        out = t.toDouble(&ok);
    }
    return ok && std::isfinite(out);
}

// The direct reading comes first because it keeps all the digits of a large integer, which a
// double would round. Other texts are rounded, halves away from zero: "2,5" gives 3 and "-2,5"
// gives -3. The bound keeps the rounding within 64 bits.
bool parseInteger(const QString& s, qint64& out)
{
    double d = 0;
    bool ok = false;
    out = s.trimmed().toLongLong(&ok);
    if (ok)
        return true;
    if (parseDouble(s, d) && std::fabs(d) < 9.2e18) {
        out = std::llround(d);
        return true;
    }
    return false;
}
}  // namespace

// Converts by the field's declared type, and by the cell's own kind when the content does not fit
// that type: in a dbLong field, the text "12" gives the number 12, while "n/a" comes back as text.
// Callers therefore cannot take the variant's type for granted. A Yes/No gives -1 or 0 as a
// number, not a bool.
QVariant cellToVariant(const Cell& c, int type)
{
    if (c.kind == Cell::Null)
        return {};
    switch (type) {
    case dbBoolean:
        if (c.kind == Cell::Integer)
            return QVariant(c.i != 0 ? -1 : 0);
        if (c.kind == Cell::Real)
            return QVariant(c.d != 0 ? -1 : 0);
        if (c.kind == Cell::Text) {
            bool b = false;
            if (parseBool(QString::fromUtf8(c.p, c.len), b))
                return QVariant(b ? -1 : 0);
        }
        break;
    case dbByte:
    case dbInteger:
    case dbLong:
        if (c.kind == Cell::Integer)
            return intVariant(c.i);
        if (c.kind == Cell::Real)
            return intVariant(std::llround(c.d));
        if (c.kind == Cell::Text) {
            qint64 v = 0;
            if (parseInteger(QString::fromUtf8(c.p, c.len), v))
                return intVariant(v);
        }
        break;
    case dbCurrency:
    case dbSingle:
    case dbDouble:
        if (c.kind == Cell::Integer)
            return QVariant(double(c.i));
        if (c.kind == Cell::Real)
            return QVariant(c.d);
        if (c.kind == Cell::Text) {
            double d = 0;
            if (parseDouble(QString::fromUtf8(c.p, c.len), d))
                return QVariant(d);
        }
        break;
    case dbDate:
        if (c.kind == Cell::Text) {
            const QDateTime dt = dateFromStorage(c.p, int(c.len));
            if (dt.isValid())
                return QVariant(dt);
        }
        break;
    case dbText:
    case dbMemo:
        if (c.kind == Cell::Text || c.kind == Cell::Blob)
            return QVariant(QString::fromUtf8(c.p, c.len));
        if (c.kind == Cell::Integer)
            return QVariant(QString::number(c.i));
        // Fifteen significant digits hide the noise of binary fractions: a stored 0.1 + 0.2 reads
        // "0.3".
        if (c.kind == Cell::Real)
            return QVariant(QString::number(c.d, 'g', 15));
        break;
    case dbLongBinary:
        if (c.kind == Cell::Blob || c.kind == Cell::Text)
            return QVariant(QByteArray(c.p, qsizetype(c.len)));
        break;
    default:
        break;
    }
    // A value the field's type does not explain (written by another tool): its own type.
    switch (c.kind) {
    case Cell::Integer:
        return intVariant(c.i);
    case Cell::Real:
        return QVariant(c.d);
    case Cell::Text:
        return QVariant(QString::fromUtf8(c.p, c.len));
    case Cell::Blob:
        return QVariant(QByteArray(c.p, qsizetype(c.len)));
    default:
        return {};
    }
}

namespace {
bool isNullVariant(const QVariant& v) { return !v.isValid() || v.isNull(); }

bool isNumericVariant(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Long: case QMetaType::ULong: case QMetaType::Short: case QMetaType::UShort:
    case QMetaType::Double: case QMetaType::Float: case QMetaType::Bool:
        return true;
    default:
        return false;
    }
}

// The cell only points to the bytes, which the arena keeps; the cell must not be used after its
// arena is gone.
void putText(const QString& s, Cell& out, Arena& arena)
{
    const QByteArray u = s.toUtf8();
    out.kind = Cell::Text;
    out.len = std::uint32_t(u.size());
    out.p = arena.copy(u.constData(), size_t(u.size()));
}
}  // namespace

bool variantToCell(const QVariant& v, int type, Cell& out, Arena& arena)
{
    if (isNullVariant(v)) {
        out = Cell::null();
        return true;
    }
    switch (type) {
    case dbBoolean: {
        bool b = false;
        if (isNumericVariant(v))
            b = v.toDouble() != 0;
        else if (!parseBool(v.toString(), b))
            return false;
        out.kind = Cell::Integer;
        out.i = b ? -1 : 0;
        return true;
    }
    case dbByte:
    case dbInteger:
    case dbLong:
    case dbCurrency:
    case dbSingle:
    case dbDouble: {
        if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float) {
            out.kind = Cell::Real;
            out.d = v.toDouble();
            return true;
        }
        if (isNumericVariant(v)) {
            out.kind = Cell::Integer;
            out.i = v.typeId() == QMetaType::Bool ? (v.toBool() ? -1 : 0) : v.toLongLong();
            return true;
        }
        double d = 0;
        if (!parseDouble(v.toString(), d))
            return false;
        // A whole number typed as text becomes an integer, "12,0" giving 12, and "12,5" stays a
        // real. Up to 9e15 a double holds each whole number exactly; beyond, the value is left as
        // a double.
        if (d == std::floor(d) && std::fabs(d) < 9e15) {
            out.kind = Cell::Integer;
            out.i = qint64(d);
        } else {
            out.kind = Cell::Real;
            out.d = d;
        }
        return true;
    }
    case dbDate: {
        QString s;
        if (v.typeId() == QMetaType::QDate)
            s = dateToStorage(v.toDate());
        else if (v.typeId() == QMetaType::QDateTime)
            s = dateToStorage(v.toDateTime());
        else {
            const std::optional<QDateTime> dt = sys::readDateTime(v.toString(), StoredOrTyped);
            if (!dt)
                return false;
            // A typed date is rewritten in the stored form, so that its text compares equal to
            // that of the same date read from a table.
            s = dateToStorage(*dt);
        }
        putText(s, out, arena);
        return true;
    }
    case dbLongBinary: {
        const QByteArray b = v.toByteArray();
        out.kind = Cell::Blob;
        out.len = std::uint32_t(b.size());
        out.p = arena.copy(b.constData(), size_t(b.size()));
        return true;
    }
    default:
        if (type == dbText || type == dbMemo) {
            putText(v.toString(), out, arena);
            return true;
        }
        // A column of no declared type: the value's own kind.
        if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float) {
            out.kind = Cell::Real;
            out.d = v.toDouble();
        } else if (isNumericVariant(v)) {
            out.kind = Cell::Integer;
            out.i = v.typeId() == QMetaType::Bool ? (v.toBool() ? -1 : 0) : v.toLongLong();
        } else if (v.typeId() == QMetaType::QDate) {
            putText(dateToStorage(v.toDate()), out, arena);
        } else if (v.typeId() == QMetaType::QDateTime) {
            putText(dateToStorage(v.toDateTime()), out, arena);
        } else {
            putText(v.toString(), out, arena);
        }
        return true;
    }
}

// Prepares a value for writing in a field and throws when it does not fit, naming the field and
// the table: 3421 for the wrong kind, 3349 for a number out of range, 3163 for a text too long.
// The result is one of the types bind handles.
QVariant toStorage(const QVariant& v, const Field& f, const QString& table)
{
    if (isNullVariant(v))
        return f.Type == dbBoolean ? QVariant(qlonglong(0)) : QVariant();  // a Yes/No is never Null
    auto bad = [&]() -> Error {
        return Error(3421, QStringLiteral("La valeur '%1' ne convient pas au champ '%2' de la table '%3'.")
                               .arg(v.toString(), f.Name, table));
    };
    switch (f.Type) {
    case dbBoolean: {
        bool b = false;
        if (isNumericVariant(v))
            b = v.toDouble() != 0;
        else if (!parseBool(v.toString(), b))
            throw bad();
        return QVariant(qlonglong(b ? -1 : 0));
    }
    case dbByte:
    case dbInteger:
    case dbLong: {
        qint64 n = 0;
        if (v.typeId() == QMetaType::Bool)
            n = v.toBool() ? -1 : 0;
        else if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float)
            n = std::llround(v.toDouble());
        else if (isNumericVariant(v))
            n = v.toLongLong();
        else if (!parseInteger(v.toString(), n))
            throw bad();
        // The range is checked after the rounding: for a dbInteger field, 32767.4 becomes 32767
        // and is accepted, while 32767.6 becomes 32768 and is refused.
        const qint64 lo = f.Type == dbByte ? 0 : f.Type == dbInteger ? -32768 : std::numeric_limits<qint32>::min();
        const qint64 hi = f.Type == dbByte ? 255 : f.Type == dbInteger ? 32767 : std::numeric_limits<qint32>::max();
        if (n < lo || n > hi)
            throw Error(3349, QStringLiteral("La valeur %1 dépasse la capacité du champ '%2' de la table '%3'.")
                                  .arg(n)
                                  .arg(f.Name, table));
        return QVariant(qlonglong(n));
    }
    case dbCurrency:
    case dbSingle:
    case dbDouble: {
        double d = 0;
        if (v.typeId() == QMetaType::Bool)
            d = v.toBool() ? -1 : 0;
        else if (isNumericVariant(v))
            d = v.toDouble();
        else if (!parseDouble(v.toString(), d))
            throw bad();
        // Currency keeps four decimals: 12.34567 times 10000 rounds to 123457 and gives 12.3457. A
        // single goes through float, so the value returned is the one that precision can hold.
        if (f.Type == dbCurrency)
            d = std::round(d * 10000.0) / 10000.0;
        else if (f.Type == dbSingle)
            d = double(float(d));
        return QVariant(d);
    }
    case dbDate: {
        if (v.typeId() == QMetaType::QDate)
            return dateToStorage(v.toDate());
        // An invalid date and time is written as Null, where a text that cannot be read as a date
        // is refused just below.
        if (v.typeId() == QMetaType::QDateTime)
            return v.toDateTime().isValid() ? QVariant(dateToStorage(v.toDateTime())) : QVariant();
        const std::optional<QDateTime> dt = sys::readDateTime(v.toString(), StoredOrTyped);
        if (!dt)
            throw bad();
        return dateToStorage(*dt);
    }
    case dbLongBinary:
        return QVariant(v.toByteArray());
    default: {
        QString s;
        // In a text field a date is written day first, as "05/03/2024" for 5 March 2024, and not
        // in the stored form used by date fields.
        if (v.typeId() == QMetaType::QDate)
            s = v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
        else if (v.typeId() == QMetaType::QDateTime)
            s = v.toDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
        else if (v.typeId() == QMetaType::Bool)
            s = v.toBool() ? QStringLiteral("-1") : QStringLiteral("0");
        else
            s = v.toString();
        // The size counts UTF-16 units, not UTF-8 bytes, so "é" held as one unit counts for 1. The
        // limit applies to dbText alone, and a size of 0 sets none.
        if (f.Type == dbText && f.Size > 0 && s.size() > f.Size)
            throw Error(3163, QStringLiteral("Le champ '%1' de la table '%2' est trop petit pour la donnée à écrire "
                                             "(%3 caractères pour %4 au plus).")
                                  .arg(f.Name, table)
                                  .arg(s.size())
                                  .arg(f.Size));
        return QVariant(s);
    }
    }
}

// A quote inside the name is doubled, as SQL requires: a"b becomes "a""b". The name must come in
// unquoted, or its own quotes would become part of it.
QString quoteIdent(const QString& name)
{
    QString s = name;
    s.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + s + QLatin1Char('"');
}

}  // namespace db::backend
