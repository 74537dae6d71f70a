#include "main/startup.h"

#include <cstdio>
#include <cstring>

#include "checksum/file_checksum.h"
#include "dialogs/help.h"
#include "dialogs/message_dialog.h"
#include "images/builtin_images.h"
#include "language/loading.h"
#include "list/export.h"
#include "list/intake.h"
#include "list/verify.h"
#include "main/event_loop.h"
#include "main/main_window.h"
#include "os/files.h"
#include "preferences/preferences.h"
#include "state/app_state.h"
#include "state/ids.h"
#include "state/product_info.h"
#include "widgets/controls.h"
#include "widgets/events.h"
#include "widgets/fonts.h"
#include "widgets/images.h"
#include "widgets/toolkit.h"
#include "widgets/window.h"

namespace {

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
    const resources::PngData sharp = resources::BuiltinImagePng2x(image);
    if (sharp.bytes != nullptr)
      platform::LoadImagePng2x(image, sharp.bytes, sharp.length);
  }
  platform::SetApplicationIcon(ImageLogo);
}

void ReadCommandLine(int argc, char** argv) {
  // The first argument after the program's name is the source, whatever it looks like; the
  // others are ignored. Only "--verify LIST" means something else, and only when no file or
  // folder of that name is there to be taken in.
  AppState.CommandLineSource = argc > 1 && argv[1] != nullptr ? argv[1] : "";
  AppState.CommandLineVerifyList.clear();
  if (AppState.CommandLineSource == "--verify" && argc > 2 && argv[2] != nullptr &&
      platform::KindOfPath(AppState.CommandLineSource) == platform::PathKind::Missing) {
    AppState.CommandLineVerifyList = argv[2];
    AppState.CommandLineSource.clear();
  }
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
  LoadLanguageStrings(LanguagePackPath(), AppState.Language);
  platform::LoadToolkitTranslations(AppState.Language);
  UpdatePresetTexts();
}

bool OpenStartWindow() {
  if (!OpenMainWindow())
    return false;
  AddStartupPath();
  platform::ShowWindow(MainWindow);
  ReportInterruptedSave();
  // After the window is shown, so that a message about the list has its owner on screen; and
  // after a big folder's rows are all in, so that every row is matched.
  RunAfterIntake(VerifyStartupList);
  return true;
}

bool StartUp(int argc, char** argv) {
  PrepareDialogPresets();
  CreateFontsAndImages();
  LoadPreferencesAndLanguage(argc, argv);
  return OpenStartWindow();
}

void ReadBackSelections() {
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
  StopIntake();
  ReadBackSelections();
  SavePreferences();
  StopHelpProgram();
}

bool IsVersionRequest(int argc, char** argv) {
  return argc == 2 && argv[1] != nullptr && std::strcmp(argv[1], "--version") == 0 &&
         platform::KindOfPath(argv[1]) == platform::PathKind::Missing;
}

int RunProgram(int argc, char** argv) {
  // Answered before the toolkit starts, so that it needs no display (package checks, scripts).
  if (IsVersionRequest(argc, argv)) {
    std::printf("%s %s\n", kProductFileName, kProductVersionText);
    return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
  }
  if (!platform::Initialise(argc, argv))
    return 1;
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
