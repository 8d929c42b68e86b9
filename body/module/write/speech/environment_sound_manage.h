#pragma once

#include "util/global_slate.h"

#include <QCoroTask>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class AmbientPlayer;
class AmbientOutput;

enum class SoundStatus { stop };

// The process's ambient-sound players by group and sound name. Signing out releases them all.
class EnvironmentSoundManage : public QObject
{
    Q_OBJECT

public:
    using OutputFactory = std::function<std::unique_ptr<AmbientOutput>()>;

    static EnvironmentSoundManage &getInstance();

    // Replaces how a player's output is made, for players made later; none restores Qt Multimedia.
    void setOutputFactory(OutputFactory factory);

    // The player of the sound in the group, made on first use.
    AmbientPlayer &player(const QString &group, const QString &name);
    QList<AmbientPlayer *> players() const;
    SoundStatus soundPlayStatus() const { return _soundPlayStatus; }

    // Releases every player: each group's one after another, the groups side by side and not waited
    // for. The registry is empty and `stop` is broadcast at once.
    QCoro::Task<void> releaseAudio();

signals:
    void soundStatusChanged(SoundStatus status);

private:
    friend class GlobalSlate::Lazy<EnvironmentSoundManage>;
    EnvironmentSoundManage();

    OutputFactory _factory;
    SoundStatus _soundPlayStatus = SoundStatus::stop;
    QMap<QString, QMap<QString, std::shared_ptr<AmbientPlayer>>> _players;
};
