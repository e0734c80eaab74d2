// The leaderboard screen "02_LeaderboardMenu": pages, paging, the filter, rank boxes, the player's own row,
// and what an empty list says. Other players post from stores of their own beside the test's store.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <set>

#include "screens/keyboard_play.h"
#include "seams/toast_seam.h"
#include "social/image_utils.h"
#include "social/leaderboard_entry.h"
#include "social/leaderboard_menu.h"
#include "social_fixture.h"

namespace socialtest {
namespace {

class LeaderboardMenuTest : public SocialTest {
public:
    LeaderboardMenu* menu() { return world().findComponent<LeaderboardMenu>(); }

    /// A loaded row of the list as it shows: read off its object where it has one (near the view), else
    /// what its object would show once scrolled to.
    struct Row {
        std::string rank, name, score, picture;
        bool own = false;
    };
    /// The list's loaded rows, top down.
    std::vector<Row> rows() {
        std::vector<Row> out;
        for (const auto& r : menu()->listed()) {
            out.push_back({std::to_string(r.row.position + 1), LeaderboardEntry::ShownName(r.name, 12),
                           std::to_string(r.row.value), r.picture ? r.picture->texture : "avatar.none", r.own});
        }
        for (const auto& live : menu()->liveRows()) {
            LeaderboardEntry& e = *live.entry;
            out.at(size_t(live.index)) = {e.userPositionText->text, e.userNameText->text, e.userScoreText->text,
                                          e.userPictureImage->sprite, e.ownRowMarker->activeSelf()};
        }
        return out;
    }
    /// The row objects there are, top down.
    std::vector<LeaderboardEntry*> rowObjects() {
        std::vector<LeaderboardEntry*> out;
        for (engine::Object* c : menu()->_leaderboardEntryParent->children())
            if (!c->destroying() && c->activeSelf())
                if (auto* e = c->getComponent<LeaderboardEntry>()) out.push_back(e);
        std::sort(out.begin(), out.end(), [](LeaderboardEntry* a, LeaderboardEntry* b) {
            return a->gameObject().localPosition().y > b->gameObject().localPosition().y;
        });
        return out;
    }
    std::vector<std::string> ranks() {
        std::vector<std::string> out;
        for (const auto& r : rows()) out.push_back(r.rank);
        return out;
    }
    bool requestOut() { return menu()->_scrollRect->verticalLocked; }
    void waitForPage() {
        ASSERT_TRUE(until([&] { return !requestOut(); }, 30)) << "no page arrived";
        frames(12);  // names and pictures of the rows
    }

    /// "me" (Mia Moss, 5 points) logs in and opens the leaderboard; its first (friends) page arrives.
    void openAsMe(int myScore = 5) {
        logInFromLoginScreen("me", "Mia Moss");
        client().postStatistic("Default", myScore, nullptr);
        frames(12);
        open("02_LeaderboardMenu");
        waitForPage();
    }
    /// The slider to everyone, and that page.
    void showEveryone() {
        menu()->_filterSlider->value = 1;
        frames(1);
        waitForPage();
    }
    /// The scrollbar to `value`, as scrolling would set it.
    void scrollTo(float value) {
        menu()->_leaderboardScrollbar->value = value;
        frames(1);
    }
};

std::vector<Player> players(int n, int best) {
    std::vector<Player> out;
    for (int i = 0; i < n; ++i) {
        std::string id = "p", name = "Player ";
        id += std::to_string(i + 1);
        name += char('A' + i);
        out.push_back({id, name, best - i});
    }
    return out;
}

TEST_F(LeaderboardMenuTest, AShortFirstPageEndsPagingAndTheEndOfTheListAsksForNothing) {
    network().putAccount("me", "Mia Moss");
    seedScores(players(3, 100), "me");
    openAsMe();
    EXPECT_EQ(ranks(), (std::vector<std::string>{"1", "2", "3", "4"}));
    EXPECT_FALSE(menu()->_canLoadMoreEntries);
    scrollTo(0);
    EXPECT_FALSE(requestOut());
    EXPECT_EQ(menu()->_entries, 4);
}

TEST_F(LeaderboardMenuTest, AFullPageKeepsPagingAndAnEmptyNextPageEndsIt) {
    network().putAccount("me", "Mia Moss");
    seedScores(players(9, 100), "me");
    openAsMe();
    ASSERT_EQ(rows().size(), 10u);
    EXPECT_TRUE(menu()->_canLoadMoreEntries);
    scrollTo(0);
    EXPECT_TRUE(requestOut()) << "the end of a full page asks for the next";
    waitForPage();
    EXPECT_EQ(rows().size(), 10u);
    EXPECT_FALSE(menu()->_canLoadMoreEntries);
}

TEST_F(LeaderboardMenuTest, AfterSwitchingToEveryoneTheFirstPageStartsAtRankOneAndTheNextRightAfterIt) {
    network().putAccount("me", "Mia Moss");
    seedScores(players(12, 100));
    openAsMe();
    EXPECT_EQ(ranks(), (std::vector<std::string>{"1"})) << "friends: nobody but me";
    showEveryone();
    ASSERT_EQ(rows().size(), 10u);
    EXPECT_EQ(rows()[0].rank, "1");
    EXPECT_EQ(rows()[0].name, "Player A");
    EXPECT_EQ(rows()[0].score, "100");
    scrollTo(0);
    waitForPage();
    EXPECT_EQ(ranks(), (std::vector<std::string>{"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13"}));
    EXPECT_EQ(rows()[12].name, "Mia Moss");
    EXPECT_FALSE(menu()->_canLoadMoreEntries);
}

TEST_F(LeaderboardMenuTest, OnlyAScrollbarAtExactlyZeroAsksForTheNextPage) {
    network().putAccount("me", "Mia Moss");
    seedScores(players(9, 100), "me");
    openAsMe();
    ASSERT_TRUE(menu()->_canLoadMoreEntries);
    for (float nearly : {0.001f, 1e-6f, 0.5f}) {
        scrollTo(nearly);
        EXPECT_FALSE(requestOut()) << nearly;
    }
    scrollTo(0);
    EXPECT_TRUE(requestOut());
}

TEST_F(LeaderboardMenuTest, WhileAPageIsOutTheEndOfTheListAsksForNoOther) {
    network().putAccount("me", "Mia Moss");
    seedScores(players(24, 100));
    openAsMe();
    showEveryone();
    scrollTo(0);
    ASSERT_TRUE(requestOut());
    // The end reached again before the page came (the bar moved by something other than the locked list).
    scrollTo(0.5f);
    scrollTo(0);
    waitForPage();
    frames(30);  // a second page, had one been asked for
    std::vector<std::string> expected;
    for (int rank = 1; rank <= 20; ++rank) expected.push_back(std::to_string(rank));
    EXPECT_EQ(ranks(), expected) << "one page, once";
    EXPECT_FALSE(menu()->pageOut());
}

TEST_F(LeaderboardMenuTest, AFingerThatDraggedTheListToItsEndAsksForOnePageAndHoldsItTillItLifts) {
    network().putAccount("me", "Mia Moss");
    seedScores(players(24, 100));
    openAsMe();
    showEveryone();
    engine::ScrollView& view = *menu()->_scrollRect;
    const engine::Vec3 at = view.gameObject().position();
    rt->touchDown(at);
    frames(1);
    // Far past the end, and on while the page comes: the drag does not run on into the new rows.
    float oldEnd = -1;
    for (int i = 1; i <= 40; ++i) {
        rt->touchMove({at.x, at.y + 0.5f * float(i), 0});
        frames(1);
        if (oldEnd < 0 && requestOut()) oldEnd = view.maxOffset();
    }
    EXPECT_EQ(menu()->_entries, 20);
    EXPECT_FLOAT_EQ(view.offset, oldEnd) << "held at the old end";
    EXPECT_TRUE(view.verticalLocked) << "held until the finger lifts";
    rt->touchUp({at.x, at.y + 20, 0});
    frames(1);
    EXPECT_FALSE(view.verticalLocked);
    frames(30);
    EXPECT_EQ(menu()->_entries, 20) << "no second page for the same drag";
}

/// `n` players "Player 1" … "Player n", best first (1000, 999, …).
std::vector<Player> numberedPlayers(int n) {
    std::vector<Player> out;
    for (int i = 1; i <= n; ++i) {
        std::string id = "p", name = "Player ";
        id += std::to_string(i);
        name += std::to_string(i);
        out.push_back({id, name, 1001 - i});
    }
    return out;
}

TEST_F(LeaderboardMenuTest, AHundredAndFiftyRowsHaveObjectsOnlyNearTheViewAndEachShowsItsOwnRowWhereItStands) {
    network().putAccount("me", "Mia Moss");
    seedScores(numberedPlayers(150));
    openAsMe();
    showEveryone();
    for (int page = 0; page < 20 && menu()->_canLoadMoreEntries; ++page) {
        scrollTo(0);
        waitForPage();
    }
    ASSERT_EQ(menu()->_entries, 151) << "everyone and me";
    // The template's own box colour, which every rank below the top three keeps.
    engine::Object& probe = world().instantiate(menu()->_entryPrefab);
    const engine::Color slate = probe.getComponent<LeaderboardEntry>()->userPositionBox->color;
    world().destroy(&probe);

    engine::ScrollView& view = *menu()->_scrollRect;
    const float spacing = menu()->rowSpacing;
    const size_t most = size_t(std::ceil(view.size.y / spacing)) + 1 + 2 * size_t(menu()->spareRows);
    auto nameOf = [](int rank) { return rank <= 150 ? "Player " + std::to_string(rank) : std::string("Mia Moss"); };
    auto check = [&](const std::string& where) {
        const auto objects = rowObjects();
        EXPECT_LE(objects.size(), most) << where;
        std::set<int> places;
        for (LeaderboardEntry* e : objects) {
            const int place = int(std::lround(-e->gameObject().localPosition().y / spacing));
            places.insert(place);
            const int rank = place + 1;
            EXPECT_EQ(e->userPositionText->text, std::to_string(rank)) << where;
            EXPECT_EQ(e->userNameText->text, nameOf(rank)) << where;
            EXPECT_EQ(e->userScoreText->text, rank <= 150 ? std::to_string(1001 - rank) : "5") << where;
            EXPECT_EQ(e->ownRowMarker->activeSelf(), rank == 151) << where << ", rank " << rank;
            const engine::Color box = e->userPositionBox->color;
            const engine::Color want = rank == 1 ? e->golden : rank == 2 ? e->silver : rank == 3 ? e->bronze : slate;
            EXPECT_TRUE(box.r == want.r && box.g == want.g && box.b == want.b) << where << ", rank " << rank;
        }
        EXPECT_EQ(places.size(), objects.size()) << where << ": two objects at one place";
        // Every row the view shows, even in part, has its object.
        const int first = int(std::floor(view.offset / spacing));
        const int last = std::min(150, int(std::ceil((view.offset + view.size.y) / spacing)) - 1);
        for (int i = first; i <= last; ++i) EXPECT_TRUE(places.count(i)) << where << ": row " << i << " in view";
    };
    check("at the end");
    // Up to the top and down again, by steps that are no whole number of rows.
    for (int step = 0; view.offset > 0 && step < 1000; ++step) {
        view.scrollBy(-0.35f);
        frames(1);
        check("up, at offset " + std::to_string(view.offset));
    }
    EXPECT_EQ(view.offset, 0);
    for (int step = 0; view.offset < view.maxOffset() && step < 1000; ++step) {
        view.scrollBy(0.35f);
        frames(1);
        check("down, at offset " + std::to_string(view.offset));
    }
    EXPECT_EQ(menu()->_entries, 151) << "the last page came back short: the end asks for no more";
}

TEST_F(LeaderboardMenuTest, AListThatJumpedToThePlayerGrowsUpwardAPageAtATimeWithTheRowsInSightStaying) {
    network().putAccount("me", "Mia Moss");
    seedScores(numberedPlayers(40));
    openAsMe();
    showEveryone();
    frames(12);  // the player's own row
    LeaderboardEntry* pinned = menu()->pinnedRow.get();
    ASSERT_NE(pinned, nullptr);
    ASSERT_TRUE(pinned->gameObject().activeInHierarchy()) << "the first page does not reach the 41st";
    EXPECT_EQ(pinned->userNameText->text, "You are #41");
    menu()->JumpToPlayer();
    waitForPage();  // the page around the player
    waitForPage();  // the rows above it, asked for at once: the page alone does not fill the view
    EXPECT_FALSE(pinned->gameObject().activeInHierarchy());
    ASSERT_EQ(menu()->firstPosition(), 25);
    engine::ScrollView& view = *menu()->_scrollRect;
    auto inSight = [&] {
        std::vector<std::string> out;
        for (LeaderboardEntry* e : rowObjects()) {
            // Row i's top is i rows below the content's top, which the view's offset is measured from.
            const float top = -e->gameObject().localPosition().y;
            if (top >= view.offset - 1e-3f && top + menu()->rowSpacing <= view.offset + view.size.y + 1e-3f)
                out.push_back(e->userNameText->text);
        }
        return out;
    };
    EXPECT_EQ(inSight(), (std::vector<std::string>{"Player 36", "Player 37", "Player 38", "Player 39", "Player 40",
                                                   "Mia Moss"}));
    // To the top of what is loaded: the page above comes, and what was in sight stays in sight.
    view.scrollBy(-view.offset);
    frames(1);
    const auto before = inSight();
    ASSERT_TRUE(requestOut());
    waitForPage();
    EXPECT_EQ(inSight(), before);
    EXPECT_EQ(menu()->firstPosition(), 15);
    view.scrollBy(-view.offset);
    frames(1);
    waitForPage();
    view.scrollBy(-view.offset);
    frames(1);
    waitForPage();
    EXPECT_EQ(menu()->firstPosition(), 0);
    std::vector<std::string> expected;
    for (int rank = 1; rank <= 41; ++rank) expected.push_back(std::to_string(rank));
    EXPECT_EQ(ranks(), expected) << "every row once, in order";
    view.scrollBy(-view.offset);
    frames(30);
    EXPECT_FALSE(requestOut()) << "at the top of the board nothing more is asked";
}

TEST_F(LeaderboardMenuTest, ThePlayersOwnRowShowsTheirNameAndPictureWithoutARequest) {
    network().putAccount("me", "Mia Moss");
    seedScores({{"zed", "Zed Zane", 50}}, "me");
    logInFromLoginScreen("me", "Mia Moss");
    ASSERT_TRUE(until([&] { return client().playerPicture().has_value(); }, 30));
    client().postStatistic("Default", 70, nullptr);
    frames(12);
    open("02_LeaderboardMenu");
    ASSERT_TRUE(until([&] { return !requestOut(); }, 30));
    auto shown = rows();
    ASSERT_EQ(shown.size(), 2u);
    ASSERT_EQ(rowObjects().size(), 2u) << "both in view";
    // The frame the page arrives: the own row is complete, the other waits for its answers.
    EXPECT_EQ(shown[0].name, "Mia Moss");
    EXPECT_EQ(shown[0].picture, client().playerPicture()->sprite);
    EXPECT_TRUE(shown[0].own);
    EXPECT_EQ(shown[1].name, "");
    EXPECT_FALSE(shown[1].own);
    frames(12);
    shown = rows();
    EXPECT_EQ(shown[1].name, "Zed Zane");
    EXPECT_EQ(shown[1].picture, platform::LocalSocialNetwork::avatarSprite("zed", "Zed Zane"));
}

TEST_F(LeaderboardMenuTest, NotSignedInTheListSaysWhyStaysLockedAndTheFilterDoesNothing) {
    open("02_LeaderboardMenu");
    frames(30);
    EXPECT_TRUE(rows().empty());
    EXPECT_TRUE(requestOut()) << "the first request only logs, so scrolling stays locked";
    EXPECT_EQ(text("Empty")->text, "Log in to see the scores");
    EXPECT_TRUE(logged("error: leaderboard service: cannot fetch Default: not logged in to the service"));
    menu()->_filterSlider->value = 1;
    frames(2);
    EXPECT_TRUE(menu()->_filterSlider->interactable) << "the filter does nothing";
}

TEST_F(LeaderboardMenuTest, AnEmptyLeaderboardSaysThereAreNoScoresYet) {
    // The main menu posts my best to "Default", so that list has my row; a statistic nobody posted has none.
    world().store().setInt("BestScore_easy", 10);
    logInFromLoginScreen("me", "Mia Moss");
    open("02_LeaderboardMenu");
    waitForPage();
    ASSERT_EQ(rows().size(), 1u);
    EXPECT_FALSE(shown("Empty"));
    menu()->ClearLeaderboard();
    menu()->_entries = 0;
    menu()->GetLeaderboard("NoSuchStatistic", false, 0);
    waitForPage();
    EXPECT_TRUE(rows().empty());
    EXPECT_EQ(text("Empty")->text, "No scores yet");
}

TEST_F(LeaderboardMenuTest, AFilterChangeLocksTheSliderUntilItsPageArrives) {
    openAsMe();
    menu()->_filterSlider->value = 1;
    frames(1);
    EXPECT_FALSE(menu()->_filterSlider->interactable);
    EXPECT_EQ(menu()->_entries, 0);
    waitForPage();
    EXPECT_TRUE(menu()->_filterSlider->interactable);
}

TEST_F(LeaderboardMenuTest, APageOfAListThePlayerHasLeftIsDroppedWhole) {
    // Three friends and twenty others: the friends page is still on its way when the slider goes to everyone.
    network().putAccount("me", "Mia Moss");
    seedScores(players(3, 1000), "me");
    std::vector<Player> others;
    for (int i = 0; i < 20; ++i) {
        // Appended rather than added to a literal: GCC 12 warns wrongly about the latter in a Release build.
        std::string id = "o", name = "Other ";
        id += std::to_string(i + 1);
        name += std::to_string(i + 1);
        others.push_back({id, name, 500 - i});
    }
    seedScores(others);
    logInFromLoginScreen("me", "Mia Moss");
    client().postStatistic("Default", 5, nullptr);
    frames(12);
    open("02_LeaderboardMenu");
    ASSERT_TRUE(requestOut()) << "the friends page is on its way";
    menu()->_filterSlider->value = 1;
    frames(1);
    waitForPage();
    frames(30);  // anything else that might still come
    EXPECT_EQ(ranks(), (std::vector<std::string>{"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}))
        << "only everyone's first page";
    int own = 0;
    for (const auto& r : rows()) own += r.own ? 1 : 0;
    EXPECT_EQ(own, 0) << "my row is 24th, not on this page";
    EXPECT_EQ(menu()->_entries, 10);
    EXPECT_TRUE(menu()->_canLoadMoreEntries) << "the rest of everyone stays reachable";
    scrollTo(0);
    waitForPage();
    scrollTo(0);
    waitForPage();
    scrollTo(0);
    waitForPage();
    ASSERT_EQ(rows().size(), 24u) << "all 23 others and me";
    EXPECT_EQ(rows()[23].name, "Mia Moss");
    EXPECT_FALSE(menu()->_canLoadMoreEntries);
}

TEST_F(LeaderboardMenuTest, AnotherPlayersIdIsLookedUpAsDataNeverAsAPathOrTheWordMe) {
    network().putAccount("mia", "Mia Moss");
    network().putAccount("ben", "Ben Okafor");
    // Phones of their own may set any display name on the service; the game sets the account id.
    seedScores({{"eve", "Eve Vale", 90, "me"},
                {"mal", "Mal Moor", 80, "ben/friends"},
                {"ned", "Ned Nash", 70, "me?fields=name"},
                {"ann", "Ann Lee", 60}});
    world().store().setInt("BestScore_easy", 3);  // a best, so the menu posts my own row
    logInFromLoginScreen("mia", "Mia Moss");
    frames(12);
    open("02_LeaderboardMenu");
    waitForPage();
    showEveryone();
    frames(12);
    std::map<std::string, std::string> nameOfScore;
    for (const auto& r : rows()) nameOfScore[r.score] = r.name;
    EXPECT_EQ(nameOfScore["90"], "") << "a row called \"me\" must not show the viewer";
    EXPECT_EQ(nameOfScore["80"], "");
    EXPECT_EQ(nameOfScore["70"], "");
    EXPECT_EQ(nameOfScore["60"], "Ann Lee");
    EXPECT_EQ(nameOfScore["3"], "Mia Moss") << "my own row";
    for (const auto& r : rows())
        if (r.score == "90") {
            EXPECT_NE(r.picture, client().playerPicture()->sprite);
        }
    EXPECT_TRUE(logged("error: leaderboard client: not an account id: \"me\""));
}

TEST_F(LeaderboardMenuTest, TheSliderRestsAtItsEndsAndTheListFollowsTheEndItShows) {
    network().putAccount("me", "Mia Moss");
    seedScores(players(2, 100), "me");
    seedScores({{"zed", "Zed Zane", 50}});
    openAsMe();
    engine::Slider& slider = *menu()->_filterSlider;
    const engine::Object& o = slider.gameObject();
    const float width = slider.size.x * std::fabs(o.lossyScale().x);
    auto tapAt = [&](float at) {
        const engine::Vec3 p{o.position().x - width * 0.5f + width * at, o.position().y, 0};
        world().touchDown(p);
        frames(1);
        world().touchUp(p);
        frames(1);
    };
    struct Case {
        float at;
        float value;
        size_t rows;  // friends: my two friends and me; everyone: and Zed
    };
    for (const Case& c : {Case{0.97f, 1, 4}, Case{0.03f, 0, 3}, Case{0.6f, 1, 4}, Case{0.45f, 0, 3}}) {
        tapAt(c.at);
        EXPECT_EQ(slider.value, c.value) << "tapped at " << c.at;
        waitForPage();
        EXPECT_EQ(rows().size(), c.rows) << "tapped at " << c.at;
    }
}

TEST_F(LeaderboardMenuTest, OpenedWhileTheLoginIsUnderWayTheListComesWhenItIsDone) {
    world().store().setInt("BestScore_easy", 10);  // a best, so the menu posts my own row
    logInFromLoginScreen("me", "Mia Moss");
    frames(12);  // the main menu's post of my best lands
    restart();   // the next start logs in again by itself
    open("01_MainMenu");
    ASSERT_TRUE(client().isLoggedOnSocial());
    ASSERT_FALSE(client().isLoggedOnService()) << "the service login takes a few frames";
    open("02_LeaderboardMenu");
    EXPECT_EQ(text("Empty")->text, "Logging in…");
    ASSERT_TRUE(until([&] { return client().isLoggedOnService(); }, 60));
    waitForPage();
    ASSERT_EQ(rows().size(), 1u);
    EXPECT_EQ(rows()[0].name, "Mia Moss");
    EXPECT_FALSE(shown("Empty"));
    EXPECT_EQ(world().activeScene(), "02_LeaderboardMenu") << "the screen stays where the player went";
}

TEST_F(LeaderboardMenuTest, ShareTellsTheGuestAndThePlayerHowItWent) {
    open("02_LeaderboardMenu");
    menu()->Share();
    EXPECT_EQ(ToastSeam::current(world()), "Log in to share the game");
    openAsMe();
    menu()->Share();
    answerWhenShown(platform::LocalSocialNetwork::Answer::Accept);
    ASSERT_TRUE(until([&] { return ToastSeam::current(world()) == "Shared"; }, 10));
    menu()->Share();
    answerWhenShown(platform::LocalSocialNetwork::Answer::Fail);
    ASSERT_TRUE(until([&] { return ToastSeam::current(world()) == "Could not share, try again later"; }, 10));
}

TEST_F(LeaderboardMenuTest, TheWheelAndTheKeysScrollTheListAndTheKeysReachTheSlider) {
    network().putAccount("me", "Mia Moss");
    seedScores(players(12, 100), "me");
    openAsMe();
    engine::ScrollView& view = *menu()->_scrollRect;
    ASSERT_GT(view.maxOffset(), 0) << "ten rows, six in view";
    // The wheel over the list: one notch toward the player is one row further down.
    world().wheel(view.gameObject().position(), -1);
    frames(1);
    EXPECT_FLOAT_EQ(view.offset, view.wheelStep);
    world().wheel(view.gameObject().position(), 1);
    frames(1);
    EXPECT_FLOAT_EQ(view.offset, 0);
    // Over the buttons below the list it scrolls nothing.
    world().wheel({0, -3.3f, 0}, -1);
    frames(1);
    EXPECT_FLOAT_EQ(view.offset, 0);
    // Turned to the end it asks for the next page, as a finger does.
    world().wheel(view.gameObject().position(), -20);
    frames(1);
    EXPECT_TRUE(requestOut());
    waitForPage();
    EXPECT_EQ(rows().size(), 13u);

    // The keys: the frame walks from the back button to the slider and the list.
    auto key = [&](engine::KeyPress::Code code) {
        world().pressKey({code, 0});
        frames(1);
    };
    auto* keys = world().findComponent<KeyboardPlay>();
    ASSERT_NE(keys, nullptr);
    using Code = engine::KeyPress::Code;
    key(Code::Down);  // shows the frame on the first widget: the back button
    ASSERT_NE(keys->focused(), nullptr);
    EXPECT_EQ(keys->focused()->gameObject().name(), "BackButton");
    key(Code::Down);
    ASSERT_NE(keys->focused(), nullptr);
    EXPECT_EQ(keys->focused()->gameObject().name(), "FilterSlider");
    key(Code::Enter);
    EXPECT_EQ(menu()->_filterSlider->value, 1) << "Enter moves the switch to its other end";
    waitForPage();
    EXPECT_EQ(rows().size(), 10u) << "everyone's first page";
    key(Code::Down);
    ASSERT_NE(keys->focused(), nullptr);
    EXPECT_EQ(keys->focused()->gameObject().name(), "ScrollView");
    const float before = view.offset;
    key(Code::Down);
    EXPECT_FLOAT_EQ(view.offset, before + view.wheelStep) << "Down scrolls the framed list";
    key(Code::Up);
    key(Code::Up);
    EXPECT_EQ(keys->focused()->gameObject().name(), "FilterSlider") << "at its top, Up goes on to the slider";
}

namespace {
struct Rect {
    float left, right, bottom, top;
    bool inside(const Rect& o) const {
        return left >= o.left - 1e-4f && right <= o.right + 1e-4f && bottom >= o.bottom - 1e-4f && top <= o.top + 1e-4f;
    }
    bool overlaps(const Rect& o) const { return left < o.right && o.left < right && bottom < o.top && o.bottom < top; }
};
Rect rectOf(const engine::Widget& w) {
    const engine::Vec3 p = w.gameObject().position();
    return {p.x - w.size.x / 2, p.x + w.size.x / 2, p.y - w.size.y / 2, p.y + w.size.y / 2};
}
}  // namespace

TEST_F(LeaderboardMenuTest, TheListStaysInsideItsFrameAndTheFriendsListInItsOwnPlaces) {
    network().putAccount("me", "Mia Moss");
    std::vector<Player> friends;
    for (const char* n : {"Ava Stone", "Ben Okafor", "Cleo Marsh", "Dev Patel", "Emi Tanaka", "Finn Larsen",
                          "Gia Russo", "Hugo Brandt", "Iris Novak", "Lena Fischer"})
        friends.push_back({std::string(1, char(std::tolower(n[0]))) + "x", n, 10});
    seedScores(friends, "me");
    openAsMe();
    // The frame's art keeps a shadow margin of 4 % of its shorter side and a border of 1.2 % inside it.
    const engine::Image& panel = *image("Panel");
    const Rect outer = rectOf(panel);
    const float inset = std::min(panel.size.x, panel.size.y) * (0.04f + 0.012f);
    const Rect frame{outer.left + inset, outer.right - inset, outer.bottom + inset, outer.top - inset};
    const engine::ScrollView& view = *menu()->_scrollRect;
    EXPECT_TRUE(rectOf(view).inside(frame)) << "rows are cut at the view, which must lie inside the frame";
    EXPECT_TRUE(rectOf(*menu()->_leaderboardScrollbar).inside(frame));
    ASSERT_FALSE(rowObjects().empty());
    for (auto* e : rowObjects()) {
        const Rect row = rectOf(*e->gameObject().child(0)->getComponent<engine::Image>());
        const Rect v = rectOf(view);
        EXPECT_TRUE(row.left >= v.left && row.right <= v.right) << "a row is as wide as the view at most";
        // Every name of up to the most letters a row shows fits its box at the one size of the template
        // (an ordinary name of the game's font is about 0.6 em a letter).
        EXPECT_GE(e->userNameText->size.x, float(e->maxNameLength) * 0.6f * e->userNameText->fontSize);
        EXPECT_EQ(e->userNameText->fontSize, rowObjects()[0]->userNameText->fontSize);
    }

    // Ten friends: three a line in a list of two lines, which scrolls to the rest.
    world().findComponent("InitFb")->callMethod("GetFriendsPlayingThisGame");
    frames(12);
    engine::Object* list = find("FriendsList");
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->childCount(), 10u);
    auto* friendsView = list->parent()->getComponent<engine::ScrollView>();
    ASSERT_NE(friendsView, nullptr) << "the friends list scrolls in a view of its own";
    const Rect fv = rectOf(*friendsView);
    const float halfWidth = world().camera().size * 9 / 16, halfHeight = world().camera().size;
    EXPECT_TRUE(fv.inside({-halfWidth, halfWidth, -halfHeight, halfHeight})) << "on a 9:16 screen";
    EXPECT_GE(friendsView->contentHeight, 4 * friendsView->size.y / 2 - 1e-4f) << "four lines reachable";
    std::vector<Rect> boxes;
    for (engine::Object* row : list->children()) {
        auto* t = row->getComponent<engine::Text>();
        ASSERT_NE(t, nullptr);
        EXPECT_TRUE(t->fitWidth) << t->text << ": a long name stays inside its place";
        const Rect r = rectOf(*t);
        EXPECT_TRUE(r.left >= fv.left - 1e-4f && r.right <= fv.right + 1e-4f) << t->text;
        for (const Rect& other : boxes) EXPECT_FALSE(r.overlaps(other)) << t->text;
        boxes.push_back(r);
    }
}

TEST(LeaderboardEntryTest, TheTopThreeRanksColourTheirBoxAndTheRestKeepTheTemplateColour) {
    engine::World w;
    engine::Object& o = w.createObject("Row");
    auto& box = w.createObject("Box", &o).addComponent<engine::Image>();
    auto& rank = w.createObject("Rank", &o).addComponent<engine::Text>();
    auto& entry = o.addComponent<LeaderboardEntry>();
    entry.userPositionBox = &box;
    entry.userPositionText = &rank;
    const engine::Color plain{0.1f, 0.2f, 0.3f, 1};
    struct Case {
        int rank;
        engine::Color expected;
    };
    for (const Case& c : {Case{1, entry.golden}, Case{2, entry.silver}, Case{3, entry.bronze}, Case{4, plain},
                          Case{11, plain}}) {
        box.color = plain;
        entry.SetUserPosition(c.rank);
        EXPECT_EQ(rank.text, std::to_string(c.rank));
        EXPECT_TRUE(box.color.r == c.expected.r && box.color.g == c.expected.g && box.color.b == c.expected.b)
            << "rank " << c.rank;
    }
}

TEST(LeaderboardEntryTest, ALongNameIsCutShortSoEveryRowKeepsOneSize) {
    engine::World w;
    engine::Object& o = w.createObject("Row");
    auto& name = w.createObject("Name", &o).addComponent<engine::Text>();
    auto& entry = o.addComponent<LeaderboardEntry>();
    entry.userNameText = &name;
    entry.maxNameLength = 12;
    struct Case {
        std::string name, shown;
    };
    for (const Case& c : {Case{"Ava Stone", "Ava Stone"}, Case{"Lena Fischer", "Lena Fischer"},
                          Case{"Lena Fischer-Mo", "Lena Fische\u2026"}, Case{"Maximilian Featherstone", "Maximilian\u2026"},
                          Case{"Zoë Ångström-Ørsted", "Zoë Ångströ\u2026"}, Case{"", ""}}) {
        entry.SetUserName(c.name);
        EXPECT_EQ(name.text, c.shown) << c.name;
    }
}

TEST(ImageUtilsTest, APictureThatCannotBecomeASpriteGivesTheEmptySprite) {
    const platform::Picture picture{"avatar:336699:A", 100, 100};
    struct Case {
        const char* what;
        platform::Picture texture;
        SpriteRect rect;
        bool made;
    };
    for (const Case& c : {Case{"the whole picture", picture, {0, 0, 100, 100}, true},
                          Case{"a part", picture, {10, 10, 50, 50}, true},
                          Case{"larger than the picture", picture, {0, 0, 128, 128}, false},
                          Case{"outside it", picture, {60, 0, 50, 50}, false},
                          Case{"no size", picture, {0, 0, 0, 100}, false},
                          Case{"no picture", {}, {0, 0, 100, 100}, false}}) {
        const Sprite s = ImageUtils::CreateSprite(c.texture, c.rect, {0.5f, 0.5f});
        EXPECT_EQ(!s.empty(), c.made) << c.what;
        if (!c.made) {
            EXPECT_EQ(s.rect.width, 0) << c.what;
            EXPECT_EQ(s.pivot.x, 0) << c.what;
        }
    }
}

}  // namespace
}  // namespace socialtest
