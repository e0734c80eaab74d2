#pragma once
// The store keys the platform layer writes itself. The game reads them too, under the same names
// (game/store_codec.h refers to these), so each key is spelled in one place, at the lowest layer that
// writes it.
namespace platform {

/// Whether the player was logged in through the social network: 1 after a login, 0 after a logout (the
/// login screen also writes 0 when the player goes on as a guest).
inline constexpr const char* kLoggedInKey = "IsLoggedIn";

}  // namespace platform
