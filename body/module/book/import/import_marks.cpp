/*
 * Keeps one small JSON file per running import. begin() writes it and returns its path, which the
 * caller hands to finish() to delete it; of() reads back whatever is still in the folder. No state
 * is held in memory, so the folder alone tells which imports are open.
 */
#include "module/book/import/import_marks.h"

#include "util/app_exception.h"
#include "util/safe_save.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>

#include <algorithm>
#include <optional>

namespace {

std::optional<ImportMark> read(const QString &path)
{
    QFile file(path);
    // The size is checked before anything is loaded, so a large stray file costs no memory.
    if (file.size() > ImportMarks::sizeLimit || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QJsonObject object = QJsonDocument::fromJson(file.readAll()).object();
    const QJsonValue uid = object.value(QStringLiteral("uid"));
    const QJsonValue createdAt = object.value(QStringLiteral("createdAt"));
    const QJsonValue source = object.value(QStringLiteral("source"));
    const QJsonValue name = object.value(QStringLiteral("name"));
    // Broken JSON ends up here too: it parses to an empty object, whose values are undefined and
    // fail these type checks.
    if (!uid.isDouble() || !createdAt.isDouble() || !source.isString() || !name.isString())
        return std::nullopt;
    ImportMark mark;
    mark.path = path;
    mark.uid = uid.toInteger();
    mark.createdAt = createdAt.toInteger();
    mark.source = source.toString();
    mark.name = name.toString();
    return mark;
}

} // namespace

QString ImportMarks::folder(const QString &dataDir)
{
    return QDir(dataDir).filePath(QStringLiteral("import"));
}

QString ImportMarks::begin(const QString &dataDir, const ImportMark &mark)
{
    QJsonObject object;
    object.insert(QStringLiteral("uid"), qint64(mark.uid));
    object.insert(QStringLiteral("createdAt"), qint64(mark.createdAt));
    object.insert(QStringLiteral("source"), mark.source);
    object.insert(QStringLiteral("name"), mark.name);
    // Uid 7 and creation time 1700 give "7-1700-", eight random hex digits and ".json"; the random
    // part keeps two imports with equal numbers from sharing a file.
    const QString path = QDir(folder(dataDir))
                             .filePath(QStringLiteral("%1-%2-%3.json")
                                           .arg(mark.uid)
                                           .arg(mark.createdAt)
                                           .arg(QUuid::createUuid().toString(QUuid::Id128).left(8)));
    const QString failure = SafeSave::write(path, QJsonDocument(object).toJson(QJsonDocument::Compact));
    if (!failure.isEmpty())
        throw AppException(QStringLiteral("无法记录导入进度：") + failure);
    return path;
}

void ImportMarks::finish(const QString &path)
{
    QFile::remove(path);
}

QList<ImportMark> ImportMarks::of(const QString &dataDir, std::int64_t uid)
{
    QList<ImportMark> marks;
    const QDir dir(folder(dataDir));
    for (const QString &name : dir.entryList({QStringLiteral("*.json")}, QDir::Files)) {
        std::optional<ImportMark> mark = read(dir.filePath(name));
        // The uid stored inside the file decides, not the one in its name.
        if (mark && mark->uid == uid)
            marks.append(std::move(*mark));
    }
    // Marks with equal creation times come in no fixed order.
    std::sort(marks.begin(), marks.end(),
        [](const ImportMark &a, const ImportMark &b) { return a.createdAt < b.createdAt; });
    return marks;
}
