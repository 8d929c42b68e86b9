#include "entity/sync/error/sync_error_code.h"
#include "module/book/book_manager.h"
#include "module/book/chapter_manager.h"
#include "module/book/outline_manager.h"
#include "module/book/volume_manager.h"
#include "module/sync/fixture/broker_sync_fixture.h"
#include "module/sync/manager/sync_manager.h"
#include "tool/storage/local_value_storage.h"
#include "tool/tasks/detach_logged.h"

#include <QElapsedTimer>

#include <cstdlib>
#include <functional>
#include <iostream>
#include <random>
#include <set>

#include <gtest/gtest.h>

// Two devices of one account write into the same books through the program's managers while a
// seeded random script syncs them at random moments (checkouts and instant packages through a real
// push broker), makes the cloud fail, restarts the broker, and kills a device in the middle of a
// session. What a device's push link heard while the other ran reaches its cloud driver when it runs
// again, and the driver applies it. Afterwards both devices sync until quiet and must hold the same books,
// volumes, chapters and outlines, with every chapter edit either present or kept as a conflict the
// author can resolve.
//
// CI runs a fixed seed. By hand: CORVANE_CONVERGE_SEED=<number> or "random", CORVANE_CONVERGE_STEPS=<n>.

namespace {

constexpr std::uint64_t ciSeed = 20261215;
constexpr int ciSteps = 1000;

std::uint64_t seedFromEnvironment()
{
    const QByteArray given = qgetenv("CORVANE_CONVERGE_SEED");
    if (given.isEmpty())
        return ciSeed;
    if (given == "random")
        return (std::uint64_t(std::random_device {}()) << 32) | std::random_device {}();
    return given.toULongLong();
}

int stepsFromEnvironment()
{
    bool ok = false;
    const int given = qEnvironmentVariableIntValue("CORVANE_CONVERGE_STEPS", &ok);
    return ok && given > 0 ? given : ciSteps;
}

// One synchronised row as a device holds it, references as cids.
struct Row
{
    QString kind;
    qint64 id = 0;
    QString book;
    QString volume;
    QString title;
    QString content;
    qint64 trashedAt = 0;
    qint64 change = 0;
    qint64 conflict = 0;
    // Everything both devices must agree on.
    QString line;
};

using Rows = std::map<QString, Row>;

QString key(const QString &cid, const QString &attr, const QString &value)
{
    return cid + QChar(0x1f) + attr + QChar(0x1f) + value;
}

QString shortText(const QString &text)
{
    QString shown = text.size() <= 60 ? text : text.left(28) + QStringLiteral("…") + text.right(28);
    return shown.replace(QLatin1Char('\n'), QStringLiteral("⏎"));
}

} // namespace

class SyncConvergenceTest : public BrokerSyncFixture
{
protected:
    void SetUp() override
    {
        QDir().mkpath(path("settings"));
        waitFor(kv().preInit(path("settings")));
        BrokerSyncFixture::SetUp();
        clock.advance(1'700'000'000'000);
    }

    // The managers talk to the worker of the running device.
    void bridgeStarted() override
    {
        SyncManager::init(*process);
        uiEvents()(*process);
    }

    char deviceName() const { return current == Device::a ? 'A' : 'B'; }

    // ---- reading a device ----

    // The edit's text was made from the rows read when the step began; another device's package
    // applied since then would be overwritten by a record taken after it. The editor loads its record
    // and text together, so the engine's stale-record guard sees that; here the record is taken
    // first, and a text that moved on since the rows is refused the same way.
    void refuseIfChangedSince(const QString &table, const Row &row)
    {
        const QString now
            = text(QStringLiteral("SELECT `content` FROM `%1` WHERE `id` = %2").arg(table).arg(row.id));
        if (now != row.content)
            throw AppException(QStringLiteral("文档数据已过期 (the text moved on since the step began)"));
    }

    Rows readRows()
    {
        Rows rows;
        SqliteDatabase &db = WriterDatabaseUi::getWriteDatabase(uid).database();
        const auto read = [&](const QString &kind, const QString &sql,
                              const std::function<void(Row &, SqliteStatement &)> &fill) {
            auto statement = db.prepare(sql);
            while (statement.step()) {
                Row row;
                row.kind = kind;
                const QString cid = statement.columnText(0);
                row.id = statement.columnInt64(1);
                row.change = statement.columnInt64(2);
                row.conflict = statement.columnInt64(3);
                fill(row, statement);
                rows[cid] = row;
            }
        };
        const QString head = QStringLiteral("SELECT d.`cid`, e.`id`, d.`change`, d.`conflict`, ");
        read(QStringLiteral("book"),
            head
                + QStringLiteral(
                    "e.`name`, e.`intro`, e.`trashedAt` FROM `book` e JOIN `document` d ON d.`id` = e.`id`"),
            [](Row &row, SqliteStatement &s) {
                row.title = s.columnText(4);
                row.trashedAt = s.columnInt64(6);
                row.line = QStringList {row.title, s.columnText(5), QString::number(row.trashedAt)}.join('|');
            });
        read(QStringLiteral("volume"),
            head
                + QStringLiteral(
                    "e.`name`, b.`cid`, e.`sort`, e.`trashedAt` FROM `book_volume` e JOIN `document` d "
                    "ON d.`id` = e.`id` LEFT JOIN `document` b ON b.`id` = e.`bookId`"),
            [](Row &row, SqliteStatement &s) {
                row.title = s.columnText(4);
                row.book = s.columnText(5);
                row.trashedAt = s.columnInt64(7);
                row.line
                    = QStringList {row.book, row.title, s.columnText(6), QString::number(row.trashedAt)}.join(
                        '|');
            });
        read(QStringLiteral("chapter"),
            head
                + QStringLiteral(
                    "e.`title`, e.`content`, b.`cid`, v.`cid`, e.`sort`, e.`trashedAt`, e.`wordCount`, "
                    "e.`volumeId` FROM `book_chapter` e JOIN `document` d ON d.`id` = e.`id` "
                    "LEFT JOIN `document` b ON b.`id` = e.`bookId` "
                    "LEFT JOIN `document` v ON v.`id` = e.`volumeId`"),
            [](Row &row, SqliteStatement &s) {
                row.title = s.columnText(4);
                row.content = s.columnText(5);
                row.book = s.columnText(6);
                // A reference to a document this device does not have shows as such.
                row.volume = s.columnInt64(11) == 0 ? QString()
                    : s.columnText(7).isEmpty()     ? QStringLiteral("<missing volume>")
                                                    : s.columnText(7);
                row.trashedAt = s.columnInt64(9);
                row.line = QStringList {row.book, row.volume, row.title, row.content, s.columnText(8),
                    QString::number(row.trashedAt), s.columnText(10)}
                               .join('|');
            });
        read(QStringLiteral("outline"),
            head
                + QStringLiteral(
                    "e.`title`, e.`content`, b.`cid`, e.`type`, e.`updatedAt` FROM `book_outline` e "
                    "JOIN `document` d ON d.`id` = e.`id` LEFT JOIN `document` b ON b.`id` = e.`bookId`"),
            [](Row &row, SqliteStatement &s) {
                row.title = s.columnText(4);
                row.content = s.columnText(5);
                row.book = s.columnText(6);
                row.line
                    = QStringList {row.book, row.title, row.content, s.columnText(7), s.columnText(8)}.join(
                        '|');
            });
        return rows;
    }

    // The values kept aside for the author of every document in conflict: cid -> attr -> value.
    std::map<QString, std::map<QString, QString>> conflictCopies(const Rows &rows)
    {
        std::map<QString, std::map<QString, QString>> copies;
        for (const auto &[cid, row] : rows) {
            if (row.conflict == 0)
                continue;
            const std::optional<DocumentSpecialClient> other = waitFor(syncManager().getConflictData(row.id));
            if (!other)
                continue;
            for (const DocumentAttrPtr &attr : other->attrs)
                copies[cid][attr->mark()->key()] = attr->value().toString();
        }
        return copies;
    }

    // ---- the model ----

    void trace(const QString &line)
    {
        _trace << QStringLiteral("#%1 %2 %3").arg(_step).arg(deviceName()).arg(line);
    }

    // A value the author wrote (or that a document was created with).
    void wrote(const QString &cid, const QString &attr, const QString &value)
    {
        _written[cid][attr].insert(value);
    }
    // A value the author saw and replaced.
    void replaced(const QString &cid, const QString &attr, const QString &value)
    {
        _replaced.insert(key(cid, attr, value));
    }
    // The books and volumes each document was ever in (for the traces), and where it is now on the
    // device. A document that left the device since it was last seen there, and not by the author's
    // hand there, went with a deleted book or volume only when it lay in it on this device then, or
    // the author's last placement of it (on either device) was into it: the deletion reached it after
    // every edit it carried. Anything else that vanished is lost.
    void remember(const Rows &rows, Device device)
    {
        std::map<QString, std::set<QString>> &seen = _parents[device];
        const auto inDeleted = [this](const std::set<QString> &parents) {
            return std::any_of(parents.begin(), parents.end(),
                [this](const QString &parent) { return deletedByAuthor(parent); });
        };
        // A chapter goes with a volume that went with its book: repeat until nothing more is found.
        for (bool found = true; found;) {
            found = false;
            for (const auto &[cid, parents] : seen) {
                if (rows.count(cid) || deletedByAuthor(cid))
                    continue;
                const auto placed = _placed.find(cid);
                if (inDeleted(parents) || (placed != _placed.end() && inDeleted(placed->second))) {
                    _goneWith.insert(cid);
                    trace(QStringLiteral("  %1 went with its deleted book or volume").arg(cid));
                    found = true;
                }
            }
        }
        seen.clear();
        for (const auto &[cid, row] : rows) {
            std::set<QString> &now = seen[cid];
            for (const QString &parent : {row.book, row.volume}) {
                if (!parent.isEmpty()) {
                    _ancestors[cid].insert(parent);
                    now.insert(parent);
                }
            }
        }
    }

    // Runs one author action; what disappears from the device meanwhile was deleted by the author.
    void act(const QString &what, const std::function<void()> &action)
    {
        const Rows before = readRows();
        remember(before, current);
        try {
            action();
            trace(what);
        } catch (const AppException &error) {
            // A refusal the program shows the author (a book trashed meanwhile and so on).
            trace(what + QStringLiteral(" refused: ") + error.message());
        }
        const Rows after = readRows();
        for (const auto &[cid, row] : before) {
            if (!after.count(cid)) {
                _deleted.insert(cid);
                trace(QStringLiteral("  deleted %1 %2").arg(row.kind, cid));
            }
        }
        for (const auto &[cid, row] : after) {
            if (!before.count(cid))
                _created.insert(cid);
            // Made or moved by the author: where the author last put it.
            const auto was = before.find(cid);
            if (was == before.end() || was->second.book != row.book || was->second.volume != row.volume) {
                std::set<QString> &placed = _placed[cid];
                placed.clear();
                for (const QString &parent : {row.book, row.volume}) {
                    if (!parent.isEmpty())
                        placed.insert(parent);
                }
            }
        }
        remember(after, current);
    }

    // Deleted by the author, or lying in a book or volume the author deleted.
    bool deletedByAuthor(const QString &cid) const { return _deleted.count(cid) || _goneWith.count(cid); }

    // ---- random picks on the running device ----

    template<typename Pick> std::optional<std::pair<QString, Row>> pick(const Rows &rows, Pick &&fits)
    {
        std::vector<std::pair<QString, Row>> found;
        for (const auto &[cid, row] : rows) {
            if (fits(row))
                found.emplace_back(cid, row);
        }
        if (found.empty())
            return std::nullopt;
        return found[std::uniform_int_distribution<size_t>(0, found.size() - 1)(rng)];
    }

    bool chance(double p) { return std::uniform_real_distribution<double>(0, 1)(rng) < p; }
    int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }

    // A fresh text that changes the given one a little (the content travels as a difference).
    QString edited(const QString &base)
    {
        static const QStringList words {QStringLiteral("风起"), QStringLiteral("　　雪落无声。"),
            QStringLiteral("𠀀字碑"), QStringLiteral("<b>剑</b>"), QStringLiteral("夜色如墨，"),
            QStringLiteral("\n　　他笑了。")};
        QString text = base;
        // Cuts never split a surrogate pair.
        const auto boundary = [&text](qsizetype at) {
            return at > 0 && at < text.size() && text.at(at).isLowSurrogate() ? at - 1 : at;
        };
        if (text.size() > 2400) {
            const qsizetype from = boundary(below(int(text.size()) - 800));
            text.remove(from, boundary(from + 600) - from);
        }
        const QString mark
            = QStringLiteral("〔%1%2〕").arg(deviceName()).arg(_step) + words[below(int(words.size()))];
        text.insert(text.isEmpty() ? 0 : boundary(below(int(text.size()) + 1)), mark);
        return text;
    }
    QString title(const char *prefix)
    {
        return QStringLiteral("%1%2%3").arg(QLatin1String(prefix)).arg(deviceName()).arg(_step);
    }

    qint64 now()
    {
        clock.advance(1000);
        return clock.nowMs();
    }

    // ---- the author's actions ----

    void step()
    {
        const Rows rows = readRows();
        const auto live = [&](const Row &row) {
            if (row.trashedAt != 0)
                return false;
            auto book = rows.find(row.book);
            return row.kind == QLatin1String("book") || (book != rows.end() && book->second.trashedAt == 0);
        };
        const auto liveBook = pick(rows, [&](const Row &r) { return r.kind == "book" && r.trashedAt == 0; });
        const auto liveVolume = pick(rows, [&](const Row &r) { return r.kind == "volume" && live(r); });
        const auto liveChapter = pick(rows, [&](const Row &r) { return r.kind == "chapter" && live(r); });
        const auto trashedChapter
            = pick(rows, [&](const Row &r) { return r.kind == "chapter" && r.trashedAt != 0; });
        const auto outline = pick(rows, [&](const Row &r) { return r.kind == "outline"; });
        int liveBooks = 0;
        for (const auto &[cid, row] : rows)
            liveBooks += row.kind == "book" && row.trashedAt == 0;

        // Most steps are the author's writing; chapter edits are the most frequent of all.
        int roll = below(100);
        if (roll >= 91)
            roll = 24 + below(20);
        if (roll < 3 || !liveBook) {
            if (liveBooks >= 4)
                return;
            const QString name = title("书");
            act(QStringLiteral("create book"), [&] {
                const DocumentSpecialClient book
                    = waitFor(bookManager.create(name, FileValue {}, QStringLiteral("简介")));
                wrote(book.cid, "name", name);
            });
        } else if (roll < 5) {
            const QString name = title("新书名");
            act(QStringLiteral("rename book %1").arg(liveBook->first), [&] {
                waitFor(bookManager.modifyInfo(liveBook->second.id, name, std::nullopt, std::nullopt));
                replaced(liveBook->first, "name", liveBook->second.title);
                wrote(liveBook->first, "name", name);
            });
        } else if (roll < 6) {
            act(QStringLiteral("trash book %1").arg(liveBook->first),
                [&] { waitFor(bookManager.trash({liveBook->second.id})); });
        } else if (roll < 8) {
            const auto trashed
                = pick(rows, [&](const Row &r) { return r.kind == "book" && r.trashedAt != 0; });
            if (!trashed)
                return;
            if (chance(0.5))
                act(QStringLiteral("recover book %1").arg(trashed->first),
                    [&] { waitFor(bookManager.recover(trashed->second.id)); });
            else
                act(QStringLiteral("delete book %1").arg(trashed->first),
                    [&] { waitFor(bookManager.remove({trashed->second.id})); });
        } else if (roll < 12) {
            const QString name = title("卷");
            act(QStringLiteral("create volume in %1").arg(liveBook->first), [&] {
                const DocumentSpecialClient volume = waitFor(volumes.createVolume(liveBook->second.id, name));
                wrote(volume.cid, "name", name);
            });
        } else if (roll < 14) {
            if (!liveVolume)
                return;
            const QString name = title("改卷");
            act(QStringLiteral("rename volume %1").arg(liveVolume->first), [&] {
                waitFor(volumes.modifyName(liveVolume->second.id, name));
                replaced(liveVolume->first, "name", liveVolume->second.title);
                wrote(liveVolume->first, "name", name);
            });
        } else if (roll < 15) {
            if (!liveVolume)
                return;
            act(QStringLiteral("trash volume %1").arg(liveVolume->first), [&] {
                waitFor(volumes.trashVolume(rows.at(liveVolume->second.book).id, liveVolume->second.id));
            });
        } else if (roll < 24) {
            std::int64_t volumeId = 0;
            if (liveVolume && liveVolume->second.book == liveBook->first && chance(0.7))
                volumeId = liveVolume->second.id;
            const QString name = title("章");
            const QString text = edited(QString());
            const QString in = volumeId != 0 ? liveBook->first + QStringLiteral(" / ") + liveVolume->first
                                             : liveBook->first;
            act(QStringLiteral("create chapter in %1").arg(in), [&] {
                NewChapterOptions options;
                options.now = now();
                const DocumentSpecialClient chapter = waitFor(chapters.createNewChapter(
                    liveBook->second.id, volumeId, name, text, false, text.size(), options));
                wrote(chapter.cid, "title", name);
                wrote(chapter.cid, "content", text);
            });
        } else if (roll < 44) {
            if (!liveChapter)
                return;
            const QString text = edited(liveChapter->second.content);
            act(QStringLiteral("edit chapter %1 -> %2").arg(liveChapter->first, shortText(text)), [&] {
                const std::optional<DocumentClient> record
                    = waitFor(syncManager().getDocumentClient(liveChapter->second.id));
                refuseIfChangedSince(QStringLiteral("book_chapter"), liveChapter->second);
                ChapterEdit edit;
                edit.content = text;
                edit.wordCount = text.size();
                edit.updatedAt = now();
                edit.normalUrgency = chance(0.5);
                waitFor(chapters.modifyChapter(*record, edit));
                replaced(liveChapter->first, "content", liveChapter->second.content);
                wrote(liveChapter->first, "content", text);
            });
        } else if (roll < 48) {
            if (!liveChapter)
                return;
            const QString name = title("改章");
            act(QStringLiteral("retitle chapter %1 -> %2").arg(liveChapter->first, name), [&] {
                waitFor(chapters.modifyTitle(liveChapter->second.id, name));
                replaced(liveChapter->first, "title", liveChapter->second.title);
                wrote(liveChapter->first, "title", name);
            });
        } else if (roll < 52) {
            if (!liveChapter)
                return;
            const auto target = pick(rows, [&](const Row &r) {
                return r.kind == "volume" && r.trashedAt == 0 && r.book == liveChapter->second.book;
            });
            const std::int64_t volumeId = target && chance(0.8) ? target->second.id : 0;
            act(QStringLiteral("move chapter %1 to %2")
                    .arg(liveChapter->first, target ? target->first : "top"),
                [&] {
                    waitFor(chapters.moveToVolume(
                        rows.at(liveChapter->second.book).id, {liveChapter->second.id}, volumeId));
                });
        } else if (roll < 55) {
            if (!liveChapter)
                return;
            act(QStringLiteral("trash chapter %1").arg(liveChapter->first),
                [&] { waitFor(chapters.trashChapter(liveChapter->second.id)); });
        } else if (roll < 58) {
            if (!trashedChapter)
                return;
            const Row &row = trashedChapter->second;
            const std::int64_t volumeId
                = row.volume.isEmpty() || !rows.count(row.volume) ? 0 : rows.at(row.volume).id;
            const std::int64_t bookId = rows.count(row.book) ? rows.at(row.book).id : 0;
            if (chance(0.6))
                act(QStringLiteral("recover chapter %1").arg(trashedChapter->first),
                    [&] { waitFor(chapters.recoverChapter(row.id, volumeId)); });
            else
                act(QStringLiteral("delete chapter %1").arg(trashedChapter->first),
                    [&] { waitFor(chapters.deleteChapters(bookId, {row.id}, {volumeId})); });
        } else if (roll < 61) {
            const QString name = title("纲");
            const QString text = edited(QString());
            act(QStringLiteral("create outline in %1").arg(liveBook->first), [&] {
                const DocumentSpecialClient created
                    = waitFor(outlines.createNewOutline(liveBook->second.id, 1, name, text, text.size()));
                wrote(created.cid, "title", name);
                wrote(created.cid, "content", text);
            });
        } else if (roll < 67) {
            if (!outline)
                return;
            const QString text = edited(outline->second.content);
            act(QStringLiteral("edit outline %1").arg(outline->first), [&] {
                const std::optional<DocumentClient> record
                    = waitFor(syncManager().getDocumentClient(outline->second.id));
                refuseIfChangedSince(QStringLiteral("book_outline"), outline->second);
                OutlineManager::OutlineEdit edit;
                edit.content = text;
                edit.updatedAt = now();
                waitFor(outlines.modifyOutline(*record, chance(0.5), edit));
                replaced(outline->first, "content", outline->second.content);
                wrote(outline->first, "content", text);
            });
        } else if (roll < 68) {
            if (!outline)
                return;
            act(QStringLiteral("delete outline %1").arg(outline->first),
                [&] { waitFor(outlines.deleteOutline(outline->second.id)); });
        } else if (roll < 70) {
            resolveOne(rows);
        } else if (roll < 80) {
            syncOnce();
        } else if (roll < 84) {
            switchDevice();
        } else if (roll < 89) {
            fault();
            syncOnce();
        } else {
            killMidSession();
        }
    }

    // The author settles one conflict, keeping either side.
    void resolveOne(const Rows &rows)
    {
        const auto conflicted = pick(rows, [](const Row &r) { return r.conflict != 0; });
        if (!conflicted)
            return;
        resolve(conflicted->first, conflicted->second, chance(0.5));
    }

    void resolve(const QString &cid, const Row &row, bool keepLocal)
    {
        act(QStringLiteral("resolve %1 keeping %2").arg(cid, keepLocal ? "local" : "remote"), [&] {
            const std::optional<DocumentSpecialClient> other = waitFor(syncManager().getConflictData(row.id));
            if (!other)
                return;
            waitFor(syncManager().resolveConflict(*other, keepLocal));
            // The side the author let go of was seen and replaced.
            for (const DocumentAttrPtr &attr : other->attrs) {
                const QString name = attr->mark()->key();
                const QString remote = attr->value().toString();
                const QString local = name == "title" ? row.title
                    : name == "content"               ? row.content
                                                      : QString();
                replaced(cid, name, keepLocal ? remote : local);
            }
        });
    }

    // ---- sync, faults and kills ----

    // A session as the author's sync button runs it (a checkout), or now and then one that tries an
    // instant package over the push link first.
    QString syncOnce(bool checkout = false)
    {
        const bool instant = !checkout && chance(0.4);
        idle();
        QString failure;
        try {
            failure = instant ? instantSync() : sync();
        } catch (const AppException &error) {
            // Refused, as the author's sync button is while a session runs.
            failure = error.message();
        }
        // A package that does not come down whole: what the store holds against what was announced.
        if (failure.startsWith(QStringLiteral("数据下载失败 qq "))) {
            const std::uint32_t sequence = failure.section(QLatin1Char(' '), 2, 2).toUInt();
            const auto packages = service.packages();
            const auto package = packages.find(sequence);
            const std::optional<std::string> stored = cos.object(cos.keyPrefix() + std::to_string(sequence));
            failure += QStringLiteral(" [store holds %1, committed %2]")
                           .arg(stored ? QString::number(stored->size()) : QStringLiteral("nothing"))
                           .arg(package == packages.end() ? QStringLiteral("nothing")
                                                          : QString::number(package->second.filesize));
        }
        trace(QStringLiteral("sync%1 %2 (cloud at %3)")
                  .arg(instant ? QStringLiteral(" instant") : QString())
                  .arg(failure.isEmpty() ? QStringLiteral("ok") : QStringLiteral("failed: ") + failure)
                  .arg(service.sequence()));
        return failure;
    }

    // An instant session waits for the service's answer; when none comes over the push link, its five
    // seconds pass on the driver's clock.
    QString instantSync()
    {
        auto held = std::make_shared<Instant>();
        onWorker<void>([held]() -> QCoro::Task<> {
            [](std::shared_ptr<Instant> into) -> QCoro::Task<> {
                DocSyncClient &engine = WriterSync::instance().engine();
                try {
                    auto syncing = engine.sync(true);
                    co_await std::move(syncing);
                    into->failure = failureText(engine.lastSyncException());
                } catch (const AppException &error) {
                    into->failure = error.message();
                }
                into->done = true;
            }(held);
            co_return;
        });
        if (!runSessions([&held] { return held->done; }))
            ADD_FAILURE() << "an instant session does not end\n" << where();
        return held->failure;
    }

    // What the running device's sessions have reported: the events of their listener and the
    // notices of the documents they changed.
    qsizetype heard() const { return listened.size() + notices.size(); }

    // Runs the event loop until `done`. A session that reports nothing for 300 ms may wait for an
    // answer that does not come over the push link: its five seconds pass on the driver's clock. A
    // session that reports something (a package downloaded or applied) is only slow and is waited
    // for, however busy the machine is. It does not end when twenty such waits and a minute pass
    // without a report.
    bool runSessions(const std::function<bool()> &done, const std::function<void()> &eachTurn = {})
    {
        QElapsedTimer sinceReport;
        sinceReport.start();
        for (int turn = 0, quiet = 0; (quiet < 20 || sinceReport.elapsed() < 60'000) && turn < 2000; ++turn) {
            if (eachTurn)
                eachTurn();
            const qsizetype before = heard();
            QElapsedTimer timer;
            timer.start();
            while (timer.elapsed() < 300) {
                if (done())
                    return true;
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            }
            if (heard() != before) {
                sinceReport.restart();
                continue;
            }
            ++quiet;
            advance(WriteSyncCloud::responseTimeout.count() * 1000);
        }
        return done();
    }

    // Lets the running device's driver finish what it began (a session at its start, packages the
    // push link brought); a session waiting for an answer that does not come sees its five seconds
    // pass.
    void idle()
    {
        const auto resting = [this] {
            return onWorker<bool>([]() -> QCoro::Task<bool> {
                co_return WriterSync::instance().engine().syncStartTime() == 0;
            });
        };
        const auto takeRequests = [this] {
            requestsTaken();
            advance(0);
        };
        if (!runSessions(resting, takeRequests))
            ADD_FAILURE() << "the driver does not come to rest\n" << where();
    }

    // The other device runs; its driver applies what its push link heard meanwhile.
    void switchDevice()
    {
        runOn(current == Device::a ? Device::b : Device::a);
        trace(QStringLiteral("now running"));
        idle();
    }

    // The push broker dies; a session runs without it; the broker comes back and both links connect
    // again by their back-off.
    void restartBroker()
    {
        broker.stop();
        trace("push broker stopped");
        syncOnce();
        broker.start();
        startResponder();
        const std::map<Device, int> before = subscriptions;
        const bool back = waitUntil([&] {
            linkClock.advance(1000);
            return subscriptions[Device::a] > before.at(Device::a)
                && subscriptions[Device::b] > before.at(Device::b);
        });
        EXPECT_TRUE(back) << "the push links do not come back\n" << where();
        trace("push broker back");
        idle();
    }

    void fault()
    {
        switch (below(7)) {
        case 0:
            cos.refuseNext(500);
            trace("store refuses the next request");
            break;
        case 1:
            cos.dropNext();
            trace("store drops the next transfer");
            break;
        case 2:
            service.commitErrorNext(SyncErrorCode::invalidUpload);
            trace("service refuses the next commit");
            break;
        case 3:
            service.failNext("/sync/checkout", 500, "服务端出错");
            trace("service fails the next checkout");
            break;
        case 4:
            cos.expireCredential();
            trace("store credential expires");
            break;
        case 5:
            restartBroker();
            break;
        default:
            service.restart();
            cos.restart();
            trace("service and store restarted");
            break;
        }
    }

    // A session starts and the device is killed at a random point of it, then started again.
    void killMidSession()
    {
        static const QStringList points {QString(), QStringLiteral("onSyncStart"),
            QStringLiteral("onDownloadStart"), QStringLiteral("onParseProgress"),
            QStringLiteral("onUploadStart"), QStringLiteral("onUploadCommit")};
        const QString point = points[below(int(points.size()))];
        idle();
        listened.clear();
        onWorker<void>([]() -> QCoro::Task<> {
            detachLogged(
                WriterSync::instance().engine().sync(false), QStringLiteral("SyncConvergenceTest.kill"));
            co_return;
        });
        if (!point.isEmpty()) {
            QElapsedTimer timer;
            timer.start();
            const auto reached = [&] {
                for (const QString &event : std::as_const(listened)) {
                    if (event.startsWith(point) || event.startsWith(QStringLiteral("onSyncFinish")))
                        return true;
                }
                return false;
            };
            while (!reached() && timer.elapsed() < 3000)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        trace(QStringLiteral("killed at %1 after [%2]")
                  .arg(point.isEmpty() ? "start" : point, listened.join(", ")));
        restartDevice();
    }

    // Both devices sync in turn until a whole round changes nothing.
    bool syncUntilQuiet()
    {
        for (int round = 0; round < 12; ++round) {
            const std::uint32_t before = service.sequence();
            bool clean = true;
            for (int i = 0; i < 2; ++i) {
                clean = syncOnce(true).isEmpty() && clean;
                clean = waiting() == 0 && localSequence() == service.sequence() && clean;
                switchDevice();
            }
            if (clean && service.sequence() == before)
                return true;
        }
        return false;
    }

    int waiting()
    {
        return scalar(QStringLiteral("SELECT count(*) FROM document WHERE `change` != 0 AND `conflict` = 0"));
    }

    // ---- the checks ----

    QString traceOf(const QString &cid) const
    {
        // The document's own lines and those of the books and volumes it was ever in.
        QStringList names {cid};
        if (auto it = _ancestors.find(cid); it != _ancestors.end()) {
            for (const QString &ancestor : it->second)
                names << ancestor;
        }
        const auto named = [&names](const QString &line) {
            return std::any_of(
                names.begin(), names.end(), [&line](const QString &name) { return line.contains(name); });
        };
        QStringList lines;
        for (const QString &line : _trace) {
            if (named(line) || line.contains(QStringLiteral(" sync "))
                || line.contains(QStringLiteral(" killed ")) || line.contains(QStringLiteral(" now running")))
                lines << line;
        }
        return lines.join('\n');
    }

    std::string where(const QString &cid = QString()) const
    {
        return QStringLiteral("seed %1, %2 steps; trace%3:\n%4")
            .arg(seed)
            .arg(steps)
            .arg(cid.isEmpty() ? QString() : QStringLiteral(" of ") + cid)
            .arg(cid.isEmpty() ? _trace.mid(std::max<qsizetype>(0, _trace.size() - 60)).join('\n')
                               : traceOf(cid))
            .toStdString();
    }

    // Every document the author made and did not delete is on both devices; both hold the same
    // values except where a conflict waits for the author; every chapter edit is present, replaced
    // knowingly, or kept as a conflict.
    //
    // A deletion wins over every change made meanwhile on either side: a package deleting a document
    // deletes it even with edits of this device waiting, and a change of a document deleted here is
    // dropped; a document lying in a deleted book or volume when the deletion is made or applied goes
    // with it there, and its own deletion travels on. So at rest a document the author deleted, or
    // that went with a book or volume the author deleted, is on neither device.
    void checkQuiet(const Rows &a, const Rows &b,
        const std::map<QString, std::map<QString, QString>> &copiesA,
        const std::map<QString, std::map<QString, QString>> &copiesB)
    {
        for (const QString &cid : _created) {
            if (deletedByAuthor(cid)) {
                const QString on
                    = QStringLiteral("%1%2").arg(a.count(cid) ? QStringLiteral(" on A") : QString(),
                        b.count(cid) ? QStringLiteral(" on B") : QString());
                EXPECT_TRUE(on.isEmpty())
                    << (_deleted.count(cid) ? "deleted " : "gone with its book or volume ")
                    << cid.toStdString() << " came back" << on.toStdString() << "\n"
                    << where(cid);
                continue;
            }
            EXPECT_TRUE(a.count(cid)) << cid.toStdString() << " lost on A\n" << where(cid);
            EXPECT_TRUE(b.count(cid)) << cid.toStdString() << " lost on B\n" << where(cid);
        }
        for (const auto &[cid, row] : a) {
            auto other = b.find(cid);
            if (other == b.end()) {
                ADD_FAILURE() << row.kind.toStdString() << " " << cid.toStdString() << " only on A\n"
                              << where(cid);
                continue;
            }
            if (row.conflict == 0 && other->second.conflict == 0) {
                EXPECT_EQ(row.line, other->second.line)
                    << row.kind.toStdString() << " " << cid.toStdString() << " differs\n"
                    << where(cid);
            }
        }
        for (const auto &[cid, row] : b) {
            if (!a.count(cid))
                ADD_FAILURE() << row.kind.toStdString() << " " << cid.toStdString() << " only on B\n"
                              << where(cid);
        }
        for (const auto &[cid, attrs] : _written) {
            if (!a.count(cid) || !b.count(cid))
                continue;
            const Row &onA = a.at(cid);
            const Row &onB = b.at(cid);
            for (const auto &[attr, values] : attrs) {
                const auto held = [&](const Row &row) { return attr == "content" ? row.content : row.title; };
                const auto copy = [&](const std::map<QString, std::map<QString, QString>> &copies) {
                    auto doc = copies.find(cid);
                    if (doc == copies.end())
                        return QString();
                    auto value = doc->second.find(attr);
                    return value == doc->second.end() ? QString() : value->second;
                };
                // What the devices show now was written by the author (nothing replaced comes back).
                for (const QString &shown : {held(onA), held(onB)}) {
                    EXPECT_TRUE(values.count(shown))
                        << onA.kind.toStdString() << " " << cid.toStdString() << " " << attr.toStdString()
                        << " shows a value nobody wrote: " << shortText(shown).toStdString() << "\n"
                        << where(cid);
                }
                // Outlines keep the latest and names the last one synced; a chapter keeps every edit.
                if (onA.kind != "chapter")
                    continue;
                for (const QString &value : values) {
                    const bool present = value == held(onA) || value == held(onB) || value == copy(copiesA)
                        || value == copy(copiesB) || _replaced.count(key(cid, attr, value));
                    EXPECT_TRUE(present)
                        << "chapter " << cid.toStdString() << " lost the " << attr.toStdString() << " edit "
                        << shortText(value).toStdString() << "\n"
                        << where(cid);
                }
            }
        }
    }

    void run()
    {
        std::cout << "convergence run: seed " << seed << ", " << steps << " steps" << std::endl;
        for (_step = 1; _step <= steps && !HasFatalFailure(); ++_step)
            step();
        _step = steps + 1;
        // Faults injected last may still wait for a request.
        cos.refuseNext(0, 0);
        cos.dropNext(0);
        ASSERT_TRUE(syncUntilQuiet()) << "the devices do not come to rest\n" << where();

        switchTo(Device::a);
        const Rows a = readRows();
        const auto copiesA = conflictCopies(a);
        switchTo(Device::b);
        const Rows b = readRows();
        const auto copiesB = conflictCopies(b);
        remember(a, Device::a);
        remember(b, Device::b);
        checkQuiet(a, b, copiesA, copiesB);
        if (HasFailure())
            return;

        // The author settles every conflict; then both devices are the same.
        for (const Device device : {Device::b, Device::a}) {
            switchTo(device);
            const Rows rows = readRows();
            for (const auto &[cid, row] : rows) {
                if (row.conflict != 0)
                    resolve(cid, row, chance(0.5));
            }
        }
        ASSERT_TRUE(syncUntilQuiet()) << "the devices do not come to rest after the conflicts\n" << where();
        switchTo(Device::a);
        const Rows finalA = readRows();
        switchTo(Device::b);
        const Rows finalB = readRows();
        remember(finalA, Device::a);
        remember(finalB, Device::b);
        checkQuiet(finalA, finalB, {}, {});
        for (const auto &[cid, row] : finalA)
            EXPECT_EQ(row.conflict, 0) << cid.toStdString() << "\n" << where(cid);
        for (const auto &[cid, row] : finalB)
            EXPECT_EQ(row.conflict, 0) << cid.toStdString() << "\n" << where(cid);
        std::cout << "convergence run: " << finalA.size() << " documents on each device, cloud at "
                  << service.sequence() << ", " << service.refusedAfterKill()
                  << " calls of killed devices refused" << std::endl;
    }

    struct Instant
    {
        bool done = false;
        QString failure;
    };

    ManualScheduler clock;
    BookManager bookManager {&clock};
    VolumeManager volumes {&clock};
    ChapterManager chapters {&clock};
    OutlineManager outlines {&clock};
    std::uint64_t seed = seedFromEnvironment();
    int steps = stepsFromEnvironment();
    std::mt19937_64 rng {seed};

private:
    int _step = 0;
    QStringList _trace;
    std::map<QString, std::map<QString, std::set<QString>>> _written;
    std::set<QString> _replaced;
    std::set<QString> _created;
    std::set<QString> _deleted;
    std::map<QString, std::set<QString>> _ancestors;
    std::map<Device, std::map<QString, std::set<QString>>> _parents;
    std::map<QString, std::set<QString>> _placed;
    std::set<QString> _goneWith;
};

TEST_F(SyncConvergenceTest, TwoDevicesComeToTheSameBooksAndLoseNoEdit)
{
    run();
}
