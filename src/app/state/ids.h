// The small fixed numbers that name windows, controls, menu items, images, fonts and the
// end-of-job event. Every subsystem uses these names.
#pragma once

enum WindowId : int {
  MainWindow = 0,
  AboutWindow = 1,
  MessageWindow = 2,  // the message dialog's window
};

enum ControlId : int {
  SourceFrame = 0,
  SourceField = 1,
  BrowseButton = 2,
  FileList = 3,
  ClipboardButton = 4,
  SaveButton = 5,
  DeleteButton = 6,
  DeleteAllButton = 7,
  SettingsFrame = 8,
  AlgorithmLabel = 11,
  BitsLabel = 12,
  Crc32Option = 13,
  Md5Option = 14,
  Sha1Option = 15,
  Sha2Option = 16,
  Sha3Option = 17,
  Bits224Option = 18,
  Bits256Option = 19,
  Bits384Option = 20,
  Bits512Option = 21,
  JobProgress = 22,
  CalculateButton = 23,
  AboutLogo = 24,
  AboutTitle = 25,
  AboutText = 26,
  AboutOkButton = 27,
  // The message dialog's controls.
  DialogImage = 40,
  DialogText = 41,
  DialogStrip = 42,
  DialogSecondButton = 43,
  DialogRightButton = 44,
};

enum MenuItemId : int {
  MenuOpen = 0,
  MenuQuit = 1,
  MenuHelp = 2,
  MenuAbout = 3,
  MenuWeb = 4,
  MenuLanguageFirst = 5,  // the i-th language of the catalogue is MenuLanguageFirst + i
  // The file list's context menu, above any number of languages.
  MenuVerifyList = 1000,
  MenuCompare = 1001,
  MenuCopyChecksum = 1002,
  MenuCopyPath = 1003,
  MenuOpenFolder = 1004,
  MenuRemove = 1005,
  MenuNextProblem = 1006,
  MenuDetails = 1007,
};

enum ImageId : int {
  ImageLogo = 0,
  ImageWeb = 1,
  ImageBulb = 3,
  ImageQuestion = 4,
  ImageWarning = 5,
  ImageMenuOpen = 6,
  ImageMenuAbout = 7,
  ImageMenuHelp = 8,
  ImageMenuQuit = 9,
  ImageRowBusy = 10,
  ImageRowDone = 11,
  ImageRowQueued = 12,
  ImageRowFailed = 13,
  ImageRowMismatch = 14,  // computed, but not the expected checksum
  ImageRowVerified = 15,  // computed with the expected checksum's algorithm, and equal
};

enum FontId : int {
  FontNormal = 0,
  FontCalculate = 1,
  FontList = 2,
  FontDialog = 3,
  FontAboutTitle = 4,
};

// Posted by the checksum worker as its last action; belongs to MainWindow.
constexpr int EventJobFinished = 65536;
// Posted by the help viewer's watcher when the viewer has ended; belongs to MainWindow.
constexpr int EventHelpViewerEnded = 65537;
// Posted when the program is asked to end (SIGTERM, SIGHUP); belongs to MainWindow.
constexpr int EventTerminateRequested = 65538;
// Queued just before the file list's context menu opens; belongs to MainWindow.
constexpr int EventListMenuOpening = 65540;
// Rows listed on the intake's own thread are waiting to be added; belongs to MainWindow.
constexpr int EventIntakeRows = 65541;
// A command wants the files read again (a pasted value of algorithms not computed yet): a job
// starts unless one runs; belongs to MainWindow.
constexpr int EventJobRequested = 65542;
// The menu position of the file list's context menu (after File, Languages and Help).
constexpr int kListMenuPosition = 3;
// Posted ten times a second while a job runs, to refresh the progress bar; belongs to MainWindow.
constexpr int EventJobTick = 65539;

// The algorithm options in AlgorithmIndex order, the digest-size options in BitsIndex order.
constexpr ControlId kAlgorithmOptions[] = {Crc32Option, Md5Option, Sha1Option, Sha2Option,
                                           Sha3Option};
constexpr ControlId kBitsOptions[] = {Bits224Option, Bits256Option, Bits384Option, Bits512Option};
