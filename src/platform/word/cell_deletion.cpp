// Deleting cells of a table as Word's Cells.Delete: whole rows and whole columns go; cells shifted
// left or up are refused unless the block is whole rows (nothing is left to shift), since the
// office's tables cannot shift single cells.
#include "platform/word/word_impl.h"

#include <com/sun/star/table/XTableColumns.hpp>
#include <com/sun/star/table/XTableRows.hpp>

namespace word::detail {

void deleteCells(DocState& doc, const QString& tableName, int row1, int col1, int row2, int col2, int shift)
{
    auto t = doc.table(tableName);
    auto wholeRows = [&] {
        for (int r = row1; r <= row2; ++r) {
            const int last = columnCount(t, r);
            if (col1 != 1 || (col2 != 0 && col2 < last))
                return false;
        }
        return true;
    };
    switch (shift) {
    case wdDeleteCellsEntireRow:
        t->getRows()->removeByIndex(row1 - 1, row2 - row1 + 1);
        break;
    case wdDeleteCellsEntireColumn: {
        const int last = col2 > 0 ? col2 : columnCount(t, row1);
        t->getColumns()->removeByIndex(col1 - 1, last - col1 + 1);
        break;
    }
    case wdDeleteCellsShiftLeft:
    case wdDeleteCellsShiftUp:
        if (!wholeRows())
            throw Error(shift == wdDeleteCellsShiftLeft
                            ? QStringLiteral("The cells cannot be shifted left in this table: delete whole rows or columns.")
                            : QStringLiteral("The cells cannot be shifted up in this table: delete whole rows or columns."));
        t->getRows()->removeByIndex(row1 - 1, row2 - row1 + 1);
        break;
    default:
        throw Error(QStringLiteral("The value %1 is out of range.").arg(shift));
    }
    doc.forgetTableOrder();
}

}   // namespace word::detail
