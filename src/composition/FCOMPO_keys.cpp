// The composition's commands: the strip of picture buttons along the top of the window with the
// names of their keys, the two pop-up menus (tables, recalculations), the macro button, and the
// window's function keys, each of which stands for a button and acts only while that button is
// enabled (whatever disables a button also switches its key off).
#include "composition/FCOMPO.h"

#include "platform/ui/bound/boundgrid.h"
#include "platform/ui/keys.h"
#include "startup/macros.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>

namespace composition {

namespace {

constexpr int kF2 = 113, kF5 = 116, kF6 = 117, kF7 = 118, kF8 = 119, kF9 = 120, kF11 = 122, kF12 = 123;

// The window sees each key before the control that has the focus: the keys of its own controls
// (not those of a dialog or box above it) pass here first.
class TouchesFenetre final : public QObject {
public:
    explicit TouchesFenetre(FCOMPO* f) : QObject(f), f_(f) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto* w = qobject_cast<QWidget*>(watched);
        if (w == nullptr || w->window() != f_ || !f_->isEnabled())
            return false;
        auto* k = static_cast<QKeyEvent*>(event);
        int code = ui::keyCode(*k);
        if (code < kF2 || code > kF12)
            return false;
        f_->Form_KeyDown(code, ui::shiftState(*k));
        return code == 0;
    }

private:
    FCOMPO* f_;
};

// Whether an entry of a menu runs an operation: something of the program is connected to it
// besides the menus that show it (each menu listens to its entries).
struct Entree : QAction {
    static bool aUneOperation(const QAction* a)
    {
        // A protected member named through this class, reached on any action.
        int (QObject::*receveurs)(const char*) const = &Entree::receivers;
        return (a->*receveurs)(SIGNAL(triggered(bool))) > int(a->associatedObjects().size());
    }
};

// A menu's entries without an operation cannot be chosen.
void desactiveSansOperation(QMenu* menu)
{
    for (QAction* a : menu->actions())
        if (!a->isSeparator() && a->menu() == nullptr && !Entree::aUneOperation(a))
            a->setEnabled(false);
}

}  // namespace

void FCOMPO::construitCommandes()
{
    // The picture buttons, their tooltips and their keys, in the strip's order.
    struct Bouton {
        QPushButton* FCOMPO::*bouton;
        const char* nom;
        const char* infobulle;
        const char* touche;
        QStyle::StandardPixmap image;
    };
    const Bouton boutons[] = {
        {&FCOMPO::Cmd_Haut, "Cmd_Insert", "Ajouter l'aticle au dessus du pointeur", "F6", QStyle::SP_ArrowUp},
        {&FCOMPO::Cmd_Bas, "Cmd_Bas", "Ajouter l'article en fin de tableau", "F5", QStyle::SP_ArrowDown},
        {&FCOMPO::Cmd_Calc, "Cmd_Calc", "Effectuer l'affectation (échelonnement)", "F8", QStyle::SP_BrowserReload},
        {&FCOMPO::Cmd_Excel, "Cmd_Excel", "Chargement feuille de calcul Excel", "F9", QStyle::SP_FileDialogContentsView},
        {&FCOMPO::Cmd_Options, "Cmd_Options", "Options de valorisation et d'impression", "F11", QStyle::SP_FileDialogListView},
        {&FCOMPO::Cmd_Renta, "Cmd_Renta", "Visualisation de la marge", "F12", QStyle::SP_MessageBoxInformation},
        {&FCOMPO::Cmd_Masque, "Cmd_Masque", "Masquage / Démasquage d'un tableau", nullptr, QStyle::SP_TitleBarShadeButton},
        {&FCOMPO::Cmd_Tableau, "Cmd_Tableau", "Gestion des tableaux dans le document Word", "F7", QStyle::SP_FileDialogDetailedView},
    };
    Frm_Boutons_BarreHaut = new QWidget(this);
    Frm_Boutons_BarreHaut->setObjectName(QStringLiteral("Frm_Boutons_BarreHaut"));
    auto* ligne = new QHBoxLayout(Frm_Boutons_BarreHaut);
    ligne->setContentsMargins(0, 0, 0, 0);
    ligne->setSpacing(2);
    for (const Bouton& b : boutons) {
        QPushButton* p = this->*(b.bouton);
        p->setObjectName(QLatin1String(b.nom));
        p->setText(QString());
        p->setToolTip(QString::fromUtf8(b.infobulle));
        p->setIcon(style()->standardIcon(b.image));
        p->setFixedSize(30, 26);
        ligne->addWidget(p);
        if (b.touche) {
            auto* l = new QLabel(QLatin1String(b.touche), Frm_Boutons_BarreHaut);
            l->setObjectName(QStringLiteral("CTL_Touche_") + QLatin1String(b.touche));
            ligne->addWidget(l);
        }
        ligne->addSpacing(6);
    }
    ligne->addStretch(1);
    if (auto* racine = qobject_cast<QVBoxLayout*>(layout()))
        racine->insertWidget(0, Frm_Boutons_BarreHaut);

    // An entry that would say nothing when chosen cannot be chosen.
    for (QMenu* m : {M_RECALC, M_TABLEAUX})
        connect(m, &QMenu::aboutToShow, this, [m] { desactiveSansOperation(m); });

    connect(Cmd_Tableau, &QPushButton::clicked, this, &FCOMPO::Cmd_Tableau_Click);
    connect(Cmd_Calc, &QPushButton::clicked, this, &FCOMPO::Cmd_Calc_Click);
    connect(Cmd_Masque, &QPushButton::clicked, this, &FCOMPO::Masque_Tableau);

    // The macro button plays the macros of this window.
    TLB_MACRO = findChild<QPushButton*>(QStringLiteral("TLB_MACRO"));
    startup::connectMacroButton(this);

    montreMenu = [](QMenu* menu) { menu->exec(QCursor::pos()); };
    qApp->installEventFilter(new TouchesFenetre(this));
}

void FCOMPO::prendTouchesTexte()
{
    // Pressed in the text window, the composition's keys act as in the composition; every other key
    // stays the word processor's. F2 brings the keyboard back to the composition's option list.
    QPointer<FCOMPO> fenetre(this);
    try {
        Obj_Word.setProgramKeys({kF2, kF5, kF6, kF7, kF8, kF9, kF11, kF12}, [fenetre](int code, int shift) {
            if (!fenetre || !fenetre->isEnabled() || QApplication::activeModalWidget() != nullptr)
                return;
            if (code == kF2) {
                fenetre->show();
                fenetre->raise();
                fenetre->activateWindow();
            }
            int touche = code;
            fenetre->Form_KeyDown(touche, shift);
        });
    } catch (const word::Error&) {
        // Without its text window the composition has its keys only.
    }
}

void FCOMPO::Cmd_Tableau_Click()
{
    if (montreMenu)
        montreMenu(M_TABLEAUX);
}

void FCOMPO::Cmd_Calc_Click()
{
    if (montreMenu)
        montreMenu(M_RECALC);
}

void FCOMPO::Form_KeyDown(int& KeyCode, int Shift)
{
    // Shift, Ctrl and Alt are not looked at: Shift+F5 is F5.
    Q_UNUSED(Shift);
    // A key pressed while a line is being written is refused: it would act on a text half written,
    // with the caret where the command put it for a moment.
    if (commandeEnCours_ > 0) {
        KeyCode = 0;
        return;
    }
    if (KeyCode == kF2) {
        // The option list is on the first tab, shown so that the user sees where he types.
        if (SST_PROD && SST_PROD->currentIndex() != OngletOptions)
            SST_PROD->setCurrentIndex(OngletOptions);
        if (DBG_PRO)
            DBG_PRO->setFocus();
        KeyCode = 0;
        return;
    }
    const std::pair<int, QPushButton*> touches[] = {
        {kF5, Cmd_Bas}, {kF6, Cmd_Haut},     {kF7, Cmd_Tableau}, {kF8, Cmd_Calc},
        {kF9, Cmd_Excel}, {kF11, Cmd_Options}, {kF12, Cmd_Renta},
    };
    for (const auto& [code, bouton] : touches) {
        if (KeyCode != code || bouton == nullptr || !bouton->isEnabled())
            continue;
        KeyCode = 0;
        bouton->click();
        return;
    }
}

}  // namespace composition
