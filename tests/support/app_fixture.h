// Shared set-up of the widget tests: a known global state and a fresh main window.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/app_state.h"
#include "core/ids.h"
#include "image/geometry.h"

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
// The text the fixture gives to a key.
std::u16string FixtureText(const std::u16string& key);

class MainWindowTest : public testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
};
