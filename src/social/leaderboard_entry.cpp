/*
 * Writes one row's values into its widgets. The setters skip a widget that is not there, and the
 * list calls them again whenever it gives a row object to another place. SetUserPosition also
 * picks the box colour, and SetUserName shortens the name through ShownName.
 */
#include "social/leaderboard_entry.h"

#include <vector>

#include "engine/object.h"

void LeaderboardEntry::bindMethods(engine::MethodTable& t) {
    t.add("SetUserPosition", &LeaderboardEntry::SetUserPosition);
    t.add("SetUserName", &LeaderboardEntry::SetUserName);
    t.add("SetUserScore", &LeaderboardEntry::SetUserScore);
    t.add("SetUserVerified", &LeaderboardEntry::SetUserVerified);
}

void LeaderboardEntry::SetUserPictureSprite(const Sprite& userPictureSprite) {
    if (auto* i = userPictureImage.get()) i->sprite = userPictureSprite.texture;
}

void LeaderboardEntry::SetUserPosition(int userPosition) {
    if (auto* t = userPositionText.get()) t->text = std::to_string(userPosition);
    switch (userPosition) {
        case 1: SetUserPositionBoxColor(golden); break;
        case 2: SetUserPositionBoxColor(silver); break;
        case 3: SetUserPositionBoxColor(bronze); break;
        // The colour stays as it was, so a reused row needs the template's colour set before this
        // call.
        default: break;
    }
}

std::string LeaderboardEntry::ShownName(const std::string& s, int most) {
    if (most <= 0) return s;
    std::vector<size_t> starts;  // where each character begins
    // In UTF-8 a byte of the form 10xxxxxx continues a character, so the cut cannot fall inside
    // one.
    for (size_t i = 0; i < s.size(); ++i)
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) starts.push_back(i);
    if (int(starts.size()) <= most) return s;
    // With a limit of 12, a name of 13 characters keeps its first 11, and the ellipsis is the
    // twelfth.
    std::string cut = s.substr(0, starts[size_t(most - 1)]);
    while (!cut.empty() && cut.back() == ' ') cut.pop_back();
    return cut + "\u2026";
}

void LeaderboardEntry::SetUserName(const std::string& userName) {
    if (auto* t = userNameText.get()) t->text = ShownName(userName, maxNameLength);
}

void LeaderboardEntry::SetUserScore(int userScore) {
    if (auto* t = userScoreText.get()) t->text = std::to_string(userScore);
}

void LeaderboardEntry::SetUserVerified(bool verified) {
    if (auto* b = verifiedBadge.get()) b->setActive(verified);
}

void LeaderboardEntry::SetUserPositionBoxColor(const engine::Color& color) {
    if (auto* i = userPositionBox.get()) i->color = color;
}
