// The Program Manager service's command parser on arbitrary execute strings: what it
// accepts are commands whose arguments, put back through the clients' quoting
// (CommandArgument), parse to the same commands; and a registration built from any
// texts is exactly its two commands with exactly those texts as arguments.
//
// Input: an execute string; its first three NUL-separated parts are also the group
// title, the command line and the item name of a registration.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/progman.h"
#include "tests/fuzz/fuzz.h"

namespace {

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

std::string Enclosed(const std::string& s) {
  std::string out = "\"";
  for (char c : s) out += c == '"' ? std::string("\"\"") : std::string(1, c);
  return out + "\"";
}

// The commands as a client sends them. With more than two arguments every argument is
// quoted: unquoted, the commas of such a list are resolved by what the command takes.
std::string Serialize(const std::vector<progman::Command>& commands) {
  std::string text;
  for (const progman::Command& c : commands) {
    text += "[" + c.name;
    if (!c.args.empty()) {
      text += "(";
      for (size_t i = 0; i < c.args.size(); ++i)
        text += (i ? "," : "") + (c.args.size() > 2 ? Enclosed(c.args[i]) : progman::CommandArgument(c.args[i]));
      text += ")";
    }
    text += "]";
  }
  return text;
}

bool SameCommands(const std::vector<progman::Command>& a, const std::vector<progman::Command>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].name != b[i].name || a[i].args != b[i].args) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<progman::Command> parsed;
  if (progman::ParseCommands(text, parsed)) {
    FUZZ_CHECK(!parsed.empty());
    for (const progman::Command& c : parsed) {
      FUZZ_CHECK(!c.name.empty());
      for (char ch : c.name) FUZZ_CHECK(IsLetter(ch));
    }
    std::vector<progman::Command> again;
    FUZZ_CHECK(progman::ParseCommands(Serialize(parsed), again));
    FUZZ_CHECK(SameCommands(parsed, again));
  }

  std::string parts[3];
  size_t pos = 0;
  for (std::string& part : parts) {
    if (pos > text.size()) break;
    const size_t end = std::min(text.find('\0', pos), text.size());
    part = text.substr(pos, end - pos);
    pos = end + 1;
  }
  const std::string sent = "[ShowGroup(" + progman::CommandArgument(parts[0]) + ",1)][AddItem(" +
                           progman::CommandArgument(parts[1]) + "," + progman::CommandArgument(parts[2]) + ")]";
  std::vector<progman::Command> registration;
  FUZZ_CHECK(progman::ParseCommands(sent, registration));
  FUZZ_CHECK(registration.size() == 2);
  FUZZ_CHECK(registration[0].name == "ShowGroup");
  FUZZ_CHECK((registration[0].args == std::vector<std::string>{parts[0], "1"}));
  FUZZ_CHECK(registration[1].name == "AddItem");
  FUZZ_CHECK((registration[1].args == std::vector<std::string>{parts[1], parts[2]}));
  return 0;
}
