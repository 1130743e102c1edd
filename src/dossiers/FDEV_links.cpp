// The dossier window: what leads from the dossier shown to things kept outside the window: its
// job in the commercial database ("Affaire", and the dossier list's right click) and the
// documents linked to it ("Doc. liés", through the document-link viewer).
#include "dossiers/FDEV.h"
#include "dossiers/FDEV_parts.h"

#include "app/APPLIDEV.h"
#include "data/names.h"
#include "dossiers/records.h"
#include "startup/document_links.h"
#include "services/best_effort.h"

namespace dossiers {

using namespace fdev;

namespace {

// The query through which the document-link viewer sees the dossiers: the dossier key as NUMDEV,
// then every column of TDOS.
const QString kRDOS = QStringLiteral("SELECT [TDOS_SOC] & Right('00000' & [TDOS_NUMDOSS],5) AS NUMDEV, TDOS.* FROM TDOS;");

// The jobs whose quote number begins with Key, the key passed as a value.
db::RecordsetPtr affairesDuDossier(db::Database& com, const QString& cle)
{
    return com.OpenRecordset(QStringLiteral("select * from %1 where Left(%2, %3) = ?")
                                 .arg(QString(data::TAFF::Table), QString(data::TAFF::NUMDEV))
                                 .arg(cle.size()),
                             db::dbOpenDynaset, 0, {cle});
}

}  // namespace

void FDEV::connectLinkEvents()
{
    connect(CMD_Affaire, &QPushButton::clicked, this, &FDEV::CMD_Affaire_Click);
    connect(Cmd_Images, &QPushButton::clicked, this, &FDEV::Cmd_Images_Click);
    connect(DBG_ListeDOSS, &ui::BoundGrid::RightClick, this, [this](int, int) { DBG_ListeDOSS_RightClick(); });
}

QString FDEV::cleDossierCourant() const
{
    auto rs = DBD_DOS->Recordset();
    if (!rs || rs->Eof() || rs->Bof() || rs->EditMode() == db::dbEditAdd)
        return {};
    const QVariant num = rs->value(QString(data::TDOS::NUMDOSS));
    if (num.isNull())
        return {};
    return cleDossier(txt(rs->value(QString(data::TDOS::SOC))), num.toLongLong());
}

void FDEV::CMD_Affaire_Click()
{
    auto& a = app::applidev();
    if (!commercialConfigure())
        return;
    trap(QStringLiteral("Proc. CMD_Affaire_Click : "), [&] {
        const QString cle = cleDossierCourant();
        if (cle.isEmpty())
            return;
        // Always the jobs of the dossier shown: a list kept from another dossier would hide
        // this one's job.
        RS_Affaires = affairesDuDossier(*a.DB_Com, cle);
        if (RS_Affaires->Eof())
            return;
        ui::MsgBox(txt(RS_Affaires->value(QString(data::TAFF::NUMAFF))), ui::vbOKOnly);
    });
}

void FDEV::DBG_ListeDOSS_RightClick()
{
    auto& a = app::applidev();
    if (!commercialConfigure())
        return;
    trap(QStringLiteral("Proc. DBG_ListeDOSS_RightClick : "), [&] {
        const QString cle = cleDossierCourant();
        if (cle.isEmpty())
            return;
        RS_Affaires = affairesDuDossier(*a.DB_Com, cle);
    });
}

void FDEV::Cmd_Images_Click()
{
    auto& a = app::applidev();
    // The query is made once per installation; one already there is left as it is.
    services::bestEffort("make the dossiers' pictures query", [&] {
        if (a.DB_Devis && !a.DB_Devis->QueryDefExists(QString(data::RDOS::Query)))
            a.DB_Devis->CreateQueryDef(QString(data::RDOS::Query), kRDOS);
    });
    const QString cle = cleDossierCourant();
    if (cle.isEmpty())
        return;
    // The viewer that cannot be started says so: a click that silently does nothing would leave
    // the user waiting for it.
    trap(QStringLiteral("Proc. Cmd_Images_Click : "), [&] { startup::Lance_LiensDoc(QStringLiteral("PLOVIR-DEVIS"), cle); });
}

}  // namespace dossiers
