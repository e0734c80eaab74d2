/*
 * Adds the script commands that set up and drive the social network, the leaderboard screen and
 * the daily challenge, and builds the JSON a state dump shows of them. Settings go straight to the
 * platform services, while `scroll-end` and `slider` send touches through the world's queue and
 * let the driver run the frames that deliver them. An argument or a moment that does not fit
 * becomes a ScriptError, which ends the script's run. The state functions gather what the store,
 * the client and the live components hold, with null where there is nothing to report. socialState
 * also moves the caller's cursor, so one dump affects which events the next one lists.
 */
#include "app/social_commands.h"

#include <charconv>
#include <cmath>
#include <optional>

#include "app/script_driver.h"
#include "engine/log.h"
#include "engine/object.h"
#include "engine/widgets.h"
#include "engine/world.h"
#include "platform/social_services.h"
#include "game/game_manager.h"
#include "game/store_codec.h"
#include "platform/daily_day.h"
#include "social/daily_challenge.h"
#include "social/init_fb.h"
#include "social/leaderboard_entry.h"
#include "social/leaderboard_menu.h"

namespace app {

namespace {

using nlohmann::ordered_json;

// Carries out one `social-config` line; the caller has already made sure that a first argument
// exists. The word count is checked per subject, because `account` and `title-id` take the rest of
// the line, spaces included, and the others a fixed number of words.
void configure(engine::World& w, const CommandLine& c) {
    const std::string& what = c.arg(0);
    auto& network = platform::socialNetwork(w);
    if (what == "account") {
        // Only too few words are refused: the name is the rest of the line, so `social-config
        // account a1 Ann Lee` has four arguments and stores the name "Ann Lee" under a1.
        if (c.count() < 3) c.expectCount(3, 3);
        network.putAccount(c.arg(1), c.rest(2));
    } else if (what == "friends") {
        c.expectCount(3, 3);
        if (!network.makeFriends(c.arg(1), c.arg(2)))
            throw ScriptError("social-config friends: both accounts must exist and differ");
    } else if (what == "me") {
        c.expectCount(2, 2);
        network.setProfileAccount(c.arg(1));
    } else if (what == "service") {
        c.expectCount(2, 2);
        const std::string& how = c.arg(1);
        if (how != "ok" && how != "fail")
            throw ScriptError("social-config service: expected ok or fail, got " + engine::quoted(how));
        // The login switch below belongs to the embedded service's settings, so the command is
        // refused when a network service is in use instead of changing a setting that run does not
        // go by.
        if (platform::networkLeaderboardService(w))
            throw ScriptError("social-config service: this run talks to a score server; stop or start it instead");
        platform::leaderboardService(w).settings().loginSucceeds = how == "ok";
    } else if (what == "delay") {
        c.expectCount(2, 2);
        const int frames = c.intArg(1);
        if (frames < 1 || frames > 3600) throw ScriptError("social-config delay: frames must be 1 to 3600");
        // The social network gets the delay in either case; what follows passes the same number to
        // whichever leaderboard service the run has.
        network.settings().answerFrames = frames;
        // Headless, a score server's answers are handed over on the same frames as the embedded service's; a
        // window's script leaves them to come when they come (its frames never wait for the network).
        if (auto* remote = platform::networkLeaderboardService(w)) {
            if (remote->answersOnFrames()) remote->answerOnFrames(frames);
        } else {
            platform::leaderboardService(w).settings().answerFrames = frames;
        }
    } else if (what == "draws") {
        // The embedded service draws the day's seed and mode, and each game's seed, at random; a test that
        // must know which day it will get has them follow from N instead.
        c.expectCount(2, 2);
        if (platform::networkLeaderboardService(w))
            throw ScriptError("social-config draws: this run talks to a score server, which draws its own");
        uint64_t state = parseSeed(c.arg(1), "social-config draws");
        // The lambda owns its copy of the state and is mutable so that each draw can advance it.
        // The same N therefore gives the same sequence, and repeating the command starts it over.
        // Draws share one sequence, so the order in which they are made decides which value each
        // one gets.
        platform::leaderboardService(w).settings().drawSeed = [state]() mutable {
            // splitmix64
            uint64_t z = (state += 0x9e3779b97f4a7c15ull);
            // Only the addition above changes the stored state; the mixing works on the copy z.
            // Unsigned multiplication wraps modulo 2^64, which the algorithm relies on.
            z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
            z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
            return z ^ (z >> 31);
        };
    } else if (what == "title-id") {
        // No count is checked: with nothing after `title-id`, rest(1) gives an empty string and
        // that becomes the title id.
        platform::leaderboardClient(w).titleId = c.rest(1);
    } else {
        throw ScriptError("social-config: expected account, friends, me, service, delay, draws or title-id, got " +
                          engine::quoted(what));
    }
}

// Turns a missing screen into an error that names the command, so callers may use the reference
// without a null test. It should not be kept over a frame that could destroy the screen.
LeaderboardMenu& leaderboardMenu(engine::World& w, const char* command) {
    auto* menu = w.findComponent<LeaderboardMenu>();
    if (!menu) throw ScriptError(std::string(command) + ": there is no leaderboard screen");
    return *menu;
}

/// How a dump names a row's rank box: by the colour the row shows.
ordered_json boxOf(const LeaderboardEntry& e) {
    const auto* box = e.userPositionBox.get();
    if (!box) return nullptr;
    auto same = [&](const engine::Color& c) {
        // The match is exact in all four channels, with no tolerance, so a box whose colour is
        // even slightly off one of the row's three medal colours is reported as null.
        return box->color.r == c.r && box->color.g == c.g && box->color.b == c.b && box->color.a == c.a;
    };
    if (same(e.golden)) return "gold";
    if (same(e.silver)) return "silver";
    if (same(e.bronze)) return "bronze";
    return nullptr;
}

// An empty handle reads as empty text, which numberIn then reports as null.
std::string textOf(const engine::Handle<engine::Text>& t) { return t ? t->text : ""; }

// An object marked for destruction stays reachable until the frame ends, so a null test alone
// would still report it.
bool live(const engine::Object* o) { return o && !o->destroying(); }

/// A row's number as it shows, or null when the text is no number (not filled yet).
ordered_json numberIn(const std::string& text) {
    int v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // The whole text must be the number: "12" gives 12, while "12a" or "1,234" stops early and
    // gives null, as does a value too large for an int.
    if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return nullptr;
    return v;
}

}  // namespace

// The commands keep references to the driver and its world, not copies, so both must stay in place
// for as long as a command can run.
void addSocialCommands(ScriptDriver& driver) {
    engine::World& w = driver.world();
    driver.addCommand("social-config", [&w](const CommandLine& c) {
        if (c.count() < 1) c.expectCount(1, 1);
        configure(w, c);
    });
    // Another name for `frames N`, from when a run against a score server needed frames of its own: the
    // server's answers now come on the embedded service's frames, so any frames wait for them.
    driver.addCommand("social-frames", [&driver](const CommandLine& c) {
        // Going through execute leaves the checks to `frames`: `social-frames 5` runs `frames 5`,
        // and a missing or excessive count is reported under the name `frames`.
        driver.execute("frames " + c.rest(0));
    });
    driver.addCommand("social-answer", [&w](const CommandLine& c) {
        c.expectCount(1, 1);
        const std::string& how = c.arg(0);
        using A = platform::LocalSocialNetwork::Answer;
        // An unknown word leaves the optional empty, which keeps it apart from the three real
        // answers.
        const std::optional<A> answer = how == "accept"   ? std::optional(A::Accept)
                                        : how == "cancel" ? std::optional(A::Cancel)
                                        : how == "fail"   ? std::optional(A::Fail)
                                                          : std::nullopt;
        if (!answer) throw ScriptError("social-answer: expected accept, cancel or fail, got " + engine::quoted(how));
        // The answer is refused when no dialog waits for one. This command steps no frame itself,
        // so anything that follows from the answer on a later frame needs a `frames` line.
        if (!platform::socialNetwork(w).answer(*answer)) throw ScriptError("social-answer: no social network dialog is shown");
    });
    driver.addCommand("scroll-end", [&w, &driver](const CommandLine& c) {
        c.expectCount(0, 0);
        LeaderboardMenu& menu = leaderboardMenu(w, "scroll-end");
        const engine::ScrollView* view = menu._scrollRect.get();
        if (!view) throw ScriptError("scroll-end: the leaderboard has no scroll view");
        // A finger pushes the list up from the middle of the view, a little further than the list is long.
        const engine::Vec3 at = view->gameObject().position();
        // Start point, distance and step count are fixed before the first frame, so rows loaded
        // during the drag do not lengthen it; reaching the end of a list that grew takes another
        // `scroll-end`.
        const float distance = view->contentHeight + 1.0f;
        // Moves are at most half a unit long. A content height of 9 gives a distance of 10 and 20
        // moves, so 22 frames with the down and the up; an empty list of height 0 still gets 2
        // moves.
        const int steps = std::max(2, int(std::ceil(distance / 0.5f)));
        w.touchDown(at);
        driver.step();
        for (int i = 1; i <= steps; ++i) {
            // Each point is worked out from the start, not from the previous point, so rounding
            // does not build up over a long list. The frame after it delivers the move before the
            // next one is queued.
            w.touchMove({at.x, at.y + distance * float(i) / float(steps), 0});
            driver.step();
        }
        // The finger lifts where the last move ended, so the release adds no travel of its own.
        w.touchUp({at.x, at.y + distance, 0});
        driver.step();
    });
    // The daily challenge: `day` sets the run's day (the embedded service's too), `daily` starts or goes on
    // with the day's game as the main menu's button does.
    driver.addCommand("day", [&w](const CommandLine& c) {
        c.expectCount(1, 1);
        if (!platform::setDay(w, c.arg(0)))
            throw ScriptError("day: expected a day written YYYY-MM-DD, got " + engine::quoted(c.arg(0)));
    });
    driver.addCommand("daily", [&w](const CommandLine& c) {
        c.expectCount(0, 0);
        // Until a scene has been registered there is nothing to play in, so the script is told to
        // begin with `start`.
        if (w.sceneCount() == 0) throw ScriptError("daily: no scenes yet (begin with start)");
        playDailyChallenge(w);
    });
    driver.addCommand("slider", [&w, &driver](const CommandLine& c) {
        c.expectCount(1, 1);
        const double value = c.numberArg(0);
        if (!(value >= 0 && value <= 1)) throw ScriptError("slider: the value must be from 0 to 1");
        LeaderboardMenu& menu = leaderboardMenu(w, "slider");
        const engine::Slider* s = menu._filterSlider.get();
        if (!s) throw ScriptError("slider: the leaderboard has no filter slider");
        const engine::Object& o = s->gameObject();
        // The size is in the object's own units and the scale brings it to world units, where
        // touches are given. A mirrored object has a negative scale, hence the absolute value.
        const float width = s->size.x * std::fabs(o.lossyScale().x);
        // The object's position is taken as the middle of the track. With the centre at x 2, a
        // width of 4 and a value of 0.25, the tap lands at 2 - 2 + 1 = 1.
        const engine::Vec3 at{o.position().x - width * 0.5f + width * float(value), o.position().y, 0};
        driver.tap(at.x, at.y);
    });
}

// Builds the daily challenge's part of the dump from the store and from whichever of its
// components exist in the current scene.
ordered_json dailyState(engine::World& w) {
    const auto& store = w.store();
    // A key that is not in the store becomes null, which keeps it apart from a key stored with
    // empty text.
    const auto text = [&](const char* key) { return store.hasKey(key) ? ordered_json(store.getString(key)) : ordered_json(nullptr); };
    const GameManager* gm = GameManager::instance(w).get();
    ordered_json rank = nullptr;
    // The rank stays null unless the stored text parses, so a half-readable entry never shows up
    // as a partial object.
    if (const auto r = parseDailyRank(store.getString(kDailyRankKey)))
        rank = ordered_json{{"day", r->day}, {"rank", r->rank}, {"of", r->of}};
    const DailyResult* result = w.findComponent<DailyResult>();
    const DailyChallenge* button = w.findComponent<DailyChallenge>();
    // While a game manager exists its own answer decides `playing`; the store's is used only
    // without one. The result line counts only while its object is active in the hierarchy, so a
    // hidden one is null.
    return ordered_json{{"today", platform::today(w)},
                        {"playing", gm ? gm->playingDailyGame() : playingDaily(store)},
                        {"day", text(kDailyDayKey)},
                        {"kind", text(kDailyKindKey)},
                        {"board", text(kDailyBoardKey)},
                        {"done", text(kDailyDoneKey)},
                        {"rank", rank},
                        {"line", result && result->gameObject().activeInHierarchy() ? ordered_json(result->shown()) : ordered_json(nullptr)},
                        {"button", button && button->detailText ? ordered_json(button->detailText->text) : ordered_json(nullptr)}};
}

// Looks up the id stored for the save slot of the current game manager. Null means either that
// there is no game manager or that the slot has no id.
ordered_json issuedGameState(engine::World& w) {
    const GameManager* gm = GameManager::instance(w).get();
    if (!gm) return nullptr;
    const std::string id = w.store().getString(gameIdKey(gm->SaveSlot));
    return id.empty() ? ordered_json(nullptr) : ordered_json(id);
}

ordered_json socialState(engine::World& w, DumpCursor& cursor) {
    // Tested before any service is fetched, and before the cursor is touched, so a dump without
    // social services leaves the cursor as it was.
    if (!platform::socialServicesMade(w)) return nullptr;
    const auto& client = platform::leaderboardClient(w);
    auto& network = platform::socialNetwork(w);

    // The list's loaded rows, from what the list holds: only those near the view have an object.
    ordered_json rows = ordered_json::array();
    ordered_json rowObjects = ordered_json::array();
    ordered_json inView = ordered_json::array();
    ordered_json pinned = nullptr;
    const auto* menu = w.findComponent<LeaderboardMenu>();
    if (menu) {
        const auto objects = menu->liveRows();
        // Listed rows need not have an object, so the name limit comes from the first live row or
        // else from the pinned row. That passes listed names through ShownName with the limit a
        // displayed row uses; with neither row it is 0.
        const LeaderboardEntry* style = !objects.empty() ? objects.front().entry : menu->pinnedRow.get();
        const int nameLength = style ? style->maxNameLength : 0;
        const int n = int(menu->listed().size());
        for (int i = 0; i < n; ++i) {
            const auto& r = menu->listed()[size_t(i)];
            // Positions count from 0 and ranks from 1, so position 0 is rank 1. The box in these
            // entries follows from the rank alone, while the row objects below report the colour
            // they really have; comparing the two shows a row filled wrongly.
            const int rank = r.row.position + 1;
            rows.push_back(ordered_json{
                {"rank", rank},
                {"name", LeaderboardEntry::ShownName(r.name, nameLength)},
                {"score", r.row.value},
                {"own", r.own},
                {"box", rank == 1 ? ordered_json("gold") : rank == 2 ? ordered_json("silver")
                                                   : rank == 3 ? ordered_json("bronze") : ordered_json(nullptr)},
                {"verified", r.row.verified},
            });
        }
        // The objects as they show, with the place in the list each stands at (0 the first loaded row).
        for (const auto& l : objects) {
            const LeaderboardEntry& e = *l.entry;
            // Rows stand downwards from the list's origin, so the place is the negated height over
            // the spacing: a local y of -3.6 with a spacing of 1.2 gives 3. Rounding absorbs float
            // error and a small displacement.
            rowObjects.push_back(ordered_json{
                {"place", int(std::lround(-e.gameObject().localPosition().y / menu->rowSpacing))},
                {"rank", numberIn(textOf(e.userPositionText))},
                {"name", textOf(e.userNameText)},
                {"own", live(e.ownRowMarker.get()) && e.ownRowMarker->activeSelf()},
                {"box", boxOf(e)},
            });
        }
        // The ranks of the loaded rows wholly in sight (the pinned row covers the view's last place).
        if (const auto* view = menu->_scrollRect.get()) {
            const bool pin = menu->pinnedRow && menu->pinnedRow->gameObject().activeInHierarchy();
            // Both edges are measured downwards from the top of the list. With an offset of 2, a
            // view height of 6, a spacing of 1 and a pinned row, top is 2 and bottom is 7, so the
            // rows at index 2 to 6 are in view.
            const float top = view->offset, bottom = view->offset + view->size.y - (pin ? menu->rowSpacing : 0.0f);
            // Row i spans from i to i + 1 spacings, and both edges must lie inside. The small
            // slack keeps a row whose edge meets the view's edge from dropping out through
            // rounding. What is listed is the row's rank, not its index.
            for (int i = 0; i < n; ++i)
                if (menu->rowSpacing * float(i) >= top - 1e-3f && menu->rowSpacing * float(i + 1) <= bottom + 1e-3f)
                    inView.push_back(menu->listed()[size_t(i)].row.position + 1);
            // Filled in only while the pinned row is active and the menu has a scroll view;
            // otherwise `pinned` stays null.
            if (pin) {
                const LeaderboardEntry& e = *menu->pinnedRow;
                pinned = ordered_json{{"says", textOf(e.userNameText)},
                                      {"rank", numberIn(textOf(e.userPositionText))},
                                      {"score", numberIn(textOf(e.userScoreText))}};
            }
        }
    }
    ordered_json friends = ordered_json::array();
    const auto* social = w.findComponent<InitFb>();
    // Without the component or its list the loop is skipped and `friends` is an empty array. Rows
    // being destroyed are left out, so a list refilled in this frame does not show its old names
    // too.
    if (const engine::Object* list = social ? social->GetFriendsPos.get() : nullptr)
        for (const engine::Object* row : list->children())
            if (const auto* t = live(row) ? row->getComponent<engine::Text>() : nullptr) friends.push_back(t->text);

    ordered_json events = ordered_json::array();
    const auto& all = network.events();
    // Starts where the previous dump stopped. If 3 events were listed before and there are now 5,
    // only the ones at index 3 and 4 are added.
    for (size_t i = cursor.socialEvents; i < all.size(); ++i) {
        ordered_json params = ordered_json::object();
        for (const auto& [k, v] : all[i].parameters) params[k] = v;
        events.push_back(ordered_json{{"name", all[i].name}, {"value", all[i].value}, {"parameters", params}});
    }
    // Marks the events as reported; without this every dump would repeat the whole history.
    cursor.socialEvents = all.size();

    // Without a leaderboard screen `rows` is an empty array, but `rowObjects`, `inView` and the
    // other menu fields are null, which tells a missing screen from an empty list.
    return ordered_json{
        {"loggedIn", client.isLoggedOnSocial()},
        {"serviceLoggedIn", client.isLoggedOnService()},
        {"id", client.socialUserId().empty() ? ordered_json(nullptr) : ordered_json(client.socialUserId())},
        {"name", client.playerName()},
        {"rows", rows},
        {"canLoadMore", menu ? ordered_json(menu->_canLoadMoreEntries) : ordered_json(nullptr)},
        {"entries", menu ? ordered_json(menu->_entries) : ordered_json(nullptr)},
        {"board", menu ? ordered_json(menu->statistic) : ordered_json(nullptr)},
        {"rowObjects", menu ? rowObjects : ordered_json(nullptr)},
        {"inView", menu ? inView : ordered_json(nullptr)},
        {"pinned", pinned},
        {"pageOut", menu ? ordered_json(menu->pageOut()) : ordered_json(nullptr)},
        // The line that says why the list is empty (or that the login is under way), while it is shown.
        {"says", menu && live(menu->emptyListText.get() ? &menu->emptyListText->gameObject() : nullptr) &&
                         menu->emptyListText->gameObject().activeInHierarchy()
                     ? ordered_json(menu->emptyListText->text)
                     : ordered_json(nullptr)},
        {"friends", friends},
        {"events", events},
    };
}

}  // namespace app
