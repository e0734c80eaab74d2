#include "game/game_recorder.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <sstream>

#include "engine/input_record.h"
#include "engine/safe_file.h"
#include "engine/touch_router.h"
#include "game/game_manager.h"
#include "game/game_statistics.h"
#include "game/store_codec.h"
#include "platform/reward_receipt.h"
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
           key == bestScoreKey(mode) || key == bestScoreKey(3) ||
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

/// The record of the game a continued sitting carries on from: the whole file so far, read back, when the
/// save names one that is still there, is the game so far (not finished) and is the save's own game.
struct EarlierSittings {
    std::string text;
    std::vector<GameRecord> sittings;
    std::string lastText;  ///< the last sitting's text, whose digest the new sitting's `after` holds
};

std::optional<EarlierSittings> earlierSittings(const std::string& folder, const std::string& fileName, int mode) {
    if (fileName.empty() || fileName.find('/') != std::string::npos || !isGameRecordName(fileName)) return std::nullopt;
    EarlierSittings e;
    if (!engine::readWholeFile((fs::path(folder) / fileName).string(), e.text)) return std::nullopt;
    std::string why;
    e.sittings = parseGame(e.text, why);
    if (e.sittings.empty() || e.sittings.back().end || e.sittings.back().format < 2 || e.sittings.front().mode != mode ||
        e.sittings.back().staged())
        return std::nullopt;
    e.lastText = splitSittings(e.text).back();
    return e;
}

}  // namespace

void setIssuedStart(engine::KeyValueStore& store, const platform::IssuedStart& start, int slot) {
    if (!isGameId(start.gameId) || boardCellsOf(start.mode) == 0) return;
    std::string text = start.gameId + " " + std::to_string(start.seed);
    if (isDay(start.daily)) text += " daily " + start.daily;
    store.setString(issuedGameKey(slot ? slot : start.mode), text);
}

void setPracticeStart(engine::KeyValueStore& store, int mode, uint64_t seed, const std::string& day, int slot) {
    if (boardCellsOf(mode) == 0 || !isDay(day)) return;
    store.setString(issuedGameKey(slot ? slot : mode), "- " + std::to_string(seed) + " practice " + day);
}

std::optional<platform::IssuedStart> pendingIssuedStart(const engine::KeyValueStore& store, int mode, bool* practice,
                                                        int slot) {
    const std::string key = issuedGameKey(slot ? slot : mode);
    if (!store.hasKey(key) || store.holdsInt(key)) return std::nullopt;
    std::istringstream in(store.getString(key));
    platform::IssuedStart s;
    std::string seed, kind, day;
    if (!(in >> s.gameId >> seed) || seed.empty() || seed.find_first_not_of("0123456789") != std::string::npos ||
        seed.size() > 20)
        return std::nullopt;
    try {
        s.seed = std::stoull(seed);
    } catch (const std::exception&) {
        return std::nullopt;
    }
    const bool hasDay = bool(in >> kind >> day);
    if (hasDay && ((kind != "daily" && kind != "practice") || !isDay(day))) return std::nullopt;
    const bool isPractice = hasDay && kind == "practice";
    if (isPractice ? s.gameId != "-" : !isGameId(s.gameId)) return std::nullopt;
    if (isPractice) s.gameId.clear();
    if (hasDay) s.daily = day;
    s.mode = mode;
    if (practice) *practice = isPractice;
    return s;
}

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
    // Whether or not the game is recorded, it starts from the same random state: a continued game from the
    // one it was saved with (so it draws on as if it had never been left), a new game from the start issued
    // for it, if any.
    auto& store = w.store();
    // The day's game is saved in a slot of its own.
    const int slot = playingDaily(store) ? kDailySlot : mode;
    const bool continued = GameManager::hasSavedGame(store, slot);
    std::optional<platform::IssuedStart> issued;
    bool practice = false;
    if (continued) {
        if (store.hasKey(savedRandomKey(slot)) && !store.holdsInt(savedRandomKey(slot)))
            w.random().setState(store.getString(savedRandomKey(slot)));
    } else {
        issued = pendingIssuedStart(store, mode, &practice, slot);
        if (issued) w.random().seed(issued->seed);
        // Taken by this game whatever it held: a start is used once. Its id stays with the slot's game (a
        // game left and continued is the same game).
        store.deleteKey(issuedGameKey(slot));
        if (issued && !issued->gameId.empty()) store.setString(gameIdKey(slot), issued->gameId);
        else store.deleteKey(gameIdKey(slot));
    }
    if (rec.folder.empty()) return;
    recordBoardLeft(w);  // a board still recording (a second controller) gives its record up
    finishHeldBack(w, rec);  // what a full disk held back of the games before
    GameRecord head;
    head.version = rec.version;
    head.mode = mode;
    std::string earlier;
    rec.rewards = 0;
    if (continued) {
        // Its record carries on from the one before: the file so far, then this sitting.
        if (const auto e = earlierSittings(rec.folder, store.getString(savedRecordKey(slot)), mode)) {
            earlier = e->text;
            head.gameId = e->sittings.front().gameId;
            head.daily = e->sittings.front().daily;
            head.practice = e->sittings.front().practice;
            head.after = sittingDigest(e->lastText);
            for (const GameRecord& sitting : e->sittings)
                for (const GameRecord::Input& in : sitting.inputs) rec.rewards += in.kind == GameRecord::Input::Kind::Reward;
        }
    } else if (issued) {
        head.gameId = issued->gameId;
        (practice ? head.practice : head.daily) = issued->daily;
    }
    rec.gameId = head.gameId;
    head.seed = w.random().state();
    for (auto& [key, value] : w.store().entries())
        if (isStartingKey(key, mode, playingDaily(w.store()))) head.start.emplace_back(key, value);
    std::error_code ec;
    fs::create_directories(rec.folder, ec);
    {
        engine::FolderLock lock(rec.folder);
        rec.path = (fs::path(rec.folder) / gameRecordName(nextRecordNumber(rec.folder), nowNanoseconds(rec))).string();
        rec.written = 0;
        rec.pending = earlier + formatRecordHead(head);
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
    // What a network signs when it grants a reward now (platform/reward_receipt.h): the reward as this
    // record will write it, so the receipt belongs to this game, this step, this purpose and this place in
    // the game's rewards.
    platform::rewardReceipts(w).customData = [&w] {
        GameRecording& rec = recording(w);
        return platform::rewardReceiptText(rec.gameId, w.time().frame - rec.startFrame,
                                           w.store().getInt(kRewardPurposeKey, 0), rec.rewards + 1);
    };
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
    in.receipt = platform::rewardReceipts(gm.world()).take();
    ++rec.rewards;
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

void recordQuit(engine::World& w) {
    GameRecording& rec = recording(w);
    if (!rec.open) return;
    GameRecord::Input in;
    in.kind = GameRecord::Input::Kind::Quit;
    in.step = w.time().frame - rec.startFrame;
    rec.inputs.push_back(in);
    rec.pending += formatRecordInput(in);
}

void recordSaveEntries(GameManager& gm) {
    engine::World& w = gm.world();
    GameRecording& rec = recording(w);
    auto& store = w.store();
    store.setString(savedRandomKey(gm.SaveSlot), w.random().compactState());
    if (rec.open && !rec.path.empty()) store.setString(savedRecordKey(gm.SaveSlot), fs::path(rec.path).filename().string());
    else store.deleteKey(savedRecordKey(gm.SaveSlot));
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
    platform::rewardReceipts(w).customData = nullptr;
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
