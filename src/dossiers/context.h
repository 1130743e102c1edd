// The dossier window's filling of the quote context (app/context.h) for a version.
#pragma once

#include "app/context.h"

#include <QString>

namespace dossiers {

// What the dossier window knows of the version it hands to the composition.
struct VersionToCompose {
    QString numDossText;  // the dossier number, as the window shows it
    QString nseqText;     // the version number, as the window shows it
    QString soc;          // company code
    QString tarMat;       // the version's stored material tariff mode (TDEV_TARMAT)
    QString tarMO;        // the version's stored labour tariff mode (TDEV_TARMO)
    QString defaultMat;   // the parameters' default material mode
    QString defaultMO;    // the parameters' default labour mode
    QString textsFolder;  // the quote texts folder (Rep_Devis)
    QString quoteType;    // the dossier's quote type code
};

// Sets the compose fields of the context for a version: the number fields as the window shows
// them, the company, the version's stored tariff modes (the defaults replace a mode outside the
// lists), the text's name and the type's model; Dev_Nouveau becomes true. The customer's
// discount and the salesman's name are the window's own and are left as they are.
void preparerContexte(app::ContexteDevis& ctx, const VersionToCompose& version);

}  // namespace dossiers
