// The article code composition window FCOMPART: an article code built from its family's segments
// (TFAM_DETAIL of the stock database), each segment checked on Enter by its kind, length and
// decimals.
//
// The composition puts the family code in Code_Arti (articles::creation()) and shows the window
// without waiting. On acceptance Code_Arti holds the composed code (the family code followed by the
// segments) and the window emits codeComposed; closed otherwise, Code_Arti keeps the family code.
#pragma once

#include <QDialog>
#include <QString>
#include <QVector>

class QLabel;
class QLineEdit;
class QPushButton;

namespace articles {

// The check of one typed segment: its kind ("C" characters, "N" number, anything else free), its
// length and decimals as shown in the window's hidden fields, and the entry. Accepted segments
// come back completed (decimals and leading zeros of a number); a refused one comes back as
// typed with the message to show, its literal parts translated.
struct SegmentCheck {
    bool accepted = false;
    QString entry;
    QString message;
};
SegmentCheck checkSegment(const QString& type, const QString& length, const QString& decimals, const QString& entry);

class FCOMPART : public QDialog {
    Q_OBJECT
public:
    static constexpr int Rows = 10;
    explicit FCOMPART(QWidget* parent = nullptr);

    QLabel* CTL_CODFAM;
    QLineEdit* CTX_CODFAM;
    QLineEdit* CTX_SUITE_CODE;
    QVector<QLabel*> CTL_ARG;
    QVector<QLineEdit*> CTX_ARG;
    QVector<QLineEdit*> CTX_TYPE;
    QVector<QLineEdit*> CTX_LONG;
    QVector<QLineEdit*> CTX_NBRDEC;
    QPushButton* Cmd_Ok;
    QPushButton* Cmd_Annuler;
    QPushButton* Cmd_Fermer;

    void Form_Load();
    void Compose_Code();
    // Enter in segment Index: true when the segment was accepted (the focus then moves on).
    bool checkEntry(int index);
    void Cmd_Ok_Click();
    void Cmd_Annuler_Click();
    void Cmd_Fermer_Click();

signals:
    void codeComposed(const QString& code);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void done(int result) override;

private:
    bool isConstant(int index) const;
    QVector<bool> changed_;
    bool unloading_ = false;
};

}  // namespace articles
