/*
 * Keeps players in a map by group and then by sound name, filled on demand through a replaceable
 * output factory. A release hands each group's players to a detached task that shares their
 * ownership, so the map can be cleared and listeners told without waiting for the tasks.
 */
#include "environment_sound_manage.h"

#include "ambient_player.h"
#include "qt_ambient_output.h"
#include "tool/tasks/detach_logged.h"
#include "util/global_slate.h"

namespace {

// The list is taken by value so that it lives in the coroutine's frame and keeps the players alive
// after the registry has dropped them.
QCoro::Task<void> releaseGroup(QList<std::shared_ptr<AmbientPlayer>> players)
{
    for (const std::shared_ptr<AmbientPlayer> &player : players) {
        auto releasing = player->release();
        co_await std::move(releasing);
    }
}

} // namespace

EnvironmentSoundManage &EnvironmentSoundManage::getInstance()
{
    static GlobalSlate::Lazy<EnvironmentSoundManage> instance("EnvironmentSoundManage");
    return instance.get();
}

namespace {

std::unique_ptr<AmbientOutput> platformOutput()
{
    return std::make_unique<QtAmbientOutput>();
}

} // namespace

EnvironmentSoundManage::EnvironmentSoundManage()
    : _factory(platformOutput)
{ }

void EnvironmentSoundManage::setOutputFactory(OutputFactory factory)
{
    _factory = factory ? std::move(factory) : OutputFactory(platformOutput);
}

AmbientPlayer &EnvironmentSoundManage::player(const QString &group, const QString &name)
{
    // The same sound in two groups gets two players, each with its own output.
    std::shared_ptr<AmbientPlayer> &slot = _players[group][name];
    if (!slot)
        slot = std::make_shared<AmbientPlayer>(group, name, _factory());
    return *slot;
}

QList<AmbientPlayer *> EnvironmentSoundManage::players() const
{
    QList<AmbientPlayer *> all;
    for (const auto &group : _players)
        for (const auto &player : group)
            all.append(player.get());
    return all;
}

QCoro::Task<void> EnvironmentSoundManage::releaseAudio()
{
    for (const auto &group : std::as_const(_players))
        detachLogged(releaseGroup(group.values()), QStringLiteral("EnvironmentSoundManage.releaseAudio"));
    // References and pointers handed out earlier must not be used after this: the registry held
    // the lasting ownership.
    _players.clear();
    _soundPlayStatus = SoundStatus::stop;
    emit soundStatusChanged(_soundPlayStatus);
    co_return;
}
