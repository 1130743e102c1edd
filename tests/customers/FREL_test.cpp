// The reminders window over a small quote database and commercial database: which versions are
// listed and in which order, the salesman's restriction, the contact's details, the abandon of a
// reminder (the dossier's last version only, never another dossier's), the removal from the
// follow-up and the request to the dossier window.
#include "customers/FREL.h"
#include "customers/followup.h"

#include "app/APPLIDEV.h"
#include "app/context.h"
#include "data/databases.h"
#include "data/rows.h"
#include "platform/ui/windows.h"
#include "startup/mail.h"
#include "support/qt_app.h"
#include "support/scripted_dialogs.h"
#include "support/main_window.h"

#include <QDate>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

using customers::FREL;
using kxtest::ScriptedDialogs;

QVariant day(int offset) { return QDateTime(QDate::currentDate().addDays(offset), QTime(0, 0)); }

class Reminders : public ::testing::Test {
protected:
    QTemporaryDir dir;
    std::unique_ptr<ScriptedDialogs> boxes;
    QPointer<QWidget> main;
    QPointer<FREL> w;

    void SetUp() override
    {
        kxtest::application();
        app::resetApplidev();
        app::resetContexteDevis();
        boxes = std::make_unique<ScriptedDialogs>();
        auto& a = app::applidev();
        a.Rep_Devis = dir.path() + "/";
        a.Mdb_Devis = "KORVANEX.MDB";
        a.Lib_Donnees = "DONNEES";
        a.DB_Devis = data::createQuoteDatabase(a.Rep_Devis + a.Mdb_Devis);
        a.Rep_Com = dir.path() + "/";
        a.Mdb_Com = "COMMERC.MDB";
        a.DB_Com = data::createCommercialDatabase(a.Rep_Com + a.Mdb_Com);
        main = kxtest::loadMainWindow({"CMD_M_RELA"});
    }

    void TearDown() override
    {
        if (w)
            delete w.data();
        kxtest::processEvents();
        if (main) {
            ui::unload(main);
            delete main.data();
        }
        kxtest::processEvents();
        boxes.reset();
        app::resetApplidev();
        app::resetContexteDevis();
    }

    void dossier(const QString& soc, int num, const QString& client, const QString& cal, const QString& contact = QString())
    {
        data::addRow(*app::applidev().DB_Devis, "TDOS",
                     {{"TDOS_SOC", soc}, {"TDOS_NUMDOSS", num}, {"TDOS_CLIENT", client}, {"TDOS_CAL", cal},
                      {"TDOS_RESUME", "Portail " + QString::number(num)}, {"TDOS_CONTACT", contact}});
    }
    void version(const QString& soc, int num, int nseq, const QVariant& datrel)
    {
        data::addRow(*app::applidev().DB_Devis, "TDEV",
                     {{"TDEV_SOC", soc}, {"TDEV_NUMDOSS", num}, {"TDEV_NSEQ", nseq}, {"TDEV_DATE", day(-30)},
                      {"TDEV_DATREL", datrel}});
    }
    QVariant datrel(const QString& soc, int num, int nseq)
    {
        auto rs = app::applidev().DB_Devis->OpenRecordset(
            "SELECT TDEV_DATREL FROM TDEV WHERE TDEV_SOC = ? AND TDEV_NUMDOSS = ? AND TDEV_NSEQ = ?", db::dbOpenSnapshot, 0,
            {soc, num, nseq});
        return rs->Eof() ? QVariant(QStringLiteral("absent")) : rs->value(0);
    }

    FREL& open()
    {
        w = new FREL;
        w->Form_Load();
        w->Form_Activate();
        return *w;
    }
    // Each row as "company/dossier/version".
    QStringList rows()
    {
        QStringList out;
        const int n = w->DBG_Liste->totalRows();
        for (int r = 1; r <= n; ++r)
            out << w->cell(FREL::ColSoc, r) + "/" + w->cell(FREL::ColDoss, r) + "/" + w->cell(FREL::ColDevis, r);
        return out;
    }
};

TEST_F(Reminders, ListsTheDueVersionsOldestReminderFirst)
{
    dossier("ABC", 1, "C1", "JP");
    dossier("ABC", 2, "C1", "JP");
    dossier("ABC", 3, "C1", "JP");
    version("ABC", 1, 0, day(0));       // due today
    version("ABC", 2, 0, day(1));       // tomorrow: not yet
    version("ABC", 3, 0, QVariant());   // no reminder
    version("ABC", 3, 1, day(-5));
    version("AB", 7, 0, day(-5));       // same date: company, dossier, version order
    version("ABC", 1, 1, day(-5));
    version("XYZ", 9, 0, day(-1));      // no dossier row
    open();
    EXPECT_EQ(rows(), (QStringList{"AB/7/0", "ABC/1/1", "ABC/3/1", "XYZ/9/0", "ABC/1/0"}));
    // The version without dossier shows empty dossier columns.
    EXPECT_EQ(w->cell(FREL::ColClient, 4), QString());
    EXPECT_EQ(w->cell(FREL::ColResume, 4), QString());
    EXPECT_EQ(w->cell(FREL::ColClient, 5), "C1");
    EXPECT_TRUE(app::applidev().DB_Devis->OpenRecordset(customers::remindersStatement(QString()))->RecordCount() == 5);
}

TEST_F(Reminders, AWorkstationSalesmanSeesOnlyHisDossiers)
{
    app::applidev().Gl_Cal = "O'B";
    dossier("ABC", 1, "C1", "O'B");
    dossier("ABC", 2, "C1", "JP");
    version("ABC", 1, 0, day(-1));
    version("ABC", 2, 0, day(-1));
    open();
    EXPECT_EQ(rows(), QStringList{"ABC/1/0"});
    EXPECT_TRUE(w->windowTitle().endsWith("DONNEES (O'B)")) << w->windowTitle().toStdString();
}

TEST_F(Reminders, ContactColumnsComeFromTheCustomersContactOfThatName)
{
    auto& com = *app::applidev().DB_Com;
    data::addRow(com, "TCLI_CONTACT", {{"TCLI_CONTACT_CodCli", "C1"}, {"TCLI_CONTACT_Num", 1}, {"TCLI_Contact_Nom", "paul"},
                                       {"TCLI_CONTACT_Tel", "0100"}});
    data::addRow(com, "TCLI_CONTACT", {{"TCLI_CONTACT_CodCli", "C1"}, {"TCLI_CONTACT_Num", 2}, {"TCLI_Contact_Nom", "Paul"},
                                       {"TCLI_CONTACT_Fonct", "Gérant"}, {"TCLI_CONTACT_Tel", "0102"},
                                       {"TCLI_CONTACT_Portab", "0602"}, {"TCLI_CONTACT_mail", "paul@ex.fr"}});
    data::addRow(com, "TCLI_CONTACT", {{"TCLI_CONTACT_CodCli", "C2"}, {"TCLI_CONTACT_Num", 1}, {"TCLI_Contact_Nom", "d'Arc"},
                                       {"TCLI_CONTACT_mail", "arc@ex.fr"}});
    dossier("A", 1, "C1", "JP", "Paul");
    dossier("A", 2, "C2", "JP", "d'Arc");
    dossier("A", 3, "C2", "JP", "Inconnu");
    dossier("A", 4, "C9", "JP", "Paul");
    for (int n = 1; n <= 4; ++n)
        version("A", n, 0, day(-n));
    open();
    struct Case { int row; QString fonct, tel, portable, mail; };
    const Case cases[] = {
        {4, "Gérant", "0102", "0602", "paul@ex.fr"},   // exact name: not "paul"
        {3, "", "", "", "arc@ex.fr"},                 // an apostrophe in the name
        {2, "", "", "", ""},                          // no contact of that name
        {1, "", "", "", ""},                          // a customer without contacts
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        EXPECT_EQ(w->cell(FREL::ColFonct, c.row), c.fonct);
        EXPECT_EQ(w->cell(FREL::ColTel, c.row), c.tel);
        EXPECT_EQ(w->cell(FREL::ColPortable, c.row), c.portable);
        EXPECT_EQ(w->cell(FREL::ColMail, c.row), c.mail);
    }
    // The mail button of a row without address does nothing; with one it opens a new mail.
    QStringList sent;
    startup::setMailComposer([&](const QString&, const QString&, const QString& to) { sent << to; });
    w->DBG_Liste_ButtonClicked(FREL::ColEnvoi, 2);
    w->DBG_Liste_ButtonClicked(FREL::ColEnvoi, 3);
    startup::setMailComposer({});
    EXPECT_EQ(sent, QStringList{"arc@ex.fr"});
}

TEST_F(Reminders, AbandonEndsTheDossiersLastReminderOnly)
{
    dossier("ABC", 4, "C1", "JP");
    dossier("ABC", 5, "C1", "JP");
    version("ABC", 4, 0, day(-9));
    version("ABC", 5, 0, day(-8));
    version("ABC", 5, 1, day(-3));
    open();
    ASSERT_EQ(rows(), (QStringList{"ABC/4/0", "ABC/5/0", "ABC/5/1"}));

    // No: nothing changes.
    boxes->expectMsgBox("Confirmez l'abandon de cette relance", ui::vbNo);
    w->DBG_Liste_ButtonClicked(FREL::ColAbandon, 2);
    EXPECT_FALSE(w->cell(FREL::ColDatRel, 2).isEmpty());
    EXPECT_EQ(datrel("ABC", 5, 1), day(-3));

    // Yes on the older version's row: the cell empties at once, the dossier's last version is
    // the one written, and the row stays until the list is read again.
    boxes->expectMsgBox("Confirmez l'abandon de cette relance", ui::vbYes);
    w->DBG_Liste_ButtonClicked(FREL::ColAbandon, 2);
    EXPECT_TRUE(w->cell(FREL::ColDatRel, 2).isEmpty());
    EXPECT_TRUE(datrel("ABC", 5, 1).isNull());
    EXPECT_EQ(datrel("ABC", 5, 0), day(-8));
    EXPECT_EQ(rows().size(), 3);

    // An empty cell asks nothing.
    w->DBG_Liste_ButtonClicked(FREL::ColAbandon, 2);

    w->CMD_REFRESH_Click();
    EXPECT_EQ(rows(), (QStringList{"ABC/4/0", "ABC/5/0"}));
}

TEST_F(Reminders, AbandonNeverTouchesAnotherDossiersVersion)
{
    dossier("ABC", 4, "C1", "JP");
    dossier("ABC", 5, "C1", "JP");
    version("ABC", 4, 0, day(-9));
    version("ABC", 5, 0, day(-8));
    // The versions of dossier 5 are deleted meanwhile (another workstation): the entry before
    // (ABC, 5, 999) is now dossier 4's version, whose reminder is not dossier 5's to end.
    app::applidev().DB_Devis->Execute("DELETE FROM TDEV WHERE TDEV_NUMDOSS = 5");
    auto rs = app::applidev().DB_Devis->OpenRecordset("TDEV", db::dbOpenTable);
    rs->setIndex("PrimaryKey");
    EXPECT_FALSE(customers::abandonReminder(*rs, "ABC", 5));
    EXPECT_EQ(datrel("ABC", 4, 0), day(-9));

    // The last dossier of the table in key order is found too.
    EXPECT_TRUE(customers::abandonReminder(*rs, "ABC", 4));
    EXPECT_TRUE(datrel("ABC", 4, 0).isNull());
    EXPECT_FALSE(customers::abandonReminder(*rs, "AAA", 1));   // before every entry
}

TEST_F(Reminders, RemovalWritesTheYear2100AndTheRowLeaves)
{
    dossier("ABC", 4, "C1", "JP");
    version("ABC", 4, 0, day(-9));
    version("ABC", 4, 1, day(-2));
    open();
    w->DBG_Liste->SetActiveCell(2, 1);
    w->Cmd_Delete_Click();
    EXPECT_EQ(datrel("ABC", 4, 0), QVariant(QDateTime(QDate(2100, 1, 1), QTime(0, 0))));
    EXPECT_EQ(rows(), QStringList{"ABC/4/1"});

    // A version deleted meanwhile is reported.
    app::applidev().DB_Devis->Execute("DELETE FROM TDEV");
    w->DBG_Liste->SetActiveCell(2, 1);
    boxes->expectMsgBox("Erreur interne, devis introuvable");
    w->Cmd_Delete_Click();

    // An empty list: nothing.
    w->CMD_REFRESH_Click();
    EXPECT_EQ(w->DBG_Liste->MaxRows(), 0);
    w->Cmd_Delete_Click();
}

TEST_F(Reminders, VoirDossierAsksTheDossierWindowForTheDossier)
{
    dossier("ABC", 123456, "C1", "JP");
    version("ABC", 123456, 0, day(-1));
    app::contexteDevis().Fl_RelDossier = true;
    open();
    EXPECT_FALSE(app::contexteDevis().Fl_RelDossier);   // the load clears the request
    w->DBG_Liste_ButtonClicked(FREL::ColVoir, 1);
    EXPECT_TRUE(app::contexteDevis().Fl_RelDossier);
    EXPECT_EQ(app::contexteDevis().Dev_Soc, "ABC");
    EXPECT_EQ(app::contexteDevis().Dev_NumDoss, 123456);
}

}  // namespace
