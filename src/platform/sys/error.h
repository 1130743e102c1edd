// The one exception type of the system layer: a description a user can act on (which file, which
// code page, which program), in French like every message the program shows.
#pragma once

#include <QString>

#include <stdexcept>

namespace sys {

class Error : public std::runtime_error {
public:
    explicit Error(const QString& description);
    QString description() const { return description_; }

private:
    QString description_;
};

}  // namespace sys
