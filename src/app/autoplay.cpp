#include "app/autoplay.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <cmath>
#include <cstdio>
#include <optional>
#include <ostream>

#include <sqlite3.h>
#include <sys/resource.h>

#include "app/board_view.h"
#include "app/commands.h"
#include "app/gestures.h"
#include "app/invariants.h"
#include "app/json_dump.h"
#include "app/replay_command.h"
#include "app/script_driver.h"
#include "backend/headless/headless_runtime.h"
#include "board/board_model.h"
#include "board/dice_cells.h"
#include "board/dice_cells_parent.h"
#include "board/grid_cells.h"
#include "board/rotation_script.h"
#include "engine/object.h"
#include "engine/safe_file.h"
#include "engine/widgets.h"
#include "engine/world.h"
#include "game/game_manager.h"
#include "platform/social_services.h"
#include "screens/ui_controller.h"
#include "scenes/settings.h"
#include "seams/app_controller.h"

namespace app {

namespace {

// Limits that only a broken game reaches: a real game ends long before, a piece comes within a second.
constexpr double kMaxGameSeconds = 4 * 3600;
constexpr double kMaxIdleSeconds = 60;
constexpr double kMaxUnquietSeconds = 5;
constexpr int kMaxMisses = 20;
constexpr int kMaxTurnFrames = 60;
constexpr double kMaxReplaySeconds = 10;

engine::Vec3 turn(const engine::Vec3& v, float degrees) {
    const float r = degrees * 3.14159265358979323846f / 180.0f, c = std::cos(r), s = std::sin(r);
    return {v.x * c - v.y * s, v.x * s + v.y * c, 0};
}

bool shown(const engine::Object* o) { return o && !o->destroying() && o->activeInHierarchy(); }

/// mergeGroupSize on a board model whose first rows * columns cells are the board.
int groupSize(const BoardModel& board, int k) {
    const int cells = board.rows * board.columns;
    if (board.rows <= 0 || board.columns <= 0 || k < 0 || k >= cells || cells > board.size()) return 0;
    if (board.inPlay(k) == 0) return 0;
    const size_t group = mergeGroup(board, k).size();
    return group == 0 ? 1 : int(group);
}

/// The bot's picture of a board: a value per cell, 0 for an empty one; every die stands on a marked cell.
BoardModel pictureBoard(const std::vector<int>& values, int rows, int columns) {
    BoardModel board;
    board.rows = rows;
    board.columns = columns;
    board.die = values;
    board.occupied.assign(values.size(), 0);
    for (size_t i = 0; i < values.size(); ++i) board.occupied[i] = values[i] != 0;
    return board;
}

void putDie(BoardModel& board, int k, int value) {
    board.die[size_t(k)] = value;
    board.occupied[size_t(k)] = value != 0;
}

}  // namespace

int mergeGroupSize(const std::vector<int>& values, int rows, int columns, int k) {
    return groupSize(pictureBoard(values, rows, columns), k);
}

AutoplayBot::AutoplayBot(engine::World& world, StepFn step, uint64_t seed)
    : w_(world), step_(std::move(step)), rng_(seed) {}

const BoardView& AutoplayBot::board() const {
    // Between two frames the board cannot change (the bot's touches wait for the next frame), so the view
    // is checked once a frame, not at every look.
    const uint64_t frame = w_.time().frame, loads = w_.sceneLoads();
    if (board_ && frame == checkedFrame_ && loads == checkedLoads_) return *board_;
    if (!board_ || !board_->current()) board_.emplace(w_);
    checkedFrame_ = frame;
    checkedLoads_ = loads;
    return *board_;
}

void AutoplayBot::step() {
    step_();
    observe();
}

void AutoplayBot::observe() {
    const BoardView& b = board();
    if (int(lastMerged_.size()) != b.cellCount()) lastMerged_.assign(size_t(b.cellCount()), 0);
    for (int k = 0; k < b.cellCount(); ++k) {
        GridCells* c = b.cell(k);
        if (!c) continue;
        const uint64_t id = c->AfterMergedNewDice.id();
        if (id == lastMerged_[size_t(k)]) continue;
        lastMerged_[size_t(k)] = id;
        engine::Object* made = c->AfterMergedNewDice.get();
        if (!made) continue;
        ++current_.collapses;
        // A collapse of 7s makes the final die, whose spin ends in the final blast.
        if (made->getComponent<RotationScript>() && finals_.insert(id).second) ++current_.blasts;
    }
}

bool AutoplayBot::gameOverShown() const {
    const GameManager* gm = liveGameManager(w_);
    return gm && shown(gm->GameOverDB.get());
}

bool AutoplayBot::pieceReady() const {
    const BoardView& b = board();
    const DiceCellsParent* pc = b.pieceComponent();
    if (!pc || AppController::of(w_).isDialogue) return false;
    if (!b.manager()->SpawnDiceNumberlist.empty()) return false;  // values still landing
    if (pc->moveBack || pc->IsRotateFound || pc->isMouseDown) return false;
    const engine::Vec3 at = pc->gameObject().localPosition();
    if (at.x != 0 || at.y != 0) return false;
    for (const DiceCells* d : b.pieceDice())
        if (d->IsFoundMove) return false;
    return true;
}

bool AutoplayBot::boardQuiet() const {
    const BoardView& b = board();
    for (int k = 0; k < b.cellCount(); ++k) {
        const GridCells* c = b.cell(k);
        if (!c) continue;
        engine::Object* first = nullptr;
        size_t kids = 0;
        for (engine::Object* o : c->gameObject().children())
            if (!o->destroying() && kids++ == 0) first = o;
        if (kids > 1 || c->occupied() != (kids == 1)) return false;
        // A final die is about to blast three rows and three columns: the player waits for it. (Dice dropped
        // into the blast before their merge test are lost without a test, and then no next piece comes.)
        if (first && first->getComponent<RotationScript>()) return false;
    }
    return true;
}

PlannedDrop AutoplayBot::plan() {
    const BoardView& b = board();
    const DiceCellsParent* pc = b.pieceComponent();
    const auto dice = b.pieceDice();
    if (!pc || dice.empty() || !b.hasBoard()) return {};
    const int rows = b.rows(), cols = b.columns(), n = b.cellCount();
    std::vector<int> values(size_t(n), 0);
    std::vector<char> free(size_t(n), 0);
    for (int k = 0; k < n; ++k) {
        free[size_t(k)] = b.dropTarget(k);
        if (const DiceCells* d = b.dieOn(k)) values[size_t(k)] = d->DiceNumber;
    }
    const BoardModel board = pictureBoard(values, rows, cols);
    const bool pair = dice.size() >= 2;
    const engine::Vec3 o0 = b.dieOffset(0);
    const engine::Vec3 o1 = pair ? b.dieOffset(1) : engine::Vec3{};

    const BoardView::Centres cells = b.cellCentres();
    std::vector<PlannedDrop> moves;
    for (int t = 0; t < (pair ? 4 : 1); ++t) {
        // Each tap turns the piece by a quarter turn in its own direction; the offsets turn with it.
        const float degrees = float(pc->rotationDirection) * 90.0f * float(t);
        const engine::Vec3 d0 = turn(o0, degrees);
        const engine::Vec3 rel = turn(o1 - o0, degrees);
        for (int k = 0; k < n; ++k) {
            if (!free[size_t(k)]) continue;
            const engine::Vec3 centre = cells.at[size_t(k)];
            // The dragged piece is kept inside x in [-3, 3], y in [-5, 5]: die 0 must be reachable.
            const engine::Vec3 piecePos = centre - d0;
            if (std::fabs(piecePos.x) > 3 || std::fabs(piecePos.y) > 5) continue;
            PlannedDrop m{t, k, -1, 0};
            BoardModel after = board;
            putDie(after, k, dice[0]->DiceNumber);
            if (pair) {
                const int k1 = b.cellAt(centre + rel, cells);
                if (k1 < 0 || k1 == k || !free[size_t(k1)]) continue;
                m.secondCell = k1;
                putDie(after, k1, dice[1]->DiceNumber);
            }
            int g = groupSize(after, k);
            if (m.secondCell >= 0) g = std::max(g, groupSize(after, m.secondCell));
            m.group = g >= 3 ? g : 0;
            moves.push_back(m);
        }
    }
    if (moves.empty()) return {};
    // Prefer the biggest collapse; among equals (and among all when none collapses) pick at random.
    int best = 0;
    for (const auto& m : moves) best = std::max(best, m.group);
    std::vector<PlannedDrop> top;
    for (const auto& m : moves)
        if (m.group == best) top.push_back(m);
    return top[size_t(rng_.below(top.size()))];
}

GameReport AutoplayBot::playGame() {
    if (!board().hasBoard()) throw AutoplayError("there is no board to play on");
    current_ = {};
    lastMerged_.clear();
    finals_.clear();
    observe();  // the board as it starts: nothing collapsed yet
    current_.collapses = current_.blasts = 0;
    const double t0 = w_.time().time;
    const uint64_t f0 = w_.time().frame;
    double lastProgress = t0, unquietSince = -1;
    int misses = 0;
    auto stepper = [this] { step(); };

    while (!gameOverShown()) {
        if (w_.quitRequested()) throw AutoplayError("the game quit");
        const double now = w_.time().time;
        if (now - t0 > kMaxGameSeconds) throw AutoplayError("the game did not end");
        if (now - lastProgress > kMaxIdleSeconds)
            throw AutoplayError("nothing to play and no game over for " + std::to_string(int(kMaxIdleSeconds)) + " s");
        if (!pieceReady()) {
            step();
            continue;
        }
        // Let merges settle before reading the board, but never wait for ever on a board that looks busy.
        if (!boardQuiet()) {
            if (unquietSince < 0) unquietSince = now;
            if (now - unquietSince < kMaxUnquietSeconds) {
                step();
                continue;
            }
        }
        unquietSince = -1;
        const PlannedDrop m = plan();
        if (m.cell < 0) {  // fits nowhere: the game-over test is about to end the game
            step();
            continue;
        }
        for (int t = 0; t < m.turns; ++t) {
            if (std::string e = tapPiece(w_, stepper); !e.empty()) throw AutoplayError("turn: " + e);
            int frames = 0;
            for (; frames < kMaxTurnFrames; ++frames) {
                const DiceCellsParent* pc = board().pieceComponent();
                if (!pc || !pc->IsRotateFound) break;
                step();
            }
            if (frames == kMaxTurnFrames) throw AutoplayError("the piece did not finish its turn");
        }
        const engine::Handle<engine::Object> piece = board().piece();
        if (std::string e = dragPieceToCell(w_, m.cell, stepper); !e.empty()) throw AutoplayError("drop: " + e);
        // The release decides at once: dropped dice have left the piece, a piece that did not fit still has them.
        if (piece && !liveChildren(*piece).empty()) {
            if (++misses > kMaxMisses) throw AutoplayError("drops do not land on the board");
            continue;
        }
        misses = 0;
        ++current_.drops;
        lastProgress = w_.time().time;
    }
    const GameManager* gm = liveGameManager(w_);
    current_.score = gm ? gm->NewSCore : 0;
    current_.gameSeconds = w_.time().time - t0;
    current_.frames = (long long)(w_.time().frame - f0);
    return current_;
}

void AutoplayBot::replay() {
    // By handle, not by address: the new controller may well be built where the old one was.
    const engine::Handle<GameManager> before = liveGameManager(w_);
    const uint64_t loads = w_.sceneLoads();
    // The game-over dialog's restart button, tapped where a finger would; a dialog without a wired button
    // still gets its restart operation, by name.
    engine::Button* restart = nullptr;
    for (engine::Widget* wd : w_.widgets()) {
        auto* b = dynamic_cast<engine::Button*>(wd);
        if (!b || b->destroying() || !b->isActiveAndEnabled() || !b->interactable) continue;
        for (const auto& bind : b->onClick)
            if (auto* t = bind.target.get(); t && std::string(t->className()) == "UI_Controller" &&
                                             bind.method == "ReplayGame")
                restart = b;
        if (restart) break;
    }
    if (restart) {
        const engine::Vec3 at = restart->gameObject().position();
        w_.touchDown(at);
        step();
        w_.touchUp(at);
        step();
    } else if (auto* ui = w_.findComponent<UI_Controller>()) {
        ui->callMethod("ReplayGame");
    } else {
        throw AutoplayError("no way to restart: the scene has no screen controller");
    }
    const double t0 = w_.time().time;
    while (true) {
        GameManager* gm = liveGameManager(w_);
        if (w_.sceneLoads() > loads && gm && !(engine::Handle<GameManager>(gm) == before) && board().hasBoard())
            break;
        if (w_.quitRequested()) throw AutoplayError("the game quit");
        if (w_.time().time - t0 > kMaxReplaySeconds) throw AutoplayError("restart did not load a new board");
        step();
    }
}

// --- the command ---

namespace {

/// Peak resident memory of this process so far, in kB. A WebAssembly program has no such count (getrusage
/// answers zeros): there it is the size of its memory, which only grows, so its size now is its peak (the
/// memory of node itself is not in it).
long peakMemoryKb() {
#if defined(__EMSCRIPTEN__)
    return long(__builtin_wasm_memory_size(0) * 64);  // 64 kB pages
#else
    rusage u{};
    return getrusage(RUSAGE_SELF, &u) == 0 ? u.ru_maxrss : -1;
#endif
}

/// Between two games nobody reads what the headless run records: drop it, so memory does not grow with
/// the number of games.
void forgetRecordings(engine::World& w) {
    w.log().take();
    w.recordedAudio().plays.clear();
}

/// What the store FILE holds of one mode's saved game (its board entries and its score), read through a
/// connection of its own, as one line: "key=value" in key order. The kill test reads a killed store with the
/// same query, so the two agree to the byte. The file, not the game's memory: a restored board stays in the
/// file until a save replaces it, and that is what a kill at that moment leaves behind.
class SavedGameReader {
public:
    SavedGameReader(const std::string& path, int mode) {
        if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) return;
        const std::string m = std::to_string(mode);
        const std::string sql = "SELECT key || '=' || coalesce(ival, sval) FROM kv WHERE key = '" + m +
                                "NewScore' OR key GLOB 'GridTile" + m + "[0-9]*' ORDER BY key";
        sqlite3_prepare_v2(db_, sql.c_str(), -1, &query_, nullptr);
    }
    ~SavedGameReader() {
        sqlite3_finalize(query_);
        sqlite3_close(db_);
    }
    SavedGameReader(const SavedGameReader&) = delete;
    SavedGameReader& operator=(const SavedGameReader&) = delete;

    /// The line, or "unreadable" when the file cannot be read now.
    std::string read() {
        if (!query_) return "unreadable";
        std::string line;
        int rc;
        while ((rc = sqlite3_step(query_)) == SQLITE_ROW) {
            if (!line.empty()) line += ' ';
            if (const unsigned char* t = sqlite3_column_text(query_, 0)) line += reinterpret_cast<const char*>(t);
        }
        sqlite3_reset(query_);
        return rc == SQLITE_DONE ? line : "unreadable";
    }

private:
    sqlite3* db_ = nullptr;
    sqlite3_stmt* query_ = nullptr;
};

}  // namespace

int autoplayCommand(const std::vector<std::string>& args, const engine::SceneBuilder& registerScenes,
                    std::ostream& out, std::ostream& err) {
    int mode = 1, games = 1;
    uint64_t seed = 1;
    std::string store;
    bool check = false, saves = false;
    double saveEvery = 0;
    long long killAtFrame = 0;
    std::string records, killInFile;
    const char* usage =
        "usage: dicefuse autoplay [--mode M] [--games N] [--seed S] [--store PATH] [--check] [--save-every SECONDS]"
        " [--saves] [--kill-at-frame N] [--kill-in-file NAME] [--records DIR]\n";
    try {
        for (size_t i = 0; i < args.size(); ++i) {
            const std::string& a = args[i];
            if (a == "--check" || a == "--saves") {
                (a == "--check" ? check : saves) = true;
                continue;
            }
            if (a != "--mode" && a != "--games" && a != "--seed" && a != "--store" && a != "--save-every" &&
                a != "--kill-at-frame" && a != "--kill-in-file" && a != "--records")
                throw ScriptError("unknown argument " + a);
            if (i + 1 >= args.size()) throw ScriptError(a + " needs a value");
            const std::string& v = args[++i];
            if (a == "--mode") {
                mode = parseInt(v, a);
                if (mode < 1 || mode > 3) throw ScriptError("--mode: the mode is 1, 2 or 3");
            } else if (a == "--games") {
                games = parseInt(v, a);
                if (games < 1) throw ScriptError("--games: at least one game");
            } else if (a == "--seed") {
                seed = parseSeed(v, a);
            } else if (a == "--kill-at-frame") {
                killAtFrame = parseInt(v, a);
                if (killAtFrame < 1) throw ScriptError("--kill-at-frame: a frame from 1 on");
            } else if (a == "--records") {
                records = v;
            } else if (a == "--kill-in-file") {
                killInFile = v;
            } else if (a == "--save-every") {
                saveEvery = parseNumber(v, a);
                if (!(saveEvery > 0)) throw ScriptError("--save-every: a time above 0 s");
            } else {
                store = v;
            }
        }
        if (saves && store.empty()) throw ScriptError("--saves: reads the store file given with --store");
    } catch (const ScriptError& e) {
        err << "error: " << e.what() << "\n" << usage;
        return 2;
    }

    // Claimed as the window and `script` claim it: the bot's games and a player's on one store would mix.
    engine::StoreSessionLock storeLock;
    if (!store.empty() && !claimStore(storeLock, store, err)) return 1;
    if (!killInFile.empty())
        // The kill test's kill inside a file's write: once some of its bytes are out and before it is whole.
        engine::setFileWriteProbe([killInFile](const std::string& path, size_t, size_t) {
            if (std::filesystem::path(path).filename().string().rfind(killInFile, 0) == 0) std::raise(SIGKILL);
        });
    engine::HeadlessRuntime rt(store, seed);
    engine::World& w = rt.world();
    if (registerScenes) registerScenes(w);
    scenes::loadSettingsFile(scenes::settings(w), scenes::defaultSettingsPath(), w.log());
    scenes::installOnlineScores(w);
    platform::onlineScoresSettings(w).answersOnFrames = true;  // headless: answers on frames, as a script's
    const int board = w.sceneIndex("GamePlay");
    if (board < 0) {
        err << "error: the build has no GamePlay scene\n";
        return 1;
    }
    GameManager::currentMode_ID(w) = mode;
    if (records.empty() && !store.empty()) records = recordsBeside(store);
    if (!records.empty()) recordGamesInto(w, records);

    // With --check the invariants are checked after every frame. A broken invariant tends to stay broken for
    // many frames: each line is printed once per game, and counted once.
    InvariantChecker checker;
    std::set<std::string> said;
    int violations = 0, g = 1;
    // --save-every: the app goes to the background and comes back, which saves the game, as a player who
    // switches away now and then. --saves: every state the file goes through, for the kill test.
    double nextSave = w.time().time + saveEvery;
    std::optional<SavedGameReader> file;
    std::optional<std::string> lastSaved;
    auto printSaved = [&] {
        if (std::string now = file->read(); now != lastSaved) {
            out << "saved: " << now << "\n";
            lastSaved = std::move(now);
        }
    };
    if (saves) {  // the file as the run finds it, before the board scene restores its saved game
        file.emplace(rt.storePath(), mode);
        printSaved();
    }
    w.loadSceneNow(board);
    auto stepFrame = [&] {
        // A frame may flush more than what was pending before it (the game-over dialog flushes at once).
        const unsigned long long writesBefore = w.store().writes();
        const bool dirty = w.store().dirty();
        rt.step();
        const bool written = dirty || w.store().writes() != writesBefore;
        const bool switchAway = saveEvery > 0 && w.time().time >= nextSave;
        if (switchAway) {
            w.notifyPause(true);
            w.notifyPause(false);
            nextSave += saveEvery;
        }
        if (saves && (written || switchAway)) printSaved();
        // The kill test's kill at an exact moment: no clean-up of any kind, as when the system kills the app.
        if (killAtFrame > 0 && (long long)w.time().frame >= killAtFrame) std::raise(SIGKILL);
        if (!check) return;
        for (std::string& v : checker.check(w)) {
            if (!said.insert(v).second) continue;
            ++violations;
            err << "violation: game " << g << ", frame " << w.time().frame << ": " << v << "\n";
        }
    };
    AutoplayBot bot(w, stepFrame, seed);
    const auto wall0 = std::chrono::steady_clock::now();
    const double game0 = w.time().time;
    long long scoreSum = 0;
    int best = 0, status = 0;
    double playSeconds = 0;
    int played = 0;
    char line[256];
    for (; g <= games; ++g) {
        try {
            const GameReport r = bot.playGame();
            ++played;
            scoreSum += r.score;
            best = std::max(best, r.score);
            playSeconds += r.gameSeconds;
            std::snprintf(line, sizeof line, "game %d: score %d, drops %d, collapses %d, blasts %d, game time %.1f s\n",
                          g, r.score, r.drops, r.collapses, r.blasts, r.gameSeconds);
            out << line << std::flush;
            forgetRecordings(w);
            said.clear();
            if (g < games) bot.replay();
        } catch (const AutoplayError& e) {
            err << "error: game " << g << ": " << e.what() << "\n";
            // What the board looked like when the bot gave up, for whoever has to find out why.
            DumpCursor cursor;
            err << "state: " << dumpState(w, cursor).dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace)
                << "\n";
            status = 1;
            break;
        }
    }
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
    const double gameTime = w.time().time - game0;
    std::snprintf(line, sizeof line,
                  "summary: %d games, mean score %.1f, best score %d, game time %.1f s (%.1f s in play), wall time "
                  "%.2f s, peak memory %ld kB, ratio %.0f\n",
                  played, played ? double(scoreSum) / played : 0.0, best, gameTime, playSeconds, wall, peakMemoryKb(),
                  wall > 0 ? gameTime / wall : 0.0);
    out << line;
    if (check) {
        std::snprintf(line, sizeof line, "check: %d violations\n", violations);
        out << line;
        if (violations > 0) status = 1;
    }
    out << std::flush;
    return status;
}

}  // namespace app
