// The dossier window's test suite: a quote database with two companies, quote types, a few
// dossiers and versions, and a commercial database with customers, contacts and salesmen.
#pragma once

#include "dossiers/FDEV.h"

#include "dossiers/context.h"
#include "fixture.h"
#include "platform/ui/app.h"
#include "platform/ui/windows.h"
#include "services/G_SERV.h"
#include "app/APPLIDEV.h"
#include "startup/documents.h"
#include "support/qt_app.h"
#include "support/scripted_dialogs.h"

#include <QDate>
#include <QPointer>

#include <gtest/gtest.h>

namespace kxtest {

// Declared inline so that every test source including this header shares one definition.
inline const QString kSaisie = QStringLiteral("Enregistrez ou annulez d'abord votre saisie");

// QTime() is an invalid time, and QDateTime then takes midnight: when(2024, 3, 1) is 1 March 2024
// at 00:00.
inline QVariant when(int y, int m, int d) { return QDateTime(QDate(y, m, d), QTime()); }

// q is declared first and so destroyed last: the fixture's other members, com among them, are
// released before q deletes the temporary folder that holds their files.
class FdevTest : public ::testing::Test {
protected:
    kxtest::QuoteFixture q;
    db::DatabasePtr com;
    kxtest::ScriptedDialogs boxes;
    // A QPointer turns null when its window is destroyed, so TearDown can test w even after a
    // window has deleted itself during the test.
    QPointer<dossiers::FDEV> w;

    void SetUp() override
    {
        kxtest::application();
        // This state is global to the test program, so it is emptied before anything is filled in;
        // values left by an earlier test would otherwise show through.
        app::resetApplidev();
        app::resetContexteDevis();
        services::setBeeper([] {});
        com = kxtest::madeOnce(data::createCommercialDatabase, q.folder() + QStringLiteral("COMMERC.MDB"));
        // Each counter equals the highest dossier number added below for its company, 8 for ABC
        // and 3 for XYZ, so the next numbers are 9 and 4.
        q.addCompany(QStringLiteral("ABC"), 8);
        q.addCompany(QStringLiteral("XYZ"), 3);
        // STD has a material mode, P, that differs from the default V set below, and no labour
        // mode. VID has neither, so a test can tell a mode taken from the type from a default.
        data::addRow(*q.base, QStringLiteral("TTYP"), {{QStringLiteral("TTYP_CODE"), QStringLiteral("STD")}, {QStringLiteral("TTYP_LIB"), QStringLiteral("Standard")},
                                                      {QStringLiteral("TTYP_TARMAT"), QStringLiteral("P")}, {QStringLiteral("TTYP_Desactive"), 0}});
        data::addRow(*q.base, QStringLiteral("TTYP"), {{QStringLiteral("TTYP_CODE"), QStringLiteral("VID")}, {QStringLiteral("TTYP_LIB"), QStringLiteral("Vide")},
                                                      {QStringLiteral("TTYP_Desactive"), 0}});
        // Only free fields 1 and 3 are defined: one of type C and length 15, one of type N and
        // length 15 with 2 decimals.
        data::addRow(*q.base, QStringLiteral("TPAR"), {{QStringLiteral("TPAR_LIBUSER1"), QStringLiteral("Délai")}, {QStringLiteral("TPAR_USER1_TYP"), QStringLiteral("C")},
                                                      {QStringLiteral("TPAR_USER1_LNG"), 15}, {QStringLiteral("TPAR_USER1_DEC"), 0},
                                                      {QStringLiteral("TPAR_LIBUSER3"), QStringLiteral("Poids")}, {QStringLiteral("TPAR_USER3_TYP"), QStringLiteral("N")},
                                                      {QStringLiteral("TPAR_USER3_LNG"), 15}, {QStringLiteral("TPAR_USER3_DEC"), 2}});
        // Reading the definitions reports a Null length as an error, so the undefined fields get
        // 0. arg() replaces every %1 at once, and coalesce keeps what is already set: field 3
        // stays at 15 and 2, field 2 becomes 0 and 0.
        for (int n = 1; n <= 15; ++n)
            q.base->Execute(QStringLiteral("UPDATE TPAR SET TPAR_USER%1_LNG = coalesce(TPAR_USER%1_LNG, 0), TPAR_USER%1_DEC = coalesce(TPAR_USER%1_DEC, 0)").arg(n));
        auto cli = [&](const char* code, const char* rs, QVariant valide, QVariant pays, QVariant rem, QVariant cat) {
            data::addRow(*com, QStringLiteral("TCLI"), {{QStringLiteral("TCLI_CODE"), QString::fromUtf8(code)}, {QStringLiteral("TCLI_RS"), QString::fromUtf8(rs)},
                                                       {QStringLiteral("TCLI_Valide"), valide}, {QStringLiteral("TCLI_Pays"), pays},
                                                       {QStringLiteral("TCLI_PCRemise"), rem}, {QStringLiteral("TCLI_Categ"), cat}});
        };
        // The customers go from complete to bare: C1 has every value, C2 has no discount, and C3
        // has TCLI_Valide at 0 with country, discount and category Null. Yes/No columns hold -1
        // for true, as in Access.
        cli("C1", "Garage Dupont", -1, QStringLiteral("F"), 5.0, QStringLiteral("A"));
        cli("C2", "Transports Belges", -1, QStringLiteral("B"), QVariant(), QStringLiteral("B"));
        cli("C3", "Prospect Martin", 0, QVariant(), QVariant(), QVariant());
        data::addRow(*com, QStringLiteral("TCLI_CONTACT"), {{QStringLiteral("TCLI_CONTACT_CodCli"), QStringLiteral("C1")}, {QStringLiteral("TCLI_CONTACT_Num"), 1},
                                                           {QStringLiteral("TCLI_CONTACT_Nom"), QStringLiteral("M. O Brien")}, {QStringLiteral("TCLI_CONTACT_Tel"), QStringLiteral("0102030405")}});
        data::addRow(*com, QStringLiteral("TCAL"), {{QStringLiteral("TCAL_CODE"), QStringLiteral("JD")}, {QStringLiteral("TCAL_NOM"), QStringLiteral("Jean Dubois")}});
        data::addRow(*com, QStringLiteral("TCAL"), {{QStringLiteral("TCAL_CODE"), QStringLiteral("PM")}, {QStringLiteral("TCAL_NOM"), QStringLiteral("Paul Martin")}});

        // Dossiers: ABC 7 (versions 0 and 1), ABC 8 (none), XYZ 3 (version 0).
        q.addDossier(QStringLiteral("ABC"), 7, QStringLiteral("C1"));
        // The contact is spelled exactly as in the TCLI_CONTACT row of C1. The number alone is
        // enough in the WHERE because no other company has a dossier 7.
        q.base->Execute(QStringLiteral("UPDATE TDOS SET TDOS_CAL = 'JD', TDOS_CONTACT = 'M. O Brien' WHERE TDOS_NUMDOSS = 7"));
        q.addDossier(QStringLiteral("ABC"), 8, QStringLiteral("C2"));
        q.addDossier(QStringLiteral("XYZ"), 3, QStringLiteral("C3"));
        q.base->Execute(QStringLiteral("UPDATE TDOS SET TDOS_CAL = 'PM' WHERE TDOS_NUMDOSS <> 7"));
        // Only version 1 of ABC 7 has a TDEV_DATREL, and its empty labour mode is stored as Null.
        // ABC 8 is left without versions on purpose, for the empty list.
        addVersion(QStringLiteral("ABC"), 7, 0, when(2024, 3, 1), QVariant(), QStringLiteral("V"), QStringLiteral("R"));
        addVersion(QStringLiteral("ABC"), 7, 1, when(2024, 4, 2), when(2024, 6, 30), QStringLiteral("P"), QString());
        addVersion(QStringLiteral("XYZ"), 3, 0, when(2024, 5, 3), QVariant(), QStringLiteral("R"), QStringLiteral("V"));

        // The window finds its databases through this state, so it has to be filled before open()
        // is called. The folders end with a slash, so a file name can be appended directly.
        auto& a = app::applidev();
        a.Rep_Devis = q.folder();
        a.Mdb_Devis = QStringLiteral("KORVANEX.MDB");
        a.DB_Devis = q.base;
        a.Rep_Com = q.folder();
        a.Mdb_Com = QStringLiteral("COMMERC.MDB");
        a.DB_Com = com;
        // Opened as a table because, as in DAO, an index can be chosen only on a table-type
        // recordset.
        a.RS_Cli = com->OpenRecordset(QStringLiteral("TCLI"), db::dbOpenTable);
        a.RS_Cli->setIndex(QStringLiteral("PrimaryKey"));
        a.Gl_TvaDef = 20;
        a.Gl_TarMatDef = QStringLiteral("V");
        a.Gl_TarMODef = QStringLiteral("V");
        a.Lib_Donnees = QStringLiteral("DONNEES");
        startup::Rep_GestDoc() = q.folder() + QStringLiteral("DOC_KORVANEX");
        QDir().mkpath(startup::Rep_GestDoc());
    }

    // The window goes first, while the databases and the global state it reads still exist. The
    // events it left in the queue then run before that state is emptied.
    void TearDown() override
    {
        if (w)
            delete w.data();
        kxtest::processEvents();
        services::setBeeper({});
        // The recordset is let go before the rest of the state, and so before the last references
        // to its database.
        app::applidev().RS_Cli.reset();
        app::resetApplidev();
        startup::Rep_GestDoc().clear();
    }

    // Unlike the method of the same name in q, this one takes the date and both tariff modes from
    // the caller. An empty mode is written as Null: toString() is empty for a Null variant as well
    // as for an empty text, so both end up the same.
    void addVersion(const QString& soc, int num, int nseq, QVariant date, QVariant datrel, QVariant tarmat, QVariant tarmo)
    {
        data::addRow(*q.base, QStringLiteral("TDEV"), {{QStringLiteral("TDEV_SOC"), soc}, {QStringLiteral("TDEV_NUMDOSS"), num}, {QStringLiteral("TDEV_NSEQ"), nseq},
                                                      {QStringLiteral("TDEV_DATE"), date}, {QStringLiteral("TDEV_DATREL"), datrel},
                                                      {QStringLiteral("TDEV_TARMAT"), tarmat.toString().isEmpty() ? QVariant() : tarmat},
                                                      {QStringLiteral("TDEV_TARMO"), tarmo.toString().isEmpty() ? QVariant() : tarmo}});
    }

    // Must come before cell, go and dossierNumber, which use w without testing it. The events are
    // processed so that work queued by the opening is done when the test goes on.
    dossiers::FDEV& open()
    {
        w = dossiers::openFDEV();
        kxtest::processEvents();
        return *w;
    }
    // Reading moves the grid's current cell, because Text() gives the text of the current column
    // and row; a test that depends on the selected row must choose it again afterwards.
    QString cell(int col, int row)
    {
        w->DBG_ListeDOSS->setCol(col);
        w->DBG_ListeDOSS->setRow(row);
        return w->DBG_ListeDOSS->Text();
    }
    // Moves the window's dossier data control to the dossier and returns whether it was found:
    // go("ABC", 7) searches TDOS_SOC = 'ABC' AND TDOS_NUMDOSS = 7. The company code is put between
    // quotes as it stands, so it must hold no apostrophe.
    bool go(const QString& soc, int num)
    {
        return w->DBD_DOS->FindFirst(QStringLiteral("TDOS_SOC = '%1' AND TDOS_NUMDOSS = %2").arg(soc).arg(num));
    }
    QString dossierNumber() { return w->FDOS_NUMDOSS->text(); }
    QVariant sql(const QString& s) { return q.scalar(s); }
};

}  // namespace kxtest
