#include "fileops/frmView.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QWindow>
#include <algorithm>

#include "frame/frmMDI.h"
#include "frame/registry.h"
#include "state/settings.h"
#include "fileops/namelist.h"
#include "platform/cp932.h"
#include "platform/dosfs.h"
#include "ui/fonts.h"
#include "ui/twips.h"

namespace fileops {
namespace {

// The viewer's design size and the button's size, in twips.
constexpr int kDesignWidth = 7200, kDesignHeight = 4800;
constexpr int kButtonWidth = 1095, kButtonHeight = 345;
// Height of the bottom panel, and how much of the client height it takes from the text
// box, in pixels.
constexpr int kPanelHeight = 32, kPanelOverlap = 30;

// Line ends of the file (CR LF, or a lone CR or LF) as the text box's line breaks.
std::string ToLines(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      out += '\n';
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

struct ViewText {
  std::string caption;
  std::string text;
};

// The caption and text for the first bytes of a file (at least kViewLimit of them when
// the file is longer) and the file's whole length.
ViewText MakeViewText(const std::string& path, const std::string& bytes, int64_t fileLength) {
  ViewText v;
  v.caption = cp932::ToUpperUtf8(path);
  if (fileLength > kViewLimit) {
    v.caption += "(一部)";
    v.text = cp932::ToUtf8Lossy(cp932::CutBytes(bytes, kViewLimit));
  } else {
    v.text = cp932::ToUtf8Lossy(bytes);
  }
  v.text = ToLines(v.text);
  return v;
}

}  // namespace

frmView::frmView(QWidget* parent) : QDialog(parent) {
  setObjectName("frmView");
  setWindowTitle(QString::fromUtf8("内容"));
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                 Qt::WindowCloseButtonHint);
  setModal(true);

  txtView = new QPlainTextEdit(this);
  txtView->setObjectName("txtView");
  txtView->setFont(ui::MapFont("FixedSys"));
  txtView->setReadOnly(true);
  txtView->setLineWrapMode(QPlainTextEdit::NoWrap);

  picView = new QWidget(this);
  picView->setObjectName("picView");
  picView->setAutoFillBackground(true);
  QPalette panel = picView->palette();
  panel.setColor(QPalette::Window, QColor(0xC0, 0xC0, 0xC0));
  picView->setPalette(panel);

  cmdSyori = new QPushButton(QString::fromUtf8("閉じる"), picView);
  cmdSyori->setObjectName("cmdSyori");
  cmdSyori->setFont(ui::DesignFont());
  cmdSyori->setDefault(true);
  connect(cmdSyori, &QPushButton::clicked, this, &QDialog::accept);

  resize(ui::TwipsToPixelsX(kDesignWidth), ui::TwipsToPixelsY(kDesignHeight));
  app::AdaptFormToFont(this);
  for (QWidget* control : app::FormControls(this)) app::AdaptControlToFont(control);
  app::frmMDI* main = app::MainForm();
  const app::ScreenSize screen = app::Screen();
  app::ReadViewRecord(*this, main ? main->GetGeometry() : app::Geometry{0, 0, screen.width, screen.height});
  Form_Resize();
}

QRect frmView::OuterRect() const {
  QRect client = isMinimized() || isMaximized() ? normalGeometry() : geometry();
  if (client.isEmpty()) client = geometry();
  const QMargins frame = windowHandle() ? windowHandle()->frameMargins() : QMargins();
  return client.marginsAdded(frame);
}

void frmView::SetOuterRect(const QRect& outer) {
  const QMargins frame = windowHandle() ? windowHandle()->frameMargins() : QMargins();
  move(outer.topLeft());
  resize(std::max(1, outer.width() - frame.left() - frame.right()),
         std::max(1, outer.height() - frame.top() - frame.bottom()));
}

void frmView::SetGeometry(const app::Geometry& g) {
  const QMargins frame = windowHandle() ? windowHandle()->frameMargins() : QMargins();
  const QSize least = minimumSizeHint().expandedTo(minimumSize()).grownBy(frame);
  SetOuterRect(geometry_.Set(app::FitGeometry(g, ui::AvailableScreen(), least)));
}

app::Geometry frmView::GetGeometry() const { return geometry_.Get(OuterRect()); }

void frmView::MakeNormal() {
  if (isMinimized() || isMaximized()) showNormal();
}

void frmView::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // The frame is known once the window is shown: the rectangle given before gets its
  // outer size now.
  if (!shown_ && geometry_.IsSet() && !isMinimized() && !isMaximized()) SetOuterRect(geometry_.Set(geometry_.Twips()));
  if (!shown_ && !isMinimized() && !isMaximized()) KeepInsideMainWindow();
  shown_ = true;
}

void frmView::KeepInsideMainWindow() {
  const app::frmMDI* main = app::MainForm();
  const QWidget* client = main ? main->centralWidget() : nullptr;
  if (!client || !client->isVisible()) return;
  const QRect room(client->mapToGlobal(QPoint(0, 0)), client->size());
  const QRect outer = OuterRect();
  if (room.contains(outer)) return;
  // Moved inside, and made smaller only where it cannot fit.
  const QSize size = outer.size().boundedTo(room.size());
  const int left = std::clamp(outer.left(), room.left(), room.left() + room.width() - size.width());
  const int top = std::clamp(outer.top(), room.top(), room.top() + room.height() - size.height());
  SetOuterRect(QRect(QPoint(left, top), size));
}

void frmView::Form_Resize() {
  // The text box and the panel reach one pixel beyond the client area on each side, so
  // their borders do not show.
  const int w = width(), h = height();
  txtView->setGeometry(-1, -1, w + 2, std::max(0, h + 2 - kPanelOverlap));
  picView->setGeometry(-1, txtView->y() + txtView->height() - 1, w + 2, kPanelHeight);
  const int bw = ui::TwipsToPixelsX(kButtonWidth), bh = ui::TwipsToPixelsY(kButtonHeight);
  cmdSyori->setGeometry((picView->width() - bw) / 2, (kPanelHeight - bh) / 2, bw, bh);
}

void frmView::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  Form_Resize();
}

void frmView::done(int result) {
  app::WriteViewRecord(*this);
  QDialog::done(result);
}

void ViewFile(const std::string& path) {
  frmView viewer(app::MainForm());
  viewer.txtView->clear();
  std::string bytes;
  int64_t length = -1;  // stays -1 unless the file could be opened
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const int err = dosfs::ReadFileBytes(path, bytes, kViewLimit, &length);
  QApplication::restoreOverrideCursor();
  if (err != 0 && length < 0) {
    ShowMessage("ファイルが開けません。" + path);
    return;
  }
  // A failure after the file was opened is not reported: the viewer shows what could
  // be read.
  const ViewText v = MakeViewText(path, bytes, length);
  viewer.setWindowTitle(QString::fromStdString(v.caption));
  viewer.txtView->setPlainText(QString::fromStdString(v.text));
  viewer.exec();
}

}  // namespace fileops
