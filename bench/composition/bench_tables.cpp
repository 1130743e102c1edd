// The composition's tables, sub-totals and made articles on the demo suite, as the user runs them:
// the program starts on a demo suite written into a temporary folder, "E&diter" opens the first
// dossier's version in the composition, and each case runs the command itself on that text.
// Office messages are counted as well as timed ("msgs": messages per iteration, "median_ms": the
// median time of the measured part).
//
//   BM_SousTotal200        "Créer un sous total" on a table of 200 lines: the sums from one read
//                          of the table's cells, the row written, marked and split off. The
//                          sub-total is removed outside the clock.
//   BM_Sommes200Cellules   for comparison, the same sums read cell by cell (Lit_Cellule), the
//                          way the command read them before.
//   BM_ArticleFabrique     F5 on a made article of 3 levels and 60 components whose bill holds 10
//                          routing operations: 71 lines written through the row writer. The lines
//                          are removed outside the clock.
//
//   xvfb-run -a -s "-screen 0 1280x1024x24" build/bench/composition/bench_tables
#include "app/APPLIDEV.h"
#include "composition/FCOMPO.h"
#include "composition/lines.h"
#include "data/rows.h"
#include "demo/demo_suite.h"
#include "dossiers/FDEV.h"
#include "dossiers/demotexts.h"
#include "platform/db/db.h"
#include "platform/office/counter.h"
#include "platform/office/office.h"
#include "platform/ui/app.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/windows.h"
#include "platform/word/word.h"
#include "settings/modelmaker.h"
#include "startup/MENUDEV.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <stdexcept>

namespace {

// The user's answers: keep the existing text, decompose the made article; any other box is
// printed and answered OK.
class Answers : public ui::DialogService {
public:
    int showMessage(const ui::MessageBoxRequest& r) override
    {
        if (r.text.contains(QStringLiteral("conserver le texte existant")) || r.text.contains(QStringLiteral("décomposition")))
            return ui::vbYes;
        std::fprintf(stderr, "message: %s\n", qPrintable(r.text));
        return (r.style & 7) == ui::vbYesNoCancel || (r.style & 7) == ui::vbYesNo ? ui::vbNo : ui::vbOK;
    }
    std::optional<QString> askText(const ui::InputBoxRequest&) override { return std::nullopt; }
};

struct Session {
    QTemporaryDir dir;
    demo::SuiteLayout layout;
    startup::MENUDEV* menu = nullptr;
    QPointer<dossiers::FDEV> fdev;
    composition::FCOMPO* compo = nullptr;
    word::Table grand;   // the table of 200 lines

    Session()
    {
        static int argc = 1;
        static char name[] = "bench_tables";
        static char* argv[] = {name, nullptr};
        if (!qApp)
            new QApplication(argc, argv);
        ui::installDialogs(std::make_unique<Answers>());
        office::setMessageCounting(true);
        layout = demo::writeDemoSuite(dir.path() + QStringLiteral("/suite"));
        office::Process::shared(office::App::Writer)->setPinned(true);
        QString soc;
        int num = 0;
        {
            auto base = db::DBEngine::OpenDatabase(layout.databaseFile(4));
            QList<QPair<QString, QString>> types;
            auto rs = base->OpenRecordset(QStringLiteral("SELECT TTYP_CODE, TTYP_LIB FROM TTYP ORDER BY TTYP_CODE"), db::dbOpenSnapshot);
            for (; !rs->Eof(); rs->MoveNext())
                types.append({rs->value(0).toString(), rs->value(1).toString()});
            settings::writeQuoteModels(layout.dataFolder, types);
            dossiers::writeQuoteTexts(layout.dataFolder, *base);
            auto v = base->OpenRecordset(QStringLiteral("SELECT TDEV_SOC, TDEV_NUMDOSS FROM TDEV ORDER BY TDEV_SOC, TDEV_NUMDOSS, TDEV_NSEQ"),
                                         db::dbOpenSnapshot);
            soc = v->value(0).toString();
            num = v->value(1).toInt();
        }
        QDir::setCurrent(layout.workFolder);
        qputenv("MURALDIS_DRIVE_C", layout.driveC.toLocal8Bit());
        composition::registerFCOMPO();
        menu = new startup::MENUDEV;
        menu->Form_Load();
        menu->show();
        fdev = dossiers::openFDEV();
        if (!fdev->DBD_DOS->FindFirst(QStringLiteral("TDOS_SOC = '%1' AND TDOS_NUMDOSS = %2").arg(soc).arg(num)))
            throw std::runtime_error("dossier");
        QCoreApplication::processEvents();
        fdev->Cmd_DevEditer_Click();
        compo = qobject_cast<composition::FCOMPO*>(ui::findWindow(QStringLiteral("FCOMPO")));
        if (compo == nullptr || !compo->Fl_Init || compo->Nom_Document.isEmpty())
            throw std::runtime_error("composition not ready");
        compo->Form_Activate();
        ajouteNomenclature();
        ajouteGrandTableau();
    }

    // A made article of three levels: 12 components (4 made), each made one 6 (2 made), each of
    // those 3 bought articles: 60 components; 2 operations on the head and one on each of the 8
    // made components: 10 operations.
    void ajouteNomenclature()
    {
        auto& a = app::applidev();
        data::RowWriter arti(*a.DB_Stock, QStringLiteral("TARTI"));
        data::RowWriter liens(*a.DB_Stock, QStringLiteral("TLIEN"));
        data::RowWriter gamme(*a.DB_Prod, QStringLiteral("TGAM"));
        auto article = [&](const QString& code, const char* type) {
            arti.add({{QStringLiteral("TARTI_CODART"), code}, {QStringLiteral("TARTI_LIBART"), QStringLiteral("Article ") + code},
                      {QStringLiteral("TARTI_Type"), QString::fromLatin1(type)}, {QStringLiteral("TARTI_UNST_LIB"), QStringLiteral("UN")},
                      {QStringLiteral("TARTI_PMP"), 10.0}, {QStringLiteral("TARTI_COEFFRG"), 20.0},
                      {QStringLiteral("TARTI_PVU1"), 15.0}, {QStringLiteral("TARTI_PVU2"), 14.0}});
        };
        int ordre = 0, achete = 0;
        auto lien = [&](const QString& pere, const QString& fils) {
            liens.add({{QStringLiteral("TLIEN_PERE"), pere}, {QStringLiteral("TLIEN_VARPERE"), QStringLiteral("00")},
                       {QStringLiteral("TLIEN_FILS"), fils}, {QStringLiteral("TLIEN_VARFILS"), QStringLiteral("00")},
                       {QStringLiteral("TLIEN_NUMORD"), ++ordre}, {QStringLiteral("TLIEN_QTEUNI"), 2.0}});
        };
        auto operation = [&](const QString& code, int numero, const char* section) {
            gamme.add({{QStringLiteral("TGAM_Codart"), code}, {QStringLiteral("TGAM_Vargam"), QStringLiteral("00")},
                       {QStringLiteral("TGAM_Numope"), numero}, {QStringLiteral("TGAM_CodSec"), QString::fromLatin1(section)},
                       {QStringLiteral("TGAM_Libope"), QStringLiteral("Opération %1").arg(numero)},
                       {QStringLiteral("TGAM_TmpPrep"), 0.5}, {QStringLiteral("TGAM_TmpPie"), 0.25}});
        };
        auto achat = [&](const QString& pere) {
            const QString code = QStringLiteral("BA%1").arg(++achete, 3, 10, QLatin1Char('0'));
            article(code, "A");
            lien(pere, code);
        };
        article(QStringLiteral("BENCH-F"), "F");
        operation(QStringLiteral("BENCH-F"), 1, "DEB");
        operation(QStringLiteral("BENCH-F"), 6, "SOU");
        for (int i = 1; i <= 4; ++i) {
            const QString sa = QStringLiteral("BSA%1").arg(i);
            article(sa, "F");
            lien(QStringLiteral("BENCH-F"), sa);
            operation(sa, 1, "SOU");
            for (int j = 1; j <= 2; ++j) {
                const QString sb = QStringLiteral("BSB%1%2").arg(i).arg(j);
                article(sb, "F");
                lien(sa, sb);
                operation(sb, 1, "PEI");
                for (int k = 0; k < 3; ++k)
                    achat(sb);
            }
            for (int k = 0; k < 4; ++k)
                achat(sa);
        }
        for (int k = 0; k < 8; ++k)
            achat(QStringLiteral("BENCH-F"));
    }

    // A table of 200 lines at the end of the text, in the model table's columns.
    void ajouteGrandTableau()
    {
        word::Document doc = compo->Doc_Compo;
        word::Selection sel = compo->Obj_Word.Selection();
        sel.EndKey(word::wdStory);
        sel.TypeParagraph();
        sel.TypeParagraph();
        sel.MoveLeft(word::wdCharacter, 1);
        grand = doc.Tables().Add(sel.Range(), 200, compo->Nb_Colonnes);
        QVector<QStringList> lignes;
        for (int i = 1; i <= 200; ++i) {
            QStringList l;
            for (int c = 0; c < compo->Nb_Colonnes; ++c) {
                const QString code = compo->Tab_Colonnes.value(c);
                if (code == QLatin1String("CODART"))
                    l << QStringLiteral("ART%1").arg(i, 3, 10, QLatin1Char('0'));
                else if (code == QLatin1String("MTNET") || code == QLatin1String("MTBRUT"))
                    l << composition::texteMasque(12.5 * i, composition::kMasqueMontant);
                else if (code == QLatin1String("QTE"))
                    l << QStringLiteral("2");
                else
                    l << QString();
            }
            lignes << l;
        }
        grand.setTexts(lignes);
    }

    // The first article table after the model table.
    word::Table tableArticles() const
    {
        word::Document doc = compo->Doc_Compo;
        word::Table modele = doc.Bookmarks().Item(QStringLiteral("CODART")).Range().Tables().Item(1);
        for (int i = 1; i < doc.Tables().Count(); ++i)
            if (doc.Tables().Item(i) == modele)
                return doc.Tables().Item(i + 1);
        throw std::runtime_error("article table");
    }
};

Session& session()
{
    static std::unique_ptr<Session> s;
    if (!s)
        s = std::make_unique<Session>();
    return *s;
}

struct Mesure {
    QVector<double> ms;
    quint64 messages = 0;
    QElapsedTimer horloge;
    quint64 depart = 0;
    void debut()
    {
        depart = office::messagesSent();
        horloge.start();
    }
    void fin()
    {
        ms << horloge.nsecsElapsed() / 1e6;
        messages += office::messagesSent() - depart;
    }
    void rapport(benchmark::State& state)
    {
        auto tri = ms;
        std::sort(tri.begin(), tri.end());
        const int n = int(tri.size());
        if (n)
            state.counters["median_ms"] = n % 2 ? tri[n / 2] : (tri[n / 2 - 1] + tri[n / 2]) / 2;
        state.counters["msgs"] = benchmark::Counter(double(messages), benchmark::Counter::kAvgIterations);
    }
};

void BM_SousTotal200(benchmark::State& state)
{
    Session& s = session();
    Mesure m;
    for (auto _ : state) {
        state.PauseTiming();
        s.grand.Cell(100, 1).Select();
        s.compo->Obj_Word.Selection().Collapse(word::wdCollapseStart);
        state.ResumeTiming();
        m.debut();
        s.compo->InsertSTOT();
        m.fin();
        state.PauseTiming();
        s.compo->Supprime_STOT();
        state.ResumeTiming();
    }
    m.rapport(state);
}
BENCHMARK(BM_SousTotal200)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

void BM_Sommes200Cellules(benchmark::State& state)
{
    Session& s = session();
    Mesure m;
    const int colonne = s.compo->col(QStringLiteral("MTNET"));
    for (auto _ : state) {
        state.PauseTiming();
        s.grand.Cell(100, 1).Select();
        s.compo->Obj_Word.Selection().Collapse(word::wdCollapseStart);
        state.ResumeTiming();
        m.debut();
        double somme = 0;
        for (int r = 1; r <= 200; ++r)
            somme += composition::nombreCellule(s.compo->Lit_Cellule(r, colonne).trimmed());
        benchmark::DoNotOptimize(somme);
        m.fin();
    }
    m.rapport(state);
}
BENCHMARK(BM_Sommes200Cellules)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_ArticleFabrique(benchmark::State& state)
{
    Session& s = session();
    Mesure m;
    composition::FCOMPO* c = s.compo;
    for (auto _ : state) {
        state.PauseTiming();
        word::Table t = s.tableArticles();
        const int avant = t.Rows().Count();
        t.Cell(1, 1).Select();
        c->Obj_Word.Selection().Collapse(word::wdCollapseStart);
        c->CTX_CODART->setText(QStringLiteral("BENCH-F"));
        c->CTX_TPRO_LIB->setText(QStringLiteral("Ensemble de banc d'essai"));
        c->CTX_QTE->setText(QStringLiteral("1"));
        c->CTX_UNITE->setText(QStringLiteral("UN"));
        c->CTX_TYPE->setText(QStringLiteral("F"));
        c->CTX_TPRO_PU->setText(QStringLiteral("0"));
        state.ResumeTiming();
        m.debut();
        c->AjoutFin_Arti();
        m.fin();
        state.PauseTiming();
        const int apres = t.Rows().Count();
        if (apres - avant < 71)
            state.SkipWithError("the decomposition was not written whole");
        for (int r = apres; r > avant; --r)
            t.Rows().Item(r).Delete();
        state.ResumeTiming();
    }
    m.rapport(state);
}
BENCHMARK(BM_ArticleFabrique)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", qEnvironmentVariableIsSet("DISPLAY") ? "xcb" : "offscreen");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
}
