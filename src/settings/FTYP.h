// The quote-type window: the quote types (TTYP) kept in step with their Word models in the texts
// folder, their usual tariff modes and description options, duplication, and the composition of a
// type's model. Modeless, one instance, with its task button on the main window.
#pragma once

#include "platform/ui/bound/boundcontrols.h"
#include "platform/ui/bound/boundgrid.h"
#include "platform/ui/bound/datasource.h"

#include <QMap>
#include <QColor>
#include <QVector>
#include <QWidget>

#include <optional>
#include <utility>

class QButtonGroup;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace settings {

class FTYP : public QWidget {
    Q_OBJECT
public:
    explicit FTYP(QWidget* parent = nullptr);
    ~FTYP() override;

    ui::DataSource* DBD_TYP;
    ui::BoundGrid* DBG_TYPE;
    ui::BoundTextBox* FTYP_CODE;
    ui::BoundTextBox* FTYP_LIB;
    ui::BoundCheckBox* CHK_Desactive;
    ui::BoundTextBox* CTX_TARMAT;   // hidden
    ui::BoundTextBox* CTX_TARMO;    // hidden
    QMap<QString, ui::BoundCheckBox*> BXK;   // by field: TTYP_DART1A ... TTYP_MaskHT2
    ui::BoundCheckBox* BXK_LibEnTitre;
    ui::BoundCheckBox* CHK_TitreEnGras;
    ui::BoundCheckBox* CHK_TitreSouligne;
    ui::BoundTextBox* CTX_TitreCorps;
    QVector<QRadioButton*> OPT_TARIF_MAT;      // 0 cost price, 1 sale price
    QVector<QRadioButton*> OPT_TARIF_MAT_DET;  // 0 "Prix 1", 1 "Prix 2" (same group)
    QVector<QRadioButton*> OPT_TARIF_MO;
    QGroupBox* FRM_DUPLI;
    QLineEdit* CTX_CODEDUPLI;
    QLineEdit* CTX_LIBDUPLI;
    QPushButton* CMD_OKDupli;
    QPushButton* CMD_AnnuleDUPLI;
    QPushButton* Cmd_ADD;
    QPushButton* Cmd_Update;
    QPushButton* Cmd_Annul;
    QPushButton* Cmd_Delete;
    QPushButton* CMD_REFRESH;
    QPushButton* Cmd_Dupli;
    QPushButton* Cmd_Compo;
    QPushButton* Cmd_Quitter;

    void Form_Load();
    void Cmd_ADD_Click();
    void Cmd_Update_Click();
    void Cmd_Annul_Click();
    void Cmd_Delete_Click();
    void CMD_REFRESH_Click();
    void Cmd_Dupli_Click();
    void CMD_OKDupli_Click();
    void CMD_AnnuleDUPLI_Click();
    void Cmd_Compo_Click();
    void Cmd_Quitter_Click();
    void FTYP_CODE_GotFocus();
    // The tariff options' focus leaving "au prix de revient" or "au prix de vente".
    void OPT_TARIF_MAT_LostFocus();
    // F12: maximised / normal.
    void toggleMaximised();

    bool newRowPending() const;
    // The colour and boldness of a code cell as the list shows it (row from 1).
    QColor codeColour(int row);
    bool codeBold(int row);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // The window's areas, built in the order of their controls (the order of the keyboard focus).
    QWidget* buildFields();
    std::pair<QGroupBox*, QGroupBox*> buildTariffOptions();  // material, labour
    QGroupBox* buildDescriptionOptions();
    void buildDuplicationPanel();
    void buildButtonBar();
    void placeAreas(QWidget* fields, QGroupBox* matFrame, QGroupBox* moFrame, QGroupBox* descr);
    void buildList();
    void connectDataSource();
    void tarMatChanged();
    void tarMoChanged();
    void matOptionClicked(int which);   // 0 cost, 1 sale, 2 Prix 1, 3 Prix 2
    void refreshOn(const QString& code);
    void refreshList();
    QString storedCode() const;
    // Asks whether to keep an existing model of Code; true when it is kept.
    bool keepExistingModel();

    bool newPending_ = false;
    bool unloaded_ = false;
    // Stored code and typed code of a type whose code change is being written by a move.
    std::optional<std::pair<QString, QString>> pendingRename_;
};

}  // namespace settings
