// The second format of the records: its head lines (game id, day, the sitting before), reward receipts and
// quits read and write back byte for byte; a file of several sittings reads as one game; the first format
// still reads, and refuses what only the second may hold.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "engine/random.h"
#include "records/record_format.h"

namespace {

GameRecord sitting(const std::string& after) {
    GameRecord r;
    r.version = "1.0.0";
    r.mode = 3;
    r.gameId = "g_Abc-9";
    r.daily = "2027-01-01";
    r.after = after;
    r.seed = engine::Random(42).state();
    r.start.emplace_back("3NewScore", 0);
    GameRecord::Input reward;
    reward.kind = GameRecord::Input::Kind::Reward;
    reward.step = 5;
    reward.purpose = 1;
    reward.receipt = std::string(64, 'e');
    GameRecord::Input unsigned_ = reward;
    unsigned_.step = 6;
    unsigned_.receipt.clear();
    GameRecord::Input quit;
    quit.kind = GameRecord::Input::Kind::Quit;
    quit.step = 7;
    r.inputs = {reward, unsigned_, quit};
    return r;
}

TEST(RecordFormat2, HeadLinesReceiptsAndQuitsReadBackAsWritten) {
    const std::string text = formatRecord(sitting(""));
    EXPECT_EQ(text.substr(0, 18), "dicefuse-record 2\n");
    EXPECT_NE(text.find("\ngame g_Abc-9\ndaily 2027-01-01\nseed "), std::string::npos) << text;
    EXPECT_NE(text.find("\nreward 5 1 " + std::string(64, 'e') + "\nreward 6 1 -\nquit 7\n"), std::string::npos) << text;
    std::string why;
    const auto back = parseRecord(text, why);
    ASSERT_TRUE(back) << why;
    EXPECT_EQ(back->gameId, "g_Abc-9");
    EXPECT_EQ(back->daily, "2027-01-01");
    EXPECT_EQ(back->inputs, sitting("").inputs);
    EXPECT_EQ(formatRecord(*back), text);
    EXPECT_EQ(recordGameId(text), "g_Abc-9");
}

TEST(RecordFormat2, AFileOfSittingsIsOneGame) {
    const std::string first = formatRecord(sitting(""));
    GameRecord later = sitting(sittingDigest(first));
    later.end = GameRecord::End{12, 40, 1, inputsDigest(later.inputs), 3};
    const std::string text = first + formatRecord(later);
    std::string why;
    const std::vector<GameRecord> game = parseGame(text, why);
    ASSERT_EQ(game.size(), 2u) << why;
    EXPECT_EQ(game[1].after, sittingDigest(first));
    EXPECT_EQ(splitSittings(text), (std::vector<std::string>{first, formatRecord(later)}));
    // The statistics and the best copy read the game's last sitting, the one with the end.
    const auto last = parseRecord(text, why);
    ASSERT_TRUE(last && last->end);
    EXPECT_EQ(last->end->score, 12);
    EXPECT_EQ(recordGameId(text), "g_Abc-9");
    // A finished sitting is the game's last.
    EXPECT_TRUE(parseGame(formatRecord(later) + first, why).empty());
    EXPECT_NE(why.find("sitting 1"), std::string::npos) << why;
}

TEST(RecordFormat2, TheFirstFormatStillReadsAndRefusesTheNewLines) {
    std::ifstream in(std::string(DF_SOURCE_DIR) + "/tests/data/bot_game_mode2_seed5.rec", std::ios::binary);
    std::stringstream t;
    t << in.rdbuf();
    const std::string v1 = t.str();
    std::string why;
    const auto r = parseRecord(v1, why);
    ASSERT_TRUE(r) << why;
    EXPECT_EQ(r->format, 1);
    EXPECT_EQ(formatRecord(*r), v1);
    EXPECT_FALSE(recordGameId(v1));
    const size_t seed = v1.find("\nseed ");
    const struct {
        const char* what;
        std::string text;
    } refused[] = {
        {"a game id", v1.substr(0, seed) + "\ngame g1" + v1.substr(seed)},
        {"a quit", v1.substr(0, v1.find("\nend ")) + "\nquit 999999" + v1.substr(v1.find("\nend "))},
        {"a second sitting", v1 + v1},
    };
    for (const auto& c : refused) {
        EXPECT_FALSE(parseRecord(c.text, why)) << c.what;
        EXPECT_NE(why.find("bad field"), std::string::npos) << c.what << ": " << why;
    }
    // The second format's head refuses what is not an id, a day or a digest.
    const std::string v2 = formatRecord(sitting(""));
    for (const char* bad : {"game a/b", "daily 2027-13-01", "after 12", "game g1\ngame g2"}) {
        std::string text = v2;
        text.replace(text.find("game g_Abc-9"), 12, bad);
        EXPECT_FALSE(parseRecord(text, why)) << bad;
    }
}

}  // namespace
