// Spread_SupprimeLigne: deleting a grid line and leaving the grid ready for typing.
#include "services/grids/data_routines.h"

#include "platform/ui/bound/boundgrid.h"
#include "support/qt_app.h"

#include <gtest/gtest.h>

// ---- Deleting a grid line -------------------------------------------------------------------

namespace {

// A four-line grid with its first column locked, as the nomenclature entry has its level column.
struct LineGrid {
    ui::BoundGrid grid{nullptr, QStringLiteral("DBG_NOMENC")};
    // Fills each cell with its own address, row 2 column 3 holding L2C3, so a text read after a
    // deletion tells which original line now sits there.
    LineGrid(int rows = 4)
    {
        kxtest::application();
        grid.setMaxCols(3);
        grid.setMaxRows(rows);
        for (int r = 1; r <= rows; ++r) {
            grid.setRow(r);
            for (int c = 1; c <= 3; ++c) {
                grid.setCol(c);
                grid.setText(QStringLiteral("L%1C%2").arg(r).arg(c));
            }
        }
        grid.setCol(1);
        // Row -1 stands for the whole column, so one setLock covers column 1 on every line.
        grid.setRow(-1);
        grid.setLock(true);
    }
    // Reads column 2, the first unlocked one, and moves the grid's current row and column to do
    // so.
    QString firstText(int row)
    {
        grid.setRow(row);
        grid.setCol(2);
        return grid.Text();
    }
};

}  // namespace

TEST(Spread_SupprimeLigne, DeletesTheActiveLineAndOpensTheNextOneForTyping)
{
    LineGrid g;
    // The arguments are column, then row.
    g.grid.SetActiveCell(2, 2);
    EXPECT_TRUE(services::Spread_SupprimeLigne(g.grid));
    EXPECT_EQ(g.grid.MaxRows(), 3);
    EXPECT_EQ(g.firstText(2), QStringLiteral("L3C2"));
    EXPECT_EQ(g.grid.ActiveRow(), 2);
    EXPECT_EQ(g.grid.ActiveCol(), 2);  // the first column is locked
    EXPECT_TRUE(g.grid.ChangeMade());
    EXPECT_FALSE(g.grid.IsBlockSelected());
    EXPECT_TRUE(g.grid.EditModePermanent());
}

TEST(Spread_SupprimeLigne, FindsTheNearestVisibleLine)
{
    struct Case {
        const char* name;
        int active;
        QList<int> hidden;          // lines hidden before the deletion (numbers before it)
        int expectedActive;         // line number after the deletion
        const char* expectedText;
    };
    const Case cases[] = {
        {"last line: goes back", 4, {}, 3, "L3C2"},
        {"next line hidden: skips it", 2, {3}, 3, "L4C2"},
        {"every following line hidden: goes back", 3, {4}, 2, "L2C2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LineGrid g;
        for (int h : c.hidden) {
            g.grid.setRow(h);
            g.grid.setRowHidden(true);
        }
        g.grid.SetActiveCell(2, c.active);
        services::Spread_SupprimeLigne(g.grid);
        EXPECT_EQ(g.grid.ActiveRow(), c.expectedActive);
        EXPECT_EQ(g.firstText(g.grid.ActiveRow()), QString::fromUtf8(c.expectedText));
    }
}

TEST(Spread_SupprimeLigne, LastVisibleLineLeavesAnEmptyLine)
{
    // With a single line, the count stays at 1: the line comes back empty, and the active cell
    // goes from column 3 to column 2, the first unlocked one.
    LineGrid g(1);
    g.grid.SetActiveCell(3, 1);
    services::Spread_SupprimeLigne(g.grid);
    EXPECT_EQ(g.grid.MaxRows(), 1);
    EXPECT_EQ(g.grid.ActiveRow(), 1);
    EXPECT_EQ(g.grid.ActiveCol(), 2);
    EXPECT_EQ(g.firstText(1), QString());
    EXPECT_TRUE(g.grid.ChangeMade());
}
