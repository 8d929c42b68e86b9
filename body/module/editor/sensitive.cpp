/*
 * Marks the words a detector finds in the active field and tells a listener how many ranges were
 * marked. Gaining focus, a content change or a call to detectSensitive starts an asynchronous
 * detection, whose hits are merged before they become highlights. The shared _generation counter
 * decides whether a result still counts, and its lifetime shows whether the object still exists.
 */
#include "sensitive.h"

#include <QCoreApplication>
#include <QTimer>

Sensitive::Sensitive(std::shared_ptr<SensitiveDetector> detector, ResultListener listener, QColor errorColor)
    : ContentChangeListener(QStringLiteral("sensitive"))
    , _detector(std::move(detector))
    , _listener(std::move(listener))
{
    QColor c = errorColor;
    c.setAlphaF(0.3f);
    _style.background = c;
    c.setAlphaF(0.6f);
    _focusStyle.background = c;
}

QList<MagicPtr> Sensitive::mergeHits(const QList<WordLocation> &hits) const
{
    QList<MagicPtr> ranges;
    for (const WordLocation &hit : hits) {
        if (!ranges.isEmpty()) {
            MagicText &last = *ranges.last();
            // Comparing with the last range alone is enough because hits come in ascending start
            // order. "abc" at [2, 5) and "cde" at [4, 7) become "abcde" at [2, 7); a hit starting
            // exactly at 5 would stay separate.
            if (hit.start < last.end) {
                if (hit.end > last.end) {
                    last.word += hit.word.right(hit.end - last.end);
                    last.end = hit.end;
                }
                continue;
            }
        }
        auto m = std::make_shared<MagicText>();
        m->start = hit.start;
        m->end = hit.end;
        m->word = hit.word;
        m->style = _style;
        m->focusStyle = _focusStyle;
        m->mustSameWord = true;
        ranges.append(m);
    }
    return ranges;
}

void Sensitive::detectSensitive(std::shared_ptr<SensitiveDetector> detector)
{
    if (detector)
        _detector = std::move(detector);
    if (focused())
        detect(editorContent());
}

void Sensitive::onFocusChange()
{
    if (focused())
        detectSensitive();
    else
        tell(-1);
}

void Sensitive::onDetach(bool removed)
{
    // Raised on every detach, so that a detection still running cannot mark the field later.
    ++*_generation;
    if (removed)
        tell(-1);
}

void Sensitive::onContentChanged(const QString &content, ContentChangeCause cause)
{
    detect(content);
}

void Sensitive::detect(const QString &text)
{
    if (!_detector)
        return;
    const int generation = ++*_generation;
    // The coroutine gets its values as parameters, which live in its frame; captures would die
    // with the temporary lambda at the first suspension.
    std::weak_ptr<int> alive = _generation;
    // A newer detection or a detach drops this one's result.
    [](Sensitive *self, std::weak_ptr<int> alive, int generation, std::shared_ptr<SensitiveDetector> detector,
        QString text) -> QCoro::Task<void> {
        QList<WordLocation> hits;
        try {
            hits = co_await detector->detect(text);
        } catch (...) {
            co_return; // a failed detection is ignored
        }
        const std::shared_ptr<int> gen = alive.lock();
        // A failed lock means the object is gone, so self must not be touched before this test.
        // After two quick changes the first result carries 1, finds 2 and is dropped.
        if (!gen || *gen != generation)
            co_return;
        try {
            const QList<MagicPtr> ranges = self->mergeHits(hits);
            self->magicController()->setMagics(ranges);
            self->tell(int(ranges.size()));
        } catch (...) {
            // The editing session went while the words were detected: nothing to mark.
        }
    }(this, alive, generation, _detector, text);
}

void Sensitive::tell(int count)
{
    if (!_listener)
        return;
    // The copied listener runs later from the event loop, without using this object's members.
    ResultListener listener = _listener;
    std::weak_ptr<int> alive = _generation;
    QTimer::singleShot(0, QCoreApplication::instance(), [listener, alive, count] {
        if (alive.lock())
            listener(count);
    });
}
