/*
 * Compares the quoted form of each input with the exact text expected.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/log.h"

namespace {

TEST(Quoted, InputIsQuotedWithControlBytesEscapedAndCutAtTwoHundredBytes) {
    struct Case {
        std::string text, shown;
    };
    // The limit counts input bytes, not output characters: in the last case \x01 is byte 200, so
    // its whole escape is shown and only "yy" is dropped.
    const Case cases[] = {
        {"jump", "\"jump\""},
        {"", "\"\""},
        {"two words", "\"two words\""},
        {"say \"hi\" \\ bye", "\"say \\\"hi\\\" \\\\ bye\""},
        {"red\x1b[31m\n\t\r\x7f", "\"red\\x1b[31m\\n\\t\\r\\x7f\""},
        {std::string("a\0b", 3), "\"a\\x00b\""},
        {"d\xc3\xa9", "\"d\xc3\xa9\""},  // text beyond ASCII is not a control byte
        {std::string(200, 'x'), "\"" + std::string(200, 'x') + "\""},
        {std::string(10485760, 'x'), "\"" + std::string(200, 'x') + "...\" (10485760 bytes)"},
        {std::string(199, 'x') + "\x01" + "yy", "\"" + std::string(199, 'x') + "\\x01...\" (202 bytes)"},
    };
    for (const Case& c : cases) {
        // Shortened so that a failing long case does not flood the trace.
        SCOPED_TRACE(c.shown.substr(0, 40));
        EXPECT_EQ(engine::quoted(c.text), c.shown);
    }
}

}  // namespace
