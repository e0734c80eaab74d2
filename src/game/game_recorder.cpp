#include "game/game_recorder.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/input_record.h"
#include "engine/touch_router.h"
#include "game/game_manager.h"
#include "game/game_statistics.h"
#include "game/store_codec.h"
#include "platform/stand_in_ad_overlay.h"
#include "records/records_folder.h"

namespace fs = std::filesystem;

namespace {

/// The store entries the board reads when a game starts: what the record must give a replay.
bool isStartingKey(const std::string& key, int mode) {
    return savedCellIndex(mode, key) || key == savedScoreKey(mode) || key == savedPieceKey(mode) ||
           key == bestScoreKey(mode) || key == bestScoreKey(3) || key == kUndoChargesKey ||
           key == kPowerUpChargesKey || key == kRewardPurposeKey || key == kHowToPlayDoneKey;
}

GameRecording& recording(engine::World& w) { return w.run().get<GameRecording>(); }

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
    // A staged game is no game to watch as the best, nor one whose record may back a posted score.
    bool better = !rec.staged;
    if (std::ifstream in(best, std::ios::binary); better && in) {
        std::stringstream text;
        text << in.rdbuf();
        std::string why;
        if (auto old = parseRecord(text.str(), why); old && old->end) better = score > old->end->score;
    }
    if (better) fs::copy_file(rec.path, best, fs::copy_options::overwrite_existing, ec);
    std::vector<fs::path> games;
    for (const auto& e : fs::directory_iterator(rec.folder, ec))
        if (isGameRecordName(e.path().filename().string())) games.push_back(e.path());
    std::sort(games.begin(), games.end());
    for (size_t i = 0; i + kRecordsKept < games.size(); ++i) fs::remove(games[i], ec);
}

}  // namespace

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
    rec.path = (fs::path(rec.folder) /
                gameRecordName(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()))
                   .string();
    rec.pending = formatRecordHead(head);
    rec.inputs.clear();
    rec.staged = false;
    rec.startFrame = w.time().frame;
    rec.open = true;
    appendToFile(rec);
    w.setInputListener([&w](const engine::InputRecord& r) {
        GameRecording& rec = recording(w);
        if (!rec.open) return;
        GameRecord::Input in;
        in.kind = GameRecord::Input::Kind(int(r.kind));  // the first seven kinds are the engine's, in its order
        in.step = r.frame - rec.startFrame;
        in.key = r.keyCode;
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
        if (!a.covering) in.ending = a.ending ? int(*a.ending) : GameRecord::Input::kEndedByNetwork;
        rec.inputs.push_back(in);
        rec.pending += formatRecordInput(in);
    });
}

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

void recordSaved(engine::World& w) { appendToFile(recording(w)); }

void recordStaged(engine::World& w) {
    GameRecording& rec = recording(w);
    if (!rec.open || rec.staged) return;
    rec.staged = true;
    GameRecord::Input in;
    in.kind = GameRecord::Input::Kind::Staged;
    // Between frames: the frames completed so far, as for the other lines from outside the input phase.
    in.step = w.time().frame - rec.startFrame;
    rec.inputs.push_back(in);
    rec.pending += formatRecordInput(in);
}

void recordDieShown(GameManager& gm, int value) {
    int& highest = recording(gm.world()).highestDie;
    highest = std::max(highest, value);
}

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
    const uint64_t board = boardHash(gm.boardModel());
    if (rec.replaying) {
        rec.replayEnd = GameRecord::End{gm.NewSCore, w.time().frame - rec.replayStart, board,
                                        inputsDigest(rec.replaying->inputs), rec.highestDie};
        return;
    }
    if (!rec.open) return;
    const GameRecord::End end{gm.NewSCore, w.time().frame - rec.startFrame, board, inputsDigest(rec.inputs),
                              rec.highestDie};
    rec.pending += formatRecordEnd(end);
    recordBoardLeft(w);
    // Counted before the folder lets old records go; a kill in between is made up at the next count.
    updateStatistics(rec.folder, w.log());
    keepRecords(rec, gm.ModeId, end.score);
}
