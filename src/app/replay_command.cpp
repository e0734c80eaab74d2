/*
 * Sets where a world's games are recorded and replays a record file from the command line. The
 * replay runs in stages: arguments, file size, reading, total steps, then playing. A refusal
 * before playing returns 2 with its reason on err; once played, results go to out and the code is
 * 0 or 1. The recording setup shares only the version string with the records it labels.
 */
#include "app/replay_command.h"

#include <cstdint>
#include <filesystem>
#include <ostream>

#include "game/game_recorder.h"
#include "replay/record_replay.h"
#include "replay/replay_run.h"

namespace app {

const char* buildVersion() { return replay::buildVersion(); }

void recordGamesInto(engine::World& w, const std::string& folder) {
    // Held by reference, so the folder and version land in the run's own state and not in a copy.
    auto& rec = w.run().get<GameRecording>();
    rec.folder = folder;
    rec.version = buildVersion();
}

std::string recordsBeside(const std::string& storePath) {
    // "/data/dicefuse/store.sqlite" gives "/data/dicefuse/records"; a bare "store.sqlite" has an
    // empty parent and gives the relative "records".
    return (std::filesystem::path(storePath).parent_path() / "records").string();
}

int replayCommand(const std::vector<std::string>& args, const engine::SceneBuilder& registerScenes,
                  std::ostream& out, std::ostream& err) {
    const char* usage = "usage: dicefuse replay FILE [--verify]\n";
    std::string file;
    bool verify = false;
    for (const auto& a : args) {
        // The flag may stand before or after the file; a second file name falls through to the
        // error.
        if (a == "--verify") verify = true;
        else if (file.empty() && a.rfind("--", 0) != 0) file = a;
        else {
            err << "error: unknown argument " << a << "\n" << usage;
            return 2;
        }
    }
    if (file.empty()) {
        err << "error: replay needs a record file\n" << usage;
        return 2;
    }
    // The bounds the score services hold a posted record to: a record asking for more is refused unread
    // (or unplayed) here too, rather than running until someone kills it.
    const replay::Limits limits;
    // A failed size query is not reported here: the read below then supplies the reason.
    std::error_code ec;
    if (const auto size = std::filesystem::file_size(file, ec); !ec && size > limits.maxBytes) {
        err << "error: " << file << " is over the size limit: " << size << " bytes, at most " << limits.maxBytes << "\n";
        return 2;
    }
    std::string why;
    const std::vector<GameRecord> sittings = replay::readGameFile(file, why);
    if (sittings.empty()) {
        err << "error: " << why << "\n";
        return 2;
    }
    // The last sitting decides the step limit by its mode, and its end is what the result is
    // matched against.
    const GameRecord* record = &sittings.back();
    const uint64_t maxSteps = limits.stepsFor(record->mode);
    uint64_t length = 0;
    // A sitting without an end counts up to its last input: one ended at 600 steps plus one last
    // touched at 250 make 850.
    for (const GameRecord& s : sittings)
        length += s.end ? s.end->steps : s.inputs.empty() ? 0 : s.inputs.back().step;
    if (length > maxSteps) {
        err << "error: " << file << " is over the step limit: " << length << " steps, at most " << maxSteps << "\n";
        return 2;
    }

    // A game continued in later sittings is played sitting by sitting, each from its own head, which must be
    // where the one before left the game.
    std::vector<std::string> breaks;
    const std::vector<replay::Outcome> outcomes = replay::playGame(sittings, registerScenes, maxSteps, breaks);
    for (size_t i = 0; i < outcomes.size(); ++i) {
        const replay::Outcome& got = outcomes[i];
        if (outcomes.size() > 1) out << "sitting " << i + 1 << ": ";
        out << "score " << got.score << ", steps " << got.steps << (got.over ? ", game over" : ", game not over") << "\n";
    }
    const replay::Outcome& got = outcomes.back();

    if (!record->end) {
        // Breaks between sittings fail the replay even without --verify.
        for (const auto& m : breaks) out << "mismatch: " << m << "\n";
        if (!breaks.empty()) return 1;
        out << "the record has no end (the game was left or killed): nothing to match\n";
        return verify ? 1 : 0;
    }
    std::vector<std::string> wrong = replay::mismatches(*record, got);
    // A last sitting that matches its own end still fails if an earlier join did not hold.
    wrong.insert(wrong.end(), breaks.begin(), breaks.end());
    if (wrong.empty()) {
        out << "match: score, steps and board hash are the recorded ones\n";
        return 0;
    }
    for (const auto& m : wrong) out << "mismatch: " << m << "\n";
    return 1;
}

}  // namespace app
