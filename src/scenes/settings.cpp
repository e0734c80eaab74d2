#include "scenes/settings.h"

#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>

#include "engine/log.h"
#include "platform/services.h"

namespace scenes {

namespace {

std::string trim(const std::string& s) {
    const auto b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return "";
    const auto e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

bool parseBool(const std::string& v, bool& out) {
    if (v == "true" || v == "yes" || v == "1") return out = true, true;
    if (v == "false" || v == "no" || v == "0") return out = false, true;
    return false;
}

using Setter = std::function<bool(Settings&, const std::string&)>;

const std::map<std::string, Setter>& setters() {
    static const std::map<std::string, Setter> table = {
        {"store_identifier", [](Settings& s, const std::string& v) { return s.storeIdentifier = v, true; }},
        {"privacy_policy_url", [](Settings& s, const std::string& v) { return s.privacyPolicyUrl = v, true; }},
        {"game_service.signed_in", [](Settings& s, const std::string& v) { return parseBool(v, s.gameServiceSignedIn); }},
        {"game_service.sign_in_succeeds",
         [](Settings& s, const std::string& v) { return parseBool(v, s.gameServiceSignInSucceeds); }},
    };
    return table;
}

}  // namespace

Settings& settings() {
    static Settings s;
    return s;
}

void resetSettings() { settings() = Settings{}; }

bool loadSettingsFile(const std::string& path, engine::Log& log) {
    std::ifstream in(path);
    if (!in) return false;
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        const std::string t = trim(line);
        if (t.empty() || t.front() == '#') continue;
        const auto eq = t.find('=');
        const std::string where = path + ":" + std::to_string(number);
        if (eq == std::string::npos) {
            log.warning("settings " + where + ": not a \"key = value\" line, skipped");
            continue;
        }
        const std::string key = trim(t.substr(0, eq)), value = trim(t.substr(eq + 1));
        auto it = setters().find(key);
        if (it == setters().end()) {
            log.warning("settings " + where + ": unknown key \"" + key + "\", skipped");
            continue;
        }
        if (!it->second(settings(), value)) log.warning("settings " + where + ": bad value for \"" + key + "\", skipped");
    }
    log.info("settings read from " + path);
    return true;
}

std::string defaultSettingsPath() {
    if (const char* p = std::getenv("DICEFUSE_SETTINGS"); p && *p) return p;
    if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x) return std::string(x) + "/dicefuse/settings.ini";
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : ".") + "/.config/dicefuse/settings.ini";
}

void installPlatformServices(engine::World& world, Services which) {
    const platform::LocalGameService::Answers answers{settings().gameServiceSignedIn,
                                                      settings().gameServiceSignInSucceeds};
    if (which == Services::Desktop)
        platform::useDesktopServices(world, answers);
    else
        platform::useHeadlessServices(world, answers);
}

}  // namespace scenes
