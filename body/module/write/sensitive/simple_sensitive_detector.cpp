/*
 * Finds the sensitive words in a text, loading the words at the first detection and again once the
 * shared counter differs from the one noted at the last load. detect compares the counters, then
 * detectWithHighlight builds the tree if there is none yet and scans the text with it.
 */
#include "module/write/sensitive/simple_sensitive_detector.h"

#include "module/write/sensitive/write_sensitive.h"

SimpleSensitiveDetector::SimpleSensitiveDetector()
    : _version(WriteSensitive::sensitiveWordUpdate())
{ }

QCoro::Task<QList<WordLocation>> SimpleSensitiveDetector::detect(QString text)
{
    if (_version != WriteSensitive::sensitiveWordUpdate()) {
        auto updating = updateKeyword();
        co_await std::move(updating);
    }
    auto detecting = detectWithHighlight(std::move(text));
    QList<WordLocation> result = co_await std::move(detecting);
    co_return result;
}

QCoro::Task<QList<WordLocation>> SimpleSensitiveDetector::detectWithHighlight(QString text)
{
    if (!_filter) {
        _filter = std::make_unique<SensitiveWordFilter>();
        auto updating = updateKeyword();
        co_await std::move(updating);
    }
    _result.clear();
    _filter->getWordLocations2(text, _result);
    co_return _result;
}

QCoro::Task<> SimpleSensitiveDetector::updateKeyword()
{
    // _version stays untouched here, but detectWithHighlight creates the tree right after and
    // calls again, so the words are still loaded once.
    if (!_filter)
        co_return;
    _filter->clear();
    // The counter as the words are read: a change while they load rebuilds again next time.
    const std::int64_t version = WriteSensitive::sensitiveWordUpdate();
    WriteSensitive lexicon;
    auto loading = lexicon.getKeywords();
    const QSet<QString> words = co_await std::move(loading);
    _filter->put(words);
    lexicon.destroy();
    _version = version;
}
