// The quote context: what the window that opens the composition hands to it (the dossier, the
// version, its tariff modes, its text and model, whether a new text is to be made, the customer's
// discount), with the few values the dossier window shares with the other windows. One instance,
// reached through contexteDevis(); the values stay until their next writer.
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
