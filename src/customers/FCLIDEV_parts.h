// What the customer window's files share: the placing of controls in twips, the contacts query,
// the visits' database and typed dates, the navigator captions and the error trap of the window's
// procedures.
#pragma once

#include "app/APPLIDEV.h"
#include "platform/db/db.h"
#include "platform/ui/bound/boundcontrols.h"
#include "platform/ui/bound/datasource.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/screen.h"
#include "startup/trap.h"

#include <QDate>
#include <QDateTime>
#include <QRect>
#include <QString>
#include <QVariant>

namespace customers::fclidev {

// The window's size on the design screen, in twips.
inline constexpr int DesignWidthTwips = 12000;
inline constexpr int DesignHeightTwips = 8400;

template <typename W>
W* place(W* w, int left, int top, int width, int height)
{
    w->setGeometry(ui::twipsToPixels(QRect(left, top, width, height)));
    return w;
}

// The commercial database is configured when its folder is known; the countries and the visits
// live only there.
inline bool commercialConfigured() { return !app::applidev().Rep_Com.isEmpty(); }

// The database of the visits: the commercial one, none when it is not configured.
inline db::DatabasePtr visitsDatabase() { return commercialConfigured() ? app::applidev().DB_Com : db::DatabasePtr(); }

// A date typed in a visit's date cell: Null when empty, refused (db::Error 3421) when it is not a
// date of the accepted range.
inline QVariant typedVisitDate(const QString& text, const char* field)
{
    static const QDate FirstDate(1990, 1, 1);
    static const QDate LastDate(2100, 12, 31);
    if (text.trimmed().isEmpty())
        return QVariant();
    const QVariant v = ui::parseTyped(text, db::dbDate, QLatin1String(field));
    const QDate d = v.toDateTime().date();
    if (!d.isValid() || d < FirstDate || d > LastDate)
        throw db::Error(3421, QStringLiteral("Date hors des limites (01/01/1990 - 31/12/2100) : ") + text);
    return QDateTime(d, QTime(0, 0));
}

// The contacts of a customer: the code compared as a value (quoted by the database layer, so an
// apostrophe in it is compared literally), in number order so that the first contact is number 1.
inline QString contactsStatement(const QString& code)
{
    return QStringLiteral("select * from TCLI_CONTACT where TCLI_CONTACT_CodCli = %1 order by TCLI_CONTACT_Num")
        .arg(db::quoteText(code));
}

// "position / count" of a data source: 0 while a new row is being added.
inline QString navigatorText(ui::DataSource* source)
{
    int position = 0;
    int count = 0;
    try {
        auto rs = source->Recordset();
        if (rs) {
            count = rs->RecordCount();
            if (rs->EditMode() != db::dbEditAdd && !rs->Eof() && !rs->Bof())
                position = rs->AbsolutePosition() + 1;
        }
    } catch (const std::exception&) {
        // Only shown: a failure to read the position changes nothing else.
    }
    return QStringLiteral("%1 / %2").arg(position).arg(count);
}

// Runs Action; a failure shows Prefix and the error's description (untranslated). False then.
template <typename Action>
bool trapped(const QString& prefix, Action&& action)
{
    return startup::trapped(action, [&](const startup::ErrorInfo& e) {
        if (!prefix.isEmpty())
            ui::MsgBox(prefix + e.description);
    });
}

}  // namespace customers::fclidev
