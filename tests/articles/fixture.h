// Small stock and purchasing databases for the article windows, with the program's state pointing
// at them; a window made with new and deleted at the end of the case unless it deleted itself.
#pragma once

#include "articles/G_STOCK.h"
#include "articles/creation.h"
#include "data/databases.h"
#include "data/rows.h"
#include "app/APPLIDEV.h"
#include "support/databases.h"
#include "support/qt_app.h"

#include <QApplication>
#include <QPointer>
#include <QTemporaryDir>
#include <QVariant>

namespace kxtest {

class ArticleSuite {
public:
    explicit ArticleSuite(bool withStock = true)
    {
        application();
        app::resetApplidev();
        articles::resetStock();
        articles::resetCreation();
        auto& a = app::applidev();
        a.Lib_Donnees = QStringLiteral("DEMO");
        if (withStock) {
            stock_ = madeOnce(data::createStockDatabase, dir_.path() + QStringLiteral("/BRELANCO.MDB"));
            a.Rep_Stock = dir_.path() + QLatin1Char('/');
            a.Mdb_Stock = QStringLiteral("BRELANCO.MDB");
        }
        purchasing_ = madeOnce(data::createPurchasingDatabase, dir_.path() + QStringLiteral("/ACHAT.MDB"));
        a.Rep_Achat = dir_.path() + QLatin1Char('/');
        a.Mdb_Achat = QStringLiteral("ACHAT.MDB");
        a.DB_Achat = purchasing_;
    }
    ~ArticleSuite()
    {
        processEvents();
        articles::resetStock();
        articles::resetCreation();
        app::resetApplidev();
    }

    db::DatabasePtr stock() const { return stock_; }
    db::DatabasePtr purchasing() const { return purchasing_; }

    // One row of Table whose Key field equals Value, read through a fresh connection; empty when
    // there is none.
    QVariantMap row(const db::DatabasePtr& base, const QString& table, const QString& key, const QString& value) const
    {
        auto fresh = db::DBEngine::OpenDatabase(base->Name());
        auto rs = fresh->OpenRecordset(QStringLiteral("SELECT * FROM %1 WHERE %2 = ?").arg(table, key),
                                       db::dbOpenSnapshot, 0, {value});
        QVariantMap m;
        if (!rs->Eof())
            for (const db::Field& f : rs->FieldDefs())
                m.insert(f.Name, rs->value(f.Name));
        return m;
    }
    int count(const db::DatabasePtr& base, const QString& table) const
    {
        auto fresh = db::DBEngine::OpenDatabase(base->Name());
        auto rs = fresh->OpenRecordset(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table), db::dbOpenSnapshot);
        return rs->value(0).toInt();
    }

private:
    QTemporaryDir dir_;
    db::DatabasePtr stock_, purchasing_;
};

template <typename W>
class Window {
public:
    template <typename... A>
    explicit Window(A&&... args) : w_(new W(std::forward<A>(args)...)) {}
    ~Window() { delete w_.data(); }
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;
    W* operator->() const { return w_.data(); }
    W* get() const { return w_.data(); }
    // Shown and made the active window, so that focus and keys behave as on a screen.
    void showActive() const
    {
        w_->show();
        QApplication::setActiveWindow(w_.data());
        processEvents();
    }

private:
    QPointer<W> w_;
};

}  // namespace kxtest
