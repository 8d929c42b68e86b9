#pragma once

#include <httplib.h>
#include <stdexcept>
#include <string>
#include <thread>

// A cpp-httplib server on 127.0.0.1 at a free port, serving on a thread of its own from start() until
// stop() (or its end). The loopback fakes set their routes on `server`, then start it; they stop it
// first thing in their destructor, before the state the routes use goes. The consumer links
// cpp-httplib.
class LoopbackHttp
{
public:
    LoopbackHttp()
    {
        // An idle kept-alive connection holds a serving thread, and stop() waits for every one: kept
        // short, a restart takes a moment instead of cpp-httplib's default of five seconds.
        server.set_keep_alive_timeout(1);
        // A response goes out at once rather than after the client's delayed acknowledgement.
        server.set_tcp_nodelay(true);
    }
    LoopbackHttp(const LoopbackHttp &) = delete;
    LoopbackHttp &operator=(const LoopbackHttp &) = delete;
    ~LoopbackHttp() { stop(); }

    void start()
    {
        _port = server.bind_to_any_port("127.0.0.1");
        _thread = std::thread([this] { server.listen_after_bind(); });
        while (!server.is_running())
            std::this_thread::yield();
    }
    void stop()
    {
        if (!_thread.joinable())
            return;
        server.stop();
        _thread.join();
    }

    // Stops serving and serves again at the same port (open connections are cut).
    void restart()
    {
        stop();
        if (!server.bind_to_port("127.0.0.1", _port))
            throw std::runtime_error("loopback port " + std::to_string(_port) + " was taken meanwhile");
        _thread = std::thread([this] { server.listen_after_bind(); });
        while (!server.is_running())
            std::this_thread::yield();
    }

    int port() const { return _port; }
    std::string base() const { return "http://127.0.0.1:" + std::to_string(_port); }

    httplib::Server server;

private:
    int _port = 0;
    std::thread _thread;
};
