// The program's start-up and exit sequences.
#pragma once

// Runs the whole program; returns only when it could not start (no display) or was asked for
// its version.
int RunProgram(int argc, char** argv);
// "--version" as the only argument, and no file or folder of that name to be taken in instead.
bool IsVersionRequest(int argc, char** argv);

// The start-up steps up to the shown main window. False when the main window could not open.
// They run in these phases, which a headless run (benchmarks, tests) takes one by one:
bool StartUp(int argc, char** argv);
// Takes the source from the arguments into AppState.CommandLineSource.
void ReadCommandLine(int argc, char** argv);
// 1. The dialog presets and their band colour from the desktop.
void PrepareDialogPresets();
// 2. The fonts and the built-in images.
void CreateFontsAndImages();
void CreateFonts();
void DecodeBuiltinImages();
// 3. The preferences, the language catalogue and the texts of the chosen language.
void LoadPreferencesAndLanguage(int argc, char** argv);
// 4. The main window with the path of the command line, shown. False when it could not open.
bool OpenStartWindow();
// Copies the selected options into AppState.Algorithm and AppState.Bits.
void ReadBackSelections();
// Everything after the event loop but ending the process.
void ExitSequence();
