#pragma once
// A record of a real game, for the tests of score verification: one game of the autoplay bot, recorded by
// the build as the window game records its games.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/commands.h"
#include "engine/log.h"
#include "engine/store.h"
#include "game/game_recorder.h"
#include "platform/record_verdict.h"
#include "records/record_format.h"
#include "records/records_folder.h"
#include "scenes/scenes.h"

namespace replaytest {

struct PlayedRecord {
    std::string text;  ///< the record file as the records folder keeps it
    int score = 0;     ///< the score the game ended with
};

/// The bot's game of `mode` with seed 7. Empty text (and the reason in `error`) when it could not be made.
inline PlayedRecord playedRecord(int mode, std::string& error) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("dicefuse-played-" + std::to_string(::getpid()) + "-" +
                                                      std::to_string(mode));
    fs::remove_all(dir);
    std::ostringstream out, err;
    const int status = app::autoplayCommand(
        {"--mode", std::to_string(mode), "--games", "1", "--seed", "7", "--records", dir.string()}, registerScenes, out,
        err);
    PlayedRecord played;
    std::ifstream in(bestRecordPath(dir.string(), mode), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::string why;
    const auto record = parseRecord(text.str(), why);
    if (status != 0 || !record || !record->end) {
        error = "autoplay " + std::to_string(status) + ": " + err.str() + " " + why;
    } else {
        played = {text.str(), record->end->score};
    }
    fs::remove_all(dir);
    return played;
}

/// One game of the bot from a start a service issued (the store holds the start when the game begins), and
/// its record, which names the start.
inline PlayedRecord playedIssuedRecord(const platform::IssuedStart& issued, std::string& error) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("dicefuse-issued-" + std::to_string(::getpid()) + "-" +
                                                      issued.gameId);
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string store = (dir / "store.sqlite").string();
    {
        engine::Log log;
        engine::KeyValueStore s(log);
        s.open(store);
        setIssuedStart(s, issued);
        s.flush();
    }
    std::ostringstream out, err;
    const int status = app::autoplayCommand(
        {"--mode", std::to_string(issued.mode), "--games", "1", "--seed", "7", "--store", store}, registerScenes, out,
        err);
    PlayedRecord played;
    std::ifstream in(bestRecordPath((dir / "records").string(), issued.mode), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::string why;
    const auto record = parseRecord(text.str(), why);
    if (status != 0 || !record || !record->end || record->gameId != issued.gameId) {
        error = "autoplay " + std::to_string(status) + ": " + err.str() + " " + why;
    } else {
        played = {text.str(), record->end->score};
    }
    fs::remove_all(dir);
    return played;
}

/// The record written out again after `change` edits it; the end's inputs digest is made again unless
/// `keepDigest`, so only the replay can tell.
template <class F>
std::string edited(const std::string& text, F change, bool keepDigest = false) {
    std::string why;
    GameRecord r = *parseRecord(text, why);
    change(r);
    if (r.end && !keepDigest) r.end->inputsDigest = inputsDigest(r.inputs);
    return formatRecord(r);
}

}  // namespace replaytest
