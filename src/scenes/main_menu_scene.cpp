#include "scenes/main_menu_scene.h"

#include "ads/admob_ads.h"
#include "ads/main_menu_chart_boost.h"
#include "ads/new_banner_handler.h"
#include "engine/audio.h"
#include "engine/object.h"
#include "game/store_codec.h"
#include "scenes/settings.h"
#include "scenes/statistics_scene.h"
#include "scenes/ui_kit.h"
#include "screens/camera_multi_resolution.h"
#include "screens/how_to_play.h"
#include "screens/is_dialogue.h"
#include "screens/privacy_script.h"
#include "screens/rate_us.h"
#include "screens/test_leader_board.h"
#include "screens/ui_controller.h"
#include "screens/watch_best_game.h"
#include "social/push_score.h"
#include "social/show_score.h"

namespace scenes {

namespace {

/// The canvas's "LoadMenuOn": the menu settles back in after the difficulty dialog closes.
engine::AnimationClip loadMenuOnClip() {
    engine::AnimationClip c;
    c.length = 0.3f;
    c.tracks.push_back({engine::AnimationClip::Channel::LocalScale, {{0, {0.9f, 0.9f, 1}}, {0.3f, {1, 1, 1}}}});
    return c;
}

/// The consent question: a strip along the top of the menu with Yes and No, shown by itself only while the
/// player has answered neither consent question, and again from the "Ad choices" button. It is no modal
/// dialog: it covers no control, swallows no touch and leaves the back key to the menu (which quits), so an
/// unanswered question is simply asked again next start. Either answer sets both consents.
void addConsentPanel(engine::World& w, engine::Object& canvas, UI_Controller& ui, AdmobAds& ads) {
    // Just above the menu's own controls and below every dialog's shade: a dialog opened over the menu dims
    // the question with the rest of the menu, and its shade takes the taps meant for Yes and No.
    const int layer = 1;
    engine::Object& panel = w.createObject("ConsentPanel", &canvas);
    panel.setLocalPosition({0, 4.35f, 0});
    ui::image(w, "Panel", &panel, "panel", {0, 0, 0}, {5.0f, 1.1f}, layer);
    ui::text(w, "Question", &panel, "Personalised ads?", {-1.0f, 0, 0}, 0.26f, layer + 1);
    struct Answer {
        const char* name;
        const char* label;
        float x;
        bool accept;
    };
    for (const Answer& a : {Answer{"ConsentYesButton", "Yes", 1.0f, true}, Answer{"ConsentNoButton", "No", 1.95f, false}}) {
        auto& b = ui::button(w, a.name, &panel, "button", {a.x, 0, 0}, {0.85f, 0.6f}, layer + 1, a.label, 0.26f);
        b.bind(ads, "SetUserConsent", a.accept);
        b.bind(ads, "SetCCPAConsent", a.accept);
        b.bind(ui, "DeActiveDB", engine::Handle<engine::Object>(panel));
    }
    panel.setActive(!ads.UserConsentWasSet() && !ads.CCPAConsentWasSet());
    // Between the menu's hint line and its bottom banner, clear of both.
    auto& choices = ui::button(w, "AdChoicesButton", &canvas, "button", {0, -3.78f, 0}, {2.2f, 0.55f}, 0,
                               "Ad choices", 0.24f);
    choices.bind(ui, "ActiveDB", engine::Handle<engine::Object>(panel));
}

}  // namespace

void buildMainMenu(engine::World& w) {
    using engine::Vec3;
    w.camera().size = ui::kCameraSize;
    const int top = ui::kDialogLayer + 1;
    ui::musicPlayer(w);
    ui::messageToast(w);

    // Controller first: the buttons bind to it.
    engine::Object& manager = w.createObject("UIManager");
    auto& effects = manager.addComponent<engine::AudioSource>();
    auto& ui = manager.addComponent<UI_Controller>();
    ui.IsMainMenue = true;
    ui.aduioPlaySourec = &effects;

    // --- the menu ---
    engine::Object& canvas = w.createObject("Canvas");
    auto& scaler = canvas.addComponent<engine::CanvasScaler>();
    auto& canvasAnim = canvas.addComponent<engine::Animator>();
    canvasAnim.clips["LoadMenuOn"] = loadMenuOnClip();
    ui::background(w, &canvas, 1);
    ui::image(w, "Logo", &canvas, "logo", {0, 2.7f, 0}, {2.4f, 2.4f});
    ui::text(w, "Title", &canvas, "Dice Fuse", {0, 1.0f, 0}, 0.75f);
    auto& play = ui::button(w, "PlayButton", &canvas, "button", {0, -0.6f, 0}, {3.4f, 1.0f}, 0, "Play", 0.5f);
    // The best score of each difficulty, and its push to the online leaderboard: both each time the menu
    // is shown, so every return to the menu posts the best.
    {
        struct Best {
            const char* label;
            int mode;
            float x;
        };
        engine::Object& bests = w.createObject("BestScores", &canvas);
        for (const Best& b : {Best{"Easy", 1, -1.5f}, Best{"Medium", 2, 0}, Best{"Hard", 3, 1.5f}}) {
            ui::text(w, std::string(b.label) + "Label", &bests, b.label, {b.x, 0.45f, 0}, 0.2f, 0, {1, 1, 1, 0.7f});
            auto& value = ui::text(w, std::string(b.label) + "Best", &bests, "0", {b.x, 0.15f, 0}, 0.28f);
            value.gameObject().addComponent<ShowScore>().prefsID = bestScoreKey(b.mode);
        }
        bests.addComponent<PushScore>();
    }
    ui::soundSwitch(w, &canvas, {-1.2f, -2.65f, 0});
    // The first board's hints, once more on the next board.
    auto& howTo =
        ui::button(w, "HowToPlayButton", &canvas, "button", {-1.2f, -1.42f, 0}, {2.2f, 0.44f}, 0, "How to play", 0.22f);
    howTo.bind(howTo.gameObject().addComponent<HowToPlayButton>(), "ShowHintsAgain");
    // --- statistics: beside "How to play", the screen of the finished games per mode ---
    auto& stats =
        ui::button(w, "StatisticsButton", &canvas, "button", {1.2f, -1.42f, 0}, {2.2f, 0.44f}, 0, "Statistics", 0.22f);
    stats.bind(ui, "ClickSoundFun");
    stats.bind(addStatisticsScreen(w), "Show");
    auto& rateButton = ui::iconButton(w, "RateButton", &canvas, "icon.star", {0, -2.65f, 0});
    auto& privacyButton = ui::iconButton(w, "PrivacyButton", &canvas, "button.round", {1.2f, -2.65f, 0});
    ui::text(w, "Label", &privacyButton.gameObject(), "i", {0, 0, 0}, 0.4f, 1);
    auto& privacy = privacyButton.gameObject().addComponent<privacyScript>();
    privacy.privacyPolicyUrl = settings(w).privacyPolicyUrl;
    privacyButton.bind(privacy, "OpenPrivacyPilcyLink");
    ui::text(w, "Hint", &canvas, "Sound  ·  Rate us  ·  Privacy", {0, -3.32f, 0}, 0.24f, 0, {1, 1, 1, 0.7f});
    // The online scores, in the top corners beside the logo (below the consent strip), clear of the column
    // of play buttons: the player's account (the login screen: name, picture, logout) and the leaderboard.
    struct Corner {
        const char* name;
        const char* icon;
        const char* caption;
        float x;
        const char* operation;
    };
    for (const Corner& c : {Corner{"AccountButton", "icon.account", "Account", -2.05f, "LoadLevel_Login"},
                            Corner{"ScoresButton", "icon.leaderboard", "Scores", 2.05f, "LoadLevel_Leaderboard"}}) {
        auto& b = ui::iconButton(w, c.name, &canvas, c.icon, {c.x, 3.15f, 0});
        b.bind(ui, "ClickSoundFun");
        b.bind(ui, c.operation);
        ui::text(w, std::string(c.name) + "Caption", &canvas, c.caption, {c.x, 2.55f, 0}, 0.2f, 0, {1, 1, 1, 0.7f});
    }
    // The menu's banner sits in the bottom-left corner, below every control of the menu and of the
    // difficulty dialog (nothing lower than y = -4.1), so no button is ever under it.
    canvas.addComponent<NewBannerHandler>().bannerBottomLeft = true;
    canvas.addComponent<MainMenuChartBoost>();

    // --- the difficulty dialog (hidden until Play) ---
    engine::Object& difficulty = w.createObject("DifficultyDialog");
    ui::makeDialog(w, difficulty);
    auto& chooser = difficulty.addComponent<TestLeaderBoard>();
    chooser.mainCanvasParentAnim = &canvasAnim;
    ui::image(w, "Panel", &difficulty, "panel", {0, 0, 0}, {4.6f, 5.6f}, top);
    ui::text(w, "Title", &difficulty, "Choose difficulty", {0, 2.1f, 0}, 0.42f, top + 1);
    struct Choice {
        const char* name;
        const char* label;
        int mode;
        float y;
    };
    const Choice choices[] = {{"EasyButton", "Easy  7 x 7", 1, 1.0f},
                              {"MediumButton", "Medium  6 x 6", 2, -0.15f},
                              {"HardButton", "Hard  5 x 5", 3, -1.3f}};
    for (const Choice& c : choices) {
        auto& b = ui::button(w, c.name, &difficulty, "button", {0, c.y, 0}, {3.4f, 0.9f}, top + 1, c.label, 0.4f);
        b.bind(ui, "GamePlay", c.mode);
    }
    auto& back = ui::iconButton(w, "BackButton", &difficulty, "icon.back", {0, -2.25f, 0}, 0.8f, top + 1);
    back.bind(chooser, "DifficultyCloseLoadMenuBack");
    difficulty.getComponent<IsDialogue>()->backButton = &back;
    difficulty.setActive(false);
    ui.difficultyDbAnimator = difficulty.getComponent<engine::Animator>();
    play.bind(ui, "ActiveDB", engine::Handle<engine::Object>(difficulty));

    // --- the rate dialog (hidden until the star) ---
    engine::Object& rate = w.createObject("RateDialog");
    ui::makeDialog(w, rate);
    ui::image(w, "Panel", &rate, "panel", {0, 0, 0}, {4.6f, 3.8f}, top);
    ui::image(w, "Star", &rate, "icon.star", {0, 1.1f, 0}, {0.8f, 0.8f}, top + 1);
    ui::text(w, "Question", &rate, "Enjoying Dice Fuse?", {0, 0.3f, 0}, 0.38f, top + 1);
    auto& rateNow = ui::button(w, "RateNowButton", &rate, "button", {0.95f, -0.9f, 0}, {1.7f, 0.8f}, top + 1, "Rate", 0.36f);
    auto& later = ui::button(w, "LaterButton", &rate, "button", {-0.95f, -0.9f, 0}, {1.7f, 0.8f}, top + 1, "Later", 0.36f);
    later.bind(ui, "DeActiveDB", engine::Handle<engine::Object>(rate));
    rate.getComponent<IsDialogue>()->backButton = &later;
    rate.setActive(false);
    // RateUs lives on the always-shown canvas, so "Rated" is set up when the menu opens, not when the dialog does.
    auto& rateUs = canvas.addComponent<RateUs>(settings(w).storeIdentifier);
    rateUs.dialog = &rate;
    rateNow.bind(rateUs, "Clicked");
    rateButton.bind(ui, "ActiveDB", engine::Handle<engine::Object>(rate));

    // --- watching the best game of a mode (the chooser hidden until its button) ---
    {
        engine::Object& chooser = w.createObject("WatchDialog");
        ui::makeDialog(w, chooser);
        auto& watch = chooser.addComponent<WatchBestGame>();
        watch.dialog = &chooser;
        ui::image(w, "Panel", &chooser, "panel", {0, 0, 0}, {4.6f, 5.6f}, top);
        ui::text(w, "Title", &chooser, "Watch your best game", {0, 2.1f, 0}, 0.28f, top + 1);
        struct Mode {
            const char* name;
            int mode;
            float y;
        };
        for (const Mode& m : {Mode{"WatchEasyButton", 1, 1.0f}, Mode{"WatchMediumButton", 2, -0.15f},
                              Mode{"WatchHardButton", 3, -1.3f}}) {
            auto& b = ui::button(w, m.name, &chooser, "button", {0, m.y, 0}, {3.8f, 0.9f}, top + 1, " ", 0.24f);
            b.bind(ui, "ClickSoundFun");
            b.bind(watch, "WatchBestOf", m.mode);
            watch.modeButtons.push_back(&b);
            watch.modeLabels.push_back(b.gameObject().child(0)->getComponent<engine::Text>());
        }
        auto& close = ui::iconButton(w, "BackButton", &chooser, "icon.back", {0, -2.25f, 0}, 0.8f, top + 1);
        close.bind(ui, "DeActiveDB", engine::Handle<engine::Object>(chooser));
        chooser.getComponent<IsDialogue>()->backButton = &close;
        chooser.setActive(false);
        // Under "How to play" and "Statistics", above the sound, rate and privacy row.
        auto& open = ui::button(w, "WatchBestButton", &canvas, "button", {0, -1.98f, 0}, {3.4f, 0.44f}, 0,
                                "Watch your best game", 0.22f);
        open.bind(ui, "ClickSoundFun");
        open.bind(watch, "OpenWatchChooser");
    }

    // --- the ad consent question (while the ads run) ---
    if (AdmobAds* ads = AdmobAds::instance(w).get()) addConsentPanel(w, canvas, ui, *ads);

    // --- screen fitting ---
    engine::Object& fit = w.createObject("ScreenFit");
    auto& cam = fit.addComponent<CameraMultiResolution>();
    cam.ISMainScreen = true;
    cam.canvas1 = &scaler;
    // difficulty_Buttons stays empty: the tall-screen rule lifts its objects by 12 world units, which with
    // this camera (10 units of height) would put the difficulty buttons off the screen.
}

}  // namespace scenes
