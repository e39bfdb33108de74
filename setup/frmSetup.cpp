/*
 * Fills the primary screen with a blue-to-black gradient behind a title built from three stacked
 * labels; the constructor sets up everything, including the shell channel, and painting touches
 * only the background.
 */
#include "setup/frmSetup.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QScreen>

#include "ui/fonts.h"

namespace setupapp {
namespace {

// Where the title starts, in pixels, and its size in points.
constexpr int kTitleLeft = 24, kTitleTop = 16;
constexpr double kTitlePoints = 24;

}  // namespace

frmSetup::frmSetup(const std::string& appName, QWidget* parent) : QWidget(parent) {
  setObjectName("frmSetup");
  const QString caption = QString::fromStdString(appName + " " + "セットアップ");
  setWindowTitle(caption);
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    move(screen->geometry().topLeft());
    resize(screen->geometry().size());
  }

  QFont font = ui::MapFont("ＭＳ ゴシック", kTitlePoints);
  font.setBold(true);
  const QColor colours[3] = {Qt::white, QColor(64, 64, 64), Qt::black};
  for (int i = 0; i < 3; ++i) {
    lblTitle[i] = new QLabel(QString::fromStdString(appName + " セットアップ"), this);
    lblTitle[i]->setObjectName(QString("lblTitle_%1").arg(i));
    // Without this, an application name that holds markup could be rendered as rich text.
    lblTitle[i]->setTextFormat(Qt::PlainText);
    lblTitle[i]->setFont(font);
    QPalette p = lblTitle[i]->palette();
    p.setColor(QPalette::WindowText, colours[i]);
    lblTitle[i]->setPalette(p);
    lblTitle[i]->adjustSize();
    // Label 2, for example, lands at 24 + 4 = 28 across and 16 + 4 = 20 down.
    lblTitle[i]->move(kTitleLeft + 2 * i, kTitleTop + 2 * i);
  }
  // The face in front, its two shadows behind it.
  lblTitle[2]->lower();
  // Later children stack above earlier ones, so without the reordering the black label would cover
  // the white face.
  lblTitle[0]->raise();
  lnkProgman = MakeShellChannel(this);
}

frmSetup::~frmSetup() = default;

void frmSetup::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // The end point is the current height, so the gradient is rebuilt on each paint.
  QLinearGradient gradient(0, 0, 0, height());
  gradient.setColorAt(0, QColor(0, 0, 255));
  gradient.setColorAt(1, QColor(0, 0, 0));
  painter.fillRect(rect(), gradient);
}

}  // namespace setupapp
