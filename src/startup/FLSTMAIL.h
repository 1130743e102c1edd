// The mail list window FLSTMAIL: the inbox mails sent from one address (Adr_Mail), listed into the
// work table TMP_MAIL by Lister_Mails and shown newest first; a double click opens a mail, the
// "Liste Mails" button lists again for the address typed. Not translated.
#pragma once

#include "platform/db/db.h"
#include "platform/ui/bound/boundgrid.h"
#include "platform/ui/bound/datasource.h"

#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QLabel>

namespace startup {

class FLSTMAIL : public QDialog {
    Q_OBJECT
public:
    explicit FLSTMAIL(QWidget* parent = nullptr);

    QLineEdit *CTX_ADRESSE, *CTX_NBMAIL;
    QPushButton *CMD_ListeMail, *Cmd_FermerInfos;
    ui::DataSource* DBD_MAIL;
    ui::BoundGrid* DBG_Mail;
    QLabel* Label1;
    QPlainTextEdit* CTX_TexteMail;
    QWidget* Frm_boutons_FermerInfos;

    // Lists the mails of Adr_Mail; false when none was found (the window is then not shown).
    bool Form_Load();
    void CMD_ListeMail_Click();
    void DBG_Mail_DblClick(int row);
    // The mail's body of the grid's active row.
    void Affiche_Corps();
    int nombreMails() const { return nombre_; }

private:
    void lister(const QString& adresse);
    int nombre_ = 0;
    bool echec_ = false;   // the last listing failed (and said so)
    QString caption_;
};

// Opens the mail list window modally for Adr_Mail (nothing when it is empty or nothing is found).
void Affiche_ListeMails(QWidget* parent);

}  // namespace startup
