// The start-up's error trap: every layer's failure shows with its own number and description and
// is written to the log; the steps whose failure the program passes over.
#include "startup/trap.h"

#include "platform/db/db.h"
#include "platform/excel/excel.h"
#include "platform/office/office.h"
#include "platform/sys/error.h"
#include "platform/ui/error.h"
#include "platform/word/word.h"
#include "platform/ui/app.h"
#include "platform/ui/dialogs.h"
#include "services/G_SERV.h"
#include "services/best_effort.h"
#include "services/values.h"
#include "support/log_file.h"

#include <gtest/gtest.h>

#include <functional>

TEST(StartupTrap, EachLayersFailureShowsItsNumberAndDescription)
{
    const QString text = QStringLiteral("Le fichier est introuvable");
    const struct {
        const char* what;
        std::function<void()> fail;
        int number;
    } cases[] = {
        {"database", [&] { throw db::Error(3024, text); }, 3024},
        {"program", [&] { throw services::RunError(94, text); }, 94},
        {"number conversion", [&] { throw services::ConversionError(13, text); }, 13},
        {"system", [&] { throw sys::Error(text); }, 75},
        {"windows", [&] { throw ui::Error(text); }, 5},
        {"office link", [&] { throw office::Error(text); }, 429},
        {"word processor", [&] { throw word::Error(text); }, 4198},
        {"spreadsheet", [&] { throw excel::Error(text); }, 1004},
        {"anything else", [&] { throw std::runtime_error(text.toStdString()); }, 5},
    };
    for (const auto& c : cases) {
        startup::ErrorInfo shown;
        EXPECT_FALSE(startup::trapped(c.fail, [&](const startup::ErrorInfo& e) { shown = e; })) << c.what;
        EXPECT_EQ(shown.number, c.number) << c.what;
        EXPECT_EQ(shown.description, text) << c.what;
    }
}

// A trapped error leaves one line in the program's log: the procedure that trapped it and what
// failed, however often the procedure reads the error.
TEST(StartupTrap, ATrappedErrorWritesOneLineWithItsProcedureAndCause)
{
    kxtest::LogFile log;
    ASSERT_TRUE(log.started());
    startup::trapped([] { throw db::Error(3260, QStringLiteral("La base 'DEVIS.MDB' est verrouillée")); },
                     [](const startup::ErrorInfo&) {
                         // The box reads the number, then the description.
                         (void)startup::currentError();
                     });
    const QStringList lines = log.lines(QStringLiteral("korvanex.trap"));
    ASSERT_EQ(lines.size(), 1) << lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(lines[0].contains(QStringLiteral("ATrappedErrorWritesOneLineWithItsProcedureAndCause")))
        << lines[0].toStdString();
    EXPECT_TRUE(lines[0].contains(QStringLiteral(": 3260 La base 'DEVIS.MDB' est verrouillée"))) << lines[0].toStdString();

    // The next error is a line of its own.
    startup::trapped([] { throw word::Error(QStringLiteral("Bad file name.")); }, [](const startup::ErrorInfo&) {});
    EXPECT_EQ(log.lines(QStringLiteral("korvanex.trap")).size(), 2);
}

// The best-effort steps pass over the office's and the databases' failures, each written to the
// log with the step's procedure and what it was doing; any other failure reaches the trap.
TEST(BestEffort, PassesOverTheOfficesAndDatabasesFailuresOnly)
{
    kxtest::LogFile log;
    ASSERT_TRUE(log.started());
    const QString text = QStringLiteral("Le document n'est plus ouvert");
    const struct {
        const char* what;
        std::function<void()> fail;
        bool passedOver;
    } cases[] = {
        {"database", [&] { throw db::Error(3024, text); }, true},
        {"office link", [&] { throw office::Error(text); }, true},
        {"word processor", [&] { throw word::Error(text); }, true},
        {"spreadsheet", [&] { throw excel::Error(text); }, true},
        {"program", [&] { throw services::RunError(94, text); }, false},
        {"windows", [&] { throw ui::Error(text); }, false},
        {"system", [&] { throw sys::Error(text); }, false},
        {"anything else", [&] { throw std::runtime_error(text.toStdString()); }, false},
    };
    for (const auto& c : cases) {
        const int before = log.lines(QStringLiteral("korvanex.besteffort")).size();
        bool passed = false;
        bool reachedTrap = false;
        startup::trapped([&] { passed = !services::bestEffort("close the text", c.fail); },
                         [&](const startup::ErrorInfo& e) { reachedTrap = e.description == text; });
        EXPECT_EQ(passed, c.passedOver) << c.what;
        EXPECT_EQ(reachedTrap, !c.passedOver) << c.what;
        const QStringList lines = log.lines(QStringLiteral("korvanex.besteffort"));
        ASSERT_EQ(lines.size(), before + (c.passedOver ? 1 : 0)) << c.what;
        if (c.passedOver) {
            EXPECT_TRUE(lines.last().contains(QStringLiteral("PassesOverTheOfficesAndDatabasesFailuresOnly")));
            EXPECT_TRUE(lines.last().contains(QStringLiteral("close the text : ")));
            EXPECT_TRUE(lines.last().endsWith(text)) << lines.last().toStdString();
        }
    }
    EXPECT_TRUE(services::bestEffort("nothing fails", [] {}));

    // A box nobody expected, and the end of the program, go straight through.
    EXPECT_THROW(services::bestEffort("ask", [] { throw ui::UnexpectedDialog(QStringLiteral("?")); }),
                 ui::UnexpectedDialog);
    EXPECT_THROW(services::bestEffort("end", [] { throw ui::ProgramEnded(0); }), ui::ProgramEnded);
}
