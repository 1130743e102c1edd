/*
 * Fills the quote context from a version's texts, settling the tariff modes on the way and
 * deriving the text's name from fields it has just set.
 */
#include "dossiers/context.h"

#include "dossiers/records.h"
#include "dossiers/versions.h"

namespace dossiers {

void preparerContexte(app::ContexteDevis& ctx, const VersionToCompose& v)
{
    // Text that is not a whole number gives 0, without an error.
    ctx.Dev_NumDoss = v.numDossText.trimmed().toInt();
    ctx.Dev_NSeq = v.nseqText;
    ctx.Dev_Soc = v.soc;
    const ModesTarif m = modesPourComposition(v.tarMat, v.tarMO, v.defaultMat, v.defaultMO);
    ctx.Dev_TarMat = m.mat;
    ctx.Dev_TarMO = m.mo;
    // Must follow the number, version and company, which it reads back from the context.
    ctx.Dev_Fichier = nomTexteDevis(qint64(ctx.Dev_NumDoss), ctx.Dev_NSeq.trimmed().toInt(), ctx.Dev_Soc);
    ctx.Dev_Modele = v.textsFolder + v.quoteType;
    ctx.Dev_Nouveau = true;
}

}  // namespace dossiers
