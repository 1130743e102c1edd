// The workbook link of the composition: the Excel panel with the templates of the Excel folder and
// its supplier sub-folders, the dossier's quote workbook made from a template (or opened again),
// the choice of a sheet, and the quote's data written into the workbook's named cells.
//
// One quote workbook per template and dossier, in the Excel folder: "<template>_<company><dossier>
// .xls", shared by every version of the dossier. The user then works in it in a spreadsheet window
// placed beside the composition.
//
// Nothing is lost on the way: a workbook is replaced only by a new one that was made and saved
// whole; a workbook another workstation holds is neither opened nor replaced here; a workbook with
// changes is never closed without asking whether to save them.
#include "composition/FCOMPO.h"

#include "app/APPLIDEV.h"
#include "data/names.h"
#include "platform/sys/files.h"
#include "platform/sys/paths.h"
#include "platform/ui/bound/boundcontrols.h"
#include "platform/ui/bound/datasource.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/keys.h"
#include "platform/ui/screen.h"
#include "platform/ui/windows.h"
#include "services/TRAD.h"
#include "services/values.h"
#include "services/best_effort.h"
#include "startup/trap.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <functional>
#include <optional>

namespace composition {

using services::TRAD;

namespace {

QString descriptionCourante() { return startup::currentError().description; }

// The hourglass for the time of a choice, whatever way the choice ends.
struct Sablier {
    Sablier() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~Sablier() { QApplication::restoreOverrideCursor(); }
    Sablier(const Sablier&) = delete;
    Sablier& operator=(const Sablier&) = delete;
};

// The local folder of the Excel folder; the current folder when none is set.
QString dossierExcel()
{
    const QString stored = app::applidev().Gl_PathExcel;
    if (stored.trimmed().isEmpty())
        return sys::currentFolder() + QLatin1Char('/');
    QString local = sys::toLocalPath(stored);
    if (!local.endsWith(QLatin1Char('/')))
        local += QLatin1Char('/');
    return local;
}

// The file of that name in the folder, its case aside (the names were typed on systems that did
// not tell cases apart); "" when there is none.
QString fichierDans(const QString& dossier, const QString& nom)
{
    const QDir d(dossier);
    if (QFileInfo(d.filePath(nom)).isFile())
        return d.filePath(nom);
    for (const QString& f : d.entryList(QDir::Files | QDir::Hidden))
        if (f.compare(nom, Qt::CaseInsensitive) == 0)
            return d.filePath(f);
    return QString();
}

// The entry with every ".xlt" taken out, in any case.
QString sansXlt(QString entree)
{
    entree.remove(QStringLiteral(".xlt"), Qt::CaseInsensitive);
    return entree;
}

const char* const kTypes[] = {"X", "A", "B", "C", "M"};

// The panel's keys, focus colours and place: the two lists answer Enter and Escape, show which of
// them has the focus, and the panel covers the window above its bottom button strip.
class Filtre : public QObject {
public:
    explicit Filtre(FCOMPO* f) : QObject(f), f_(f) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == f_) {
            if (event->type() == QEvent::Resize || event->type() == QEvent::Show || event->type() == QEvent::LayoutRequest)
                place();
            if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F9) {
                if (f_->Cmd_Excel->isEnabled())
                    f_->Calc_EXCEL();
                return true;
            }
            return false;
        }
        auto* liste = qobject_cast<QListWidget*>(watched);
        if (liste == nullptr)
            return false;
        QLabel* titre = liste == f_->BXL_FICXLS ? f_->CTL_FICXLS : f_->CTL_SHEETS;
        switch (event->type()) {
        case QEvent::FocusIn: colore(liste, titre, true); break;
        case QEvent::FocusOut: colore(liste, titre, false); break;
        case QEvent::KeyPress: {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                if (liste == f_->BXL_FICXLS)
                    f_->BXL_FICXLS_DblClick();
                else
                    f_->BXL_SHEETS_DblClick();
                return true;
            }
            if (key == Qt::Key_Escape) {
                f_->Cmd_FermerSheets_Click();
                return true;
            }
            break;
        }
        default: break;
        }
        return false;
    }

    void place()
    {
        const int bas = f_->Frm_boutons_BarreBas->isVisible() ? f_->Frm_boutons_BarreBas->geometry().top() - 2 : f_->height();
        f_->Frm_Excel->setGeometry(0, 0, f_->width(), std::max(bas, 0));
    }

    static void colore(QListWidget* liste, QLabel* titre, bool focus)
    {
        QPalette lp = titre->palette();
        lp.setColor(QPalette::WindowText, focus ? QColor(0, 0, 255) : QColor(0, 0, 0));
        titre->setPalette(lp);
        QPalette p = liste->palette();
        p.setColor(QPalette::Base, focus ? QColor(255, 255, 0) : QColor(255, 255, 255));
        liste->setPalette(p);
    }

private:
    FCOMPO* f_;
};

}  // namespace

// ---- The panel -------------------------------------------------------------------------------

void FCOMPO::construitPanneauExcel()
{
    Frm_Excel->setTitle(QString());
    Frm_Excel->setAutoFillBackground(true);
    auto* ligne = new QHBoxLayout(Frm_Excel);
    ligne->setContentsMargins(6, 4, 6, 4);

    FRM_SHEETS = new QGroupBox(QStringLiteral("Choix de la feuille de calcul"), Frm_Excel);
    FRM_SHEETS->setObjectName(QStringLiteral("FRM_SHEETS"));
    auto* g = new QGridLayout(FRM_SHEETS);
    auto titre = [&](const char* name, const QString& caption) {
        auto* l = new QLabel(caption, FRM_SHEETS);
        l->setObjectName(QLatin1String(name));
        l->setAutoFillBackground(false);
        return l;
    };
    auto liste = [&](const char* name) {
        auto* l = new QListWidget(FRM_SHEETS);
        l->setObjectName(QLatin1String(name));
        l->setSelectionMode(QAbstractItemView::SingleSelection);
        return l;
    };
    CTL_FICXLS = titre("CTL_FICXLS", QStringLiteral("Classeurs"));
    CTL_SHEETS = titre("CTL_SHEETS", QStringLiteral("Feuilles"));
    BXL_FICXLS = liste("BXL_FICXLS");
    BXL_SHEETS = liste("BXL_SHEETS");
    CTL_PathXLT = titre("CTL_PathXLT", QString());
    CTL_PathXLT->setTextInteractionFlags(Qt::TextSelectableByMouse);
    CTL_PathXLT->setMinimumWidth(10);
    CTL_PathXLT->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    g->addWidget(CTL_FICXLS, 0, 0);
    g->addWidget(CTL_SHEETS, 0, 1);
    g->addWidget(BXL_FICXLS, 1, 0);
    g->addWidget(BXL_SHEETS, 1, 1);
    g->addWidget(CTL_PathXLT, 2, 0, 1, 2);
    g->setColumnStretch(0, 1);
    g->setColumnStretch(1, 1);
    ligne->addWidget(FRM_SHEETS, 3);

    FRM_INSEXCEL = new QGroupBox(QStringLiteral("Type de présentation des calculs EXCEL dans WORD"), Frm_Excel);
    FRM_INSEXCEL->setObjectName(QStringLiteral("FRM_INSEXCEL"));
    auto* types = new QVBoxLayout(FRM_INSEXCEL);
    types->setSpacing(2);
    const QString captions[] = {QStringLiteral("Pièces et main d'oeuvre seules (1 tableau)"),
                                QStringLiteral("Par poste (1 import = 1 tableau), valorisé "),
                                QStringLiteral("Par poste (1 import = 1 tableau), non valorisé "),
                                QStringLiteral("Pièces / main d'oeuvre regroupés (texte + 2 tableaux)"),
                                QStringLiteral("Pièces / main d'oeuvre multi-tableaux")};
    for (int i = 0; i < 5; ++i) {
        BXO_TypFeuille[i] = new QRadioButton(captions[i], FRM_INSEXCEL);
        BXO_TypFeuille[i]->setObjectName(QStringLiteral("BXO_TypFeuille(%1)").arg(i));
        types->addWidget(BXO_TypFeuille[i]);
        connect(BXO_TypFeuille[i], &QRadioButton::clicked, this, [this] {
            for (int k = 0; k < 5; ++k)
                if (BXO_TypFeuille[k]->isChecked()) {
                    Typ_Feuille = QLatin1String(kTypes[k]);
                    break;
                }
        });
    }
    BXO_TypFeuille[0]->setChecked(true);
    types->addStretch(1);
    ligne->addWidget(FRM_INSEXCEL, 2);

    auto* boutons = new QVBoxLayout;
    Cmd_InsExcel = new QPushButton(QStringLiteral("&Importer"), Frm_Excel);
    Cmd_InsExcel->setObjectName(QStringLiteral("Cmd_InsExcel"));
    Cmd_InsExcel->setToolTip(QStringLiteral("Importer le résultat du calcul dans Word"));
    Cmd_InsExcel->setEnabled(false);
    Cmd_FermerSheets = new QPushButton(QStringLiteral("&Fermer"), Frm_Excel);
    Cmd_FermerSheets->setObjectName(QStringLiteral("Cmd_FermerSheets"));
    Cmd_FermerSheets->setToolTip(QStringLiteral("Fermer la fenêtre"));
    boutons->addWidget(Cmd_InsExcel);
    boutons->addWidget(Cmd_FermerSheets);
    boutons->addStretch(1);
    ligne->addLayout(boutons);

    auto* filtre = new Filtre(this);
    installEventFilter(filtre);
    BXL_FICXLS->installEventFilter(filtre);
    BXL_SHEETS->installEventFilter(filtre);
    Filtre::colore(BXL_FICXLS, CTL_FICXLS, false);
    Filtre::colore(BXL_SHEETS, CTL_SHEETS, false);

    connect(Cmd_Excel, &QPushButton::clicked, this, &FCOMPO::Calc_EXCEL);
    connect(Cmd_FermerSheets, &QPushButton::clicked, this, &FCOMPO::Cmd_FermerSheets_Click);
    connect(Cmd_InsExcel, &QPushButton::clicked, this, &FCOMPO::Cmd_InsExcel_Click);
    connect(BXL_FICXLS, &QListWidget::currentRowChanged, this, [this] { BXL_FICXLS_Click(); });
    connect(BXL_FICXLS, &QListWidget::itemDoubleClicked, this, [this] { BXL_FICXLS_DblClick(); });
    connect(BXL_SHEETS, &QListWidget::itemDoubleClicked, this, [this] { BXL_SHEETS_DblClick(); });
}

void FCOMPO::revientAWord()
{
    Cmd_Word_Click();
}

void FCOMPO::Calc_EXCEL()
{
    if (!Gl_Excel.isNothing())
        return;
    auto& a = app::applidev();
    auto etape = [](auto&& action) {
        try {
            action();
        } catch (...) {
            const auto e = startup::currentError();
            ui::MsgBox(QStringLiteral("Proc. Calc_EXCEL : ") + QString::number(e.number) + QStringLiteral(" - ") + e.description,
                       ui::vbOKOnly);
        }
    };
    etape([&] {
        Nom_Classeur.clear();
        raise();
        activateWindow();
    });
    if (a.Gl_FichExcel.trimmed().isEmpty() && a.Gl_PathExcel.trimmed().isEmpty()) {
        ui::MsgBox(TRAD(QStringLiteral("Pour utiliser cette fonction, vous devez d'abord")) + QChar(13)
                       + TRAD(QStringLiteral("initialiser le nom du fichier des modèles et le chemin Excel")) + QChar(13)
                       + TRAD(QStringLiteral("dans les paramètres généraux (menu Tables)")),
                   ui::vbOKOnly);
        revientAWord();
        return;
    }
    etape([&] {
        if (a.Gl_FichExcel.trimmed().isEmpty())
            a.Gl_FichExcel = QStringLiteral("*.XLT");
    });
    // A folder that cannot be read, or a pattern that names no file of a folder, cannot be
    // searched; a folder without any template merely finds nothing.
    const QString pattern = a.Gl_FichExcel.trimmed();
    const QFileInfo dossier(dossierExcel());
    const bool cherchable = dossier.isDir() && dossier.isReadable() && dossier.isExecutable()
                            && !pattern.contains(QLatin1Char('/')) && !pattern.contains(QLatin1Char('\\'));
    if (!cherchable) {
        raise();
        ui::MsgBox(TRAD(QStringLiteral("Chemin d'accès aux classeurs EXCEL <") + a.Gl_PathExcel + a.Gl_FichExcel
                        + QStringLiteral("> inconnu ou incorrect ...")),
                   ui::vbOKOnly);
        revientAWord();
        return;
    }
    int n = 0;
    try {
        n = Liste_Classeurs(QString());
    } catch (...) {
        n = 0;
    }
    if (n == 0) {
        raise();
        ui::MsgBox(TRAD(QStringLiteral("Aucun classeur EXCEL trouvé...")), ui::vbOKOnly);
        revientAWord();
        return;
    }
    Typ_Feuille = QStringLiteral("X");
    BXO_TypFeuille[0]->setChecked(true);
    Cmd_FermerSheets->setEnabled(true);
    Cmd_InsExcel->setEnabled(false);
    Frm_Excel->raise();
    Frm_Excel->show();
    const QSignalBlocker bloque(BXL_FICXLS);
    BXL_FICXLS->setCurrentRow(0);
    BXL_FICXLS_Click();
    BXL_FICXLS->setFocus();
}

int FCOMPO::Liste_Classeurs(const QString& subFolder)
{
    const auto& a = app::applidev();
    const QString racine = dossierExcel();
    QStringList sousDossiers, modeles;
    QString dossier = racine;
    if (subFolder.isEmpty()) {
        // The supplier sub-folders: a folder named after a supplier code of the purchasing
        // database. Without that database none is listed, and the templates still are.
        db::RecordsetPtr fou;
        if (a.DB_Achat) {
            try {
                fou = a.DB_Achat->OpenRecordset(QLatin1String(data::TFOU::Table), db::dbOpenTable);
                fou->setIndex(QLatin1String(data::PrimaryKey));
                db::DBEngine::Idle(db::dbFreeLocks);
            } catch (...) {
                fou.reset();
            }
        }
        if (fou) {
            for (const QString& nom : QDir(racine).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase)) {
                services::bestEffort("look the folder up among the suppliers", [&] {
                    fou->Seek(QStringLiteral("="), {nom});
                    db::DBEngine::Idle(db::dbFreeLocks);
                    if (!fou->NoMatch())
                        sousDossiers << QLatin1Char('<') + nom + QLatin1Char('>');
                });
            }
        }
        CTL_PathXLT->setText(a.Gl_PathExcel);
    } else {
        // Only a folder of the Excel folder itself is ever listed.
        if (!sys::codeFitsFileName(subFolder))
            return 0;
        const QString sep = a.Gl_PathExcel.contains(QLatin1Char('\\')) || a.Gl_PathExcel.isEmpty() ? QStringLiteral("\\")
                                                                                                  : QStringLiteral("/");
        CTL_PathXLT->setText(a.Gl_PathExcel + subFolder + sep);
        dossier = racine + subFolder + QLatin1Char('/');
        if (!QFileInfo(dossier).isDir())
            for (const QString& d : QDir(racine).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
                if (d.compare(subFolder, Qt::CaseInsensitive) == 0)
                    dossier = racine + d + QLatin1Char('/');
    }
    // Templates are matched on their names without regard to case ("*.XLT" finds "devis.xlt").
    const QStringList fichiers = QDir(dossier).entryList({a.Gl_FichExcel.trimmed()}, QDir::Files, QDir::Name | QDir::IgnoreCase);
    for (const QString& f : fichiers)
        modeles << f.left(std::max(0, int(f.size()) - 4));
    const QSignalBlocker bloque(BXL_FICXLS);
    BXL_FICXLS->clear();
    if (!subFolder.isEmpty())
        BXL_FICXLS->addItem(QStringLiteral(".."));
    BXL_FICXLS->addItems(sousDossiers);
    BXL_FICXLS->addItems(modeles);
    return int(sousDossiers.size() + modeles.size());
}

void FCOMPO::BXL_FICXLS_Click()
{
    BXL_SHEETS->clear();
    BXL_SHEETS->setEnabled(false);
}

void FCOMPO::BXL_FICXLS_DblClick()
{
    QListWidgetItem* item = BXL_FICXLS->currentItem();
    if (item == nullptr)
        return;
    const QString texte = item->text();
    if (texte.startsWith(QLatin1Char('<'))) {
        QString sous = texte;
        sous.remove(QLatin1Char('<')).remove(QLatin1Char('>'));
        Liste_Classeurs(sous);
        BXL_FICXLS->setCurrentRow(0);
        return;
    }
    if (texte.startsWith(QStringLiteral(".."))) {
        Liste_Classeurs(QString());
        BXL_FICXLS->setCurrentRow(0);
        return;
    }
    ouvreClasseur(texte);
}

QString FCOMPO::classeurDevis(const QString& entree) const
{
    const QString nom = ctx.Dev_Fichier;
    const int point = int(nom.lastIndexOf(QLatin1Char('.')));
    const QString suffixe = (point >= 0 ? nom.mid(point + 1) : QString()) + nom.left(5);
    return sansXlt(entree) + QLatin1Char('_') + suffixe + QStringLiteral(".xls");
}

// ---- The quote workbook ------------------------------------------------------------------------

void FCOMPO::quitteExcel()
{
    services::bestEffort("quit the spreadsheet", [&] {
        if (!Gl_Excel.isNothing())
            Gl_Excel.Quit();
    });
    Gl_Excel = {};
}

void FCOMPO::ouvreClasseur(const QString& entree)
{
    const QString racine = dossierExcel();
    const bool version = modeVersion();
    // The names come from the folder and from the records: they reach a file name only when it
    // lies in the Excel folder itself.
    const QString nomClasseur = version ? classeurDevis(entree) : entree + QStringLiteral(".xls");
    if (!sys::codeFitsFileName(entree) || !sys::codeFitsFileName(nomClasseur)) {
        ui::MsgBox(sys::codeRefusedMessage(sys::codeFitsFileName(entree) ? nomClasseur : entree), ui::vbOKOnly);
        return;
    }
    auto echec = [this](const QString& message) {
        raise();
        if (!message.isEmpty())
            ui::MsgBox(message, ui::vbOKOnly | ui::vbExclamation);
        // An Excel left without a workbook is of no use: it goes, so that the panel starts again.
        try {
            if (!Gl_Excel.isNothing() && Gl_Excel.Workbooks().Count() == 0)
                quitteExcel();
        } catch (...) {
            quitteExcel();
        }
        revientAWord();
    };
    auto tenuPar = [&](const QString& chemin) {
        const QString qui = excel::Workbooks::heldBy(chemin);
        if (qui.isEmpty())
            return false;
        echec(TRAD(QStringLiteral("Le classeur ")) + chemin + TRAD(QStringLiteral(" est déjà ouvert par ")) + qui
              + QStringLiteral(".") + QChar(13)
              + TRAD(QStringLiteral("Il ne peut être ni ouvert ni remplacé ici tant qu'il l'est.")));
        return true;
    };

    if (Gl_Excel.isNothing()) {
        try {
            Gl_Excel = excel::Application::create();
        } catch (...) {
            Gl_Excel = {};
            echec(TRAD(QStringLiteral("Le tableur n'a pas pu être lancé : ")) + descriptionCourante());
            return;
        }
    } else {
        raise();
        if (ui::MsgBox(TRAD(QStringLiteral("Confirmez-vous le changement de classeur")), ui::vbYesNo) != ui::vbYes) {
            revientAWord();
            return;
        }
        services::bestEffort("close the workbooks before changing workbook", [&] {
            Gl_Excel.Workbooks().Close();
        });
        Nom_Classeur.clear();
        Cmd_InsExcel->setEnabled(false);
    }
    BXL_SHEETS->clear();
    BXL_SHEETS->setEnabled(false);

    std::optional<Sablier> sablier(std::in_place);
    if (!version) {
        // The model workbook of a quote type is never made here: it is opened when it exists.
        const QString modele = fichierDans(racine, nomClasseur);
        if (modele.isEmpty()) {
            sablier.reset();
            echec(TRAD(QStringLiteral("Le classeur modèle ")) + racine + nomClasseur + TRAD(QStringLiteral(" est introuvable.")));
            return;
        }
        if (tenuPar(modele))
            return;
        try {
            Gl_Excel.Workbooks().Open(modele);
        } catch (...) {
            const QString d = descriptionCourante();
            sablier.reset();
            echec(TRAD(QStringLiteral("Le classeur ")) + modele + TRAD(QStringLiteral(" n'a pas pu être ouvert : ")) + d);
            return;
        }
        Fl_NouveauClasseur = true;
    } else {
        const QString existant = fichierDans(racine, nomClasseur);
        bool garder = false;
        if (!existant.isEmpty()) {
            sablier.reset();
            if (tenuPar(existant))
                return;
            garder = ui::MsgBox(TRAD(QStringLiteral("Un classeur Excel de ce type existe déjà pour ce devis")) + QChar(13)
                                    + TRAD(QStringLiteral("Voulez-vous le conserver? ")),
                                ui::vbYesNo)
                     == ui::vbYes;
            if (!garder) {
                Active_Feuilles();
                // Refused, the workbook stays as it is and nothing is made.
                if (ui::MsgBox(TRAD(QStringLiteral("Confirmez-vous l'écrasement du classeur existant")), ui::vbYesNo) != ui::vbYes) {
                    echec(QString());
                    return;
                }
            }
            sablier.emplace();
        }
        if (garder) {
            try {
                Gl_Excel.Workbooks().Open(existant);
            } catch (...) {
                const QString d = descriptionCourante();
                sablier.reset();
                echec(TRAD(QStringLiteral("Le classeur ")) + existant + TRAD(QStringLiteral(" n'a pas pu être ouvert : ")) + d);
                return;
            }
            Fl_NouveauClasseur = false;
        } else {
            // The template of the folder listed, the workbook in the Excel folder itself. The new
            // workbook is saved whole over the old one's name: the old file goes only once the new
            // one is written.
            QString dossierModele = sys::toLocalPath(CTL_PathXLT->text());
            if (CTL_PathXLT->text().trimmed().isEmpty())
                dossierModele = racine;
            const QString modele = fichierDans(dossierModele, entree + QStringLiteral(".xlt"));
            const QString cible = existant.isEmpty() ? racine + nomClasseur : existant;
            if (modele.isEmpty()) {
                sablier.reset();
                echec(TRAD(QStringLiteral("Le modèle de classeur ")) + CTL_PathXLT->text() + entree + QStringLiteral(".xlt")
                      + TRAD(QStringLiteral(" est introuvable.")));
                return;
            }
            excel::Workbook nouveau;
            try {
                nouveau = Gl_Excel.Workbooks().Add(modele);
                nouveau.SaveAs(cible, nouveau.FileFormat());
            } catch (...) {
                const QString d = descriptionCourante();
                services::bestEffort("close the workbook that could not be made", [&] {
                    if (!nouveau.isNull())
                        nouveau.Close(false);
                });
                sablier.reset();
                echec(TRAD(QStringLiteral("Le classeur ")) + cible + TRAD(QStringLiteral(" n'a pas pu être créé : ")) + d);
                return;
            }
            Fl_NouveauClasseur = true;
        }
    }

    services::bestEffort("list the workbook's sheets", [&] {
        const QStringList feuilles = Gl_Excel.ActiveWorkbook().Worksheets().names();
        BXL_SHEETS->addItems(feuilles);
        if (!feuilles.isEmpty())
            BXL_SHEETS->setCurrentRow(0);
    });
    sablier.reset();
    BXL_SHEETS->setEnabled(true);
    BXL_SHEETS->setFocus();
}

// ---- The sheet and its named cells ---------------------------------------------------------------

void FCOMPO::placeExcel()
{
    const auto& a = app::applidev();
    Gl_Excel.setVisible(true);
    Gl_Excel.setWindowState(excel::xlNormal);
    const bool plein = Form_Compo && Form_Compo->isMaximized();
    const int largeur = plein ? ui::screenWidthTwips() : ui::screenWidthTwips() - Marge_Droite;
    Gl_Excel.setLeft(0);
    Gl_Excel.setTop(plein ? 0 : a.Haut_Menu / 20.0);
    Gl_Excel.setWidth(largeur / 20.0);
    // Down to the composition's title bar: both heights are whole windows, frames included.
    Gl_Excel.setHeight(std::max(0, a.Haut_Zone - (ui::heightTwips(this) + ui::frameHeightTwips(this))) / 20.0);
}

void FCOMPO::BXL_SHEETS_DblClick()
{
    if (Gl_Excel.isNothing() || BXL_SHEETS->currentItem() == nullptr)
        return;
    bool rafraichir = true;
    try {
        if (!Fl_NouveauClasseur)
            rafraichir = ui::MsgBox(TRAD(QStringLiteral("Souhaitez-vous raffraichir les données")), ui::vbYesNo) == ui::vbYes;
        excel::Workbook classeur = Gl_Excel.ActiveWorkbook();
        Nom_Classeur = classeur.Name();
        Cmd_InsExcel->setEnabled(true);
        QCoreApplication::processEvents();
        if (!Gl_Excel.Visible())
            placeExcel();
        excel::Worksheet feuille = classeur.Worksheets().Item(BXL_SHEETS->currentItem()->text());
        feuille.Activate();
        feuille.Range(QStringLiteral("A1")).Select();
        Num_Feuille = BXL_SHEETS->currentRow();
    } catch (...) {
        const QString d = descriptionCourante();
        raise();
        ui::MsgBox(QStringLiteral("Proc. BXL_SHEETS_DBLCLICK : ") + d, ui::vbOKOnly);
        revientAWord();
        return;
    }
    if (modeVersion() && rafraichir) {
        // The sheet repaints once, when every cell is written.
        services::bestEffort("stop the sheet's repaints while its cells are written", [&] {
            Gl_Excel.setScreenUpdating(false);
        });
        remplitCellulesNommees();
        services::bestEffort("let the sheet repaint", [&] {
            Gl_Excel.setScreenUpdating(true);
        });
    }
    services::bestEffort("put the cursor on the sheet's first cell", [&] {
        Gl_Excel.ActiveSheet().Range(QStringLiteral("A1")).Select();
    });
    // Each workbook of the spreadsheet is a window of its own, already placed beside the
    // composition: there is no inner window to maximise.
    BXL_SHEETS->clearSelection();
    BXL_SHEETS->setCurrentRow(-1);
    Cmd_InsExcel->setEnabled(true);
    Affiche_Excel();
}

void FCOMPO::remplitCellulesNommees()
{
    excel::Worksheet feuille;
    try {
        feuille = Gl_Excel.ActiveSheet();
    } catch (...) {
        return;
    }
    // Each value goes in as the user would type it: a date text becomes a date, a number a
    // number, any other text stays text ("=..." included); a name the sheet cannot see is skipped.
    auto ecrit = [&](const QString& nom, const std::function<void(const excel::Range&)>& valeur) {
        // The value goes straight into the name's first cell: selecting each cell in turn would
        // only repaint the sheet (the entry the user may have left pending was committed when A1
        // was selected).
        excel::Range r;
        try {
            r = feuille.Range(nom);
        } catch (...) {
            return;
        }
        services::bestEffort("write a named cell of the sheet", [&] {
            valeur(r);
        });
    };
    auto texte = [&](const QString& nom, const std::optional<QString>& v) {
        if (v)
            ecrit(nom, [&](const excel::Range& r) { r.enter(*v); });
    };
    // The dossier's header goes in only for a version: a type's model has no dossier, and the
    // template's cells keep what they hold.
    const bool dossier = modeVersion();
    auto entete = [dossier](const QString& v) -> std::optional<QString> {
        return dossier ? std::optional<QString>(v) : std::nullopt;
    };

    // NUMDEV: the company code, the dossier and version as numbers.
    std::optional<QString> numdev;
    bool okV = false;
    const qlonglong v = ctx.Dev_NSeq.trimmed().toLongLong(&okV);
    if (dossier && okV)
        numdev = ctx.Dev_Soc + QStringLiteral("%1").arg(qlonglong(ctx.Dev_NumDoss), 5, 10, QLatin1Char('0'))
                 + QLatin1Char('-') + QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0'));
    texte(QStringLiteral("NUMDEV"), numdev);
    texte(QStringLiteral("CODCLI"), entete(entete_.CodeClient));
    texte(QStringLiteral("COMMERCIAL"), entete(entete_.Commercial));
    texte(QStringLiteral("NOMCAL"), ctx.Dev_NomCal);
    texte(QStringLiteral("CM"), entete(entete_.CM));
    texte(QStringLiteral("LIBOPE"), entete(entete_.Operation));
    texte(QStringLiteral("DATDEV"), entete(entete_.DateDevis));
    texte(QStringLiteral("STYPTRAV"), entete(entete_.SousTypeTravaux));
    for (int n = 1; n <= 15; ++n)
        texte(QStringLiteral("AFFUSER%1").arg(n), entete(entete_.champLibre(n - 1)));

    // The customer of the dossier, sought in the kept customer recordset.
    const QString code = entete_.CodeClient;
    auto& rs = app::applidev().RS_Cli;
    bool trouve = false;
    try {
        if (rs) {
            rs->Seek(QStringLiteral("="), {code});
            trouve = !rs->NoMatch();
        }
    } catch (...) {
        trouve = false;
    }
    if (!trouve) {
        services::bestEffort("let the sheet repaint", [&] {
            Gl_Excel.setScreenUpdating(true);
        });
        raise();
        ui::MsgBox(TRAD(QStringLiteral("Client ")) + code + TRAD(QStringLiteral(" inconnu")), ui::vbOKOnly);
        return;
    }
    namespace T = data::TCLI;
    const std::pair<const char*, const char*> clients[] = {
        {"CLIUSER1", T::USER1},   {"CLIUSER2", T::USER2}, {"CLINOTES1", T::Notes1}, {"CLINOTES2", T::Notes2},
        {"CLINOTES3", T::Notes3}, {"CLIRS", T::RS},       {"CLIADR1", T::ADR1},     {"CLIADR2", T::ADR2},
        {"CLICODP", T::CODP},     {"CLIVILLE", T::VILLE}, {"CLIPAYS", T::Pays},     {"CLITEL", T::TEL1},
        {"CLIFAX", T::FAX1},      {"CLICONTACT", T::CONTACT1},
    };
    for (const auto& [nom, champClient] : clients) {
        ecrit(QLatin1String(nom), [&](const excel::Range& r) {
            // A field without value leaves the cell empty.
            const QVariant v = rs->value(QLatin1String(champClient));
            if (v.isNull() || !v.isValid())
                r.ClearContents();
            else
                r.enter(services::textOrEmpty(v));
        });
    }
}

// ---- Closing ---------------------------------------------------------------------------------------

bool FCOMPO::fermeClasseurExcel(bool aLaFermeture)
{
    if (Gl_Excel.isNothing())
        return true;
    excel::Workbook classeur;
    services::bestEffort("find the quote's workbook by its name", [&] {
        if (!Nom_Classeur.isEmpty())
            classeur = Gl_Excel.Workbooks().Item(Nom_Classeur);
    });
    services::bestEffort("take the spreadsheet's active workbook", [&] {
        if (classeur.isNull())
            classeur = Gl_Excel.ActiveWorkbook();
    });
    bool modifie = false;
    services::bestEffort("read whether the workbook holds changes", [&] {
        modifie = !classeur.isNull() && classeur.isOpen() && !classeur.Saved();
    });
    if (modifie) {
        raise();
        if (ui::MsgBox(TRAD(QStringLiteral("Voulez-vous enregistrer votre fichier Excel")), ui::vbYesNo) == ui::vbYes) {
            try {
                classeur.Save();
            } catch (...) {
                // The work stays in the spreadsheet, shown, for the user to save it there.
                const QString d = descriptionCourante();
                QString nom;
                services::bestEffort("show the workbook left unsaved", [&] {
                    nom = classeur.FullName();
                    Gl_Excel.setVisible(true);
                });
                ui::MsgBox(TRAD(QStringLiteral("Le classeur ")) + nom + TRAD(QStringLiteral(" n'a pas pu être enregistré : ")) + d
                               + QChar(13) + TRAD(QStringLiteral("Il reste ouvert dans le tableur.")),
                           ui::vbOKOnly | ui::vbExclamation);
                if (aLaFermeture)
                    Gl_Excel = {};
                return false;
            }
        } else {
            services::bestEffort("mark the workbook as not to be saved", [&] {
                classeur.setSaved(true);
            });
        }
    }
    quitteExcel();
    return true;
}

void FCOMPO::Cmd_FermerSheets_Click()
{
    if (!Gl_Excel.isNothing() && !fermeClasseurExcel(false))
        return;
    Frm_Excel->hide();
    Frm_Excel->lower();
}

bool FCOMPO::Affiche_Excel()
{
    services::bestEffort("bring the spreadsheet forward", [&] {
        if (!Gl_Excel.isNothing())
            Gl_Excel.Activate();
    });
    return true;
}

void FCOMPO::Active_Feuilles()
{
    BXL_SHEETS->setFocus();
    raise();
    activateWindow();
}

}  // namespace composition
