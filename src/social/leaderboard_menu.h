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
#include <string>

#include "engine/component.h"
#include "engine/widgets.h"
#include "engine/world.h"
#include "platform/leaderboard_service.h"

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

private:
    void say(const std::string& why);
    /// The slider's end: friends (or no slider) when it is nearer 0.
    bool friendsSelected() const;
    /// Drops the rows and starts a new list from its top; answers for the old one are dropped from now.
    void restartList();
    /// Which list the rows belong to; bumped by every new list, held by each page request.
    unsigned list_ = 0;
    /// The screen opened before the service login was done: the list is asked for once it is.
    bool waitingForLogin_ = false;
    /// The scrollable height and the scrollbar after the rows changed; the list stays where it is.
    void fitContent();
    float seenScrollbar_ = -1;
    float seenSlider_ = -1;
};
