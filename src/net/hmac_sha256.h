#pragma once
// SHA-256 and HMAC-SHA256 in plain C++, for a build that has no OpenSSL to ask (the WebAssembly one signs the
// social network's access tokens with it). Standard C++ only, like the rest of this folder: nothing of the
// engine or the game. The native build's network module keeps its OpenSSL mac (net/net_api.h); the tests
// check this one against it.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace net {

using Sha256Digest = std::array<unsigned char, 32>;

/// SHA-256 fed in pieces: update() as often as needed, then digest() once.
class Sha256 {
public:
    Sha256();
    void update(const void* data, size_t size);
    void update(std::string_view text) { update(text.data(), text.size()); }
    Sha256Digest digest();

    static constexpr size_t kBlockSize = 64;

private:
    void block(const unsigned char* p);
    std::array<uint32_t, 8> h_;
    std::array<unsigned char, kBlockSize> pending_{};
    size_t pendingSize_ = 0;
    uint64_t totalBytes_ = 0;
};

Sha256Digest sha256(std::string_view text);
/// HMAC-SHA256 of `text` under `key` (any length; a key longer than a block is hashed first).
Sha256Digest hmacSha256(std::string_view key, std::string_view text);

}  // namespace net
