// The store opening a file of any content at its path. The rule: either it opens and a write lands (a store
// opened afterwards reads it), or the file is moved aside, the log says where, and the write lands in the
// fresh store made in its place.
#include "engine/log.h"
#include "engine/store.h"
#include "fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::filesystem::path dir = fuzz::freshScratch();
    const std::string path = (dir / "store.sqlite").string();
    fuzz::writeFile(path, data, size);
    engine::Log log;
    {
        engine::KeyValueStore store(log);
        store.open(path);
        store.setInt("fuzz.written", 7);
        if (!store.flush()) fuzz::fail("a write that did not land");
    }
    std::string movedTo;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        if (e.path().filename().string().rfind("store.sqlite.damaged-", 0) == 0 &&
            e.path().filename().string().find('-', 21) == std::string::npos)
            movedTo = e.path().string();
    if (!movedTo.empty() && !log.contains("moved it to " + movedTo)) fuzz::fail("moved aside without a log line");
    engine::Log again;
    engine::KeyValueStore reopened(again);
    reopened.open(path);
    if (reopened.getInt("fuzz.written") != 7) fuzz::fail("the write is not in the store");
    if (again.contains("moved it to")) fuzz::fail("the store written after opening is damaged");
    return 0;
}
