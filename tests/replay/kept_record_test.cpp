// A record written by an earlier build still reads, writes back byte for byte, and replays to the end it
// claims: tests/data/bot_game_mode2_seed5.rec is the record of `dicefuse autoplay --games 1 --mode 2 --seed 5
// --records DIR`, kept as that build wrote it. Whatever is moved around the record's reader and writer, the
// text, the inputs digest and the board hash must stay the ones the records on players' disks carry.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "records/record_format.h"
#include "replay/record_replay.h"
#include "scenes/scenes.h"

namespace {

const std::filesystem::path kRecordFile =
    std::filesystem::path(DF_SOURCE_DIR) / "tests" / "data" / "bot_game_mode2_seed5.rec";

std::string keptText() {
    std::ifstream in(kRecordFile, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(KeptRecord, ReadsAndWritesBackByteForByte) {
    const std::string text = keptText();
    ASSERT_FALSE(text.empty()) << "cannot read " << kRecordFile;
    std::string why;
    const std::optional<GameRecord> record = parseRecord(text, why);
    ASSERT_TRUE(record) << why;
    ASSERT_TRUE(record->end);
    EXPECT_EQ(record->mode, 2);
    EXPECT_EQ(formatRecord(*record), text);
    EXPECT_EQ(inputsDigest(record->inputs), record->end->inputsDigest);
}

TEST(KeptRecord, ReplaysToItsEndAndVerifies) {
    const std::string text = keptText();
    std::string why;
    const std::optional<GameRecord> record = parseRecord(text, why);
    ASSERT_TRUE(record && record->end) << why;
    const GameRecord::End& end = *record->end;

    // The replay itself, whatever the build's version: the game this build plays from the record's start
    // and inputs ends where the earlier build's did, down to the board's hash.
    const replay::Outcome replayed = replay::play(*record, registerScenes, UINT64_MAX);
    EXPECT_TRUE(replayed.over);
    EXPECT_EQ(replayed.score, end.score);
    EXPECT_EQ(replayed.steps, end.steps);
    EXPECT_EQ(hexDigits(replayed.boardHash), hexDigits(end.boardHash));
    EXPECT_EQ(replayed.highestDie, end.highestDie);

    // The check a score service makes: it also asks for this build's version, so a new version number
    // means a record of that version kept here in place of this one.
    ASSERT_EQ(record->version, replay::buildVersion());
    const auto wrong = replay::mismatches(*record, replayed);
    EXPECT_TRUE(wrong.empty()) << (wrong.empty() ? "" : wrong.front());
    const platform::RecordVerdict verdict = replay::verifyRecord(text, end.score);
    EXPECT_TRUE(verdict.verified) << verdict.why;
    EXPECT_FALSE(replay::verifyRecord(text, end.score + 1).verified);
}

}  // namespace
