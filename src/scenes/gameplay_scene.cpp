#include "scenes/gameplay_scene.h"

#include "ads/game_loop_end_chart_boost.h"
#include "board/grid_cells.h"
#include "engine/animator.h"
#include "engine/audio.h"
#include "engine/collider.h"
#include "engine/object.h"
#include "engine/sprite.h"
#include "engine/widgets.h"
#include "game/game_manager.h"
#include "game/store_codec.h"
#include "scenes/art.h"
#include "scenes/how_to_play_hints.h"
#include "scenes/pause_dialog.h"
#include "scenes/powerup_dialog.h"
#include "scenes/templates.h"
#include "scenes/ui_kit.h"
#include "screens/confetti_shower.h"
#include "screens/ui_controller.h"
#include "social/daily_challenge.h"

using engine::Object;
using engine::Vec3;
using engine::World;

namespace scenes {

namespace {
// The board scene's own camera: on a 9:16 phone (which the screen fitting leaves alone) it shows x within
// +-3.26, enough for the widest board frame (the 5 x 5 board's, +-3.15) with a margin. Taller phones and
// tablets get the fitting's camera size instead.
constexpr float kCameraSize = 5.8f;
constexpr float kBoardCentreY = 0.6f;
constexpr float kHolderY = -3.85f;
const engine::Vec2 kHolderSize{3.0f, 1.6f};
// The top bar, above the board's frame (whose top edge is at 3.75 on the 5 x 5 board).
constexpr float kTopBarLabelY = 5.1f;
constexpr float kTopBarValueY = 4.6f;
constexpr float kTopBarButtonY = 4.85f;
constexpr float kTopBarButtonX = 2.6f;
constexpr float kChargeButtonX = 2.3f;
constexpr int kDieOnCellOrder = 2;
/// Above the board and its dice, below every dialog.
constexpr int kChainCalloutLayer = 5;
}  // namespace

float pieceScale(int mode) {
    switch (mode) {
        case 1: return 0.7f;
        case 2: return 0.8f;
        case 3: return 1.0f;
        default: return 1.0f;
    }
}

int boardSize(int mode) {
    switch (mode) {
        case 1: return 7;
        case 2: return 6;
        case 3: return 5;
        default: return 0;
    }
}

Vec3 boardCentre() { return {0, kBoardCentreY, 0}; }
Vec3 holderPosition() { return {0, kHolderY, 0}; }
Vec3 gapBelowBoard() {
    // The 5 x 5 board's frame reaches lowest (its side times its scale is the largest of the three).
    const float frameBottom = kBoardCentreY - (kPairSpacing * 5 + 0.3f) * pieceScale(3) / 2;
    const float trayTop = kHolderY + kHolderSize.y / 2;
    return {0, (frameBottom + trayTop) / 2, 0};
}

namespace {
Vec3 cellLocal(int size, int row, int column) {
    const float mid = float(size - 1) / 2;
    return {(float(column) - mid) * kPairSpacing, (float(row) - mid) * kPairSpacing, 0};
}
}  // namespace

Vec3 cellPosition(int mode, int row, int column) {
    const Vec3 l = cellLocal(boardSize(mode), row, column);
    const float s = pieceScale(mode);
    const Vec3 c = boardCentre();
    return {c.x + l.x * s, c.y + l.y * s, 0};
}

std::string cellName(int row, int column) { return "Cell_" + std::to_string(row) + "_" + std::to_string(column); }

std::string boardObjectName(int mode) {
    switch (mode) {
        case 1: return "Grid7x7";
        case 2: return "Grid6x6";
        case 3: return "Grid5x5";
        default: return "";
    }
}

namespace {

// The board's texts are narrower than the menus' (two columns share the top bar).
engine::Text& addText(World& w, const std::string& name, Object* parent, Vec3 pos, const std::string& text,
                      float fontSize, int layer = 0) {
    auto& t = ui::text(w, name, parent, text, pos, fontSize, layer);
    t.size = {2.2f, fontSize * 1.4f};
    return t;
}

engine::Button& addButton(World& w, const std::string& name, Object* parent, Vec3 pos, const std::string& sprite,
                          float side, int layer = 0) {
    return ui::iconButton(w, name, parent, sprite, pos, side, layer);
}

/// A board object with its cells as its only children, in row-major order. Inactive until the controller
/// picks it. Every cell: highlight sprite (hidden), static overlap box (not a touch area), GridCells.
Object& buildBoard(World& w, int mode, GameManager& gm) {
    const int size = boardSize(mode);
    const float s = pieceScale(mode);
    Object& board = w.createObject(boardObjectName(mode));
    board.setLocalPosition(boardCentre());
    board.setLocalScale({s, s, s});
    for (int r = 0; r < size; ++r)
        for (int c = 0; c < size; ++c) {
            Object& cell = w.createObject(cellName(r, c), &board);
            cell.setLocalPosition(cellLocal(size, r, c));
            auto& hl = cell.addComponent<engine::SpriteRenderer>("cell.highlight", kHighlightOrder);
            hl.size = {1.1f, 1.1f};
            hl.setEnabled(false);
            auto& area = cell.addComponent<engine::BoxArea>(kCellOverlapSide, kCellOverlapSide);
            area.body = 0;
            area.touchable = false;
            auto& gc = cell.addComponent<GridCells>();
            gc.gameManagerScript = &gm;
            gc.childSortignID = kDieOnCellOrder;
        }
    board.setActive(false);
    return board;
}

/// The cell backgrounds and frame of the board that will be played. They cannot be children of the cells
/// (a cell's children are dice), so they are their own object, laid out like the board.
void buildBackdrop(World& w, int mode) {
    const int size = boardSize(mode);
    if (size == 0) return;
    const float s = pieceScale(mode);
    Object& back = w.createObject("BoardBackdrop");
    back.setLocalPosition(boardCentre());
    back.setLocalScale({s, s, s});
    auto& frame = back.addComponent<engine::SpriteRenderer>("board.frame", -2);
    frame.size = {kPairSpacing * float(size) + 0.3f, kPairSpacing * float(size) + 0.3f};
    for (int r = 0; r < size; ++r)
        for (int c = 0; c < size; ++c) {
            Object& tile = w.createObject("Tile_" + std::to_string(r) + "_" + std::to_string(c), &back);
            tile.setLocalPosition(cellLocal(size, r, c));
            tile.addComponent<engine::SpriteRenderer>("cell", -1).size = {1.1f, 1.1f};
        }
}

/// Undo and power-up buttons: child 0 the charge counter, child 1 the watch-video badge (hidden), child 2 a
/// text badge.
engine::Text& buildChargeButton(World& w, const std::string& name, Vec3 pos, const std::string& icon,
                                const std::string& label, Object*& buttonOut) {
    auto& b = addButton(w, name, nullptr, pos, icon, 1.0f);
    Object& btn = b.gameObject();
    Object& counter = w.createObject("Counter", &btn);
    counter.setLocalPosition({0.38f, 0.38f, 0});
    auto& counterBadge = counter.addComponent<engine::Image>();
    counterBadge.sprite = "badge.count";
    counterBadge.size = {0.45f, 0.45f};
    auto& counterText = counter.addComponent<engine::Text>();
    counterText.fontSize = 0.3f;
    counterText.size = {0.4f, 0.4f};
    Object& video = w.createObject("WatchVideo", &btn);
    video.setLocalPosition({-0.38f, 0.38f, 0});
    auto& videoBadge = video.addComponent<engine::Image>();
    videoBadge.sprite = "badge.video";
    videoBadge.size = {0.45f, 0.45f};
    video.setActive(false);
    addText(w, "Hint", &btn, {0, -0.7f, 0}, label, 0.25f).size = {1.4f, 0.35f};
    buttonOut = &btn;
    return counterText;
}

/// A button of the game-over dialog: its icon on the left, its word beside it.
void labelledButton(World& w, const std::string& name, Object& dialog, Vec3 pos, const std::string& icon,
                    const std::string& word) {
    auto& b = ui::button(w, name, &dialog, "button", pos, {2.15f, 0.8f}, 12, word, 0.25f);
    if (Object* label = b.gameObject().findChild("Label")) label->setLocalPosition({0.24f, 0, 0});
    ui::image(w, "Icon", &b.gameObject(), icon, {-0.76f, 0, 0}, {0.42f, 0.42f}, 13);
}

}  // namespace

void buildGamePlayScene(World& w) {
    w.camera().size = kCameraSize;

    // Scene objects looked up by name: the controller and the screen controller come first.
    Object& gmObj = w.createObject("GameManger");
    auto& gm = gmObj.addComponent<GameManager>();

    Object& uiObj = w.createObject("UIManager");
    auto& effects = uiObj.addComponent<engine::AudioSource>();
    auto& ui = uiObj.addComponent<UI_Controller>();
    ui.aduioPlaySourec = &effects;
    gm.uiControllerScr = &ui;

    // Theme pictures.
    Object& bg = w.createObject("Background");
    auto& bgSprite = bg.addComponent<engine::SpriteRenderer>("theme.bg.0", -10);
    // Covers the widest and the tallest view the board is shown in (a 3:4 tablet, a 9:20 phone).
    bgSprite.size = {9, 13};
    Object& circle = w.createObject("RotateCircle");
    circle.setLocalPosition(boardCentre());
    auto& circleSprite = circle.addComponent<engine::SpriteRenderer>("theme.circle.0", -9);
    circleSprite.size = {5.5f, 5.5f};
    gm.BgObj = &bgSprite;
    gm.rotatedobj = &circleSprite;
    for (int i = 0; i < 4; ++i) {
        gm.BgSpritelist.push_back("theme.bg." + std::to_string(i));
        gm.RotatecircleSprlist.push_back("theme.circle." + std::to_string(i));
    }

    // Dice faces and colours by value; the colours are the art's, so a die's colour is the one it shows.
    for (int v = 1; v <= 7; ++v) {
        gm.DiceSprite.push_back(dieSprite(v));
        gm.DiceColorlist.push_back(art::dieFaceColor(v));
    }

    // Templates.
    gm.SingleDiceObj = makeSinglePiece;
    gm.DoubleDicesObj = makePairPiece;
    gm.NextDiceAfterMergedObj = makeMergedDie;
    gm.FinalDiceObj = makeFinalDie;
    gm.DimondTileSpanwPartiObj = makeSeventhGlow;
    gm.GameOverDiceFirstMovePartObj = makeBurst;
    gm.DiceNo7MergedPart = makeBurst;

    // The boards, wired by size: mode 1's 7 x 7 board is the "hard" field, mode 3's 5 x 5 the "easy" one.
    buildBackdrop(w, GameManager::currentMode_ID(w));
    gm.HardGridParentObj = &buildBoard(w, 1, gm);
    gm.MediumGridParentObj = &buildBoard(w, 2, gm);
    gm.EasyGridParentObj = &buildBoard(w, 3, gm);

    // The holder: its only children are pieces.
    Object& holder = w.createObject("TilePlaceHolder");
    holder.setLocalPosition(holderPosition());
    holder.addComponent<engine::SpriteRenderer>("holder", -1).size = kHolderSize;
    gm.TilePlaceHolder = &holder;

    Object& corner = w.createObject("TopCornerDumbPos");
    corner.setLocalPosition({2.9f, 5.5f, 0});
    gm.topCornerDumbPosObj = &corner;

    // Score texts.
    addText(w, "ScoreLabel", nullptr, {-1.2f, kTopBarLabelY, 0}, "Score", 0.3f);
    gm.NewScoreText_TopField = &addText(w, "NewScoreText", nullptr, {-1.2f, kTopBarValueY, 0}, "0", 0.5f);
    addText(w, "BestLabel", nullptr, {1.2f, kTopBarLabelY, 0}, "Best", 0.3f);
    gm.BestScoreTex_TopField = &addText(w, "BestScoreText", nullptr, {1.2f, kTopBarValueY, 0}, "0", 0.5f);
    // The chain callout: over the board, above its dice, hidden until a chain's second collapse.
    {
        engine::Text& chain = ui::text(w, "ChainCallout", nullptr, "", boardCentre(), 0.5f, kChainCalloutLayer,
                                       {1.0f, 0.84f, 0.25f, 1});
        chain.size = {4.0f, 0.8f};
        chain.gameObject().setActive(false);
        gm.chainCalloutText = &chain;
    }

    // Buttons. The undo and power-up buttons get their actions with the power-up dialog (addPowerUpDialogue),
    // the pause button with the pause menu (addPauseMenu); the board's home button is bound here: it saves the
    // game and goes to the main menu at once (the pause dialog's home goes there too, after its animation).
    Object* undoBtn = nullptr;
    Object* powerBtn = nullptr;
    gm.UndoUseCounterText =
        &buildChargeButton(w, "UndoBtn", {-kChargeButtonX, kHolderY, 0}, "icon.undo", "Undo", undoBtn);
    gm.powerUpCounterText =
        &buildChargeButton(w, "PowerUpBtn", {kChargeButtonX, kHolderY, 0}, "icon.power", "Power", powerBtn);
    gm.UndoBtn = undoBtn;
    gm.powerUpBtn = powerBtn;
    addButton(w, "PauseBtn", nullptr, {-kTopBarButtonX, kTopBarButtonY, 0}, "icon.pause", 0.8f);
    addButton(w, "BoardHomeBtn", nullptr, {kTopBarButtonX, kTopBarButtonY, 0}, "icon.home", 0.8f)
        .bind(gm, "GotoHomeBtn");

    // Game-over dialog: hidden until the game ends.
    Object& over = w.createObject("GameOverDB");
    over.addComponent<engine::Image>().sprite = "panel";
    over.getComponent<engine::Image>()->size = {5, 6};
    over.getComponent<engine::Image>()->layer = 10;
    over.addComponent<engine::Animator>();
    // Its shade, under the panel: the board's buttons beside the dialog take no touch while it is up.
    Object& overShade = w.createObject("Shade", &over);
    auto& overShadeButton = overShade.addComponent<engine::Button>();
    overShadeButton.sprite = "panel";
    overShadeButton.color = {0, 0, 0, 0.55f};
    overShadeButton.size = ui::kFullScreen;
    overShadeButton.layer = ui::kDialogLayer - 1;
    // A game's end is an ad moment, but not over the score, the "New best!" and its confetti: the dialog's
    // own buttons ask for the interstitial as the player leaves it (UI_Controller's ReplayGame and
    // GotoHome). It carries no banner: the board, the holder and the undo and power-up buttons stay clear
    // of ads.
    over.addComponent<GameLoopEndChartBoost>();
    addText(w, "Title", &over, {0, 2.2f, 0}, "Game Over", 0.55f, 11);
    addText(w, "ScoreLabel", &over, {0, 1.3f, 0}, "Score", 0.3f, 11);
    gm.NewScoreText_goverDb = &addText(w, "NewScoreText", &over, {0, 0.8f, 0}, "0", 0.55f, 11);
    addText(w, "BestLabel", &over, {0, 0.1f, 0}, "Best", 0.3f, 11);
    gm.BestScoreText_goverDb = &addText(w, "BestScoreText", &over, {0, -0.4f, 0}, "0", 0.55f, 11);
    // Its two buttons say what they do, in a picture and a word.
    const bool daily = playingDaily(w.store());
    if (!daily) {
        labelledButton(w, "ReplayBtn", over, {-1.15f, -1.9f, 0}, "icon.replay", "Play again");
    } else {
        // The day's game has one attempt: no playing it again. Its dialog tells its rank and shares it.
        auto& result = over.addComponent<DailyResult>();
        result.line = &addText(w, "DailyLine", &over, {0, -1.05f, 0}, "", 0.26f, 11);
        labelledButton(w, "ShareDailyBtn", over, {-1.15f, -1.9f, 0}, "icon.leaderboard", "Share");
        if (Object* share = over.findChild("ShareDailyBtn")) share->getComponent<engine::Button>()->bind(result, "ShareDaily");
    }
    labelledButton(w, "HomeBtn", over, {1.15f, -1.9f, 0}, "icon.home", "Home");
    // A new best: the words under the title and confetti in front of the whole dialog (shown by the controller).
    Object& best = w.createObject("NewBest", &over);
    addText(w, "Words", &best, {0, 1.76f, 0}, "New best!", 0.36f, 13).color = {1.0f, 0.84f, 0.3f, 1};
    auto& shower = best.addComponent<ConfettiShower>();
    shower.area = {5.4f, 7.0f};
    best.setActive(false);
    gm.newBestCelebration = &best;
    // Built inside the scene's batch and hidden before it wakes, so each confetti starts playing when shown.
    Object& confetti = makeConfetti(w);
    confetti.setParent(&over);
    confetti.setName("ConfettiBest");
    confetti.setLocalPosition({0, 2.5f, 0});
    confetti.setActive(false);
    Object& confettiCommon = makeConfetti(w);
    confettiCommon.setParent(&over);
    confettiCommon.setName("ConfettiCommon");
    confettiCommon.setLocalPosition({0, 2.5f, 0});
    confettiCommon.setActive(false);
    gm.conffeties_GameOver = &confetti;
    gm.conffeties_GameOver_Common = &confettiCommon;
    over.setActive(false);
    gm.GameOverDB = &over;

    // Dialogs the screens fill in: pause and power-up.
    Object& pause = w.createObject("PauseDB");
    pause.addComponent<engine::Image>().sprite = "panel";
    pause.setActive(false);
    gm.PauseDB = &pause;
    Object& power = w.createObject("PowerUpDialogue");
    power.addComponent<engine::Image>().sprite = "panel";
    power.addComponent<engine::Animator>();
    power.setActive(false);
    gm.powerUpDialogue = &power;
    Object& noAds = w.createObject("NoAdsText");
    noAds.addComponent<engine::Text>();
    noAds.setActive(false);
    gm.noAdsText = &noAds;

    // Pause dialog and button, game-over buttons, music and screen fitting (the screens' part of the scene).
    addPauseMenu(w, ui, &gm);
    // The power-up dialog's content and the undo and power-up buttons' actions.
    addPowerUpDialogue(w, gm);
    // The first board's hints.
    addHowToPlay(w, gm);
    // No starting the day's game over from the pause dialog either.
    if (daily)
        if (Object* restart = w.findIncludingInactive("RestartButton")) restart->setActive(false);
}

}  // namespace scenes
