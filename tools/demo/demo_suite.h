// The demo suite: a complete set of the suite's files with French sample data, written from code so
// that the program starts on real data on a new machine.
//
// Layout of a suite written into FOLDER:
//   FOLDER/muraldis.ini           the workstation's settings (read from the working folder's parent)
//   FOLDER/DBPATH.MDB             the path database: where each application's database lies
//   FOLDER/KORVANEX/              the program's working folder (its work database BDLOC.MDB goes here)
//   FOLDER/DONNEES/               the five suite databases, BDTRAD.MDB, CTRLKORV.MDB, FILOMAR.MDB;
//                                 also the quote texts folder (Word models go here)
//   FOLDER/DONNEES/DOC_KORVANEX/  the documents folder
//   FOLDER/EXCEL/                 calculation templates and the dossiers' workbooks
//   FOLDER/C/muraldis/            what the suite keeps on drive C: (the evolution list); run the
//                                 program with MURALDIS_DRIVE_C=FOLDER/C to use it
#pragma once

#include <QString>
#include <QStringList>

#include <stdexcept>

namespace demo {

struct SuiteLayout {
    QString root;             // FOLDER, absolute, without final separator
    QString workFolder;       // FOLDER/KORVANEX
    QString dataFolder;       // FOLDER/DONNEES/  (final '/')
    QString documentsFolder;  // FOLDER/DONNEES/DOC_KORVANEX/
    QString excelFolder;      // FOLDER/EXCEL/
    QString driveC;           // FOLDER/C
    QString evolutionFolder;  // FOLDER/C/muraldis/

    static SuiteLayout of(const QString& folder);
    QString settingsFile() const;              // FOLDER/muraldis.ini
    QString pathDatabase() const;              // FOLDER/DBPATH.MDB
    QString databaseFile(int appli) const;     // the database of application 1..5
    QString dataFile(const QString& name) const;  // a file of the data folder
};

// Key values of the sample data, for tests and documentation.
inline constexpr char DefaultCompany[] = "DUR";   // DEVSOC
inline constexpr char SecondCompany[] = "CAR";
inline constexpr char DefaultSalesman[] = "JD";   // DEVCAL
inline constexpr char ChoiceTable[] = "TDELAI";   // the choice list of free field 1
inline constexpr char ProgramVersion[] = "9.5";   // TPAR_Ver

class DemoError : public std::runtime_error {
public:
    explicit DemoError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

// Writes a complete suite into `folder`, which must be missing or empty (DemoError otherwise).
// The suite is written whole or not at all: on a failure everything written is removed again and
// the error (DemoError or db::Error) is passed on. Returns the suite's layout.
SuiteLayout writeDemoSuite(const QString& folder);

}  // namespace demo
