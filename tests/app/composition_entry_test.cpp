// The entry into the composition: one composition at a time, its caller recorded, and the program's
// end asked of it.
#include "app/composition_entry.h"

#include "support/qt_app.h"
#include "support/scripted_dialogs.h"

#include "platform/ui/dialogs.h"
#include "platform/ui/windows.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace app;

// Launches go through Lance_Composition to a test composition that setCompositionEntry installs:
// one function makes the FCOMPO window and notes what it was given in the fixture's members, the
// other answers whether the program may end. A launch puts the caller in Form_Compo before the
// maker runs, and the window made is loaded and visible when the launch returns.
// compositionRunning turns false again once that window is unloaded. Form_Compo, the installed
// entry and the loaded windows outlive a test, so they are reset around each one.
const QString kAlready = QStringLiteral("Une composition est déjà en cours, veuillez la terminer d'abord");

class CompositionEntryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        kxtest::application();
        for (QWidget* w : ui::loadedWindows())
            ui::unload(w);
        kxtest::processEvents();
        // Form_Compo is global and may still name a caller from an earlier test; a null here lets
        // the refusal test see that a failed launch leaves it null.
        Form_Compo() = nullptr;
        main_ = loadWindow("MENUDEV");
        setCompositionEntry({});
    }
    void TearDown() override
    {
        // The installed functions capture this fixture, so they are taken out before it is
        // destroyed; left in place, a later launch would call into a dead object.
        setCompositionEntry({});
        for (QWidget* w : ui::loadedWindows())
            ui::unload(w);
        kxtest::processEvents();
    }

    // The name is set before ui::load because ui::findWindow looks windows up by it. The window
    // ends up active, so loading a second one takes the activation away from the first.
    QWidget* loadWindow(const char* name)
    {
        auto* w = new QWidget;
        w->setObjectName(QLatin1String(name));
        w->setWindowTitle(QLatin1String(name));
        ui::load(w);
        w->show();
        w->activateWindow();
        kxtest::processEvents();
        return w;
    }

    // A composition window that notes the window Form_Compo names when it is made, the caller,
    // the context and header it is given and the way back to the caller.
    void installComposition()
    {
        setCompositionEntry({[this](QWidget* caller, const ContexteDevis& ctx, const EnteteDevis& entete,
                                    AppliqueRetour retour) {
                                 auto* compo = new QWidget;
                                 compo->setObjectName(QStringLiteral("FCOMPO"));
                                 // Form_Compo is read while the window is being made, which is
                                 // what proves the order: were it set after the maker ran, this
                                 // would note an empty name or the previous caller.
                                 launchedFrom_ = Form_Compo() ? Form_Compo()->objectName() : QString();
                                 caller_ = caller;
                                 received_ = ctx;
                                 header_ = entete;
                                 retour_ = std::move(retour);
                                 ++made_;
                                 return compo;
                             },
                             [this] {
                                 // The count shows whether the question was put at all, which the
                                 // returned answer alone could not tell.
                                 ++asked_;
                                 return answer_;
                             }});
    }

    QWidget* main_ = nullptr;
    QString launchedFrom_;
    QWidget* caller_ = nullptr;
    ContexteDevis received_;
    EnteteDevis header_;
    AppliqueRetour retour_;
    int made_ = 0;
    int asked_ = 0;
    bool answer_ = true;
};

TEST_F(CompositionEntryTest, WithoutTheCompositionItSaysSoAndRefuses)
{
    kxtest::ScriptedDialogs boxes;
    boxes.expectMsgBox(compositionNotAvailableMessage());
    QWidget* dossiers = loadWindow("FDEV");
    EXPECT_FALSE(Lance_Composition(dossiers, ContexteDevis{}));
    EXPECT_TRUE(Form_Compo().isNull());
    EXPECT_FALSE(compositionRunning());
}

TEST_F(CompositionEntryTest, OneCompositionAtATime)
{
    installComposition();
    QWidget* dossiers = loadWindow("FDEV");
    ContexteDevis ctx;
    ctx.Dev_NumDoss = 42;
    ctx.Dev_NSeq = QStringLiteral("3");
    ctx.Dev_Fichier = QStringLiteral("00042_03.ABC");
    ctx.Dev_Nouveau = true;
    EnteteDevis entete;
    entete.Origine = Lanceur::Version;
    entete.Commercial = QStringLiteral("JD");
    entete.TauxTVA = QStringLiteral("20");
    std::vector<RetourComposition> backs;
    // The caller is the window the launch names, even when another one is active.
    loadWindow("FREL");
    // The launch gets FDEV while FREL is the active window, so a caller taken from the activation
    // would show up as FREL in the checks below.
    EXPECT_TRUE(Lance_Composition(dossiers, ctx, entete, [&](const RetourComposition& r) { backs.push_back(r); }));
    EXPECT_EQ(made_, 1);
    EXPECT_EQ(launchedFrom_, QStringLiteral("FDEV")) << "Form_Compo is set before the window is made";
    EXPECT_EQ(Form_Compo().data(), dossiers);
    EXPECT_EQ(caller_, dossiers);
    EXPECT_EQ(received_.Dev_NumDoss, 42);
    EXPECT_EQ(received_.Dev_NSeq, QStringLiteral("3"));
    EXPECT_EQ(received_.Dev_Fichier, QStringLiteral("00042_03.ABC"));
    EXPECT_TRUE(received_.Dev_Nouveau);
    // The header and the way back reach the composition as the caller gave them.
    EXPECT_EQ(header_.Origine, Lanceur::Version);
    EXPECT_EQ(header_.Commercial, QStringLiteral("JD"));
    EXPECT_EQ(header_.TauxTVA, std::optional<QString>(QStringLiteral("20")));
    ASSERT_TRUE(retour_);
    RetourComposition back;
    back.Montant = QStringLiteral("85,00");
    // Calling the function the composition received must reach the lambda given at launch, which
    // adds one entry to backs.
    retour_(back);
    ASSERT_EQ(backs.size(), 1u);
    EXPECT_EQ(backs[0].Montant, std::optional<QString>(QStringLiteral("85,00")));
    EXPECT_TRUE(compositionRunning());
    QWidget* compo = ui::findWindow(QStringLiteral("FCOMPO"));
    ASSERT_NE(compo, nullptr);
    EXPECT_TRUE(compo->isVisible());

    // A second launch, from the quote-type window: refused, Form_Compo unchanged.
    QWidget* types = loadWindow("FTYP");
    {
        kxtest::ScriptedDialogs boxes;
        boxes.expectMsgBox(kAlready).withStyle(ui::vbOKOnly);
        EXPECT_FALSE(Lance_Composition(types, ContexteDevis{}));
    }
    // The count is still 1: the refusal comes before the maker is called, so no second window
    // exists even for a moment.
    EXPECT_EQ(made_, 1);
    EXPECT_EQ(Form_Compo().data(), dossiers);

    // Closed: the next launch succeeds and records its own caller.
    ui::unload(compo);
    kxtest::processEvents();
    EXPECT_FALSE(compositionRunning());
    // Launched without a header or a way back, the composition gets the defaults, an origin of
    // Aucun and an empty function, and nothing left from the first launch.
    EXPECT_TRUE(Lance_Composition(types, ContexteDevis{}));
    EXPECT_EQ(launchedFrom_, QStringLiteral("FTYP"));
    EXPECT_EQ(received_.Dev_NumDoss, 0) << "each launch hands its own context";
    EXPECT_EQ(header_.Origine, Lanceur::Aucun) << "and its own header";
    EXPECT_FALSE(retour_);
    EXPECT_EQ(made_, 2);
}

TEST_F(CompositionEntryTest, TheProgramEndsOnlyWhenTheCompositionAllowsIt)
{
    installComposition();
    EXPECT_TRUE(compositionAllowsEnd());
    // With nothing running the answer is yes without a call to the question; the two calls made
    // later, one for each value of answer_, bring the count to 2.
    EXPECT_EQ(asked_, 0) << "no composition running: nothing to ask";
    ASSERT_TRUE(Lance_Composition(loadWindow("FDEV"), ContexteDevis{}));
    answer_ = false;
    EXPECT_FALSE(compositionAllowsEnd());
    answer_ = true;
    EXPECT_TRUE(compositionAllowsEnd());
    EXPECT_EQ(asked_, 2);
}

}  // namespace
