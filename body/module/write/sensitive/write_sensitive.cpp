/*
 * Gathers the words to look for from up to three sources, each behind a stored switch, and keeps
 * one stored counter beside them. The switch setters and the methods that add or delete custom
 * words make their change first and then bump the counter, so a detector comparing counters knows
 * to call getKeywords again. Custom words live in a box that box() opens at first use and
 * destroy() closes.
 */
#include "module/write/sensitive/write_sensitive.h"

#include "data/database/box/dataset.h"
#include "module/write/write_setting.h"
#include "tool/storage/local_value_storage.h"
#include "tool/tasks/detach_logged.h"
#include "util/app_exception.h"
#include "util/global_slate.h"

#include <QFile>

#include <optional>

namespace {

const QString counterKey = QStringLiteral("sensitiveWordUpdate");

// The static value is the cache behind sensitiveWordUpdate. The member beside it is constructed
// once, at the first call, and carries a callback that empties the cache, after which the settings
// are read again.
std::optional<std::int64_t> &counter()
{
    static std::optional<std::int64_t> value;
    static const GlobalSlate::Member joined("WriteSensitive.counter", [] { value.reset(); });
    return value;
}

void storeSwitch(const QString &key, bool on)
{
    detachLogged(kv().setBool(key, on), QStringLiteral("WriteSensitive.switch"));
    WriteSensitive::bumpSensitiveWordUpdate();
}

} // namespace

WriteSensitive::~WriteSensitive()
{
    destroy();
}

std::int64_t WriteSensitive::sensitiveWordUpdate()
{
    // With nothing stored the counter starts at 1, so the first bump writes 2.
    if (!counter())
        counter() = kv().getInt(counterKey).value_or(1);
    return *counter();
}

void WriteSensitive::bumpSensitiveWordUpdate()
{
    // Going through sensitiveWordUpdate makes a bump before the first read continue from the
    // stored value: with 7 stored, 8 is cached and written. The cache moves at once, so detectors
    // need not wait for the detached write.
    counter() = sensitiveWordUpdate() + 1;
    detachLogged(kv().setInt(counterKey, *counter()), QStringLiteral("WriteSensitive.counter"));
}

void WriteSensitive::resetForTests()
{
    counter().reset();
}

bool WriteSensitive::isSystemType()
{
    return kv().getBool(WriteSettingKey::detectSystemType).value_or(true);
}

bool WriteSensitive::isCloudType()
{
    return kv().getBool(WriteSettingKey::detectCloudType).value_or(false);
}

bool WriteSensitive::isCustomType()
{
    return kv().getBool(WriteSettingKey::detectCustomType).value_or(false);
}

void WriteSensitive::setSystemType(bool on)
{
    storeSwitch(WriteSettingKey::detectSystemType, on);
}

void WriteSensitive::setCloudType(bool on)
{
    storeSwitch(WriteSettingKey::detectCloudType, on);
}

void WriteSensitive::setCustomType(bool on)
{
    storeSwitch(WriteSettingKey::detectCustomType, on);
}

Box &WriteSensitive::box()
{
    if (!_box)
        _box = Dataset::openBox(boxName);
    return *_box;
}

void WriteSensitive::destroy()
{
    // The reset pointer makes a second call do nothing, so the destructor may follow an explicit
    // destroy(). A reference from box() must not be used after this.
    if (_box)
        Dataset::closeBox(_box);
    _box.reset();
}

QCoro::Task<QSet<QString>> WriteSensitive::getKeywords()
{
    // The set merges a word that several sources list.
    QSet<QString> words;
    const auto add = [&words](const QStringList &list) {
        for (const QString &word : list)
            words.insert(word);
    };
    if (isSystemType()) {
        auto loading = loadSystemLexiconData();
        const QStringList list = co_await std::move(loading);
        add(list);
    }
    if (isCloudType()) {
        auto loading = loadCloudLexiconData();
        const QStringList list = co_await std::move(loading);
        add(list);
    }
    if (isCustomType()) {
        auto loading = loadCustomLexiconData();
        const QStringList list = co_await std::move(loading);
        add(list);
    }
    co_return words;
}

QCoro::Task<QStringList> WriteSensitive::loadSystemLexiconData()
{
    QFile asset(systemAsset);
    // The exception passes through getKeywords too, so its caller gets no partial set.
    if (!asset.open(QIODevice::ReadOnly))
        throw AppException(QStringLiteral("无法读取敏感词库：") + asset.errorString());
    // The split keeps empty pieces, such as the one after a final line break; putWord leaves them
    // out by its minimum length.
    co_return QString::fromUtf8(asset.readAll()).split(QLatin1Char('\n'));
}

QCoro::Task<QStringList> WriteSensitive::loadCloudLexiconData()
{
    // No cloud list is offered; the switch adds nothing.
    co_return QStringList();
}

QCoro::Task<QStringList> WriteSensitive::loadCustomLexiconData()
{
    QStringList words;
    for (const auto &[key, record] : box().entries()) {
        if (const SensitiveWord *word = std::get_if<SensitiveWord>(&record))
            words.append(word->word);
    }
    co_return words;
}

QCoro::Task<QList<CustomSensitiveWord>> WriteSensitive::getCustomWords()
{
    QList<CustomSensitiveWord> words;
    for (const auto &[key, record] : box().entries()) {
        const SensitiveWord *word = std::get_if<SensitiveWord>(&record);
        const qint64 *number = std::get_if<qint64>(&key);
        // The dialog hands the key back to deleteCustomWordByKey, so a record is listed only under
        // a numeric key, while loadCustomLexiconData takes words under other keys as well.
        if (word && number)
            words.append(CustomSensitiveWord {*number, word->word});
    }
    co_return words;
}

QCoro::Task<> WriteSensitive::addCustomWords(QStringList words)
{
    Box &store = box();
    QList<QPair<BoxKey, BoxRecord>> entries;
    qint64 next = 0;
    // New keys start one past the largest numeric key: with 0, 1 and 4 stored, the next word gets
    // 5 and the gap stays. Without numeric keys they start at 0.
    for (const BoxKey &key : store.keys()) {
        if (const qint64 *number = std::get_if<qint64>(&key))
            next = std::max(next, *number + 1);
    }
    for (QString word : std::as_const(words)) {
        word.remove(QLatin1Char(' '));
        if (word.isEmpty())
            continue;
        entries.append({BoxKey(next++), BoxRecord(SensitiveWord {word})});
    }
    if (!entries.isEmpty())
        store.putAll(entries);
    bumpSensitiveWordUpdate();
    co_return;
}

QCoro::Task<> WriteSensitive::deleteCustomWordByKey(std::int64_t key)
{
    box().remove(BoxKey(qint64(key)));
    bumpSensitiveWordUpdate();
    co_return;
}
