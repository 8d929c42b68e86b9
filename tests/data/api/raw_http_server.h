#pragma once

#include <QString>

#include <arpa/inet.h>
#include <atomic>
#include <functional>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <string_view>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

// A loopback HTTP server on 127.0.0.1 (a free port) that answers with raw bytes, so that a test can
// drop the connection, send a broken status line, cut a body short or send more than promised. It
// reads each whole request, records it, lets the reply write what it wants and closes the
// connection.
class RawHttpServer
{
public:
    struct Request
    {
        std::string head;
        std::string body;
    };
    // Writes the answer (or nothing) to the socket; the server closes it afterwards.
    using Reply = std::function<void(int socket, const Request &request)>;

    explicit RawHttpServer(Reply reply)
        : _reply(std::move(reply))
    {
        _listener = ::socket(AF_INET, SOCK_STREAM, 0);
        int on = 1;
        ::setsockopt(_listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = 0;
        ::bind(_listener, reinterpret_cast<sockaddr *>(&address), sizeof address);
        ::listen(_listener, 16);
        socklen_t length = sizeof address;
        ::getsockname(_listener, reinterpret_cast<sockaddr *>(&address), &length);
        _port = ntohs(address.sin_port);
        _thread = std::thread([this] { serve(); });
    }

    ~RawHttpServer()
    {
        _stop = true;
        _thread.join();
        ::close(_listener);
    }

    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(_port); }

    std::vector<Request> received() const
    {
        std::lock_guard lock(_mutex);
        return _received;
    }

    // Writes all bytes; false when the peer has gone.
    static bool sendAll(int socket, std::string_view bytes)
    {
        while (!bytes.empty()) {
            const ssize_t sent = ::send(socket, bytes.data(), bytes.size(), MSG_NOSIGNAL);
            if (sent <= 0)
                return false;
            bytes.remove_prefix(size_t(sent));
        }
        return true;
    }

    // A status line with headers, the Content-Length given or left out when negative.
    static std::string head(int status, long long contentLength, const std::string &contentType)
    {
        std::string text = "HTTP/1.1 " + std::to_string(status) + " X\r\nContent-Type: " + contentType
            + "\r\nConnection: close\r\n";
        if (contentLength >= 0)
            text += "Content-Length: " + std::to_string(contentLength) + "\r\n";
        return text + "\r\n";
    }

private:
    void serve()
    {
        while (!_stop) {
            pollfd wait {_listener, POLLIN, 0};
            if (::poll(&wait, 1, 50) <= 0)
                continue;
            const int socket = ::accept(_listener, nullptr, nullptr);
            if (socket < 0)
                continue;
            Request request;
            if (readRequest(socket, request)) {
                {
                    std::lock_guard lock(_mutex);
                    _received.push_back(request);
                }
                _reply(socket, request);
            }
            ::shutdown(socket, SHUT_RDWR);
            ::close(socket);
        }
    }

    bool readRequest(int socket, Request &request)
    {
        std::string data;
        size_t headEnd = std::string::npos;
        size_t wanted = 0;
        char chunk[65536];
        for (;;) {
            if (headEnd != std::string::npos && data.size() >= headEnd + 4 + wanted)
                break;
            pollfd wait {socket, POLLIN, 0};
            if (::poll(&wait, 1, 5000) <= 0)
                return false;
            const ssize_t got = ::recv(socket, chunk, sizeof chunk, 0);
            if (got <= 0)
                return false;
            data.append(chunk, size_t(got));
            if (headEnd == std::string::npos && (headEnd = data.find("\r\n\r\n")) != std::string::npos) {
                std::string lower = data.substr(0, headEnd);
                for (char &c : lower)
                    c = char(std::tolower(static_cast<unsigned char>(c)));
                const size_t at = lower.find("content-length:");
                if (at != std::string::npos)
                    wanted = std::stoul(lower.substr(at + 15));
            }
        }
        request.head = data.substr(0, headEnd);
        request.body = data.substr(headEnd + 4, wanted);
        return true;
    }

    Reply _reply;
    int _listener = -1;
    int _port = 0;
    std::atomic<bool> _stop {false};
    std::thread _thread;
    mutable std::mutex _mutex;
    std::vector<Request> _received;
};
