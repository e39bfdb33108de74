/*
 * Tests three small pieces of the ui code: cutting a strip into cells, the framed caption panel
 * and the clipboard text. The expected values are read back from pixels, either from a strip whose
 * colours encode the cell position or from a panel rendered into an image.
 */
#include <gtest/gtest.h>

#include <QPainter>

#include "tests/ui/QtApp.h"
#include "ui/clipboard.h"
#include "ui/fonts.h"
#include "ui/pictureclip.h"
#include "ui/sspanel.h"

namespace {

class UiControls : public ::testing::Test {
 protected:
  void SetUp() override { testui::EnsureApp(); }
};

// A strip whose cell (r, c) is filled with the colour (r * 16 + c, 0, 0).
QPixmap NumberedStrip(int rows, int cols, int w, int h) {
  QPixmap pm(cols * w, rows * h);
  QPainter p(&pm);
  // The red value identifies the cell as long as there are at most 16 columns: row 3, column 9
  // gives 3 * 16 + 9 = 57.
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) p.fillRect(c * w, r * h, w, h, QColor(r * 16 + c, 0, 0));
  return pm;
}

TEST_F(UiControls, PictureClipNumbersCellsRowByRow) {
  const ui::PictureClip clip(NumberedStrip(5, 12, 32, 20), 5, 12);
  EXPECT_EQ(clip.CellCount(), 60);
  EXPECT_EQ(clip.CellWidth(), 32);
  EXPECT_EQ(clip.CellHeight(), 20);
  // 11 and 12 lie on both sides of a row's end, 0 and 59 are the outermost cells. Index 45 is row
  // 3, column 9.
  for (int i : {0, 1, 11, 12, 18, 45, 46, 59}) {
    const QImage cell = clip.GraphicCell(i).toImage();
    ASSERT_EQ(cell.size(), QSize(32, 20)) << i;
    const int expected = (i / 12) * 16 + i % 12;
    EXPECT_EQ(qRed(cell.pixel(0, 0)), expected) << i;
    // Opposite corners together show that the cut is not shifted into a neighbouring cell.
    EXPECT_EQ(qRed(cell.pixel(31, 19)), expected) << i;
  }
  // An index outside the strip gives a null picture, as does a clip that has no strip.
  EXPECT_TRUE(clip.GraphicCell(60).isNull());
  EXPECT_TRUE(clip.GraphicCell(-1).isNull());
  EXPECT_TRUE(ui::PictureClip().GraphicCell(0).isNull());
}

TEST_F(UiControls, SSPanelShowsItsCaptionInAnInsetFrame) {
  ui::SSPanel panel;
  panel.resize(300, 21);
  panel.setFont(ui::DesignFont());
  panel.SetCaption("ファイルを読込んでいます");
  EXPECT_EQ(panel.Caption(), "ファイルを読込んでいます");
  // grab() renders the panel into an image without it being shown on the screen.
  const QImage image = panel.grab().toImage();
  testui::TempDir dir;
  EXPECT_FALSE(testui::SaveImage(image, dir.path(), "sspanel.png").empty());
  // Inset: dark top-left edge, white bottom-right edge, grey face.
  EXPECT_EQ(image.pixelColor(5, 0), QColor(0x80, 0x80, 0x80));
  EXPECT_EQ(image.pixelColor(0, 10), QColor(0x80, 0x80, 0x80));
  EXPECT_EQ(image.pixelColor(150, 20), QColor(Qt::white));
  EXPECT_EQ(image.pixelColor(299, 10), QColor(Qt::white));
  EXPECT_EQ(image.pixelColor(290, 10), QColor(0xC0, 0xC0, 0xC0));
  // The text is drawn at the left: dark pixels there, none far right.
  auto darkIn = [&image](int x0, int x1) {
    int n = 0;
    for (int y = 2; y < 19; ++y)
      for (int x = x0; x < x1; ++x) n += qGray(image.pixel(x, y)) < 100;
    return n;
  };
  // The caption has 12 characters of 12 pixels each, so from x = 4 it ends near 148, well before
  // the empty stretch that starts at 160.
  EXPECT_GT(darkIn(4, 4 + 12 * 12), 40);
  EXPECT_EQ(darkIn(160, 295), 0);
  panel.SetCaption("");
  const QImage empty = panel.grab().toImage();
  int dark = 0;
  for (int x = 4; x < 290; ++x) dark += qGray(empty.pixel(x, 10)) < 100;
  EXPECT_EQ(dark, 0);
}

TEST_F(UiControls, ClipboardTextRoundTrip) {
  ui::SetClipboardText("C:\\WORK\\REPORT.TXT");
  EXPECT_EQ(ui::ClipboardText(), "C:\\WORK\\REPORT.TXT");
  ui::SetClipboardText("H:\\長い名前.TXT");
  EXPECT_EQ(ui::ClipboardText(), "H:\\長い名前.TXT");
  ui::ClearClipboard();
  EXPECT_EQ(ui::ClipboardText(), "");
}

}  // namespace
