// The desktop mirror of the Program Manager service: menu folders, entries that the
// desktop's validator accepts, Exec lines that run the right file, safe file names.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "platform/machine.h"
#include "platform/profile.h"
#include "platform/progman.h"
#include "tests/support/TestMachine.h"

namespace {

namespace fs = std::filesystem;
using testsupport::TestMachine;

// The arguments of an Exec value as a desktop reads them: the value's own escapes
// first, then the quoting rules of the Exec key, then "%%" as "%".
std::vector<std::string> ExecArgv(const std::string& value) {
  // First pass: undo the escapes of the file format before any quoting is looked at. An unknown
  // escape gives the character itself, so two backslashes become one, and a lone backslash at the
  // very end stays as it is.
  std::string s;
  for (size_t i = 0; i < value.size(); ++i) {
    if (value[i] == '\\' && i + 1 < value.size()) {
      char c = value[++i];
      s += c == 's' ? ' ' : c == 'n' ? '\n' : c == 't' ? '\t' : c == 'r' ? '\r' : c;
    } else {
      s += value[i];
    }
  }
  std::vector<std::string> argv;
  std::string cur;
  // "in" is true between two quotes. "any" remembers that the current argument had quotes, so that
  // a pair with nothing between them yields an empty argument instead of vanishing at the next
  // space.
  bool in = false, any = false;
  for (size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    if (in) {
      // A backslash takes the next character literally only inside quotes; outside them it is an
      // ordinary character. So "\$HOME" in quotes gives $HOME.
      if (c == '\\' && i + 1 < s.size()) cur += s[++i];
      else if (c == '"') in = false;
      else cur += c;
    } else if (c == '"') {
      in = any = true;
    } else if (c == ' ') {
      if (any || !cur.empty()) argv.push_back(cur);
      cur.clear();
      any = false;
    } else {
      cur += c;
    }
  }
  // The last argument has no space after it to push it.
  if (any || !cur.empty()) argv.push_back(cur);
  // Runs after the split, on each argument by itself. Stepping p past the percent sign that was
  // kept makes "%%%%" come out as "%%"; searching again from the same place would shrink it to
  // "%".
  for (std::string& a : argv)
    for (size_t p = 0; (p = a.find("%%", p)) != std::string::npos; ++p) a.erase(p, 1);
  return argv;
}

// The newline in front of the key ties the match to the start of a line, so asking for Name cannot
// hit GenericName. The +2 skips that newline and the equals sign. If the value is the last text
// without a newline, substr stops at the end. "(missing)" keeps an absent key apart from an empty
// value.
std::string Key(const std::string& entry, const std::string& key) {
  size_t at = entry.find("\n" + key + "=");
  if (at == std::string::npos) return "(missing)";
  at += key.size() + 2;
  return entry.substr(at, entry.find('\n', at) - at);
}

// desktop-file-validate's verdict: "" when it accepts the file without a remark.
std::string Validate(const std::string& path) {
  // The path stands in single quotes for the shell, so it must not contain one itself; callers
  // pass files of the mirror, not paths below odd_. Joining stderr to stdout makes a remark count
  // even when the exit status is 0.
  std::string cmd = "desktop-file-validate '" + path + "' 2>&1";
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return "cannot run desktop-file-validate";
  std::string out;
  char buf[512];
  while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
  int status = pclose(p);
  // 127 is the shell's status for a command it cannot find. A missing validator thus fails the
  // test with a clear text instead of passing unnoticed.
  if (!WIFEXITED(status) || WEXITSTATUS(status) == 127) return "desktop-file-validate is missing: " + out;
  // A failure without output must still give some text, because the callers take "" as acceptance.
  if (WEXITSTATUS(status) != 0 && out.empty()) out = "exit " + std::to_string(WEXITSTATUS(status));
  return out;
}

// Sets up a machine with the same program on two drives: C: with a plain path and D: with a host
// directory full of special characters. The tests send command strings through Exec and then read
// the files that the mirror wrote, finding them through Folder.
class MirrorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The value is copied before unsetenv, which may invalidate the pointer. hadOpener_ is kept
    // separately because an empty savedOpener_ could mean either unset or set to nothing.
    const char* opener = std::getenv("FOLVANE_OPENER");
    if (opener) savedOpener_ = opener;
    hadOpener_ = opener != nullptr;
    // Tests that expect xdg-open in front of a document depend on this variable being unset.
    unsetenv("FOLVANE_OPENER");
    // A drive whose host directory has every character that an Exec line must quote.
    odd_ = tm_.Root() + "/my dir $HOME \"q\" 'a' `b` %p\\x";
    fs::create_directories(odd_);
    tm_.AddDrive('D', "fixed", "", "", odd_);
    TestMachine::WriteHostFile(odd_ + "/MEMO.EXE", "#!/bin/sh\n");
    TestMachine::WriteHostFile(odd_ + "/README.TXT", "text");
    tm_.WriteFile("C:\\APPS\\MEMO.EXE", "#!/bin/sh\n");
    // FOLVANE gets the execute bit and NOTES below does not. Neither has an extension, so the
    // permission is what tells the program from the document.
    fs::permissions(tm_.WriteFile("C:\\APPS\\FOLVANE", "#!/bin/sh\n"), fs::perms::owner_all);
    tm_.WriteFile("C:\\APPS\\NOTES", "plain");
  }
  void TearDown() override {
    if (hadOpener_) setenv("FOLVANE_OPENER", savedOpener_.c_str(), 1);
  }

  // Each call opens a conversation of its own, so a script that adds to a group made by an earlier
  // call names it again with ShowGroup. A failed Open is recorded as a test failure, but the
  // commands are still sent.
  progman::Status Exec(const std::string& commands) {
    progman::Conversation c;
    EXPECT_EQ(c.Open(1000), progman::kDone);
    return c.Execute(commands);
  }
  // The slug is worked out anew on each call and depends on the current machine as well as on the
  // title, so a path needed after a change of machine must be saved beforehand.
  std::string Folder(const std::string& title) const {
    return progman::DataHome() + "/applications/" + progman::MirrorSlug(title);
  }
  // The error_code forms make a directory that does not exist count as empty instead of throwing.
  std::vector<std::string> AllMirrorFiles() const {
    std::vector<std::string> out;
    for (const std::string& root : {progman::DataHome(), progman::ConfigHome()}) {
      std::error_code ec;
      for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
           it.increment(ec))
        if (it->is_regular_file()) out.push_back(it->path().string());
    }
    return out;
  }

  // The words an entry starts with: the item runs in its own machine.
  std::vector<std::string> InMachine(std::vector<std::string> argv) const {
    // Every expected command line begins with env and the machine's directory, because the desktop
    // starts the entry outside this process and its environment.
    argv.insert(argv.begin(), {"env", "FOLVANE_MACHINE=" + tm_.Dir()});
    return argv;
  }

  TestMachine tm_;
  std::string odd_, savedOpener_;
  bool hadOpener_ = false;
};

TEST_F(MirrorTest, EveryGroupBecomesAMenuFolderWhoseEntriesRunTheirFiles) {
  // The title's own parentheses are sent without quotes and still belong to it, as the Name of the
  // directory file shows further down.
  ASSERT_EQ(Exec("[CreateGroup(ツール(A),X.GRP)]"), progman::kDone);
  ASSERT_EQ(Exec("[ShowGroup(ツール(A),1)][AddItem(C:\\APPS\\MEMO.EXE,メモ, \"帳\")]"
                 "[AddItem(D:\\MEMO.EXE -x 50%,Odd\\name)][AddItem(D:\\README.TXT, Read me)]"),
            progman::kDone);
  const std::string folder = Folder("ツール(A)");
  const std::string slug = progman::MirrorSlug("ツール(A)");
  EXPECT_EQ(progman::DataHome(), tm_.Root() + "/xdg-data");
  EXPECT_EQ(progman::ConfigHome(), tm_.Root() + "/xdg-config");

  // Files are numbered in the order of the AddItem commands. The first name keeps its comma and
  // quotes, the second its backslash. README.TXT is no program, so the opener comes before it.
  struct {
    const char* file;
    const char* name;
    std::vector<std::string> argv;
  } expected[] = {
      {"item1.desktop", "メモ, \"帳\"", {tm_.DriveHost('C') + "/APPS/MEMO.EXE"}},
      {"item2.desktop", "Odd\\name", {odd_ + "/MEMO.EXE", "-x", "50%"}},
      {"item3.desktop", "Read me", {"xdg-open", odd_ + "/README.TXT"}},
  };
  for (const auto& e : expected) {
    std::string entry = TestMachine::ReadHostFile(folder + "/" + e.file);
    ASSERT_FALSE(entry.empty()) << e.file;
    // rfind with position 0 can match only at the start, which makes this a prefix test.
    EXPECT_EQ(entry.rfind("[Desktop Entry]\n", 0), 0u) << entry;
    EXPECT_EQ(ExecArgv(Key(entry, "Exec")), InMachine(e.argv)) << Key(entry, "Exec");
    std::string name = Key(entry, "Name");
    // Name is a plain string value: undoing the doubled backslashes is enough here, and no quoting
    // rules apply.
    for (size_t p = 0; (p = name.find("\\\\", p)) != std::string::npos; ++p) name.erase(p, 1);
    EXPECT_EQ(name, e.name);
    // ExecArgv is lenient and would read some values that the format forbids, so the validator has
    // to agree as well.
    EXPECT_EQ(Validate(folder + "/" + e.file), "") << entry;
  }
  std::string directory =
      TestMachine::ReadHostFile(progman::DataHome() + "/desktop-directories/" + slug + ".directory");
  EXPECT_EQ(Key(directory, "Name"), "ツール(A)");
  EXPECT_EQ(Key(directory, "Type"), "Directory");
  std::string menu =
      TestMachine::ReadHostFile(progman::ConfigHome() + "/menus/applications-merged/" + slug + ".menu");
  // The root menu has to be called Applications for the desktop to merge this file into its main
  // menu.
  EXPECT_NE(menu.find("<Name>Applications</Name>"), std::string::npos) << menu;
  EXPECT_NE(menu.find("<Directory>" + slug + ".directory</Directory>"), std::string::npos) << menu;
  // An entry in a subfolder of applications is known by an id that joins folder and file with a
  // dash: <slug>/item1.desktop becomes <slug>-item1.desktop. A menu that used the path instead
  // would find no entry.
  for (int k = 1; k <= 3; ++k)
    EXPECT_NE(menu.find("<Filename>" + slug + "-item" + std::to_string(k) + ".desktop</Filename>"), std::string::npos)
        << menu;
}

TEST_F(MirrorTest, EverythingWrittenPassesTheValidator) {
  // Each title holds something that the command syntax or the entry format treats specially.
  // "tab\\t not" is a backslash followed by the letter t, which must not come back as a tab.
  const std::vector<std::string> titles = {"a,b", "He said \"hi\"", " lead", "表示,ソフト(旧)", "x;y=z#1",
                                           "tab\\t not", "100%"};
  auto quoted = [](const std::string& t) {  // an argument in quotes, its own quotes doubled
    std::string q = "\"";
    for (char c : t) q += c == '"' ? std::string("\"\"") : std::string(1, c);
    return q + "\"";
  };
  for (const std::string& t : titles) {
    // All titles ask for the same group file, G.GRP; the count below expects a menu for each of
    // them nevertheless.
    ASSERT_EQ(Exec("[CreateGroup(" + quoted(t) + ",G.GRP)]"), progman::kDone) << t;
    ASSERT_EQ(Exec("[ShowGroup(" + quoted(t) + ",1)][AddItem(C:\\APPS\\MEMO.EXE /a \"b c\" $X," + quoted(t) + ")]"),
              progman::kDone)
        << t;
  }
  std::vector<std::string> files = AllMirrorFiles();
  int checked = 0;
  for (const std::string& f : files) {
    // The .menu files are passed over, since they are XML and not in the format that
    // desktop-file-validate reads.
    if (f.size() < 8 || (f.compare(f.size() - 8, 8, ".desktop") != 0 && f.compare(f.size() - 10, 10, ".directory") != 0))
      continue;
    EXPECT_EQ(Validate(f), "") << f << "\n" << TestMachine::ReadHostFile(f);
    ++checked;
  }
  // Each title gives one .desktop and one .directory file, so seven titles make 14. Without the
  // count, an empty mirror would pass the loop above.
  EXPECT_EQ(checked, 2 * static_cast<int>(titles.size()));
  for (const std::string& t : titles) {
    std::string directory = TestMachine::ReadHostFile(progman::DataHome() + "/desktop-directories/" +
                                                      progman::MirrorSlug(t) + ".directory");
    std::string name = Key(directory, "Name");
    // Read the Name back by its escapes: \s is a space, any other escaped character stands for
    // itself. A title written as tab\\t not comes back with its single backslash, while an
    // unescaped one would lose it.
    std::string plain;
    for (size_t i = 0; i < name.size(); ++i) {
      if (name[i] == '\\' && i + 1 < name.size()) {
        char c = name[++i];
        plain += c == 's' ? ' ' : c;
      } else {
        plain += name[i];
      }
    }
    EXPECT_EQ(plain, t);
  }
}

TEST_F(MirrorTest, AMirrorThatWasDeletedIsWrittenAgainAtTheNextChange) {
  ASSERT_EQ(Exec("[CreateGroup(One,ONE.GRP)][AddItem(C:\\APPS\\MEMO.EXE,A)]"), progman::kDone);
  ASSERT_EQ(Exec("[CreateGroup(Two,TWO.GRP)]"), progman::kDone);
  fs::remove_all(progman::DataHome());
  fs::remove_all(progman::ConfigHome());
  ASSERT_EQ(Exec("[ShowGroup(Two,1)][AddItem(C:\\APPS\\MEMO.EXE,B)]"), progman::kDone);
  // The last command touched only Two, yet One is back too: a change writes the whole mirror, not
  // just the group that changed.
  EXPECT_TRUE(fs::exists(Folder("One") + "/item1.desktop"));
  EXPECT_TRUE(fs::exists(Folder("Two") + "/item1.desktop"));
  EXPECT_TRUE(fs::exists(progman::DataHome() + "/desktop-directories/" + progman::MirrorSlug("One") + ".directory"));
  EXPECT_TRUE(fs::exists(progman::ConfigHome() + "/menus/applications-merged/" + progman::MirrorSlug("One") + ".menu"));

  // An entry the store no longer has (the group file was edited by hand) goes.
  std::string grp = tm_.DriveHost('C') + "/WINDOWS/ONE.GRP";
  TestMachine::WriteHostFile(grp, "FOLVANE-GROUP 1\r\nTITLE\tOne\r\n");
  // No command ever made an item 7, so this file can go only if the folder is compared with the
  // store's items.
  TestMachine::WriteHostFile(Folder("One") + "/item7.desktop", "left over");
  ASSERT_EQ(Exec("[ShowGroup(Two,1)][AddItem(C:\\APPS\\MEMO.EXE,C)]"), progman::kDone);
  EXPECT_FALSE(fs::exists(Folder("One") + "/item1.desktop"));
  EXPECT_FALSE(fs::exists(Folder("One") + "/item7.desktop"));
  EXPECT_TRUE(fs::exists(Folder("Two") + "/item2.desktop"));
}

TEST_F(MirrorTest, AnItemWhoseFileCannotBeNamedOnTheHostHasNoEntry) {
  // All three commands succeed even though two of the files cannot be found. The third entry is
  // still called item3, so the number follows the item's place in the group and gaps are normal.
  ASSERT_EQ(Exec("[CreateGroup(G,G.GRP)][AddItem(Q:\\NOWHERE.EXE,Gone)][AddItem(C:\\NO\\DIR\\X.EXE,Gone2)]"
                 "[AddItem(C:\\APPS\\MEMO.EXE,Here)]"),
            progman::kDone);
  EXPECT_FALSE(fs::exists(Folder("G") + "/item1.desktop"));
  EXPECT_FALSE(fs::exists(Folder("G") + "/item2.desktop"));
  EXPECT_TRUE(fs::exists(Folder("G") + "/item3.desktop"));
}

TEST_F(MirrorTest, AnExecutableHostFileWithoutExtensionRunsItself) {
  ASSERT_EQ(Exec("[CreateGroup(G,G.GRP)][AddItem(C:\\APPS\\FOLVANE,F)][AddItem(C:\\APPS\\NOTES,N)]"), progman::kDone);
  std::string program = TestMachine::ReadHostFile(Folder("G") + "/item1.desktop");
  std::string notes = TestMachine::ReadHostFile(Folder("G") + "/item2.desktop");
  EXPECT_EQ(ExecArgv(Key(program, "Exec")), InMachine({tm_.DriveHost('C') + "/APPS/FOLVANE"}));
  EXPECT_EQ(ExecArgv(Key(notes, "Exec")), InMachine({"xdg-open", tm_.DriveHost('C') + "/APPS/NOTES"}));
}

TEST_F(MirrorTest, TheOpenerIsTheOneTheShellUses) {
  // The space in the opener's path checks that it is quoted as one argument and not split into a
  // program and a parameter.
  setenv("FOLVANE_OPENER", "/usr/bin/my opener", 1);
  ASSERT_EQ(Exec("[CreateGroup(G,G.GRP)][AddItem(D:\\README.TXT,R)]"), progman::kDone);
  std::string entry = TestMachine::ReadHostFile(Folder("G") + "/item1.desktop");
  EXPECT_EQ(ExecArgv(Key(entry, "Exec")), InMachine({"/usr/bin/my opener", odd_ + "/README.TXT"}));
  // TearDown restores the variable only if it was set before the test, so it has to be removed
  // here.
  unsetenv("FOLVANE_OPENER");
}

TEST_F(MirrorTest, EntriesStartTheirItemsAsTheWindowDoes) {
  tm_.WriteFile("C:\\WINDOWS\\CALC.EXE", "#!/bin/sh\n");
  // Doubled quotes inside a quoted argument stand for one. The first command is therefore
  // C:\APPS\MEMO.EXE a "b c" d, with three parameters, and the second is "D:\MEMO.EXE" -x. The
  // third has no directory and must be found in the Windows directory.
  ASSERT_EQ(Exec("[CreateGroup(G,G.GRP)]"
                 "[AddItem(\"C:\\APPS\\MEMO.EXE a \"\"b c\"\" d\",Args)]"
                 "[AddItem(\"\"\"D:\\MEMO.EXE\"\" -x\",Quoted)]"
                 "[AddItem(CALC.EXE,Bare)]"),
            progman::kDone);
  // Path is the item's working directory: the host directory of the program itself, also for the
  // bare name.
  struct {
    const char* file;
    std::vector<std::string> argv;
    std::string path;
  } expected[] = {
      {"item1.desktop", {tm_.DriveHost('C') + "/APPS/MEMO.EXE", "a", "b c", "d"}, tm_.DriveHost('C') + "/APPS"},
      {"item2.desktop", {odd_ + "/MEMO.EXE", "-x"}, odd_},
      {"item3.desktop", {tm_.DriveHost('C') + "/WINDOWS/CALC.EXE"}, tm_.DriveHost('C') + "/WINDOWS"},
  };
  for (const auto& e : expected) {
    std::string entry = TestMachine::ReadHostFile(Folder("G") + "/" + e.file);
    ASSERT_FALSE(entry.empty()) << e.file;
    EXPECT_EQ(ExecArgv(Key(entry, "Exec")), InMachine(e.argv)) << entry;
    std::string path = Key(entry, "Path");
    // Path has no quoting, only doubled backslashes. ExecArgv would be wrong here, as it would
    // split odd_ at its spaces.
    for (size_t p = 0; (p = path.find("\\\\", p)) != std::string::npos; ++p) path.erase(p, 1);
    EXPECT_EQ(path, e.path);
    EXPECT_EQ(Validate(Folder("G") + "/" + e.file), "") << entry;
  }
}

TEST_F(MirrorTest, TwoMachinesKeepTheirOwnMenusAndAGroupThatLeftLosesItsMenu) {
  ASSERT_EQ(Exec("[CreateGroup(Tools,TOOLS.GRP)][AddItem(C:\\APPS\\MEMO.EXE,Mine)]"), progman::kDone);
  ASSERT_EQ(Exec("[CreateGroup(Gone,GONE.GRP)][AddItem(C:\\APPS\\MEMO.EXE,G)]"), progman::kDone);
  // Taken while the first machine is the current one; inside the block below, the same titles lead
  // to other folders.
  const std::string mine = Folder("Tools"), gone = Folder("Gone");
  const std::string goneSlug = progman::MirrorSlug("Gone");
  {
    // A second machine of the same user, with a group of the same title.
    const std::string data = progman::DataHome(), config = progman::ConfigHome();
    TestMachine other;
    // Point the second machine at the first one's directories, so that both mirrors share them and
    // could overwrite or clean up each other's files.
    setenv("XDG_DATA_HOME", data.c_str(), 1);
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    other.WriteFile("C:\\APPS\\OTHER.EXE", "#!/bin/sh\n");
    ASSERT_EQ(Exec("[CreateGroup(Tools,TOOLS.GRP)][AddItem(C:\\APPS\\OTHER.EXE,Theirs)]"), progman::kDone);
    EXPECT_NE(Folder("Tools"), mine);
    EXPECT_NE(TestMachine::ReadHostFile(Folder("Tools") + "/item1.desktop").find("OTHER.EXE"), std::string::npos);
    EXPECT_TRUE(fs::exists(gone)) << "another machine's change leaves this machine's menus alone";
  }
  std::string entry = TestMachine::ReadHostFile(mine + "/item1.desktop");
  EXPECT_NE(entry.find("Name=Mine"), std::string::npos) << entry;
  EXPECT_NE(entry.find("MEMO.EXE"), std::string::npos) << entry;

  // The group Gone leaves the store: its menu goes at the next change.
  profile::WritePrivateProfileString("Groups", "Group2", nullptr, "PROGMAN.INI");
  // The change goes to Tools, not to Gone: cleaning up covers every group of this machine,
  // whichever one was changed.
  ASSERT_EQ(Exec("[ShowGroup(Tools,1)][AddItem(C:\\APPS\\MEMO.EXE,Mine2)]"), progman::kDone);
  EXPECT_FALSE(fs::exists(gone));
  EXPECT_FALSE(fs::exists(progman::DataHome() + "/desktop-directories/" + goneSlug + ".directory"));
  EXPECT_FALSE(fs::exists(progman::ConfigHome() + "/menus/applications-merged/" + goneSlug + ".menu"));
  EXPECT_TRUE(fs::exists(mine + "/item2.desktop"));
}

TEST(MirrorSlug, SafeAndStable) {
  // A fixed prefix, eight hex digits, the words of the title if it has any in ASCII, and twelve
  // hex digits. Slashes and dots cannot occur, so a title such as "../.." cannot lead out of the
  // mirror's directories.
  const std::regex safe("^folvane-[0-9a-f]{8}-([a-z0-9]+(-[a-z0-9]+)*-)?[0-9a-f]{12}$");
  // The explicit length keeps the NUL and the letter after it; a plain literal would end at "a".
  // "Tools" and "tools", or "a b" and "a-b", are pairs that must not end up in one folder.
  const std::vector<std::string> titles = {"Tools", "tools", "../..", "a/b", std::string("a\0b", 3), "\x01\n",
                                           "ソフト集", "..", "/", std::string(200, 'x'), "a b", "a-b", ""};
  std::set<std::string> seen;
  for (const std::string& t : titles) {
    std::string slug = progman::MirrorSlug(t);
    EXPECT_TRUE(std::regex_match(slug, safe)) << slug;
    // 54 characters at most: the prefix (8), eight digits with a dash (9), up to 24 for the words,
    // a dash and twelve digits. The title of 200 letters has to be cut to fit.
    EXPECT_LE(slug.size(), 8u + 9u + 24u + 1u + 12u);
    EXPECT_EQ(progman::MirrorSlug(t), slug);
    seen.insert(slug);
  }
  EXPECT_EQ(seen.size(), titles.size()) << "different titles, different folders";
  const std::string slug = progman::MirrorSlug("Tools (A)");
  // The title's words start at 17, after the prefix (8) and the digits with their dash (9).
  // "tools-a-" is 8 long, so the last digits start at 25. Capitals become small, and " (" turns
  // into a single dash.
  EXPECT_EQ(slug.substr(17), "tools-a-" + slug.substr(25));
}

TEST(MirrorDirs, TheDesktopsDefaultsWhenTheVariablesAreUnsetOrRelative) {
  TestMachine tm;
  unsetenv("XDG_DATA_HOME");
  unsetenv("XDG_CONFIG_HOME");
  EXPECT_EQ(progman::DataHome(), tm.Home() + "/.local/share");
  EXPECT_EQ(progman::ConfigHome(), tm.Home() + "/.config");
  // A relative or empty value counts as unset. Used as it stands, it would make the mirror's place
  // depend on the current directory.
  setenv("XDG_DATA_HOME", "relative/data", 1);
  setenv("XDG_CONFIG_HOME", "", 1);
  EXPECT_EQ(progman::DataHome(), tm.Home() + "/.local/share");
  EXPECT_EQ(progman::ConfigHome(), tm.Home() + "/.config");
}

}  // namespace
