// The store keys and the text formats of saved-board entries and undo records, without a scene.
#include <gtest/gtest.h>

#include "game/store_codec.h"

namespace {

// The text is compared with a literal before the round trip, since a formatter and a parser that
// changed together would still agree with each other while no longer reading entries already
// stored.
TEST(SavedCellEntry, FormatsNameCommaValueAndReadsItBack) {
    EXPECT_EQ(formatSavedCell("Cell_2_3", 7), "Cell_2_3,7");
    const auto e = parseSavedCell(formatSavedCell("Cell_2_3", 7));
    // Stops the test here on a refused entry, because the lines below dereference the optional.
    ASSERT_TRUE(e.has_value());
    EXPECT_EQ(e->cellName, "Cell_2_3");
    EXPECT_EQ(e->value, 7);
}

// One refused input, shared by the saved-cell and saved-piece suites; `what` only labels a
// failure, `text` is what gets parsed.
struct BadEntry {
    const char* what;
    const char* text;
};

// Each parser has its own fixture class because the parameter list is bound to the suite name, so
// the two sets of bad texts stay apart.
class DamagedSavedCell : public ::testing::TestWithParam<BadEntry> {};

TEST_P(DamagedSavedCell, IsRefused) { EXPECT_FALSE(parseSavedCell(GetParam().text).has_value()) << GetParam().what; }

// The value must be plain digits running to the end of the text and lie within the die range. The
// twenty nines exceed even 64 bits, so an overflowing number has to be refused, not wrapped or
// clamped into range.
INSTANTIATE_TEST_SUITE_P(Texts, DamagedSavedCell,
                         ::testing::Values(BadEntry{"empty", ""}, BadEntry{"no comma", "Cell_0_0"},
                                           BadEntry{"no name", ",3"}, BadEntry{"no value", "Cell_0_0,"},
                                           BadEntry{"not a number", "Cell_0_0,x"},
                                           BadEntry{"number then junk", "Cell_0_0,3x"},
                                           BadEntry{"space before the number", "Cell_0_0, 3"},
                                           BadEntry{"signed", "Cell_0_0,+3"}, BadEntry{"negative", "Cell_0_0,-3"},
                                           BadEntry{"zero", "Cell_0_0,0"}, BadEntry{"the final die", "Cell_0_0,8"},
                                           BadEntry{"far too large", "Cell_0_0,99999999999999999999"},
                                           BadEntry{"a third part", "Cell_0_0,3,4"}));

// Complements the refused 0 and 8 above: both tests pass only while kHighestDieValue is below 8.
// The name "c" also shows that the parser does not insist on a Cell_ name.
TEST(SavedCellEntry, AcceptsEveryDieValue) {
    for (int v = 1; v <= kHighestDieValue; ++v) {
        const auto e = parseSavedCell("c," + std::to_string(v));
        ASSERT_TRUE(e.has_value()) << v;
        EXPECT_EQ(e->value, v);
    }
}

// Empty text is a valid record with no values, whereas one bad part refuses the whole record:
// "2,x," does not yield {2}.
TEST(UndoRecord, ValuesAreTheNonEmptyPartsInOrder) {
    EXPECT_EQ(parseUndoValues("4,"), (std::vector<int>{4}));
    EXPECT_EQ(parseUndoValues("2,5,"), (std::vector<int>{2, 5}));
    EXPECT_EQ(parseUndoValues(""), (std::vector<int>{}));
    EXPECT_FALSE(parseUndoValues("2,x,").has_value());
}

// Two commas give three parts, the last one empty, so code that wants only the names has to drop
// it, as parseUndoCells does in the next test.
TEST(UndoRecord, NamesKeepTheEmptyPartAfterTheClosingComma) {
    EXPECT_EQ(splitAtCommas("Cell_0_1,Cell_0_2,"), (std::vector<std::string>{"Cell_0_1", "Cell_0_2", ""}));
    EXPECT_EQ(splitAtCommas("a"), (std::vector<std::string>{"a"}));
}

TEST(UndoRecord, ADropIsWrittenAsTheBoardHasAlwaysKeptItAndReadsBack) {
    struct Case {
        std::vector<int> values;
        std::vector<std::string> cells;
        const char* valuesText;
        const char* cellsText;
    };
    // Every item is followed by a comma, the last included, so a drop without dice becomes empty
    // text and not a lone comma.
    const Case cases[] = {
        {{3}, {"Cell_2_3"}, "3,", "Cell_2_3,"},
        {{2, 5}, {"Cell_0_1", "Cell_0_2"}, "2,5,", "Cell_0_1,Cell_0_2,"},
        {{}, {}, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.valuesText);
        EXPECT_EQ(formatUndoValues(c.values), c.valuesText);
        EXPECT_EQ(formatUndoCells(c.cells), c.cellsText);
        // Comparing the optional directly is enough: a refused parse is empty and never equals a
        // vector, not even an empty one.
        EXPECT_EQ(parseUndoValues(c.valuesText), c.values);
        EXPECT_EQ(parseUndoCells(c.cellsText), c.cells);
    }
}

TEST(SavedPiece, ASingleOrAPairIsWrittenAsItsValuesAndReadsBack) {
    EXPECT_EQ(savedPieceKey(1), "1NextPiece");
    // Were this key taken for a cell's, the piece could be mistaken for part of the saved board.
    EXPECT_FALSE(savedCellIndex(1, savedPieceKey(1)).has_value()) << "no saved-board entry";
    // Covers the highest single value accepted, 7, and a pair of equal dice, which must stay two
    // values.
    for (const std::vector<int>& piece : {std::vector<int>{4}, {2, 5}, {7}, {1, 1}}) {
        const std::string text = formatSavedPiece(piece);
        EXPECT_EQ(parseSavedPiece(text), piece) << text;
    }
    EXPECT_EQ(formatSavedPiece({2, 5}), "2,5,");
}

class DamagedSavedPiece : public ::testing::TestWithParam<BadEntry> {};

TEST_P(DamagedSavedPiece, IsRefused) { EXPECT_FALSE(parseSavedPiece(GetParam().text).has_value()) << GetParam().what; }

// Stricter than the undo values, which skip empty parts: here "2,,5," and empty text are refused,
// and the closing comma is required, so "3" fails where "3," would pass.
INSTANTIATE_TEST_SUITE_P(Texts, DamagedSavedPiece,
                         ::testing::Values(BadEntry{"empty", ""}, BadEntry{"only a comma", ","},
                                           BadEntry{"no closing comma", "3"}, BadEntry{"three dice", "1,2,3,"},
                                           BadEntry{"zero", "0,"}, BadEntry{"the final die", "8,"},
                                           BadEntry{"negative", "-2,"}, BadEntry{"signed", "+2,"},
                                           BadEntry{"leading zero", "03,"}, BadEntry{"a space", "2, 5,"},
                                           BadEntry{"an empty part", "2,,5,"}, BadEntry{"not a number", "x,"}));

// Mode and cell index are joined without a separator: mode 3 and cell 24 give "GridTile324".
// Changing any of these texts would leave values saved under the old key unread.
TEST(StoreKeys, AreTheNamesTheStoreHasAlwaysHeld) {
    EXPECT_EQ(savedCellKey(1, 0), "GridTile10");
    EXPECT_EQ(savedCellKey(3, 24), "GridTile324");
    EXPECT_EQ(savedScoreKey(2), "2NewScore");
    EXPECT_EQ(bestScoreKey(1), "BestScore_easy");
    EXPECT_EQ(bestScoreKey(2), "BestScore_medium");
    EXPECT_EQ(bestScoreKey(3), "BestScore_hard");
    EXPECT_EQ(bestScoreKey(0), "") << "a mode without a board has no best score";
    EXPECT_EQ(bestScoreKey(4), "");
    // The code and the tests name these keys only through the constants: this is where their text is held.
    const struct {
        const char* key;
        const char* stored;
    } fixed[] = {{kUndoChargesKey, "UndoCounter"},   {kPowerUpChargesKey, "PowerUpCounter"},
                 {kRewardPurposeKey, "RewardKey"},   {kUserConsentKey, "UserConsent"},
                 {kCcpaConsentKey, "CcpaConsent"},   {kHowToPlayDoneKey, "HowToPlayDone"},
                 {kLoggedInKey, "IsLoggedIn"},       {kRatedKey, "Rated"},
                 {kFirstTimePlayedKey, "IsFirstTimePlayed"}};
    // EXPECT_STREQ compares the characters; EXPECT_EQ on two C strings would compare their
    // addresses.
    for (const auto& f : fixed) EXPECT_STREQ(f.key, f.stored);
}

}  // namespace
