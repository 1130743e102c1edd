#include "startup/translation.h"

#include "app/APPLIDEV.h"
#include "startup/paths.h"
#include "startup/settings.h"
#include "startup/trap.h"

#include "data/names.h"
#include "platform/db/db.h"
#include "platform/sys/paths.h"
#include "platform/sys/profile.h"
#include "platform/ui/app.h"
#include "platform/ui/dialogs.h"
#include "services/TRAD.h"
#include "services/values.h"

#include <cmath>
#include <limits>

namespace startup {

namespace {

// The whole-number part (rounded down) of a setting's text, as a 16-bit integer.
qint16 wholeNumber(const QString& text)
{
    const double d = std::floor(services::parseNumber(text));
    if (d < std::numeric_limits<qint16>::min() || d > std::numeric_limits<qint16>::max())
        throw services::RunError(6, QStringLiteral("Dépassement de capacité"));
    return static_cast<qint16>(d);
}

// Copies the translations of Language from the translation database into TMP_TRAD: every row
// whose translation is neither missing nor empty, its French text's first 20 characters as the
// abbreviation. The column is named from the language number alone, never from text.
void loadTranslations(const QString& translationFile, qint16 language)
{
    auto& g = app::applidev();
    auto& t = services::traduction();
    if (!g.DB_Loc)
        throw services::RunError(91, QStringLiteral("La base de travail n'est pas ouverte."));
    const QString column = data::TTRAD::TRAD(language);

    auto source = db::DBEngine::OpenDatabase(translationFile, false, true);
    auto rows = source->OpenRecordset(QStringLiteral("SELECT T_VALEUR, %1 FROM TTRAD ORDER BY T_VALEUR").arg(column),
                                      db::dbOpenSnapshot, db::dbReadOnly);
    // One write for the whole copy, as the single append statement it stands for: row by row,
    // each row would be a write of its own to the disk, and a suite's few thousand texts would
    // hold the start for many seconds. A failed copy leaves the table empty.
    {
        db::Transaction transaction(*g.DB_Loc);
        auto target = g.DB_Loc->OpenRecordset(QString(data::TMP_TRAD::Table), db::dbOpenTable);
        for (; !rows->Eof(); rows->MoveNext()) {
            const QVariant translation = rows->value(1);
            if (translation.isNull() || translation.toString().isEmpty())
                continue;
            const QString french = services::textOrEmpty(rows->value(0));
            target->AddNew();
            target->setValue(QString(data::TMP_TRAD::ABREGE), french.left(20));
            target->setValue(QString(data::TTRAD::VALEUR), french);
            target->setValue(QString(data::TMP_TRAD::TRAD), translation.toString());
            target->Update();
        }
        target->Close();
        transaction.commit();
    }
    rows->Close();
    source->Close();

    t.RS_Trad = g.DB_Loc->OpenRecordset(QString(data::TMP_TRAD::Table), db::dbOpenTable);
    if (t.RS_Trad->Eof()) {
        t.Gl_Langue = 0;  // no row in that language: nothing to translate
        return;
    }
    t.RS_Trad->Close();
    t.RS_Trad.reset();
    db::Index index = db::TableDef::CreateIndex(QLatin1String(data::NTX_ABREGE));
    index.Fields << QString(data::TMP_TRAD::ABREGE);
    g.DB_Loc->TableDefs()[QString(data::TMP_TRAD::Table)].AppendIndex(index);
    t.RS_Trad = g.DB_Loc->OpenRecordset(QString(data::TMP_TRAD::Table), db::dbOpenTable);
    t.RS_Trad->setIndex(QLatin1String(data::NTX_ABREGE));
    db::DBEngine::Idle(db::dbFreeLocks);
}

}  // namespace

void Ouvre_Trad()
{
    auto& g = app::applidev();
    auto& t = services::traduction();
    t.Gl_Langue = 0;
    t.Gl_Charset = 0;
    t.Gl_Font.clear();
    t.RS_Trad.reset();

    QString fileToCheck;
    trapped(
        [&] {
            const auto lines = settingLines();
            if (!lines)
                return;
            std::optional<QString> langue, charset, font;
            for (const QString& line : *lines) {
                if (auto v = sys::prefixedValue(line, QStringLiteral("LANGUE")))
                    langue = v;
                else if (auto v2 = sys::prefixedValue(line, QStringLiteral("CHARSET")))
                    charset = v2;
                else if (auto v3 = sys::prefixedValue(line, QStringLiteral("FONT")))
                    font = v3;
            }
            t.Gl_Langue = langue ? wholeNumber(*langue) : 0;
            if (t.Gl_Langue == 0)
                return;
            t.Gl_Charset = charset ? wholeNumber(*charset) : 0;
            t.Gl_Font = font.value_or(QString());

            const QString translationFile = g.Rep_Trad + g.Mdb_Trad;
            if (!databaseFileFound(translationFile)) {
                ui::MsgBox(QStringLiteral("Base de traduction non trouvée (Translation database not found)"), ui::vbOKOnly);
                ui::endProgram(1);
            }
            loadTranslations(sys::toLocalPath(translationFile), t.Gl_Langue);
        },
        [&](const ErrorInfo& e) {
            // A failed load leaves the program in French: one message here, not one per text.
            t.Gl_Langue = 0;
            t.RS_Trad.reset();
            ui::MsgBox(QStringLiteral("Procedure Ouvre_Trad : ") + e.description, ui::vbOKOnly);
        });
}

}  // namespace startup
