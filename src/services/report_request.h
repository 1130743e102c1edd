// The report request Gl_Etat: one record for the program's run, filled by a window that prints a
// report (the report model's file name, the databases of its tables, its selection, sorts and
// formulas, the output mode) and read, then emptied, by the report viewer F_RPT.
//
// Arrays are numbered as the callers number them: Base(1) is the report's first table, entry 0
// of each array is never used.
#pragma once

#include <QString>

#include <array>

namespace services {

struct ETAT {
    QString Fichier;                     // report model in the program's folder; empty: nothing to print
    std::array<QString, 7> Base;         // 1..6: full file name of a database for a report table
    std::array<QString, 7> Table;        // 1..6: the report table that Base(i) is for; empty: the i-th
    QString Selection;                   // record-selection formula; empty: the report's own
    std::array<QString, 7> Tri;          // 1..6: fields to sort on, ascending
    std::array<QString, 61> Formule;     // 1..60: formula texts
    qint16 Mode = 0;                     // 0 preview, 1 default printer, 2 printer chosen by the user
    std::array<QString, 61> NomFormule;  // 1..60: the formula that Formule(k) is for; empty: the k-th
    // 1..6: a statement whose rows the report reads as the table that Base(i) is for, in the
    // viewer's own connection to that database (a list shown to its report without a saved
    // query in the shared database); empty: the table itself.
    std::array<QString, 7> Instruction;
};

ETAT& Gl_Etat();
// What the viewer empties when it unloads: Fichier, Base, Instruction, Formule, Selection and Tri 1
// to 6.
// Table, NomFormule, Tri(0) and Mode keep their values.
void Vide_Etat();
// Back to the record of a program that has printed nothing (tests start each case from it).
void resetGl_Etat();

}  // namespace services
