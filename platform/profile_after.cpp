// Steps that wait until the profile edits made before them are on disk (profile_after.h).
#include "platform/profile_after.h"

#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "platform/profile_batch.h"

namespace profile {
namespace detail {

std::unordered_map<std::string, EditCount> gEditCounts;

namespace {

// A step given to AfterWritten: the files that had pending edits then, each with the
// count of its edits recorded until then.
struct Step {
  std::vector<std::pair<std::string, unsigned long long>> after;
  std::function<void()> run;
};
std::deque<Step> gSteps;

enum class StepState { kWaiting, kDue, kDropped };

StepState StateOf(const Step& s) {
  for (const auto& [path, upTo] : s.after) {
    if (gEditCounts[path].written >= upTo) continue;
    // Not written and no longer pending: the edits were dropped (a final write failed,
    // or the whole file was replaced).
    return PendingFor(path) ? StepState::kWaiting : StepState::kDropped;
  }
  return StepState::kDue;
}

}  // namespace

void RunDueSteps(std::unique_lock<std::mutex>& lock, bool dropWaiting) {
  std::vector<std::function<void()>> due;
  while (!gSteps.empty()) {
    const StepState state = StateOf(gSteps.front());
    if (state == StepState::kWaiting && !dropWaiting) break;  // later steps keep their order
    if (state == StepState::kDue) due.push_back(std::move(gSteps.front().run));
    gSteps.pop_front();
  }
  if (due.empty()) return;
  lock.unlock();
  for (const auto& run : due) run();
  lock.lock();
}

}  // namespace detail

using namespace detail;

void AfterWritten(std::function<void()> step) {
  std::unique_lock<std::mutex> lock(gMutex);
  Step s;
  for (const auto& [path, p] : gPending)
    if (!p.changes.empty()) s.after.emplace_back(path, gEditCounts[path].recorded);
  s.run = std::move(step);
  gSteps.push_back(std::move(s));
  RunDueSteps(lock, false);
}

void WriteWaiting() {
  std::unique_lock<std::mutex> lock(gMutex);
  if (gSteps.empty()) return;
  std::vector<std::string> paths;
  for (const auto& entry : gPending) paths.push_back(entry.first);
  for (const std::string& path : paths)
    if (!FlushFile(lock, path, false, true)) NoteFailure();
  RunDueSteps(lock, false);
}

}  // namespace profile
