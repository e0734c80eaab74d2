#pragma once
// The text formats the game controller keeps in strings: saved-board entries in the store and undo records
// in memory. Pure functions, so the parsing of damaged text can be checked without a scene.
//
// A saved-board entry is "<cell name>,<value>" (value 1 to 7 in decimal). An undo record is a pair of strings
// written by one drop: the dice values, each followed by ",", and the target cell names, each followed by ",".
// Cell names never contain a comma, which is what makes both formats splittable.
#include <optional>
#include <string>
#include <vector>

/// Highest value a saved or undone die can have (the final die is never saved).
inline constexpr int kHighestDieValue = 7;

struct SavedCellEntry {
    std::string cellName;
    int value = 0;
};

/// "<name>,<value>".
std::string formatSavedCell(const std::string& cellName, int value);

/// The entry's name and value, or nothing when the text is not exactly a non-empty name, one comma and a
/// plain decimal value from 1 to 7 (no sign, no spaces, nothing after it).
std::optional<SavedCellEntry> parseSavedCell(const std::string& text);

/// A decimal integer with an optional minus sign and nothing else around it; nothing when it is not one or
/// does not fit in an int.
std::optional<int> parseDecimal(const std::string& text);

/// Splits at every comma. "a,b," gives {"a", "b", ""}: the last, empty part is kept, as the records are read.
std::vector<std::string> splitAtCommas(const std::string& text);

/// The values of an undo record: every non-empty part turned into an integer, in order. Nothing when some
/// part is not an integer (such a record was not written by a drop).
std::optional<std::vector<int>> parseUndoValues(const std::string& text);
