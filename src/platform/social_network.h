#pragma once
// The social network as the game sees it: initialisation, login with read permissions, logout, graph
// queries by path, link sharing and app events, each answered through a callback on the frame-loop thread.
//
// Our stand-in, LocalSocialNetwork, plays the network from a small data file of its own ("social.json"
// beside the store, shared by every store in that folder): the accounts, each with a name and a friends
// list, and per store (one player profile each) the account its player logs in as and the session it
// keeps. Like a phone's SDK it keeps that session on the device until logout, so a restart is still
// logged in. Pictures are drawn from the name (an initial on a colour derived from the id), never
// downloaded. Login and sharing ask the player through a dialog (SocialHost shows it in the window; the
// script driver answers it with `social-answer`).
//
// Access tokens stay inside the stand-in and the services that verify them; nothing here logs one.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/safe_file.h"
#include "platform/frame_queue.h"

namespace engine {
class Log;
}

namespace platform {

/// A picture as the network hands it over: the sprite id the art draws it from, at its pixel size.
struct Picture {
    std::string sprite;
    int width = 0;
    int height = 0;
};

struct LoginResult {
    std::string error;      ///< empty on success or cancel
    bool cancelled = false;
    std::string userId;     ///< the logged-in account, on success
};

struct GraphResult {
    std::string error;
    nlohmann::json resultDictionary = nlohmann::json::object();  ///< the parsed answer (an object)
    std::string rawResult;                                        ///< the answer as the network sent it
    std::optional<Picture> texture;                               ///< picture queries only
};

struct ShareResult {
    std::string error;
    bool cancelled = false;
    std::string rawResult;
};

/// A link post: content address, title, description; no photo.
struct ShareLink {
    std::string contentUrl;
    std::string title;
    std::string description;
    std::string pictureUrl;
};

struct AppEvent {
    std::string name;
    float value = 0;
    std::map<std::string, std::string> parameters;
};

class SocialNetwork {
public:
    virtual ~SocialNetwork() = default;
    virtual bool isInitialized() const = 0;
    /// `onInitComplete` once initialisation is over; `onHideGame(false)` while the network's own screens
    /// cover the game, `onHideGame(true)` when the game shows again. Only the first initialisation counts.
    virtual void init(std::function<void()> onInitComplete, std::function<void(bool shown)> onHideGame) = 0;
    virtual void activateApp() = 0;
    virtual void logInWithReadPermissions(const std::vector<std::string>& permissions,
                                          std::function<void(const LoginResult&)> done) = 0;
    virtual bool isLoggedIn() const = 0;
    /// The logged-in account's id; empty when logged out.
    virtual std::string userId() const = 0;
    /// The session's access token, for a service that verifies it with the network. Never log it.
    virtual std::string accessToken() const = 0;
    virtual void logOut() = 0;
    /// A GET graph query: "/me?fields=first_name", "/ID?fields=name", "/me/picture?type=square&width=W&height=H",
    /// "/ID/picture?...", "/me/friends".
    virtual void api(const std::string& path, std::function<void(const GraphResult&)> done) = 0;
    virtual void shareLink(const ShareLink& link, std::function<void(const ShareResult&)> done) = 0;
    virtual void logAppEvent(const std::string& name, float value, const std::map<std::string, std::string>& parameters) = 0;
};

/// What the network's own servers know, for a service that links its players to the network: whose token
/// this is, and who their friends are.
class SocialDirectory {
public:
    virtual ~SocialDirectory() = default;
    virtual std::optional<std::string> accountOfToken(const std::string& token) = 0;
    virtual std::vector<std::string> friendsOf(const std::string& accountId) = 0;
};

class LocalSocialNetwork : public SocialNetwork, public SocialDirectory {
public:
    /// The dialog the network shows now, waiting for the player's answer.
    struct Dialog {
        enum class Kind { Login, Share } kind;
        std::string accountName;  ///< who logs in (login), who shares (share)
        std::string title;        ///< the shared link's title (share)
    };
    enum class Answer { Accept, Cancel, Fail };
    struct Settings {
        int answerFrames = 10;  ///< how many frames a graph query takes
        int dialogFrames = 2;   ///< how many frames after the request the login or share dialog shows
        /// Set: access tokens are signed, "userId.expiry.HMAC-SHA256(key, userId.expiry)" in hex, expiring
        /// after 30 days, so a score server holding the same key can check whose they are without asking
        /// us. Empty: tokens are random and only this stand-in's directory knows them.
        std::string tokenKey;
        /// The network module that makes the macs (net/net_module.h); empty: where the game keeps it. Opened
        /// at the first signed token. Without it a login with a key fails rather than hand out a token the
        /// score server would refuse.
        std::string networkModule;
    };

    /// `dataFile` empty: the network lives in memory only. `profile` names this store's player profile.
    LocalSocialNetwork(engine::Log& log, FrameQueue::Clock frameNow, std::string dataFile, std::string profile);

    Settings& settings() { return settings_; }

    // --- the network's data (the script driver's `social-config`) ---
    /// Creates the account on first use, renames it otherwise.
    void putAccount(const std::string& id, const std::string& name);
    /// Makes two existing accounts friends (both ways). False when either is unknown.
    bool makeFriends(const std::string& a, const std::string& b);
    /// The account this profile's player logs in as (created, named after its id, when unknown).
    void setProfileAccount(const std::string& id);
    std::optional<std::string> nameOf(const std::string& id) const;

    // --- the dialog ---
    const std::optional<Dialog>& dialog() const { return dialog_; }
    /// The player's answer to the dialog shown now; false when none is shown. The result is delivered on
    /// a later pump, never inside this call.
    bool answer(Answer a);

    void pump() { queue_.pump(); }
    const std::vector<AppEvent>& events() const { return events_; }

    // SocialNetwork
    bool isInitialized() const override { return initialized_; }
    void init(std::function<void()> onInitComplete, std::function<void(bool)> onHideGame) override;
    void activateApp() override;
    void logInWithReadPermissions(const std::vector<std::string>& permissions,
                                  std::function<void(const LoginResult&)> done) override;
    bool isLoggedIn() const override;
    std::string userId() const override;
    std::string accessToken() const override;
    void logOut() override;
    void api(const std::string& path, std::function<void(const GraphResult&)> done) override;
    void shareLink(const ShareLink& link, std::function<void(const ShareResult&)> done) override;
    void logAppEvent(const std::string& name, float value, const std::map<std::string, std::string>& parameters) override;

    // SocialDirectory
    std::optional<std::string> accountOfToken(const std::string& token) override;
    std::vector<std::string> friendsOf(const std::string& accountId) override;

    /// The picture's sprite id for an account: "avatar:RRGGBB:I", the colour derived from the id and the
    /// name's initial.
    static std::string avatarSprite(const std::string& id, const std::string& name);

    /// How many times the data file was read and parsed: a look at an unchanged file reads nothing.
    int fileReads() const { return fileReads_; }

private:
    /// What the data file looked like when data_ was last read from it or written to it. Every write
    /// renames a new file over the old, so a change by any run shows as another file, size or time.
    struct FileStamp {
        bool exists = false;
        unsigned long long device = 0, inode = 0;
        long long size = 0, modifiedNs = 0, changedNs = 0;
        bool operator==(const FileStamp&) const = default;
    };
    std::optional<FileStamp> stampOfFile() const;
    /// Brings data_ up to the file; reads it only when its stamp differs from the one data_ came with.
    void load();
    void save();
    /// The folder's lock from the read of a change to its write (engine/safe_file.h): the other stores of the
    /// folder share the file, and two runs changing it at once would each write back what the other missed.
    /// Holds nest; the outermost takes and drops the lock.
    class Hold {
    public:
        explicit Hold(const LocalSocialNetwork& n);
        ~Hold();
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

    private:
        const LocalSocialNetwork& n_;
    };
    mutable int holds_ = 0;
    mutable std::unique_ptr<engine::FolderLock> lock_;
    nlohmann::json& profileEntry();
    /// The account of this profile, made on first need.
    std::string profileAccount();
    void showDialog(Dialog d);
    void closeDialog();
    GraphResult query(const std::string& path);

    engine::Log& log_;
    FrameQueue queue_;
    std::string file_;
    std::string profile_;
    Settings settings_;
    std::optional<FileStamp> loaded_;  ///< the file's stamp data_ matches; none: read at the next look
    int fileReads_ = 0;
    nlohmann::json data_;  // {"accounts": {id: {"name", "friends": [ids]}}, "profiles": {profile: {"account", "token"}}}
    bool initialized_ = false;
    std::function<void(bool)> onHideGame_;
    std::optional<Dialog> dialog_;
    std::function<void(Answer)> onAnswer_;
    std::vector<AppEvent> events_;
};

}  // namespace platform
