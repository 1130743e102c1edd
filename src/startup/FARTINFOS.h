// The article documents window FARTINFOS: beside the composition, the documents linked to the
// article picked in its article list, one at a time: the picture itself when the document is
// one, else its path and its type; a button opens it with its own program, another shows the
// next one. The rows are the current request of the document-link database (RS_ProjDet), whose
// current row is the document shown. Its captions and messages are shown as they stand.
#pragma once

#include <QPoint>
#include <QRect>
#include <QWidget>

class QGroupBox;
class QLabel;
class QPushButton;

namespace startup {

class FARTINFOS : public QWidget {
    Q_OBJECT
public:
    // Compo: the composition window the window places itself beside (may be null).
    explicit FARTINFOS(QWidget* compo = nullptr);
    ~FARTINFOS() override;

    QGroupBox* FRM_InfosCompl;
    QLabel* IMG_Article;
    QLabel* CTL_PasDePhotos;
    QLabel* CTL_NOMDOC;
    QLabel* CTL_NbPhotos;
    QPushButton* CMD_OuvrirPhoto;
    QPushButton* CMD_PhotoSuiv;
    QPushButton* Cmd_FermerInfos;

    void Form_Load();
    void Form_Activate();
    void Affiche_Photo();
    void CMD_PhotoSuiv_Click();
    void CMD_OuvrirPhoto_Click();
    void Cmd_FermerInfos_Click();

    // Where the window goes, in twips: its bottom edge on the composition's, its left edge at half
    // the composition's width from the screen's left.
    static QPoint placement(const QRect& compoTwips, int ownHeightTwips);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QWidget* compo_;
    bool active_ = false;
};

// The composition's documents button: opens the document-link database, takes the documents
// linked to the article Code and, when there is at least one, shows FARTINFOS beside Compo with
// the code as its caption and the article's label Libelle as its frame's. An empty code, a
// missing document-link database or an article without documents does nothing more; so does
// any failure (nothing is said). Returns the window shown, or null.
FARTINFOS* Affiche_DocumentsArticle(QWidget* Compo, const QString& Code, const QString& Libelle);

// The open article documents window, null when none.
FARTINFOS* articleDocumentsWindow();

}  // namespace startup
