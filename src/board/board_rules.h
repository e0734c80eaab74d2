#pragma once
// Pure board rules that need no scene: where a cell's neighbours are in the row-major cell list.
// The cell component wires its links from these indexes; the tests check them on every board size.

/// Indexes of a cell's eight neighbours on a rows x columns board, -1 where the board ends.
/// Index k = row * columns + column; "up" is k + columns (the row above on screen), "bottom" k - columns.
struct NeighbourIndexes {
    int left = -1;
    int right = -1;
    int up = -1;
    int bottom = -1;
    int topRight = -1;
    int topLeft = -1;
    int botRight = -1;
    int botLeft = -1;
};

/// The neighbour indexes of cell k. Cells k and k + 1 are horizontal neighbours only inside one row: the last
/// cell of a row has no right neighbour even though index k + 1 exists (it starts the next row).
NeighbourIndexes neighbourIndexes(int k, int rows, int columns);
