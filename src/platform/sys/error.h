// The failures of the platform layers. Each layer throws one exception type of its own (sys, ui,
// office, word, excel), all made on one base: a description a user can act on, and the error
// number the program's traps show beside it, as the Windows platform gave one with every failure.
#pragma once

#include <QString>

#include <stdexcept>

namespace sys {

class PlatformError : public std::runtime_error {
public:
    PlatformError(int number, const QString& description);
    int number() const { return number_; }
    QString description() const { return description_; }

private:
    int number_;
    QString description_;
};

// The system layer's failure (a file, a code page, an outside program), in French like every
// message the program shows; number 75, the platform's path/file access error.
class Error : public PlatformError {
public:
    explicit Error(const QString& description) : PlatformError(75, description) {}
};

}  // namespace sys
