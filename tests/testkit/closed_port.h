#pragma once

#include <QString>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

// A loopback port that refuses every connection: bound for as long as the object lives, so that
// nothing else takes it, and never listening.
class ClosedPort
{
public:
    ClosedPort()
        : _socket(::socket(AF_INET, SOCK_STREAM, 0))
    {
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        if (_socket < 0 || ::bind(_socket, reinterpret_cast<sockaddr *>(&address), sizeof(address)) != 0
            || ::getsockname(_socket, reinterpret_cast<sockaddr *>(&address), &length) != 0)
            throw std::runtime_error("no loopback port to hold");
        _port = ntohs(address.sin_port);
    }
    ~ClosedPort()
    {
        if (_socket >= 0)
            ::close(_socket);
    }
    ClosedPort(const ClosedPort &) = delete;
    ClosedPort &operator=(const ClosedPort &) = delete;

    int port() const { return _port; }
    // "http://127.0.0.1:<port>"
    QString url() const { return QStringLiteral("http://127.0.0.1:%1").arg(_port); }

private:
    int _socket = -1;
    int _port = 0;
};
