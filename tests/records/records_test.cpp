// Game records: games the bot plays are written down and replay to the same score and board; a record that
// was changed fails the check, and a file that is not a record is refused with the reason.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "app/commands.h"
#include "app/replay_command.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/store.h"
#include "game/store_codec.h"
#include "records/record_format.h"
#include "records/records_folder.h"
#include "replay/record_replay.h"
#include "scenes/scenes.h"
#include "temp_folder.h"

namespace fs = std::filesystem;

namespace {

/// The records folder of one test.
struct Folder : TempFolder {
    explicit Folder(const std::string& name) : TempFolder("records-" + name) {}
};

// Binary mode keeps line ends as they were written. A missing file reads as an empty text.
std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Replaces what the file held and closes it within the statement, so a test can reuse one name and
// replay it straight away.
void writeFile(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

// Leaves out the best-mode files and sorts by name, because a directory is listed in no fixed
// order. RoundTrip relies on name order being the order of play.
std::vector<fs::path> gameRecords(const fs::path& dir) {
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().rfind("game-", 0) == 0) out.push_back(e.path());
    std::sort(out.begin(), out.end());
    return out;
}

/// The scores of the "game N: score S, ..." lines of an autoplay run.
std::vector<int> scores(const std::string& out) {
    std::vector<int> s;
    // Group 1 holds the digits between "score " and the comma, so "game 3: score 120, ..." adds
    // 120.
    const std::regex line("game [0-9]+: score ([0-9]+),");
    for (std::sregex_iterator it(out.begin(), out.end(), line), end; it != end; ++it) s.push_back(std::stoi((*it)[1]));
    return s;
}

// The status is 0 when the replay went through, 1 when a check failed and 2 when the file was
// refused. Mismatches are reported in `out`, the reason for a refusal in `err`.
struct Replayed {
    int status;
    std::string out, err;
};

// Runs the command in this process on the record file alone, so everything a replay needs must
// come from the record.
Replayed replay(const fs::path& file, bool verify = true) {
    std::ostringstream out, err;
    std::vector<std::string> args{file.string()};
    if (verify) args.push_back("--verify");
    const int status = app::replayCommand(args, registerScenes, out, err);
    return {status, out.str(), err.str()};
}

std::vector<std::string> autoplayArgs(const std::string& mode, const std::string& games, const fs::path& records) {
    return {"--mode", mode, "--games", games, "--seed", "7", "--records", records.string()};
}

// The parameter is the mode number. It also goes into the folder name, so the runs for the three
// modes do not mix their files.
class RoundTrip : public ::testing::TestWithParam<int> {};

// Every game of a run is recorded, each record replays to its score, steps and board, the folder keeps the
// last 20 and the mode's best.
TEST_P(RoundTrip, BotGamesReplayToTheirScoresAndTheFolderKeepsTheLastTwentyAndTheBest) {
    const std::string mode = std::to_string(GetParam());
    Folder f("round-trip-" + mode);
    std::ostringstream out, err;
    ASSERT_EQ(app::autoplayCommand(autoplayArgs(mode, "21", f.dir), registerScenes, out, err), 0) << err.str();
    const std::vector<int> played = scores(out.str());
    ASSERT_EQ(played.size(), 21u);

    const std::vector<fs::path> kept = gameRecords(f.dir);
    ASSERT_EQ(kept.size(), size_t(kRecordsKept));
    // 21 games leave 20 records, so kept[0] belongs to played[1] and kept[19] to played[20].
    for (size_t i = 0; i < kept.size(); ++i) {
        const Replayed r = replay(kept[i]);
        EXPECT_EQ(r.status, 0) << kept[i] << "\n" << r.out << r.err;
        // The first game's record is the one let go.
        EXPECT_NE(r.out.find("score " + std::to_string(played[i + 1]) + ","), std::string::npos) << r.out;
    }
    // The best record has a file of its own, so it survives even if the best game was the first
    // one, whose numbered record is gone.
    const fs::path best = f.dir / ("best-mode" + mode + ".rec");
    const Replayed r = replay(best);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("score " + std::to_string(*std::max_element(played.begin(), played.end())) + ","),
              std::string::npos)
        << r.out;
}

INSTANTIATE_TEST_SUITE_P(EveryMode, RoundTrip, ::testing::Values(1, 2, 3));

// A game that starts from a store with a best score, spent charges and the first-board lessons done, and goes
// to the background and back as it is played, replays from what its record says of them.
TEST(Records, TheStartingStateAndPausesAreInTheRecordAndReplay) {
    Folder f("start");
    const std::string store = (f.dir / "store.sqlite").string();
    {
        // The scope closes the store before autoplay opens the same file, and flush() has written
        // the values by then.
        engine::Log log;
        engine::KeyValueStore s(log);
        ASSERT_TRUE(s.open(store));
        s.setInt(bestScoreKey(3), 4321);
        s.setInt(kUndoChargesKey, 0);
        s.setInt(kHowToPlayDoneKey, 1);
        s.flush();
    }
    std::ostringstream out, err;
    ASSERT_EQ(app::autoplayCommand({"--mode", "3", "--seed", "5", "--store", store, "--save-every", "2"},
                                   registerScenes, out, err),
              0)
        << err.str();
    const std::vector<fs::path> kept = gameRecords(f.dir / "records");  // beside the store
    ASSERT_EQ(kept.size(), 1u);
    const std::string text = readFile(kept[0]);
    std::string why;
    const auto record = parseRecord(text, why);
    ASSERT_TRUE(record) << why;
    EXPECT_EQ(record->version, app::buildVersion());
    EXPECT_EQ(record->mode, 3);
    // Looks for the exact pair of key and integer value anywhere in the list, so the order of the
    // starting entries is left free.
    const auto has = [&](const std::string& key, int v) {
        return std::find(record->start.begin(), record->start.end(),
                         std::pair<std::string, engine::KeyValueStore::Value>(key, v)) != record->start.end();
    };
    EXPECT_TRUE(has(bestScoreKey(3), 4321) && has(kUndoChargesKey, 0) && has(kHowToPlayDoneKey, 1)) << text;
    // The leading newline ties the match to the start of a line, so the word cannot be found in
    // the middle of another entry.
    EXPECT_NE(text.find("\npause "), std::string::npos);
    EXPECT_NE(text.find("\nresume "), std::string::npos);
    // The replay is not told where the store is, so the best score, the spent charges and the
    // finished lessons can only come from the record's starting state.
    const Replayed r = replay(kept[0]);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("score " + std::to_string(scores(out.str()).at(0)) + ","), std::string::npos) << r.out;
}

/// One finished record of a short game, as lines.
std::vector<std::string> recordedLines(const Folder& f) {
    // The game is recorded in the subfolder `r`, so changed copies that a test writes to the
    // folder itself are not counted. Checks here are EXPECT because ASSERT cannot be used in a
    // function that returns a value; at(0) then throws if no record was made.
    std::ostringstream out, err;
    EXPECT_EQ(app::autoplayCommand(autoplayArgs("3", "1", f.dir / "r"), registerScenes, out, err), 0) << err.str();
    const std::vector<fs::path> kept = gameRecords(f.dir / "r");
    EXPECT_EQ(kept.size(), 1u);
    std::vector<std::string> lines;
    std::istringstream in(readFile(kept.at(0)));
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
}

// Puts back the newline that getline removed, after the last line too; without it the record would
// count as cut short.
std::string joined(const std::vector<std::string>& lines) {
    std::string s;
    for (const auto& l : lines) s += l + "\n";
    return s;
}

size_t firstLine(const std::vector<std::string>& lines, const std::string& prefix) {
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i].rfind(prefix, 0) == 0) return i;
    // Marks the test as failed, then returns 0, an index that callers can still use when the list
    // is not empty.
    ADD_FAILURE() << "no line starts with " << prefix;
    return 0;
}

/// "tag STEP rest" with the step moved by `by`.
std::string moved(const std::string& line, int by) {
    std::istringstream in(line);
    std::string tag, rest;
    long long step = 0;
    in >> tag >> step;
    // `rest` keeps its leading space, so "up 40 1 2" moved by 1 becomes "up 41 1 2" with the point
    // untouched.
    std::getline(in, rest);
    return tag + " " + std::to_string(step + by) + rest;
}

// A game whose board a script set up (`place`, `clear`, `piece`) is no game a player made: its record says so
// with one `staged` line, it never becomes the mode's best (so "Watch your best game" and the post of the best
// never meet it), `dicefuse replay` says why it does not replay, and no service verifies it.
TEST(Records, AGameAScriptSetUpIsMarkedStagedKeptOutOfTheBestAndNeverVerifies) {
    Folder f("staged");
    const std::string store = (f.dir / "store.sqlite").string();
    std::string script =
        "set-int HowToPlayDone 1\nmode 3\nload GamePlay\nadvance 1.2\n"
        "place 11 2\nplace 12 2\npiece 2\nadvance 0.5\ndrop 13\nadvance 2\n";
    // Every free cell filled with 1s and 2s that touch no equal die, and a pair that fits nowhere: game over.
    for (int k : {0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22}) script += "place " + std::to_string(k) + " 2\n";
    for (int k : {1, 3, 5, 7, 9, 11, 15, 17, 19, 21, 23}) script += "place " + std::to_string(k) + " 1\n";
    script += "piece 1 2\nadvance 4.5\ndump\n";
    std::istringstream in(script);
    std::ostringstream out, err;
    ASSERT_EQ(app::scriptCommand({"--store", store}, registerScenes, in, out, err), 0) << err.str();
    ASSERT_NE(out.str().find("\"gameOver\":true"), std::string::npos) << out.str();

    const fs::path records = f.dir / "records";
    const std::vector<fs::path> kept = gameRecords(records);
    ASSERT_EQ(kept.size(), 1u);
    const std::string text = readFile(kept[0]);
    std::string why;
    const auto record = parseRecord(text, why);
    ASSERT_TRUE(record) << why;
    ASSERT_TRUE(record->end) << text;
    EXPECT_TRUE(record->staged()) << text;
    // One line, at the first set-up (the first `place`, before the drop's touches).
    EXPECT_EQ(std::count_if(record->inputs.begin(), record->inputs.end(),
                            [](const auto& i) { return i.kind == GameRecord::Input::Kind::Staged; }),
              1)
        << text;
    EXPECT_EQ(record->inputs.at(0).kind, GameRecord::Input::Kind::Staged) << text;
    EXPECT_FALSE(fs::exists(bestRecordPath(records.string(), 3))) << "a staged game became the best";

    const Replayed r = replay(kept[0]);
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_NE(r.out.find(std::string("mismatch: ") + replay::kStaged), std::string::npos) << r.out;
    const platform::RecordVerdict verdict = replay::verifyRecord(text, record->end->score);
    EXPECT_FALSE(verdict.verified);
    EXPECT_EQ(verdict.why, replay::kStaged);
}

TEST(Records, AChangedRecordFailsTheCheck) {
    Folder f("tamper");
    const std::vector<std::string> lines = recordedLines(f);
    ASSERT_FALSE(lines.empty());
    ASSERT_EQ(replay(f.dir / "ok.rec").status, 2);  // no such file yet: refused, not played
    writeFile(f.dir / "ok.rec", joined(lines));
    // The unchanged lines must pass first, or the failures below could come from splitting and
    // joining the text.
    ASSERT_EQ(replay(f.dir / "ok.rec").status, 0);

    // These indices refer to the original lines and stay right for each case because every change
    // works on a new copy.
    const size_t end = lines.size() - 1, up = firstLine(lines, "up "), seed = firstLine(lines, "seed ");
    struct Case {
        const char* name;
        std::function<void(std::vector<std::string>&)> change;
        const char* mismatch;  ///< what the replay must name
    };
    const std::vector<Case> cases = {
        {"score raised",
         [&](auto& l) {
             // Raises only the first number of the end line, for instance 120 to 130, and leaves
             // board and digest as played, so the score is what disagrees.
             std::istringstream in(l[end]);
             std::string tag, rest;
             int score = 0;
             in >> tag >> score;
             std::getline(in, rest);
             l[end] = tag + " " + std::to_string(score + 10) + rest;
         },
         "mismatch: score"},
        {"input inserted", [&](auto& l) { l.insert(l.begin() + long(up), l[up]); }, "mismatch: the inputs"},
        {"input removed", [&](auto& l) { l.erase(l.begin() + long(up)); }, "mismatch: the inputs"},
        {"input moved by one step", [&](auto& l) { l[up] = moved(l[up], 1); }, "mismatch: the inputs"},
        {"seed changed", [&](auto& l) { l[seed] = "seed " + engine::Random(12345).state(); },
         "mismatch: "},
        {"highest die changed",
         [&](auto& l) {
             // The highest die is the last field. The replacement always differs and never drops
             // below 1: a 1 becomes 2, a 5 becomes 4.
             const size_t last = l[end].rfind(' ');
             const int highest = std::stoi(l[end].substr(last + 1));
             l[end] = l[end].substr(0, last + 1) + std::to_string(highest == 1 ? 2 : highest - 1);
         },
         "mismatch: highest die"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> l = lines;
        c.change(l);
        writeFile(f.dir / "changed.rec", joined(l));
        const Replayed r = replay(f.dir / "changed.rec");
        // Status 1, not 2: each changed file must still read as a proper record and fail only when
        // it is compared with the game as replayed.
        EXPECT_EQ(r.status, 1) << c.name << "\n" << r.out << r.err;
        EXPECT_NE(r.out.find(c.mismatch), std::string::npos) << c.name << "\n" << r.out;
    }
    // The seed changes the game itself, not only a digest.
    std::vector<std::string> l = lines;
    cases.back().change(l);
    writeFile(f.dir / "changed.rec", joined(l));
    EXPECT_EQ(replay(f.dir / "changed.rec").out.find("digest"), std::string::npos);
}

// Records written before the end line carried the highest die still read, and verify on what they hold.
TEST(Records, AnEndLineWithoutTheHighestDieStillVerifies) {
    Folder f("old-end");
    std::vector<std::string> lines = recordedLines(f);
    ASSERT_FALSE(lines.empty());
    std::istringstream end(lines.back());
    std::string tag, board, digest;
    int score = 0, steps = 0, highest = 0;
    // All six fields must be there, which proves the current format carries the highest die before
    // the test takes it off.
    ASSERT_TRUE(end >> tag >> score >> steps >> board >> digest >> highest) << lines.back();
    EXPECT_EQ(tag, "end");
    EXPECT_GE(highest, 1);
    lines.back() = "end " + std::to_string(score) + " " + std::to_string(steps) + " " + board + " " + digest;
    writeFile(f.dir / "old.rec", joined(lines));
    std::string why;
    const auto record = parseRecord(joined(lines), why);
    ASSERT_TRUE(record && record->end) << why;
    EXPECT_FALSE(record->end->highestDie);
    // A highest die that was not read must be left out when the end is written again, so an older
    // line comes back exactly as it was.
    EXPECT_EQ(formatRecordEnd(*record->end), lines.back() + "\n");
    const Replayed r = replay(f.dir / "old.rec");
    EXPECT_EQ(r.status, 0) << r.out << r.err;
}

TEST(Records, AnUnfinishedRecordReplaysButDoesNotVerify) {
    Folder f("unfinished");
    std::vector<std::string> lines = recordedLines(f);
    // Ten lines are cut next, so at least eleven are left to replay.
    ASSERT_GT(lines.size(), 20u);
    lines.resize(lines.size() - 10);  // a game killed after a save: whole lines, no end
    writeFile(f.dir / "killed.rec", joined(lines));
    const Replayed played = replay(f.dir / "killed.rec", false);
    EXPECT_EQ(played.status, 0) << played.out << played.err;
    EXPECT_NE(played.out.find("game not over"), std::string::npos) << played.out;
    // The same file with --verify gives 1, not 2: it is a valid record, but it has no end to be
    // checked against.
    EXPECT_EQ(replay(f.dir / "killed.rec").status, 1);
}

TEST(Records, AFileThatIsNotARecordIsRefusedWithTheReason) {
    Folder f("refused");
    const std::vector<std::string> lines = recordedLines(f);
    const std::string whole = joined(lines);
    const size_t inputs = firstLine(lines, "inputs"), up = firstLine(lines, "up ");
    auto with = [&](size_t i, const std::string& line) {
        std::vector<std::string> l = lines;
        l[i] = line;
        return joined(l);
    };
    auto after = [&](size_t i, const std::string& line) {
        std::vector<std::string> l = lines;
        l.insert(l.begin() + long(i) + 1, line);
        return joined(l);
    };
    const struct {
        const char* name;
        std::string text;
        const char* reason;
    } cases[] = {
        {"empty", "", "truncated"},
        {"cut in a line", whole.substr(0, whole.size() - 5), "truncated"},
        {"cut in the head", joined({lines.begin(), lines.begin() + 3}), "truncated"},
        {"another format", with(0, "dicefuse-record 3"), "wrong version"},
        {"a format before the first", with(0, "dicefuse-record 0"), "wrong version"},
        {"not a record", "hello\n", "not a game record"},
        {"garbled line", with(up, "u%p 3 4"), "bad field"},
        {"bad mode", with(2, "mode 9"), "bad field"},
        {"bad seed", with(3, "seed 1 2 3"), "bad field"},
        {"touch without a point", with(up, "up 40"), "bad field"},
        {"step going back", after(inputs, "down 999999 0 0 0"), "bad field"},
        {"line after the end", whole + "back 1\n", "bad field"},
        {"bad board hash", with(lines.size() - 1, "end 1 2 xyz 0000000000000000"), "bad field"},
        {"bad highest die", with(lines.size() - 1, lines.back() + "9"), "bad field"},
        {"a field past the highest die", with(lines.size() - 1, lines.back() + " 1"), "bad field"},
    };
    for (const auto& c : cases) {
        writeFile(f.dir / "bad.rec", c.text);
        const Replayed r = replay(f.dir / "bad.rec");
        EXPECT_EQ(r.status, 2) << c.name;
        EXPECT_NE(r.err.find(c.reason), std::string::npos) << c.name << ": " << r.err;
    }
}

}  // namespace
