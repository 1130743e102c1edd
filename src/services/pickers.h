// The model and report pickers: a model file chosen in a folder among those whose names begin
// with a prefix. Choix_Modele chooses a Word model (FCHXMODL) for the pro-forma invoices;
// Choix_Etat a report model (FCHXRPT) for the printing windows. With one matching file the
// routine answers at once, with several it asks in its window, with none it says so.
//
// File names are matched without regard to case, as the workstations of the suite always did.
#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

class QLabel;
class QLineEdit;
class QPushButton;
class QShowEvent;
class QWidget;

namespace ui {
class BoundGrid;
}

namespace services {

// The names of the files of Folder (a stored or local folder) whose names begin with Prefix and
// end with one of Extensions (".dot"...), without regard to case, in name order.
QStringList modelFiles(const QString& folder, const QString& prefix, const QStringList& extensions);

// The window both pickers share: a one-column list of the models and the chosen name under it.
class ModelPicker : public QDialog {
    Q_OBJECT
public:
    QLineEdit* CTX_PATH;     // the folder
    QLineEdit* CTX_PREF;     // the prefix (CTX_PREFDOT / CTX_PREFRPT)
    QLineEdit* CTX_NOM;      // the chosen name (CTX_NOMDOT / CTX_NOMRPT)
    ui::BoundGrid* DBG_Liste;
    QPushButton* Cmd_Ok;
    QPushButton* Cmd_Annule;

    // Fills the list (done each time the window is activated).
    void Form_Activate();
    // The row's text of a grid row.
    QString rowText(int row) const;
    void Cmd_Ok_Click();
    void Cmd_Annule_Click();
    // Escape in the list.
    void cancelByKey();

protected:
    ModelPicker(QWidget* parent, const QString& name, const QString& caption, const QString& prefName,
                const QString& nomName);
    // The chosen name that the row's text stands for.
    virtual QString nameOf(const QString& rowText) const = 0;
    // The list: the rows' texts, and the chosen name shown before any choice.
    virtual QStringList rows() const = 0;
    virtual QString firstName() const = 0;
    void showEvent(QShowEvent* event) override;
    void done(int result) override;
    void choose();
    bool unloading_ = false;
};

class FCHXMODL : public ModelPicker {
    Q_OBJECT
public:
    explicit FCHXMODL(QWidget* parent = nullptr);
    QLineEdit*& CTX_PREFDOT = CTX_PREF;
    QLineEdit*& CTX_NOMDOT = CTX_NOM;

protected:
    QString nameOf(const QString& rowText) const override;
    QStringList rows() const override;
    QString firstName() const override;
};

class FCHXRPT : public ModelPicker {
    Q_OBJECT
public:
    explicit FCHXRPT(QWidget* parent = nullptr);
    QLineEdit*& CTX_PREFRPT = CTX_PREF;
    QLineEdit*& CTX_NOMRPT = CTX_NOM;

protected:
    QString nameOf(const QString& rowText) const override;
    QStringList rows() const override;
    QString firstName() const override;
};

// A Word model: the path without extension (Folder, Prefix and the chosen name part), or "".
// Folder ends with its separator.
QString Choix_Modele(const QString& Folder, const QString& Prefix);
// A report model of Folder: its file name, or "".
QString Choix_Etat(const QString& Folder, const QString& Prefix);

}  // namespace services
