#include "support/databases.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <map>
#include <mutex>

namespace kxtest {

db::DatabasePtr madeOnce(DatabaseMaker make, const QString& path)
{
    static std::mutex mutex;
    static QTemporaryDir folder;
    static std::map<DatabaseMaker, QString> templates;

    QString made;
    {
        std::lock_guard<std::mutex> lock(mutex);
        auto it = templates.find(make);
        if (it == templates.end()) {
            const QString file = folder.filePath(QStringLiteral("%1.mdb").arg(templates.size()));
            make(file)->Close();
            it = templates.emplace(make, file).first;
        }
        made = it->second;
    }
    // A file already there, or no folder to copy into: the maker says why, as it would have.
    if (QFileInfo::exists(path) || !QFile::copy(made, path))
        return make(path);
    // A copy keeps the template's read-only mark when there is one: a case writes to its own.
    QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::WriteOwner);
    return db::DBEngine::OpenDatabase(path);
}

}  // namespace kxtest
