#include "scenes/statistics_scene.h"

#include "engine/object.h"
#include "scenes/main_menu_scene.h"
#include "scenes/templates.h"
#include "scenes/ui_kit.h"
#include "screens/statistics_screen.h"

namespace scenes {

namespace {

constexpr engine::Color kLabelColour{1, 1, 1, 0.7f};

}  // namespace

void buildStatistics(engine::World& w) {
    w.camera().size = ui::kCameraSize;
    ui::musicPlayer(w);
    engine::Object& canvas = w.createObject("Canvas");
    canvas.addComponent<engine::CanvasScaler>();
    ui::background(w, &canvas, 2);
    ui::text(w, "Title", &canvas, "Statistics", {0.25f, 4.4f, 0}, 0.5f);

    engine::Object& controllerObj = w.createObject("Statistics");
    auto& screen = controllerObj.addComponent<StatisticsScreen>();
    screen.backScene = kMainMenuScene;
    for (int v = 1; v <= kFinalDie; ++v) screen.dieSprites.push_back(dieSprite(v));

    // A card per mode: its name, then four numbers over their labels.
    engine::Object& table = w.createObject("Table", &canvas);
    ui::text(w, "Note", &table, "Finished games", {0, 3.75f, 0}, 0.24f, 0, kLabelColour);
    struct Card {
        const char* name;
        const char* title;
        float y;
    };
    const Card cards[] = {{"Easy", "Easy  7 x 7", 2.45f}, {"Medium", "Medium  6 x 6", 0.4f}, {"Hard", "Hard  5 x 5", -1.65f}};
    const char* labels[StatisticsScreen::kColumns] = {"played", "best", "average", "highest die"};
    const char* valueNames[StatisticsScreen::kColumns] = {"Played", "Best", "Average", "HighestDie"};
    for (int m = 0; m < 3; ++m) {
        engine::Object& card = w.createObject(std::string(cards[m].name) + "Card", &table);
        card.setLocalPosition({0, cards[m].y, 0});
        ui::image(w, "Panel", &card, "panel", {0, 0, 0}, {5.0f, 1.85f});
        ui::text(w, "Title", &card, cards[m].title, {0, 0.55f, 0}, 0.32f, 1);
        for (int c = 0; c < StatisticsScreen::kColumns; ++c) {
            const float x = -1.85f + 1.2f * float(c);
            auto& value = ui::text(w, valueNames[c], &card, "", {x, -0.05f, 0}, 0.38f, 1);
            value.size = {1.15f, 0.5f};
            ui::text(w, std::string(valueNames[c]) + "Label", &card, labels[c], {x, -0.52f, 0}, 0.18f, 1, kLabelColour);
            screen.values[size_t(m)][size_t(c)] = &value;
        }
        const float dieX = -1.85f + 1.2f * float(StatisticsScreen::HighestDie);
        screen.highestDiePictures[size_t(m)] = &ui::image(w, "HighestDiePicture", &card, "", {dieX, -0.05f, 0}, {0.6f, 0.6f}, 1);
    }
    engine::Object& time = w.createObject("TimePlayed", &table);
    time.setLocalPosition({0, -3.3f, 0});
    ui::image(w, "Panel", &time, "panel", {0, 0, 0}, {5.0f, 0.9f});
    ui::text(w, "Label", &time, "Time played", {-1.1f, 0, 0}, 0.3f, 1, kLabelColour);
    screen.timePlayed = &ui::text(w, "Value", &time, "", {1.2f, 0, 0}, 0.34f, 1);
    screen.table = &table;

    engine::Object& empty = w.createObject("Empty", &canvas);
    ui::text(w, "Line", &empty, "No games yet", {0, 0.6f, 0}, 0.45f);
    ui::text(w, "Hint", &empty, "Finished games are counted here", {0, -0.1f, 0}, 0.26f, 0, kLabelColour);
    screen.emptyState = &empty;

    auto& back = ui::iconButton(w, "BackButton", &canvas, "icon.back", {-2.1f, 4.4f, 0});
    back.bind(screen, "Back");
}

}  // namespace scenes
