// The dossier window: its controls and their wiring, area by area.
#include "dossiers/FDEV.h"
#include "dossiers/FDEV_parts.h"

#include "dossiers/numbering.h"
#include "platform/ui/screen.h"
#include "services/grids/Outils_Grille.h"

namespace dossiers {

using namespace fdev;

// ---------------------------------------------------------------------------------------------
// Building the window: the data sources, then each area in the order of its controls (their order
// is the order of the keyboard focus), then the wiring of each area.

void FDEV::buildControls()
{
    resize(ui::twipsToPixels(12030), ui::twipsToPixels(8565));
    auto source = [this](const char* name) { return new ui::DataSource(this, QString::fromLatin1(name)); };
    DBD_DOS = source("DBD_DOS");
    DBD_DEV = source("DBD_DEV");
    DBD_SOC = source("DBD_SOC");
    DBD_NEWSOC = source("DBD_NEWSOC");
    DBD_TYP = source("DBD_TYP");
    DBD_CLILST = source("DBD_CLILST");
    DBD_Contacts = source("DBD_Contacts");
    DBD_VEH = source("DBD_VEH");
    xDBD_ListeDoss = source("xDBD_ListeDoss");

    buildDossierHeader();
    buildCustomerBlock();
    buildHeaderFields();
    buildFreeFields();
    buildDossierBar();
    buildVersionFrame();
    buildListFrame();
    buildCustomerList();
    buildVehicleList();
    buildDuplicationFrame();
    buildMailControls();
    buildStatsFrame();
}

void FDEV::connectEvents()
{
    connectListEvents();
    connectVersionEvents();
    connectDossierEvents();
    connect(Cmd_Quitter, &QPushButton::clicked, this, &FDEV::Cmd_Quitter_Click);
    connectFreeFieldEvents();
    connectCustomerEvents();
    connectVehicleEvents();
    connectDuplicationEvents();
    connectLinkEvents();
    connectMailEvents();

    // Focus and key events of the fields are watched here.
    for (QWidget* w : std::initializer_list<QWidget*>{DBC_SOC, DBC_TYP, CTX_DOS_CodCli, FDOS_CAL, FDOS_RESUME, CTX_STYPTRAV, FDOS_IMMAT, FDEV_DATE,
                                                      FDEV_DATREL, CTX_TXTVA, FDOS_CM, FDOS_NatVeh, FDOS_COMPLIDENT, FDEV_MONTANT, FDEV_TEMPS})
        w->installEventFilter(this);
    for (auto* b : CTX_USER)
        b->installEventFilter(this);
    CTL_LstImmat->installEventFilter(this);
}

}  // namespace dossiers
