/*
 * Builds the statistics screen as an object tree and hands the StatisticsScreen component pointers
 * to the widgets whose content is not known yet. Those numbers, pictures and the time value are
 * created with empty content, while titles and labels get their words here. The table and the
 * empty-state lines hang on separate parents, so either can be switched as a whole. The root is
 * switched off last, once everything is wired.
 */
#include "scenes/statistics_scene.h"

#include "engine/object.h"
#include "scenes/templates.h"
#include "scenes/ui_kit.h"

namespace scenes {

namespace {

constexpr engine::Color kLabelColour{1, 1, 1, 0.7f};
/// Above the menu, its dialogs and its consent strip with their labels (kDialogLayer + 3 at most), below the
/// message toast.
constexpr int kLayer = ui::kDialogLayer + 10;

}  // namespace

StatisticsScreen& addStatisticsScreen(engine::World& w) {
    engine::Object& root = w.createObject("StatisticsScreen");
    auto& screen = root.addComponent<StatisticsScreen>();
    // The picture of value v is pushed as entry v - 1, so value 1 comes first.
    for (int v = 1; v <= kFinalDie; ++v) screen.dieSprites.push_back(dieSprite(v));
    ui::image(w, "Background", &root, "theme.bg.2", {0, 0, 0}, ui::kFullScreen, kLayer);
    ui::text(w, "Title", &root, "Statistics", {0.25f, 4.4f, 0}, 0.5f, kLayer + 1);

    // A card per mode: its name, then four numbers over their labels.
    engine::Object& table = w.createObject("Table", &root);
    ui::text(w, "Note", &table, "Finished games", {0, 3.75f, 0}, 0.24f, kLayer + 1, kLabelColour);
    struct Card {
        const char* name;
        const char* title;
        float y;
    };
    // Centres are 2.05 apart and panels 1.85 high, which leaves 0.2 between cards. The order here
    // is also the first index into the screen's arrays: 0 easy, 1 medium, 2 hard.
    const Card cards[] = {{"Easy", "Easy  7 x 7", 2.45f}, {"Medium", "Medium  6 x 6", 0.4f}, {"Hard", "Hard  5 x 5", -1.65f}};
    const char* labels[StatisticsScreen::kColumns] = {"played", "best", "average", "highest die"};
    const char* valueNames[StatisticsScreen::kColumns] = {"Played", "Best", "Average", "HighestDie"};
    for (int m = 0; m < 3; ++m) {
        engine::Object& card = w.createObject(std::string(cards[m].name) + "Card", &table);
        card.setLocalPosition({0, cards[m].y, 0});
        ui::image(w, "Panel", &card, "panel", {0, 0, 0}, {5.0f, 1.85f}, kLayer + 1);
        ui::text(w, "Title", &card, cards[m].title, {0, 0.55f, 0}, 0.32f, kLayer + 2);
        for (int c = 0; c < StatisticsScreen::kColumns; ++c) {
            // Columns stand at -1.85, -0.65, 0.55 and 1.75. The 1.15 wide value boxes fit the 1.2
            // step without overlapping and stay inside the 5.0 wide panel.
            const float x = -1.85f + 1.2f * float(c);
            auto& value = ui::text(w, valueNames[c], &card, "", {x, -0.05f, 0}, 0.38f, kLayer + 2);
            value.size = {1.15f, 0.5f};
            ui::text(w, std::string(valueNames[c]) + "Label", &card, labels[c], {x, -0.52f, 0}, 0.18f, kLayer + 2,
                     kLabelColour);
            screen.values[size_t(m)][size_t(c)] = &value;
        }
        // Same formula as x above, so the picture lies exactly over that column's number; change
        // the two together.
        const float dieX = -1.85f + 1.2f * float(StatisticsScreen::HighestDie);
        screen.highestDiePictures[size_t(m)] =
            &ui::image(w, "HighestDiePicture", &card, "", {dieX, -0.05f, 0}, {0.6f, 0.6f}, kLayer + 2);
    }
    engine::Object& time = w.createObject("TimePlayed", &table);
    time.setLocalPosition({0, -3.3f, 0});
    ui::image(w, "Panel", &time, "panel", {0, 0, 0}, {5.0f, 0.9f}, kLayer + 1);
    ui::text(w, "Label", &time, "Time played", {-1.1f, 0, 0}, 0.3f, kLayer + 2, kLabelColour);
    screen.timePlayed = &ui::text(w, "Value", &time, "", {1.2f, 0, 0}, 0.34f, kLayer + 2);
    screen.table = &table;

    engine::Object& empty = w.createObject("Empty", &root);
    ui::text(w, "Line", &empty, "No games yet", {0, 0.6f, 0}, 0.45f, kLayer + 1);
    ui::text(w, "Hint", &empty, "Finished games are counted here", {0, -0.1f, 0}, 0.26f, kLayer + 1, kLabelColour);
    screen.emptyState = &empty;

    auto& back = ui::iconButton(w, "BackButton", &root, "icon.back", {-2.1f, 4.4f, 0}, 0.8f, kLayer + 1);
    // The method is named by a string, so the compiler will not catch a rename of Hide here.
    back.bind(screen, "Hide");
    root.setActive(false);
    return screen;
}

}  // namespace scenes
