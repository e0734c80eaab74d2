/*
 * Runs the day's game from the menu button to its rank, with the store as the memory between the
 * two. playDailyChallenge resumes a saved game, says that today's is played, or opens a new board:
 * at once for practice, otherwise when the service answers. openDailyBoard writes the day, kind,
 * board and mode keys before the scene changes. DailyResult reads the first three back once the
 * game has ended, posts the score and stores the rank, which rankOfToday then supplies to the
 * button's words.
 */
#include "social/daily_challenge.h"

#include "engine/log.h"
#include "engine/object.h"
#include "engine/safe_file.h"
#include "engine/world.h"
#include "game/board_start.h"
#include "game/game_manager.h"
#include "game/game_recorder.h"
#include "game/store_codec.h"
#include "platform/daily_day.h"
#include "platform/social_services.h"
#include "seams/app_controller.h"
#include "seams/toast_seam.h"

namespace {

/// The day's game of `kind` from `start` opens: its slot emptied, what it is kept beside it, the board loaded.
void openDailyBoard(engine::World& w, const platform::IssuedStart& start, const std::string& day, const char* kind) {
    auto& store = w.store();
    // The slot is emptied first, so that nothing of an earlier daily game mixes with the new one.
    for (int i = 0; i < boardCellsOf(1); ++i) store.deleteKey(savedCellKey(kDailySlot, i));
    store.deleteKey(savedPieceKey(kDailySlot));
    store.setInt(savedScoreKey(kDailySlot), 0);
    store.setInt(kDailyPlayingKey, 1);
    // These keys outlive the scene change: the day and kind decide later whether the game may go
    // on, and the result is posted to the board kept here even if the date has changed during
    // play.
    store.setString(kDailyDayKey, day);
    store.setString(kDailyKindKey, kind);
    store.setString(kDailyBoardKey, start.board);
    store.setInt(kDailyModeKey, start.mode);
    setNextBoardStart(w, start);
    GameManager::currentMode_ID(w) = start.mode;
    AppController::of(w).chartBoostMainMenu = true;
    w.log().info(std::string("daily challenge: ") + kind + " game of " + day + " in mode " + std::to_string(start.mode));
    w.loadScene("GamePlay");
}

void openPractice(engine::World& w, const std::string& day) {
    // Seed and mode both follow from the day, so practice needs no answer from the service.
    openDailyBoard(w, {"", platform::practiceSeedOf(day), "", platform::practiceModeOf(day), day}, day, kDailyKindPractice);
}

std::optional<DailyRank> rankOfToday(engine::World& w) {
    const auto rank = parseDailyRank(w.store().getString(kDailyRankKey));
    // An older day's rank may still be in the store; it counts as none, so the button's words
    // change with the date.
    if (!rank || rank->day != platform::today(w)) return std::nullopt;
    return rank;
}

std::string rankWords(int rank, int of) {
    std::string words = "#";
    words += std::to_string(rank);
    // A total of 0 is left out: rank 3 reads "#3", and with a total of 120 "#3 of 120".
    if (of > 0) {
        words += " of ";
        words += std::to_string(of);
    }
    return words;
}

}  // namespace

bool playDailyChallenge(engine::World& w) {
    const std::string day = platform::today(w);
    auto& store = w.store();
    auto& client = platform::leaderboardClient(w);
    // A game saved on an earlier day does not wait: its day differs, and a new start will replace
    // it.
    const bool todaysGameWaits = store.getString(kDailyDayKey) == day && GameManager::hasSavedGame(store, kDailySlot);
    const bool ranked = store.getString(kDailyKindKey) == kDailyKindRanked;
    // A game of today left on the board goes on as the same attempt (a practice one only while the player
    // still has no way to the ranked one).
    if (todaysGameWaits && (ranked || !client.isLoggedOnService())) {
        store.setInt(kDailyPlayingKey, 1);
        GameManager::currentMode_ID(w) = store.getInt(kDailyModeKey, 1);
        AppController::of(w).chartBoostMainMenu = true;
        w.log().info("daily challenge: today's game goes on");
        w.loadScene("GamePlay");
        return false;
    }
    // Comes before the login check, so a day marked as done opens neither a ranked nor a practice
    // game.
    if (store.getString(kDailyDoneKey) == day) {
        const auto rank = rankOfToday(w);
        std::string words = "Today's challenge is played";
        if (rank) words += ": " + rankWords(rank->rank, rank->of);
        words += ". Come back tomorrow";
        ToastSeam::show(w, words);
        return false;
    }
    if (!client.isLoggedOnService()) {
        openPractice(w, day);
        return false;
    }
    client.getDailyStart([&w, day](const std::optional<platform::IssuedStart>& start) {
        // The service could not be reached: the day's practice game, never ranked.
        if (!start) return openPractice(w, day);
        // An answer that names no day is filed under the day of the press, taken before the
        // request went out.
        openDailyBoard(w, *start, start->daily.empty() ? day : start->daily, kDailyKindRanked);
    });
    return true;
}

std::string dailyButtonWords(engine::World& w) {
    const std::string day = platform::today(w);
    const auto& store = w.store();
    // The first match wins: a rank, then a finished day without one, then a saved game, and only
    // then the login state.
    if (const auto rank = rankOfToday(w)) return "Today " + rankWords(rank->rank, rank->of);
    if (store.getString(kDailyDoneKey) == day) return "Played today";
    if (store.getString(kDailyDayKey) == day && GameManager::hasSavedGame(store, kDailySlot))
        return "In progress  ·  " + std::to_string(store.getInt(savedScoreKey(kDailySlot), 0));
    return platform::leaderboardClient(w).isLoggedOnService() ? "One try today, ranked" : "Practice  ·  not ranked";
}

// ---------------------------------------------------------------- the main menu's button

void DailyChallenge::bindMethods(engine::MethodTable& t) { t.add("PlayDaily", &DailyChallenge::PlayDaily); }

void DailyChallenge::start() {
    if (auto* t = detailText.get()) t->text = dailyButtonWords(world());
}

void DailyChallenge::update() {
    // The login may finish while the menu is up: the line follows it.
    if (auto* t = detailText.get()) {
        const std::string words = dailyButtonWords(world());
        if (t->text != words) t->text = words;
    }
}

void DailyChallenge::PlayDaily() {
    if (asked_) return;
    // Stays set after a true result: the answer opens a board whether or not it brings a start,
    // and so leaves this menu. A false result leaves the button free to be pressed again.
    asked_ = playDailyChallenge(world());
}

// ---------------------------------------------------------------- the day's game-over dialog

void DailyResult::bindMethods(engine::MethodTable& t) { t.add("ShareDaily", &DailyResult::ShareDaily); }

void DailyResult::say(const std::string& words) {
    if (auto* t = line.get()) t->text = words;
}

void DailyResult::onEnable() {
    GameManager* gm = GameManager::instance(world()).get();
    // Shown only when the day's game has ended (the dialog is built hidden).
    if (posted_ || !gm || !gm->gameEnding || !gm->playingDailyGame()) return;
    // Set before the kind and login checks, so enabling the dialog again repeats nothing, even
    // when no score was posted.
    posted_ = true;
    auto& store = world().store();
    score_ = gm->NewSCore;
    // Score and day are kept in fields because the late answers and ShareDaily need them after
    // this call.
    day_ = store.getString(kDailyDayKey);
    if (store.getString(kDailyKindKey) != kDailyKindRanked) return say("Practice of " + day_ + "  ·  not ranked");
    auto& client = platform::leaderboardClient(world());
    if (!client.isLoggedOnService()) return say("Not ranked: log in to rank today's game");
    const std::string board = store.getString(kDailyBoardKey);
    // Neither a missing record nor a failed read holds back the post.
    std::string record;
    if (const std::string path = lastFinishedRecord(world()); !path.empty() && !engine::readWholeFile(path, record))
        world().log().error("daily challenge: cannot read " + path);
    say("Today's rank: posting…");
    // The answers may come after the dialog has gone, so they hold a handle and test it before
    // touching anything.
    const engine::Handle<DailyResult> self(this);
    client.postStatistic(
        board, score_,
        [self, board] {
            if (!self) return;
            platform::leaderboardClient(self->world()).getPlayerRow(board, [self](const std::optional<platform::LeaderboardRow>& row) {
                DailyResult* me = self.get();
                if (!me || !row) return;
                // Ranks arrive counted from 0 and are shown from 1: a row of rank 0 reads "#1".
                me->rank_ = row->rank + 1;
                me->of_ = row->total;
                me->say("Today's rank " + rankWords(me->rank_, me->of_));
                // Stored under the game's own day, so a rank that arrives after the date has
                // changed is not taken for the new day's.
                me->world().store().setString(kDailyRankKey, formatDailyRank({me->day_, me->rank_, me->of_}));
            });
        },
        record,
        [self](const std::string& error) {
            if (!self) return;
            const std::string refused = platform::kNotVerified;
            // A refusal starts with the kNotVerified marker, which is cut so that only the reason
            // is read; another error is shown whole.
            self->say("Not ranked: " + (error.rfind(refused, 0) == 0 ? error.substr(refused.size()) : error));
        });
}

void DailyResult::ShareDaily() {
    // The answer holds the world instead of this dialog, so its toast can show after the dialog
    // has gone.
    engine::World* w = &world();
    auto& client = platform::leaderboardClient(world());
    // Works on a copy, so the day's title and description do not alter the client's own share
    // content.
    platform::ShareLink link = client.shareContent;
    link.title = "Dice Fuse daily challenge " + day_;
    link.description = "I scored " + std::to_string(score_) + " in the Dice Fuse daily challenge of " + day_;
    // rank_ is 0 until the player's row has come, so practice and unranked games are shared
    // without a rank.
    if (rank_ > 0) link.description += " (" + rankWords(rank_, of_) + ")";
    link.description += ". Same dice for everyone today!";
    client.share(link, [w](platform::LeaderboardClient::ShareOutcome outcome) {
        using Outcome = platform::LeaderboardClient::ShareOutcome;
        switch (outcome) {
            case Outcome::NotLoggedIn: ToastSeam::show(*w, "Log in to share the game"); break;
            case Outcome::Shared: ToastSeam::show(*w, "Shared"); break;
            case Outcome::Failed: ToastSeam::show(*w, "Could not share, try again later"); break;
            case Outcome::Cancelled: break;
        }
    });
}
