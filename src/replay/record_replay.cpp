#include "replay/record_replay.h"

#include "engine/random.h"
#include "game/store_codec.h"

#include "game/game_manager.h"
#include "platform/social_services.h"
#include "replay/replay_run.h"
#include "scenes/scenes.h"

namespace replay {

const char* buildVersion() { return DF_VERSION; }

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
            run_ = std::make_unique<ReplayRun>(*record_, registerScenes, limits_.maxSteps);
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
        if (record_->end->steps > limits_.maxSteps)
            return platform::RecordVerdict{false, "the record is longer than " + std::to_string(limits_.maxSteps) + " steps"};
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

}  // namespace

std::unique_ptr<platform::RecordCheck> startRecordCheck(std::string recordText, int score, const Limits& limits) {
    return std::make_unique<SlicedCheck>(std::move(recordText), score, limits);
}

platform::RecordVerdict verifyRecord(const std::string& recordText, int score, const Limits& limits) {
    return *startRecordCheck(recordText, score, limits)->advance(UINT64_MAX);
}

// Records do not name their game in a line of their own yet: until they do, the issued game id is the one the
// board kept among its starting store entries (issuedGameKey), which the head carries. These two are the only
// places that know it.
std::optional<std::string> gameIdFromStartEntries(const std::string& recordText) {
    std::string why;
    const std::optional<GameRecord> record = parseRecord(recordText, why);
    if (!record) return std::nullopt;
    for (const auto& [key, value] : record->start)
        if (key == issuedGameKey(record->mode) || key == issuedGameKey(kDailySlot))
            if (const auto* id = std::get_if<std::string>(&value); id && !id->empty()) return *id;
    return std::nullopt;
}

namespace {
/// Why a record cannot be the game `issued` started, or nothing: the replay decides the rest.
std::optional<platform::RecordVerdict> notFromStart(const std::string& recordText, const platform::IssuedStart& issued) {
    std::string why;
    const std::optional<GameRecord> record = parseRecord(recordText, why);
    if (!record) return std::nullopt;  // the replay says what is wrong with it
    if (gameIdFromStartEntries(recordText) != issued.gameId) return platform::RecordVerdict{false, "this game was not started here"};
    if (record->mode != issued.mode) return platform::RecordVerdict{false, "this game was started for another board or mode"};
    if (record->seed != engine::Random(issued.seed).state())
        return platform::RecordVerdict{false, "this game does not begin where a new game begins"};
    return std::nullopt;
}
}  // namespace

platform::RecordVerdict verifyIssuedFromStartEntries(const std::string& recordText, int score,
                                                     const platform::IssuedStart& issued) {
    if (auto refused = notFromStart(recordText, issued)) return *refused;
    return verifyRecord(recordText, score);
}

void verifyPostedScores(engine::World& w) {
    platform::onlineScoresSettings(w).gameIdOf = gameIdFromStartEntries;
    platform::onlineScoresSettings(w).issuedVerifier = verifyIssuedFromStartEntries;
    platform::onlineScoresSettings(w).slicedIssuedVerifier = [](const std::string& record, int value,
                                                                const platform::IssuedStart& issued)
        -> std::unique_ptr<platform::RecordCheck> {
        // The start is checked at once; the replay then goes a slice at a time.
        if (auto refused = notFromStart(record, issued)) {
            struct Refused : platform::RecordCheck {
                platform::RecordVerdict verdict;
                std::optional<platform::RecordVerdict> advance(uint64_t) override { return verdict; }
            };
            auto r = std::make_unique<Refused>();
            r->verdict = *refused;
            return r;
        }
        return startRecordCheck(record, value);
    };
    platform::onlineScoresSettings(w).verifier = [](const std::string& record, int value) {
        return verifyRecord(record, value);
    };
    platform::onlineScoresSettings(w).slicedVerifier = [](const std::string& record, int value) {
        return startRecordCheck(record, value);
    };
}

}  // namespace replay
