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

// The alias of a host name at probe number k (0 first).
std::string MakeAlias(const std::string& prefix, const std::string& ext, uint64_t hash, uint64_t k) {
  static const char kDigits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  size_t digits = 7 - prefix.size();
  uint64_t range = 1;
  for (size_t i = 0; i < digits; ++i) range *= 36;
  uint64_t v = (hash + k) % range;
  std::string d(digits, '0');
  for (size_t i = digits; i-- > 0;) {
    d[i] = kDigits[v % 36];
    v /= 36;
  }
  std::string alias = prefix + "~" + d;
  if (!ext.empty()) alias += "." + ext;
  return alias;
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

// The key of a host name shown as itself, empty when it is no valid 8.3 name.
std::string OwnKey(const HostName& h) { return h.hasCp && Valid83Cp(h.cp) ? cp932::ToUpper(h.cp) : std::string(); }

// The aliases a host name can take, in the order it tries them.
struct AliasSeed {
  std::string prefix, ext;
  uint64_t hash = 0;
  std::string At(uint64_t k) const { return MakeAlias(prefix, ext, hash, k); }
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
  s.prefix = TakeChars(chars, first, dot, 4);
  s.ext = dot < chars.size() ? TakeChars(chars, dot + 1, chars.size(), 3) : std::string();
  s.hash = Fnv1a(h.host);
  return s;
}

Item MakeItem(const HostName& h, const std::string& key, uint32_t probe, bool alias) {
  return Item{h.host, alias ? Cp932ToDisplay(key) : cp932::ToUpperUtf8(h.display), probe, alias};
}

void Add(AliasTable& t, const HostName& h, std::string key, uint32_t probe, bool alias) {
  if (probe) t.probed.insert(h.host);
  t.keyOfHost.emplace(h.host, key);
  Item item = MakeItem(h, key, probe, alias);
  t.byKey.emplace(std::move(key), std::move(item));
}

}  // namespace


// The view of a directory's host names: the own names first, given in host-name order,
// then the aliases in host-name order, each the first free one of its probes.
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
  for (const HostName& h : needAlias) {
    AliasSeed seed = SeedOf(h);
    for (uint32_t k = 0;; ++k) {
      std::string alias = seed.At(k);
      if (taken.insert(alias).second) {
        if (k) t->probed.insert(h.host);
        items.emplace_back(alias, MakeItem(h, alias, k, true));
        break;
      }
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
  AliasSeed seed = SeedOf(h);
  for (uint32_t k = 0;; ++k) {
    std::string alias = seed.At(k);
    auto it = t.byKey.find(alias);
    if (it == t.byKey.end()) {
      Add(t, h, std::move(alias), k, true);
      return true;
    }
    if (it->second.alias && it->second.host > h.host) return false;
  }
}

namespace {

// Whether an alias passed over key on its way: it would take key once key is free.
bool PassedOver(const AliasTable& t, const std::string& key) {
  if (t.probed.empty() || key.find('~') == std::string::npos) return false;  // every alias has "~"
  for (const std::string& host : t.probed) {
    AliasSeed seed = SeedOf(Describe(host));
    uint32_t probe = t.byKey.at(t.keyOfHost.at(host)).probe;
    for (uint32_t k = 0; k < probe; ++k)
      if (seed.At(k) == key) return true;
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
