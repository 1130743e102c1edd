// The program as the user meets it, on the demo suite written into a temporary folder: its quote
// models and texts made through the office, the main menu shown, the dossier window open on the
// first dossier, "E&diter" opening that dossier's version in the composition. For the benchmarks
// of the composition, whose cases run the program's own commands on that text.
#pragma once

#include "composition/FCOMPO.h"
#include "demo/demo_suite.h"
#include "dossiers/FDEV.h"
#include "dossiers/demotexts.h"
#include "platform/db/db.h"
#include "platform/ui/windows.h"
#include "settings/modelmaker.h"
#include "startup/MENUDEV.h"

#include <QApplication>
#include <QDir>
#include <QPointer>

#include <stdexcept>

namespace kxbench {

// Qt on the display when there is one, as the program runs: the office's windows shown and placed
// beside the program's (run under xvfb-run without a display). Offscreen otherwise.
inline void displayWhenThereIsOne()
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", qEnvironmentVariableIsSet("DISPLAY") ? "xcb" : "offscreen");
}

// The widgets' application, made on first use (the benchmark's main makes none, so that listing
// the cases needs no display).
inline void ensureApplication(const char* name)
{
    static int argc = 1;
    static char* argv[] = {const_cast<char*>(name), nullptr};
    if (!qApp)
        new QApplication(argc, argv);
}

// The demo suite with its quote models and texts, and the first version of its first dossier.
struct DemoSuite {
    demo::SuiteLayout layout;
    QString soc;
    int num = 0, nseq = 0;
};

// Writes the demo suite into Folder, the quote models of its types and the texts of its versions.
inline DemoSuite writeDemoSuite(const QString& folder)
{
    DemoSuite s;
    s.layout = demo::writeDemoSuite(folder);
    auto base = db::DBEngine::OpenDatabase(s.layout.databaseFile(4));
    QList<QPair<QString, QString>> types;
    auto rs = base->OpenRecordset(QStringLiteral("SELECT TTYP_CODE, TTYP_LIB FROM TTYP ORDER BY TTYP_CODE"), db::dbOpenSnapshot);
    for (; !rs->Eof(); rs->MoveNext())
        types.append({rs->value(0).toString(), rs->value(1).toString()});
    settings::writeQuoteModels(s.layout.dataFolder, types);
    dossiers::writeQuoteTexts(s.layout.dataFolder, *base);
    auto v = base->OpenRecordset(QStringLiteral("SELECT TDEV_SOC, TDEV_NUMDOSS, TDEV_NSEQ FROM TDEV ORDER BY TDEV_SOC, TDEV_NUMDOSS, TDEV_NSEQ"),
                                 db::dbOpenSnapshot);
    s.soc = v->value(0).toString();
    s.num = v->value(1).toInt();
    s.nseq = v->value(2).toInt();
    return s;
}

// Starts the program on the suite (its work folder and drive, the main menu shown) and opens the
// dossier window on the first dossier.
inline QPointer<dossiers::FDEV> openFirstDossier(const DemoSuite& s)
{
    QDir::setCurrent(s.layout.workFolder);
    qputenv("MURALDIS_DRIVE_C", s.layout.driveC.toLocal8Bit());
    composition::registerFCOMPO();
    auto* menu = new startup::MENUDEV;   // the main window, standing until the program ends
    menu->Form_Load();
    menu->show();
    QPointer<dossiers::FDEV> fdev = dossiers::openFDEV();
    if (!fdev->DBD_DOS->FindFirst(QStringLiteral("TDOS_SOC = '%1' AND TDOS_NUMDOSS = %2").arg(s.soc).arg(s.num)))
        throw std::runtime_error("dossier");
    QCoreApplication::processEvents();
    return fdev;
}

// One click on "E&diter": the composition ready for input.
inline composition::FCOMPO* editer(dossiers::FDEV& fdev)
{
    fdev.Cmd_DevEditer_Click();
    auto* c = qobject_cast<composition::FCOMPO*>(ui::findWindow(QStringLiteral("FCOMPO")));
    if (c == nullptr || !c->Fl_Init || c->Nom_Document.isEmpty())
        throw std::runtime_error("composition not ready");
    return c;
}

}  // namespace kxbench
