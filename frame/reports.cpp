#include "frame/reports.h"

#include <QObject>
#include <QSocketNotifier>
#include <QTimer>

#include "frame/registry.h"
#include "platform/dosfs.h"

namespace app {
namespace {

// While a refresh or a read is under way the look is put off by this much, and tried
// again.
constexpr int kPutOffMs = 20;

// Takes the reports in as the host gives them and has the windows look at them. A
// report may also be taken in by any other use of the DOS layer (a listing, a copy):
// the layer tells the listener, which has the look made from the message loop.
class ReportListener : public QObject {
 public:
  explicit ReportListener(QObject* owner) : QObject(owner) {
    look_.setSingleShot(true);
    look_.setInterval(0);
    connect(&look_, &QTimer::timeout, this, [this] {
      if (!RereadReportedWindows()) look_.start(kPutOffMs);
    });
    const int fd = dosfs::ReportDescriptor();
    if (fd >= 0) {
      auto* notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
      connect(notifier, &QSocketNotifier::activated, this, [] { dosfs::TakeReports(); });
    }
    // From whichever thread took the reports: the look is made in this object's thread.
    dosfs::SetReportListener([this] {
      QMetaObject::invokeMethod(this, [this] { if (!look_.isActive()) look_.start(0); }, Qt::QueuedConnection);
    });
  }
  ~ReportListener() override { dosfs::SetReportListener({}); }

 private:
  QTimer look_;
};

}  // namespace

void ListenToChangeReports(QObject* owner) { new ReportListener(owner); }

}  // namespace app
