#pragma once

#include "testkit/digest_text.h"
#include "testkit/loopback_http.h"

#include <algorithm>
#include <cstdio>
#include <httplib.h>
#include <map>
#include <mutex>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/sha.h>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

// An S3-compatible object store on 127.0.0.1 (a free port) that checks every PUT the way a real
// store does: the signature (version 4) is computed again from the request it received, with its
// own encoding of the path, and the body must match its announced SHA-256. Objects are kept in
// memory under "/<bucket>/<key>" (decoded). It can be told to refuse with a status and an error.
class FakeObjectStore
{
public:
    struct Received
    {
        std::string path; // decoded
        std::string target; // as sent
        std::map<std::string, std::string> headers;
        std::string body;
    };

    FakeObjectStore(std::string accessKey, std::string secretKey, std::string region)
        : _accessKey(std::move(accessKey))
        , _secretKey(std::move(secretKey))
        , _region(std::move(region))
    {
        _http.server.Put(".*", [this](const httplib::Request &request, httplib::Response &response) {
            handle(request, response);
        });
        _http.start();
    }
    ~FakeObjectStore() { _http.stop(); }

    std::string endpoint() const { return "http://127.0.0.1:" + std::to_string(_http.port()); }

    // Every later PUT is answered with this status and S3 error document.
    void refuse(int status, const std::string &code, const std::string &message)
    {
        std::lock_guard lock(_mutex);
        _refusal = {status, code, message};
    }

    std::optional<std::string> object(const std::string &path) const
    {
        std::lock_guard lock(_mutex);
        auto it = _objects.find(path);
        return it == _objects.end() ? std::nullopt : std::optional(it->second);
    }
    std::vector<Received> received() const
    {
        std::lock_guard lock(_mutex);
        return _received;
    }

    static std::string sha256Hex(const std::string &bytes)
    {
        unsigned char digest[SHA256_DIGEST_LENGTH];
        SHA256(reinterpret_cast<const unsigned char *>(bytes.data()), bytes.size(), digest);
        return hex(std::string(reinterpret_cast<char *>(digest), sizeof digest));
    }

private:
    struct Refusal
    {
        int status;
        std::string code;
        std::string message;
    };

    static std::string hex(const std::string &bytes) { return digest_text::hex(bytes); }
    static std::string hmac(const std::string &key, const std::string &message)
    {
        return digest_text::hmac(EVP_sha256(), key, message);
    }
    // The path as the store's canonical request has it: every byte but the unreserved ones and "/"
    // percent-encoded in upper case.
    static std::string encode(const std::string &path)
    {
        std::string out;
        char buffer[4];
        for (unsigned char c : path) {
            if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~' || c == '/') {
                out += char(c);
            } else {
                std::snprintf(buffer, sizeof buffer, "%%%02X", c);
                out += buffer;
            }
        }
        return out;
    }
    static std::string field(const std::string &authorization, const std::string &name)
    {
        const auto at = authorization.find(name + "=");
        if (at == std::string::npos)
            return {};
        const auto start = at + name.size() + 1;
        const auto end = authorization.find(',', start);
        return authorization.substr(start, end == std::string::npos ? std::string::npos : end - start);
    }

    static void answerError(httplib::Response &response, int status, const std::string &code,
        const std::string &message, const std::string &extra = {})
    {
        response.status = status;
        response.set_content("<?xml version=\"1.0\" encoding=\"UTF-8\"?><Error><Code>" + code
                + "</Code><Message>" + message + "</Message>" + extra + "</Error>",
            "application/xml");
    }

    void handle(const httplib::Request &request, httplib::Response &response)
    {
        Received item {request.path, request.target, {}, request.body};
        for (const auto &[name, value] : request.headers)
            item.headers[name] = value;
        std::optional<Refusal> refusal;
        {
            std::lock_guard lock(_mutex);
            _received.push_back(item);
            refusal = _refusal;
        }
        if (refusal) {
            answerError(response, refusal->status, refusal->code, refusal->message);
            return;
        }
        const std::string authorization = request.get_header_value("Authorization");
        const std::string credential = field(authorization, "AWS4-HMAC-SHA256 Credential");
        const std::string signedHeaders = field(authorization, " SignedHeaders");
        const std::string signature = field(authorization, " Signature");
        const std::string date = request.get_header_value("x-amz-date");
        const std::string scope = date.substr(0, 8) + "/" + _region + "/s3/aws4_request";
        if (credential != _accessKey + "/" + scope) {
            answerError(response, 403, "InvalidAccessKeyId", "The access key or its scope is not valid.");
            return;
        }
        const std::string payloadHash = request.get_header_value("x-amz-content-sha256");
        if (payloadHash != sha256Hex(request.body)) {
            answerError(response, 400, "XAmzContentSHA256Mismatch", "The content hash does not match.");
            return;
        }
        std::string canonicalHeaders;
        std::stringstream names(signedHeaders);
        for (std::string name; std::getline(names, name, ';');)
            canonicalHeaders += name + ":" + request.get_header_value(name.c_str()) + "\n";
        const std::string canonical = "PUT\n" + encode(request.path) + "\n\n" + canonicalHeaders + "\n"
            + signedHeaders + "\n" + payloadHash;
        const std::string toSign = "AWS4-HMAC-SHA256\n" + date + "\n" + scope + "\n" + sha256Hex(canonical);
        std::string key = hmac("AWS4" + _secretKey, date.substr(0, 8));
        key = hmac(key, _region);
        key = hmac(key, "s3");
        key = hmac(key, "aws4_request");
        if (signedHeaders.find("host") == std::string::npos || hex(hmac(key, toSign)) != signature) {
            // A real store names the key id and the signed text in this document.
            answerError(response, 403, "SignatureDoesNotMatch",
                "The request signature we calculated does not match the signature you provided.",
                "<AWSAccessKeyId>" + _accessKey + "</AWSAccessKeyId><StringToSign>" + toSign
                    + "</StringToSign>");
            return;
        }
        {
            std::lock_guard lock(_mutex);
            _objects[request.path] = request.body;
        }
        response.status = 200;
    }

    std::string _accessKey;
    std::string _secretKey;
    std::string _region;
    LoopbackHttp _http;
    mutable std::mutex _mutex;
    std::map<std::string, std::string> _objects;
    std::vector<Received> _received;
    std::optional<Refusal> _refusal;
};
