/*
 * Keeps the window's algorithm and digest-size options in step with AppState.Algorithm.
 * SelectOptionsFor checks the options for an AlgorithmInfo, then goes through ChooseAlgorithm as a
 * click would. ChooseAlgorithm maps the option back to its index and enables or disables the size
 * options.
 */
#include "options/algorithm_options.h"

#include <iterator>

#include "state/app_state.h"
#include "state/ids.h"
#include "widgets/controls.h"

void EnableBitsOptionsFor(int64_t algorithm) {
  // A family has sizes when the window offers it in more than one size.
  bool hasSizes = false;
  // True when any entry for this window algorithm has a nonzero windowBits.
  for (const AlgorithmInfo& info : Algorithms())
    hasSizes = hasSizes || (info.windowAlgorithm == algorithm && info.windowBits != 0);
  // An unknown algorithm (a damaged preference) leaves the sizes open rather than locked.
  const bool known = algorithm >= 0 && algorithm < kAlgorithmCount;
  for (const ControlId option : kBitsOptions)
    platform::SetControlEnabled(MainWindow, option, hasSizes || !known);
}

void ChooseAlgorithm(int option) {
  for (int64_t index = 0; index < kAlgorithmCount; ++index) {
    // An option matching no entry leaves AppState.Algorithm as it was.
    if (kAlgorithmOptions[index] == option)
      AppState.Algorithm = index;
  }
  EnableBitsOptionsFor(AppState.Algorithm);
}

int64_t SelectedDigestBits() {
  for (size_t i = 0; i < std::size(kBitsOptions); ++i) {
    // The first checked option wins; kDigestBitsByIndex runs parallel to kBitsOptions.
    if (platform::IsControlChecked(MainWindow, kBitsOptions[i]))
      return kDigestBitsByIndex[i];
  }
  return 0;
}

void SelectOptionsFor(const AlgorithmInfo& info) {
  const int64_t algorithm = info.windowAlgorithm;
  // Guards the kAlgorithmOptions index below; nothing is checked for an unknown algorithm.
  if (algorithm < 0 || algorithm >= kAlgorithmCount)
    return;
  platform::SetControlChecked(MainWindow, kAlgorithmOptions[algorithm], true);
  ChooseAlgorithm(kAlgorithmOptions[algorithm]);
  for (size_t i = 0; i < std::size(kDigestBitsByIndex); ++i) {
    if (kDigestBitsByIndex[i] == info.windowBits)
      platform::SetControlChecked(MainWindow, kBitsOptions[i], true);
  }
}
