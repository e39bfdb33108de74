#include "frame/reports.h"

#include <QElapsedTimer>
#include <QObject>
#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>

#include "frame/registry.h"
#include "platform/dosfs.h"

namespace app {
namespace {

// While a refresh or a read is under way the look is put off by this much, and tried
// again.
constexpr int kPutOffMs = 20;
// Looks follow one another at least this far apart: a file another program keeps
// writing (a download, a log) reports a change at every write, and the window shows it
// at this pace instead of reading its directory over and over.
constexpr int kLookGapMs = 250;

// Takes the reports in as the host gives them and has the windows look at them. A
// report may also be taken in by any other use of the DOS layer (a listing, a copy):
// the layer tells the listener, which has the look made from the message loop.
class ReportListener : public QObject {
 public:
  explicit ReportListener(QObject* owner) : QObject(owner) {
    look_.setSingleShot(true);
    look_.setInterval(0);
    connect(&look_, &QTimer::timeout, this, [this] {
      if (!RereadReportedWindows()) {
        look_.start(kPutOffMs);
        return;
      }
      lastLook_.start();
    });
    const int fd = dosfs::ReportDescriptor();
    if (fd >= 0) {
      auto* notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
      connect(notifier, &QSocketNotifier::activated, this, [] { dosfs::TakeReports(); });
    }
    // From whichever thread took the reports: the look is made in this object's thread.
    dosfs::SetReportListener([this] {
      QMetaObject::invokeMethod(
          this,
          [this] {
            if (look_.isActive()) return;
            const qint64 since = lastLook_.isValid() ? lastLook_.elapsed() : kLookGapMs;
            look_.start(static_cast<int>(std::max<qint64>(0, kLookGapMs - since)));
          },
          Qt::QueuedConnection);
    });
  }
  ~ReportListener() override { dosfs::SetReportListener({}); }

 private:
  QTimer look_;
  QElapsedTimer lastLook_;  // since the last look that was made
};

}  // namespace

void ListenToChangeReports(QObject* owner) { new ReportListener(owner); }

}  // namespace app
