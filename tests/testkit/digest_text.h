#pragma once

#include <cstdio>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <string>

// Digests as the loopback fakes of storage services compute them (OpenSSL; the consumer links
// OpenSSL::Crypto): lower-case hexadecimal text and keyed hashes.
namespace digest_text {

inline std::string hex(const std::string &bytes)
{
    std::string out;
    char buffer[3];
    for (unsigned char c : bytes) {
        std::snprintf(buffer, sizeof buffer, "%02x", c);
        out += buffer;
    }
    return out;
}

inline std::string hmac(const EVP_MD *kind, const std::string &key, const std::string &message)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    HMAC(kind, key.data(), int(key.size()), reinterpret_cast<const unsigned char *>(message.data()),
        message.size(), digest, &length);
    return std::string(reinterpret_cast<char *>(digest), length);
}

inline std::string digest(const EVP_MD *kind, const std::string &bytes)
{
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(bytes.data(), bytes.size(), out, &length, kind, nullptr);
    return std::string(reinterpret_cast<char *>(out), length);
}

} // namespace digest_text
