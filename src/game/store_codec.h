#pragma once
// What the game keeps, and how it is written: every store key of the board game and every text format of
// what is kept in strings (saved-board entries in the store, undo records in memory). One place formats and
// parses each of them; no component composes a key or a record by hand. Pure functions, so the parsing of
// damaged text can be checked without a scene.
//
// Store keys:
//  - "GridTile" + mode + cell index -> a saved-board entry, for every cell with a die standing on it;
//  - mode + "NewScore" -> the saved game's score;
//  - mode + "NextPiece" -> the piece on offer in the saved game (absent in saves older than it: a fresh
//    piece is drawn then);
//  - mode + "SavedRandom" -> the world's random source's state when the game was saved, which a continued
//    game starts from (absent in saves older than it: the source goes on as it is);
//  - mode + "SavedRecord" -> the file name of the saved game's record in the records folder, which the
//    continued game's record carries on from;
//  - "IssuedGame" + mode -> the start the next new game of the mode begins from: "<game id> <seed>", then
//    "daily <day>" or "practice <day>" ("-" for no game id); taken as that game starts;
//  - "BestScore_easy" / "_medium" / "_hard" -> the best score of modes 1 / 2 / 3;
//  - "UndoCounter", "PowerUpCounter" -> the charges left;
//  - "RewardKey" -> what the last rewarded video was asked for (0 power-up, 1 undo);
//  - "UserConsent", "CcpaConsent" -> the player's ad consent choices (0 unset, 1 accept, 2 deny);
//  - "HowToPlayDone" -> the first board's hints are done with (1);
//  - "LastPlayedMode" -> the mode (1, 2 or 3) of the board opened last, whose saved game the main menu's
//    Continue resumes;
//  - "Rated" -> 0 once the menu's rate button has been shown, 1 after the player pressed rate-now;
//  - "IsFirstTimePlayed" -> 1 once the difficulty dialog found the player signed in to the game service;
//  - "IsLoggedIn" -> 1 after a social-network login, 0 after logout or playing as guest (written by the
//    leaderboard client and the login screen, read by the login screens).
//  - "DailyPlaying" -> 1 while the board opened next is the day's game (daily or practice), whose saved
//    game has a slot of its own: slot 4 in the keys above ("GridTile4…", "4NewScore", "4NextPiece");
//  - "DailyDay", "DailyKind" ("daily" or "practice"), "DailyBoard", "DailyMode" -> what that game is;
//  - "DailyDone" -> the day whose daily game has ended (one attempt a day); "DailyRank" -> "DAY N M": the
//    rank N of M the player's score of that day reached;
//  - slot + "GameId" -> the id of the start the service issued for the game of that slot, kept with its
//    saved game (a game left and continued is the same game).
// The mode (and the slot) is always one digit, so the composed keys cannot collide.
//
// A saved-board entry is "<cell name>,<value>" (value 1 to 7 in decimal). A saved piece is its dice values in
// child order, each followed by "," (one or two values from 1 to 7), as an undo record writes them. An undo record is a pair of strings
// written by one drop: the dice values, each followed by ",", and the target cell names, each followed by ",".
// Cell names never contain a comma, which is what makes both formats splittable.
#include <optional>
#include <string>
#include <vector>

#include "engine/store.h"
#include "platform/store_keys.h"

/// Highest value a saved or undone die can have (the final die is never saved).
inline constexpr int kHighestDieValue = 7;

/// The saved-board entry of cell `index` of a mode's board.
std::string savedCellKey(int mode, int index);
/// The cell index of a saved-board key of `mode` (exactly savedCellKey(mode, index)), or nothing for any other
/// key. The index is not checked against a board size: entries of another size are found this way.
std::optional<int> savedCellIndex(int mode, const std::string& key);
/// The saved game's score of a mode.
std::string savedScoreKey(int mode);
/// The piece on offer in the saved game of a mode.
std::string savedPieceKey(int mode);
/// The random state and the record file of a mode's saved game, and the start its next new game begins from.
std::string savedRandomKey(int mode);
std::string savedRecordKey(int mode);
std::string issuedGameKey(int mode);
/// The best score of mode 1, 2 or 3; empty for any other mode (it has none).
std::string bestScoreKey(int mode);
/// Cells of the board of mode 1, 2 or 3 (49, 36, 25): the saved-board keys a mode's game can have. 0 for any
/// other mode.
int boardCellsOf(int mode);
/// The save slot of the day's game: no mode's, so a daily game never takes the place of an ordinary one.
inline constexpr int kDailySlot = 4;
inline constexpr const char* kDailyPlayingKey = "DailyPlaying";
inline constexpr const char* kDailyDayKey = "DailyDay";
inline constexpr const char* kDailyKindKey = "DailyKind";
inline constexpr const char* kDailyBoardKey = "DailyBoard";
inline constexpr const char* kDailyModeKey = "DailyMode";
inline constexpr const char* kDailyDoneKey = "DailyDone";
inline constexpr const char* kDailyRankKey = "DailyRank";
/// The two kinds of day's game: the one ranked on the day's board, and the practice game played offline.
inline constexpr const char* kDailyKindRanked = "daily";
inline constexpr const char* kDailyKindPractice = "practice";
/// The issued game id of a slot's game.
std::string gameIdKey(int slot);
/// The board opened next plays the day's game.
bool playingDaily(const engine::KeyValueStore& store);
/// A day's rank as "DailyRank" keeps it.
struct DailyRank {
    std::string day;
    int rank = 0;  ///< counted from 1
    int of = 0;    ///< 0: not known
};
std::string formatDailyRank(const DailyRank& r);
std::optional<DailyRank> parseDailyRank(const std::string& text);
/// The mode whose board was opened last.
inline constexpr const char* kLastPlayedModeKey = "LastPlayedMode";
/// Charges left of the undo and of the power-up.
inline constexpr const char* kUndoChargesKey = "UndoCounter";
inline constexpr const char* kPowerUpChargesKey = "PowerUpCounter";
/// Purpose of the most recent rewarded-video request.
inline constexpr const char* kRewardPurposeKey = "RewardKey";
/// The general and the California-privacy ad consent.
inline constexpr const char* kUserConsentKey = "UserConsent";
inline constexpr const char* kCcpaConsentKey = "CcpaConsent";
/// The player has been through the first board's hints (1); absent until then, and again once the main menu
/// is asked to show them once more.
inline constexpr const char* kHowToPlayDoneKey = "HowToPlayDone";
/// Whether the player was logged in through the social network. The leaderboard client below the game
/// writes it, so the key is defined there (platform/store_keys.h) and only named here.
using platform::kLoggedInKey;
/// The player rated the game (1), or has been offered to (0).
inline constexpr const char* kRatedKey = "Rated";
/// The game service's sign-in check of the difficulty dialog is done with (1).
inline constexpr const char* kFirstTimePlayedKey = "IsFirstTimePlayed";

/// Highest score a saved game or a best score may hold. A game scores hundreds of points, a long one a few
/// thousand; a stored number above this is damage, and staying this far below the integer limit leaves room
/// for every count-up that can follow.
inline constexpr int kHighestScore = 1'000'000'000;
/// Most charges the undo or the power-up can hold: the two each starts with (a video gives back one).
inline constexpr int kMostCharges = 2;

/// A stored score that can be real: 0 to kHighestScore. A score only ever grows from 0, so one below it is
/// damage as much as one above the bound (and near INT_MIN a count-up ends at a score no record can hold).
constexpr bool isSaneScore(int score) { return score >= 0 && score <= kHighestScore; }
/// Stored charges that can be real: up to kMostCharges. Below zero is read as none left.
constexpr bool isSaneCharges(int charges) { return charges <= kMostCharges; }

struct SavedCellEntry {
    std::string cellName;
    int value = 0;
};

/// "<name>,<value>".
std::string formatSavedCell(const std::string& cellName, int value);

/// The entry's name and value, or nothing when the text is not exactly a non-empty name, one comma and a
/// plain decimal value from 1 to 7 (no sign, no spaces, nothing after it).
std::optional<SavedCellEntry> parseSavedCell(const std::string& text);

/// The text of a saved piece: its values, each followed by ",".
std::string formatSavedPiece(const std::vector<int>& values);
/// The values of a saved piece, or nothing when the text is not exactly one or two values from 1 to 7 in
/// decimal, each followed by a comma.
std::optional<std::vector<int>> parseSavedPiece(const std::string& text);

/// A decimal integer with an optional minus sign and nothing else around it; nothing when it is not one or
/// does not fit in an int.
std::optional<int> parseDecimal(const std::string& text);

/// Splits at every comma. "a,b," gives {"a", "b", ""}: the last, empty part is kept, as the records are read.
std::vector<std::string> splitAtCommas(const std::string& text);

/// The two strings of the undo record of one drop: its dice values and its target cell names, in drop order.
std::string formatUndoValues(const std::vector<int>& values);
std::string formatUndoCells(const std::vector<std::string>& cellNames);

/// The cell names of an undo record: the parts before each comma (the empty part after the last one goes).
std::vector<std::string> parseUndoCells(const std::string& text);

/// The values of an undo record: every non-empty part turned into an integer, in order. Nothing when some
/// part is not an integer (such a record was not written by a drop).
std::optional<std::vector<int>> parseUndoValues(const std::string& text);
