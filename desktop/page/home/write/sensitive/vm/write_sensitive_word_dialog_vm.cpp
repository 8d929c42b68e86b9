/*
 * Keeps the state of the sensitive-word dialog and runs its slow work as coroutines: loading and
 * changing the author's own words, scanning the text and rewriting it. Changes to the shown state
 * are announced through one signal without arguments, so listeners read the state again. Methods
 * that use the object after a wait hold a QPointer, as the dialog may close meanwhile. A check
 * fills the hits, from which the rewrite takes its words, so it has to finish first.
 */
#include "desktop/page/home/write/sensitive/vm/write_sensitive_word_dialog_vm.h"

#include "module/write/sensitive/sensitive_rewrite.h"
#include "module/write/sensitive/sensitive_word_filter.h"
#include "module/write/write_setting.h"
#include "tool/log/common_log.h"
#include "tool/tasks/background.h"
#include "tool/tasks/detach_logged.h"

#include <QPointer>
#include <QSet>

WriteSensitiveWordDialogVm::WriteSensitiveWordDialogVm(QString scannedText, QObject *parent)
    : BaseViewModel(false, parent)
    , _scannedText(std::move(scannedText))
    , _systemType(WriteSensitive::isSystemType())
    , _cloudType(WriteSensitive::isCloudType())
    , _customType(WriteSensitive::isCustomType())
    , _realTime(WriteSetting::autoDetectSensitive())
{ }

void WriteSensitiveWordDialogVm::ready()
{
    BaseViewModel::ready();
    // Runs detached, so the dialog is usable before the own words arrive; changed() announces
    // them.
    detachLogged(loadSensitiveWords(), QStringLiteral("WriteSensitiveWordDialogVm.loadSensitiveWords"));
}

// Stores all three flags whichever was toggled. The cloud flag has no toggle here, so the value
// read in the constructor is written back.
void WriteSensitiveWordDialogVm::updateDetectType()
{
    WriteSensitive::setSystemType(_systemType);
    WriteSensitive::setCloudType(_cloudType);
    WriteSensitive::setCustomType(_customType);
    emit changed();
}

void WriteSensitiveWordDialogVm::toggleSystemType()
{
    _systemType = !_systemType;
    updateDetectType();
}

void WriteSensitiveWordDialogVm::toggleCustomType()
{
    _customType = !_customType;
    updateDetectType();
}

QCoro::Task<> WriteSensitiveWordDialogVm::setRealTime(bool on)
{
    // The switch moves before the value is stored. Nothing touches the object after the wait, so
    // no QPointer is needed.
    _realTime = on;
    emit changed();
    auto storing = WriteSetting::autoDetectSensitive(on);
    co_await std::move(storing);
}

void WriteSensitiveWordDialogVm::setMode(int mode)
{
    _mode = mode;
    emit changed();
}

void WriteSensitiveWordDialogVm::backToPreparation()
{
    _viewState = preparation;
    emit changed();
}

QCoro::Task<> WriteSensitiveWordDialogVm::loadSensitiveWords()
{
    QPointer<WriteSensitiveWordDialogVm> self(this);
    // Lives in the coroutine's frame and so outlasts the wait.
    WriteSensitive lexicon;
    auto reading = lexicon.getCustomWords();
    const QList<CustomSensitiveWord> words = co_await std::move(reading);
    if (!self)
        co_return;
    self->_customWords = words;
    emit self->changed();
}

// With "丁戊" stored, "甲 乙、丙、甲乙、丁戊" yields just "甲乙": the space goes first, "丙" is too short, the
// second "甲乙" is a duplicate and "丁戊" is known.
QStringList WriteSensitiveWordDialogVm::newWords(
    const QString &input, const QList<CustomSensitiveWord> &stored)
{
    QString text = input;
    text.remove(QLatin1Char(' '));
    text.remove(QChar(0x3000));
    QSet<QString> known;
    for (const CustomSensitiveWord &word : stored)
        known.insert(word.word);
    QStringList words;
    for (const QString &piece : text.split(QChar(0x3001), Qt::SkipEmptyParts)) {
        // The filter never finds a word of one character.
        if (piece.size() < 2 || known.contains(piece))
            continue;
        // Accepted pieces join the stored words, so a repetition later in the input is dropped.
        known.insert(piece);
        words << piece;
    }
    return words;
}

// Also answers true when no new word is left, in which case nothing is written or reloaded.
QCoro::Task<bool> WriteSensitiveWordDialogVm::addCustomWords(QString input)
{
    if (input.size() < 2) {
        showFail(tooShort);
        co_return false;
    }
    const QStringList words = newWords(input, _customWords);
    if (!words.isEmpty()) {
        QPointer<WriteSensitiveWordDialogVm> self(this);
        {
            WriteSensitive lexicon;
            auto adding = lexicon.addCustomWords(words);
            co_await std::move(adding);
        }
        // The words are stored by now, so the answer stays true; just the reload is skipped.
        if (!self)
            co_return true;
        auto loading = self->loadSensitiveWords();
        co_await std::move(loading);
    }
    co_return true;
}

QCoro::Task<> WriteSensitiveWordDialogVm::deleteCustomWord(std::int64_t key)
{
    QPointer<WriteSensitiveWordDialogVm> self(this);
    {
        WriteSensitive lexicon;
        auto deleting = lexicon.deleteCustomWordByKey(key);
        co_await std::move(deleting);
    }
    if (!self)
        co_return;
    auto loading = self->loadSensitiveWords();
    co_await std::move(loading);
}

QCoro::Task<> WriteSensitiveWordDialogVm::checkSensitiveWord()
{
    if (!canCheck())
        co_return;
    // Numbers the checks so that the newest wins: if check 2 starts while check 1 waits, check 1
    // finds 2 in _checkId and drops its result.
    const std::uint64_t id = ++_checkId;
    QPointer<WriteSensitiveWordDialogVm> self(this);
    QSet<QString> words;
    {
        WriteSensitive lexicon;
        auto gathering = lexicon.getKeywords();
        words = co_await std::move(gathering);
    }
    if (!self || id != self->_checkId)
        co_return;
    // Captures copies, because the scan runs on another thread and the dialog may be deleted
    // before it ends.
    auto scan = [words, text = self->_scannedText] {
        SensitiveWordFilter filter;
        filter.put(words);
        QList<WordLocation> hits;
        filter.getWordLocations2(text, hits);
        return hits;
    };
    auto scanning = runInBackground(std::move(scan));
    const QList<WordLocation> hits = co_await std::move(scanning);
    if (!self || id != self->_checkId)
        co_return;
    self->_hits = hits;
    self->_viewState = hits.isEmpty() ? nothingFound : wordsFound;
    emit self->changed();
}

void WriteSensitiveWordDialogVm::logReplace() const
{
    CommonLog::logInfo(QStringLiteral("replace sensitive word , size = ") + QString::number(_hits.size()));
}

// Words and mode are copied at the call, so later changes do not affect a running rewrite. A word
// hit three times is listed three times.
QCoro::Task<QString> WriteSensitiveWordDialogVm::rewrite(QString source) const
{
    QStringList words;
    for (const WordLocation &hit : _hits)
        words << hit.word;
    auto job = [source, words, mode = _mode] { return SensitiveRewrite::rewrite(source, words, mode); };
    auto rewriting = runInBackground(std::move(job));
    QString text = co_await std::move(rewriting);
    co_return text;
}
