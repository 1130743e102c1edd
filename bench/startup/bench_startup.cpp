// The start-up's loading of a language: 2,000 translated texts copied from the translation
// database into the work table TMP_TRAD and indexed, as at every start of a translated
// workstation. The copy is one write to the disk, not one per text.
#include "app/APPLIDEV.h"
#include "startup/translation.h"

#include "data/databases.h"
#include "platform/db/db.h"
#include "services/TRAD.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <stdexcept>

namespace {

constexpr int kTexts = 2000;

// A suite folder holding the settings file (language 1) and the translation database; the
// process works in its KORVANEX folder, as the program does.
struct Suite {
    QTemporaryDir dir;
    QString previous = QDir::currentPath();

    Suite()
    {
        QDir(dir.path()).mkpath(QStringLiteral("KORVANEX"));
        QFile ini(dir.filePath(QStringLiteral("muraldis.ini")));
        if (!ini.open(QIODevice::WriteOnly))
            throw std::runtime_error("muraldis.ini");
        ini.write("LANGUE=1\r\n");
        ini.close();

        auto trad = data::createTranslationDatabase(dir.filePath(QStringLiteral("BDTRAD.MDB")));
        trad->BeginTrans();
        auto rs = trad->OpenRecordset(QStringLiteral("TTRAD"), db::dbOpenTable);
        for (int i = 0; i < kTexts; ++i) {
            rs->AddNew();
            rs->setValue(QStringLiteral("T_VALEUR"), QStringLiteral("Texte numéro %1 de l'interface").arg(i));
            rs->setValue(QStringLiteral("T_TRAD1"), QStringLiteral("Interface text number %1").arg(i));
            rs->Update();
        }
        rs->Close();
        trad->CommitTrans();
        trad->Close();

        QDir::setCurrent(dir.filePath(QStringLiteral("KORVANEX")));
        app::applidev().Rep_Trad = dir.path() + QLatin1Char('/');
        app::applidev().Mdb_Trad = QStringLiteral("BDTRAD.MDB");
    }
    ~Suite()
    {
        services::resetTraduction();
        app::resetApplidev();
        QDir::setCurrent(previous);
    }
};

void BM_LoadTranslations(benchmark::State& state)
{
    Suite suite;
    const QString work = suite.dir.filePath(QStringLiteral("KORVANEX/BDLOC.MDB"));
    for (auto _ : state) {
        state.PauseTiming();
        services::resetTraduction();
        app::applidev().DB_Loc.reset();
        QFile::remove(work);
        app::applidev().DB_Loc = data::createWorkDatabase(work);
        state.ResumeTiming();

        startup::Ouvre_Trad();

        if (services::traduction().Gl_Langue != 1)
            state.SkipWithError("translations not loaded");
    }
    state.SetItemsProcessed(state.iterations() * kTexts);
}
BENCHMARK(BM_LoadTranslations)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
