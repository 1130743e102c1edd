/*
 * Builds the common exception base, keeping the description as UTF-8 for what() and as QString.
 */
#include "platform/sys/error.h"

namespace sys {

PlatformError::PlatformError(int number, const QString& description)
    : std::runtime_error(description.toStdString()), number_(number), description_(description) {}

}  // namespace sys
