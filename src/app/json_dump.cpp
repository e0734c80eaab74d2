#include "app/json_dump.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <utility>
#include <variant>
#include <vector>

#include "app/ad_commands.h"
#include "app/board_view.h"
#include "app/social_commands.h"
#include "board/dice_cells.h"
#include "board/dice_cells_parent.h"
#include "board/grid_cells.h"
#include "engine/collider.h"
#include "engine/object.h"
#include "engine/widgets.h"
#include "engine/world.h"
#include "game/game_manager.h"
#include "screens/how_to_play.h"
#include "screens/toast.h"
#include "screens/keyboard_play.h"
#include "screens/ui_controller.h"
#include "game/game_recorder.h"
#include "game/game_statistics.h"
#include "screens/statistics_screen.h"

namespace app {

using nlohmann::ordered_json;

namespace {

/// Game seconds, rounded to the microsecond: sums of 1/60 s steps otherwise print as 0.30000000000000004.
double seconds(double t) { return std::round(t * 1e6) / 1e6; }

ordered_json storeEntries(engine::World& w) {
    // Made an object at once, so that a store without entries prints as {} and not as null.
    ordered_json out = ordered_json::object();
    for (const auto& [key, value] : w.store().entries()) {
        // An entry is taken to be either an int or a string: std::get throws for a value of any
        // other alternative.
        if (const int* i = std::get_if<int>(&value)) out[key] = *i;
        else out[key] = std::get<std::string>(value);
    }
    return out;
}

// A dead handle gives null while a label with no words gives "", so a reader can tell a missing
// label from a blank one.
ordered_json textOf(const engine::Handle<engine::Text>& t) {
    return t ? ordered_json(t->text) : ordered_json(nullptr);
}

// Being alive is not enough: an object waiting for its end-of-frame destruction, or one under an
// inactive ancestor, counts as not shown. Null is accepted and gives false, which lets callers
// pass a handle's get() directly.
bool shown(const engine::Object* o) { return o && !o->destroying() && o->activeInHierarchy(); }

/// Child i of a button (its badges) is shown.
bool badgeShown(const engine::Handle<engine::Object>& button, size_t i) {
    const engine::Object* b = button.get();
    return b && shown(b->child(i));
}

// Null without a board. Otherwise the cells are listed flat in row-major order, so with 5 columns
// the cell in row 1, column 2 (both from 0) is entry 7.
ordered_json boardOf(const BoardView& board) {
    if (!board.hasBoard()) return nullptr;
    ordered_json cells = ordered_json::array();
    for (int k = 0; k < board.cellCount(); ++k) {
        const engine::Object* o = board.cellObject(k);
        const GridCells* c = board.cell(k);
        if (!o || !c) {
            // The null keeps the place of a cell that is gone, so an entry's index stays equal to
            // its cell number, the k that dragPieceToCell takes.
            cells.push_back(nullptr);
            continue;
        }
        const DiceCells* die = board.dieOn(k);
        const auto* area = o->getComponent<engine::Collider>();
        // "die" describes the first live child only, while "children" counts all live ones, so a
        // cell can report one die value and still have more than one child.
        cells.push_back(ordered_json{
            {"name", o->name()},
            {"state", int(c->CheckTo_ChildFound)},
            {"die", die ? ordered_json(die->DiceNumber) : ordered_json(nullptr)},
            {"children", liveChildren(*o).size()},
            {"highlight", c->highlightShown()},
            {"area", area && area->enabled()},
        });
    }
    return ordered_json{{"rows", board.rows()}, {"cols", board.columns()}, {"cells", std::move(cells)}};
}

// Null when no piece is on offer. The position is the local one, relative to the piece's parent,
// so it is not a point where a finger could go down.
ordered_json pieceOf(const BoardView& board) {
    const engine::Object* p = board.piece();
    if (!p) return nullptr;
    ordered_json values = ordered_json::array();
    // Child order is the order dieOffset counts in, so values[0] is the die that a drag brings
    // over the target cell.
    for (const DiceCells* d : board.pieceDice()) values.push_back(d->DiceNumber);
    const engine::Vec3 at = p->localPosition();
    return ordered_json{{"values", std::move(values)},
                        {"rotation", p->localEuler().z},
                        {"local", ordered_json::array({at.x, at.y})}};
}

// --- statistics ---
ordered_json statisticsMode(const GameStatistics::Mode& m) {
    // Serves both the summary on disk and the numbers on the screen, so the two can be compared
    // key by key.
    return ordered_json{
        {"played", m.played}, {"best", m.best}, {"totalScore", m.totalScore}, {"highestDie", m.highestDie}};
}

/// The summary beside the run's records as it stands on disk (read only: a dump never counts or writes),
/// null without one; and the statistics screen's numbers and texts while it is shown. Null when the run
/// records nothing.
ordered_json statisticsState(engine::World& w) {
    const std::string& folder = w.run().get<GameRecording>().folder;
    if (folder.empty()) return nullptr;
    // Stays null when the file cannot be opened or does not parse; the reason the parser gives is
    // not passed on, and the dump carries on.
    ordered_json summary = nullptr;
    if (std::ifstream in(std::filesystem::path(folder) / kStatisticsFile, std::ios::binary); in) {
        std::stringstream text;
        text << in.rdbuf();
        std::string why;
        if (const auto s = parseStatistics(text.str(), why)) {
            ordered_json modes = ordered_json::array();
            for (const auto& m : s->modes) modes.push_back(statisticsMode(m));
            summary = ordered_json{{"modes", std::move(modes)}, {"steps", s->steps}, {"countedThrough", s->countedThrough}};
        }
    }
    ordered_json screen = nullptr;
    if (const auto* stats = w.findComponent<StatisticsScreen>(); stats && shown(&stats->gameObject())) {
        ordered_json modes = ordered_json::array();
        // Modes count from 1 and the screen's arrays from 0, so mode 3 reads its texts and picture
        // from index 2.
        for (int m = 1; m <= 3; ++m) {
            ordered_json texts = ordered_json::array();
            for (const auto& t : stats->values[size_t(m - 1)]) texts.push_back(textOf(t));
            const auto& picture = stats->highestDiePictures[size_t(m - 1)];
            ordered_json mode = statisticsMode(stats->shown().mode(m));
            mode["texts"] = std::move(texts);
            // The sprite is read only after shown() has said yes, and that is possible only with a
            // live picture, so an empty handle is never dereferenced.
            mode["picture"] = shown(picture ? &picture->gameObject() : nullptr) ? ordered_json(picture->sprite)
                                                                                : ordered_json(nullptr);
            modes.push_back(std::move(mode));
        }
        screen = ordered_json{{"modes", std::move(modes)},
                              {"steps", stats->shown().steps},
                              {"time", textOf(stats->timePlayed)},
                              {"empty", shown(stats->emptyState.get())}};
    }
    return ordered_json{{"summary", std::move(summary)}, {"screen", std::move(screen)}};
}

/// The words of a button's detail line (its child "Detail"), or null.
ordered_json detailOf(const engine::Object* button) {
    const engine::Object* line = button ? button->findChild("Detail") : nullptr;
    const auto* t = line ? line->getComponent<engine::Text>() : nullptr;
    return t ? ordered_json(t->text) : ordered_json(nullptr);
}

/// The main menu's Continue (its detail line, null without one) and what each difficulty button says of its
/// saved game; null off the main menu.
ordered_json menuState(engine::World& w) {
    if (w.activeScene() != "MainMenue") return nullptr;
    const engine::Object* cont = w.find("ContinueButton");
    ordered_json modes = ordered_json::array();
    for (const char* name : {"EasyButton", "MediumButton", "HardButton"})
        modes.push_back(detailOf(w.findIncludingInactive(name)));
    return ordered_json{{"continue", shown(cont) ? detailOf(cont) : ordered_json(nullptr)},
                        {"difficulties", std::move(modes)}};
}

}  // namespace

std::string soundOperationOf(engine::World& world, const std::string& clip) {
    // The screen controller plays each effect from a clip field of its own, one field per operation, so a
    // clip names its operation. The fields are read from the live controller (a scene may change them); a
    // scene without one has the clip identifiers of the sound bank.
    struct Row {
        const char* op;
        const char* bankClip;
        std::string UI_Controller::*field;
    };
    static const Row rows[] = {
        {"ClickSoundFun", "click", &UI_Controller::ClickSound},
        {"DiceDragSoundfun", "dragback", &UI_Controller::DiceDragSound},
        {"DicePlacedInGridSoundfun", "placed", &UI_Controller::DicePlacedSound},
        {"DiceSwipeSoundFun", "swipe", &UI_Controller::DiceSwipeSound},
        {"DiceMergedSoundFun", "merge", &UI_Controller::DiceMergedSound},
        {"NewDiceSpawnsoundFun", "newdie", &UI_Controller::NewDiceSpawnsound},
        {"DiceDestoryInGridSoundfun", "destroy", &UI_Controller::Dicedesotrysound},
    };
    const UI_Controller* ui = world.findComponent<UI_Controller>();
    for (const auto& r : rows)
        if ((ui ? ui->*r.field : std::string(r.bankClip)) == clip) return r.op;
    // A chain's step: the chain clip's name and the step after it, "DiceChainMergedSoundFun 2".
    const std::string chain = ui ? ui->DiceChainMergedSound : "merge";
    for (int step = 2; step <= UI_Controller::kHighestChainClip; ++step)
        if (clip == chain + std::to_string(step)) return "DiceChainMergedSoundFun " + std::to_string(step);
    return clip;
}

ordered_json dumpState(engine::World& w, DumpCursor& cursor) {
    ordered_json d;
    const auto& t = w.time();
    d["time"] = seconds(t.time);
    d["frame"] = t.frame;
    d["scene"] = w.activeScene().empty() ? ordered_json(nullptr) : ordered_json(w.activeScene());
    const BoardView board(w);
    const GameManager* gm = board.manager();
    d["mode"] = GameManager::currentMode_ID(w);
    d["board"] = boardOf(board);
    d["piece"] = pieceOf(board);
    d["score"] = gm ? ordered_json(gm->NewSCore) : ordered_json(nullptr);
    d["best"] = gm ? ordered_json(gm->BestScore) : ordered_json(nullptr);
    if (gm) {
        const engine::Object* undoBtn = gm->UndoBtn.get();
        const auto* undoButton = undoBtn ? undoBtn->getComponent<engine::Button>() : nullptr;
        d["texts"] = ordered_json{
            {"score", textOf(gm->NewScoreText_TopField)},  {"best", textOf(gm->BestScoreTex_TopField)},
            {"undo", textOf(gm->UndoUseCounterText)},      {"powerUp", textOf(gm->powerUpCounterText)},
            {"gameOverScore", textOf(gm->NewScoreText_goverDb)}, {"gameOverBest", textOf(gm->BestScoreText_goverDb)},
            {"chain", gm->chainCalloutShown().empty() ? ordered_json(nullptr) : ordered_json(gm->chainCalloutShown())},
        };
        d["undo"] = ordered_json{
            {"charges", gm->UndoCounter},
            {"watchAd", gm->watchAd_undo},
            {"badge", badgeShown(gm->UndoBtn, 1)},
            {"enabled", undoButton && undoButton->interactable},
            {"records", gm->DiceNoLenght.size()},
        };
        d["powerUp"] = ordered_json{
            {"charges", gm->powerUpCounter},
            {"watchAd", gm->watchAd_powerUp},
            {"badge", badgeShown(gm->powerUpBtn, 1)},
        };
    } else {
        d["texts"] = nullptr;
        d["undo"] = nullptr;
        d["powerUp"] = nullptr;
    }
    // The pause dialog belongs to the screen controller; the difficulty dialog is the object that carries the
    // main menu's difficulty component.
    const UI_Controller* ui = w.findComponent<UI_Controller>();
    const engine::Component* difficulty = w.findComponent("TestLeaderBoard");
    d["dialogs"] = ordered_json{
        {"gameOver", gm && shown(gm->GameOverDB.get())},
        {"pause", (ui && shown(ui->pauseDb.get())) || (gm && shown(gm->PauseDB.get()))},
        {"powerUp", gm && shown(gm->powerUpDialogue.get())},
        {"difficulty", difficulty && shown(&difficulty->gameObject())},
        {"restartConfirm", ui && shown(ui->restartConfirmDb.get())},
    };
    // The restart question's words while it is asked.
    if (ui && shown(ui->restartConfirmDb.get()) && d["texts"].is_object())
        d["texts"]["restartConfirm"] = (ui->restartConfirmLine1 ? ui->restartConfirmLine1->text : "") + " " +
                                       (ui->restartConfirmLine2 ? ui->restartConfirmLine2->text : "");
    d["store"] = storeEntries(w);

    ordered_json sounds = ordered_json::array();
    const auto& plays = w.recordedAudio().plays;
    if (cursor.sounds > plays.size()) cursor.sounds = 0;  // someone cleared the recording
    for (size_t i = cursor.sounds; i < plays.size(); ++i) sounds.push_back(soundOperationOf(w, plays[i].clip));
    cursor.sounds = plays.size();
    d["sounds"] = std::move(sounds);

    ordered_json log = ordered_json::array();
    for (auto& line : w.log().take()) log.push_back(std::move(line));
    d["log"] = std::move(log);
    d["ads"] = adsState(w, cursor);
    // The message toast's words while one is on screen.
    const std::string toast = Toast::current(w);
    d["toast"] = toast.empty() ? ordered_json(nullptr) : ordered_json(toast);
    // The first board's hint on screen: "drag", "merge" or "turn".
    const HowToPlay* how = w.findComponent<HowToPlay>();
    d["hint"] = how && how->shown() != HowToPlay::Done ? ordered_json(HowToPlay::stepName(how->shown()))
                                                       : ordered_json(nullptr);
    d["social"] = socialState(w, cursor);
    // Keyboard play: whether the keys carry the piece and over which cell, the focused widget, the keys panel.
    if (const auto* keys = w.findComponent<KeyboardPlay>()) {
        const engine::Widget* focus = keys->focused();
        d["keyboard"] = ordered_json{{"carrying", keys->carrying()},
                                     {"cursor", keys->cursorCell},
                                     {"focus", focus ? ordered_json(focus->gameObject().name()) : ordered_json(nullptr)},
                                     {"help", keys->helpShown()}};
    } else {
        d["keyboard"] = nullptr;
    }
    d["statistics"] = statisticsState(w);
    d["menu"] = menuState(w);
    d["daily"] = dailyState(w);
    d["gameId"] = issuedGameState(w);
    return d;
}

}  // namespace app
