#include "ui/winhelp.h"

#include <QAction>
#include <QFileInfo>
#include <QPointer>
#include <QTextBrowser>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>
#include <cctype>

#include "platform/winapi.h"
#include "platform/dosfs.h"

namespace ui {
namespace {

const char* const kHelpOnHelp = R"(<html><head><meta charset="utf-8"><title>ヘルプの使い方</title></head><body>
<h1>ヘルプの使い方</h1>
<p>ヘルプ ウィンドウは、プログラムの使い方を説明するヘルプ ファイルを表示します。</p>
<h2>読み進め方</h2>
<ul>
<li>下線の付いた文字（リンク）をクリックすると、その項目の説明へ移動します。</li>
<li>スクロール バー、PageUp / PageDown キー、マウスのホイールで、ページを上下に送ります。</li>
<li>Tab キーでリンクを順に選び、Enter キーで開くこともできます。</li>
</ul>
<h2>ボタン</h2>
<dl>
<dt>目次</dt><dd>ヘルプ ファイルの最初（目次）に戻ります。</dd>
<dt>戻る</dt><dd>直前に見ていた場所に戻ります（Alt+←）。</dd>
<dt>進む</dt><dd>「戻る」の前に見ていた場所へ進みます（Alt+→）。</dd>
<dt>ヘルプの使い方</dt><dd>このページを表示します。</dd>
<dt>閉じる</dt><dd>ヘルプ ウィンドウを閉じます（Esc）。プログラムを終了したときにも閉じます。</dd>
</dl>
<h2>文字のコピー</h2>
<p>マウスで文字をなぞって選び、Ctrl+C でクリップボードにコピーできます。</p>
</body></html>)";

class HelpWindow : public QWidget {
 public:
  HelpWindow() {
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_QuitOnClose, false);  // an open viewer never keeps the program running
    setWindowTitle(QString::fromUtf8("ヘルプ"));
    browser_ = new QTextBrowser(this);
    browser_->setOpenExternalLinks(false);
    browser_->setOpenLinks(true);
    auto* bar = new QToolBar(this);
    contents_ = bar->addAction(QString::fromUtf8("目次(&C)"), this, [this] { ShowContents(); });
    back_ = bar->addAction(QString::fromUtf8("戻る(&B)"), browser_, &QTextBrowser::backward);
    forward_ = bar->addAction(QString::fromUtf8("進む(&F)"), browser_, &QTextBrowser::forward);
    bar->addAction(QString::fromUtf8("ヘルプの使い方(&H)"), this, [this] { ShowHelpOnHelp(); });
    auto* close = bar->addAction(QString::fromUtf8("閉じる(&X)"), this, &QWidget::close);
    close->setShortcut(Qt::Key_Escape);
    close->setShortcutContext(Qt::WindowShortcut);
    addAction(close);
    back_->setEnabled(false);
    forward_->setEnabled(false);
    connect(browser_, &QTextBrowser::backwardAvailable, back_, &QAction::setEnabled);
    connect(browser_, &QTextBrowser::forwardAvailable, forward_, &QAction::setEnabled);
    connect(browser_, &QTextBrowser::sourceChanged, this, [this] { UpdateTitle(); });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(browser_);
    resize(640, 520);
  }

  void SetFile(const QString& hostPath) {
    file_ = hostPath;
    contents_->setEnabled(!file_.isEmpty());
  }

  void ShowContents() {
    if (file_.isEmpty()) return;
    browser_->setSource(QUrl::fromLocalFile(file_), QTextDocument::HtmlResource);
    UpdateTitle();
  }

  void ShowHelpOnHelp() {
    browser_->setHtml(QString::fromUtf8(kHelpOnHelp));
    UpdateTitle();
  }

 private:
  void UpdateTitle() {
    const QString title = browser_->documentTitle();
    setWindowTitle(title.isEmpty() ? QString::fromUtf8("ヘルプ") : title);
  }

  QTextBrowser* browser_;
  QAction* contents_;
  QAction* back_;
  QAction* forward_;
  QString file_;
};

// The host path of a help file given as a DOS path (C:\FOLVANE\FOLVANE.HLP) or as a
// host path; empty when a DOS path does not resolve.
std::string HostPathOf(const std::string& path) {
  const bool dos = path.size() >= 2 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':';
  if (!dos) return path;
  std::string host;
  return dosfs::ToHost(path, host) == 0 ? host : std::string();
}

QPointer<HelpWindow>& Viewer() {
  static QPointer<HelpWindow> viewer;
  return viewer;
}

HelpWindow* OpenViewer() {
  if (!Viewer()) Viewer() = new HelpWindow;
  return Viewer();
}

void Raise(QWidget* w) {
  w->show();
  w->raise();
  w->activateWindow();
}

}  // namespace

bool WinHelp(QWidget*, const std::string& helpFile, int command, unsigned long) {
  switch (command) {
    case HELP_QUIT:
      if (Viewer()) {
        Viewer()->close();
        delete Viewer().data();
      }
      return true;
    case HELP_HELPONHELP: {
      HelpWindow* w = OpenViewer();
      w->ShowHelpOnHelp();
      Raise(w);
      return true;
    }
    case HELP_CONTEXT:
    case HELP_CONTENTS: {
      const std::string host = HostPathOf(helpFile);
      const QFileInfo info(QString::fromStdString(host));
      if (host.empty() || !info.isFile() || !info.isReadable()) {
        winapi::MsgBox("ヘルプ ファイル " + helpFile + " を開けません。", winapi::MB_ICONEXCLAMATION, "ヘルプ");
        return false;
      }
      HelpWindow* w = OpenViewer();
      w->SetFile(info.absoluteFilePath());
      w->ShowContents();
      Raise(w);
      return true;
    }
    default:
      return false;
  }
}

QWidget* HelpViewer() { return Viewer().data(); }

}  // namespace ui
