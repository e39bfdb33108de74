/*
 * Shows an HTML help file in one shared viewer window, driven by WinHelp commands. A contents
 * request turns the given path into a host path, checks that the file is readable, and hands it to
 * the viewer, which loads it and then restyles the page. The viewer deletes itself after closing;
 * the QPointer behind Viewer() then turns null, and the next request builds a new window.
 */
#include "ui/winhelp.h"

#include <QAction>
#include <QFileInfo>
#include <QPointer>
#include <QTextBrowser>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QFontInfo>
#include <algorithm>
#include <QUrl>
#include <QVBoxLayout>
#include <cctype>

#include "platform/winapi.h"
#include "platform/dosfs.h"
#include "ui/fonts.h"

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

// The page in the platform's help look: the system font throughout, headings only
// bold and a little larger, black text on the window colour, links green and
// underlined.
const char* const kPageStyle =
    "body { color: #000000; background-color: #ffffff; }"
    "a { color: #008000; text-decoration: underline; }";

// A text browser under a row of buttons. Links, history and the contents button all change the
// browser's source, and sourceChanged leads to UpdateTitle, which restyles the new page and takes
// over its title.
class HelpWindow : public QWidget {
 public:
  HelpWindow() {
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_QuitOnClose, false);  // an open viewer never keeps the program running
    setWindowTitle(QString::fromUtf8("ヘルプ"));
    setFont(DesignFont());
    browser_ = new QTextBrowser(this);
    browser_->setOpenExternalLinks(false);
    browser_->setOpenLinks(true);
    browser_->setFont(DesignFont());
    browser_->document()->setDefaultFont(DesignFont());
    // A default style sheet applies only to HTML loaded after it is set, so this must come before
    // the first page.
    browser_->document()->setDefaultStyleSheet(QString::fromUtf8(kPageStyle));
    QPalette page = browser_->palette();
    page.setColor(QPalette::Base, Qt::white);
    page.setColor(QPalette::Text, Qt::black);
    browser_->setPalette(page);
    // The button bar: push buttons on the grey of the window, as the help engine of
    // the platform has them.
    auto* bar = new QWidget(this);
    bar->setObjectName("buttonBar");
    bar->setAutoFillBackground(true);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(4, 3, 4, 3);
    row->setSpacing(2);
    auto button = [&](const char* caption, auto&& onClick) {
      auto* b = new QPushButton(QString::fromUtf8(caption), bar);
      b->setAutoDefault(false);
      // With Tab focus only, clicking a button leaves the keyboard focus where it was, so
      // scrolling keys keep working on the page.
      b->setFocusPolicy(Qt::TabFocus);
      connect(b, &QPushButton::clicked, this, onClick);
      row->addWidget(b);
      return b;
    };
    contents_ = button("目次(&C)", [this] { ShowContents(); });
    back_ = button("戻る(&B)", [this] { browser_->backward(); });
    forward_ = button("進む(&F)", [this] { browser_->forward(); });
    button("ヘルプの使い方(&H)", [this] { ShowHelpOnHelp(); });
    button("閉じる(&X)", [this] { close(); });
    row->addStretch(1);
    // This local variable hides the member function close() for the rest of the constructor.
    auto* close = new QAction(this);
    close->setShortcut(Qt::Key_Escape);
    // Window scope lets Esc work whichever child has the focus.
    close->setShortcutContext(Qt::WindowShortcut);
    connect(close, &QAction::triggered, this, &QWidget::close);
    addAction(close);
    // A new browser has no history; the two signals connected below switch these buttons from then
    // on.
    back_->setEnabled(false);
    forward_->setEnabled(false);
    connect(browser_, &QTextBrowser::backwardAvailable, back_, &QPushButton::setEnabled);
    connect(browser_, &QTextBrowser::forwardAvailable, forward_, &QPushButton::setEnabled);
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
    // The type is given explicitly because a name such as FOLVANE.HLP does not tell the browser
    // that the content is HTML.
    browser_->setSource(QUrl::fromLocalFile(file_), QTextDocument::HtmlResource);
    UpdateTitle();
  }

  // setHtml does not change the source, so no sourceChanged arrives and the title and look must be
  // updated here.
  void ShowHelpOnHelp() {
    browser_->setHtml(QString::fromUtf8(kHelpOnHelp));
    UpdateTitle();
  }

 private:
  // Every text of the page in the system font; headings bold, two or four pixels
  // larger than the text (the page's own sizes would be those of a modern page).
  void ApplyPageLook() {
    QTextDocument* doc = browser_->document();
    const QFont design = DesignFont();
    // pixelSize() is -1 for a font sized in points; QFontInfo then supplies the size really used.
    const int size = design.pixelSize() > 0 ? design.pixelSize() : QFontInfo(design).pixelSize();
    QTextCursor cursor(doc);
    // One edit block groups the changes, so the document is not laid out again for each paragraph.
    cursor.beginEditBlock();
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
      const int level = block.blockFormat().headingLevel();
      QTextCharFormat format;
      format.setFontFamilies({design.family()});
      format.setFontFixedPitch(false);
      if (level > 0) {
        format.setFontWeight(QFont::Bold);
        // HTML headings carry a relative size step; it is reset so that the pixel size below
        // decides. With 13-pixel text, level 1 gets 17, level 2 gets 15 and deeper levels 13.
        format.setProperty(QTextFormat::FontSizeAdjustment, 0);
        format.setProperty(QTextFormat::FontPixelSize, size + (level == 1 ? 4 : level == 2 ? 2 : 0));
      }
      cursor.setPosition(block.position());
      // A block's length includes its paragraph separator, which the selection leaves out; an
      // empty block has length 1 and selects nothing.
      cursor.setPosition(block.position() + std::max(0, block.length() - 1), QTextCursor::KeepAnchor);
      // Merging changes only the properties set in format, so link colours and bold words in body
      // text survive.
      cursor.mergeCharFormat(format);
    }
    cursor.endEditBlock();
  }

  void UpdateTitle() {
    ApplyPageLook();
    const QString title = browser_->documentTitle();
    setWindowTitle(title.isEmpty() ? QString::fromUtf8("ヘルプ") : title);
  }

  QTextBrowser* browser_;
  QPushButton* contents_;
  QPushButton* back_;
  QPushButton* forward_;
  QString file_;
};

// The host path of a help file given as a DOS path (C:\FOLVANE\FOLVANE.HLP) or as a
// host path; empty when a DOS path does not resolve.
std::string HostPathOf(const std::string& path) {
  // Only a letter followed by a colon marks a DOS path; a backslash path without a drive passes
  // through unchanged. The cast is needed because isalpha is undefined for negative char values.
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

// The owner window and the last argument are ignored, so HELP_CONTEXT opens the contents page just
// as HELP_CONTENTS does.
bool WinHelp(QWidget*, const std::string& helpFile, int command, unsigned long) {
  switch (command) {
    case HELP_QUIT:
      if (Viewer()) {
        Viewer()->close();
        // close() only schedules the deletion; deleting here removes the window at once, without
        // waiting for the event loop. Should it already be gone, the pointer is null and delete
        // does nothing.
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
      // Checked before OpenViewer, so a failed request neither creates a window nor disturbs the
      // page being read.
      if (host.empty() || !info.isFile() || !info.isReadable()) {
        winapi::MsgBox("ヘルプ ファイル " + helpFile + " を開けません。", winapi::MB_ICONEXCLAMATION, "ヘルプ");
        return false;
      }
      HelpWindow* w = OpenViewer();
      // The absolute path keeps the contents button working if the current directory changes
      // later.
      w->SetFile(info.absoluteFilePath());
      w->ShowContents();
      Raise(w);
      return true;
    }
    default:
      return false;
  }
}

// Null while no viewer exists; callers should not store the pointer, since the user can close the
// window at any time.
QWidget* HelpViewer() { return Viewer().data(); }

}  // namespace ui
