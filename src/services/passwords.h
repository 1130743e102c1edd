// Passwords of the user profiles: four capital letters "A" to "Z".
//
// A password is stored (TZPR_MDP) as a salted Argon2id digest in libsodium's self-describing text
// form ("$argon2id$v=19$m=...,t=...,p=...$salt$hash"): the salt and the cost come with the digest,
// so rows written with other costs keep verifying. Rows written by earlier installations hold the
// packed number of the password instead (Code_MDP); they still verify, with the packing below.
//
// No password, digest or packed number is ever shown or written to a log by the program.
#pragma once

#include <QString>
#include <QVariant>

namespace services {

// The packed number of a valid password (exactly four characters "A" to "Z", no upper-casing
// here: callers upper-case first), -1 for any other value, Null included. Every valid password
// gives a distinct positive value that fits a signed 32-bit integer.
int Code_MDP(const QVariant& Password);
// The four letters of a number that Code_MDP gave.
QString Decode_MDP(int Number);

// The stored form of a valid password: a fresh salted digest at each call. Raises
// std::runtime_error for a password that Code_MDP refuses (nothing is stored for it) and when
// the hashing library cannot work (out of memory).
QString Empreinte_MDP(const QString& Password);

// True when the typed password (already upper-cased) matches the stored value: a digest is
// recomputed with its own salt and cost; a packed number is compared with Code_MDP of the
// password. A Null or empty stored value, or one that is neither, never matches.
bool Verifie_MDP(const QVariant& Stored, const QString& Password);

// Whether a stored value is a digest (as opposed to a legacy packed number).
bool isPasswordDigest(const QString& stored);

}  // namespace services
