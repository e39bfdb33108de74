// The text viewer frmView (design caption "内容"): the file's text in txtView, a bottom
// panel picView holding the button cmdSyori "閉じる". The window's position and size
// come from the settings record "ChildView" when it opens and go back there when it
// closes while the save-at-exit option is on.
#pragma once

#include <QDialog>
#include <string>

#include "frame/childform.h"
#include "state/settingswindow.h"

class QPlainTextEdit;
class QPushButton;

namespace fileops {

// The most bytes of a file the viewer shows.
inline constexpr int kViewLimit = 50000;

class frmView : public QDialog, public app::RecordWindow {
  Q_OBJECT
 public:
  explicit frmView(QWidget* parent = nullptr);

  QPlainTextEdit* txtView = nullptr;
  QWidget* picView = nullptr;
  QPushButton* cmdSyori = nullptr;

  // Outer rectangle on the screen, in twips.
  void SetGeometry(const app::Geometry& g) override;
  app::Geometry GetGeometry() const override;
  void MakeNormal() override;

  // Lays out the text box and the panel for the client size.
  void Form_Resize();

  // Closing: the record "ChildView" is written (save-at-exit on), then the window closes.
  void done(int result) override;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  // The outer rectangle in pixels (of the normal state), and setting it with the frame
  // margins known now.
  QRect OuterRect() const;
  void SetOuterRect(const QRect& outer);
  // A rectangle that reaches past the main window's client area (a record from another
  // screen or a larger main window, or the default for a wide main window) is moved
  // inside it, and made smaller only when it cannot fit, so that "閉じる" shows.
  void KeepInsideMainWindow();

  app::TwipsGeometry geometry_;
  bool shown_ = false;
};

// Shows the file's text in the modal viewer: at most 50000 bytes, never half a
// double-byte character, decoded as CP932; the caption is the path in upper case, with
// "(一部)" when the file is longer. A file that cannot be opened shows
// "ファイルが開けません。" + path and no viewer; a file that fails while it is read
// shows what could be read, without a message.
void ViewFile(const std::string& path);

}  // namespace fileops
