// The selection dialog: narrows a list to the rows whose field of the active column meets one
// criterion, joined with "and" to the list's condition; an empty value goes back to the condition
// the calling window started with. Opened by Outils_Grille (action 0) only.
#pragma once

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace services {

class FSELECT : public QDialog {
    Q_OBJECT
public:
    explicit FSELECT(QWidget* parent = nullptr);

    QComboBox* DBC3_SELECTION;
    QLineEdit* CTX3_SELECTION;
    QPushButton* Cmd_GoSelection;
    QPushButton* Cmd_FinSelection;

    void Cmd_GoSelection_Click();
    void Cmd_FinSelection_Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void done(int result) override;

private:
    QString callerTag() const;
};

}  // namespace services
