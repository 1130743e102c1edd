// The report viewer on a report model of the program's folder and a small database: the
// confirmation, each output mode printed on fixture printers (PDF files compared on their text),
// the report's texts and formula literals translated, the request's tables, formulas, selection
// and sorts, and the request emptied when the viewer unloads.
#include "services/F_RPT.h"

#include "services/TRAD.h"
#include "services/report_request.h"
#include "support/modal.h"
#include "support/pdf_text.h"
#include "support/qt_app.h"
#include "support/scripted_dialogs.h"

#include "data/databases.h"
#include "platform/db/db.h"
#include "platform/sys/system.h"

#include <QDir>
#include <QFile>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <QAction>
#include <QToolBar>

#include <gtest/gtest.h>

namespace {

// Several tests lean on details of this model. Formulas are numbered from 1 in the order listed,
// so number 2 is Pied. The first object of the first section is the text whose font is inspected,
// and the exact "tables" line is replaced by one case to add a selection. The footer sum over the
// fixture's rows is 1250.5 + 40 + 9.5 = 1300.
const char* const Model = R"({
  "format": "korvanex-report 1",
  "tables": ["TVENTE"],
  "formulas": [ { "name": "Titre", "text": "\"Total des ventes\"" },
                { "name": "Pied", "text": "\"Fin\"" } ],
  "sections": [
    { "kind": "pageHeader", "height": 12, "objects": [
        { "kind": "text", "text": "Liste des ventes", "x": 0, "width": 80, "font": "Liberation Serif" },
        { "kind": "formula", "name": "Titre", "x": 90, "width": 80 } ] },
    { "kind": "detail", "height": 5, "objects": [
        { "kind": "field", "field": "TVENTE.NUM", "x": 0, "width": 20 },
        { "kind": "field", "field": "TVENTE.CLIENT", "x": 25, "width": 60 },
        { "kind": "field", "field": "TVENTE.MONTANT", "x": 90, "width": 30, "align": "right", "mask": "# ### ##0.00" } ] },
    { "kind": "reportFooter", "height": 6, "objects": [
        { "kind": "formula", "name": "Pied", "x": 0, "width": 60 },
        { "kind": "sum", "field": "TVENTE.MONTANT", "x": 90, "width": 30, "align": "right", "mask": "# ### ##0.00" } ] }
  ]
})";

// Printers that write PDF files in the test's folder.
class PdfPrinters final : public report::PrinterService {
public:
    explicit PdfPrinters(QString folder) : folder_(std::move(folder)) {}
    void printDefault(report::Report& r) override
    {
        // Each call writes the same file name, so a test that prints more than once finds only the
        // latest output and uses the counter to tell how often printing happened.
        ++defaults;
        print(r, QStringLiteral("defaut.pdf"));
    }
    bool printWithDialog(report::Report& r, QWidget* parent) override
    {
        ++dialogs;
        // Kept only to be compared with null. The widget may be gone by the time a test looks, so
        // it must not be dereferenced.
        dialogParent = parent;
        if (cancel)
            return false;
        print(r, QStringLiteral("choix.pdf"));
        return true;
    }
    QString path(const QString& name) const { return QDir(folder_).filePath(name); }

    int defaults = 0, dialogs = 0;
    bool cancel = false;
    QWidget* dialogParent = nullptr;

private:
    void print(report::Report& r, const QString& name)
    {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path(name));
        // The report sets up the printer before rendering, because QPrinter's page settings have
        // to be in place before painting begins.
        r.preparePrinter(printer);
        r.render(printer);
    }
    QString folder_;
};

// Everything a test touches lives in one temporary folder: the program folder with the model, the
// database and the PDF files. The request and the translation settings are globals, so both ends
// of each test reset them.
class ReportViewerTest : public ::testing::Test {
public:
    void SetUp() override
    {
        // Qt needs its application object before any widget is created, so this comes first.
        kxtest::application();
        services::resetGl_Etat();
        services::resetTraduction();
        program_ = QDir(dir_.path()).filePath(QStringLiteral("prog"));
        // The folder has to exist before writeModel, which creates the file but not its folder.
        QDir().mkpath(program_);
        sys::setProgramFolder(program_);
        writeModel(Model);
        base_ = QDir(dir_.path()).filePath(QStringLiteral("BDLOC.MDB"));
        auto d = db::DBEngine::CreateDatabase(base_);
        d->Execute(QStringLiteral("CREATE TABLE TVENTE (NUM INTEGER, CLIENT VARCHAR(40), MONTANT DOUBLE)"));
        // The rows go in as 2, 1, 3 so that each order can be told apart: unsorted gives 2, 1, 3,
        // by NUM 1, 2, 3, by CLIENT 3, 2, 1 and by MONTANT 3, 1, 2. A new row should keep these
        // orders distinct, and it also changes the expected total of 1 300.00.
        const struct {
            int num;
            const char* client;
            double montant;
        } rows[] = {{2, "Garage Dupont", 1250.5}, {1, "Menuiserie Roux", 40}, {3, "Atelier Blanc", 9.5}};
        for (const auto& r : rows)
            d->Execute(QStringLiteral("INSERT INTO TVENTE (NUM, CLIENT, MONTANT) VALUES (?, ?, ?)"), 0,
                       {r.num, QString::fromUtf8(r.client), r.montant});
        d->Close();
        auto printers = std::make_unique<PdfPrinters>(dir_.path());
        // The plain pointer is taken before ownership moves to the report code. It stays usable
        // until TearDown installs the former printers again, and the tests read the counters and
        // paths through it.
        printers_ = printers.get();
        former_ = report::installPrinters(std::move(printers));
    }
    void TearDown() override
    {
        report::installPrinters(std::move(former_));
        sys::setProgramFolder(QString());
        // The translation globals may hold a recordset opened on work_, so they are reset here,
        // before the fixture's members are destroyed.
        services::resetTraduction();
        services::resetGl_Etat();
        kxtest::processEvents();
    }

    void writeModel(const QByteArray& json, const QString& name = QStringLiteral("imptest.rpt"))
    {
        QFile f(QDir(program_).filePath(name));
        // A failed assertion leaves only this function, not the calling test, which then goes on
        // with the model missing or unchanged. Truncating matters because some cases write a model
        // shorter than the one before.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(json);
    }

    // The request of a window that prints: the model named in capitals, as the picker gives it.
    void request(int mode)
    {
        // Only these three fields are set; the rest of the request stays as it was. A test can
        // therefore fill other fields before or after this call, but must call it first if it
        // wants to override the file or the first database. The file on disk is named in lower
        // case, so the lookup has to ignore case.
        auto& e = services::Gl_Etat();
        e.Fichier = QStringLiteral("IMPTEST.RPT");
        e.Base[1] = base_;
        e.Mode = qint16(mode);
    }

    // Translations of a few of the report's French texts.
    void translate()
    {
        // Held by the fixture because the translation recordset opened below stays in use on this
        // database for the rest of the test.
        work_ = data::createWorkDatabase(QDir(dir_.path()).filePath(QStringLiteral("TRAD.MDB")));
        const QList<QPair<QString, QString>> rows = {{QStringLiteral("Liste des ventes"), QStringLiteral("Sales list")},
                                                     {QStringLiteral("Total des ventes"), QStringLiteral("Sales total")},
                                                     {QStringLiteral("Confirmation"), QStringLiteral("Confirm")}};
        auto rs = work_->OpenRecordset(QStringLiteral("TMP_TRAD"), db::dbOpenTable);
        for (const auto& [french, english] : rows) {
            rs->AddNew();
            // The lookup key is the first 20 characters of the French text. These texts have at
            // most 16, so key and full text are equal here.
            rs->setValue(QStringLiteral("T_ABREGE"), french.left(20));
            rs->setValue(QStringLiteral("T_VALEUR"), french);
            rs->setValue(QStringLiteral("T_TRAD"), english);
            rs->Update();
        }
        // The filling recordset is closed before the table gets its index, and a second one is
        // opened afterwards, since setIndex names an index that must exist by then.
        rs->Close();
        db::Index index = db::TableDef::CreateIndex(QStringLiteral("NTX_ABREGE"));
        index.Fields << QStringLiteral("T_ABREGE");
        work_->TableDefs()[QStringLiteral("TMP_TRAD")].AppendIndex(index);
        auto& t = services::traduction();
        t.RS_Trad = work_->OpenRecordset(QStringLiteral("TMP_TRAD"), db::dbOpenTable);
        t.RS_Trad->setIndex(QStringLiteral("NTX_ABREGE"));
        t.Gl_Langue = 2;
    }

    QString printedText(report::Report& r)
    {
        // A file of its own, so that reading the open viewer's report neither overwrites the
        // fixture printers' output nor changes their counters.
        const QString pdf = printers_->path(QStringLiteral("apercu.pdf"));
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        r.preparePrinter(printer);
        r.render(printer);
        return kxtest::pdfText(pdf);
    }

    // Shows the viewer; Act runs on it once its activation is over, while it is still open.
    void showViewer(std::function<void(services::F_RPT&)> act = {})
    {
        // The hook is registered before the viewer is shown, or the showing would be missed.
        // Without an act nothing here closes the window, so that form suits only requests after
        // which the viewer closes by itself; the tests use it with mode 1.
        if (act)
            kxtest::whenShown<services::F_RPT>([act](services::F_RPT& w) {
                // The zero delay puts act in a later turn of the event loop, after the activation
                // in progress has finished. With the window as context, Qt drops the call if the
                // window is destroyed first, and act then never runs. The inner lambda copies act
                // because it outlives the outer one.
                QTimer::singleShot(0, &w, [&w, act] {
                    act(w);
                    // A viewer that closed itself is left alone; one still open is closed here,
                    // and its unloading empties the request that the tests check next.
                    if (w.isVisible())
                        w.close();
                });
            });
        services::showReportViewer(nullptr);
        kxtest::processEvents();
    }

    static void expectEmptied()
    {
        // The arrays are used from index 1. Mode and Table are left out on purpose: they survive
        // the unloading, as the test of the modes checks.
        const auto& e = services::Gl_Etat();
        EXPECT_TRUE(e.Fichier.isEmpty());
        EXPECT_TRUE(e.Selection.isEmpty());
        for (int i = 1; i <= 6; ++i) {
            EXPECT_TRUE(e.Base[i].isEmpty());
            EXPECT_TRUE(e.Tri[i].isEmpty());
        }
        for (int k = 1; k <= 60; ++k)
            EXPECT_TRUE(e.Formule[k].isEmpty());
    }

    QTemporaryDir dir_;
    QString program_, base_;
    db::DatabasePtr work_;
    PdfPrinters* printers_ = nullptr;
    std::unique_ptr<report::PrinterService> former_;
};

// One pattern each for the page header, a detail line and the report footer, so a match on all
// three shows that the whole model was rendered. The \s+ absorbs the gaps between columns, whose
// width depends on the text extraction, while the single blank in "1 250.50" comes from the mask's
// grouping.
const QRegularExpression Lines[] = {QRegularExpression(QStringLiteral("Liste des ventes\\s+Total des ventes")),
                                    QRegularExpression(QStringLiteral("2\\s+Garage Dupont\\s+1 250.50")),
                                    QRegularExpression(QStringLiteral("Fin\\s+1 300.00"))};

TEST_F(ReportViewerTest, PrintsInEachModeAndEmptiesTheRequest)
{
    // Mode 0 shows the report, 1 prints on the default printer and 2 asks for a printer. Mode 7
    // stands for a value outside these: the window stays open with a report loaded, but does not
    // show it.
    struct Case {
        int mode;
        const char* pdf;        // the printer's output; null: shown in the viewer
        bool staysOpen;
    } cases[] = {{0, nullptr, true}, {1, "defaut.pdf", false}, {2, "choix.pdf", false}, {7, nullptr, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        kxtest::ScriptedDialogs boxes;
        boxes.expectMsgBox(QStringLiteral("Confirmation"), ui::vbYes).withStyle(ui::vbYesNo);
        request(c.mode);
        // The report has a single table, so this second entry has no effect on the printing and
        // serves as a mark that must survive the unloading.
        services::Gl_Etat().Table[2] = QStringLiteral("gardé");
        bool open = false, shown = false;
        QString text;
        showViewer([&](services::F_RPT& w) {
            open = w.isVisible();
            shown = w.showsReport();
            // For modes 0 and 7 the text comes from the report held by the viewer. For modes 1 and
            // 2 it is replaced further down by the text of the printed file.
            if (w.report())
                text = printedText(*w.report());
            if (shown) {
                EXPECT_GE(w.CRViewer91->pageCount(), 1);
                // The viewer's own print command goes to the printer the user chooses.
                for (QAction* a : w.Tlb_Viewer->actions())
                    if (a->text() == QStringLiteral("Imprimer"))
                        a->trigger();
            }
        });
        EXPECT_EQ(open, c.staysOpen);
        EXPECT_EQ(shown, c.mode == 0);
        if (c.pdf)
            text = kxtest::pdfText(printers_->path(QString::fromLatin1(c.pdf)));
        for (const auto& line : Lines)
            EXPECT_TRUE(text.contains(line)) << line.pattern().toStdString() << "\n" << text.toStdString();
        expectEmptied();
        EXPECT_EQ(services::Gl_Etat().Mode, c.mode);
        EXPECT_EQ(services::Gl_Etat().Table[2], QStringLiteral("gardé"));
    }
    EXPECT_EQ(printers_->defaults, 1);
    // One dialog comes from the viewer's print command in mode 0 and one from mode 2. Both write
    // choix.pdf, so this count, not the file alone, shows that mode 2 printed.
    EXPECT_EQ(printers_->dialogs, 2);
    EXPECT_NE(printers_->dialogParent, nullptr);
}

TEST_F(ReportViewerTest, NoToTheConfirmationPrintsNothingAndEmptiesTheRequest)
{
    kxtest::ScriptedDialogs boxes;
    boxes.expectMsgBox(QStringLiteral("Confirmation"), ui::vbNo);
    request(1);
    // The fields are filled so that finding them empty afterwards means something.
    services::Gl_Etat().Formule[3] = QStringLiteral("\"x\"");
    services::Gl_Etat().Tri[1] = QStringLiteral("NUM");
    services::Gl_Etat().Selection = QStringLiteral("{TVENTE.NUM} = 1");
    showViewer();
    EXPECT_EQ(printers_->defaults, 0);
    expectEmptied();
}

TEST_F(ReportViewerTest, AnEmptyRequestClosesWithoutAQuestion)
{
    kxtest::ScriptedDialogs boxes;   // any box fails the test
    // Only the mode is set; the file name is still empty after SetUp, and that is what makes the
    // request empty.
    services::Gl_Etat().Mode = 1;
    showViewer();
    EXPECT_EQ(printers_->defaults, 0);
    EXPECT_TRUE(boxes.recorded().empty());
}

TEST_F(ReportViewerTest, TranslatesTheTextsAndTheFormulaLiterals)
{
    translate();
    services::traduction().Gl_Font = QStringLiteral("Liberation Mono");
    services::traduction().Gl_Charset = 238;
    kxtest::ScriptedDialogs boxes;
    // The confirmation goes through the translation as well, hence the English word. "Fin" has no
    // translation row and must come out unchanged.
    boxes.expectMsgBox(QStringLiteral("Confirm"), ui::vbYes);
    request(1);
    showViewer();
    const QString text = kxtest::pdfText(printers_->path(QStringLiteral("defaut.pdf")));
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("Sales list\\s+Sales total")))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Fin")));
}

TEST_F(ReportViewerTest, TextObjectsTakeTheTranslationFontOnlyWhenOneIsSet)
{
    // translate() is not called here: the font and charset apply without any translation table. An
    // empty font keeps the model's own, while the charset is set in both rounds.
    for (const QString font : {QString(), QStringLiteral("Liberation Mono")}) {
        SCOPED_TRACE(font.toStdString());
        services::traduction().Gl_Font = font;
        services::traduction().Gl_Charset = 238;
        kxtest::ScriptedDialogs boxes;
        boxes.expectMsgBox(QStringLiteral("Confirmation"), ui::vbYes);
        request(9);
        // The values are copied out because the report is to be read only while the viewer is
        // open. If the assertion in the lambda fails, it leaves just the lambda, and the empty
        // font then fails the comparison below.
        QString fontSeen;
        int charset = 0;
        showViewer([&](services::F_RPT& w) {
            ASSERT_NE(w.report(), nullptr);
            const report::ReportObject& o = w.report()->sections()[0].objects[0];
            fontSeen = o.fontName;
            charset = o.charset;
        });
        EXPECT_EQ(fontSeen, font.isEmpty() ? QStringLiteral("Liberation Serif") : font);
        EXPECT_EQ(charset, 238);
    }
}

TEST(FormulaLiterals, TranslatedInPlace)
{
    kxtest::application();
    // Declared before the database so that it is destroyed after it, when the file is no longer in
    // use.
    QTemporaryDir dir;
    services::resetTraduction();
    auto work = data::createWorkDatabase(QDir(dir.path()).filePath(QStringLiteral("TRAD.MDB")));
    auto rs = work->OpenRecordset(QStringLiteral("TMP_TRAD"), db::dbOpenTable);
    for (const auto& [fr, en] : {std::pair{"Total", "Sum"}, std::pair{"Page", "Page"}, std::pair{"Devis", "Quote"}}) {
        rs->AddNew();
        rs->setValue(QStringLiteral("T_ABREGE"), QString::fromUtf8(fr));
        rs->setValue(QStringLiteral("T_VALEUR"), QString::fromUtf8(fr));
        rs->setValue(QStringLiteral("T_TRAD"), QString::fromUtf8(en));
        rs->Update();
    }
    rs->Close();
    db::Index index = db::TableDef::CreateIndex(QStringLiteral("NTX_ABREGE"));
    index.Fields << QStringLiteral("T_ABREGE");
    work->TableDefs()[QStringLiteral("TMP_TRAD")].AppendIndex(index);
    auto& t = services::traduction();
    t.RS_Trad = work->OpenRecordset(QStringLiteral("TMP_TRAD"), db::dbOpenTable);
    t.RS_Trad->setIndex(QStringLiteral("NTX_ABREGE"));
    t.Gl_Langue = 2;
    kxtest::ScriptedDialogs boxes;
    // "Inconnu" has no row in the table: it stays as it is and the scan goes on to the next
    // literal.
    const struct {
        const char* formula;
        const char* translated;
    } cases[] = {
        {"\"Total\" + {T.F}", "\"Sum\" + {T.F}"},
        // Replaced outside the quotes as well.
        {"\"Devis\" + {T.Devis}", "\"Quote\" + {T.Quote}"},
        // A translation equal to the text leaves the formula as it is.
        {"\"Page\" & {T.P}", "\"Page\" & {T.P}"},
        // The literal is taken without its leading blanks.
        {"\"  Total\"", "\"  Sum\""},
        {"\"Inconnu\" + \"Devis\"", "\"Inconnu\" + \"Quote\""},
        // An unmatched quote ends the scan there.
        {"\"Total\" + \"Devis", "\"Sum\" + \"Devis"},
        {"{T.F}", "{T.F}"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(services::translateFormulaLiterals(QString::fromUtf8(c.formula)), QString::fromUtf8(c.translated)) << c.formula;
    // This test has no fixture to clean up, and the global recordset must not outlive the local
    // database it reads.
    services::resetTraduction();
}

TEST_F(ReportViewerTest, AppliesTheRequestsTablesFormulasSelectionAndSorts)
{
    struct Case {
        const char* name;
        // Runs after request(), so it adds to or overrides a request that would print the plain
        // list.
        std::function<void(services::ETAT&)> fill;
        QStringList numbers;   // detail lines printed, in order
        const char* contains;
    } cases[] = {
        {"by table name", [](services::ETAT& e) { e.Table[1] = QStringLiteral("TVENTE"); }, {"2", "1", "3"}, "Total des ventes"},
        {"a table number beyond the report's", [](services::ETAT& e) { e.Base[2] = QStringLiteral("/nulle/part.mdb"); },
         {"2", "1", "3"}, "Liste des ventes"},
        {"formula by number", [](services::ETAT& e) { e.Formule[2] = QStringLiteral("\"Fin de liste\""); }, {"2", "1", "3"},
         "Fin de liste"},
        {"formula by name", [](services::ETAT& e) {
             // With a name given, the slot number does not matter: slot 5 replaces Titre although
             // the report has only two formulas.
             e.Formule[5] = QStringLiteral("\"Ventes 2026\"");
             e.NomFormule[5] = QStringLiteral("Titre");
         }, {"2", "1", "3"}, "Ventes 2026"},
        {"a formula name that matches nothing", [](services::ETAT& e) {
             // Names are compared with their case, so "titre" misses Titre. Slot 1 is also Titre's
             // own number, and the unchanged title shows that a name that fails does not fall back
             // to the number.
             e.Formule[1] = QStringLiteral("\"X\"");
             e.NomFormule[1] = QStringLiteral("titre");
         }, {"2", "1", "3"}, "Total des ventes"},
        {"selection", [](services::ETAT& e) { e.Selection = QStringLiteral("{TVENTE.NUM}= 3"); }, {"3"}, "Atelier Blanc"},
        {"sorts", [](services::ETAT& e) {
             // Field names in sorts ignore case, and an unknown field is skipped without a
             // message. By client: Atelier (3), Garage (2), Menuiserie (1).
             e.Tri[1] = QStringLiteral("client");
             e.Tri[2] = QStringLiteral("absent");
         }, {"3", "2", "1"}, "Fin"},
        {"two sorts on one field", [](services::ETAT& e) {
             // Slots 1 and 2 name the same field in different case, and the repetition must not
             // upset the sort. NUM has no equal values, so MONTANT in slot 3 has nothing left to
             // decide; on its own it would give 3, 1, 2.
             e.Tri[1] = QStringLiteral("NUM");
             e.Tri[3] = QStringLiteral("MONTANT");
             e.Tri[2] = QStringLiteral("num");
         }, {"1", "2", "3"}, "Fin"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Unloading does not empty the whole request: a Table entry, for one, would carry over
        // into the next case.
        services::resetGl_Etat();
        kxtest::ScriptedDialogs boxes;
        boxes.expectMsgBox(QStringLiteral("Confirmation"), ui::vbYes);
        request(1);
        c.fill(services::Gl_Etat());
        showViewer();
        const QString text = kxtest::pdfText(printers_->path(QStringLiteral("defaut.pdf")));
        QStringList numbers;
        // A detail line is a single digit followed by a capital, as in "2  Garage Dupont". Header
        // and footer lines begin with a letter and are passed over; a NUM of two digits would be
        // missed.
        static const QRegularExpression line(QStringLiteral("^\\s*(\\d)\\s+[A-Z]"), QRegularExpression::MultilineOption);
        for (auto it = line.globalMatch(text); it.hasNext();)
            numbers << it.next().captured(1);
        EXPECT_EQ(numbers, c.numbers) << text.toStdString();
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.contains))) << text.toStdString();
        // Removed so that a later case that prints nothing cannot pass on this output.
        QFile::remove(printers_->path(QStringLiteral("defaut.pdf")));
    }
}

TEST_F(ReportViewerTest, WhatCannotBeReadIsToldAndNothingIsPrinted)
{
    struct Case {
        const char* name;
        // Gets the fixture because some cases rewrite the model file, while others only change the
        // request.
        std::function<void(ReportViewerTest&)> arrange;
        const char* message;
    } cases[] = {
        {"missing model", [](ReportViewerTest&) { services::Gl_Etat().Fichier = QStringLiteral("IMPABSENT.RPT"); }, "introuvable"},
        {"model of another format", [](ReportViewerTest& t) { t.writeModel("\x01\x02 binaire"); }, "n'est pas une description d'état"},
        {"refused selection", [](ReportViewerTest&) {
             services::Gl_Etat().Selection = QStringLiteral("{TVENTE.NUM} = 1 or 1=1");
         }, "Formule de sélection refusée"},
        {"a table name that matches nothing", [](ReportViewerTest&) { services::Gl_Etat().Table[1] = QStringLiteral("tvente"); },
         "n'a pas de base de données"},
        {"missing database", [](ReportViewerTest&) { services::Gl_Etat().Base[1] = QStringLiteral("/nulle/part/BDLOC.MDB"); },
         "introuvable"},
        {"broken JSON", [](ReportViewerTest& t) { t.writeModel(QByteArray(Model).left(int(qstrlen(Model)) / 2)); },
         "n'est pas une description d'état"},
        {"a statement after the selection", [](ReportViewerTest&) {
             // The whole selection is refused; the part before the semicolon is not applied on its
             // own.
             services::Gl_Etat().Selection = QStringLiteral("{TVENTE.NUM} = 1; DROP TABLE TVENTE");
         }, "Formule de sélection refusée"},
        {"a quote closing the literal early", [](ReportViewerTest&) {
             services::Gl_Etat().Selection = QStringLiteral("{TVENTE.CLIENT} = 'x' or '1'='1'");
         }, "Formule de sélection refusée"},
        {"the model's own selection carrying a statement", [](ReportViewerTest& t) {
             QByteArray model(Model);
             // The text searched must match the model's line to the character. Otherwise nothing
             // is replaced, the report has no selection and prints normally, and the case fails
             // for want of its message.
             model.replace("\"tables\": [\"TVENTE\"],",
                           "\"tables\": [\"TVENTE\"], \"selection\": \"{TVENTE.NUM} = 1; DROP TABLE TVENTE\",");
             t.writeModel(model);
         }, "Formule de sélection refusée"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        services::resetGl_Etat();
        // Undoes the model a previous case may have written.
        writeModel(Model);
        kxtest::ScriptedDialogs boxes;
        boxes.expectMsgBox(QStringLiteral("Confirmation"), ui::vbYes);
        // Two boxes are expected: the question is answered with yes first, and the failure is told
        // after it. Matching on a part leaves the rest of the message free.
        boxes.expectMsgBox(QString::fromUtf8(c.message)).containing();
        request(1);
        c.arrange(*this);
        showViewer();
        // The counter runs across all the cases, so zero here also covers the earlier ones.
        EXPECT_EQ(printers_->defaults, 0);
        expectEmptied();
        // Whatever the selection carried, the table is there with its rows.
        auto base = db::DBEngine::OpenDatabase(base_);
        // The cases share one database file, so a table dropped or a row lost in one would also
        // show in those that follow.
        EXPECT_EQ(base->OpenRecordset(QStringLiteral("SELECT COUNT(*) FROM TVENTE"), db::dbOpenSnapshot)->value(0).toInt(), 3);
    }
}

}  // namespace
