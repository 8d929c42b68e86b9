/*
 * Forwards speaking, stopping, ending and the speaking state to a session that TTSUtil creates at
 * construction and this object owns, so each reader controls its own speech.
 */
#include "general_text_speaker.h"

#include "tts_session.h"
#include "tts_util.h"

GeneralTextSpeaker::GeneralTextSpeaker(QObject *parent)
    : QObject(parent)
    , _session(TTSUtil::getInstance().createSession())
{ }

GeneralTextSpeaker::~GeneralTextSpeaker() = default;

QCoro::Task<void> GeneralTextSpeaker::speak(QString text)
{
    return _session->speak(std::move(text));
}

QCoro::Task<void> GeneralTextSpeaker::stop()
{
    return _session->stop();
}

QCoro::Task<void> GeneralTextSpeaker::destroy()
{
    return _session->destroy();
}

bool GeneralTextSpeaker::isSpeaking() const
{
    return _session->isSpeaking();
}
