#pragma once
// Receipts of rewarded videos: the stand-in ad networks sign every reward they grant, as real ad networks do
// on their own servers (a server-side reward callback carrying the game's custom data, signed with a key the
// game's service shares with the network). The game says what the reward is for (its game, the step it is
// granted at, its purpose, its number in the game) as the reward is earned; the network signs that text with
// its key (setting `ads.reward_key`), and the game's record keeps the signature on the reward's line, where
// the replay check recomputes it (replay/record_replay.h).
//
// Our networks run on the player's machine, and the browser build ships the key in its page: a receipt here
// proves the reward came through the ad path, not that the player could not have made one.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace engine {
class World;
}

namespace platform {

/// The key the stand-in networks sign with unless the settings give another. A secret of a real deployment,
/// never logged.
inline constexpr const char* kDefaultRewardKey = "dicefuse stand-in ad networks: reward receipts";

/// The text a receipt signs: "<gameId>|<step>|<purpose>|<n>", n counting the game's rewards from 1.
std::string rewardReceiptText(const std::string& gameId, uint64_t step, int purpose, int n);
/// The receipt of `text` under `key`: HMAC-SHA256, 64 lower-case hex digits.
std::string signRewardReceipt(const std::string& key, const std::string& text);

/// Between the game and the networks of one run.
struct RewardReceipts {
    /// The key this run's networks sign with (settings' ads.reward_key), which the embedded service checks.
    std::string key = kDefaultRewardKey;
    /// Set by the game while a game is on the board: the receipt text of the reward that would be granted now.
    std::function<std::string()> customData;
    /// The receipt of the reward the network has just granted, until the game takes it (the grant and its
    /// handling run in one call on the frame thread).
    std::optional<std::string> granted;

    /// A network grants a reward: signs the game's custom data (nothing to sign: no receipt).
    void grant(const std::string& key);
    /// The receipt of the reward being handled, once; empty when none was granted with it.
    std::string take();
};

RewardReceipts& rewardReceipts(engine::World& w);

}  // namespace platform
