// Shared set-up of the widget tests: a known global state and a fresh main window.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "image/geometry.h"
#include "state/app_state.h"
#include "state/ids.h"

// Puts every field of AppState back to its start value and gives each text key a recognisable
// text ("<key>"), so a test can tell which question or caption was used. Needs no toolkit.
void ResetAppState();
// Opens MainWindow as start-up does, with the given stored selections; hidden.
void OpenFreshMainWindow(int64_t algorithm = 0, int64_t bits = 0);

// Shows the main window and lets the toolkit settle, dropping the events that showing causes.
void ShowMainWindowAndSettle();
// Runs the main loop, handling events as the program does, until `done` is true or
// `seconds` have passed (a failure of the test). True when `done` came true.
bool RunEventsUntil(const std::function<bool()>& done, int seconds = 30);
// Rows as a job or a list would leave them, from hexadecimal texts: the text's length names the
// algorithm (8 digits CRC32, 64 SHA-256 …). An empty computed text marks the row failed.
void SetComputedChecksumText(int row, std::u16string_view checksum);
void SetExpectedChecksumText(int row, std::u16string_view checksum);
// The row's expected checksum as hexadecimal text; empty: none.
std::u16string ExpectedChecksumText(int row);
// Puts a row in the state that `image` (ImageRowQueued, Busy, Done or Failed) shows.
void PutRowInState(int row, int image);

// The text the fixture gives to a key.
std::u16string FixtureText(const std::u16string& key);

class MainWindowTest : public testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
};
