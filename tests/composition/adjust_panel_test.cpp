// The composition's price adjustment panel: its opening (option 4 captioned after the tariff modes,
// fields back to "0"), the fields each option makes available, Apply with the mode and percentages
// it hands to the recalculation, the forced-amount message, the errors, Cancel and the keys; and
// the conversion of a quote to euros.
#include "composition/FCOMPO.h"

#include "articles/fixture.h"
#include "platform/ui/app.h"
#include "support/french_locale.h"
#include "support/scripted_dialogs.h"

#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace {

using kxtest::ScriptedDialogs;

// What the recalculation received when the panel or the conversion started it.
struct Lancement {
    // The order of the members is a contract: the hook in SetUp and the expected rows of the Apply
    // test fill this struct by position. Labour (mdo) comes before four here, while the panel's
    // Return key walks CTX_PCFour before CTX_PCmdo.
    int mode = 0;
    double mat = 0, un = 0, mdo = 0, four = 0;
    double coef = 0;
    QString mtForce;
};

// Drives the real composition window with its recalculation replaced by a recorder, so each test
// sees what would have been handed over without any document being open.
class AdjustPanel : public kxtest::FrenchLocale {
protected:
    void SetUp() override
    {
        FrenchLocale::SetUp();
        suite.emplace();
        // Built after the article suite and, in TearDown, destroyed before it, so the window never
        // outlives the suite.
        compo = std::make_unique<composition::FCOMPO>(nullptr, composition::Contexte{});
        // The values are copied before the resets below, so tests must read the percentages from
        // runs: after Apply the window's own fields are already back to 0.
        compo->Lance_Recalcul = [this] {
            runs.push_back({compo->Mode_Ajust, compo->PC_Mat, compo->PC_Un, compo->PC_Mdo, compo->PC_Four,
                            compo->Coef_Conversion, compo->CTX_MtForce->text()});
            // The recalculation's closing steps.
            compo->Mode_Ajust = 0;
            compo->PC_Mat = compo->PC_Un = compo->PC_Mdo = compo->PC_Four = 0;
        };
        compo->resize(1100, 400);
        compo->show();
        // Qt gives keyboard focus only inside the active window; without this the hasFocus()
        // checks would fail.
        QApplication::setActiveWindow(compo.get());
        kxtest::processEvents();
    }
    void TearDown() override
    {
        compo.reset();
        kxtest::processEvents();
        suite.reset();
        FrenchLocale::TearDown();
    }
    composition::FCOMPO& f() { return *compo; }
    // The argument is an index into OPT_Ajuster, not an adjustment mode: options 0 and 1 both lead
    // to mode 1. Clicking, rather than setting the state, runs the button's handlers as a user
    // would.
    void choose(int option)
    {
        f().OPT_Ajuster[option]->click();
        kxtest::processEvents();
    }
    // The names come back in this fixed order, and the expected lists are compared in order too.
    // CTX_PCMAJO is left out because it stays enabled whatever the option, which is checked
    // separately.
    QStringList available() const
    {
        QStringList names;
        for (QLineEdit* e : {compo->CTX_PCUn, compo->CTX_PCMat, compo->CTX_PCFour, compo->CTX_PCmdo, compo->CTX_PC,
                             compo->CTX_MtForce})
            if (e->isEnabled())
                names << e->objectName();
        return names;
    }

    std::optional<kxtest::ArticleSuite> suite;
    std::unique_ptr<composition::FCOMPO> compo;
    std::vector<Lancement> runs;
};

}  // namespace

TEST_F(AdjustPanel, OpeningCaptionsTheBasePricesAfterTheTariffModesAndResetsTheFields)
{
    struct Case {
        int mat, mo;
        const char* caption;
    } cases[] = {
        {0, 0, "Recalcul avec Mat au PDR, MO au PDR"},
        {1, 1, "Recalcul avec Mat au PV1, MO au PV"},
        {2, 0, "Recalcul avec Mat au PV2, MO au PDR"},
    };
    for (const Case& c : cases) {
        // One index matches in each group: for the case {2, 0} that is BXO_PrixMat[2] and
        // BXO_PrixMO[0], giving "Mat au PV2, MO au PDR".
        for (int i = 0; i < 3; ++i)
            f().BXO_PrixMat[i]->setChecked(i == c.mat);
        for (int i = 0; i < 2; ++i)
            f().BXO_PrixMO[i]->setChecked(i == c.mo);
        // Leftover values are planted before each opening, otherwise a panel that reset nothing
        // could still pass.
        f().CTX_PC->setText("12");
        f().CTX_MtForce->setText("1000");
        f().CTX_PCMAJO->setText("7");
        f().PC_Mat = 5;
        f().M_AJUSTCOEF->trigger();
        kxtest::processEvents();
        EXPECT_EQ(f().OPT_Ajuster[4]->text(), QString::fromLatin1(c.caption));
        EXPECT_TRUE(f().FRM_Ajuster->isVisible());
        EXPECT_EQ(f().FRM_Ajuster->pos(), QPoint(0, 0));
        for (QLineEdit* e : {f().CTX_PCUn, f().CTX_PCMat, f().CTX_PCFour, f().CTX_PCmdo, f().CTX_PC, f().CTX_MtForce})
            EXPECT_EQ(e->text(), QStringLiteral("0")) << e->objectName().toStdString();
        EXPECT_EQ(f().CTX_PCMAJO->text(), QStringLiteral("7")) << "the markup rate stays";
        EXPECT_EQ(f().PC_Mat, 0);
        EXPECT_TRUE(f().OPT_Ajuster[0]->hasFocus());
        // Cancel hides the panel, so the next case starts again from a closed one.
        f().Cmd_AnnulAjuster->click();
        kxtest::processEvents();
        EXPECT_FALSE(f().FRM_Ajuster->isVisible());
    }
}

TEST_F(AdjustPanel, EachOptionMakesItsOwnFieldsAvailable)
{
    f().Ajustement();
    struct Case {
        int option;
        QStringList fields;
        // Null means that the focus is not checked for this option.
        QLineEdit* focus;
    } cases[] = {
        {1, {"CTX_PC"}, f().CTX_PC},
        {0, {"CTX_PCUn", "CTX_PCMat", "CTX_PCFour", "CTX_PCmdo"}, nullptr},
        {3, {"CTX_MtForce"}, f().CTX_MtForce},
        {2, {}, nullptr},
        {4, {}, nullptr},
        {5, {}, nullptr},
    };
    // Option 0 follows option 1 on purpose: its four fields have just been found disabled and must
    // become available again, while CTX_PC must go off.
    for (const Case& c : cases) {
        choose(c.option);
        EXPECT_EQ(available(), c.fields) << c.option;
        if (c.focus)
            EXPECT_TRUE(c.focus->hasFocus()) << c.option;
        for (QLabel* l : {f().CTL_PCUN, f().CTL_PCMAT, f().CTL_PCFOUR, f().CTL_PCMDO})
            EXPECT_EQ(l->isEnabled(), c.option == 0) << c.option;
        EXPECT_TRUE(f().CTX_PCMAJO->isEnabled()) << "the markup rate is never disabled";
        // CTX_PCmdo stands for the differentiated fields: lighter grey when available, darker when
        // not.
        const QColor fond = f().CTX_PCmdo->palette().color(QPalette::Base);
        EXPECT_EQ(fond, c.option == 0 ? QColor(0xEE, 0xEE, 0xEE) : QColor(0xE5, 0xE5, 0xE5)) << c.option;
    }
}

TEST_F(AdjustPanel, ApplyHandsTheModeAndPercentagesToTheRecalculation)
{
    struct Case {
        const char* quoi;
        int option;
        std::map<QString, QString> textes;
        // Written in the order of Lancement: the first row expects mode 1, Mat 1.5, Un 2, Mdo -5,
        // Four 4.25, coefficient 1 and the untouched "0" of the forced amount. Both "1,5" and
        // "4.25" must be read as decimals, and a global "10" must reach all four percentages.
        Lancement attendu;
    } cases[] = {
        {"differentiated", 0, {{"CTX_PCMat", "1,5"}, {"CTX_PCUn", "2"}, {"CTX_PCmdo", "-5"}, {"CTX_PCFour", "4.25"}},
         {1, 1.5, 2, -5, 4.25, 1, "0"}},
        {"global, empty", 1, {{"CTX_PC", ""}}, {1, 0, 0, 0, 0, 1, "0"}},
        {"global", 1, {{"CTX_PC", "10"}}, {1, 10, 10, 10, 10, 1, "0"}},
        {"cost prices", 2, {}, {2, 0, 0, 0, 0, 1, "0"}},
        {"forced amount", 3, {{"CTX_MtForce", "1 000,00"}}, {3, 0, 0, 0, 0, 1, "1 000,00"}},
        {"base prices", 4, {}, {4, 0, 0, 0, 0, 1, "0"}},
        {"markup", 5, {{"CTX_PCMAJO", ""}}, {5, 0, 0, 0, 0, 1, "0"}},
    };
    for (const Case& c : cases) {
        runs.clear();
        // Reopening puts the fields back to "0", so a percentage typed for one case cannot leak
        // into the next.
        f().Ajustement();
        choose(c.option);
        // The keys are Qt object names; a name that matches no field gives a null pointer and a
        // crash, not a failed check.
        for (const auto& [nom, texte] : c.textes)
            f().findChild<QLineEdit*>(nom)->setText(texte);
        f().CMD_OKAjuster->click();
        kxtest::processEvents();
        ASSERT_EQ(runs.size(), 1u) << c.quoi;
        const Lancement& r = runs[0];
        EXPECT_EQ(r.mode, c.attendu.mode) << c.quoi;
        EXPECT_DOUBLE_EQ(r.mat, c.attendu.mat) << c.quoi;
        EXPECT_DOUBLE_EQ(r.un, c.attendu.un) << c.quoi;
        EXPECT_DOUBLE_EQ(r.mdo, c.attendu.mdo) << c.quoi;
        EXPECT_DOUBLE_EQ(r.four, c.attendu.four) << c.quoi;
        EXPECT_EQ(r.coef, 1) << c.quoi;
        EXPECT_EQ(r.mtForce, c.attendu.mtForce) << c.quoi;
        EXPECT_FALSE(f().FRM_Ajuster->isVisible()) << c.quoi;
        EXPECT_TRUE(f().CMD_OKAjuster->isEnabled()) << c.quoi;
        EXPECT_EQ(ui::mousePointer(), ui::vbDefault) << c.quoi;
        if (c.textes.count("CTX_PC"))
            EXPECT_FALSE(f().CTX_PC->text().isEmpty()) << "an empty percentage becomes 0";
    }
}

// Nothing typed, the "0" the field opens with, or any other zero: no amount to force, so no
// price of the quote is touched.
TEST_F(AdjustPanel, AForcedAmountMustBeTyped)
{
    // The list type is spelled out because nullptr and string literals do not deduce to one type.
    // The nullptr entry means that the field is left as the panel opened it.
    for (const char* texte : std::initializer_list<const char*>{"", "  ", nullptr, "0,00", "-0"}) {
        SCOPED_TRACE(texte ? texte : "as the panel opens");
        ScriptedDialogs boxes;
        f().Ajustement();
        choose(3);
        if (texte)
            f().CTX_MtForce->setText(QString::fromUtf8(texte));
        else
            ASSERT_EQ(f().CTX_MtForce->text(), QStringLiteral("0"));
        boxes.expectMsgBox("Vous n'avez pas saisi le montant à forcer");
        f().CMD_OKAjuster->click();
        kxtest::processEvents();
        boxes.verifyAllShown();
        EXPECT_TRUE(runs.empty());
        // The refusal keeps the panel open with the focus in the field, so the amount can be typed
        // at once; hence the explicit Cancel at the end of each pass.
        EXPECT_TRUE(f().FRM_Ajuster->isVisible());
        EXPECT_TRUE(f().CMD_OKAjuster->isEnabled());
        EXPECT_TRUE(f().CTX_MtForce->hasFocus());
        EXPECT_EQ(ui::mousePointer(), ui::vbDefault);
        f().Cmd_AnnulAjuster->click();
        kxtest::processEvents();
    }
}

TEST_F(AdjustPanel, APercentageThatIsNotANumberIsReportedAndClearsTheAdjustment)
{
    ScriptedDialogs boxes;
    f().Ajustement();
    choose(0);
    // A valid percentage goes with the bad one, so that a value already read when the error occurs
    // must be dropped as well.
    f().CTX_PCMat->setText("7");
    // A lone minus can really be typed, since the numeric filter accepts the sign, but it is no
    // number.
    f().CTX_PCmdo->setText("-");
    boxes.expectMsgBox("Cmd_OKajuster : ").containing();
    f().CMD_OKAjuster->click();
    kxtest::processEvents();
    // With no run started, the recorder's resets never happened: the zeros checked next come from
    // the panel's own error handling.
    EXPECT_TRUE(runs.empty());
    EXPECT_EQ(f().Mode_Ajust, 0);
    EXPECT_EQ(f().PC_Mat, 0) << "nothing left for the next totalisation";
    EXPECT_FALSE(f().FRM_Ajuster->isVisible());
    EXPECT_TRUE(f().CMD_OKAjuster->isEnabled());
}

TEST_F(AdjustPanel, KeysWalkTheFieldsAndEscapeCloses)
{
    f().Ajustement();
    choose(0);
    // Return goes round in a ring: the four percentages in turn, then the option button, then the
    // first percentage again.
    struct Step {
        QWidget* depuis;
        QWidget* vers;
    } steps[] = {
        {f().CTX_PCUn, f().CTX_PCMat},
        {f().CTX_PCMat, f().CTX_PCFour},
        {f().CTX_PCFour, f().CTX_PCmdo},
        {f().CTX_PCmdo, f().OPT_Ajuster[0]},
        {f().OPT_Ajuster[0], f().CTX_PCUn},
    };
    for (const Step& s : steps) {
        // Focus is set afresh for each step, so one broken link does not make the following ones
        // fail.
        s.depuis->setFocus();
        QTest::keyClick(s.depuis, Qt::Key_Return);
        kxtest::processEvents();
        EXPECT_TRUE(s.vers->hasFocus()) << s.depuis->objectName().toStdString();
    }
    // The numeric filter.
    f().CTX_PCUn->clear();
    QTest::keyClicks(f().CTX_PCUn, "-1a2");
    EXPECT_EQ(f().CTX_PCUn->text(), QStringLiteral("-12"));

    choose(1);
    QTest::keyClick(f().CTX_PC, Qt::Key_Return);
    kxtest::processEvents();
    EXPECT_TRUE(f().OPT_Ajuster[1]->hasFocus());

    choose(3);
    QTest::keyClick(f().CTX_MtForce, Qt::Key_Escape);
    kxtest::processEvents();
    EXPECT_TRUE(f().FRM_Ajuster->isVisible()) << "Escape does nothing in the forced amount";
    QTest::keyClick(f().CTX_MtForce, Qt::Key_Return);
    kxtest::processEvents();
    EXPECT_TRUE(f().CMD_OKAjuster->hasFocus());
    EXPECT_TRUE(runs.empty());

    for (QWidget* w : {static_cast<QWidget*>(f().CTX_PCMat), static_cast<QWidget*>(f().OPT_Ajuster[2])}) {
        f().Ajustement();
        // Option 0 enables CTX_PCMat, as a disabled field could not take the focus.
        choose(0);
        w->setFocus();
        QTest::keyClick(w, Qt::Key_Escape);
        kxtest::processEvents();
        EXPECT_FALSE(f().FRM_Ajuster->isVisible()) << w->objectName().toStdString();
    }
    EXPECT_TRUE(runs.empty());
}

// The keypad's decimal key types the comma of a French workstation in each number box of the
// composition (the entry line, the adjustment panel, the options), where the main keyboard's
// point is refused.
TEST_F(AdjustPanel, TheKeypadDecimalKeyTypesTheSeparatorInEveryNumberBox)
{
    f().Ajustement();
    choose(3);
    for (QLineEdit* e : {f().CTX_QTE, f().CTX_TPRO_PU, f().CTX_TXTVA, f().CTX_PCUn, f().CTX_MtForce, f().CTX_MaxNivDet}) {
        SCOPED_TRACE(e->objectName().toStdString());
        // Option 3 leaves CTX_PCUn disabled, and a disabled widget ignores keys.
        e->setEnabled(true);
        e->clear();
        QTest::keyClicks(e, "12");
        // Traced: "12" stays "12" after the main keyboard's point, becomes "12," with the
        // keypad's, then "12,5".
        QTest::keyClick(e, Qt::Key_Period);
        QTest::keyClick(e, Qt::Key_Period, Qt::KeypadModifier);
        QTest::keyClick(e, Qt::Key_5);
        EXPECT_EQ(e->text(), QStringLiteral("12,5"));
    }
}

// ---- The conversion to euros -------------------------------------------------------------------

TEST_F(AdjustPanel, TheConversionToEurosRunsWithTheInverseRateAfterItsWarning)
{
    const QString warning = QStringLiteral(
        "AVERTISSEMENT: \n\rCette fonction s'applique aux devis initialement créés en francs que l'on désire traduire en "
        "Euros\n\rSi vous n'êtes pas passé à l'Euro, cette fonction ne vous concerne pas\n\rConfirmez la traduction de "
        "ce devis en Euros ");
    app::applidev().Gl_CoefDev = 6.55957;
    {
        // Each answer has its own scope, so the script of the cancelled attempt ends before the
        // next one begins.
        ScriptedDialogs boxes;
        boxes.expectMsgBox(warning, ui::vbCancel).withStyle(ui::vbOKCancel);
        f().Traduction_Euro();
    }
    EXPECT_TRUE(runs.empty());
    EXPECT_EQ(f().Coef_Conversion, 1);
    {
        ScriptedDialogs boxes;
        boxes.expectMsgBox(warning, ui::vbOK);
        f().Traduction_Euro();
    }
    ASSERT_EQ(runs.size(), 1u);
    // 1 / 6.55957 is 0.15244901..., and this comparison tolerates only a few units in the last
    // place, so the inverse must be rounded to six decimals.
    EXPECT_DOUBLE_EQ(runs[0].coef, 0.152449);
    EXPECT_EQ(runs[0].mode, 0) << "in the window's current adjustment mode";
    EXPECT_EQ(f().Coef_Conversion, 1) << "later recalculations read the prices as they stand";
}

TEST_F(AdjustPanel, TheConversionToEurosRefusesAMissingRate)
{
    // A zero rate has no inverse: the command must stop with its message, before any run and with
    // the coefficient still at 1.
    app::applidev().Gl_CoefDev = 0;
    ScriptedDialogs boxes;
    boxes.expectMsgBox("la traduction en Euros est impossible.").containing();
    f().Traduction_Euro();
    EXPECT_TRUE(runs.empty());
    EXPECT_EQ(f().Coef_Conversion, 1);
}
