// The period look: the platform's plain style and the Japanese system font for every
// widget.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontInfo>
#include <QImage>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>
#include <map>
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

namespace {

// The colour at the middle of a child window's caption, as the MDI area shows it.
QColor CaptionColour(QMdiArea& area, QMdiSubWindow* w) {
  const QImage image = area.grab().toImage();
  const int titleHeight = w->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, w);
  return image.pixelColor(w->geometry().center().x(), w->geometry().top() + titleHeight / 2 + 2);
}

// The standard colours: navy captions and selections with white text, grey captions of
// inactive windows with light text; read from the palette and from what the widgets draw.
TEST(PeriodLook, StandardColoursOfCaptionsAndSelections) {
  testui::EnsureApp();
  auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
  ui::ApplyPeriodLook(*app);
  for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
    EXPECT_EQ(QApplication::palette().color(group, QPalette::Highlight), QColor(0, 0, 0x80)) << group;
    EXPECT_EQ(QApplication::palette().color(group, QPalette::HighlightedText), QColor(Qt::white)) << group;
  }
  // Window faces stay the style's own.
  EXPECT_EQ(QApplication::palette().color(QPalette::Button), QApplication::style()->standardPalette().color(QPalette::Button));

  QMdiArea area;
  area.resize(400, 300);
  QMdiSubWindow* first = area.addSubWindow(new QWidget);
  QMdiSubWindow* second = area.addSubWindow(new QWidget);
  first->setGeometry(0, 0, 300, 120);
  second->setGeometry(0, 150, 300, 120);
  area.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&area));
  area.setActiveSubWindow(second);
  EXPECT_EQ(CaptionColour(area, second), QColor(0, 0, 0x80));
  EXPECT_EQ(CaptionColour(area, first), QColor(0x80, 0x80, 0x80));
  // The caption text: white on the active caption, light grey on the other.
  first->setWindowTitle(QString(40, QChar(0x2588)));  // a row of full blocks: all text colour
  second->setWindowTitle(QString(40, QChar(0x2588)));
  const QImage image = area.grab().toImage();
  auto textColour = [&](QMdiSubWindow* w, const QColor& caption) {
    const QRect r = w->geometry();
    const int titleHeight = w->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, w);
    std::map<QRgb, int> counts;
    for (int x = r.left() + 30; x < r.left() + 150; ++x)
      for (int y = r.top() + 2; y < r.top() + titleHeight; ++y) ++counts[image.pixel(x, y)];
    counts.erase(caption.rgb());
    QRgb most = 0;
    int n = 0;
    for (const auto& [rgb, count] : counts)
      if (count > n) most = rgb, n = count;
    return QColor(most);
  };
  EXPECT_EQ(textColour(second, QColor(0, 0, 0x80)), QColor(Qt::white));
  EXPECT_EQ(textColour(first, QColor(0x80, 0x80, 0x80)), QColor(0xC0, 0xC0, 0xC0));
  testui::TempDir dir;
  testui::SaveImage(image, dir.path(), "look_captions.png");

  // A selected line of a list, with and without the focus.
  QListWidget list;
  list.addItems({"A", "B"});
  list.resize(200, 80);
  list.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
  list.setCurrentRow(0);
  const QRect row = list.visualItemRect(list.item(0));
  const QColor selected = list.viewport()->grab().toImage().pixelColor(row.right() - 2, row.center().y());
  EXPECT_EQ(selected, QColor(0, 0, 0x80));
}

}  // namespace
