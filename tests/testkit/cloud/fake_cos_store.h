#pragma once

#include "testkit/digest_text.h"
#include "testkit/loopback_http.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <httplib.h>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

// An object store on 127.0.0.1 (a free port) that checks every request as the real one does: the
// HMAC-SHA1 signature, recomputed from the request it received, its validity window and the
// security token of the current credential. Objects are kept in memory under their key; a PUT with
// "x-cos-forbid-overwrite: true" on an existing key is refused with 409, one whose body does not match
// its "Content-MD5" with 400. Answers that carry an object, and those to a stored PUT, name its
// checksums as the real store does: "ETag" (the quoted MD5 of the object) and "x-cos-hash-crc64ecma"
// (its CRC-64/ECMA-182, in decimal). It can be told to refuse the next requests with a status, to drop
// the connection in the middle of the next transfers, or to change a byte of the next bodies on their
// way, or to answer as for objects it keeps encrypted. Objects are also served without signature
// under "/public/<key>" (publicUrl), as a download address, and stored by an unsigned PUT there (the
// baseline of the transfer benchmark).
class FakeCosStore
{
public:
    struct Received
    {
        std::string method;
        std::string path;
        std::map<std::string, std::string> headers;
        size_t bodySize = 0;
        int status = 0;
    };

    explicit FakeCosStore(std::string keyPrefix = "u1/")
        : _keyPrefix(std::move(keyPrefix))
    {
        _http.server.Put(".*", [this](const httplib::Request &request, httplib::Response &response) {
            handle("PUT", request, response);
        });
        _http.server.Get(".*", [this](const httplib::Request &request, httplib::Response &response) {
            handle("GET", request, response);
        });
        _http.start();
    }
    ~FakeCosStore()
    {
        releasePuts();
        releaseGets();
        _http.stop();
    }
    FakeCosStore(const FakeCosStore &) = delete;
    FakeCosStore &operator=(const FakeCosStore &) = delete;

    std::string endpoint() const { return "http://127.0.0.1:" + std::to_string(_http.port()); }
    std::string publicUrl(const std::string &key) const { return endpoint() + "/public/" + key; }
    const std::string &keyPrefix() const { return _keyPrefix; }

    // The current temporary credential, as the sync service hands it out.
    std::string credential() const
    {
        std::lock_guard lock(_mutex);
        return _secretId + " " + _secretKey + " " + _token + " ap-test bucket-1250000000 " + _keyPrefix + " "
            + endpoint();
    }
    // Secrets of the current credential (for tests that scan logs).
    std::vector<std::string> secrets() const
    {
        std::lock_guard lock(_mutex);
        return {_secretId, _secretKey, _token};
    }
    // Issues a new credential: requests signed with the old one are refused with 403.
    void expireCredential()
    {
        std::lock_guard lock(_mutex);
        ++_generation;
        _secretId = "AKIDtest" + std::to_string(_generation);
        _secretKey = "secretKey" + std::to_string(_generation) + "x9";
        _token = "sessionToken" + std::to_string(_generation) + "z7";
    }

    // The next `count` requests are answered with this status and an error document.
    void refuseNext(int status, int count = 1)
    {
        std::lock_guard lock(_mutex);
        _refuseStatus = status;
        _refuseCount = count;
    }
    // The next `count` requests end with the connection closed half-way through the answer.
    void dropNext(int count = 1)
    {
        std::lock_guard lock(_mutex);
        _dropCount = count;
    }
    // The next `count` answers to a GET of an object arrive with one byte of the body changed; their
    // headers still describe the stored object.
    void corruptNextGets(int count = 1)
    {
        std::lock_guard lock(_mutex);
        _corruptGets = count;
    }
    // The next `count` PUTs arrive with one byte of their body changed.
    void corruptNextPuts(int count = 1)
    {
        std::lock_guard lock(_mutex);
        _corruptPuts = count;
    }
    // Whether answers name the checksums of their object (a plain web server names none).
    void sendDigests(bool send) { _sendDigests = send; }
    // Whether answers name the CRC-64 (an answer of an older store names the ETag alone).
    void sendCrc(bool send) { _sendCrc = send; }
    // Objects are kept encrypted by the store: answers name the encryption, and their ETag is the
    // MD5 of what the store keeps, not of the object's bytes.
    void encryptObjects(bool on) { _encrypted = on; }
    // The store goes down and comes back at the same address; its objects stay.
    void restart() { _http.restart(); }
    // The store goes away: its port refuses connections from now on.
    void stop() { _http.stop(); }
    // Each GET waits this long before it answers (to let transfers overlap).
    void setGetDelayMs(int ms) { _getDelayMs = ms; }
    // PUTs (GETs) wait unanswered until released, to act while an upload (a download) is on its way.
    void holdPuts() { setHold(_holdPuts, true); }
    void releasePuts() { setHold(_holdPuts, false); }
    int heldPuts() const { return _heldPuts; }
    void holdGets() { setHold(_holdGets, true); }
    void releaseGets() { setHold(_holdGets, false); }
    int heldGets() const { return _heldGets; }

    void putObject(const std::string &key, std::string bytes)
    {
        std::lock_guard lock(_mutex);
        _objects[key] = std::move(bytes);
    }
    std::optional<std::string> object(const std::string &key) const
    {
        std::lock_guard lock(_mutex);
        auto it = _objects.find(key);
        return it == _objects.end() ? std::nullopt : std::optional(it->second);
    }
    std::vector<Received> received() const
    {
        std::lock_guard lock(_mutex);
        return _received;
    }
    int maxConcurrentGets() const { return _maxConcurrent; }

    static std::string hex(const std::string &bytes) { return digest_text::hex(bytes); }
    // CRC-64/ECMA-182 as the store computes it: the reflected polynomial, every bit set before and
    // after ("123456789" gives 0x995DC9BBDF1939FA).
    static std::uint64_t crc64(const std::string &bytes)
    {
        static const std::array<std::uint64_t, 256> table = [] {
            std::array<std::uint64_t, 256> made {};
            for (std::uint64_t i = 0; i < 256; ++i) {
                std::uint64_t crc = i;
                for (int bit = 0; bit < 8; ++bit)
                    crc = (crc >> 1) ^ (0xC96C5795D7870F42ull & (std::uint64_t(0) - (crc & 1)));
                made[i] = crc;
            }
            return made;
        }();
        std::uint64_t crc = ~std::uint64_t(0);
        for (unsigned char c : bytes)
            crc = table[(crc ^ c) & 0xff] ^ (crc >> 8);
        return ~crc;
    }
    static std::string md5(const std::string &bytes) { return digest_text::digest(EVP_md5(), bytes); }
    static std::string base64(const std::string &bytes)
    {
        std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
        const int length = EVP_EncodeBlock(reinterpret_cast<unsigned char *>(out.data()),
            reinterpret_cast<const unsigned char *>(bytes.data()), int(bytes.size()));
        out.resize(size_t(length));
        return out;
    }
    static std::string hmacSha1(const std::string &key, const std::string &message)
    {
        return digest_text::hmac(EVP_sha1(), key, message);
    }
    static std::string sha1(const std::string &bytes) { return digest_text::digest(EVP_sha1(), bytes); }
    static std::string encode(const std::string &text)
    {
        std::string out;
        char buffer[4];
        for (unsigned char c : text) {
            if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
                out += char(c);
            } else {
                std::snprintf(buffer, sizeof buffer, "%%%02X", c);
                out += buffer;
            }
        }
        return out;
    }
    static std::string lower(std::string text)
    {
        std::transform(
            text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        return text;
    }

    // The signature of a request as the store computes it.
    static std::string signature(const std::string &secretKey, const std::string &keyTime,
        const std::string &method, const std::string &path, const std::string &parameters,
        const std::string &headers)
    {
        const std::string signKey = hex(hmacSha1(secretKey, keyTime));
        const std::string httpString
            = lower(method) + "\n" + path + "\n" + parameters + "\n" + headers + "\n";
        const std::string toSign = "sha1\n" + keyTime + "\n" + hex(sha1(httpString)) + "\n";
        return hex(hmacSha1(signKey, toSign));
    }

private:
    static std::map<std::string, std::string> fields(const std::string &authorization)
    {
        std::map<std::string, std::string> out;
        size_t start = 0;
        while (start <= authorization.size()) {
            size_t end = authorization.find('&', start);
            if (end == std::string::npos)
                end = authorization.size();
            const std::string pair = authorization.substr(start, end - start);
            const size_t equals = pair.find('=');
            if (equals != std::string::npos)
                out[pair.substr(0, equals)] = pair.substr(equals + 1);
            start = end + 1;
        }
        return out;
    }
    static std::vector<std::string> split(const std::string &text, char separator)
    {
        std::vector<std::string> out;
        size_t start = 0;
        while (!text.empty() && start <= text.size()) {
            size_t end = text.find(separator, start);
            if (end == std::string::npos)
                end = text.size();
            out.push_back(text.substr(start, end - start));
            start = end + 1;
        }
        return out;
    }
    static void answerError(
        httplib::Response &response, int status, const std::string &code, const std::string &message)
    {
        response.status = status;
        response.set_content("<?xml version=\"1.0\" encoding=\"UTF-8\"?><Error><Code>" + code
                + "</Code><Message>" + message + "</Message></Error>",
            "application/xml");
    }

    // Empty when the request is signed with the current credential and carries its token.
    std::string checkSignature(const std::string &method, const httplib::Request &request)
    {
        std::string secretId, secretKey, token;
        {
            std::lock_guard lock(_mutex);
            secretId = _secretId;
            secretKey = _secretKey;
            token = _token;
        }
        auto f = fields(request.get_header_value("Authorization"));
        if (f["q-sign-algorithm"] != "sha1" || f["q-ak"] != secretId)
            return "InvalidAccessKeyId";
        const auto window = split(f["q-key-time"], ';');
        const long long now = std::time(nullptr);
        if (window.size() != 2 || f["q-sign-time"] != f["q-key-time"] || std::stoll(window[0]) > now + 60
            || std::stoll(window[1]) < now)
            return "RequestTimeTooSkewed";
        const auto headerNames = split(f["q-header-list"], ';');
        if (std::find(headerNames.begin(), headerNames.end(), "host") == headerNames.end())
            return "AccessDenied";
        std::string headers;
        for (const std::string &name : headerNames) {
            if (!headers.empty())
                headers += "&";
            headers += name + "=" + encode(request.get_header_value(name.c_str()));
        }
        std::string parameters;
        for (const std::string &name : split(f["q-url-param-list"], ';')) {
            if (!parameters.empty())
                parameters += "&";
            parameters += name + "=" + encode(request.get_param_value(name.c_str()));
        }
        if (signature(secretKey, f["q-key-time"], method, request.path, parameters, headers)
            != f["q-signature"])
            return "SignatureDoesNotMatch";
        if (request.get_header_value("x-cos-security-token") != token)
            return "InvalidToken";
        return {};
    }

    void handle(const std::string &method, const httplib::Request &request, httplib::Response &response)
    {
        Received item {method, request.path, {}, request.body.size(), 0};
        for (const auto &[name, value] : request.headers)
            item.headers[lower(name)] = value;
        bool drop = false;
        int refuse = 0;
        {
            std::lock_guard lock(_mutex);
            if (_dropCount > 0) {
                --_dropCount;
                drop = true;
            } else if (_refuseCount > 0) {
                --_refuseCount;
                refuse = _refuseStatus;
            }
        }
        const bool isPublic = request.path.rfind("/public/", 0) == 0;
        const std::string key = isPublic ? request.path.substr(8)
                                         : (request.path.empty() ? std::string() : request.path.substr(1));
        if (refuse) {
            answerError(response, refuse, "Refused", "the store refused this request");
        } else if (const std::string failure = isPublic ? std::string() : checkSignature(method, request);
                   !failure.empty()) {
            answerError(response, 403, failure, "the request is not signed by a valid credential");
        } else if (method == "PUT") {
            std::unique_lock lock(_mutex);
            waitWhileHeld(lock, _holdPuts, _heldPuts);
            std::string body = request.body;
            if (_corruptPuts > 0 && !body.empty()) {
                --_corruptPuts;
                body[body.size() / 2] ^= 0x20;
            }
            const std::string sentMd5 = request.get_header_value("Content-MD5");
            if (_objects.count(key) && request.get_header_value("x-cos-forbid-overwrite") == "true") {
                answerError(response, 409, "FileAlreadyExists", "The object already exists.");
            } else if (!sentMd5.empty() && sentMd5 != base64(md5(body))) {
                answerError(response, 400, "BadDigest",
                    "The Content-MD5 you specified did not match what was received.");
            } else if (!drop) {
                describe(response, body);
                _objects[key] = std::move(body);
                response.status = 200;
            }
        } else {
            {
                std::unique_lock lock(_mutex);
                waitWhileHeld(lock, _holdGets, _heldGets);
            }
            const int running = ++_concurrent;
            _maxConcurrent = std::max(_maxConcurrent.load(), running);
            if (_getDelayMs > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(_getDelayMs));
            --_concurrent;
            std::optional<std::string> bytes = object(key);
            if (!bytes) {
                answerError(response, 404, "NoSuchKey", "The specified key does not exist.");
            } else if (!drop) {
                describe(response, *bytes);
                {
                    std::lock_guard lock(_mutex);
                    if (_corruptGets > 0 && !bytes->empty()) {
                        --_corruptGets;
                        (*bytes)[bytes->size() / 2] ^= 0x20;
                    }
                }
                response.set_content(*bytes, "application/octet-stream");
            }
        }
        if (drop) {
            // Announces a body and closes the connection half-way through it.
            const std::string half
                = method == "GET" ? object(key).value_or(std::string(64, 'x')) : std::string(64, 'x');
            response.status = 200;
            response.set_content_provider(half.size(), "application/octet-stream",
                [half](size_t offset, size_t, httplib::DataSink &sink) {
                    if (offset == 0 && half.size() > 1)
                        sink.write(half.data(), half.size() / 2);
                    return false;
                });
        }
        item.status = response.status;
        std::lock_guard lock(_mutex);
        _received.push_back(std::move(item));
    }

    // The checksums of the object an answer carries or stored.
    void describe(httplib::Response &response, const std::string &bytes) const
    {
        if (!_sendDigests)
            return;
        if (_encrypted)
            response.set_header("x-cos-server-side-encryption", "AES256");
        response.set_header("ETag", "\"" + hex(md5(_encrypted ? "sealed:" + bytes : bytes)) + "\"");
        if (_sendCrc)
            response.set_header("x-cos-hash-crc64ecma", std::to_string(crc64(bytes)));
    }

    void setHold(bool &hold, bool on)
    {
        {
            std::lock_guard lock(_mutex);
            hold = on;
        }
        if (!on)
            _held.notify_all();
    }
    void waitWhileHeld(std::unique_lock<std::mutex> &lock, const bool &hold, std::atomic<int> &held)
    {
        if (!hold)
            return;
        ++held;
        _held.wait(lock, [&hold] { return !hold; });
        --held;
    }

    std::string _keyPrefix;
    std::string _secretId = "AKIDtest0";
    std::string _secretKey = "secretKey0x9";
    std::string _token = "sessionToken0z7";
    int _generation = 0;
    LoopbackHttp _http;
    mutable std::mutex _mutex;
    std::condition_variable _held;
    bool _holdPuts = false;
    std::atomic<int> _heldPuts = 0;
    bool _holdGets = false;
    std::atomic<int> _heldGets = 0;
    std::map<std::string, std::string> _objects;
    std::vector<Received> _received;
    int _refuseStatus = 0;
    int _refuseCount = 0;
    int _dropCount = 0;
    int _corruptGets = 0;
    int _corruptPuts = 0;
    std::atomic<bool> _sendDigests {true};
    std::atomic<bool> _sendCrc {true};
    std::atomic<bool> _encrypted {false};
    std::atomic<int> _getDelayMs {0};
    std::atomic<int> _concurrent {0};
    std::atomic<int> _maxConcurrent {0};
};
