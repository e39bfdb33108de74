// What the settings routines need from the windows whose state the settings file
// records. The main window and the child windows implement these; geometry is in
// twips, relative to the screen for the main window and to the main window's client
// area for child windows.
#pragma once

#include <string>

namespace app {

struct Geometry {
  double left = 0, top = 0, width = 0, height = 0;
  bool operator==(const Geometry&) const = default;
};

// The screen's size in twips (the default size of restored windows).
struct ScreenSize {
  double width = 0, height = 0;
};

// A window with a recorded position and size.
class RecordWindow {
 public:
  virtual ~RecordWindow() = default;
  virtual void SetGeometry(const Geometry& g) = 0;
  virtual Geometry GetGeometry() const = 0;
  // Restores a minimised or maximised window to its normal state.
  virtual void MakeNormal() = 0;
};

// A window split by a movable bar (file window, Program Manager window).
class SplitWindow : public RecordWindow {
 public:
  virtual void SetSplitter(double x) = 0;
  virtual double Splitter() const = 0;
};

// A file window.
class FileRecordWindow : public SplitWindow {
 public:
  // Shows a directory: the drive becomes `drive`, the directory list `directory`.
  // Returns 0 or the platform's error number (68: the device is not available).
  virtual int SetDirectory(char drive, const std::string& directory) = 0;
  virtual std::string Directory() const = 0;
  // Presses the hidden refresh button cmdEnhance: the window re-reads its lists.
  virtual void PressRefresh() = 0;
  // The window number (1 or 2) carried in the window's number tags.
  virtual void SetNumber(int number) = 0;
};

// The check marks of the main window's display and sort menus.
class MenuMarks {
 public:
  virtual ~MenuMarks() = default;
  // mnuName, mnuAllInfo, mnuType.
  virtual void SetDisplayMarks(bool nameOnly, bool allInfo, bool type) = 0;
  // mnuSort(item), item 0..5 (3 is the separator).
  virtual void SetSortMark(int item, bool checked) = 0;
};

}  // namespace app
