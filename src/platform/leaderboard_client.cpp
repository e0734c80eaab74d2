/*
 * Takes the player through a two-stage login, first to the social network and then to the
 * leaderboard service, and sends score, board and daily requests under the ticket that the second
 * stage yields. logOnSocial() leads into afterSocialLogin(), which starts the service login; until
 * that has finished, requests to the service are turned away without being sent. Answers that
 * belong to a login carry the generation_ they were asked under, and both a new login and logOut()
 * raise it, so a late answer cannot touch the next session. Callbacks capture this, so the client
 * has to outlive the answers it waits for.
 */
#include "platform/leaderboard_client.h"

#include "engine/log.h"
#include "engine/world.h"
#include "platform/store_keys.h"

namespace platform {

LeaderboardClient::LeaderboardClient(engine::World& world, SocialNetwork& social, LeaderboardService& service)
    : world_(world), social_(social), service_(service) {}

// success means only that the social login went through: the service login it sets off may still
// be under way, or fail later with no more than a log line. Neither callback runs when a logOut()
// or another login overtakes the dialog.
void LeaderboardClient::logOnSocial(std::function<void()> success, std::function<void()> failure) {
    if (!serviceLoggedIn_) loggingOn_ = true;
    // Holds copies of both callbacks because it may run after this function has returned, from the
    // callback given to init().
    auto login = [this, success, failure] {
        if (social_.isLoggedIn()) {
            // A session kept from before: no dialog, the same follow-up.
            afterSocialLogin(social_.userId());
            if (success) success();
            return;
        }
        // Read, not raised: the generation changes only once a login succeeds, so a cancelled
        // dialog leaves answers already under way valid.
        const unsigned generation = generation_;
        social_.logInWithReadPermissions(
            {"public_profile", "email", "user_friends"}, [this, generation, success, failure](const LoginResult& r) {
                if (!current(generation)) return;
                // An answer without a user id counts as a failed login even when it has no error
                // text; it is then logged as cancelled.
                if (!r.error.empty() || r.cancelled || r.userId.empty()) {
                    loggingOn_ = false;
                    world_.log().info(r.error.empty() ? "leaderboard client: social network login cancelled"
                                                      : "leaderboard client: social network login failed: " + r.error);
                    if (failure) failure();
                    return;
                }
                afterSocialLogin(r.userId);
                if (success) success();
            });
    };
    if (social_.isInitialized()) return login();
    // The client brings the network up itself the first time it needs it.
    social_.init(
        [this, login, failure] {
            // init() calling back is not proof of success, so the state is asked again before the
            // dialog is opened.
            if (social_.isInitialized()) return login();
            world_.log().error("leaderboard client: the social network did not initialise");
            loggingOn_ = false;
            if (failure) failure();
        },
        nullptr);
}

// Starts a fresh session for userId. The name request and the service login run independently, so
// a failed name leaves playerName_ empty and stops nothing. The service side is a chain: token,
// ticket, display name, and only then serviceLoggedIn_.
void LeaderboardClient::afterSocialLogin(const std::string& userId) {
    // Raised before any request goes out, so the new requests carry the new number: going from 4
    // to 5, an answer asked for under 4 is dropped and one under 5 is kept.
    const unsigned generation = ++generation_;
    socialLoggedIn_ = true;
    serviceLoggedIn_ = false;
    loggingOn_ = true;
    socialUserId_ = userId;
    playerName_.clear();
    playerPicture_.reset();
    // Records the social login alone: the key stays 1 if the service login below fails, and
    // logOut() sets it back to 0.
    world_.store().setInt(kLoggedInKey, 1);
    world_.log().info("leaderboard client: logged in to the social network as " + userId);
    social_.api("/me?fields=name", [this, generation](const GraphResult& r) {
        if (!current(generation)) return;
        if (!r.error.empty()) return world_.log().error("leaderboard client: the player's name: " + r.error);
        playerName_ = r.resultDictionary.value("name", "");
    });
    service_.loginWithSocialToken(
        titleId, social_.accessToken(), [this, generation](const std::string& error, const std::string& ticket) {
            if (!current(generation)) return;
            if (!error.empty()) {
                loggingOn_ = false;
                return world_.log().error("leaderboard service login failed: " + error);
            }
            ticket_ = ticket;
            // The display name sent is the social user id, not playerName_, which may not have
            // arrived yet. If this step fails the ticket is kept, but serviceLoggedIn_ stays false
            // and the service requests remain closed.
            service_.updateDisplayName(ticket_, socialUserId_, [this, generation](const std::string& e) {
                if (!current(generation)) return;
                // Cleared before the error is looked at, since the attempt is over either way.
                loggingOn_ = false;
                if (!e.empty()) return world_.log().error("leaderboard service: display name not set: " + e);
                serviceLoggedIn_ = true;
                world_.log().info("leaderboard service: logged in");
                // Asked for last and not part of the login: without a picture the player stays
                // logged in and playerPicture_ stays empty.
                social_.api("/me/picture?type=square&width=140&height=140", [this, generation](const GraphResult& r) {
                    if (!current(generation)) return;
                    if (!r.texture) return world_.log().error("leaderboard client: the player's picture: " + r.error);
                    playerPicture_ = r.texture;
                });
            });
        });
}

void LeaderboardClient::logOut() {
    // Comes first, so that an answer arriving during or after the logout already counts as out of
    // date and cannot refill the fields cleared below.
    ++generation_;
    social_.logOut();
    socialLoggedIn_ = false;
    serviceLoggedIn_ = false;
    loggingOn_ = false;
    playerName_.clear();
    playerPicture_.reset();
    socialUserId_.clear();
    ticket_.clear();
    world_.store().setInt(kLoggedInKey, 0);
}

// Without a service login, failed is called before this returns; otherwise done or failed follows
// the service's answer. After a logOut() or a new login neither is called, so a caller must not
// wait on them for good.
void LeaderboardClient::postStatistic(const std::string& name, int value, std::function<void()> done,
                                      const std::string& record, std::function<void(const std::string&)> failed) {
    if (!serviceLoggedIn_) {
        world_.log().error("leaderboard service: cannot post " + name + ": not logged in to the service");
        if (failed) failed("not logged in to the service");
        return;
    }
    const unsigned generation = generation_;
    service_.updateStatistic(ticket_, name, value, record, [this, generation, name, value, done, failed](const std::string& e) {
        if (!current(generation)) return;
        // Matches kNotVerified only at the start of the text. Such a refusal is also posted as a
        // notice, on top of the log line and failed.
        if (e.rfind(kNotVerified, 0) == 0) world_.notices().post(engine::NoticeKind::ServiceRefused, e);
        if (!e.empty()) {
            world_.log().error("leaderboard service: posting " + name + " failed: " + e);
            if (failed) failed(e);
            return;
        }
        world_.log().info("leaderboard service: posted " + name + " " + std::to_string(value));
        if (done) done();
    });
}

// done runs only with rows that were really fetched. A missing login or a service error is logged
// and done is not called, so an empty list means an empty board, not a failure.
void LeaderboardClient::getLeaderboard(const std::string& statistic, bool friendsOnly, int maxCount,
                                       std::function<void(const std::vector<LeaderboardRow>&)> done, int start) {
    if (!serviceLoggedIn_) {
        world_.log().error("leaderboard service: cannot fetch " + statistic + ": not logged in to the service");
        return;
    }
    const unsigned generation = generation_;
    service_.leaderboard(ticket_, statistic, friendsOnly, start, maxCount,
                         [this, generation, statistic, done](const std::string& e, const std::vector<LeaderboardRow>& rows) {
                             if (!current(generation)) return;
                             if (!e.empty())
                                 return world_.log().error("leaderboard service: fetching " + statistic + " failed: " + e);
                             if (done) done(rows);
                         });
}

// Keeps two cases apart: a player without a row gets done with nullopt, while a missing login or
// an error is only logged and done stays uncalled.
void LeaderboardClient::getPlayerRow(const std::string& statistic,
                                     std::function<void(const std::optional<LeaderboardRow>&)> done) {
    if (!serviceLoggedIn_) {
        world_.log().error("leaderboard service: cannot fetch the player's row of " + statistic + ": not logged in to the service");
        return;
    }
    const unsigned generation = generation_;
    service_.playerRow(ticket_, statistic, [this, generation, statistic, done](const std::string& e, bool found,
                                                                               const LeaderboardRow& row) {
        if (!current(generation)) return;
        if (!e.empty()) return world_.log().error("leaderboard service: fetching the player's row of " + statistic + " failed: " + e);
        if (done) done(found ? std::optional<LeaderboardRow>(row) : std::nullopt);
    });
}

// Unlike the board fetches, this reports failure through done: nullopt when not logged in (at
// once, without a log line) or when the service answers with an error. Only an answer from an
// earlier session is dropped without a call.
void LeaderboardClient::startGame(const std::string& statistic, int mode,
                                  std::function<void(const std::optional<IssuedStart>&)> done) {
    if (!serviceLoggedIn_) {
        if (done) done(std::nullopt);
        return;
    }
    const unsigned generation = generation_;
    service_.startGame(ticket_, statistic, mode, [this, generation, statistic, done](const std::string& e, const IssuedStart& s) {
        if (!current(generation)) return;
        if (!e.empty()) world_.log().error("leaderboard service: no start for a game on " + statistic + ": " + e);
        if (done) done(e.empty() ? std::optional<IssuedStart>(s) : std::nullopt);
    });
}

// Follows startGame(): nullopt stands for no login or a service error, and an outdated answer
// calls nothing.
void LeaderboardClient::getDaily(std::function<void(const std::optional<DailyInfo>&)> done) {
    if (!serviceLoggedIn_) {
        if (done) done(std::nullopt);
        return;
    }
    const unsigned generation = generation_;
    service_.daily(ticket_, [this, generation, done](const std::string& e, const DailyInfo& info) {
        if (!current(generation)) return;
        if (!e.empty()) world_.log().error("leaderboard service: no daily challenge: " + e);
        if (done) done(e.empty() ? std::optional<DailyInfo>(info) : std::nullopt);
    });
}

// Takes neither board nor mode, unlike startGame(); the ticket is all that is sent. Failures reach
// done as nullopt.
void LeaderboardClient::getDailyStart(std::function<void(const std::optional<IssuedStart>&)> done) {
    if (!serviceLoggedIn_) {
        if (done) done(std::nullopt);
        return;
    }
    const unsigned generation = generation_;
    service_.dailyStart(ticket_, [this, generation, done](const std::string& e, const IssuedStart& s) {
        if (!current(generation)) return;
        if (!e.empty()) world_.log().error("leaderboard service: no start for the daily challenge: " + e);
        if (done) done(e.empty() ? std::optional<IssuedStart>(s) : std::nullopt);
    });
}

// Decides whether an id may be placed in a request path. Characters such as '/', '?' and '&' would
// change the path or its query, so "12?x" is refused at the '?', while "user_12" passes. "me"
// would name the logged-in player, and "." and ".." are path steps, so these are refused although
// their characters are allowed.
bool LeaderboardClient::isAccountId(const std::string& id) {
    if (id.empty() || id.size() > 64 || id == "me" || id == "." || id == "..") return false;
    for (const char c : id) {
        // Plain ASCII ranges, independent of the locale; a byte of a multi-byte UTF-8 character
        // matches none of them.
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                           c == '-' || c == '.';
        if (!plain) return false;
    }
    return true;
}

namespace {
/// Another player's id as it may go into a log line: quoted and escaped, so it cannot forge a line.
std::string shown(const std::string& id) { return nlohmann::json(id).dump(-1, ' ', true, nlohmann::json::error_handler_t::replace); }
}  // namespace

// Needs no service login and does not check the generation, so an answer still reaches done after
// a logOut(). A refused id or an error is logged and done is not called.
void LeaderboardClient::getUserName(const std::string& userId, std::function<void(const nlohmann::json&)> done) {
    if (!isAccountId(userId)) return world_.log().error("leaderboard client: not an account id: " + shown(userId));
    social_.api("/" + userId + "?fields=name", [this, userId, done](const GraphResult& r) {
        if (!r.error.empty()) return world_.log().error("leaderboard client: name of " + userId + ": " + r.error);
        if (done) done(r.resultDictionary);
    });
}

void LeaderboardClient::getUserPicture(const std::string& userId, int width, int height,
                                       std::function<void(const Picture&)> done) {
    if (!isAccountId(userId)) return world_.log().error("leaderboard client: not an account id: " + shown(userId));
    const std::string path = "/" + userId + "/picture?type=square&width=" + std::to_string(width) +
                             "&height=" + std::to_string(height);
    social_.api(path, [this, userId, done](const GraphResult& r) {
        // A missing texture is what marks failure here, whether or not the error text is filled.
        if (!r.texture) return world_.log().error("leaderboard client: picture of " + userId + ": " + r.error);
        if (done) done(*r.texture);
    });
}

void LeaderboardClient::share(std::function<void(ShareOutcome)> done) { share(shareContent, std::move(done)); }

// Needs only the social login, so sharing works while the service login is still running or has
// failed. done is told the outcome on each path, including at once when not logged in, and the
// answer is not tied to a generation.
void LeaderboardClient::share(const ShareLink& content, std::function<void(ShareOutcome)> done) {
    if (!socialLoggedIn_) {
        world_.log().error("leaderboard client: cannot share: not logged in to the social network");
        if (done) done(ShareOutcome::NotLoggedIn);
        return;
    }
    social_.shareLink(content, [this, done](const ShareResult& r) {
        // The error is tested before cancelled, so an answer with both set is reported as Failed.
        if (!r.error.empty()) {
            world_.log().error("leaderboard client: share failed: " + r.error);
            if (done) done(ShareOutcome::Failed);
            return;
        }
        world_.log().info(r.cancelled ? "leaderboard client: share cancelled" : "leaderboard client: shared");
        if (done) done(r.cancelled ? ShareOutcome::Cancelled : ShareOutcome::Shared);
    });
}

}  // namespace platform
