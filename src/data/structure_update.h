// What the structure update of the quote database guarantees, as data: the start-up walks this
// list in order, checks each item by its exact (case-sensitive) name and adds what is missing.
#pragma once

#include "data/schema.h"

#include <QString>
#include <QVector>

namespace data {

struct StructureItem {
    enum class Kind {
        Table,          // a table made from `tableSchema`
        Field,          // field `field` appended to the existing table `table`
        TableBySelect,  // a table made by running `statement` on the quote database
    };
    Kind kind;
    QString table;            // the table made, or the table that receives the field
    FieldDef field;           // Kind::Field
    TableSchema tableSchema;  // Kind::Table; for Kind::TableBySelect, the shape it gives
    QString statement;        // Kind::TableBySelect
};

// The five items, in the order the update checks them: table TMP_MAIL, field TSOC_Desactive,
// field TDOS_NUMDOS, table TMP_DOS, table TMP_DEV.
const QVector<StructureItem>& structureUpdateItems();

}  // namespace data
