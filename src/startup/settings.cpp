/*
 * Fills the shared application state of app::applidev() from the suite settings file. Both Init
 * functions set their defaults first and then scan the lines inside trapped, so a missing file
 * leaves the defaults without a message, while a failing value shows a box and stops the scan.
 * Each call asks for the lines again, at a path that follows the current folder of that moment.
 */
#include "startup/settings.h"

#include "app/APPLIDEV.h"
#include "startup/trap.h"

#include "platform/sys/paths.h"
#include "platform/sys/profile.h"
#include "platform/ui/dialogs.h"
#include "services/values.h"

namespace startup {

QString settingsFilePath()
{
    // The file name is appended without a separator, so the parent folder has to come back ending
    // with one.
    return sys::toLocalPath(sys::Repert_Pere(sys::currentFolder()) + QStringLiteral("muraldis.ini"));
}

std::optional<QStringList> settingLines()
{
    return sys::readSettingLines(settingsFilePath());
}

void Init_Params_Communs()
{
    auto& g = app::applidev();
    g.Gl_Mire = true;
    g.Gl_ImgAccueil.clear();
    // Entry i here pairs with entry i of pictureKeys: MIREHULO, at index 5, fills Gl_MireHULO. A
    // new picture needs an entry in both arrays and a higher count in the loop below.
    QString* pictures[] = {&g.Gl_ImgAccueil, &g.Gl_MireBREL, &g.Gl_MireSUMT, &g.Gl_MireVEST,
                           &g.Gl_MireDAVO,   &g.Gl_MireHULO, &g.Gl_MireZINO, &g.Gl_MireFEPA};
    static const char* const pictureKeys[] = {"MIREKORV", "MIREBREL", "MIRESUMT", "MIREVEST",
                                              "MIREDAVO", "MIREHULO", "MIREZINO", "MIREFEPA"};
    for (QString* p : pictures)
        p->clear();
    g.Gl_Cal.clear();
    g.Gl_Calendrier = 0;

    trapped(
        [&] {
            const auto lines = settingLines();
            if (!lines)
                return;
            // Lines are applied in file order, so the last readable value of a repeated key wins.
            // Values stored before a failure stay.
            for (const QString& line : *lines) {
                if (sys::isSettingLine(line, QStringLiteral("MIRE")) && sys::switchIsOff(line))
                    g.Gl_Mire = false;
                for (int i = 0; i < 8; ++i) {
                    if (sys::isSettingLine(line, QLatin1String(pictureKeys[i]))) {
                        if (const auto v = sys::quotedValue(line))
                            *pictures[i] = *v;
                    }
                }
                // The salesman code is read before the blanks go: a code may hold some.
                if (sys::isSettingLine(line, QStringLiteral("DEVCAL"))) {
                    if (const auto v = sys::plainValue(line))
                        g.Gl_Cal = *v;
                }
                const QString packed = sys::withoutSpaces(line);
                if (sys::isSettingLine(packed, QStringLiteral("SITE"))) {
                    if (const auto v = sys::plainValue(packed))
                        g.Gl_Site = *v;
                }
                // Ten is the length of CALENDRIER: only the start of the packed line is compared,
                // in either letter case.
                if (packed.left(10).compare(QLatin1String("CALENDRIER"), Qt::CaseInsensitive) == 0) {
                    if (const auto v = sys::plainValue(packed))
                        g.Gl_Calendrier = services::roundToInteger16(services::parseNumber(*v));
                }
            }
        },
        [](const ErrorInfo& e) {
            ui::MsgBox(QStringLiteral("Procedure Init_Params_Communs : ") + e.description, ui::vbOKOnly);
        });
}

void Init_Params_Locaux()
{
    auto& g = app::applidev();
    // Emptied before the file is read, so without a DEVSOC value there is no default company.
    g.Gl_Soc.clear();
    trapped(
        [&] {
            const auto lines = settingLines();
            if (!lines)
                return;
            for (const QString& line : *lines) {
                if (sys::isSettingLine(line, QStringLiteral("DEVSOC"))) {
                    if (const auto v = sys::plainValue(line))
                        g.Gl_Soc = *v;
                }
            }
        },
        [](const ErrorInfo& e) {
            ui::MsgBox(QStringLiteral("Procedure Init_Params_Locaux : ") + e.description, ui::vbOKOnly);
        });
}

}  // namespace startup
