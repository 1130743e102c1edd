// The search dialog: moves the list's current record to the first, then each next, record whose
// field of the active column meets the typed value. The list's statement is not changed. Opened
// by Outils_Grille (action 1) only.
#pragma once

#include <QDialog>
#include <QVector>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace services {

class FCHERCHE : public QDialog {
    Q_OBJECT
public:
    explicit FCHERCHE(QWidget* parent = nullptr);

    QLabel* FND_LabelRech;
    QLineEdit* CTX3_CHERCHE;
    QVector<QRadioButton*> FND3_OPTRECH;   // 0 whole field, 1 start of field, 2 anywhere
    QPushButton* Cmd_GoCherche;
    QPushButton* Cmd_FinCherche;

    void Cmd_GoCherche_Click();
    void Cmd_FinCherche_Click();
    // The check of the value when the value box loses the focus; false when it was refused.
    bool CTX3_CHERCHE_LostFocus();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void done(int result) override;

private:
    int option() const;
};

}  // namespace services
