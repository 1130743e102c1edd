// Export of a grid to an Excel 97 workbook, through the program's spreadsheet. It lives with the
// list tools, not with the grid, so that the window layer does not link the office SDK.
#pragma once

#include <QString>

namespace ui {
class BoundGrid;
}

namespace services {

// Writes the grid's visible columns (header row first, every row read) into a new workbook whose
// first sheet is named SheetName, saved as Excel 97 at Path. The workbook is stored under a
// temporary name in the same folder and renamed, so a failure leaves no half-written file; an
// existing file of that name is replaced only when Replace is true. Throws ui::Error describing
// the failure (the spreadsheet missing, a folder not writable, the file existing).
void exportGridToExcel(ui::BoundGrid& grid, const QString& path, const QString& sheetName, bool replace);

}  // namespace services
