#pragma once
// TEMPORARY stand-in, to be deleted when records that carry their game id land: until then no record
// names an issued start in a form the replay reads, so this does the least the score service needs. It
// declares the final calls with their final signatures (replay::verifyIssuedGame, replay::stepLimitForMode,
// replay::VerifyKeys, recordGameId), so removing this file and including the real headers is the whole
// change; both at once fail to link, loudly.
//
// What it checks: the head names `issued.gameId` on a `game ID` line (before `inputs`), and the rest of the
// record, without that line, passes verifyRecord. It does NOT check the mode, the seed against
// `issued.seed`, that the game starts as a new game starts, sittings, or reward receipts.
#include <cstdint>
#include <optional>
#include <string>

#include "platform/record_verdict.h"
#include "replay/record_replay.h"

/// The game id the record's head names (its `game ID` line), reading the head only; nothing when none.
std::optional<std::string> recordGameId(const std::string& text);

namespace replay {

struct VerifyKeys {
    std::string rewardKey;
};

/// The longest game a record of `mode` may ask a service to replay, in steps.
uint64_t stepLimitForMode(int mode);

platform::RecordVerdict verifyIssuedGame(const std::string& recordText, int score, const platform::IssuedStart& issued,
                                         const VerifyKeys& keys, const Limits& limits = {});

}  // namespace replay
