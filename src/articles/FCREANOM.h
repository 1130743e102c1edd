// The nomenclature window FCREANOM: the bill of materials (components, to any depth) and the
// routing (operations on production sections) of a made article just created, entered in a grid.
//
// The article creation window shows it modal for the article it has just written, after emptying
// the work table TMP_NOMENC. The grid's lines live in the window's own list (NomLines) and are
// copied into TMP_NOMENC when the window saves or closes; nothing reaches the stock or production
// databases before the save, which writes everything or nothing.
//
// An existing article typed or picked as a component brings its whole decomposition below it,
// locked (Explose); a code no article has becomes a new article once the user confirms it;
// operations are typed against production sections. Two pick lists, the articles and the
// sections, come up over the grid with F4.
#pragma once

#include "articles/nomenclature.h"

#include <QDialog>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace ui {
class BoundGrid;
class DataSource;
}  // namespace ui

namespace articles {

class FCREANOM : public QDialog {
    Q_OBJECT
public:
    // The head article: its code, label and unit as the article creation window shows them.
    FCREANOM(const QString& code, const QString& label, const QString& unit, QWidget* parent = nullptr);
    ~FCREANOM() override;

    enum class Mode { Component, Operation };
    enum class End { Open, Saved, Cancelled, Quit };

    QLineEdit* CTX_CODART;
    QLineEdit* CTX_LIBART;
    QLineEdit* CTX_UNITE;
    QLineEdit* CTX_Variante;
    QLineEdit* CTX_MSG;
    QLabel* CTL_Infos;
    QLabel* CTL_ZNOMENC;
    QLabel* CTL_ZGAMME;
    ui::BoundGrid* DBG_NOMENC;
    QPushButton* Cmd_Update;
    QPushButton* Cmd_Annul;
    QPushButton* Cmd_Quitter;

    // The pick lists over the grid.
    QGroupBox* FRM_ListArti;
    ui::BoundGrid* DBG_ListArti;
    ui::DataSource* DBD_TARTI;
    QPushButton* Cmd_Op_ListeArti[4];
    QPushButton* Cmd_FermerArti;
    QGroupBox* FRM_ListSec;
    ui::BoundGrid* DBG_ListSec;
    ui::DataSource* DBD_TSEC;

    void Form_Load();

    // The commands.
    void Cmd_Update_Click();
    void Cmd_Annul_Click();
    void Cmd_Quitter_Click();
    End end() const { return end_; }

    // The grid's lines, row 1 first.
    const NomLines& lines() const { return lines_; }
    const NomLine& line(int row) const { return lines_[std::size_t(row - 1)]; }
    Mode mode() const { return mode_; }
    int currentLevel() const { return niveau_; }
    bool production() const { return production_; }

    // The keys of the pick lists (a double click is Enter).
    void DBG_ListArti_KeyDown(int& keyCode, int shift);
    void DBG_ListSec_KeyDown(int& keyCode, int shift);

    // Brings out a list, positioned at the first code at or after Code.
    void Affiche_ListeArti(const QString& code);
    void Affiche_ListeSec(const QString& code);

    // The explosion of an existing article into the active line (Level: that line's level).
    void Explose(const QString& code, int level);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void done(int result) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildGrid();
    void buildLists();
    void placeLists();

    // Grid mirror of the lines.
    void showLine(int row);
    void showFrom(int row);
    void setLineCount(int count);
    void insertLine(int before);          // an empty line at Before (1-based), shown
    void removeLines(int row, int count);
    void readCell(int col, int row);      // what the user typed, into the line
    void setCell(int row, int col, const QVariant& value);
    void setLock(int row, int col, bool lock);
    void activate(int col, int row);      // moves the active cell without the cell rules

    // Entry modes and line preparation.
    void Mode_Saisie_Ligne(int row);
    void Saisie_Composant(int row);
    void Saisie_Operation(int row);
    void setMode(Mode mode);
    void openLineBelow(int row, Mode prepare);

    void Ajoute_Ligne_Article(int mode, const QString& code, const QString& type, double quantity,
                              const QString& unit, const QString& label, double pmp, double pvu1, double pvu2,
                              int level);
    void Ajoute_Ligne_Operation(const QString& parent, const QString& section, const QString& label,
                                double setup, double unitTime, const QString& note, int number, int level);
    void operationsOf(const QString& article, int level);

    // Grid events.
    void DBG_NOMENC_GotFocus();
    void DBG_NOMENC_Change(int col, int row);
    void DBG_NOMENC_LeaveCell(int col, int row, int newCol, int newRow, bool* cancel);
    void DBG_NOMENC_KeyDown(int* keyCode, int shift);
    void Selection_Ligne(int col, int row);
    void deleteActiveLine();

    void writeWork();
    void finish(End end);

    NomLines lines_;
    Mode mode_ = Mode::Component;
    int niveau_ = 1;
    bool typeMessage_ = false;
    bool production_ = false;
    bool quiet_ = false;      // the program moves the active cell: no cell rules
    int fillRow_ = 1;         // the line the fill routines work on
    End end_ = End::Open;
    bool unloading_ = false;
};

}  // namespace articles
