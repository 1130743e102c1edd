// The quote context: what the window that opens the composition hands to it (the dossier, the
// version, its tariff modes, its text and model, whether a new text is to be made, the customer's
// discount and the salesman's name). Each launching window builds its own and passes it to
// Lance_Composition (app/composition_entry.h): the dossier window from its dossier and version,
// the quote-type window from the type alone (its tariff modes, its model's file name, Dev_Nouveau
// false, every other field empty or 0), so that no field is ever left over from another window.
//
// The one shared instance, contexteDevis(), carries only what windows genuinely share: the
// reminders window's request to the dossier window (Fl_RelDossier with Dev_Soc and Dev_NumDoss)
// and the window state last chosen with F12 (Etat_Fenetre). Its other fields are not used.
#pragma once

#include <QString>

namespace app {

struct ContexteDevis {
    qint32 Dev_NumDoss = 0;   // dossier number
    QString Dev_NSeq;         // version number, as shown
    QString Dev_Soc;          // company code
    QString Dev_TarMat;       // material tariff mode (R, V, P)
    QString Dev_TarMO;        // labour tariff mode (R, V)
    QString Dev_Fichier;      // the quote text's name (00042_03.ABC)
    QString Dev_Modele;       // texts folder + quote type code, without extension
    bool Dev_Nouveau = false; // true: the composition makes a new text
    double Dev_RemCli = 0;    // the customer's discount rate in percent
    QString Dev_CategCli;     // the customer's discount category
    QString Dev_NomCal;       // name of the current dossier's salesman

    // The reminders window asks the dossier window to show Dev_Soc / Dev_NumDoss.
    bool Fl_RelDossier = false;
    // Window state last chosen with F12 (2 maximised, 0 normal).
    int Etat_Fenetre = 0;
};

ContexteDevis& contexteDevis();
void resetContexteDevis();

}  // namespace app
