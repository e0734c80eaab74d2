#include "scenes/leaderboard_scene.h"

#include <memory>

#include "engine/object.h"
#include "scenes/ui_kit.h"
#include "social/init_fb.h"
#include "social/leaderboard_entry.h"
#include "social/leaderboard_menu.h"
#include "social/ps_activate.h"

namespace scenes {

namespace {

// The list sits inside the frame's border with a little air, rows and scrollbar both: the frame's art keeps
// a shadow margin of 4 % of its shorter side and a thin border inside that (art.cpp, "panel").
constexpr float kRowSpacing = 0.9f;
constexpr float kRowHeight = 0.8f;
constexpr int kRowsInView = 6;
constexpr engine::Vec2 kPanelSize{5.4f, kRowSpacing * kRowsInView + 0.8f};
constexpr float kViewY = 0.35f;
constexpr float kViewX = -0.12f;
constexpr engine::Vec2 kViewSize{4.4f, kRowSpacing * kRowsInView};
constexpr float kRowWidth = kViewSize.x - 0.04f;
constexpr float kScrollbarX = 2.22f;
// Every name is drawn at this one size; the box holds a dozen letters of an ordinary name at it.
constexpr float kNameSize = 0.22f;

// The social network's friends under the buttons: three names a line in a list of two lines, which scrolls
// once there are more.
constexpr int kFriendsPerLine = 3;
constexpr float kFriendLine = 0.42f;
constexpr float kFriendWidth = 1.72f;
constexpr float kFriendsY = -4.3f;
constexpr engine::Vec2 kFriendsView{kFriendWidth * kFriendsPerLine, kFriendLine * 2};

/// One row: its own-row marker behind, the rank in its box, the picture, the name, the score and the
/// verified score's check badge (hidden until a row is verified).
engine::Object& entryRow(engine::World& w) {
    engine::Object& row = w.createObject("LeaderboardEntry");
    auto& entry = row.addComponent<LeaderboardEntry>();
    ui::image(w, "Back", &row, "holder", {0, 0, 0}, {kRowWidth, kRowHeight}, 1);
    engine::Object& mine =
        ui::image(w, "Mine", &row, "panel", {0, 0, 0}, {kRowWidth, kRowHeight}, 1, {0.55f, 1.0f, 0.8f, 0.9f}).gameObject();
    mine.setActive(false);
    // A white disc, so the box shows its colour as it is: the template's slate, or gold, silver, bronze.
    auto& box = ui::image(w, "RankBox", &row, "slider.knob", {-1.84f, 0, 0}, {0.56f, 0.56f}, 2, {0.36f, 0.42f, 0.62f, 1});
    auto& rank = ui::text(w, "Rank", &row, "", {-1.84f, 0, 0}, 0.24f, 3);
    auto& picture = ui::image(w, "Picture", &row, "avatar.none", {-1.18f, 0, 0}, {0.6f, 0.6f}, 2);
    // The name runs from beside the picture to just before the score. A name too long for it is cut short
    // by the row; only one of unusually wide letters is drawn smaller.
    auto& name = ui::text(w, "Name", &row, "", {0.1f, 0, 0}, kNameSize, 2);
    name.size = {1.7f, 0.5f};
    name.align = engine::Text::Align::Left;
    name.fitWidth = true;
    auto& score = ui::text(w, "Score", &row, "", {1.33f, 0, 0}, 0.26f, 2);
    score.size = {0.72f, 0.5f};
    score.align = engine::Text::Align::Right;
    engine::Object& badge =
        ui::image(w, "Verified", &row, "slider.knob", {1.92f, 0, 0}, {0.26f, 0.26f}, 2, {0.2f, 0.68f, 0.36f, 1}).gameObject();
    ui::text(w, "Check", &badge, "\u2713", {0, 0, 0}, 0.18f, 3);
    badge.setActive(false);
    entry.userPictureImage = &picture;
    entry.userPositionBox = &box;
    entry.userPositionText = &rank;
    entry.userNameText = &name;
    entry.userScoreText = &score;
    entry.ownRowMarker = &mine;
    entry.verifiedBadge = &badge;
    return row;
}

/// Every widget of the tree drawn `by` layers higher.
void raise(engine::Object& o, int by) {
    for (auto& c : o.components())
        if (auto* wd = c->as<engine::Widget>()) wd->layer += by;
    for (engine::Object* child : o.children()) raise(*child, by);
}

/// The player's own row as the list shows it, over the view's last place, hidden until the list needs it:
/// the whole row is a button that jumps to the player's place.
LeaderboardEntry& pinnedRow(engine::World& w, engine::Object& parent, LeaderboardMenu& menu) {
    engine::Object& row = entryRow(w);
    row.setName("PinnedRow");
    // An opaque ground over the whole place, so the list's rows scrolling beneath do not show through.
    ui::image(w, "Cover", &row, "", {0, 0, 0}, {kViewSize.x, kRowSpacing}, 0, {0.15f, 0.17f, 0.33f, 1});
    row.setParent(&parent);
    row.setLocalPosition({kViewX, kViewY - kViewSize.y * 0.5f + kRowSpacing * 0.5f, 0});
    // Above the list's rows, which scroll beneath it.
    raise(row, 4);
    auto& tap = row.addComponent<engine::Button>();
    tap.size = {kRowWidth, kRowHeight};
    tap.layer = 8;
    tap.color = {1, 1, 1, 0};
    tap.bind(menu, "JumpToPlayer");
    row.setActive(false);
    return *row.getComponent<LeaderboardEntry>();
}

/// A friends-list row: the friend's name, in the next place of the list (three to a line, in the order they
/// are made); the list's scrollable height and its backdrop follow.
engine::Template friendRow(engine::Handle<engine::ScrollView> list, engine::Handle<engine::Object> backdrop) {
    auto made = std::make_shared<int>(0);
    return [made, list, backdrop](engine::World& w) -> engine::Object& {
        const int k = (*made)++;
        engine::Object& row = w.createObject("Friend");
        row.setLocalPosition({(float(k % kFriendsPerLine) - float(kFriendsPerLine - 1) * 0.5f) * kFriendWidth,
                              -float(k / kFriendsPerLine) * kFriendLine, 0});
        auto& t = row.addComponent<engine::Text>();
        t.fontSize = 0.2f;
        t.size = {kFriendWidth - 0.12f, kFriendLine};
        t.fitWidth = true;
        t.layer = 2;
        if (auto* view = list.get()) view->contentHeight = float(k / kFriendsPerLine + 1) * kFriendLine;
        if (auto* b = backdrop.get()) b->setActive(true);
        return row;
    };
}

/// A scroll view of `size` at `where`, scrolled a `step` a wheel notch, and its content, whose first row's
/// centre is a step's half below the view's top.
std::pair<engine::ScrollView&, engine::Object&> scrollList(engine::World& w, const char* name, const char* contentName,
                                                           engine::Object& parent, engine::Vec3 where,
                                                           engine::Vec2 size, float step) {
    engine::Object& viewObj = w.createObject(name, &parent);
    viewObj.setLocalPosition(where);
    auto& view = viewObj.addComponent<engine::ScrollView>();
    view.size = size;
    view.wheelStep = step;
    engine::Object& content = w.createObject(contentName, &viewObj);
    content.setLocalPosition({0, size.y * 0.5f - step * 0.5f, 0});
    view.content = &content;
    return {view, content};
}

}  // namespace

void buildLeaderboard(engine::World& w) {
    w.camera().size = ui::kCameraSize;
    ui::musicPlayer(w);
    engine::Object& canvas = w.createObject("Canvas");
    canvas.addComponent<engine::CanvasScaler>();
    ui::background(w, &canvas, 3);
    // The title stays clear of the back arrow on its left and the daily choice on its right.
    auto& title = ui::text(w, "Title", &canvas, "Leaderboard", {-0.2f, 4.4f, 0}, 0.38f);

    // The filter: friends on the left (0), everyone on the right.
    ui::text(w, "FriendsLabel", &canvas, "Friends", {-1.75f, 3.55f, 0}, 0.26f);
    ui::text(w, "EveryoneLabel", &canvas, "Everyone", {1.75f, 3.55f, 0}, 0.26f);
    engine::Object& sliderObj = w.createObject("FilterSlider", &canvas);
    sliderObj.setLocalPosition({0, 3.55f, 0});
    auto& slider = sliderObj.addComponent<engine::Slider>();
    slider.size = {1.3f, 0.38f};
    // A switch: it rests at one end or the other. A further list (a daily board, say) would be a choice of
    // its own beside it, never a third position.
    slider.wholeNumbers = true;

    // The list: a scroll view of six rows inside the frame, its scrollbar at the frame's right edge.
    ui::image(w, "Panel", &canvas, "panel", {0, kViewY, 0}, kPanelSize);
    auto [view, content] = scrollList(w, "ScrollView", "Content", canvas, {kViewX, kViewY, 0}, kViewSize, kRowSpacing);
    engine::Object& barObj = w.createObject("Scrollbar", &canvas);
    barObj.setLocalPosition({kScrollbarX, kViewY, 0});
    auto& bar = barObj.addComponent<engine::Scrollbar>();
    bar.size = {0.12f, kViewSize.y - 0.1f};
    view.scrollbar = &bar;
    auto& empty = ui::text(w, "Empty", &canvas, "", {0, kViewY, 0}, 0.28f, 1);

    engine::Object& controllerObj = w.createObject("LeaderboardMenu");
    auto& controller = controllerObj.addComponent<LeaderboardMenu>();
    controller._filterSlider = &slider;
    controller._entryPrefab = entryRow;
    controller._leaderboardEntryParent = &content;
    controller._leaderboardScrollbar = &bar;
    controller._maxResultsCount = 10;
    controller.rowSpacing = kRowSpacing;
    controller.emptyListText = &empty;
    controller.titleText = &title;
    // The daily choice: a board of its own beside the friends / everyone switch (top right, by the title).
    auto& dailyChoice =
        ui::button(w, "DailyBoardButton", &canvas, "button", {1.95f, 4.4f, 0}, {1.2f, 0.55f}, 0, "Today", 0.24f);
    dailyChoice.bind(controller, "ToggleDailyBoard");
    if (engine::Object* label = dailyChoice.gameObject().findChild("Label"))
        controller.dailyChoiceLabel = label->getComponent<engine::Text>();
    controller.pinnedRow = &pinnedRow(w, canvas, controller);
    controllerObj.addComponent<PSActivate>();

    // The friends list of the social network, under the share and friends buttons: a short list of its own,
    // its backdrop shown with the first name.
    auto& social = controllerObj.addComponent<InitFb>();
    engine::Object& backdrop =
        ui::image(w, "FriendsBackdrop", &canvas, "holder", {0, kFriendsY, 0}, {kPanelSize.x, kFriendsView.y + 0.16f}, 0)
            .gameObject();
    backdrop.setActive(false);
    auto [friendsScroll, friends] =
        scrollList(w, "FriendsView", "FriendsList", canvas, {0, kFriendsY, 0}, kFriendsView, kFriendLine);
    social.friendstxtprefab = friendRow(&friendsScroll, &backdrop);
    social.GetFriendsPos = &friends;

    auto& back = ui::iconButton(w, "BackButton", &canvas, "icon.back", {-2.1f, 4.4f, 0});
    back.bind(controller, "Back");
    auto& share = ui::button(w, "ShareButton", &canvas, "button", {-1.2f, -3.3f, 0}, {2.1f, 0.7f}, 0, "Share", 0.3f);
    share.bind(controller, "Share");
    auto& friendsButton = ui::button(w, "FriendsButton", &canvas, "button", {1.2f, -3.3f, 0}, {2.1f, 0.7f}, 0, "Friends", 0.3f);
    friendsButton.bind(social, "GetFriendsPlayingThisGame");
}

}  // namespace scenes
