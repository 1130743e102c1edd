// The composition's price adjustments: the panel FRM_Ajuster ("Ajustement des prix", menu
// "Recalculs" > "ReAjustements ") that chooses an adjustment and starts the recalculation in its
// mode; the recalculation's phases that adjust the work lines and settle the made articles; the
// conversion of a quote's prices from francs to euros; the refresh of the stock articles'
// designations of a model.
#include "composition/FCOMPO.h"
#include "composition/adjustment.h"

#include "articles/G_STOCK.h"
#include "articles/cost_explosion.h"
#include "data/names.h"

#include "app/APPLIDEV.h"
#include "platform/ui/app.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/keys.h"
#include "platform/ui/windows.h"
#include "services/formats.h"
#include "services/values.h"
#include "services/G_SERV.h"
#include "services/TRAD.h"
#include "services/best_effort.h"
#include "startup/trap.h"

#include <QAction>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

namespace composition {

using services::TRAD;

namespace {

// The grey of the panel doubles as the colour of a disabled field, so a field that can't be typed
// in melts into the background; kFondChamp marks the fields open for typing.
const QColor kFondPanneau(0xE5, 0xE5, 0xE5);
const QColor kFondChamp(0xEE, 0xEE, 0xEE);

// Sets both palette roles because a line edit paints its background with Base and the group box
// with Window; one helper then serves the panel and its fields.
void colore(QWidget* w, const QColor& fond)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Base, fond);
    p.setColor(QPalette::Window, fond);
    w->setPalette(p);
}

// The panel's keys, as the table of its fields and options says.
class ClavierAjuster final : public QObject {
public:
    // The window is also the QObject parent, so the filter is destroyed with it and f_ needs no
    // check.
    explicit ClavierAjuster(FCOMPO* f) : QObject(f), f_(f) {}

    // Returning true swallows the key and false lets the widget handle it. Options and fields
    // share this one filter: the cast of the watched object tells them apart, and the fields are
    // then compared one by one.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* edit = qobject_cast<QLineEdit*>(watched);
        if (edit && event->type() == QEvent::FocusIn) {
            // The selection waits for the next turn of the event loop, because the mouse click
            // that gives the focus would place the cursor afterwards and undo it. The guarded
            // pointer and the focus test drop the request if the field has gone or lost the focus
            // by then.
            QPointer<QLineEdit> e = edit;
            QTimer::singleShot(0, edit, [e] {
                if (e && e->hasFocus())
                    e->selectAll();
            });
            return false;
        }
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
            return false;
        auto* k = static_cast<QKeyEvent*>(event);
        const bool entree = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
        const bool echap = k->key() == Qt::Key_Escape;
        if (auto* opt = qobject_cast<QRadioButton*>(watched)) {
            if (event->type() != QEvent::KeyPress)
                return false;
            if (echap) {
                f_->Cmd_AnnulAjuster_Click();
                return true;
            }
            // Enter leads from an option to its first field. On options 2 to 5 the focus stays
            // where it is, but the key is swallowed all the same. Qt gives no focus to a disabled
            // field, so Enter on an option that isn't checked doesn't reach its field.
            if (entree) {
                if (opt == f_->OPT_Ajuster[0])
                    f_->CTX_PCUn->setFocus();
                else if (opt == f_->OPT_Ajuster[1])
                    f_->CTX_PC->setFocus();
                return true;
            }
            return false;
        }
        if (!edit)
            return false;
        // In the forced amount the press of Enter is swallowed further down and the focus stays,
        // so it is the release that moves on to the apply button. The button therefore never
        // receives the press itself.
        if (event->type() == QEvent::KeyRelease) {
            // The release reaches the field only when it still has the focus.
            if (entree && edit->hasFocus() && (edit == f_->CTX_MtForce || edit == f_->CTX_PC))
                f_->CMD_OKAjuster->setFocus();
            return false;
        }
        if (edit == f_->CTX_MtForce) {
            // Every key goes through the numeric filter: Enter is swallowed there, Escape does
            // nothing.
            if (entree || echap)
                return true;
            return services::filtreSaisieNum(edit, *k);
        }
        if (entree) {
            // Enter walks down the four percentages in the order they stand in the panel:
            // CTX_PCUn, CTX_PCMat, CTX_PCFour, CTX_PCmdo, then back to option 0. The global
            // percentage goes back to its own option 1.
            QWidget* suivant = nullptr;
            if (edit == f_->CTX_PCUn)
                suivant = f_->CTX_PCMat;
            else if (edit == f_->CTX_PCMat)
                suivant = f_->CTX_PCFour;
            else if (edit == f_->CTX_PCFour)
                suivant = f_->CTX_PCmdo;
            else if (edit == f_->CTX_PCmdo)
                suivant = f_->OPT_Ajuster[0];
            else if (edit == f_->CTX_PC)
                suivant = f_->OPT_Ajuster[1];
            if (suivant)
                suivant->setFocus();
            return true;
        }
        if (echap) {
            f_->Cmd_AnnulAjuster_Click();
            return true;
        }
        // What is left is typing: the numeric filter's answer decides whether the key reaches the
        // field.
        return services::filtreSaisieNum(edit, *k);
    }

private:
    FCOMPO* f_;
};

}  // namespace

// Builds the panel once, hidden, and then wires the adjustment into the window: the
// recalculation's two hooks and the two menu actions. M_AJUSTCOEF and M_MAJLIBART must exist
// before the call, since they are used without a test.
void FCOMPO::construitPanneauAjuster()
{
    FRM_Ajuster = new QGroupBox(QStringLiteral("Ajustement des prix"), this);
    FRM_Ajuster->setObjectName(QStringLiteral("FRM_Ajuster"));
    FRM_Ajuster->setAutoFillBackground(true);
    colore(FRM_Ajuster, kFondPanneau);
    auto* g = new QGridLayout(FRM_Ajuster);
    g->setHorizontalSpacing(8);
    g->setVerticalSpacing(4);

    // The position in this list is the option's number, which Ajustement, OPT_Ajuster_Click and
    // CMD_OKAjuster_Click test as a literal. Changing the order here would attach the captions to
    // other adjustments; the order on screen is set by the grid rows instead. Caption 4 is
    // replaced at each opening.
    const QString captions[] = {QStringLiteral("Application de % différenciés"),
                                QStringLiteral("Application d'un % global"),
                                QStringLiteral("Recalcul aux prix de revient"),
                                QStringLiteral("Forçage du montant à "),
                                QStringLiteral("Retour aux prix de base (ceux des options)"),
                                QStringLiteral("Majoration Montant HT Net (%)")};
    for (int i = 0; i < 6; ++i) {
        OPT_Ajuster[i] = new QRadioButton(captions[i], FRM_Ajuster);
        OPT_Ajuster[i]->setObjectName(QStringLiteral("OPT_Ajuster(%1)").arg(i));
        // Connected to clicked, not toggled: the setChecked below, made before the fields exist,
        // must not run a handler that uses them.
        connect(OPT_Ajuster[i], &QRadioButton::clicked, this, &FCOMPO::OPT_Ajuster_Click);
    }
    // Both text roles are set because the widget style decides which of them paints a radio
    // button's caption.
    QPalette rouge = OPT_Ajuster[5]->palette();
    rouge.setColor(QPalette::WindowText, QColor(255, 0, 0));
    rouge.setColor(QPalette::ButtonText, QColor(255, 0, 0));
    OPT_Ajuster[5]->setPalette(rouge);
    OPT_Ajuster[0]->setChecked(true);

    auto champ = [&](const char* nom) {
        auto* e = new QLineEdit(FRM_Ajuster);
        e->setObjectName(QLatin1String(nom));
        e->setAlignment(Qt::AlignRight);
        // Wide enough for an amount in the millions with its separators, plus 12 pixels for the
        // frame and margins.
        e->setFixedWidth(e->fontMetrics().horizontalAdvance(QStringLiteral("0 000 000,00")) + 12);
        return e;
    };
    auto libelle = [&](const char* nom, const QString& texte) {
        auto* l = new QLabel(texte, FRM_Ajuster);
        l->setObjectName(QLatin1String(nom));
        return l;
    };
    CTX_PCUn = champ("CTX_PCUn");
    CTX_PCMat = champ("CTX_PCMat");
    CTX_PCFour = champ("CTX_PCFour");
    CTX_PCmdo = champ("CTX_PCmdo");
    CTX_PC = champ("CTX_PC");
    CTX_MtForce = champ("CTX_MtForce");
    CTX_PCMAJO = champ("CTX_PCMAJO");
    // Coloured once, here: this field is in none of the lists that disable, recolour or reset the
    // others, so it stays open and keeps its text from one opening of the panel to the next.
    colore(CTX_PCMAJO, kFondChamp);
    CTL_PCUN = libelle("CTL_PCUN", QStringLiteral("- composants à l'unité"));
    CTL_PCMAT = libelle("CTL_PCMAT", QStringLiteral("- matière"));
    CTL_PCFOUR = libelle("CTL_PCFOUR", QStringLiteral("- fournitures spéciales"));
    CTL_PCMDO = libelle("CTL_PCMDO", QStringLiteral("- main d'oeuvre"));

    // Left: the options 0, 1, 2, 4, 3 with the global percentage and the forced amount beside
    // theirs; middle: the markup at the height of option 2; right: the four percentages.
    g->addWidget(OPT_Ajuster[0], 0, 0, 1, 2);
    g->addWidget(OPT_Ajuster[1], 1, 0);
    g->addWidget(CTX_PC, 1, 1);
    g->addWidget(OPT_Ajuster[2], 2, 0, 1, 2);
    g->addWidget(OPT_Ajuster[4], 3, 0, 1, 3);
    g->addWidget(OPT_Ajuster[3], 4, 0);
    g->addWidget(CTX_MtForce, 4, 1);
    // Option 5 and its field share the single grid cell (2, 2) through a layout of their own, so
    // they stay side by side without adding a column to the other rows.
    auto* majo = new QHBoxLayout;
    majo->addWidget(OPT_Ajuster[5]);
    majo->addWidget(CTX_PCMAJO);
    g->addLayout(majo, 2, 2);
    const std::pair<QLabel*, QLineEdit*> pourcentages[] = {
        {CTL_PCUN, CTX_PCUn}, {CTL_PCMAT, CTX_PCMat}, {CTL_PCFOUR, CTX_PCFour}, {CTL_PCMDO, CTX_PCmdo}};
    for (int r = 0; r < 4; ++r) {
        g->addWidget(pourcentages[r].first, r, 3);
        g->addWidget(pourcentages[r].second, r, 4);
    }
    auto* boutons = new QHBoxLayout;
    CMD_OKAjuster = new QPushButton(QStringLiteral("&Appliquer"), FRM_Ajuster);
    CMD_OKAjuster->setObjectName(QStringLiteral("CMD_OKAjuster"));
    CMD_OKAjuster->setToolTip(QStringLiteral("Effectuer l'ajustement des prix"));
    Cmd_AnnulAjuster = new QPushButton(QStringLiteral("A&nnuler"), FRM_Ajuster);
    Cmd_AnnulAjuster->setObjectName(QStringLiteral("Cmd_AnnulAjuster"));
    Cmd_AnnulAjuster->setToolTip(QStringLiteral("Abandonner l'ajustement"));
    boutons->addStretch(1);
    boutons->addWidget(CMD_OKAjuster);
    boutons->addWidget(Cmd_AnnulAjuster);
    g->addLayout(boutons, 4, 2, 1, 3);
    g->setColumnStretch(2, 1);

    auto* clavier = new ClavierAjuster(this);
    for (QLineEdit* e : {CTX_PCUn, CTX_PCMat, CTX_PCFour, CTX_PCmdo, CTX_PC, CTX_MtForce})
        e->installEventFilter(clavier);
    for (QRadioButton* o : OPT_Ajuster)
        o->installEventFilter(clavier);
    connect(CMD_OKAjuster, &QPushButton::clicked, this, &FCOMPO::CMD_OKAjuster_Click);
    connect(Cmd_AnnulAjuster, &QPushButton::clicked, this, &FCOMPO::Cmd_AnnulAjuster_Click);

    FRM_Ajuster->adjustSize();
    FRM_Ajuster->hide();

    // A launcher already set is kept; the window's own recalcul is only the default.
    if (!Lance_Recalcul)
        Lance_Recalcul = [this] { recalcul(); };
    // These hooks are handed to a Recalcul, which calls them between its own phases; Maj_LibArti
    // shows the order. They capture the window, so they must not be called after it is gone.
    ajustementRecalcul = [this](Recalcul& run) { Ajuste_Lignes(run); };
    fabriquesRecalcul = [this](Recalcul& run) { Regle_Fabriques(run); };
    // Drops whatever connections these actions already have to this window. Without this, a single
    // choice in the menu could run a handler twice.
    for (QAction* a : {M_AJUSTCOEF, M_MAJLIBART})
        QObject::disconnect(a, nullptr, this, nullptr);
    connect(M_AJUSTCOEF, &QAction::triggered, this, &FCOMPO::Ajustement);
    connect(M_MAJLIBART, &QAction::triggered, this, &FCOMPO::M_MAJLIBART_Click);
    // The refresh is offered only while a model is composed.
    M_MAJLIBART->setVisible(!modeVersion());
}

// Opens the panel at the window's top left corner with percentages and amounts back to 0. The
// option checked last time stays checked, and Mode_Ajust isn't touched until the user applies.
void FCOMPO::Ajustement()
{
    try {
        PC_Mat = PC_Un = PC_Mdo = PC_Four = 0;
        // Option 4 announces the price bases chosen in the options: with BXO_PrixMat[2] and
        // BXO_PrixMO[1] checked it reads "Recalcul avec Mat au PV2, MO au PV". A missing or
        // unchecked button falls back to PDR.
        QString libelle = QStringLiteral("Recalcul avec Mat au ");
        if (BXO_PrixMat[1] && BXO_PrixMat[1]->isChecked())
            libelle += QStringLiteral("PV1");
        else if (BXO_PrixMat[2] && BXO_PrixMat[2]->isChecked())
            libelle += QStringLiteral("PV2");
        else
            libelle += QStringLiteral("PDR");
        libelle += QStringLiteral(", MO au ");
        libelle += BXO_PrixMO[1] && BXO_PrixMO[1]->isChecked() ? QStringLiteral("PV") : QStringLiteral("PDR");
        OPT_Ajuster[4]->setText(libelle);
        FRM_Ajuster->adjustSize();
        FRM_Ajuster->move(0, 0);
        FRM_Ajuster->raise();
        FRM_Ajuster->show();
        for (QLineEdit* e : {CTX_PCUn, CTX_PCMat, CTX_PCmdo, CTX_PCFour, CTX_MtForce, CTX_PC})
            e->setText(QStringLiteral("0"));
        OPT_Ajuster[0]->setFocus();
        // Options 0, 1 and 3 own fields, so their state is set again here for the option kept from
        // the last opening. With 2, 4 or 5 checked, OPT_Ajuster_Click has already disabled the
        // fields and nothing needs changing.
        if (OPT_Ajuster[0]->isChecked() || OPT_Ajuster[1]->isChecked() || OPT_Ajuster[3]->isChecked()) {
            for (QLabel* l : {CTL_PCUN, CTL_PCMAT, CTL_PCFOUR, CTL_PCMDO})
                l->setEnabled(OPT_Ajuster[0]->isChecked());
            for (QLineEdit* e : {CTX_PCUn, CTX_PCMat, CTX_PCmdo, CTX_PCFour})
                e->setEnabled(OPT_Ajuster[0]->isChecked());
            CTX_PC->setEnabled(OPT_Ajuster[1]->isChecked());
            CTX_MtForce->setEnabled(OPT_Ajuster[3]->isChecked());
            for (QLineEdit* e : {CTX_PCUn, CTX_PCMat, CTX_PCmdo, CTX_PCFour, CTX_PC, CTX_MtForce})
                colore(e, e->isEnabled() ? kFondChamp : kFondPanneau);
        }
    } catch (...) {
        const QString d = startup::currentError().description;
        show();
        raise();
        ui::MsgBox(QStringLiteral("Proc. FCOMPO/Ajustement : ") + d, ui::vbOKOnly);
    }
}

// Disables all the adjustable fields first, then opens those of the checked option, so no field of
// the previous choice stays open. Options 2, 4 and 5 open none. Options 1 and 3 have a single
// field, which takes the focus at once.
void FCOMPO::OPT_Ajuster_Click()
{
    for (QLabel* l : {CTL_PCUN, CTL_PCMAT, CTL_PCFOUR, CTL_PCMDO})
        l->setEnabled(false);
    for (QLineEdit* e : {CTX_PCUn, CTX_PCMat, CTX_PCmdo, CTX_PCFour, CTX_PC, CTX_MtForce})
        e->setEnabled(false);
    if (OPT_Ajuster[0]->isChecked()) {
        for (QLabel* l : {CTL_PCUN, CTL_PCMAT, CTL_PCFOUR, CTL_PCMDO})
            l->setEnabled(true);
        for (QLineEdit* e : {CTX_PCUn, CTX_PCMat, CTX_PCmdo, CTX_PCFour})
            e->setEnabled(true);
    } else if (OPT_Ajuster[1]->isChecked()) {
        CTX_PC->setEnabled(true);
        CTX_PC->setFocus();
    } else if (OPT_Ajuster[3]->isChecked()) {
        CTX_MtForce->setEnabled(true);
        CTX_MtForce->setFocus();
    }
    // Must come last: the colour is read from the enabled state set just above.
    for (QLineEdit* e : {CTX_PCUn, CTX_PCMat, CTX_PCmdo, CTX_PCFour, CTX_PC, CTX_MtForce})
        colore(e, e->isEnabled() ? kFondChamp : kFondPanneau);
}

// Turns the checked option into Mode_Ajust and the four percentages, then launches the
// recalculation that reads them. The button stays disabled meanwhile so that a second click can't
// start another run.
void FCOMPO::CMD_OKAjuster_Click()
{
    ui::setMousePointer(ui::vbHourglass);
    CMD_OKAjuster->setEnabled(false);
    // Closes the panel after a success and after a caught error alike. The missing forced amount
    // in option 3 returns without it, so the panel stays open for the user to type one.
    auto fin = [this] {
        ui::setMousePointer(ui::vbDefault);
        CMD_OKAjuster->setEnabled(true);
        FRM_Ajuster->hide();
        if (CTX_QTE)
            CTX_QTE->setFocus();
    };
    try {
        // An emptied percentage counts as 0. CTX_MtForce is left out because an empty amount there
        // is answered with a message.
        for (QLineEdit* e : {CTX_PCUn, CTX_PCMat, CTX_PCmdo, CTX_PCFour, CTX_PC})
            if (e->text().isEmpty())
                e->setText(QStringLiteral("0"));
        int choisie = -1;
        for (int i = 0; i < 6 && choisie < 0; ++i)
            if (OPT_Ajuster[i]->isChecked())
                choisie = i;
        // Options 0 and 1 share mode 1 and differ only in the percentages: typing 5 in the global
        // field puts 5 into all four, as if each had been typed. With no option checked, choisie
        // stays -1 and Mode_Ajust keeps its value.
        switch (choisie) {
        case 0:
            PC_Mat = services::Val_Num(CTX_PCMat->text());
            PC_Un = services::Val_Num(CTX_PCUn->text());
            PC_Mdo = services::Val_Num(CTX_PCmdo->text());
            PC_Four = services::Val_Num(CTX_PCFour->text());
            Mode_Ajust = 1;
            break;
        case 1:
            PC_Mat = PC_Un = PC_Mdo = PC_Four = services::Val_Num(CTX_PC->text());
            Mode_Ajust = 1;
            break;
        case 2: Mode_Ajust = 2; break;
        case 3:
            // The field opens with "0": an amount of 0 is no amount typed (forced to 0, every
            // price of the quote would be wiped). A text that is no number is refused below.
            if (CTX_MtForce->text().trimmed().isEmpty() || services::Val_Num(CTX_MtForce->text()) == 0) {
                ui::MsgBox(TRAD(QStringLiteral("Vous n'avez pas saisi le montant à forcer")), ui::vbOKOnly);
                CTX_MtForce->setFocus();
                ui::setMousePointer(ui::vbDefault);
                CMD_OKAjuster->setEnabled(true);
                return;
            }
            // A forced amount that is not a number is refused here, before any recalculation.
            services::Val_Num(CTX_MtForce->text());
            Mode_Ajust = 3;
            break;
        case 4: Mode_Ajust = 4; break;
        case 5:
            // Called for its refusal alone, the result being dropped: a bad text jumps to the
            // handler before the recalculation starts. The text itself is used further down, by
            // appliqueMajoration.
            services::Val_Num(CTX_PCMAJO->text());
            Mode_Ajust = 5;
            break;
        default: break;
        }
        // Mode and percentages must be in place by now: Ajuste_Lignes reads the PC_ members
        // directly while the recalculation runs.
        if (Lance_Recalcul)
            Lance_Recalcul();
        // The markup option marks the net total up by the panel's percentage once the
        // recalculation has written it.
        if (choisie == 5 && Fin_Recalcul == FinRecalcul::Complet && documentPresent())
            appliqueMajoration(CTX_PCMAJO->text());
    } catch (...) {
        const QString d = startup::currentError().description;
        // Nothing of a refused adjustment is left for the next totalisation.
        Mode_Ajust = 0;
        PC_Mat = PC_Un = PC_Mdo = PC_Four = 0;
        show();
        raise();
        ui::MsgBox(QStringLiteral("Cmd_OKajuster : ") + d, ui::vbOKOnly);
    }
    fin();
}

// Leaves the checked option, the mode and the typed texts alone; the next opening resets the
// fields it needs to.
void FCOMPO::Cmd_AnnulAjuster_Click()
{
    FRM_Ajuster->hide();
    if (CTX_QTE)
        CTX_QTE->setFocus();
}

// Converts by way of an ordinary recalculation run with Coef_Conversion set. A rate of 0 is
// refused first because the coefficient is its inverse, and nothing is changed before the user
// confirms.
void FCOMPO::Traduction_Euro()
{
    const auto& a = app::applidev();
    if (a.Gl_CoefDev == 0) {
        show();
        raise();
        ui::MsgBox(TRAD(QStringLiteral("Le taux de la seconde devise n'est pas renseigné dans les paramètres généraux : "))
                       + TRAD(QStringLiteral("la traduction en Euros est impossible.")),
                   ui::vbOKOnly);
        return;
    }
    const QString sep = QStringLiteral("\n\r");
    const QString texte = TRAD(QStringLiteral("AVERTISSEMENT: ")) + sep
                          + TRAD(QStringLiteral("Cette fonction s'applique aux devis initialement créés en francs que l'on désire traduire en Euros"))
                          + sep + TRAD(QStringLiteral("Si vous n'êtes pas passé à l'Euro, cette fonction ne vous concerne pas"))
                          + sep + TRAD(QStringLiteral("Confirmez la traduction de ce devis en Euros "));
    if (ui::MsgBox(texte, ui::vbOKCancel) != ui::vbOK)
        return;
    services::bestEffort("bring the word processor forward", [&] {
        if (!Obj_Word.isNothing())
            Obj_Word.Activate();
        G_WORD::Word_Rapide();
    });
    // With a rate of 6.55957 francs for a euro, 1 / 6.55957 = 0.15244901..., kept as 0.152449.
    Coef_Conversion = services::Arrondi(1 / a.Gl_CoefDev, 6);
    // Whatever way the recalculation ends, later ones read the prices as they stand.
    struct Retour {
        // A reference to the member itself, so the destructor resets it even when the
        // recalculation throws. It runs on leaving this method, so the launcher must have finished
        // its work by the time it returns.
        double& coef;
        ~Retour() { coef = 1.0; }
    } retour{Coef_Conversion};
    if (Lance_Recalcul)
        Lance_Recalcul();
}

// ---- The recalculation's phases -----------------------------------------------------------------

void FCOMPO::Ajuste_Lignes(Recalcul& run)
{
    // The other modes don't change the lines in this phase; Regle_Fabriques receives the mode as
    // well.
    const int mode = run.entree().modeAjust;
    if (mode != AjustPourcentages && mode != AjustMontantForce)
        return;
    EtatRecalcul& e = run.etat;
    bool avecOptions = false;
    // Asked only for percentages and only when tables follow the totals; a forced amount leaves
    // avecOptions false. The word processor is hidden so that it can't cover the question, and
    // shown again whatever the answer.
    if (mode == AjustPourcentages && e.Fl_TabApresTotaux) {
        word::Application w = run.entree().wordApp;
        services::bestEffort("hide the word processor during the question", [&] {
            w.setVisible(false);
        });
        avecOptions = ui::MsgBox(TRAD(QStringLiteral("Souhaitez vous ajuster aussi les options (après totaux)?")),
                                 ui::vbYesNo) == ui::vbYes;
        services::bestEffort("show the word processor again", [&] {
            w.setVisible(true);
            w.Activate();
        });
        G_WORD::Word_Rapide();
    }
    try {
        db::Database& loc = *run.entree().loc;
        std::vector<int> numeros;
        // avant keeps the lines as they were read while the copy is adjusted. ecritTravail
        // receives both, with the numbers filled in by this same reading, so the three must stay
        // together.
        const LignesTravail avant = litTravail(loc, numeros);
        LignesTravail lignes = avant;
        // The percentages go by position: material, unit components, labour, special supplies.
        // This isn't the order of the fields in the panel.
        const ResultatCoef r =
            applique_coef(lignes, mode, e.Num_TabAvant, avecOptions, {PC_Mat, PC_Un, PC_Mdo, PC_Four}, e.Mt_Force);
        if (r.valorisationNulle) {
            show();
            raise();
            ui::MsgBox(TRAD(QStringLiteral("La valorisation de votre devis est nulle !")) + QChar(13)
                           + TRAD(QStringLiteral("L'ajustement au prorata des valeurs des lignes n'est donc pas possible")),
                       ui::vbOKOnly);
        }
        // Works from the total that applique_coef reached, so it must follow it; it comes before
        // the write so that both changes are stored together.
        if (mode == AjustMontantForce)
            passesResiduelles(lignes, e.Mt_Force, r.Mt_Total, e.Num_TabAvant);
        ecritTravail(loc, numeros, avant, lignes);
    } catch (const ArretRecalcul&) {
        // Passed on untouched: the general handler below would otherwise show a message for a
        // deliberate stop.
        throw;
    } catch (...) {
        // The user is told here, then the error becomes an ArretRecalcul, which Maj_LibArti
        // catches without a second message.
        const QString d = startup::currentError().description;
        show();
        raise();
        ui::MsgBox(QStringLiteral("Proc. applique_coef : ") + d, ui::vbOKOnly);
        // No forced amount is pushed onto single lines after a failed adjustment.
        throw ArretRecalcul{};
    }
}

void FCOMPO::Regle_Fabriques(Recalcul& run)
{
    EtatRecalcul& e = run.etat;
    // Eof and Bof both true mean an empty recordset: with no table listed there is nothing to
    // settle.
    if (!e.RS_Tab || (e.RS_Tab->Eof() && e.RS_Tab->Bof()))
        return;
    db::Database& loc = *run.entree().loc;
    std::vector<int> numeros;
    const LignesTravail avant = litTravail(loc, numeros);
    LignesTravail lignes = avant;
    // The sections, kept for the run's explosions.
    db::RecordsetPtr sections;
    if (run.entree().prod)
        sections = articles::ouvreSections(*run.entree().prod);
    word::Application w = run.entree().wordApp;
    // Brings this window up so that the message is seen, then returns the focus to the word
    // processor. It holds w by reference, so it is good only within this method.
    const articles::Annonce annonce = [this, &w](const QString& m) {
        show();
        raise();
        ui::MsgBox(m, ui::vbOKOnly);
        services::bestEffort("give the word processor back the focus", [&] {
            w.Activate();
        });
        G_WORD::Word_Rapide();
    };
    // Adapts pdr_explose to what regleFabriques expects. A code without a cost is passed on as an
    // empty result, not as a cost of zero; the fields of Explosion are filled by position.
    const Exploseur explose = [&](const QString& code) -> std::optional<Explosion> {
        const std::optional<articles::CoutExplose> c = articles::pdr_explose(code, QStringLiteral("00"), annonce, sections);
        if (!c)
            return std::nullopt;
        return Explosion{c->matiere, c->mainOeuvre, c->poids, c->vente1, c->vente2, c->mainOeuvreVente};
    };
    const ResultatFabriques r = regleFabriques(lignes, run.entree().modeAjust,
                                               {run.entree().tarMat, run.entree().tarMO}, e.Num_TabAvant, explose);
    // Added to the run's totals, not assigned, so what they already hold is kept. Running this
    // phase twice on one run would count the made articles twice.
    e.Tot_PdrMat += r.Tot_PdrMat;
    e.Tot_PdrMO += r.Tot_PdrMO;
    ecritTravail(loc, numeros, avant, lignes);
}

// ---- The refresh of the designations ------------------------------------------------------------

QString FCOMPO::designationArticle(const QString& libart, const QString& libart2, const QString& descr,
                                   const QString& infos, bool descr1, bool descr2)
{
    // A second label made of blanks is still a second label.
    QString d = libart2.isEmpty() ? libart : libart2;
    // Character 13 starts a new paragraph in the cell. With libart "Vis", an empty libart2, descr
    // " inox " and both flags set but infos blank, the result is "Vis", a break, then "inox".
    // infos is tested trimmed but added as it stands, with its own spacing.
    if (descr1 && !descr.trimmed().isEmpty())
        d += QChar(13) + descr.trimmed();
    if (descr2 && !infos.trimmed().isEmpty())
        d += QChar(13) + infos;
    return d;
}

void FCOMPO::M_MAJLIBART_Click() { Maj_LibArti(); }

// Runs the first phases of a recalculation to find which article stands on which row, then
// rewrites the designation cells from the stock. Refused for a version, during another
// recalculation and without a document.
void FCOMPO::Maj_LibArti()
{
    if (modeVersion() || Fl_Recalcul || !documentPresent())
        return;
    // Set before the guard below, so the early return on missing bookmarks and the later ones all
    // pass through finExecution.
    Fl_Recalcul = true;
    setEnabled(false);
    // Every end leaves the adjustment cleared, as a recalculation does.
    struct Fin {
        FCOMPO* f;
        ~Fin() { f->finExecution(); }
    } fin{this};

    EntreeRecalcul entree = entreeRecalcul();
    // The refresh works on the document the word processor holds active.
    services::bestEffort("take the word processor's active text", [&] {
        entree.doc = entree.wordApp.ActiveDocument();
    });
    // Either bookmark is enough to go on; the refusal needs both to be missing.
    word::Bookmarks signets = entree.doc.Bookmarks();
    if (!signets.Exists(QStringLiteral("CODART")) && !signets.Exists(QStringLiteral("LIBART"))) {
        show();
        raise();
        ui::MsgBox(TRAD(QStringLiteral("Les signets des tableaux n'ont pu être repérés, la mise à jour ne peut pas s'effectuer")),
                   ui::vbOKOnly);
        services::bestEffort("give the word processor back the focus", [&] {
            entree.wordApp.Activate();
        });
        G_WORD::Word_Rapide();
        return;
    }
    const int colLib = col(QStringLiteral("LIBART"));
    // The same boxes that Lit_OptionsType checks from the type's record: the first adds the
    // article's description, the second its further information.
    const bool descr1 = BXK_DART1A && BXK_DART1A->isChecked();
    const bool descr2 = BXK_DART2A && BXK_DART2A->isChecked();

    // Built after entree.doc has been pointed at the active document, so the run works on that
    // text.
    Recalcul run(entree);
    run.ajustement = ajustementRecalcul;
    run.articlesFabriques = fabriquesRecalcul;
    run.montreFenetre = [this] {
        show();
        raise();
    };
    ui::setMousePointer(ui::vbHourglass);
    try {
        try {
            entree.wordApp.ActiveWindow().ActivePane().View().setShowAll(true);
        } catch (const word::Error&) {
        }
        // Needed before the adjustment phase, which takes the amount from the run's state and not
        // from the panel.
        if (entree.modeAjust == AjustMontantForce)
            run.etat.Mt_Force = services::Val_Num(entree.mtForce);
        if (!run.entreeEtStructure())
            return;
        run.collecte();
        if ((entree.modeAjust == AjustPourcentages || entree.modeAjust == AjustMontantForce) && run.ajustement)
            run.ajustement(run);
        if (run.articlesFabriques)
            run.articlesFabriques(run);
        // Read again after the phases, since the adjustment and the made articles each write the
        // work lines back.
        std::vector<int> numeros;
        const LignesTravail lignes = litTravail(*entree.loc, numeros);
        if (!lignes.empty()) {
            // The stock is opened only if a directory is configured and its articles aren't open
            // yet. If arti is still null, no cell is rewritten, but the tables' structure is
            // checked all the same.
            db::RecordsetPtr arti = !app::applidev().Rep_Stock.isEmpty() ? articles::stock().RS_Arti : nullptr;
            if (!app::applidev().Rep_Stock.isEmpty() && !arti && articles::Ouvre_Stock())
                arti = articles::stock().RS_Arti;
            auto texte = [&](const char* champ) { return services::textOrEmpty(arti->value(QString::fromLatin1(champ))); };
            const auto& tables = run.etat.texte.tables;
            // k counts from 1 like numtab, while the lists count from 0: table 1 is tables[0].
            for (int k = 1; k <= tables.size(); ++k) {
                if (!run.etat.collectee.value(k - 1))
                    continue;
                int rang = 0;
                bool trouve = false;
                for (const LigneTravail& l : lignes) {
                    if (l.numtab != k)
                        continue;
                    trouve = true;
                    // Counted before the filters below, so the rank remains the row number: if a
                    // table's lines are a text, then two articles, the second article has rank 3
                    // and goes to row 3. This relies on the lines coming in row order.
                    ++rang;
                    if (l.codart.isEmpty() || l.type != QLatin1String("A") || !arti || colLib == 0)
                        continue;
                    // An article not found in the stock leaves its cell as it was. Idle with
                    // dbFreeLocks releases the read locks at each search instead of letting them
                    // build up over a long document.
                    arti->Seek(QStringLiteral("="), {l.codart});
                    db::DBEngine::Idle(db::dbFreeLocks);
                    if (arti->NoMatch())
                        continue;
                    const QString d = designationArticle(texte(data::TARTI::LIBART), texte(data::TARTI::libart2),
                                                         texte(data::TARTI::DESCR), texte(data::TARTI::INFOS), descr1,
                                                         descr2);
                    // An empty designation doesn't wipe the cell, and a rank beyond the table's
                    // last row is ignored.
                    if (!d.isEmpty() && rang <= tables[k - 1].rows)
                        tables[k - 1].table.Cell(rang, colLib).Range().setText(d);
                }
                // A collected table without a single work line means the text and the work lines
                // no longer match. The refresh stops here; tables already rewritten keep their new
                // designations.
                if (!trouve) {
                    show();
                    raise();
                    ui::MsgBox(TRAD(QStringLiteral("Structure en tableaux incorrecte - Le recalcul ne peut aboutir")),
                               ui::vbOKOnly);
                    services::bestEffort("give the word processor back the focus", [&] {
                        entree.wordApp.Activate();
                    });
                    return;
                }
            }
            G_WORD::Word_Rapide();
        }
    } catch (const ArretRecalcul&) {
    } catch (...) {
        const QString d = startup::currentError().description;
        // The hourglass is removed before the box opens, so the user isn't shown a busy pointer
        // while an answer is awaited.
        ui::setMousePointer(ui::vbDefault);
        show();
        raise();
        ui::MsgBox(QStringLiteral("Proc. recalcul : ") + d, ui::vbOKOnly);
    }
    if (run.etat.RS_Tab) {
        services::bestEffort("close the tables' list", [&] {
            run.etat.RS_Tab->Close();
        });
    }
    if (CTX_QTE)
        CTX_QTE->setFocus();
}

}  // namespace composition
