#include "articles/creation.h"

#include "app/APPLIDEV.h"

namespace articles {

CREATION& creation()
{
    static CREATION c;
    return c;
}

void resetCreation() { creation() = CREATION{}; }

QString captionSuffix() { return QString(20, QLatin1Char(' ')) + app::applidev().Lib_Donnees; }

}  // namespace articles
