// The reminders window: the quote versions whose reminder date has come, with their dossier and
// its contact's details. From a row the user ends the reminder, opens the dossier in the dossier
// window, takes the version out of the follow-up, or writes to the contact. Modeless, with its
// task button on the main window; restricted to the workstation's salesman when one is set.
#pragma once

#include "platform/db/db.h"
#include "platform/ui/bound/boundgrid.h"
#include "platform/ui/bound/datasource.h"

#include <QSet>
#include <QWidget>

#include <array>

class QPushButton;

namespace customers {

class FREL : public QWidget {
    Q_OBJECT
public:
    // Columns of the list.
    enum Column : int {
        ColSoc = 1, ColDoss = 2, ColDevis = 3, ColClient = 4, ColResume = 5, ColCal = 6, ColDatRel = 7,
        ColAbandon = 8, ColVoir = 9, ColContact = 10, ColFonct = 11, ColTel = 12, ColPortable = 13,
        ColMail = 14, ColSoc2 = 15, ColEnvoi = 16,
    };

    explicit FREL(QWidget* parent = nullptr);
    ~FREL() override;

    ui::DataSource* DBD_REL;
    ui::BoundGrid* DBG_Liste;
    QPushButton *CMD_REFRESH, *Cmd_Delete, *Cmd_Imprimer, *Cmd_Quitter;
    std::array<QPushButton*, 5> Cmd_ToolBar{};
    // The version table, on its primary key, for the abandon and the removal.
    db::RecordsetPtr RS_Dev;

    void Form_Load();
    void Form_Activate();
    // A click on a button cell (columns 8, 9 and 16) of a row.
    void DBG_Liste_ButtonClicked(int col, int row);
    void abandonRow(int row);
    void showDossier(int row);
    void mailRow(int row);
    void Cmd_Delete_Click();
    void CMD_REFRESH_Click();
    void Cmd_Imprimer_Click();
    void Cmd_ToolBar_Click(int index);

    // A cell's text as the grid shows it.
    QString cell(int col, int row);

protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void fillRow(ui::RowFill& fill);
    // The reminders the user abandoned since the list was read: their rows show no date.
    QSet<QString> abandoned_;
    bool unloaded_ = false;
    bool activating_ = false;
};

// Registers the reminders, visits and issued-quotes windows with the main window, and the dossier
// window's reminders button. Called once at start-up.
void registerFollowUpWindows();

}  // namespace customers
