/*
 * Draws random ids and seeds from the operating system, and computes digests with OpenSSL, giving
 * ids and digests as lowercase hex. The token check recomputes the HMAC over the token's own text
 * before it reads the expiry. Failed randomness or hashing throws, while a refused token is an
 * empty result. No state is kept between calls.
 */
#include "security.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <sys/random.h>

#include <cerrno>
#include <stdexcept>

namespace scores {

namespace {

std::string hex(const unsigned char* bytes, size_t n) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    out.reserve(n * 2);
    for (size_t i = 0; i < n; ++i) {
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 15];
    }
    return out;
}

}  // namespace

namespace {

void randomBytes(unsigned char* bytes, size_t size) {
    size_t got = 0;
    while (got < size) {
        // getrandom may deliver fewer bytes than asked, or be interrupted by a signal, so the loop
        // goes on from what it already got.
        const ssize_t n = getrandom(bytes + got, size - got, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) throw std::runtime_error("no randomness from the operating system");
        got += size_t(n);
    }
}

}  // namespace

std::string newSessionToken() {
    unsigned char bytes[32];
    randomBytes(bytes, sizeof bytes);
    return hex(bytes, sizeof bytes);
}

std::string newGameId() {
    unsigned char bytes[16];
    randomBytes(bytes, sizeof bytes);
    return hex(bytes, sizeof bytes);
}

uint64_t randomWord() {
    unsigned char bytes[8];
    randomBytes(bytes, sizeof bytes);
    uint64_t v = 0;
    // The first byte ends up in the top eight bits.
    for (unsigned char b : bytes) v = v << 8 | b;
    return v;
}

std::string sha256Hex(const std::string& text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    if (!EVP_Digest(text.data(), text.size(), digest, &n, EVP_sha256(), nullptr))
        throw std::runtime_error("SHA-256 failed");
    return hex(digest, n);
}

std::string hmacSha256Hex(const std::string& key, const std::string& text) {
    unsigned char mac[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    if (!HMAC(EVP_sha256(), key.data(), int(key.size()), reinterpret_cast<const unsigned char*>(text.data()),
              text.size(), mac, &n))
        throw std::runtime_error("HMAC-SHA256 failed");
    return hex(mac, n);
}

std::optional<std::string> verifiedSocialUser(const std::string& key, const std::string& accessToken, int64_t now) {
    // Read from the right: the user id is the one part that may hold a dot.
    const size_t macDot = accessToken.rfind('.');
    // A dot at 0 must stop here: macDot - 1 would wrap round and the next search would cover the
    // whole string.
    if (macDot == std::string::npos || macDot == 0) return std::nullopt;
    // For "a.b.170.mac" macDot is 7 and expiryDot 3, so the id is "a.b" and the expiry "170".
    const size_t expiryDot = accessToken.rfind('.', macDot - 1);
    if (expiryDot == std::string::npos || expiryDot == 0) return std::nullopt;
    const std::string signedPart = accessToken.substr(0, macDot);
    const std::string mac = accessToken.substr(macDot + 1);
    const std::string expected = hmacSha256Hex(key, signedPart);
    // The lengths must match first, since CRYPTO_memcmp reads that many bytes from both; its time
    // does not tell where they differ.
    if (mac.size() != expected.size() || CRYPTO_memcmp(mac.data(), expected.data(), mac.size()) != 0)
        return std::nullopt;
    const std::string expiryText = accessToken.substr(expiryDot + 1, macDot - expiryDot - 1);
    // Eighteen digits always fit in a long long, so stoll cannot throw; it would also accept a
    // sign or leading blanks, which the digit test refuses.
    if (expiryText.empty() || expiryText.size() > 18 || expiryText.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    if (std::stoll(expiryText) <= now) return std::nullopt;
    return accessToken.substr(0, expiryDot);
}

}  // namespace scores
