// Telling the saved-board keys of a mode from every other key, whatever board size wrote them.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "game/store_codec.h"

namespace {

TEST(SavedCellKey, TheIndexOfAKeyOfTheModeAndNothingForAnyOtherKey) {
    const struct {
        int mode;
        const char* key;
        std::optional<int> index;
    } cases[] = {
        {1, "GridTile10", 0},          {1, "GridTile148", 48},       {3, "GridTile348", 48},
        {3, "GridTile330", 30},        {2, "GridTile10", std::nullopt}, {1, "GridTile1", std::nullopt},
        {1, "GridTile105", std::nullopt},  // a leading zero: savedCellKey never writes one
        {1, "GridTile1-1", std::nullopt},  {1, "GridTile1+1", std::nullopt}, {3, "GridTile3x", std::nullopt},
        {1, "GridTile199999999999", std::nullopt}, {1, "1NewScore", std::nullopt}, {1, "gridtile10", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " in mode " + std::to_string(c.mode));
        EXPECT_EQ(savedCellIndex(c.mode, c.key), c.index);
        if (c.index) {
            EXPECT_EQ(savedCellKey(c.mode, *c.index), c.key);
        }
    }
}

}  // namespace
