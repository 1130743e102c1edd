/*
 * Builds the databases the settings tests run on and points the program's shared state at them for
 * the life of one suite object. The constructor resets that state, fills in folder and file names,
 * then creates the files; the destructor resets it again. Tests write through the suite's
 * connection and read back through column(), which opens its own.
 */
#include "settings/fixture.h"

#include "data/databases.h"
#include "app/APPLIDEV.h"
#include "data/rows.h"
#include "support/databases.h"

#include <QDir>

#include <iterator>

namespace kxtest {

SettingsSuite::SettingsSuite(bool withCommercial)
{
    app::resetApplidev();
    auto& a = app::applidev();
    a.Rep_Devis = folder();
    a.Mdb_Devis = QStringLiteral("KORVANEX.MDB");
    a.Lib_Donnees = QStringLiteral("DONNEES");
    quote_ = madeOnce(data::createQuoteDatabase, file(a.Mdb_Devis));
    a.DB_Devis = quote_;
    if (withCommercial) {
        a.Rep_Com = folder();
        a.Mdb_Com = QStringLiteral("COMMERCIAL.MDB");
        commercial_ = madeOnce(data::createCommercialDatabase, file(a.Mdb_Com));
        a.DB_Com = commercial_;
    }
}

// The shared state lets go of its database pointers first. The members then go in reverse order,
// the databases before the temporary folder that holds their files.
SettingsSuite::~SettingsSuite()
{
    app::resetApplidev();
}

void SettingsSuite::addCompanies(int count)
{
    const struct {
        const char* code;
        const char* name;
        int counter;
    } companies[] = {{"AAA", "Alpha", 1}, {"BBB", "Beta", 2}, {"CCC", "Gamma", 3}};
    // A count above 3 stops at the end of the table.
    for (int i = 0; i < count && i < int(std::size(companies)); ++i)
        data::addRow(*quote_, QStringLiteral("TSOC"),
                     {{QStringLiteral("TSOC_CODE"), QString::fromLatin1(companies[i].code)},
                      {QStringLiteral("TSOC_LIB"), QString::fromLatin1(companies[i].name)},
                      {QStringLiteral("TSOC_NSEQ"), companies[i].counter}});
}

QString SettingsSuite::folder() const
{
    return dir_.path() + QLatin1Char('/');
}

QString SettingsSuite::file(const QString& name) const
{
    return folder() + name;
}

QStringList SettingsSuite::column(db::Database& base, const QString& table, const QString& field,
                                  const QString& orderBy) const
{
    auto fresh = db::DBEngine::OpenDatabase(base.Name());
    // Names go into the statement as given, so pass plain table and field names.
    auto rs = fresh->OpenRecordset(
        QStringLiteral("SELECT %1 FROM %2 ORDER BY %3").arg(field, table, orderBy.isEmpty() ? field : orderBy));
    QStringList out;
    while (!rs->Eof()) {
        out << rs->value(field).toString();
        rs->MoveNext();
    }
    return out;
}

}  // namespace kxtest
