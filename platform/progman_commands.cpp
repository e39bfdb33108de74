// The Program Manager service's commands: parsing an execute string into commands and
// carrying out one command against the store.
#include <unistd.h>

#include <algorithm>
#include <string_view>

#include "platform/cp932.h"
#include "platform/dosfs.h"
#include "platform/machine.h"
#include "platform/profile.h"
#include "platform/progman_internal.h"

namespace progman {

using namespace internal;

namespace {

bool IsBlankOrTab(char c) { return c == ' ' || c == '\t'; }

struct Field {
  std::string value;  // unquoted: the raw text; quoted: the text inside the quotes
  bool quoted = false;
  size_t begin = 0, end = 0;  // raw extent in the execute string (before the separator)
};

void SkipSpace(const std::string& s, size_t& i) {
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\r' || s[i] == '\n')) ++i;
}

// True when the ")" at i closes the argument list: blanks, "]", blanks, then the end
// of the string or the next command's "[". next receives the position after "]".
bool ClosesCommand(const std::string& s, size_t i, size_t& next) {
  size_t k = i + 1;
  while (k < s.size() && s[k] == ' ') ++k;
  if (k >= s.size() || s[k] != ']') return false;
  next = k + 1;
  size_t m = next;
  SkipSpace(s, m);
  return m >= s.size() || s[m] == '[';
}

// Reads the fields of an argument list starting at i (after "("). A field is quoted
// when it starts with a double quote that closes before a separator; any other field
// runs to the next comma or to the ")" that closes the command, whatever it holds.
bool ReadFields(const std::string& s, size_t& i, std::vector<Field>& fields) {
  for (;;) {
    size_t start = i, p = i;
    while (p < s.size() && s[p] == ' ') ++p;
    if (p < s.size() && s[p] == '"') {
      std::string value;
      size_t q = p + 1;
      for (; q < s.size(); ++q) {
        if (s[q] == '"') {
          if (q + 1 < s.size() && s[q + 1] == '"') {
            value += '"';
            ++q;
            continue;
          }
          break;
        }
        value += s[q];
      }
      if (q < s.size()) {
        size_t r = q + 1, next = 0;
        while (r < s.size() && s[r] == ' ') ++r;
        if (r < s.size() && (s[r] == ',' || (s[r] == ')' && ClosesCommand(s, r, next)))) {
          fields.push_back({value, true, start, r});
          if (s[r] == ',') {
            i = r + 1;
            continue;
          }
          i = next;
          return true;
        }
      }
    }
    for (size_t q = start; q < s.size(); ++q) {
      size_t next = 0;
      if (s[q] == ',') {
        fields.push_back({s.substr(start, q - start), false, start, q});
        i = q + 1;
        break;
      }
      if (s[q] == ')' && ClosesCommand(s, q, next)) {
        fields.push_back({s.substr(start, q - start), false, start, q});
        i = next;
        return true;
      }
      if (q + 1 == s.size()) return false;
    }
    if (start >= s.size() || i == start) return false;
  }
}

// The arguments of a command whose fields are all unquoted, where its commas are
// ambiguous. raw(a, b) is the text from field a's start to field b's end.
std::vector<std::string> Resolve(const std::string& name, const std::string& s, const std::vector<Field>& f) {
  auto raw = [&](size_t a, size_t b) { return Trim(std::string_view(s).substr(f[a].begin, f[b].end - f[a].begin)); };
  const size_t n = f.size();
  if (cp932::EqualNoCaseUtf8(name, "CreateGroup") && n > 2) {
    // The split whose file part names the end of the title ("x,y" + "," + "x,y.GRP"),
    // the longest such; without one the file is what follows the last comma.
    for (size_t k = 1; k < n; ++k) {
      std::string left = raw(0, k - 1), right = raw(k, n - 1);
      if (!EndsWithNoCase(right, ".GRP")) continue;
      std::string stem = right.substr(0, right.size() - 4);
      if (!stem.empty() && left.size() >= stem.size() && left.compare(left.size() - stem.size(), stem.size(), stem) == 0)
        return {left, right};
    }
    return {raw(0, n - 2), raw(n - 1, n - 1)};
  }
  if (cp932::EqualNoCaseUtf8(name, "ShowGroup") && n > 2) return {raw(0, n - 2), raw(n - 1, n - 1)};
  if (cp932::EqualNoCaseUtf8(name, "AddItem") && n > 2) return {raw(0, 0), raw(1, n - 1)};
  std::vector<std::string> out;
  for (const Field& x : f) out.push_back(Trim(x.value));
  return out;
}


}  // namespace

std::string CommandArgument(const std::string& text) {
  const bool outerBlank = !text.empty() && (IsBlankOrTab(text.front()) || IsBlankOrTab(text.back()));
  if (!outerBlank && text.find_first_of("()[],\"") == std::string::npos) return text;
  return Enclose(text);
}

std::string RequestItem(const std::string& title) {
  if (cp932::EqualNoCaseUtf8(title, "PROGMAN") || title == "No Item" || (!title.empty() && title[0] == '"'))
    return Enclose(title);
  return title;
}

std::vector<std::string> CommandWords(const std::string& commandLine) {
  std::vector<std::string> words;
  std::string word;
  bool inQuotes = false, any = false;
  for (char c : commandLine) {
    if (c == '"') {
      inQuotes = !inQuotes;
      any = true;
    } else if (c == ' ' && !inQuotes) {
      if (any) words.push_back(word);
      word.clear();
      any = false;
    } else {
      word += c;
      any = true;
    }
  }
  if (any) words.push_back(word);
  return words;
}

bool ParseCommands(const std::string& text, std::vector<Command>& out) {
  out.clear();
  size_t i = 0;
  SkipSpace(text, i);
  if (i >= text.size()) return false;
  while (i < text.size()) {
    if (text[i] != '[') return false;
    ++i;
    while (i < text.size() && text[i] == ' ') ++i;
    size_t nameStart = i;
    while (i < text.size() && ((text[i] >= 'A' && text[i] <= 'Z') || (text[i] >= 'a' && text[i] <= 'z'))) ++i;
    Command c;
    c.name = text.substr(nameStart, i - nameStart);
    if (c.name.empty()) return false;
    while (i < text.size() && text[i] == ' ') ++i;
    if (i < text.size() && text[i] == ']') {  // a command without arguments
      ++i;
    } else {
      if (i >= text.size() || text[i] != '(') return false;
      ++i;
      std::vector<Field> fields;
      if (!ReadFields(text, i, fields)) return false;
      // Program Manager's own split: any quoted argument, for AddItem a quoted command or name.
      bool quoted = cp932::EqualNoCaseUtf8(c.name, "AddItem")
                        ? fields[0].quoted || (fields.size() > 1 && fields[1].quoted)
                        : std::any_of(fields.begin(), fields.end(), [](const Field& f) { return f.quoted; });
      if (quoted) {
        for (const Field& f : fields) c.args.push_back(f.quoted ? f.value : Trim(f.value));
      } else {
        c.args = Resolve(c.name, text, fields);
      }
    }
    out.push_back(std::move(c));
    SkipSpace(text, i);
  }
  return true;
}


namespace internal {

std::string Enclose(std::string_view s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

bool Unenclose(std::string_view s, std::string& text) {
  if (s.size() < 2 || s.front() != '"' || s.back() != '"') return false;
  std::string out;
  for (size_t i = 1; i + 1 < s.size(); ++i) {
    if (s[i] == '"') {
      if (i + 2 >= s.size() || s[i + 1] != '"') return false;  // a lone quote inside
      ++i;
    }
    out += s[i];
  }
  text = std::move(out);
  return true;
}

namespace {

bool Is(const Command& c, const char* name) { return cp932::EqualNoCaseUtf8(c.name, name); }

}  // namespace

void SplitCommandLine(const std::string& command, std::string& program, std::string& rest) {
  std::string t = Trim(command);
  size_t blank = t.find(' ');
  program = t.substr(0, blank);
  rest = blank == std::string::npos ? "" : Trim(t.substr(blank + 1));
}

std::string FilePart(const std::string& path) {
  size_t cut = path.find_last_of(":\\");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

// Checks one command against the store (the conversation's active group as given) and,
// when commit is set, carries it out. Without commit only st and active change in memory.
Status Run(const Command& c, Store& st, std::string& active, bool commit, bool& changed) {
  for (const std::string& a : c.args)
    if (!ValidText(a)) return kRefused;
  if (Is(c, "CreateGroup")) {
    if (c.args.empty() || c.args.size() > 2 || c.args[0].empty()) return kRefused;
    const std::string& title = c.args[0];
    if (StoredGroup* g = FindGroup(st.groups, title)) {  // the group is there: it becomes active
      active = g->g.title;
      return kDone;
    }
    StoredGroup sg;
    sg.g.title = title;
    if (commit) {
      std::string file = ChooseFile(c.args.size() > 1 ? c.args[1] : "", st);
      if (file.empty() || dosfs::ToHost(machine::GetWindowsDirectory() + "\\" + file, sg.host) != 0) return kFailed;
      sg.bytes = NewGroupFile(title);
      // The file first, then its Group<n>= line: a listed group always has its file.
      if (!InWindowsDirectory(sg.host, st.winHost) || !ReplaceHostFile(sg.host, sg.bytes)) return kFailed;
      std::string key = "Group" + std::to_string(st.maxKey + 1);
      if (!profile::WritePrivateProfileString("Groups", key.c_str(), file.c_str(), kIni)) {
        unlink(sg.host.c_str());
        return kFailed;
      }
      ++st.maxKey;
      st.listedFiles.push_back(file);
      sg.g.file = file;
      changed = true;
    }
    st.groups.push_back(std::move(sg));
    active = title;
    return kDone;
  }
  if (Is(c, "ShowGroup")) {
    int show = 0;
    if (c.args.size() != 2 || c.args[1].empty() || !ParseInt(c.args[1], 0, show) || show < 1 || show > 8)
      return kRefused;
    StoredGroup* g = FindGroup(st.groups, c.args[0]);
    if (!g) return kRefused;
    if (show == 1 || show == 2 || show == 3 || show == 5) active = g->g.title;
    return kDone;
  }
  if (Is(c, "AddItem")) {
    if (c.args.empty() || c.args.size() > 9 || c.args[0].empty()) return kRefused;
    StoredGroup* g = active.empty() ? nullptr : FindGroup(st.groups, active);
    if (!g) return kRefused;
    Item it;
    it.command = c.args[0];
    it.name = c.args.size() > 1 ? c.args[1] : "";
    if (it.name.empty()) {  // the program's file name without its extension
      std::string program, rest;
      SplitCommandLine(it.command, program, rest);
      it.name = FilePart(program);
      size_t dot = it.name.rfind('.');
      if (dot != std::string::npos && dot > 0) it.name.resize(dot);
      if (it.name.empty()) return kRefused;
    }
    if (c.args.size() > 2) it.iconPath = c.args[2];
    const int k = static_cast<int>(g->g.items.size());
    int defaults[] = {0, 16 + (k % 6) * 75, 16 + (k / 6) * 64};
    int* numbers[] = {&it.iconIndex, &it.x, &it.y};
    for (size_t n = 0; n < 3; ++n)
      if (!ParseInt(c.args.size() > 3 + n ? c.args[3 + n] : "", defaults[n], *numbers[n])) return kRefused;
    if (c.args.size() > 6) it.directory = c.args[6];
    if (!ParseInt(c.args.size() > 7 ? c.args[7] : "", 0, it.hotKey)) return kRefused;
    if (!ParseInt(c.args.size() > 8 ? c.args[8] : "", 0, it.minimise)) return kRefused;
    if (commit) {
      // The new line follows the last one; a last line without its end (CR, LF or
      // CR LF) gets one first, and a lone CR is never followed by a second line end.
      std::string bytes = g->bytes;
      if (!bytes.empty() && bytes.back() != '\n' && bytes.back() != '\r') bytes += "\r\n";
      bytes += ItemLine(it);
      if (!InWindowsDirectory(g->host, st.winHost) || !ReplaceHostFile(g->host, bytes)) return kFailed;
      g->bytes = std::move(bytes);
      changed = true;
    }
    g->g.items.push_back(std::move(it));
    return kDone;
  }
  return kRefused;
}

}  // namespace internal
}  // namespace progman
