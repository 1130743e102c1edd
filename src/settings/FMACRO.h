// The macro editor FMACRO, "Création de macros": the keyboard macros of TMACRO (quote database),
// their names, the window each is limited to ("*" for every window) and their keystroke texts,
// with a list of key tokens that a double click inserts into the text at the caret. The macros
// are played by the macro buttons of the windows (startup/macros.h).
#pragma once

#include "platform/ui/bound/boundcontrols.h"
#include "platform/ui/bound/boundgrid.h"
#include "platform/ui/bound/datasource.h"

#include <QDialog>
#include <QString>

class QLabel;
class QPushButton;

namespace ui {
class BoundMemo;
}

namespace settings {

using ui::BoundMemo;

class FMACRO : public QDialog {
    Q_OBJECT
public:
    explicit FMACRO(QWidget* parent = nullptr);

    // The key tokens of DBG_AIDE, in row order: the token inserted and its label.
    struct Token {
        QString token;
        QString label;
    };
    static const QVector<Token>& tokens();
    static constexpr int DetailLimit = 255;

    ui::DataSource* DBD_LSTMAC = nullptr;
    ui::BoundGrid* DBG_LSTMAC = nullptr;
    ui::BoundTextBox* CTX_NOMMACRO = nullptr;
    ui::BoundTextBox* CTX_FORNAME = nullptr;
    BoundMemo* CTX_DETMACRO = nullptr;
    ui::BoundGrid* DBG_AIDE = nullptr;
    QLabel* CTL_CONSEIL = nullptr;
    QLabel* Label1 = nullptr;
    QPushButton* Cmd_ADD = nullptr;
    QPushButton* Cmd_Annul = nullptr;
    QPushButton* Cmd_Update = nullptr;
    QPushButton* Cmd_Quitter = nullptr;

    // Loading: centred, the data source on the quote database, translated, the table read.
    void Form_Load();
    // Read-only while the table is empty and no macro is being created, else edit mode.
    void Form_Activate();
    void Verrouille_Saisie();
    void Active_Saisie();
    bool editMode() const { return editMode_; }
    bool creating() const { return creation_; }

    void Cmd_ADD_Click();
    // Saves the current macro; a failed write is reported and the input stays on screen.
    void Cmd_Update_Click();
    void Cmd_Annul_Click();
    void Cmd_Quitter_Click();
    // Double click on row Row of the token list: the token goes into the text at the caret.
    void DBG_AIDE_DblClick(int row);
    // Delete key in the list: the current macro, once confirmed.
    void DBG_LSTMAC_Delete();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void done(int result) override;

private:
    bool pendingInput() const;
    bool adding() const;
    int rowCount() const;

    bool creation_ = false;
    bool editMode_ = false;
    bool closing_ = false;
    QString savedName_;
};

}  // namespace settings
