/*
 * Reads and writes customers, their contacts and their visits through SQL statements and
 * recordsets on a database the caller supplies, which customerDatabase can choose. Contacts are
 * handled in number order, and the lowest-numbered one is the first contact, whose fields
 * copyFirstContact mirrors into the customer's row. Changing a contact here does not touch that
 * mirror: refreshFirstContactCopy has to run afterwards for the row to follow. Nothing is kept
 * between calls, so each routine finds its rows again from the customer code or visit number.
 * Database errors pass to the caller, apart from one retry in addContact.
 */
#include "customers/customers.h"

#include "app/APPLIDEV.h"
#include "data/names.h"
#include "services/values.h"

namespace customers {

namespace {

const QString ContactTable = QString(data::TCLI_CONTACT::Table);

// Reads the row the recordset stands on without moving it, so the caller must first have checked
// that there is one.
Contact readContact(db::Recordset& rs)
{
    Contact c;
    c.nom = services::textOrEmpty(rs.value(QString(data::TCLI_CONTACT::Nom)));
    c.fonct = services::textOrEmpty(rs.value(QString(data::TCLI_CONTACT::Fonct)));
    c.tel = services::textOrEmpty(rs.value(QString(data::TCLI_CONTACT::Tel)));
    c.fax = services::textOrEmpty(rs.value(QString(data::TCLI_CONTACT::Fax)));
    c.portab = services::textOrEmpty(rs.value(QString(data::TCLI_CONTACT::Portab)));
    c.mail = services::textOrEmpty(rs.value(QString(data::TCLI_CONTACT::mail)));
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

// Opened as a dynaset because setFirstContactPhones edits and dropEmptyContacts deletes through
// it; a snapshot would refuse both. The order by number is what makes the first row the first
// contact.
db::RecordsetPtr openContacts(db::Database& base, const QString& code)
{
    return base.OpenRecordset(QStringLiteral("SELECT * FROM TCLI_CONTACT WHERE TCLI_CONTACT_CodCli = ? "
                                             "ORDER BY TCLI_CONTACT_Num"),
                              db::dbOpenDynaset, 0, {code});
}

int nextContactNumber(db::Database& base, const QString& code)
{
    auto rs = base.OpenRecordset(QStringLiteral("SELECT MAX(TCLI_CONTACT_Num) AS N FROM TCLI_CONTACT "
                                                "WHERE TCLI_CONTACT_CodCli = ?"),
                                 db::dbOpenSnapshot, 0, {code});
    // MAX over no rows still yields one row, holding Null, so the Null test is what catches a
    // customer without contacts.
    if (rs->Eof() || rs->value(0).isNull())
        return 1;
    // Gaps are not filled: with contacts 1, 2 and 5 the next number is 6.
    return rs->value(0).toInt() + 1;
}

int addContact(db::Database& base, const QString& code, const Contact& c)
{
    // The number is computed again on each pass. If 4 is refused as a duplicate key (3022) on
    // attempt 0, attempt 1 reads the new maximum and tries 5; a refusal there, or any other error
    // at any time, is rethrown. The loop therefore ends by a return or a throw within two passes.
    for (int attempt = 0;; ++attempt) {
        const int number = nextContactNumber(base, code);
        try {
            base.Execute(QStringLiteral("INSERT INTO TCLI_CONTACT (TCLI_CONTACT_CodCli, TCLI_CONTACT_Num, "
                                        "TCLI_Contact_Nom, TCLI_CONTACT_Fonct, TCLI_CONTACT_Tel, TCLI_CONTACT_Fax, "
                                        "TCLI_CONTACT_Portab, TCLI_CONTACT_mail) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                         db::dbFailOnError, {code, number, c.nom, c.fonct, c.tel, c.fax, c.portab, c.mail});
            return number;
        } catch (const db::Error& e) {
            // Another workstation took the number between the count and the write.
            if (e.number() != 3022 || attempt > 0)
                throw;
        }
    }
}

bool deleteCustomer(db::Database& base, const QString& code)
{
    db::Transaction work(base);
    base.Execute(QStringLiteral("DELETE FROM TCLI_CONTACT WHERE TCLI_CONTACT_CodCli = ?"), db::dbFailOnError, {code});
    // Only this count decides the result. When no customer row has the code, contacts left under
    // it are still deleted and committed, and the function returns false.
    const int rows = base.Execute(QStringLiteral("DELETE FROM TCLI WHERE TCLI_CODE = ?"), db::dbFailOnError, {code});
    work.commit();
    return rows > 0;
}

QString firstPaymentCondition(db::Database& base)
{
    auto rs = base.OpenRecordset(QStringLiteral("select * from TCDP order by TCDP_CODE"), db::dbOpenSnapshot);
    return rs->Eof() ? QString() : services::textOrEmpty(rs->value(QString(data::TCDP::CODE)));
}

QString customerWithTelephone(db::Recordset& list, const QString& tel, const QString& code)
{
    auto copy = list.Clone();
    // FindFirst takes its criteria as text, so both values go through quoteText. The two-argument
    // arg replaces both markers in one pass, so a "%2" inside the telephone is not taken for a
    // marker.
    copy->FindFirst(QStringLiteral("TCLI_TEL1 = %1 AND TCLI_CODE <> %2").arg(db::quoteText(tel), db::quoteText(code)));
    if (copy->NoMatch())
        return QString();
    return services::textOrEmpty(copy->value(QString(data::TCLI::CODE)));
}

db::RecordsetPtr openVisits(db::Database& base, const QString& code, VisitFilter filter)
{
    QString where = QStringLiteral("TVIS.TVIS_CODCLI = ?");
    if (filter == VisitFilter::ToDo)
        where += QStringLiteral(" AND TVIS_DateRea IS NULL");
    else if (filter == VisitFilter::Done)
        where += QStringLiteral(" AND TVIS_DateRea IS NOT NULL");
    // The left join keeps visits whose customer row is gone, with the TCLI columns Null. The
    // filter tests the visit's own code for the same reason.
    return base.OpenRecordset(QStringLiteral("SELECT TVIS.*, TCLI.TCLI_CodP, TCLI.TCLI_Categ, TCLI.TCLI_USER1, "
                                             "TCLI.TCLI_USER2 FROM TVIS LEFT JOIN TCLI ON TVIS.TVIS_CODCLI = "
                                             "TCLI.TCLI_CODE WHERE ") +
                                  where + QStringLiteral(" ORDER BY TVIS_DatePrev DESC, TVIS_NumLig DESC"),
                              db::dbOpenSnapshot, 0, {code});
}

int addVisit(db::Database& base, const Visit& v)
{
    auto rs = base.OpenRecordset(QString(data::TVIS::Table), db::dbOpenTable);
    rs->AddNew();
    rs->setValue(QString(data::TVIS::CodCli), v.codCli);
    rs->setValue(QString(data::TVIS::DatePrev), v.datePrev);
    rs->setValue(QString(data::TVIS::Resume), v.resume);
    rs->setValue(QString(data::TVIS::DateRea), v.dateRea);
    rs->setValue(QString(data::TVIS::Cal), v.cal);
    rs->setValue(QString(data::TVIS::Contact), v.contact);
    // The number is read while the new row is still being added, since an Access table assigns its
    // automatic number at AddNew. Null or 0 here means that it was not yet known.
    const int number = rs->value(QString(data::TVIS::NumLig)).toInt();
    rs->Update();
    if (number > 0)
        return number;
    // Update does not leave the recordset on the added row, so it is moved there before the number
    // is read.
    rs->setBookmark(rs->LastModified());
    return rs->value(QString(data::TVIS::NumLig)).toInt();
}

// The values are bound by position: their order must follow the question marks, with the visit
// number last for the WHERE.
void updateVisit(db::Database& base, int number, const Visit& v)
{
    base.Execute(QStringLiteral("UPDATE TVIS SET TVIS_CodCli = ?, TVIS_DatePrev = ?, TVIS_Resume = ?, "
                                "TVIS_DateRea = ?, TVIS_Cal = ?, TVIS_Contact = ? WHERE TVIS_NumLig = ?"),
                 db::dbFailOnError, {v.codCli, v.datePrev, v.resume, v.dateRea, v.cal, v.contact, number});
}

void updateVisitDetail(db::Database& base, int number, const QString& detail)
{
    base.Execute(QStringLiteral("UPDATE TVIS SET TVIS_Detail = ? WHERE TVIS_NumLig = ?"), db::dbFailOnError,
                 {detail, number});
}

// An empty result means either no such visit or a visit without detail; the caller cannot tell
// them apart.
QString visitDetail(db::Database& base, int number)
{
    auto rs = base.OpenRecordset(QStringLiteral("SELECT TVIS_Detail FROM TVIS WHERE TVIS_NumLig = ?"),
                                 db::dbOpenSnapshot, 0, {number});
    return rs->Eof() ? QString() : services::textOrEmpty(rs->value(0));
}

bool deleteVisit(db::Database& base, int number)
{
    return base.Execute(QStringLiteral("DELETE FROM TVIS WHERE TVIS_NumLig = ?"), db::dbFailOnError, {number}) > 0;
}

bool firstContact(db::Database& base, const QString& code, Contact* out)
{
    auto rs = openContacts(base, code);
    if (rs->Eof())
        return false;
    // A null out only asks whether a contact exists. Without a contact, out is left untouched.
    if (out)
        *out = readContact(*rs);
    return true;
}

bool copyFirstContact(db::Database& base, db::Recordset& customer)
{
    Contact c;
    if (!firstContact(base, services::textOrEmpty(customer.value(QString(data::TCLI::CODE))), &c))
        return false;
    customer.setValue(QString(data::TCLI::CONTACT1), c.nom);
    customer.setValue(QString(data::TCLI::FONCT1), c.fonct);
    customer.setValue(QString(data::TCLI::TEL1), c.tel);
    customer.setValue(QString(data::TCLI::FAX1), c.fax);
    customer.setValue(QString(data::TCLI::Portab1), c.portab);
    customer.setValue(QString(data::TCLI::EMail1), c.mail);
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
        // The result is ignored on purpose of the return value: a customer without contacts is
        // saved unchanged and still counts as found.
        copyFirstContact(base, *rs);
        rs->Update();
    } catch (...) {
        // The pending edit is dropped before the error goes on, so the row is not left in edit
        // mode.
        rs->CancelUpdate();
        throw;
    }
    return true;
}

bool setFirstContactPhones(db::Database& base, const QString& code, const QString* tel, const QString* fax)
{
    auto rs = openContacts(base, code);
    if (rs->Eof())
        return false;
    rs->Edit();
    try {
        // A null pointer leaves the column as it is, while a pointer to an empty text overwrites
        // it with that text.
        if (tel)
            rs->setValue(QString::fromLatin1(data::TCLI_CONTACT::Tel), *tel);
        if (fax)
            rs->setValue(QString::fromLatin1(data::TCLI_CONTACT::Fax), *fax);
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
    // A deleted row stays current until the next move, so the same MoveNext serves both cases and
    // skips no contact. With 1 and 2 empty, 3 filled and 4 empty, contacts 2 and 4 go, the result
    // is 2, and 1 and 3 keep their numbers.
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
