#include "platform/office/office.h"

namespace office {

Error::Error(const QString& description)
    : std::runtime_error(description.toStdString()), description_(description) {}

}   // namespace office
