/*
 * Works out the indexes of a cell's eight neighbours by plain arithmetic, leaving -1 where the
 * board ends.
 */
#include "board/board_rules.h"

NeighbourIndexes neighbourIndexes(int k, int rows, int columns) {
    NeighbourIndexes n;
    if (columns <= 0 || rows <= 0) return n;
    // On 5 columns k = 4 gives (4 + 1) % 5 = 0, so index 5, on the next row, is refused.
    const bool notLastColumn = (k + 1) % columns != 0;
    const bool notFirstColumn = k % columns != 0;
    if (notLastColumn) n.right = k + 1;
    if (notFirstColumn) n.left = k - 1;
    if (k - columns >= 0) n.bottom = k - columns;
    if (k + columns < rows * columns) {
        n.up = k + columns;
        if (notLastColumn) n.topRight = k + columns + 1;
        if (notFirstColumn) n.topLeft = k + columns - 1;
    }
    if (k - columns >= 0) {
        if (notLastColumn) n.botRight = k - columns + 1;
        if (notFirstColumn) n.botLeft = k - columns - 1;
    }
    return n;
}
