// The customer window over a small customer file (in the commercial database, or in the quote
// database when there is none): new cards and their checks, saves with the first contact's copy,
// cancel, delete, refresh and close, the contacts and their numbers, the type-ahead search of the
// list, the countries and the visits.
#include "customers/FCLIDEV.h"
#include "startup/mail.h"
#include "customers/customers.h"

#include "data/databases.h"
#include "data/rows.h"
#include "app/APPLIDEV.h"
#include "platform/ui/windows.h"
#include "services/G_SERV.h"
#include "support/databases.h"
#include "support/qt_app.h"
#include "support/scripted_dialogs.h"
#include "support/main_window.h"

#include <QApplication>
#include <QDate>
#include <QDirIterator>
#include <QGroupBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

using kxtest::ScriptedDialogs;

const QString Saisie = QStringLiteral("Enregistrez ou annulez votre saisie");
const QString Incomplete = QStringLiteral("Saisie incomplete: Raison Sociale, Adresse ...");
const QString NoCategory = QStringLiteral("Données incompletes : Catégorie de client ...");

QVariant day(int offset) { return QDateTime(QDate::currentDate().addDays(offset), QTime(0, 0)); }

// Typing into a box: what the user types is input to write (keys are sent where the test is
// about keys; the key simulator takes ASCII only).
void type(QLineEdit* box, const QString& text)
{
    box->setFocus();
    box->setText(text);
    if (auto* bound = dynamic_cast<ui::BoundTextBox*>(box))
        bound->setDataChanged(true);
}

class CustomerWindow : public ::testing::TestWithParam<bool> {
protected:
    QTemporaryDir dir;
    db::DatabasePtr base;   // where the customers lie
    std::unique_ptr<ScriptedDialogs> boxes;
    QPointer<QWidget> main;
    QPointer<customers::FCLIDEV> w;

    bool commercial() const { return GetParam(); }

    void SetUp() override
    {
        kxtest::application();
        app::resetApplidev();
        boxes = std::make_unique<ScriptedDialogs>();
        auto& a = app::applidev();
        a.Rep_Devis = dir.path() + "/";
        a.Mdb_Devis = "KORVANEX.MDB";
        a.Lib_Donnees = "DONNEES";
        a.DB_Devis = kxtest::madeOnce(data::createQuoteDatabase, a.Rep_Devis + a.Mdb_Devis);
        base = a.DB_Devis;
        if (commercial()) {
            a.Rep_Com = dir.path() + "/";
            a.Mdb_Com = "COMMERC.MDB";
            a.DB_Com = kxtest::madeOnce(data::createCommercialDatabase, a.Rep_Com + a.Mdb_Com);
            base = a.DB_Com;
            data::addRow(*base, "TPAYS", {{"TPAYS_CODE", "B"}, {"TPAYS_LIBELLE", "Belgique"}});
            data::addRow(*base, "TPAYS", {{"TPAYS_CODE", "F"}, {"TPAYS_LIBELLE", "France"}});
        }
        data::addRow(*base, "TCAT", {{"TCAT_CODE", "PAR"}, {"TCAT_LIBELLE", "Particulier"}});
        data::addRow(*base, "TCAT", {{"TCAT_CODE", "PRO"}, {"TCAT_LIBELLE", "Professionnel"}});
        data::addRow(*base, "TCDP", {{"TCDP_CODE", "60F"}, {"TCDP_libelle", "60 jours fin de mois"}});
        data::addRow(*base, "TCDP", {{"TCDP_CODE", "30N"}, {"TCDP_libelle", "30 jours net"}});
        addCustomer("C001", "Dupont SA", "0102030405", true);
        addCustomer("C003", "Martin", "0300000000", false);
        addCustomer("d'Art", "d'Artagnan", "0600000000", false);
        addContact("C003", 1, "Paul", "0611");
        addContact("C003", 2, "", "");
        addContact("C003", 5, "Jean", "0655");
        a.DB_Cli = db::DBEngine::OpenDatabase(base->Name());
        a.RS_Cli = a.DB_Cli->OpenRecordset("TCLI", db::dbOpenTable, db::dbReadOnly);
        a.RS_Cli->setIndex("PrimaryKey");

        // The main window with the task button, loaded first as the program does.
        main = kxtest::loadMainWindow({"CMD_M_CLIDEV"});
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
    }

    void addCustomer(const QString& code, const QString& rs, const QString& tel, bool valide)
    {
        data::addRow(*base, "TCLI",
                     {{"TCLI_CODE", code}, {"TCLI_RS", rs}, {"TCLI_ADR1", "1 rue Haute"}, {"TCLI_CODP", "69000"},
                      {"TCLI_VILLE", "Lyon"}, {"TCLI_TEL1", tel}, {"TCLI_Categ", "PRO"}, {"TCLI_Valide", valide ? -1 : 0}});
    }
    void addContact(const QString& code, int num, const QString& nom, const QString& tel)
    {
        data::addRow(*base, "TCLI_CONTACT",
                     {{"TCLI_CONTACT_CodCli", code}, {"TCLI_CONTACT_Num", num}, {"TCLI_Contact_Nom", nom},
                      {"TCLI_CONTACT_Tel", tel}});
    }
    QVariant field(const QString& code, const QString& name)
    {
        auto rs = base->OpenRecordset("SELECT * FROM TCLI WHERE TCLI_CODE = ?", db::dbOpenSnapshot, 0, {code});
        return rs->Eof() ? QVariant() : rs->value(name);
    }
    bool exists(const QString& code) { return field(code, "TCLI_CODE").isValid(); }
    QList<int> contactNumbers(const QString& code)
    {
        QList<int> out;
        auto rs = customers::openContacts(*base, code);
        for (; !rs->Eof(); rs->MoveNext())
            out << rs->value("TCLI_CONTACT_Num").toInt();
        return out;
    }

    customers::FCLIDEV& open()
    {
        w = new customers::FCLIDEV;
        w->Form_Load();
        w->show();
        w->activateWindow();
        kxtest::processEvents();
        return *w;
    }
    void go(const QString& code)
    {
        w->DBD_CLI->FindFirst("TCLI_CODE = " + db::quoteText(code));
        ASSERT_FALSE(w->DBD_CLI->Recordset()->NoMatch()) << code.toStdString();
    }
    // A new card with its required fields typed and a category chosen.
    void newCard(const QString& code, const QString& tel = QString())
    {
        w->Cmd_ADD_Click();
        type(w->FCLI_CODE, code);
        type(w->FCLI_RS, "Nouvelle Société");
        type(w->FCLI_ADR1, "2 rue Basse");
        type(w->FCLI_CODP, "75001");
        type(w->FCLI_VILLE, "Paris");
        if (!tel.isEmpty())
            type(w->FCLI_TEL, tel);
        chooseCategory("PAR");
    }
    void chooseCategory(const QString& code)
    {
        for (int i = 0; i < w->DBC_CAT->count(); ++i)
            if (w->DBC_CAT->columnText(i, 0) == code) {
                w->DBC_CAT->setCurrentIndex(i);
                emit w->DBC_CAT->activated(i);
            }
    }
};

TEST_P(CustomerWindow, OpensOnTheListWithItsCaptionAndNavigator)
{
    auto& f = open();
    EXPECT_EQ(f.windowTitle(), "KORVANEX: Gestion des clients et prospects" + QString(20, ' ') + "DONNEES");
    EXPECT_EQ(f.FCLI_CODE->text(), "C001");
    EXPECT_EQ(f.CTL_Navigateur->text(), "Fiche Client : 1 / 3");
    EXPECT_TRUE(f.CHK_Valide->isChecked());
    EXPECT_EQ(f.DBC_CAT->BoundText().toString(), "PRO");
    EXPECT_TRUE(f.FCLI_CODE->isReadOnly());   // a stored customer's code stays
    EXPECT_TRUE(main->findChild<QPushButton*>("CMD_M_CLIDEV")->isVisibleTo(main));
    // The countries lie only in the commercial database.
    EXPECT_EQ(f.DBD_PAYS->Database() != nullptr, commercial());
    f.Cmd_Quitter_Click();
    kxtest::processEvents();
    EXPECT_TRUE(w.isNull());
    EXPECT_FALSE(main->findChild<QPushButton*>("CMD_M_CLIDEV")->isVisibleTo(main));
}

TEST_P(CustomerWindow, NewCardTakesItsDefaultsAndItsFirstContact)
{
    auto& f = open();
    f.Cmd_ADD_Click();
    EXPECT_EQ(f.CTL_Navigateur->text(), "Fiche Client : 0 / 3");
    EXPECT_FALSE(f.CMD_NouvContact->isVisible());
    // A blank and an apostrophe cannot be typed in a code.
    f.FCLI_CODE->setFocus();
    QTest::keyClicks(f.FCLI_CODE, "N 0'1");
    EXPECT_EQ(f.FCLI_CODE->text(), "N01");
    newCard("N01");
    type(f.CTX_PORTCONTACT, "0699");   // only a mobile number in the contact frame
    f.Cmd_Update_Click();

    EXPECT_TRUE(boxes->recorded().empty());
    EXPECT_EQ(field("N01", "TCLI_ModPaie").toString(), "CHQ");
    EXPECT_EQ(field("N01", "TCLI_CondPaie").toString(), "30N");   // first in code order
    EXPECT_EQ(field("N01", "TCLI_Categ").toString(), "PAR");
    EXPECT_EQ(contactNumbers("N01"), QList<int>{1});
    customers::Contact first;
    ASSERT_TRUE(customers::firstContact(*base, "N01", &first));
    EXPECT_EQ(first.portab, "0699");
    EXPECT_EQ(first.nom, "");
    EXPECT_EQ(app::applidev().Code_NouvCli, "N01");
    EXPECT_FALSE(f.Fl_NouvFiche);
    EXPECT_EQ(f.FCLI_CODE->text(), "N01");
    EXPECT_EQ(f.CTL_Navigateur->text(), "Fiche Client : 4 / 4");   // in code order
    EXPECT_TRUE(f.CMD_NouvContact->isVisibleTo(&f));

    // An empty contact frame creates no contact.
    newCard("N02");
    f.Cmd_Update_Click();
    EXPECT_TRUE(exists("N02"));
    EXPECT_TRUE(contactNumbers("N02").isEmpty());
}

TEST_P(CustomerWindow, IncompleteCardsAreRefusedWithTheirMessage)
{
    struct Case {
        const char* emptied;
        QString message;
    };
    const Case cases[] = {{"FCLI_RS", Incomplete}, {"FCLI_ADR1", Incomplete}, {"FCLI_CODP", Incomplete},
                          {"FCLI_VILLE", Incomplete}, {"DBC_CAT", NoCategory}};
    auto& f = open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.emptied);
        newCard("X1");
        if (QString(c.emptied) == "DBC_CAT")
            f.DBC_CAT->setCurrentIndex(-1);
        else
            f.findChild<QLineEdit*>(c.emptied)->setText("");
        boxes->expectMsgBox(c.message);
        f.Cmd_Update_Click();
        EXPECT_FALSE(exists("X1"));
        EXPECT_TRUE(f.Fl_NouvFiche);
        f.Cmd_Annul_Click();
    }
    // Blanks count as content.
    newCard("X2");
    type(f.FCLI_VILLE, "   ");
    f.Cmd_Update_Click();
    EXPECT_TRUE(exists("X2"));
}

TEST_P(CustomerWindow, ACodeInUseIsToldWhenTheCodeBoxIsLeft)
{
    auto& f = open();
    f.Cmd_ADD_Click();
    type(f.FCLI_CODE, "C001");
    boxes->expectMsgBox(" Le client C001 existe déjà !!!");
    f.FCLI_RS->setFocus();
    kxtest::processEvents();
    EXPECT_EQ(f.FCLI_CODE->text(), "C001");
    // The table's key refuses it all the same: nothing more of the save is done.
    f.Cmd_Annul_Click();
    newCard("N01");
    f.FCLI_CODE->setText("C001");
    f.FCLI_CODE->setDataChanged(true);
    boxes->expectMsgBox("Cmd_Update : ").containing();
    type(f.FCLI_Contact, "Quelqu'un");
    f.Cmd_Update_Click();
    EXPECT_EQ(field("C001", "TCLI_RS").toString(), "Dupont SA");
    EXPECT_TRUE(contactNumbers("C001").isEmpty());
}

// Two workstations show customer C001; the other one saves first. This one's save is refused
// with a message naming the customer: Non keeps the input on the card (a new save writes it,
// knowingly), Oui reads the card again. The card's own saves in a row are no conflict.
TEST_P(CustomerWindow, ACustomerChangedByAnotherWorkstationIsNotWrittenOver)
{
    const QString refused = "Le client C001 a été modifié par un autre poste depuis que vous l'avez ouvert.";
    db::DatabasePtr other = db::DBEngine::OpenDatabase(base->Name());
    auto& f = open();
    ASSERT_EQ(f.FCLI_CODE->text(), "C001");

    other->Execute("UPDATE TCLI SET TCLI_RS = 'Dupont (B)' WHERE TCLI_CODE = 'C001'");
    type(f.FCLI_RS, "Dupont (A)");
    boxes->expectMsgBox(refused, ui::vbNo).containing();
    f.Cmd_Update_Click();
    boxes->verifyAllShown();
    EXPECT_EQ(field("C001", "TCLI_RS").toString(), "Dupont (B)");
    EXPECT_EQ(f.FCLI_RS->text(), "Dupont (A)");
    f.Cmd_Update_Click();
    EXPECT_EQ(field("C001", "TCLI_RS").toString(), "Dupont (A)");

    other->Execute("UPDATE TCLI SET TCLI_VILLE = 'Lille' WHERE TCLI_CODE = 'C001'");
    type(f.FCLI_RS, "Dupont (A2)");
    boxes->expectMsgBox(refused, ui::vbYes).containing();
    f.Cmd_Update_Click();
    boxes->verifyAllShown();
    EXPECT_EQ(f.FCLI_RS->text(), "Dupont (A)");
    EXPECT_EQ(f.FCLI_VILLE->text(), "Lille");
    EXPECT_EQ(field("C001", "TCLI_RS").toString(), "Dupont (A)");

    for (const char* name : {"Dupont (A3)", "Dupont (A4)"}) {
        type(f.FCLI_RS, name);
        f.Cmd_Update_Click();
        EXPECT_EQ(field("C001", "TCLI_RS").toString(), name);
    }
    EXPECT_EQ(boxes->recorded().size(), 2u);
    EXPECT_EQ(field("C001", "TCLI_VILLE").toString(), "Lille");
}

// Hostile codes typed key by key in the code box of a new card: the box keeps at most the
// field's size (TCLI_CODE is a text of 12) and drops blanks and apostrophes; whatever else is
// typed is stored and found again exactly as typed (quotes, separators, "..", the dialect's
// wildcards and comment marks), no other customer is touched, and no file appears anywhere.
TEST_P(CustomerWindow, HostileCodesAreTakenLiterallyWithinTheFieldsSize)
{
    auto files = [&] {
        QStringList out;
        for (QDirIterator it(dir.path(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
             it.hasNext();)
            out << it.next();
        out.sort();
        return out;
    };
    auto rows = [&] { return base->OpenRecordset("SELECT count(*) FROM TCLI", db::dbOpenSnapshot)->value(0).toInt(); };
    const char* typed[] = {
        "X' OR '1'='1",
        "A\"B\";DROP TABLE TCLI;--",
        "../../etc/passwd",
        "..\\..\\W",
        "C:/TMP|a*b?<>:",
        "%_[*]#&;--/*",
    };
    auto& f = open();
    ASSERT_EQ(f.FCLI_CODE->maxLength(), 12);
    const QStringList before = files();
    int count = rows();
    QStringList codes;
    for (const char* text : typed)
        codes << QString::fromLatin1(text);
    codes << QString(200, 'Z');
    for (const QString& code : codes) {
        SCOPED_TRACE(code.toStdString());
        QString expected = code;
        expected.remove(' ').remove('\'');
        expected.truncate(12);
        f.Cmd_ADD_Click();
        f.FCLI_CODE->setFocus();
        QTest::keyClicks(f.FCLI_CODE, code);
        EXPECT_EQ(f.FCLI_CODE->text(), expected);
        type(f.FCLI_RS, "Société " + expected);
        type(f.FCLI_ADR1, "2 rue Basse");
        type(f.FCLI_CODP, "75001");
        type(f.FCLI_VILLE, "Paris");
        chooseCategory("PAR");
        f.Cmd_Update_Click();
        EXPECT_EQ(field(expected, "TCLI_RS").toString(), "Société " + expected);
        EXPECT_EQ(rows(), ++count);
        EXPECT_EQ(f.FCLI_CODE->text(), expected);   // the list found the card again by its code

        // The same code typed again is known as it is.
        f.Cmd_ADD_Click();
        f.FCLI_CODE->setFocus();
        QTest::keyClicks(f.FCLI_CODE, code);
        boxes->expectMsgBox(" Le client " + expected + " existe déjà !!!");
        f.FCLI_RS->setFocus();
        kxtest::processEvents();
        boxes->verifyAllShown();
        f.Cmd_Annul_Click();
    }
    EXPECT_EQ(field("C001", "TCLI_RS").toString(), "Dupont SA");
    EXPECT_EQ(field("d'Art", "TCLI_RS").toString(), "d'Artagnan");
    EXPECT_EQ(files(), before);
}

TEST_P(CustomerWindow, ANewCustomerWithAnotherCustomersTelephoneIsWarnedAndKept)
{
    auto& f = open();
    newCard("N01", "0600000000");
    boxes->expectMsgBox("ATTENTION : Le client que vous venez de créer a le même n° de tél. que le client d'Art");
    f.Cmd_Update_Click();
    EXPECT_TRUE(exists("N01"));
    EXPECT_EQ(f.FCLI_CODE->text(), "N01");   // the list came back to the new customer
    // The telephone is compared exactly.
    newCard("N02", "06 00 00 00 00");
    f.Cmd_Update_Click();
    EXPECT_TRUE(exists("N02"));

    // A selection made with the list tools narrows the search.
    f.DBD_CLI->setRecordSource("select * from TCLI where TCLI_CODE < 'D' order by TCLI_Code");
    f.DBD_CLI->Refresh();
    newCard("N03", "0600000000");
    f.Cmd_Update_Click();
    EXPECT_TRUE(exists("N03"));
}

TEST_P(CustomerWindow, SavingAStoredCardCopiesItsFirstContactAndDropsEmptyOnes)
{
    auto& f = open();
    go("C003");
    EXPECT_EQ(f.FCLI_Contact->text(), "Paul");
    EXPECT_EQ(f.CTL_NavContacts->text(), "Contacts: 1 / 3");
    type(f.FCLI_NOTE, "Client fidèle");
    f.Cmd_Update_Click();
    EXPECT_TRUE(boxes->recorded().empty());
    EXPECT_EQ(field("C003", "TCLI_Notes1").toString(), "Client fidèle");
    EXPECT_EQ(field("C003", "TCLI_CONTACT1").toString(), "Paul");
    EXPECT_EQ(field("C003", "TCLI_TEL1").toString(), "0611");   // the card's telephone too
    EXPECT_EQ(contactNumbers("C003"), (QList<int>{1, 5}));
    EXPECT_EQ(f.FCLI_TEL->text(), "0611");

    // Without contacts the frame's input becomes contact 1; the card keeps its telephone.
    go("d'Art");
    type(f.FCLI_Contact, "Athos");
    f.Cmd_Update_Click();
    EXPECT_EQ(contactNumbers("d'Art"), QList<int>{1});
    EXPECT_EQ(field("d'Art", "TCLI_TEL1").toString(), "0600000000");
}

TEST_P(CustomerWindow, TheTelephoneAndFaxTypedOnTheCardAreWhatTheSaveKeeps)
{
    auto& f = open();
    go("C003");
    type(f.FCLI_TEL, "02 99 99 99 99");
    type(f.FCLI_FAX, "02 99 99 99 98");
    f.Cmd_Update_Click();
    EXPECT_TRUE(boxes->recorded().empty());
    EXPECT_EQ(field("C003", "TCLI_TEL1").toString(), "02 99 99 99 99");
    EXPECT_EQ(field("C003", "TCLI_FAX1").toString(), "02 99 99 99 98");
    customers::Contact first;
    ASSERT_TRUE(customers::firstContact(*base, "C003", &first));
    EXPECT_EQ(first.nom, "Paul");
    EXPECT_EQ(first.tel, "02 99 99 99 99");   // the card's telephone is its first contact's
    EXPECT_EQ(first.fax, "02 99 99 99 98");
    EXPECT_EQ(f.FCLI_TEL->text(), "02 99 99 99 99");
    EXPECT_EQ(f.FCLI_FAX->text(), "02 99 99 99 98");
    EXPECT_EQ(f.FCLI_TELCONTACT->text(), "02 99 99 99 99");

    // A save that leaves the card's boxes alone keeps them; only the fax typed changes.
    type(f.FCLI_NOTE, "Rappeler");
    f.Cmd_Update_Click();
    EXPECT_EQ(field("C003", "TCLI_TEL1").toString(), "02 99 99 99 99");
    type(f.FCLI_FAX, "");
    f.Cmd_Update_Click();
    EXPECT_EQ(field("C003", "TCLI_TEL1").toString(), "02 99 99 99 99");
    EXPECT_EQ(field("C003", "TCLI_FAX1").toString(), "");
    ASSERT_TRUE(customers::firstContact(*base, "C003", &first));
    EXPECT_EQ(first.fax, "");

    // The first contact's telephone typed in the contact frame is the card's after the save.
    type(f.FCLI_TELCONTACT, "0622");
    f.Cmd_Update_Click();
    EXPECT_EQ(field("C003", "TCLI_TEL1").toString(), "0622");
    EXPECT_EQ(f.FCLI_TEL->text(), "0622");
    EXPECT_TRUE(boxes->recorded().empty());
}

TEST_P(CustomerWindow, AContactEmptiedGoesAtTheSaveThatEmptiedIt)
{
    auto& f = open();
    go("C003");
    auto* next = f.findChild<QPushButton*>("Cmd_ContactSuivant");
    ASSERT_NE(next, nullptr);
    next->click();
    next->click();
    ASSERT_EQ(f.FCLI_Contact->text(), "Jean");
    EXPECT_EQ(f.CTL_NavContacts->text(), "Contacts: 3 / 3");
    type(f.FCLI_Contact, "");
    type(f.FCLI_TELCONTACT, "");
    f.Cmd_Update_Click();
    EXPECT_TRUE(boxes->recorded().empty());
    // The empty contact 2 and the contact emptied on screen both go, at this save.
    EXPECT_EQ(contactNumbers("C003"), QList<int>{1});
    EXPECT_EQ(f.CTL_NavContacts->text(), "Contacts: 1 / 1");
    EXPECT_EQ(f.FCLI_Contact->text(), "Paul");

    // Emptied, the first contact stays: it holds the card's copy.
    type(f.FCLI_Contact, "");
    type(f.FCLI_TELCONTACT, "");
    f.Cmd_Update_Click();
    EXPECT_EQ(contactNumbers("C003"), QList<int>{1});
}

TEST_P(CustomerWindow, ANewContactBeingTypedIsCountedAsTheLast)
{
    auto& f = open();
    go("C003");
    EXPECT_EQ(f.CTL_NavContacts->text(), "Contacts: 1 / 3");
    f.CMD_NouvContact_Click();
    EXPECT_EQ(f.CTL_NavContacts->text(), "Contacts: 4 / 4");
    f.CMD_AnnuleNouvContact_Click();
    EXPECT_EQ(f.CTL_NavContacts->text(), "Contacts: 1 / 3");
    // A customer without contacts: its first.
    go("d'Art");
    EXPECT_EQ(f.CTL_NavContacts->text(), "Contacts: 0 / 0");
    f.CMD_NouvContact_Click();
    EXPECT_EQ(f.CTL_NavContacts->text(), "Contacts: 1 / 1");
    type(f.FCLI_Contact, "Athos");
    f.CMD_OKNouvContact_Click();
    EXPECT_EQ(f.CTL_NavContacts->text(), "Contacts: 1 / 1");
}

TEST_P(CustomerWindow, CancelDropsTheNewCardAndGoesBack)
{
    auto& f = open();
    go("C003");
    newCard("N01");
    f.Cmd_Annul_Click();
    EXPECT_FALSE(f.Fl_NouvFiche);
    EXPECT_FALSE(f.addingCustomer());
    EXPECT_EQ(f.FCLI_CODE->text(), "C003");
    EXPECT_EQ(f.FCLI_Contact->text(), "Paul");
    EXPECT_FALSE(exists("N01"));
    // Closing with an empty code box drops a new card without asking.
    f.Cmd_ADD_Click();
    type(f.FCLI_RS, "Oubliée");
    f.Cmd_Quitter_Click();
    kxtest::processEvents();
    EXPECT_TRUE(w.isNull());
    EXPECT_FALSE(field("", "TCLI_RS").isValid());
}

TEST_P(CustomerWindow, UnsavedInputBlocksTheListRefreshCloseAndVisits)
{
    auto& f = open();
    type(f.FCLI_RS, "Dupont et Fils");
    boxes->expectMsgBox(Saisie);
    f.Cmd_Liste_Click();
    EXPECT_FALSE(f.FRM_CLI->isVisible());
    boxes->expectMsgBox(Saisie);
    f.CMD_REFRESH_Click();
    boxes->expectMsgBox(Saisie);
    f.Cmd_Quitter_Click();
    kxtest::processEvents();
    ASSERT_FALSE(w.isNull());
    boxes->expectMsgBox("Enregistrez ou annulez d'abord votre saisie.");
    f.Cmd_Suivis_Click();
    EXPECT_FALSE(f.FRM_Visites->isVisible());
    f.Cmd_Annul_Click();
    EXPECT_EQ(f.FCLI_RS->text(), "Dupont SA");
    // Refresh re-reads and stays on the same customer.
    go("C003");
    base->Execute("UPDATE TCLI SET TCLI_RS = 'Martin Frères' WHERE TCLI_CODE = 'C003'");
    f.CMD_REFRESH_Click();
    EXPECT_EQ(f.FCLI_CODE->text(), "C003");
    EXPECT_EQ(f.FCLI_RS->text(), "Martin Frères");
}

TEST_P(CustomerWindow, DeleteAsksRefusesValidatedCustomersAndTakesTheContacts)
{
    auto& f = open();
    boxes->expectMsgBox("Confirmer la suppression", ui::vbNo).withStyle(ui::vbYesNo);
    f.Cmd_Delete_Click();
    boxes->expectMsgBox("Confirmer la suppression", ui::vbYes);
    boxes->expectMsgBox("Ce client a été validé. Suppression impossible.");
    f.Cmd_Delete_Click();
    EXPECT_TRUE(exists("C001"));

    if (commercial())
        data::addRow(*base, "TVIS", {{"TVIS_CodCli", "C003"}, {"TVIS_DatePrev", day(0)}, {"TVIS_Resume", "Visite"}});
    go("C003");
    boxes->expectMsgBox("Confirmer la suppression", ui::vbYes);
    f.Cmd_Delete_Click();
    EXPECT_FALSE(exists("C003"));
    EXPECT_TRUE(contactNumbers("C003").isEmpty());   // a later C003 inherits nothing
    EXPECT_EQ(f.FCLI_CODE->text(), "d'Art");         // the next customer
    if (commercial()) {
        auto rs = base->OpenRecordset("SELECT * FROM TVIS WHERE TVIS_CodCli = 'C003'", db::dbOpenSnapshot);
        EXPECT_FALSE(rs->Eof());   // visits are left alone
    }
    // Deleting the last customer moves to the new last one.
    boxes->expectMsgBox("Confirmer la suppression", ui::vbYes);
    f.Cmd_Delete_Click();
    EXPECT_EQ(f.FCLI_CODE->text(), "C001");
    EXPECT_EQ(f.CTL_Navigateur->text(), "Fiche Client : 1 / 1");
}

TEST_P(CustomerWindow, ContactsAreNumberedFromTheHighestNumber)
{
    auto& f = open();
    go("d'Art");
    f.CMD_NouvContact_Click();
    EXPECT_TRUE(f.CMD_OKNouvContact->isVisibleTo(&f));
    EXPECT_EQ(f.CTL_NavContacts->text(), "Contacts: 1 / 1");   // the contact typed is the first
    // Without a name nothing is written and nothing said.
    f.CMD_OKNouvContact_Click();
    EXPECT_TRUE(contactNumbers("d'Art").isEmpty());
    EXPECT_TRUE(f.CMD_OKNouvContact->isVisibleTo(&f));
    type(f.FCLI_Contact, "Porthos");
    f.CMD_OKNouvContact_Click();
    EXPECT_EQ(contactNumbers("d'Art"), QList<int>{1});
    EXPECT_EQ(f.CTL_NavContacts->text(), "Contacts: 1 / 1");

    go("C003");   // numbers 1, 2 and 5
    f.CMD_NouvContact_Click();
    type(f.FCLI_Contact, "Marc");
    f.CMD_OKNouvContact_Click();
    EXPECT_EQ(contactNumbers("C003"), (QList<int>{1, 2, 5, 6}));

    // A change to the contact shown is written when the contact navigator moves.
    f.DBD_CLI_CONTACT->MoveFirst();
    type(f.FCLI_FONCT, "Gérant");
    f.DBD_CLI_CONTACT->MoveNext();
    customers::Contact first;
    customers::firstContact(*base, "C003", &first);
    EXPECT_EQ(first.fonct, "Gérant");
}

TEST_P(CustomerWindow, ANumberTakenByAnotherWorkstationIsTakenAgainOnce)
{
    auto& f = open();
    go("C003");
    auto other = db::DBEngine::OpenDatabase(base->Name());
    int races = 1;
    // Another workstation writes the number just computed, right before this one writes it.
    QObject::connect(f.DBD_CLI_CONTACT, &ui::DataSource::Validate, &f, [&](int* action, bool*) {
        if (*action != ui::vbDataActionUpdate || races-- <= 0)
            return;
        data::addRow(*other, "TCLI_CONTACT", {{"TCLI_CONTACT_CodCli", "C003"},
                                              {"TCLI_CONTACT_Num", customers::nextContactNumber(*other, "C003")},
                                              {"TCLI_Contact_Nom", "Ailleurs"}});
    });
    f.CMD_NouvContact_Click();
    type(f.FCLI_Contact, "Marc");
    f.CMD_OKNouvContact_Click();
    EXPECT_EQ(contactNumbers("C003"), (QList<int>{1, 2, 5, 6, 7}));

    // Refused twice: the user is told and the new contact stays in entry.
    races = 2;
    f.CMD_NouvContact_Click();
    type(f.FCLI_Contact, "Luc");
    boxes->expectMsgBox("CMD_OKNouvContact : ").containing();
    f.CMD_OKNouvContact_Click();
    EXPECT_TRUE(f.CMD_OKNouvContact->isVisibleTo(&f));
    EXPECT_EQ(f.FCLI_Contact->text(), "Luc");
    races = 0;
    f.CMD_OKNouvContact_Click();
    EXPECT_EQ(contactNumbers("C003"), (QList<int>{1, 2, 5, 6, 7, 8, 9, 10}));
}

TEST_P(CustomerWindow, TypeAheadFindsCodesWithoutRegardToCase)
{
    addCustomer("b10", "Bas de casse", "", false);
    auto& f = open();
    f.Cmd_Liste_Click();
    ASSERT_TRUE(f.FRM_CLI->isVisible());
    auto key = [&](int code) {
        f.DBG_CLI_KeyDown(&code);
        return code;
    };
    EXPECT_EQ(key('B'), 0);
    EXPECT_EQ(f.CTX_Buffer->text(), "B");
    EXPECT_EQ(f.FCLI_CODE->text(), "b10");
    key(96 + 1);   // keypad 1
    EXPECT_EQ(f.searchText, "B1");
    key('C');
    EXPECT_EQ(f.FCLI_CODE->text(), "C001");
    key(8);
    key(8);
    EXPECT_EQ(f.searchText, "B");
    f.Cmd_RazBuffer_Click();
    EXPECT_EQ(f.searchText, "");
    key('Z');      // after every code: the last customer
    EXPECT_EQ(f.FCLI_CODE->text(), "d'Art");
    f.Cmd_RazBuffer_Click();
    EXPECT_EQ(key(8), 0);   // Backspace on an empty text does nothing
    EXPECT_EQ(f.searchText, "");
    key('C');
    EXPECT_EQ(f.FCLI_CODE->text(), "C001");
    key(27);
    EXPECT_EQ(f.searchText, "");
    EXPECT_FALSE(f.FRM_CLI->isVisible());
}

TEST_P(CustomerWindow, CountriesFillOnlyTheCode)
{
    auto& f = open();
    f.showCountries();
    EXPECT_TRUE(f.Frm_pays->isVisible());
    if (commercial()) {
        f.DBD_PAYS->MoveLast();
        f.DBG_PAYS->SetActiveCell(1, 2);
        f.pickCountry();
        EXPECT_EQ(f.FCLI_PAYS->text(), "F");
        EXPECT_TRUE(f.FCLI_PAYS->DataChanged());
    } else {
        EXPECT_EQ(f.DBG_PAYS->MaxRows(), 0);
        f.pickCountry();
        EXPECT_EQ(f.FCLI_PAYS->text(), "");
    }
    EXPECT_FALSE(f.Frm_pays->isVisible());
}

TEST_P(CustomerWindow, AnEmptyFileSendsTheUserToCreate)
{
    base->Execute("DELETE FROM TCLI");
    auto& f = open();
    f.FCLI_CODE_GotFocus();
    EXPECT_EQ(f.focusWidget(), f.Cmd_ADD);
    f.Cmd_Suivis_Click();   // nothing to show
    EXPECT_FALSE(f.FRM_Visites->isVisible());
    EXPECT_TRUE(f.OPT_Visites[0]->isChecked());
}

TEST_P(CustomerWindow, OpenedForANewProspectTheWindowStartsACardAndClosesAfterIt)
{
    auto& a = app::applidev();
    a.Fl_CliDepuisDev = true;
    auto& f = open();
    f.FCLI_CODE_GotFocus();
    EXPECT_FALSE(a.Fl_CliDepuisDev);
    EXPECT_TRUE(f.Fl_NouvFiche);
    newCard("P01");
    f.Cmd_Update_Click();
    EXPECT_EQ(a.Code_NouvCli, "P01");
    EXPECT_FALSE(w.isNull());   // the flag was taken by the first focus: the window stays

    // Already open when asked again: the next new card's save closes the window.
    a.Fl_CliDepuisDev = true;
    newCard("P02");
    f.Cmd_Update_Click();
    kxtest::processEvents();
    EXPECT_EQ(a.Code_NouvCli, "P02");
    EXPECT_TRUE(w.isNull());
}

TEST_P(CustomerWindow, F10SavesFromAnyBoxAndTheNotesPadAndMailButtonsAnswer)
{
    auto& f = open();
    go("C003");
    type(f.FCLI_NOTE, "Rappeler en mai");
    QTest::keyClick(f.FCLI_NOTE, Qt::Key_F10);
    kxtest::processEvents();
    EXPECT_EQ(field("C003", "TCLI_Notes1").toString(), "Rappeler en mai");

    f.Cmd_memo_Click();
    ASSERT_TRUE(f.CTX_MEMO->isVisible());
    QTest::keyClick(f.CTX_MEMO, Qt::Key_Escape);
    EXPECT_FALSE(f.CTX_MEMO->isVisible());

    // An empty mail box opens nothing; a filled one opens a new mail to that address.
    QStringList mails;
    startup::setMailComposer([&](const QString& attachment, const QString& subject, const QString& to) {
        mails << attachment + "|" + subject + "|" + to;
    });
    f.CMD_MailContact_Click();
    EXPECT_TRUE(mails.isEmpty());
    f.FCLI_EMAIL->setText("martin@example.fr");
    f.CMD_Mail->click();
    startup::setMailComposer({});
    EXPECT_EQ(mails, QStringList({"||martin@example.fr"}));
}

INSTANTIATE_TEST_SUITE_P(WithAndWithoutCommercialDatabase, CustomerWindow, ::testing::Values(false, true));

// ---- Visits (commercial database only) ------------------------------------------------------

class CustomerVisits : public CustomerWindow {
protected:
    void SetUp() override
    {
        CustomerWindow::SetUp();
        visit("C003", day(0), "Aujourd'hui", QVariant());
        visit("C003", day(1), "Demain", QVariant());
        visit("C003", day(-10), "Faite", day(-9));
        visit("C001", day(0), "Autre client", QVariant());
    }
    void visit(const QString& code, QVariant planned, const QString& resume, QVariant done)
    {
        data::addRow(*base, "TVIS", {{"TVIS_CodCli", code}, {"TVIS_DatePrev", planned}, {"TVIS_Resume", resume},
                                      {"TVIS_DateRea", done}});
    }
    QString cell(int col, int row)
    {
        w->DBG_VISITES->setCol(col);
        w->DBG_VISITES->setRow(row);
        return w->DBG_VISITES->Text();
    }
    QColor colour(int row)
    {
        w->DBG_VISITES->setCol(8);
        w->DBG_VISITES->setRow(row);
        return w->DBG_VISITES->ForeColor();
    }
    QStringList resumes()
    {
        QStringList out;
        for (int r = 1; r <= w->DBG_VISITES->MaxRows(); ++r)
            out << cell(8, r);
        return out;
    }
    int visitCount(const QString& code)
    {
        auto rs = base->OpenRecordset("SELECT COUNT(*) FROM TVIS WHERE TVIS_CodCli = ?", db::dbOpenSnapshot, 0, {code});
        return rs->value(0).toInt();
    }
};

TEST_P(CustomerVisits, ListAndColoursFollowTheDatesAndTheFilter)
{
    auto& f = open();
    go("C003");
    f.Cmd_Suivis_Click();
    ASSERT_TRUE(f.FRM_Visites->isVisible());
    EXPECT_EQ(resumes(), (QStringList{"Demain", "Aujourd'hui", "Faite"}));   // latest planned first
    EXPECT_EQ(colour(1), QColor(0, 0, 0));
    EXPECT_EQ(colour(2), QColor(255, 0, 0));
    EXPECT_EQ(colour(3), QColor(0, 0, 255));
    EXPECT_EQ(cell(7, 2), QDate::currentDate().toString("dd/MM/yyyy"));

    f.OPT_Visites_Click(1);
    EXPECT_EQ(resumes(), (QStringList{"Demain", "Aujourd'hui"}));
    f.OPT_Visites_Click(2);
    EXPECT_EQ(resumes(), QStringList{"Faite"});
    // Closing comes back to the whole list and hides the panel; a second click too.
    f.CMD_FermerVisites_Click();
    EXPECT_TRUE(f.OPT_Visites[0]->isChecked());
    EXPECT_FALSE(f.FRM_Visites->isVisible());
    f.Cmd_Suivis_Click();
    f.Cmd_Suivis_Click();
    EXPECT_FALSE(f.FRM_Visites->isVisible());
}

TEST_P(CustomerVisits, AVisitTypedInThePanelBelongsToTheCustomerShown)
{
    auto& f = open();
    go("d'Art");
    f.Cmd_Suivis_Click();
    f.visitsGotFocus();
    ASSERT_EQ(f.DBG_VISITES->MaxRows(), 1);   // an empty row for the first visit
    // The detail button of a row without planned date does nothing.
    f.visitButtonClicked(12, 1);
    EXPECT_FALSE(f.CTX_DETAIL->isVisible());

    auto typeCell = [&](int col, const QString& text) {
        f.DBG_VISITES->setCol(col);
        f.DBG_VISITES->setRow(1);
        f.DBG_VISITES->setText(text);
        f.visitCellChanged(col, 1);
    };
    typeCell(7, QDate::currentDate().addDays(3).toString("dd/MM/yyyy"));
    typeCell(8, "Présentation");
    typeCell(11, "Athos");
    EXPECT_TRUE(f.DBG_VISITES->ChangeMade());
    f.DBG_VISITES->SetActiveCell(11, 1);
    int enter = 13;
    f.DBG_VISITES_KeyDown(&enter);   // Enter in the last column: written, a new row
    EXPECT_EQ(enter, 0);
    EXPECT_EQ(f.DBG_VISITES->MaxRows(), 2);
    EXPECT_EQ(visitCount("d'Art"), 1);
    const int number = f.visitNumber(1);
    ASSERT_GT(number, 0);

    // Its detail is written when the detail box is left.
    f.visitButtonClicked(12, 1);
    ASSERT_TRUE(f.CTX_DETAIL->isVisible());
    f.CTX_DETAIL->setPlainText("Rendez-vous au siège");
    f.detailLeft();
    EXPECT_EQ(customers::visitDetail(*base, number), "Rendez-vous au siège");

    // A date out of the accepted range is refused and the row stays to mend.
    typeCell(9, "01/01/1980");
    boxes->expectMsgBox("DBG_VISITES : ").containing();
    EXPECT_FALSE(f.writeVisitRow(1));

    // Delete with the row selected removes the visit from the table too.
    f.OPT_Visites_Click(0);
    f.DBG_VISITES->setCol(1);
    f.DBG_VISITES->setCol2(13);
    f.DBG_VISITES->setRow(1);
    f.DBG_VISITES->setRow2(1);
    f.DBG_VISITES->SetActiveCell(7, 1);
    f.DBG_VISITES->setAction(2);
    int del = 46;
    f.DBG_VISITES_KeyDown(&del);
    EXPECT_EQ(visitCount("d'Art"), 0);
    EXPECT_EQ(visitCount("C003"), 3);
}

TEST_P(CustomerVisits, AVisitChangedThroughTheCellEditorIsWrittenWhenItsRowIsLeft)
{
    auto& f = open();
    go("C003");
    f.Cmd_Suivis_Click();
    auto* g = f.DBG_VISITES;
    QApplication::setActiveWindow(&f);
    g->setFocus();
    g->SetActiveCell(8, 1);
    QTest::keyClick(g, Qt::Key_F2);
    auto* line = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(line, nullptr);
    line->selectAll();
    QTest::keyClicks(line, "Demain matin");
    QTest::keyClick(line, Qt::Key_Return);
    g->SetActiveCell(8, 2);
    kxtest::processEvents();
    auto rs = base->OpenRecordset("SELECT TVIS_Resume, TVIS_CodCli FROM TVIS WHERE TVIS_NumLig = ?", db::dbOpenSnapshot, 0,
                                  {f.visitNumber(1)});
    ASSERT_FALSE(rs->Eof());
    EXPECT_EQ(rs->value(0).toString(), "Demain matin");
    EXPECT_EQ(rs->value(1).toString(), "C003");
    EXPECT_FALSE(g->ChangeMade());
}

INSTANTIATE_TEST_SUITE_P(CommercialDatabase, CustomerVisits, ::testing::Values(true));

}  // namespace
