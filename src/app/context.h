// The quote context: what the window that opens the composition hands to it (the dossier, the
// version, its tariff modes, its text and model, whether a new text is to be made, the customer's
// discount and the salesman's name). Each launching window builds its own and passes it to
// Lance_Composition (app/composition_entry.h): the dossier window from its dossier and version,
// the quote-type window from the type alone (its tariff modes, its model's file name, Dev_Nouveau
// false, every other field empty or 0), so that no field is ever left over from another window.
// Beside it travel the quote's header (EnteteDevis) that window reads from its own controls, and
// the way back (AppliqueRetour) by which it applies what the composition gives it.
//
// The one shared instance, contexteDevis(), carries only what windows genuinely share: the
// reminders window's request to the dossier window (Fl_RelDossier with Dev_Soc and Dev_NumDoss)
// and the window state last chosen with F12 (Etat_Fenetre). Its other fields are not used.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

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

// Which window launched the composition: the dossier window composes a version's text, the
// quote-type window a type's model. A composition made by neither (a test, a bench) has no caller.
enum class Lanceur { Aucun, Version, Modele };

// The quote's header as the launching window shows it, read from that window's own controls when
// it launches the composition and handed over beside the context: the composition writes it into
// the text's header bookmarks and the workbook's named cells, and never looks at another window.
// The quote-type window fills only Lanceur and CodeType; every other field stays empty.
struct EnteteDevis {
    Lanceur Origine = Lanceur::Aucun;
    QString CodeType;          // the quote type whose options the composition reads first
    QString Commercial;        // the dossier's salesman code
    QString CM;
    QString Contact, Tel, Fax, Portable, Mail;   // the customer's contact, as the dossier shows it
    QString NatureVehicule, Immatriculation, ComplementIdent;
    QString Operation;         // the dossier's summary
    QString DateDevis;         // the version's date, as shown
    QString SousTypeTravaux;
    QString CodeClient;        // the dossier's customer code
    QStringList ChampsLibres;  // the dossier's free fields, in their order (DEVUSER1.., AFFUSER1..)
    // The version's VAT rate; none when the launching window has no rate (a type's model).
    std::optional<QString> TauxTVA;

    // Free field n (0 first); empty past the fields given.
    QString champLibre(int n) const { return n >= 0 && n < ChampsLibres.size() ? ChampsLibres[n] : QString(); }
};

// What the composition hands back to the window that launched it; that window applies it to its
// own controls and records. Sent after a totalisation (amount and hours), a markup of the net total
// (amount) and at the closing (Fermeture, with the tariff modes when the user changed them).
struct RetourComposition {
    std::optional<QString> Montant;   // the quote's net amount, as the dossier window shows it
    std::optional<QString> Temps;     // the quote's hours
    bool Fermeture = false;           // the composition is closing
    std::optional<QString> TarMat, TarMO;   // the tariff modes chosen, when they changed
};
using AppliqueRetour = std::function<void(const RetourComposition&)>;

ContexteDevis& contexteDevis();
void resetContexteDevis();

}  // namespace app
