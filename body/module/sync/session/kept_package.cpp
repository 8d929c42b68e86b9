/*
 * Stores one upload package on disk beside its commit values, so that the same bytes can be
 * offered again after a restart. The central step is find: it picks the valid pair and clears the
 * folder's other files, and drop and keep build on it. The sequence lives in the file name alone,
 * while size and intact come from the values file. settle joins the removal with the client's
 * pending mark.
 */
#include "module/sync/session/kept_package.h"

#include "module/sync/doc_sync_client.h"
#include "util/app_exception.h"
#include "util/safe_save.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <nlohmann/json.hpp>

namespace {

// "<sequence>" holds the package, "<sequence>.json" its commit values; the values are written last,
// so a package without them was never kept whole.
const QString valuesSuffix = QStringLiteral(".json");

QString packagePath(const QString &folder, std::int64_t sequence)
{
    return QDir(folder).filePath(QString::number(sequence));
}

} // namespace

std::int64_t KeptPackage::fileSize() const
{
    return QFileInfo(file).size();
}

std::optional<KeptPackage> KeptPackage::find(const QString &folder)
{
    std::optional<KeptPackage> found;
    const QFileInfoList entries = QDir(folder).entryInfoList(QDir::Files, QDir::Name);
    for (const QFileInfo &entry : entries) {
        // Only values files are candidates: "12.json" gives sequence 12, and a name that is no
        // number is skipped.
        if (!entry.fileName().endsWith(valuesSuffix))
            continue;
        bool number = false;
        const std::int64_t sequence = entry.completeBaseName().toLongLong(&number);
        QFile values(entry.filePath());
        // The first valid pair in name order wins; the order is that of text, so "12.json" comes
        // before "9.json".
        if (!number || found || !values.open(QIODevice::ReadOnly))
            continue;
        const auto read = nlohmann::ordered_json::parse(values.readAll().toStdString(), nullptr, false);
        const QString package = packagePath(folder, sequence);
        if (!read.is_object() || !read.contains("size") || !read["size"].is_number_integer()
            || !QFileInfo::exists(package))
            continue;
        KeptPackage kept;
        kept.sequence = sequence;
        kept.file = package;
        kept.size = read.value("size", std::int64_t(0));
        kept.intact = read.value("intact", false);
        found = kept;
    }
    // Whatever is not the package found is a leftover of an interrupted keep.
    for (const QFileInfo &entry : entries) {
        if (!found || (entry.filePath() != found->file && entry.filePath() != found->file + valuesSuffix))
            QFile::remove(entry.filePath());
    }
    return found;
}

KeptPackage KeptPackage::keep(
    const QString &folder, const QString &file, std::int64_t sequence, std::int64_t size, bool intact)
{
    // The source file must lie outside the folder, because this clears the files there before the
    // copy is made.
    drop(folder);
    if (!QDir().mkpath(folder))
        throw AppException(QStringLiteral("无法创建文件夹:") + folder);
    KeptPackage kept;
    kept.sequence = sequence;
    kept.file = packagePath(folder, sequence);
    kept.size = size;
    kept.intact = intact;
    const QString part = kept.file + QStringLiteral(".part");
    // QFile::copy refuses an existing target, so a stale part file would make the copy fail.
    QFile::remove(part);
    if (!QFile::copy(file, part) || !QFile::rename(part, kept.file)) {
        QFile::remove(part);
        throw AppException(QStringLiteral("无法保存上传文件"));
    }
    const nlohmann::ordered_json values {{"size", size}, {"intact", intact}};
    const QString failure
        = SafeSave::write(kept.file + valuesSuffix, QByteArray::fromStdString(values.dump()));
    if (!failure.isEmpty())
        throw AppException(QStringLiteral("无法保存上传文件：") + failure);
    return kept;
}

void KeptPackage::drop(const QString &folder, std::optional<std::int64_t> reached)
{
    const std::optional<KeptPackage> kept = find(folder);
    // Leftovers are gone by now even if the kept package stays: with `reached` 7, a package of 7
    // is removed and one of 8 is not.
    if (!kept || (reached && kept->sequence > *reached))
        return;
    // The values go first: if the second removal never happens, the package alone no longer counts
    // as kept and the next find clears it.
    QFile::remove(kept->file + valuesSuffix);
    QFile::remove(kept->file);
}

QCoro::Task<> KeptPackage::settle(DocSyncClient &client, std::int64_t reached)
{
    drop(client.resourceManager().docCommitPath(), reached);
    auto settling = client.settlePendingCommit(reached);
    co_await std::move(settling);
}
