// The leaderboard screen "02_LeaderboardMenu": pages, paging, the filter, rank boxes, the player's own row,
// and what an empty list says. Other players post from stores of their own beside the test's store.
#include "social/image_utils.h"
#include "social/leaderboard_entry.h"
#include "social/leaderboard_menu.h"
#include "social_fixture.h"

namespace socialtest {
namespace {

class LeaderboardMenuTest : public SocialTest {
public:
    LeaderboardMenu* menu() { return world().findComponent<LeaderboardMenu>(); }

    /// The rows shown, top down.
    std::vector<LeaderboardEntry*> rows() {
        std::vector<LeaderboardEntry*> out;
        for (engine::Object* c : menu()->_leaderboardEntryParent->children())
            if (!c->destroying())
                if (auto* e = c->getComponent<LeaderboardEntry>()) out.push_back(e);
        return out;
    }
    std::vector<std::string> ranks() {
        std::vector<std::string> out;
        for (auto* e : rows()) out.push_back(e->userPositionText->text);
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
    EXPECT_EQ(rows()[0]->userPositionText->text, "1");
    EXPECT_EQ(rows()[0]->userNameText->text, "Player A");
    EXPECT_EQ(rows()[0]->userScoreText->text, "100");
    scrollTo(0);
    waitForPage();
    EXPECT_EQ(ranks(), (std::vector<std::string>{"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13"}));
    EXPECT_EQ(rows()[12]->userNameText->text, "Mia Moss");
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

TEST_F(LeaderboardMenuTest, ThePlayersOwnRowShowsTheirNameAndPictureWithoutARequest) {
    network().putAccount("me", "Mia Moss");
    seedScores({{"zed", "Zed Zane", 50}}, "me");
    logInFromLoginScreen("me", "Mia Moss");
    ASSERT_TRUE(until([&] { return client().playerPicture().has_value(); }, 30));
    client().postStatistic("Default", 70, nullptr);
    frames(12);
    open("02_LeaderboardMenu");
    ASSERT_TRUE(until([&] { return !requestOut(); }, 30));
    const auto shown = rows();
    ASSERT_EQ(shown.size(), 2u);
    // The frame the page arrives: the own row is complete, the other waits for its answers.
    EXPECT_EQ(shown[0]->userNameText->text, "Mia Moss");
    EXPECT_EQ(shown[0]->userPictureImage->sprite, client().playerPicture()->sprite);
    EXPECT_TRUE(shown[0]->ownRowMarker->activeSelf());
    EXPECT_EQ(shown[1]->userNameText->text, "");
    EXPECT_FALSE(shown[1]->ownRowMarker->activeSelf());
    frames(12);
    EXPECT_EQ(shown[1]->userNameText->text, "Zed Zane");
    EXPECT_EQ(shown[1]->userPictureImage->sprite, platform::LocalSocialNetwork::avatarSprite("zed", "Zed Zane"));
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
