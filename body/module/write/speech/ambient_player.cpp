/*
 * Gates one looping sound: its bytes are looked up by name and checked before the owned output is
 * asked to play, so an unknown name leaves the volume and the playing flag as they were. Releasing
 * drops the output for good; after that a start throws, while volume changes and stops only update
 * the fields.
 */
#include "ambient_player.h"

#include "ambient_output.h"
#include "ambient_sounds.h"
#include "util/app_exception.h"

#include <algorithm>

AmbientPlayer::AmbientPlayer(
    QString group, QString name, std::unique_ptr<AmbientOutput> output, QObject *parent)
    : QObject(parent)
    , _group(std::move(group))
    , _name(std::move(name))
    , _output(std::move(output))
{ }

AmbientPlayer::~AmbientPlayer() = default;

void AmbientPlayer::play(double volume)
{
    if (!_output)
        throw AppException(QStringLiteral("环境音已释放：") + _name);
    const QByteArray wav = AmbientSounds::wav(_name);
    if (wav.isEmpty())
        throw AppException(QStringLiteral("没有这个环境音：") + _name);
    _volume = std::clamp(volume, 0.0, 1.0);
    _output->play(_name, wav, _volume);
    _playing = true;
}

void AmbientPlayer::setVolume(double volume)
{
    _volume = std::clamp(volume, 0.0, 1.0);
    if (_output)
        _output->setVolume(_volume);
}

void AmbientPlayer::stop()
{
    if (_output && _playing)
        _output->stop();
    _playing = false;
}

QCoro::Task<void> AmbientPlayer::release()
{
    stop();
    _output.reset();
    co_return;
}
