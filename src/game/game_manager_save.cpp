// The saved game: the dice on the board and the score of the mode outlive the board scene in the store.
//
// Keys (formatted and read in store_codec.h): "GridTile" + mode + cell index -> "<cell name>,<value>" for
// every cell with a die standing on it, and mode + "NewScore" -> the score (0 for an empty board, so a board
// that was cleared away never comes back with its old score).
//
// Once the player has chosen to start over (restart, or another difficulty), the game being left is never
// saved again: the board stays on screen until the next scene loads, and a save in that time would undo the
// restart.
//
// Saving deletes the mode's entries and writes them anew, so saving twice in a row leaves the store as
// saving once. The store is flushed right away: a save made as the app goes to the background must be on
// disk before the system may kill the process. Restoring reads and deletes every entry at creation; it
// checks all of them before it puts a single die down, and an entry it cannot trust is dropped with a log
// line rather than turned into a die.
//
// The piece on offer is saved with the board (mode + "NextPiece" -> its values) and offered again on restore
// in place of a new draw; a game that ends, restarts or leaves for another difficulty drops it with the
// board, and a save made while the game is ending never writes it.
//
// The entries a restore puts back are taken out of memory but stay in the file (KeyValueStore::takeKey) until
// the next save or deletion of the board writes its successor in one transaction. The score key is never
// taken, so whenever the process dies the file holds a board with the score it had: the game as restored, or
// as saved later, never an emptied board with the old score.
#include <vector>

#include "board/dice_cells.h"
#include "board/grid_cells.h"
#include "board/sound_effects.h"
#include "engine/object.h"
#include "game/game_manager.h"
#include "game/game_recorder.h"
#include "game/store_codec.h"

using engine::Handle;
using engine::Object;

bool GameManager::hasSavedGame(const engine::KeyValueStore& store, int mode) {
    // The day's slot holds a board of the day's mode.
    const int cells = boardCellsOf(mode == kDailySlot ? store.getInt(kDailyModeKey, 0) : mode);
    for (int i = 0; i < cells; ++i)
        if (store.hasKey(savedCellKey(mode, i))) return true;
    return false;
}

int GameManager::modeToContinue(const engine::KeyValueStore& store) {
    const int last = store.getInt(kLastPlayedModeKey, 0);
    if (hasSavedGame(store, last)) return last;
    for (int mode = 1; mode <= 3; ++mode)
        if (hasSavedGame(store, mode)) return mode;
    return 0;
}

void GameManager::SaveGamePlayValue() {
    recordSaved(world());
    auto& store = world().store();
    DeleteGridTilePrefKey();
    if (gameEnding && gameOverSettled_) {
        // The dialog has recorded the game and settled its best: saving what is left would bring a lost
        // board (with holes where dice have flown off) back on the next visit.
        settleBestScore();
        store.setInt(savedScoreKey(SaveSlot), 0);
        store.flush();
        return;
    }
    // The screens already dropped this game for a new one; saving it now (a pause, or the window closed
    // while the restart waits for its scene load) would bring the old game back as the "new" one.
    if (gameAbandoned_ || GridAll_CellsObjList.empty()) {
        store.flush();
        return;
    }
    if (gameEnding) {
        // The piece fits nowhere and the board is clearing, but the game's record has no end yet and its best is
        // not settled. The game is saved as it stood when the test found it (with its piece), so a process
        // killed now comes back to it, and it ends again at its first test, with its record and its best.
        for (const SavedDie& d : decidedDice_) store.setString(savedCellKey(SaveSlot, d.index), formatSavedCell(d.cell, d.value));
        if (!decidedPiece_.empty()) store.setString(savedPieceKey(SaveSlot), formatSavedPiece(decidedPiece_));
        store.setInt(savedScoreKey(SaveSlot), decidedDice_.empty() ? 0 : scoreToSave());
        recordSaveEntries(*this);
        store.flush();
        return;
    }
    const std::vector<SavedDie> dice = diceToSave();
    for (const SavedDie& d : dice) store.setString(savedCellKey(SaveSlot, d.index), formatSavedCell(d.cell, d.value));
    const int written = int(dice.size());
    // The piece on offer belongs to the game as much as the board (it may have cost a power-up charge). It is
    // written only here, with the board and in the same flush, so the store never holds a piece of one board
    // beside the dice of another.
    if (const Object* piece = offeredPiece_.get();
        piece && !piece->destroying() && !offeredValues_.empty() && piece->childCount() == offeredValues_.size())
        store.setString(savedPieceKey(SaveSlot), formatSavedPiece(offeredValues_));
    // Keyed by the board's own slot: the screens may already have chosen the next mode while this board is
    // still loaded, and its score must not land on that mode's saved game.
    // Points still being counted up are written too: the board saved is the one after their collapse.
    store.setInt(savedScoreKey(SaveSlot), written == 0 ? 0 : scoreToSave());
    recordSaveEntries(*this);
    store.flush();
}

std::vector<GameManager::SavedDie> GameManager::diceToSave() const {
    std::vector<SavedDie> dice;
    for (size_t i = 0; i < GridAll_CellsObjList.size(); ++i) {
        Object* cellObj = GridAll_CellsObjList[i].get();
        GridCells* cell = cellObj ? cellObj->getComponent<GridCells>() : nullptr;
        if (!cell) continue;
        // The die that will still stand here once what is under way has finished (a collapse's merged die).
        DiceCells* d = cell->dieThatStays();
        // The final die (and anything else out of range) is never saved: a restore could not rebuild it.
        if (!d || d->DiceNumber < 1 || d->DiceNumber > kHighestDieValue) continue;
        dice.push_back({int(i), cellObj->name(), d->DiceNumber});
    }
    return dice;
}

void GameManager::GetSaveGameValueData() {
    if (GridAll_CellsObjList.empty()) return;
    auto& store = world().store();
    NewSCore = loadScore(savedScoreKey(SaveSlot));
    if (auto* t = NewScoreText_TopField.get()) t->text = std::to_string(NewSCore);

    struct Restore {
        Handle<Object> cell;
        int value;
    };
    std::vector<Restore> restores;
    for (size_t i = 0; i < GridAll_CellsObjList.size(); ++i) {
        const std::string key = savedCellKey(SaveSlot, int(i));
        if (!store.hasKey(key)) continue;
        Object* cellObj = GridAll_CellsObjList[i].get();
        // An entry stored as a number reads as empty text, and is as unusable as any other damaged text.
        const std::string text = store.getString(key);
        const std::optional<SavedCellEntry> entry = parseSavedCell(text);
        if (!entry) {
            world().log().warning("saved board: " + key + " holds \"" + text +
                                  "\", not a cell name and a die value from 1 to 7; skipped and deleted");
        } else if (!cellObj || entry->cellName != cellObj->name()) {
            world().log().warning("saved board: " + key + " names cell \"" + entry->cellName + "\", not \"" +
                                  (cellObj ? cellObj->name() : std::string()) + "\"; skipped and deleted");
        } else {
            restores.push_back({cellObj, entry->value});
            store.takeKey(key);
            continue;
        }
        store.deleteKey(key);
    }
    // Entries beyond this board's last cell are never read, so nothing else would ever delete them.
    for (const auto& [key, value] : store.entries()) {
        const std::optional<int> index = savedCellIndex(SaveSlot, key);
        if (!index || *index < int(GridAll_CellsObjList.size())) continue;
        world().log().warning("saved board: " + key + " is beyond the " + std::to_string(GridAll_CellsObjList.size()) +
                              " cells of this board; deleted");
        store.deleteKey(key);
    }
    for (const Restore& r : restores) GridDiceInit_AfterSaveOnApplicationQuite(r.value, r.cell.get());

    // The piece that was on offer (saves older than it have none: a fresh piece is drawn). Taken as the
    // board's entries are, so a process killed before the next save comes back to this board and this piece.
    const std::string pieceKey = savedPieceKey(SaveSlot);
    if (store.hasKey(pieceKey)) {
        const std::string text = store.getString(pieceKey);
        if (const std::optional<std::vector<int>> piece = parseSavedPiece(text)) {
            restoredPiece_ = *piece;
            store.takeKey(pieceKey);
        } else {
            world().log().warning("saved board: " + pieceKey + " holds \"" + text +
                                  "\", not one or two die values from 1 to 7; a new piece is drawn");
            store.deleteKey(pieceKey);
        }
    }
}

void GameManager::GotoHomeBtn() {
    if (auto* ui = uiControllerScr.get()) ui->ClickSoundFun();
    SaveGamePlayValue();
    world().loadScene("MainMenue");
}

void GameManager::onAppPause(bool /*paused*/) { SaveGamePlayValue(); }

void GameManager::onAppQuit() {
    recordQuit(world());  // the save below is part of the game: its replay makes it at the same moment
    SaveGamePlayValue();
}
