// dicefuse-scores: the leaderboard service for the game's network client, on PostgreSQL.
#include <signal.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <memory>
#include <thread>

#include "http_front.h"
#include "records/record_format.h"
#include "platform/reward_receipt.h"
#include "replay/record_replay.h"
#include "request_counts.h"
#include "scores_api.h"
#include "scores_store.h"
#include "web_files.h"

namespace {

// The defaults in parentheses are plain text: 10, 60 and 256 repeat FrontSettings and 100 repeats
// flushEvery in main(), so a changed default has to be changed here too.
const char* kUsage =
    "usage: dicefuse-scores --db CONNSTRING --social-key-file PATH [--listen ADDR:PORT] [--cert FILE --key FILE]\n"
    "                       [--web DIR] [--db-read CONNSTRING]\n"
    "                       [--max-value N] [--rate-limit N] [--rate-window SECONDS] [--address-limit N]\n"
    "                       [--trust-forwarded-for] [--session-seconds N] [--max-sessions N]\n"
    "                       [--max-body BYTES] [--max-record BYTES] [--verify-slots N] [--verify-queue N]\n"
    "                       [--require-verified] [--reward-key-file PATH]\n"
    "                       [--request-seconds N] [--idle-seconds N] [--max-per-address N] [--workers N]\n"
    "                       [--io-threads N] [--rate-flush-ms N]\n"
    "  --listen defaults to 127.0.0.1:8787; port 0 takes a free one (the line \"listening on ...\" names it).\n"
    "  --db-read sends pages, ranks and names to a streaming standby; logins, posts and limits stay on --db.\n"
    "  --request-seconds bounds a request's whole head and body (10), --idle-seconds a kept-alive connection's\n"
    "  wait for the next one (60); --max-per-address bounds one address's connections (256).\n"
    "  --rate-flush-ms: the limits count in memory and add their counts to the database this often (100);\n"
    "  0 counts every request in the database (copies agree at once, at a statement per request).\n"
    "  A posted score may carry its game's record, which the service replays to mark the score verified when\n"
    "  the game is one it started (POST /v1/games, /v1/daily/start) for this player and board, not counted\n"
    "  before; --require-verified refuses the scores it cannot verify (a day's board always does).\n"
    "  --verify-slots records replay at once (2), --verify-queue posts wait for one (8; beyond: 503 busy),\n"
    "  one post of a player's at a time. --reward-key-file holds the key the ad network signs rewards with.\n"
    "  --cert and --key (PEM files) make it speak https. --web DIR also serves the built page from DIR\n"
    "  (GET and HEAD of the files in it; /v1/ stays the API's).\n";

// Takes the first line of the file as the key, without trailing spaces or the carriage return of a
// CRLF file. Returns false when the file cannot be opened or nothing is left after trimming; key
// may have been overwritten by then.
bool readKey(const std::string& path, std::string& key) {
    std::ifstream in(path);
    if (!in) return false;
    std::getline(in, key);
    while (!key.empty() && (key.back() == '\r' || key.back() == ' ')) key.pop_back();
    return !key.empty();
}

}  // namespace

// Reads the options, checks them together, prepares the database, installs the routes, then serves
// until the front is stopped. Exit status 2 means unusable options, key files or web directory; 1
// means that the database, the certificate or the listening address could not be used; 0 follows
// --help or a completed stop.
int main(int argc, char** argv) {
    std::string listen = "127.0.0.1:8787", db, dbRead, keyFile, cert, certKey, webDir, rewardKeyFile;
    scores::Settings settings;
    scores::FrontSettings front;
    std::chrono::milliseconds flushEvery{100};
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            std::cout << kUsage;
            return 0;
        }
        // The options without a value are handled before the check for a following argument;
        // otherwise they would swallow the next option or fail as the last one.
        if (a == "--require-verified") {
            settings.requireVerified = true;
            continue;
        }
        if (a == "--trust-forwarded-for") {
            settings.trustForwardedFor = true;
            continue;
        }
        if (i + 1 >= argc) {
            std::cerr << "dicefuse-scores: " << a << " needs a value\n" << kUsage;
            return 2;
        }
        // Advances i past the value, so the loop's own increment lands on the next option.
        const std::string v = argv[++i];
        try {
            if (a == "--listen") listen = v;
            else if (a == "--db") db = v;
            else if (a == "--db-read") dbRead = v;
            else if (a == "--address-limit") settings.addressLimit = std::stoll(v);
            else if (a == "--max-sessions") settings.maxSessions = std::stoi(v);
            else if (a == "--request-seconds") front.requestDeadline = std::chrono::seconds(std::stoll(v));
            else if (a == "--idle-seconds") front.idleDeadline = std::chrono::seconds(std::stoll(v));
            else if (a == "--max-per-address") front.maxPerAddress = std::stoi(v);
            else if (a == "--workers") front.workers = std::stoi(v);
            else if (a == "--io-threads") front.ioThreads = std::stoi(v);
            else if (a == "--social-key-file") keyFile = v;
            else if (a == "--cert") cert = v;
            else if (a == "--key") certKey = v;
            else if (a == "--web") webDir = v;
            else if (a == "--max-value") settings.maxValue = std::stoll(v);
            else if (a == "--rate-limit") settings.rateLimit = std::stoll(v);
            else if (a == "--rate-window") settings.rateWindowSeconds = std::stoll(v);
            else if (a == "--session-seconds") settings.sessionSeconds = std::stoll(v);
            else if (a == "--max-body") settings.maxBodyBytes = std::stoul(v);
            else if (a == "--max-record") settings.maxRecordBytes = std::stoul(v);
            else if (a == "--verify-slots") settings.verifySlots = std::stoi(v);
            else if (a == "--verify-queue") settings.verifyQueue = std::stoi(v);
            else if (a == "--reward-key-file") rewardKeyFile = v;
            else if (a == "--rate-flush-ms") flushEvery = std::chrono::milliseconds(std::stoll(v));
            else {
                std::cerr << "dicefuse-scores: unknown option " << a << "\n" << kUsage;
                return 2;
            }
        } catch (const std::exception&) {
            // Reached when a conversion throws, which covers text without a leading number as well
            // as a number too large for its type, such as --workers 99999999999.
            std::cerr << "dicefuse-scores: " << a << " needs a number\n";
            return 2;
        }
    }
    // Checked apart from the values below because 0 is allowed for the queue.
    if (settings.verifyQueue < 0) {
        std::cerr << "dicefuse-scores: --verify-queue must not be negative\n";
        return 2;
    }
    // Runs after all options are read, so their order does not matter. A flush period of 0 passes,
    // since it selects counting in the database.
    if (settings.rateWindowSeconds < 1 || settings.maxValue < 1 || settings.sessionSeconds < 1 ||
        settings.verifySlots < 1 || settings.maxSessions < 1 || front.requestDeadline.count() < 1 ||
        front.idleDeadline.count() < 1 || front.maxPerAddress < 1 || front.workers < 1 || front.ioThreads < 1 || flushEvery.count() < 0) {
        std::cerr << "dicefuse-scores: --max-value, --rate-window, --session-seconds, --verify-slots, --max-sessions,\n"
                     "  --request-seconds, --idle-seconds, --max-per-address, --workers and --io-threads must be positive\n";
        return 2;
    }
    // Writing an answer gets the same time as reading a request: --request-seconds 30 sets both to
    // 30 seconds.
    front.writeDeadline = front.requestDeadline;
    // Without a file, the stand-in networks' own default (the game's `ads.reward_key` as shipped): the key
    // is in every copy of the game anyway, so it proves the reward's path, not the player (docs).
    replay::VerifyKeys keys{platform::kDefaultRewardKey};
    // Must come before settings.verify is built, because that lambda copies keys and would not see
    // a key loaded later.
    if (!rewardKeyFile.empty() && !readKey(rewardKeyFile, keys.rewardKey)) {
        std::cerr << "dicefuse-scores: cannot read a key from " << rewardKeyFile << "\n";
        return 2;
    }
    // A record replays with the game's own headless core, linked in; the record's size is bounded, and its
    // length by the longest game its mode plausibly plays.
    settings.verify = [bytes = settings.maxRecordBytes, keys](const std::string& record, int64_t value,
                                                              const platform::IssuedStart& issued) {
        // Tested before the narrowing to int below: 2147483648 is one more than an int holds and
        // would arrive there as a different score.
        if (value > INT32_MAX) return platform::RecordVerdict{false, "no game scores " + std::to_string(value)};
        // The step limit is looked up for each call from the issued start's mode, while the byte
        // limit was copied when the lambda was made.
        return replay::verifyIssuedGame(record, int(value), issued, keys,
                                        replay::Limits{bytes, replay::stepLimitForMode(issued.mode)});
    };
    settings.gameIdOf = [](const std::string& record) { return recordGameId(record); };
    if (db.empty() || keyFile.empty()) {
        std::cerr << "dicefuse-scores: --db and --social-key-file are needed\n" << kUsage;
        return 2;
    }
    if (!readKey(keyFile, settings.socialKey)) {
        std::cerr << "dicefuse-scores: cannot read a key from " << keyFile << "\n";
        return 2;
    }
    // True when exactly one of the two is given. A key alone would otherwise go unnoticed, since
    // the front turns to TLS only when certFile is set.
    if (cert.empty() != certKey.empty()) {
        std::cerr << "dicefuse-scores: --cert and --key go together\n";
        return 2;
    }
    // Splits at the last colon, so an IPv6 address keeps its own: "::1:8787" becomes the host
    // "::1" and the port 8787.
    const size_t colon = listen.rfind(':');
    if (colon == std::string::npos) {
        std::cerr << "dicefuse-scores: --listen needs ADDR:PORT\n";
        return 2;
    }
    const std::string host = listen.substr(0, colon);
    int port = 0;
    try {
        // Throws on an empty or non-numeric port, which ends in the same message as a missing
        // colon.
        port = std::stoi(listen.substr(colon + 1));
    } catch (const std::exception&) {
        std::cerr << "dicefuse-scores: --listen needs ADDR:PORT\n";
        return 2;
    }

    // Lives until the end of main(), because the routes and the housekeeping thread work on it by
    // reference.
    scores::Store store(db);
    try {
        // The schema is brought up to date before anything else here uses the store; a failure
        // ends the start before the port is opened.
        std::cout << "schema at version " << store.migrate() << std::endl;
    } catch (const std::exception& e) {
        std::cerr << "dicefuse-scores: cannot prepare the database: " << e.what() << "\n";
        return 1;
    }

    // A standby serves reads only: its schema is the primary's, so it is never migrated from here.
    std::unique_ptr<scores::Store> reads;
    if (!dbRead.empty()) reads = std::make_unique<scores::Store>(dbRead);

    // The limits' counters: in memory, added to the shared table by a thread of their own.
    if (flushEvery.count() > 0) settings.counts = std::make_shared<scores::RequestCounts>(store, settings.rateWindowSeconds);
    front.certFile = cert;
    // The TLS key is certKey; the local keyFile is the path of the social key and has nothing to
    // do with the certificate.
    front.keyFile = certKey;
    scores::Router router;
    // Comes before the web files because the router takes the first route that matches, so the
    // API's patterns are tried first. The last argument is null without --db-read.
    installApi(router, store, settings, [](const std::string& line) { std::cerr << line << "\n"; }, reads.get());
    if (!webDir.empty()) {
        std::string why;
        if (!scores::installWebFiles(router, webDir, why)) {
            std::cerr << "dicefuse-scores: --web: " << why << "\n";
            return 2;
        }
    }
    // The front keeps a reference to router, so router is declared first and destroyed later. An
    // early return below is fine for the front: its destructor calls stop().
    scores::Front server(router, front);
    std::string why;
    // Asked before bind(), because a front whose certificate failed to load has TLS off.
    if (!server.valid(why)) {
        std::cerr << "dicefuse-scores: the certificate or its key cannot be used: " << why << "\n";
        return 1;
    }

    // SIGTERM and SIGINT end the service: a thread waits for them and stops the front.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    const int bound = server.bind(host, port);
    if (bound < 0) {
        std::cerr << "dicefuse-scores: cannot listen on " << listen << "\n";
        return 1;
    }
    // Prints the port that bind() returned, which differs from the option when that was 0.
    // std::endl flushes, so a program reading the output sees the line at once.
    std::cout << "listening on " << host << ":" << bound << (cert.empty() ? "" : " (TLS)") << std::endl;
    // From here to the joins main() must not return: destroying a std::thread that is still
    // joinable ends the process. stop() is called from this thread because it joins I/O threads.
    std::thread waiter([&] {
        int sig = 0;
        sigwait(&stopSignals, &sig);
        server.stop();
    });
    std::mutex flushMutex;
    std::condition_variable flushWake;
    bool stopping = false;
    // A thread of housekeeping: every period it adds the limits' counts to the shared table and folds the
    // ranks' recorded changes into their counts (a few hundred rows at most between two folds).
    auto housekeeping = [&store, counts = settings.counts] {
        try {
            if (counts)
                counts->flush(int64_t(std::chrono::duration_cast<std::chrono::seconds>(
                                          std::chrono::system_clock::now().time_since_epoch())
                                          .count()));
        } catch (const std::exception&) {
            // The database is away: the counts wait in memory for the next flush.
        }
        // A separate try, so a failed flush does not keep the fold from running. An exception that
        // left the thread's function would end the process.
        try {
            store.foldRankChanges();
        } catch (const std::exception&) {
            // The changes wait in the database; ranks stay exact meanwhile.
        }
    };
    // With a flush period of 0 the wait below would return at once and the loop would spin, so
    // folding falls back to 100 ms.
    const auto period = flushEvery.count() > 0 ? flushEvery : std::chrono::milliseconds(100);
    std::thread flusher([&] {
        std::unique_lock lock(flushMutex);
        // wait_for() gives the value of stopping: false after a period that ran out, which does
        // one round, and true once main() asks for the end.
        while (!flushWake.wait_for(lock, period, [&] { return stopping; })) {
            // The mutex is released during the database work so that main() can set stopping
            // without waiting for it. If that happens mid-round, the predicate is tested before
            // the next wait and the request is not lost.
            lock.unlock();
            housekeeping();
            lock.lock();
        }
        lock.unlock();
        // One last round after the stop request, which adds the counts gathered since the previous
        // flush.
        housekeeping();
    });

    server.run();
    // run() returns once the io_context stops, while handlers may still be working. Waiting for
    // this thread means waiting for stop() and so for the pool, which lets the flusher's last
    // round include what those handlers counted.
    waiter.join();
    if (flusher.joinable()) {
        {
            // Set under the mutex so the change cannot fall between the flusher's test of stopping
            // and its sleep, where the notification would be missed and the stop would take up to
            // another period.
            std::lock_guard lock(flushMutex);
            stopping = true;
        }
        flushWake.notify_one();
        flusher.join();
    }
    return 0;
}
