#pragma once
// The service's secrets: session tokens and the social network's signed access tokens.
//
// A session token is 32 random bytes from the operating system, handed to the player once as hex; the
// database keeps only its SHA-256, so a copy of the database logs nobody in. An access token of our social
// network reads "userId.expiry.mac", the mac being HMAC-SHA256 over "userId.expiry" with the key the network
// and this service share, so the service believes a user id only when the network signed it.
#include <cstdint>
#include <optional>
#include <string>

namespace scores {

/// 32 bytes from getrandom(2), as 64 hex digits. Throws when the OS has no randomness to give.
std::string newSessionToken();
/// An issued game's id: 16 bytes from getrandom(2), as 32 hex digits, so nobody guesses another's start.
std::string newGameId();
/// 64 random bits from getrandom(2): a game's seed, drawn where no player can see it coming.
uint64_t randomWord();
/// SHA-256 of `text`, as 64 hex digits.
std::string sha256Hex(const std::string& text);
/// HMAC-SHA256 of `text` under `key`, as 64 hex digits.
std::string hmacSha256Hex(const std::string& key, const std::string& text);
/// The user id of a well-formed, correctly signed access token that has not expired at `now` (seconds
/// since the epoch); nothing otherwise.
std::optional<std::string> verifiedSocialUser(const std::string& key, const std::string& accessToken, int64_t now);

}  // namespace scores
