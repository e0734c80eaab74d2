#pragma once
// One row of the leaderboard list: rank in its box, picture, name and score, and a check badge beside a
// score the service verified by replaying its game. The top three ranks colour the box gold, silver and
// bronze; every other rank keeps the template's box colour.
#include <string>

#include "engine/component.h"
#include "engine/math.h"
#include "engine/widgets.h"
#include "social/image_utils.h"

class LeaderboardEntry : public engine::Component {
    ENGINE_COMPONENT(LeaderboardEntry)
public:
    static void bindMethods(engine::MethodTable& t);

    engine::Handle<engine::Image> userPictureImage;
    engine::Handle<engine::Image> userPositionBox;
    engine::Handle<engine::Text> userPositionText;
    engine::Handle<engine::Text> userNameText;
    engine::Handle<engine::Text> userScoreText;
    engine::Color golden{1.0f, 0.80f, 0.25f, 1};
    engine::Color silver{0.78f, 0.80f, 0.86f, 1};
    engine::Color bronze{0.80f, 0.50f, 0.25f, 1};
    /// Shown on the player's own row (set by the list, not by the row).
    engine::Handle<engine::Object> ownRowMarker;
    /// The check badge beside the score, shown when the score is verified.
    engine::Handle<engine::Object> verifiedBadge;
    /// The most characters of a name the row shows; a longer one ends in "…" after one fewer, so every row's
    /// name is drawn at the one size of the template. 0: no limit.
    int maxNameLength = 12;

    /// The name as a row shows it: at most `most` characters (UTF-8 code points), the last of them "…" when
    /// it was cut; 0 no limit.
    static std::string ShownName(const std::string& name, int most);

    void SetUserPictureSprite(const Sprite& userPictureSprite);
    void SetUserPosition(int userPosition);
    void SetUserName(const std::string& userName);
    void SetUserScore(int userScore);
    void SetUserVerified(bool verified);
    void SetUserPositionBoxColor(const engine::Color& color);
};
