#pragma once
// Build and scene settings in one place: the defaults below, overridable by a settings file of
// "key = value" lines ('#' starts a comment line). They belong to one run: the world's run state holds them
// (settings(world)), the start of a run reads the file into them once, and scenes read them from their
// world when they are built, so a changed value takes effect with the next scene load and two worlds never
// see each other's.
//
// Keys: store_identifier, privacy_policy_url, game_service.signed_in, game_service.sign_in_succeeds,
// ads.admob_priority_inter, ads.second_priority_inter, ads.admob_priority_rewarded,
// ads.second_priority_rewarded, ads.first.fill, ads.first.delay, ads.first.error, ads.second.fill,
// ads.second.delay, ads.second.error, ads.video_seconds, ads.reward_key, leaderboard.url, social.token_key, leaderboard.require_verified (booleans: true/false, yes/no, 1/0; delays and
// lengths in seconds).
#include <optional>
#include <string>

#include "engine/world.h"
#include "platform/reward_receipt.h"

namespace engine {
class Log;
}

namespace scenes {

struct Settings {
    /// The application's identifier in the platform's app store; the rate button opens its store page.
    std::string storeIdentifier = "com.dicefuse.game";
    /// Address of the privacy policy. Empty until the publisher gives one; the privacy button hands it to
    /// the URL opener as it stands.
    std::string privacyPolicyUrl;
    /// How the stand-in phone game service answers (there is no real one on the desktop).
    bool gameServiceSignedIn = false;
    bool gameServiceSignInSucceeds = true;

    /// The ad facade's network priorities. The build sets one flag of each pair: interstitials from the first
    /// network first, rewarded videos from the second (whose miss also starts a first-network load).
    bool adsAdmobPriorityInter = true;
    bool adsSecondPriorityInter = false;
    bool adsAdmobPriorityRewarded = false;
    bool adsSecondPriorityRewarded = true;
    /// How one stand-in ad network behaves. `fill` unset: the window build's networks fill, headless and test
    /// runs' fill nothing, so a run that does not care about ads is never interrupted by one.
    struct AdNetwork {
        std::optional<bool> fill;
        double delay = 0.5;
        std::string error = "No fill";
    };
    AdNetwork firstAds;
    AdNetwork secondAds;
    /// How long the window's test rewarded video plays before it counts as watched to the end.
    double adsVideoSeconds = 5;
    /// The key the stand-in ad networks sign their rewards with (platform/reward_receipt.h); the score
    /// services check the receipts with the same key. A secret: never logged.
    std::string adsRewardKey = platform::kDefaultRewardKey;

    /// The score server (dicefuse-scores) the leaderboard talks to, "http://host:port" or "https://...";
    /// empty: the embedded service beside the store.
    std::string leaderboardUrl;
    /// The key the social network stand-in signs its access tokens with; the score server is given the
    /// same key (its --social-key-file). A secret: never logged.
    std::string socialTokenKey;
    /// The embedded leaderboard service refuses a score its game record does not verify.
    bool leaderboardRequireVerified = false;
};

/// The settings of the world's run (defaults until a file is read into them).
Settings& settings(engine::World& world);

/// Reads a settings file over the values in `into`. A missing file is not an error (false, nothing logged);
/// unknown keys and malformed lines are logged and skipped, the rest still applies.
bool loadSettingsFile(Settings& into, const std::string& path, engine::Log& log);
/// $DICEFUSE_SETTINGS when set, else "$XDG_CONFIG_HOME/dicefuse/settings.ini" (or ~/.config/...).
std::string defaultSettingsPath();

enum class Services { Headless, Desktop };
/// Installs in the world's run the platform stand-ins configured by the world's settings: the game
/// service's answers, the recording (headless) or the system (desktop) URL opener, and the two ad networks.
void installPlatformServices(engine::World& world, Services which);
/// Hands the world's online-scores settings (leaderboard.url, social.token_key, leaderboard.require_verified)
/// to the platform's part of its run. Part of installPlatformServices; the headless commands call it alone.
void installOnlineScores(engine::World& world);
/// Puts the window's stand-in ad overlay (platform/stand_in_ad_overlay.h) into the world, with its settings' video
/// length: the player sees the stand-in networks' ads and ends the full-screen ones. Only the window build
/// calls it; headless runs end their ads by script.
void installStandInAdOverlay(engine::World& world);

}  // namespace scenes
