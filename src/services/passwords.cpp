/*
 * Checks four-letter passwords against two stored forms and makes one of them, the digest.
 * Code_MDP is both the older packing and the test of what a valid password is, so Empreinte_MDP
 * and Verifie_MDP call it before hashing. Verifie_MDP picks its path from the stored value itself:
 * a digest goes to libsodium, plain digits are compared with the packed number, and anything else
 * is refused.
 */
#include "services/passwords.h"

#include <sodium.h>

#include <QByteArray>

#include <array>
#include <stdexcept>

namespace services {

namespace {

// The packing: the four ranks (1 to 26) are the digits of a number in base 31, letter i going to
// digit position kPosition[i] (0 the least significant), plus a fixed offset. The largest value,
// 26 * (31^3 + 31^2 + 31 + 1) + offset, stays far below 2^31.
constexpr int kBase = 31;
constexpr std::array<int, 4> kPosition = {2, 0, 3, 1};
constexpr int kOffset = 104729;
constexpr std::array<int, 4> kPower = {1, kBase, kBase * kBase, kBase * kBase * kBase};

// Argon2id costs: interactive use (a login, a password typed in the administration window).
constexpr unsigned long long kOpsLimit = crypto_pwhash_OPSLIMIT_INTERACTIVE;
constexpr size_t kMemLimit = crypto_pwhash_MEMLIMIT_INTERACTIVE;

void initSodium()
{
    // sodium_init() gives 1 when the library is already running, which counts as ready; only a
    // negative value fails. The result is kept, so a failed start is not tried again.
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        throw std::runtime_error("the password library cannot start");
}

// A legacy stored value: a whole positive number written in plain digits.
bool parseLegacy(const QString& stored, qint64* value)
{
    if (stored.isEmpty() || stored.size() > 10)
        return false;
    for (QChar c : stored)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    bool ok = false;
    *value = stored.toLongLong(&ok);
    return ok;
}

}  // namespace

int Code_MDP(const QVariant& Password)
{
    if (Password.isNull() || !Password.isValid())
        return -1;
    const QString text = Password.toString();
    if (text.size() != 4)
        return -1;
    int number = 0;
    for (int i = 0; i < 4; ++i) {
        const int rank = text.at(i).unicode() - 64;
        if (rank < 1 || rank > 26)
            return -1;
        // For "ABCD" the ranks 1, 2, 3, 4 give 1*961 + 2*1 + 3*29791 + 4*31 = 90460, then 195189
        // with the offset.
        number += rank * kPower[kPosition[i]];
    }
    return number + kOffset;
}

QString Decode_MDP(int Number)
{
    int rest = Number - kOffset;
    std::array<int, 4> digits{};
    for (int position = 3; position >= 0; --position) {
        // For 195189 the rest is 90460, which gives 3, 1, 4 and 2 from the highest position down;
        // kPosition puts them back in order as "ABCD".
        digits[position] = rest / kPower[position];
        rest %= kPower[position];
    }
    QString text(4, QLatin1Char(' '));
    for (int i = 0; i < 4; ++i)
        text[i] = QChar(64 + digits[kPosition[i]]);
    return text;
}

bool isPasswordDigest(const QString& stored) { return stored.startsWith(QLatin1String("$argon2id$")); }

QString Empreinte_MDP(const QString& Password)
{
    if (Code_MDP(Password) < 0)
        throw std::runtime_error("a password is four capital letters");
    initSodium();
    const QByteArray letters = Password.toLatin1();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str_alg(out, letters.constData(), static_cast<unsigned long long>(letters.size()),
                              kOpsLimit, kMemLimit, crypto_pwhash_ALG_ARGON2ID13) != 0)
        throw std::runtime_error("the password library is out of memory");
    return QString::fromLatin1(out);
}

bool Verifie_MDP(const QVariant& Stored, const QString& Password)
{
    if (Stored.isNull() || !Stored.isValid())
        return false;
    const QString stored = Stored.toString().trimmed();
    if (stored.isEmpty())
        return false;
    if (isPasswordDigest(stored)) {
        if (Code_MDP(Password) < 0)
            return false;
        initSodium();
        const QByteArray digest = stored.toLatin1();
        // libsodium's text form fits in crypto_pwhash_STRBYTES with its final zero, so a longer
        // value cannot be a digest.
        if (digest.size() >= crypto_pwhash_STRBYTES)
            return false;
        const QByteArray letters = Password.toLatin1();
        return crypto_pwhash_str_verify(digest.constData(), letters.constData(),
                                        static_cast<unsigned long long>(letters.size()))
               == 0;
    }
    qint64 legacy = 0;
    if (!parseLegacy(stored, &legacy))
        return false;
    const int code = Code_MDP(Password);
    // A negative code means the typed password was refused, so it is never compared as a number.
    return code >= 0 && legacy == code;
}

}  // namespace services
