// The edits of profile files: a write's new bytes, and a batch's edits, kept aside
// where they can be.
#include <cstddef>

#include "platform/cp932.h"
#include "platform/profile_doc.h"

namespace profile::detail {

// Applies one edit by rewriting the bytes. False when it changes nothing.
namespace {

bool EditBytes(Doc& d, const Change& c) {
  Flatten(d);
  std::string bytes;
  if (!Edit(d, c.section, c.hasKey ? &c.key : nullptr, c.hasKey && c.hasValue ? &c.value : nullptr, bytes))
    return false;
  d.bytes.swap(bytes);
  Parse(d);
  return true;
}

// Applies a new section with its first key as Edit writes it, at the end of the file,
// without indexing the file anew: the lines before it keep their places, so the edits
// kept aside hold as they are. Where those edits change the last line (which decides
// the line breaks before the section), the bytes are rewritten instead.
bool AppendSection(Doc& d, const Change& c) {
  if (!d.lines.empty()) {
    const size_t last = d.lines.size() - 1;
    bool lastChanged = Removed(d, last);
    for (const auto& [section, g] : d.edits.groups) lastChanged = lastChanged || (g.anchor == last && !g.keys.empty());
    if (lastChanged) return EditBytes(d, c);
  }
  size_t from = d.bytes.size();
  std::string text;
  if (!d.lines.empty()) {
    Line& last = d.lines.back();
    if (!last.HasBreak()) {  // the last line gets its break
      text += "\r\n";
      last.end += 2;
      from += 2;
    }
    if (last.kind != Line::kBlank) text += "\r\n";
  }
  text += "[" + c.section + "]\r\n" + c.key + "=" + c.value + "\r\n";
  d.bytes += text;
  IndexFrom(d, from);
  return true;
}

// Indexes the names of the keys a batch added to a section anew.
void Reindex(Group& g) {
  g.index.clear();
  for (size_t i = 0; i < g.keys.size(); ++i) g.index.emplace(cp932::ToUpper(g.keys[i].name), i);
}

}  // namespace

// Applies one edit of a batch, kept aside where it is a change of a key in a section
// that is there or a new section at the end; otherwise by rewriting the bytes. The
// result is the one Edit gives. False when it changes nothing.
bool Apply(Doc& d, const Change& c) {
  Section* s = c.hasKey ? FindSection(d, c.section) : nullptr;
  if (!s && c.hasKey && c.hasValue) return AppendSection(d, c);
  if (!s) return c.hasKey && !c.hasValue ? false : EditBytes(d, c);
  // The leading section has no header to anchor added keys, and a removal of its last key
  // ends it (a later section of the empty name shows then): its edits rewrite the bytes.
  if (s->Leading()) return EditBytes(d, c);
  FindKey(d, *s, c.key);
  const Line* k = FindKey(d, *s, c.key);  // the second lookup builds the index (and the repeated names)
  const std::string upper = cp932::ToUpper(c.key);
  Overlay& ov = d.edits;
  if (k && !Removed(d, LineOf(d, k))) {
    const size_t line = LineOf(d, k);
    if (!c.hasValue) {
      if (s->repeated.count(upper)) return EditBytes(d, c);  // the next key of the name would show
      ov.replaced.erase(line);
      ov.removed.insert(line);
      return true;
    }
    auto r = ov.replaced.find(line);
    if (r != ov.replaced.end() ? r->second == c.value
                               : d.Text(k->start, k->contentEnd) == std::string(d.Name(*k)) + "=" + c.value)
      return false;
    ov.replaced[line] = c.value;
    return true;
  }
  const size_t section = static_cast<size_t>(s - d.sections.data());
  Group& g = ov.groups[section];
  auto a = g.index.find(upper);
  if (a != g.index.end()) {
    if (c.hasValue) {
      if (g.keys[a->second].value == c.value) return false;
      g.keys[a->second].value = c.value;
      return true;
    }
    g.keys.erase(g.keys.begin() + static_cast<std::ptrdiff_t>(a->second));
    Reindex(g);
    return true;
  }
  if (!c.hasValue) return false;
  if (g.keys.empty()) {  // new keys follow the section's last listed key, or its header
    const size_t last = LastListedKey(d, *s);
    g.anchor = last != npos ? last : s->header;
  }
  // A new key follows the last listed key added, so it comes before the comment keys
  // added after that one, as Edit places it.
  size_t at = g.keys.size();
  while (at > 0 && IsCommentKey(g.keys[at - 1].name)) --at;
  if (at == g.keys.size()) {
    g.index.emplace(upper, g.keys.size());
    g.keys.push_back(Added{c.key, c.value});
  } else {
    g.keys.insert(g.keys.begin() + static_cast<std::ptrdiff_t>(at), Added{c.key, c.value});
    Reindex(g);
  }
  return true;
}

// Applies recorded edits to a parsed file.
void Replay(Doc& d, const std::vector<Change>& changes) {
  for (const Change& c : changes) Apply(d, c);
}

bool HasLineBreak(std::string_view s) { return s.find_first_of("\r\n") != npos; }

// A name that reads back as the same section from a header line (its name runs to the
// line's last "]", so a "]" inside the name reads back too).
bool ValidSection(std::string_view s) { return !HasLineBreak(s); }

// A name that reads back as the same key from a "key=value" line: the empty name, and
// names that start with ";" or "[", are keys too.
bool ValidKey(std::string_view k) { return k.find('=') == npos && !HasLineBreak(k); }

// Whether the line "key=stored" reads back as that key: a line that starts with "[" and
// holds a "]" is a section header.
bool ReadsAsKey(std::string_view key, std::string_view stored) {
  if (key.empty() || key[0] != '[') return true;
  return FindClose(key, 0) == npos && FindClose(stored, 0) == npos;
}

// The text stored for a value: the value itself when it reads back unchanged,
// otherwise the value inside one more pair of double quotes (which ReadBack takes off
// again, here and on the platform).
std::string Stored(std::string value) {
  if (ReadBack(value) == value) return value;
  return "\"" + value + "\"";
}

// The file's new bytes for a write; false when the write changes nothing.
bool Edit(Doc& d, const std::string& sec, const std::string* key, const std::string* value, std::string& out) {
  const std::string& b = d.bytes;
  Section* s = FindSection(d, sec);
  auto splice = [&](size_t from, size_t to, std::string_view text) {
    out.reserve(b.size() + text.size());
    out.assign(b, 0, from);
    out.append(text);
    out.append(b, to, npos);
  };
  if (!key) {  // remove the section: its header and every line up to the next header
    if (!s) return false;
    size_t from = s->Leading() ? 0 : d.lines[s->header].start;
    size_t to = s->end < d.lines.size() ? d.lines[s->end].start : b.size();
    splice(from, to, {});
    return true;
  }
  const Line* k = s ? FindKey(d, *s, *key) : nullptr;
  if (!value) {  // remove the key's line
    if (!k) return false;
    splice(k->start, k->end, {});
    return true;
  }
  if (k) {  // replace the line's text, keep the key's own spelling and the line break
    std::string line = std::string(d.Name(*k)) + "=" + *value;
    if (d.Text(k->start, k->contentEnd) == line) return false;
    splice(k->start, k->contentEnd, line);
    return true;
  }
  std::string line = *key + "=" + *value;
  if (s) {  // new key after the section's last listed key (or its header)
    const size_t last = LastListedKey(d, *s);
    if (last == npos && s->Leading()) {  // the leading section: the file's first line
      splice(0, 0, line + "\r\n");
      return true;
    }
    const Line& after = d.lines[last != npos ? last : s->header];
    std::string text = after.HasBreak() ? "" : "\r\n";
    text += line + "\r\n";
    splice(after.end, after.end, text);
    return true;
  }
  // New section at the end of the file, after a blank line.
  std::string text;
  if (!d.lines.empty()) {
    const Line& last = d.lines.back();
    if (!last.HasBreak()) text += "\r\n";
    if (last.kind != Line::kBlank) text += "\r\n";
  }
  text += "[" + sec + "]\r\n" + line + "\r\n";
  splice(b.size(), b.size(), text);
  return true;
}

}  // namespace profile::detail
