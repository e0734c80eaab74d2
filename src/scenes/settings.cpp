#include "scenes/settings.h"

#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>

#include "engine/input_text.h"
#include "engine/log.h"
#include "platform/services.h"
#include "platform/social_services.h"
#include "platform/stand_in_ad_overlay.h"

namespace scenes {

namespace {

// Strips spaces, tabs and the carriage return that a file with Windows line ends leaves on each
// line. Text made only of these comes back empty.
std::string trim(const std::string& s) {
    const auto b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return "";
    const auto e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

// Matches the exact lower-case words, so "True" is refused. On refusal `out` keeps its value,
// which leaves the setting as it was.
bool parseBool(const std::string& v, bool& out) {
    if (v == "true" || v == "yes" || v == "1") return out = true, true;
    if (v == "false" || v == "no" || v == "0") return out = false, true;
    return false;
}

bool parseSeconds(const std::string& v, double& out) {
    try {
        size_t used = 0;
        const double d = std::stod(v, &used);
        // The whole text must be a number: for "1.5s" stod uses 3 of 4 characters, so it is
        // refused. Writing the test as !(d >= 0) also turns away NaN, which a plain d < 0 would
        // let through.
        if (used != v.size() || !(d >= 0)) return false;
        out = d;
        return true;
    } catch (const std::exception&) {
        // stod throws on empty or non-numeric text and on a number out of range; each counts as a
        // bad value.
        return false;
    }
}

using Setter = std::function<bool(Settings&, const std::string&)>;

/// The three keys of one ad network, "ads.<name>.fill|delay|error".
void addAdNetworkKeys(std::map<std::string, Setter>& table, const std::string& name,
                      Settings::AdNetwork Settings::*network) {
    table["ads." + name + ".fill"] = [network](Settings& s, const std::string& v) {
        // Parsed into a local first because `fill` is an optional: a bad value must leave it
        // unset, so that the default for the kind of run still applies.
        bool fill = false;
        if (!parseBool(v, fill)) return false;
        (s.*network).fill = fill;
        return true;
    };
    table["ads." + name + ".delay"] = [network](Settings& s, const std::string& v) {
        return parseSeconds(v, (s.*network).delay);
    };
    table["ads." + name + ".error"] = [network](Settings& s, const std::string& v) {
        return (s.*network).error = v, true;
    };
}

// Built once, on the first call, and shared by all worlds. This works because the setters hold no
// Settings of their own and get the target as an argument.
const std::map<std::string, Setter>& setters() {
    static const std::map<std::string, Setter> table = [] {
        std::map<std::string, Setter> t = {
        {"store_identifier", [](Settings& s, const std::string& v) { return s.storeIdentifier = v, true; }},
        {"privacy_policy_url", [](Settings& s, const std::string& v) { return s.privacyPolicyUrl = v, true; }},
        {"game_service.signed_in", [](Settings& s, const std::string& v) { return parseBool(v, s.gameServiceSignedIn); }},
        {"game_service.sign_in_succeeds",
         [](Settings& s, const std::string& v) { return parseBool(v, s.gameServiceSignInSucceeds); }},
        {"ads.admob_priority_inter", [](Settings& s, const std::string& v) { return parseBool(v, s.adsAdmobPriorityInter); }},
        {"ads.second_priority_inter", [](Settings& s, const std::string& v) { return parseBool(v, s.adsSecondPriorityInter); }},
        {"ads.admob_priority_rewarded",
         [](Settings& s, const std::string& v) { return parseBool(v, s.adsAdmobPriorityRewarded); }},
        {"ads.second_priority_rewarded",
         [](Settings& s, const std::string& v) { return parseBool(v, s.adsSecondPriorityRewarded); }},
        {"ads.reward_key", [](Settings& s, const std::string& v) { return s.adsRewardKey = v, true; }},
        {"ads.video_seconds", [](Settings& s, const std::string& v) { return parseSeconds(v, s.adsVideoSeconds); }},
        {"leaderboard.url",
         [](Settings& s, const std::string& v) {
             // rfind with position 0 is a prefix test. Empty is accepted, since it selects the
             // embedded service.
             if (!v.empty() && v.rfind("http://", 0) != 0 && v.rfind("https://", 0) != 0) return false;
             return s.leaderboardUrl = v, true;
         }},
        {"social.token_key", [](Settings& s, const std::string& v) { return s.socialTokenKey = v, true; }},
        {"leaderboard.require_verified",
         [](Settings& s, const std::string& v) { return parseBool(v, s.leaderboardRequireVerified); }},
        };
        addAdNetworkKeys(t, "first", &Settings::firstAds);
        addAdNetworkKeys(t, "second", &Settings::secondAds);
        return t;
    }();
    return table;
}

}  // namespace

Settings& settings(engine::World& world) { return world.run().get<Settings>(); }

bool loadSettingsFile(Settings& into, const std::string& path, engine::Log& log) {
    if (const std::string why = engine::notARegularFile(path); !why.empty()) {
        log.warning("settings " + path + ": " + why + ", not read");
        return false;
    }
    std::ifstream in(path);
    if (!in) return false;
    std::string line;
    int number = 0;
    for (engine::LineRead got; (got = engine::readLine(in, line)) != engine::LineRead::End;) {
        ++number;
        if (got == engine::LineRead::TooLong) {
            log.warning("settings " + path + ":" + std::to_string(number) + ": the line is longer than " +
                        std::to_string(engine::kMaxInputLine) + " bytes; the rest of the file is not read");
            // Values from the lines before this one stay applied, and the function still returns
            // true.
            break;
        }
        const std::string t = trim(line);
        // '#' starts a comment only at the front of a line; later in the line it belongs to the
        // value.
        if (t.empty() || t.front() == '#') continue;
        // Splits at the first '=', so a value may contain more of them: "a = b=c" gives key "a"
        // and value "b=c".
        const auto eq = t.find('=');
        const std::string where = path + ":" + std::to_string(number);
        if (eq == std::string::npos) {
            log.warning("settings " + where + ": not a \"key = value\" line, skipped");
            continue;
        }
        const std::string key = trim(t.substr(0, eq)), value = trim(t.substr(eq + 1));
        auto it = setters().find(key);
        if (it == setters().end()) {
            log.warning("settings " + where + ": unknown key " + engine::quoted(key) + ", skipped");
            continue;
        }
        // The setter writes straight into `into`, so when a key is repeated the last valid line
        // wins. The message names the key but not the value, because some values are secrets.
        if (!it->second(into, value)) log.warning("settings " + where + ": bad value for \"" + key + "\", skipped");
    }
    log.info("settings read from " + path);
    return true;
}

// A variable that is set but empty counts as unset. With none of the three usable, the path is
// relative to the working directory: "./.config/dicefuse/settings.ini".
std::string defaultSettingsPath() {
    if (const char* p = std::getenv("DICEFUSE_SETTINGS"); p && *p) return p;
    if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x) return std::string(x) + "/dicefuse/settings.ini";
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : ".") + "/.config/dicefuse/settings.ini";
}

void installOnlineScores(engine::World& world) {
    const Settings& from = settings(world);
    platform::OnlineScoresSettings& online = platform::onlineScoresSettings(world);
    online.leaderboardUrl = from.leaderboardUrl;
    online.socialTokenKey = from.socialTokenKey;
    online.requireVerified = from.leaderboardRequireVerified;
}

void installPlatformServices(engine::World& world, Services which) {
    installOnlineScores(world);
    const Settings& from = settings(world);
    const platform::LocalGameService::Answers answers{from.gameServiceSignedIn, from.gameServiceSignInSucceeds};
    if (which == Services::Desktop)
        platform::useDesktopServices(world, answers);
    else
        platform::useHeadlessServices(world, answers);
    const bool desktop = which == Services::Desktop;
    auto configure = [desktop](const Settings::AdNetwork& network, platform::AdNetworkSettings& to) {
        // An explicit fill from the file wins, even false on the desktop; only an unset one
        // follows the kind of run.
        to.fill = network.fill.value_or(desktop);
        to.loadDelay = network.delay;
        to.failureMessage = network.error;
        // A shown ad stays on screen until someone ends it: the window's test-ad overlay (the player), or a
        // script's ad-end.
        to.ending = std::nullopt;
    };
    configure(from.firstAds, platform::firstAdNetwork(world).settings());
    // The first network's settings are changed in place, while this is a copy that takes effect
    // only through the setters below. A field added to `configure` needs its own setter call here
    // too.
    platform::AdNetworkSettings second = platform::secondAdNetwork(world).settings();
    configure(from.secondAds, second);
    platform::secondAdNetwork(world).setLoadDelay(second.loadDelay);
    platform::secondAdNetwork(world).setFailureMessage(second.failureMessage);
    platform::secondAdNetwork(world).setEnding(second.ending);
    platform::secondAdNetwork(world).setFill(second.fill);
    // The receipts' checker and both networks must get the same key, or a reward signed by a
    // network would not verify.
    platform::rewardReceipts(world).key = from.adsRewardKey;
    platform::firstAdNetwork(world).setRewardSigning(&platform::rewardReceipts(world), from.adsRewardKey);
    platform::secondAdNetwork(world).setRewardSigning(&platform::rewardReceipts(world), from.adsRewardKey);
}

void installStandInAdOverlay(engine::World& world) {
    platform::addStandInAdOverlay(world, settings(world).adsVideoSeconds);
}

}  // namespace scenes
