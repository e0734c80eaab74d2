/*
 * Builds a reward's text and its keyed hex signature, and holds the newest one in a single slot
 * that grant() overwrites and take() empties.
 */
#include "platform/reward_receipt.h"

#include "engine/world.h"
#include "net/hmac_sha256.h"

namespace platform {

std::string rewardReceiptText(const std::string& gameId, uint64_t step, int purpose, int n) {
    return gameId + "|" + std::to_string(step) + "|" + std::to_string(purpose) + "|" + std::to_string(n);
}

std::string signRewardReceipt(const std::string& key, const std::string& text) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (unsigned char c : net::hmacSha256(key, text)) {
        // High half first and leading zeros kept: byte 0x0a becomes "0a".
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

void RewardReceipts::grant(const std::string& key) {
    // Cleared first, so a grant without customData can't leave an earlier, untaken receipt for
    // take() to return.
    granted.reset();
    if (customData) granted = signRewardReceipt(key, customData());
}

std::string RewardReceipts::take() {
    std::string r = granted.value_or("");
    granted.reset();
    return r;
}

RewardReceipts& rewardReceipts(engine::World& w) { return w.run().get<RewardReceipts>(); }

}  // namespace platform
