#include "platform/sys/error.h"

namespace sys {

Error::Error(const QString& description)
    : std::runtime_error(description.toStdString()), description_(description) {}

}  // namespace sys
