// The period look: the platform's plain style and the Japanese system font for every
// widget.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontInfo>
#include <QImage>
#include <QPainter>
#include <QStyle>

#include "tests/ui/QtApp.h"
#include "ui/fonts.h"
#include "ui/look.h"

namespace {

// A text drawn in black on white in a font, for comparing glyphs.
QImage Drawn(const QFont& font, const QString& text) {
  QImage image(120, 24, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter p(&image);
  p.setFont(font);
  p.setPen(Qt::black);
  p.drawText(2, 18, text);
  return image;
}

TEST(PeriodLook, WindowsStyleAndTheSystemFontForEveryKindOfWidget) {
  testui::EnsureApp();
  auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
  ASSERT_NE(app, nullptr);
  ui::ApplyPeriodLook(*app);

  EXPECT_EQ(QApplication::style()->name(), "windows");
  EXPECT_EQ(QApplication::palette().color(QPalette::Window), QApplication::style()->standardPalette().color(QPalette::Window));
  const QFont design = ui::DesignFont();
  for (const char* kind : {"QWidget", "QMenu", "QMenuBar", "QMessageBox", "QLabel", "QPushButton", "QLineEdit",
                           "QMdiSubWindowTitleBar", "QTipLabel"}) {
    const QFont font = QApplication::font(kind);
    EXPECT_EQ(QFontInfo(font).family(), "IPAGothic") << kind;
    EXPECT_EQ(font.pixelSize(), design.pixelSize()) << kind;
  }
  // Text such as a path shows as in the lists: the path separator 0x5C is the yen sign
  // of the Japanese system font.
  const QString path = QString::fromUtf8("C:\\見積\\A.TXT");
  EXPECT_EQ(Drawn(QApplication::font(), path), Drawn(design, path));
  EXPECT_EQ(Drawn(QApplication::font("QMessageBox"), path), Drawn(design, path));
}

}  // namespace
