// The 3-D panel: a light grey panel with an inset (sunken) one-pixel bevel and a line
// of text, as the status bar shows it.
#pragma once

#include <QFrame>
#include <QString>
#include <string>

namespace ui {

class SSPanel : public QFrame {
  Q_OBJECT
 public:
  explicit SSPanel(QWidget* parent = nullptr);

  // The text shown in the panel (UTF-8), left-aligned and vertically centred.
  std::string Caption() const { return caption_.toStdString(); }
  void SetCaption(const std::string& utf8);
  QString CaptionText() const { return caption_; }

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString caption_;
};

}  // namespace ui
