// How the dossier window shows what it holds: decimal numbers with the workstation's comma, the
// customer pick list's validated column as a check box, and opaque frames that hide the panels the
// window keeps behind them. Its fit on the screen is checked with every other window in
// tests/startup/windows_fit_test.cpp.
#include "fdev_fixture.h"

#include "data/rows.h"
#include "platform/ui/bound/boundgrid.h"

#include <QGroupBox>

#include <gtest/gtest.h>

using namespace dossiers;

using kxtest::FdevTest;

TEST_F(FdevTest, TheEstimatedTimeShowsWithTheDecimalComma)
{
    kxtest::LocaleGuard locale(nullptr);  // no locale set: the workstation's comma
    q.base->Execute(QStringLiteral("UPDATE TDEV SET TDEV_TEMPS = 5.5 WHERE TDEV_NUMDOSS = 7 AND TDEV_NSEQ = 1"));
    FDEV& f = open();
    ASSERT_TRUE(go(QStringLiteral("ABC"), 7));
    EXPECT_EQ(f.FDEV_NSEQ->text(), QStringLiteral("1"));
    EXPECT_EQ(f.FDEV_TEMPS->text(), QStringLiteral("5,5"));
}

TEST_F(FdevTest, ThePickListShowsValidatedCustomersAsACheckedBox)
{
    FDEV& f = open();
    ASSERT_TRUE(go(QStringLiteral("ABC"), 7));
    f.Affiche_ListeCli();
    ui::BoundGrid* list = f.DBG_ListeCli;
    list->fetchAll();
    EXPECT_EQ(list->ColHeaderText(4), QStringLiteral("Validé"));
    EXPECT_EQ(list->CellTypeOf(4), ui::CellTypeCheckBox);
    const QAbstractItemModel* model = list->model();
    ASSERT_EQ(model->rowCount(), 3);
    // C1 and C2 are validated (-1), C3 is not (0): no "-1" or "0" is shown, a box is.
    const Qt::CheckState expected[] = {Qt::Checked, Qt::Checked, Qt::Unchecked};
    for (int r = 0; r < 3; ++r) {
        const QModelIndex validated = model->index(r, 3);
        EXPECT_EQ(validated.data(Qt::CheckStateRole).value<Qt::CheckState>(), expected[r]) << r;
        EXPECT_TRUE(validated.data(Qt::DisplayRole).toString().isEmpty()) << r;
    }
}

TEST_F(FdevTest, FramesAreOpaqueSoThatThePanelsBehindThemStayHidden)
{
    FDEV& f = open();
    // The free-fields frame lies behind the dossier, version and list frames until it is brought
    // forward; the pick lists show over them.
    for (QGroupBox* frame : {f.Frm_Dossier, f.Frm_dev, f.FRM_Liste, f.FRM_Infos, f.FRM_ListeCli, f.Frm_Immat})
        EXPECT_TRUE(frame->autoFillBackground()) << frame->objectName().toStdString();
}
