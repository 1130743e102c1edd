/*
 * Finds the model files of a folder that start with a prefix and lets the user choose one.
 * Choix_Modele and Choix_Etat follow the same course: no file gives a message and an empty string,
 * one file is returned without asking, several open a modal picker. The folder and prefix must be
 * in the picker's hidden boxes before it is shown, because the show event reads them to fill the
 * list. The chosen name travels back in CTX_NOM, which askAndUnload reads before unloading the
 * window; empty means nothing was chosen.
 */
#include "services/pickers.h"

#include "platform/sys/paths.h"
#include "platform/ui/app.h"
#include "platform/ui/bound/boundgrid.h"
#include "platform/ui/bound/makers.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/screen.h"
#include "platform/ui/windows.h"
#include "services/TRAD.h"
#include "services/workarea.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace services {

namespace {

// Stands in the list for the file whose name is just the prefix and the extension, whose row would
// otherwise be blank. rows() and nameOf() must use the same constant, since the comparison is
// exact and the report label differs in case.
const QString StandardModele = QStringLiteral("*Standard*");
const QString StandardEtat = QStringLiteral("*STANDARD*");

// The part of a model's file name between the prefix and its extension.
QString namePart(const QString& file, int prefixLength)
{
    const QString rest = file.mid(prefixLength);
    // The last dot counts, so with a prefix of three letters "LETTRE.v2.dot" gives "TRE.v2".
    const int dot = int(rest.lastIndexOf(QLatin1Char('.')));
    return dot < 0 ? rest : rest.left(dot);
}

// Shows the picker modally, reads its chosen name once it has hidden itself, then unloads it.
QString askAndUnload(ModelPicker* w)
{
    // The pointer turns null by itself if the window is destroyed while exec() runs; the answer is
    // then empty.
    QPointer<ModelPicker> picker(w);
    w->exec();
    if (!picker)
        return QString();
    const QString chosen = picker->CTX_NOM->text();
    // The Abandon button and the close box go through done(), which calls closeAndUnload, so the
    // window may no longer be loaded here.
    if (ui::isLoaded(picker))
        ui::unload(picker);
    return chosen;
}

QWidget* ownerWindow()
{
    if (QWidget* w = QApplication::activeWindow())
        return w;
    return ui::mainWindow();
}

}  // namespace

QStringList modelFiles(const QString& folder, const QString& prefix, const QStringList& extensions)
{
    const QString local = sys::toLocalPath(folder);
    QDir dir(local.isEmpty() ? QStringLiteral(".") : local);
    QStringList out;
    // A missing folder gives the same empty list as a folder without a match, so callers show the
    // same message for both.
    if (!dir.exists())
        return out;
    for (const QString& file : dir.entryList(QDir::Files, QDir::Name)) {
        if (!file.startsWith(prefix, Qt::CaseInsensitive))
            continue;
        // The length test keeps prefix and extension from sharing characters: with the prefix
        // "LET.d", "LET.dot" begins and ends as asked but has 7 characters where 9 are needed.
        // Callers can then cut both parts off without overlap. The break adds a file once at most.
        for (const QString& ext : extensions)
            if (file.endsWith(ext, Qt::CaseInsensitive) && file.size() >= prefix.size() + ext.size()) {
                out << file;
                break;
            }
    }
    return out;
}

// --- The window both pickers share ----------------------------------------------------------

ModelPicker::ModelPicker(QWidget* parent, const QString& name, const QString& caption, const QString& prefName,
                         const QString& nomName)
    : QDialog(parent)
{
    setObjectName(name);
    setWindowTitle(caption);
    setModal(true);
    CTX_PATH = ui::textBox(this, QStringLiteral("CTX_PATH"));
    CTX_PREF = ui::textBox(this, prefName);
    // The folder and the prefix carry the routine's arguments; the user never sees them.
    CTX_PATH->hide();
    CTX_PREF->hide();
    DBG_Liste = new ui::BoundGrid(this, QStringLiteral("DBG_Liste"));
    DBG_Liste->setMaxCols(1);
    DBG_Liste->setColHeaderText(1, QStringLiteral("Nom du modèle "));
    DBG_Liste->setColWidth(1, 43);
    DBG_Liste->setColLocked(1, true);
    DBG_Liste->setProtect(true);
    CTX_NOM = ui::textBox(this, nomName);
    CTX_NOM->setReadOnly(true);
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("Pic_Boutons"));
    Cmd_Ok = ui::commandButton(bar, QStringLiteral("Cmd_Ok"), QStringLiteral("&Appliquer"));
    Cmd_Annule = ui::commandButton(bar, QStringLiteral("Cmd_Annule"), QStringLiteral("Aba&ndon"));
    auto* buttons = new QHBoxLayout(bar);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->addStretch(1);
    buttons->addWidget(Cmd_Ok);
    buttons->addWidget(Cmd_Annule);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(DBG_Liste, 1);
    layout->addWidget(CTX_NOM);
    layout->addWidget(bar);
    resize(ui::twipsToPixels(6600), ui::twipsToPixels(4800));

    connect(Cmd_Ok, &QPushButton::clicked, this, &ModelPicker::Cmd_Ok_Click);
    connect(Cmd_Annule, &QPushButton::clicked, this, &ModelPicker::Cmd_Annule_Click);
    // Enter is 13 and Escape is 27. The key is set to 0 before the call, since choose() and
    // cancelByKey() end the dialog.
    connect(DBG_Liste, &ui::BoundGrid::KeyDown, this, [this](int* key, int) {
        if (*key == 13) {
            *key = 0;
            choose();
        } else if (*key == 27) {
            *key = 0;
            cancelByKey();
        }
    });
    // The row test leaves out clicks on the header and below the last row. choose() works from the
    // active row, so the clicked one is made active first.
    connect(DBG_Liste, &ui::BoundGrid::DblClick, this, [this](int, int row) {
        if (row > 0 && row <= DBG_Liste->MaxRows()) {
            DBG_Liste->SetActiveCell(1, row);
            choose();
        }
    });
    connect(DBG_Liste, &ui::BoundGrid::LeaveCell, this, [this](int, int row, int, int newRow, bool*) {
        if (newRow > 0 && newRow != row && newRow <= DBG_Liste->MaxRows())
            CTX_NOM->setText(nameOf(rowText(newRow)));
    });
    // The list is still empty at this point: the caller sets the folder and prefix after
    // construction, and Form_Activate fills the rows when the window is shown.
    ui::load(this);
    centreInWorkArea(this);
    Traduit_Form(this);
}

QString ModelPicker::rowText(int row) const
{
    DBG_Liste->setCol(1);
    DBG_Liste->setRow(row);
    return DBG_Liste->Text();
}

void ModelPicker::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    Form_Activate();
}

// Reads the folder again at each show, so the list may differ from the one the caller counted. The
// old rows are dropped first, and the name box is filled directly, so that a name is there before
// the user moves in the list. Grid rows count from 1, the texts from 0.
void ModelPicker::Form_Activate()
{
    DBG_Liste->setMaxRows(0);
    CTX_NOM->setText(firstName());
    const QStringList texts = rows();
    DBG_Liste->setMaxRows(int(texts.size()));
    for (int i = 0; i < texts.size(); ++i) {
        DBG_Liste->setCol(1);
        DBG_Liste->setRow(i + 1);
        DBG_Liste->setText(texts[i]);
    }
    if (!texts.isEmpty())
        DBG_Liste->SetActiveCell(1, 1);
    DBG_Liste->setFocus();
    ui::setMousePointer(ui::vbDefault);
}

void ModelPicker::choose()
{
    const int row = DBG_Liste->ActiveRow();
    // With no active row, as in an empty list, nothing is chosen and the window stays open.
    if (row < 1 || row > DBG_Liste->MaxRows())
        return;
    CTX_NOM->setText(nameOf(rowText(row)));
    hide();
    // Calls QDialog's own done() and not the override below, so the window is hidden but not
    // unloaded and askAndUnload can still read CTX_NOM.
    QDialog::done(QDialog::Accepted);
}

void ModelPicker::Cmd_Ok_Click() { choose(); }

void ModelPicker::Cmd_Annule_Click()
{
    CTX_NOM->clear();
    done(QDialog::Rejected);
}

void ModelPicker::cancelByKey()
{
    CTX_NOM->clear();
    hide();
    QDialog::done(QDialog::Rejected);
}

// The Abandon button calls this directly and the close box comes through QDialog::reject();
// choose() and cancelByKey() go round it.
void ModelPicker::done(int result)
{
    // Closed by its close box: nothing chosen.
    if (result != QDialog::Accepted)
        CTX_NOM->clear();
    ui::closeAndUnload(this, unloading_, result);
}

// --- Word models -------------------------------------------------------------------------------

FCHXMODL::FCHXMODL(QWidget* parent)
    : ModelPicker(parent, QStringLiteral("FCHXMODL"), QStringLiteral("Choix du modèle de document WORD (.dot)"),
                  QStringLiteral("CTX_PREFDOT"), QStringLiteral("CTX_NOMDOT"))
{
}

// Gives a path without extension: folder "C:\M\", prefix "LET" and row "TRE" make "C:\M\LETTRE".
// No separator is added, so the folder has to end with one.
QString FCHXMODL::nameOf(const QString& t) const
{
    return t == StandardModele ? CTX_PATH->text() + CTX_PREF->text() : CTX_PATH->text() + CTX_PREF->text() + t;
}

QStringList FCHXMODL::rows() const
{
    QStringList out;
    for (const QString& file : modelFiles(CTX_PATH->text(), CTX_PREF->text(),
                                          {QStringLiteral(".dot"), QStringLiteral(".dotx"), QStringLiteral(".dotm")})) {
        const QString part = namePart(file, int(CTX_PREF->text().size()));
        out << (part.trimmed().isEmpty() ? StandardModele : part);
    }
    return out;
}

QString FCHXMODL::firstName() const
{
    // The name the first row stands for (it is the active row), the standard model's included:
    // the folder alone names no model.
    const QStringList texts = rows();
    return texts.isEmpty() ? CTX_PATH->text() : nameOf(texts.first());
}

// --- Report models -----------------------------------------------------------------------------

FCHXRPT::FCHXRPT(QWidget* parent)
    : ModelPicker(parent, QStringLiteral("FCHXRPT"), QStringLiteral("Choix du modèle d'impression (.rpt)"),
                  QStringLiteral("CTX_PREFRPT"), QStringLiteral("CTX_NOMRPT"))
{
}

// Gives a file name without its folder, the extension put back: prefix "LET" and row "A" make
// "LETA.RPT".
QString FCHXRPT::nameOf(const QString& t) const
{
    return t == StandardEtat ? CTX_PREF->text() + QStringLiteral(".RPT") : CTX_PREF->text() + t + QStringLiteral(".RPT");
}

QStringList FCHXRPT::rows() const
{
    QStringList out;
    for (const QString& file : modelFiles(CTX_PATH->text(), CTX_PREF->text(), {QStringLiteral(".rpt")})) {
        // The four characters taken off are ".rpt"; modelFiles has already checked that the name
        // is long enough for the prefix and the extension.
        const QString part = file.mid(CTX_PREF->text().size()).chopped(4);
        out << (part.isEmpty() ? StandardEtat : part);
    }
    return out;
}

QString FCHXRPT::firstName() const
{
    const QStringList files = modelFiles(CTX_PATH->text(), CTX_PREF->text(), {QStringLiteral(".rpt")});
    // value(0) gives an empty string for an empty list, where first() requires an element.
    return files.value(0);
}

// --- The routines ------------------------------------------------------------------------------

QString Choix_Modele(const QString& Folder, const QString& Prefix)
{
    // Every Word model counts, ".dotx" and ".dotm" as well as ".dot": a lone ".dotx" model is found.
    const QStringList files =
        modelFiles(Folder, Prefix, {QStringLiteral(".dot"), QStringLiteral(".dotx"), QStringLiteral(".dotm")});
    if (files.isEmpty()) {
        ui::MsgBox(TRAD(QStringLiteral("Le modèle WORD <")) + Folder + Prefix + QStringLiteral(".dot") +
                       TRAD(QStringLiteral("> est introuvable.")),
                   ui::vbOKOnly);
        return QString();
    }
    if (files.size() == 1)
        // The one model there is, standard or not: its own name part names a file that exists.
        return Folder + Prefix + namePart(files.first(), int(Prefix.size()));
    auto* w = new FCHXMODL(ownerWindow());
    w->CTX_PATH->setText(Folder);
    w->CTX_PREFDOT->setText(Prefix);
    return askAndUnload(w);
}

QString Choix_Etat(const QString& Folder, const QString& Prefix)
{
    const QStringList files = modelFiles(Folder, Prefix, {QStringLiteral(".rpt")});
    if (files.isEmpty()) {
        ui::MsgBox(TRAD(QStringLiteral("Aucun modèle d'impression trouvé")), ui::vbOKOnly);
        return QString();
    }
    // The result is the file name alone, extension included, whereas Choix_Modele returns the
    // folder and the name without extension.
    if (files.size() == 1)
        return files.first();
    auto* w = new FCHXRPT(ownerWindow());
    w->CTX_PATH->setText(Folder);
    w->CTX_PREFRPT->setText(Prefix);
    return askAndUnload(w);
}

}  // namespace services
