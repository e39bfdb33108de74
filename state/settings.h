// The settings file: section "Folvane" of FOLVANE.INI in the program directory.
//
// Each routine reads or writes its entries through the profile functions on the
// settings file and applies them to the process-wide state (app/state.h) and to the
// windows given (app/settingswindow.h). Nothing is cached between reads. A failed
// write shows "INIファイルの書き込みに失敗しました" and the next entry is still written.
#pragma once

#include <functional>

#include <string>
#include <string_view>
#include <vector>

#include "state/settingswindow.h"

namespace app {

inline constexpr const char* kSettingsSection = "Folvane";

// Request sizes of the reads: room for 31 characters for the short entries, 511 for
// the window records.
enum : int { kShortEntrySize = 32, kRecordEntrySize = 512 };

// The value of the leading number of a text; 0 when the text does not start with one.
double LeadingNumber(std::string_view text);
// Conversion of a field to an integer (rounded to the nearest, halves to even).
int ToInteger(double value);
// The default number-to-text conversion: "1200", "-15", "0.5".
std::string NumberText(double value);

// Field i is the text between comma i-1 and comma i (the text carries a comma after
// its last field). Returns count numbers; a field replaces its default (defaults[i],
// else 0) only when a comma follows it.
std::vector<double> ParseNumberList(const std::string& text, int count, const std::vector<double>& defaults = {});

// A window record: left,top,width,height,splitter,directory,sort mode.
struct WindowRecord {
  double left = 0, top = 0, width = 0, height = 0;
  double splitter = 2560;
  std::string directory;  // field 6 as text, blanks included
  int sortMode = 0;
};
// Parses a record (with its appended comma or placeholder fields). Absent fields keep
// their defaults: 0, 0, the screen's width and height, 2560, the program directory as
// the platform reports it, 0.
WindowRecord ParseWindowRecord(const std::string& text, const ScreenSize& screen);

// One entry of section "Folvane"; false when it is missing (the text "*").
bool ReadSetting(const char* key, int size, std::string& value);
// Writes one entry of section "Folvane"; shows the write-failure message on failure.
void WriteSetting(const char* key, const std::string& value);

// "FontName" and "FontSize" (start-up).
void ReadFontSettings();

// "DspType": the display flags and the display menu's check marks.
void ReadDisplayFlags(MenuMarks& marks);
void WriteDisplayFlags();
// Display check marks from the display flags: mnuName when none of flags 0..4 is set,
// mnuAllInfo when all five are, mnuType otherwise.
void ShowDisplayMarks(MenuMarks& marks);
// Sort check marks for a sort mode: key item (mode mod 3) and ascending (4) or
// descending (5).
void ShowSortMarks(MenuMarks& marks, int mode);

// "Save", "MDI", "Window": the save-at-exit flag, the main window's geometry, the
// window flags. Written in that order from the main window in its normal state.
void ReadMainEntries(RecordWindow& mainWindow, const ScreenSize& screen);
void WriteMainEntries(const RecordWindow& mainWindow);

// "Child1" / "Child2": applies the record of file window n (1 or 2) to the window,
// gives it its number and shows its sort mode in the menu. Showing the directory lets
// pending messages run: gone, when given, tells whether the window was closed (deleted)
// meanwhile, and the record is not applied further then.
void ReadWindowRecord(FileRecordWindow& window, int n, MenuMarks& marks, const ScreenSize& screen,
                      const std::function<bool()>& gone = {});
// Writes the k-th recorded file window as "Child" k, with the sort mode of number k.
void WriteWindowRecord(FileRecordWindow& window, int k);

// "ChildPm": the Program Manager window (the splitter is written, not applied).
void ReadPmRecord(RecordWindow& window, const ScreenSize& screen);
void WritePmRecord(SplitWindow& window);

// "ChildTemp": the work-area window.
void ReadTempRecord(RecordWindow& window, const ScreenSize& screen);
void WriteTempRecord(RecordWindow& window);

// "ChildView": the text viewer, read when it opens (missing: centred on the main
// window at 70 % of its size) and written when it closes while the save-at-exit flag
// is 1.
void ReadViewRecord(RecordWindow& viewer, const Geometry& mainWindow);
void WriteViewRecord(RecordWindow& viewer);

}  // namespace app
