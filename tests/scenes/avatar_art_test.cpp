// Players' pictures: the disc takes the colour named in the id, the initial is drawn on it, and a
// malformed id draws the grey unknown player instead of failing.
#include <gtest/gtest.h>

#include "platform/social_network.h"
#include "scenes/art.h"

namespace {

TEST(AvatarArtTest, TheDiscShowsTheIdsColourAndTheInitialIsWhite) {
    const std::string id = platform::LocalSocialNetwork::avatarSprite("ava", "Ava Stone");
    ASSERT_EQ(id.size(), 15u);
    const unsigned long hex = std::stoul(id.substr(7, 6), nullptr, 16);
    const engine::Pixmap p = scenes::art::draw(id, 64, 64);
    // Near the disc's left edge: the colour (within the gentle gradient); the middle column of an "A" is lit.
    const auto edge = p.at(10, 32);
    EXPECT_NEAR(edge[0], int((hex >> 16) & 0xFF), 40);
    EXPECT_NEAR(edge[1], int((hex >> 8) & 0xFF), 40);
    EXPECT_NEAR(edge[2], int(hex & 0xFF), 40);
    const auto top = p.at(32, 32 - int(64 * 0.075f * 3));
    EXPECT_GT(top[0], 230);
    EXPECT_GT(top[1], 230);
    EXPECT_GT(top[2], 230);
    EXPECT_EQ(p.at(0, 0)[3], 0) << "outside the disc is clear";
}

TEST(AvatarArtTest, AMalformedIdDrawsTheUnknownPlayer) {
    const engine::Pixmap unknown = scenes::art::draw("avatar.none", 32, 32);
    for (const char* id : {"avatar:", "avatar:zzzzzz:A", "avatar:123456:", "avatar:12345:AB"})
        EXPECT_EQ(scenes::art::draw(id, 32, 32).rgba, unknown.rgba) << id;
}

}  // namespace
