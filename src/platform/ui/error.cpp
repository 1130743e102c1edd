/*
 * Builds the layer's exception from a description held as QString.
 */
#include "platform/ui/error.h"

namespace ui {

Error::Error(const QString& description)
    : std::runtime_error(description.toStdString()), description_(description) {}

}  // namespace ui
