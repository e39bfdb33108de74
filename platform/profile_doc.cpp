// The parsed form of a profile file: indexing its lines and sections, lookups, and the
// bytes of the edits a batch keeps aside.
#include <cstring>

#include "platform/cp932.h"
#include "platform/profile_doc.h"

namespace profile::detail {

std::string_view Trim(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && IsBlank(s[b])) ++b;
  while (e > b && IsBlank(s[e - 1])) --e;  // blanks are never second bytes (those are >= 0x40)
  return s.substr(b, e - b);
}

size_t FindClose(std::string_view s, size_t from) {
  for (size_t i = from; i < s.size(); ++i) {
    unsigned char b = static_cast<unsigned char>(s[i]);
    if (b == ']') return i;
    if (cp932::IsLeadByte(b)) ++i;
  }
  return npos;
}

size_t FindLastClose(std::string_view s, size_t from) {
  size_t last = npos;
  for (size_t i = FindClose(s, from); i != npos; i = FindClose(s, i + 1)) last = i;
  return last;
}

namespace {

// The kind of a line, and where its name and value are.
void Classify(std::string_view all, Line& ln) {
  size_t b = ln.start, e = ln.contentEnd;
  while (b < e && IsBlank(all[b])) ++b;
  while (e > b && IsBlank(all[e - 1])) --e;
  if (b == e) {
    ln.kind = Line::kBlank;
    return;
  }
  if (all[b] == '[') {
    // The name runs to the last "]" of the line: "[x]y]" heads the section "x]y".
    size_t close = FindLastClose(all.substr(0, ln.contentEnd), b + 1);
    if (close != npos) {
      std::string_view name = Trim(all.substr(b + 1, close - b - 1));
      ln.kind = Line::kSection;
      ln.nameBegin = static_cast<size_t>(name.data() - all.data());
      ln.nameEnd = ln.nameBegin + name.size();
      return;
    }
    // "[" without "]": a key line when it holds "=" ("[b=1" is the key "[b").
  }
  // "=" (0x3D) is never a second byte, so a plain search is safe.
  const void* eq = std::memchr(all.data() + b, '=', e - b);
  if (!eq) {
    if (all[b] == ';') ln.kind = Line::kComment;
    return;  // a line the reader skips
  }
  size_t at = static_cast<size_t>(static_cast<const char*>(eq) - all.data());
  std::string_view name = Trim(all.substr(b, at - b));  // empty for "=2"
  std::string_view value = Trim(all.substr(at + 1, e - at - 1));
  ln.kind = Line::kKey;
  ln.nameBegin = static_cast<size_t>(name.data() - all.data());
  ln.nameEnd = ln.nameBegin + name.size();
  ln.valueBegin = static_cast<size_t>(value.data() - all.data());
  ln.valueEnd = ln.valueBegin + value.size();
}

}  // namespace

// Indexes the lines of d.bytes from byte pos on (the start of a line), after the lines
// indexed already.
void IndexFrom(Doc& d, size_t pos) {
  const size_t first = d.lines.size();
  const std::string_view all(d.bytes);
  for (; pos < all.size();) {
    Line ln;
    ln.start = pos;
    size_t nl = all.find('\n', pos);
    if (nl == npos) {
      ln.contentEnd = ln.end = all.size();
    } else {
      ln.end = nl + 1;
      ln.contentEnd = (nl > pos && all[nl - 1] == '\r') ? nl - 1 : nl;
    }
    Classify(all, ln);
    d.lines.push_back(ln);
    pos = ln.end;
  }
  if (!d.sections.empty()) d.sections.back().end = d.lines.size();
  for (size_t i = first; i < d.lines.size(); ++i) {
    const Line& ln = d.lines[i];
    if (ln.kind == Line::kSection) {
      if (!d.sections.empty()) d.sections.back().end = i;
      Section s;
      s.header = i;
      s.end = d.lines.size();
      d.sections.push_back(std::move(s));
      d.sectionIndex.emplace(cp932::ToUpper(d.Name(ln)), d.sections.size() - 1);  // first one wins
    } else if (ln.kind == Line::kKey) {
      if (d.sections.empty()) {  // a key before the first header: the leading section begins
        Section s;
        s.header = npos;
        s.end = d.lines.size();
        d.sections.push_back(std::move(s));
        d.sectionIndex.emplace(std::string(), 0);
      }
      d.sections.back().keys.push_back(i);
    }
  }
}

// Indexes d.bytes anew (in the memory of the previous index).
void Parse(Doc& d) {
  d.edits = Overlay{};
  d.lines.clear();
  d.sections.clear();
  d.sectionIndex.clear();
  IndexFrom(d, 0);
}

Section* FindSection(Doc& d, std::string_view name) {
  auto it = d.sectionIndex.find(cp932::ToUpper(name));
  return it == d.sectionIndex.end() ? nullptr : &d.sections[it->second];
}

// The line of the section's first key of that name, or nullptr.
const Line* FindKey(Doc& d, Section& s, std::string_view name) {
  if (!s.indexed && !s.searched) {  // a single lookup in a file just read: a scan costs less than an index
    s.searched = true;
    for (size_t k : s.keys)
      if (cp932::EqualNoCase(d.Name(d.lines[k]), name)) return &d.lines[k];
    return nullptr;
  }
  if (!s.indexed) {
    s.index.reserve(s.keys.size());
    for (size_t k : s.keys) {
      std::string upper = cp932::ToUpper(d.Name(d.lines[k]));
      if (!s.index.emplace(upper, k).second) s.repeated.insert(std::move(upper));  // first one wins
    }
    s.indexed = true;
  }
  auto it = s.index.find(cp932::ToUpper(name));
  return it == s.index.end() ? nullptr : &d.lines[it->second];
}

// The section's last key line that a key list shows and the edits have not removed.
size_t LastListedKey(const Doc& d, const Section& s) {
  for (auto it = s.keys.rbegin(); it != s.keys.rend(); ++it)
    if (!Removed(d, *it) && !IsCommentKey(d.Name(d.lines[*it]))) return *it;
  return npos;
}

// ---- the edits of a batch, kept aside ----

// The value of the section's first key of that name, with the batch's edits.
std::optional<std::string_view> FindValue(Doc& d, Section& s, std::string_view name) {
  const Line* k = FindKey(d, s, name);
  if (d.edits.Empty()) return k ? std::optional<std::string_view>(d.Value(*k)) : std::nullopt;
  if (k && !Removed(d, LineOf(d, k))) {  // a removed key has no second of its name (see Apply)
    auto r = d.edits.replaced.find(LineOf(d, k));
    return r != d.edits.replaced.end() ? std::string_view(r->second) : d.Value(*k);
  }
  auto g = d.edits.groups.find(static_cast<size_t>(&s - d.sections.data()));
  if (g == d.edits.groups.end()) return std::nullopt;
  auto a = g->second.index.find(cp932::ToUpper(name));
  if (a == g->second.index.end()) return std::nullopt;
  return std::string_view(g->second.keys[a->second].value);
}

// The file's bytes with the batch's edits, as the same edits made one by one give them.
std::string Materialize(const Doc& d) {
  if (d.edits.Empty()) return d.bytes;
  std::unordered_map<size_t, const Group*> at;
  for (const auto& [section, g] : d.edits.groups)
    if (!g.keys.empty()) at[g.anchor] = &g;
  std::string out;
  out.reserve(d.bytes.size() + d.bytes.size() / 8);
  for (size_t i = 0; i < d.lines.size(); ++i) {
    const Line& l = d.lines[i];
    const bool removed = Removed(d, i);
    if (!removed) {
      auto r = d.edits.replaced.find(i);
      if (r != d.edits.replaced.end()) {
        out.append(d.Name(l)).append("=").append(r->second).append(d.Text(l.contentEnd, l.end));
      } else {
        out.append(d.Text(l.start, l.end));
      }
    }
    auto g = at.find(i);
    if (g == at.end()) continue;
    if (!removed && !l.HasBreak()) out += "\r\n";
    for (const Added& a : g->second->keys) out.append(a.name).append("=").append(a.value).append("\r\n");
  }
  return out;
}

// Makes the bytes of the batch's edits and indexes them.
void Flatten(Doc& d) {
  if (d.edits.Empty()) return;
  d.bytes = Materialize(d);
  Parse(d);
}


// A value as the platform reads it: blanks trimmed, then one pair of matching quotes
// (single or double) that encloses the whole value taken off. A quote can never be
// the second byte of a double-byte character (those are 0x40 and above).
std::string_view ReadBack(std::string_view value) {
  value = Trim(value);
  if (value.size() >= 2 && (value[0] == '"' || value[0] == '\'') && value.back() == value[0])
    value = value.substr(1, value.size() - 2);
  return value;
}

}  // namespace profile::detail
