// The statistics summary reader, past its check line: any lines with their check made right are read or
// refused with a reason, never a crash, and a summary that is read writes back to one that reads the same.
#include "fuzz.h"
#include "game/game_statistics.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string why;
    const auto s = parseStatistics(withStatisticsCheck(fuzz::text(data, size)), why);
    if (!s) {
        if (why.empty()) fuzz::fail("a refusal without a reason");
        return 0;
    }
    const auto again = parseStatistics(formatStatistics(*s), why);
    if (!again) fuzz::fail("a summary that does not read back");
    if (!(*again == *s)) fuzz::fail("a summary that reads back as another");
    return 0;
}
