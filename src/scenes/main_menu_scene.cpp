#include "scenes/main_menu_scene.h"

#include "ads/admob_ads.h"
#include "ads/main_menu_chart_boost.h"
#include "ads/new_banner_handler.h"
#include "engine/audio.h"
#include "engine/object.h"
#include "game/game_manager.h"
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
#include "social/daily_challenge.h"
#include "social/push_score.h"
#include "social/show_score.h"

namespace scenes {

namespace {

// The menu's column, top to bottom (world units, camera size 5; nothing below -4.1, where the banner sits):
// the logo between the Account and Scores corners, the title, the best scores, then the main buttons, then
// a row of three smaller buttons, the round icons with their hint line, and "Ad choices". The main buttons
// have kMainSlots rows of their own: Continue (shown with a saved game), Play, and room for one more (a daily
// challenge) before anything below has to move. Play keeps its row whether Continue is shown or not, so a
// finger (or a test) that knows where Play is finds it there every time. The row of three stays within
// |x| <= 2.25, as the two buttons it replaces did: a phone taller than 9:16 shows less than the full width.
constexpr float kLogoY = 3.0f, kLogoSide = 1.8f;
constexpr float kTitleY = 1.65f, kTitleFont = 0.62f;
constexpr float kBestLabelY = 1.1f, kBestValueY = 0.82f;
enum MainSlot { kContinueSlot, kPlaySlot, kMainSlots = kPlaySlot + 2 };
constexpr float kPlayY = -0.6f, kMainPitch = 0.82f;
constexpr engine::Vec2 kMainSize{3.4f, 0.72f};
constexpr float kSmallRowY = -2.12f, kSmallPitchX = 1.5f;
constexpr engine::Vec2 kSmallSize{1.45f, 0.44f};
constexpr float kSmallFont = 0.18f;
constexpr float kIconRowY = -2.78f, kHintY = -3.4f, kAdChoicesY = -3.84f;

/// Where main button `slot` stands.
constexpr float mainButtonY(int slot) { return kPlayY - float(slot - kPlaySlot) * kMainPitch; }
static_assert(mainButtonY(kMainSlots - 1) - kMainSize.y / 2 > kSmallRowY + kSmallSize.y / 2,
              "the main buttons clear the row of three");

const char* modeName(int mode) {
    switch (mode) {
        case 1: return "Easy";
        case 2: return "Medium";
        case 3: return "Hard";
        default: return "";
    }
}

/// A button's label moved up, with a smaller line of detail ("Detail") under it.
void addDetailLine(engine::World& w, engine::Button& b, const std::string& words, float labelY, float detailY,
                   int layer) {
    if (engine::Object* label = b.gameObject().findChild("Label")) label->setLocalPosition({0, labelY, 0});
    ui::text(w, "Detail", &b.gameObject(), words, {0, detailY, 0}, 0.19f, layer + 1, {1, 1, 1, 0.8f});
}

/// What a difficulty's saved game is, in a few words: its score, or that there is none.
std::string savedGameWords(const engine::KeyValueStore& store, int mode) {
    if (!GameManager::hasSavedGame(store, mode)) return "New game";
    return "Game in progress  ·  " + std::to_string(store.getInt(savedScoreKey(mode), 0));
}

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
    auto& choices = ui::button(w, "AdChoicesButton", &canvas, "button", {0, kAdChoicesY, 0}, {2.2f, 0.5f}, 0,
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
    ui::image(w, "Logo", &canvas, "logo", {0, kLogoY, 0}, {kLogoSide, kLogoSide});
    ui::text(w, "Title", &canvas, "Dice Fuse", {0, kTitleY, 0}, kTitleFont);
    // The main buttons: Continue first while a saved game waits (the one played last), then Play.
    const int continueMode = GameManager::modeToContinue(w.store());
    if (continueMode) {
        auto& cont = ui::button(w, "ContinueButton", &canvas, "button", {0, mainButtonY(kContinueSlot), 0}, kMainSize,
                                0, "Continue", 0.36f);
        addDetailLine(w, cont,
                      std::string(modeName(continueMode)) + "  ·  " +
                          std::to_string(w.store().getInt(savedScoreKey(continueMode), 0)),
                      0.1f, -0.2f, 0);
        // The difficulty button's own way to the board: a chosen mode with a saved game resumes it.
        cont.bind(ui, "GamePlay", continueMode);
    }
    auto& play = ui::button(w, "PlayButton", &canvas, "button", {0, mainButtonY(kPlaySlot), 0}, kMainSize, 0, "Play",
                            0.44f);
    // The day's challenge under Play: the same start for every player today, with today's rank once played.
    {
        auto& daily = ui::button(w, "DailyButton", &canvas, "button", {0, mainButtonY(kPlaySlot + 1), 0}, kMainSize, 0,
                                 "Daily challenge", 0.3f);
        addDetailLine(w, daily, " ", 0.1f, -0.2f, 0);
        auto& challenge = daily.gameObject().addComponent<DailyChallenge>();
        if (engine::Object* detail = daily.gameObject().findChild("Detail"))
            challenge.detailText = detail->getComponent<engine::Text>();
        daily.bind(ui, "ClickSoundFun");
        daily.bind(challenge, "PlayDaily");
    }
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
            ui::text(w, std::string(b.label) + "Label", &bests, b.label, {b.x, kBestLabelY, 0}, 0.2f, 0,
                     {1, 1, 1, 0.7f});
            auto& value = ui::text(w, std::string(b.label) + "Best", &bests, "0", {b.x, kBestValueY, 0}, 0.28f);
            value.gameObject().addComponent<ShowScore>().prefsID = bestScoreKey(b.mode);
        }
        bests.addComponent<PushScore>();
    }
    ui::soundSwitch(w, &canvas, {-1.2f, kIconRowY, 0});
    // The row of three: the first board's hints once more on the next board, the statistics screen of the
    // finished games per mode, and watching the best game of a mode.
    auto& howTo = ui::button(w, "HowToPlayButton", &canvas, "button", {-kSmallPitchX, kSmallRowY, 0}, kSmallSize, 0,
                             "How to play", kSmallFont);
    howTo.bind(howTo.gameObject().addComponent<HowToPlayButton>(), "ShowHintsAgain");
    auto& stats = ui::button(w, "StatisticsButton", &canvas, "button", {0, kSmallRowY, 0}, kSmallSize, 0,
                             "Statistics", kSmallFont);
    stats.bind(ui, "ClickSoundFun");
    stats.bind(addStatisticsScreen(w), "Show");
    auto& rateButton = ui::iconButton(w, "RateButton", &canvas, "icon.star", {0, kIconRowY, 0});
    auto& privacyButton = ui::iconButton(w, "PrivacyButton", &canvas, "button.round", {1.2f, kIconRowY, 0});
    ui::text(w, "Label", &privacyButton.gameObject(), "i", {0, 0, 0}, 0.4f, 1);
    auto& privacy = privacyButton.gameObject().addComponent<privacyScript>();
    privacy.privacyPolicyUrl = settings(w).privacyPolicyUrl;
    privacyButton.bind(privacy, "OpenPrivacyPilcyLink");
    ui::text(w, "Hint", &canvas, "Sound  ·  Rate us  ·  Privacy", {0, kHintY, 0}, 0.24f, 0, {1, 1, 1, 0.7f});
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
        auto& b = ui::button(w, c.name, &difficulty, "button", {0, c.y, 0}, {3.4f, 0.9f}, top + 1, c.label, 0.36f);
        // Whether this difficulty resumes a game or starts one.
        addDetailLine(w, b, savedGameWords(w.store(), c.mode), 0.13f, -0.22f, top + 1);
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
        // The third of the row of three, after "How to play" and "Statistics".
        auto& open = ui::button(w, "WatchBestButton", &canvas, "button", {kSmallPitchX, kSmallRowY, 0}, kSmallSize,
                                0, "Watch best", kSmallFont);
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
