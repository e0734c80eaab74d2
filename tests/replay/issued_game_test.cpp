// The check of a game started from a start a service issued: a genuine game, played in two sittings with a
// rewarded video between its drops, verifies; every way of forging one (its head edited, another game's id,
// mode or seed, a reward without its network's receipt, sittings that do not follow on) is refused with a
// reason the player can read.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "app/autoplay.h"
#include "app/commands.h"
#include "app/replay_command.h"
#include "app/script_driver.h"
#include "backend/headless/headless_runtime.h"
#include "engine/random.h"
#include "game/game_recorder.h"
#include "platform/reward_receipt.h"
#include "platform/stand_in_ad_overlay.h"
#include "records/record_format.h"
#include "records/records_folder.h"
#include "replay/record_replay.h"
#include "scenes/scenes.h"
#include "temp_folder.h"

namespace {

// Both the script and the forged cases are built around these values. Mode 3 has to match the
// "GamePlay 3" presses and the mode passed to bestRecordPath, and seed 42 is what the first
// sitting's generator state is checked against.
const platform::IssuedStart kIssued{"g-test-1", 42, "Default", 3, ""};

// An empty error means the run got through. When the script or the bot throws, text stays empty
// and score stays 0, so a test has to look at error before it uses the other two.
struct Played {
    std::string text;  ///< the whole game's record, as the folder's best copy keeps it
    int score = 0;
    std::string error;
};

/// One game of the hard board from kIssued: the first sitting drops two pieces, with an undo won by a
/// rewarded video between them, and leaves for the menu by the pause dialog; the second sitting continues it
/// from the menu, and the bot plays it to its end.
Played playTwoSittings() {
    TempFolder tmp("issued-game");
    const std::string store = (tmp.dir / "store.sqlite").string();
    // The inner block ends the runtime and its world before the record is read back from disk
    // below. The store path lies outside the block because the records folder is derived from it
    // again afterwards.
    Played played;
    {
        engine::HeadlessRuntime rt(store, 11);
        engine::World& w = rt.world();
        registerScenes(w);
        app::recordGamesInto(w, app::recordsBeside(store));
        platform::holdScreenDuringAds(w);
        std::ostringstream out;
        app::ScriptDriver driver(w, [&rt] { rt.step(); }, out);
        // The start has to be in the store before the script first presses "GamePlay 3", since
        // that press begins the game that should take its id and seed from it.
        setIssuedStart(w.store(), kIssued);
        // UndoCounter is set to 0 so that the undo press asks for a video instead of spending a
        // charge. The reward therefore falls between "drop 12" and "drop 0", inside the first
        // sitting. Leaving through PauseDB_Home ends that sitting without an end line, and the
        // second "GamePlay 3" opens the next one.
        const char* sitting1[] = {
            "ad-config second fill true", "set-int HowToPlayDone 1", "set-int UndoCounter 0", "start", "advance 0.1",
            "press MainMenu.PlayAsGuest", "press UI_Controller.ActiveDB DifficultyDialog", "press UI_Controller.GamePlay 3",
            "advance 1.6", "drop 12", "advance 1.5",
            // No undo left: the undo button asks for a video, watched to its end.
            "press GameManager.UnodButtonFun", "ad-end finish", "frames 2", "advance 1", "drop 0", "advance 1.5",
            "press UI_Controller.ActiveDB PauseDB", "press UI_Controller.PauseDB_Home PauseDB", "frames 2",
            "ad-end close", "advance 1",
            // Back to the board: the saved game continues.
            "press UI_Controller.ActiveDB DifficultyDialog", "press UI_Controller.GamePlay 3", "advance 1.6"};
        // An exception from a script line or from the bot becomes text in error, so each test can
        // report it through its own first assertion instead of the suite's set-up throwing.
        try {
            for (const char* line : sitting1) driver.execute(line);
            // The bot takes over the continued board in the same world, so the score it returns is
            // that of the whole game, the first sitting's drops included.
            app::AutoplayBot bot(w, [&rt] { rt.step(); }, 5);
            played.score = bot.playGame().score;
        } catch (const std::exception& e) {
            played.error = e.what();
            return played;
        }
    }
    // The folder has seen a single game, so the best copy of mode 3 is that game. If the file
    // can't be opened, text stays empty and error does too; the failure then shows in the checks
    // on the text.
    std::ifstream in(bestRecordPath(app::recordsBeside(store), 3), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    played.text = text.str();
    return played;
}

// Both tests share one played game, made once before the first of them and deleted after the last.
// It is handed out as const, so a forgery has to be made on a copy of the text.
class IssuedGame : public ::testing::Test {
protected:
    static void SetUpTestSuite() { played_ = new Played(playTwoSittings()); }
    static void TearDownTestSuite() {
        delete played_;
        played_ = nullptr;
    }
    // Valid between SetUpTestSuite and TearDownTestSuite; outside that span the pointer is null.
    static const Played& played() { return *played_; }
    static const replay::VerifyKeys& keys() {
        static const replay::VerifyKeys k{platform::kDefaultRewardKey};
        return k;
    }

private:
    static Played* played_;
};
Played* IssuedGame::played_ = nullptr;

/// The game's text with sitting `i` (0 the first) changed by `change` and written out again; the other
/// sittings stay byte for byte as they were.
std::string editedSitting(const std::string& text, size_t i, const std::function<void(GameRecord&)>& change) {
    // The raw texts and the parsed records are used with the same index, so sitting i has to mean
    // the same in both. A later sitting's `after` is a digest of the earlier sitting's raw text,
    // so any change to sitting 0 also breaks that link.
    std::vector<std::string> texts = splitSittings(text);
    std::string why;
    std::vector<GameRecord> game = parseGame(text, why);
    // at() throws when the text did not parse into enough sittings, so a bad input stops the test
    // here instead of yielding an unedited record.
    change(game.at(i));
    texts.at(i) = formatRecord(game[i]);
    std::string out;
    for (const auto& t : texts) out += t;
    return out;
}

// The pointer goes into r.inputs, so inserting or erasing there makes it stale. It is null when
// the sitting has no reward; the forged cases dereference it directly and rely on the played game
// having one.
GameRecord::Input* firstReward(GameRecord& r) {
    for (auto& in : r.inputs)
        if (in.kind == GameRecord::Input::Kind::Reward) return &in;
    return nullptr;
}

TEST_F(IssuedGame, TheGenuineGameIsTwoSittingsWithASignedRewardAndVerifies) {
    ASSERT_TRUE(played().error.empty()) << played().error;
    std::string why;
    const std::vector<GameRecord> game = parseGame(played().text, why);
    ASSERT_EQ(game.size(), 2u) << why;
    EXPECT_EQ(recordGameId(played().text), kIssued.gameId);
    // The head keeps the generator's state, not the issued number, so 42 is first run through
    // engine::Random.
    EXPECT_EQ(game[0].seed, engine::Random(kIssued.seed).state());
    EXPECT_EQ(game[1].gameId, kIssued.gameId);
    EXPECT_EQ(game[1].after, sittingDigest(splitSittings(played().text)[0]));
    // A sitting that was left has no end line, and so no inputs digest either. This is why the
    // forged cases can change the first sitting's inputs without making a digest again.
    EXPECT_FALSE(game[0].end);
    ASSERT_TRUE(game[1].end);
    EXPECT_EQ(game[1].end->score, played().score);
    GameRecord first = game[0];
    const GameRecord::Input* reward = firstReward(first);
    ASSERT_NE(reward, nullptr);
    // The signature covers the game id and the step, so a receipt stops matching once the reward
    // is moved or the record is given another id.
    EXPECT_EQ(reward->receipt, platform::signRewardReceipt(platform::kDefaultRewardKey,
                                                           platform::rewardReceiptText(kIssued.gameId, reward->step, 1, 1)));

    const platform::RecordVerdict v = replay::verifyIssuedGame(played().text, played().score, kIssued, keys());
    EXPECT_TRUE(v.verified) << v.why;
    // In slices, the same verdict.
    auto check = replay::startIssuedGameCheck(played().text, played().score, kIssued, keys());
    // The optional stays empty while the check has work left. A value ends the loop whether the
    // game passed or not, so the verdict itself is looked at afterwards.
    std::optional<platform::RecordVerdict> sliced;
    while (!(sliced = check->advance(500))) {
    }
    EXPECT_TRUE(sliced->verified) << sliced->why;

    // `dicefuse replay` plays every sitting, and the whole game matches.
    TempFolder tmp("issued-replay");
    const std::string file = (tmp.dir / "game.rec").string();
    std::ofstream(file, std::ios::binary) << played().text;
    std::ostringstream out, err;
    EXPECT_EQ(app::replayCommand({file, "--verify"}, registerScenes, out, err), 0) << out.str() << err.str();
    // The command numbers sittings from 1, while editedSitting counts from 0: "sitting 2" is
    // game[1] here.
    EXPECT_NE(out.str().find("sitting 2: score " + std::to_string(played().score)), std::string::npos) << out.str();
}

TEST_F(IssuedGame, EveryForgeryIsRefusedWithItsReason) {
    ASSERT_TRUE(played().error.empty()) << played().error;
    const std::string good = played().text;
    const int score = played().score;
    platform::IssuedStart otherId = kIssued, otherMode = kIssued, otherSeed = kIssued, daily = kIssued;
    // Used twice. With the genuine record the ids differ. With the head edited to "g-test-2" as
    // well, the ids agree and the refusal has to come from the receipt, which was signed for
    // "g-test-1".
    otherId.gameId = "g-test-2";
    otherMode.mode = 2;
    otherSeed.seed = 43;
    daily.daily = "2027-01-01";
    const std::vector<std::string> sittings = splitSittings(good);
    std::string v1;
    {
        std::ifstream in(std::string(DF_SOURCE_DIR) + "/tests/data/bot_game_mode2_seed5.rec", std::ios::binary);
        std::stringstream t;
        t << in.rdbuf();
        v1 = t.str();
    }
    // Several cases edit sitting 0 and so break the link to sitting 1 too, yet expect the reason
    // for the start or the receipt. The table thus also fixes which reason the player gets when
    // more than one applies.
    const struct {
        const char* what;
        std::string record;
        platform::IssuedStart issued;
        replay::VerifyKeys keys;
        const char* why;  ///< a part of the reason
    } cases[] = {
        {"the saved score written into the head",
         editedSitting(good, 0, [](GameRecord& r) { r.start.emplace_back("3NewScore", 500000); }), kIssued, keys(),
         replay::kNotNewStart},
        {"a die put on the new game's board",
         editedSitting(good, 0, [](GameRecord& r) { r.start.emplace_back("GridTile30", std::string("Cell_0_0,6")); }),
         kIssued, keys(), replay::kNotNewStart},
        {"more undo charges than the game holds",
         editedSitting(good, 0,
                       [](GameRecord& r) {
                           // Changes an entry that is already in the head and adds none; without
                           // an UndoCounter there, this record would carry no forgery and the case
                           // would fail.
                           for (auto& [key, value] : r.start)
                               if (key == "UndoCounter") value = 5;
                       }),
         kIssued, keys(), replay::kNotNewStart},
        {"another game's id", good, otherId, keys(), replay::kNotStartedHere},
        {"the game id edited", editedSitting(good, 0, [](GameRecord& r) { r.gameId = "g-test-2"; }), otherId, keys(),
         replay::kNoReceipt},
        {"a start for another mode", good, otherMode, keys(), replay::kOtherBoard},
        {"a start for the day's board", good, daily, keys(), replay::kOtherBoard},
        {"not the issued seed", good, otherSeed, keys(), replay::kNotNewStart},
        {"the seed edited", editedSitting(good, 0, [](GameRecord& r) { r.seed = engine::Random(7).state(); }), kIssued,
         keys(), replay::kNotNewStart},
        {"a receipt under another key", good, kIssued, {"another key"}, replay::kNoReceipt},
        {"a reward without its receipt",
         editedSitting(good, 0, [](GameRecord& r) { firstReward(r)->receipt.clear(); }), kIssued, keys(),
         replay::kNoReceipt},
        {"a reward moved to another step",
         editedSitting(good, 0, [](GameRecord& r) { ++firstReward(r)->step; }), kIssued, keys(), replay::kNoReceipt},
        {"a second reward with a copied receipt",
         editedSitting(good, 0,
                       [](GameRecord& r) {
                           // Copied before the insert, which may move the vector's storage. The
                           // index is worked out from data(): a reward at index 2 gets its copy at
                           // index 3, directly behind it and at the same step.
                           GameRecord::Input again = *firstReward(r);
                           again.purpose = 0;
                           r.inputs.insert(r.inputs.begin() + (firstReward(r) - r.inputs.data()) + 1, again);
                       }),
         kIssued, keys(), replay::kNoReceipt},
        {"the later sitting names another sitting before",
         editedSitting(good, 1, [](GameRecord& r) { r.after = std::string(64, 'a'); }), kIssued, keys(),
         replay::kBrokenChain},
        {"the first sitting edited after the second was made",
         editedSitting(good, 0, [](GameRecord& r) { r.inputs.pop_back(); }), kIssued, keys(), replay::kBrokenChain},
        {"the later sitting's random state changed",
         editedSitting(good, 1, [](GameRecord& r) { r.seed = engine::Random(7).state(); }), kIssued, keys(),
         replay::kBrokenChain},
        {"the later sitting's score changed",
         editedSitting(good, 1,
                       [](GameRecord& r) {
                           for (auto& [key, value] : r.start)
                               if (key == "3NewScore") value = 500000;
                       }),
         kIssued, keys(), replay::kBrokenChain},
        {"the later sitting posted alone", sittings.back(), kIssued, keys(), replay::kNotNewStart},
        {"a record from before issued starts", v1, kIssued, keys(), replay::kNotStartedHere},
        {"another score than the game's", good, kIssued, keys(), "the record ends with"},
    };
    for (const auto& c : cases) {
        // The case is picked by its name, so the text here and in the table must change together.
        // If they differ, the genuine record is posted with its true score, verifies, and the case
        // fails.
        const int posted = std::string(c.what) == "another score than the game's" ? score + 10 : score;
        const platform::RecordVerdict v = replay::verifyIssuedGame(c.record, posted, c.issued, c.keys);
        EXPECT_FALSE(v.verified) << c.what;
        // The reason is matched as a part of the message, which lets the last case name just the
        // fixed words before the scores.
        EXPECT_NE(v.why.find(c.why), std::string::npos) << c.what << ": " << v.why;
    }
}

TEST(StepLimit, FollowsTheMode) {
    EXPECT_GT(replay::stepLimitForMode(1), replay::stepLimitForMode(2));
    EXPECT_GT(replay::stepLimitForMode(2), replay::stepLimitForMode(3));
    // 216'000 is 3600 * 60 steps, the count that formatPlayTime writes as "1 h 00 min".
    EXPECT_EQ(replay::stepLimitForMode(3), 216'000u);
    EXPECT_EQ(replay::Limits{}.stepsFor(1), replay::stepLimitForMode(1));
    // A step limit given explicitly replaces the mode's own: mode 1 gets 10 here, while the
    // default Limits above falls back to stepLimitForMode.
    EXPECT_EQ((replay::Limits{1 << 20, 10}).stepsFor(1), 10u);
}

}  // namespace
