#pragma once
// The leaderboard screen's controller (scene "02_LeaderboardMenu"): a scrolling list of the statistic
// "Default", friends or everyone by the filter slider (0 friends, any other value everyone), filled page by
// page from the leaderboard client. The next page is asked for when the scrollbar reaches exactly 0 (the
// end of the list) while more pages may exist; a page shorter than _maxResultsCount is the last one. While
// a page is out the list cannot scroll, and after a filter change the slider cannot move either.
//
// The slider is a switch of two positions: it rests only at its ends, and the list follows the end it is
// nearer to. A page that comes back for a list the player has since left (the slider moved while it was on
// its way) is dropped whole: it would put the old list's rows, and perhaps the player's own row a second
// time, into the new one. Opened while the login is still under way, the screen says so and asks for the
// list once the service login is done. Other players' ids come from the service; the client looks up only
// what is an account id, so a row whose id is anything else keeps the template's name and picture.
//
// Rows are laid out top down, rowSpacing apart, as a layout group on the content would; the view's
// scrollable height follows the rows. The value-change bindings of the scrollbar and the slider are
// watched once a frame.
//
// Every loaded row is kept as data (listed()), but only the rows in the view and a few on either side have
// an object: an object whose row scrolls away is given to the row coming into sight. A long list would
// otherwise cost every frame for every row ever loaded (each row is a dozen widgets to walk and draw).
// Names and pictures answered for a row go into its data, and into its object while it has one.
//
// One page at a time: the end of the list asks for the next page only while none is out, and a finger
// that dragged the list to its end holds it there until it lifts (its drag would otherwise run on into the
// rows just arrived and ask again).
//
// Everyone's list also asks for the player's own row of the whole ranking. While the loaded rows do not
// reach it, the row is pinned over the bottom of the view saying "You are #N"; a tap on it (or Enter on it)
// jumps: the list starts again at the page around the player and scrolls their row into view.
#include <optional>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/widgets.h"
#include "engine/world.h"
#include "platform/leaderboard_service.h"
#include "social/image_utils.h"

class LeaderboardEntry;

class LeaderboardMenu : public engine::Component {
    ENGINE_COMPONENT(LeaderboardMenu)
public:
    static void bindMethods(engine::MethodTable& t);

    /// The build position the back button returns to.
    static constexpr int kBackTarget = 2;

    /// Rows added to the current list; the start position of the next page.
    int _entries = 0;
    /// True while more pages may exist.
    bool _canLoadMoreEntries = true;
    /// The scroll view holding _leaderboardEntryParent; found when the screen starts.
    engine::Handle<engine::ScrollView> _scrollRect;
    engine::Handle<engine::Slider> _filterSlider;
    /// The row template; its root carries a LeaderboardEntry.
    engine::Template _entryPrefab;
    engine::Handle<engine::Object> _leaderboardEntryParent;
    /// 0 means scrolled to the end.
    engine::Handle<engine::Scrollbar> _leaderboardScrollbar;
    /// The page size.
    int _maxResultsCount = 10;

    /// Vertical distance between rows, in world units.
    float rowSpacing = 0.95f;
    /// Says why the list is empty (not logged in, no scores yet); hidden while rows are shown.
    engine::Handle<engine::Text> emptyListText;
    /// The board listed: "Default", or the day's board once the daily choice is taken.
    std::string statistic = "Default";
    /// The screen's title and the daily choice's label, which tell which board is listed.
    engine::Handle<engine::Text> titleText;
    engine::Handle<engine::Text> dailyChoiceLabel;
    /// The daily choice beside the slider: lists today's board instead of the all-time one, or back. The
    /// slider still picks friends or everyone within it.
    void ToggleDailyBoard();
    /// Row objects kept beyond each side of the view, so a small scroll finds its rows made.
    int spareRows = 2;
    /// The player's own row pinned over the bottom of the view while the loaded rows do not reach it;
    /// its button jumps to the player's place (JumpToPlayer).
    engine::Handle<LeaderboardEntry> pinnedRow;

    /// A loaded row of the current list: what the service sent, and what has been answered for it since.
    struct ListedRow {
        platform::LeaderboardRow row;
        bool own = false;
        /// The name as answered (the player's own from the client); empty until then.
        std::string name;
        /// The picture as answered; none: the template's.
        std::optional<Sprite> picture;
    };
    /// Every loaded row of the current list, top down.
    const std::vector<ListedRow>& listed() const { return listed_; }
    /// The ranking position of the list's first row (0 unless the list jumped to the player).
    int firstPosition() const { return firstPosition_; }
    /// The row objects that exist, and which loaded row each shows (an index into listed()).
    struct LiveRow {
        LeaderboardEntry* entry;
        int index;
    };
    std::vector<LiveRow> liveRows() const;
    /// The player's row of the whole ranking as the service last answered it (everyone's list only).
    const std::optional<platform::LeaderboardRow>& playerRow() const { return playerRow_; }
    /// A page request is out.
    bool pageOut() const { return pageOut_; }

    void start() override;
    void update() override;

    void GetLeaderboard(const std::string& statisticName, bool friendsOnly, int startPosition);
    void GetLeaderboardCallback(const std::vector<platform::LeaderboardRow>& result);
    void ClearLeaderboard();
    void OnScrollbarValueChanged();
    void OnFilterChanged();
    /// Loads the scene at position 2 of the build's scene list; the back key does the same.
    void Back();
    void Share();
    /// Starts the list again at the page around the player's row and scrolls it into view once it is in.
    void JumpToPlayer();

private:
    void say(const std::string& why);
    /// The slider's end: friends (or no slider) when it is nearer 0.
    bool friendsSelected() const;
    /// Drops the rows and starts a new list at ranking position `from` (its top, unless it jumps to the
    /// player); answers for the old one are dropped from now.
    void restartList(int from = 0);
    /// Which list the rows belong to; bumped by every new list, held by each page request.
    unsigned list_ = 0;
    /// The screen opened before the service login was done: the list is asked for once it is.
    bool waitingForLogin_ = false;
    /// The scrollable height and the scrollbar after the rows changed; the list stays where it is.
    void fitContent();
    /// Gives the rows in and around the view their objects, taking them from rows that left it.
    void placeRows();
    struct Pooled;
    /// Shows loaded row `index` on a pooled object, as the template would show it filled that way.
    void showRow(Pooled& p, int index);
    /// A page came in: scrolling (and paging) free again, unless a finger still holds the list.
    void unlockAfterPage();
    /// A page of the rows above a list that jumped to the player.
    void prependPage(const std::vector<platform::LeaderboardRow>& result);
    /// A loaded row of `row`, its name and picture asked for unless it is the player's own.
    ListedRow listedRow(const platform::LeaderboardRow& row);
    /// The object showing the loaded row of ranking `position`, or null.
    LeaderboardEntry* entryShowing(int position);
    /// The pinned row, the scrollable height, a pending scroll to the player and the row objects, after
    /// the loaded rows changed.
    void afterRowsChanged();
    float currentOffset() const;
    float viewHeight() const;
    /// Scrolls the list to `offset` (within its ends), whether or not it is locked.
    void scrollTo(float offset);
    bool pinnedShown() const;
    /// The player's row pinned or not, as the loaded rows stand.
    void updatePinned();
    /// Asks for the player's own row of everyone's list.
    void askPlayerRow();
    /// The loaded row of ranking `position`, or null (another list, or not loaded).
    ListedRow* rowAt(int position);
    float seenScrollbar_ = -1;
    float seenSlider_ = -1;

    std::vector<ListedRow> listed_;
    int firstPosition_ = 0;
    struct Pooled {
        engine::Handle<LeaderboardEntry> entry;
        int index = -1;  ///< the loaded row it shows; -1 free (hidden)
        std::string templatePicture;
        engine::Color templateBox;
    };
    std::vector<Pooled> pool_;
    bool pageOut_ = false;
    /// A page came in while the finger that asked for it still held the list: it stays locked until it lifts.
    bool holdUntilLifted_ = false;
    std::optional<platform::LeaderboardRow> playerRow_;
    /// The list jumped to the player: once its page is in, the player's row is scrolled into view.
    bool scrollToPlayer_ = false;
    /// The page above a jumped list came back with nothing before its first row.
    bool nothingAbove_ = false;
    float placedOffset_ = -1;
    size_t placedCount_ = 0;
};
