#pragma once
// What text the service takes from a player: user ids (from signed tokens and from paths) and display names.
//
// libpq passes text as C strings, so a NUL inside an id would silently cut it short and name another
// player's row; control characters, bidi overrides and zero-width characters make a name that reads as
// something else on every leaderboard (or in an operator's terminal). So such text is refused outright, as
// is text that is not valid UTF-8 (overlong forms, surrogates, beyond U+10FFFF). Names are also trimmed and
// brought to NFC (ICU), so two spellings of one name are one name, and checked for letters of scripts mixed
// to look like another name (ICU's spoof checker); the skeleton of a name is what "the same name" means.
#include <optional>
#include <string>

namespace scores {

/// Why `text` cannot be an id or a name, or nothing when it can: not UTF-8, or holds a character that
/// hides or changes what the text shows (C0/C1 controls, DEL, bidi controls, zero-width and other
/// invisible characters, line and paragraph separators, non-characters).
std::optional<std::string> unsafeText(const std::string& text);

/// A user id as given, or why it is refused (unsafe text, empty, over 128 bytes).
std::optional<std::string> userIdProblem(const std::string& id);

struct CleanName {
    std::string name;      ///< trimmed, NFC; empty when refused
    std::string skeleton;  ///< what look-alike names share (ICU's confusable skeleton, case folded)
    std::string problem;   ///< why the name is refused; empty when it is taken
};

/// A display name as the service stores it: refused when unsafe, empty or blank, longer than `maxChars`
/// characters, or mixing scripts to imitate another (a Cyrillic "а" in a Latin name).
CleanName cleanDisplayName(const std::string& given, size_t maxChars = 32);

}  // namespace scores
