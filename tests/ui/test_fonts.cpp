/*
 * Checks how font names and point sizes become Qt fonts, and how twips convert to pixels. The
 * measurements rest on a font in which a full-width character takes exactly two half-width
 * columns, and on the 96 dpi of the offscreen screen, where a pixel is 15 twips.
 */
#include <gtest/gtest.h>

#include <QFontInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>

#include "tests/ui/QtApp.h"
#include "ui/fonts.h"
#include "ui/twips.h"

namespace {

class UiFonts : public ::testing::Test {
 protected:
  void SetUp() override { testui::EnsureApp(); }
};

TEST_F(UiFonts, PlatformNamesResolveToTheJapaneseMonospaceFont) {
  for (const char* name : {"FixedSys", "fixedsys", "ＭＳ ゴシック", "NoSuchFontAnywhere", ""}) {
    const QFont font = ui::MapFont(name, 0);
    // QFontInfo tells which font was really found, whereas QFont would only repeat the name asked
    // for.
    EXPECT_EQ(QFontInfo(font).family(), "IPAGothic") << name;
  }
}

TEST_F(UiFonts, DesignSizeMeasuresTheLayoutCharacterAt180By195Twips) {
  const QFont font = ui::DesignFont();
  const QSize a = ui::TextSize(font, std::string("あ"));
  EXPECT_EQ(a, QSize(12, 13));
  // 12 pixels * 15 twips = 180, and 13 * 15 = 195 for the height.
  EXPECT_EQ(ui::PixelsToTwipsX(a.width()), 180);
  EXPECT_EQ(ui::PixelsToTwipsY(a.height()), 195);
}

TEST_F(UiFonts, FullWidthIsTwoHalfWidthsAtEverySize) {
  // Size 0 stands for the design size.
  for (double points : {0.0, 7.0, 9.0, 10.0, 11.0, 12.0, 14.0, 20.0}) {
    const QFontMetrics fm(ui::MapFont("FixedSys", points));
    const int half = fm.horizontalAdvance("A");
    EXPECT_GT(half, 0) << points;
    EXPECT_EQ(fm.horizontalAdvance(QString::fromUtf8("あ")), 2 * half) << points;
    EXPECT_EQ(fm.horizontalAdvance(QString::fromUtf8("漢")), 2 * half) << points;
    EXPECT_EQ(fm.horizontalAdvance(QString::fromUtf8("ﾌｧｲﾙ")), 4 * half) << points;
    // A whole line of mixed text is as wide as its columns.
    const QString line = QString::fromUtf8("README.TXT         1234 95/12/24 09:05    a お知らせ");
    // size() counts each character once, but the four at the end take two columns each, hence the
    // 4 added.
    EXPECT_EQ(fm.horizontalAdvance(line), (line.size() + 4) * half) << points;
  }
}

TEST_F(UiFonts, PointSizesBecomeEvenPixelSizesAtTheScreensDpi) {
  const double dpi = QGuiApplication::primaryScreen()->logicalDotsPerInchY();
  const QFont nine = ui::MapFont("FixedSys", 9);
  EXPECT_EQ(nine.pixelSize() % 2, 0);
  // At 96 dpi, 9 points are 9 * 96 / 72 = 12 pixels. The tolerance of one pixel leaves room for
  // the step to an even size.
  EXPECT_NEAR(nine.pixelSize(), 9 * dpi / 72, 1.0);
  EXPECT_EQ(ui::MapFont("ＭＳ ゴシック", 0).pixelSize(), ui::kDesignPixelSize);
}

TEST_F(UiFonts, TwipsFollowTheScreensLogicalDpi) {
  QScreen* screen = QGuiApplication::primaryScreen();
  // An inch has 1440 twips: 1440 / 96 = 15.
  EXPECT_EQ(ui::TwipsPerPixelX(), qRound(1440.0 / screen->logicalDotsPerInchX()));
  EXPECT_EQ(ui::TwipsPerPixelY(), qRound(1440.0 / screen->logicalDotsPerInchY()));
  EXPECT_EQ(ui::TwipsPerPixelX(), 15);  // the offscreen screen has 96 dpi
  EXPECT_EQ(ui::TwipsToPixelsX(480), 32);
  EXPECT_EQ(ui::TwipsToPixelsY(300), 20);
  // The result is rounded to the nearest pixel: 7 / 15 is below a half and gives 0, 8 / 15 is
  // above it and gives 1. Negative values round the same way, away from zero.
  EXPECT_EQ(ui::TwipsToPixelsX(7), 0);
  EXPECT_EQ(ui::TwipsToPixelsX(8), 1);
  EXPECT_EQ(ui::TwipsToPixelsX(-8), -1);
  EXPECT_EQ(ui::PixelsToTwips(QRect(2, 3, 32, 20)), QRect(30, 45, 480, 300));
  // Position and size are each divided by 15: 9600 gives 640 and 315 gives 21.
  EXPECT_EQ(ui::TwipsToPixels(QRect(120, 30, 9600, 315)), QRect(8, 2, 640, 21));
}

}  // namespace
