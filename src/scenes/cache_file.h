#pragma once
// Files the game keeps in the user's cache folder ($XDG_CACHE_HOME/dicefuse): things it can always make
// again but would rather not make at every start (the music loop, the large pictures of the first screen).
// A file is a fixed header (what it holds: a four-letter kind and two numbers, the payload's length and
// checksum) and then the payload. It is written beside its name and renamed into place, so a reader never
// sees half of one, and read back only when the header matches and the payload is whole and unchanged: a
// damaged or foreign file is ignored and made again. A folder that cannot be written only costs the making.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace scenes::cache {

/// What a file holds besides its payload: a kind ("clip", "art ") and two numbers (a sample rate and a
/// loop flag, a width and a height).
struct Label {
    char kind[4];
    uint32_t a = 0, b = 0;
};

/// The payload of the file at `path` when it is whole, unchanged and holds what `label` says; else false.
bool read(const std::string& path, const Label& label, std::vector<uint8_t>& payload);
/// The same, read straight into the caller's storage, so that a large payload is never held twice:
/// `place(bytes)` returns where a payload of that many bytes goes, or null to refuse that size. After a
/// false return the storage holds nothing usable.
bool read(const std::string& path, const Label& label, const std::function<void*(size_t bytes)>& place);
/// The same, handed to `take` in pieces as it is read, in order, so that a caller keeping only some of a
/// large payload never holds it whole. The payload is checked only once all of it has been handed over: after
/// a false return nothing handed over may be used.
bool read(const std::string& path, const Label& label, const std::function<void(const uint8_t* data, size_t bytes)>& take);
/// Writes the file (making its folder), replacing any earlier one at once. Failures are silent.
void write(const std::string& path, const Label& label, const void* data, size_t bytes);

/// The user's cache folder for the game: $XDG_CACHE_HOME/dicefuse, else ~/.cache/dicefuse; "" without a home.
std::string defaultDir();
/// Names this build of the program (size and modification time of the running executable), so that files
/// made by one build are never read by another; "" when it cannot be told.
std::string buildKey();

}  // namespace scenes::cache
