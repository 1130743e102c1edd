// korvanex-demo-models FOLDER: writes the Word models of a demo suite made by korvanex-demo into
// its texts folder (VIDE.DOT and one model per quote type of its quote database), then one quote
// text per version made from its type's model, so that the dossier window shows real texts, the
// pro-forma invoice model FACPROF.dotx, and the calculation templates of its Excel folder.
// Needs the office.
#include "demo/demo_proforma.h"
#include "demo/demo_suite.h"
#include "demo/demo_workbooks.h"
#include "dossiers/demotexts.h"
#include "platform/db/db.h"
#include "platform/excel/excel.h"
#include "platform/sys/error.h"
#include "platform/word/word.h"
#include "settings/modelmaker.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTextStream>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTextStream err(stderr);
    QTextStream out(stdout);
    const QStringList args = app.arguments();
    if (args.size() != 2 || args[1].startsWith('-')) {
        err << "usage: korvanex-demo-models FOLDER\n"
               "Writes VIDE.DOT and one Word model per quote type into the texts folder of the demo suite\n"
               "in FOLDER (made by korvanex-demo), then a quote text per version that has none.\n"
               "and the calculation templates of its Excel folder.\n"
               "Existing models of those names are replaced.\n";
        return 2;
    }
    try {
        const demo::SuiteLayout layout = demo::SuiteLayout::of(args[1]);
        const QString quote = layout.databaseFile(4);
        if (!QFileInfo::exists(quote)) {
            err << "korvanex-demo-models: no demo suite in " << QDir::toNativeSeparators(layout.root) << "\n";
            return 1;
        }
        QList<QPair<QString, QString>> types;
        {
            auto base = db::DBEngine::OpenDatabase(quote, false, true);
            auto rs = base->OpenRecordset(QStringLiteral("SELECT TTYP_CODE, TTYP_LIB FROM TTYP ORDER BY TTYP_CODE"),
                                          db::dbOpenSnapshot);
            for (; !rs->Eof(); rs->MoveNext())
                types.append({rs->value(0).toString(), rs->value(1).toString()});
        }
        QStringList written = settings::writeQuoteModels(layout.dataFolder, types);
        {
            auto base = db::DBEngine::OpenDatabase(quote);
            written += dossiers::writeQuoteTexts(layout.dataFolder, *base);
        }
        written += demo::writeProformaModel(layout.dataFolder);
        written += demo::writeCalculationTemplates(layout.excelFolder);
        for (const QString& path : written)
            out << QDir::toNativeSeparators(path) << "\n";
        return 0;
    } catch (const db::Error& e) {
        err << "korvanex-demo-models: " << e.description() << " (" << e.number() << ")\n";
    } catch (const word::Error& e) {
        err << "korvanex-demo-models: " << e.description() << "\n";
    } catch (const excel::Error& e) {
        err << "korvanex-demo-models: " << e.description() << "\n";
    } catch (const sys::Error& e) {
        err << "korvanex-demo-models: " << e.description() << "\n";
    } catch (const std::exception& e) {
        err << "korvanex-demo-models: " << QString::fromStdString(e.what()) << "\n";
    }
    return 1;
}
