// The parameters and the recordsets the program keeps for its run, read at start-up: the
// parameter record TPAR with the version check, the article labels of the stock database, the
// customers, price bands and salesman check of the commercial database, and the routings of the
// production database. Each action runs under the start-up sequence's trap (startup::step).
#pragma once

#include <functional>

namespace startup {

// TPAR: adds an empty record to an empty table, ends the program when TPAR_Ver is not this
// program's version, reads the parameters, and sends F1 when TPAR_DOCINIT is False.
void Lit_Parametres();

// Gl_LabArt1..3 from TPARA of the stock database.
void Lit_LabelsArticles();

// RS_Cli and RS_Prix on the commercial database and the check of Gl_Cal in TCAL; without a
// commercial database RS_Cli on the quote database, and HideIssuedQuotes is called (the menu of
// issued quotes needs the commercial database's jobs).
void Ouvre_TablesCommerciales(const std::function<void()>& hideIssuedQuotes);

// DB_Prod and RS_Gam when the production database is configured.
void Ouvre_Gammes();

}  // namespace startup
