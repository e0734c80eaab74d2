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
    auto& rec = w.run().get<GameRecording>();
    rec.folder = folder;
    rec.version = buildVersion();
}

std::string recordsBeside(const std::string& storePath) {
    return (std::filesystem::path(storePath).parent_path() / "records").string();
}

int replayCommand(const std::vector<std::string>& args, const engine::SceneBuilder& registerScenes,
                  std::ostream& out, std::ostream& err) {
    const char* usage = "usage: dicefuse replay FILE [--verify]\n";
    std::string file;
    bool verify = false;
    for (const auto& a : args) {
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
    std::error_code ec;
    if (const auto size = std::filesystem::file_size(file, ec); !ec && size > limits.maxBytes) {
        err << "error: " << file << " is over the size limit: " << size << " bytes, at most " << limits.maxBytes << "\n";
        return 2;
    }
    std::string why;
    const std::optional<GameRecord> record = replay::readRecordFile(file, why);
    if (!record) {
        err << "error: " << why << "\n";
        return 2;
    }
    const uint64_t length = record->end ? record->end->steps : record->inputs.empty() ? 0 : record->inputs.back().step;
    if (length > limits.maxSteps) {
        err << "error: " << file << " is over the step limit: " << length << " steps, at most " << limits.maxSteps << "\n";
        return 2;
    }

    const replay::Outcome got = replay::play(*record, registerScenes, limits.maxSteps);
    out << "score " << got.score << ", steps " << got.steps << (got.over ? ", game over" : ", game not over") << "\n";

    if (!record->end) {
        out << "the record has no end (the game was left or killed): nothing to match\n";
        return verify ? 1 : 0;
    }
    const std::vector<std::string> wrong = replay::mismatches(*record, got);
    if (wrong.empty()) {
        out << "match: score, steps and board hash are the recorded ones\n";
        return 0;
    }
    for (const auto& m : wrong) out << "mismatch: " << m << "\n";
    return 1;
}

}  // namespace app
