#include "dossiers/context.h"

#include "dossiers/records.h"
#include "dossiers/versions.h"

namespace dossiers {

void preparerContexte(app::ContexteDevis& ctx, const QString& numDossTexte, const QString& nseqTexte,
                      const QString& soc, const QString& tdevTarMat, const QString& tdevTarMO,
                      const QString& defMat, const QString& defMO, const QString& repDevis,
                      const QString& typeDossier)
{
    ctx.Dev_NumDoss = numDossTexte.trimmed().toInt();
    ctx.Dev_NSeq = nseqTexte;
    ctx.Dev_Soc = soc;
    const ModesTarif m = modesPourComposition(tdevTarMat, tdevTarMO, defMat, defMO);
    ctx.Dev_TarMat = m.mat;
    ctx.Dev_TarMO = m.mo;
    ctx.Dev_Fichier = nomTexteDevis(qint64(ctx.Dev_NumDoss), ctx.Dev_NSeq.trimmed().toInt(), ctx.Dev_Soc);
    ctx.Dev_Modele = repDevis + typeDossier;
    ctx.Dev_Nouveau = true;
}

}  // namespace dossiers
