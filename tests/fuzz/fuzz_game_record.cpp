// The game record reader: any bytes are read or refused with a reason, never a crash, and a record that is
// read writes back to a text that reads as the same record.
#include "fuzz.h"
#include "records/record_format.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string why;
    const auto r = parseRecord(fuzz::text(data, size), why);
    if (!r) {
        if (why.empty()) fuzz::fail("a refusal without a reason");
        return 0;
    }
    const std::string once = formatRecord(*r);
    const auto again = parseRecord(once, why);
    if (!again) fuzz::fail("a record that does not read back");
    if (formatRecord(*again) != once) fuzz::fail("a record that reads back as another");
    return 0;
}
