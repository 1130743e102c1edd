/*
 * Holds the one shared state in a function-local static and maps application numbers 1 to 5 to its
 * folder, file and database members, returned by reference so that callers can assign through
 * them.
 */
#include "app/APPLIDEV.h"

#include <stdexcept>

namespace app {

APPLIDEV& applidev()
{
    static APPLIDEV state;
    return state;
}

void resetApplidev()
{
    // Recordsets first, then their databases, then the work database's lock.
    APPLIDEV fresh;
    // After the swap the shared state is already blank, so code that runs while the old recordsets
    // close sees defaults, not half-closed members.
    std::swap(applidev(), fresh);
    fresh.RS_Cli.reset();
    fresh.RS_Prix.reset();
    fresh.RS_Gam.reset();
}

QString& APPLIDEV::repertoire(int appli)
{
    switch (appli) {
    case 1: return Rep_Stock;
    case 2: return Rep_Com;
    case 3: return Rep_Prod;
    case 4: return Rep_Devis;
    case 5: return Rep_Achat;
    }
    throw std::out_of_range("application number");
}

QString& APPLIDEV::fichier(int appli)
{
    switch (appli) {
    case 1: return Mdb_Stock;
    case 2: return Mdb_Com;
    case 3: return Mdb_Prod;
    case 4: return Mdb_Devis;
    case 5: return Mdb_Achat;
    }
    throw std::out_of_range("application number");
}

db::DatabasePtr& APPLIDEV::base(int appli)
{
    switch (appli) {
    case 1: return DB_Stock;
    case 2: return DB_Com;
    case 3: return DB_Prod;
    case 4: return DB_Devis;
    case 5: return DB_Achat;
    }
    throw std::out_of_range("application number");
}

}  // namespace app
