// The issued quotes and jobs window: the quotes issued over a period, with optional conditions
// (customer or category, salesman, quote type, the first two free dossier fields), printed with the
// job that came out of each dossier, keeping all of them, those that became jobs or those that did
// not. Modal; it shows no list: the report is the result.
#pragma once

#include "customers/followup.h"
#include "platform/db/db.h"
#include "platform/ui/bound/boundcontrols.h"
#include "platform/ui/bound/datasource.h"

#include <QDialog>

#include <array>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace customers {

class FRENTA : public QDialog {
    Q_OBJECT
public:
    explicit FRENTA(QWidget* parent = nullptr);
    ~FRENTA() override;

    QLineEdit *CTX_DATDEB, *CTX_DATFIN;
    QPushButton *Cmd_Cal_DatDeb, *Cmd_Cal_DatFin;
    ui::DataSource *DBD_CLI, *DBD_CATEG, *DBD_TYPE;
    ui::BoundListCombo *DBC_CLIENT, *DBC_CATEG, *DBC_TYPE;
    QLineEdit *CTX_CLIENT, *CTX_CATEG, *CTX_TYPE;
    QLineEdit* CTX_CAL;
    ui::BoundListCombo* DBC_Cal;
    QLabel* CTL_NomCal;
    QLineEdit *CTX_USER1, *CTX_USER2;
    QLabel *CTL_USER1, *CTL_USER2;
    std::array<QRadioButton*, 3> BXO_SELDEV{};
    std::array<QPushButton*, 3> Cmd_Imprimer{};
    QPushButton* Cmd_Quitter;
    // The jobs, seen as when the window loaded, and the salesmen on their key.
    db::RecordsetPtr RS_Aff, RS_Afs, RS_Cal;

    void Form_Load();
    // Builds TMP_RENTA and hands it to the report with output mode Index.
    void Cmd_Imprimer_Click(int index);
    bool CTX_DAT_LostFocus(QLineEdit* field);
    void CTX_CAL_LostFocus();
    void DBC_Cal_Click(int row);
    // The chosen customer, category or type shown beside its list; a customer and a category
    // exclude each other.
    void customerChosen();
    void categoryChosen();
    void typeChosen();
    // The filters as the window holds them; nullopt after the message of a wrong period.
    std::optional<IssuedQuoteFilters> filters();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    bool unloaded_ = false;
};

}  // namespace customers
