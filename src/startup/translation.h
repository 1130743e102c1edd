// The translation table of the run: the language settings of the suite settings file and, when a
// language is chosen, its translations copied from BDTRAD.MDB into TMP_TRAD of the work database
// and kept open for TRAD (services::traduction()).
#pragma once

namespace startup {

// Reads LANGUE, CHARSET and FONT and loads the chosen language's translations. Ends the program
// when a language is chosen and BDTRAD.MDB is missing. A load that fails otherwise shows
// "Procedure Ouvre_Trad : " and its description and leaves the program in French.
void Ouvre_Trad();

}  // namespace startup
