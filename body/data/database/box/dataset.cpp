/*
 * Hands out shared Box objects by name and counts how often each name was opened, so that holders
 * share one database connection. All state sits in one static Store reached through store(), which
 * also asserts the UI thread. init must run before a box is opened, since file paths are built
 * from the folder it sets. Opening raises the count and closing lowers it, so each openBox needs
 * its own closeBox.
 */
#include "data/database/box/dataset.h"

#include "util/app_exception.h"
#include "util/global_slate.h"
#include "util/ui_thread.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QRegularExpression>

namespace {

struct Store
{
    QString folder;
    QHash<QString, int> openCounts;
    QHash<QString, std::shared_ptr<Box>> boxes;
};

Store &store()
{
    CORVANE_UI_THREAD_ONLY("Dataset");
    static Store s;
    // Registered once, on first use. The boxes are closed explicitly because holders may still own
    // pointers to them, and clearing the map alone would leave those open.
    static const GlobalSlate::Member joined("Dataset", [] {
        for (const auto &box : std::as_const(s.boxes))
            box->close();
        s = Store();
    });
    return s;
}

} // namespace

void Dataset::init(const QString &dataDir)
{
    Store &s = store();
    // Boxes of an earlier folder are closed first; pointers still held to them then fail on use.
    for (const auto &box : std::as_const(s.boxes))
        box->close();
    s.boxes.clear();
    s.openCounts.clear();
    s.folder = QDir(dataDir).filePath(QStringLiteral("boxes"));
    if (!QDir().mkpath(s.folder))
        throw AppException(QStringLiteral("无法创建记录箱目录"));
}

QString Dataset::folder()
{
    return store().folder;
}

QString Dataset::boxPath(const QString &name)
{
    static const QRegularExpression valid(QStringLiteral("^[A-Za-z0-9_]{1,64}$"));
    if (store().folder.isEmpty())
        throw AppException(QStringLiteral("记录箱尚未初始化"));
    // The name becomes part of a file name, so "a/b" or "a.b" is refused, as is an empty name.
    if (!valid.match(name).hasMatch())
        throw AppException(QStringLiteral("无效的记录箱名称"));
    return QDir(store().folder).filePath(name.toLower() + QStringLiteral(".box"));
}

std::shared_ptr<Box> Dataset::openBox(const QString &name)
{
    Store &s = store();
    s.openCounts[name] += 1;
    // A box closed directly through Box::close can still be in the map; it is replaced by a new
    // one.
    if (auto it = s.boxes.constFind(name); it != s.boxes.constEnd() && (*it)->isOpen())
        return *it;
    auto box = std::make_shared<Box>(name, boxPath(name));
    s.boxes.insert(name, box);
    return box;
}

void Dataset::closeBox(const std::shared_ptr<Box> &box)
{
    if (!box)
        return;
    Store &s = store();
    const QString &name = box->name();
    const int count = s.openCounts.value(name, 0);
    // Opened twice, the first close takes the count from 2 to 1 and the second closes the box.
    if (count - 1 <= 0) {
        s.openCounts.remove(name);
        box->close();
        // An old pointer must not drop a newer box that was since opened under the same name.
        if (s.boxes.value(name) == box)
            s.boxes.remove(name);
    } else {
        s.openCounts.insert(name, count - 1);
    }
}

void Dataset::deleteBox(const QString &name)
{
    Store &s = store();
    const QString path = boxPath(name);
    if (auto box = s.boxes.take(name))
        box->close();
    // SQLite keeps these two side files next to the database in WAL mode. Files that do not exist
    // are passed over.
    for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
        QFile::remove(path + suffix);
}

int Dataset::openCount(const QString &name)
{
    return store().openCounts.value(name, 0);
}

bool Dataset::isOpen(const QString &name)
{
    const auto box = store().boxes.value(name);
    return box && box->isOpen();
}
