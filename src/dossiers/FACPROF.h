// The pro-forma invoice window FACPROF: the quote versions of every dossier, newest dossier first,
// the versions whose quote text exists in blue and bold, the dossiers that already have a
// pro-forma document marked in "Editée"; the VAT rate of the invoice and whether the body of the
// quote text goes into it. "E&diter" (or a double click) makes the invoice of the chosen version
// (FACPROF_document.cpp); "&Quit" closes the window.
#pragma once

#include "platform/word/word.h"

#include <QDialog>
#include <QString>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace ui {
class BoundGrid;
class DataSource;
}  // namespace ui

namespace dossiers {

// The pro-forma document of a quote text name: its first five characters, its last three and
// ".PRF" (00042_03.ABC gives 00042ABC.PRF): one document per dossier.
QString nomProforma(const QString& nomTexte);

// The quote values an invoice reads from its quote text, and the totals it writes.
struct ValeursProforma {
    QString RS, ADR1, ADR2, ADR3, ADR4, CONTACT, TEL, FAX, NUMDEV, TVAINTRA, STYPTRAV, CLIUSER1, CLIUSER2, COMMERCIAL;
    double montant = 0;
    double brut = 0, remise = 0, net = 0, taux = 0, tva = 0, ttc = 0, netDevise = 0, ttcDevise = 0;
    // VAT, total and the second-currency amounts from gross, discount, net and rate.
    void calcule();
};

class FACPROF : public QDialog {
    Q_OBJECT
public:
    explicit FACPROF(QWidget* parent = nullptr);
    ~FACPROF() override;

    ui::DataSource* DBD_ListeDoss;
    ui::DataSource* DBD_DEV;
    ui::BoundGrid* DBG_ListeDOSS;
    QLabel* CTL_TXTVA;
    QLineEdit* CTX_TXTVA;
    QCheckBox* BXK_ImprDev;
    QPushButton* Cmd_Editer;
    QPushButton* Cmd_Quitter;

    // The window's Word, and the values of the invoice being made.
    word::Application Obj_Word;
    ValeursProforma valeurs;

    void Form_Load();
    void Form_Activate();
    void Cmd_Editer_Click();
    void Cmd_Quitter_Click();
    void compo_entete_fac(const QString& suffixe);
    void compo_adresse(const QString& suffixe);

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    // Makes the invoice; false when it stopped on a step that failed twice.
    bool editer();
    // Its steps, each false when the invoice stops there: what the user asked (the version and
    // its amount, the rate, the quote text, keeping an existing invoice, the model); the quote
    // text opened and its values and totals read; its body copied without totals or bookmarks
    // when asked; the invoice made from the model with that body and the totals; its header
    // groups and the last page's footer.
    struct DemandeProforma {
        QString texte, proforma, modele;
        bool conserver = false;
    };
    bool demande(DemandeProforma& d);
    bool litDevis(const QString& texte);
    bool copieCorps(bool& copie);
    bool composeFacture(const QString& modele, bool copie);
    bool composeEntetes();
    double litTotal(const QString& signet, bool* trouve);
    void ecritSignet(const QString& signet, const QString& texte);
    bool unloading_ = false;
    bool activatedSinceShow_ = false;
    bool closing_ = false;
};

// Registers the window with the main window's menu.
void registerFACPROF();

}  // namespace dossiers
