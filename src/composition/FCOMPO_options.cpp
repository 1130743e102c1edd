// The composition's two panels over its working area: the options panel (F11: tariff modes, print
// options, level limits, descriptive-text options, the print masking) and the profitability panel
// (F12: cost prices, margin and hours of the last recalculation); and the level limits they give.
#include "composition/FCOMPO.h"

#include "platform/ui/app.h"
#include "platform/ui/dialogs.h"
#include "services/G_SERV.h"

#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace composition {

namespace {

// Keys of the panels' controls: Enter moves on, Escape closes the panel, the level fields take
// numbers only.
class TouchesPanneaux : public QObject {
public:
    // The window is the QObject parent, so it owns the filter and deletes it; f_ needs no release
    // of its own.
    explicit TouchesPanneaux(FCOMPO* f) : QObject(f), f_(f) {}

protected:
    // Returning true swallows the event, false lets the control handle it as usual. One filter
    // serves both panels, so the object that received the event decides which panel Escape closes.
    // Focus events are only observed and go on to the field.
    bool eventFilter(QObject* o, QEvent* ev) override
    {
        if (ev->type() == QEvent::FocusIn && (o == f_->CTX_MaxNivDet || o == f_->CTX_MaxNivPrix)) {
            auto* e = static_cast<QLineEdit*>(o);
            // Selecting at once would be undone when the focus comes from a mouse click, since the
            // press that follows places the cursor and clears the selection. The zero timer waits
            // until that event is done. With the field as context, the call is dropped if the
            // field is destroyed first.
            QTimer::singleShot(0, e, [e] { e->selectAll(); });
            return false;
        }
        if (ev->type() == QEvent::FocusOut && (o == f_->CTX_MaxNivDet || o == f_->CTX_MaxNivPrix)) {
            f_->CTX_MaxNiv_LostFocus();
            return false;
        }
        if (ev->type() != QEvent::KeyPress)
            return false;
        auto* k = static_cast<QKeyEvent*>(ev);
        const bool entree = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
        // This field belongs to the profitability panel and must be dealt with before the general
        // Escape test below, which closes the options panel instead.
        if (o == f_->CTX_PDRMAT) {
            if (k->key() == Qt::Key_Escape) {
                f_->Frm_renta->hide();
                f_->Frm_renta->lower();
                return true;
            }
            return false;
        }
        if (k->key() == Qt::Key_Escape) {
            f_->Cmd_Fermer_Options_Click();
            return true;
        }
        if (o == f_->BXK_QTE && entree) {
            f_->BXK_PRIX->setFocus();
            return true;
        }
        if (o == f_->BXK_PRIX && entree) {
            f_->CTX_MaxNivDet->setFocus();
            return true;
        }
        if (o == f_->CTX_MaxNivDet || o == f_->CTX_MaxNivPrix) {
            auto* e = static_cast<QLineEdit*>(o);
            // Last links of the Enter chain: quantity box, price box, decomposition level, price
            // level, then the close button. Moving the focus away also triggers the FocusOut
            // branch, which adjusts the levels.
            if (entree) {
                (o == f_->CTX_MaxNivDet ? f_->CTX_MaxNivPrix : static_cast<QWidget*>(f_->Cmd_Fermer_Options))->setFocus();
                return true;
            }
            const QString t = k->text();
            // Only printable characters go to the numeric filter. Backspace carries code 8 and
            // arrows carry no text, so they reach the field untouched; Delete can carry code 127,
            // which passes the test on 32, hence its separate exclusion.
            if (t.size() == 1 && t[0].unicode() >= 32 && k->key() != Qt::Key_Delete) {
                if (services::filtreSaisieNum(e, *k))
                    return true;
            }
        }
        return false;
    }

private:
    FCOMPO* f_;
};

// Captions come as UTF-8 bytes from the literals and need fromUtf8 for their accents; the object
// names are plain ASCII. The parent owns the box.
QCheckBox* boite(QWidget* parent, const char* nom, const char* titre)
{
    auto* b = new QCheckBox(QString::fromUtf8(titre), parent);
    b->setObjectName(QLatin1String(nom));
    return b;
}

QPushButton* bouton(QWidget* parent, const char* nom, const char* titre, const char* bulle)
{
    auto* b = new QPushButton(QString::fromUtf8(titre), parent);
    b->setObjectName(QLatin1String(nom));
    b->setToolTip(QString::fromUtf8(bulle));
    return b;
}

}  // namespace

// Frm_PrixMat, Frm_PrixMO, their radio buttons and Frm_renta must already exist, because the two
// builders use them without a test. Both panels share one key filter.
void FCOMPO::construitPanneaux()
{
    appliquerMasquage = [this] { masquage_sur_options(); };
    auto* touches = new TouchesPanneaux(this);
    construitPanneauOptions(touches);
    construitPanneauRenta(touches);

    // The options panel goes when one of the lists takes the focus.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        // A null widget means the application lost the focus, and the panel then stays open.
        // isAncestorOf is false for SST_PROD itself, so the panel closes only when the focus lands
        // on a widget inside it.
        if (now && SST_PROD && Frm_options && Frm_options->isVisible() && SST_PROD->isAncestorOf(now)) {
            Frm_options->hide();
            Frm_options->lower();
        }
    });
}

// Builds the panel as a direct child of the window, outside any layout, so that it can float over
// the working area; Affiche_Options gives it its size and place. From left to right it holds the
// tariff modes, the print options with the buttons, and the descriptive-text options.
void FCOMPO::construitPanneauOptions(QObject* touches)
{
    Frm_options = new QGroupBox(this);
    Frm_options->setObjectName(QStringLiteral("Frm_options"));
    Frm_options->setAutoFillBackground(true);
    auto* lo = new QHBoxLayout(Frm_options);
    lo->setContentsMargins(4, 2, 4, 2);
    lo->setSpacing(4);

    // Tariff modes: the window's option groups move into the panel.
    auto* modes = new QVBoxLayout;
    // setParent hides the widget it moves, which is why both groups get an explicit show() further
    // down. They appear only once the panel itself is shown.
    Frm_PrixMat->setParent(Frm_options);
    Frm_PrixMat->setTitle(QStringLiteral("Tarification matière"));
    const QStringList mat{QStringLiteral("Prix de revient"), QStringLiteral("Prix de vente 1"), QStringLiteral("Prix de vente 2")};
    for (int i = 0; i < 3; ++i)
        BXO_PrixMat[i]->setText(mat[i]);
    // A widget accepts one layout only, so the old one must go before the new one is installed.
    // Deleting a layout leaves its widgets alive, and the same buttons are added again below.
    delete Frm_PrixMat->layout();
    auto* lm = new QVBoxLayout(Frm_PrixMat);
    lm->setSpacing(0);
    lm->setContentsMargins(4, 2, 4, 2);
    for (auto* b : BXO_PrixMat)
        lm->addWidget(b);
    Frm_PrixMO->setParent(Frm_options);
    Frm_PrixMO->setTitle(QStringLiteral("Tarification M.O."));
    BXO_PrixMO[0]->setText(QStringLiteral("Prix de revient"));
    BXO_PrixMO[1]->setText(QStringLiteral("Prix de vente"));
    delete Frm_PrixMO->layout();
    auto* lmo = new QVBoxLayout(Frm_PrixMO);
    lmo->setSpacing(0);
    lmo->setContentsMargins(4, 2, 4, 2);
    for (auto* b : BXO_PrixMO)
        lmo->addWidget(b);
    Frm_PrixMat->show();
    Frm_PrixMO->show();
    modes->addWidget(Frm_PrixMat);
    modes->addWidget(Frm_PrixMO);
    modes->addStretch(1);
    lo->addLayout(modes);

    // Print options and level limits.
    Frm_opt_impr = new QGroupBox(QStringLiteral("Options d'impression"), Frm_options);
    Frm_opt_impr->setObjectName(QStringLiteral("Frm_opt_impr"));
    auto* li = new QGridLayout(Frm_opt_impr);
    li->setVerticalSpacing(2);
    li->setHorizontalSpacing(4);
    li->setContentsMargins(4, 2, 4, 2);
    BXK_QTE = new QCheckBox(QStringLiteral("Imprimer la quantité"), Frm_opt_impr);
    BXK_QTE->setObjectName(QStringLiteral("BXK_QTE"));
    // Both print boxes start checked, which masquage_sur_options reads as hiding neither
    // quantities nor prices.
    BXK_QTE->setChecked(true);
    BXK_PRIX = new QCheckBox(QStringLiteral("Imprimer le prix"), Frm_opt_impr);
    BXK_PRIX->setObjectName(QStringLiteral("BXK_PRIX"));
    BXK_PRIX->setChecked(true);
    CTX_MaxNivDet = new QLineEdit(Frm_opt_impr);
    CTX_MaxNivDet->setObjectName(QStringLiteral("CTX_MaxNivDet"));
    CTX_MaxNivPrix = new QLineEdit(Frm_opt_impr);
    CTX_MaxNivPrix->setObjectName(QStringLiteral("CTX_MaxNivPrix"));
    for (QLineEdit* e : {CTX_MaxNivDet, CTX_MaxNivPrix}) {
        e->setMaximumWidth(45);
        e->setAlignment(Qt::AlignRight);
    }
    li->addWidget(BXK_QTE, 0, 0, 1, 2);
    li->addWidget(BXK_PRIX, 1, 0, 1, 2);
    li->addWidget(new QLabel(QStringLiteral("Décompositions jusqu'au niveau"), Frm_opt_impr), 2, 0);
    li->addWidget(CTX_MaxNivDet, 2, 1);
    li->addWidget(new QLabel(QStringLiteral("Prix jusqu'au niveau"), Frm_opt_impr), 3, 0);
    li->addWidget(CTX_MaxNivPrix, 3, 1);
    li->setRowStretch(4, 1);
    auto* impression = new QVBoxLayout;
    impression->addWidget(Frm_opt_impr);
    setTabOrder(BXK_QTE, BXK_PRIX);
    setTabOrder(BXK_PRIX, CTX_MaxNivDet);
    setTabOrder(CTX_MaxNivDet, CTX_MaxNivPrix);

    // Descriptive-text options (loaded from the quote type at the first activation): the same
    // eight boxes in the table and out of it, in two columns of four.
    Frm_opt_descr = new QGroupBox(QStringLiteral("Options de composition des descriptifs complémentaires"), Frm_options);
    Frm_opt_descr->setObjectName(QStringLiteral("Frm_opt_descr"));
    auto* ld = new QGridLayout(Frm_opt_descr);
    ld->setVerticalSpacing(0);
    ld->setHorizontalSpacing(4);
    ld->setContentsMargins(4, 2, 4, 2);
    // Each group gets a QGridLayout here, and the casts that place the boxes below rely on that
    // type.
    auto groupe = [&](const QString& titre) {
        auto* g = new QGroupBox(titre, Frm_opt_descr);
        auto* l = new QGridLayout(g);
        l->setVerticalSpacing(0);
        l->setHorizontalSpacing(4);
        l->setContentsMargins(4, 2, 4, 2);
        return g;
    };
    // Ties each option to the two window fields that hold its boxes, one for use in the table and
    // one for out of it. Pointers to members let one loop create the boxes and fill the fields. A
    // new option needs its entry here and both fields in the class.
    struct Descriptif {
        QCheckBox* FCOMPO::*dans;
        const char* nomDans;
        QCheckBox* FCOMPO::*hors;
        const char* nomHors;
        const char* titre;
    };
    static const Descriptif descriptifs[] = {
        {&FCOMPO::BXK_DART1A, "BXK_DART1A", &FCOMPO::BXK_DART1A_HT, "BXK_DART1A_HT", "Descr. 1 des articles de type A"},
        {&FCOMPO::BXK_DART1F, "BXK_DART1F", &FCOMPO::BXK_DART1F_HT, "BXK_DART1F_HT", "Descr. 1 des articles de type F"},
        {&FCOMPO::BXK_TRF1, "BXK_TRF1", &FCOMPO::BXK_TRF1_HT, "BXK_TRF1_HT", "Descr. 1 du tarif achats"},
        {&FCOMPO::BXK_MskET1, "BXK_MskET1", &FCOMPO::BXK_MskHT1, "BXK_MskHT1", "Masquer Descriptif 1"},
        {&FCOMPO::BXK_DART2A, "BXK_DART2A", &FCOMPO::BXK_DART2A_HT, "BXK_DART2A_HT", "Descr. 2 des articles de type A"},
        {&FCOMPO::BXK_DART2F, "BXK_DART2F", &FCOMPO::BXK_DART2F_HT, "BXK_DART2F_HT", "Descr. 2 des articles de type F"},
        {&FCOMPO::BXK_TRF2, "BXK_TRF2", &FCOMPO::BXK_TRF2_HT, "BXK_TRF2_HT", "Descr. 2 du tarif achats"},
        {&FCOMPO::BXK_MskET2, "BXK_MskET2", &FCOMPO::BXK_MskHT2, "BXK_MskHT2", "Masquer Descriptif 2"},
    };
    auto* dans = groupe(QStringLiteral("Dans le tableau"));
    for (const Descriptif& d : descriptifs)
        this->*d.dans = boite(dans, d.nomDans, d.titre);
    auto* hors = groupe(QStringLiteral("Hors tableau"));
    for (const Descriptif& d : descriptifs)
        this->*d.hors = boite(hors, d.nomHors, d.titre);
    // The order of the entries sets the layout: i % 4 is the row and i / 4 the column. Entry 1,
    // BXK_DART1F, lands in row 1, column 0, and entry 5, BXK_DART2F, in row 1, column 1, so
    // descriptions 1 and 2 of the same kind sit side by side. Moving an entry breaks these pairs.
    for (int i = 0; i < int(std::size(descriptifs)); ++i) {
        static_cast<QGridLayout*>(dans->layout())->addWidget(this->*descriptifs[i].dans, i % 4, i / 4);
        static_cast<QGridLayout*>(hors->layout())->addWidget(this->*descriptifs[i].hors, i % 4, i / 4);
    }
    BXK_LibEnTitre = boite(Frm_opt_descr, "BXK_LibEnTitre", "Libellé article en titre du descriptif");
    BXK_TitreEnGras = boite(Frm_opt_descr, "BXK_TitreEnGras", "En gras");
    BXK_TitreSouligne = boite(Frm_opt_descr, "BXK_TitreSouligne", "Souligné");
    CTX_TitreCorps = new QLineEdit(Frm_opt_descr);
    CTX_TitreCorps->setObjectName(QStringLiteral("CTX_TitreCorps"));
    CTX_TitreCorps->setMaximumWidth(40);
    auto* titre = new QHBoxLayout;
    titre->addWidget(BXK_LibEnTitre);
    titre->addWidget(BXK_TitreEnGras);
    titre->addWidget(BXK_TitreSouligne);
    titre->addWidget(new QLabel(QStringLiteral("Taille"), Frm_opt_descr));
    titre->addWidget(CTX_TitreCorps);
    titre->addStretch(1);
    ld->addWidget(dans, 0, 0);
    ld->addWidget(hors, 0, 1);
    ld->addLayout(titre, 1, 0, 1, 2);
    lo->addWidget(Frm_opt_descr, 1);

    auto* boutons = new QHBoxLayout;
    Cmd_Fermer_Options = bouton(Frm_options, "Cmd_Fermer_Options", "&Fermer", "Fermer la fenêtre");
    CMD_Mask_Niv = bouton(Frm_options, "CMD_Mask_Niv", "Appliquer", "Effectuer l'affectation (échelonnement)");
    boutons->addWidget(Cmd_Fermer_Options);
    boutons->addWidget(CMD_Mask_Niv);
    impression->addLayout(boutons);
    impression->addStretch(1);
    // The descriptive-text group is already at position 1, so inserting there pushes it to 2 and
    // puts the print options between it and the tariff modes.
    lo->insertLayout(1, impression);
    // An explicit hide keeps the panel closed when the window is shown; otherwise it would appear
    // along with its parent. It also gives the state that Affiche_Options tests.
    Frm_options->hide();
    connect(Cmd_Fermer_Options, &QPushButton::clicked, this, &FCOMPO::Cmd_Fermer_Options_Click);
    connect(CMD_Mask_Niv, &QPushButton::clicked, this, [this] {
        // The callback is looked up at each click, not when the button is connected, so replacing
        // it later takes effect; an empty one makes the button do nothing.
        if (appliquerMasquage)
            appliquerMasquage();
    });
    // In this panel the filter sees keys only while one of these four controls has the focus. The
    // casts give the braced list a single element type, which the loop needs.
    for (QWidget* w : {static_cast<QWidget*>(BXK_QTE), static_cast<QWidget*>(BXK_PRIX),
                       static_cast<QWidget*>(CTX_MaxNivDet), static_cast<QWidget*>(CTX_MaxNivPrix)})
        w->installEventFilter(touches);

}

// Fills the existing Frm_renta, which must not have a layout yet, since Qt would refuse a second
// one.
void FCOMPO::construitPanneauRenta(QObject* touches)
{
    Frm_renta->setTitle(QStringLiteral("Rentabilité (hors options après total)"));
    Frm_renta->setAutoFillBackground(true);
    auto* lr = new QGridLayout(Frm_renta);
    lr->setContentsMargins(4, 2, 4, 2);
    lr->setVerticalSpacing(0);
    // The read-only figures, each after its caption, in two columns.
    static const struct {
        QLineEdit* FCOMPO::*champ;
        const char* nom;
        const char* titre;
        int ligne, colonne;
    } chiffres[] = {
        {&FCOMPO::CTX_PDRMAT, "CTX_PDRMAT", "PDR Matière", 0, 0}, {&FCOMPO::CTX_PDRMO, "CTX_PDRMO", "PDR MO", 0, 2},
        {&FCOMPO::CTX_PDRTOT, "CTX_PDRTOT", "PDR Total", 1, 0},   {&FCOMPO::CTX_MARGE, "CTX_MARGE", "Marge", 2, 0},
        {&FCOMPO::CTX_PCMARGE, "CTX_PCMARGE", "%", 2, 2},          {&FCOMPO::CTX_TotHeu, "CTX_TotHeu", "H", 1, 2},
    };
    for (const auto& c : chiffres) {
        auto* e = new QLineEdit(Frm_renta);
        e->setObjectName(QLatin1String(c.nom));
        // A read-only field still takes the focus, and CTX_PDRMAT needs it to receive Escape.
        e->setReadOnly(true);
        e->setAlignment(Qt::AlignRight);
        this->*c.champ = e;
    }
    for (const auto& c : chiffres) {
        lr->addWidget(new QLabel(QString::fromUtf8(c.titre), Frm_renta), c.ligne, c.colonne);
        lr->addWidget(this->*c.champ, c.ligne, c.colonne + 1);
    }
    Cmd_FermerRenta = bouton(Frm_renta, "Cmd_FermerRenta", "&Fermer", "Fermer la fenêtre");
    lr->addWidget(Cmd_FermerRenta, 0, 4);
    lr->setColumnStretch(1, 1);
    lr->setColumnStretch(3, 1);
    connect(Cmd_FermerRenta, &QPushButton::clicked, this, &FCOMPO::Cmd_FermerRenta_Click);
    CTX_PDRMAT->installEventFilter(touches);
}

// Opens or closes the panel according to its own hidden flag. isHidden, unlike a test on
// isVisible, does not depend on whether the window itself is on screen.
void FCOMPO::Affiche_Options()
{
    if (Frm_options->isHidden()) {
        Frm_options->adjustSize();
        // The width always comes out as that of the window, and the height is the panel's hint,
        // capped at the window's height. In a window of 1000 by 600, a hint of 700 by 180 gives
        // 1000 by 180. It is computed at each opening, so it follows a resized window.
        Frm_options->setGeometry(0, 0, qMin(width(), qMax(Frm_options->sizeHint().width(), width())),
                                 qMin(height(), Frm_options->sizeHint().height()));
        Frm_options->raise();
        Frm_options->show();
        // The focus must start on a filtered control, or Enter and Escape would not work as soon
        // as the panel opens.
        BXK_QTE->setFocus();
    } else {
        Frm_options->hide();
        Frm_options->lower();
    }
}

// Opens the panel exactly over Frm_article, or closes it if it is open. The corner is converted
// with mapTo because Frm_article may sit inside other widgets and its own position would then be
// relative to them. Without Frm_article the panel keeps its last geometry.
void FCOMPO::Affiche_Renta()
{
    if (Frm_renta->isHidden()) {
        if (Frm_article) {
            const QPoint p = Frm_article->mapTo(this, QPoint(0, 0));
            Frm_renta->setGeometry(QRect(p, Frm_article->size()));
        }
        Frm_renta->raise();
        Frm_renta->show();
        // CTX_PDRMAT is the one field here with the key filter, so Escape closes the panel only
        // from there.
        CTX_PDRMAT->setFocus();
    } else {
        Frm_renta->hide();
        Frm_renta->lower();
    }
}

void FCOMPO::Cmd_Fermer_Options_Click()
{
    Frm_options->hide();
    Frm_options->lower();
}

// The click leaves the focus on the button, so it goes to the first field before the panel is
// hidden; the filter's Escape branch skips this step because that field already has it.
void FCOMPO::Cmd_FermerRenta_Click()
{
    // The close of the panel, as the Escape key in its first field does it.
    CTX_PDRMAT->setFocus();
    Frm_renta->hide();
    Frm_renta->lower();
}

// Index follows the order of the radio buttons: 0 cost price, 1 and 2 the two sale prices. Other
// values are ignored and leave the tariff as it is.
void FCOMPO::BXO_PrixMat_Click(int Index)
{
    if (Index < 0 || Index > 2)
        return;
    tarifMat(Index);
}

void FCOMPO::BXO_PrixMO_Click(int Index)
{
    if (Index < 0 || Index > 1)
        return;
    tarifMO(Index);
}

// Runs when either level field loses the focus, so lowering the decomposition level also lowers
// the price level: 2 and 4 become 2 and 2, while 4 and 2 stay. A blank field skips the comparison,
// and the decomposition level is not changed here.
void FCOMPO::CTX_MaxNiv_LostFocus()
{
    // The price level never stays above the decomposition level.
    const QString det = CTX_MaxNivDet->text(), prix = CTX_MaxNivPrix->text();
    if (!det.isEmpty() && !prix.isEmpty() && valeurNiveau(det) < valeurNiveau(prix))
        CTX_MaxNivPrix->setText(det);
}

// Turns the two texts into whole-number limits, so the panel must have been built first. A blank
// field gives 32, not 0, and a fraction is rounded down: a value of 2.7 gives 2.
void FCOMPO::Init_Niveaux()
{
    auto niveau = [](const QLineEdit* e) {
        if (e->text().isEmpty())
            return 32;
        return int(std::floor(services::Val_Num(e->text())));
    };
    Niv_MaxDet = niveau(CTX_MaxNivDet);
    Niv_MaxPrix = niveau(CTX_MaxNivPrix);
}

}  // namespace composition
