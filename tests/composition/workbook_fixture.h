// Calculation templates for the workbook link's tests and benchmarks, made through the office
// link as a template author makes them in the spreadsheet: a "Calcul" sheet holding named cells,
// a "Nomenclature" sheet, and a total computed from the named inputs.
#pragma once

#include "platform/excel/excel.h"

#include <QDir>
#include <QStringList>

namespace kxtest {

// Every name the composition writes into a quote workbook, in its order.
inline QStringList quoteCellNames()
{
    QStringList n{"NUMDEV", "CODCLI", "COMMERCIAL", "NOMCAL", "CM", "LIBOPE", "DATDEV", "STYPTRAV"};
    for (int i = 1; i <= 15; ++i)
        n << QStringLiteral("AFFUSER%1").arg(i);
    n << QStringList{"CLIUSER1", "CLIUSER2", "CLINOTES1", "CLINOTES2", "CLINOTES3", "CLIRS", "CLIADR1",
                     "CLIADR2", "CLICODP", "CLIVILLE", "CLIPAYS", "CLITEL", "CLIFAX", "CLICONTACT"};
    return n;
}

// An Excel 97 template at Path: the names of Names on "Calcul" (column B, from row 2 down), the
// names of OnOtherSheet on "Nomenclature" (column B), a marker text in Calcul!D1.
inline void makeCalcTemplate(const QString& path, const QStringList& names, const QStringList& onOtherSheet = {},
                             const QString& marker = QStringLiteral("modèle"))
{
    excel::Application app = excel::Application::create();
    excel::Workbook book = app.Workbooks().Add();
    excel::Worksheet calc = book.Worksheets().Item(1);
    calc.setName(QStringLiteral("Calcul"));
    excel::Worksheet nomenclature = book.Worksheets().Add(QStringLiteral("Nomenclature"));
    int row = 2;
    for (const QString& n : names) {
        calc.Range(QStringLiteral("A%1").arg(row)).setValue(n);
        book.Names().Add(n, calc.Range(QStringLiteral("B%1").arg(row)));
        ++row;
    }
    row = 2;
    for (const QString& n : onOtherSheet) {
        book.Names().Add(n, nomenclature.Range(QStringLiteral("B%1").arg(row)));
        ++row;
    }
    calc.Range(QStringLiteral("D1")).setValue(marker);
    QDir().mkpath(QFileInfo(path).absolutePath());
    book.SaveAs(path, excel::xlTemplate8);
    book.Close();
}

}  // namespace kxtest
