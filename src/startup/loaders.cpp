/*
 * Fills the application state with the payment and quantity settings that the rest of the program
 * reads from memory. Each database loader writes its default first, then opens its database
 * read-only and replaces the default with what the table holds. An empty folder setting means
 * there is no such database, and the default stays.
 */
#include "startup/loaders.h"

#include "app/APPLIDEV.h"
#include "startup/trap.h"

#include "data/names.h"
#include "platform/db/db.h"
#include "platform/sys/paths.h"
#include "platform/sys/system.h"
#include "platform/ui/dialogs.h"
#include "services/TRAD.h"
#include "services/values.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace startup {

void Charge_ModesReglement()
{
    auto& g = app::applidev();
    g.Tab_ModCode = {QStringLiteral("CHQ"), QStringLiteral("VIR"), QStringLiteral("ESP"), QStringLiteral("CBL"),
                     QStringLiteral("TRT"), QStringLiteral("BAO"), QStringLiteral("MAN"), QStringLiteral("DOC"),
                     QStringLiteral("LCR"), QStringLiteral("DIV"), QStringLiteral("VIA")};
    // Labels pair with the codes above by position: the fourth code, CBL, is "Carte Bleue". An
    // entry added to or moved in one list needs the same change in the other.
    g.Tab_ModLib = {QStringLiteral("Chèque"),         QStringLiteral("Virement"),
                    QStringLiteral("Espèce"),         QStringLiteral("Carte Bleue"),
                    QStringLiteral("Traite"),         QStringLiteral("Billet à ordre"),
                    QStringLiteral("Mandat"),         QStringLiteral("Crédit documentaire"),
                    QStringLiteral("LCR Magnétique"), QStringLiteral("Spécifique"),
                    QStringLiteral("Virement admin.")};
    // Until the conditions are read, a lookup finds nothing.
    g.Tab_CdpCode.clear();
    g.Tab_CdpLib.clear();
    if (g.Rep_Com.isEmpty()) {
        // A single empty entry stands for "no condition", just as the last entry does when the
        // table has rows.
        g.Tab_CdpCode = {QString()};
        g.Tab_CdpLib = {QString()};
        return;
    }

    auto commercial = db::DBEngine::OpenDatabase(sys::toLocalPath(g.Rep_Com + g.Mdb_Com));
    auto rs = commercial->OpenRecordset(QLatin1String(data::TCDP::Table), db::dbOpenTable, db::dbReadOnly);
    // The primary key's order becomes the order of both lists.
    rs->setIndex(QLatin1String(data::PrimaryKey));
    db::DBEngine::Idle(db::dbFreeLocks);
    if (rs->Eof()) {
        g.Tab_CdpCode = {QString()};
        g.Tab_CdpLib = {QString()};
        ui::MsgBox(services::TRAD(QStringLiteral("Table de conditions de paiement vide.")), ui::vbOKOnly);
        rs->Close();
        return;
    }
    QStringList codes, labels;
    // Code and label are added in the same pass, so they share an index even when a field is null,
    // which gives an empty text.
    for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext()) {
        codes << services::textOrEmpty(rs->value(QLatin1String(data::TCDP::CODE)));
        labels << services::textOrEmpty(rs->value(QLatin1String(data::TCDP::libelle)));
    }
    // The closing empty entry makes the lists one longer than the table: two conditions give three
    // entries, the last one blank.
    codes << QString();
    labels << QString();
    g.Tab_CdpCode = codes;
    g.Tab_CdpLib = labels;
    rs->Close();
    commercial->Close();
}

void Init_NbrDec()
{
    auto& g = app::applidev();
    // Set before anything can fail: 3 decimals remain when there is no stock folder, no parameter
    // row or a null field, and also when opening the database raises an error.
    g.Gl_NbrDec = 3;
    if (g.Rep_Stock.isEmpty())
        return;
    auto stock = db::DBEngine::OpenDatabase(sys::toLocalPath(g.Rep_Stock + g.Mdb_Stock));
    auto rs = stock->OpenRecordset(QLatin1String(data::TPARA::Table), db::dbOpenTable, db::dbReadOnly);
    if (!rs->Eof()) {
        // The first row alone is read; further rows have no effect.
        rs->MoveFirst();
        const QVariant v = rs->value(QLatin1String(data::TPARA::NBRDEC));
        if (!v.isNull())
            g.Gl_NbrDec = services::toInteger16(v);
    }
    rs->Close();
    stock->Close();
}

bool Verif_MAJ()
{
    const QString path = QDir(sys::programFolder()).filePath(QStringLiteral("EvolutionV95_New.mdb"));
    if (QFileInfo::exists(path))
        QFile::remove(path);  // a copy that cannot be deleted stays, silently
    return false;
}

}  // namespace startup
