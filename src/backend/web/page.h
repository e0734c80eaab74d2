#pragma once
// The game in a browser page: one engine World drawn on the page's <canvas>, one frame per animation frame.
//
// The frame is the window's: the fixed 1/60 s steps that real time owes (backend/shared/play_pacer.h), then a
// paint of the whole canvas when what is shown changed. Sprites come from the build's art (an
// engine::SpriteArt handed over by main) and are kept as canvases keyed as the window keys its textures;
// texts are drawn with the page's font (DejaVu Sans, loaded before the first frame), laid out by
// backend/shared/text_layout.h. Sounds come from the build's engine::SoundClips and play through Web Audio
// once the player has touched the page (a browser lets no page sound before that).
//
// The page's script (page.pre.js) does what must happen before main: it mounts the browser's storage at the
// store's folder and reads it back, takes the one-game-per-store lock and fetches settings.ini. From then on
// the page hands its events to this back end: pointer events as touches, Escape and the browser's back as
// the back key, going to the background as the application pause (which saves) and coming back as the
// resume. Every flush of the store that wrote something is handed on to the browser's storage. When another
// tab takes the store while this page is away (the claim kept in localStorage), the page stops the game:
// no frame, no input and no save after that.
//
// The first frame's largest pictures are drawn at half their size and stretched; the frames after it draw
// them at their size, one a frame (most of the time before the first frame went into those few pictures).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "backend/shared/watch.h"
#include "engine/sound_clips.h"
#include "engine/sprite_art.h"
#include "engine/world.h"

namespace webpage {

struct PageOptions {
    std::string store;  ///< the store file, in the folder the page keeps in the browser's storage
    uint64_t seed = 0;  ///< 0: from the clock
};

/// What the game asked to be shown in its place (a record to watch), asked once per frame; nothing when it
/// asked for none.
using WatchAsked = std::function<std::unique_ptr<backend::Watch>(engine::World&)>;

/// Makes the world on the store, registers the scenes (`registerScenes`), loads the first scene and starts the
/// frames. Returns at once: the browser calls the frames from then on. `art` and `sounds` must live as long as
/// the page. `dump` answers the page's window.dicefuse.dump() (one JSON text of the world's state); while a
/// watch is shown, window.dicefuse.watched() gives the same of its first world. A watch takes the player's
/// touches and back key, does one frame per animation frame, and hands the page back to the game when over.
void runPage(const PageOptions& options, const engine::SpriteArt& art, const engine::SoundClips& sounds,
             const engine::SceneBuilder& registerScenes, std::function<std::string(engine::World&)> dump,
             WatchAsked watch = {});

/// Opens the address in a new tab of the browser, without giving it a hold on this page.
void openInNewTab(const std::string& address);

}  // namespace webpage
