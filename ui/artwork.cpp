#include "ui/artwork.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygon>
#include <cstring>
#include <initializer_list>

#include "ui/fonts.h"

namespace ui {
namespace {

// The sixteen colours of the platform's standard palette.
const QColor kBlack(0, 0, 0), kWhite(255, 255, 255), kGrey(0xC0, 0xC0, 0xC0), kDark(0x80, 0x80, 0x80);
const QColor kYellow(255, 255, 0), kOlive(0x80, 0x80, 0), kRed(255, 0, 0), kMaroon(0x80, 0, 0);
const QColor kBlue(0, 0, 255), kNavy(0, 0, 0x80), kLime(0, 255, 0), kGreen(0, 0x80, 0);
const QColor kCyan(0, 255, 255), kTeal(0, 0x80, 0x80), kMagenta(255, 0, 255), kPurple(0x80, 0, 0x80);
const QColor kBrown(0x80, 0x40, 0);

// Pixel drawing relative to an origin, without antialiasing.
class Canvas {
 public:
  Canvas(QPainter& p, int ox, int oy) : p_(p), ox_(ox), oy_(oy) {}

  void Dot(int x, int y, const QColor& c) { p_.fillRect(ox_ + x, oy_ + y, 1, 1, c); }
  void Fill(int x, int y, int w, int h, const QColor& c) { p_.fillRect(ox_ + x, oy_ + y, w, h, c); }
  // Outline of the w x h rectangle at x, y (inside it).
  void Box(int x, int y, int w, int h, const QColor& c) {
    Fill(x, y, w, 1, c);
    Fill(x, y + h - 1, w, 1, c);
    Fill(x, y, 1, h, c);
    Fill(x + w - 1, y, 1, h, c);
  }
  void Line(int x1, int y1, int x2, int y2, const QColor& c, int width = 1) {
    p_.setPen(QPen(c, width, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    p_.drawLine(ox_ + x1, oy_ + y1, ox_ + x2, oy_ + y2);
  }
  void Polygon(std::initializer_list<QPoint> points, const QColor& fill, const QColor& outline) {
    QPolygon poly;
    for (const QPoint& pt : points) poly << pt + QPoint(ox_, oy_);
    p_.setPen(QPen(outline, 1));
    p_.setBrush(fill);
    p_.drawPolygon(poly);
    p_.setBrush(Qt::NoBrush);
  }
  void Ellipse(int x, int y, int w, int h, const QColor& fill, const QColor& outline) {
    p_.setPen(QPen(outline, 1));
    p_.setBrush(fill);
    p_.drawEllipse(ox_ + x, oy_ + y, w - 1, h - 1);
    p_.setBrush(Qt::NoBrush);
  }
  void Arc(int x, int y, int w, int h, int startDeg, int spanDeg, const QColor& c, int width = 1) {
    p_.setPen(QPen(c, width, Qt::SolidLine, Qt::FlatCap));
    p_.drawArc(ox_ + x, oy_ + y, w - 1, h - 1, startDeg * 16, spanDeg * 16);
  }
  // A pattern of rows, '#' drawn in c, anything else left alone.
  void Pattern(int x, int y, std::initializer_list<const char*> rows, const QColor& c) {
    int r = 0;
    for (const char* row : rows) {
      for (int i = 0; row[i]; ++i)
        if (row[i] == '#') Dot(x + i, y + r, c);
      ++r;
    }
  }
  // Capital letters in a 5-pixel-high pixel font, one blank column between letters.
  void Tiny(int x, int y, const char* text, const QColor& c) {
    for (const char* s = text; *s; ++s) {
      const char* const* g = Glyph(*s);
      if (!g) {
        x += 4;
        continue;
      }
      const int w = static_cast<int>(std::strlen(g[0]));
      for (int r = 0; r < 5; ++r)
        for (int i = 0; i < w; ++i)
          if (g[r][i] == '#') Dot(x + i, y + r, c);
      x += w + 1;
    }
  }
  QPainter& painter() { return p_; }

 private:
  static const char* const* Glyph(char ch) {
    static const char* const A[] = {".#.", "#.#", "###", "#.#", "#.#"};
    static const char* const E[] = {"###", "#..", "##.", "#..", "###"};
    static const char* const H[] = {"#.#", "#.#", "###", "#.#", "#.#"};
    static const char* const L[] = {"#..", "#..", "#..", "#..", "###"};
    static const char* const N[] = {"#..#", "##.#", "#.##", "#..#", "#..#"};
    static const char* const T[] = {"###", ".#.", ".#.", ".#.", ".#."};
    static const char* const X[] = {"#.#", "#.#", ".#.", "#.#", "#.#"};
    static const char* const Z[] = {"###", "..#", ".#.", "#..", "###"};
    static const char* const B[] = {"##.", "#.#", "##.", "#.#", "##."};
    switch (ch) {
      case 'A': return A;
      case 'B': return B;
      case 'E': return E;
      case 'H': return H;
      case 'L': return L;
      case 'N': return N;
      case 'T': return T;
      case 'X': return X;
      case 'Z': return Z;
      default: return nullptr;
    }
  }

  QPainter& p_;
  int ox_, oy_;
};

QPixmap Transparent(int w, int h) {
  QPixmap pm(w, h);
  pm.fill(Qt::transparent);
  return pm;
}

// ---- shared shapes --------------------------------------------------------------------

// A sheet of paper with its top right corner folded.
void Sheet(Canvas& c, int x, int y, int w, int h, int fold = 3) {
  const int r = x + w - 1, b = y + h - 1;
  c.Polygon({{x, y}, {r - fold, y}, {r, y + fold}, {r, b}, {x, b}}, kWhite, kBlack);
  c.Line(r - fold, y, r - fold, y + fold, kBlack);
  c.Line(r - fold, y + fold, r, y + fold, kBlack);
}

void TextLines(Canvas& c, int x, int y, int w, int count, int step = 2, const QColor& col = kDark) {
  for (int i = 0; i < count; ++i) c.Fill(x, y + i * step, (i % 3 == 2) ? w - w / 3 : w, 1, col);
}

// A closed folder: tab on the left of its top edge.
void Folder(Canvas& c, int x, int y, int w, int h) {
  const int tab = w / 2 - 1;
  c.Polygon({{x, y + 2}, {x + 1, y}, {x + tab - 1, y}, {x + tab, y + 2}}, kYellow, kBlack);
  c.Fill(x, y + 2, w, h - 2, kYellow);
  c.Box(x, y + 2, w, h - 2, kBlack);
  c.Fill(x + 1, y + 3, w - 2, 1, kWhite);
  c.Fill(x + 1, y + h - 2, w - 2, 1, kOlive);
}

// An open folder: back wall, papers, front flap leaning to the right.
void OpenFolder(Canvas& c, int x, int y, int w, int h, bool papers) {
  const int tab = w / 2 - 2;
  c.Polygon({{x, y + 2}, {x + 1, y}, {x + tab - 1, y}, {x + tab, y + 2}}, kOlive, kBlack);
  c.Fill(x, y + 2, w - 3, h - 2, kOlive);
  c.Box(x, y + 2, w - 3, h - 2, kBlack);
  if (papers) {
    c.Fill(x + 3, y + 1, w - 8, h / 2 + 1, kWhite);
    c.Box(x + 3, y + 1, w - 8, h / 2 + 1, kBlack);
    c.Fill(x + 5, y + 3, w - 12, 1, kDark);
    c.Fill(x + 5, y + 5, w - 14, 1, kDark);
  }
  const int top = y + h / 2 + 1, b = y + h - 1;
  c.Polygon({{x + 3, top}, {x + w - 1, top}, {x + w - 4, b}, {x, b}}, kYellow, kBlack);
}

// A small window: outline, navy caption bar, white inside.
void Window(Canvas& c, int x, int y, int w, int h, int caption = 3) {
  c.Fill(x, y, w, h, kWhite);
  c.Fill(x, y, w, caption + 1, kNavy);
  c.Box(x, y, w, h, kBlack);
  c.Fill(x + 1, y + caption + 1, w - 2, 1, kBlack);
}

void ArrowRight(Canvas& c, int x, int y, int len, const QColor& col) {
  // Shaft three pixels high centred on y, head a triangle five pixels long.
  c.Fill(x, y - 1, len - 4, 3, col);
  for (int i = 0; i < 4; ++i) c.Fill(x + len - 4 + i, y - 3 + i, 1, 7 - 2 * i, col);
}

void Star(Canvas& c, int x, int y) {
  // A sparkle 7 x 7 around (x + 3, y + 3).
  c.Line(x + 3, y, x + 3, y + 6, kRed);
  c.Line(x, y + 3, x + 6, y + 3, kRed);
  c.Dot(x + 1, y + 1, kRed);
  c.Dot(x + 5, y + 1, kRed);
  c.Dot(x + 1, y + 5, kRed);
  c.Dot(x + 5, y + 5, kRed);
  c.Dot(x + 3, y + 3, kYellow);
  c.Dot(x + 2, y + 3, kYellow);
  c.Dot(x + 4, y + 3, kYellow);
  c.Dot(x + 3, y + 2, kYellow);
  c.Dot(x + 3, y + 4, kYellow);
}

// ---- tool-bar images (24 x 14, origin at the image's top left) -------------------------

void DrawMove(Canvas& c) {
  Sheet(c, 0, 1, 9, 12);
  TextLines(c, 2, 5, 5, 4);
  ArrowRight(c, 9, 7, 8, kRed);
  Folder(c, 17, 3, 7, 10);
}

void DrawCopy(Canvas& c) {
  Sheet(c, 3, 0, 11, 11);
  TextLines(c, 5, 4, 6, 3);
  Sheet(c, 10, 3, 11, 11);
  TextLines(c, 12, 7, 6, 3);
}

void DrawDelete(Canvas& c) {
  // A waste bin: lid with handle, ribbed body narrowing towards the bottom.
  c.Fill(10, 0, 4, 1, kBlack);
  c.Fill(6, 1, 12, 2, kDark);
  c.Box(6, 1, 12, 2, kBlack);
  c.Polygon({{7, 3}, {16, 3}, {15, 13}, {8, 13}}, kGrey, kBlack);
  for (int x : {10, 12, 14}) c.Line(x - 1, 5, x - 1, 11, kDark);
  c.Line(8, 5, 8, 11, kWhite);
}

void DrawRename(Canvas& c) {
  c.Fill(0, 3, 16, 9, kWhite);
  c.Box(0, 3, 16, 9, kBlack);
  c.Tiny(2, 5, "AB", kBlack);
  c.Line(11, 5, 11, 9, kNavy);  // the text caret
  // A pencil lying from the lower left to the upper right.
  c.Line(15, 11, 21, 5, kBlack);
  c.Line(16, 11, 22, 5, kYellow);
  c.Line(16, 12, 22, 6, kYellow);
  c.Line(17, 12, 23, 6, kBlack);
  c.Line(22, 4, 23, 5, kRed);
  c.Dot(23, 4, kRed);
  c.Dot(15, 12, kOlive);
  c.Dot(14, 13, kBlack);
}

void DrawAttributes(Canvas& c) {
  // A card of check boxes, the first one ticked.
  c.Fill(3, 0, 18, 14, kWhite);
  c.Box(3, 0, 18, 14, kBlack);
  for (int row = 0; row < 2; ++row) {
    const int y = 2 + row * 6;
    c.Box(5, y, 5, 5, kBlack);
    if (row == 0) c.Pattern(5, y - 1, {"....#", "...#.", "#.#..", ".#..."}, kRed);
    c.Fill(12, y + 2, row == 0 ? 7 : 5, 1, kDark);
  }
}

void DrawView(Canvas& c) {
  Sheet(c, 0, 0, 12, 14);
  TextLines(c, 2, 4, 6, 5);
  c.Line(17, 9, 22, 13, kBrown, 2);
  c.Ellipse(9, 1, 10, 10, kCyan, kBlack);
  c.Arc(11, 3, 6, 6, 100, 80, kWhite);
}

void DrawOpen(Canvas& c) { OpenFolder(c, 1, 1, 22, 13, false); }

void DrawClipboard(Canvas& c) {
  c.Fill(5, 1, 14, 13, kBrown);
  c.Box(5, 1, 14, 13, kBlack);
  c.Fill(7, 3, 10, 10, kWhite);
  c.Box(7, 3, 10, 10, kDark);
  TextLines(c, 9, 6, 6, 3);
  c.Fill(9, 0, 6, 3, kGrey);
  c.Box(9, 0, 6, 3, kBlack);
}

void DrawExtract(Canvas& c) {
  // A package marked LZH, an arrow, the file that comes out of it.
  c.Polygon({{0, 5}, {3, 2}, {14, 2}, {11, 5}}, kOlive, kBlack);
  c.Polygon({{11, 5}, {14, 2}, {14, 10}, {11, 13}}, kMaroon, kBlack);
  c.Fill(0, 5, 12, 9, kBrown);
  c.Box(0, 5, 12, 9, kBlack);
  c.Tiny(1, 7, "LZH", kYellow);
  ArrowRight(c, 14, 8, 5, kGreen);
  Sheet(c, 19, 3, 5, 10, 2);
}

void DrawNewDirectory(Canvas& c) {
  Folder(c, 1, 4, 17, 10);
  Star(c, 17, 0);
}

void DrawExit(Canvas& c) {
  // A doorway with its door swung open and an arrow leading out.
  c.Fill(3, 0, 10, 14, kBlack);
  c.Fill(4, 1, 8, 13, kNavy);
  c.Polygon({{3, 0}, {8, 2}, {8, 13}, {3, 13}}, kBrown, kBlack);
  c.Dot(7, 7, kYellow);
  ArrowRight(c, 11, 7, 12, kGreen);
}

void DrawNewWindow(Canvas& c) {
  Window(c, 1, 2, 17, 12);
  Star(c, 17, 0);
}

void DrawTileTopBottom(Canvas& c) {
  Window(c, 2, 0, 20, 7, 2);
  Window(c, 2, 7, 20, 7, 2);
}

void DrawTileSideBySide(Canvas& c) {
  Window(c, 1, 0, 11, 14, 2);
  Window(c, 12, 0, 11, 14, 2);
}

void DrawCascade(Canvas& c) {
  Window(c, 1, 0, 14, 9, 2);
  Window(c, 5, 2, 14, 9, 2);
  Window(c, 9, 5, 14, 9, 2);
}

void DrawRefresh(Canvas& c) {
  // Two arrows chasing each other round a circle.
  c.Arc(6, 1, 13, 13, 30, 150, kGreen, 2);
  c.Arc(6, 1, 13, 13, 210, 150, kGreen, 2);
  // Heads: one at the left end of the upper arc pointing down, one at the right end of
  // the lower arc pointing up.
  c.Polygon({{4, 6}, {10, 6}, {7, 10}}, kGreen, kGreen);
  c.Polygon({{15, 8}, {21, 8}, {18, 4}}, kGreen, kGreen);
}

using GlyphFn = void (*)(Canvas&);

// Normal, pressed and blank faces of a button in the 32 x 20 cell at x, y.
void ButtonFace(QPainter& p, int x, int y, bool pressed) {
  Canvas c(p, x, y);
  c.Fill(0, 0, 32, 20, kGrey);
  c.Fill(1, 0, 30, 1, kBlack);
  c.Fill(1, 19, 30, 1, kBlack);
  c.Fill(0, 1, 1, 18, kBlack);
  c.Fill(31, 1, 1, 18, kBlack);
  if (pressed) {
    c.Fill(1, 1, 30, 1, kDark);
    c.Fill(1, 1, 1, 18, kDark);
  } else {
    c.Fill(1, 1, 29, 1, kWhite);
    c.Fill(1, 1, 1, 17, kWhite);
    c.Fill(1, 18, 30, 1, kDark);
    c.Fill(2, 17, 29, 1, kDark);
    c.Fill(30, 1, 1, 18, kDark);
    c.Fill(29, 2, 1, 16, kDark);
  }
}

}  // namespace

QPixmap ToolBarStrip() {
  static const GlyphFn glyphs[16] = {DrawMove,     DrawCopy,         DrawDelete,    DrawRename,
                                     DrawAttributes, DrawView,       DrawOpen,      DrawClipboard,
                                     DrawExtract,  DrawNewDirectory, DrawExit,      DrawNewWindow,
                                     DrawTileTopBottom, DrawTileSideBySide, DrawCascade, DrawRefresh};
  QPixmap strip(384, 100);
  strip.fill(kGrey);
  QPainter p(&strip);
  p.setRenderHint(QPainter::Antialiasing, false);
  for (int b = 0; b < 16; ++b) {
    for (int k = 0; k < 3; ++k) {
      const int cell = b * 3 + k;
      const int x = (cell % 12) * 32, y = (cell / 12) * 20;
      ButtonFace(p, x, y, k == 1);
      if (k == 2) continue;
      p.save();
      p.setClipRect(x + 2, y + 2, 28, 16);
      Canvas c(p, x + 4 + (k == 1), y + 3 + (k == 1));
      glyphs[b](c);
      p.restore();
    }
  }
  return strip;
}

QPixmap ProgramIcon() {
  QPixmap pm = Transparent(32, 32);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing, false);
  Canvas c(p, 0, 0);
  // A folder holding a sheet, with a name tag written in Japanese on its front.
  c.Polygon({{1, 6}, {3, 3}, {12, 3}, {14, 6}}, kYellow, kBlack);
  c.Fill(1, 6, 30, 24, kYellow);
  c.Box(1, 6, 30, 24, kBlack);
  Sheet(c, 6, 1, 20, 14, 4);
  TextLines(c, 9, 6, 12, 3, 3, kDark);
  c.Polygon({{1, 12}, {30, 12}, {30, 29}, {1, 29}}, kYellow, kBlack);
  c.Fill(2, 28, 28, 1, kOlive);
  c.Fill(3, 15, 26, 12, kWhite);
  c.Box(3, 15, 26, 12, kNavy);
  QFont font = MapFont("FixedSys", 0);
  font.setPixelSize(12);
  font.setBold(true);
  p.setFont(font);
  p.setPen(kRed);
  p.drawText(QRect(3, 15, 26, 12), Qt::AlignCenter, QString::fromUtf8("長名"));
  return pm;
}

QPixmap DriveStrip() {
  QPixmap pm = Transparent(128, 20);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing, false);
  {
    // 0 compact disc: a silver disc with coloured rings and the hole.
    Canvas c(p, 0, 0);
    c.Ellipse(7, 1, 19, 19, kWhite, kBlack);
    c.Arc(9, 3, 15, 15, 20, 120, kCyan, 2);
    c.Arc(9, 3, 15, 15, 200, 120, kMagenta, 2);
    c.Arc(11, 5, 11, 11, 60, 100, kYellow, 1);
    c.Ellipse(13, 7, 7, 7, kGrey, kDark);
    c.Ellipse(15, 9, 3, 3, kWhite, kBlack);
  }
  {
    // 1 floppy drive: the drive's front with its slot, button and light.
    Canvas c(p, 32, 0);
    c.Fill(1, 4, 30, 12, kGrey);
    c.Box(1, 4, 30, 12, kBlack);
    c.Fill(2, 5, 28, 1, kWhite);
    c.Fill(2, 5, 1, 10, kWhite);
    c.Fill(5, 8, 18, 3, kBlack);
    c.Fill(6, 9, 16, 1, kDark);
    c.Fill(24, 11, 4, 2, kDark);
    c.Box(24, 11, 4, 2, kBlack);
    c.Fill(4, 13, 3, 1, kLime);
  }
  {
    // 2 hard disk: a box seen from above and the front, with its light.
    Canvas c(p, 64, 0);
    c.Polygon({{1, 7}, {5, 3}, {30, 3}, {26, 7}}, kWhite, kBlack);
    c.Polygon({{26, 7}, {30, 3}, {30, 12}, {26, 16}}, kDark, kBlack);
    c.Fill(1, 7, 26, 10, kGrey);
    c.Box(1, 7, 26, 10, kBlack);
    c.Fill(3, 13, 3, 2, kLime);
    c.Fill(9, 10, 15, 1, kDark);
    c.Fill(9, 12, 15, 1, kDark);
  }
  {
    // 3 network drive: a drive labelled NET on a cable.
    Canvas c(p, 96, 0);
    c.Polygon({{1, 4}, {4, 1}, {30, 1}, {27, 4}}, kWhite, kBlack);
    c.Polygon({{27, 4}, {30, 1}, {30, 9}, {27, 12}}, kDark, kBlack);
    c.Fill(1, 4, 27, 9, kGrey);
    c.Box(1, 4, 27, 9, kBlack);
    c.Tiny(3, 6, "NET", kNavy);
    c.Fill(22, 9, 3, 2, kLime);
    c.Fill(14, 13, 2, 4, kBlack);
    c.Fill(3, 17, 26, 2, kBlack);
    c.Fill(2, 16, 3, 4, kTeal);
    c.Fill(27, 16, 3, 4, kTeal);
  }
  return pm;
}

QPixmap FileListStrip() {
  QPixmap pm = Transparent(180, 16);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing, false);
  auto cell = [&p](int i) { return Canvas(p, i * 20, 0); };
  {
    Canvas c = cell(0);  // program window labelled EXE
    Window(c, 1, 1, 18, 14, 2);
    c.Tiny(4, 7, "EXE", kBlack);
  }
  {
    Canvas c = cell(1);  // blank sheet
    Sheet(c, 4, 0, 12, 16);
  }
  {
    Canvas c = cell(2);  // sheet with lines of text
    Sheet(c, 4, 0, 12, 16);
    TextLines(c, 6, 4, 8, 5, 2, kBlack);
  }
  {
    Canvas c = cell(3);  // sheet with a red question mark
    Sheet(c, 4, 0, 12, 16);
    c.Pattern(7, 4, {".####.", "##..##", "....##", "...##.", "..##..", "..##..", "......", "..##.."}, kRed);
  }
  {
    Canvas c = cell(4);  // film strip
    c.Fill(5, 0, 10, 16, kBlack);
    for (int y = 1; y < 16; y += 3) {
      c.Fill(6, y, 1, 2, kWhite);
      c.Fill(13, y, 1, 2, kWhite);
    }
    c.Fill(8, 1, 4, 6, kCyan);
    c.Fill(8, 9, 4, 6, kCyan);
    c.Fill(9, 4, 2, 2, kBlue);
    c.Fill(9, 12, 2, 2, kBlue);
  }
  {
    Canvas c = cell(5);  // loudspeaker with sound waves
    c.Fill(2, 5, 4, 6, kDark);
    c.Box(2, 5, 4, 6, kBlack);
    c.Polygon({{5, 5}, {10, 1}, {10, 14}, {5, 10}}, kGrey, kBlack);
    c.Arc(7, 4, 7, 8, -60, 120, kBlue);
    c.Arc(6, 2, 11, 12, -55, 110, kBlue);
    c.Arc(5, 0, 15, 16, -50, 100, kBlue);
  }
  {
    Canvas c = cell(6);  // two joined eighth notes
    c.Ellipse(3, 11, 5, 4, kBlack, kBlack);
    c.Ellipse(11, 9, 5, 4, kBlack, kBlack);
    c.Fill(7, 3, 1, 10, kBlack);
    c.Fill(15, 1, 1, 10, kBlack);
    c.Line(7, 3, 15, 1, kBlack);
    c.Line(7, 4, 15, 2, kBlack);
    c.Line(7, 5, 15, 3, kBlack);
  }
  {
    Canvas c = cell(7);  // framed landscape
    c.Fill(1, 1, 18, 14, kBrown);
    c.Box(1, 1, 18, 14, kBlack);
    c.Fill(3, 3, 14, 10, kCyan);
    c.Ellipse(12, 4, 4, 4, kYellow, kYellow);
    c.Polygon({{3, 12}, {7, 7}, {10, 10}, {12, 8}, {16, 12}}, kGreen, kGreen);
    c.Box(3, 3, 14, 10, kBlack);
  }
  {
    Canvas c = cell(8);  // sheet with a red exclamation mark
    Sheet(c, 4, 0, 12, 16);
    c.Pattern(9, 3, {"##", "##", "##", "##", "##", "##", "..", "##", "##"}, kRed);
  }
  return pm;
}

QPixmap TreeStrip() {
  QPixmap pm = Transparent(40, 16);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing, false);
  {
    Canvas c(p, 0, 0);
    Folder(c, 1, 2, 17, 12);
  }
  {
    Canvas c(p, 20, 0);
    OpenFolder(c, 0, 1, 20, 14, true);
  }
  return pm;
}

namespace {

QPixmap DragPicture(bool copy) {
  QPixmap pm = Transparent(32, 32);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing, false);
  Canvas c(p, 0, 0);
  Sheet(c, 9, 9, 15, 20, 4);
  TextLines(c, 12, 15, 8, 5, 2, kDark);
  if (copy) {
    c.Fill(19, 21, 11, 11, kWhite);
    c.Box(19, 21, 11, 11, kBlack);
    c.Fill(21, 26, 7, 1, kBlack);
    c.Fill(24, 23, 1, 7, kBlack);
  }
  // The pointer, its tip at 0, 0.
  c.Polygon({{0, 0}, {0, 15}, {4, 11}, {7, 17}, {9, 16}, {6, 10}, {11, 10}}, kWhite, kBlack);
  return pm;
}

}  // namespace

QPixmap DragPictureCopy() { return DragPicture(true); }
QPixmap DragPictureMove() { return DragPicture(false); }

}  // namespace ui
