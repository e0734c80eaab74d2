// Music and sound: one kept music player across every scene, one mute switch for the run, the seven effects.
#include "engine/audio.h"
#include "screens/sound_player.h"
#include "screens/sound_volume.h"
#include "screens_fixture.h"

namespace screenstest {
namespace {

// Drives the real scenes and checks three views of the same state: the run's mute flag, what the
// audio recorder heard, and how the switch looks.
class Sound : public ScreensTest {
public:
    /// The back end's view of the music: every looping source that ever played the music clip.
    std::vector<engine::RecordingAudio::Loop> musicLoops() {
        std::vector<engine::RecordingAudio::Loop> out;
        for (const auto& l : world().recordedAudio().loops)
            if (l.clip == "music") out.push_back(l);
        return out;
    }
    // Objects already marked for destruction are left out, so a duplicate player on its way out
    // does not count.
    int musicPlayers() {
        int n = 0;
        for (auto* o : world().objects())
            if (o->name() == "BgMusic" && !o->destroying()) ++n;
        return n;
    }
    // Without a parent the first active SoundButton in the world is taken. On the board the switch
    // is looked up under the pause dialog, and the result is null while that dialog is not shown.
    engine::Button* switchButton(const std::string& parent = "") {
        engine::Object* o = nullptr;
        if (parent.empty()) {
            o = world().find("SoundButton");
        } else if (engine::Object* p = world().find(parent)) {
            o = findDescendant(*p, "SoundButton");
        }
        return o ? o->getComponent<engine::Button>() : nullptr;
    }
    // A missing button is neither grey nor white, so a test that expects either tint fails instead
    // of dereferencing null.
    bool grey(engine::Button* b) { return b && b->color == SoundVolume::kMutedTint; }
    bool white(engine::Button* b) { return b && b->color == SoundVolume::kSoundTint; }
};

TEST_F(Sound, MusicStartsOnceAndNeverRestartsAcrossTheWholeRoad) {
    world().loadSceneNow(0);
    rt->step();  // splash -> login
    // Remembered as the identity to compare with on each later screen; a replacement player of the
    // same name would not match it.
    const engine::Handle<SoundPlayer> kept = SoundPlayer::Instace(world());
    ASSERT_TRUE(kept);
    // One recorded loop with a single start rules out both a second source and a restart of the
    // first. A failed assertion inside returns from the lambda, and the walk through the scenes
    // goes on.
    auto check = [&](const char* where) {
        SCOPED_TRACE(where);
        EXPECT_EQ(musicPlayers(), 1);
        EXPECT_TRUE(SoundPlayer::Instace(world()) == kept) << "the first player stays the kept one";
        const auto loops = musicLoops();
        ASSERT_EQ(loops.size(), 1u) << "no second music source ever sounded";
        EXPECT_EQ(loops[0].starts, 1);
        EXPECT_TRUE(loops[0].playing);
    };
    rt->step();
    check("login");
    tap("GuestButton");
    rt->step();
    check("main menu");
    tap("PlayButton");
    tapIn("DifficultyDialog", "EasyButton");
    rt->advance(0.4);
    ASSERT_EQ(scene(), "GamePlay");
    check("board");
    tap("PauseBtn");
    tapIn("PauseDB", "HomeButton");
    rt->advance(0.6);
    ASSERT_EQ(scene(), "MainMenue");
    check("main menu again");
    // The leaderboard is loaded by name here, not reached through a menu button. Its back button
    // leads to 01_MainMenu, which is the login screen; the main menu proper is the scene called
    // MainMenue.
    world().loadScene("02_LeaderboardMenu");
    rt->frames(2);
    tap("BackButton");
    rt->step();
    ASSERT_EQ(scene(), "01_MainMenu");
    check("login again");
}

TEST_F(Sound, TheMutedSwitchIsAStruckThroughSpeakerOnTheMenuAndInThePauseDialog) {
    // Tells whether the stroke is visible and drawn above the button. A missing stroke also gives
    // false, but it fails the expectation first, so the tests for "not struck" cannot pass just
    // because the object is absent.
    auto struck = [&](const std::string& parent) {
        engine::Button* b = switchButton(parent);
        engine::Object* stroke = b ? b->gameObject().findChild("MutedStroke") : nullptr;
        EXPECT_NE(stroke, nullptr) << "switch in " << (parent.empty() ? scene() : parent);
        auto* img = stroke ? stroke->getComponent<engine::Image>() : nullptr;
        return img && img->isActiveAndEnabled() && img->sprite == "icon.stroke" && img->layer > b->layer;
    };
    open("MainMenue");
    rt->step();
    EXPECT_FALSE(struck(""));
    tap("SoundButton");
    rt->step();
    EXPECT_TRUE(struck(""));
    tap("PlayButton");
    tapIn("DifficultyDialog", "HardButton");
    rt->advance(1.5);
    ASSERT_EQ(scene(), "GamePlay");
    tap("PauseBtn");
    rt->step();
    EXPECT_TRUE(struck("PauseDB")) << "the board's switch shows the state chosen in the menu";
    // Unmuting from the dialog must remove the stroke on the same switch that has just shown it.
    tapIn("PauseDB", "SoundButton");
    rt->step();
    EXPECT_FALSE(struck("PauseDB"));
}

TEST_F(Sound, MutingOnOneScreenSilencesTheNextAndTheBoardsSwitchCanUnmute) {
    open("MainMenue");
    rt->step();
    // Empties the record of effects, so the later checks see just what was played after this
    // point.
    takeSounds();
    ASSERT_TRUE(white(switchButton()));
    tap("SoundButton");
    // The flag reads the other way round from its name: isSound is true while the game is muted
    // and false while sound is on.
    EXPECT_TRUE(AppController::of(world()).isSound);
    EXPECT_FALSE(musicLoops().at(0).playing) << "muting stops the music at once";
    EXPECT_TRUE(grey(switchButton()));
    EXPECT_TRUE(takeSounds().empty()) << "the switch plays no click of its own";

    tap("PlayButton");
    tapIn("DifficultyDialog", "HardButton");
    rt->advance(0.4);
    ASSERT_EQ(scene(), "GamePlay");
    rt->advance(1.5);  // the first piece lands: its effects would sound now
    tap("PauseBtn");
    ASSERT_TRUE(shown("PauseDB"));
    EXPECT_TRUE(takeSounds().empty()) << "no effect plays on the board while muted";
    EXPECT_FALSE(musicLoops().at(0).playing);
    // The switch takes its tint from the flag during a frame, so one frame runs with the dialog
    // open before the colour is read.
    rt->step();
    engine::Button* boardSwitch = switchButton("PauseDB");
    ASSERT_NE(boardSwitch, nullptr);
    EXPECT_TRUE(grey(boardSwitch)) << "the board's switch shows the state chosen in the menu";
    EXPECT_EQ(boardSwitch->sprite, "icon.sound.on") << "muted has no picture of its own";

    tapIn("PauseDB", "SoundButton");
    EXPECT_FALSE(AppController::of(world()).isSound);
    EXPECT_TRUE(musicLoops().at(0).playing);
    EXPECT_TRUE(white(boardSwitch));
    tapIn("PauseDB", "ResumeButton");
    EXPECT_EQ(takeSounds(), std::vector<std::string>{}) << "resume plays no click";
    // Resume was silent by design, which alone would not show that effects are back. Calling the
    // click effect directly proves that unmuting reached them too.
    ui()->ClickSoundFun();
    EXPECT_EQ(takeSounds(), std::vector<std::string>{"click"});
}

TEST_F(Sound, TheMuteStateIsNeverStored) {
    open("MainMenue");
    // Taken after the menu has opened, so whatever opening it stores is part of both sides.
    // Comparing all entries catches a mute value saved under any key.
    const auto before = store().entries();
    tap("SoundButton");
    ASSERT_TRUE(AppController::of(world()).isSound);
    rt->step();
    EXPECT_EQ(store().entries(), before);
}

TEST_F(Sound, TheSevenEffectsPlayTheirClipOnceAndNothingWhileMuted) {
    open("GamePlay");
    struct Effect {
        const char* operation;
        const char* clip;
    };
    const Effect effects[] = {{"ClickSoundFun", "click"},          {"DiceDragSoundfun", "dragback"},
                              {"DicePlacedInGridSoundfun", "placed"}, {"DiceSwipeSoundFun", "swipe"},
                              {"DiceMergedSoundFun", "merge"},       {"NewDiceSpawnsoundFun", "newdie"},
                              {"DiceDestoryInGridSoundfun", "destroy"}};
    UI_Controller& c = *world().find("UIManager")->getComponent<UI_Controller>();
    // Each effect is tried twice: with the flag false it must add exactly its own clip, and with
    // the flag true nothing. For ClickSoundFun that is one "click", then an empty list.
    for (const Effect& e : effects) {
        SCOPED_TRACE(e.operation);
        // Drops what the board or the previous round left in the record, which would otherwise be
        // counted for this effect.
        takeSounds();
        AppController::of(world()).isSound = false;
        // Called by name, so an operation the component does not know under that name fails here
        // and not as a missing sound.
        ASSERT_TRUE(c.callMethod(e.operation));
        EXPECT_EQ(takeSounds(), std::vector<std::string>{e.clip});
        AppController::of(world()).isSound = true;
        ASSERT_TRUE(c.callMethod(e.operation));
        EXPECT_TRUE(takeSounds().empty());
    }
}

// Small scenes of our own, to look at the music player and the switch one rule at a time.
class MusicPlayerRules : public ::testing::Test {
public:
    // Builds a looping player that starts by itself. ownSceneOnly goes into IsGamOver: with false
    // the player becomes the one kept across scenes, with true it ends with its scene. The clip
    // follows the name, "music" for BgMusic and "jingle" for anything else.
    static engine::Object& player(engine::World& w, const std::string& name, bool ownSceneOnly) {
        engine::Object& o = w.createObject(name);
        o.addComponent<SoundPlayer>().IsGamOver = ownSceneOnly;
        auto& src = o.addComponent<engine::AudioSource>();
        src.clip = name == "BgMusic" ? "music" : "jingle";
        src.loop = true;
        src.playOnAwake = true;
        return o;
    }
    // Returns the first recorded loop of that clip, or null if it never sounded. The pointer goes
    // into the recorder's own list, so look it up again after running frames.
    static const engine::RecordingAudio::Loop* loop(engine::World& w, const std::string& clip) {
        for (const auto& l : w.recordedAudio().loops)
            if (l.clip == clip) return &l;
        return nullptr;
    }
};

TEST_F(MusicPlayerRules, ALaterPlayerRemovesItselfAndTheKeptOnePlaysOn) {
    engine::HeadlessRuntime rt;
    engine::World& w = rt.world();
    w.registerScene("A", [](engine::World& w) { player(w, "BgMusic", false); });
    w.registerScene("B", [](engine::World& w) {
        engine::Object& dup = player(w, "BgMusic", false);
        // A clip of its own makes the duplicate recognisable: if it sounded at all, a loop named
        // music.other would be on record.
        dup.getComponent<engine::AudioSource>()->clip = "music.other";
    });
    w.loadSceneNow(0);
    rt.step();
    const engine::Handle<SoundPlayer> first = SoundPlayer::Instace(w);
    w.loadScene("B");
    rt.frames(2);
    EXPECT_TRUE(SoundPlayer::Instace(w) == first);
    EXPECT_EQ(loop(w, "music.other"), nullptr) << "the duplicate never sounded, not even for a frame";
    ASSERT_NE(loop(w, "music"), nullptr);
    EXPECT_EQ(loop(w, "music")->starts, 1);
    EXPECT_TRUE(loop(w, "music")->playing);
    int players = 0;
    // Objects being destroyed are counted here too, so the duplicate must really be gone after the
    // two frames, not merely marked.
    for (auto* o : w.objects())
        if (o->name() == "BgMusic") ++players;
    EXPECT_EQ(players, 1);
}

TEST_F(MusicPlayerRules, AnOwnScenePlayerPlaysByTheFlagIsNotKeptAndGoesWithItsScene) {
    for (bool muted : {false, true}) {
        SCOPED_TRACE(muted ? "muted" : "sound on");
        engine::HeadlessRuntime rt;
        engine::World& w = rt.world();
        w.registerScene("A", [](engine::World& w) { player(w, "Jingle", true); });
        w.registerScene("B", [](engine::World&) {});
        // Set before the scene loads, because the player reads the flag as it starts.
        AppController::of(w).isSound = muted;
        w.loadSceneNow(0);
        rt.step();
        EXPECT_FALSE(SoundPlayer::Instace(w));
        const auto* l = loop(w, "jingle");
        if (muted) {
            // Silence may show in two ways: no loop was recorded, or one was and it is not
            // playing.
            EXPECT_TRUE(!l || !l->playing);
        } else {
            ASSERT_NE(l, nullptr);
            EXPECT_TRUE(l->playing);
        }
        w.loadScene("B");
        rt.step();
        // Looks at inactive objects as well, so a player that was just switched off instead of
        // removed would fail.
        EXPECT_EQ(w.findIncludingInactive("Jingle"), nullptr);
        l = loop(w, "jingle");
        EXPECT_TRUE(!l || !l->playing);
    }
}

TEST_F(MusicPlayerRules, APlayerCreatedWhileMutedStaysSilentUntilTheSwitchUnmutes) {
    engine::HeadlessRuntime rt;
    engine::World& w = rt.world();
    AppController::of(w).isSound = true;
    w.registerScene("A", [](engine::World& w) {
        // The player is made before the switch, which looks for its music source when it is
        // created.
        player(w, "BgMusic", false);
        engine::Object& sw = w.createObject("Switch");
        sw.addComponent<engine::Button>().sprite = "custom";
        sw.addComponent<SoundVolume>();
    });
    w.loadSceneNow(0);
    rt.step();
    auto& b = *w.find("Switch")->getComponent<engine::Button>();
    auto& sv = *w.find("Switch")->getComponent<SoundVolume>();
    // Null means the source never started, which is stronger than being stopped: it was not heard
    // even for a moment.
    EXPECT_EQ(loop(w, "music"), nullptr);
    EXPECT_EQ(b.color, SoundVolume::kMutedTint);
    EXPECT_EQ(b.sprite, "custom") << "muted at creation: picture unchanged";
    // Despite its name, MusicOff flips the state. Called while muted it clears the flag, starts
    // the waiting music, restores the tint and replaces the custom picture with PlaySprite.
    sv.MusicOff();
    EXPECT_FALSE(AppController::of(w).isSound);
    ASSERT_NE(loop(w, "music"), nullptr);
    EXPECT_TRUE(loop(w, "music")->playing);
    EXPECT_EQ(b.color, SoundVolume::kSoundTint);
    EXPECT_EQ(b.sprite, sv.PlaySprite);
}

TEST_F(MusicPlayerRules, TheSwitchTakesItsPlaySpriteWhenCreatedWithSoundOnAndFollowsTheFlagEachFrame) {
    engine::HeadlessRuntime rt;
    engine::World& w = rt.world();
    engine::Object& sw = w.createObject("Switch");
    auto& b = sw.addComponent<engine::Button>();
    b.sprite = "custom";
    sw.addComponent<SoundVolume>();
    // Checked before any frame has run, so adding the component is what sets the picture and the
    // tint.
    EXPECT_EQ(b.sprite, "icon.sound.on");
    EXPECT_EQ(b.color, SoundVolume::kSoundTint);
    rt.step();
    // Written straight to the flag, without going through the switch. The next frame must bring
    // the tint into line, while the picture stays as it was.
    AppController::of(w).isSound = true;  // muted elsewhere
    rt.step();
    EXPECT_EQ(b.color, SoundVolume::kMutedTint);
    EXPECT_EQ(b.sprite, "icon.sound.on");
}

TEST_F(MusicPlayerRules, WithoutAMusicPlayerTheSwitchChangesNothing) {
    engine::HeadlessRuntime rt;
    engine::World& w = rt.world();
    engine::Object& sw = w.createObject("Switch");
    sw.addComponent<engine::Button>();
    auto& sv = sw.addComponent<SoundVolume>();
    rt.step();
    EXPECT_FALSE(sv.SoundSources);
    // With no source found the call leaves the flag at false; a plain toggle would have turned it
    // to true here.
    sv.MusicOff();
    EXPECT_FALSE(AppController::of(w).isSound);
    // A music player made later is not picked up: the lookup belongs to the switch's creation.
    player(w, "BgMusic", false);
    sv.MusicOff();
    EXPECT_FALSE(AppController::of(w).isSound);
}

}  // namespace
}  // namespace screenstest
