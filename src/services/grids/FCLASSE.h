// The sort dialog: sorts the list on the active column, ascending or descending, alone or after
// the order the list already has, by rewriting the list's statement. Opened by Outils_Grille
// (action 2) only.
#pragma once

#include <QDialog>
#include <QVector>

class QCheckBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace services {

class FCLASSE : public QDialog {
    Q_OBJECT
public:
    explicit FCLASSE(QWidget* parent = nullptr);

    QLabel* FND_LabelClasser;
    QVector<QRadioButton*> FND3_OPTClasser;   // 0 ascending, 1 descending
    QCheckBox* CHK_TYPTRI;
    QPushButton* Cmd_GoClasser;
    QPushButton* Cmd_FinClasser;

    void Cmd_GoClasser_Click();
    void Cmd_FinClasser_Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void done(int result) override;
};

}  // namespace services
