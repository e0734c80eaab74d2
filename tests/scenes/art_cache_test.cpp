// The pictures are kept in the cache folder per build: drawn once, read back the same, tiny ones never
// kept, the folder bounded, a damaged file drawn again, another build's folder neither read nor left behind.
#include "scenes/art_cache.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "scenes/art.h"
#include "temp_folder.h"

namespace {

/// The game's art, counting what it is asked to draw.
class CountingArt : public engine::SpriteArt {
public:
    engine::Pixmap draw(const std::string& id, int width, int height) const override {
        ++draws;
        return scenes::art::draw(id, width, height);
    }
    mutable int draws = 0;
};

}  // namespace

TEST(KeptArt, ALargePictureIsDrawnOnceAndReadBackTheSame) {
    TempFolder cache("art");
    CountingArt art;
    const scenes::KeptArt kept(art, cache.dir.string(), "build1");
    const engine::Pixmap drawn = scenes::art::draw("theme.circle.0", 300, 300);
    for (int start = 0; start < 2; ++start) {
        SCOPED_TRACE(start);
        const engine::Pixmap px = kept.draw("theme.circle.0", 300, 300);
        EXPECT_EQ(px.width, 300);
        EXPECT_EQ(px.height, 300);
        EXPECT_EQ(px.rgba, drawn.rgba);
    }
    EXPECT_EQ(art.draws, 1);
    // A second start of the same build (a new KeptArt on the same folder) draws nothing.
    const scenes::KeptArt again(art, cache.dir.string(), "build1");
    EXPECT_EQ(again.draw("theme.circle.0", 300, 300).rgba, drawn.rgba);
    EXPECT_EQ(art.draws, 1);
    // Another size is another picture.
    EXPECT_EQ(again.draw("theme.circle.0", 300, 280).height, 280);
    EXPECT_EQ(art.draws, 2);
}

TEST(KeptArt, SmallPicturesAndAMissingFolderOrBuildKeepNothing) {
    TempFolder cache("art");
    CountingArt art;
    const scenes::KeptArt kept(art, cache.dir.string(), "build1");
    EXPECT_EQ(kept.keptPath("spark", 40, 40), "");
    (void)kept.draw("spark", 40, 40);
    (void)kept.draw("spark", 40, 40);
    EXPECT_EQ(art.draws, 2);
    for (const scenes::KeptArt& none : {scenes::KeptArt(art, "", "build1"), scenes::KeptArt(art, cache.dir.string(), "")})
        EXPECT_EQ(none.keptPath("theme.bg.0", 576, 1027), "");
}

TEST(KeptArt, ADamagedFileIsDrawnAgainAndReplaced) {
    TempFolder cache("art");
    CountingArt art;
    const scenes::KeptArt kept(art, cache.dir.string(), "build1");
    const std::string path = kept.keptPath("panel", 442, 538);
    const engine::Pixmap drawn = kept.draw("panel", 442, 538);
    const auto size = std::filesystem::file_size(path);
    std::filesystem::resize_file(path, size - 1);
    EXPECT_EQ(kept.draw("panel", 442, 538).rgba, drawn.rgba);
    EXPECT_EQ(art.draws, 2);
    EXPECT_EQ(std::filesystem::file_size(path), size);
    EXPECT_EQ(kept.draw("panel", 442, 538).rgba, drawn.rgba);
    EXPECT_EQ(art.draws, 2);
}

TEST(KeptArt, ANewBuildDrawsAfreshAndRemovesTheOldBuildsPictures) {
    TempFolder cache("art");
    CountingArt art;
    const scenes::KeptArt old(art, cache.dir.string(), "build1");
    const std::string oldPath = old.keptPath("theme.bg.1", 400, 700);
    (void)old.draw("theme.bg.1", 400, 700);
    ASSERT_TRUE(std::filesystem::exists(oldPath));
    const scenes::KeptArt now(art, cache.dir.string(), "build2");
    EXPECT_NE(now.keptPath("theme.bg.1", 400, 700), oldPath);
    (void)now.draw("theme.bg.1", 400, 700);
    EXPECT_EQ(art.draws, 2);
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(oldPath).parent_path()));
    EXPECT_TRUE(std::filesystem::exists(now.keptPath("theme.bg.1", 400, 700)));
}

TEST(KeptArt, AFullFolderLetsThePictureKeptLongestAgoGo) {
    TempFolder cache("art");
    CountingArt art;
    const scenes::KeptArt kept(art, cache.dir.string(), "build1");
    const auto folder = std::filesystem::path(kept.keptPath("die.1", 60, 60)).parent_path();
    for (int i = 0; i < scenes::KeptArt::kMaxKept; ++i) {
        (void)kept.draw("die.1", 60, 60 + i);
        // Spread the files' times, so "longest ago" does not hang on the file system's clock resolution.
        std::filesystem::last_write_time(kept.keptPath("die.1", 60, 60 + i),
                                         std::filesystem::file_time_type::clock::now() -
                                             std::chrono::hours(scenes::KeptArt::kMaxKept - i));
    }
    (void)kept.draw("die.2", 60, 60);
    size_t files = 0;
    for (const auto& e : std::filesystem::directory_iterator(folder)) files += e.path().extension() == ".px";
    EXPECT_EQ(files, size_t(scenes::KeptArt::kMaxKept));
    EXPECT_FALSE(std::filesystem::exists(kept.keptPath("die.1", 60, 60)));
    EXPECT_TRUE(std::filesystem::exists(kept.keptPath("die.1", 60, 61)));
    EXPECT_TRUE(std::filesystem::exists(kept.keptPath("die.2", 60, 60)));
}

// A screen shows only part of a background larger than it: that part is read back from the kept file alone,
// the same pixels as the whole picture's, and a damaged file is drawn again.
TEST(KeptArt, APartOfAKeptPictureIsReadBackAsTheSamePixels) {
    TempFolder cache("art");
    CountingArt art;
    const scenes::KeptArt kept(art, cache.dir.string(), "build1");
    constexpr int kW = 301, kH = 257;  // odd widths: rows do not fall on the file's pieces or checksum words
    const engine::Pixmap whole = scenes::art::draw("theme.bg.3", kW, kH);
    struct Case {
        const char* what;
        int x, y, w, h;
    } cases[] = {
        {"the middle", 37, 41, 200, 150},
        {"the top left corner", 0, 0, 1, 1},
        {"the bottom rows, whole", 0, 200, kW, kH - 200},
        {"the last column", kW - 1, 0, 1, kH},
        {"all of it", 0, 0, kW, kH},
    };
    for (bool damaged : {false, true}) {
        (void)kept.draw("theme.bg.3", kW, kH);
        if (damaged) {
            const std::string path = kept.keptPath("theme.bg.3", kW, kH);
            std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
            f.seekp(-7, std::ios::end);
            f.put('\x5a');
        }
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (damaged ? ", damaged file" : ""));
            const int drawsBefore = art.draws;
            const engine::Pixmap part = kept.drawPart("theme.bg.3", kW, kH, c.x, c.y, c.w, c.h);
            ASSERT_EQ(part.width, c.w);
            ASSERT_EQ(part.height, c.h);
            for (int y = 0; y < c.h; y++)
                for (int x = 0; x < c.w; x++)
                    ASSERT_EQ(part.at(x, y), whole.at(c.x + x, c.y + y)) << x << "," << y;
            EXPECT_EQ(art.draws, drawsBefore + (damaged && &c == &cases[0] ? 1 : 0))
                << "read back without drawing, but for a damaged file, drawn once and kept again";
        }
    }
}
