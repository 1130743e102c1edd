// What the article and tariff creation windows and the article code composition share with the
// composition that opens them: the two creation flags, the code hand-over, and how a creation
// window ended.
//
// The composition sets Fl_CreaArti before it shows a creation window, which clears it when it
// unloads; a creation window that added its row sets Fl_ArtiCree. The code composition window
// reads the family code from Code_Arti and leaves the composed code there on acceptance.
#pragma once

#include <QDialog>
#include <QString>

namespace articles {

struct CREATION {
    bool Fl_CreaArti = false;
    bool Fl_ArtiCree = false;
    QString Code_Arti;
};

CREATION& creation();
// Back to a program that has opened no creation window (tests start each case from it).
void resetCreation();

// How a creation window closed, for the composition's entry line: Saved (the row was added:
// take the created code), Cancelled (empty the entry line's fields the window names), Quit or
// closed otherwise (the code was not found: the composition keeps the code and empties the rest).
enum class CreationEnd { Open, Saved, Cancelled, Quit };

// The decomposition of a made article just written, from the article creation window: empties the
// work table TMP_NOMENC and shows the nomenclature window modal for that article (its label and
// unit read from the articles); true when the decomposition was saved.
bool ouvreNomenclature(QWidget* parent, const QString& codeArticle);

// The window caption's data-folder suffix: twenty blanks and the data folder's label.
QString captionSuffix();

// What the article and tariff creation windows share: F10 saves, the cancel and the quit, how the
// window ended, and Fl_CreaArti cleared whatever closes it.
class CreationDialog : public QDialog {
    Q_OBJECT
public:
    ~CreationDialog() override;

    // False when nothing was written (a required field missing, or the database refused).
    virtual bool Cmd_Update_Click() = 0;
    // Cancel: the composition empties its entry line; no row was added.
    void Cmd_Annul_Click();
    // Quit: nothing was added; the composition keeps the code typed.
    void Cmd_Quitter_Click();

    CreationEnd end() const { return end_; }

protected:
    explicit CreationDialog(QWidget* parent);
    void close(CreationEnd end);
    void keyPressEvent(QKeyEvent* event) override;
    void done(int result) override;
    bool unloading() const { return unloading_; }

private:
    CreationEnd end_ = CreationEnd::Open;
    bool unloading_ = false;
};

}  // namespace articles
