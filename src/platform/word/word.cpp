#include "platform/word/word.h"

namespace word {

Error::Error(const QString& description)
    : std::runtime_error(description.toStdString()), description_(description) {}

}   // namespace word
