// Our own SHA-256 and HMAC-SHA256 (the WebAssembly build's, without OpenSSL): the published answers of
// RFC 4231 and FIPS 180-2, and the same macs as OpenSSL over keys and texts of every awkward length.
#include "net/hmac_sha256.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <random>
#include <string>

namespace {

// Writes the first n bytes of d as lowercase hex, high half of the byte first, so 0xb0 becomes
// "b0". The default covers the whole digest as 64 characters; n must not exceed 32, because d is
// indexed without a check.
std::string hexOf(const net::Sha256Digest& d, size_t n = 32) {
    std::string out;
    for (size_t i = 0; i < n; ++i) out += "0123456789abcdef"[d[i] >> 4], out += "0123456789abcdef"[d[i] & 15];
    return out;
}

std::string bytes(size_t n, unsigned char b) { return std::string(n, char(b)); }

// Reads two digits at a time, so "0102" gives the bytes 1 and 2. A last digit without a partner is
// dropped, and std::stoi throws on a pair that does not start with a hex digit.
std::string fromHex(const std::string& hex) {
    std::string out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) out += char(std::stoi(hex.substr(i, 2), nullptr, 16));
    return out;
}

// The reference answer, in the same hex form as hexOf so the two can be compared as strings. n
// starts at 0 and is set by HMAC; any length but 32 returns a sentence that can never equal a hex
// mac, so the comparison fails with a readable reason.
std::string opensslHex(const std::string& key, const std::string& text) {
    unsigned char mac[32];
    unsigned int n = 0;
    HMAC(EVP_sha256(), key.data(), int(key.size()), reinterpret_cast<const unsigned char*>(text.data()), text.size(),
         mac, &n);
    net::Sha256Digest d{};
    std::copy(mac, mac + 32, d.begin());
    return n == 32 ? hexOf(d) : "OpenSSL made no mac";
}

TEST(HmacSha256, GivesThePublishedAnswersOfRfc4231) {
    struct Case {
        const char* name;
        std::string key, text, mac;
        size_t macBytes = 32;  // case 5 publishes the first 16 bytes only
    };
    const Case cases[] = {
        {"1", bytes(20, 0x0b), "Hi There", "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7"},
        {"2", "Jefe", "what do ya want for nothing?", "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"},
        {"3", bytes(20, 0xaa), bytes(50, 0xdd), "773ea91e36800e46854db8ebd09181a72959098b3ef8c122d9635514ced565fe"},
        {"4", fromHex("0102030405060708090a0b0c0d0e0f10111213141516171819"), bytes(50, 0xcd),
         "82558a389a443c0ea4cc819899f2083a85f0faa3e578f8077a2e3ff46729665b"},
        {"5 (truncated)", bytes(20, 0x0c), "Test With Truncation", "a3b6167473100ee06e0c796c2955552b", 16},
        {"6 (key longer than a block)", bytes(131, 0xaa), "Test Using Larger Than Block-Size Key - Hash Key First",
         "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54"},
        {"7 (key and text longer than a block)", bytes(131, 0xaa),
         "This is a test using a larger than block-size key and a larger than block-size data. The key needs to be "
         "hashed before being used by the HMAC algorithm.",
         "9b09ffa71b942fcb27635fbcd5b0e944bfdc63644f0713938a7f51535c3a35e2"},
    };
    // Only macBytes bytes of our mac are turned into hex. For case 5 that is 16 bytes, or 32
    // characters, to match the shortened answer; the other cases compare all 64 characters.
    for (const Case& c : cases) EXPECT_EQ(hexOf(net::hmacSha256(c.key, c.text), c.macBytes), c.mac) << "case " << c.name;
}

TEST(HmacSha256, TheHashGivesThePublishedDigestsWholeOrFedInPieces) {
    struct Case {
        std::string text, digest;
    };
    // The 56-byte text needs a second block: with the 0x80 byte and the 8-byte length it comes to
    // 65 bytes, one more than a block holds. The million letters fill exactly 15625 blocks, so
    // their padding takes a block of its own.
    const Case cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(hexOf(net::sha256(c.text)), c.digest) << c.text.size() << " bytes";
        // Pieces of 1, 7, 63, 64 and 65 bytes cross the blocks at every offset.
        for (const size_t piece : {size_t(1), size_t(7), size_t(63), size_t(64), size_t(65)}) {
            // A fresh hash for each piece size, so no state carries over from the run before.
            net::Sha256 s;
            // substr shortens the last piece to what is left: a million bytes in pieces of 65 end
            // with one of 40. For the empty text the loop never runs, so digest() must also be
            // right with no update at all.
            for (size_t at = 0; at < c.text.size(); at += piece) s.update(std::string_view(c.text).substr(at, piece));
            EXPECT_EQ(hexOf(s.digest()), c.digest) << c.text.size() << " bytes in pieces of " << piece;
        }
    }
}

TEST(HmacSha256, MakesTheSameMacsAsOpenSsl) {
    // The lengths where padding and key handling change: empty, around the 55/56/64-byte edges, past a block.
    const size_t edges[] = {0, 1, 31, 32, 55, 56, 57, 63, 64, 65, 119, 120, 127, 128, 129, 200, 1000};
    // The fixed seed gives the same keys and texts on each run, so a failing case can be repeated.
    std::mt19937 random(20261231);
    // Draws from the whole byte range, zero included, so both sides must go by the length and not
    // stop at a zero byte.
    auto randomText = [&](size_t n) {
        std::string s(n, '\0');
        for (char& ch : s) ch = char(random() & 0xff);
        return s;
    };
    // Pairs each key length with each text length, 17 by 17, since the key and the text reach
    // their edges independently.
    for (const size_t k : edges)
        for (const size_t t : edges) {
            const std::string key = randomText(k), text = randomText(t);
            EXPECT_EQ(hexOf(net::hmacSha256(key, text)), opensslHex(key, text)) << "key " << k << ", text " << t;
        }
    // Covers lengths between the edges: keys of 0 to 299 bytes and texts of 0 to 2999. ASSERT
    // stops at the first difference, where the edge pairs above report each one.
    for (int i = 0; i < 300; ++i) {
        const std::string key = randomText(random() % 300), text = randomText(random() % 3000);
        ASSERT_EQ(hexOf(net::hmacSha256(key, text)), opensslHex(key, text))
            << "sweep " << i << ": key " << key.size() << ", text " << text.size();
    }
    // A token as the social network signs it.
    EXPECT_EQ(hexOf(net::hmacSha256("shared-key", "alice.1767225600")), opensslHex("shared-key", "alice.1767225600"));
}

}  // namespace
