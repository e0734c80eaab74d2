#pragma once
// The pictures, kept. Rasterising a screen-sized background or a big soft glow costs ten milliseconds or
// more, a die or a button a quarter of one, and the first screen needs a dozen of them before its first
// frame; the pictures depend only on the build and the size they are shown at, so the first start draws
// them and keeps them in the cache folder, and later starts read them back (tens of microseconds for a
// die). Tiny pictures (sparks, badges) are drawn every time: they are made in moments.
//
// One folder per build (cache::buildKey): a new build never reads an old build's pictures, and the first
// picture it keeps removes the folders of other builds. A folder holds at most kMaxKept pictures (window
// sizes come and go); keeping one more removes the one used longest ago. A picture read back counts as used
// (its file's time is set to the read's): the first screen's pictures are kept at the first start and only
// read after it, so going by the time they were kept would make them the first to go once the folder is full,
// and every later start would draw its first screen again.
#include <string>

#include "engine/sprite_art.h"

namespace scenes {

class KeptArt : public engine::SpriteArt {
public:
    /// Pictures of at least this many pixels are kept.
    static constexpr long kMinKeptPixels = 48L * 48L;
    static constexpr int kMaxKept = 96;

    /// `art` stays owned by the caller and must outlive this. An empty `cacheDir` or `buildKey` keeps nothing.
    KeptArt(const engine::SpriteArt& art, std::string cacheDir, std::string buildKey);

    engine::Pixmap draw(const std::string& id, int width, int height) const override;
    /// A kept picture's part is read from its file without holding the whole picture; one not kept yet is
    /// drawn whole and kept.
    engine::Pixmap drawPart(const std::string& id, int width, int height, int x, int y, int w, int h) const override;
    bool fillsScreen(const std::string& id) const override { return art_.fillsScreen(id); }

    /// The file a picture is kept in, or "" when it is not kept.
    std::string keptPath(const std::string& id, int width, int height) const;

private:
    void keep(const std::string& path, const engine::Pixmap& px) const;

    const engine::SpriteArt& art_;
    std::string folder_;  // this build's folder, "" when nothing is kept
    mutable bool othersRemoved_ = false;
};

}  // namespace scenes
