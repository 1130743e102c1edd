// The evolution list window F_EVOLUTION (Informations menu): the revisions of a module of the
// suite, newest first, each with its date and the descriptions of what changed, as one scrolling
// text. The list lives in the suite's evolution database, stored as "c:\muraldis\EvolutionV95.MDB"
// and found through the drive mapping of stored paths (platform/sys/paths.h).
//
// The module is the one named on the program's command line ("/5": module 5), else the program's
// own (4). The module choice panel shows only for the suite's tool number 99 without a command line.
#pragma once

#include "platform/db/db.h"
#include "platform/ui/bound/datasource.h"

#include <QDate>
#include <QDialog>
#include <QString>
#include <QVector>

#include <optional>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace startup {

// The stored path of the evolution database.
inline const QString EvolutionPath = QStringLiteral("c:\\muraldis\\EvolutionV95.MDB");

// One row of the list as read: revision, date (Null: none) and detail.
struct EvolutionRow {
    int revision = 0;
    QVariant date;
    QString detail;
};

// The list as the window shows it, lines ended by CR LF: for each new revision a block of 72
// hyphens, "Révision <n>\t(<dd/mm/yyyy>)" and 72 hyphens, then each detail trimmed followed by a
// blank line.
QString renderEvolutions(const QVector<EvolutionRow>& rows);

// The statement of a module's list (the number enters as a whole number).
QString evolutionQuery(int module);

class F_EVOLUTION : public QDialog {
    Q_OBJECT
public:
    explicit F_EVOLUTION(QWidget* parent = nullptr);

    QPlainTextEdit* CTX_EVOLUTION = nullptr;
    ui::DataSource* DBD_evolution = nullptr;
    ui::DataSource* DBD_Modules = nullptr;
    QFrame* FRM_Choix = nullptr;
    QLabel* CTL_Choix = nullptr;
    QComboBox* DBC_Choix = nullptr;
    QLineEdit* CTX_Choix = nullptr;

    // The program's command line as this window reads it (tests set their own before loading).
    void setCommandLine(const QString& commandLine) { commandLine_ = commandLine; }

    void Form_Load();
    // Renders the list once per opening.
    void Form_Activate();
    void DBC_Choix_Click();

    int module() const { return module_; }
    // The text shown, lines ended by CR LF.
    const QString& text() const { return text_; }

protected:
    void showEvent(QShowEvent* event) override;
    // Closed by its close box: unloaded, so that the next opening starts afresh.
    void done(int result) override;

private:
    bool unloading_ = false;
    void render();
    void setText(const QString& text);

    std::optional<QString> commandLine_;
    int module_ = 0;
    bool withPanel_ = false;
    bool rendered_ = false;
    bool available_ = false;
    QString text_;
};

// Registers the window for the main window's Informations menu.
void registerF_EVOLUTION();

}  // namespace startup
