/*
 * Lets a script steer the local ad networks and read back what they did. The ad-config command
 * sets the facade's priority flags or a network's fill, delay and failure message, and ad-end
 * finishes the ad on screen in the way the script names. adsState() gathers the adapter's slots,
 * both networks' show logs and the stored choices into one JSON object, and moves the caller's
 * cursor on so that a show is not reported twice. Input the commands cannot use is raised as a
 * ScriptError.
 */
#include "app/ad_commands.h"

#include <algorithm>

#include "ads/admanager.h"
#include "ads/admob_ads.h"
#include "app/script_driver.h"
#include "engine/log.h"
#include "engine/store.h"
#include "engine/world.h"
#include "game/store_codec.h"
#include "platform/services.h"

namespace app {

namespace {

using nlohmann::ordered_json;

// Only the exact words count: "True" or "1" raises an error.
bool boolArg(const CommandLine& c, size_t i) {
    const std::string& t = c.arg(i);
    if (t == "true") return true;
    if (t == "false") return false;
    throw ScriptError(c.name() + ": expected true or false, got " + engine::quoted(t));
}

void configureFlag(engine::World& w, const CommandLine& c) {
    // The count includes the target word, as in "ad-config flags AdmobPriorityInter true".
    c.expectCount(3, 3);
    admanager* facade = admanager::instance(w).get();
    if (!facade) throw ScriptError("ad-config flags: there is no ad facade (start first)");
    const std::string& name = c.arg(1);
    // Points into the live facade, so the write below changes the flag itself. A bad value throws
    // in boolArg() before anything is written.
    bool* flag = name == "AdmobPriorityInter"       ? &facade->AdmobPriorityInter
                 : name == "SecondPriorityInter"    ? &facade->SecondPriorityInter
                 : name == "AdmobPriorityRewarded"  ? &facade->AdmobPriorityRewarded
                 : name == "SecondPriorityRewarded" ? &facade->SecondPriorityRewarded
                                                    : nullptr;
    if (!flag) throw ScriptError("ad-config flags: unknown flag " + engine::quoted(name));
    *flag = boolArg(c, 2);
}

void configureNetwork(engine::World& w, const CommandLine& c) {
    // The command handler lets only "first" and "second" through, so anything but "first" means
    // the second network.
    const bool first = c.arg(0) == "first";
    const std::string& what = c.arg(1);
    if (what == "fill") {
        c.expectCount(3, 3);
        const bool fill = boolArg(c, 2);
        if (first)
            platform::firstAdNetwork(w).settings().fill = fill;
        else
            platform::secondAdNetwork(w).setFill(fill);
    } else if (what == "delay") {
        c.expectCount(3, 3);
        const double s = parseNumber(c.arg(2), "ad-config delay");
        // Zero is allowed; a negative delay is refused before either network is changed.
        if (s < 0) throw ScriptError("ad-config delay: seconds must not be negative");
        if (first)
            platform::firstAdNetwork(w).settings().loadDelay = s;
        else
            platform::secondAdNetwork(w).setLoadDelay(s);
    } else if (what == "error") {
        // The message may contain spaces, so three arguments are the least and not the exact
        // number; expectCount() is called only to raise its usual error. "ad-config first error no
        // fill today" sets the message "no fill today".
        if (c.count() < 3) c.expectCount(3, 3);
        if (first)
            platform::firstAdNetwork(w).settings().failureMessage = c.rest(2);
        else
            platform::secondAdNetwork(w).setFailureMessage(c.rest(2));
    } else {
        throw ScriptError("ad-config " + c.arg(0) + ": expected fill, delay or error, got " + engine::quoted(what));
    }
}

std::string firstShowName(const std::string& what) { return "first." + what; }

std::string secondShowName(const std::string& placement) {
    if (placement == platform::LocalPlacementAdNetwork::kDefaultPlacement) return "second.interstitial";
    // This text has to equal the adapter's rewarded placement id. If that id changed alone, its
    // shows would be reported under "second." and the new id.
    if (placement == "rewardedVideo") return "second.rewarded";
    return "second." + placement;
}

}  // namespace

void addAdCommands(ScriptDriver& driver) {
    // The commands keep a reference to the world, so it must outlive them.
    engine::World& w = driver.world();
    driver.addCommand("ad-config", [&w](const CommandLine& c) {
        const std::string& target = c.arg(0);
        if (target == "flags")
            configureFlag(w, c);
        else if (target == "first" || target == "second")
            configureNetwork(w, c);
        else
            throw ScriptError("ad-config: expected flags, first or second, got " + engine::quoted(target));
    });
    driver.addCommand("ad-end", [&w](const CommandLine& c) {
        c.expectCount(1, 1);
        const auto how = platform::parseAdEnding(c.arg(0));
        if (!how) throw ScriptError("ad-end: expected finish, skip, close or fail, got " + engine::quoted(c.arg(0)));
        // The second network is tried only when the first had no ad to end, so one command ends at
        // most one ad.
        if (!platform::firstAdNetwork(w).endShown(*how) && !platform::secondAdNetwork(w).endShown(*how))
            throw ScriptError("ad-end: no ad is on screen");
    });
}

ordered_json adsState(engine::World& w, DumpCursor& cursor) {
    AdmobAds* a = AdmobAds::instance(w).get();
    // Returns JSON null and leaves the cursor as it was, so shows not yet reported appear in a
    // later dump.
    if (!a) return nullptr;
    auto& first = platform::firstAdNetwork(w);
    auto& second = platform::secondAdNetwork(w);
    // A banner counts as visible once it is loaded and while it is not hidden; one still loading
    // reads false, and so does a slot the network has no banner for.
    auto visible = [&first](platform::AdId slot) {
        const auto* b = first.banner(slot);
        return b && b->loaded && !b->hidden;
    };
    ordered_json showing = nullptr;
    switch (first.showing()) {
        case platform::LocalUnitAdNetwork::Showing::Interstitial: showing = "first.interstitial"; break;
        case platform::LocalUnitAdNetwork::Showing::Rewarded: showing = "first.rewarded"; break;
        case platform::LocalUnitAdNetwork::Showing::None:
            // The second network is asked only when the first shows nothing, so a single name is
            // reported.
            if (second.showing()) showing = secondShowName(*second.showing());
            break;
    }
    // Shows since the previous dump, both networks merged in time order.
    std::vector<std::pair<double, std::string>> shows;
    // The cursor holds how many shows earlier dumps have covered: with 2 in the cursor and 5 in
    // the log, entries 2, 3 and 4 are added.
    for (size_t i = cursor.firstAdShows; i < first.shows().size(); ++i)
        shows.emplace_back(first.shows()[i].first, firstShowName(first.shows()[i].second));
    for (size_t i = cursor.secondAdShows; i < second.shows().size(); ++i)
        shows.emplace_back(second.shows()[i].first, secondShowName(second.shows()[i].second));
    // The sort is stable, so when both networks have a show at the same time, the first network's
    // stays ahead, as it was added first.
    std::stable_sort(shows.begin(), shows.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
    // Moved on only after both logs have been read, ready for the next dump.
    cursor.firstAdShows = first.shows().size();
    cursor.secondAdShows = second.shows().size();
    ordered_json shown = ordered_json::array();
    for (auto& s : shows) shown.push_back(s.second);

    const engine::KeyValueStore& store = w.store();
    // The ordered JSON type keeps the keys in the order written here, so reordering them changes
    // the dump's text. A missing reward key is written as null to keep it apart from a stored 0,
    // while the consent values are the raw stored integers.
    return ordered_json{
        {"banners",
         {{"bottomLeft", visible(a->bannerAdBottomLeft)},
          {"bottomRight", visible(a->bannerAdBottomRight)},
          {"topLeft", visible(a->bannerAdTopLeft)},
          {"topRight", visible(a->bannerAdTopRight)},
          {"box", visible(a->BannerAdBox)}}},
        {"boxPos", bannerBoxPosName(a->boxbannerpos)},
        {"interstitialLoaded", a->interstitialLoaded()},
        {"rewardedLoaded", a->rewardedLoaded()},
        {"secondReady", a->secondReady()},
        {"secondRewardedReady", a->secondRewardedReady()},
        {"showing", showing},
        {"shown", shown},
        {"rewardKey", store.hasKey(kRewardPurposeKey) ? ordered_json(store.getInt(kRewardPurposeKey)) : nullptr},
        {"consent", {store.getInt(kUserConsentKey), store.getInt(kCcpaConsentKey)}},
    };
}

}  // namespace app
