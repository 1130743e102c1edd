// The companies (FSOC), options (FPRO) and customer categories (FCAT) windows.
#pragma once

#include "platform/ui/bound/boundcontrols.h"
#include "settings/common.h"
#include "settings/reftable.h"

namespace settings {

class FSOC : public RefTableWindow {
    Q_OBJECT
public:
    explicit FSOC(QWidget* parent = nullptr);

    ui::BoundTextBox* FSOC_CODE;
    ui::BoundTextBox* FSOC_LIB;
    ui::BoundTextBox* FSOC_NSEQ;
    ui::BoundCheckBox* CHK_Desactive;
    QPushButton* CMD_ActuSOC;

    // "Actualiser les compteurs": each company's counter raised to its highest dossier number,
    // then the list read again.
    void CMD_ActuSOC_Click();
    // Puts the focus on Créer when the table is empty.
    void Verif_Table_Vide();

protected:
    bool acceptInput() override;
};

class FPRO : public RefTableWindow {
    Q_OBJECT
public:
    explicit FPRO(QWidget* parent = nullptr);

    ui::BoundTextBox* FPRO_CODE;
    BoundMemo* FPRO_LIB;
    ui::BoundTextBox* FPRO_PU;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

class FCAT : public RefTableWindow {
    Q_OBJECT
public:
    explicit FCAT(QWidget* parent = nullptr);

    ui::BoundTextBox* CTX_CAT_CODE;
    ui::BoundTextBox* CTX_CAT_LIBELLE;

protected:
    void pointDataSource() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace settings
