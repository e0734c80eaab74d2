/*
 * Plays a social network out of one JSON document, data_, which load() keeps in step with an
 * optional data file and save() writes back. A change takes a Hold, loads, edits and saves, so it
 * builds on the newest file and no other store writes in between. Requests from the game wait in
 * queue_ and read the data when they come due, not when they are asked. Login and sharing open a
 * dialog and leave a handler in onAnswer_; answer() closes the dialog and runs that handler, which
 * queues the result. The const accessors read data_ as it was last loaded, so code here calls
 * load() before relying on them.
 */
#include "platform/social_network.h"

#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "engine/log.h"
#include "net/hmac_sha256.h"
#include "net/net_module.h"

namespace platform {

using nlohmann::json;

namespace {

/// "first_name" of a full name: its first word.
std::string firstNameOf(const std::string& name) { return name.substr(0, name.find(' ')); }

/// A text member of an object; empty when `j` is no object or the member no text (a hand-edited file).
std::string textField(const json& j, const char* key) {
    if (!j.is_object()) return "";
    auto it = j.find(key);
    // The type check comes before get, which throws when the value is no string.
    return it != j.end() && it->is_string() ? it->get<std::string>() : "";
}

// Two lowercase digits per byte, high half first: 0xAF gives 10 and 15, so "af".
std::string hexOf(const unsigned char* bytes, size_t n) {
    static const char* hex = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < n; ++i) {
        out += hex[bytes[i] >> 4];
        out += hex[bytes[i] & 15];
    }
    return out;
}

/// "userId.expiry.mac": the mac is HMAC-SHA256 over "userId.expiry" under the shared key, made by `mac`;
/// nothing when it could not be made.
template <class Mac>
std::optional<std::string> signedToken(const std::string& key, const std::string& userId, Mac&& mac) {
    // The expiry is in whole seconds since the epoch, 30 * 24 * 3600 = 2592000 after now. The
    // system clock is used because whoever checks the token compares it with their own wall time.
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    const long long expiry = std::chrono::duration_cast<std::chrono::seconds>(now).count() + 30LL * 24 * 3600;
    // The mac covers exactly this text, and the same text is put in front of it, so a checker can
    // recompute the mac from the token alone and the key.
    const std::string text = userId + "." + std::to_string(expiry);
    const std::optional<std::array<unsigned char, 32>> made = mac(key, text);
    if (!made) return std::nullopt;
    return text + "." + hexOf(made->data(), made->size());
}

// Each draw keeps four bits, so the 32 digits carry 128 bits. The token says nothing about its
// account; it is found again only by looking through the profiles.
std::string newToken() {
    std::random_device rd;
    std::string t;
    static const char* hex = "0123456789abcdef";
    for (int i = 0; i < 32; ++i) t += hex[rd() % 16];
    return t;
}

/// "a=1&b=2" as a map.
std::map<std::string, std::string> queryOf(const std::string& q) {
    std::map<std::string, std::string> out;
    std::stringstream in(q);
    std::string pair;
    // A piece without '=' becomes a key with an empty value, a repeated key keeps its last value,
    // and an empty query gives an empty map. Nothing is percent-decoded.
    while (std::getline(in, pair, '&')) {
        const size_t eq = pair.find('=');
        out[pair.substr(0, eq)] = eq == std::string::npos ? "" : pair.substr(eq + 1);
    }
    return out;
}

// A picture side in pixels, from 1 to 1024. Anything else falls back to 50: a missing key, "0",
// "2000", or text that makes stoi throw. stoi stops at the first non-digit, so "64px" counts as
// 64.
int sizeParam(const std::map<std::string, std::string>& q, const char* key) {
    auto it = q.find(key);
    if (it == q.end()) return 50;
    try {
        const int v = std::stoi(it->second);
        return v > 0 && v <= 1024 ? v : 50;
    } catch (...) {
        return 50;
    }
}

}  // namespace

LocalSocialNetwork::LocalSocialNetwork(engine::Log& log, FrameQueue::Clock frameNow, std::string dataFile,
                                       std::string profile)
    : log_(log), queue_(std::move(frameNow)), file_(std::move(dataFile)), profile_(std::move(profile)) {
    // Makes data_ an object with both members before anyone calls a const accessor; those index
    // "accounts" and "profiles" directly and may not meet a null document.
    load();
}

// Three outcomes: a filled stamp, a default stamp when there is no file, and nullopt when the file
// could not be examined. load() must not take the last for "no file", or it would settle on an
// empty network.
std::optional<LocalSocialNetwork::FileStamp> LocalSocialNetwork::stampOfFile() const {
    struct stat st {};
    if (::stat(file_.c_str(), &st) != 0) {
        if (errno == ENOENT) return FileStamp{};  // no file yet: a known state, the empty network
        return std::nullopt;
    }
    FileStamp s;
    s.exists = true;
    // Device and inode tell a renamed-in file from the old one even when size and times agree.
    s.device = static_cast<unsigned long long>(st.st_dev);
    s.inode = static_cast<unsigned long long>(st.st_ino);
    s.size = static_cast<long long>(st.st_size);
#if defined(__APPLE__)
    // Seconds and nanoseconds are joined in one 64-bit count; the platforms differ only in the
    // names of the stat fields.
    s.modifiedNs = static_cast<long long>(st.st_mtimespec.tv_sec) * 1000000000LL + st.st_mtimespec.tv_nsec;
    s.changedNs = static_cast<long long>(st.st_ctimespec.tv_sec) * 1000000000LL + st.st_ctimespec.tv_nsec;
#else
    s.modifiedNs = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
    s.changedNs = static_cast<long long>(st.st_ctim.tv_sec) * 1000000000LL + st.st_ctim.tv_nsec;
#endif
    return s;
}

void LocalSocialNetwork::load() {
    // Without a file the data lives in memory for the run; with one, every look checks it, so two runs
    // beside each other see each other's accounts and sessions. Only a changed file is read again: a page
    // of the leaderboard asks for a name and a picture per row, and the file grows with the players.
    const json empty{{"accounts", json::object()}, {"profiles", json::object()}};
    // In memory, data_ is filled once and then left alone; resetting it here would drop the
    // accounts at the next look.
    if (file_.empty()) {
        if (data_.is_null()) data_ = empty;
        return;
    }
    // The test for a set loaded_ matters: two empty optionals compare equal, so an unreadable
    // stamp would otherwise pass for an unchanged file.
    if (loaded_ && stampOfFile() == loaded_) return;
    // Read under the folder's lock, so the stamp taken is the one of the file read, not of a write that
    // lands between the two.
    const Hold hold(*this);
    // Looked at again because another store may have written while this one waited for the lock.
    // When the caller already has a Hold, this one only nests.
    const std::optional<FileStamp> stamp = stampOfFile();
    if (loaded_ && stamp == loaded_) return;
    // Cleared before the read, so each path that does not end in a known state leaves the next
    // look to read again.
    loaded_.reset();
    std::ifstream in(file_);
    if (!in) {
        data_ = empty;
        // Only a file that is really absent is remembered. One that exists but would not open is
        // tried again at the next look.
        if (stamp && !stamp->exists) loaded_ = stamp;
        return;
    }
    ++fileReads_;
    // With exceptions off, broken text gives a discarded value, which fails the object test below
    // just as a wrong shape does.
    json read = json::parse(in, nullptr, false);
    if (read.is_object() && read.contains("accounts") && read["accounts"].is_object() && read.contains("profiles") &&
        read["profiles"].is_object()) {
        // Replaces the whole document, so references into data_ taken before a load() are dead.
        // Callers load first and take their references afterwards.
        data_ = std::move(read);
        loaded_ = stamp;
    } else {
        // loaded_ stays empty here; once the file is moved away, the next look finds none and
        // records that state.
        data_ = empty;
        // Kept aside, not overwritten: someone may want its accounts back.
        const std::string aside = file_ + ".damaged";
        std::error_code ec;
        std::filesystem::rename(file_, aside, ec);
        log_.error("social network: " + file_ + " is not a social data file; moved to " + aside +
                   ", starting with no accounts");
    }
}

void LocalSocialNetwork::save() {
    if (file_.empty()) return;
    // Written to a file of its own, synced and renamed over, so a crash or a full disk never leaves half a
    // file for the other stores to read. What was written is what data_ holds: no need to read it back.
    // A failed write leaves data_ ahead of the file, so the next look reads the file again.
    loaded_.reset();
    if (std::string why; !engine::writeFileAtomically(file_, data_.dump(1) + "\n", why)) {
        log_.error("social network: " + why);
        return;
    }
    // Only under the lock is the file on disk surely the one just written. Without it the stamp
    // could belong to another store's write, whose contents data_ would then never pick up.
    if (holds_ > 0) loaded_ = stampOfFile();
}

LocalSocialNetwork::Hold::Hold(const LocalSocialNetwork& n) : n_(n) {
    // The count goes up even when no lock is taken, so the destructor can always count down. Only
    // the outermost Hold of a network with a file goes on to lock.
    if (n_.holds_++ > 0 || n_.file_.empty()) return;
    const std::filesystem::path folder = std::filesystem::path(n_.file_).parent_path();
    // A bare file name has an empty parent path, which stands for the current folder.
    n_.lock_ = std::make_unique<engine::FolderLock>(folder.empty() ? "." : folder.string());
}

LocalSocialNetwork::Hold::~Hold() {
    // Inner Holds leave the lock in place. For a network in memory lock_ is already null and the
    // reset does nothing.
    if (--n_.holds_ == 0) n_.lock_.reset();
}

void LocalSocialNetwork::putAccount(const std::string& id, const std::string& name) {
    const Hold hold(*this);
    load();
    // Indexing creates a null entry for an unknown id, which the next line turns into an object. A
    // rename keeps the friends list already there.
    json& a = data_["accounts"][id];
    if (!a.is_object()) a = json::object();
    a["name"] = name;
    if (!a.contains("friends") || !a["friends"].is_array()) a["friends"] = json::array();
    save();
}

bool LocalSocialNetwork::makeFriends(const std::string& a, const std::string& b) {
    const Hold hold(*this);
    load();
    json& accounts = data_["accounts"];
    // Both ids are checked before either list is touched, so a friendship is never stored one way
    // only. An account cannot befriend itself.
    if (a == b || !accounts.contains(a) || !accounts.contains(b)) return false;
    auto add = [&](const std::string& to, const std::string& who) {
        // Repairs an entry that is no object, naming it after its id, since indexing it by
        // "friends" would throw.
        if (!accounts[to].is_object()) accounts[to] = json{{"name", to}};
        json& list = accounts[to]["friends"];
        if (!list.is_array()) list = json::array();
        // A friend already listed is not added twice, so repeating the call changes nothing and
        // still returns true.
        for (const auto& f : list)
            if (f == who) return;
        list.push_back(who);
    };
    add(a, b);
    add(b, a);
    save();
    return true;
}

void LocalSocialNetwork::setProfileAccount(const std::string& id) {
    const Hold hold(*this);
    load();
    if (!data_["accounts"].contains(id)) data_["accounts"][id] = json{{"name", id}, {"friends", json::array()}};
    // The old account has to be compared before the new one is written; the other way round they
    // would always match and the former account's token would stay.
    json& p = profileEntry();
    if (textField(p, "account") != id) p.erase("token");  // a session belongs to the account it was made for
    p["account"] = id;
    save();
}

// nullopt means no such account; an account whose name is missing or no text gives an empty
// string. The contains test must come first, as a const json may not be indexed by a missing key.
std::optional<std::string> LocalSocialNetwork::nameOf(const std::string& id) const {
    const json& accounts = data_["accounts"];
    if (!accounts.contains(id)) return std::nullopt;
    return textField(accounts[id], "name");
}

// Creates or repairs this profile's entry in data_ without saving it. The reference holds until
// the next load() replaces the document.
json& LocalSocialNetwork::profileEntry() {
    json& p = data_["profiles"][profile_];
    if (!p.is_object()) p = json::object();
    return p;
}

// Expects the caller to hold the lock and to have loaded, because it may add an account and save.
std::string LocalSocialNetwork::profileAccount() {
    json& p = profileEntry();
    std::string id = textField(p, "account");
    if (id.empty() || !data_["accounts"].contains(id)) {
        // A profile that never logged in gets an account of its own, as a player signing up would.
        const size_t n = data_["accounts"].size() + 1;
        // The number is the account count plus one, which may be taken: with "player1" and
        // "player3" present, n is 3 and the id becomes "player3x", named "Player 3".
        id = "player" + std::to_string(n);
        while (data_["accounts"].contains(id)) id += "x";
        data_["accounts"][id] = json{{"name", "Player " + std::to_string(n)}, {"friends", json::array()}};
        p["account"] = id;
        save();
    }
    return id;
}

std::string LocalSocialNetwork::avatarSprite(const std::string& id, const std::string& name) {
    // FNV-1a of the id picks a hue; the colour is kept mid-bright so a white initial reads on it.
    uint32_t h = 2166136261u;
    for (unsigned char c : id) h = (h ^ c) * 16777619u;
    // The hue runs from 0 to just under 6, one unit for each sixth of the colour circle; its whole
    // part picks the case below.
    const float hue = float(h % 360) / 60.0f;
    const float s = 0.55f, v = 0.78f;
    // HSV to RGB: c is the strongest channel's lead, x the middle one's, and m the base added to
    // all three. With these constants each channel lands between 89 and 198; hue 0 gives C65959.
    const float c = v * s, x = c * (1 - std::abs(std::fmod(hue, 2.0f) - 1)), m = v - c;
    float r = 0, g = 0, b = 0;
    switch (int(hue)) {
        case 0: r = c, g = x; break;
        case 1: r = x, g = c; break;
        case 2: g = c, b = x; break;
        case 3: g = x, b = c; break;
        case 4: r = x, b = c; break;
        default: r = c, b = x; break;
    }
    char colour[8];
    std::snprintf(colour, sizeof colour, "%02X%02X%02X", int((r + m) * 255), int((g + m) * 255), int((b + m) * 255));
    char initial = name.empty() ? '?' : name[0];
    if (initial >= 'a' && initial <= 'z') initial = char(initial - 'a' + 'A');
    return std::string("avatar:") + colour + ":" + initial;
}

void LocalSocialNetwork::init(std::function<void()> onInitComplete, std::function<void(bool)> onHideGame) {
    // A later call keeps the first onHideGame but still gets its completion callback, queued as
    // the first one was.
    if (initialized_) {
        if (onInitComplete) queue_.after(1, std::move(onInitComplete));
        return;
    }
    initialized_ = true;
    onHideGame_ = std::move(onHideGame);
    log_.info("social network: initialised");
    if (onInitComplete) queue_.after(1, std::move(onInitComplete));
}

void LocalSocialNetwork::activateApp() { logAppEvent("fb_mobile_activate_app", 0, {}); }

bool LocalSocialNetwork::isLoggedIn() const { return !accessToken().empty(); }

// An account may be set for the profile without a session, so the id is given out only while a
// token is stored.
std::string LocalSocialNetwork::userId() const {
    const json& profiles = data_["profiles"];
    if (!profiles.contains(profile_) || accessToken().empty()) return "";
    return textField(profiles[profile_], "account");
}

std::string LocalSocialNetwork::accessToken() const {
    const json& profiles = data_["profiles"];
    if (!profiles.contains(profile_)) return "";
    return textField(profiles[profile_], "token");
}

void LocalSocialNetwork::logOut() {
    const Hold hold(*this);
    load();
    // Only the token goes; the account stays, so the next login offers the same one.
    profileEntry().erase("token");
    save();
    log_.info("social network: logged out");
}

// Runs the game's hide callback before the caller has set onAnswer_, so an answer given from
// inside that callback is refused.
void LocalSocialNetwork::showDialog(Dialog d) {
    dialog_ = std::move(d);
    if (onHideGame_) onHideGame_(false);
}

void LocalSocialNetwork::closeDialog() {
    dialog_.reset();
    onAnswer_ = nullptr;
    if (onHideGame_) onHideGame_(true);
}

bool LocalSocialNetwork::answer(Answer a) {
    if (!dialog_ || !onAnswer_) return false;
    // Moved out first because closeDialog() clears onAnswer_. The dialog is gone and the game
    // shown again before the handler runs.
    auto then = std::move(onAnswer_);
    closeDialog();
    then(a);
    return true;
}

void LocalSocialNetwork::logInWithReadPermissions(const std::vector<std::string>& permissions,
                                                  std::function<void(const LoginResult&)> done) {
    // Each outcome, early refusals included, goes through the queue, so `done` never runs inside
    // the call that asked.
    auto deliver = [this, done](LoginResult r) {
        queue_.after(1, [done, r] {
            if (done) done(r);
        });
    };
    if (!initialized_) return deliver({"the social network is not initialised", false, ""});
    std::string asked;
    for (const auto& p : permissions) asked += (asked.empty() ? "" : ",") + p;
    log_.info("social network: login asked for " + asked);
    load();
    // An existing session succeeds at once, without a dialog and whatever permissions were asked.
    if (isLoggedIn()) return deliver({"", false, userId()});
    queue_.after(settings_.dialogFrames, [this, deliver] {
        // Checked when the dialog is due, because two requests can be waiting before either has
        // opened one.
        if (dialog_) return deliver({"another social network dialog is open", false, ""});
        std::string id;
        {
            // The lock covers only picking the account. It is released before the dialog shows, so
            // other stores are not blocked while the player decides.
            const Hold hold(*this);
            load();
            id = profileAccount();
        }
        showDialog({Dialog::Kind::Login, nameOf(id).value_or(id), ""});
        // The id is captured by value: the session is made for the account the dialog named, even
        // if the profile's account changes meanwhile.
        onAnswer_ = [this, deliver, id](Answer a) {
            if (a == Answer::Cancel) return deliver({"", true, ""});
            if (a == Answer::Fail) return deliver({"the social network could not be reached", false, ""});
            std::string token;
            if (settings_.tokenKey.empty()) {
                token = newToken();
            } else {
#if defined(__EMSCRIPTEN__)
                // No module to open here: the mac is our own (net/hmac_sha256.h), the same one OpenSSL makes.
                const auto signedOne = signedToken(settings_.tokenKey, id, [](const std::string& k, const std::string& t) {
                    return std::optional<std::array<unsigned char, 32>>(net::hmacSha256(k, t));
                });
#else
                const net::Module& module = net::Module::game(settings_.networkModule);
                // The error is logged but does not end the login here; a mac that cannot be made
                // does, below.
                if (!module.ok()) log_.error("network: " + module.error());
                const auto signedOne = signedToken(settings_.tokenKey, id, [&module](const std::string& k, const std::string& t) {
                    return module.hmacSha256(k, t);
                });
#endif
                if (!signedOne) return deliver({"the access token cannot be signed", false, ""});
                token = *signedOne;
            }
            {
                // Time has passed since the dialog opened and other stores may have written, so
                // the file is loaded again before the session goes in. It is stored before success
                // is queued.
                const Hold hold(*this);
                load();
                profileEntry()["account"] = id;
                profileEntry()["token"] = token;
                save();
            }
            log_.info("social network: logged in");
            deliver({"", false, id});
        };
    });
}

GraphResult LocalSocialNetwork::query(const std::string& path) {
    GraphResult r;
    load();
    // The session is tested when the query comes due, so a logout after the request still makes it
    // fail.
    if (!isLoggedIn()) {
        r.error = "not logged in";
        return r;
    }
    const size_t q = path.find('?');
    const std::string where = path.substr(0, q);
    const auto params = queryOf(q == std::string::npos ? "" : path.substr(q + 1));
    // "/ID" or "/ID/EDGE"
    if (where.size() < 2 || where[0] != '/') {
        r.error = "unknown path " + where;
        return r;
    }
    // For "/me/picture?width=64" the path is "/me/picture" and the second slash is at 3, so the id
    // is "me" and the edge "picture". "/me" and "/me/" both have an empty edge.
    const size_t slash = where.find('/', 1);
    std::string id = where.substr(1, slash == std::string::npos ? std::string::npos : slash - 1);
    const std::string edge = slash == std::string::npos ? "" : where.substr(slash + 1);
    // Replaced before the lookup, so answers carry the real account id and never "me".
    if (id == "me") id = userId();
    const auto name = nameOf(id);
    if (!name) {
        r.error = "unknown user";
        return r;
    }
    if (edge.empty()) {
        // The id is in the answer whether asked for or not; fields other than the two names are
        // ignored.
        r.resultDictionary = json{{"id", id}};
        const auto fields = params.count("fields") ? params.at("fields") : std::string("id,name");
        std::stringstream in(fields);
        std::string f;
        while (std::getline(in, f, ',')) {
            if (f == "name") r.resultDictionary["name"] = *name;
            if (f == "first_name") r.resultDictionary["first_name"] = firstNameOf(*name);
        }
    } else if (edge == "picture") {
        // The picture itself travels in `texture`; the dictionary only repeats its size after the
        // limits were applied.
        r.texture = Picture{avatarSprite(id, *name), sizeParam(params, "width"), sizeParam(params, "height")};
        r.resultDictionary = json{{"width", r.texture->width}, {"height", r.texture->height}};
    } else if (edge == "friends") {
        json list = json::array();
        // A listed friend without an account is still returned, with the id as the name.
        for (const auto& f : friendsOf(id)) list.push_back(json{{"id", f}, {"name", nameOf(f).value_or(f)}});
        r.resultDictionary = json{{"data", list}};
    } else {
        r.error = "unknown edge " + edge;
        return r;
    }
    // Written from the finished dictionary so the two agree. The error paths return earlier and
    // leave it empty.
    r.rawResult = r.resultDictionary.dump();
    return r;
}

// Path and callback are copied, since the query runs settings_.answerFrames later, when the
// caller's arguments may be gone.
void LocalSocialNetwork::api(const std::string& path, std::function<void(const GraphResult&)> done) {
    queue_.after(settings_.answerFrames, [this, path, done] {
        const GraphResult r = query(path);
        if (done) done(r);
    });
}

void LocalSocialNetwork::shareLink(const ShareLink& link, std::function<void(const ShareResult&)> done) {
    auto deliver = [this, done](ShareResult r) {
        queue_.after(1, [done, r] {
            if (done) done(r);
        });
    };
    if (!initialized_) return deliver({"the social network is not initialised", false, ""});
    queue_.after(settings_.dialogFrames, [this, link, deliver] {
        // Needed before isLoggedIn(), which reads data_ without looking at the file.
        load();
        if (dialog_) return deliver({"another social network dialog is open", false, ""});
        if (!isLoggedIn()) return deliver({"not logged in", false, ""});
        const std::string id = userId();
        showDialog({Dialog::Kind::Share, nameOf(id).value_or(id), link.title});
        onAnswer_ = [deliver, link](Answer a) {
            if (a == Answer::Cancel) return deliver({"", true, R"({"cancelled":true})"});
            if (a == Answer::Fail) return deliver({"the link could not be shared", false, ""});
            // Accepting stores nothing; the content address only comes back in the raw result,
            // under "posted".
            deliver({"", false, json{{"posted", link.contentUrl}}.dump()});
        };
    });
}

void LocalSocialNetwork::logAppEvent(const std::string& name, float value,
                                     const std::map<std::string, std::string>& parameters) {
    // Kept in memory for the run, in call order, and never written to the data file. It works
    // before init() too.
    events_.push_back({name, value, parameters});
}

std::optional<std::string> LocalSocialNetwork::accountOfToken(const std::string& token) {
    // A logged-out profile's token reads as an empty string, so an empty token would match the
    // first such profile.
    if (token.empty()) return std::nullopt;
    load();
    for (const auto& [profile, p] : data_["profiles"].items())
        if (textField(p, "token") == token) return textField(p, "account");
    return std::nullopt;
}

std::vector<std::string> LocalSocialNetwork::friendsOf(const std::string& accountId) {
    load();
    std::vector<std::string> out;
    const json& accounts = data_["accounts"];
    if (!accounts.contains(accountId)) return out;
    const json& account = accounts[accountId];
    // An unknown account and one without a proper friends list both give an empty list, and
    // entries that are no text are left out, so a hand-edited file cannot make this throw.
    if (!account.is_object() || !account.contains("friends") || !account["friends"].is_array()) return out;
    for (const auto& f : account["friends"])
        if (f.is_string()) out.push_back(f.get<std::string>());
    return out;
}

}  // namespace platform
