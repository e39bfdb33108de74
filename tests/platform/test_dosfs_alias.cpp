// The 8.3 alias table on its own: host names in, 8.3 names out, no disk. Above all, a
// directory with more names sharing a stem and extension than the stem's aliases can
// hold: every name still gets an alias of its own, the aliases of the names already
// there stay, and a change of one name keeps the table what a new reading would make.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "platform/dosfs_alias.h"

namespace {

using dosfs::detail::AliasTable;
using dosfs::detail::MakeTable;

// Names that all want an alias of the stem "DSC_" and the extension "JPE".
std::vector<std::string> Colliding(int from, int to) {
  std::vector<std::string> names;
  char name[64];
  for (int i = from; i < to; ++i) {
    std::snprintf(name, sizeof name, "DSC_%06d holiday.jpeg", i);
    names.emplace_back(name);
  }
  return names;
}

// The aliases a stem of four characters has: three base-36 digits.
constexpr int kFourCharAliases = 36 * 36 * 36;

std::string AliasOf(const AliasTable& t, const std::string& host) {
  auto k = t.keyOfHost.find(host);
  return k == t.keyOfHost.end() ? std::string() : k->second;
}

// Every host name has one 8.3 name, valid and its own.
void ExpectComplete(const AliasTable& t, const std::vector<std::string>& names) {
  ASSERT_EQ(t.byKey.size(), names.size());
  ASSERT_EQ(t.keyOfHost.size(), names.size());
  for (const std::string& n : names) {
    const std::string key = AliasOf(t, n);
    ASSERT_FALSE(key.empty()) << n;
    ASSERT_TRUE(dosfs::detail::Valid83Cp(key)) << n << " -> " << key;
    ASSERT_EQ(t.byKey.at(key).host, n);
  }
}

std::map<std::string, std::string> Aliases(const AliasTable& t) {
  std::map<std::string, std::string> out;
  for (const auto& [host, key] : t.keyOfHost) out[host] = key;
  return out;
}

TEST(AliasTable, AliasesAreThoseOfTheStemWhileTheyLast) {
  // The aliases of names that fit their stem's aliases are the ones they always had,
  // probed ones too.
  const AliasTable mixed = MakeTable({"DSC_0001 holiday.jpeg", "DSC_0002 holiday.jpeg", "Long File Name.text",
                                      "README.TXT", "\xE3\x81\x82\xE3\x81\x84\xE3\x81\x86\xE3\x81\x88\xE3\x81\x8A.txt"});
  EXPECT_EQ(AliasOf(mixed, "DSC_0001 holiday.jpeg"), "DSC_~ITP.JPE");
  EXPECT_EQ(AliasOf(mixed, "DSC_0002 holiday.jpeg"), "DSC_~276.JPE");
  EXPECT_EQ(AliasOf(mixed, "Long File Name.text"), "LONG~MIP.TEX");
  EXPECT_EQ(AliasOf(mixed, "README.TXT"), "README.TXT");
  EXPECT_EQ(mixed.byKey.at(AliasOf(mixed, "\xE3\x81\x82\xE3\x81\x84\xE3\x81\x86\xE3\x81\x88\xE3\x81\x8A.txt")).name,
            "\xE3\x81\x82\xE3\x81\x84~V9X.TXT");
  std::vector<std::string> many;
  char name[64];
  for (int i = 0; i < 40000; ++i) {
    std::snprintf(name, sizeof name, "DSC_%05d holiday.jpeg", i);
    many.emplace_back(name);
  }
  const AliasTable t = MakeTable(many);
  EXPECT_EQ(AliasOf(t, "DSC_00000 holiday.jpeg"), "DSC_~5DC.JPE");
  EXPECT_EQ(AliasOf(t, "DSC_00001 holiday.jpeg"), "DSC_~6QT.JPE");
  EXPECT_EQ(AliasOf(t, "DSC_20000 holiday.jpeg"), "DSC_~P4Q.JPE");
  EXPECT_EQ(AliasOf(t, "DSC_39999 holiday.jpeg"), "DSC_~GJV.JPE");
}

TEST(AliasTable, MoreNamesThanTheStemHasAliasesAllGetOne) {
  const std::vector<std::string> names = Colliding(0, kFourCharAliases + 3000);
  const AliasTable t = MakeTable(names);
  ExpectComplete(t, names);
  // The first names by host name take every alias of the four-character stem; the
  // rest make room for a fourth digit with a stem of three characters.
  int fourDigit = 0;
  for (const auto& [key, item] : t.byKey) {
    ASSERT_TRUE(item.alias);
    ASSERT_EQ(key.substr(0, 3), "DSC");
    if (key.substr(0, 5) != "DSC_~") ++fourDigit;
  }
  EXPECT_EQ(fourDigit, 3000);
}

TEST(AliasTable, NamesAlreadyThereKeepTheirAliases) {
  const std::vector<std::string> first = Colliding(0, 20000);
  const AliasTable before = MakeTable(first);
  // Names added later (by host name) and names of other stems move nobody.
  std::vector<std::string> all = first;
  for (const std::string& n : Colliding(20000, kFourCharAliases + 2000)) all.push_back(n);
  all.push_back("Other long name.jpeg");
  const AliasTable after = MakeTable(all);
  ExpectComplete(after, all);
  for (const std::string& n : first) ASSERT_EQ(AliasOf(after, n), AliasOf(before, n)) << n;
  // And the table does not depend on the order the names come in.
  std::vector<std::string> reversed(all.rbegin(), all.rend());
  EXPECT_EQ(Aliases(MakeTable(reversed)), Aliases(after));
}

TEST(AliasTable, OneNameChangedGivesWhatANewReadingGives) {
  // Every four-character alias is taken and one name has a three-character one.
  std::vector<std::string> names = Colliding(0, kFourCharAliases + 1);
  AliasTable t = MakeTable(names);
  // A later name arrives: it probes past the full stem into the shorter one.
  const std::string late = "DSC_999999 holiday.jpeg";
  ASSERT_TRUE(Insert(t, late));
  names.push_back(late);
  EXPECT_EQ(Aliases(t), Aliases(MakeTable(names)));
  // A name of the full stem leaves: the names that passed over its alias would take it,
  // so the table cannot just drop it.
  AliasTable copy = t;
  EXPECT_FALSE(Remove(copy, names[100]));
  // The last name leaves: nobody passed over its alias.
  ASSERT_TRUE(Remove(t, late));
  names.pop_back();
  EXPECT_EQ(Aliases(t), Aliases(MakeTable(names)));
}

}  // namespace
