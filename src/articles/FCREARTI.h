// The article creation window FCREARTI: a stock article (a TARTI row) created from the
// composition's entry line, its two sale prices computed from the purchase price, the overhead
// coefficient and the sale coefficients.
//
// The composition shows it modal with the code and label of its entry line. On saving, the row is
// added through the recordset given by setArticles (the composition's article list), else through
// TARTI of the stock database; end() then says Saved and createdCode() holds the new code, which
// the composition looks up again into its entry line.
#pragma once

#include "articles/creation.h"
#include "platform/db/db.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace articles {

// A sale price from the purchase price, the overhead coefficient and the sale coefficient (both
// in percent), rounded to two decimals; the cost is not rounded before the sale coefficient.
double salePrice(double purchase, double overhead, double coefficient);

class FCREARTI : public CreationDialog {
    Q_OBJECT
public:
    FCREARTI(const QString& code, const QString& label, QWidget* parent = nullptr);

    void setArticles(db::RecordsetPtr articles) { articles_ = std::move(articles); }

    QLineEdit* CTX_CODART;
    QLineEdit* CTX_LIBART;
    QLineEdit* CTX_UNITE;
    QLineEdit* CTX_TYPE;
    QLineEdit* CTX_FOURN;
    QLabel* LBL_PMP;
    QLineEdit* CTX_PMP;
    QLineEdit* CTX_PVU1;
    QLineEdit* CTX_COEFU1;
    QLineEdit* CTX_PVU2;
    QLineEdit* CTX_COEFU2;
    QLineEdit* CTX_CoefFRG;
    QPushButton* Cmd_Update;
    QPushButton* Cmd_Annul;
    QPushButton* Cmd_Quitter;

    void Form_Load();
    void Calcul_PV();
    // The type check run when the type is left; false when the type was refused (focus kept).
    bool CTX_TYPE_LostFocus();
    bool Cmd_Update_Click() override;
    QString createdCode() const { return created_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    db::RecordsetPtr articles_;
    QString created_;
};

}  // namespace articles
