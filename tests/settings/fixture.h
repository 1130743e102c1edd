// A small suite on disk for the settings windows: a quote database (and, when asked, a commercial
// database) in a temporary folder, with the program's shared state pointing at them.
#pragma once

#include "platform/db/db.h"

#include <QPointer>
#include <QString>
#include <QTemporaryDir>

namespace kxtest {

// A window made for a test: deleted at the end unless it went away on its own (a window that
// unloads itself is deleted by the event loop).
template <typename W>
class TestWindow {
public:
    TestWindow() : w_(new W) {}
    ~TestWindow() { delete w_.data(); }
    TestWindow(const TestWindow&) = delete;
    TestWindow& operator=(const TestWindow&) = delete;
    W* operator->() const { return w_.data(); }
    W* get() const { return w_.data(); }
    explicit operator bool() const { return !w_.isNull(); }

private:
    QPointer<W> w_;
};

class SettingsSuite {
public:
    explicit SettingsSuite(bool withCommercial = false);
    ~SettingsSuite();

    QString folder() const;                 // ends with "/"
    QString file(const QString& name) const;
    db::DatabasePtr quote() const { return quote_; }
    db::DatabasePtr commercial() const { return commercial_; }
    // The first Count (up to 3) of the companies AAA "Alpha", BBB "Beta", CCC "Gamma", their
    // counters 1, 2, 3, in the quote database.
    void addCompanies(int count);
    // A fresh connection's view of a table's rows: the values of Field ordered by OrderBy (by
    // the field itself when none is given).
    QStringList column(db::Database& base, const QString& table, const QString& field,
                       const QString& orderBy = QString()) const;

private:
    QTemporaryDir dir_;
    db::DatabasePtr quote_;
    db::DatabasePtr commercial_;
};

}  // namespace kxtest
