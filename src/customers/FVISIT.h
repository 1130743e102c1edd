// The visits follow-up window: every customer visit in one grid, typed in place, coloured by its
// dates (done, due or late, to come), restricted on request to the visits late at a date, with a
// customer list to pick from, the detail of a visit in its own box, the list tools, and the visit
// sheets printed through the report viewer. Modeless; it works on the commercial database.
#pragma once

#include "platform/ui/bound/boundgrid.h"
#include "platform/ui/bound/datasource.h"

#include <QSet>
#include <QVector>
#include <QWidget>

#include <array>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace customers {

class FVISIT : public QWidget {
    Q_OBJECT
public:
    enum Column : int {
        ColNumLig = 1, ColCodCli = 2, ColCodP = 3, ColCateg = 4, ColUser1 = 5, ColUser2 = 6, ColDatePrev = 7,
        ColResume = 8, ColDateRea = 9, ColCal = 10, ColContact = 11, ColDetail = 12, ColCode = 13,
    };

    explicit FVISIT(QWidget* parent = nullptr);
    ~FVISIT() override;

    ui::DataSource *DBD_TVIS, *DBD_TCLI;
    ui::BoundGrid* DBG_VISIT;
    QGroupBox* FRM_CLI;
    ui::BoundGrid* DBG_CLI;
    QPushButton* Cmd_FermerCli;
    QPlainTextEdit* CTX_DETAIL;
    QCheckBox* CHK_RELANCES;
    QLabel *CTL_DATEREL, *Label1;
    QLineEdit* CTX_DATEREL;
    std::array<QPushButton*, 3> Cmd_Imprimer{};
    std::array<QPushButton*, 5> Cmd_ToolBar{};
    QPushButton *CMD_CLIENT, *Cmd_Quitter;

    void Form_Load();
    void Form_Activate();

    // The reminder filter: ticking shows the date; Enter in the date applies it; unticking
    // shows every visit again.
    void CHK_RELANCES_Click();
    void CTX_DATEREL_Enter();
    // A cell typed in (the customer code looks the customer up).
    void DBG_VISIT_Change(int col, int row);
    void DBG_VISIT_KeyDown(int* keyCode);
    void DBG_VISIT_Click(int col, int row);
    // The customer list panel: mode 1 (or a code that is not a customer's) shows it on the code.
    void RechCli(int mode, const QString& code);
    void pickCustomer();
    void closeCustomers();
    // Copies the customer list's current customer into the active visit row.
    void Affiche_InfosCli();
    // The detail box of a row's visit.
    void showDetail(int row);
    void hideDetail();
    void Cmd_Imprimer_Click(int index);
    void Cmd_ToolBar_Click(int index);

    // Writes the visit typed or changed on the row; false when it was refused (reported).
    bool writeRow(int row);
    bool writePendingRows();
    // The visit number of a row, 0 for a row not written yet.
    int visitNumber(int row) const;
    // A cell's text as shown.
    QString cell(int col, int row);
    void setCell(int col, int row, const QString& text);
    // The list again from the data source's recordset.
    void fillGrid();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void rebuildList(bool late);
    void colourRow(int row);
    void addEmptyRow();
    void removeRow(int row);
    void deleteSelected();
    // Clears the block selected; the grid keeps taking blocks.
    void clearBlock();

    QVector<int> numbers_;      // TVIS_NumLig of each row (0: not written)
    QSet<int> changed_;         // rows typed in, to write when left
    int detailRow_ = 0;
    QString detailShown_;
    bool filling_ = false;
    bool firstActivation_ = true;
    bool activating_ = false;
    bool unloaded_ = false;
};

}  // namespace customers
