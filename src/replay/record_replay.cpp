#include "replay/record_replay.h"

#include <map>

#include "engine/random.h"
#include "game/store_codec.h"

#include "game/game_manager.h"
#include "game/store_codec.h"
#include "platform/reward_receipt.h"
#include "platform/social_services.h"
#include "replay/replay_run.h"
#include "scenes/scenes.h"

namespace replay {

const char* buildVersion() { return DF_VERSION; }

uint64_t stepLimitForMode(int mode) {
    constexpr uint64_t kHour = 216'000;
    return mode == 1 ? 3 * kHour : mode == 2 ? 2 * kHour : kHour;
}

namespace {

/// What a run that is done came to.
Outcome outcomeOf(ReplayRun& run) {
    if (!run.ready()) return {};
    if (const auto& end = run.ended()) return {end->score, end->steps, true, end->boardHash, end->highestDie};
    GameManager* gm = GameManager::instance(run.world()).get();
    return {run.score(), run.steps(), false, gm ? boardHash(gm->boardModel()) : 0, std::nullopt};
}

}  // namespace

Outcome play(const GameRecord& record, const engine::SceneBuilder& registerScenes, uint64_t maxSteps) {
    // A game that has not ended by its recorded length does not match, so it is not played further.
    ReplayRun run(record, registerScenes, maxSteps);
    while (run.step()) {
    }
    return outcomeOf(run);
}

std::vector<Outcome> playGame(const std::vector<GameRecord>& sittings, const engine::SceneBuilder& registerScenes,
                              uint64_t maxSteps, std::vector<std::string>& breaks) {
    std::vector<Outcome> outcomes;
    for (size_t i = 0; i < sittings.size(); ++i) {
        ReplayRun run(sittings[i], registerScenes, maxSteps);
        while (run.step()) {
        }
        outcomes.push_back(outcomeOf(run));
        if (i + 1 < sittings.size())
            if (std::string wrong = headMismatch(sittings[i + 1], run.world()); !wrong.empty())
                breaks.push_back("sitting " + std::to_string(i + 2) + " does not follow on from the one before: " + wrong);
    }
    return outcomes;
}

std::vector<std::string> mismatches(const GameRecord& record, const Outcome& replayed) {
    std::vector<std::string> wrong;
    if (!record.end) return {"the record has no end (the game was left or killed)"};
    const GameRecord::End& want = *record.end;
    if (record.version != buildVersion())
        wrong.push_back("recorded by dicefuse " + record.version + ", this is " + buildVersion());
    if (want.inputsDigest != inputsDigest(record.inputs)) wrong.push_back("the inputs do not match their digest");
    if (record.staged()) wrong.push_back(kStaged);
    if (!replayed.over) wrong.push_back("the game did not end in " + std::to_string(want.steps) + " steps");
    else {
        if (replayed.score != want.score)
            wrong.push_back("score " + std::to_string(replayed.score) + ", recorded " + std::to_string(want.score));
        if (replayed.steps != want.steps)
            wrong.push_back("steps " + std::to_string(replayed.steps) + ", recorded " + std::to_string(want.steps));
        if (replayed.boardHash != want.boardHash)
            wrong.push_back("board hash " + hexDigits(replayed.boardHash) + ", recorded " + hexDigits(want.boardHash));
        // Checked where the record has it (those written before it was kept do not).
        if (want.highestDie && replayed.highestDie != want.highestDie)
            wrong.push_back("highest die " + std::to_string(replayed.highestDie.value_or(0)) + ", recorded " +
                            std::to_string(*want.highestDie));
    }
    return wrong;
}

namespace {

class SlicedCheck : public platform::RecordCheck {
public:
    SlicedCheck(std::string text, int score, const Limits& limits) : text_(std::move(text)), score_(score), limits_(limits) {}

    std::optional<platform::RecordVerdict> advance(uint64_t budget) override {
        if (verdict_) return verdict_;
        uint64_t used = 0;
        if (!run_) {
            if (auto early = cheapChecks()) return verdict_ = early;
            run_ = std::make_unique<ReplayRun>(*record_, registerScenes, limits_.stepsFor(record_->mode));
            text_.clear();
            used = 1;
        }
        bool done = false;
        while (!done && used < budget) {
            done = !run_->step();
            if (!done) ++used;
        }
        if (!done) return std::nullopt;
        const std::vector<std::string> wrong = mismatches(*record_, outcomeOf(*run_));
        run_.reset();  // the replay's world goes as soon as its verdict is in
        verdict_ = wrong.empty() ? platform::RecordVerdict{true, ""}
                                 : platform::RecordVerdict{false, "the replay does not match the record: " + wrong.front()};
        return verdict_;
    }

private:
    /// The verdict of a record that cannot match, read and decided without playing it; nothing when it
    /// must be played (`record_` is then set).
    std::optional<platform::RecordVerdict> cheapChecks() {
        if (text_.empty()) return platform::RecordVerdict{false, "no record of the game came with it"};
        if (text_.size() > limits_.maxBytes)
            return platform::RecordVerdict{false, "the record is larger than " + std::to_string(limits_.maxBytes) + " bytes"};
        std::string why;
        record_ = parseRecord(text_, why);
        if (!record_) return platform::RecordVerdict{false, "the record cannot be read (" + why + ")"};
        // The cheap checks first: a record that cannot match is not played.
        if (record_->version != buildVersion())
            return platform::RecordVerdict{false, "the record is from dicefuse " + record_->version + ", not " + buildVersion()};
        if (!record_->end) return platform::RecordVerdict{false, "the record has no end"};
        if (record_->end->score != score_)
            return platform::RecordVerdict{false, "the record ends with " + std::to_string(record_->end->score) + ", not " +
                                                      std::to_string(score_)};
        if (record_->end->steps > limits_.stepsFor(record_->mode))
            return platform::RecordVerdict{false, "the record is longer than " +
                                                      std::to_string(limits_.stepsFor(record_->mode)) + " steps"};
        if (record_->end->inputsDigest != inputsDigest(record_->inputs))
            return platform::RecordVerdict{false, "the inputs do not match their digest"};
        // Whatever the replay would make of it, a board a script set up is no game a player made.
        if (record_->staged()) return platform::RecordVerdict{false, kStaged};
        return std::nullopt;
    }

    std::string text_;
    const int score_;
    const Limits limits_;
    std::optional<GameRecord> record_;
    std::unique_ptr<ReplayRun> run_;
    std::optional<platform::RecordVerdict> verdict_;
};

/// The store entries of a mode's saved board: what a later sitting's head must hold as the replay left it.
bool isBoardKey(const std::string& key, int mode) {
    return savedCellIndex(mode, key) || key == savedScoreKey(mode) || key == savedPieceKey(mode);
}

/// Whether a sitting's starting entries are ones a game of `mode` may start with, the board's aside: the
/// bests and the first-board hints (shown, never played), the pending reward's purpose and the charges, at
/// most what the game can hold. A later sitting's charges are believed within that bound: the two charges
/// are shared by the modes, so a game of another mode between two sittings may have spent or won them back.
bool startEntriesPlausible(const GameRecord& r, bool newGame) {
    // The day's game (ranked or practice) plays from a slot of its own, and its head says which day it is.
    const std::string& day = r.daily.empty() ? r.practice : r.daily;
    const int slot = day.empty() ? r.mode : kDailySlot;
    for (const auto& [key, value] : r.start) {
        const int* v = std::get_if<int>(&value);
        const std::string* text = std::get_if<std::string>(&value);
        if (isBoardKey(key, slot)) {
            // A new game's board is empty, and its score (the saved game's, written as the last one ended) 0.
            if (newGame && !(key == savedScoreKey(slot) && v && *v == 0)) return false;
        } else if (key == kUndoChargesKey || key == kPowerUpChargesKey) {
            if (!v || *v < 0 || *v > kMostCharges) return false;
        } else if (key == kRewardPurposeKey) {
            if (!v || *v < 0 || *v > 1) return false;
        } else if (key == kHowToPlayDoneKey || key == bestScoreKey(1) || key == bestScoreKey(2) || key == bestScoreKey(3)) {
            if (!v) return false;
        } else if (slot == kDailySlot && key == kDailyPlayingKey) {
            if (!v || *v != 1) return false;
        } else if (slot == kDailySlot && key == kDailyDayKey) {
            if (!text || *text != day) return false;
        } else if (slot == kDailySlot && key == kDailyKindKey) {
            if (!text || *text != (r.daily.empty() ? kDailyKindPractice : kDailyKindRanked)) return false;
        } else if (slot == kDailySlot && key == kDailyModeKey) {
            if (!v || *v != r.mode) return false;
        } else if (slot == kDailySlot && key == kDailyBoardKey) {
            if (!text) return false;
        } else {
            return false;  // nothing the board reads, so nothing a game's record has reason to carry
        }
    }
    return true;
}

/// The steps a sitting is played for (its end's, or one past its last input).
uint64_t sittingLength(const GameRecord& r) {
    if (r.end) return r.end->steps;
    return r.inputs.empty() ? 0 : r.inputs.back().step + 1;
}

class IssuedCheck : public platform::RecordCheck {
public:
    IssuedCheck(std::string text, int score, platform::IssuedStart issued, VerifyKeys keys, const Limits& limits)
        : text_(std::move(text)), score_(score), issued_(std::move(issued)), keys_(std::move(keys)), limits_(limits) {}

    std::optional<platform::RecordVerdict> advance(uint64_t budget) override {
        if (verdict_) return verdict_;
        uint64_t used = 0;
        if (!started_) {
            started_ = true;
            if (auto early = cheapChecks()) return verdict_ = refuse(*early);
            text_.clear();
        }
        while (used < budget) {
            if (!run_) {
                run_ = std::make_unique<ReplayRun>(sittings_[at_], registerScenes, limits_.stepsFor(issued_.mode));
                ++used;
                continue;
            }
            if (run_->step()) {
                ++used;
                continue;
            }
            if (at_ + 1 == sittings_.size()) {
                const std::vector<std::string> wrong = mismatches(sittings_.back(), outcomeOf(*run_));
                run_.reset();
                return verdict_ = wrong.empty() ? platform::RecordVerdict{true, ""}
                                                : refuse("the replay does not match the record: " + wrong.front());
            }
            // No later sitting's head is believed: it must be where the replay of the one before left the game.
            const std::string wrong = headMismatch(sittings_[at_ + 1], run_->world());
            run_.reset();
            if (!wrong.empty()) return verdict_ = refuse(std::string(kBrokenChain) + " (sitting " +
                                                         std::to_string(at_ + 2) + ": " + wrong + ")");
            ++at_;
        }
        return std::nullopt;
    }

private:
    static platform::RecordVerdict refuse(std::string why) { return {false, std::move(why)}; }

    std::optional<std::string> cheapChecks() {
        if (text_.empty()) return "no record of the game came with it";
        if (text_.size() > limits_.maxBytes) return "the record is larger than " + std::to_string(limits_.maxBytes) + " bytes";
        std::string why;
        sittings_ = parseGame(text_, why);
        if (sittings_.empty()) return "the record cannot be read (" + why + ")";
        const GameRecord& first = sittings_.front();
        // A record from before issued starts, or of a game no service issued, names none.
        if (first.format < 2 || first.gameId.empty() || first.gameId != issued_.gameId) return kNotStartedHere;
        if (first.mode != issued_.mode || first.daily != issued_.daily || !first.practice.empty()) return kOtherBoard;
        for (const GameRecord& s : sittings_)
            if (s.version != buildVersion()) return "the record is from dicefuse " + s.version + ", not " + buildVersion();
        engine::Random seeded;
        seeded.seed(issued_.seed);
        if (!first.after.empty() || first.seed != seeded.state() || !startEntriesPlausible(first, true)) return kNotNewStart;
        int n = 0;
        for (const GameRecord& s : sittings_)
            for (const GameRecord::Input& in : s.inputs) {
                if (in.kind != GameRecord::Input::Kind::Reward) continue;
                const std::string want = platform::signRewardReceipt(
                    keys_.rewardKey, platform::rewardReceiptText(first.gameId, in.step, in.purpose, ++n));
                if (in.receipt != want) return kNoReceipt;
            }
        const std::vector<std::string> texts = splitSittings(text_);
        for (size_t i = 1; i < sittings_.size(); ++i) {
            const GameRecord& s = sittings_[i];
            if (s.gameId != first.gameId || s.mode != first.mode || s.daily != first.daily || s.practice != first.practice ||
                s.after != sittingDigest(texts[i - 1]))
                return std::string(kBrokenChain);
            if (!startEntriesPlausible(s, false)) return std::string(kBrokenChain);
        }
        const GameRecord& last = sittings_.back();
        if (!last.end) return "the record has no end";
        if (last.end->score != score_)
            return "the record ends with " + std::to_string(last.end->score) + ", not " + std::to_string(score_);
        if (last.end->inputsDigest != inputsDigest(last.inputs)) return "the inputs do not match their digest";
        uint64_t steps = 0;
        for (const GameRecord& s : sittings_) {
            if (s.staged()) return kStaged;
            steps += sittingLength(s);
        }
        if (steps > limits_.stepsFor(issued_.mode))
            return "the record is longer than " + std::to_string(limits_.stepsFor(issued_.mode)) + " steps";
        return std::nullopt;
    }

    std::string text_;
    const int score_;
    const platform::IssuedStart issued_;
    const VerifyKeys keys_;
    const Limits limits_;
    bool started_ = false;
    std::vector<GameRecord> sittings_;
    size_t at_ = 0;
    std::unique_ptr<ReplayRun> run_;
    std::optional<platform::RecordVerdict> verdict_;
};

}  // namespace

std::string headMismatch(const GameRecord& next, engine::World& replayed) {
    const engine::KeyValueStore& store = replayed.store();
    const std::string randomKey = savedRandomKey(next.daily.empty() && next.practice.empty() ? next.mode : kDailySlot);
    if (!store.hasKey(randomKey) || !engine::Random::sameDraws(store.getString(randomKey), next.seed))
        return "its random state is not the one the game was left with";
    std::map<std::string, engine::KeyValueStore::Value> reached, claimed;
    const int slot = next.daily.empty() && next.practice.empty() ? next.mode : kDailySlot;
    for (const auto& [key, value] : store.entries())
        if (isBoardKey(key, slot)) reached.emplace(key, value);
    for (const auto& [key, value] : next.start)
        if (isBoardKey(key, slot)) claimed.emplace(key, value);
    if (reached != claimed) return "its board is not the one the game was left with";
    return "";
}

std::unique_ptr<platform::RecordCheck> startIssuedGameCheck(std::string recordText, int score,
                                                            const platform::IssuedStart& issued, const VerifyKeys& keys,
                                                            const Limits& limits) {
    return std::make_unique<IssuedCheck>(std::move(recordText), score, issued, keys, limits);
}

platform::RecordVerdict verifyIssuedGame(const std::string& recordText, int score, const platform::IssuedStart& issued,
                                         const VerifyKeys& keys, const Limits& limits) {
    return *startIssuedGameCheck(recordText, score, issued, keys, limits)->advance(UINT64_MAX);
}

std::unique_ptr<platform::RecordCheck> startRecordCheck(std::string recordText, int score, const Limits& limits) {
    return std::make_unique<SlicedCheck>(std::move(recordText), score, limits);
}

platform::RecordVerdict verifyRecord(const std::string& recordText, int score, const Limits& limits) {
    return *startRecordCheck(recordText, score, limits)->advance(UINT64_MAX);
}

void verifyPostedScores(engine::World& w) {
    // The embedded service checks receipts with the key this run's networks sign with (ads.reward_key).
    const auto keysOf = [&w](const platform::IssuedStart& issued) {
        return std::pair{VerifyKeys{platform::rewardReceipts(w).key}, Limits{Limits{}.maxBytes, stepLimitForMode(issued.mode)}};
    };
    platform::onlineScoresSettings(w).gameIdOf = [](const std::string& record) { return recordGameId(record); };
    platform::onlineScoresSettings(w).issuedVerifier = [keysOf](const std::string& record, int value,
                                                                const platform::IssuedStart& issued) {
        const auto [keys, limits] = keysOf(issued);
        return verifyIssuedGame(record, value, issued, keys, limits);
    };
    platform::onlineScoresSettings(w).slicedIssuedVerifier = [keysOf](const std::string& record, int value,
                                                                      const platform::IssuedStart& issued) {
        const auto [keys, limits] = keysOf(issued);
        return startIssuedGameCheck(record, value, issued, keys, limits);
    };
    platform::onlineScoresSettings(w).verifier = [](const std::string& record, int value) {
        return verifyRecord(record, value);
    };
    platform::onlineScoresSettings(w).slicedVerifier = [](const std::string& record, int value) {
        return startRecordCheck(record, value);
    };
}

}  // namespace replay
