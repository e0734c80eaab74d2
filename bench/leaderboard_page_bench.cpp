// A leaderboard page at 100,000 players (DF_PAGE_PLAYERS sets another number: bench/run takes 10, 1,000 and
// 100,000), on the stand-ins the game plays against without a network: the social network's file
// (social.json, every player's account) and the embedded service's database (leaderboard.sqlite, every
// player's best), both seeded beside a store as a long-lived folder would hold them. Three frames are
// measured, as the leaderboard menu and a finished game see them:
// - the frame the page's rows arrive in (the service's page query),
// - the frame the rows' names and pictures arrive in (ten rows: a name and a picture each),
// - the frame a finished game's score is recorded in (a new best, so it is written).
// Budget: each well under a 16.7 ms frame.
//
// And the leaderboard screen's idle frame (the world's step and the draw list, no painting) with 11 and
// with 150 rows loaded in everyone's list, six of them in view: a frame that does nothing should not grow
// with the rows scrolled past.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "backend/headless/headless_runtime.h"
#include "backend/shared/draw_list.h"
#include "engine/log.h"
#include "engine/widgets.h"
#include "platform/leaderboard_service.h"
#include "platform/social_network.h"
#include "platform/social_services.h"
#include "scenes/scenes.h"
#include "social/leaderboard_menu.h"

namespace {

namespace fs = std::filesystem;

constexpr int kRows = 10;

int players() {
    static const int n = [] {
        const char* v = std::getenv("DF_PAGE_PLAYERS");
        const int asked = v ? std::atoi(v) : 0;
        return asked > 0 ? asked : 100000;
    }();
    return n;
}

std::string accountOf(int i) { return "player" + std::to_string(i); }

/// The folder with both files, made once for every benchmark of the run and removed at its end.
struct Folder {
    fs::path dir = fs::temp_directory_path() / ("dicefuse-page-bench-" + std::to_string(::getpid()));
    std::string social = (dir / "social.json").string();
    std::string board = (dir / "leaderboard.sqlite").string();
    std::string token = "0123456789abcdef0123456789abcdef";

    Folder() {
        fs::remove_all(dir);
        fs::create_directories(dir);
        nlohmann::json accounts = nlohmann::json::object();
        const int n = players();
        for (int i = 1; i <= n; ++i) {
            nlohmann::json friends = nlohmann::json::array();
            for (int f = 1; f <= 3; ++f) friends.push_back(accountOf((i + f * 7919) % n + 1));
            accounts[accountOf(i)] = {{"name", "Player Number " + std::to_string(i)}, {"friends", friends}};
        }
        const nlohmann::json data{{"accounts", accounts},
                                  {"profiles", {{"store.sqlite", {{"account", accountOf(1)}, {"token", token}}}}}};
        std::ofstream(social) << data.dump(1) << "\n";

        sqlite3* db = nullptr;
        sqlite3_open(board.c_str(), &db);
        const std::string count = std::to_string(n), spread = std::to_string(std::max(n / 2, 1));
        sqlite3_exec(db,
                     ("CREATE TABLE players (account TEXT PRIMARY KEY, display_name TEXT NOT NULL DEFAULT '');"
                     "CREATE TABLE statistics (account TEXT NOT NULL, name TEXT NOT NULL, value INTEGER NOT NULL,"
                     " verified INTEGER NOT NULL DEFAULT 0, reached INTEGER NOT NULL DEFAULT 0, PRIMARY KEY (account, name));"
                     "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + count + ")"
                     " INSERT INTO players SELECT 'player' || i, 'player' || i FROM n;"
                     "INSERT INTO statistics SELECT account, 'Default', (rowid * 7919) % " + spread + ", 0, rowid FROM players;")
                         .c_str(),
                     nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    ~Folder() { fs::remove_all(dir); }
};

Folder& folder() {
    static Folder f;
    return f;
}

/// The network and the service as one store of the folder sees them, logged in, with one frame per answer.
struct Stand {
    engine::Log log;
    uint64_t frame = 0;
    platform::LocalSocialNetwork network{log, [this] { return frame; }, folder().social, "store.sqlite"};
    platform::EmbeddedLeaderboardService service{log, [this] { return frame; }, network, folder().board};
    std::string ticket;

    Stand() {
        network.settings().answerFrames = 1;
        service.settings().answerFrames = 1;
        network.init(nullptr, nullptr);
        service.loginWithSocialToken("T", folder().token, [this](const std::string&, const std::string& t) { ticket = t; });
        next();
        next();
    }
    void next() {
        ++frame;
        network.pump();
        service.pump();
    }
};

void BM_FrameThePageArrivesIn(benchmark::State& state) {
    Stand s;
    const bool friendsOnly = state.range(0) != 0;
    size_t rows = 0;
    for (auto _ : state) {
        s.service.leaderboard(s.ticket, "Default", friendsOnly, 0, kRows,
                              [&](const std::string&, const std::vector<platform::LeaderboardRow>& r) { rows = r.size(); });
        s.next();
    }
    if (rows == 0) state.SkipWithError("no rows");
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_FrameThePageArrivesIn)->ArgName("friends")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_FrameTheNamesAndPicturesArriveIn(benchmark::State& state) {
    Stand s;
    int answers = 0;
    for (auto _ : state) {
        for (int row = 0; row < kRows; ++row) {
            const std::string id = accountOf(row * 9973 % players() + 1);
            s.network.api("/" + id + "?fields=name", [&](const platform::GraphResult& r) { answers += r.error.empty(); });
            s.network.api("/" + id + "/picture?type=square&width=64&height=64",
                          [&](const platform::GraphResult& r) { answers += r.texture.has_value(); });
        }
        s.next();
    }
    if (answers == 0) state.SkipWithError("no answers");
}
BENCHMARK(BM_FrameTheNamesAndPicturesArriveIn)->Unit(benchmark::kMillisecond);

void BM_FrameAScoreIsRecordedIn(benchmark::State& state) {
    Stand s;
    std::string error = "no answer";
    int value = 1000000;  // above every seeded best, and higher each time: every post writes a new best
    for (auto _ : state) {
        s.service.updateStatistic(s.ticket, "Default", ++value, [&](const std::string& e) { error = e; });
        s.next();
    }
    if (!error.empty()) state.SkipWithError(error.c_str());
}
BENCHMARK(BM_FrameAScoreIsRecordedIn)->Unit(benchmark::kMillisecond);

/// A folder of `players` players (social.json and leaderboard.sqlite as the stand-ins keep them), the store
/// "store.sqlite" logged in to the network as player1.
struct SmallBoard {
    fs::path dir;
    explicit SmallBoard(int players)
        : dir(fs::temp_directory_path() /
              ("dicefuse-idle-bench-" + std::to_string(::getpid()) + "-" + std::to_string(players))) {
        fs::remove_all(dir);
        fs::create_directories(dir);
        nlohmann::json accounts = nlohmann::json::object();
        for (int i = 1; i <= players; ++i)
            accounts[accountOf(i)] = {{"name", "Player Number " + std::to_string(i)}, {"friends", nlohmann::json::array()}};
        const nlohmann::json data{
            {"accounts", accounts},
            {"profiles", {{"store.sqlite", {{"account", accountOf(1)}, {"token", "0123456789abcdef0123456789abcdef"}}}}}};
        std::ofstream((dir / "social.json").string()) << data.dump(1) << "\n";
        sqlite3* db = nullptr;
        sqlite3_open((dir / "leaderboard.sqlite").string().c_str(), &db);
        const std::string sql =
            "CREATE TABLE players (account TEXT PRIMARY KEY, display_name TEXT NOT NULL DEFAULT '');"
            "CREATE TABLE statistics (account TEXT NOT NULL, name TEXT NOT NULL, value INTEGER NOT NULL,"
            " verified INTEGER NOT NULL DEFAULT 0, reached INTEGER NOT NULL DEFAULT 0, PRIMARY KEY (account, name));"
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
            std::to_string(players) +
            ") INSERT INTO players SELECT 'player' || i, 'player' || i FROM n;"
            "INSERT INTO statistics SELECT account, 'Default', 100000 - rowid, 0, rowid FROM players;";
        sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    ~SmallBoard() { fs::remove_all(dir); }
};

void BM_LeaderboardIdleFrame(benchmark::State& state) {
    const int players = int(state.range(0));
    SmallBoard board(players);
    engine::HeadlessRuntime rt((board.dir / "store.sqlite").string());
    engine::World& w = rt.world();
    registerScenes(w);
    auto& client = platform::leaderboardClient(w);
    client.logOnSocial(nullptr, nullptr);
    for (int i = 0; i < 300 && !client.isLoggedOnService(); ++i) rt.step();
    w.loadSceneNow(w.sceneIndex("02_LeaderboardMenu"));
    rt.frames(30);
    auto* menu = w.findComponent<LeaderboardMenu>();
    if (!menu || !client.isLoggedOnService()) return state.SkipWithError("the leaderboard did not open logged in");
    menu->_filterSlider->value = 1;
    rt.frames(30);
    // Everyone's pages to the end, as the finger would ask for them.
    for (int page = 0; page < 40 && menu->_canLoadMoreEntries; ++page) {
        menu->_leaderboardScrollbar->value = 0;
        rt.frames(15);
        menu->_leaderboardScrollbar->value = 0.5f;
        rt.frames(1);
    }
    rt.frames(60);  // names and pictures
    if (menu->_entries != players) return state.SkipWithError("not every row was loaded");
    for (auto _ : state) {
        rt.step();
        benchmark::DoNotOptimize(backend::buildDrawList(w));
    }
    state.counters["rows"] = double(menu->_entries);
}
BENCHMARK(BM_LeaderboardIdleFrame)->ArgName("rows")->Arg(11)->Arg(150)->Unit(benchmark::kMicrosecond);

}  // namespace
