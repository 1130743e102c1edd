// korvanex-demo FOLDER: writes the demo suite into FOLDER (missing or empty).
#include "demo/demo_suite.h"
#include "platform/db/db.h"

#include <QCoreApplication>
#include <QDir>
#include <QTextStream>

// Hands the single folder argument to writeDemoSuite and prints the two paths of the layout it
// returns; the exit code is 0 on success, 2 for a wrong command line and 1 for a caught exception.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTextStream err(stderr);
    QTextStream out(stdout);
    const QStringList args = app.arguments();
    // args[0] is the program name, so size 2 means exactly one argument. A leading dash, as in
    // "--help", gives the usage text instead of a folder of that name.
    if (args.size() != 2 || args[1].startsWith('-')) {
        err << "usage: korvanex-demo FOLDER\n"
               "Writes a demo suite into FOLDER, which must be missing or empty. Start the program\n"
               "from FOLDER/KORVANEX (its settings file and path database are in FOLDER).\n";
        return 2;
    }
    try {
        const demo::SuiteLayout layout = demo::writeDemoSuite(args[1]);
        out << "Demo suite written to " << QDir::toNativeSeparators(layout.root) << "\n"
            << "Working folder: " << QDir::toNativeSeparators(layout.workFolder) << "\n";
        return 0;
    } catch (const db::Error& e) {
        // This handler adds the database error number, which std::exception does not carry.
        err << "korvanex-demo: " << e.description() << " (" << e.number() << ")\n";
    } catch (const std::exception& e) {
        err << "korvanex-demo: " << QString::fromStdString(e.what()) << "\n";
    }
    // Reached only after a handler has printed its message.
    return 1;
}
