/*
 * Restores and saves window layouts, display flags and sort modes as comma-separated entries of
 * the settings file, and reads the font. A list is fetched by ReadSetting, parsed, and put into
 * the shared State or a window; on the way back the numbers are joined into one text for
 * WriteSetting. The parsers count a field only when a comma follows it, while the writers end
 * without one, so the readers append a comma or placeholder fields first. Unreadable numbers do
 * not stop a restore: they become 0.
 */
#include "state/settings.h"

#include <charconv>
#include <climits>
#include <cmath>

#include "state/messages.h"
#include "state/state.h"
#include "names/longname.h"
#include "platform/profile.h"
#include "platform/profile_through.h"
#include "platform/vberror.h"
#include "platform/winapi.h"

namespace app {
namespace {


// Texts appended in memory before parsing, so that every field is followed by a comma
// and the shorter records fill the fields they do not store.
constexpr const char* kListEnd = ",";
// A stored "0,0,300,200,50" becomes "0,0,300,200,50,Dummy,0,", the seven fields ParseWindowRecord
// knows.
constexpr const char* kPmSuffix = ",Dummy,0,";
// Here the splitter is not stored either, so its 0 is filled in before the directory.
constexpr const char* kShortRecordSuffix = ",0,Dummy,0,";

// The fields of a comma-terminated list; the text after the last comma is no field.
std::vector<std::string_view> Fields(std::string_view text) {
  // The views point into the caller's text, which has to outlive them. "1,2," gives "1" and "2";
  // "1,2" gives only "1".
  std::vector<std::string_view> fields;
  size_t start = 0;
  for (size_t comma = text.find(','); comma != std::string_view::npos; comma = text.find(',', start)) {
    fields.push_back(text.substr(start, comma - start));
    start = comma + 1;
  }
  return fields;
}

std::string JoinNumbers(std::initializer_list<double> values) {
  std::string text;
  for (double v : values) {
    if (!text.empty()) text += ',';
    text += NumberText(v);
  }
  return text;
}

std::string GeometryText(const Geometry& g) { return JoinNumbers({g.left, g.top, g.width, g.height}); }

Geometry WholeScreen(const ScreenSize& screen) { return {0, 0, screen.width, screen.height}; }

// A short record (left,top,width,height[,splitter]) with its placeholder fields.
Geometry ReadShortRecord(const char* key, const char* suffix, const ScreenSize& screen) {
  std::string text;
  if (!ReadSetting(key, kRecordEntrySize, text)) return WholeScreen(screen);
  WindowRecord r = ParseWindowRecord(text + suffix, screen);
  return {r.left, r.top, r.width, r.height};
}

// Shows a directory in a file window; a device that is not available gives the program
// directory instead. Any other error is shown and ends the restore (false); so does the
// window's closing while the directory is shown (gone).
bool ShowDirectory(FileRecordWindow& window, const std::string& dir, const std::function<bool()>& gone) {
  int err = window.SetDirectory(dir.empty() ? '\0' : dir[0], dir);
  // Tested before err: once the window is gone, it must not be asked for another directory, nor an
  // error be shown for it.
  if (gone && gone()) return false;
  if (err == vberror::kDeviceUnavailable) {
    std::string programDir = ProgramDirPlain();
    err = window.SetDirectory(programDir.empty() ? '\0' : programDir[0], programDir);
  }
  if (err != 0) {
    ShowError(err);
    return false;
  }
  return true;
}

// Sort modes outside 0..5 fall back to 0 (real file name, ascending).
int SortModeOf(int mode) { return mode >= 0 && mode <= 5 ? mode : 0; }

}  // namespace

// Reads the number at the start and ignores the rest: "12abc" gives 12, "-.5x" gives -0.5, "abc"
// gives 0.
double LeadingNumber(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  size_t start = i;
  auto digits = [&] {
    size_t from = i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
    return i > from;
  };
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  bool whole = digits();
  bool fraction = false;
  if (i < text.size() && text[i] == '.') {
    ++i;
    fraction = digits();
  }
  if (!whole && !fraction) return 0;
  size_t end = i;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    // The exponent counts only with digits behind it: "5e+" is read as 5, "5e2" as 500.
    if (digits()) end = i;
  }
  std::string number(text.substr(start, end - start));
  if (number[0] == '+') number.erase(0, 1);
  double value = 0;
  auto [ptr, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
  if (ec == std::errc::result_out_of_range) return 0;
  return value;
}

int ToInteger(double value) {
  if (!std::isfinite(value)) return 0;
  // Halves go to the even neighbour in the default rounding mode: 2.5 gives 2, 3.5 gives 4.
  double r = std::nearbyint(value);
  if (r > INT_MAX) return INT_MAX;
  if (r < INT_MIN) return INT_MIN;
  return static_cast<int>(r);
}

std::string NumberText(double value) {
  if (value == 0) return "0";
  char buf[64];
  std::to_chars_result res;
  // Below 1e15 a whole number fits long long and is written in full, without an exponent; other
  // values get 7 significant digits, so 0.123456789 becomes 0.1234568.
  if (std::fabs(value) < 1e15 && value == std::trunc(value)) {
    res = std::to_chars(buf, buf + sizeof buf, static_cast<long long>(value));
  } else {
    res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 7);
  }
  return std::string(buf, res.ptr);
}

// The result has exactly count values. A field that is there wins even when empty: "5,,7," with
// the defaults 1,1,1,1 gives 5,0,7,1.
std::vector<double> ParseNumberList(const std::string& text, int count, const std::vector<double>& defaults) {
  std::vector<double> values(count > 0 ? count : 0, 0.0);
  for (size_t i = 0; i < values.size() && i < defaults.size(); ++i) values[i] = defaults[i];
  std::vector<std::string_view> fields = Fields(text);
  for (size_t i = 0; i < values.size() && i < fields.size(); ++i) values[i] = LeadingNumber(fields[i]);
  return values;
}

// Fields not reached keep their start values: the full screen size, the program directory, and for
// the rest what WindowRecord sets.
WindowRecord ParseWindowRecord(const std::string& text, const ScreenSize& screen) {
  WindowRecord r;
  r.width = screen.width;
  r.height = screen.height;
  r.directory = ProgramDirPlain();
  std::vector<std::string_view> f = Fields(text);
  if (f.size() > 0) r.left = LeadingNumber(f[0]);
  if (f.size() > 1) r.top = LeadingNumber(f[1]);
  if (f.size() > 2) r.width = LeadingNumber(f[2]);
  if (f.size() > 3) r.height = LeadingNumber(f[3]);
  if (f.size() > 4) r.splitter = LeadingNumber(f[4]);
  if (f.size() > 5) r.directory = std::string(f[5]);
  if (f.size() > 6) r.sortMode = ToInteger(LeadingNumber(f[6]));
  return r;
}

// A stored "*" cannot be told from a missing key. On false, value holds "*", not an empty text, so
// callers must not parse it.
bool ReadSetting(const char* key, int size, std::string& value) {
  profile::GetPrivateProfileString(kSettingsSection, key, "*", value, size, names::SettingsFile());
  return value != "*";
}

void WriteSetting(const char* key, const std::string& value) {
  // A setting is written at once and reports its own failure, also while a file
  // operation's batch is open (the main window or the viewer closed during a drop).
  profile::WriteThrough through;
  if (profile::WritePrivateProfileString(kSettingsSection, key, value.c_str(), names::SettingsFile()) == 0) {
    ShowMessage("INIファイルの書き込みに失敗しました");
  }
}

void ReadFontSettings() {
  State& s = Global();
  std::string value;
  s.fontName = names::ReadProfileEntry(kSettingsSection, "FontName", value) == 0 ? value : "FixedSys";
  s.fontSize = names::ReadProfileEntry(kSettingsSection, "FontSize", value) == 0
                   ? static_cast<float>(LeadingNumber(value))
                   : 0.0f;
}

void ReadDisplayFlags(MenuMarks& marks) {
  State& s = Global();
  std::string text;
  // Without an entry all six flags are on; a shorter list leaves the flags it does not reach on.
  std::vector<double> flags(6, 1.0);
  if (ReadSetting("DspType", kShortEntrySize, text)) flags = ParseNumberList(text + kListEnd, 6, flags);
  for (int i = 0; i < 6; ++i) s.displayFlags[i] = ToInteger(flags[i]);
  ShowDisplayMarks(marks);
}

void WriteDisplayFlags() {
  const int* d = Global().displayFlags;
  WriteSetting("DspType", JoinNumbers({double(d[0]), double(d[1]), double(d[2]), double(d[3]), double(d[4]),
                                       double(d[5])}));
}

void ShowDisplayMarks(MenuMarks& marks) {
  const int* d = Global().displayFlags;
  // The sixth flag is left out of the sum. Flags 1,1,0,0,0 give 2, neither none nor all, and so
  // the third mark.
  int sum = d[0] + d[1] + d[2] + d[3] + d[4];
  marks.SetDisplayMarks(sum == 0, sum == 5, sum != 0 && sum != 5);
}

void ShowSortMarks(MenuMarks& marks, int mode) {
  mode = SortModeOf(mode);
  for (int item : {0, 1, 2, 4, 5}) marks.SetSortMark(item, false);
  // Two marks describe a mode: mode 4 sets item 1 (4 % 3) and item 5, mode 1 sets items 1 and 4.
  marks.SetSortMark(mode % 3, true);
  marks.SetSortMark(mode < 3 ? 4 : 5, true);
}

void ReadMainEntries(RecordWindow& mainWindow, const ScreenSize& screen) {
  State& s = Global();
  std::string text;
  s.saveAtExit = ReadSetting("Save", kShortEntrySize, text) ? 1 : 0;

  Geometry g = WholeScreen(screen);
  if (ReadSetting("MDI", kShortEntrySize, text)) {
    std::vector<double> v = ParseNumberList(text + kListEnd, 4, {g.left, g.top, g.width, g.height});
    g = {v[0], v[1], v[2], v[3]};
  }
  mainWindow.SetGeometry(g);

  std::vector<double> flags = {1, 0, 0, 0};
  if (ReadSetting("Window", kShortEntrySize, text))
    flags = ParseNumberList(text + kListEnd, kWindowFlagCount, flags);
  for (int i = 0; i < kWindowFlagCount; ++i) s.windowFlags[i] = ToInteger(flags[i]);
}

void WriteMainEntries(const RecordWindow& mainWindow) {
  const State& s = Global();
  WriteSetting("Save", NumberText(s.saveAtExit));
  WriteSetting("MDI", GeometryText(mainWindow.GetGeometry()));
  const int* f = s.windowFlags;
  WriteSetting("Window", JoinNumbers({double(f[kFlagFileWindow1]), double(f[kFlagFileWindow2]),
                                      double(f[kFlagProgman]), double(f[kFlagWorkArea])}));
}

// The steps run in order: geometry, directory, splitter, refresh, and the sort mode last. The
// window can close while it shows a directory or refreshes, so gone is asked again before it is
// touched further; a failed or cut-off restore leaves the window number, the marks and the stored
// sort mode as they were.
void ReadWindowRecord(FileRecordWindow& window, int n, MenuMarks& marks, const ScreenSize& screen,
                      const std::function<bool()>& gone) {
  State& s = Global();
  // A window number outside 0..2 shares slot 0, which keeps the array index within 0..2.
  int& sortMode = s.sortMode[n >= 0 && n <= 2 ? n : 0];
  std::string key = "Child" + std::to_string(n);
  std::string text;
  if (!ReadSetting(key.c_str(), kRecordEntrySize, text)) {
    window.SetGeometry(WholeScreen(screen));
    // The first three characters are the root of the program's drive, as "C:\" of "C:\APP".
    if (!ShowDirectory(window, s.programDir.substr(0, 3), gone) || (gone && gone())) return;
    sortMode = 0;
  } else {
    WindowRecord r = ParseWindowRecord(text + kListEnd, screen);
    window.SetGeometry({r.left, r.top, r.width, r.height});
    if (!ShowDirectory(window, r.directory, gone) || (gone && gone())) return;
    window.SetSplitter(r.splitter);
    window.PressRefresh();
    if (gone && gone()) return;
    sortMode = SortModeOf(r.sortMode);
  }
  window.SetNumber(n);
  ShowSortMarks(marks, sortMode);
}

void WriteWindowRecord(FileRecordWindow& window, int k) {
  // Comes before the geometry is read, so that the record describes the window in its normal
  // state.
  window.MakeNormal();
  const Geometry g = window.GetGeometry();
  // A record looks like "0,0,300,200,50,C:\DOC,4": geometry, splitter, directory, sort mode, in
  // the order ParseWindowRecord takes them.
  std::string value = JoinNumbers({g.left, g.top, g.width, g.height, window.Splitter()}) + "," + window.Directory() +
                      "," + NumberText(Global().sortMode[k >= 0 && k <= 2 ? k : 0]);
  WriteSetting(("Child" + std::to_string(k)).c_str(), value);
}

void ReadPmRecord(RecordWindow& window, const ScreenSize& screen) {
  window.SetGeometry(ReadShortRecord("ChildPm", kPmSuffix, screen));
}

void WritePmRecord(SplitWindow& window) {
  window.MakeNormal();
  WriteSetting("ChildPm", GeometryText(window.GetGeometry()) + "," + NumberText(window.Splitter()));
}

void ReadTempRecord(RecordWindow& window, const ScreenSize& screen) {
  window.SetGeometry(ReadShortRecord("ChildTemp", kShortRecordSuffix, screen));
}

void WriteTempRecord(RecordWindow& window) {
  window.MakeNormal();
  // Four fields only; the placeholders added on reading stand for the other three.
  WriteSetting("ChildTemp", GeometryText(window.GetGeometry()));
}

void ReadViewRecord(RecordWindow& viewer, const Geometry& mainWindow) {
  std::string text;
  if (ReadSetting("ChildView", kRecordEntrySize, text)) {
    // The fallback width and height are those of the main window here, not of the screen.
    WindowRecord r = ParseWindowRecord(text + kShortRecordSuffix, {mainWindow.width, mainWindow.height});
    viewer.SetGeometry({r.left, r.top, r.width, r.height});
    return;
  }
  const Geometry designed = viewer.GetGeometry();
  viewer.SetGeometry({mainWindow.left + (mainWindow.width - designed.width) / 2,
                      mainWindow.top + (mainWindow.height - designed.height) / 2, 0.7 * mainWindow.width,
                      0.7 * mainWindow.height});
}

void WriteViewRecord(RecordWindow& viewer) {
  // Checked here and not left to the caller; the other window writers save whatever saveAtExit
  // says.
  if (Global().saveAtExit != 1) return;
  viewer.MakeNormal();
  WriteSetting("ChildView", GeometryText(viewer.GetGeometry()));
}

}  // namespace app
