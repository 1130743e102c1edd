// The batch choice window FCHXLOTS: one stock issue of an article split among the batches of that
// article. The caller (a stock issue) fills the issue and the batch arrays, sets the window's tag
// and shows it modal; after Apply the batch quantity array holds the quantity taken from each
// batch, after Abandon 0 for every row.
#pragma once

#include <QDialog>
#include <QString>
#include <QVariant>

#include <array>

class QLineEdit;
class QPushButton;

namespace ui {
class BoundGrid;
}

namespace articles {

// The issue and its batches, shared with the stock issue that opens the window. Batches take the
// indexes from 1 upwards; a batch number of -1 ends the list.
struct SORTIE {
    static constexpr int Taille = 100;   // upper index of the arrays
    QString Sortie_Codart;
    double Sortie_Qte = 0;
    QString Sortie_Site;
    std::array<int, Taille + 1> Tab_Lot{};
    std::array<QString, Taille + 1> Tab_Site, Tab_Allee, Tab_Poste, Tab_Imp1, Tab_Imp2;
    std::array<double, Taille + 1> Tab_QteLot{};   // in: each batch's quantity; out: taken
    std::array<QVariant, Taille + 1> Tab_DateLot;  // a date or Null
};

SORTIE& sortie();
// No issue and no batch (every batch number -1).
void resetSortie();

class FCHXLOTS : public QDialog {
    Q_OBJECT
public:
    explicit FCHXLOTS(QWidget* parent = nullptr);

    // The caller's mark: "BRELANCO" pre-distributes the quantities and captions the imputations.
    QString Tag;

    QLineEdit* CTX_CODART;
    QLineEdit* CTX_QteOut;
    QLineEdit* CTX_Site;
    ui::BoundGrid* DBG_ChoixLot;
    QPushButton* Cmd_Terminer;
    QPushButton* Cmd_Annuler;

    void Form_Load();
    // Fills the fields and the grid from the issue and its batches.
    void Form_Activate();
    // True when the window closed (the sum was right).
    bool Cmd_Terminer_Click();
    void Cmd_Annuler_Click();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    void check(int col, int row);
    double taken(int row) const;

    bool refused_ = false;
    bool filled_ = false;
    bool unloading_ = false;
};

}  // namespace articles
