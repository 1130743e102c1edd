// The reference table window: a data source over a whole table with a navigation bar that shows
// the position of the current row, a list of the rows bound to the same source, one box per field
// bound to the current row, and the button bar Créer / Enregistrer / Annuler / Supprimer /
// Actualiser / Quitter. The companies, options and categories windows are made on it.
#pragma once

#include "platform/db/db.h"
#include "platform/ui/bound/boundgrid.h"
#include "platform/ui/bound/datasource.h"

#include <QDialog>
#include <QString>

class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;
class QFormLayout;
class QHBoxLayout;

namespace settings {

class RefTableWindow : public QDialog {
    Q_OBJECT
public:
    struct Config {
        QString name;            // FSOC, FPRO, FCAT
        QString caption;
        QString table;           // the table the data source reads
        QString dataName;        // DBD_SOC ...
        QString gridName;        // DBG_SOC ...
        QString deletePrefix;    // "Cmd_Delete :" or "Cmd_Delete : "
        bool addErrorEnds = false;
        bool withListButton = false;
        QString listTooltip;
    };

    ui::DataSource* DBD = nullptr;
    ui::BoundGrid* DBG = nullptr;
    QLabel* navCaption = nullptr;
    QToolButton* navFirst = nullptr;
    QToolButton* navPrevious = nullptr;
    QToolButton* navNext = nullptr;
    QToolButton* navLast = nullptr;

    QPushButton* Cmd_ADD = nullptr;
    QPushButton* Cmd_Update = nullptr;
    QPushButton* Cmd_Annul = nullptr;
    QPushButton* Cmd_Delete = nullptr;
    QPushButton* CMD_REFRESH = nullptr;
    QPushButton* Cmd_Quitter = nullptr;
    QPushButton* Cmd_Liste = nullptr;   // options and categories only

    // Loading: centred, every data source on the quote database, translated, caption with the
    // data-folder label, then the table is opened.
    void Form_Load();

    void Cmd_ADD_Click();
    void Cmd_Update_Click();
    void Cmd_Annul_Click();
    void Cmd_Delete_Click();
    void CMD_REFRESH_Click();
    void Cmd_Quitter_Click();
    void Cmd_Liste_Click();
    // The code field getting the focus.
    void Code_GotFocus();

    // "Enregistrement: n / m" as the navigation bar shows it.
    QString navigationText() const { return navigationText_; }
    bool newRowPending() const;
    QWidget* codeField() const { return code_; }

protected:
    RefTableWindow(const Config& config, QWidget* parent);

    // Called by the windows' constructors once their field boxes are made: lays out the fields,
    // the navigation bar, the list and the button bar, and wires the common events.
    void finish(QWidget* codeField, QWidget* fieldsPanel, int listColumns);
    // Where the data source reads from (every window but the categories': the quote database).
    virtual void pointDataSource() {}
    // Before a row is written: false stops the save (the window has said why).
    virtual bool acceptInput() { return true; }
    // The list has just been chosen in or left (the options and categories windows hide it).
    virtual void listShown() {}

    bool eventFilter(QObject* watched, QEvent* event) override;
    void done(int result) override;

    void showError(const QString& prefix, const db::Error& e);
    void showError(const QString& prefix, const std::exception& e);
    void refreshList();
    void updateNavigation();

    Config config_;
    QWidget* code_ = nullptr;
    bool premierFocus_ = true;
    bool newPending_ = false;
    bool closing_ = false;
    QString navigationText_;
    QHBoxLayout* extraButtons_ = nullptr;
};

}  // namespace settings
