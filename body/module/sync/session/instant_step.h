#pragma once

#include <QByteArray>
#include <QCoroTask>

#include <cstdint>

class DocSyncClient;
class WaitingPackage;

// Small edits without a checkout: the waiting changes packed into one package of at most 2048 bytes
// for the next sequence, offered to the sync service over the push link through the cloud driver,
// and marked synced once the service took it. A package that does not fit, a device that never
// synced, no answer in time or the service's error 1 give way to a checkout; records change only in
// memory until the service's answer, so giving way loses nothing.
class InstantStep
{
public:
    static constexpr int kind = 1;
    static constexpr qint64 sizeLimit = 2048;

    explicit InstantStep(DocSyncClient &client);

    // 0: the changes went out or none waited; 1: a checkout is needed (also to repair a document
    // that was left out for its repair); -1: the engine stopped.
    QCoro::Task<int> run();
    // Applies another device's confirmed package, which must follow `localSequence` directly.
    QCoro::Task<> apply(std::int64_t localSequence, QByteArray package);

private:
    QCoro::Task<int> offer(std::int64_t localSequence);
    // Sends the encoded package, whose pending mark is stored, and settles the answer: 0 taken, 1 a
    // checkout is needed, -1 the engine stopped.
    QCoro::Task<int> send(WaitingPackage &package, std::int64_t localSequence);

    DocSyncClient &_client;
};
