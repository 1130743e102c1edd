// The demo suite's calculation templates, made through the office link: Excel 97 templates whose
// quote sheet carries the named cells the composition fills, and whose nomenclature sheet lists
// articles, labour and supplier lines for the imports into the quote text.
#pragma once

#include <QString>
#include <QStringList>

namespace demo {

// Writes PORTAIL.xlt into the Excel folder and GALVA.xlt into its supplier sub-folder GALVAEST;
// returns the files written. Existing templates of those names are replaced.
QStringList writeCalculationTemplates(const QString& excelFolder);

}  // namespace demo
