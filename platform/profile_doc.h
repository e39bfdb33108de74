// The parsed form of a profile file (internal to the profile files, platform/profile.h):
// its bytes with an index of its lines and sections, the edits a write batch keeps
// aside, lookups, and the byte-level edits of a write.
//
// A file is kept as its bytes plus an index of its lines. A write splices the new text
// into the bytes (only the line it must change). Inside a write batch an edit of a key
// is kept aside in the document's overlay instead, so that it costs no rewrite and no
// new index of the whole file; the bytes it stands for are made when the file is written.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace profile::detail {

constexpr size_t npos = std::string_view::npos;

// One line of a file: [start, contentEnd) is its text, [contentEnd, end) its line
// break (CR LF, LF, or nothing for a last line without one). A header is a line that
// starts with "[" and holds a "]"; every other line holding "=" is a key line, with the
// name (possibly empty) before its first "=": a comment line ";c=v" too, and "[b=1".
struct Line {
  enum Kind : unsigned char { kOther, kBlank, kComment, kSection, kKey };
  size_t start = 0, contentEnd = 0, end = 0;
  Kind kind = kOther;
  size_t nameBegin = 0, nameEnd = 0;    // section or key name, blanks trimmed
  size_t valueBegin = 0, valueEnd = 0;  // key value, blanks trimmed
  bool HasBreak() const { return end > contentEnd; }
};

// A section: the lines from its header to the next header. The lines before the first
// header, when a key line is among them, are the leading section: its name is empty and
// it has no header line (header is npos).
struct Section {
  size_t header = 0;         // line of "[name]", npos for the leading section
  size_t end = 0;            // line of the next section header, or the number of lines
  std::vector<size_t> keys;  // key lines in file order
  std::unordered_map<std::string, size_t> index;  // upper-cased name -> first key line
  bool indexed = false;                            // index is built at the second lookup
  bool searched = false;                           // one lookup done by scanning
  std::unordered_set<std::string> repeated;        // upper-cased names of more than one key (with index)
  bool Leading() const { return header == npos; }
};

// Keys a batch added to a section since the bytes were last indexed: they follow the
// section's key line anchor (the last key when the first of them was added), in order.
struct Added {
  std::string name, value;  // CP932, the value as stored
};
struct Group {
  size_t anchor = 0;
  std::vector<Added> keys;
  std::unordered_map<std::string, size_t> index;  // upper-cased name -> position in keys
};

// A batch's edits of the indexed bytes, kept aside so that a write costs no rewrite
// and no new index of the whole file: replaced and removed key lines, and added keys.
// The bytes they stand for are made at once when the file is written (or when an edit
// of another kind comes: a new or removed section, a removal among repeated keys).
struct Overlay {
  std::unordered_map<size_t, std::string> replaced;  // key line -> new value as stored
  std::unordered_set<size_t> removed;                // key lines
  std::unordered_map<size_t, Group> groups;          // section -> keys added to it
  bool Empty() const { return replaced.empty() && removed.empty() && groups.empty(); }
};

struct Doc {
  std::string bytes;
  std::vector<Line> lines;
  std::vector<Section> sections;
  std::unordered_map<std::string, size_t> sectionIndex;  // upper-cased name -> first section
  Overlay edits;

  std::string_view Text(size_t b, size_t e) const { return std::string_view(bytes).substr(b, e - b); }
  std::string_view Name(const Line& l) const { return Text(l.nameBegin, l.nameEnd); }
  std::string_view Value(const Line& l) const { return Text(l.valueBegin, l.valueEnd); }
};

// A write recorded by a batch, in CP932: replayed onto the file as it is on disk when
// the batch writes it. hasKey false removes the section, hasValue false the key.
struct Change {
  std::string section, key, value;
  bool hasKey = false, hasValue = false;
};

// ---- text ----

inline bool IsBlank(char c) { return c == ' ' || c == '\t'; }
std::string_view Trim(std::string_view s);
// Position of the first "]" in s at or after from, stepping over double-byte
// characters (0x5D can be the second byte of one). npos when there is none.
size_t FindClose(std::string_view s, size_t from);
// The same for the last "]" in s at or after from.
size_t FindLastClose(std::string_view s, size_t from);
// A key whose line starts with ";": a comment line, found when a key of its name is
// read or written but never listed among the section's keys.
inline bool IsCommentKey(std::string_view name) { return !name.empty() && name[0] == ';'; }
// A value as the platform reads it: blanks trimmed, then one pair of matching quotes
// (single or double) that encloses the whole value taken off.
std::string_view ReadBack(std::string_view value);

// ---- the document (profile_doc.cpp) ----

// Indexes the lines of d.bytes from byte pos on (the start of a line), after the lines
// indexed already.
void IndexFrom(Doc& d, size_t pos);
// Indexes d.bytes anew (in the memory of the previous index).
void Parse(Doc& d);
Section* FindSection(Doc& d, std::string_view name);
// The line of the section's first key of that name, or nullptr.
const Line* FindKey(Doc& d, Section& s, std::string_view name);
// The section's last key line that a key list shows (no comment line) and the edits
// have not removed; npos when there is none.
size_t LastListedKey(const Doc& d, const Section& s);
inline bool Removed(const Doc& d, size_t line) { return d.edits.removed.count(line) != 0; }
inline size_t LineOf(const Doc& d, const Line* l) { return static_cast<size_t>(l - d.lines.data()); }
// The value of the section's first key of that name, with the batch's edits.
std::optional<std::string_view> FindValue(Doc& d, Section& s, std::string_view name);
// The file's bytes with the batch's edits, as the same edits made one by one give them.
std::string Materialize(const Doc& d);
// Makes the bytes of the batch's edits and indexes them.
void Flatten(Doc& d);

// ---- writing (profile_edit.cpp) ----

bool HasLineBreak(std::string_view s);
// A name that reads back as the same section from a header line.
bool ValidSection(std::string_view s);
// A name that reads back as the same key from a "key=value" line.
bool ValidKey(std::string_view k);
// Whether the line "key=stored" reads back as that key (and is no section header).
bool ReadsAsKey(std::string_view key, std::string_view stored);
// The text stored for a value: the value itself when it reads back unchanged,
// otherwise the value inside one more pair of double quotes.
std::string Stored(std::string value);
// The file's new bytes for a write; false when the write changes nothing.
bool Edit(Doc& d, const std::string& sec, const std::string* key, const std::string* value, std::string& out);
// Applies one edit of a batch, kept aside where it can be; the result is the one Edit
// gives. False when it changes nothing.
bool Apply(Doc& d, const Change& c);
// Applies recorded edits to a parsed file.
void Replay(Doc& d, const std::vector<Change>& changes);

}  // namespace profile::detail
