/*
 * Checks the pictures that the ui code draws: the sizes of the strips, that their cells differ
 * where they should, and that repeated drawing gives equal images. Cell cuts one cell out of a
 * strip through ui::PictureClip and brings it to a common pixel format, so that the tests can
 * compare cells as images or collect their bytes in a set. The fixture also saves copies for
 * viewing, which go with its temporary directory unless FOLVANE_TEST_OUTPUT names an existing one.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <set>

#include "tests/ui/QtApp.h"
#include "ui/artwork.h"
#include "ui/pictureclip.h"

namespace {

class UiArtwork : public ::testing::Test {
 protected:
  void SetUp() override { testui::EnsureApp(); }

  // Saves the picture at its size and four times enlarged, for looking at.
  void Save(const QPixmap& pm, const std::string& name) {
    const QImage image = pm.toImage();
    EXPECT_FALSE(testui::SaveImage(image, dir_.path(), name + ".png").empty());
    // Scaling without a smoothing argument repeats pixels, so each one shows as a sharp block of 4
    // by 4.
    EXPECT_FALSE(testui::SaveImage(image.scaled(image.size() * 4), dir_.path(), name + "_x4.png").empty());
  }

  testui::TempDir dir_;
};

QImage Cell(const QPixmap& strip, int rows, int cols, int i) {
  // ARGB32 takes four bytes a pixel, so the lines have no padding and equal cells also have equal
  // bytes.
  return ui::PictureClip(strip, rows, cols).GraphicCell(i).toImage().convertToFormat(QImage::Format_ARGB32);
}

int OpaquePixels(const QImage& image) {
  int n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) n += qAlpha(image.pixel(x, y)) > 0;
  return n;
}

TEST_F(UiArtwork, ToolBarStripHasSixteenDistinctButtonsWithPressedAndBlankFaces) {
  const QPixmap strip = ui::ToolBarStrip();
  ASSERT_EQ(strip.size(), QSize(384, 100));
  Save(strip, "toolbar");
  const QImage blank = Cell(strip, 5, 12, 2);
  std::set<QByteArray> normals;
  // Three cells make a button: normal, pressed, blank. 48 cells are 16 buttons, four to a row of
  // 12.
  for (int c = 0; c < 48; c += 3) {
    const QImage normal = Cell(strip, 5, 12, c), pressed = Cell(strip, 5, 12, c + 1);
    EXPECT_EQ(normal.size(), QSize(32, 20));
    EXPECT_NE(normal, pressed) << c;
    EXPECT_NE(normal, blank) << c;
    EXPECT_EQ(Cell(strip, 5, 12, c + 2), blank) << c;
    normals.insert(QByteArray(reinterpret_cast<const char*>(normal.constBits()), normal.sizeInBytes()));
    // The pressed face shows the same image one pixel right and down: the image area
    // of the normal face reappears shifted.
    int same = 0, total = 0;
    // The area is 11 by 23 pixels, 253 in all; 253 * 9 / 10 is 227, so at least 228 must match.
    // The shifted position ends at (27, 15), inside the 32 by 20 cell.
    for (int y = 4; y < 15; ++y)
      for (int x = 4; x < 27; ++x, ++total) same += normal.pixel(x, y) == pressed.pixel(x + 1, y + 1);
    EXPECT_GT(same, total * 9 / 10) << c;
  }
  EXPECT_EQ(normals.size(), 16u);
  // Cells 48 to 59 are the fifth row, which holds no buttons: all twelve must be alike.
  const QImage empty = Cell(strip, 5, 12, 48);
  for (int c = 49; c < 60; ++c) EXPECT_EQ(Cell(strip, 5, 12, c), empty) << c;
  EXPECT_EQ(empty.pixel(16, 10), empty.pixel(0, 0));
}

TEST_F(UiArtwork, StripsHaveTheirCellsAndEveryCellIsDrawn) {
  struct {
    const char* name;
    QPixmap strip;
    QSize size;
    int count;
  } strips[] = {
      {"drives", ui::DriveStrip(), QSize(128, 20), 4},
      {"files", ui::FileListStrip(), QSize(180, 16), 9},
      {"tree", ui::TreeStrip(), QSize(40, 16), 2},
  };
  for (const auto& s : strips) {
    // The cells are cut by dividing the strip, so a wrong size stops the test before they are
    // judged.
    ASSERT_EQ(s.strip.size(), s.size) << s.name;
    Save(s.strip, s.name);
    std::set<QByteArray> cells;
    for (int i = 0; i < s.count; ++i) {
      const QImage cell = Cell(s.strip, 1, s.count, i);
      // More than a sixth must be drawn: over 106 of the 640 pixels of a drive cell, over 53 of
      // the 320 of a file cell.
      EXPECT_GT(OpaquePixels(cell), cell.width() * cell.height() / 6) << s.name << " " << i;
      cells.insert(QByteArray(reinterpret_cast<const char*>(cell.constBits()), cell.sizeInBytes()));
    }
    EXPECT_EQ(cells.size(), static_cast<size_t>(s.count)) << s.name;
  }
}

TEST_F(UiArtwork, IconAndDragPictures) {
  const QPixmap icon = ui::ProgramIcon(), copy = ui::DragPictureCopy(), move = ui::DragPictureMove();
  for (const QPixmap* pm : {&icon, &copy, &move}) EXPECT_EQ(pm->size(), QSize(32, 32));
  Save(icon, "icon");
  Save(copy, "drag_copy");
  Save(move, "drag_move");
  EXPECT_NE(copy.toImage(), move.toImage());
  // The pointer's tip is the hot spot at the top left corner.
  EXPECT_GT(qAlpha(copy.toImage().pixel(0, 0)), 0);
  EXPECT_GT(OpaquePixels(icon.toImage()), 32 * 32 / 2);
  // Drawn by code: the same pictures every time.
  EXPECT_EQ(ui::ToolBarStrip().toImage(), ui::ToolBarStrip().toImage());
  EXPECT_EQ(ui::ProgramIcon().toImage(), icon.toImage());
}

}  // namespace
