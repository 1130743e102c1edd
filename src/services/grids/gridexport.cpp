/*
 * Writes a grid's rows to an Excel file by way of a temporary file. The workbook is saved under a
 * temporary name and renamed to the target only when complete, so a failed export leaves an
 * existing file as it was. Excel errors reach the caller as ui::Error.
 */
#include "services/grids/gridexport.h"
#include "services/office_texts.h"

#include "platform/excel/excel.h"
#include "platform/ui/bound/boundgrid.h"
#include "platform/ui/error.h"

#include <QFileInfo>
#include <QObject>
#include <QUuid>

#include <cstdio>

namespace services {

void exportGridToExcel(ui::BoundGrid& grid, const QString& path, const QString& sheetName, bool replace)
{
    const QFileInfo target(path);
    if (target.exists() && !replace)
        throw ui::Error(QObject::tr("Le fichier %1 existe déjà.").arg(target.absoluteFilePath()));
    // In the target's own folder, so the final rename stays on one file system; the random part
    // keeps two exports apart.
    const QString temp = target.absolutePath() + QStringLiteral("/.~")
                         + QUuid::createUuid().toString(QUuid::Id128).left(12) + QStringLiteral(".xls");
    const QVector<QVector<QVariant>> rows = grid.exportRows();
    try {
        excel::Application app = excel::Application::create();
        excel::Workbook book = app.Workbooks().Add();
        try {
            excel::Worksheet sheet = book.Worksheets().Item(1);
            if (!sheetName.isEmpty())
                sheet.setName(sheetName);
            // The first row sets the width; without rows the sheet is saved empty. Three rows of
            // four columns end at $D$3, which gives the range A1:D3.
            const int width = rows.isEmpty() ? 0 : int(rows.first().size());
            if (width > 0) {
                // One bulk write of the whole table.
                const QString last = sheet.Cells(int(rows.size()), width).Address().remove(QLatin1Char('$'));
                sheet.Range(QStringLiteral("A1:") + last).setValues(rows);
            }
            book.SaveAs(temp, excel::xlExcel8);
            book.Close(false);
        } catch (...) {
            // Closes the workbook without saving, then passes the error to the outer catch, which
            // removes the temporary file.
            book.Close(false);
            throw;
        }
    } catch (const excel::Error& e) {
        QFile::remove(temp);
        throw ui::Error(services::userDescription(e));
    }
    bool moved;
    // On POSIX systems std::rename replaces an existing file in one step. QFile::rename refuses a
    // name already taken, so a file that appeared since the first check is not overwritten.
    if (replace)
        moved = std::rename(QFile::encodeName(temp).constData(), QFile::encodeName(target.absoluteFilePath()).constData()) == 0;
    else
        moved = QFile::rename(temp, target.absoluteFilePath());
    if (!moved) {
        QFile::remove(temp);
        throw ui::Error(QObject::tr("Le fichier %1 n'a pas pu être écrit.").arg(target.absoluteFilePath()));
    }
}

}  // namespace services
