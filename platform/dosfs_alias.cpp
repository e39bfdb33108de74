// The 8.3 names of a directory's host names (see platform/dosfs_alias.h).
#include "platform/dosfs_alias.h"

#include <algorithm>
#include <utility>

#include "platform/cp932.h"

namespace dosfs::detail {
namespace {

// Characters DOS refuses in a file name (besides control characters and DEL).
constexpr std::string_view kForbidden = "\"*+,/:;<=>?[\\]| ";

// Every name is checked character by character on every resolution: one table lookup each.
struct ForbiddenTable {
  bool bad[256] = {};
  constexpr ForbiddenTable() {
    for (int c = 0; c < 0x20; ++c) bad[c] = true;
    bad[0x7F] = true;
    for (char c : kForbidden) bad[static_cast<unsigned char>(c)] = true;
  }
};
constexpr ForbiddenTable kForbiddenTable;

}  // namespace

bool IsForbidden(unsigned char c) { return kForbiddenTable.bad[c]; }

bool IsAscii(std::string_view s) {
  for (unsigned char c : s)
    if (c >= 0x80) return false;
  return true;
}

bool IsValidUtf8(std::string_view s) {
  size_t i = 0;
  while (i < s.size()) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    size_t n;
    uint32_t cp;
    if (c < 0x80) {
      ++i;
      continue;
    } else if ((c & 0xE0) == 0xC0) {
      n = 2;
      cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      n = 3;
      cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      n = 4;
      cp = c & 0x07;
    } else {
      return false;
    }
    if (i + n > s.size()) return false;
    for (size_t k = 1; k < n; ++k) {
      unsigned char t = static_cast<unsigned char>(s[i + k]);
      if ((t & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (t & 0x3F);
    }
    if ((n == 2 && cp < 0x80) || (n == 3 && cp < 0x800) || (n == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
        (cp >= 0xD800 && cp <= 0xDFFF))
      return false;
    i += n;
  }
  return true;
}

// Width in bytes of the CP932 character at s[i] (0 when it is not a valid character).
size_t Cp932CharWidth(std::string_view s, size_t i) {
  unsigned char c = static_cast<unsigned char>(s[i]);
  if (cp932::IsLeadByte(c)) {
    if (i + 1 >= s.size()) return 0;
    unsigned char t = static_cast<unsigned char>(s[i + 1]);
    return (t >= 0x40 && t <= 0xFC && t != 0x7F) ? 2 : 0;
  }
  if (c >= 0x80 && !(c >= 0xA1 && c <= 0xDF)) return 0;  // only half-width katakana stand alone
  return 1;
}

// The 8.3 test on CP932 bytes.
bool Valid83Cp(std::string_view s) {
  size_t base = 0, ext = 0;
  bool dot = false;
  size_t i = 0;
  while (i < s.size()) {
    if (s[i] == '.') {
      if (dot || i == 0) return false;
      dot = true;
      ++i;
      continue;
    }
    size_t w = Cp932CharWidth(s, i);
    if (w == 0 || (w == 1 && IsForbidden(static_cast<unsigned char>(s[i])))) return false;
    (dot ? ext : base) += w;
    i += w;
  }
  return base >= 1 && base <= 8 && ext <= 3 && !(dot && ext == 0);
}

namespace {

// The CP932 characters of a host name from which an alias is made; a character that
// CP932 cannot represent stands as "?", which no alias takes.
std::vector<std::string> AliasChars(const std::string& host, const std::string* cp) {
  std::vector<std::string> chars;
  if (cp) {
    for (size_t i = 0; i < cp->size();) {
      size_t w = Cp932CharWidth(*cp, i);
      if (w == 0) w = 1;
      chars.emplace_back(cp->substr(i, w));
      i += w;
    }
  } else if (IsValidUtf8(host)) {
    std::string piece;
    for (size_t i = 0; i < host.size();) {
      unsigned char c = static_cast<unsigned char>(host[i]);
      size_t n = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : 4;
      if (n == 1)
        chars.emplace_back(1, host[i]);
      else if (cp932::FromUtf8(std::string_view(host).substr(i, n), piece))
        chars.push_back(piece);
      else
        chars.emplace_back("?");
      i += n;
    }
  } else {
    for (char c : host) chars.emplace_back(1, static_cast<unsigned char>(c) < 0x80 ? c : '?');
  }
  return chars;
}

bool UsableInAlias(const std::string& ch) {
  if (ch.size() == 2) return true;
  unsigned char c = static_cast<unsigned char>(ch[0]);
  return c != '.' && c != '~' && !IsForbidden(c) && Cp932CharWidth(ch, 0) == 1;
}

// Takes usable characters of chars[from, to) up to max bytes, upper-cased.
std::string TakeChars(const std::vector<std::string>& chars, size_t from, size_t to, size_t max) {
  std::string out;
  for (size_t i = from; i < to; ++i) {
    if (!UsableInAlias(chars[i])) continue;
    if (out.size() + chars[i].size() > max) break;
    out += chars[i];
  }
  return cp932::ToUpper(out);
}

uint64_t Fnv1a(std::string_view s) {
  uint64_t h = 1469598103934665603ull;
  for (unsigned char c : s) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return h;
}

std::string Cp932ToDisplay(const std::string& cp) {
  if (IsAscii(cp)) return cp;
  return cp932::ToUtf8Lossy(cp);
}

// What the view needs to know of one host name.
struct HostName {
  std::string host;
  std::string cp;  // CP932 form when the name has one
  bool hasCp = false;
  std::string display;
};

HostName Describe(std::string host) {
  HostName h;
  h.host = std::move(host);
  if (IsAscii(h.host)) {
    h.cp = h.host;
    h.hasCp = true;
    h.display = h.host;
  } else if (IsValidUtf8(h.host)) {
    h.hasCp = cp932::FromUtf8(h.host, h.cp);
    h.display = h.host;
  } else if (cp932::ToUtf8(h.host, h.display)) {
    h.cp = h.host;  // a name written in CP932
    h.hasCp = true;
  }
  return h;
}

}  // namespace

std::string HostText(const std::string& host) {
  if (IsValidUtf8(host)) return host;
  std::string text;
  if (cp932::ToUtf8(host, text)) return text;
  return cp932::ToUtf8Lossy(host);
}

namespace {

// The key of a host name shown as itself, empty when it is no valid 8.3 name.
std::string OwnKey(const HostName& h) { return h.hasCp && Valid83Cp(h.cp) ? cp932::ToUpper(h.cp) : std::string(); }

constexpr char kDigits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";

// One space of aliases: a stem, "~" and the base-36 digits that fill it up to eight
// bytes, and the extension. Its slots are the numbers 0 .. range - 1.
struct AliasSpace {
  std::string prefix, ext;
  size_t digits = 0;
  uint64_t range = 1;

  AliasSpace(std::string p, std::string e) : prefix(std::move(p)), ext(std::move(e)), digits(7 - prefix.size()) {
    for (size_t i = 0; i < digits; ++i) range *= 36;
  }

  std::string At(uint64_t v) const {
    std::string alias = prefix;
    alias += '~';
    alias.append(digits, '0');
    for (size_t i = alias.size(); v != 0; v /= 36) alias[--i] = kDigits[v % 36];
    if (!ext.empty()) alias += "." + ext;
    return alias;
  }

  // The slot of an alias of this space; false when key is none.
  bool SlotOf(const std::string& key, uint64_t& v) const {
    const size_t size = prefix.size() + 1 + digits + (ext.empty() ? 0 : 1 + ext.size());
    if (key.size() != size || key.compare(0, prefix.size(), prefix) != 0 || key[prefix.size()] != '~') return false;
    if (!ext.empty() && (key[size - ext.size() - 1] != '.' || key.compare(size - ext.size(), ext.size(), ext) != 0))
      return false;
    v = 0;
    for (size_t i = prefix.size() + 1; i < prefix.size() + 1 + digits; ++i) {
      const char c = key[i];
      if (c >= '0' && c <= '9')
        v = v * 36 + static_cast<uint64_t>(c - '0');
      else if (c >= 'A' && c <= 'Z')
        v = v * 36 + static_cast<uint64_t>(c - 'A' + 10);
      else
        return false;
    }
    return true;
  }

  // Names the space in the free-slot index ("/" is in no stem nor extension).
  std::string Id() const { return prefix + "/" + ext; }
};

// The aliases a host name can take, in the order it tries them: the slots of the space
// of its stem of up to four bytes, from the one its hash picks round to the one before
// it; when every one of those is taken, the slots of the space with the stem one
// character shorter (a digit more), and so on down to the space without a stem, whose
// seven digits serve more names than a directory holds. The probe number counts the
// slots passed over on the way.
struct AliasSeed {
  std::vector<AliasSpace> spaces;  // each stem shorter than the one before
  uint64_t hash = 0;

  uint64_t Start(size_t level) const { return hash % spaces[level].range; }
  // The place of probe number k: its space and how far it is from that space's start.
  void Locate(uint64_t k, size_t& level, uint64_t& offset) const {
    for (level = 0; level + 1 < spaces.size() && k >= spaces[level].range; ++level) k -= spaces[level].range;
    offset = k;
  }
  std::string At(size_t level, uint64_t offset) const {
    const AliasSpace& s = spaces[level];
    return s.At((Start(level) + offset) % s.range);
  }
};

AliasSeed SeedOf(const HostName& h) {
  std::vector<std::string> chars = AliasChars(h.host, h.hasCp ? &h.cp : nullptr);
  size_t first = 0;
  while (first < chars.size() && chars[first] == ".") ++first;  // a leading dot is no extension
  size_t dot = chars.size();
  for (size_t k = chars.size(); k-- > first;)
    if (chars[k] == ".") {
      dot = k;
      break;
    }
  AliasSeed s;
  const std::string ext = dot < chars.size() ? TakeChars(chars, dot + 1, chars.size(), 3) : std::string();
  for (size_t max = 4;; --max) {
    std::string prefix = TakeChars(chars, first, dot, max);
    if (s.spaces.empty() || prefix.size() < s.spaces.back().prefix.size()) s.spaces.emplace_back(std::move(prefix), ext);
    if (max == 0) break;
  }
  s.hash = Fnv1a(h.host);
  return s;
}

// The free slots of the alias spaces while a table is made. Each slot known to be taken
// leads on to a later one that may be free, and every walk shortens the way it took, so
// that each name finds its alias in near-constant time however many names share a
// space. A slot that an own name holds is found taken on the first walk over it.
class FreeSlots {
 public:
  explicit FreeSlots(const std::unordered_set<std::string>& ownNames) : own_(ownNames) {}

  // The first free slot of the space at or after `from`, going round; false when every
  // slot is taken.
  bool Find(const AliasSpace& s, uint64_t from, uint64_t& slot) {
    Space& sp = spaces_[s.Id()];
    std::vector<uint64_t> path;
    uint64_t v = from;
    for (;;) {
      if (sp.used >= s.range) return false;
      auto it = sp.next.find(v);
      if (it != sp.next.end()) {
        path.push_back(v);
        v = it->second;
      } else if (own_.count(s.At(v))) {
        sp.next.emplace(v, (v + 1) % s.range);
        ++sp.used;
        path.push_back(v);
        v = (v + 1) % s.range;
      } else {
        break;
      }
    }
    for (uint64_t p : path) sp.next[p] = v;
    slot = v;
    return true;
  }

  void Take(const AliasSpace& s, uint64_t slot) {
    Space& sp = spaces_[s.Id()];
    sp.next.emplace(slot, (slot + 1) % s.range);
    ++sp.used;
  }

 private:
  struct Space {
    uint64_t used = 0;                            // slots known to be taken
    std::unordered_map<uint64_t, uint64_t> next;  // taken slot -> a later slot that may be free
  };
  const std::unordered_set<std::string>& own_;
  std::unordered_map<std::string, Space> spaces_;
};

Item MakeItem(const HostName& h, const std::string& key, uint64_t probe, bool alias) {
  return Item{h.host, alias ? Cp932ToDisplay(key) : cp932::ToUpperUtf8(h.display), probe, alias};
}

void Add(AliasTable& t, const HostName& h, std::string key, uint64_t probe, bool alias) {
  if (probe) t.probed.insert(h.host);
  t.keyOfHost.emplace(h.host, key);
  Item item = MakeItem(h, key, probe, alias);
  t.byKey.emplace(std::move(key), std::move(item));
}

}  // namespace


// The view of a directory's host names: the own names first, given in host-name order,
// then the aliases in host-name order, each the first free one of its probes. Near-linear
// in the number of names, whatever they are.
AliasTable MakeTable(std::vector<std::string> names) {
  std::sort(names.begin(), names.end());
  AliasTable table;
  AliasTable* t = &table;
  std::vector<std::pair<std::string, Item>> items;
  items.reserve(names.size());
  std::unordered_set<std::string> taken;
  taken.reserve(names.size() * 2);
  std::vector<HostName> needAlias;
  for (std::string& n : names) {
    HostName h = Describe(std::move(n));
    std::string key = OwnKey(h);
    if (!key.empty()) {
      if (taken.insert(key).second) {
        items.emplace_back(key, MakeItem(h, key, 0, false));
        continue;
      }
      t->contested.insert(std::move(key));
    }
    needAlias.push_back(std::move(h));
  }
  FreeSlots free(taken);
  for (const HostName& h : needAlias) {
    const AliasSeed seed = SeedOf(h);
    uint64_t passed = 0;  // slots of the spaces found full
    for (size_t level = 0; level < seed.spaces.size(); ++level) {
      const AliasSpace& s = seed.spaces[level];
      const uint64_t start = seed.Start(level);
      uint64_t slot = 0;
      if (!free.Find(s, start, slot)) {
        passed += s.range;
        continue;
      }
      free.Take(s, slot);
      const uint64_t k = passed + (slot + s.range - start) % s.range;
      std::string alias = s.At(slot);
      if (k) t->probed.insert(h.host);
      items.emplace_back(alias, MakeItem(h, alias, k, true));
      break;
    }
  }
  std::sort(items.begin(), items.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  t->keyOfHost.reserve(items.size());
  for (auto& [key, item] : items) {
    t->keyOfHost.emplace(item.host, key);
    t->byKey.emplace_hint(t->byKey.end(), std::move(key), std::move(item));
  }
  return table;
}

// The changes of one name, applied to a view so that it stays what MakeTable would make
// of the directory's names. Each returns false, leaving the view half changed, when the
// change could give other host names other 8.3 names: the view must then be made anew.

// A host name arrives (nothing happens when the view has it already).
bool Insert(AliasTable& t, std::string host) {
  if (t.keyOfHost.count(host)) return true;
  HostName h = Describe(std::move(host));
  std::string key = OwnKey(h);
  if (!key.empty()) {
    auto it = t.byKey.find(key);
    if (it == t.byKey.end()) {
      Add(t, h, std::move(key), 0, false);
      return true;
    }
    // An alias that has this name would give it up; of two own names the first by bytes keeps it.
    if (it->second.alias || h.host < it->second.host) return false;
    t.contested.insert(key);
  }
  // The first alias held neither by an own name nor by an earlier host name: one held by
  // a later host name would have to move.
  const AliasSeed seed = SeedOf(h);
  uint64_t passed = 0;
  for (size_t level = 0; level < seed.spaces.size(); ++level) {
    const uint64_t range = seed.spaces[level].range;
    for (uint64_t offset = 0; offset < range; ++offset) {
      std::string alias = seed.At(level, offset);
      auto it = t.byKey.find(alias);
      if (it == t.byKey.end()) {
        Add(t, h, std::move(alias), passed + offset, true);
        return true;
      }
      if (it->second.alias && it->second.host > h.host) return false;
    }
    passed += range;
  }
  return false;
}

namespace {

// Whether an alias passed over key on its way: it would take key once key is free.
bool PassedOver(const AliasTable& t, const std::string& key) {
  if (t.probed.empty() || key.find('~') == std::string::npos) return false;  // every alias has "~"
  for (const std::string& host : t.probed) {
    const AliasSeed seed = SeedOf(Describe(host));
    size_t at = 0;
    uint64_t offset = 0;
    seed.Locate(t.byKey.at(t.keyOfHost.at(host)).probe, at, offset);
    for (size_t level = 0; level <= at; ++level) {
      const AliasSpace& s = seed.spaces[level];
      uint64_t v = 0;
      if (!s.SlotOf(key, v)) continue;
      // Every slot of a space it left full, and those before its own in its last space.
      if (level < at || (v + s.range - seed.Start(level)) % s.range < offset) return true;
    }
  }
  return false;
}

}  // namespace

// A host name leaves (nothing happens when the view does not have it).
bool Remove(AliasTable& t, const std::string& host) {
  auto h = t.keyOfHost.find(host);
  if (h == t.keyOfHost.end()) return true;
  auto it = t.byKey.find(h->second);
  if (!it->second.alias && t.contested.count(it->first)) return false;  // a case twin takes the name
  if (PassedOver(t, it->first)) return false;
  t.probed.erase(host);
  t.byKey.erase(it);
  t.keyOfHost.erase(h);
  return true;
}

bool SameNames(const AliasTable& t, const std::vector<std::string>& names) {
  if (names.size() != t.keyOfHost.size()) return false;  // names in a directory are distinct
  for (const std::string& n : names)
    if (!t.keyOfHost.count(n)) return false;
  return true;
}

}  // namespace dosfs::detail
