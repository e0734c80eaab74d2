#pragma once
// Play with the keyboard alone, for players without a touch screen or a steady mouse. The keys do what the
// touches do, through the same operations:
//
// - On the board with no dialog shown, the arrows carry the piece over the board one cell at a time: the piece
//   is held where a dragging finger would hold it with die 0 over the cursor cell, its dice's overlap areas
//   on, so the cells under it light up exactly as under a drag. Enter lets go through the piece's own release
//   handler, so it drops only where a finger letting go there would drop it and otherwise glides back. Space
//   or R turns a pair (die 0 stays over its cell while it is carried). U and P press the undo and power-up
//   buttons.
// - Everywhere else, and while a dialog is shown, the arrows move a focus frame over the buttons a tap could
//   reach (those of the dialog, while one is shown), and Enter presses the focused one. Up and down step a
//   row of the reading order, left and right go along it (on into the next row), Tab goes to the next button
//   and round to the first, so every button is reached in the order it is read. A button is pressed
//   only when a tap at its centre would reach it, so nothing behind a dialog can be pressed from the keyboard
//   either. The frame also reaches a slider (Enter sends it to its other end, as a tap on a two-position
//   switch does) and a list with more than it shows: there Up and Down scroll it a step at a time, and move
//   the frame on once the list is at that end (a list waiting for its next page holds the frame).
// - M flips the mute switch of the screen (or does what its tap does, where the switch is not shown), H or ?
//   shows or hides a panel listing the keys.
//
// Escape is the back key and F11 full screen; the back ends handle those two themselves.
#include <vector>

#include "engine/component.h"
#include "engine/touch_router.h"
#include "engine/widgets.h"

class GameManager;
class DiceCellsParent;

class KeyboardPlay : public engine::Component {
    ENGINE_COMPONENT(KeyboardPlay)
public:
    static void bindMethods(engine::MethodTable& t);

    /// What the toast says after M.
    static constexpr const char* kSoundOff = "Sound off";
    static constexpr const char* kSoundOn = "Sound on";

    /// Cell (row-major) that die 0 of the carried piece is held over; -1 until the first arrow on this board.
    int cursorCell = -1;

    void update() override;
    /// Shows the panel of keys, or hides it when shown.
    void ToggleHelp();

    /// The piece is being carried by the keyboard.
    bool carrying() const { return carried_.get() != nullptr; }
    /// The button, slider or list under the focus frame, or nullptr.
    engine::Widget* focused() const { return focus_.get(); }
    bool helpShown() const { return help_.get() != nullptr; }

    /// What the frame can go to now: buttons a tap could reach (active, interactable, bound to something,
    /// and the widget a touch at their centre goes to), interactable sliders and lists with more than they
    /// show, reached the same way; only those of the shown dialogs while one has any. In reading order: top
    /// row first, left to right.
    std::vector<engine::Widget*> reachableButtons() const;

private:
    void boardKey(const engine::KeyPress& k, GameManager& gm);
    void focusKey(const engine::KeyPress& k);
    /// Holds the piece with die 0 over cursorCell, as a drag would.
    void hold(GameManager& gm, DiceCellsParent& piece);
    void moveCursor(GameManager& gm, int dx, int dy);
    void letGo(DiceCellsParent& piece);
    /// Clicks the button when a tap at its centre would reach it.
    void pressIfReachable(engine::Button* b);
    /// Enter on the framed widget: a button is pressed, a slider goes to its other end.
    void activate(engine::Widget* w);
    void muteSwitch();
    void paintFocus();

    engine::Handle<engine::Object> carried_;
    engine::Handle<engine::Widget> focus_;
    engine::Handle<engine::Object> ring_;
    engine::Handle<engine::Object> help_;
    /// Enter came in the same frame as the move before it: the dice are tested over their new cells at the
    /// start of the next frame, so the release waits for it.
    bool letGoNextFrame_ = false;
};
