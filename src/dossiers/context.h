// The dossier window's filling of the quote context (app/context.h) for a version.
#pragma once

#include "app/context.h"

#include <QString>

namespace dossiers {

// Sets the compose fields of the context for a version: the number fields as the window shows
// them, the company, the version's stored tariff modes (the defaults replace a mode outside the
// lists), the text's name and the type's model; Dev_Nouveau becomes true.
void preparerContexte(app::ContexteDevis& ctx, const QString& numDossTexte, const QString& nseqTexte,
                      const QString& soc, const QString& tdevTarMat, const QString& tdevTarMO,
                      const QString& defMat, const QString& defMO, const QString& repDevis,
                      const QString& typeDossier);

}  // namespace dossiers
