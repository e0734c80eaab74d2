// The undo record of one drop, two strings read back from the undo stacks: the input up to its first newline
// is the values string, the rest the cell names string. What is read must write back to a record that reads
// the same.
#include "fuzz.h"
#include "game/store_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string t = fuzz::text(data, size);
    const size_t cut = t.find('\n');
    const std::string values = t.substr(0, cut), cells = cut == std::string::npos ? "" : t.substr(cut + 1);
    if (const auto v = parseUndoValues(values); v && parseUndoValues(formatUndoValues(*v)) != v)
        fuzz::fail("values that do not read back");
    const std::vector<std::string> names = parseUndoCells(cells);
    for (const std::string& n : names)
        if (n.find(',') != std::string::npos) fuzz::fail("a cell name with a comma");
    if (parseUndoCells(formatUndoCells(names)) != names) fuzz::fail("cell names that do not read back");
    return 0;
}
