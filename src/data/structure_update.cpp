/*
 * Pairs names from data/names.h with the table descriptions of data/databases.h, so a field the
 * update appends has the same definition as in a newly created table.
 */
#include "data/structure_update.h"

#include "data/databases.h"
#include "data/names.h"

namespace data {

namespace {
// The result points into `schema`, which must outlive its use; `name` must be one of its fields,
// checked only by the assertion.
const FieldDef& fieldOf(const TableSchema& schema, const char* name)
{
    const FieldDef* f = schema.field(QString::fromLatin1(name));
    Q_ASSERT(f);
    return *f;
}

QVector<StructureItem> makeItems()
{
    // Named locals, because fieldOf returns references into them; each item then holds its own
    // copy.
    const TableSchema tsoc = tables::TSOC();
    const TableSchema tdos = tables::TDOS();
    return {
        {StructureItem::Kind::Table, TMP_MAIL::Table, {}, tables::TMP_MAIL(), {}},
        {StructureItem::Kind::Field, TSOC::Table, fieldOf(tsoc, TSOC::Desactive), {}, {}},
        {StructureItem::Kind::Field, TDOS::Table, fieldOf(tdos, TDOS::NUMDOS), {}, {}},
        {StructureItem::Kind::TableBySelect, TMP_DOS::Table, {}, tables::TMP_DOS(),
         QStringLiteral("SELECT TDOS.* INTO TMP_DOS From TDOS WHERE (((TDOS.TDOS_SOC) Is Null));")},
        {StructureItem::Kind::TableBySelect, TMP_DEV::Table, {}, tables::TMP_DEV(),
         QStringLiteral("SELECT TDEV.* INTO TMP_DEV From TDEV WHERE (((TDEV.TDEV_SOC) Is Null));")},
    };
}
}  // namespace

const QVector<StructureItem>& structureUpdateItems()
{
    // Built at the first call and kept until the program ends, so callers may hold the reference.
    static const QVector<StructureItem> items = makeItems();
    return items;
}

}  // namespace data
