#pragma once

// Prints what the simulated board counts, which is the same on every machine: the instructions of the ARM agents, and
// the requests to the host that one block takes. False when an operation failed.
bool print_board_counts();
