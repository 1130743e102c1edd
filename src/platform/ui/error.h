// The one exception type of the windowing layer: a description a user can act on.
#pragma once

#include <QString>

#include <stdexcept>

namespace ui {

class Error : public std::runtime_error {
public:
    explicit Error(const QString& description);
    QString description() const { return description_; }

private:
    QString description_;
};

}  // namespace ui
