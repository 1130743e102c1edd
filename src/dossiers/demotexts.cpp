/*
 * Walks the quote versions joined to their dossiers and has Word build a document, from the model
 * of the dossier's type, for each version that has no text file yet. One Word instance serves the
 * whole run and is created only when the query returns a row. Because existing files are skipped,
 * a second run makes only what is missing.
 */
#include "dossiers/demotexts.h"

#include "platform/sys/paths.h"

#include "dossiers/records.h"
#include "platform/word/word.h"

#include <QFileInfo>

namespace dossiers {

QStringList writeQuoteTexts(const QString& textsFolder, db::Database& quote)
{
    QStringList written;
    auto rs = quote.OpenRecordset(
        QStringLiteral("SELECT TDEV_SOC, TDEV_NUMDOSS, TDEV_NSEQ, TDOS_TYPE, TDOS_RESUME FROM TDEV INNER JOIN TDOS "
                       "ON (TDEV.TDEV_SOC = TDOS.TDOS_SOC) AND (TDEV.TDEV_NUMDOSS = TDOS.TDOS_NUMDOSS) "
                       "ORDER BY TDEV_SOC, TDEV_NUMDOSS, TDEV_NSEQ"),
        db::dbOpenSnapshot);
    if (rs->Eof())
        return written;
    word::Application app = word::Application::create();
    for (; !rs->Eof(); rs->MoveNext()) {
        const QString soc = rs->value(0).toString();
        const qint64 num = rs->value(1).toLongLong();
        const int nseq = rs->value(2).toInt();
        const QString path = textsFolder + nomTexteDevis(num, nseq, soc);
        if (QFileInfo::exists(path))
            continue;
        QString model;
        int format = word::wdFormatDocument;
        // The first extension found wins: with both STD.dot and STD.dotx present, the .dot model
        // is used and the text is saved in the matching binary format.
        for (const char* ext : {".dot", ".dotm", ".dotx"}) {
            // Models are named after the type code in capitals ("STD.DOT"): match without case.
            const QString candidate = sys::toLocalPath(textsFolder + rs->value(3).toString() + QLatin1String(ext));
            if (QFileInfo::exists(candidate)) {
                model = candidate;
                format = QLatin1String(ext) == QLatin1String(".dot") ? word::wdFormatDocument : word::wdFormatXMLDocument;
                break;
            }
        }
        if (model.isEmpty())
            continue;
        word::Document doc = app.Documents().Add(model);
        word::Range end = doc.Range();
        end.Collapse(word::wdCollapseEnd);
        // The leading \r puts the line in a paragraph of its own. mid(6, 2) cuts the version
        // digits out of the text name (00042_03 gives 03), so it depends on that name's layout.
        end.setText(QStringLiteral("\r%1 : %2").arg(cleDossier(soc, num) + QStringLiteral("-") + nomTexteDevis(num, nseq, soc).mid(6, 2),
                                                      rs->value(4).toString()));
        doc.SaveAs(path, format);
        doc.Close(word::wdDoNotSaveChanges);
        written << path;
    }
    return written;
}

}  // namespace dossiers
