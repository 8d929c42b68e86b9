#include "desktop/tool/sound/qt_sound_output.h"

#include "tool/log/common_log.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QUrl>

namespace {

class SilentVoice : public SoundVoice
{
public:
    bool isPlaying() const override { return false; }
    void play() override { }
};

class MediaVoice : public SoundVoice
{
public:
    MediaVoice(const QString &file, const VoiceSettings &settings)
        : _source(QUrl::fromLocalFile(file))
    {
        _player.setAudioOutput(&_output);
        _output.setVolume(float(settings.volume));
        _player.setPlaybackRate(settings.rate);
        _player.setSource(_source);
        QObject::connect(&_player, &QMediaPlayer::errorOccurred, &_player,
            [file](QMediaPlayer::Error, const QString &text) {
                CommonLog::logWarn(QStringLiteral("QtSoundOutput: %1 cannot be played: %2").arg(file, text));
            });
        if (settings.releaseOnFinish) {
            QObject::connect(&_player, &QMediaPlayer::mediaStatusChanged, &_player,
                [this](QMediaPlayer::MediaStatus status) {
                    if (status == QMediaPlayer::EndOfMedia)
                        _player.setSource(QUrl());
                });
        }
    }
    bool isPlaying() const override { return _player.playbackState() == QMediaPlayer::PlayingState; }
    void play() override
    {
        if (_player.source().isEmpty())
            _player.setSource(_source);
        _player.play();
    }

private:
    QUrl _source;
    QAudioOutput _output;
    QMediaPlayer _player;
};

} // namespace

std::unique_ptr<SoundVoice> QtSoundOutput::createVoice(const QString &file, const VoiceSettings &settings)
{
    if (QMediaDevices::audioOutputs().isEmpty()) {
        if (!_reportedNoDevice) {
            _reportedNoDevice = true;
            CommonLog::logWarn(
                QStringLiteral("QtSoundOutput: no audio output device, typing sounds are silent"));
        }
        return std::make_unique<SilentVoice>();
    }
    return std::make_unique<MediaVoice>(file, settings);
}
