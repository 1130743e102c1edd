/*
 * Looks up a pair of discount rates by customer category and discount class, and asks the user to
 * confirm when the rate in force is 0. The table is opened at the first lookup that needs it and
 * stays open between calls, until resetDiscounts drops it.
 */
#include "articles/discount.h"

#include "articles/G_STOCK.h"
#include "data/names.h"
#include "platform/db/db.h"
#include "platform/ui/dialogs.h"
#include "services/TRAD.h"
#include "services/values.h"
#include "app/APPLIDEV.h"

namespace articles {

namespace {

db::RecordsetPtr& RS_Remi()
{
    static db::RecordsetPtr rs;
    return rs;
}

QString field(const char* name) { return QString::fromLatin1(name); }

// The code of the current stock article, which titles the question.
QString currentArticle()
{
    // Relies on the stock cursor still standing on the line's article; at either end of the
    // recordset the title has no code.
    const db::RecordsetPtr& rs = stock().RS_Arti;
    if (!rs || rs->Eof() || rs->Bof())
        return QString();
    return services::textOrEmpty(rs->value(field(data::TARTI::CODART)));
}

}  // namespace

void resetDiscounts() { RS_Remi().reset(); }

bool Taux_Remise(const QString& category, const QString& discountClass, double& rate1, double& rate2, int mode,
                 bool ask)
{
    // Cleared first, so each early return leaves both rates at 0.
    rate1 = 0;
    rate2 = 0;
    if (discountClass.isEmpty() || (mode != 1 && mode != 2))
        return false;
    // Without a commercial database there is no discount table: the customer's own discount
    // applies.
    const db::DatabasePtr base = app::applidev().DB_Com;
    if (!base)
        return false;
    db::RecordsetPtr& rs = RS_Remi();
    if (!rs) {
        rs = base->OpenRecordset(field(data::TREMI::Table), db::dbOpenTable, db::dbReadOnly);
        rs->setIndex(QStringLiteral("PrimaryKey"));
        db::DBEngine::Idle(db::dbFreeLocks);
    }
    rs->Seek(QStringLiteral("="), {category, discountClass});
    if (rs->NoMatch())
        return false;
    const QVariant pc1 = rs->value(field(data::TREMI::PC1));
    const QVariant pc2 = rs->value(field(data::TREMI::PC2));
    rate1 = pc1.isNull() ? 0.0 : pc1.toDouble();
    rate2 = pc2.isNull() ? 0.0 : pc2.toDouble();
    // Only the rate chosen by the mode counts: with rates 5 and 0, mode 1 returns true at once and
    // mode 2 may ask.
    const bool zero = (mode == 1 && rate1 == 0) || (mode == 2 && rate2 == 0);
    if (ask && zero) {
        const QString text = QStringLiteral("Classe de remise ") + discountClass +
                             QStringLiteral(": Taux de remise à 0% pour cet article et cette catégorie de client.") +
                             QStringLiteral("\r\n\r\n") + QStringLiteral("Par défaut la remise client sera appliquée.") +
                             QStringLiteral(" Appliquer ce taux de remise 0% ? ");
        // The second button is the default, so pressing Enter answers No and the function returns
        // false.
        return ui::MsgBox(services::TRAD(text), ui::vbYesNo | ui::vbDefaultButton2,
                          QStringLiteral("Article ") + currentArticle()) == ui::vbYes;
    }
    return true;
}

}  // namespace articles
