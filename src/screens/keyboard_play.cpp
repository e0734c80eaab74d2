#include "screens/keyboard_play.h"

#include <algorithm>
#include <cmath>

#include "board/dice_cells.h"
#include "board/dice_cells_parent.h"
#include "engine/object.h"
#include "engine/widgets.h"
#include "engine/world.h"
#include "game/game_manager.h"
#include "screens/is_dialogue.h"
#include "screens/sound_volume.h"
#include "screens/toast.h"
#include "seams/app_controller.h"

namespace {

using engine::KeyPress;
using engine::Vec3;
using Code = KeyPress::Code;

bool alive(const engine::Object* o) { return o && !o->destroying() && o->activeInHierarchy(); }

/// The piece on offer: the holder's first live child that is a piece and still holds a die.
DiceCellsParent* pieceOnOffer(const GameManager& gm) {
    const engine::Object* holder = gm.TilePlaceHolder.get();
    if (!alive(holder)) return nullptr;
    for (engine::Object* p : holder->children()) {
        auto* piece = alive(p) ? p->getComponent<DiceCellsParent>() : nullptr;
        if (!piece) continue;
        for (engine::Object* d : p->children())
            if (alive(d) && d->getComponent<DiceCells>()) return piece;
    }
    return nullptr;
}

std::vector<DiceCells*> diceOf(const engine::Object& piece) {
    std::vector<DiceCells*> out;
    for (engine::Object* d : piece.children())
        if (alive(d))
            if (auto* die = d->getComponent<DiceCells>()) out.push_back(die);
    return out;
}

bool isChar(const KeyPress& k, char c) { return k.code == Code::Char && k.ch == c; }

/// The drag keeps the held piece inside this box (world units of the board scene); so does the keyboard.
constexpr float kHoldX = 3, kHoldY = 5;

/// Buttons whose centres differ by less than this in height count as one row of the reading order.
constexpr float kRowTolerance = 0.25f;

/// The row of each button of a list in reading order (reachableButtons): a new row starts where a button
/// stands lower than the row's first by kRowTolerance or more.
std::vector<int> readingRows(const std::vector<engine::Widget*>& buttons) {
    std::vector<int> rows;
    float rowTop = 0;
    for (size_t i = 0; i < buttons.size(); ++i) {
        const float y = buttons[i]->gameObject().position().y;
        if (i == 0 || rowTop - y >= kRowTolerance) {
            rows.push_back(i == 0 ? 0 : rows.back() + 1);
            rowTop = y;
        } else {
            rows.push_back(rows.back());
        }
    }
    return rows;
}

/// The focus frame: its colour, the width of its bars and its distance from the button's edge (world units).
constexpr engine::Color kFocusColour{1.0f, 0.84f, 0.2f, 1};
constexpr float kFocusBar = 0.08f, kFocusGap = 0.07f;

// The keys panel: one line per key, the key on the left and what it does on the right.
constexpr int kHelpLayer = 40;
struct HelpLine {
    const char* keys;
    const char* does;
};
constexpr HelpLine kHelp[] = {
    {"Arrows", "move the piece"},
    {"Space, R", "turn a pair"},
    {"Enter", "drop the piece"},
    {"U", "undo the last drop"},
    {"P", "power-up die"},
    {"Escape", "back, pause"},
    {"M", "sound on or off"},
    {"F11", "full screen"},
    {"H, ?", "show or hide keys"},
    {"Menus", "arrows, Tab, Enter"},
};

}  // namespace

void KeyboardPlay::bindMethods(engine::MethodTable& t) { t.add("ToggleHelp", &KeyboardPlay::ToggleHelp); }

void KeyboardPlay::update() {
    GameManager* gm = GameManager::instance(world()).get();
    if (gm && (gm->destroying() || !alive(&gm->gameObject()))) gm = nullptr;
    const bool onBoard = gm && !AppController::of(world()).isDialogue;

    // The carried piece stays held over its cell, also while it turns; a finger that takes it takes over.
    bool moved = false;
    if (auto* piece = carried_.get() ? carried_.get()->getComponent<DiceCellsParent>() : nullptr) {
        if (!gm || piece->isMouseDown || piece->gameObject().destroying()) {
            carried_.reset();
        } else {
            const Vec3 before = piece->gameObject().position();
            hold(*gm, *piece);
            moved = !(piece->gameObject().position() == before);
        }
    } else {
        carried_.reset();
    }
    if (letGoNextFrame_) {
        letGoNextFrame_ = false;
        if (auto* piece = carried_.get() ? carried_.get()->getComponent<DiceCellsParent>() : nullptr) {
            if (moved || piece->IsRotateFound) letGoNextFrame_ = true;
            else letGo(*piece);
        }
    }

    for (const KeyPress& k : world().keysPressed()) {
        if (isChar(k, 'h') || isChar(k, '?')) ToggleHelp();
        else if (isChar(k, 'm')) muteSwitch();
        else if (onBoard) boardKey(k, *gm);
        else focusKey(k);
    }
    paintFocus();
}

void KeyboardPlay::boardKey(const KeyPress& k, GameManager& gm) {
    DiceCellsParent* piece = pieceOnOffer(gm);
    const int dx = k.code == Code::Left ? -1 : k.code == Code::Right ? 1 : 0;
    const int dy = k.code == Code::Down ? -1 : k.code == Code::Up ? 1 : 0;
    if (dx || dy || k.code == Code::Enter) {
        if (!piece) return;
        if (carried_.get() != &piece->gameObject()) {
            // The first arrow (or Enter) takes the piece to the cursor; the next ones move it.
            carried_ = &piece->gameObject();
            if (cursorCell < 0 || cursorCell >= int(gm.GridAll_CellsObjList.size()))
                cursorCell = (gm.gridRowsValue / 2) * gm.gridColumnsValue + gm.gridColumnsValue / 2;
            hold(gm, *piece);
            return;
        }
        if (k.code == Code::Enter) {
            // The dice are tested over the cells they were moved to this frame at the start of the next.
            letGoNextFrame_ = true;
            return;
        }
        moveCursor(gm, dx, dy);
        hold(gm, *piece);
    } else if (isChar(k, ' ') || isChar(k, 'r')) {
        if (piece && diceOf(piece->gameObject()).size() >= 2) piece->rotateObject();
    } else if (isChar(k, 'u')) {
        if (engine::Object* b = gm.UndoBtn.get()) pressIfReachable(b->getComponent<engine::Button>());
    } else if (isChar(k, 'p')) {
        if (engine::Object* b = gm.powerUpBtn.get()) pressIfReachable(b->getComponent<engine::Button>());
    }
}

void KeyboardPlay::moveCursor(GameManager& gm, int dx, int dy) {
    const int columns = gm.gridColumnsValue, rows = gm.gridRowsValue;
    if (columns <= 0 || rows <= 0) return;
    // Row 0 is the bottom row: up is one row more. The cursor stops at the board's edges.
    const int column = std::clamp(cursorCell % columns + dx, 0, columns - 1);
    const int row = std::clamp(cursorCell / columns + dy, 0, rows - 1);
    cursorCell = row * columns + column;
}

void KeyboardPlay::hold(GameManager& gm, DiceCellsParent& piece) {
    if (cursorCell < 0 || cursorCell >= int(gm.GridAll_CellsObjList.size())) return;
    engine::Object* cell = gm.GridAll_CellsObjList[size_t(cursorCell)].get();
    const auto dice = diceOf(piece.gameObject());
    if (!cell || dice.empty()) return;
    engine::Object& p = piece.gameObject();
    // Where die 0 stands in the piece as it is turned now (a die still gliding in counts where it goes).
    const Vec3 offset = p.transformPoint(dice[0]->StartLerpPos) - p.position();
    const Vec3 target = cell->position() - offset;
    p.setPosition({std::clamp(target.x, -kHoldX, kHoldX), std::clamp(target.y, -kHoldY, kHoldY), 0});
    // What a drag does once it starts: no glide back, the dice's overlap areas on.
    piece.moveBack = false;
    piece.IsDrageServiceOn = true;
    piece.setOwnChildColliderValue(true);
}

void KeyboardPlay::letGo(DiceCellsParent& piece) {
    carried_.reset();
    piece.MouseUpCallFun();
}

namespace {
/// A widget the focus frame can go to, as it stands now (before the tap test).
bool focusable(const engine::Widget& w) {
    if (w.destroying() || !w.isActiveAndEnabled()) return false;
    if (auto* b = dynamic_cast<const engine::Button*>(&w)) return b->interactable && !b->onClick.empty();
    // A slider locked for a moment (its list is on the way) keeps the frame; Enter waits for it.
    if (dynamic_cast<const engine::Slider*>(&w)) return true;
    if (auto* v = dynamic_cast<const engine::ScrollView*>(&w)) return v->vertical && v->maxOffset() > 0;
    return false;
}

/// A tap at the widget's centre would reach it, or would if it took touches now (a locked slider): nothing
/// that does take them lies over it there.
bool tapReaches(const engine::World& world, const engine::Widget& w) {
    const engine::Widget* top = world.widgetAt(w.gameObject().position());
    if (w.takesTouches()) return top == &w;
    return !top || top->layer < w.layer;
}
}  // namespace

std::vector<engine::Widget*> KeyboardPlay::reachableButtons() const {
    std::vector<engine::Widget*> out;
    for (engine::Widget* w : world().widgets()) {
        if (focusable(*w) && tapReaches(world(), *w)) out.push_back(w);
    }
    // A shown dialog is what the player is asked about: its buttons are the ones to walk, even where the
    // screen's own buttons beside it could still be tapped.
    auto inShownDialog = [](const engine::Widget* b) {
        for (const engine::Object* o = &b->gameObject(); o; o = o->parent())
            if (auto* d = o->getComponent<IsDialogue>(); d && d->isActiveAndEnabled()) return true;
        return false;
    };
    if (std::any_of(out.begin(), out.end(), inShownDialog))
        out.erase(std::remove_if(out.begin(), out.end(), [&](engine::Widget* b) { return !inShownDialog(b); }),
                  out.end());
    std::stable_sort(out.begin(), out.end(), [](engine::Widget* a, engine::Widget* b) {
        const Vec3 pa = a->gameObject().position(), pb = b->gameObject().position();
        if (std::fabs(pa.y - pb.y) >= kRowTolerance) return pa.y > pb.y;
        return pa.x < pb.x;
    });
    return out;
}

void KeyboardPlay::focusKey(const KeyPress& k) {
    const bool arrow = k.code == Code::Left || k.code == Code::Right || k.code == Code::Up || k.code == Code::Down;
    if (!arrow && k.code != Code::Enter && !isChar(k, '\t')) return;
    const auto buttons = reachableButtons();
    engine::Widget* current = focus_.get();
    if (std::find(buttons.begin(), buttons.end(), current) == buttons.end()) current = nullptr;
    if (!current) {
        // The first key shows where the focus is; it presses nothing yet.
        if (buttons.empty()) focus_.reset();
        else focus_ = buttons.front();
        return;
    }
    if (k.code == Code::Enter) {
        activate(current);
        return;
    }
    if (auto* list = dynamic_cast<engine::ScrollView*>(current); list && (k.code == Code::Up || k.code == Code::Down)) {
        // Up and down scroll the framed list until it is at that end; only then does the frame move on.
        if (list->verticalLocked) return;
        const float step = k.code == Code::Down ? list->wheelStep : -list->wheelStep;
        if ((step > 0 && list->offset < list->maxOffset()) || (step < 0 && list->offset > 0)) {
            list->scrollBy(step);
            return;
        }
    }
    const auto at = size_t(std::find(buttons.begin(), buttons.end(), current) - buttons.begin());
    if (k.code == Code::Char) {
        // Tab: the next button in reading order, round to the first after the last.
        focus_ = buttons[(at + 1) % buttons.size()];
        return;
    }
    if (k.code == Code::Left || k.code == Code::Right) {
        // Along the reading order: at a row's end the next row begins, so the sideways keys alone reach every
        // button. The ends of the order stop the focus.
        if (k.code == Code::Right && at + 1 < buttons.size()) focus_ = buttons[at + 1];
        if (k.code == Code::Left && at > 0) focus_ = buttons[at - 1];
        return;
    }
    // Up and down step one row of the reading order, to the button of that row nearest in x. A nearest-button
    // rule across rows skips a lone wide button in the middle (the main menu's Play) for a button further
    // down and nearer below the focus.
    const std::vector<int> row = readingRows(buttons);
    const int target = row[at] + (k.code == Code::Down ? 1 : -1);
    const float x = current->gameObject().position().x;
    engine::Widget* best = nullptr;
    for (size_t i = 0; i < buttons.size(); ++i) {
        if (row[i] != target) continue;
        if (!best || std::fabs(buttons[i]->gameObject().position().x - x) <
                         std::fabs(best->gameObject().position().x - x))
            best = buttons[i];
    }
    if (best) focus_ = best;
}

void KeyboardPlay::activate(engine::Widget* w) {
    if (auto* b = dynamic_cast<engine::Button*>(w)) return pressIfReachable(b);
    auto* s = dynamic_cast<engine::Slider*>(w);
    if (!s || !s->interactable || world().widgetAt(s->gameObject().position()) != s) return;
    s->value = s->value < 0.5f ? 1.0f : 0.0f;
}

void KeyboardPlay::pressIfReachable(engine::Button* b) {
    if (!b || b->destroying() || !b->isActiveAndEnabled() || !b->interactable) return;
    if (world().widgetAt(b->gameObject().position()) != b) return;
    b->click();
}

void KeyboardPlay::muteSwitch() {
    // A switch on screen is tapped. The board's sits in the pause dialog; while that is hidden the switch
    // has not woken up, so the keys do to the run what its tap would, and the switch shows the state when
    // it comes (it repaints from the flag).
    const bool& muted = AppController::of(world()).isSound;
    const bool before = muted;
    auto* sv = world().findComponent<SoundVolume>();
    if (sv && sv->isActiveAndEnabled()) sv->MusicOff();
    else flipMute(world(), world().find("BgMusic"));
    // A key leaves no mark on screen of its own (the switch may be hidden in a dialog): say what it did.
    if (muted != before) Toast::show(world(), muted ? kSoundOff : kSoundOn);
}

void KeyboardPlay::paintFocus() {
    engine::Widget* b = focus_.get();
    if (b && (b->destroying() || !b->isActiveAndEnabled() || !tapReaches(world(), *b))) {
        focus_.reset();
        b = nullptr;
    }
    engine::Object* ring = ring_.get();
    if (!b) {
        if (ring) ring->setActive(false);
        return;
    }
    if (!ring) {
        // Four bars of plain colour around the button: a frame reads on any picture and any colour.
        ring = &world().createObject("KeyboardFocus");
        for (int i = 0; i < 4; ++i) {
            auto& bar = world().createObject("Bar", ring).addComponent<engine::Image>();
            bar.color = kFocusColour;
        }
        ring_ = ring;
    }
    ring->setActive(true);
    ring->setPosition(b->gameObject().position());
    const Vec3 scale = b->gameObject().lossyScale();
    const float w = b->size.x * std::fabs(scale.x) + 2 * kFocusGap, h = b->size.y * std::fabs(scale.y) + 2 * kFocusGap;
    const struct {
        Vec3 at;
        engine::Vec2 size;
    } bars[4] = {{{0, h / 2, 0}, {w + kFocusBar, kFocusBar}},
                 {{0, -h / 2, 0}, {w + kFocusBar, kFocusBar}},
                 {{-w / 2, 0, 0}, {kFocusBar, h + kFocusBar}},
                 {{w / 2, 0, 0}, {kFocusBar, h + kFocusBar}}};
    for (size_t i = 0; i < 4 && i < ring->childCount(); ++i) {
        engine::Object* bar = ring->child(i);
        bar->setLocalPosition(bars[i].at);
        auto* img = bar->getComponent<engine::Image>();
        img->size = bars[i].size;
        img->layer = std::max(b->layer, 0) + 2;  // above the button and its label, or the list and its rows
    }
}

void KeyboardPlay::ToggleHelp() {
    if (engine::Object* h = help_.get()) {
        world().destroy(h);
        help_.reset();
        return;
    }
    engine::Object& panel = world().createObject("KeyboardHelp");
    help_ = &panel;
    constexpr int kLines = int(std::size(kHelp));
    constexpr float kLine = 0.5f, kTop = 2.6f;
    auto& back = panel.addComponent<engine::Image>();
    back.sprite = "panel";
    back.color = {0.08f, 0.1f, 0.16f, 0.94f};
    // From above the title to below the last line.
    const float top = kTop + 1.15f, bottom = kTop - 0.2f - kLine * float(kLines - 1) - 0.6f;
    back.size = {5.3f, top - bottom};
    back.layer = kHelpLayer;
    panel.setPosition({0, (top + bottom) / 2, 0});
    auto line = [&](const std::string& name, const std::string& words, float x, float width, float y, float size,
                    engine::Text::Align align, engine::Color colour) {
        engine::Object& o = world().createObject(name, &panel);
        o.setPosition({x, y, 0});
        auto& t = o.addComponent<engine::Text>();
        t.text = words;
        t.fontSize = size;
        t.align = align;
        t.color = colour;
        t.size = {width, kLine};
        t.layer = kHelpLayer + 1;
    };
    line("Title", "Keys", 0, 4.8f, kTop + 0.55f, 0.42f, engine::Text::Align::Centre, {1, 0.82f, 0.2f, 1});
    for (int i = 0; i < kLines; ++i) {
        const float y = kTop - kLine * float(i) - 0.2f;
        line("Keys", kHelp[i].keys, -1.8f, 1.6f, y, 0.26f, engine::Text::Align::Right, {1, 0.82f, 0.2f, 1});
        line("Does", kHelp[i].does, 0.8f, 3.2f, y, 0.26f, engine::Text::Align::Left, {1, 1, 1, 1});
    }
}
