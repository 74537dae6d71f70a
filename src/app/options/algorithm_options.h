// The window's algorithm and digest-size options, as the commands choose and read them.
#pragma once

#include <cstdint>

#include "checksum/algorithms.h"

// Enables the four digest-size options for an algorithm that has sizes (SHA2, SHA3), disables
// them for the others.
void EnableBitsOptionsFor(int64_t algorithm);
// The algorithm option `option` was chosen: AppState follows it, and the digest-size options.
void ChooseAlgorithm(int option);
// The digest size the options show, in bits; 0 when none is selected.
int64_t SelectedDigestBits();
// Selects the options that compute `info`'s algorithm, as a click on them would.
void SelectOptionsFor(const AlgorithmInfo& info);
