// The pro-forma window's tests: a quote database with dossiers and versions of two salesmen, the
// texts folder and its documents folder, the application state the window reads.
#pragma once

#include "dossiers/FACPROF.h"

#include "app/APPLIDEV.h"
#include "fixture.h"
#include "platform/ui/bound/boundgrid.h"
#include "platform/ui/windows.h"
#include "services/G_SERV.h"
#include "startup/documents.h"
#include "support/qt_app.h"
#include "support/scripted_dialogs.h"

#include <QDir>
#include <QPointer>

#include <gtest/gtest.h>

namespace kxtest {

class FacprofTest : public ::testing::Test {
protected:
    kxtest::QuoteFixture q;
    QPointer<dossiers::FACPROF> w;
    int beeps = 0;

    void SetUp() override
    {
        kxtest::application();
        app::resetApplidev();
        services::setBeeper([this] { ++beeps; });
        q.addCompany(QStringLiteral("ABC"), 42);
        q.addCompany(QStringLiteral("A"), 5);
        // ABC 42 (versions 1 and 3, salesman JD), ABC 41 (no version), A 5 (version 4, PM).
        q.addDossier(QStringLiteral("ABC"), 42, QStringLiteral("DUPONT"));
        q.addDossier(QStringLiteral("ABC"), 41, QStringLiteral("MARTIN"));
        q.addDossier(QStringLiteral("A"), 5, QStringLiteral("ROUX"));
        q.base->Execute(QStringLiteral("UPDATE TDOS SET TDOS_CAL = 'JD', TDOS_RESUME = 'Portail coulissant' WHERE TDOS_NUMDOSS = 42"));
        q.base->Execute(QStringLiteral("UPDATE TDOS SET TDOS_CAL = 'PM' WHERE TDOS_NUMDOSS <> 42"));
        q.addVersion(QStringLiteral("ABC"), 42, 1);
        q.addVersion(QStringLiteral("ABC"), 42, 3);
        q.addVersion(QStringLiteral("A"), 5, 4);
        q.base->Execute(QStringLiteral("UPDATE TDEV SET TDEV_MONTANT = 1000 + TDEV_NSEQ"));
        auto& a = app::applidev();
        a.Rep_Devis = q.folder();
        a.Mdb_Devis = QStringLiteral("KORVANEX.MDB");
        a.DB_Devis = q.base;
        a.Gl_TvaDef = 20;
        a.Gl_LibDev1 = QStringLiteral("EUR");
        a.Gl_LibDev2 = QStringLiteral("FRF");
        a.Lib_Donnees = QStringLiteral("DONNEES");
        startup::Rep_GestDoc() = q.folder() + QStringLiteral("DOC_KORVANEX");
        QDir().mkpath(startup::Rep_GestDoc());
    }

    void TearDown() override
    {
        if (w) {
            if (w->isVisible())
                w->close();
            delete w.data();
        }
        kxtest::processEvents();
        services::setBeeper({});
        app::resetApplidev();
        startup::Rep_GestDoc().clear();
    }

    // The window loaded and shown; null when its loading closed it again.
    dossiers::FACPROF* ouvre()
    {
        w = new dossiers::FACPROF;
        w->Form_Load();
        w->show();
        kxtest::processEvents();
        return w.data();
    }
    dossiers::FACPROF& open()
    {
        dossiers::FACPROF* f = ouvre();
        EXPECT_NE(f, nullptr);
        return *f;
    }

    // The list's rows: column 1 (the quote text name) of each row, in order.
    QStringList names()
    {
        QStringList out;
        auto* g = w->DBG_ListeDOSS;
        for (int r = 1; r <= g->totalRows(); ++r) {
            g->setCol(1);
            g->setRow(r);
            out << g->Text();
        }
        return out;
    }
    int rowOf(const QString& name) { return int(names().indexOf(name)) + 1; }
    void choose(const QString& name) { w->DBG_ListeDOSS->SetActiveCell(1, rowOf(name)); }
};

}  // namespace kxtest
