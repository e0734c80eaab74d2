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

constexpr float kRowSpacing = 0.95f;
constexpr int kRowsInView = 6;
constexpr engine::Vec2 kViewSize{4.7f, kRowSpacing * kRowsInView};
constexpr float kViewY = 0.35f;

/// One row: its own-row marker behind, the rank in its box, the picture, the name, the score and the
/// verified score's check badge (hidden until a row is verified).
engine::Object& entryRow(engine::World& w) {
    engine::Object& row = w.createObject("LeaderboardEntry");
    auto& entry = row.addComponent<LeaderboardEntry>();
    ui::image(w, "Back", &row, "holder", {0, 0, 0}, {4.5f, 0.85f}, 1);
    engine::Object& mine = ui::image(w, "Mine", &row, "panel", {0, 0, 0}, {4.5f, 0.85f}, 1, {0.55f, 1.0f, 0.8f, 0.9f})
                               .gameObject();
    mine.setActive(false);
    // A white disc, so the box shows its colour as it is: the template's slate, or gold, silver, bronze.
    auto& box = ui::image(w, "RankBox", &row, "slider.knob", {-1.85f, 0, 0}, {0.62f, 0.62f}, 2, {0.36f, 0.42f, 0.62f, 1});
    auto& rank = ui::text(w, "Rank", &row, "", {-1.85f, 0, 0}, 0.26f, 3);
    auto& picture = ui::image(w, "Picture", &row, "avatar.none", {-1.1f, 0, 0}, {0.68f, 0.68f}, 2);
    // The name runs from beside the picture to just before the score, a long one drawn smaller.
    auto& name = ui::text(w, "Name", &row, "", {0.12f, 0, 0}, 0.28f, 2);
    name.size = {1.55f, 0.5f};
    name.align = engine::Text::Align::Left;
    name.fitWidth = true;
    auto& score = ui::text(w, "Score", &row, "", {1.4f, 0, 0}, 0.3f, 2);
    score.size = {1.0f, 0.5f};
    score.align = engine::Text::Align::Right;
    engine::Object& badge =
        ui::image(w, "Verified", &row, "slider.knob", {2.08f, 0, 0}, {0.28f, 0.28f}, 2, {0.2f, 0.68f, 0.36f, 1}).gameObject();
    ui::text(w, "Check", &badge, "\u2713", {0, 0, 0}, 0.2f, 3);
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

/// A friends-list row: the friend's name. Rows stack in the order they are made, four to a line, each in
/// its own placement under the list.
engine::Template friendRow() {
    auto made = std::make_shared<int>(0);
    return [made](engine::World& w) -> engine::Object& {
        const int k = (*made)++;
        engine::Object& row = w.createObject("Friend");
        row.setLocalPosition({-1.8f + float(k % 4) * 1.2f, -float(k / 4) * 0.38f, 0});
        auto& t = row.addComponent<engine::Text>();
        t.fontSize = 0.22f;
        t.size = {1.15f, 0.36f};
        return row;
    };
}

}  // namespace

void buildLeaderboard(engine::World& w) {
    w.camera().size = ui::kCameraSize;
    ui::musicPlayer(w);
    engine::Object& canvas = w.createObject("Canvas");
    canvas.addComponent<engine::CanvasScaler>();
    ui::background(w, &canvas, 3);
    ui::text(w, "Title", &canvas, "Leaderboard", {0.25f, 4.4f, 0}, 0.5f);

    // The filter: friends on the left (0), everyone on the right.
    ui::text(w, "FriendsLabel", &canvas, "Friends", {-1.75f, 3.55f, 0}, 0.26f);
    ui::text(w, "EveryoneLabel", &canvas, "Everyone", {1.75f, 3.55f, 0}, 0.26f);
    engine::Object& sliderObj = w.createObject("FilterSlider", &canvas);
    sliderObj.setLocalPosition({0, 3.55f, 0});
    auto& slider = sliderObj.addComponent<engine::Slider>();
    slider.size = {1.3f, 0.38f};

    // The list: a scroll view of six rows, its scrollbar at the right edge.
    ui::image(w, "Panel", &canvas, "panel", {0, kViewY, 0}, {5.0f, kViewSize.y + 0.35f});
    engine::Object& viewObj = w.createObject("ScrollView", &canvas);
    viewObj.setLocalPosition({-0.1f, kViewY, 0});
    auto& view = viewObj.addComponent<engine::ScrollView>();
    view.size = kViewSize;
    engine::Object& content = w.createObject("Content", &viewObj);
    content.setLocalPosition({0, kViewSize.y * 0.5f - kRowSpacing * 0.5f, 0});
    view.content = &content;
    engine::Object& barObj = w.createObject("Scrollbar", &canvas);
    barObj.setLocalPosition({2.35f, kViewY, 0});
    auto& bar = barObj.addComponent<engine::Scrollbar>();
    bar.size = {0.14f, kViewSize.y};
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
    controllerObj.addComponent<PSActivate>();

    // The friends list of the social network, under the share and friends buttons.
    auto& social = controllerObj.addComponent<InitFb>();
    engine::Object& friends = w.createObject("FriendsList", &canvas);
    friends.setLocalPosition({0, -4.05f, 0});
    social.friendstxtprefab = friendRow();
    social.GetFriendsPos = &friends;

    auto& back = ui::iconButton(w, "BackButton", &canvas, "icon.back", {-2.1f, 4.4f, 0});
    back.bind(controller, "Back");
    auto& share = ui::button(w, "ShareButton", &canvas, "button", {-1.2f, -3.3f, 0}, {2.1f, 0.7f}, 0, "Share", 0.3f);
    share.bind(controller, "Share");
    auto& friendsButton = ui::button(w, "FriendsButton", &canvas, "button", {1.2f, -3.3f, 0}, {2.1f, 0.7f}, 0, "Friends", 0.3f);
    friendsButton.bind(social, "GetFriendsPlayingThisGame");
}

}  // namespace scenes
