// The Program Manager service: commands, requests, the store and its lock.
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/cp932.h"
#include "platform/profile.h"
#include "platform/progman.h"
#include "tests/platform/ProgmanConversation.h"
#include "tests/support/StoreLockHolder.h"
#include "tests/support/TestMachine.h"

namespace {

namespace fs = std::filesystem;

// Sends command texts to the Program Manager service and checks the outcome from three sides: the
// answers to requests, the groups ReadStore returns, and the bytes of PROGMAN.INI and the group
// files. A text is parsed as a whole, then carried out in an open conversation, which remembers
// the active group that AddItem writes to. ShowGroup or CreateGroup must therefore come first in
// the same conversation. Literals here are UTF-8 while the store is CP932, so expected file bytes
// are converted first. Later tests take the store's lock from other processes and remove its
// directory.
std::string J(std::string_view utf8) {
  std::string out;
  EXPECT_TRUE(cp932::FromUtf8(utf8, out)) << utf8;
  return out;
}

// Every file under a directory with its bytes, for "nothing changed".
std::map<std::string, std::string> Snapshot(const std::string& dir) {
  // Keys are full paths, so a file added, removed or renamed shows as well as one rewritten. The
  // lock file is left out because it is no part of the stored data. Empty directories leave no
  // trace here.
  std::map<std::string, std::string> out;
  // With the error code a missing directory yields an empty map instead of an exception.
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec))
    if (it->is_regular_file() && it->path().filename() != ".progman.lock")
      out[it->path().string()] = testsupport::TestMachine::ReadHostFile(it->path().string());
  return out;
}

// Each test gets a fixture object of its own, and with it a machine and store that no earlier test
// has filled.
class ProgmanTest : public ::testing::Test {
 protected:
  std::string Win() const { return tm_.DriveHost('C') + "/WINDOWS"; }

  static progman::Status Exec(const std::string& commands) { return testsupport::Exec(commands); }
  // The expected status is passed along with the item, so a request that should be refused has to
  // say so.
  static std::string Req(const std::string& item, progman::Status expect = progman::kDone) {
    return testsupport::Req(item, expect);
  }

  testsupport::TestMachine tm_;
};

TEST(ProgmanParse, CommandTextsAndTheirArguments) {
  // Unquoted commas are resolved by command. CreateGroup looks for a title whose last eight
  // characters, or all if fewer, are the file's stem: "x,x,x,x.GRP" splits into "x,x" and
  // "x,x.GRP", and "cdefghij" ends the title "ab,cdefghij". With no such match, as with OTHER.GRP,
  // the last comma divides. ShowGroup takes its number after the last comma, while AddItem's
  // unquoted name runs on past the first. In "a)]b)]" the first ")]" is followed by b and so does
  // not end the command.
  struct {
    const char* text;
    std::vector<std::pair<std::string, std::vector<std::string>>> commands;
  } cases[] = {
      {"[CreateGroup(Tools,Tools.GRP)]", {{"CreateGroup", {"Tools", "Tools.GRP"}}}},
      {"[ShowGroup(Work,1)]", {{"ShowGroup", {"Work", "1"}}}},
      {"[AddItem(C:\\APPS\\MEMO.EXE,Memo)]", {{"AddItem", {"C:\\APPS\\MEMO.EXE", "Memo"}}}},
      {" [ShowGroup(Work,1)] [AddItem(C:\\A.EXE,A)] ", {{"ShowGroup", {"Work", "1"}}, {"AddItem", {"C:\\A.EXE", "A"}}}},
      {"[ShowGroup(Work,1)][AddItem(C:\\A.EXE,A)]", {{"ShowGroup", {"Work", "1"}}, {"AddItem", {"C:\\A.EXE", "A"}}}},
      // Commas in an unquoted title: the file part names the end of the title.
      {"[CreateGroup(a,b,a,b.GRP)]", {{"CreateGroup", {"a,b", "a,b.GRP"}}}},
      {"[CreateGroup(x,x,x,x.GRP)]", {{"CreateGroup", {"x,x", "x,x.GRP"}}}},
      {"[CreateGroup(ab,cdefghij,cdefghij.GRP)]", {{"CreateGroup", {"ab,cdefghij", "cdefghij.GRP"}}}},
      {"[CreateGroup(a,b,OTHER.GRP)]", {{"CreateGroup", {"a,b", "OTHER.GRP"}}}},
      {"[CreateGroup(Tools)]", {{"CreateGroup", {"Tools"}}}},
      {"[CreateGroup(,.GRP)]", {{"CreateGroup", {"", ".GRP"}}}},
      // Parentheses and brackets that do not close the command.
      {"[CreateGroup(ツール(A),ツール(A).GRP)]", {{"CreateGroup", {"ツール(A)", "ツール(A).GRP"}}}},
      {"[AddItem(C:\\A(1)\\B.EXE,メモ(旧))]", {{"AddItem", {"C:\\A(1)\\B.EXE", "メモ(旧)"}}}},
      {"[AddItem(C:\\X.EXE,a)]b)]", {{"AddItem", {"C:\\X.EXE", "a)]b"}}}},
      {"[ShowGroup(a,b(c),1)]", {{"ShowGroup", {"a,b(c)", "1"}}}},
      {"[AddItem(C:\\X.EXE,メモ,帳)]", {{"AddItem", {"C:\\X.EXE", "メモ,帳"}}}},
      // Quotes: an argument enclosed in them, or quotes that are part of the text.
      {"[CreateGroup(\"a,b)]\",AB.GRP)]", {{"CreateGroup", {"a,b)]", "AB.GRP"}}}},
      {"[CreateGroup(\"say \"\"hi\"\"\",HI.GRP)]", {{"CreateGroup", {"say \"hi\"", "HI.GRP"}}}},
      {"[CreateGroup(\"Best\" tools,\"Best\" tools.GRP)]", {{"CreateGroup", {"\"Best\" tools", "\"Best\" tools.GRP"}}}},
      {"[CreateGroup(He said \"hi\",HI.GRP)]", {{"CreateGroup", {"He said \"hi\"", "HI.GRP"}}}},
      {"[AddItem(\"C:\\X.EXE\",\"n, m\",,2,10,20)]", {{"AddItem", {"C:\\X.EXE", "n, m", "", "2", "10", "20"}}}},
      {"[ExitProgman]", {{"ExitProgman", {}}}},
  };
  for (const auto& c : cases) {
    std::vector<progman::Command> out;
    ASSERT_TRUE(progman::ParseCommands(c.text, out)) << c.text;
    // Has to stop the test on a mismatch, since the loop below uses one index for both lists.
    ASSERT_EQ(out.size(), c.commands.size()) << c.text;
    for (size_t i = 0; i < out.size(); ++i) {
      EXPECT_EQ(out[i].name, c.commands[i].first) << c.text;
      EXPECT_EQ(out[i].args, c.commands[i].second) << c.text;
    }
  }
  // One good command does not save the text: "[A(x)] [" and "[CreateGroup(x)]]" fail for what
  // follows it.
  for (const char* bad : {"", "   ", "CreateGroup(x)", "[CreateGroup(x]", "[CreateGroup(x)", "[CreateGroup(x)] junk",
                          "[(x)]", "[CreateGroup(x)]]", "[CreateGroup x)]", "[A(x)] ["}) {
    std::vector<progman::Command> out;
    EXPECT_FALSE(progman::ParseCommands(bad, out)) << bad;
  }
}

TEST_F(ProgmanTest, CommandsBuildGroupsAndRequestsAnswerThem) {
  EXPECT_EQ(Req("PROGMAN"), "");  // an empty store: an empty answer
  EXPECT_EQ(Exec("[CreateGroup(Tools,Tools.GRP)]"), progman::kDone);
  EXPECT_EQ(Exec("[CreateGroup(Work,WORK.GRP)]"), progman::kDone);
  {  // the registration sequence of the Program Manager window: two executes, one conversation
    // The active group belongs to the conversation, so ShowGroup in the first execute still
    // decides where the AddItems of the later ones go. The end of the block closes it before the
    // requests below.
    progman::Conversation c;
    ASSERT_EQ(c.Open(1000), progman::kDone);
    EXPECT_EQ(c.Execute("[ShowGroup(Work,1)]"), progman::kDone);
    EXPECT_EQ(c.ActiveGroup(), "Work");
    EXPECT_EQ(c.Execute("[AddItem(C:\\APPS\\MEMO.EXE,Memo)]"), progman::kDone);
    EXPECT_EQ(c.Execute("[AddItem(NOTEPAD.EXE,メモ帳)]"), progman::kDone);
  }
  EXPECT_EQ(Req("PROGMAN"), "Tools\r\nWork\r\n");
  EXPECT_EQ(Req("progman"), "Tools\r\nWork\r\n");
  // The first line gives title, DOS path of the group file and number of items; a line for each
  // item follows, in the order added. The file was asked for as WORK.GRP.
  EXPECT_EQ(Req("Work"),
            "\"Work\",C:\\WINDOWS\\WORK.GRP,2\r\n"
            "\"Memo\",\"C:\\APPS\\MEMO.EXE\",,C:\\APPS\\MEMO.EXE,16,16,0,0,0\r\n"
            "\"メモ帳\",\"NOTEPAD.EXE\",,NOTEPAD.EXE,91,16,0,0,0\r\n");
  EXPECT_EQ(Req("work"), Req("Work"));  // titles are matched without regard to letter case
  // Asked for as Tools.GRP, kept in upper case.
  EXPECT_EQ(Req("Tools"), "\"Tools\",C:\\WINDOWS\\TOOLS.GRP,0\r\n");
  // A refused request still carries an answer text, unlike the empty store above, which is done
  // and answers nothing.
  EXPECT_EQ(Req("Missing", progman::kRefused), "(none)");
  EXPECT_EQ(Req("", progman::kRefused), "(none)");

  // The store: PROGMAN.INI lists the group files in order; each is CP932 text.
  std::string ini = testsupport::TestMachine::ReadHostFile(Win() + "/PROGMAN.INI");
  // Searched for rather than compared whole, so other sections of the file do not matter.
  EXPECT_NE(ini.find("[Groups]\r\nGroup1=TOOLS.GRP\r\nGroup2=WORK.GRP\r\n"), std::string::npos) << ini;
  std::string work = testsupport::TestMachine::ReadHostFile(Win() + "/WORK.GRP");
  // Fields are parted by tabs and lines end in CR LF. Only the line with Japanese text needs
  // converting; the ASCII part has the same bytes in both encodings.
  EXPECT_EQ(work, "FOLVANE-GROUP 1\r\nTITLE\tWork\r\nITEM\tMemo\tC:\\APPS\\MEMO.EXE\t\t\t16\t16\t0\t0\t0\r\n" +
                      J("ITEM\tメモ帳\tNOTEPAD.EXE\t\t\t91\t16\t0\t0\t0") + "\r\n");

  // Creating a group that is there makes it active and changes nothing.
  auto before = Snapshot(tm_.Root());
  progman::Conversation c;
  ASSERT_EQ(c.Open(1000), progman::kDone);
  EXPECT_EQ(c.Execute("[CreateGroup(TOOLS,OTHER.GRP)]"), progman::kDone);
  // The active title has the stored spelling, not the TOOLS of the command.
  EXPECT_EQ(c.ActiveGroup(), "Tools");
  EXPECT_EQ(Snapshot(tm_.Root()), before);
  // Show commands that only show leave the active group as it is.
  EXPECT_EQ(c.Execute("[ShowGroup(Work,4)]"), progman::kDone);
  EXPECT_EQ(c.ActiveGroup(), "Tools");
  // Show command 3 activates the group, where 4 just above did not.
  EXPECT_EQ(c.Execute("[ShowGroup(Work,3)]"), progman::kDone);
  EXPECT_EQ(c.ActiveGroup(), "Work");
}

TEST_F(ProgmanTest, TitlesAndNamesWithCommasParenthesesQuotesAndJapaneseKeepTheirText) {
  const std::vector<std::string> titles = {"a,b", "ツール(A)", "He said \"hi\"", "プロジェクト資料一覧表", "x),y",
                                           "表示,ソフト(旧)", "ソフト集"};
  for (const std::string& t : titles) {
    // The file name as the new-directory dialog forms it: the last eight characters + ".GRP".
    std::u32string u;
    // Lead bytes give the length of a character: below 0x80 one byte, below 0xE0 two, otherwise
    // three. Four-byte characters would be miscounted, so the titles must not hold any. Only the
    // length of u is used; its contents stay zero.
    for (size_t i = 0; i < t.size();) {  // count characters of the UTF-8 text
      size_t n = (static_cast<unsigned char>(t[i]) < 0x80) ? 1 : (static_cast<unsigned char>(t[i]) < 0xE0 ? 2 : 3);
      u.push_back(0);
      i += n;
    }
    // The skip is counted in characters but pos in bytes. "プロジェクト資料一覧表" has 11 characters, so 3
    // are skipped, pos becomes 9 and the stem is "ェクト資料一覧表". Cutting at a plain byte count could
    // split a character.
    size_t chars = u.size(), skip = chars > 8 ? chars - 8 : 0, pos = 0;
    for (size_t k = 0; k < skip; ++k)
      pos += (static_cast<unsigned char>(t[pos]) < 0x80) ? 1 : (static_cast<unsigned char>(t[pos]) < 0xE0 ? 2 : 3);
    // For the title "a,b" this sends "[CreateGroup(a,b,a,b.GRP)]", which only the file part makes
    // readable.
    EXPECT_EQ(Exec("[CreateGroup(" + t + "," + t.substr(pos) + ".GRP)]"), progman::kDone) << t;
    // Both commands go in one text because the active group would not outlast the conversation.
    // The item name has a comma and parentheses of its own.
    EXPECT_EQ(Exec("[ShowGroup(" + t + ",1)][AddItem(C:\\APPS\\MEMO.EXE," + t + " の,メモ(1))]"), progman::kDone)
        << t;
  }
  std::string list;
  for (const std::string& t : titles) list += t + "\r\n";
  // Groups are listed in the order they were created.
  EXPECT_EQ(Req("PROGMAN"), list);
  for (const std::string& t : titles) {
    std::string answer = Req(t);
    std::string quoted;  // a quote inside a quoted field of the answer is doubled
    for (char ch : t) quoted += ch == '"' ? std::string("\"\"") : std::string(1, ch);
    // Skips the group's own line; what is left must be exactly the one item.
    EXPECT_EQ(answer.substr(answer.find("\r\n") + 2),
              "\"" + quoted + " の,メモ(1)\",\"C:\\APPS\\MEMO.EXE\",,C:\\APPS\\MEMO.EXE,16,16,0,0,0\r\n")
        << t;
  }
  // ReadStore is checked beside the requests, as it gives the text without the quoting of the
  // answers.
  std::vector<progman::Group> store = progman::ReadStore();
  ASSERT_EQ(store.size(), titles.size());
  // A set drops duplicates, so its size falls short if two groups share a file.
  std::set<std::string> files;
  for (size_t i = 0; i < store.size(); ++i) {
    EXPECT_EQ(store[i].title, titles[i]);
    ASSERT_EQ(store[i].items.size(), 1u);
    EXPECT_EQ(store[i].items[0].name, titles[i] + " の,メモ(1)");
    files.insert(store[i].file);
  }
  EXPECT_EQ(files.size(), titles.size()) << "every group has a file of its own";
  // Four double-byte characters make 8 bytes in CP932, just filling the name part.
  EXPECT_TRUE(files.count("ソフト集.GRP"));  // a valid 8.3 name as asked
  EXPECT_TRUE(files.count("PMG00001.GRP"));   // "a,b.GRP" is no DOS name: one is made
}

TEST_F(ProgmanTest, RefusedCommandsChangeNothing) {
  ASSERT_EQ(Exec("[CreateGroup(Tools,TOOLS.GRP)][AddItem(C:\\A.EXE,A)]"), progman::kDone);
  // One snapshot serves all the texts: a trace left by any of them would fail its own check and
  // those after it.
  auto before = Snapshot(tm_.Root());
  // Several texts begin with commands that would succeed alone. They are refused whole, so a group
  // New or an item B must not remain from the part before the bad command.
  const char* refused[] = {
      "[ShowGroup(Missing,1)]",
      "[AddItem(C:\\B.EXE,B)]",                                 // no active group in a new conversation
      "[CreateGroup(New,NEW.GRP)][ShowGroup(Nope,1)]",          // the second fails: the first is not done
      "[ShowGroup(Tools,1)][AddItem(C:\\B.EXE,B)][Bogus(1)]",  // unknown command
      "[CreateGroup(,.GRP)]",                                   // empty title
      "[ShowGroup(Tools,9)]", "[ShowGroup(Tools,x)]", "[ShowGroup(Tools)]",
      "[CreateGroup(a\tb,X.GRP)]",                              // control character
      "[CreateGroup(😀,X.GRP)]",                                // not in the code page
      "[ShowGroup(Tools,1)][AddItem(,Empty)]",                  // empty command line
      "[ShowGroup(Tools,1)][AddItem(\"C:\\B.EXE\",\"B\",,x)]",  // icon index not a number
      "[CreateGroup(New,NEW.GRP)",                              // unparseable
      "garbage",
  };
  for (const char* text : refused) {
    EXPECT_EQ(Exec(text), progman::kRefused) << text;
    EXPECT_EQ(Snapshot(tm_.Root()), before) << text;
  }
  EXPECT_EQ(Req("PROGMAN"), "Tools\r\n");
  // Never opened, so even a well-formed command is refused.
  progman::Conversation closed;
  EXPECT_EQ(closed.Execute("[CreateGroup(New,NEW.GRP)]"), progman::kRefused);  // not open
  EXPECT_EQ(Snapshot(tm_.Root()), before);
}

TEST_F(ProgmanTest, GroupFileNamesStayInsideTheWindowsDirectoryAndOverwriteNothing) {
  // Kept to prove that a group asking for WIN.INI as its file leaves the real one untouched.
  std::string winIni = testsupport::TestMachine::ReadHostFile(Win() + "/WIN.INI");
  EXPECT_EQ(Exec("[CreateGroup(Notes,WIN.INI)]"), progman::kDone);
  // Only the last part of a path counts: this becomes EVIL.GRP and the next ABS.GRP, both in the
  // Windows directory.
  EXPECT_EQ(Exec("[CreateGroup(Evil,..\\..\\EVIL.GRP)]"), progman::kDone);
  EXPECT_EQ(Exec("[CreateGroup(Abs,C:\\FOLVANE\\ABS.GRP)]"), progman::kDone);
  // Eight double-byte characters take 16 bytes in CP932, too long for the name part, so a name is
  // made. PMG00001.GRP went to Notes, which leaves PMG00002.GRP.
  EXPECT_EQ(Exec("[CreateGroup(Long,ェクト資料一覧表.GRP)]"), progman::kDone);
  EXPECT_EQ(testsupport::TestMachine::ReadHostFile(Win() + "/WIN.INI"), winIni);
  std::vector<progman::Group> store = progman::ReadStore();
  ASSERT_EQ(store.size(), 4u);
  EXPECT_EQ(store[0].file, "PMG00001.GRP");
  EXPECT_EQ(store[1].file, "EVIL.GRP");
  EXPECT_EQ(store[2].file, "ABS.GRP");
  EXPECT_EQ(store[3].file, "PMG00002.GRP");
  EXPECT_TRUE(fs::exists(Win() + "/EVIL.GRP"));
  EXPECT_TRUE(fs::exists(Win() + "/ABS.GRP"));
  // The directory named in the command must not receive the file either.
  EXPECT_FALSE(fs::exists(tm_.DriveHost('C') + "/FOLVANE/ABS.GRP"));
}

TEST_F(ProgmanTest, ADamagedStoreIsReadForWhatCanBeRead) {
  auto write = [&](const std::string& name, const std::string& bytes) {
    testsupport::TestMachine::WriteHostFile(Win() + "/" + name, bytes);
  };
  // Entries count by number, not by place in the file. Group2 has no file, Group3 no readable one,
  // Group4 repeats a title, Group5 names GOOD.GRP again in other letter case, Group6 is empty and
  // GroupX has no number. What remains is 1, 7 and 9, in that order.
  write("PROGMAN.INI",
        "[Settings]\r\nOrder= 1 2\r\n[Groups]\r\nOrder=junk\r\nGroup1=GOOD.GRP\r\nGroup2=MISSING.GRP\r\n"
        "Group3=GARBAGE.GRP\r\nGroup4=DUP.GRP\r\nGroup5=good.grp\r\nGroup7=ITEMS.GRP\r\nGroupX=GOOD.GRP\r\n"
        "Group6=\r\nGroup9=C:\\WINDOWS\\SUB\\PATHED.GRP\r\nGroup10=C:\\..\\..\\X.GRP\r\n");
  write("SUB/PATHED.GRP", "FOLVANE-GROUP 1\r\nTITLE\tPathed\r\n");
  write("GOOD.GRP", "FOLVANE-GROUP 1\r\nTITLE\tGood\r\nITEM\tA\tC:\\A.EXE\r\n");
  // The length is given because the bytes contain a NUL, at which a plain literal would end: 4 odd
  // bytes, 8 of text and 4 of line ends make 16.
  write("GARBAGE.GRP", std::string("\x81\xff\x00\x7f garbage\r\n\r\n", 16));
  // The title differs from "Good" only in letter case, so the group listed first keeps it and this
  // one is dropped.
  write("DUP.GRP", "FOLVANE-GROUP 1\r\nTITLE\tGOOD\r\nITEM\tB\tC:\\B.EXE\r\n");
  // Mixes LF and CR LF line ends, so the reader has to accept both in one file.
  const std::string items = "FOLVANE-GROUP 1\nTITLE\t" + J("品目") +
                            "\nITEM\tbad\x81\x20\tC:\\X.EXE\r\n"   // not CP932
                            "ITEM\tctl\x01\tC:\\X.EXE\r\n"          // a control character
                            "ITEM\t\tC:\\X.EXE\r\n"                 // no name
                            "; a comment\r\nITEM\tOk\tC:\\OK.EXE\t\t\tx\t5\r\nsomething else";  // no final line end
  write("ITEMS.GRP", items);

  EXPECT_EQ(Req("PROGMAN"), "Good\r\n品目\r\nPathed\r\n");
  EXPECT_EQ(Req("Pathed"), "\"Pathed\",C:\\WINDOWS\\SUB\\PATHED.GRP,0\r\n");
  // Of four ITEM lines only Ok counts, hence 1. Its "x" is no number and reads as 0, while the 5
  // after it is kept.
  EXPECT_EQ(Req("品目"), "\"品目\",C:\\WINDOWS\\ITEMS.GRP,1\r\n\"Ok\",\"C:\\OK.EXE\",,C:\\OK.EXE,0,5,0,0,0\r\n");
  // The ITEM line of this file stops after the command; the fields it lacks read as empty or 0.
  EXPECT_EQ(Req("Good"), "\"Good\",C:\\WINDOWS\\GOOD.GRP,1\r\n\"A\",\"C:\\A.EXE\",,C:\\A.EXE,0,0,0,0,0\r\n");

  // An item added keeps every byte of the file that the reader skipped.
  EXPECT_EQ(Exec("[ShowGroup(品目,1)][AddItem(C:\\NEW.EXE,New)]"), progman::kDone);
  std::string after = testsupport::TestMachine::ReadHostFile(Win() + "/ITEMS.GRP");
  EXPECT_EQ(after.substr(0, items.size()), items);
  // The file did not end with a line end, so one is put in first. Otherwise the new ITEM would run
  // on from "something else" and be lost.
  EXPECT_EQ(after.substr(items.size()), "\r\nITEM\tNew\tC:\\NEW.EXE\t\t\t91\t16\t0\t0\t0\r\n");
  // A new group takes the next number and no file name PROGMAN.INI already lists.
  EXPECT_EQ(Exec("[CreateGroup(Fresh,MISSING.GRP)]"), progman::kDone);
  std::string key;
  // The next number follows the highest in use, 10. The gap at 8 and the empty Group6 are not
  // filled.
  profile::GetPrivateProfileString("Groups", "Group11", "", key, 64, "PROGMAN.INI");
  EXPECT_EQ(key, "PMG00001.GRP");
  // The new group comes last, and the damaged entries still do not show.
  EXPECT_EQ(Req("PROGMAN"), "Good\r\n品目\r\nPathed\r\nFresh\r\n");
}

TEST_F(ProgmanTest, TwoProcessesRegisteringAtOnceLoseNothing) {
  ASSERT_EQ(Exec("[CreateGroup(Shared,SHARED.GRP)]"), progman::kDone);
  constexpr int kPerChild = 25;
  std::vector<pid_t> children;
  for (int child = 0; child < 2; ++child) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    // The child counts failures and reports them by exit code, since gtest results recorded here
    // would not reach the parent.
    if (pid == 0) {
      int failures = 0;
      for (int i = 0; i < kPerChild; ++i) {
        // A conversation for each item lets go of the lock in between, so the two children can
        // take turns and each must build on what the other wrote.
        progman::Conversation c;
        // The wait is in milliseconds and generous, so that a slow machine does not fail the test.
        if (c.Open(20000) != progman::kDone) {
          ++failures;
          continue;
        }
        // Child and count make the name unique, from "0-0" to "1-24".
        std::string n = std::to_string(child) + "-" + std::to_string(i);
        if (c.Execute("[ShowGroup(Shared,1)]") != progman::kDone ||
            c.Execute("[AddItem(C:\\APPS\\P" + n + ".EXE,Item " + n + ")]") != progman::kDone)
          ++failures;
      }
      // Leaves without running the destructors and exit handlers the child inherited from the test
      // process.
      _exit(failures == 0 ? 0 : 1);
    }
    children.push_back(pid);
  }
  for (pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  // Read only after both children have ended, so no write can still be under way.
  std::vector<progman::Group> store = progman::ReadStore();
  ASSERT_EQ(store.size(), 1u);
  std::set<std::string> names;
  for (const progman::Item& it : store[0].items) names.insert(it.name);
  EXPECT_EQ(store[0].items.size(), 2u * kPerChild);
  // Together with the count of 50 this rules out a lost item hidden by one stored twice.
  EXPECT_EQ(names.size(), 2u * kPerChild);
}

TEST_F(ProgmanTest, OpeningWaitsForTheLockAtMostTheTimeOut) {
  {
    // Lives only in this block, so its lock is gone before the Open(0) that has to succeed.
    testsupport::StoreLockHolder other;  // another program holds the store's lock
    ASSERT_TRUE(other.Held());
    progman::Conversation c;
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(c.Open(150), progman::kBusy);
    // Only a lower bound is checked; a loaded machine may come back later than 150 ms.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(150));
    EXPECT_FALSE(c.IsOpen());
    // A time-out of 0 means one try without waiting.
    EXPECT_EQ(c.Open(0), progman::kBusy);
  }
  progman::Conversation c;
  EXPECT_EQ(c.Open(0), progman::kDone);
  // Conversations of one process share the lock; a child made by fork does not.
  progman::Conversation second;
  EXPECT_EQ(second.Open(0), progman::kDone);
  // Closing one conversation must leave the lock with the other: c is still open, and the child
  // below has to find the store busy.
  second.Close();
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // A forked child inherits open descriptors, and a flock lock goes with them. Counting the
    // parent's lock as its own would let two processes write at once, so the child has to compete
    // for it.
    progman::Conversation inChild;
    _exit(inChild.Open(50) == progman::kBusy ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child must not use the parent's lock";
  c.Close();
  // Released: another program takes it at once.
  int fd = open((Win() + "/.progman.lock").c_str(), O_RDWR);
  // A descriptor opened anew has no share in an earlier lock, so flock would conflict if one were
  // still held. LOCK_NB makes that fail at once instead of hanging the test.
  ASSERT_GE(fd, 0);
  EXPECT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0);
  close(fd);
}

TEST_F(ProgmanTest, NoWindowsDirectoryMeansNoService) {
  fs::remove_all(Win());
  progman::Conversation c;
  // Reported apart from kBusy, since waiting would not help here.
  EXPECT_EQ(c.Open(0), progman::kUnavailable);
  // Reading needs no conversation, and without the directory it gives an empty list rather than an
  // error.
  EXPECT_TRUE(progman::ReadStore().empty());
}

}  // namespace
