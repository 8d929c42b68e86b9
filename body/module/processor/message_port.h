#pragma once

#include "module/processor/process_event.h"
#include "module/processor/process_task.h"

#include <QObject>

#include <functional>
#include <memory>
#include <variant>

class ProcessMessage;

// The sending end of a message port. Copies share the port; any thread may send. Once the port is
// closed (its receiving end destroyed) sending does nothing and answers false.
class SendPort
{
public:
    SendPort() = default;

    bool send(ProcessMessage message) const;
    bool isOpen() const;
    explicit operator bool() const { return _state != nullptr; }

private:
    friend class MessagePort;
    struct State;
    explicit SendPort(std::shared_ptr<State> state);

    std::shared_ptr<State> _state;
};

// The worker failed to get ready: the handshake step it was at and why.
struct WorkerFailure
{
    int step = 0;
    QString message;
};

// A failure inside the worker that nobody waited for, reported to the UI thread's log.
struct WorkerUncaught
{
    QString message;
    QString stack;
};

// What travels between the threads: a task, its answer, an event, a handshake step, the sending end
// of a port (the worker's first message) and the worker's own failure notices.
class ProcessMessage
    : public std::variant<Task, TaskResult, Event, int, SendPort, WorkerFailure, WorkerUncaught>
{
public:
    using variant::variant;
};

// The receiving end of a port: an object of the receiving thread. Every message sent to it is
// handed to the receiver function on that thread, in the order of sending. Destroying it closes the
// port; messages still on the way are dropped.
class MessagePort : public QObject
{
public:
    using Receiver = std::function<void(ProcessMessage &&)>;

    explicit MessagePort(Receiver receiver, QObject *parent = nullptr);
    ~MessagePort() override;

    SendPort sendPort() const;

protected:
    bool event(QEvent *event) override;

private:
    Receiver _receiver;
    std::shared_ptr<SendPort::State> _state;
};
