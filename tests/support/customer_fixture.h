// A small customer list in a database file of its own, and a customer window showing it in a bound
// grid, for the tests of the bound controls and of the list tools.
//
// Rows (TCLI, ordered by code):
//   C001 Dupont         Lyon    15/03/2024  1250.5   3  yes
//   C002 d'Artagnan     Paris   01/06/2031    99.99 10  no
//   C003 DUPUIS & Fils  lyon    (Null)         0.5   0  yes
//   C004 O'Brien        Nantes  31/12/1999    12.5   7  no
//   C005 dupond         Paris   31/12/2029  1250.5   2  yes
//   C006 Martin         Lille   01/06/2031  (Null)   5  no
#pragma once

#include "platform/db/db.h"
#include "platform/ui/bound/boundgrid.h"
#include "platform/ui/bound/datasource.h"

#include <QStringList>
#include <QTemporaryDir>
#include <QWidget>

#include <memory>

namespace kxtest {

// Makes the customer database in Folder; returns its path.
QString makeCustomerDatabase(const QString& folder, int extraRows = 0);

// The customer window: FCLIDEV, with the data source DBD_CLI and the grid DBG_CLI, columns
// 1 code, 2 name, 3 town (edit), 4 creation date (date), 5 turnover (float), 6 count (integer),
// 7 active (check box), 8 a computed column without field.
class CustomerWindow : public QWidget {
public:
    explicit CustomerWindow(const QString& databasePath,
                            const QString& statement = QStringLiteral("select * from TCLI order by TCLI_CODE"));
    ~CustomerWindow() override;

    ui::DataSource* DBD_CLI;
    ui::BoundGrid* DBG_CLI;

    // The codes of the rows the grid shows, in order.
    QStringList codes();
};

// Codes of TCLI read straight from the file, with a condition on the row.
QString fieldOf(const QString& databasePath, const QString& code, const QString& field);

}  // namespace kxtest
