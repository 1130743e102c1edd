// The article code composition window over a small stock database: the segment checks as a table,
// the rows a family's definition gives, and the code handed back through Code_Arti.
#include "articles/FCOMPART.h"
#include "articles/fixture.h"

#include "platform/ui/keys.h"
#include "support/scripted_dialogs.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using kxtest::ArticleSuite;
using kxtest::ScriptedDialogs;
using kxtest::Window;

// ---- Segment checks --------------------------------------------------------------------------

struct SegmentCase {
    const char* type;
    const char* length;
    // Kept as text like the length, because an empty value is a case of its own: for a number it
    // counts as no decimals, so 12 on length 4 becomes 0012 either way.
    const char* decimals;
    const char* entry;
    bool accepted;
    const char* result;   // the entry once accepted, or the message
};

class SegmentChecks : public ::testing::TestWithParam<SegmentCase> {
protected:
    void SetUp() override { kxtest::application(); }
};

TEST_P(SegmentChecks, AcceptCompleteOrRefuse)
{
    const SegmentCase c = GetParam();
    const articles::SegmentCheck r = articles::checkSegment(c.type, c.length, c.decimals, QString::fromUtf8(c.entry));
    EXPECT_EQ(r.accepted, c.accepted);
    if (c.accepted) {
        EXPECT_EQ(r.entry, QString::fromUtf8(c.result));
        EXPECT_TRUE(r.message.isEmpty());
    } else {
        EXPECT_EQ(r.message, QString::fromUtf8(c.result));
        // A refused entry comes back untouched, neither padded nor trimmed, so the user can
        // correct what was typed.
        EXPECT_EQ(r.entry, QString::fromUtf8(c.entry));
    }
}

// For type N the length counts the point and the decimals. With length 6 and 2 decimals, three
// places are left before the point: 1.5 becomes 001.50 and 15 becomes 015.00, while 1234 would
// need seven characters and is refused. The separator is the point, so 1,5 is refused as not
// numeric. Type C wants the exact length and keeps its spaces, as in " ABC " on a length of 3.
INSTANTIATE_TEST_SUITE_P(
    Table, SegmentChecks,
    ::testing::Values(SegmentCase{"C", "3", "", "AB", false, "Longueur obligatoire : 3 caractères"},
                      SegmentCase{"C", "3", "", "ABC", true, "ABC"},
                      SegmentCase{"C", "3", "", " ABC ", true, " ABC "},
                      SegmentCase{"N", "4", "0", "12", true, "0012"},
                      SegmentCase{"N", "4", "", "12", true, "0012"},
                      SegmentCase{"N", "4", "0", "12345", false, "Longueur limitée à 4 (chiffres ou .)"},
                      SegmentCase{"N", "4", "0", "12.5", false, "Un nombre entier est attendu"},
                      SegmentCase{"N", "6", "2", "1.5", true, "001.50"},
                      SegmentCase{"N", "6", "2", "1.555", false, "Maximum 2 décimales"},
                      SegmentCase{"N", "6", "2", "1,5", false, "Champ numérique (chiffres ou .)"},
                      SegmentCase{"N", "6", "2", "15", true, "015.00"},
                      SegmentCase{"N", "6", "2", "1234", false, "Longueur limitée à 6 (chiffres ou .)"},
                      SegmentCase{"N", "4", "0", "-1", false, "Champ numérique (chiffres ou .)"},
                      SegmentCase{"K", "1", "", "-", true, "-"},
                      SegmentCase{"", "0", "", "libre", true, "libre"}));

// ---- The window --------------------------------------------------------------------------------

struct Segment {
    int order;
    // Variants, so that a test can store Null in a column by passing an empty one.
    QVariant type, length, decimals, title;
};

class CodeComposition : public ::testing::Test {
protected:
    void define(const QString& family, const std::vector<Segment>& segments)
    {
        for (const Segment& s : segments)
            data::addRow(*suite.stock(), "TFAM_DETAIL",
                         {{"TFAM_DETAIL_CODE", family}, {"TFAM_DETAIL_NUMORD", s.order}, {"TFAM_DETAIL_TYPE", s.type},
                          {"TFAM_DETAIL_LONG", s.length}, {"TFAM_DETAIL_NBRDEC", s.decimals},
                          {"TFAM_DETAIL_TITRE", s.title}});
    }
    // The common family: three letters, a dash, a four-digit number.
    void threeSegments() { define("VIS", {{1, "C", 3, 0, "Matière"}, {2, "K", 1, 0, "-"}, {3, "N", 4, 0, "Longueur"}}); }
    void open(Window<articles::FCOMPART>& w, const QString& family)
    {
        // The family goes in through the same Code_Arti that later carries the composed code out,
        // so it must be set before Form_Load and is overwritten when the code is accepted.
        articles::creation().Code_Arti = family;
        w->Form_Load();
    }
    static void typeEnter(QLineEdit* entry, const QString& text)
    {
        entry->setFocus();
        entry->selectAll();
        QTest::keyClicks(entry, text);
        // Return is what submits the segment: it sets off the check, the padding and the move to
        // the next entry.
        QTest::keyClick(entry, Qt::Key_Return);
        kxtest::processEvents();
    }

    ArticleSuite suite;
};

TEST_F(CodeComposition, SegmentsAreTypedCheckedAndComposed)
{
    threeSegments();
    // A family whose code begins with VIS, there to show that family codes are compared whole and
    // not by their beginning.
    data::addRow(*suite.stock(), "TFAM_DETAIL", {{"TFAM_DETAIL_CODE", "VISA"}, {"TFAM_DETAIL_NUMORD", 1},
                                                 {"TFAM_DETAIL_TYPE", "C"}, {"TFAM_DETAIL_LONG", 2}});
    ScriptedDialogs boxes;
    Window<articles::FCOMPART> w;
    open(w, "VIS");
    EXPECT_EQ(w->CTX_CODFAM->text(), "VIS");
    EXPECT_EQ(w->CTL_ARG[0]->text(), "Matière");
    EXPECT_EQ(w->CTL_ARG[1]->text(), "");
    // A constant keeps its value in the title column, so the dash appears in the entry itself and
    // the label beside it stays empty.
    EXPECT_EQ(w->CTX_ARG[1]->text(), "-");
    EXPECT_TRUE(w->CTX_ARG[1]->isReadOnly());
    EXPECT_EQ(w->CTL_ARG[2]->text(), "Longueur");
    EXPECT_EQ(w->CTX_LONG[2]->text(), "4");
    EXPECT_TRUE(w->CTX_ARG[3]->isHidden());   // the next family's row is not one of these
    // The constant alone does not start the code; it is added once the segment before it has been
    // accepted, which gives INX- further down.
    EXPECT_EQ(w->CTX_SUITE_CODE->text(), "");
    w.showActive();

    boxes.expectMsgBox("Longueur obligatoire : 3 caractères").withStyle(ui::vbOKOnly).withTitle("KORVANEX");
    typeEnter(w->CTX_ARG[0], "IN");
    EXPECT_EQ(QApplication::focusWidget(), w->CTX_ARG[0]);
    typeEnter(w->CTX_ARG[0], "INX");
    EXPECT_EQ(QApplication::focusWidget(), w->CTX_ARG[2]);   // past the constant
    EXPECT_EQ(w->CTX_SUITE_CODE->text(), "INX-");
    typeEnter(w->CTX_ARG[2], "12");
    EXPECT_EQ(w->CTX_ARG[2]->text(), "0012");
    EXPECT_EQ(w->CTX_SUITE_CODE->text(), "INX-0012");

    QString composed;
    // Connected before the click because accepting unloads the window, and the signal is then the
    // last thing it can tell.
    QObject::connect(w.get(), &articles::FCOMPART::codeComposed, [&](const QString& c) { composed = c; });
    w->Cmd_Ok->click();
    // The family code is put in front of the segments without a separator: VIS and INX-0012 give
    // VISINX-0012.
    EXPECT_EQ(articles::creation().Code_Arti, "VISINX-0012");
    EXPECT_EQ(composed, "VISINX-0012");
    kxtest::processEvents();
    EXPECT_FALSE(w.get());   // unloaded
}

TEST_F(CodeComposition, ConstantsOnlyAreComposedAtOnce)
{
    define("BOU", {{1, "K", 2, 0, "AB"}, {2, "K", 1, 0, "-"}, {3, "K", 2, 0, " 7 "}});
    Window<articles::FCOMPART> w;
    open(w, "BOU");
    // With no entry to wait for, the code is composed during loading. The constant " 7 " loses its
    // spaces on the way, giving AB-7.
    EXPECT_EQ(w->CTX_SUITE_CODE->text(), "AB-7");
    w->Cmd_Ok->click();
    EXPECT_EQ(articles::creation().Code_Arti, "BOUAB-7");
}

TEST_F(CodeComposition, AcceptingAtOnceGivesTheFamilyCodeAlone)
{
    threeSegments();
    Window<articles::FCOMPART> w;
    open(w, "VIS");
    w->Cmd_Ok->click();
    // The constant dash is left out here because no segment before it was accepted.
    EXPECT_EQ(articles::creation().Code_Arti, "VIS");
}

TEST_F(CodeComposition, CancelEmptiesTypedSegmentsAndKeepsConstants)
{
    threeSegments();
    ScriptedDialogs boxes;
    Window<articles::FCOMPART> w;
    open(w, "VIS");
    w.showActive();
    typeEnter(w->CTX_ARG[0], "INX");
    typeEnter(w->CTX_ARG[2], "12");
    w->Cmd_Annuler->click();
    EXPECT_EQ(w->CTX_ARG[0]->text(), "");
    EXPECT_EQ(w->CTX_ARG[1]->text(), "-");
    EXPECT_EQ(w->CTX_ARG[2]->text(), "");
    EXPECT_EQ(QApplication::focusWidget(), w->CTX_ARG[0]);
    w->Cmd_Ok->click();
    // After a cancel the constant counts, unlike when the window is accepted at once: the typed
    // segments are empty and the dash remains, giving VIS-.
    EXPECT_EQ(articles::creation().Code_Arti, "VIS-");
}

TEST_F(CodeComposition, EscapeAndCloseLeaveTheFamilyCode)
{
    threeSegments();
    ScriptedDialogs boxes;
    {
        Window<articles::FCOMPART> w;
        open(w, "VIS");
        w.showActive();
        typeEnter(w->CTX_ARG[0], "INX");
        // Escape goes to the third entry, where the focus went after INX was accepted. The part
        // already composed is dropped and Code_Arti keeps the family.
        QTest::keyClick(w->CTX_ARG[2], Qt::Key_Escape);
        kxtest::processEvents();
        EXPECT_FALSE(w.get());
    }
    EXPECT_EQ(articles::creation().Code_Arti, "VIS");
    {
        Window<articles::FCOMPART> w;
        open(w, "VIS");
        w.showActive();
        w->Cmd_Fermer->click();
        kxtest::processEvents();
        EXPECT_FALSE(w.get());
    }
    EXPECT_EQ(articles::creation().Code_Arti, "VIS");
}

struct MissingCase {
    const char* typed;
    const char* defined;   // the only family that has segment rows
};

class MissingDefinition : public CodeComposition, public ::testing::WithParamInterface<MissingCase> {};

TEST_P(MissingDefinition, IsSaidAndNoSegmentShows)
{
    const MissingCase c = GetParam();
    // An empty name means no segment row at all; otherwise the rows belong to another family, so
    // the search meets a row that must not be taken.
    if (*c.defined)
        define(c.defined, {{1, "C", 3, 0, "Matière"}});
    ScriptedDialogs boxes;
    boxes.expectMsgBox(QStringLiteral("La définition du code article n'a pas été saisie pour la famille ") + c.typed)
        .withStyle(ui::vbOKOnly);
    Window<articles::FCOMPART> w;
    open(w, c.typed);
    EXPECT_EQ(w->CTX_CODFAM->text(), "");
    EXPECT_TRUE(w->CTX_ARG[0]->isHidden());
}

// VISA sorts just after VIS and shares its beginning, ZZZ sorts well past it, and vis against VIS
// shows that case counts in the comparison.
INSTANTIATE_TEST_SUITE_P(Families, MissingDefinition,
                         ::testing::Values(MissingCase{"VIS", ""}, MissingCase{"VIS", "VISA"},
                                           MissingCase{"VIS", "ZZZ"}, MissingCase{"vis", "VIS"}));

TEST_F(CodeComposition, SegmentWithoutValuesReadsAsEmpty)
{
    define("VIS", {{1, QVariant(), QVariant(), QVariant(), QVariant()}, {2, "K", 1, 0, QVariant()},
                   {3, "N", 3, QVariant(), "Nombre"}});
    ScriptedDialogs boxes;
    Window<articles::FCOMPART> w;
    open(w, "VIS");
    // A first segment made of Nulls does not cut the list short: the third one still has its row.
    EXPECT_FALSE(w->CTX_ARG[2]->isHidden());
    EXPECT_EQ(w->CTX_TYPE[0]->text(), "");
    // A Null length reads as 0 whereas a Null decimal count stays empty; checkSegment takes both
    // forms.
    EXPECT_EQ(w->CTX_LONG[0]->text(), "0");
    EXPECT_EQ(w->CTX_NBRDEC[0]->text(), "");
    EXPECT_EQ(w->CTL_ARG[0]->text(), "");
    EXPECT_EQ(w->CTX_ARG[1]->text(), "");
    EXPECT_EQ(w->CTX_NBRDEC[2]->text(), "");
    EXPECT_EQ(w->CTL_ARG[2]->text(), "Nombre");
    EXPECT_EQ(boxes.recorded().size(), 0u);
}

TEST_F(CodeComposition, MoreThanTenSegmentsShowTheFirstTenAndSaySo)
{
    std::vector<Segment> segments;
    // The remainder keeps each constant to one character: 1 to 9, then 0, 1 and 2. The first ten
    // therefore compose 1234567890, and an eleventh would show as an extra 1.
    for (int i = 1; i <= 12; ++i)
        segments.push_back({i, "K", 1, 0, QString::number(i % 10)});
    define("LONG", segments);
    ScriptedDialogs boxes;
    boxes.expectMsgBox("Cette famille a plus de dix segments : seuls les dix premiers sont proposés.");
    Window<articles::FCOMPART> w;
    open(w, "LONG");
    for (int i = 0; i < articles::FCOMPART::Rows; ++i)
        EXPECT_FALSE(w->CTX_ARG[i]->isHidden()) << i;
    EXPECT_EQ(w->CTX_SUITE_CODE->text(), "1234567890");
}

}  // namespace
