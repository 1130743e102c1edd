#include "customers/customers.h"

#include "app/APPLIDEV.h"
#include "services/values.h"

namespace customers {

namespace {

const QString ContactTable = QStringLiteral("TCLI_CONTACT");

Contact readContact(db::Recordset& rs)
{
    Contact c;
    c.nom = services::textOrEmpty(rs.value(QStringLiteral("TCLI_Contact_Nom")));
    c.fonct = services::textOrEmpty(rs.value(QStringLiteral("TCLI_CONTACT_Fonct")));
    c.tel = services::textOrEmpty(rs.value(QStringLiteral("TCLI_CONTACT_Tel")));
    c.fax = services::textOrEmpty(rs.value(QStringLiteral("TCLI_CONTACT_Fax")));
    c.portab = services::textOrEmpty(rs.value(QStringLiteral("TCLI_CONTACT_Portab")));
    c.mail = services::textOrEmpty(rs.value(QStringLiteral("TCLI_CONTACT_mail")));
    return c;
}

}  // namespace

bool Contact::isEmpty() const
{
    return nom.isEmpty() && fonct.isEmpty() && tel.isEmpty() && fax.isEmpty() && portab.isEmpty() && mail.isEmpty();
}

db::DatabasePtr customerDatabase()
{
    const auto& a = app::applidev();
    // A configured commercial database that is not open gives none: the customers are never
    // written into the quote database beside those of the commercial database.
    if (!a.Rep_Com.isEmpty())
        return a.DB_Com;
    return a.DB_Devis;
}

db::RecordsetPtr openContacts(db::Database& base, const QString& code)
{
    return base.OpenRecordset(QStringLiteral("SELECT * FROM TCLI_CONTACT WHERE TCLI_CONTACT_CodCli = ? "
                                             "ORDER BY TCLI_CONTACT_Num"),
                              db::dbOpenDynaset, 0, {code});
}

int nextContactNumber(db::Database& base, const QString& code)
{
    auto rs = openContacts(base, code);
    if (rs->Eof())
        return 1;
    rs->MoveLast();
    return rs->value(QStringLiteral("TCLI_CONTACT_Num")).toInt() + 1;
}

int addContact(db::Database& base, const QString& code, const Contact& c)
{
    const int number = nextContactNumber(base, code);
    auto rs = base.OpenRecordset(ContactTable, db::dbOpenTable);
    rs->AddNew();
    rs->setValue(QStringLiteral("TCLI_CONTACT_CodCli"), code);
    rs->setValue(QStringLiteral("TCLI_CONTACT_Num"), number);
    rs->setValue(QStringLiteral("TCLI_Contact_Nom"), c.nom);
    rs->setValue(QStringLiteral("TCLI_CONTACT_Fonct"), c.fonct);
    rs->setValue(QStringLiteral("TCLI_CONTACT_Tel"), c.tel);
    rs->setValue(QStringLiteral("TCLI_CONTACT_Fax"), c.fax);
    rs->setValue(QStringLiteral("TCLI_CONTACT_Portab"), c.portab);
    rs->setValue(QStringLiteral("TCLI_CONTACT_mail"), c.mail);
    rs->Update();
    return number;
}

bool firstContact(db::Database& base, const QString& code, Contact* out)
{
    auto rs = openContacts(base, code);
    if (rs->Eof())
        return false;
    if (out)
        *out = readContact(*rs);
    return true;
}

bool copyFirstContact(db::Database& base, db::Recordset& customer)
{
    Contact c;
    if (!firstContact(base, services::textOrEmpty(customer.value(QStringLiteral("TCLI_CODE"))), &c))
        return false;
    customer.setValue(QStringLiteral("TCLI_CONTACT1"), c.nom);
    customer.setValue(QStringLiteral("TCLI_FONCT1"), c.fonct);
    customer.setValue(QStringLiteral("TCLI_TEL1"), c.tel);
    customer.setValue(QStringLiteral("TCLI_FAX1"), c.fax);
    customer.setValue(QStringLiteral("TCLI_Portab1"), c.portab);
    customer.setValue(QStringLiteral("TCLI_EMail1"), c.mail);
    return true;
}

bool refreshFirstContactCopy(db::Database& base, const QString& code)
{
    auto rs = base.OpenRecordset(QStringLiteral("SELECT * FROM TCLI WHERE TCLI_CODE = ?"), db::dbOpenDynaset, 0,
                                 {code});
    if (rs->Eof())
        return false;
    rs->Edit();
    try {
        copyFirstContact(base, *rs);
        rs->Update();
    } catch (...) {
        rs->CancelUpdate();
        throw;
    }
    return true;
}

int dropEmptyContacts(db::Database& base, const QString& code)
{
    auto rs = openContacts(base, code);
    if (rs->Eof())
        return 0;
    int dropped = 0;
    rs->MoveNext();   // the first contact always stays
    while (!rs->Eof()) {
        if (readContact(*rs).isEmpty()) {
            rs->Delete();
            ++dropped;
        }
        rs->MoveNext();
    }
    return dropped;
}

}  // namespace customers
