/*
 * Builds a customer database with one table, TCLI, and a window that shows a query on it in a
 * bound grid. CustomerWindow and fieldOf both take the path that makeCustomerDatabase returns, and
 * the database is closed by then, so they open the file for themselves. The window gives the rows
 * as the grid shows them, while fieldOf goes round the grid to the stored value.
 */
#include "support/customer_fixture.h"

#include "platform/ui/windows.h"

#include <QDateTime>
#include <QDir>
#include <QVBoxLayout>

namespace kxtest {

namespace {

QVariant date(int y, int m, int d) { return QDateTime(QDate(y, m, d), QTime(0, 0)); }

}  // namespace

QString makeCustomerDatabase(const QString& folder, int extraRows)
{
    const QString path = QDir(folder).filePath(QStringLiteral("CLIENTS.MDB"));
    auto db = db::DBEngine::CreateDatabase(path);
    db::TableDef t = db->CreateTableDef(QStringLiteral("TCLI"));
    t.AppendField(db::TableDef::CreateField(QStringLiteral("TCLI_CODE"), db::dbText, 10));
    t.AppendField(db::TableDef::CreateField(QStringLiteral("TCLI_RS"), db::dbText, 50));
    t.AppendField(db::TableDef::CreateField(QStringLiteral("TCLI_VILLE"), db::dbText, 50));
    t.AppendField(db::TableDef::CreateField(QStringLiteral("TCLI_DATCRE"), db::dbDate));
    t.AppendField(db::TableDef::CreateField(QStringLiteral("TCLI_CA"), db::dbDouble));
    t.AppendField(db::TableDef::CreateField(QStringLiteral("TCLI_NB"), db::dbLong));
    t.AppendField(db::TableDef::CreateField(QStringLiteral("TCLI_ACTIF"), db::dbBoolean));
    db::Index pk = db::TableDef::CreateIndex(QStringLiteral("PrimaryKey"));
    pk.Fields = {QStringLiteral("TCLI_CODE")};
    pk.Primary = true;
    pk.Unique = true;
    t.AppendIndex(pk);
    db->TableDefs().Append(t);

    // Bound parameters let names with an apostrophe, such as d'Artagnan and O'Brien, go in without
    // escaping.
    const QString insert = QStringLiteral(
        "INSERT INTO TCLI (TCLI_CODE, TCLI_RS, TCLI_VILLE, TCLI_DATCRE, TCLI_CA, TCLI_NB, TCLI_ACTIF) "
        "VALUES (?, ?, ?, ?, ?, ?, ?)");
    // The rows hold awkward cases for sorting and searching: Lyon and lyon differ only in case,
    // 1250.5 and 01/06/2031 occur twice, one date and one turnover are Null. Booleans are written
    // as -1 for true and 0 for false.
    const QVariantList rows[] = {
        {"C001", "Dupont", "Lyon", date(2024, 3, 15), 1250.5, 3, -1},
        {"C002", "d'Artagnan", "Paris", date(2031, 6, 1), 99.99, 10, 0},
        {"C003", "DUPUIS & Fils", "lyon", QVariant(), 0.5, 0, -1},
        {"C004", "O'Brien", "Nantes", date(1999, 12, 31), 12.5, 7, 0},
        {"C005", "dupond", "Paris", date(2029, 12, 31), 1250.5, 2, -1},
        {"C006", "Martin", "Lille", date(2031, 6, 1), QVariant(), 5, 0},
    };
    for (const QVariantList& r : rows)
        db->Execute(insert, 0, r);
    if (extraRows > 0) {
        db->BeginTrans();
        // Row i = 41 becomes X000041, Client 41, Ville 41, 14/06/2001, 51.25, 41, true. Days stop
        // at 28 so that every month accepts them, and padding to six digits keeps text order equal
        // to number order up to X999999.
        for (int i = 0; i < extraRows; ++i)
            db->Execute(insert, 0,
                        {QStringLiteral("X%1").arg(i, 6, 10, QLatin1Char('0')), QStringLiteral("Client %1").arg(i),
                         QStringLiteral("Ville %1").arg(i % 50), date(2000 + i % 40, 1 + i % 12, 1 + i % 28),
                         i * 1.25, i, i % 2 ? -1 : 0});
        db->CommitTrans();
    }
    db->Close();
    return path;
}

CustomerWindow::CustomerWindow(const QString& databasePath, const QString& statement)
{
    setObjectName(QStringLiteral("FCLIDEV"));
    DBD_CLI = new ui::DataSource(this, QStringLiteral("DBD_CLI"));
    DBD_CLI->setDatabaseName(databasePath);
    DBD_CLI->setRecordSource(statement);
    DBG_CLI = new ui::BoundGrid(this, QStringLiteral("DBG_CLI"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(DBG_CLI);
    resize(900, 400);

    DBG_CLI->setMaxCols(8);
    // Grid columns count from 1 and this array from 0: column 4 takes cols[3], TCLI_DATCRE. The
    // array, setMaxCols and the loop bound have to change together.
    const struct {
        const char* field;
        const char* header;
        int type;
    } cols[] = {
        {"TCLI_CODE", "Code", ui::CellTypeEdit},          {"TCLI_RS", "Raison sociale", ui::CellTypeEdit},
        {"TCLI_VILLE", "Ville", ui::CellTypeEdit},        {"TCLI_DATCRE", "Création", ui::CellTypeDate},
        {"TCLI_CA", "Chiffre", ui::CellTypeFloat},        {"TCLI_NB", "Nombre", ui::CellTypeInteger},
        {"TCLI_ACTIF", "Actif", ui::CellTypeCheckBox},    {"", "Calcul", ui::CellTypeEdit},
    };
    for (int c = 1; c <= 8; ++c) {
        DBG_CLI->setDataField(c, QString::fromUtf8(cols[c - 1].field));
        DBG_CLI->setColHeaderText(c, QString::fromUtf8(cols[c - 1].header));
        DBG_CLI->setCellTypeOf(c, cols[c - 1].type);
        DBG_CLI->setColWidth(c, 10);
    }
    DBG_CLI->setToolTip(QStringLiteral("Liste des clients"));
    ui::load(this);
    DBD_CLI->Refresh();
    DBG_CLI->setDataSource(DBD_CLI);
}

// The list of loaded windows forgets a destroyed window by itself.
CustomerWindow::~CustomerWindow() = default;

// Walks the grid by moving its current cell, so afterwards column 1 and the last row are current,
// whatever was current before. With no rows the list is empty.
QStringList CustomerWindow::codes()
{
    QStringList out;
    const int n = DBG_CLI->totalRows();
    DBG_CLI->setCol(1);
    for (int r = 1; r <= n; ++r) {
        DBG_CLI->setRow(r);
        out.append(DBG_CLI->Text());
    }
    return out;
}

// A missing row and a Null field each give a marker text of their own, which keeps them apart from
// an empty string. TCLI_CODE is the primary key, so at most one row matches.
QString fieldOf(const QString& databasePath, const QString& code, const QString& field)
{
    auto db = db::DBEngine::OpenDatabase(databasePath);
    auto rs = db->OpenRecordset(QStringLiteral("select * from TCLI where TCLI_CODE = ?"), db::dbOpenSnapshot, 0, {code});
    if (rs->Eof())
        return QStringLiteral("<absent>");
    const QVariant v = rs->value(field);
    return v.isNull() ? QStringLiteral("<Null>") : v.toString();
}

}  // namespace kxtest
