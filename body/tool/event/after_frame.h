#pragma once

#include <QObject>

#include <functional>

// Work a key does beyond what it shows, kept out of the key's frame: it runs on this thread's event
// loop behind the repaint requests the windows have posted (at low priority, as Qt posts them), so the
// frame those draw goes out first. Nothing runs once `context` is gone.
namespace AfterFrame {

void run(QObject *context, std::function<void()> work);

} // namespace AfterFrame
