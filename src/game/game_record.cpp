/*
 * Turns a game into a line-based text record and back: the formatters write a head, one line per
 * input and an end line, and parseRecord reads the same layout strictly. While a game runs, its
 * lines gather in the GameRecording held by the world's run and reach the disk when appendToFile
 * is called. recordGameStarted opens the record and sets the listeners, the listeners and
 * recordReward add inputs, and recordGameOver adds the end line, closes the record and thins out
 * the folder. During a replay the start and end calls restore the recorded state and keep the
 * result in memory instead, writing nothing.
 */
#include "game/game_record.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "game/game_manager.h"
#include "game/game_statistics.h"
#include "engine/touch_router.h"
#include "game/store_codec.h"
#include "platform/stand_in_ad_overlay.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kMagic = "dicefuse-record";

// Tags of the input lines, by GameRecord::Input::Kind.
constexpr const char* kInputTags[] = {"down",   "move",  "up",       "back",    "pause",
                                      "resume", "key",   "reward",   "adopened", "adclosed"};

// Both tests rest on the order of Kind: touches come first and the ad kinds last. A kind added
// after AdClosed would count as an ad kind, and kInputTags needs its tag at the same position.
bool isTouch(GameRecord::Input::Kind k) { return k <= GameRecord::Input::Kind::Up; }
bool isAd(GameRecord::Input::Kind k) { return k >= GameRecord::Input::Kind::AdOpened; }

/// Store text may hold anything; in a record it stays on its line.
std::string escapeText(const std::string& s) {
    std::string out;
    for (char c : s) {
        // The percent sign is escaped too, or a text that already holds "%0A" would come back as a
        // line break. It is written as "%250A" and reads back as "%0A".
        if (c == '%') out += "%25";
        else if (c == '\n') out += "%0A";
        else if (c == '\r') out += "%0D";
        else out += c;
    }
    return out;
}

// Strict inverse of escapeText: a percent sign followed by anything but its three codes,
// lower-case "0a" included, gives nothing.
std::optional<std::string> unescapeText(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '%') {
            out += s[i];
            continue;
        }
        // For a percent sign at the very end the start equals the size, which substr answers with
        // an empty string, so it falls through to the refusal.
        const std::string code = s.substr(i + 1, 2);
        if (code == "25") out += '%';
        else if (code == "0A") out += '\n';
        else if (code == "0D") out += '\r';
        else return std::nullopt;
        i += 2;
    }
    return out;
}

/// The store entries the board reads when a game starts: what the record must give a replay.
bool isStartingKey(const std::string& key, int mode) {
    // A key the board reads at the start but which this test leaves out would not reach the head,
    // and a replay would start from whatever its own store holds there.
    return savedCellIndex(mode, key) || key == savedScoreKey(mode) || key == savedPieceKey(mode) ||
           key == bestScoreKey(mode) || key == bestScoreKey(3) || key == kUndoChargesKey ||
           key == kPowerUpChargesKey || key == kRewardPurposeKey || key == kHowToPlayDoneKey;
}

// FNV-1a over the eight bytes of v, lowest first. Shifting instead of reading memory gives the
// same hash on machines of either byte order.
uint64_t fnv(uint64_t h, uint64_t v) {
    for (int i = 0; i < 8; ++i) {
        h ^= (v >> (8 * i)) & 0xff;
        h *= 1099511628211ull;
    }
    return h;
}
constexpr uint64_t kFnvBasis = 14695981039346656037ull;

/// A whole number of the given line, or nothing.
template <class T>
bool readNumber(std::istringstream& in, T& out) {
    in >> out;
    // Fails on a missing number and on one too large for T. "12abc" still reads as 12, so callers
    // check the rest of the line with atLineEnd.
    return !in.fail();
}

bool atLineEnd(std::istringstream& in) { return (in >> std::ws).eof(); }

GameRecording& recording(engine::World& w) { return w.run().get<GameRecording>(); }

// Appends, so the lines already in the file stay. Clearing pending afterwards keeps a later call
// from writing the same lines twice.
void appendToFile(GameRecording& rec) {
    if (!rec.open || rec.pending.empty()) return;
    std::ofstream f(rec.path, std::ios::app | std::ios::binary);
    f << rec.pending;
    f.flush();
    rec.pending.clear();
}

/// Keeps the newest kRecordsKept records (names sort by time) and replaces the mode's best by this game's
/// record when it scored more.
void keepRecords(const GameRecording& rec, int mode, int score) {
    std::error_code ec;
    const fs::path best = bestRecordPath(rec.folder, mode);
    // Stays true when there is no best record yet, or when the old one does not parse or has no
    // end line. Otherwise a tie keeps the old one: 120 does not replace 120, 121 does.
    bool better = true;
    if (std::ifstream in(best, std::ios::binary); in) {
        std::stringstream text;
        text << in.rdbuf();
        std::string why;
        if (auto old = parseRecord(text.str(), why); old && old->end) better = score > old->end->score;
    }
    if (better) fs::copy_file(rec.path, best, fs::copy_options::overwrite_existing, ec);
    std::vector<fs::path> games;
    for (const auto& e : fs::directory_iterator(rec.folder, ec))
        if (e.path().extension() == ".rec" && e.path().filename().string().rfind("game-", 0) == 0)
            games.push_back(e.path());
    std::sort(games.begin(), games.end());
    // The sum on the left avoids subtracting from an unsigned size, which would wrap around with
    // few files. If five games were there and three were kept, indexes 0 and 1 would go, the
    // oldest two.
    for (size_t i = 0; i + kRecordsKept < games.size(); ++i) fs::remove(games[i], ec);
}

}  // namespace

// Pads to sixteen digits, the length parseRecord demands, so 255 gives "00000000000000ff". The
// seventeenth byte of the buffer is for the terminator.
std::string hexDigits(uint64_t v) {
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llx", (unsigned long long)v);
    return buf;
}

// The name does not begin with "game-", which keeps the best record out of the list that
// keepRecords shortens.
std::string bestRecordPath(const std::string& folder, int mode) {
    return (fs::path(folder) / ("best-mode" + std::to_string(mode) + ".rec")).string();
}

// The order of the lines is part of the format, as parseRecord refuses a tag out of its place. The
// version and the start keys are read back as single words, so they must hold no spaces; the seed
// may.
std::string formatRecordHead(const GameRecord& r) {
    std::string out = std::string(kMagic) + " " + std::to_string(kRecordFormat) + "\n";
    out += "version " + r.version + "\n";
    out += "mode " + std::to_string(r.mode) + "\n";
    out += "seed " + r.seed + "\n";
    for (const auto& [key, value] : r.start) {
        if (const int* v = std::get_if<int>(&value)) out += "start-int " + key + " " + std::to_string(*v) + "\n";
        else out += "start-text " + key + " " + escapeText(std::get<std::string>(value)) + "\n";
    }
    return out + "inputs\n";
}

// Tag, step, then the fields of that kind, in the order parseRecord reads them: a reward of
// purpose 1 at step 90 is "reward 90 1". Back, pause and resume carry the step alone.
std::string formatRecordInput(const GameRecord::Input& in) {
    std::string out = std::string(kInputTags[int(in.kind)]) + " " + std::to_string(in.step);
    if (isTouch(in.kind))
        out += " " + std::to_string(in.x) + " " + std::to_string(in.y) + " " + std::to_string(in.z);
    else if (in.kind == GameRecord::Input::Kind::Key)
        out += " " + std::to_string(in.key) + " " + std::to_string(in.ch);
    else if (in.kind == GameRecord::Input::Kind::Reward)
        out += " " + std::to_string(in.purpose);
    else if (in.kind == GameRecord::Input::Kind::AdOpened)
        out += " " + std::to_string(in.network);
    else if (in.kind == GameRecord::Input::Kind::AdClosed)
        out += " " + std::to_string(in.network) + " " + std::to_string(in.ending);
    return out + "\n";
}

std::string formatRecordEnd(const GameRecord::End& e) {
    std::string out = "end " + std::to_string(e.score) + " " + std::to_string(e.steps) + " " + hexDigits(e.boardHash) +
                      " " + hexDigits(e.inputsDigest);
    if (e.highestDie) out += " " + std::to_string(*e.highestDie);
    return out + "\n";
}

// Except for the ad fields, each input feeds all its fields, also those its kind does not use.
// Changing a default value in Input would therefore change the digests of existing records.
uint64_t inputsDigest(const std::vector<GameRecord::Input>& inputs) {
    uint64_t h = kFnvBasis;
    for (const auto& in : inputs) {
        h = fnv(h, uint64_t(in.kind));
        h = fnv(h, in.step);
        // The step through uint32_t keeps a negative x from filling the upper half with ones and
        // drowning y: x = -1 and y = 2 pack to 0x00000002ffffffff.
        h = fnv(h, uint64_t(uint32_t(in.x)) | uint64_t(uint32_t(in.y)) << 32);
        h = fnv(h, uint64_t(uint32_t(in.z)) | uint64_t(uint32_t(in.purpose)) << 32);
        h = fnv(h, uint64_t(uint32_t(in.key)) | uint64_t(uint32_t(in.ch)) << 32);
        // Only the ad viewer's lines carry these, so the digests of records without them stay as they were.
        if (isAd(in.kind)) h = fnv(h, uint64_t(uint32_t(in.network)) | uint64_t(uint32_t(in.ending)) << 32);
    }
    return h;
}

// On failure returns nothing and puts the reason in why; on success why is left alone. A record
// without an end line is accepted with end unset. The digest of the end line is read but not
// compared with the inputs here.
std::optional<GameRecord> parseRecord(const std::string& text, std::string& why) {
    GameRecord r;
    // A cut line could still look valid, as "back 120" shortened to "back 12" does. The formatters
    // end each line with a line break, so a missing one shows the cut.
    if (!text.empty() && text.back() != '\n') {
        why = "truncated: the last line is cut off";
        return std::nullopt;
    }
    std::istringstream lines(text);
    std::string line;
    int n = 0;
    auto bad = [&](const std::string& what) {
        why = "bad field: line " + std::to_string(n) + ": " + what;
        return std::nullopt;
    };
    // The head, in its fixed order.
    if (!std::getline(lines, line)) {
        why = "truncated: the file is empty";
        return std::nullopt;
    }
    ++n;
    {
        std::istringstream in(line);
        std::string magic;
        int format = 0;
        if (!(in >> magic) || magic != kMagic) {
            why = "not a game record (no \"" + std::string(kMagic) + "\" line)";
            return std::nullopt;
        }
        if (!readNumber(in, format) || !atLineEnd(in)) return bad("the format number");
        if (format != kRecordFormat) {
            why = "wrong version: record format " + std::to_string(format) + ", this build reads " +
                  std::to_string(kRecordFormat);
            return std::nullopt;
        }
    }
    // Each flag opens the way for the next tag and bars its own from coming twice. Start lines may
    // come in any number, but only between the seed and "inputs".
    bool seenVersion = false, seenMode = false, seenSeed = false, seenInputs = false;
    while (!seenInputs && std::getline(lines, line)) {
        ++n;
        std::istringstream in(line);
        std::string tag;
        in >> tag;
        if (tag == "version" && !seenVersion) {
            if (!(in >> r.version) || !atLineEnd(in)) return bad("version");
            seenVersion = true;
        } else if (tag == "mode" && seenVersion && !seenMode) {
            if (!readNumber(in, r.mode) || r.mode < 1 || r.mode > 3 || !atLineEnd(in)) return bad("mode");
            seenMode = true;
        } else if (tag == "seed" && seenMode && !seenSeed) {
            std::getline(in >> std::ws, r.seed);
            // Tried on a throwaway generator so that a bad seed is refused here; recordGameStarted
            // does not look at the result of setState.
            if (!engine::Random().setState(r.seed)) return bad("seed");
            seenSeed = true;
        } else if ((tag == "start-int" || tag == "start-text") && seenSeed) {
            std::string key;
            if (!(in >> key)) return bad("start key");
            if (tag == "start-int") {
                int v = 0;
                if (!readNumber(in, v) || !atLineEnd(in)) return bad("start value of " + key);
                r.start.emplace_back(key, v);
            } else {
                std::string rest;
                // Takes off just the one separating space, so spaces at the start of the text
                // itself survive. With nothing after it, rest stays empty and the value is an
                // empty text.
                if (in.peek() == ' ') in.get();
                std::getline(in, rest);
                auto v = unescapeText(rest);
                if (!v) return bad("start text of " + key);
                r.start.emplace_back(key, *v);
            }
        } else if (tag == "inputs" && seenSeed && atLineEnd(in)) {
            seenInputs = true;
        } else {
            return bad("unexpected \"" + tag + "\"");
        }
    }
    if (!seenInputs) {
        why = "truncated: the record ends before its inputs";
        return std::nullopt;
    }
    while (std::getline(lines, line)) {
        ++n;
        std::istringstream in(line);
        std::string tag;
        in >> tag;
        if (r.end) return bad("a line after the end");
        if (tag == "end") {
            GameRecord::End e;
            std::string board, digest;
            if (!readNumber(in, e.score) || e.score < 0 || !readNumber(in, e.steps) || !(in >> board >> digest) ||
                board.size() != 16 || digest.size() != 16)
                return bad("end");
            try {
                size_t used = 0;
                // stoull stops at the first character that is no hex digit, and used tells where:
                // fifteen good digits and a "g" give 15 and are refused. With no digit at all it
                // throws, which the catch turns into the same kind of refusal.
                e.boardHash = std::stoull(board, &used, 16);
                if (used != 16) return bad("board hash");
                e.inputsDigest = std::stoull(digest, &used, 16);
                if (used != 16) return bad("inputs digest");
            } catch (const std::exception&) {
                return bad("end hashes");
            }
            // Fields added to the end line later are optional, so the records written before them still read.
            if (!atLineEnd(in)) {
                int highest = 0;
                if (!readNumber(in, highest) || highest < 0 || highest > kFinalDie || !atLineEnd(in))
                    return bad("highest die");
                e.highestDie = highest;
            }
            r.end = e;
            continue;
        }
        const auto* tagAt = std::find(std::begin(kInputTags), std::end(kInputTags), tag);
        if (tagAt == std::end(kInputTags)) return bad("unexpected \"" + tag + "\"");
        GameRecord::Input input;
        // The position of the tag in kInputTags is the kind, the reverse of the lookup in
        // formatRecordInput.
        input.kind = GameRecord::Input::Kind(tagAt - std::begin(kInputTags));
        if (!readNumber(in, input.step)) return bad("step");
        // Equal steps are fine, since one frame can bring several inputs; the list stays sorted by
        // step.
        if (!r.inputs.empty() && input.step < r.inputs.back().step) return bad("a step before the one above");
        if (isTouch(input.kind) && !(readNumber(in, input.x) && readNumber(in, input.y) && readNumber(in, input.z)))
            return bad("touch point");
        if (input.kind == GameRecord::Input::Kind::Key &&
            (!readNumber(in, input.key) || input.key < 0 || input.key > int(engine::KeyPress::Code::Enter) ||
             !readNumber(in, input.ch) || input.ch < 0 || input.ch > 255))
            return bad("key");
        if (input.kind == GameRecord::Input::Kind::Reward &&
            (!readNumber(in, input.purpose) || input.purpose < 0 || input.purpose > 1))
            return bad("reward purpose");
        if (isAd(input.kind) && (!readNumber(in, input.network) || input.network < 0 || input.network > 1))
            return bad("ad network");
        if (input.kind == GameRecord::Input::Kind::AdClosed &&
            (!readNumber(in, input.ending) || input.ending < 0 || input.ending > GameRecord::Input::kEndedByNetwork))
            return bad("ad ending");
        if (!atLineEnd(in)) return bad("more than a " + tag + " line holds");
        r.inputs.push_back(input);
    }
    return r;
}

// The dimensions go in first, so a 2 by 8 and a 4 by 4 board with the same run of values hash
// differently. Score and current piece are not covered.
uint64_t boardHash(const GameManager& gm) {
    const BoardModel b = gm.boardModel();
    uint64_t h = fnv(fnv(kFnvBasis, uint64_t(b.rows)), uint64_t(b.columns));
    for (int v : b.die) h = fnv(h, uint64_t(uint32_t(v)));
    return h;
}

// Has to run before the board reads the store or draws a random number: a recording captures that
// state here, and a replay puts it back here.
void recordGameStarted(GameManager& gm) {
    engine::World& w = gm.world();
    GameRecording& rec = recording(w);
    const int mode = GameManager::currentMode_ID(w);
    rec.highestDie = 0;
    if (rec.replaying) {
        // The game starts from the record's state: the store entries the board reads, and the random source.
        for (const auto& [key, value] : rec.replaying->start) {
            if (const int* v = std::get_if<int>(&value)) w.store().setInt(key, *v);
            else w.store().setString(key, std::get<std::string>(value));
        }
        w.random().setState(rec.replaying->seed);
        // Steps count from this frame, as they count from startFrame in a recording, so the step
        // totals of both are on the same scale.
        rec.replayStart = w.time().frame;
        return;
    }
    if (rec.folder.empty()) return;
    recordBoardLeft(w);  // a board still recording (a second controller) gives its record up
    GameRecord head;
    head.version = rec.version;
    head.mode = mode;
    head.seed = w.random().state();
    for (auto& [key, value] : w.store().entries())
        if (isStartingKey(key, mode)) head.start.emplace_back(key, value);
    std::error_code ec;
    fs::create_directories(rec.folder, ec);
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    char name[64];
    // The padding to twenty digits makes the order of names the order of time, which keepRecords
    // relies on to find the oldest.
    std::snprintf(name, sizeof name, "game-%020lld.rec",
                  (long long)std::chrono::duration_cast<std::chrono::nanoseconds>(now).count());
    rec.path = (fs::path(rec.folder) / name).string();
    rec.pending = formatRecordHead(head);
    rec.inputs.clear();
    rec.startFrame = w.time().frame;
    // Must come before the call below, which writes nothing for a closed record. The head is then
    // on disk from the start, even if the game never ends properly.
    rec.open = true;
    appendToFile(rec);
    w.setInputListener([&w](const engine::InputRecord& r) {
        GameRecording& rec = recording(w);
        if (!rec.open) return;
        GameRecord::Input in;
        in.kind = GameRecord::Input::Kind(int(r.kind));  // the first seven kinds are the engine's, in its order
        in.step = r.frame - rec.startFrame;
        in.key = r.keyCode;
        // Without the cast a character above 127 could turn negative where char is signed, 233
        // into -23, and parseRecord would refuse the line.
        in.ch = (unsigned char)r.keyChar;
        in.x = engine::toInputGrid(r.point.x);
        in.y = engine::toInputGrid(r.point.y);
        in.z = engine::toInputGrid(r.point.z);
        rec.inputs.push_back(in);
        rec.pending += formatRecordInput(in);
    });
    // The window's ad viewer holds the screen while a full-screen ad is up: the touches and the back key of
    // that time are the viewer's, and a replay, which has no viewer, must keep them from the game as well.
    platform::setAdAnswerListener(w, [&w](const platform::StandInAdOverlay::Answer& a) {
        GameRecording& rec = recording(w);
        if (!rec.open) return;
        GameRecord::Input in;
        in.kind = a.covering ? GameRecord::Input::Kind::AdOpened : GameRecord::Input::Kind::AdClosed;
        // The networks answer in the update of a frame: the viewer holds the screen from the next frame's
        // input on, which is where a replay hands the line over (as the application pause that comes with it).
        in.step = w.time().frame - rec.startFrame;
        in.network = a.network == platform::AdNetworkId::First ? 0 : 1;
        // An ad closed without an ending of its own gets kEndedByNetwork, the highest value
        // parseRecord accepts.
        if (!a.covering) in.ending = a.ending ? int(*a.ending) : GameRecord::Input::kEndedByNetwork;
        rec.inputs.push_back(in);
        rec.pending += formatRecordInput(in);
    });
}

// Does nothing unless a record is open. The purpose must be 0 or 1, or the record will not parse
// again.
void recordReward(GameManager& gm, int purpose) {
    GameRecording& rec = recording(gm.world());
    if (!rec.open) return;
    GameRecord::Input in;
    in.kind = GameRecord::Input::Kind::Reward;
    // Rewards come from the networks' events, in the update of a frame, after that frame's input phase: a
    // replay grants them once that frame is over, as it does the pause and the resume that come with the ad
    // (stamped the same way by the world). The record's steps then never go back within a frame.
    in.step = gm.world().time().frame - rec.startFrame;
    in.purpose = purpose;
    rec.inputs.push_back(in);
    rec.pending += formatRecordInput(in);
}

// Writes what has gathered so far and leaves the record open for more inputs.
void recordSaved(engine::World& w) { appendToFile(recording(w)); }

void recordDieShown(GameManager& gm, int value) {
    // Kept whether or not a record is open, because a replay reports its highest die as well.
    int& highest = recording(gm.world()).highestDie;
    highest = std::max(highest, value);
}

// Closes the record without an end line of its own; recordGameOver adds one to pending first. The
// lines must be written before open is cleared, since appendToFile skips a closed record. A second
// call does nothing.
void recordBoardLeft(engine::World& w) {
    GameRecording& rec = recording(w);
    if (!rec.open) return;
    appendToFile(rec);
    rec.open = false;
    w.setInputListener(nullptr);
    platform::setAdAnswerListener(w, nullptr);
}

void recordGameOver(GameManager& gm) {
    engine::World& w = gm.world();
    GameRecording& rec = recording(w);
    if (rec.replaying) {
        // The digest comes from the inputs of the record being replayed, while score, steps, board
        // and highest die come from the game just played.
        rec.replayEnd = GameRecord::End{gm.NewSCore, w.time().frame - rec.replayStart, boardHash(gm),
                                        inputsDigest(rec.replaying->inputs), rec.highestDie};
        return;
    }
    if (!rec.open) return;
    const GameRecord::End end{gm.NewSCore, w.time().frame - rec.startFrame, boardHash(gm), inputsDigest(rec.inputs),
                              rec.highestDie};
    rec.pending += formatRecordEnd(end);
    // Puts the end line on disk before the statistics and keepRecords work on the folder; the
    // latter copies the file itself when this game is the new best.
    recordBoardLeft(w);
    // Counted before the folder lets old records go; a kill in between is made up at the next count.
    updateStatistics(rec.folder, w.log());
    keepRecords(rec, gm.ModeId, end.score);
}
