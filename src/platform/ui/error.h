// The one exception type of the windowing layer: a description a user can act on; number 5, the
// platform's invalid procedure call.
#pragma once

#include "platform/sys/error.h"

namespace ui {

class Error : public sys::PlatformError {
public:
    explicit Error(const QString& description) : sys::PlatformError(5, description) {}
};

}  // namespace ui
