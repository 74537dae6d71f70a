/*
 * Runs the program from start to exit: RunProgram initialises the toolkit, then StartUp prepares
 * dialog presets, fonts and built-in images, reads the command line, preferences and language
 * strings, and opens and shows the main window. After the event loop returns, ExitSequence copies
 * the checked options back into AppState, saves preferences and stops the help program, and the
 * process ends. A false StartUp skips the loop and the exit steps.
 */
#include "app/startup.h"

#include "app/app_state.h"
#include "app/event_loop.h"
#include "app/ids.h"
#include "app/main_window.h"
#include "checksum/file_checksum.h"
#include "checksum/intake.h"
#include "dialogs/help.h"
#include "dialogs/message_dialog.h"
#include "lang/loading.h"
#include "platform/controls.h"
#include "platform/events.h"
#include "platform/fonts.h"
#include "platform/images.h"
#include "platform/toolkit.h"
#include "platform/window.h"
#include "resources/builtin_images.h"
#include "settings/preferences.h"

namespace {

// One font to create: the id, face, point size and weight are passed to platform::CreateFont as
// they stand.
struct FontSpec {
  FontId id;
  const char16_t* face;
  int points;
  bool bold;
};

constexpr FontSpec kFonts[] = {
    {FontNormal, u"Arial", 11, false},      {FontCalculate, u"Arial", 14, true},
    {FontList, u"Arial", 10, false},        {FontDialog, u"Arial", 12, true},
    {FontAboutTitle, u"Tahoma", 25, false},
};

}  // namespace

void CreateFonts() {
  for (const FontSpec& font : kFonts) {
    platform::CreateFont(font.id, font.face, font.points, font.bold);
  }
}

void DecodeBuiltinImages() {
  // An image that does not decode is simply absent: its users show no picture.
  for (const int image : resources::BuiltinImageNumbers()) {
    const resources::PngData png = resources::BuiltinImagePng(image);
    platform::LoadImagePng(image, png.bytes, png.length);
  }
  platform::SetApplicationIcon(ImageLogo);
}

void ReadCommandLine(int argc, char** argv) {
  // The first argument after the program's name is the source, whatever it looks like; the
  // others are ignored.
  AppState.CommandLineSource = argc > 1 && argv[1] != nullptr ? argv[1] : "";
}

void PrepareDialogPresets() {
  AppState.ButtonFaceColour = platform::ButtonFaceColour();
  InitDialogPresets();
}

void CreateFontsAndImages() {
  CreateFonts();
  DecodeBuiltinImages();
}

void LoadPreferencesAndLanguage(int argc, char** argv) {
  ReadCommandLine(argc, argv);
  LocatePreferences();
  AppState.DialogYesFirst = 1;
  BuildLanguageCatalogue();
  ChooseCurrentLanguage();
  // The language strings are loaded only after the catalogue is built and the current language is
  // chosen, because LoadLanguageStrings takes AppState.Language.
  LoadLanguageStrings(LanguagePackPath(), AppState.Language);
  platform::LoadToolkitTranslations(AppState.Language);
  UpdatePresetTexts();
}

bool OpenStartWindow() {
  if (!OpenMainWindow())
    return false;
  AddStartupPath();
  platform::ShowWindow(MainWindow);
  return true;
}

bool StartUp(int argc, char** argv) {
  PrepareDialogPresets();
  CreateFontsAndImages();
  LoadPreferencesAndLanguage(argc, argv);
  return OpenStartWindow();
}

void ReadBackSelections() {
  // Every option is checked and no loop stops at a match, so if several are checked the last one
  // wins; if none is, AppState.Algorithm or AppState.Bits keeps its earlier value.
  for (int64_t index = 0; index < kAlgorithmCount; ++index) {
    if (platform::IsControlChecked(MainWindow, kAlgorithmOptions[index])) {
      AppState.Algorithm = index;
    }
  }
  for (int64_t index = 0; index < kBitsCount; ++index) {
    if (platform::IsControlChecked(MainWindow, kBitsOptions[index]))
      AppState.Bits = index;
  }
}

void ExitSequence() {
  ReadBackSelections();
  SavePreferences();
  StopHelpProgram();
}

int RunProgram(int argc, char** argv) {
  if (!platform::Initialise(argc, argv))
    return 1;
  // A termination signal arrives as a custom EventTerminateRequested event for MainWindow, which
  // the event loop receives like any other event.
  platform::PostEventOnTerminationSignals(
      {platform::EventKind::Custom, MainWindow, EventTerminateRequested, {}});
  if (StartUp(argc, argv)) {
    AppState.QuitRequested = 0;
    RunEventLoop();
    ExitSequence();
  }
  // The worker and the help watcher are not joined: ending the process ends them.
  platform::EndProcess(0);
}
