// The process-wide values of the program: set by the start-up steps, read by every
// window and operation, alive until the program ends.
//
// The settings file is kept by the long-name store (names::SettingsFile), which reads
// and writes the long-name maps on the files it resolves for each call.
#pragma once

#include <string>

namespace app {

// Archive-library status (CheckArchiveLibrary).
enum : int { kArchiveUsable = 0, kArchiveWrongVersion = 1, kArchiveMissing = 2 };

// The window flags: which child windows the layout opens (1) at start.
enum : int { kFlagFileWindow1 = 0, kFlagFileWindow2 = 1, kFlagProgman = 2, kFlagWorkArea = 3, kWindowFlagCount = 4 };

struct State {
  std::string programDir;              // DOS path with a trailing "\"
  std::string helpFile;                // programDir + "FOLVANE.HLP"
  std::string fontName = "FixedSys";   // display font
  float fontSize = 0;                  // 0: the fonts stay as designed
  int twipsPerPixelX = 15;
  int twipsPerPixelY = 15;
  float widthRatio = 1;                // width of "あ" in twips / 180
  float heightRatio = 1;               // height of "あ" in twips / 195
  int saveAtExit = 0;                  // 0 / 1
  int windowFlags[kWindowFlagCount] = {1, 0, 0, 0};  // by kFlag*
  int displayFlags[6] = {1, 1, 1, 1, 1, 1};  // size, date, time, attributes, real name, hidden+system
  int sortMode[3] = {0, 0, 0};         // per file-window number 0..2; 0..5
  int archiveStatus = kArchiveMissing; // until CheckArchiveLibrary has run
};

// The one instance.
State& Global();

// The program directory as the platform reports it: without the trailing "\" except
// for a drive root (C:\).
std::string ProgramDirPlain();

}  // namespace app
