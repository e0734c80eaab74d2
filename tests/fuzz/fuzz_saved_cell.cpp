// The saved-board entry "<cell name>,<value>" and the saved-board key "GridTile<mode><index>" as they are read
// back from a store anyone may have written. What is accepted must be ours: a name without a comma, a value
// from 1 to 7, an index that makes the same key again; and an entry written from it reads back the same.
#include "fuzz.h"
#include "game/store_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string t = fuzz::text(data, size);
    if (const auto e = parseSavedCell(t)) {
        if (e->cellName.empty() || e->cellName.find(',') != std::string::npos) fuzz::fail("a cell name that is not ours");
        if (e->value < 1 || e->value > kHighestDieValue) fuzz::fail("a die value outside 1 to 7");
        const auto again = parseSavedCell(formatSavedCell(e->cellName, e->value));
        if (!again || again->cellName != e->cellName || again->value != e->value) fuzz::fail("an entry that does not read back");
    }
    for (int mode = 1; mode <= 3; ++mode)
        if (const auto index = savedCellIndex(mode, t); index && savedCellKey(mode, *index) != t)
            fuzz::fail("a key that is not the key of its index");
    if (const auto v = parseDecimal(t); v && parseDecimal(std::to_string(*v)) != v) fuzz::fail("a number that does not read back");
    return 0;
}
