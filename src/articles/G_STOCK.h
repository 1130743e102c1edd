// The stock link: the stock product's database opened once for the program's run, its parameters
// read into shared variables, and the table recordsets through which the composition, the article
// creation, the nomenclature and the article code composition reach articles, families, family
// segments, stock movements and batches.
//
// The stock database itself (DB_Stock) and the quantity decimals (Gl_NbrDec) are part of the
// application's shared state (app::applidev()); the rest lives here.
#pragma once

#include "platform/db/db.h"

#include <QString>

namespace articles {

struct STOCK {
    db::RecordsetPtr RS_Arti;    // TARTI on "PrimaryKey"; set = the stock link is open
    db::RecordsetPtr RS_Fam;     // TFAM on "PrimaryKey"
    db::RecordsetPtr RS_FamDet;  // TFAM_DETAIL on "PrimaryKey"
    db::RecordsetPtr RS_Mvts;    // TMVTS, no index
    db::RecordsetPtr RS_Artis;   // TARTIS on "PrimaryKey" when batches are managed
    db::RecordsetPtr RS_Lien;    // TLIEN on "PrimaryKey", opened by whoever needs it first
    QString Gl_LabImp1, Gl_LabImp2;
    bool Gl_GestLots = false;
    bool Gl_MultiEmpl = false;
    bool Gl_MultiSite = false;
};

STOCK& stock();
// Back to a program that has not opened the stock link (tests start each case from it).
void resetStock();

// Opens the stock link; true when it is open (now or from an earlier call). Without a configured
// stock database it says "Cette fonction ne peut pas fonctionner sans BRELANCO" at each call.
bool Ouvre_Stock();

// The bill-of-materials links, kept for the program's run and shared by the nomenclature and the
// composition: opened on the stock database the first time one of them asks (the stock link must
// be open). Unset, after the error was shown, when the table cannot be opened.
db::RecordsetPtr RS_Lien();

}  // namespace articles
