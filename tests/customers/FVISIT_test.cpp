// The visits follow-up window over a small commercial database: the reminder filter and its date,
// the rows' colours, the customer lookup of a typed code, new visits and rows left empty, the
// deletion of a selected visit, the list tools' kept condition (its own list's only) and the
// visit sheets handed to the report.
#include "customers/FVISIT.h"
#include "customers/followup.h"

#include "app/APPLIDEV.h"
#include "data/databases.h"
#include "data/rows.h"
#include "platform/report/report.h"
#include "platform/sys/system.h"
#include "platform/ui/windows.h"
#include "services/report_request.h"
#include "services/grids/FSELECT.h"
#include "services/grids/Outils_Grille.h"
#include "support/modal.h"
#include "support/qt_app.h"
#include "support/scripted_dialogs.h"

#include <QCheckBox>
#include <QPushButton>
#include <QApplication>
#include <QTest>
#include <QMouseEvent>
#include <QHeaderView>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QPrinter>
#include <QGroupBox>
#include <QLineEdit>
#include <QPointer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

using customers::FVISIT;
using kxtest::ScriptedDialogs;

QVariant day(int offset) { return QDateTime(QDate::currentDate().addDays(offset), QTime(0, 0)); }

class Visits : public ::testing::Test {
protected:
    QTemporaryDir dir;
    std::unique_ptr<ScriptedDialogs> boxes;
    QPointer<FVISIT> w;
    std::vector<customers::ReportPrint> printed;
    customers::ReportPrinter former;

    void SetUp() override
    {
        kxtest::application();
        app::resetApplidev();
        services::resetOutilsGrille();
        boxes = std::make_unique<ScriptedDialogs>();
        auto& a = app::applidev();
        a.Rep_Com = dir.path() + "/";
        a.Mdb_Com = "COMMERC.MDB";
        a.Lib_Donnees = "DONNEES";
        a.DB_Com = data::createCommercialDatabase(a.Rep_Com + a.Mdb_Com);
        auto& c = *a.DB_Com;
        data::addRow(c, "TCLI", {{"TCLI_CODE", "C100"}, {"TCLI_RS", "Dupont"}, {"TCLI_CODP", "69000"}, {"TCLI_Categ", "PRO"}});
        data::addRow(c, "TCLI", {{"TCLI_CODE", "C200"}, {"TCLI_RS", "Martin"}, {"TCLI_CODP", "75001"}, {"TCLI_Categ", "PAR"}});
        data::addRow(c, "TCLI", {{"TCLI_CODE", "C300"}, {"TCLI_RS", "Durand"}, {"TCLI_CODP", "13000"}, {"TCLI_Categ", "PRO"}});
        visit("C100", day(-1), QVariant(), "Hier, à faire");
        visit("C100", day(-1), day(-1), "Hier, faite");
        visit("C200", day(0), QVariant(), "Aujourd'hui");
        visit("C300", day(3), QVariant(), "Plus tard");
        visit("C999", day(-9), QVariant(), "Client disparu");
        former = customers::installReportPrinter([this](const customers::ReportPrint& p) { printed.push_back(p); });
    }
    void TearDown() override
    {
        customers::installReportPrinter(former);
        if (w)
            delete w.data();
        kxtest::processEvents();
        boxes.reset();
        services::resetOutilsGrille();
        app::resetApplidev();
    }
    void visit(const char* code, QVariant prev, QVariant done, const char* motif)
    {
        data::addRow(*app::applidev().DB_Com, "TVIS",
                     {{"TVIS_CodCli", code}, {"TVIS_DatePrev", prev}, {"TVIS_DateRea", done}, {"TVIS_Resume", QString::fromUtf8(motif)}});
    }
    FVISIT& open()
    {
        w = new FVISIT;
        w->Form_Load();
        w->show();
        w->Form_Activate();
        kxtest::processEvents();
        return *w;
    }
    QStringList motifs()
    {
        QStringList out;
        for (int r = 1; r <= w->DBG_VISIT->MaxRows(); ++r)
            out << w->cell(FVISIT::ColResume, r);
        return out;
    }
    int visitsInTable() { return app::applidev().DB_Com->OpenRecordset("select * from TVIS")->RecordCount(); }
};

TEST_F(Visits, TheReminderFilterKeepsTheVisitsLateAtItsDate)
{
    FVISIT& f = open();
    EXPECT_EQ(motifs(), (QStringList{"Hier, à faire", "Hier, faite", "Aujourd'hui", "Plus tard", "Client disparu"}));
    // Colours: done blue, due red (today included), to come black.
    struct Case { int row; QColor colour; };
    for (const Case& c : {Case{2, QColor(0, 0, 255)}, Case{1, QColor(255, 0, 0)}, Case{3, QColor(255, 0, 0)}, Case{4, QColor(0, 0, 0)}}) {
        f.DBG_VISIT->setCol(FVISIT::ColResume);
        f.DBG_VISIT->setRow(c.row);
        EXPECT_EQ(f.DBG_VISIT->ForeColor(), c.colour) << c.row;
    }
    // A customer missing from the file still has its visit listed.
    EXPECT_EQ(f.cell(FVISIT::ColCodCli, 5), "C999");
    EXPECT_EQ(f.cell(FVISIT::ColCodP, 1), "69000");

    f.CHK_RELANCES->setChecked(true);
    f.CHK_RELANCES_Click();
    EXPECT_TRUE(f.CTX_DATEREL->isVisibleTo(&f));
    EXPECT_EQ(f.CTX_DATEREL->text(), QDate::currentDate().toString("dd/MM/yyyy"));
    EXPECT_EQ(motifs().size(), 5);   // ticking alone changes nothing
    f.CTX_DATEREL_Enter();
    EXPECT_EQ(motifs(), (QStringList{"Hier, à faire", "Client disparu"}));   // not today's, not the one done

    f.CTX_DATEREL->setText("1/2/26");
    f.CTX_DATEREL_Enter();
    EXPECT_EQ(f.CTX_DATEREL->text(), "01/02/2026");

    f.CTX_DATEREL->setText("pas une date");
    boxes->expectMsgBox("Proc. CTX_DATEREL_KeyDown : Erreur ").containing();
    f.CTX_DATEREL_Enter();

    f.CHK_RELANCES->setChecked(false);
    f.CHK_RELANCES_Click();
    EXPECT_FALSE(f.CTX_DATEREL->isVisibleTo(&f));
    EXPECT_EQ(motifs().size(), 5);
}

TEST_F(Visits, OnlyItsOwnListsConditionIsKept)
{
    FVISIT& f = open();
    auto& o = services::outilsGrille();
    // A condition left by another window's list names fields this list does not have.
    ui::BoundGrid other;
    o.SQL_Where = "TDOS_SOC = 'ABC'";
    o.SQL_Order = "TDOS_NUMDOSS";
    o.Grille_SQL = &other;
    f.CHK_RELANCES->setChecked(true);
    f.CHK_RELANCES_Click();
    f.CTX_DATEREL_Enter();
    EXPECT_EQ(motifs(), (QStringList{"Hier, à faire", "Client disparu"}));
    EXPECT_FALSE(f.DBD_TVIS->RecordSource().contains("TDOS"));

    // Its own list's condition and order are kept, the order replacing the customer order.
    o.SQL_Where = "TVIS_CODCLI = 'C100' OR TVIS_CODCLI = 'C999'";
    o.SQL_Order = "TVIS_RESUME DESC";
    o.Grille_SQL = f.DBG_VISIT;
    f.CTX_DATEREL_Enter();
    EXPECT_EQ(motifs(), (QStringList{"Hier, à faire", "Client disparu"}));
    f.CHK_RELANCES->setChecked(false);
    f.CHK_RELANCES_Click();
    EXPECT_EQ(motifs(), (QStringList{"Hier, faite", "Hier, à faire", "Client disparu"}));
}

TEST_F(Visits, ATypedCodeFindsItsCustomer)
{
    FVISIT& f = open();
    struct Case { QString typed; bool panel; QString current; QString codp; };
    const Case cases[] = {
        {"c200", false, "C200", "75001"},   // exact (case ignored): filled, no list
        {"C2", true, "C200", ""},           // partial: the list on the first code at or after it
        {"D", true, "C300", ""},            // after the last: the list on the last customer
        {"C'1", true, "C100", ""},          // a quote is a value like any other
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        f.FRM_CLI->setVisible(false);
        f.DBG_VISIT->SetActiveCell(FVISIT::ColCodCli, 4);
        f.setCell(FVISIT::ColCodP, 4, QString());
        f.setCell(FVISIT::ColCodCli, 4, c.typed);
        f.DBG_VISIT_Change(FVISIT::ColCodCli, 4);
        EXPECT_EQ(f.FRM_CLI->isVisible(), c.panel);
        EXPECT_EQ(f.DBD_TCLI->Recordset()->value("TCLI_Code").toString(), c.current);
        EXPECT_EQ(f.cell(FVISIT::ColCodP, 4), c.codp);
    }
    // Enter in the list takes its customer into the row.
    f.pickCustomer();
    EXPECT_FALSE(f.FRM_CLI->isVisible());
    EXPECT_EQ(f.cell(FVISIT::ColCodCli, 4), "C100");
    EXPECT_EQ(f.cell(FVISIT::ColCateg, 4), "PRO");
    ASSERT_TRUE(f.writeRow(4));
    auto rs = app::applidev().DB_Com->OpenRecordset("select TVIS_CodCli from TVIS where TVIS_Resume = 'Plus tard'");
    EXPECT_EQ(rs->value(0).toString(), "C100");
    // The customer's own values stay in the customer file.
    EXPECT_EQ(app::applidev().DB_Com->OpenRecordset("select TCLI_CODP from TCLI where TCLI_CODE = 'C300'")->value(0).toString(),
              "13000");
}

TEST_F(Visits, NewRowsBecomeVisitsOnlyWithACustomer)
{
    FVISIT& f = open();
    const int rows = f.DBG_VISIT->MaxRows();
    // Enter in the last entry column of the last row adds a row.
    f.DBG_VISIT->SetActiveCell(FVISIT::ColContact, rows);
    int key = 13;
    f.DBG_VISIT_KeyDown(&key);
    ASSERT_EQ(f.DBG_VISIT->MaxRows(), rows + 1);
    // Left without a customer: dropped.
    f.setCell(FVISIT::ColResume, rows + 1, "Sans client");
    f.DBG_VISIT_Change(FVISIT::ColResume, rows + 1);
    f.DBG_VISIT->SetActiveCell(FVISIT::ColCodCli, 1);
    kxtest::processEvents();
    EXPECT_EQ(f.DBG_VISIT->MaxRows(), rows);
    EXPECT_EQ(visitsInTable(), 5);

    // With a customer: a new visit with its own number.
    f.DBG_VISIT->SetActiveCell(FVISIT::ColContact, rows);
    key = 13;
    f.DBG_VISIT_KeyDown(&key);
    f.setCell(FVISIT::ColCodCli, rows + 1, "C100");
    f.DBG_VISIT_Change(FVISIT::ColCodCli, rows + 1);
    f.setCell(FVISIT::ColDatePrev, rows + 1, "15/03/2027");
    f.setCell(FVISIT::ColResume, rows + 1, "Nouvelle");
    f.DBG_VISIT_Change(FVISIT::ColResume, rows + 1);
    f.DBG_VISIT->SetActiveCell(FVISIT::ColCodCli, 1);
    kxtest::processEvents();
    EXPECT_EQ(visitsInTable(), 6);
    EXPECT_GT(f.visitNumber(rows + 1), 5);
    auto rs = app::applidev().DB_Com->OpenRecordset("select * from TVIS where TVIS_Resume = 'Nouvelle'");
    EXPECT_EQ(rs->value("TVIS_DatePrev"), QVariant(QDateTime(QDate(2027, 3, 15), QTime(0, 0))));

    // A wrong date is refused with its message and the row stays to be mended.
    f.setCell(FVISIT::ColDateRea, rows + 1, "32/13/2027");
    f.DBG_VISIT_Change(FVISIT::ColDateRea, rows + 1);
    boxes->expectMsgBox("Enregistrement de la visite : ").containing();
    EXPECT_FALSE(f.writeRow(rows + 1));
}

TEST_F(Visits, DeleteRemovesTheSelectedVisit)
{
    FVISIT& f = open();
    const int number = f.visitNumber(2);
    f.DBG_VISIT_Click(0, 2);
    ASSERT_TRUE(f.DBG_VISIT->IsBlockSelected());
    int key = 46;
    f.DBG_VISIT_KeyDown(&key);
    EXPECT_EQ(visitsInTable(), 4);
    EXPECT_TRUE(app::applidev().DB_Com->OpenRecordset(QString("select * from TVIS where TVIS_NumLig = %1").arg(number))->Eof());
    EXPECT_EQ(motifs(), (QStringList{"Hier, à faire", "Aujourd'hui", "Plus tard", "Client disparu"}));
    EXPECT_EQ(f.DBG_VISIT->ActiveRow(), 2);
}

TEST_F(Visits, VisitSheetsOfTheListOrOfTheSelectedVisit)
{
    FVISIT& f = open();
    f.Cmd_Imprimer_Click(0);
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_EQ(printed[0].prefix, "IMPVISIT");
    EXPECT_EQ(printed[0].mode, 0);
    EXPECT_TRUE(printed[0].selection.isEmpty());
    EXPECT_EQ(printed[0].view, f.DBD_TVIS->RecordSource());
    EXPECT_EQ(printed[0].base1, app::applidev().DB_Com->Name());

    f.DBG_VISIT_Click(0, 3);
    f.Cmd_Imprimer_Click(2);
    ASSERT_EQ(printed.size(), 2u);
    EXPECT_EQ(printed[1].selection, QString("{RImpVis.TVIS_NumLig}= %1").arg(f.visitNumber(3)));
    EXPECT_EQ(printed[1].mode, 2);
    // No saved query of the shared database is written by a print.
    EXPECT_FALSE(app::applidev().DB_Com->QueryDefExists("RImpVis"));
}

TEST_F(Visits, TheWindowStaysOpenWhileItsListToolRuns)
{
    FVISIT& f = open();
    f.DBG_VISIT->SetActiveCell(FVISIT::ColResume, 1);
    bool stayed = false;
    kxtest::whenShown<services::FSELECT>([&](services::FSELECT& d) {
        // Closed from outside (its close box, the window manager) while the dialog works on its list.
        w->close();
        kxtest::processEvents();
        stayed = !w.isNull() && w->isVisible() && ui::isLoaded(w);
        d.close();
    });
    f.Cmd_ToolBar_Click(services::OutilSelection);
    kxtest::processEvents();
    EXPECT_TRUE(stayed);
    ASSERT_FALSE(w.isNull());
    // Once the dialog is gone, the window closes as usual.
    w->close();
    kxtest::processEvents();
    EXPECT_FALSE(!w.isNull() && ui::isLoaded(w));
}

TEST_F(Visits, OneVisitIsChosenForItsSheetWithTheMouseOrTheKeyboard)
{
    FVISIT& f = open();
    auto* grid = f.DBG_VISIT;
    grid->setFocus();
    kxtest::processEvents();
    auto centre = [&](int col, int row) { return grid->visualRect(grid->model()->index(row - 1, col - 1)).center(); };
    auto sheet = [&] {
        QTest::mouseClick(f.Cmd_Imprimer[0], Qt::LeftButton);
        kxtest::processEvents();
        return printed.empty() ? QStringLiteral("none") : printed.back().selection;
    };
    auto of = [&](int row) { return QStringLiteral("{RImpVis.TVIS_NumLig}= %1").arg(f.visitNumber(row)); };

    // A click on a row's header.
    QHeaderView* rows = grid->verticalHeader();
    QTest::mouseClick(rows->viewport(), Qt::LeftButton, {},
                      QPoint(rows->width() / 2, rows->sectionViewportPosition(2) + rows->sectionSize(2) / 2));
    kxtest::processEvents();
    EXPECT_EQ(sheet(), of(3));

    // A click in a cell leaves no visit chosen: every visit of the list.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, centre(FVISIT::ColResume, 1));
    EXPECT_EQ(sheet(), QString());

    // The mouse dragged over two cells: the first row of the block.
    QTest::mousePress(grid->viewport(), Qt::LeftButton, {}, centre(FVISIT::ColResume, 2));
    QMouseEvent move(QEvent::MouseMove, centre(FVISIT::ColResume, 3), grid->viewport()->mapToGlobal(centre(FVISIT::ColResume, 3)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(grid->viewport(), &move);
    QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, centre(FVISIT::ColResume, 3));
    kxtest::processEvents();
    ASSERT_TRUE(grid->IsBlockSelected());
    EXPECT_EQ(sheet(), of(2));
    // Cells dragged over are no rows to delete: Delete leaves the visits.
    const int before = visitsInTable();
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Delete);
    EXPECT_EQ(visitsInTable(), before);

    // Shift with the arrows from the active cell.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, centre(FVISIT::ColResume, 4));
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Up, Qt::ShiftModifier);
    kxtest::processEvents();
    EXPECT_EQ(sheet(), of(3));
}

// Printers that count the records of each report printed and write it to a PDF file.
class CountingPrinters final : public report::PrinterService {
public:
    explicit CountingPrinters(QString file) : file_(std::move(file)) {}
    void printDefault(report::Report& r) override
    {
        r.fetch();
        counts.push_back(r.recordCount());
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file_);
        r.preparePrinter(printer);
        r.render(printer);
    }
    bool printWithDialog(report::Report& r, QWidget*) override
    {
        printDefault(r);
        return true;
    }
    std::vector<int> counts;

private:
    QString file_;
};

TEST_F(Visits, SheetsReadTheListsStatementThroughTheViewer)
{
    // The viewer in place of the recorder, with the program's visit-sheet model.
    customers::installReportPrinter({});
    services::resetGl_Etat();
    const QString program = dir.path() + "/prog";
    QDir().mkpath(program);
    ASSERT_TRUE(QFile::copy(QDir(qEnvironmentVariable("KORVANEX_SOURCE_DIR")).filePath("tools/demo/reports/IMPVISIT.rpt"),
                            program + "/IMPVISIT.rpt"));
    sys::setProgramFolder(program);
    auto printers = std::make_unique<CountingPrinters>(dir.path() + "/fiches.pdf");
    CountingPrinters* counting = printers.get();
    auto formerPrinters = report::installPrinters(std::move(printers));

    FVISIT& f = open();
    boxes->expectMsgBox("Confirmation", ui::vbYes);
    f.Cmd_Imprimer_Click(1);   // every visit of the list
    kxtest::processEvents();
    f.CHK_RELANCES->setChecked(true);
    f.CHK_RELANCES_Click();
    f.CTX_DATEREL_Enter();
    boxes->expectMsgBox("Confirmation", ui::vbYes);
    f.Cmd_Imprimer_Click(1);   // the late visits the list shows
    kxtest::processEvents();
    f.DBG_VISIT_Click(0, 2);
    boxes->expectMsgBox("Confirmation", ui::vbYes);
    f.Cmd_Imprimer_Click(1);   // the selected visit only
    kxtest::processEvents();

    const std::vector<int> counts = counting->counts;
    report::installPrinters(std::move(formerPrinters));
    sys::setProgramFolder(QString());
    EXPECT_EQ(counts, (std::vector<int>{5, 2, 1}));
    EXPECT_TRUE(QFile::exists(dir.path() + "/fiches.pdf"));
    // The request is emptied, and the shared database holds no saved query of the list.
    EXPECT_TRUE(services::Gl_Etat().Instruction[1].isEmpty());
    EXPECT_FALSE(app::applidev().DB_Com->QueryDefExists("RImpVis"));
    services::resetGl_Etat();
}

}  // namespace
