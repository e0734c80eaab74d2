#pragma once
// The ad facade: the one object game code asks for advertising. It picks the network for an interstitial or
// a rewarded video by the four priority flags, remembers under "RewardKey" what a rewarded video is for, and
// hands an earned reward to the board controller. Banner requests pass straight through to the adapter. It
// holds no ad objects; all work with the networks is the adapter's (AdmobAds).
//
// One live facade per run, kept across scene loads and registered in the ad seam, where undo, the power-up
// and the screens find it; a later copy destroys itself at creation.
//
// Network choice. Interstitials try the first network first when AdmobPriorityInter is set, else the second
// when SecondPriorityInter is set. Rewarded videos test their flags the other way round: SecondPriorityRewarded
// first, then AdmobPriorityRewarded. So with both flags of a pair set, interstitials prefer the first network
// and rewarded videos the second. The fallback show checks readiness again, so with neither network ready
// nothing shows; with all flags of a pair off nothing ever shows.
#include "engine/component.h"
#include "engine/world.h"

class AdmobAds;

class admanager : public engine::Component {
    ENGINE_COMPONENT(admanager)
public:
    static void bindMethods(engine::MethodTable& t);

    struct PerRun {
        engine::Handle<admanager> instance;
    };
    /// The run's live facade (empty until one is created).
    static engine::Handle<admanager>& instance(engine::World& w) { return w.run().get<PerRun>().instance; }

    // --- scene settings; nothing changes them at run time ---
    bool AdmobPriorityInter = false;
    bool SecondPriorityInter = false;
    bool AdmobPriorityRewarded = false;
    bool SecondPriorityRewarded = false;

    void awake() override;
    void start() override;

    void ShowGenericVideoAd();
    /// i: 1 refills an undo charge, 0 a power-up charge, once the video is watched.
    void ShowRewardedVideAdGeneric(int i);
    /// Grants what "RewardKey" names; dropped when no board controller is live.
    void rewardOfRewardedVideo();

    void showbannerbottomLeft();
    void showbannerbottomRight();
    void showbannerTopLeft();
    void showbannerTopRight();
    /// i picks the box position in an order of its own (see boxPositionOfIndex); other values keep the
    /// adapter's current position.
    void showBoxBanner(int i);
    void hideBottomLeftBanner();
    void hideBottomRightBanner();
    void hideTopLeftBanner();
    void hideTopRightBanner();
    void hideBoxBanner();

private:
    void showVideoAd();
    void showRewardedVideoAd();
    /// The live adapter, or nullptr (logged: the request is dropped).
    AdmobAds* adapter(const char* request);
};
