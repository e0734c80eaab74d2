#include "game/game_recorder.h"

#include <algorithm>
#include <chrono>
#include <filesystem>

#include "engine/input_record.h"
#include "engine/safe_file.h"
#include "engine/touch_router.h"
#include "game/game_manager.h"
#include "game/game_statistics.h"
#include "game/store_codec.h"
#include "platform/stand_in_ad_overlay.h"
#include "records/records_folder.h"

namespace fs = std::filesystem;

namespace {

/// The store entries the board reads when a game starts: what the record must give a replay.
bool isStartingKey(const std::string& key, int mode, bool daily) {
    // The day's game reads its own slot and what it is; the head keeps those, so a replay opens the same board.
    const int slot = daily ? kDailySlot : mode;
    if (daily && (key == kDailyPlayingKey || key == kDailyDayKey || key == kDailyKindKey || key == kDailyBoardKey ||
                  key == kDailyModeKey))
        return true;
    return savedCellIndex(slot, key) || key == savedScoreKey(slot) || key == savedPieceKey(slot) ||
           key == issuedGameKey(slot) || key == bestScoreKey(mode) || key == bestScoreKey(3) ||
           key == kUndoChargesKey || key == kPowerUpChargesKey || key == kRewardPurposeKey || key == kHowToPlayDoneKey;
}

GameRecording& recording(engine::World& w) { return w.run().get<GameRecording>(); }

void noteFailure(GameRecording& rec, engine::Log& log, const std::string& why) {
    if (rec.failing) return;
    rec.failing = true;
    log.error("records: " + why + "; kept in memory and written again at the next save");
}

/// The pending lines to their record's file, checked (and synced); false (and kept pending) when they did
/// not land. A new file that got nothing is not left behind empty.
bool appendLines(GameRecording& rec, engine::Log& log, const std::string& path, std::string& pending, size_t& written,
                 bool sync = false) {
    if (path.empty() || pending.empty()) return true;
    std::string why;
    if (!engine::appendToFileChecked(path, pending, written, sync, why)) {
        if (written == 0) {
            std::error_code ec;
            fs::remove(path, ec);
        }
        noteFailure(rec, log, why);
        return false;
    }
    pending.clear();
    rec.failing = false;
    return true;
}

bool appendToFile(GameRecording& rec, engine::Log& log) { return appendLines(rec, log, rec.path, rec.pending, rec.written); }

std::function<int64_t()>& recordClock() {
    static std::function<int64_t()> clock;
    return clock;
}

int64_t nowNanoseconds(const GameRecording&) {
    if (recordClock()) return recordClock()();
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    return std::chrono::duration_cast<std::chrono::nanoseconds>(now).count();
}

/// One more than the highest record number the folder has seen: its records' names and the statistics'
/// newest counted one (the records it counted may have been let go since). Taken under the folder's lock.
uint64_t nextRecordNumber(const std::string& folder) {
    uint64_t highest = 0;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder, ec))
        if (auto n = gameRecordNumber(e.path().filename().string())) highest = std::max(highest, *n);
    std::string text, why;
    if (engine::readWholeFile((fs::path(folder) / kStatisticsFile).string(), text))
        if (auto s = parseStatistics(text, why))
            if (auto n = gameRecordNumber(s->countedThrough)) highest = std::max(highest, *n);
    return highest + 1;
}

/// Keeps the newest kRecordsKept records (by number). Under the folder's lock.
void letOldRecordsGo(const std::string& folder) {
    std::error_code ec;
    std::vector<fs::path> games;
    for (const auto& e : fs::directory_iterator(folder, ec))
        if (isGameRecordName(e.path().filename().string())) games.push_back(e.path());
    std::sort(games.begin(), games.end());
    for (size_t i = 0; i + kRecordsKept < games.size(); ++i) fs::remove(games[i], ec);
}

/// Replaces the mode's best by a copy of the finished record at `path` when it scored more. Only a record
/// that reads whole, with its end and this score, becomes the best, and it is written atomically: the old
/// best stands until the new one is complete on disk. False when the copy was due and did not land.
bool keepBest(const std::string& folder, const std::string& path, int mode, int score, std::string& why) {
    const std::string best = bestRecordPath(folder, mode);
    std::string text;
    if (engine::readWholeFile(best, text)) {
        std::string whyNot;
        if (auto old = parseRecord(text, whyNot); old && old->end && score <= old->end->score) return true;
    }
    if (!engine::readWholeFile(path, text)) {
        why = "cannot read " + path + " back for the best copy";
        return false;
    }
    std::string whyNot;
    const auto record = parseRecord(text, whyNot);
    if (!record || !record->end || record->end->score != score || record->mode != mode) {
        why = path + " does not read back as the finished game (" + (record ? "another end" : whyNot) +
              "); the best copy is not replaced";
        return false;
    }
    // A staged game (a script set its board up) is no game to watch as the best, nor one whose record may
    // back a posted score.
    if (std::any_of(record->inputs.begin(), record->inputs.end(),
                    [](const GameRecord::Input& in) { return in.kind == GameRecord::Input::Kind::Staged; }))
        return true;
    return engine::writeFileAtomically(best, text, why);
}

/// The steps of a finished game that have not landed yet, in order: the record's number among the finished
/// ones and its end line, its count in the statistics, the best copy and the folder's trim. Each step that
/// landed is not done again.
bool finish(GameRecording& rec, GameRecording::Finish& f, engine::Log& log) {
    if (!f.endWritten) {
        engine::FolderLock lock(rec.folder);
        // Renumbered as it ends, so the finished records' numbers follow the order they finished in, whatever
        // other runs of the folder started meanwhile: the statistics count every record after the newest
        // one counted, and a game that ended after another began is never left behind it.
        const fs::path renamed = fs::path(rec.folder) / gameRecordName(nextRecordNumber(rec.folder), nowNanoseconds(rec));
        std::error_code ec;
        if (f.written > 0) fs::rename(f.path, renamed, ec);
        if (ec) {
            noteFailure(rec, log, "cannot rename " + f.path + ": " + ec.message());
            return false;
        }
        f.path = renamed.string();
        // Synced with its end, and the folder with its new name, before anything counts or copies it.
        if (!appendLines(rec, log, f.path, f.pending, f.written, true)) return false;
        if (std::string why; !engine::syncFolder(rec.folder, why)) {
            noteFailure(rec, log, why);
            return false;
        }
        f.endWritten = true;
    }
    if (!f.counted) {
        std::string why;
        updateStatistics(rec.folder, log, &why);
        if (!why.empty()) {
            noteFailure(rec, log, "statistics: " + why);
            return false;
        }
        f.counted = true;
    }
    engine::FolderLock lock(rec.folder);
    std::string why;
    if (f.mode >= 1 && !keepBest(rec.folder, f.path, f.mode, f.score, why)) {
        noteFailure(rec, log, why);
        return false;
    }
    letOldRecordsGo(rec.folder);
    rec.failing = false;
    return true;
}

/// Every finished game held back, oldest first (a later one waits: its number must come after). A game
/// that lands late settles its best in the store here, as its dialog would have; with `boardSettlesLast`
/// the last one is the game whose dialog is opening, which settles its own best.
bool finishHeldBack(engine::World& w, GameRecording& rec, bool boardSettlesLast = false) {
    while (!rec.finishing.empty()) {
        GameRecording::Finish& f = rec.finishing.front();
        if (!finish(rec, f, w.log())) return false;
        if (!(boardSettlesLast && rec.finishing.size() == 1)) {
            const std::string key = bestScoreKey(f.mode);
            if (!key.empty() && w.store().getInt(key, 0) < f.score) {
                w.store().setInt(key, f.score);
                w.store().flush();
            }
        }
        rec.lastFinished = f.path;
        rec.finishing.erase(rec.finishing.begin());
    }
    return true;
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
    finishHeldBack(w, rec);  // what a full disk held back of the games before
    GameRecord head;
    head.version = rec.version;
    head.mode = mode;
    head.seed = w.random().state();
    for (auto& [key, value] : w.store().entries())
        if (isStartingKey(key, mode, playingDaily(w.store()))) head.start.emplace_back(key, value);
    std::error_code ec;
    fs::create_directories(rec.folder, ec);
    {
        engine::FolderLock lock(rec.folder);
        rec.path = (fs::path(rec.folder) / gameRecordName(nextRecordNumber(rec.folder), nowNanoseconds(rec))).string();
        rec.written = 0;
        rec.pending = formatRecordHead(head);
        appendToFile(rec, w.log());
    }
    rec.inputs.clear();
    rec.staged = false;
    rec.startFrame = w.time().frame;
    rec.open = true;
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

std::string lastFinishedRecord(engine::World& w) { return recording(w).lastFinished; }

void setRecordClock(std::function<int64_t()> nanosecondsSince1970) { recordClock() = std::move(nanosecondsSince1970); }

bool recordSaved(engine::World& w) {
    GameRecording& rec = recording(w);
    if (rec.open) appendToFile(rec, w.log());
    return finishHeldBack(w, rec);
}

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
    appendToFile(rec, w.log());
    rec.open = false;
    w.setInputListener(nullptr);
    platform::setAdAnswerListener(w, nullptr);
}

bool recordGameOver(GameManager& gm) {
    engine::World& w = gm.world();
    GameRecording& rec = recording(w);
    const uint64_t board = boardHash(gm.boardModel());
    if (rec.replaying) {
        rec.replayEnd = GameRecord::End{gm.NewSCore, w.time().frame - rec.replayStart, board,
                                        inputsDigest(rec.replaying->inputs), rec.highestDie};
        return true;
    }
    if (!rec.open) return finishHeldBack(w, rec);
    const GameRecord::End end{gm.NewSCore, w.time().frame - rec.startFrame, board, inputsDigest(rec.inputs),
                              rec.highestDie};
    recordBoardLeft(w);  // the inputs go to the file now; the end line goes with the finish
    rec.pending += formatRecordEnd(end);
    // The day's game is no mode's best (mode 0: no best copy, no best score).
    rec.finishing.push_back({rec.path, std::move(rec.pending), rec.written, false, false,
                             gm.playingDailyGame() ? 0 : gm.ModeId, end.score});
    rec.path.clear();
    rec.pending.clear();
    rec.written = 0;
    return finishHeldBack(w, rec, true);
}
