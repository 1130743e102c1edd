// The start-up's error trap: every layer's failure shows with its own number and description.
#include "startup/trap.h"

#include "platform/db/db.h"
#include "platform/excel/excel.h"
#include "platform/office/office.h"
#include "platform/sys/error.h"
#include "platform/ui/error.h"
#include "platform/word/word.h"
#include "services/G_SERV.h"
#include "services/values.h"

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
