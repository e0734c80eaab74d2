// The check of a posted score: a record of a real game verifies its own score and nothing else; a record that
// was changed, comes from another build, cannot be read, is missing, or asks for more work than the bounds
// allow is refused with its reason.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/random.h"
#include "played_record.h"
#include "replay/record_replay.h"

namespace replaytest {
namespace {

// Checks replay::verifyRecord and its sliced form, startRecordCheck with repeated advance calls,
// against one real bot game. The suite's set-up plays that game once, and the tests read its text
// and score through played(), building altered records from copies. The first test pairs each
// altered record or posted score with the verdict and reason expected. The second takes the whole
// check's verdict as the reference and counts the slices needed to reach the same one.
class RecordVerifier : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        std::string error;
        // Assigned before the assertion, so played_ is non-null even when the game could not be
        // made; empty text is what marks that failure.
        played_ = new PlayedRecord(playedRecord(3, error));
        ASSERT_FALSE(played_->text.empty()) << error;
    }
    static void TearDownTestSuite() {
        delete played_;
        played_ = nullptr;
    }
    static const PlayedRecord& played() { return *played_; }

private:
    // Owned by the suite: valid from SetUpTestSuite until TearDownTestSuite, so played() must not
    // be called outside that span.
    static PlayedRecord* played_;
};
PlayedRecord* RecordVerifier::played_ = nullptr;

TEST_F(RecordVerifier, ARecordVerifiesOnlyTheScoreItsGameReplaysTo) {
    const std::string good = played().text;
    const int score = played().score;
    // Must come before the table: edited() dereferences its parse result unchecked, and
    // good.size() - 1 would wrap around to a huge bound on empty text.
    ASSERT_GT(good.size(), 0u);
    const struct {
        const char* what;
        std::string record;
        int posted;
        // Size bound first, then step bound; {} leaves the defaults in force.
        replay::Limits limits;
        bool verified;
        // Matched as a substring, so "" matches whatever the reason is.
        const char* why;  ///< a part of the reason
    } cases[] = {
        {"the game's record and its score", good, score, {}, true, ""},
        {"another score than the game's", good, score + 10, {}, false, "the record ends with"},
        {"the end's score changed to the posted one",
         edited(good, [&](GameRecord& r) { r.end->score = score + 10; }), score + 10, {}, false,
         "the replay does not match the record: score"},
        {"an input dropped, its digest made again",
         edited(good, [](GameRecord& r) { r.inputs.erase(r.inputs.begin() + long(r.inputs.size() / 2)); }), score, {},
         false, "the replay does not match the record"},
        {"an input inserted (the back key), its digest made again",
         edited(good,
                [](GameRecord& r) {
                    const auto at = r.inputs.begin() + long(r.inputs.size() / 2);
                    GameRecord::Input back;
                    back.kind = GameRecord::Input::Kind::Back;
                    // The step is copied before the insert, which invalidates `at`. Sharing the
                    // step of the input it precedes keeps the inputs in step order.
                    back.step = at->step;
                    r.inputs.insert(at, back);
                }),
         score, {}, false, "the replay does not match the record"},
        {"an input moved by one step, its digest kept",
         edited(good, [](GameRecord& r) { ++r.inputs[r.inputs.size() / 2].step; }, true), score, {}, false,
         "the inputs do not match their digest"},
        {"the seed changed",
         edited(good, [](GameRecord& r) { r.seed = engine::Random(12345).state(); }), score, {}, false,
         "the replay does not match the record"},
        {"another build's version", edited(good, [](GameRecord& r) { r.version = "0.0.1"; }), score, {}, false,
         "the record is from dicefuse 0.0.1"},
        {"a garbled file", "this is not a record\n" + good, score, {}, false, "the record cannot be read"},
        {"a truncated file", good.substr(0, good.size() / 3), score, {}, false, "the record"},
        {"no record", "", score, {}, false, "no record of the game came with it"},
        {"a record over the size bound", good, score, {good.size() - 1, 216'000}, false, "larger than"},
        {"a game over the step bound", good, score, {1 << 20, 10}, false, "longer than 10 steps"},
    };
    for (const auto& c : cases) {
        const platform::RecordVerdict v = replay::verifyRecord(c.record, c.posted, c.limits);
        EXPECT_EQ(v.verified, c.verified) << c.what << ": " << v.why;
        EXPECT_NE(v.why.find(c.why), std::string::npos) << c.what << ": " << v.why;
        if (c.verified) {
            // The substring check above cannot fail for an empty `why`, so a verified record's
            // reason is compared exactly here.
            EXPECT_EQ(v.why, "") << c.what;
        }
    }
}

TEST_F(RecordVerifier, InSlicesTheCheckReplaysAtMostItsBudgetEachTimeAndEndsWithTheSameVerdict) {
    const std::string good = played().text;
    const int score = played().score;
    std::string why;
    const auto record = parseRecord(good, why);
    ASSERT_TRUE(record && record->end) << why;
    const uint64_t steps = record->end->steps;
    // With 201 steps, a budget of 97 fills (201 + 1 + 96) / 97 = 3 slices, while a budget of 240
    // fills just one.
    ASSERT_GT(steps, 200u) << "a game long enough to need several slices";
    const struct {
        const char* what;
        std::string record;
        int posted;
        bool played;  ///< replayed (so sliced), not refused by the cheap checks
    } cases[] = {
        {"the game's record", good, score, true},
        {"the end's score changed to the posted one", edited(good, [&](GameRecord& r) { r.end->score = score + 10; }),
         score + 10, true},
        {"another score than the game's", good, score + 10, false},
        {"a garbled file", "this is not a record\n" + good, score, false},
    };
    for (const uint64_t budget : {uint64_t(1), uint64_t(97), uint64_t(240)}) {
        for (const auto& c : cases) {
            const platform::RecordVerdict whole = replay::verifyRecord(c.record, c.posted);
            auto check = replay::startRecordCheck(c.record, c.posted);
            std::optional<platform::RecordVerdict> verdict;
            uint64_t advances = 0;
            // The cap keeps a check that never answers from hanging the test. It lies beyond the
            // slowest allowed case: at budget 1 and 201 steps, up to 203 slices are accepted and
            // the loop gives up after 204.
            while (!verdict && advances <= steps + 2) {
                verdict = check->advance(budget);
                ++advances;
            }
            // Fatal because the lines below dereference the verdict.
            ASSERT_TRUE(verdict) << c.what << ": no verdict after " << advances << " slices of " << budget;
            EXPECT_EQ(verdict->verified, whole.verified) << c.what;
            EXPECT_EQ(verdict->why, whole.why) << c.what;
            // Opening the replay's world is a step and the step that finds the run done is free: a played
            // record takes the slices its steps fill, plus at most one.
            const uint64_t filled = (steps + 1 + budget - 1) / budget;
            // For 201 steps and a budget of 97, this accepts 3 or 4 slices.
            if (c.played) {
                EXPECT_GE(advances, filled) << c.what << ", budget " << budget;
                EXPECT_LE(advances, filled + 1) << c.what << ", budget " << budget;
            } else {
                // Holds even at budget 1, since these records are refused before any replay step
                // is spent.
                EXPECT_EQ(advances, 1u) << c.what << ": the cheap checks answer at once";
            }
            // A verdict, once in, stays.
            const auto again = check->advance(budget);
            ASSERT_TRUE(again) << c.what;
            EXPECT_EQ(again->verified, verdict->verified);
        }
    }
}

}  // namespace
}  // namespace replaytest
