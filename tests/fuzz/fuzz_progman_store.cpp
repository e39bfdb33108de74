// The Program Manager service's store on arbitrary files: whatever PROGMAN.INI and the
// group files hold, the requests answer for every group that is read, and one addition
// either adds exactly its item to the group it names, losing nothing of any group, or
// changes nothing; no file outside the Windows directory and the desktop's menu folders
// is ever written.
//
// Input: NUL-separated parts: PROGMAN.INI, then the group files A.GRP, B.GRP and
// C:\FOLVANE\OUT.GRP (a group file outside the Windows directory), then the name of the
// item added to the first group.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/machine.h"
#include "platform/profile.h"
#include "platform/progman.h"
#include "tests/fuzz/fuzz.h"
#include "tests/fuzz/profile_file.h"

namespace {

namespace fs = std::filesystem;

// Host paths of the test machine. folvane is on drive C but not under windows, so Outside watches
// what lies in it.
struct Place {
  std::string root, windows, folvane;
};

// Sets up the directories, the environment and the current machine on the first call; later calls
// return the same paths. It has to run before the store is used, since the environment variables
// and the drive are set here.
const Place& Machine() {
  static const Place place = [] {
    struct stat st;
    std::string root = (stat("/dev/shm", &st) == 0 && S_ISDIR(st.st_mode) && access("/dev/shm", W_OK) == 0)
                           ? "/dev/shm/folvane-fuzz-pm-XXXXXX"
                           : "/tmp/folvane-fuzz-pm-XXXXXX";
    // mkdtemp replaces the X characters in the string itself, so root holds the final name for all
    // the paths built from it below.
    if (!mkdtemp(root.data())) std::abort();
    // A static can be used in the handler without a capture, and atexit takes only a function
    // without captures.
    static const char* removed = strdup(root.c_str());  // still there when the handler runs
    std::atexit([] {
      std::error_code ec;
      fs::remove_all(removed, ec);
    });
    Place p{root, root + "/machine/drive_c/WINDOWS", root + "/machine/drive_c/FOLVANE"};
    fs::create_directories(p.folvane);
    fs::create_directories(root + "/home");
    // The home and desktop directories are moved under the temporary root, so menu files written
    // through these variables stay out of the real ones.
    setenv("HOME", (root + "/home").c_str(), 1);
    setenv("XDG_DATA_HOME", (root + "/xdg-data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (root + "/xdg-config").c_str(), 1);
    setenv("FOLVANE_MACHINE", (root + "/machine").c_str(), 1);
    machine::Machine m;
    m.dir = root + "/machine";
    machine::Drive c;
    c.letter = 'C';
    c.host = root + "/machine/drive_c";
    m.drives.push_back(c);
    machine::SetCurrent(m);
    return p;
  }();
  return place;
}

// Every file outside the Windows directory and the menu folders, with its bytes.
std::map<std::string, std::string> Outside(const Place& p) {
  std::map<std::string, std::string> out;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(p.root, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    const std::string path = it->path().string();
    // rfind from position 0 matches only at the start of the path. "/xdg-" covers both xdg-data
    // and xdg-config; the home directory is not skipped, so a file written there shows up as a
    // change.
    if (path.rfind(p.windows, 0) == 0 || path.rfind(p.root + "/xdg-", 0) == 0) continue;
    if (it->is_regular_file() || it->is_symlink()) out[path] = fuzz::ReadBytes(path);
  }
  return out;
}

bool SameItem(const progman::Item& a, const progman::Item& b) {
  return a.name == b.name && a.command == b.command && a.directory == b.directory && a.iconPath == b.iconPath &&
         a.iconIndex == b.iconIndex && a.x == b.x && a.y == b.y && a.hotKey == b.hotKey && a.minimise == b.minimise;
}

// Compares the title, the file and the first `items` items. Either group may hold more, which lets
// a group with an addition at its end still match; the size test keeps the loop in range.
bool SameGroup(const progman::Group& a, const progman::Group& b, size_t items) {
  if (a.title != b.title || a.file != b.file || b.items.size() < items || a.items.size() < items) return false;
  for (size_t i = 0; i < items; ++i)
    if (!SameItem(a.items[i], b.items[i])) return false;
  return true;
}

// The first field of an answer line read back: quoted, its inner quotes doubled.
bool FirstField(const std::string& line, std::string& text) {
  if (line.empty() || line[0] != '"') return false;
  text.clear();
  for (size_t i = 1; i < line.size(); ++i) {
    if (line[i] != '"') {
      text += line[i];
    } else if (i + 1 < line.size() && line[i + 1] == '"') {
      text += '"';
      ++i;
    } else {
      // A lone quote closes the field and must be followed by a comma or the end: "A""B",3 in the
      // answer gives A"B.
      return i + 1 == line.size() || line[i + 1] == ',';
    }
  }
  return false;
}

// Every line, the last one too, must end in CR LF: "a\r\nb\r\n" gives two lines, an empty answer
// gives none, and a tail without its line end fails the check.
std::vector<std::string> Lines(const std::string& answer) {
  std::vector<std::string> lines;
  size_t pos = 0;
  for (size_t cr; (cr = answer.find("\r\n", pos)) != std::string::npos; pos = cr + 2)
    lines.push_back(answer.substr(pos, cr - pos));
  FUZZ_CHECK(pos == answer.size());
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Machine();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const Place& p = Machine();
  const std::string input(reinterpret_cast<const char*>(data), size);
  std::string parts[5];
  size_t pos = 0;
  for (std::string& part : parts) {
    if (pos > input.size()) break;
    // Without a further NUL the part runs to the end and pos becomes size + 1, which stops the
    // loop and leaves the remaining parts empty. For "x", NUL, "y" the ends are 1 and 3, and pos
    // goes to 2 and then 4.
    const size_t end = std::min(input.find('\0', pos), input.size());
    part = input.substr(pos, end - pos);
    pos = end + 1;
  }
  std::error_code ec;
  // What the previous input left behind is cleared first, so that each input starts from its own
  // files alone. OUT.GRP is outside these directories and is simply overwritten.
  fs::remove_all(p.windows, ec);
  fs::remove_all(p.root + "/xdg-data", ec);
  fs::remove_all(p.root + "/xdg-config", ec);
  fs::create_directories(p.windows);
  fuzz::WriteBytes(p.windows + "/PROGMAN.INI", parts[0]);
  fuzz::WriteBytes(p.windows + "/A.GRP", parts[1]);
  fuzz::WriteBytes(p.windows + "/B.GRP", parts[2]);
  fuzz::WriteBytes(p.folvane + "/OUT.GRP", parts[3]);
  const std::string name = fuzz::CallerText(parts[4]);
  // The files were written without going through the profile layer, so its cache must be dropped
  // before ReadStore or it could answer from the previous input.
  profile::ClearCache();
  // Taken after OUT.GRP is written and before the first request, so a later difference comes from
  // the service.
  const std::map<std::string, std::string> outside = Outside(p);

  const std::vector<progman::Group> before = progman::ReadStore();
  progman::Conversation c;
  FUZZ_CHECK(c.Open(0) == progman::kDone);
  std::string answer;
  FUZZ_CHECK(c.Request("PROGMAN", answer) == progman::kDone);
  std::vector<std::string> titles = Lines(answer);
  FUZZ_CHECK(titles.size() == before.size());
  for (size_t i = 0; i < before.size(); ++i) {
    FUZZ_CHECK(titles[i] == before[i].title);
    FUZZ_CHECK(c.Request(progman::RequestItem(before[i].title), answer) == progman::kDone);
    std::vector<std::string> lines = Lines(answer);
    // One line for the group itself, then one for each item in the order of the store.
    FUZZ_CHECK(lines.size() == before[i].items.size() + 1);
    std::string text;
    FUZZ_CHECK(FirstField(lines[0], text) && text == before[i].title);
    for (size_t k = 0; k < before[i].items.size(); ++k)
      FUZZ_CHECK(FirstField(lines[k + 1], text) && text == before[i].items[k].name);
  }

  if (!before.empty()) {
    const progman::Status status =
        c.Execute("[ShowGroup(" + progman::CommandArgument(before[0].title) + ",1)][AddItem(" +
                  progman::CommandArgument("C:\\APPS\\NEW.EXE") + "," + progman::CommandArgument(name) + ")]");
    const std::vector<progman::Group> after = progman::ReadStore();
    FUZZ_CHECK(after.size() == before.size());
    for (size_t i = 0; i < before.size(); ++i) {
      FUZZ_CHECK(SameGroup(before[i], after[i], before[i].items.size()));
      // Only the first group may grow, and only on success: with 3 items it must then have 4, and
      // after any other status still 3.
      const size_t added = status == progman::kDone && i == 0 ? 1 : 0;
      FUZZ_CHECK(after[i].items.size() == before[i].items.size() + added);
    }
    if (status == progman::kDone) {
      const progman::Item& it = after[0].items.back();
      FUZZ_CHECK(it.command == "C:\\APPS\\NEW.EXE");
      // An item added without a name is named after its command: NEW.EXE gives NEW.
      FUZZ_CHECK(it.name == (name.empty() ? "NEW" : name));
    }
  }
  c.Close();
  // Compared after Close, so anything written while closing counts too. When the first group is
  // the one in OUT.GRP, this also requires that file to keep its bytes.
  FUZZ_CHECK(Outside(p) == outside);
  return 0;
}
