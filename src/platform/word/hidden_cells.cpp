// The hidden character attribute of whole blocks of a table's cells in one request each: the print
// masking marks hundreds of cells at once, which cell by cell through the selection would cost
// several messages per cell.
#include "platform/word/word_impl.h"

#include <com/sun/star/table/XCellRange.hpp>

namespace word {

using namespace detail;

void Table::setHidden(const QVector<CellBlock>& blocks, bool hidden) const
{
    guarded([&] {
        need(doc_);
        if (blocks.isEmpty())
            return;
        Reference<css::table::XCellRange> cells(doc_->table(name_), UNO_QUERY_THROW);
        const OUString property = OUString::createFromAscii("CharHidden");
        const Any value(hidden);
        LayoutHeld held(*doc_);
        for (const CellBlock& b : blocks) {
            const QString from = cellName(b.row1, b.col1), to = cellName(b.row2, b.col2);
            Reference<css::beans::XPropertySet> props;
            try {
                props.set(cells->getCellRangeByName(ou(from + QLatin1Char(':') + to)), UNO_QUERY);
            } catch (const css::uno::Exception&) {
                props.clear();   // no such cells
            }
            if (!props.is() || b.row1 < 1 || b.col1 < 1 || b.row2 < b.row1 || b.col2 < b.col1)
                throw Error(QStringLiteral("The cells %1 to %2 do not exist in this table (its cells may be merged or split).")
                                .arg(from, to));
            props->setPropertyValue(property, value);
        }
    });
}

}   // namespace word
