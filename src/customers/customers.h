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

// The number a new contact of the customer takes: 1 when it has none, else the number of the last
// contact of its list plus 1.
int nextContactNumber(db::Database& base, const QString& code);

// Adds a contact to the customer with the next number; returns that number.
int addContact(db::Database& base, const QString& code, const Contact& contact);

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

// Removes the customer's contacts whose six texts are all empty, except the first one; returns how
// many were removed.
int dropEmptyContacts(db::Database& base, const QString& code);

}  // namespace customers
