// The customer file: customers and prospects (TCLI) and the people to contact at each of them
// (TCLI_CONTACT). Both tables lie in the commercial database when it is configured, else in the
// quote database; every routine here takes the database that holds them.
//
// Every selection by a customer code passes the code as a value, never pasted into a statement,
// so an apostrophe or any other character in it is compared literally.
#pragma once

#include "platform/db/db.h"

#include <QString>

namespace customers {

// The database that holds the customers, contacts, categories and payment conditions: the
// commercial database when configured (its folder is known), else the quote database; null when
// that database is not open.
db::DatabasePtr customerDatabase();

// One contact of a customer (TCLI_CONTACT without its key).
struct Contact {
    QString nom;      // TCLI_Contact_Nom
    QString fonct;    // TCLI_CONTACT_Fonct
    QString tel;      // TCLI_CONTACT_Tel
    QString fax;      // TCLI_CONTACT_Fax
    QString portab;   // TCLI_CONTACT_Portab
    QString mail;     // TCLI_CONTACT_mail
    bool isEmpty() const;
};

// The contacts of a customer, by contact number (the first is the first contact), as an
// updatable recordset.
db::RecordsetPtr openContacts(db::Database& base, const QString& code);

// The number a new contact of the customer takes: 1 when it has none, else its highest contact
// number plus 1 (a list in no stated order could give a number in use).
int nextContactNumber(db::Database& base, const QString& code);

// Adds a contact to the customer with the next number; returns that number. A number another
// workstation took in between (the key refuses it) is taken again once; a second refusal raises
// the database's error.
int addContact(db::Database& base, const QString& code, const Contact& contact);

// Deletes the customer's row and its contacts, together or not at all: a customer created later
// with the same code must not inherit them. Its visits and dossiers are left as they are. Returns
// whether the customer's row was found.
bool deleteCustomer(db::Database& base, const QString& code);

// The first payment condition in code order (a new customer's), empty when there is none.
QString firstPaymentCondition(db::Database& base);

// Whether a customer other than Code has exactly the telephone Tel among the customers of
// List (a recordset over TCLI in the list's order); the first such customer's code, else empty.
// The list's position is not moved.
QString customerWithTelephone(db::Recordset& list, const QString& tel, const QString& code);

// One visit of a customer (TVIS).
struct Visit {
    QString codCli;     // TVIS_CodCli
    QVariant datePrev;  // TVIS_DatePrev, Null when none
    QString resume;     // TVIS_Resume
    QVariant dateRea;   // TVIS_DateRea, Null while not done
    QString cal;        // TVIS_Cal
    QString contact;    // TVIS_Contact
};

// Which visits a list shows: all, those still to make (no done date), those done.
enum class VisitFilter { All = 0, ToDo = 1, Done = 2 };

// The visits of a customer with its own fields joined from TCLI, the latest planned first.
db::RecordsetPtr openVisits(db::Database& base, const QString& code, VisitFilter filter);
// Adds a visit; returns its number (TVIS_NumLig).
int addVisit(db::Database& base, const Visit& visit);
// Writes a visit's fields (the detail is written on its own).
void updateVisit(db::Database& base, int number, const Visit& visit);
void updateVisitDetail(db::Database& base, int number, const QString& detail);
QString visitDetail(db::Database& base, int number);
// Deletes a visit; returns whether it existed.
bool deleteVisit(db::Database& base, int number);

// The first contact of the customer, when it has one.
bool firstContact(db::Database& base, const QString& code, Contact* out);

// The first-contact mirror: writes the first contact's name, function, telephone, fax, mobile
// and mail into TCLI_CONTACT1, TCLI_FONCT1, TCLI_TEL1, TCLI_FAX1, TCLI_Portab1, TCLI_EMail1 of
// the customer row that Customer stands on, which must be in edit or add mode. A customer
// without contacts keeps what its row holds. Returns whether a contact was copied.
bool copyFirstContact(db::Database& base, db::Recordset& customer);

// Saving a customer card: the customer's row (found by its code) receives its first contact's
// copy. Returns whether the row was found.
bool refreshFirstContactCopy(db::Database& base, const QString& code);

// Writes Tel and Fax (each when given) into the customer's first contact; returns whether the
// customer has one.
bool setFirstContactPhones(db::Database& base, const QString& code, const QString* tel, const QString* fax);

// Removes the customer's contacts whose six texts are all empty, except the first one; returns how
// many were removed.
int dropEmptyContacts(db::Database& base, const QString& code);

}  // namespace customers
