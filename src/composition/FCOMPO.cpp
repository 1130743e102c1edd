#include "composition/FCOMPO.h"

#include "data/names.h"
#include "platform/sys/files.h"
#include "platform/sys/paths.h"
#include "platform/ui/app.h"
#include "platform/ui/bound/datasource.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/screen.h"
#include "platform/ui/windows.h"
#include "services/TRAD.h"
#include "services/buttonbar.h"
#include "services/grids/data_routines.h"
#include "app/APPLIDEV.h"
#include "startup/FSPLASH.h"
#include "startup/M_WINDOWS.h"
#include "startup/documents.h"
#include "startup/macros.h"
#include "startup/trap.h"
#include "app/composition_entry.h"
#include "services/formats.h"
#include "services/values.h"
#include "services/best_effort.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace composition {

using services::TRAD;

namespace {

const QString kCaption = QStringLiteral("KORVANEX: Composition des documents devis / modèles");
// The window's designed height.
constexpr int kHauteurTwips = 4200;

// What failed, in the words of the layer that failed; call inside a catch block.
QString descriptionCourante(const std::source_location& where = std::source_location::current())
{
    return startup::currentError(where).description;
}

QString documentPerduTexte()
{
    return TRAD(QStringLiteral("Le document composé n'est plus ouvert dans le traitement de texte : rien n'a été enregistré."));
}

}  // namespace

const QStringList& codesColonnes()
{
    static const QStringList codes{"CODART", "LIBART", "QTE",   "UNITE", "PUBRUT", "PCREM", "PUNET",
                                   "MTNET",  "MTBRUT", "MTREM", "USER1", "USER2",  "USER3", "USER4",
                                   "REMPL",  "POIDS",  "PDR",   "MTPDR", "CODFOURN", "TXTVA", "POIDSTOT"};
    return codes;
}

const QStringList& codesAvecNumero()
{
    static const QStringList codes{"CODART", "LIBART", "QTE",   "UNITE", "PUBRUT", "PUNET",    "PDR",   "PCREM",
                                   "MTREM",  "MTBRUT", "MTNET", "MTPDR", "POIDS",  "POIDSTOT", "CODFOURN", "TXTVA"};
    return codes;
}

QString numeroDevis(const QString& soc, const QString& fichier)
{
    return soc + fichier.left(5) + QLatin1Char('-') + fichier.mid(6, 2);
}

QStringList lignesAdresse(const QString& adr1, const QString& adr2, const QString& adr3, const QString& codp,
                          const QString& ville, const QString& libellePays)
{
    QStringList lignes;
    for (const QString& l : {adr1, adr2, adr3})
        if (!l.trimmed().isEmpty())
            lignes << l;
    lignes << codp + QStringLiteral("   ") + ville;
    if (!libellePays.trimmed().isEmpty())
        lignes << libellePays;
    while (lignes.size() < 4)
        lignes << QStringLiteral(" ");
    return lignes;
}

// ---------------------------------------------------------------------------------------------

FCOMPO::FCOMPO(QWidget* caller, const Contexte& contexte, const app::EnteteDevis& entete, app::AppliqueRetour retour,
               QWidget* parent)
    : QWidget(parent), Form_Compo(caller), ctx(contexte), entete_(entete), retour_(std::move(retour))
{
    setObjectName(QStringLiteral("FCOMPO"));
    setWindowTitle(kCaption);
    setAttribute(Qt::WA_DeleteOnClose, false);
    buildControls();
    veille_ = new QTimer(this);
    veille_->setInterval(500);
    connect(veille_, &QTimer::timeout, this, &FCOMPO::Surveille_Document);
}

FCOMPO::~FCOMPO()
{
    // A window destroyed without its closing (the program ending) leaves no lock behind.
    Verrou.release();
}

bool FCOMPO::modeVersion() const { return entete_.Origine == app::Lanceur::Version; }
bool FCOMPO::modeModele() const { return entete_.Origine == app::Lanceur::Modele; }

int FCOMPO::col(const QString& code) const
{
    auto it = Col.find(code);
    return it == Col.end() ? 0 : it->second;
}

void FCOMPO::rendAuLanceur(const app::RetourComposition& retour)
{
    if (retour_)
        retour_(retour);
}

QVariant FCOMPO::client(const QString& field) const
{
    auto& rs = app::applidev().RS_Cli;
    if (!rs || rs->Eof() || rs->Bof() || !rs->hasField(field))
        return QVariant();
    return rs->value(field);
}

// ---- Controls --------------------------------------------------------------------------------

void FCOMPO::buildControls()
{
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(4, 4, 4, 4);
    root->setSpacing(4);

    auto* haut = new QHBoxLayout;
    root->addLayout(haut, 1);

    // The four lists (options, stock articles, labour sections, non-stock articles).
    buildListes();
    haut->addWidget(SST_PROD, 3);

    auto* droite = new QVBoxLayout;
    haut->addLayout(droite, 2);

    // The entry line.
    droite->addWidget(construitLigneSaisie());

    // Tariff modes.
    auto* modes = new QHBoxLayout;
    Frm_PrixMat = new QGroupBox(QStringLiteral("Tarif matières"), this);
    Frm_PrixMat->setObjectName(QStringLiteral("Frm_PrixMat"));
    auto* lm = new QHBoxLayout(Frm_PrixMat);
    const QStringList mat{QStringLiteral("Revient"), QStringLiteral("Vente 1"), QStringLiteral("Vente 2")};
    for (int i = 0; i < 3; ++i) {
        BXO_PrixMat[i] = new QRadioButton(mat[i], Frm_PrixMat);
        BXO_PrixMat[i]->setObjectName(QStringLiteral("BXO_PrixMat(%1)").arg(i));
        BXO_PrixMat[i]->setAutoExclusive(false);
        lm->addWidget(BXO_PrixMat[i]);
        connect(BXO_PrixMat[i], &QRadioButton::clicked, this, [this, i] { tarifMat(i); });
    }
    Frm_PrixMO = new QGroupBox(QStringLiteral("Tarif main d'oeuvre"), this);
    Frm_PrixMO->setObjectName(QStringLiteral("Frm_PrixMO"));
    auto* lo = new QHBoxLayout(Frm_PrixMO);
    const QStringList mo{QStringLiteral("Revient"), QStringLiteral("Vente")};
    for (int i = 0; i < 2; ++i) {
        BXO_PrixMO[i] = new QRadioButton(mo[i], Frm_PrixMO);
        BXO_PrixMO[i]->setObjectName(QStringLiteral("BXO_PrixMO(%1)").arg(i));
        BXO_PrixMO[i]->setAutoExclusive(false);
        lo->addWidget(BXO_PrixMO[i]);
        connect(BXO_PrixMO[i], &QRadioButton::clicked, this, [this, i] { tarifMO(i); });
    }
    modes->addWidget(Frm_PrixMat);
    modes->addWidget(Frm_PrixMO);
    droite->addLayout(modes);

    CTL_Etat = new QLabel(this);
    CTL_Etat->setObjectName(QStringLiteral("CTL_Etat"));
    CTL_Etat->setWordWrap(true);
    droite->addWidget(CTL_Etat);
    droite->addStretch(1);

    // Panels of the recalculation and the workbook link, behind the other controls.
    Frm_Excel = new QGroupBox(QStringLiteral("Classeur"), this);
    Frm_Excel->setObjectName(QStringLiteral("Frm_Excel"));
    Frm_Excel->hide();
    Frm_renta = new QGroupBox(QStringLiteral("Rentabilité"), this);
    Frm_renta->setObjectName(QStringLiteral("Frm_renta"));
    Frm_renta->hide();
    Frm_Message = new QGroupBox(this);
    Frm_Message->setObjectName(QStringLiteral("Frm_Message"));
    Frm_Message->hide();

    // The bottom button strip.
    Frm_boutons_BarreBas = new QWidget(this);
    Frm_boutons_BarreBas->setObjectName(QStringLiteral("Frm_boutons_BarreBas"));
    auto* bas = new QHBoxLayout(Frm_boutons_BarreBas);
    bas->setContentsMargins(0, 0, 0, 0);
    auto bouton = [&](const char* name, const QString& caption, const QString& tip) {
        auto* b = new QPushButton(caption, Frm_boutons_BarreBas);
        b->setObjectName(QLatin1String(name));
        b->setToolTip(tip);
        bas->addWidget(b);
        return b;
    };
    Cmd_Update = bouton("Cmd_Update", QStringLiteral("     &Enreg. Doc."), QStringLiteral("Enregistrer le document"));
    Cmd_Word = bouton("Cmd_Word", QStringLiteral("&Word"), QStringLiteral("Réaffichage de la fenêtre Word"));
    Cmd_Images = bouton("Cmd_Images", QStringLiteral("&Images"), QStringLiteral("Images et documents liés à l'article"));
    // The commands of the line engine, the tables, the totals and the workbook: their availability
    // follows the text's column map (the command strip gives them their pictures and tooltips).
    Cmd_Bas = bouton("Cmd_Bas", QStringLiteral("Insérer en &fin"), QStringLiteral("Ajouter l'article en fin de tableau"));
    Cmd_Haut = bouton("Cmd_Haut", QStringLiteral("Insérer &avant"), QStringLiteral("Ajouter l'aticle au dessus du pointeur"));
    Cmd_Tableau = bouton("Cmd_Tableau", QStringLiteral("&Tableau"), QStringLiteral("Nouveau tableau"));
    Cmd_Calc = bouton("Cmd_Calc", QStringLiteral("&Calcul"), QStringLiteral("Décomposition"));
    Cmd_Options = bouton("Cmd_Options", QStringLiteral("&Options"), QStringLiteral("Options de valorisation et d'impression"));
    Cmd_Renta = bouton("Cmd_Renta", QStringLiteral("&Rentabilité"), QStringLiteral("Visualisation de la marge"));
    Cmd_Masque = bouton("Cmd_Masque", QStringLiteral("&Masquer"), QStringLiteral("Masquage pour l'impression"));
    Cmd_Excel = bouton("Cmd_Excel", QStringLiteral("E&xcel"), QStringLiteral("Chargement feuille de calcul Excel"));
    // The recalculations, shown by Cmd_Calc and F8.
    M_RECALC = new QMenu(QStringLiteral("Recalculs"), this);
    M_RECALC->setObjectName(QStringLiteral("M_RECALC"));
    auto entree_menu = [&](const char* name, const QString& caption) {
        QAction* a = M_RECALC->addAction(caption);
        a->setObjectName(QLatin1String(name));
        return a;
    };
    M_RECALCSIMPLE = entree_menu("M_RECALCSIMPLE", QStringLiteral("Totalisation"));
    M_AJUSTCOEF = entree_menu("M_AJUSTCOEF", QStringLiteral("ReAjustements "));
    M_RECALC->addSeparator();
    M_MAJO = entree_menu("M_MAJO", QStringLiteral("Majoration du Total HT Net"));
    M_RECALC->addSeparator();
    M_MAJLIBART = entree_menu("M_MAJLIBART", QStringLiteral("Maj des désignations (articles stock)"));
    construitMenuTableaux();
    connect(Cmd_Bas, &QPushButton::clicked, this, &FCOMPO::AjoutFin_Arti);
    connect(Cmd_Haut, &QPushButton::clicked, this, &FCOMPO::Insert_Arti);
    connect(Cmd_Options, &QPushButton::clicked, this, &FCOMPO::Affiche_Options);
    connect(Cmd_Renta, &QPushButton::clicked, this, &FCOMPO::Affiche_Renta);
    bas->addStretch(1);
    QFrame* macros = startup::addMacroBar(Frm_boutons_BarreBas);
    macros->setFixedSize(macros->size());
    bas->addWidget(macros);
    Cmd_Close = bouton("Cmd_Close", QStringLiteral("&Quitter"), QStringLiteral("Quitter la composition"));
    root->addWidget(Frm_boutons_BarreBas);

    connect(Cmd_Update, &QPushButton::clicked, this, &FCOMPO::Cmd_Update_Click);
    connect(Cmd_Close, &QPushButton::clicked, this, &FCOMPO::Cmd_Close_Click);
    connect(Cmd_Word, &QPushButton::clicked, this, &FCOMPO::Cmd_Word_Click);
    connectListes();
    // The workbook link's panel, with Cmd_Excel and F9.
    construitPanneauExcel();
    // The options and profitability panels (F11, F12).
    construitPanneaux();
    // The totalisation's entries and its profitability frame.
    construitTotalisation();
    // The command strip, its menus and the window's keys; the print masking behind "Appliquer".
    construitCommandes();
    // The price adjustment panel, with M_AJUSTCOEF.
    construitPanneauAjuster();
}

void FCOMPO::tarifMat(int index)
{
    static const char* modes[] = {"R", "V", "P"};
    for (int i = 0; i < 3; ++i)
        BXO_PrixMat[i]->setChecked(i == index);
    Tar_Mat = QLatin1String(modes[index]);
}

void FCOMPO::tarifMO(int index)
{
    static const char* modes[] = {"R", "V"};
    for (int i = 0; i < 2; ++i)
        BXO_PrixMO[i]->setChecked(i == index);
    Tar_MO = QLatin1String(modes[index]);
}

// ---- Loading ---------------------------------------------------------------------------------

void FCOMPO::placeWindow()
{
    const auto& a = app::applidev();
    ui::setHeightTwips(this, kHauteurTwips);
    const int largeur = ui::screenWidthTwips() - Marge_Droite;
    // The bottom of the whole window, title bar included, on the bottom of the work area.
    const int haut = a.Haut_Menu + a.Haut_Zone - (ui::heightTwips(this) + ui::frameHeightTwips(this));
    ui::moveTwips(this, 0, haut, largeur, kHauteurTwips);
}

void FCOMPO::Form_Load()
{
    auto etape = [this](auto&& action) {
        try {
            action();
        } catch (...) {
            const QString d = descriptionCourante();
            ui::MsgBox(QStringLiteral("Proc. FCOMPO.load : ") + QString::number(startup::currentError().number)
                           + QStringLiteral("  - ") + d,
                       ui::vbOKOnly);
        }
    };
    auto& a = app::applidev();
    etape([&] { Marge_Droite = ui::screenWidthTwips() == 12000 ? 0 : 2445; });
    etape([&] { services::Init_Separateur(this); });
    Fl_PremActiv = true;
    etape([&] { placeWindow(); });
    etape([&] {
        if (modeVersion())
            services::Eteindre_Menu(QStringLiteral("CMD_M_DEVI_DEVIS"));
        else if (modeModele())
            services::Eteindre_Menu(QStringLiteral("CMD_M_TABL_TYPE"));
        services::Allumer_Menu(QStringLiteral("CMD_M_COMPO"));
    });
    Fl_Init = true;
    etape([&] { services::Init_Data(this, a.Rep_Devis + a.Mdb_Devis); });
    Fl_ArtiCree = false;
    etape([&] { Init_Listes(); });
    etape([&] {
        RS_Pays.reset();
        if (!a.Rep_Com.isEmpty() && a.DB_Com)
            RS_Pays = a.DB_Com->OpenRecordset(QString(data::TPAYS::Table), db::dbOpenDynaset, db::dbReadOnly);
    });
    Code_Arti.clear();
    EditerDevis();
    if (!Fl_Init)
        return;
    etape([&] {
        if (a.Rep_Stock.isEmpty())
            M_AJUSTCOEF->setEnabled(false);
        Mode_Ajust = 0;
        Ajust_Val1 = Ajust_Val2 = Ajust_Val3 = Ajust_Val4 = 0;
        Type_Feuille.clear();
        Coef_Prix = 1.0;
        Frm_Excel->lower();
        Frm_renta->lower();
        Frm_renta->hide();
        Frm_Message->lower();
        for (auto* b : BXO_PrixMat)
            b->setChecked(false);
        const QStringList mat{QStringLiteral("R"), QStringLiteral("V"), QStringLiteral("P")};
        if (mat.contains(ctx.Dev_TarMat))
            BXO_PrixMat[mat.indexOf(ctx.Dev_TarMat)]->setChecked(true);
        else
            ui::MsgBox(TRAD(QStringLiteral("Le mode de tarification matières n'est pas correctement initialisé")),
                       ui::vbOKOnly);
        for (auto* b : BXO_PrixMO)
            b->setChecked(false);
        const QStringList mo{QStringLiteral("R"), QStringLiteral("V")};
        if (mo.contains(ctx.Dev_TarMO))
            BXO_PrixMO[mo.indexOf(ctx.Dev_TarMO)]->setChecked(true);
        else
            ui::MsgBox(TRAD(QStringLiteral("Le mode de tarification main d'oeuvre n'est pas correctement initialisé")),
                       ui::vbOKOnly);
        Tar_Mat = ctx.Dev_TarMat;
        Tar_MO = ctx.Dev_TarMO;
        setWindowTitle(windowTitle() + QString(20, QLatin1Char(' ')) + a.Lib_Donnees);
    });
    startup::Affiche_Barre_Macro(this);
    if (!Doc_Compo.isNull())
        veille_->start();
}

void FCOMPO::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        Form_Activate();
}

// ---- The lock --------------------------------------------------------------------------------

QString FCOMPO::cheminTexte() const
{
    const auto& a = app::applidev();
    if (modeModele())
        return a.Rep_Devis + ctx.Dev_Fichier;
    return startup::Rech_Doc(a.Rep_Devis, ctx.Dev_Fichier);
}

bool FCOMPO::prendVerrou()
{
    // The names come from the records: a company or type code reaches a file name only when it
    // can name a file inside the texts folder.
    const auto& a = app::applidev();
    const QString type = ctx.Dev_Modele.startsWith(a.Rep_Devis) ? ctx.Dev_Modele.mid(a.Rep_Devis.size()) : QString();
    const bool nomsValides = !ctx.Dev_Fichier.isEmpty() && sys::codeFitsFileName(ctx.Dev_Fichier)
                             && (modeModele() || (sys::codeFitsFileName(ctx.Dev_Soc) && !ctx.Dev_Soc.isEmpty()
                                                  && (!ctx.Dev_Nouveau || (!type.isEmpty() && sys::codeFitsFileName(type)))));
    if (!nomsValides) {
        ui::MsgBox(sys::codeRefusedMessage(modeModele() ? ctx.Dev_Fichier
                                                              : (sys::codeFitsFileName(ctx.Dev_Soc) ? type : ctx.Dev_Soc)),
                   ui::vbOKOnly);
        return false;
    }
    const QString chemin = cheminTexte();
    if (chemin.isEmpty())
        return false;
    const QString local = sys::toLocalPath(chemin);
    TextLock::Result pris = Verrou.take(local);
    if (pris == TextLock::Result::HeldElsewhere && !TextLock::checkableHere(Verrou.holder())) {
        // Another workstation's lock (or one still being written): nothing here can tell whether
        // it still composes the text. The user is told which lock and since when, and decides.
        const TextLock::Holder vu = Verrou.holder();
        const QString poste = vu.workstation.isEmpty() ? TRAD(QStringLiteral("inconnu")) : vu.workstation;
        const int r = ui::MsgBox(TRAD(QStringLiteral("Le texte ")) + chemin + TRAD(QStringLiteral(" est en cours de composition sur le poste "))
                                     + poste + QStringLiteral(".") + QStringLiteral("\r\n")
                                     + TRAD(QStringLiteral("Son verrou ")) + TextLock::lockPathFor(local) + TRAD(QStringLiteral(" a été posé il y a "))
                                     + TextLock::ageText(vu) + QStringLiteral(".") + QStringLiteral("\r\n")
                                     + TRAD(QStringLiteral("Si ce poste ne compose plus ce texte, voulez-vous le reprendre ici ?")),
                                 ui::vbYesNo | ui::vbExclamation | ui::vbDefaultButton2);
        if (r != ui::vbYes)
            return false;
        pris = Verrou.takeOver(local, vu);
    }
    switch (pris) {
    case TextLock::Result::Taken:
        return true;
    case TextLock::Result::HeldElsewhere:
        ui::MsgBox(TRAD(QStringLiteral("Le texte ")) + chemin + TRAD(QStringLiteral(" est en cours de composition sur le poste "))
                       + Verrou.holder().workstation + QStringLiteral(".") + QStringLiteral("\r\n")
                       + TRAD(QStringLiteral("Il ne peut être ni composé ni enregistré ici tant que ce poste le compose.")),
                   ui::vbOKOnly | ui::vbExclamation);
        return false;
    case TextLock::Result::Failed:
        break;
    }
    ui::MsgBox(TRAD(QStringLiteral("Le texte ")) + chemin + TRAD(QStringLiteral(" ne peut pas être réservé pour la composition : "))
                   + Verrou.error(),
               ui::vbOKOnly | ui::vbExclamation);
    return false;
}

bool FCOMPO::verrouToujoursTenu()
{
    if (Verrou.stillHeld())
        return true;
    // Removed meanwhile: taken again when free; refused when another workstation took it.
    if (Verrou.take(Verrou.textPath()) == TextLock::Result::Taken)
        return true;
    ui::MsgBox(TRAD(QStringLiteral("Le texte ")) + Verrou.textPath() + TRAD(QStringLiteral(" est en cours de composition sur le poste "))
                   + Verrou.holder().workstation + QStringLiteral(".") + QStringLiteral("\r\n")
                   + TRAD(QStringLiteral("Il n'a pas été enregistré.")),
               ui::vbOKOnly | ui::vbExclamation);
    return false;
}

// ---- Opening ---------------------------------------------------------------------------------

void FCOMPO::liraClient()
{
    ctx.Dev_RemCli = 0;
    Dev_TauxMOCli = 0;
    ctx.Dev_CategCli.clear();
    if (!modeVersion())
        return;
    const QVariant rem = client(QString(data::TCLI::PCRemise));
    if (rem.isNull() || rem.toString().isEmpty())
        return;
    ctx.Dev_RemCli = rem.toDouble();
    ctx.Dev_CategCli = services::textOrEmpty(client(QString(data::TCLI::Categ)));
    const QVariant taux = client(QString(data::TCLI::TauxMDO));
    Dev_TauxMOCli = taux.isNull() || taux.toString().isEmpty() ? 0 : taux.toDouble();
}

void FCOMPO::chercheCommercial()
{
    nomCommercial_.clear();
    telCommercial_.clear();
    mailCommercial_.clear();
    auto& a = app::applidev();
    if (a.Rep_Com.isEmpty() || !a.DB_Com)
        return;
    if (!RS_Cal)
        RS_Cal = a.DB_Com->OpenRecordset(QString(data::TCAL::Table), db::dbOpenDynaset, db::dbReadOnly);
    RS_Cal->FindFirst(QStringLiteral("TCAL_CODE = ") + db::quoteText(entete_.Commercial));
    if (RS_Cal->NoMatch())
        return;
    nomCommercial_ = services::textOrEmpty(RS_Cal->value(QString(data::TCAL::NOM)));
    telCommercial_ = services::textOrEmpty(RS_Cal->value(QString(data::TCAL::TEL)));
    mailCommercial_ = services::textOrEmpty(RS_Cal->value(QString(data::TCAL::MAIL)));
}

void FCOMPO::EditerDevis()
{
    Codes_Colonnes = codesColonnes();
    // The lock comes before anything is opened or created.
    if (!prendVerrou()) {
        Fl_Init = false;
        return;
    }
    auto& w = G_WORD::Gl_Word();
    try {
        w.W_CreationObjet(Obj_Word);
        if (Obj_Word.isNothing()) {
            ui::MsgBox(TRAD(QStringLiteral("WORD n'a pas pu être lancé. ")), ui::vbOKOnly);
            Fl_Init = false;
            Verrou.release();
            return;
        }
        liraClient();
    } catch (...) {
        ui::MsgBox(QStringLiteral("Proc. EditerDevis : ") + descriptionCourante(), ui::vbOKOnly);
        return;
    }
    Signet_Encours.clear();
    try {
        if (!ouvreDocument()) {
            // Nothing was opened, nothing will be saved: the composition does not start.
            Fl_Init = false;
            Verrou.release();
            return;
        }
        if (Doc_Compo.isNull())
            return;
        prendTouchesTexte();
        prepareTexte();
    } catch (...) {
        erreurComposition(descriptionCourante());
    }
}

bool FCOMPO::documentLisible(const QString& chemin, bool modele)
{
    // A file the word processor would read only as characters (random bytes, an empty file, a
    // plain text) would open as an untitled text, and its save would write that over the quote
    // text: it is refused, named, before anything is opened.
    const QString local = sys::toLocalPath(chemin);
    if (Obj_Word.isNothing() || !QFileInfo(local).isFile() || Obj_Word.Documents().isTextDocument(local))
        return true;
    show();
    raise();
    ui::MsgBox(TRAD(modele ? QStringLiteral("Le modèle ") : QStringLiteral("Le texte ")) + chemin
                   + TRAD(QStringLiteral(" n'est pas un document Word lisible.")),
               ui::vbOKOnly | ui::vbExclamation);
    return false;
}

void FCOMPO::placeTexte()
{
    // The office's window exists once it shows a document: it is laid out in the band between
    // the main window and the composition, as wide as the composition, frames included (the
    // office places its own frame from the sizes in points it is given).
    auto& w = G_WORD::Gl_Word();
    const auto& a = app::applidev();
    // Before the composition shows, its side borders are those the desktop gave the main window.
    const QWidget* cadre = isVisible() ? this : ui::mainWindow();
    const int bords = cadre != nullptr && cadre->isVisible() ? cadre->frameGeometry().width() - cadre->width() : 0;
    const int largeur = ui::pixelsToTwips(width() + std::max(0, bords));
    w.W_FenAppAfficher(Obj_Word);
    w.W_FenAppRestauration(Obj_Word);
    w.W_FenAppDeplacement(Obj_Word, QStringLiteral("Microsoft Word"), 0, a.Haut_Menu / 20.0);
    w.W_FenAppDimension(Obj_Word, QStringLiteral("Microsoft Word"), largeur / 20.0,
                        int((ui::topTwips(this) - a.Haut_Menu - 1) / 20));
}

void FCOMPO::prepareTexte()
{
    // What every text shown by the composition goes through, the first opening and a reopening
    // after the office went away alike: the window in its band, the header filled from the
    // dossier, the column map read with the caret in the article table.
    placeTexte();
    Obj_Word.Activate();
    G_WORD::Word_Rapide();
    if (modeVersion())
        Remplit_Entete();
    Lit_Colonnes();
}

bool FCOMPO::ouvreDocument()
{
    auto& w = G_WORD::Gl_Word();
    const auto& a = app::applidev();
    Doc_Compo = {};
    if (modeModele()) {
        G_WORD::Word_Rapide();
        if (!documentLisible(a.Rep_Devis + ctx.Dev_Fichier, true))
            return false;
        if (w.W_FichierOuvrir(Obj_Word, a.Rep_Devis + ctx.Dev_Fichier))
            Doc_Compo = Obj_Word.ActiveDocument();
        return true;
    }
    if (!modeVersion())
        return true;
    Num_Devis = numeroDevis(ctx.Dev_Soc, ctx.Dev_Fichier);
    chercheCommercial();
    if (!ctx.Dev_Nouveau) {
        if (!documentLisible(cheminTexte(), false))
            return false;
        if (w.W_FichierOuvrir(Obj_Word, cheminTexte()))
            Doc_Compo = Obj_Word.ActiveDocument();
        return true;
    }
    // A new text: a copy of the latest earlier version's text, else the type's model.
    const int n = int(ctx.Dev_NSeq.trimmed().toDouble());
    QString precedent;
    for (int v = n - 1; v >= 0 && precedent.isEmpty(); --v) {
        const QString nom = QStringLiteral("%1_%2.%3")
                                .arg(ctx.Dev_NumDoss, 5, 10, QLatin1Char('0'))
                                .arg(v, 2, 10, QLatin1Char('0'))
                                .arg(ctx.Dev_Soc);
        const QString chemin = startup::Rech_Doc(a.Rep_Devis, nom);
        if (!chemin.isEmpty() && QFileInfo(sys::toLocalPath(chemin)).isFile())
            precedent = chemin;
    }
    if (!precedent.isEmpty()) {
        if (!documentLisible(precedent, false))
            return false;
        // The earlier text is the new document's model: the document is a copy, unsaved.
        Doc_Compo = Obj_Word.Documents().Add(sys::toLocalPath(precedent));
        return true;
    }
    const QString modele = G_WORD::modeleDeBase(sys::toLocalPath(ctx.Dev_Modele));
    if (!modele.isEmpty() && !documentLisible(modele, true))
        return false;
    if (w.W_FichierNouveau(Obj_Word, sys::toLocalPath(ctx.Dev_Modele)))
        Doc_Compo = Obj_Word.ActiveDocument();
    return true;
}

void FCOMPO::erreurComposition(const QString& description)
{
    signaleErreur(QStringLiteral("Une erreur est survenue durant la composition du document dans Word"), description,
                  Signet_Encours);
    Signet_Encours.clear();
}

void FCOMPO::signaleErreur(const QString& message, const QString& description, const QString& signet)
{
    // The composition comes in front of the word processor for its message.
    show();
    raise();
    ui::MsgBox(TRAD(message) + QChar(13) + QStringLiteral("(") + description + QStringLiteral(")"), ui::vbOKOnly);
    if (!signet.isEmpty())
        ui::MsgBox(TRAD(QStringLiteral("Vérifiez le signet ")) + signet, ui::vbOKOnly);
    services::bestEffort("give the text back the focus", [&] {
        if (documentPresent())
            Obj_Word.Activate();
    });
    G_WORD::Word_Rapide();
}

// ---- Header ----------------------------------------------------------------------------------

bool FCOMPO::aSignet(const QString& nom)
{
    G_WORD::Gl_Word().Enreg_Signet(nom);
    return signets_.contains(nom.toUpper());
}

void FCOMPO::lisSignets()
{
    // One reading of the names serves the whole header and the column map: writing a bookmark
    // over its new value keeps its name, and nothing else adds or removes bookmarks meanwhile.
    signets_.clear();
    for (const QString& n : Doc_Compo.Bookmarks().names())
        signets_.insert(n.toUpper());
}

void FCOMPO::remplitSignet(const QString& nom, const QString& valeur)
{
    // Nothing is written into a document that is no longer there.
    if (!documentPresent())
        throw word::Error(documentPerduTexte());
    if (!aSignet(nom))
        return;
    // The value replaces the bookmark's content and the bookmark is laid again over exactly the
    // new text, so that the next opening writes it again.
    word::Bookmarks signets = Doc_Compo.Bookmarks();
    word::Range r = signets(nom).Range();
    r.setText(valeur);
    signets.Add(nom, r);
}

void FCOMPO::Remplit_Entete()
{
    const auto& a = app::applidev();
    auto signet = [this](const QString& nom, const QString& valeur) {
        Signet_Encours = nom;
        remplitSignet(nom, valeur);
    };
    const QString blanc = QStringLiteral(" ");
    auto cli = [this](const char* f) { return services::textOrEmpty(client(QLatin1String(f))); };

    if (!documentPresent())
        throw word::Error(documentPerduTexte());
    lisSignets();
    signet(QStringLiteral("RS"), cli(data::TCLI::RS));

    // The address lines, packed; the country by its label when the country table knows it.
    QString pays = cli(data::TCLI::Pays);
    if (!pays.trimmed().isEmpty() && RS_Pays) {
        RS_Pays->FindFirst(QStringLiteral("TPAYS_CODE = ") + db::quoteText(pays));
        if (!RS_Pays->NoMatch())
            pays = services::textOrEmpty(RS_Pays->value(QString(data::TPAYS::LIBELLE)));
    }
    const QStringList lignes =
        lignesAdresse(cli(data::TCLI::ADR1), cli(data::TCLI::ADR2), cli(data::TCLI::ADR3), cli(data::TCLI::CODP), cli(data::TCLI::VILLE), pays);
    Signet_Encours = QStringLiteral("ADR?");
    for (int k = 1; k <= lignes.size(); ++k)
        remplitSignet(QStringLiteral("ADR%1").arg(k), lignes[k - 1]);

    signet(QStringLiteral("CODCLI"), cli(data::TCLI::CODE) + blanc);
    signet(QStringLiteral("COMMERCIAL"), entete_.Commercial + blanc);
    signet(QStringLiteral("NOMCAL"), nomCommercial_ + blanc);
    signet(QStringLiteral("TELCAL"), telCommercial_ + blanc);
    signet(QStringLiteral("MAILCAL"), mailCommercial_ + blanc);
    signet(QStringLiteral("CM"), entete_.CM + blanc);
    signet(QStringLiteral("CONTACT"), entete_.Contact + blanc);
    signet(QStringLiteral("TEL"), entete_.Tel + blanc);
    signet(QStringLiteral("FAX"), entete_.Fax + blanc);
    signet(QStringLiteral("PORTABLE"), entete_.Portable);
    signet(QStringLiteral("EMAIL"), entete_.Mail);
    signet(QStringLiteral("TYPVEH"), entete_.NatureVehicule + blanc);
    signet(QStringLiteral("IMMAT"), entete_.Immatriculation + blanc);
    signet(QStringLiteral("COMPLIDENT"), entete_.ComplementIdent + blanc);
    signet(QStringLiteral("OPERATION"), entete_.Operation);
    signet(QStringLiteral("DATDEV"), entete_.DateDevis);
    Dat_Devis = entete_.DateDevis;

    Signet_Encours = QStringLiteral("NUMDEV");
    const bool numdev = aSignet(QStringLiteral("NUMDEV"));
    signet(QStringLiteral("NUMDEV"), Num_Devis);
    if (numdev) {
        for (int n = 1; n <= 15; ++n)
            signet(QStringLiteral("DEVUSER%1").arg(n), entete_.champLibre(n - 1) + blanc);
    }
    signet(QStringLiteral("STYPTRAV"), entete_.SousTypeTravaux + blanc);

    Signet_Encours.clear();
    if (Doc_Compo.pageCount() > 1)
        Maj_PagesSuite();

    const QString condition = cli(data::TCLI::CondPaie);
    if (!condition.isEmpty())
        signet(QStringLiteral("SCOND"), services::Lib_DepuisCode(cli(data::TCLI::ModPaie), a.Tab_ModCode, a.Tab_ModLib) + blanc
                                            + services::Lib_DepuisCode(condition, a.Tab_CdpCode, a.Tab_CdpLib));
    signet(QStringLiteral("CLIUSER1"), cli(data::TCLI::USER1));
    signet(QStringLiteral("CLIUSER2"), cli(data::TCLI::USER2));
    signet(QStringLiteral("TVAINTRA"), cli(data::TCLI::TVAIntra));
    Signet_Encours.clear();
}

void FCOMPO::Maj_PagesSuite()
{
    QString signet;
    try {
        if (!documentPresent())
            throw word::Error(documentPerduTexte());
        // The bookmarks of the following pages' header are written where they lie, through their
        // ranges: neither the header is shown nor the caret moved, so that the next command finds
        // the caret (and the view) where the user left them, in the row just written.
        lisSignets();
        signet = QStringLiteral("NUMDEV_P2");
        remplitSignet(signet, Num_Devis);
        signet = QStringLiteral("DATDEV_P2");
        remplitSignet(signet, Dat_Devis);
        signet.clear();
    } catch (...) {
        signaleErreur(QStringLiteral("Une erreur de composition est survenue en traitant les pages suite"),
                      descriptionCourante(), signet);
    }
}

// ---- Column map ------------------------------------------------------------------------------

void FCOMPO::Lit_Colonnes()
{
    auto& w = G_WORD::Gl_Word();
    Nb_Colonnes = 0;
    Tab_Colonnes = QStringList{QString()};
    Col.clear();
    for (const QString& c : codesAvecNumero())
        Col[c] = 0;
    Fl_DescrHT = Fl_DescrTHT = false;
    if (!documentPresent())
        throw word::Error(documentPerduTexte());

    lisSignets();
    QString ancre;
    for (const QString& code : Codes_Colonnes) {
        if (aSignet(code) && w.W_Existe_Signet(Obj_Word, code)) {
            ancre = code;
            break;
        }
    }
    if (ancre.isEmpty()) {
        // No article table: the line and table commands and the article and section lists go.
        for (QPushButton* b : {Cmd_Bas, Cmd_Haut, Cmd_Tableau, Cmd_Calc, Cmd_Options, Cmd_Renta, Cmd_Masque})
            b->setEnabled(false);
        SST_PROD->setTabEnabled(1, false);
        SST_PROD->setTabEnabled(2, false);
        return;
    }
    word::Selection sel = Obj_Word.Selection();
    auto horsTableau = [] { return word::Error(QStringLiteral("The requested member of the collection does not exist.")); };
    if (!sel.Information(word::wdWithInTable).toBool())
        throw horsTableau();
    if (sel.Tables().Item(1).Rows().Count() > 1) {
        // The rows below the model row become a table of their own. The office leaves the caret in
        // the lower table after the split, where Word leaves it in the empty paragraph between the
        // two: the line up then goes back to the model row, which the anchor gives directly.
        sel.MoveDown(word::wdLine, 1);
        sel.SplitTable();
        w.W_Existe_Signet(Obj_Word, ancre);
    }
    if (sel.Information(word::wdWithInTable).toBool()) {
        Nb_Colonnes = sel.Tables().Item(1).Columns().Count();
        Tab_Colonnes.clear();
        for (int i = 0; i <= Nb_Colonnes; ++i)
            Tab_Colonnes << QString();
        for (const QString& code : Codes_Colonnes) {
            if (!aSignet(code) || !w.W_Existe_Signet(Obj_Word, code))
                continue;
            if (!sel.Information(word::wdWithInTable).toBool())
                throw horsTableau();
            const int c = sel.Columns().Item(1).Index();
            if (c < 1 || c > Nb_Colonnes)
                throw horsTableau();
            Tab_Colonnes[c - 1] = code;
            if (Col.count(code))
                Col[code] = c;
        }
    }
    M_Insert_STOT->setEnabled(col(QStringLiteral("MTNET")) != 0);
    Fl_DescrHT = aSignet(QStringLiteral("DESCRHT")) && w.W_Existe_Signet(Obj_Word, QStringLiteral("DESCRHT"));
    Fl_DescrTHT = aSignet(QStringLiteral("DESCRTHT")) && w.W_Existe_Signet(Obj_Word, QStringLiteral("DESCRTHT"));
    if (!Tab_Colonnes[0].isEmpty()) {
        w.W_Existe_Signet(Obj_Word, Tab_Colonnes[0]);
        w.W_EditionAtteindreTableau(Obj_Word);
    }
    CTX_QTE->setText(QStringLiteral("0"));
    Obj_Word.setScreenUpdating(true);
    G_WORD::Word_Rapide();
    Nom_Document = Doc_Compo.Name();
    const bool mtplus = aSignet(QStringLiteral("MTPLUS")) && w.W_Existe_Signet(Obj_Word, QStringLiteral("MTPLUS"));
    const bool pcplus = aSignet(QStringLiteral("PCPLUS")) && w.W_Existe_Signet(Obj_Word, QStringLiteral("PCPLUS"));
    M_MAJO->setEnabled(mtplus && pcplus);
}

// ---- Commands --------------------------------------------------------------------------------

bool FCOMPO::documentPresent() const { return !Doc_Compo.isNull() && Doc_Compo.isOpen(); }

void FCOMPO::Cmd_Word_Click()
{
    services::bestEffort("bring the word processor forward", [&] {
        Obj_Word.Activate();
        startup::Active_Application(Obj_Word, QStringLiteral("Microsoft Word"));
    });
    G_WORD::Word_Rapide();
}

void FCOMPO::Cmd_Update_Click()
{
    auto& w = G_WORD::Gl_Word();
    // Only the composition's own document is ever written, and only while it is there.
    if (!documentPresent()) {
        // Not noticed yet: the loss is reported with its offer to reopen the saved text.
        if (!perteSignalee_ && !Doc_Compo.isNull())
            Surveille_Document();
        else
            ui::MsgBox(documentPerduTexte(), ui::vbOKOnly | ui::vbExclamation);
        return;
    }
    try {
        Doc_Compo.Activate();
        if (!(Obj_Word.ActiveDocument() == Doc_Compo))
            throw word::Error(QStringLiteral("Bad file name."));
    } catch (...) {
        ui::MsgBox(QStringLiteral("Proc. FCOMPO.Cmd_update/ctrl doc : (") + Nom_Document + QStringLiteral(") ")
                       + descriptionCourante(),
                   ui::vbOKOnly);
        return;
    }
    if (!verrouToujoursTenu())
        return;
    const QString chemin = cheminTexte();
    try {
        if (Doc_Compo.pageCount() > 1)
            Maj_PagesSuite();
        if (!documentPresent())
            throw word::Error(documentPerduTexte());
        Doc_Compo.Activate();
        w.W_FichierEnregistrerSous(Obj_Word, chemin);
    } catch (...) {
        ui::MsgBox(QStringLiteral("Proc. FCOMPO.Cmd_update : (") + chemin + QStringLiteral(") ") + descriptionCourante(),
                   ui::vbOKOnly);
    }
}

void FCOMPO::Cmd_Close_Click()
{
    services::bestEffort("release the lists' rows", [&] {
        services::Libere_RowSource(this);
    });
    close();
}

void FCOMPO::closeEvent(QCloseEvent* event)
{
    if (!Form_Unload()) {
        event->ignore();
        return;
    }
    event->accept();
    ui::unload(this);
}

bool FCOMPO::closeBeforeEnd()
{
    if (ferme_)
        return true;
    return Form_Unload();
}

void FCOMPO::Detache_Modele(word::Document& doc)
{
    services::bestEffort("detach the text from its model", [&] {
        const QString modele = doc.AttachedTemplate();
        const QString nom = QFileInfo(modele).fileName();
        if (!modele.isEmpty() && !nom.left(6).toUpper().startsWith(QLatin1String("NORMAL")))
            doc.setAttachedTemplate(QString());
    });
}

bool FCOMPO::Form_Unload()
{
    if (ferme_)
        return true;
    auto& w = G_WORD::Gl_Word();
    enFermeture_ = true;
    veille_->stop();
    const bool present = documentPresent();
    // A text that went with its office before the loss was told: whether it held changes can no
    // more be read, so the question is asked as for a text that holds some.
    const bool perdu = !present && !perteSignalee_ && Doc_Compo.lostWithOffice();
    if (present || perdu) {
        services::bestEffort("bring the text forward before closing it", [&] {
            Doc_Compo.Activate();
        });
        Detache_Modele(Doc_Compo);
        const QString chemin = cheminTexte();
        // A text whose state cannot be read may hold changes: the question is asked.
        bool modifie = true;
        services::bestEffort("read whether the text holds changes", [&] { modifie = !Doc_Compo.Saved(); });
        if (modifie) {
            const int r = ui::MsgBox(TRAD(QStringLiteral("Enregistrer le document?")),
                                     ui::vbYesNoCancel | ui::vbQuestion, QStringLiteral("Enregistrement"));
            if (r == ui::vbCancel) {
                enFermeture_ = false;
                veille_->start();
                return false;
            }
            if (r == ui::vbYes) {
                bool ecrit = false;
                if (verrouToujoursTenu() && documentPresent()) {
                    services::bestEffort("bring the text forward before saving it", [&] {
                        Doc_Compo.Activate();
                    });
                    if (Obj_Word.ActiveDocument() == Doc_Compo)
                        ecrit = ctx.Dev_Nouveau ? w.W_FichierEnregistrerSous(Obj_Word, chemin)
                                                : w.W_FichierEnregistrer(Obj_Word);
                }
                // A text that could not be written is not closed: the user keeps it.
                if (!ecrit) {
                    enFermeture_ = false;
                    veille_->start();
                    return false;
                }
            }
        }
        services::bestEffort("close the text", [&] {
            Doc_Compo.Close(word::wdDoNotSaveChanges);
        });
    }
    // The quote workbook goes once the question about the text is answered, with its own question
    // when it holds changes.
    fermeClasseurExcel(true);
    services::bestEffort("quit the word processor once no text is left", [&] {
        if (!Obj_Word.isNothing() && Obj_Word.Documents().Count() == 0)
            w.W_Quit(Obj_Word);
    });
    Doc_Compo = {};
    Verrou.release();
    restaure();
    ferme_ = true;
    return true;
}

void FCOMPO::restaure()
{
    // Each step runs once; the first failure is reported and the others still run, so that the
    // window always closes with its launching window back.
    bool signale = false;
    auto etape = [&](auto&& action) {
        try {
            action();
        } catch (...) {
            const QString d = descriptionCourante();
            if (!signale)
                ui::MsgBox(QStringLiteral("Proc. FCOMPO.unload : ") + d, ui::vbOKOnly);
            signale = true;
        }
    };
    const bool version = modeVersion(), modele = modeModele();
    QPointer<QWidget> lanceur = Form_Compo;
    if (version) {
        etape([&] {
            if (lanceur)
                lanceur->show();
        });
        // The dossier window takes back the closing: it writes the tariff modes the user changed
        // into its version and puts its focus back where the user works.
        etape([&] {
            app::RetourComposition fin;
            fin.Fermeture = true;
            // A composition that never opened its text has no modes of its own to give.
            if (Fl_Init && (ctx.Dev_TarMat != Tar_Mat || ctx.Dev_TarMO != Tar_MO)) {
                ctx.Dev_TarMat = Tar_Mat;
                ctx.Dev_TarMO = Tar_MO;
                fin.TarMat = Tar_Mat;
                fin.TarMO = Tar_MO;
            }
            rendAuLanceur(fin);
        });
        etape([&] { QCoreApplication::processEvents(); });
    } else if (modele) {
        etape([&] {
            if (lanceur)
                lanceur->show();
        });
    }
    etape([&] {
        services::Eteindre_Menu(QStringLiteral("CMD_M_COMPO"));
        if (version)
            services::Allumer_Menu(QStringLiteral("CMD_M_DEVI_DEVIS"));
        else if (modele)
            services::Allumer_Menu(QStringLiteral("CMD_M_TABL_TYPE"));
    });
    etape([&] { startup::Montre_Accueil(); });
    etape([&] {
        if (lanceur) {
            lanceur->show();
            lanceur->raise();
            lanceur->activateWindow();
        }
    });
    Form_Compo = nullptr;
}

// ---- The document's watch ----------------------------------------------------------------------

void FCOMPO::Surveille_Document()
{
    if (enFermeture_ || ferme_ || perteSignalee_ || Doc_Compo.isNull())
        return;
    if (Doc_Compo.isOpen())
        return;
    documentPerdu();
}

void FCOMPO::documentPerdu()
{
    perteSignalee_ = true;
    veille_->stop();
    const QString chemin = cheminTexte();
    const QString local = sys::toLocalPath(chemin);
    const bool enregistre = !chemin.isEmpty() && QFileInfo(local).isFile();
    Doc_Compo = {};
    Nom_Document.clear();
    QString message = TRAD(QStringLiteral("Le traitement de texte a fermé le document composé (fermé ou arrêté) : "))
                      + TRAD(QStringLiteral("les modifications non enregistrées sont perdues."));
    if (!enregistre) {
        ui::MsgBox(message + QStringLiteral("\r\n") + TRAD(QStringLiteral("Ce texte n'a encore jamais été enregistré.")),
                   ui::vbOKOnly | ui::vbExclamation);
        return;
    }
    const int r = ui::MsgBox(message + QStringLiteral("\r\n") + TRAD(QStringLiteral("Voulez-vous rouvrir le dernier texte enregistré ?"))
                                 + QStringLiteral("\r\n") + chemin,
                             ui::vbYesNo | ui::vbExclamation);
    if (r == ui::vbYes)
        rouvreTexte(chemin);
}

void FCOMPO::rouvreTexte(const QString& chemin)
{
    auto& w = G_WORD::Gl_Word();
    try {
        // The word processor may have gone with the document: a new one is started.
        bool vivant = false;
        services::bestEffort("ask whether the word processor still runs", [&] {
            vivant = !Obj_Word.isNothing() && Obj_Word.Documents().Count() >= 0 && Obj_Word.processId() > 0;
        });
        if (!vivant || !w.W_FichierOuvrir(Obj_Word, chemin)) {
            Obj_Word = {};
            w.W_CreationObjet(Obj_Word);
            if (Obj_Word.isNothing() || !w.W_FichierOuvrir(Obj_Word, chemin))
                return;
        }
        Doc_Compo = Obj_Word.ActiveDocument();
        prendTouchesTexte();
        Nom_Document = Doc_Compo.Name();
        // The text saved is now the one composed, under its own name.
        ctx.Dev_Nouveau = false;
        perteSignalee_ = false;
        veille_->start();
        Signet_Encours.clear();
        prepareTexte();
        Cmd_Word_Click();
    } catch (...) {
        erreurComposition(descriptionCourante());
    }
}

// ---- Entry -----------------------------------------------------------------------------------

void registerFCOMPO()
{
    app::setCompositionEntry({[](QWidget* caller, const Contexte& ctx, const app::EnteteDevis& entete,
                                 app::AppliqueRetour retour) -> QWidget* {
                                  auto* w = new FCOMPO(caller, ctx, entete, std::move(retour));
                                  w->Form_Load();
                                  return w;
                              },
                              [] {
                                  auto* w = qobject_cast<FCOMPO*>(ui::findWindow(QStringLiteral("FCOMPO")));
                                  return w == nullptr || w->closeBeforeEnd();
                              }});
}

}  // namespace composition
