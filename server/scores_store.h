#pragma once
// The service's PostgreSQL store. It holds everything a request needs, sessions and rate-limit counters
// included, so copies of the service behind one address serve any request alike. SQL only with bound
// parameters. The schema is the service's own: made and migrated at start, recorded in schema_version.
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace scores {

struct Row {
    int64_t position = 0;
    std::string userId;
    std::string displayName;
    int64_t value = 0;
    bool verified = false;  ///< the service replayed the game this value came from
};

/// The database cannot be reached or answered with an error the request cannot help.
struct StoreUnavailable : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class Store {
public:
    explicit Store(std::string connString);
    ~Store();

    /// Brings the schema to the latest version (one transaction per step, under an advisory lock so copies
    /// starting together migrate once). Returns the version reached.
    int migrate();
    int schemaVersion();
    static int latestVersion();

    /// Makes the player on first login and stores a session (by the token's hash) until `expiresAt`;
    /// forgets the player's expired sessions.
    void openSession(const std::string& userId, const std::string& tokenHash, int64_t expiresAt, int64_t now);
    /// The player a live session belongs to.
    std::optional<std::string> sessionUser(const std::string& tokenHash, int64_t now);
    /// Counts one request of the player in the window starting at `windowStart`; returns the window's count.
    int64_t countRequest(const std::string& userId, int64_t windowStart);

    void setDisplayName(const std::string& userId, const std::string& name);
    /// The player's value, and whether it is verified: the mark belongs to the value it came with.
    void setStatistic(const std::string& userId, const std::string& statistic, int64_t value, bool verified = false);
    /// Best first, ties in user-id order; `among` set: only those players, ranked among themselves.
    std::vector<Row> page(const std::string& statistic, int64_t start, int64_t maxRows,
                          const std::optional<std::vector<std::string>>& among);
    std::optional<std::string> displayName(const std::string& userId);

    /// The plan PostgreSQL picks for a global page (for the index checks).
    std::string explainPage(const std::string& statistic, int64_t start, int64_t maxRows);

private:
    struct Connection;
    class Lease;
    std::unique_ptr<Connection> take();
    void give(std::unique_ptr<Connection> c);

    std::string conn_;
    std::mutex mutex_;
    std::vector<std::unique_ptr<Connection>> idle_;
};

}  // namespace scores
