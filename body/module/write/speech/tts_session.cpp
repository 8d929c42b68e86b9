/*
 * Splits a long text and hands the pieces to the host, waiting after each but the last on a
 * completer. endWait() settles that wait, with no value to go on or with a reason to stop. A
 * session keeps one waiter at a time, so a new speech ends the older wait before it begins.
 */
#include "tts_session.h"

#include "util/app_exception.h"
#include "util/values.h"

#include <QPointer>

TtsSession::TtsSession(TtsHost &host, QObject *parent)
    : QObject(parent)
    , _host(host)
{ }

TtsSession::~TtsSession()
{
    // Done while the members still exist: the resumed speech resets the waiter before it looks at
    // the reason and returns.
    endWait(destroyReason);
    _host.release(this);
}

void TtsSession::setSpeaking(bool speaking)
{
    if (_speaking == speaking)
        return;
    _speaking = speaking;
    emit speakingChanged(speaking);
}

void TtsSession::endWait(std::optional<QString> failure)
{
    if (!_waiter)
        return;
    // The waiting speech resumes inside complete(); take the waiter out first.
    Completer<std::optional<QString>> waiter = *_waiter;
    _waiter.reset();
    waiter.complete(std::move(failure));
}

QCoro::Task<void> TtsSession::speak(QString text)
{
    // A long speech still waiting between its pieces gives way to this one.
    endWait(cancelReason);
    if (text.size() <= _chunkCapacity) {
        _host.speakPiece(this, text);
        co_return;
    }
    const QStringList pieces = Values::splitByCapacity(text);
    QPointer<TtsSession> self(this);
    // With three pieces, two are waited for and the third is handed over after the loop, so the
    // task finishes before the last piece has been heard.
    for (qsizetype i = 0; i + 1 < pieces.size(); ++i) {
        _host.speakPiece(this, pieces[i]);
        Completer<std::optional<QString>> waiter;
        _waiter = waiter;
        const std::optional<QString> failure = co_await waiter;
        // Checked before any member is touched, as the session may have gone during the wait.
        if (!self)
            co_return;
        _waiter.reset();
        if (failure) {
            // These reasons mean the speech was ended or reported elsewhere and finish it quietly;
            // other text is thrown to the caller.
            if (*failure == cancelReason || *failure == errorReason || *failure == destroyReason)
                co_return;
            throw AppException(*failure);
        }
    }
    _host.speakPiece(this, pieces.last());
}

QCoro::Task<void> TtsSession::stop()
{
    _host.stop(this);
    co_return;
}

void TtsSession::pause()
{
    _host.pause(this, true);
}

void TtsSession::resume()
{
    _host.pause(this, false);
}

QCoro::Task<void> TtsSession::destroy()
{
    endWait(destroyReason);
    _host.release(this);
    co_return;
}
