#include "social/push_score.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "engine/world.h"
#include "game/game_recorder.h"
#include "game/store_codec.h"
#include "platform/social_services.h"
#include "records/record_format.h"
#include "records/records_folder.h"
#include "social/constants.h"

namespace {

/// The record of the game that scored `best` in one of the modes whose best it is: the mode's kept best
/// game, when its end is that score. Empty when the run keeps no records or none matches (a store edited,
/// or a best from before records were kept).
std::string recordOfBest(engine::World& w, const int (&bests)[3], int best) {
    const std::string& folder = w.run().get<GameRecording>().folder;
    if (folder.empty()) return "";
    for (int mode = 1; mode <= 3; ++mode) {
        if (bests[mode - 1] != best) continue;
        std::ifstream in(bestRecordPath(folder, mode), std::ios::binary);
        if (!in) continue;
        std::stringstream text;
        text << in.rdbuf();
        std::string why;
        const auto record = parseRecord(text.str(), why);
        if (record && record->end && record->end->score == best) return text.str();
    }
    return "";
}

}  // namespace

void PushScore::onEnable() {
    const auto& store = world().store();
    num1 = store.getInt(bestScoreKey(1));
    num2 = store.getInt(bestScoreKey(2));
    num3 = store.getInt(bestScoreKey(3));
    const int best = std::max({num1, num2, num3});
    platform::LeaderboardClient& client = platform::leaderboardClient(world());
    // Not signed in, the client posts nothing (it logs why): the record is not read.
    const std::string record = client.isLoggedOnService() ? recordOfBest(world(), {num1, num2, num3}, best) : "";
    // A player who has not played yet has a best of 0 that no game made: nothing to rank, and a service that
    // ranks only verified scores would refuse it (and say so) at every visit of the menu. A game that really
    // ended at 0 has its record, and is posted.
    if (best == 0 && record.empty() && client.isLoggedOnService()) return;
    client.postStatistic(Constants::LeaderboardName, best, nullptr, record);
}
