#pragma once

#include <QStringList>

#include <atomic>
#include <functional>
#include <mutex>
#include <new>
#include <utility>

// The program's process-wide state (settings, open databases, installed hooks, account state, ...).
// Every such global joins the slate where it is made, with a function that puts it back as a fresh
// process has it; the tests' main() resets the slate after each test, so no test meets another's
// leftovers and a test binary runs whole, in any order.
class GlobalSlate
{
public:
    // Joins the slate once, beside the global it resets:
    //     static Devices devices;
    //     static const GlobalSlate::Member joined("Devices", [] { devices = Devices(); });
    class Member
    {
    public:
        Member(const char *name, std::function<void()> reset);
        Member(const Member &) = delete;
        Member &operator=(const Member &) = delete;
    };

    // An object of the process made at its first use, and made again at the first use after a reset
    // (in the same place: a reference taken earlier stays good). For an object whose making reads
    // other globals, or that other objects connect to while they are made.
    //     static GlobalSlate::Lazy<SyncManager> manager("syncManager()");
    //     return manager.get();
    // A class whose constructor is private names Lazy<T> its friend.
    template<typename T> class Lazy
    {
    public:
        explicit Lazy(const char *name)
            : _joined(name, [this] {
                const std::lock_guard guard(_lock);
                drop();
            })
        { }
        ~Lazy() { drop(); }
        Lazy(const Lazy &) = delete;
        Lazy &operator=(const Lazy &) = delete;

        // The arguments make the object when it is not made yet. Once made, a call reads the flag
        // alone; the lock is taken only to make the object.
        template<typename... Args> T &get(Args &&...args)
        {
            if (_made.load(std::memory_order_acquire))
                return object();
            const std::lock_guard guard(_lock);
            if (!_made.load(std::memory_order_relaxed)) {
                ::new (static_cast<void *>(_storage)) T(std::forward<Args>(args)...);
                _made.store(true, std::memory_order_release);
            }
            return object();
        }

    private:
        T &object() { return *std::launder(reinterpret_cast<T *>(_storage)); }
        void drop()
        {
            if (_made.load(std::memory_order_relaxed)) {
                _made.store(false, std::memory_order_release);
                object().~T();
            }
        }

        std::mutex _lock;
        alignas(T) unsigned char _storage[sizeof(T)];
        std::atomic<bool> _made = false;
        Member _joined;
    };

    // Resets every global joined so far, the latest first (one may lean on another made before
    // it). Run on the UI thread while no other thread of the program is running.
    static void reset();
    // The names of the globals joined so far, in the order they joined.
    static QStringList names();
};
