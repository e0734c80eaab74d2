/*
 * Shows test ads over the game and hands the player's closing of them back to the ad networks. A
 * network's report that the screen is covered reaches onScreen, which records the ad, builds its
 * view, makes it the modal owner and tells the answer listener. CloseAd asks the network to end
 * the ad; the view goes when the network reports the screen uncovered. Each frame, update follows
 * the camera, redraws banners if their description changed and advances the countdowns. For runs
 * with no overlay, holdScreenDuringAds installs a viewless watcher that calls the same listener.
 */
#include "platform/stand_in_ad_overlay.h"

#include <algorithm>
#include <cmath>

#include "engine/object.h"
#include "engine/run_state.h"

namespace platform {

namespace {

using engine::Color;
using engine::Object;
using engine::Vec2;
using engine::Vec3;

/// A phone screen is about 640 density-independent pixels tall; the camera shows `size` units above and below.
float unitsPerDp(const engine::Camera& c) { return c.size / 320.0f; }

const Color kBannerFace{0.96f, 0.95f, 0.90f, 1};
const Color kBadge{0.98f, 0.78f, 0.20f, 1};
const Color kInk{0.12f, 0.12f, 0.14f, 1};
const Color kBackdrop{0.06f, 0.07f, 0.10f, 1};
const Color kScreen{0.15f, 0.17f, 0.23f, 1};
const Color kWhite{1, 1, 1, 1};
const Color kDim{1, 1, 1, 0.7f};

/// The full-screen views are laid out in units of a camera of this size.
constexpr float kDesignHalfHeight = 5;
// The rewarded video's countdown bar.
constexpr float kBarY = -3.35f, kBarWidth = 4.0f;

const char* networkName(AdNetworkId n) { return n == AdNetworkId::First ? "first network" : "second network"; }
const char* personalisedText(bool p) { return p ? "personalised" : "not personalised"; }

engine::Image& fill(engine::World& w, const char* name, Object* parent, Vec3 at, Vec2 size, Color c, int layer) {
    Object& o = w.createObject(name, parent);
    o.setLocalPosition(at);
    auto& img = o.addComponent<engine::Image>();
    img.size = size;
    img.color = c;
    img.layer = layer;
    return img;
}

engine::Text& label(engine::World& w, const char* name, Object* parent, const std::string& words, Vec3 at,
                    float fontSize, Color c, int layer, float width) {
    Object& o = w.createObject(name, parent);
    o.setLocalPosition(at);
    auto& t = o.addComponent<engine::Text>();
    t.text = words;
    t.fontSize = fontSize;
    t.size = {width, fontSize * 1.4f};
    t.color = c;
    t.layer = layer;
    return t;
}

/// Where a banner of this size sits for its position, as an offset from the centre of the screen.
Vec3 bannerCentre(BannerPosition p, Vec2 size, float halfW, float halfH) {
    // Half the banner is taken off so its edge, not its centre, meets the screen's: with halfW 2.5
    // and a width of 2 the left centre is -1.5.
    const float left = -halfW + size.x / 2, right = halfW - size.x / 2;
    const float top = halfH - size.y / 2, bottom = -halfH + size.y / 2;
    switch (p) {
        case BannerPosition::TopLeft: return {left, top, 0};
        case BannerPosition::TopRight: return {right, top, 0};
        case BannerPosition::BottomLeft: return {left, bottom, 0};
        case BannerPosition::BottomRight: return {right, bottom, 0};
        case BannerPosition::Top: return {0, top, 0};
        case BannerPosition::Bottom: return {0, bottom, 0};
        case BannerPosition::Center: return {0, 0, 0};
    }
    return {0, 0, 0};
}

}  // namespace

void StandInAdOverlay::bindMethods(engine::MethodTable& t) { t.add("CloseAd", &StandInAdOverlay::CloseAd); }

StandInAdOverlay& addStandInAdOverlay(engine::World& w, double videoSeconds) {
    if (StandInAdOverlay* live = w.run().get<StandInAdOverlay::PerRun>().live.get()) return *live;
    Object& o = w.createObject("TestAds");
    auto& overlay = o.addComponent<StandInAdOverlay>();
    overlay.videoSeconds = videoSeconds;
    return overlay;
}

void setAdAnswerListener(engine::World& w, StandInAdOverlay::AnswerListener listener) {
    // Kept in the run's state and not in the overlay, so a listener can be set before a viewer
    // exists and also serves holdScreenDuringAds.
    w.run().get<StandInAdOverlay::PerRun>().answers = std::move(listener);
}

void StandInAdOverlay::awake() {
    // A second overlay in the run stops here and leaves the first one's watcher in place.
    if (!engine::keepFirst(world().run().get<PerRun>().live, *this)) return;
    // The watcher holds a handle and not this, so a report that comes after the overlay is gone
    // does nothing.
    engine::Handle<StandInAdOverlay> self = this;
    setAdScreenWatcher(world(), [self](AdNetworkId network, bool covered) {
        if (StandInAdOverlay* o = self.get()) o->onScreen(network, covered);
    });
}

void StandInAdOverlay::onDestroy() {
    // A duplicate overlay never became the live one, and its removal must not take the watcher
    // away from the one that did.
    if (world().run().get<PerRun>().live.get() != this) return;
    setAdScreenWatcher(world(), nullptr);
    if (world().modal() && world().modal()->isDescendantOf(&gameObject())) world().clearModal();
}

void StandInAdOverlay::onScreen(AdNetworkId network, bool covered) {
    if (!covered) {
        // The network's close: the oldest open ad of that network goes (a network shows one at a time).
        auto it = std::find_if(shown_.begin(), shown_.end(), [network](const FullScreen& a) { return a.network == network; });
        // An ad that ended before it opened was never recorded, so its close finds nothing and the
        // listener hears neither report.
        if (it == shown_.end()) return;
        if (Object* view = it->view.get()) world().destroy(view);
        // Taken before the erase, which invalidates the iterator. The ending is empty unless end()
        // stored one.
        const Answer closed{false, network, it->ending};
        shown_.erase(it);
        claimScreen();
        tell(closed);
        return;
    }
    FullScreen ad;
    ad.network = network;
    ad.openedAt = world().time().unscaledTime;
    if (network == AdNetworkId::First) {
        LocalUnitAdNetwork& n = firstAdNetwork(world());
        if (n.showing() == LocalUnitAdNetwork::Showing::None) return;  // ended before it opened: nothing to see
        ad.rewarded = n.showing() == LocalUnitAdNetwork::Showing::Rewarded;
        ad.id = n.shownUnitId();
        ad.personalised = n.personalisedAds();
    } else {
        LocalPlacementAdNetwork& n = secondAdNetwork(world());
        if (!n.showing()) return;
        ad.id = *n.showing();
        ad.rewarded = ad.id != LocalPlacementAdNetwork::kDefaultPlacement;
        ad.personalised = n.personalisedAds();
    }
    shown_.push_back(ad);
    layOut();
    buildFullScreen(shown_.back(), shown_.size() - 1);
    claimScreen();
    tell({true, network, std::nullopt});
}

void StandInAdOverlay::tell(const Answer& a) {
    // A copy: the listener may replace itself.
    if (AnswerListener listener = world().run().get<PerRun>().answers) listener(a);
}

// Has to run again after a change to shown_ or a rebuild of a view, since the modal owner is the
// view object itself. With no ad left it releases the screen if the owner lies under this overlay,
// so a modal set by something else stays.
void StandInAdOverlay::claimScreen() {
    Object* top = shown_.empty() ? nullptr : shown_.back().view.get();
    if (top) {
        engine::Handle<StandInAdOverlay> self = this;
        world().setModal(top, [self] {
            if (StandInAdOverlay* o = self.get()) o->CloseAd();
        });
    } else if (world().modal() && world().modal()->isDescendantOf(&gameObject())) {
        world().clearModal();
    }
}

void StandInAdOverlay::update() {
    // Goes first: it refreshes the half extents and clears the banner key that buildBanners
    // depends on.
    layOut();
    buildBanners();
    tickCountdown();
}

void StandInAdOverlay::layOut() {
    const engine::Camera& cam = world().camera();
    gameObject().setPosition({cam.position.x, cam.position.y, 0});
    const float halfH = cam.size, halfW = cam.size * cam.aspect(world().screen());
    // Both stored extents start at 0, so the first call goes on to build; later ones return here
    // unless an extent changed by 1e-4 or more.
    if (std::fabs(halfH - halfH_) < 1e-4f && std::fabs(halfW - halfW_) < 1e-4f) return;
    halfW_ = halfW, halfH_ = halfH;
    // A new visible area: every view is laid out anew.
    bannerKey_.clear();
    for (size_t i = 0; i < shown_.size(); i++) {
        if (Object* view = shown_[i].view.get()) world().destroy(view);
        buildFullScreen(shown_[i], i);
    }
    claimScreen();
}

void StandInAdOverlay::buildBanners() {
    const LocalUnitAdNetwork& n = firstAdNetwork(world());
    const std::vector<LocalUnitAdNetwork::BannerState> banners = n.visibleBanners();
    // The key starts with p or n even when there are no banners, so the empty key left by layOut
    // never matches and forces a rebuild. Each banner adds its unit id, a size such as 320x50 and
    // the number of its position.
    std::string key = n.personalisedAds() ? "p" : "n";
    for (const auto& b : banners)
        key += "|" + b.unitId + "," + std::to_string(b.size.width) + "x" + std::to_string(b.size.height) + "@" +
               std::to_string(int(b.position));
    if (key == bannerKey_) return;
    bannerKey_ = key;
    for (auto& v : bannerViews_)
        if (Object* o = v.get()) world().destroy(o);
    bannerViews_.clear();

    engine::World& w = world();
    // With a camera size of 5 this is 5 / 320 = 0.015625, so a 320 x 50 banner is 5 units wide and
    // about 0.78 tall.
    const float dp = unitsPerDp(w.camera());
    for (const auto& b : banners) {
        const Vec2 size{float(b.size.width) * dp, float(b.size.height) * dp};
        const bool box = b.size.height > 100;
        Object& view = w.createObject(box ? "BoxBanner" : "Banner", &gameObject());
        // A tall, narrow phone shows fewer density-independent pixels across than a banner is wide (360 x 780
        // is 295 of them): the banner then keeps its aspect and is shown smaller as a whole, words and all,
        // to the screen's width, as a phone's ad view scales its creative to fit.
        const float fit = std::min(1.0f, 2 * halfW_ / size.x);
        // At camera size 5 a 360 x 780 screen shows about 4.62 units across, so a 5-unit banner
        // gets a fit of about 0.92. A wider screen gives 1, so a banner is never enlarged.
        view.setLocalScale({fit, fit, 1});
        // The shrunken size is passed, so a scaled banner still touches the screen edge.
        view.setLocalPosition(bannerCentre(b.position, {size.x * fit, size.y * fit}, halfW_, halfH_));
        bannerViews_.emplace_back(&view);
        auto& face = view.addComponent<engine::Image>();
        face.size = size;
        face.color = kBannerFace;
        face.layer = kBannerLayer;
        // An unseen button over the face takes the taps on the banner: nothing under it can be pressed.
        auto& catcher = view.addComponent<engine::Button>();
        catcher.size = size;
        catcher.color = {0, 0, 0, 0};
        catcher.layer = kBannerLayer;
        const int top = kBannerLayer + 1;
        const float textW = size.x - 0.2f;
        const std::string who = std::string(networkName(AdNetworkId::First)) + "  ·  " + personalisedText(n.personalisedAds());
        if (box) {
            fill(w, "Badge", &view, {0, size.y * 0.30f, 0}, {1.5f, 0.42f}, kBadge, top);
            label(w, "Title", &view, "Test ad", {0, size.y * 0.30f, 0}, 0.28f, kInk, top + 1, 1.5f);
            label(w, "Kind", &view, "Box banner 300 x 250", {0, size.y * 0.08f, 0}, 0.24f, kInk, top, textW);
            label(w, "Network", &view, who, {0, -size.y * 0.12f, 0}, 0.18f, kInk, top, textW);
            label(w, "Unit", &view, b.unitId, {0, -size.y * 0.28f, 0}, 0.15f, kInk, top, textW);
        } else {
            const float badgeW = 1.05f;
            fill(w, "Badge", &view, {-size.x / 2 + badgeW / 2 + 0.06f, 0, 0}, {badgeW, size.y - 0.12f}, kBadge, top);
            label(w, "Title", &view, "Test ad", {-size.x / 2 + badgeW / 2 + 0.06f, 0, 0}, 0.2f, kInk, top + 1, badgeW);
            // Centres the text right of the badge: on a 5-unit strip the badge ends at -1.39 and
            // the text box runs from -1.29 to 2.46, inside the face's edge at 2.5.
            const float textX = badgeW / 2 + 0.06f;
            label(w, "Network", &view, who, {textX, size.y * 0.18f, 0}, 0.15f, kInk, top, textW - badgeW);
            label(w, "Unit", &view, b.unitId, {textX, -size.y * 0.2f, 0}, 0.13f, kInk, top, textW - badgeW);
        }
    }
}

// Stores the widget handles in ad, so ad has to be the element held in shown_ and not a copy. A
// rebuild keeps openedAt, so the countdown carries on from where it was.
void StandInAdOverlay::buildFullScreen(FullScreen& ad, size_t depth) {
    engine::World& w = world();
    const int base = kFullScreenLayer + int(depth) * 10;
    Object& view = w.createObject(ad.rewarded ? "RewardedVideo" : "Interstitial", &gameObject());
    ad.view = &view;
    // Laid out for a camera showing kDesignHalfHeight units above and below, and scaled to the one in use, so
    // the ad looks the same on every scene.
    const float k = halfH_ / kDesignHalfHeight;
    view.setLocalScale({k, k, 1});
    // The half width goes into design units too: a half width of 5 and a half height of 10 give k
    // = 2 and halfW = 2.5, so the text width is min(4.6, 5.4) = 4.6.
    const float halfW = halfW_ / k, halfH = kDesignHalfHeight;
    const float width = std::min(halfW * 2 - 0.4f, 5.4f);
    fill(w, "Backdrop", &view, {0, 0, 0}, {halfW * 2 + 0.2f, halfH * 2 + 0.2f}, kBackdrop, base);
    fill(w, "Badge", &view, {0, 3.55f, 0}, {2.4f, 0.72f}, kBadge, base + 1);
    label(w, "Title", &view, "Test ad", {0, 3.55f, 0}, 0.48f, kInk, base + 2, 2.4f);
    // Where the advertiser's picture or video would play.
    fill(w, "Screen", &view, {0, 1.45f, 0}, {std::min(width, 4.8f), 2.7f}, kScreen, base + 1);
    if (ad.rewarded) {
        Object& play = w.createObject("Play", &view);
        play.setLocalPosition({0, 1.45f, 0});
        auto& icon = play.addComponent<engine::Image>();
        icon.sprite = "icon.play";
        icon.size = {1.1f, 1.1f};
        icon.color = kDim;
        icon.layer = base + 2;
    }
    label(w, "Kind", &view, ad.rewarded ? "Rewarded video" : "Interstitial", {0, -0.3f, 0}, 0.44f, kWhite, base + 1,
          width);
    label(w, "Network", &view, networkName(ad.network), {0, -0.95f, 0}, 0.3f, kWhite, base + 1, width);
    label(w, "Unit", &view, (ad.network == AdNetworkId::First ? "unit " : "placement ") + ad.id, {0, -1.4f, 0},
          0.17f, kDim, base + 1, width);
    label(w, "Personalised", &view, std::string("Ads: ") + personalisedText(ad.personalised), {0, -1.85f, 0}, 0.24f,
          kDim, base + 1, width);
    if (ad.rewarded) {
        // Interstitials skip this, leaving these handles empty. Texts and bar start blank and get
        // their values from tickCountdown at the end.
        ad.countdown = &label(w, "Countdown", &view, "", {0, -2.7f, 0}, 0.42f, kWhite, base + 1, width);
        fill(w, "Track", &view, {0, kBarY, 0}, {kBarWidth, 0.16f}, {1, 1, 1, 0.2f}, base + 1);
        ad.progress = &fill(w, "Progress", &view, {0, kBarY, 0}, {0, 0.16f}, kBadge, base + 2);
        ad.hint = &label(w, "Hint", &view, "", {0, -3.95f, 0}, 0.22f, kDim, base + 1, width);
    }
    Object& close = w.createObject("CloseButton", &view);
    close.setLocalPosition({halfW - 0.75f, halfH - 0.5f, 0});
    auto& b = close.addComponent<engine::Button>();
    b.sprite = "button";
    b.size = {1.2f, 0.6f};
    b.layer = base + 1;
    b.bind(*this, "CloseAd");
    label(w, "Label", &close, "Close", {0, 0, 0}, 0.26f, kWhite, base + 2, 1.2f);
    tickCountdown();
}

bool StandInAdOverlay::watched(const FullScreen& ad) const {
    // The 1e-9 forgives rounding in the time difference at the very end of the video. An
    // interstitial never counts as watched, so CloseAd ends it as Close.
    return ad.rewarded && world().time().unscaledTime - ad.openedAt >= videoSeconds - 1e-9;
}

void StandInAdOverlay::tickCountdown() {
    const double now = world().time().unscaledTime;
    for (FullScreen& ad : shown_) {
        if (!ad.rewarded) continue;
        const double played = std::clamp(now - ad.openedAt, 0.0, videoSeconds);
        // Rounds up, so 4.2 seconds left shows 5 and the last second shows 1; the 1e-9 keeps a
        // remainder a hair over 3 from showing 4.
        const int left = std::max(0, int(std::ceil(videoSeconds - played - 1e-9)));
        // Watched to the end, the video stays up on its last picture until the player closes it, as phones
        // do; closing it then collects the reward.
        if (engine::Text* t = ad.countdown.get())
            t->text = watched(ad) ? "Reward earned" : "Reward in " + std::to_string(left) + " s";
        if (engine::Text* h = ad.hint.get())
            h->text = watched(ad) ? "Close the ad to collect it" : "Closing early gives no reward";
        if (engine::Image* p = ad.progress.get()) {
            const float share = videoSeconds > 0 ? float(played / videoSeconds) : 1.0f;
            p->size.x = kBarWidth * share;
            // The bar is placed by its centre, so it shifts to keep its left end still: at half
            // time the width is 2 and the centre -1, putting that end at -2, where the track
            // begins.
            p->gameObject().setLocalPosition({(p->size.x - kBarWidth) / 2, kBarY, 0});
        }
    }
}

void StandInAdOverlay::CloseAd() {
    if (shown_.empty()) return;
    FullScreen& top = shown_.back();
    end(top, watched(top) ? AdEnding::Finish : AdEnding::Close);
}

// Flag and ending are stored before endShown because the network's close report reads the ending
// in onScreen and erases the entry; ad is not used after that call. The flag makes a second press
// on the same ad do nothing.
void StandInAdOverlay::end(FullScreen& ad, AdEnding how) {
    if (ad.ended) return;
    ad.ended = true;
    ad.ending = how;
    if (ad.network == AdNetworkId::First)
        firstAdNetwork(world()).endShown(how);
    else
        secondAdNetwork(world()).endShown(how);
}

namespace {

struct ScreenHold {
    bool installed = false;
    int open = 0;  // full-screen ads up now, of both networks (each shows one at a time)
    engine::Handle<Object> cover;
};

}  // namespace

void holdScreenDuringAds(engine::World& w) {
    ScreenHold& hold = w.run().get<ScreenHold>();
    if (hold.installed || w.run().get<StandInAdOverlay::PerRun>().live.get()) return;
    hold.installed = true;
    setAdScreenWatcher(w, [&w](AdNetworkId network, bool covered) {
        ScreenHold& h = w.run().get<ScreenHold>();
        const StandInAdOverlay::Answer answer{covered, network, std::nullopt};
        if (covered) {
            // Overlapping ads share one cover: two opens and two closes take the count through 1,
            // 2, 1, 0, creating the cover at the first step and destroying it at the last.
            if (h.open++ == 0) {
                Object& o = w.createObject("AdScreenHold");
                o.keepAcrossLoads();
                h.cover = &o;
            }
            // Taken again each time: a scene load in between may have set another owner.
            if (Object* o = h.cover.get()) w.setModal(o, [] {});
        } else {
            // A close with no open ad counted is ignored, so the count never goes negative and the
            // listener is not called.
            if (h.open == 0) return;
            if (--h.open == 0) {
                if (Object* o = h.cover.get()) {
                    if (w.modal() == o) w.clearModal();
                    w.destroy(o);
                }
                h.cover.reset();
            }
        }
        // Called after the hold has changed, as the viewer does, and through a copy so a listener
        // may replace itself. The ending is empty here for opens and closes alike.
        if (StandInAdOverlay::AnswerListener listener = w.run().get<StandInAdOverlay::PerRun>().answers) listener(answer);
    });
}

}  // namespace platform
