// The lists of the composition: stock articles, supplier tariffs, sections and options.
#include "composition/FCOMPO.h"

namespace composition {

QVariant FCOMPO::valeurTarif(int row, const QString& field) const
{
    Q_UNUSED(row);
    Q_UNUSED(field);
    return {};
}

}  // namespace composition
