#include "replay/record_replay.h"

#include "game/game_manager.h"
#include "platform/social_services.h"
#include "replay/replay_run.h"
#include "scenes/scenes.h"

namespace replay {

const char* buildVersion() { return DF_VERSION; }

Outcome play(const GameRecord& record, const engine::SceneBuilder& registerScenes, uint64_t maxSteps) {
    // A game that has not ended by its recorded length does not match, so it is not played further.
    ReplayRun run(record, registerScenes, maxSteps);
    if (!run.ready()) return {};
    while (run.step()) {
    }
    if (const auto& end = run.ended()) return {end->score, end->steps, true, end->boardHash, end->highestDie};
    GameManager* gm = GameManager::instance(run.world()).get();
    return {run.score(), run.steps(), false, gm ? boardHash(gm->boardModel()) : 0, std::nullopt};
}

std::vector<std::string> mismatches(const GameRecord& record, const Outcome& replayed) {
    std::vector<std::string> wrong;
    if (!record.end) return {"the record has no end (the game was left or killed)"};
    const GameRecord::End& want = *record.end;
    if (record.version != buildVersion())
        wrong.push_back("recorded by dicefuse " + record.version + ", this is " + buildVersion());
    if (want.inputsDigest != inputsDigest(record.inputs)) wrong.push_back("the inputs do not match their digest");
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

platform::RecordVerdict verifyRecord(const std::string& recordText, int score, const Limits& limits) {
    if (recordText.empty()) return {false, "no record of the game came with it"};
    if (recordText.size() > limits.maxBytes)
        return {false, "the record is larger than " + std::to_string(limits.maxBytes) + " bytes"};
    std::string why;
    const std::optional<GameRecord> record = parseRecord(recordText, why);
    if (!record) return {false, "the record cannot be read (" + why + ")"};
    // The cheap checks first: a record that cannot match is not played.
    if (record->version != buildVersion())
        return {false, "the record is from dicefuse " + record->version + ", not " + buildVersion()};
    if (!record->end) return {false, "the record has no end"};
    if (record->end->score != score)
        return {false, "the record ends with " + std::to_string(record->end->score) + ", not " + std::to_string(score)};
    if (record->end->steps > limits.maxSteps)
        return {false, "the record is longer than " + std::to_string(limits.maxSteps) + " steps"};
    if (record->end->inputsDigest != inputsDigest(record->inputs)) return {false, "the inputs do not match their digest"};
    const std::vector<std::string> wrong = mismatches(*record, play(*record, registerScenes, limits.maxSteps));
    if (!wrong.empty()) return {false, "the replay does not match the record: " + wrong.front()};
    return {true, ""};
}

void verifyPostedScores(engine::World& w) {
    platform::onlineScoresSettings(w).verifier = [](const std::string& record, int value) {
        return verifyRecord(record, value);
    };
}

}  // namespace replay
