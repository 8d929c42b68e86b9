#pragma once

#include "proto/checkout_codec.h"
#include "testkit/cloud/fake_cos_store.h"
#include "testkit/loopback_http.h"

#include <deque>
#include <httplib.h>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

// The sync service of one account on 127.0.0.1 (a free port): hands out the object store's current
// credential (/sync/token), answers a checkout with a raw CheckoutResult naming every committed
// package above the caller's sequence as a link into the store and, when asked, an upload grant
// held by the caller's token until commit or discard; a commit makes the uploaded object the next
// package. Answers are JSON envelopes {code, desc, data}, except the checkout. Failures can be
// scripted per path: an envelope code, or a sync error code inside the answer.
class FakeSyncService
{
public:
    struct Received
    {
        std::string path;
        std::map<std::string, std::string> headers;
        std::string body;

        nlohmann::ordered_json json() const
        {
            return body.empty() ? nlohmann::ordered_json()
                                : nlohmann::ordered_json::parse(body, nullptr, false);
        }
        std::string header(const std::string &name) const
        {
            auto it = headers.find(name);
            return it == headers.end() ? std::string() : it->second;
        }
    };
    struct Package
    {
        std::string key;
        std::uint64_t filesize = 0;
    };

    explicit FakeSyncService(FakeCosStore &store)
        : _store(store)
    {
        _http.server.Post(".*", [this](const httplib::Request &request, httplib::Response &response) {
            handle(request, response);
        });
        _http.start();
    }
    ~FakeSyncService() { _http.stop(); }
    FakeSyncService(const FakeSyncService &) = delete;
    FakeSyncService &operator=(const FakeSyncService &) = delete;

    std::string base() const { return "http://127.0.0.1:" + std::to_string(_http.port()); }

    // The next answers of the path ("/sync/checkout" …) are this envelope code and desc.
    void failNext(const std::string &path, int code, const std::string &desc, int count = 1)
    {
        std::lock_guard lock(_mutex);
        for (int i = 0; i < count; ++i)
            _envelopeFailures[path].push_back({code, desc});
    }
    // The next checkouts (or commits) answer with this sync error code.
    void checkoutErrorNext(int error, int count = 1)
    {
        std::lock_guard lock(_mutex);
        for (int i = 0; i < count; ++i)
            _checkoutErrors.push_back(error);
    }
    void commitErrorNext(int error, int count = 1)
    {
        std::lock_guard lock(_mutex);
        for (int i = 0; i < count; ++i)
            _commitErrors.push_back(error);
    }
    // The next checkout answers with exactly these bytes.
    void checkoutBytesNext(std::string bytes)
    {
        std::lock_guard lock(_mutex);
        _checkoutBytes.push_back(std::move(bytes));
    }
    // The next upload grant names this sequence, whatever the service stands at (a faulty service, or
    // one that lost track of a commit).
    void grantSequenceNext(std::uint32_t sequence)
    {
        std::lock_guard lock(_mutex);
        _grantOverride = sequence;
    }
    // The credential /sync/token hands out from now on in place of the store's (none: the store's).
    void handOut(std::optional<std::string> credential)
    {
        std::lock_guard lock(_mutex);
        _credential = std::move(credential);
    }
    // Sets the compress flag of upload grants.
    void setCompress(bool compress)
    {
        std::lock_guard lock(_mutex);
        _compress = compress;
    }
    // Adds a package committed by another device (stored in the object store).
    void addPackage(const std::string &bytes)
    {
        std::lock_guard lock(_mutex);
        const std::uint32_t sequence = ++_sequence;
        const std::string key = _store.keyPrefix() + std::to_string(sequence);
        _store.putObject(key, bytes);
        _packages[sequence] = {key, bytes.size()};
    }

    // The service's side of an instant package offered as the one after `base`: taken as the next
    // package (answer 0) when the service stands at `base` and nobody holds the upload lease, else
    // refused with 1 (the device checks out).
    int offerInstant(std::uint32_t base, const std::string &bytes)
    {
        std::lock_guard lock(_mutex);
        if (base != _sequence || _lease)
            return 1;
        const std::uint32_t sequence = ++_sequence;
        const std::string key = _store.keyPrefix() + std::to_string(sequence);
        _store.putObject(key, bytes);
        _packages[sequence] = {key, bytes.size()};
        ++_instantTaken;
        return 0;
    }
    int instantTaken() const
    {
        std::lock_guard lock(_mutex);
        return _instantTaken;
    }

    // A device (its "Device" header) was killed: a call of it that arrives from now on is refused
    // unheard, since nothing of a killed process reaches the service any more. A call heard before
    // stands.
    void killed(const std::string &device)
    {
        std::lock_guard lock(_mutex);
        _killed.insert(device);
    }
    // The calls of killed devices refused so far.
    int refusedAfterKill() const
    {
        std::lock_guard lock(_mutex);
        return _refusedAfterKill;
    }

    // The service goes down and comes back at the same address; its packages and grant stay.
    void restart() { _http.restart(); }

    std::uint32_t sequence() const
    {
        std::lock_guard lock(_mutex);
        return _sequence;
    }
    std::map<std::uint32_t, Package> packages() const
    {
        std::lock_guard lock(_mutex);
        return _packages;
    }
    std::optional<std::string> leaseHolder() const
    {
        std::lock_guard lock(_mutex);
        return _lease;
    }
    std::vector<Received> received() const
    {
        std::lock_guard lock(_mutex);
        return _received;
    }
    std::vector<Received> received(const std::string &path) const
    {
        std::vector<Received> out;
        for (const Received &item : received()) {
            if (item.path == path)
                out.push_back(item);
        }
        return out;
    }

private:
    static std::string envelope(int code, const std::string &desc, const nlohmann::ordered_json &data)
    {
        return nlohmann::ordered_json {{"code", code}, {"desc", desc}, {"data", data}}.dump();
    }

    void handle(const httplib::Request &request, httplib::Response &response)
    {
        Received item {request.path, {}, request.body};
        for (const auto &[name, value] : request.headers)
            item.headers[name] = value;
        std::lock_guard lock(_mutex);
        if (_killed.count(request.get_header_value("Device"))) {
            ++_refusedAfterKill;
            response.status = 410;
            return;
        }
        _received.push_back(item);
        const std::string token = request.get_header_value("Token");
        response.status = 200;
        if (auto &failures = _envelopeFailures[request.path]; !failures.empty()) {
            const auto [code, desc] = failures.front();
            failures.pop_front();
            response.set_content(envelope(code, desc, nullptr), "application/json");
            return;
        }
        const nlohmann::ordered_json body = item.json();
        if (request.path == "/sync/token") {
            response.set_content(
                envelope(200, "成功", {{"credential", _credential.value_or(_store.credential())}}),
                "application/json");
        } else if (request.path == "/sync/checkout") {
            if (!_checkoutBytes.empty()) {
                response.set_content(_checkoutBytes.front(), "application/octet-stream");
                _checkoutBytes.pop_front();
                return;
            }
            response.set_content(checkout(body, token), "application/octet-stream");
        } else if (request.path == "/sync/running") {
            response.set_content(envelope(200, "成功", nullptr), "application/json");
        } else if (request.path == "/sync/discard") {
            if (_lease == token)
                _lease.reset();
            response.set_content(envelope(200, "成功", nullptr), "application/json");
        } else if (request.path == "/sync/commit") {
            response.set_content(envelope(200, "成功", commit(body, token)), "application/json");
        } else {
            response.set_content(envelope(404, "没有这个接口", nullptr), "application/json");
        }
    }

    std::string checkout(const nlohmann::ordered_json &body, const std::string &token)
    {
        CheckoutResult result;
        if (!_checkoutErrors.empty()) {
            result.set_error(std::uint32_t(_checkoutErrors.front()));
            _checkoutErrors.pop_front();
            return result.SerializeAsString();
        }
        const std::uint32_t from = body.value("sequence", 0u);
        result.set_sequence(_sequence);
        for (const auto &[sequence, package] : _packages) {
            if (sequence <= from)
                continue;
            DatResource *resource = result.add_download();
            resource->set_sequence(sequence);
            resource->mutable_link()->set_filesize(package.filesize);
        }
        if (body.value("applyUpload", false)) {
            if (_lease && *_lease != token) {
                result.clear_download();
                result.set_error(2211);
                return result.SerializeAsString();
            }
            _lease = token;
            result.mutable_upload()->set_applysequence(_grantOverride.value_or(_sequence + 1));
            _grantOverride.reset();
            result.mutable_upload()->set_compress(_compress);
        }
        return result.SerializeAsString();
    }

    // The signed commit: a zone, b key, c size, d filesize, e intact, f resource, g vipType,
    // h cloudSize, sc digest.
    nlohmann::ordered_json commit(const nlohmann::ordered_json &body, const std::string &token)
    {
        if (!_commitErrors.empty()) {
            const int error = _commitErrors.front();
            _commitErrors.pop_front();
            return {{"error", error}};
        }
        if (_lease != token)
            return {{"error", 3001}};
        const std::string key = body.value("b", std::string());
        const std::optional<std::string> object = _store.object(key);
        if (!object || object->size() != body.value("d", std::uint64_t(0)))
            return {{"error", 3001}};
        const std::uint32_t sequence = ++_sequence;
        _packages[sequence] = {key, object->size()};
        _lease.reset();
        return {{"resource", key + " " + std::to_string(object->size())}};
    }

    FakeCosStore &_store;
    LoopbackHttp _http;
    mutable std::mutex _mutex;
    std::vector<Received> _received;
    std::map<std::string, std::deque<std::pair<int, std::string>>> _envelopeFailures;
    std::deque<int> _checkoutErrors;
    std::deque<int> _commitErrors;
    std::deque<std::string> _checkoutBytes;
    bool _compress = false;
    std::optional<std::string> _credential;
    std::optional<std::uint32_t> _grantOverride;
    std::uint32_t _sequence = 0;
    int _instantTaken = 0;
    std::map<std::uint32_t, Package> _packages;
    std::optional<std::string> _lease;
    std::set<std::string> _killed;
    int _refusedAfterKill = 0;
};
