// The general parameters window FPARGDEV and the free dossier field definitions window FPERSO,
// both over the single parameter record TPAR of the quote database.
#pragma once

#include "platform/ui/bound/boundcontrols.h"
#include "platform/ui/bound/datasource.h"

#include <QDialog>
#include <QVector>

class QPushButton;
class QRadioButton;

namespace settings {

// The currency variables of the running program read again from the parameter record
// (Gl_LibDev1, Gl_LibDev2, Gl_CoefDev; with the tariff modes too when asked).
void reloadCurrencyParameters(db::Database& base, bool withTariffModes);

class FPARGDEV : public QDialog {
    Q_OBJECT
public:
    explicit FPARGDEV(QWidget* parent = nullptr);

    ui::DataSource* DBD_PAR;
    ui::BoundTextBox* CTX_PAR_LIBDEV1;
    ui::BoundTextBox* CTX_PAR_LIBDEV2;
    ui::BoundTextBox* CTX_PAR_COEFFDEV;
    ui::BoundTextBox* CTX_PAR_TxTVADef;
    QVector<QRadioButton*> OPT_TARIF_MAT;      // 0 cost price, 1 sale price
    QVector<QRadioButton*> OPT_TARIF_MO;       // 0 cost rate, 1 sale rate
    QVector<QRadioButton*> OPT_TARIF_MAT_DET;  // 0 "Prix 1", 1 "Prix 2"
    ui::BoundTextBox* CTX_NOMFICH_EXCEL;
    ui::BoundTextBox* CTX_PATH_EXCEL;
    ui::BoundTextBox* CTX_TPAR_TYP_TARIF_MAT;  // hidden
    ui::BoundTextBox* CTX_TPAR_TYP_TARIF_MO;   // hidden
    QPushButton* Cmd_Update;
    QPushButton* Cmd_Quitter;

    void Form_Load();
    void Form_Activate();
    void OPT_TARIF_MAT_Click(int index);
    void OPT_TARIF_MO_Click(int index);
    // False when the database refused the record (the window said so).
    bool Cmd_Update_Click();
    void Cmd_Quitter_Click();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void done(int result) override;

private:
    bool unloading_ = false;
    bool activated_ = false;
};

class FPERSO : public QDialog {
    Q_OBJECT
public:
    explicit FPERSO(QWidget* parent = nullptr);

    static constexpr int Rows = 15;
    ui::DataSource* DBD_PAR;
    QVector<ui::BoundTextBox*> CTX_USER_LIB;
    QVector<ui::BoundTextBox*> CTX_USER_TYP;
    QVector<ui::BoundTextBox*> CTX_USER_DEC;
    QVector<ui::BoundTextBox*> CTX_USER_LNG;
    QVector<ui::BoundTextBox*> CTX_USER_TAB;
    QPushButton* Cmd_Update;
    QPushButton* Cmd_Quitter;

    void Form_Load();
    void Form_Activate();
    // The rules run when a box of row Index (0 to 14) is left.
    void CTX_USER_LIB_LostFocus(int index);
    void CTX_USER_TYP_LostFocus(int index);
    void CTX_USER_LNG_LostFocus(int index);
    void CTX_USER_DEC_LostFocus(int index);
    // False when nothing was written (a choice table not found, or the database refused).
    bool Cmd_Update_Click();
    void Cmd_Quitter_Click();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void done(int result) override;

private:
    bool unloading_ = false;
    bool activated_ = false;
    void applyRow(int index, const struct FreeFieldRow& row);
    struct FreeFieldRow rowOf(int index) const;
};

// The declared size of the dossier's free field TDOS_USERn (read from the table's definition at
// each call); -1 when the quote database has no such field.
int Taille_Champ_User(int n);

}  // namespace settings
