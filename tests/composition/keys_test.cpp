// The composition's function keys, command strip and pop-up menus, and the quote type's options at
// its first activation, on small databases and without the word processor.
#include "lists_fixture.h"

#include "platform/ui/bound/boundcontrols.h"
#include "startup/macros.h"

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>

namespace kxtest {
namespace {

// Records the keys that reach a widget.
class Recu final : public QObject {
public:
    QList<int> touches;
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::KeyPress)
            touches << static_cast<QKeyEvent*>(e)->key();
        // False lets the event go on to the widget, so recording a key does not change what the
        // widget does with it.
        return false;
    }
};

// Opens the composition window with its menus recorded instead of shown: a real pop-up would wait
// for the user and block the test.
class KeysTest : public ListsTest {
protected:
    QList<QMenu*> menus;   // the pop-up menus shown

    // The hook is set after opening, so it catches the menus asked for from then on. They pile up
    // in menus in the order they were asked for.
    ListesCompo* ouvre(const app::EnteteDevis& entete = {})
    {
        ListesCompo* f = open(nullptr, entete);
        f->montreMenu = [this](QMenu* m) { menus << m; };
        return f;
    }

    // A button's click, counted instead of its command.
    static std::shared_ptr<int> compte(QPushButton* b)
    {
        // The counter is shared between the caller and the slot, so it stays valid for as long as
        // either of them needs it.
        auto n = std::make_shared<int>(0);
        // Null receiver and slot remove every connection of the signal, the real command included.
        // Without this the click would also run the command itself.
        QObject::disconnect(b, &QPushButton::clicked, nullptr, nullptr);
        QObject::connect(b, &QPushButton::clicked, b, [n] { ++*n; });
        return n;
    }
};

// A function key and the object name of the button it must press.
struct Touche {
    Qt::Key key;
    const char* bouton;
};

class FunctionKeys : public KeysTest, public ::testing::WithParamInterface<Touche> {};

TEST_P(FunctionKeys, ActOnlyWhileTheirButtonIsEnabled)
{
    ListesCompo* f = ouvre();
    auto* bouton = f->findChild<QPushButton*>(QLatin1String(GetParam().bouton));
    ASSERT_NE(bouton, nullptr);
    const auto clics = compte(bouton);
    // The keys are sent to an entry field and not to the button, as when the user is typing; the
    // window has to catch them on their way.
    QLineEdit* focus = field("CTX_QTE");
    Recu recu;
    // The filter sits on the field itself, so it sees a key if nothing took it before the field.
    focus->installEventFilter(&recu);
    focus->setFocus();

    // Enabled: the button's command runs and the field never sees the key, Shift or Ctrl held.
    bouton->setEnabled(true);
    key(focus, GetParam().key);
    key(focus, GetParam().key, QString(), Qt::ShiftModifier);
    key(focus, GetParam().key, QString(), Qt::ControlModifier);
    // One click for each of the three presses: plain, with Shift and with Ctrl.
    EXPECT_EQ(*clics, 3);
    EXPECT_TRUE(recu.touches.isEmpty());

    // Disabled: the key goes on to the field.
    bouton->setEnabled(false);
    key(focus, GetParam().key);
    EXPECT_EQ(*clics, 3);
    // The recorder was empty until now, so the single key in it is the one pressed while the
    // button was disabled.
    EXPECT_EQ(recu.touches, QList<int>{GetParam().key});
}

// Each case is named after its button; GoogleTest accepts letters, digits and underscores in such
// names, which these object names respect. F2 and F10 have no button and are tested apart.
INSTANTIATE_TEST_SUITE_P(Table, FunctionKeys,
                         ::testing::Values(Touche{Qt::Key_F5, "Cmd_Bas"}, Touche{Qt::Key_F6, "Cmd_Insert"},
                                           Touche{Qt::Key_F7, "Cmd_Tableau"}, Touche{Qt::Key_F8, "Cmd_Calc"},
                                           Touche{Qt::Key_F9, "Cmd_Excel"}, Touche{Qt::Key_F11, "Cmd_Options"},
                                           Touche{Qt::Key_F12, "Cmd_Renta"}),
                         [](const ::testing::TestParamInfo<Touche>& i) { return std::string(i.param.bouton); });

TEST_F(KeysTest, F2GoesToTheOptionListFromEveryTabAndF10PassesOn)
{
    ListesCompo* f = ouvre();
    // Two other tabs come first, then the option tab itself, where the key has no tab to change
    // but must still move the focus to the list.
    for (int onglet : {1, 3, 0}) {
        SCOPED_TRACE(onglet);
        f->SST_PROD->setCurrentIndex(onglet);
        processEvents();
        field("CTX_CODART")->setFocus();
        // Sent to whichever widget really has the focus, since the code field may not be able to
        // take it on every tab.
        key(QApplication::focusWidget(), Qt::Key_F2);
        EXPECT_EQ(f->SST_PROD->currentIndex(), 0);
        // A grid may pass the focus to a widget inside it, so a child having the focus counts too.
        EXPECT_TRUE(f->DBG_PRO->hasFocus() || f->DBG_PRO->isAncestorOf(QApplication::focusWidget()));
    }
    // F10 has no command in this window: it must reach the field like an ordinary key.
    Recu recu;
    field("CTX_QTE")->installEventFilter(&recu);
    field("CTX_QTE")->setFocus();
    key(field("CTX_QTE"), Qt::Key_F10);
    EXPECT_EQ(recu.touches, QList<int>{Qt::Key_F10});
}

TEST_F(KeysTest, TheStripShowsItsButtonsWithTheirTooltipsAndKeys)
{
    ListesCompo* f = ouvre();
    // The tooltips are compared letter for letter, accents included, which is why they are read
    // back as UTF-8.
    const std::pair<const char*, const char*> boutons[] = {
        {"Cmd_Insert", "Ajouter l'aticle au dessus du pointeur"},
        {"Cmd_Bas", "Ajouter l'article en fin de tableau"},
        {"Cmd_Calc", "Effectuer l'affectation (échelonnement)"},
        {"Cmd_Excel", "Chargement feuille de calcul Excel"},
        {"Cmd_Options", "Options de valorisation et d'impression"},
        {"Cmd_Renta", "Visualisation de la marge"},
        {"Cmd_Masque", "Masquage / Démasquage d'un tableau"},
        {"Cmd_Tableau", "Gestion des tableaux dans le document Word"},
    };
    for (const auto& [nom, bulle] : boutons) {
        SCOPED_TRACE(nom);
        auto* b = f->findChild<QPushButton*>(QLatin1String(nom));
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->parentWidget(), f->Frm_Boutons_BarreHaut);
        EXPECT_EQ(b->toolTip(), QString::fromUtf8(bulle));
        // The buttons carry no caption. The key is shown by a separate label, looked up below by
        // its name, such as CTL_Touche_F5.
        EXPECT_TRUE(b->text().isEmpty());
    }
    for (const char* t : {"F5", "F6", "F7", "F8", "F9", "F11", "F12"}) {
        auto* l = f->findChild<QLabel*>(QStringLiteral("CTL_Touche_") + QLatin1String(t));
        ASSERT_NE(l, nullptr) << t;
        EXPECT_EQ(l->text(), QLatin1String(t));
    }
    // The macro button plays the window's macros.
    EXPECT_NE(f->TLB_MACRO, nullptr);
    // No button of this name may exist: the recalculations are reached through the menu of
    // Cmd_Calc.
    EXPECT_EQ(f->findChild<QPushButton*>(QStringLiteral("Cmd_Recalc")), nullptr);
}

TEST_F(KeysTest, TheMenusOfferOnlyWhatCanRun)
{
    ListesCompo* f = ouvre();
    // Gives each entry as name=caption and a separator as a dash, so one comparison checks the
    // names, the captions, the order and the grouping of a menu.
    auto libelles = [](QMenu* m) {
        QStringList l;
        for (QAction* a : m->actions())
            l << (a->isSeparator() ? QStringLiteral("-") : a->objectName() + QLatin1Char('=') + a->text());
        return l;
    };
    EXPECT_EQ(libelles(f->M_TABLEAUX),
              (QStringList{"M_Ajout_Tab=Nouveau tableau", "M_SplitTab=Diviser le tableau", "M_Insert_STOT=Créer un sous total",
                           "M_Insert_STOT_Plus=Créer un sous total étendu"}));
    EXPECT_EQ(libelles(f->M_RECALC),
              (QStringList{"M_RECALCSIMPLE=Totalisation", "M_AJUSTCOEF=ReAjustements ", "-",
                           "M_MAJO=Majoration du Total HT Net", "-", "M_MAJLIBART=Maj des désignations (articles stock)"}));

    // The button and the key show the same menu.
    f->Cmd_Tableau->setEnabled(true);
    f->Cmd_Calc->setEnabled(true);
    f->Cmd_Tableau->click();
    key(field("CTX_QTE"), Qt::Key_F7);
    f->Cmd_Calc->click();
    key(field("CTX_QTE"), Qt::Key_F8);
    // Four requests in the order made: click and F7 for the table menu, then click and F8 for the
    // recalculation menu.
    EXPECT_EQ(menus, (QList<QMenu*>{f->M_TABLEAUX, f->M_TABLEAUX, f->M_RECALC, f->M_RECALC}));

    // An entry whose operation is there can be chosen: the table commands and the recalculations
    // all have theirs now.
    f->M_Insert_STOT->setEnabled(true);
    // The recorded menus are never really opened, so the signal that brings their entries up to
    // date is sent by hand.
    emit f->M_TABLEAUX->aboutToShow();
    for (QAction* a : f->M_TABLEAUX->actions())
        EXPECT_TRUE(a->isEnabled()) << a->objectName().toStdString();
    emit f->M_RECALC->aboutToShow();
    // The four actions are named one by one because the menu also holds separators.
    for (QAction* a : {f->M_RECALCSIMPLE, f->M_AJUSTCOEF, f->M_MAJO, f->M_MAJLIBART})
        EXPECT_TRUE(a->isEnabled()) << a->objectName().toStdString();
    // Without a text in the word processor, the new table says why it cannot be made.
    int nouveaux = 0;
    QObject::connect(f->M_Ajout_Tab, &QAction::triggered, f, [&] { ++nouveaux; });
    // Announced before the trigger, since the message comes up while the action runs.
    boxes.expectMsgBox(QStringLiteral("Proc. Ajout_Tableau : ")).containing();
    f->M_Ajout_Tab->trigger();
    EXPECT_EQ(nouveaux, 1);
    // An entry without an operation cannot be chosen.
    int choisis = 0;
    // The two added entries differ in one thing: avec has a slot on triggered and sans has none.
    // That is what decides whether an entry can be chosen.
    QAction* avec = f->M_TABLEAUX->addAction(QStringLiteral("avec"));
    QObject::connect(avec, &QAction::triggered, f, [&] { ++choisis; });
    QAction* sans = f->M_TABLEAUX->addAction(QStringLiteral("sans"));
    // Sent again because both entries were added after the last update, and after the connection
    // so that it is taken into account.
    emit f->M_TABLEAUX->aboutToShow();
    EXPECT_TRUE(avec->isEnabled());
    EXPECT_FALSE(sans->isEnabled());
    avec->trigger();
    EXPECT_EQ(choisis, 1);
    // The one message is that of the new table; choosing the added entry brought up no other.
    EXPECT_EQ(boxes.recorded().size(), 1u);
}

// ---------------------------------------------------------------------------------------------
// The quote type's options at the first activation.

class ActivationTest : public KeysTest {
protected:
    // Runs the base class's filling first, then adds three quote types: one with some options, one
    // with none and one with all.
    void fill() override
    {
        ListsTest::fill();
        data::RowWriter t(*devis, QStringLiteral("TTYP"));
        // STD: some options and a title size with blanks; VID: every option Null; TOU: all set.
        t.add({{QStringLiteral("TTYP_CODE"), QStringLiteral("STD")}, {QStringLiteral("TTYP_LIB"), QStringLiteral("Standard")},
               {QStringLiteral("TTYP_DART1A"), true}, {QStringLiteral("TTYP_MaskET2"), true},
               {QStringLiteral("TTYP_DTRF1_HT"), true}, {QStringLiteral("TTYP_TitreSouligne"), true},
               {QStringLiteral("TTYP_DART2F"), false}, {QStringLiteral("TTYP_TitreCorps"), QStringLiteral(" 12")}});
        // The options are not written at all here, so they stay Null, which is a different case
        // from the false given to one option of STD.
        t.add({{QStringLiteral("TTYP_CODE"), QStringLiteral("VID")}, {QStringLiteral("TTYP_LIB"), QStringLiteral("Vide")}});
        // Nineteen options, as many as there are check boxes in the options frame, so that each
        // box has a column to tick it.
        data::RowValues tous{{QStringLiteral("TTYP_CODE"), QStringLiteral("TOU")}};
        for (const char* c : {"DART1A", "DART1F", "DART2A", "DART2F", "DTRF1", "DTRF2", "MaskET1", "MaskET2", "DART1A_HT",
                              "DART1F_HT", "DART2A_HT", "DART2F_HT", "DTRF1_HT", "DTRF2_HT", "MaskHT1", "MaskHT2",
                              "LibEnTitre", "TitreEnGras", "TitreSouligne"})
            tous.append({QStringLiteral("TTYP_") + QLatin1String(c), true});
        data::RowWriter(*devis, QStringLiteral("TTYP")).add(tous);
    }

    // The header the dossier window hands over: its chosen type and its VAT rate.
    static app::EnteteDevis dossiers(const QString& type)
    {
        app::EnteteDevis e;
        e.Origine = app::Lanceur::Version;
        e.CodeType = type;
        e.TauxTVA = QStringLiteral("20");
        return e;
    }

    // The header the quote-type window hands over: the type's code, no rate.
    static app::EnteteDevis types(const QString& type)
    {
        // The rate is left at its default. The VAT test relies on this to show that the rate
        // already in the field is kept.
        app::EnteteDevis e;
        e.Origine = app::Lanceur::Modele;
        e.CodeType = type;
        return e;
    }

    // The boxes come in the order of the widget tree, so the names are sorted to make the
    // comparison independent of the layout. Expected lists must follow the same order: capitals
    // come before small letters, so BXK_TRF1_HT is before BXK_TitreSouligne.
    static QStringList coches(ListesCompo* f)
    {
        QStringList l;
        for (QCheckBox* b : f->Frm_opt_descr->findChildren<QCheckBox*>())
            if (b->isChecked())
                l << b->objectName();
        l.sort();
        return l;
    }

    // Raises the first-activation flag before calling the handler. Later calls to Form_Activate
    // alone then stand for the user coming back to the window.
    void active(ListesCompo* f)
    {
        f->Fl_PremActiv = true;
        f->Form_Activate();
    }
};

TEST_F(ActivationTest, TheFirstActivationTicksTheOptionsOfTheType)
{
    struct Cas {
        const char* type;
        bool version;
        QStringList cochees;
        QString taille;
    };
    // Box names do not simply repeat the column names: TTYP_MaskET2 ticks BXK_MskET2 and
    // TTYP_DTRF1_HT ticks BXK_TRF1_HT. TTYP_DART2F is false and ticks nothing, and the size " 12"
    // loses its blank. Both kinds of header give the same result.
    const Cas cas[] = {
        {"STD", true, {"BXK_DART1A", "BXK_MskET2", "BXK_TRF1_HT", "BXK_TitreSouligne"}, "12"},
        {"STD", false, {"BXK_DART1A", "BXK_MskET2", "BXK_TRF1_HT", "BXK_TitreSouligne"}, "12"},
        {"VID", true, {}, ""},
        // No record: the boxes stay unticked and the composition goes on.
        {"ZZZ", true, {}, ""},
        {"", true, {}, ""},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(std::string(c.type) + (c.version ? " version" : " model"));
        auto lanceur = c.version ? dossiers(QLatin1String(c.type)) : types(QLatin1String(c.type));
        ListesCompo* f = ouvre(lanceur);
        active(f);
        EXPECT_EQ(coches(f), c.cochees);
        EXPECT_EQ(f->CTX_TitreCorps->text(), c.taille);
        EXPECT_EQ(f->Frm_opt_descr->findChildren<QCheckBox*>().size(), 19);
        // The window is destroyed before the next case opens its own, so no ticked box carries
        // over.
        delete w.data();
    }
    // Even the unknown type and the empty one must bring up no message.
    EXPECT_TRUE(boxes.recorded().empty());
}

TEST_F(ActivationTest, TheTypeIsReadOnceAndTheUsersChoiceStays)
{
    auto lanceur = dossiers(QStringLiteral("TOU"));
    ListesCompo* f = ouvre(lanceur);
    active(f);
    EXPECT_EQ(coches(f).size(), 19);
    f->BXK_DART1A->setChecked(false);
    // The flag is not raised again here. If the type were read a second time, TOU would tick the
    // box the user has just cleared.
    f->Form_Activate();
    EXPECT_FALSE(f->BXK_DART1A->isChecked());
}

TEST_F(ActivationTest, TheVatRateAndTheDesignationMenuFollowTheMode)
{
    {
        auto lanceur = dossiers(QStringLiteral("STD"));
        ListesCompo* f = ouvre(lanceur);
        // A rate different from the header's, set after opening, so that the 20 found below can
        // come from the activation alone.
        f->CTX_TXTVA->setText(QStringLiteral("5.5"));
        active(f);
        EXPECT_EQ(f->CTX_TXTVA->text(), QStringLiteral("20"));
        EXPECT_FALSE(f->M_MAJLIBART->isVisible());
        // The version's rate comes back at every activation.
        f->CTX_TXTVA->setText(QStringLiteral("10"));
        f->Form_Activate();
        EXPECT_EQ(f->CTX_TXTVA->text(), QStringLiteral("20"));
        delete w.data();
    }
    auto lanceur = types(QStringLiteral("STD"));
    ListesCompo* f = ouvre(lanceur);
    f->CTX_TXTVA->setText(QStringLiteral("5.5"));
    active(f);
    // A header from the quote-type window brings no rate, so the activation leaves the 5.5 in
    // place.
    EXPECT_EQ(f->CTX_TXTVA->text(), QStringLiteral("5.5"));
    // The designation update is offered when working on a quote type and hidden for a dossier's
    // version.
    EXPECT_TRUE(f->M_MAJLIBART->isVisible());
}

TEST_F(ActivationTest, AComposedCodeComesIntoTheCodeField)
{
    auto lanceur = dossiers(QStringLiteral("STD"));
    ListesCompo* f = ouvre(lanceur);
    active(f);
    // Set after the first activation is over, so what follows is due to the code alone. The next
    // activation moves it into the field, empties Code_Arti so that it is not brought in again,
    // and puts the focus on the field.
    f->Code_Arti = QStringLiteral("AB10");
    f->Form_Activate();
    EXPECT_EQ(field("CTX_CODART")->text(), QStringLiteral("AB10"));
    EXPECT_TRUE(f->Code_Arti.isEmpty());
    EXPECT_TRUE(field("CTX_CODART")->hasFocus());
}

}  // namespace
}  // namespace kxtest
