#pragma once

#include "testkit/loopback_http.h"

#include <QString>

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <httplib.h>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A scripted HTTP server on 127.0.0.1 (a free port) that records every request it receives. A
// script answers at once, after a delay, when released, or never.
class LoopbackServer
{
public:
    struct Received
    {
        std::string path;
        std::map<std::string, std::string> headers;
        std::string body;
        std::string method = "POST";
        // The query parameters (and the form fields of a form-encoded body).
        std::map<std::string, std::string> params;

        std::string param(const std::string &name) const
        {
            auto it = params.find(name);
            return it == params.end() ? std::string() : it->second;
        }

        std::string header(const std::string &name) const
        {
            auto it = headers.find(name);
            return it == headers.end() ? std::string() : it->second;
        }
        bool hasHeader(const std::string &name) const { return headers.count(name) > 0; }
    };

    struct Script
    {
        int status = 200;
        std::string body = R"({"code":200,"desc":"成功","data":null})";
        std::string contentType = "application/json";
        std::map<std::string, std::string> headers;
        // Answers by the request; when set, status/body above are ignored.
        std::function<Script(const Received &)> dynamic;
        // Held until release() when true.
        bool hold = false;
        // Answered only after this many milliseconds.
        int delayMs = 0;
        // Never answered: the request is held until the server goes (or reset()).
        bool never = false;
    };

    // `keepAliveSeconds`: how long an idle kept-alive connection stays open. A client that polls once
    // a second needs more than the default second, or a poll can go out on a connection the server
    // is just closing; longer makes stopping the server wait for the idle ones.
    explicit LoopbackServer(int keepAliveSeconds = 1)
    {
        _http.server.set_keep_alive_timeout(keepAliveSeconds);
        _http.server.Post(".*", [this](const httplib::Request &request, httplib::Response &response) {
            handle(request, response);
        });
        _http.server.Get(".*", [this](const httplib::Request &request, httplib::Response &response) {
            handle(request, response);
        });
        _http.start();
    }

    ~LoopbackServer()
    {
        closing();
        _http.stop();
    }

    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(_http.port()); }
    int port() const { return _http.port(); }

    void answer(const std::string &path, Script script)
    {
        std::lock_guard lock(_mutex);
        _scripts[path] = std::move(script);
    }
    void answerJson(const std::string &path, const std::string &body, int status = 200,
        std::map<std::string, std::string> headers = {})
    {
        Script script;
        script.status = status;
        script.body = body;
        script.headers = std::move(headers);
        answer(path, std::move(script));
    }

    std::vector<Received> received() const
    {
        std::lock_guard lock(_mutex);
        return _received;
    }
    std::vector<Received> receivedAt(const std::string &path) const
    {
        std::vector<Received> result;
        for (const auto &item : received())
            if (item.path == path)
                result.push_back(item);
        return result;
    }
    size_t count(const std::string &path) const { return receivedAt(path).size(); }

    // Blocks until a held request has arrived.
    bool waitForHeld()
    {
        std::unique_lock lock(_mutex);
        return _condition.wait_for(lock, std::chrono::seconds(20), [this] { return _heldCount > 0; });
    }
    void release()
    {
        std::lock_guard lock(_mutex);
        _released = true;
        _condition.notify_all();
    }

    // Forgets the scripts and the requests received; requests still held are let go unanswered.
    void reset()
    {
        std::lock_guard lock(_mutex);
        _scripts.clear();
        _received.clear();
        _heldCount = 0;
        _released = false;
        ++_generation;
        _condition.notify_all();
    }

private:
    void handle(const httplib::Request &request, httplib::Response &response)
    {
        Received item {request.path, {}, request.body, request.method, {}};
        for (const auto &[name, value] : request.headers)
            item.headers[name] = value;
        for (const auto &[name, value] : request.params)
            item.params[name] = value;
        Script script;
        {
            std::unique_lock lock(_mutex);
            _received.push_back(item);
            auto it = _scripts.find(request.path);
            if (it == _scripts.end()) {
                response.status = 404;
                response.set_content("not found", "text/plain");
                return;
            }
            script = it->second;
            if (script.hold) {
                ++_heldCount;
                _condition.notify_all();
                _condition.wait_for(lock, std::chrono::seconds(20), [this] { return _released; });
            }
            const std::uint64_t generation = _generation;
            auto gone = [this, generation] { return _closing || _generation != generation; };
            if (script.never) {
                _condition.wait(lock, gone);
                response.status = 500;
                return;
            }
            if (script.delayMs > 0
                && _condition.wait_for(lock, std::chrono::milliseconds(script.delayMs), gone)) {
                response.status = 500;
                return;
            }
        }
        if (script.dynamic)
            script = script.dynamic(item);
        response.status = script.status;
        for (const auto &[name, value] : script.headers)
            response.set_header(name, value);
        response.set_content(script.body, script.contentType);
    }

    LoopbackHttp _http;
    mutable std::mutex _mutex;
    std::condition_variable _condition;
    std::map<std::string, Script> _scripts;
    std::vector<Received> _received;
    int _heldCount = 0;
    bool _released = false;
    bool _closing = false;
    std::uint64_t _generation = 0;

    void closing()
    {
        std::lock_guard lock(_mutex);
        _released = true;
        _closing = true;
        _condition.notify_all();
    }
};
