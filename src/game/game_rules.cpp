#include "game/game_rules.h"

#include "engine/random.h"

namespace {

NextPieceRow makeRow(int maxSingle, int maxPair) {
    NextPieceRow row;
    for (int v = 1; v <= maxSingle; ++v) row.singles.push_back(v);
    for (int a = 1; a <= maxPair; ++a)
        for (int b = a + 1; b <= maxPair; ++b) row.pairs.push_back({a, b});
    return row;
}

}  // namespace

const NextPieceRow& nextPieceRow(int boardMax) {
    // Rows by board maximum: 0-2, 3, 4, 5, and 6 or more. The last row offers a single 7 (seven single
    // values) while its pairs stop at 6: a pair never carries a 7.
    static const NextPieceRow rows[] = {makeRow(2, 2), makeRow(3, 3), makeRow(4, 4), makeRow(5, 5), makeRow(7, 6)};
    if (boardMax <= 2) return rows[0];
    if (boardMax == 3) return rows[1];
    if (boardMax == 4) return rows[2];
    if (boardMax == 5) return rows[3];
    return rows[4];
}

std::vector<int> drawNextPiece(const NextPieceRow& row, bool nearlyFull, engine::Random& random) {
    std::vector<int> out;
    const bool single = nearlyFull || random.range(0, 2) == 0;
    if (single) {
        if (row.singles.size() >= 2) out.push_back(row.singles[random.range(0, int(row.singles.size()))]);
        return out;
    }
    if (row.pairs.size() > 2) {
        const auto& p = row.pairs[random.range(0, int(row.pairs.size()))];
        out.insert(out.end(), p.begin(), p.end());
    } else {
        for (const auto& p : row.pairs) out.insert(out.end(), p.begin(), p.end());
    }
    return out;
}
