// Customers and contacts stored where the customers are (commercial database, else quote
// database), with the first contact's copy on the customer row.
#include "customers/customers.h"
#include "customers/FCLIDEV_parts.h"

#include "data/databases.h"
#include "data/rows.h"
#include "app/APPLIDEV.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Runs the customer functions on real database files created in a temporary folder. Each
// parameterised test runs twice: with false only the quote database is open, with true a
// commercial database is open beside it. SetUp puts the paths and handles into the shared
// application state, customerDatabase() picks the database from that state, and the tests then
// pass it to the contact functions. The plain tests at the end build what they need themselves: a
// telephone search over a recordset, and the conversion of typed visit dates.
class Customers : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        // The state is shared by the whole program, so it is emptied before this test's paths and
        // handles go in.
        app::resetApplidev();
        auto& a = app::applidev();
        // Folder and file name are joined as they stand, so the folder must end with its slash.
        a.Rep_Devis = dir.path() + "/";
        a.Mdb_Devis = "KORVANEX.MDB";
        a.DB_Devis = data::createQuoteDatabase(a.Rep_Devis + a.Mdb_Devis);
        // With false, the commercial fields stay as the reset left them.
        if (GetParam()) {
            a.Rep_Com = dir.path() + "/";
            a.Mdb_Com = "COMMERCIAL.MDB";
            a.DB_Com = data::createCommercialDatabase(a.Rep_Com + a.Mdb_Com);
        }
    }
    // Runs before the members are destroyed, so the state is reset while the temporary folder
    // still exists.
    void TearDown() override { app::resetApplidev(); }

    void addCustomer(db::Database& base, const QString& code)
    {
        data::addRow(base, "TCLI",
                     {{"TCLI_CODE", code}, {"TCLI_RS", "Société " + code}, {"TCLI_TEL1", "0102030405"},
                      {"TCLI_FAX1", "0102030406"}, {"TCLI_Categ", "PRO"}});
    }
    // Gives a null value when the customer has no row. The code travels as a parameter, so its
    // apostrophe needs no doubling.
    QVariant customerField(db::Database& base, const QString& code, const QString& field)
    {
        auto rs = base.OpenRecordset("SELECT * FROM TCLI WHERE TCLI_CODE = ?", db::dbOpenSnapshot, 0, {code});
        return rs->Eof() ? QVariant() : rs->value(field);
    }

    QTemporaryDir dir;
};

TEST_P(Customers, LiveWhereTheCommercialDatabaseSays)
{
    auto base = customers::customerDatabase();
    ASSERT_TRUE(base);
    const auto& a = app::applidev();
    // The handles themselves are compared: a second connection to the right file would not do.
    EXPECT_EQ(base, GetParam() ? a.DB_Com : a.DB_Devis);
}

TEST(CustomerDatabase, AConfiguredCommercialDatabaseThatIsNotOpenGivesNone)
{
    app::resetApplidev();
    QTemporaryDir dir;
    auto& a = app::applidev();
    a.Rep_Devis = dir.path() + "/";
    a.Mdb_Devis = "KORVANEX.MDB";
    a.DB_Devis = data::createQuoteDatabase(a.Rep_Devis + a.Mdb_Devis);
    a.Rep_Com = dir.path() + "/";
    a.Mdb_Com = "COMMERCIAL.MDB";
    // The commercial database is named but DB_Com was not set. The open quote database must not
    // stand in for it.
    EXPECT_FALSE(customers::customerDatabase());
    app::resetApplidev();
}

TEST_P(Customers, FirstContactIsCopiedOntoTheCustomerRow)
{
    auto base = customers::customerDatabase();
    const QString code = "O'BRIEN";   // an apostrophe is compared as it stands
    addCustomer(*base, code);
    addCustomer(*base, "OTHER");

    // Without contacts the card keeps its own telephone and fax.
    EXPECT_TRUE(customers::refreshFirstContactCopy(*base, code));
    EXPECT_EQ(customerField(*base, code, "TCLI_TEL1").toString(), "0102030405");
    // Asking for the number reserves nothing: the first contact added below still gets 1.
    EXPECT_EQ(customers::nextContactNumber(*base, code), 1);

    EXPECT_EQ(customers::addContact(*base, code, {"Marie Dupont", "Acheteuse", "0611", "0612", "0699", "m@x.fr"}), 1);
    EXPECT_EQ(customers::addContact(*base, code, {"Paul Martin", "Directeur", "0711", "", "", ""}), 2);
    // Numbers run per customer, so OTHER starts at 1 although the first customer already has two
    // contacts.
    EXPECT_EQ(customers::addContact(*base, "OTHER", {"Autre", "", "", "", "", ""}), 1);
    EXPECT_EQ(customers::nextContactNumber(*base, code), 3);

    EXPECT_TRUE(customers::refreshFirstContactCopy(*base, code));
    EXPECT_EQ(customerField(*base, code, "TCLI_CONTACT1").toString(), "Marie Dupont");
    EXPECT_EQ(customerField(*base, code, "TCLI_FONCT1").toString(), "Acheteuse");
    // The contact's 0611 replaces the card's own 0102030405.
    EXPECT_EQ(customerField(*base, code, "TCLI_TEL1").toString(), "0611");
    EXPECT_EQ(customerField(*base, code, "TCLI_FAX1").toString(), "0612");
    EXPECT_EQ(customerField(*base, code, "TCLI_Portab1").toString(), "0699");
    EXPECT_EQ(customerField(*base, code, "TCLI_EMail1").toString(), "m@x.fr");
    EXPECT_EQ(customerField(*base, "OTHER", "TCLI_CONTACT1").toString(), "");
    // A missing customer gives false, whereas a customer without contacts gave true above.
    EXPECT_FALSE(customers::refreshFirstContactCopy(*base, "NOBODY"));
}

TEST_P(Customers, EmptyContactsAfterTheFirstAreDropped)
{
    auto base = customers::customerDatabase();
    addCustomer(*base, "C1");
    customers::addContact(*base, "C1", {});
    customers::addContact(*base, "C1", {"Jean", "", "", "", "", ""});
    customers::addContact(*base, "C1", {});
    // Contacts 1 and 3 are empty and 2 is Jean. Number 1 stays because it is the first, so only 3
    // goes and the count is 1.
    EXPECT_EQ(customers::dropEmptyContacts(*base, "C1"), 1);
    auto rs = customers::openContacts(*base, "C1");
    QList<int> numbers;
    for (; !rs->Eof(); rs->MoveNext())
        numbers << rs->value("TCLI_CONTACT_Num").toInt();
    EXPECT_EQ(numbers, (QList<int>{1, 2}));
}

INSTANTIATE_TEST_SUITE_P(WithAndWithoutCommercialDatabase, Customers, ::testing::Values(false, true));

}  // namespace

namespace {
TEST(CustomerTelephone, IsSoughtInTheListsSelectionOnly)
{
    app::resetApplidev();
    QTemporaryDir dir;
    auto base = data::createQuoteDatabase(dir.path() + "/K.MDB");
    // Three customers share 06, so the expected answer depends on the order of the list and on its
    // selection.
    for (auto [code, tel] : {std::pair{"C001", "01"}, std::pair{"C003", "03"}, std::pair{"d'Art", "06"},
                             std::pair{"N01", "06"}, std::pair{"N03", "06"}})
        data::addRow(*base, "TCLI", {{"TCLI_CODE", code}, {"TCLI_TEL1", tel}});
    auto all = base->OpenRecordset("select * from TCLI order by TCLI_Code", db::dbOpenDynaset);
    // d'Art comes before N01 and N03 when case is ignored, so it is the one found.
    EXPECT_EQ(customers::customerWithTelephone(*all, "06", "N03"), "d'Art");
    // The whole number must match: 6 does not find 06.
    EXPECT_EQ(customers::customerWithTelephone(*all, "6", "N03"), "");
    // Only C001 and C003 remain here. The table still holds three customers with 06, but the
    // search must not leave the recordset.
    auto some = base->OpenRecordset("select * from TCLI where TCLI_CODE < 'D' order by TCLI_Code", db::dbOpenDynaset);
    EXPECT_EQ(customers::customerWithTelephone(*some, "06", "N03"), "");
}
}  // namespace

// A date typed in a visit's cell, in the customer window or the visits window: empty is no date,
// a day of the accepted range is kept at midnight, anything else is refused before it is written.
TEST(VisitDates, TypedDatesAreKeptInTheirRangeOrRefused)
{
    using customers::fclidev::typedVisitDate;
    EXPECT_TRUE(typedVisitDate(QStringLiteral("  "), "TVIS_DatePrev").isNull());
    // The first day of 1990 and the last day of 2100 are themselves accepted.
    const struct {
        const char* text;
        QDate day;
    } kept[] = {{"15/06/2024", QDate(2024, 6, 15)}, {"01/01/1990", QDate(1990, 1, 1)}, {"31/12/2100", QDate(2100, 12, 31)}};
    for (const auto& c : kept)
        EXPECT_EQ(typedVisitDate(QString::fromLatin1(c.text), "TVIS_DatePrev"), QVariant(QDateTime(c.day, QTime(0, 0)))) << c.text;
    // One day beyond each end, a day February 2024 does not have, and a word that is no date.
    for (const char* text : {"31/12/1989", "01/01/2101", "31/02/2024", "demain"}) {
        try {
            typedVisitDate(QString::fromLatin1(text), "TVIS_DateRea");
            // ADD_FAILURE lets the loop go on to the remaining texts, where FAIL would leave the
            // test.
            ADD_FAILURE() << text << " was accepted";
        } catch (const db::Error& e) {
            EXPECT_EQ(e.number(), 3421) << text;
        }
    }
}
