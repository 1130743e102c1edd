// The supplier tariff line creation window FCRETTRF: a tariff line of a non-stock article (a TTRF
// row of the purchasing database with TTRF_CODART "*") created from the composition's entry line.
//
// The composition shows it modal with the reference and label of its entry line. On saving, the
// row is added through the recordset given by setTariffs (the composition's tariff list), else
// through TTRF of the purchasing database; end() then says Saved and createdReference() /
// createdSupplier() name the new line, whether or not a stock database exists.
#pragma once

#include "articles/creation.h"
#include "platform/db/db.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace articles {

class FCRETTRF : public CreationDialog {
    Q_OBJECT
public:
    FCRETTRF(const QString& reference, const QString& label, QWidget* parent = nullptr);

    void setTariffs(db::RecordsetPtr tariffs) { tariffs_ = std::move(tariffs); }

    QLineEdit* CTX_CODART;
    QLineEdit* CTX_UNITE;
    QLineEdit* CTX_LIBART;
    QComboBox* DBC_CodFourn;
    QLabel* CTL_RSFourn;
    QLabel* LBL_PMP;
    QLineEdit* CTX_PrxAchat;
    QLineEdit* CTX_PrxVente;
    QPushButton* Cmd_Update;
    QPushButton* Cmd_Annul;
    QPushButton* Cmd_Quitter;

    void Form_Load();
    // The supplier's name beside the list for the code in its text.
    void showSupplierName();
    bool Cmd_Update_Click() override;
    QString createdReference() const { return reference_; }
    QString createdSupplier() const { return supplier_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    db::RecordsetPtr tariffs_;
    QString reference_, supplier_;
};

}  // namespace articles
