// The Program Manager service with outside texts and damaged or foreign stores: quoted
// arguments that stay one argument, answers that read back exactly, group files of any
// line end, creations cut short, files the caller may not write, titles that read as
// something else.
#include <gtest/gtest.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/profile.h"
#include "platform/progman.h"
#include "tests/platform/ProgmanConversation.h"
#include "tests/support/TestMachine.h"

namespace {

namespace fs = std::filesystem;
using testsupport::TestMachine;

// The store under test is PROGMAN.INI, whose Group<n> keys list group files, together with those
// files in the Windows directory. Put and Bytes reach them directly on the host, behind the
// service's back; Exec, Req and Register go through the service, so a test can damage the one side
// and watch the other.
class ProgmanStore : public ::testing::Test {
 protected:
  std::string Win() const { return tm_.DriveHost('C') + "/WINDOWS"; }
  void Put(const std::string& name, const std::string& bytes) const { TestMachine::WriteHostFile(Win() + "/" + name, bytes); }
  std::string Bytes(const std::string& name) const { return TestMachine::ReadHostFile(Win() + "/" + name); }

  static progman::Status Exec(const std::string& commands) { return testsupport::Exec(commands); }
  static std::string Req(const std::string& item, progman::Status expect = progman::kDone) {
    return testsupport::Req(item, expect);
  }
  // The registration as the clients send it: every argument through CommandArgument.
  progman::Status Register(const std::string& group, const std::string& command, const std::string& name) {
    // ShowGroup has to come first, because AddItem puts the item into the active group of the
    // conversation. Both commands go in one string and so share that conversation.
    return Exec("[ShowGroup(" + progman::CommandArgument(group) + ",1)][AddItem(" +
                progman::CommandArgument(command) + "," + progman::CommandArgument(name) + ")]");
  }
  // Reads the store anew on every call and keeps the order in which it lists the groups.
  std::vector<std::string> Titles() {
    std::vector<std::string> out;
    for (const progman::Group& g : progman::ReadStore()) out.push_back(g.title);
    return out;
  }

  TestMachine tm_;
};

TEST(ProgmanArguments, QuotedWhereTheTextCouldEndTheArgumentOrTheCommand) {
  // A space inside the text or an empty text needs no quotes. Commas, quotes, brackets, and spaces
  // at either end do, and a quote inside is doubled: say "hi" is sent as "say ""hi""".
  struct {
    std::string text, sent;
  } cases[] = {
      {"Memo", "Memo"},
      {"C:\\APPS\\MEMO.EXE", "C:\\APPS\\MEMO.EXE"},
      {"メモ 帳", "メモ 帳"},
      {"", ""},
      {"報告書)][CreateGroup(侵入", "\"報告書)][CreateGroup(侵入\""},
      {"a,b", "\"a,b\""},
      {"say \"hi\"", "\"say \"\"hi\"\"\""},
      {"x]", "\"x]\""},
      {"[x", "\"[x\""},
      {" lead", "\" lead\""},
      {"trail ", "\"trail \""},
  };
  for (const auto& c : cases) EXPECT_EQ(progman::CommandArgument(c.text), c.sent) << c.text;
  // What a client sends is read back as one argument holding exactly the text.
  for (const auto& c : cases) {
    std::vector<progman::Command> out;
    ASSERT_TRUE(progman::ParseCommands("[AddItem(C:\\A.EXE," + progman::CommandArgument(c.text) + ")]", out));
    // One command shows that the text did not close the brackets and start another; two arguments
    // show that none of its commas split it.
    ASSERT_EQ(out.size(), 1u) << c.text;
    ASSERT_EQ(out[0].args.size(), 2u) << c.text;
    EXPECT_EQ(out[0].args[1], c.text);
  }
}

TEST(ProgmanArguments, CommandWordsKeepQuotedPartsWhole) {
  // Two spaces in a row do not make an empty word, but a pair of quotes with nothing between them
  // does. An empty line has no words at all.
  struct {
    const char* line;
    std::vector<std::string> words;
  } cases[] = {
      {"C:\\APPS\\MEMO.EXE", {"C:\\APPS\\MEMO.EXE"}},
      {"C:\\A.EXE a \"b c\"  d", {"C:\\A.EXE", "a", "b c", "d"}},
      {"\"C:\\MY APPS\\X.EXE\" -x", {"C:\\MY APPS\\X.EXE", "-x"}},
      {"C:\\A.EXE \"\"", {"C:\\A.EXE", ""}},
      {"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(progman::CommandWords(c.line), c.words) << c.line;
}

TEST_F(ProgmanStore, ALongNameThatLooksLikeCommandsIsOneItemOfThatName) {
  ASSERT_EQ(Exec("[CreateGroup(Work,WORK.GRP)]"), progman::kDone);
  // Sent without quotes, the first two would end AddItem and create a group. The fifth would close
  // its own quotes and supply a further argument. The last one checks that outer spaces are kept.
  const std::vector<std::string> names = {
      "報告書)][CreateGroup(侵入",
      "Report)][CreateGroup(Evil,EVIL.GRP)][AddItem(C:\\EVIL\\EVIL.EXE,Innocent",
      "a,b", "\"quoted\"", "x\",\"C:\\EVIL\\EVIL.EXE", " lead and trail ",
  };
  for (const std::string& name : names) EXPECT_EQ(Register("Work", "C:\\DOCS\\A(1).TXT", name), progman::kDone) << name;
  EXPECT_EQ(Titles(), std::vector<std::string>{"Work"}) << "no group was created";
  std::vector<progman::Group> store = progman::ReadStore();
  // Must hold before the loop below may index the items by the position of their names.
  ASSERT_EQ(store[0].items.size(), names.size());
  for (size_t i = 0; i < names.size(); ++i) {
    EXPECT_EQ(store[0].items[i].name, names[i]);
    EXPECT_EQ(store[0].items[i].command, "C:\\DOCS\\A(1).TXT");
  }
  // A group whose title needs quotes is found by its registration as well.
  ASSERT_EQ(Exec("[CreateGroup(\"ツール(A),[旧]\",TOOLS.GRP)]"), progman::kDone);
  EXPECT_EQ(Register("ツール(A),[旧]", "C:\\A.EXE", "A"), progman::kDone);
  EXPECT_EQ(progman::ReadStore()[1].items.size(), 1u);
}

TEST_F(ProgmanStore, AnswersQuoteWhatTheyQuoteSoTheNameCannotReachTheCommand) {
  ASSERT_EQ(Exec("[CreateGroup(\"He said \"\"hi\"\"\",HI.GRP)]"), progman::kDone);
  ASSERT_EQ(Register("He said \"hi\"", "C:\\GOOD.EXE", "x\",\"C:\\EVIL\\EVIL.EXE"), progman::kDone);
  // The first line gives the title, the group file and the number of items. In the second, the
  // name's quotes are doubled; sent as they are, they would end the name after x, and a reader
  // would take C:\EVIL\EVIL.EXE for the command.
  EXPECT_EQ(Req("He said \"hi\""),
            "\"He said \"\"hi\"\"\",C:\\WINDOWS\\HI.GRP,1\r\n"
            "\"x\"\",\"\"C:\\EVIL\\EVIL.EXE\",\"C:\\GOOD.EXE\",,C:\\GOOD.EXE,16,16,0,0,0\r\n");
}

TEST_F(ProgmanStore, GroupFilesOfEveryLineEndKeepTheirItemsWhenOneIsAdded) {
  struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"a last line ended by a lone CR", "FOLVANE-GROUP 1\r\nTITLE\tG\r\nITEM\tA\tC:\\A.EXE\r"},
      {"CR line ends only", "FOLVANE-GROUP 1\rTITLE\tG\rITEM\tA\tC:\\A.EXE\r"},
      {"LF line ends only", "FOLVANE-GROUP 1\nTITLE\tG\nITEM\tA\tC:\\A.EXE\n"},
      {"no line end at the end", "FOLVANE-GROUP 1\r\nTITLE\tG\r\nITEM\tA\tC:\\A.EXE"},
      {"mixed", "FOLVANE-GROUP 1\rTITLE\tG\nITEM\tA\tC:\\A.EXE\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Both files are written again for each case, so the item added in the round before is gone.
    Put("PROGMAN.INI", "[Groups]\r\nGroup1=G.GRP\r\n");
    Put("G.GRP", c.bytes);
    ASSERT_EQ(Register("G", "C:\\B.EXE", "B"), progman::kDone);
    std::vector<progman::Group> store = progman::ReadStore();
    ASSERT_EQ(store.size(), 1u);
    ASSERT_EQ(store[0].items.size(), 2u);
    EXPECT_EQ(store[0].items[0].name, "A");
    EXPECT_EQ(store[0].items[1].name, "B");
    const std::string after = Bytes("G.GRP");
    // The old content must be a prefix of the new one: the item is added at the end, and existing
    // lines are not converted to another line end.
    EXPECT_EQ(after.substr(0, c.bytes.size()), c.bytes) << "the old bytes stay as they were";
    // Would appear if CR LF were put after a file that already ends in a lone CR, as in the first
    // two cases.
    EXPECT_EQ(after.find("\r\r\n"), std::string::npos) << "no line end inside another";
  }
}

TEST_F(ProgmanStore, AGroupFileACreationLeftUnlistedIsTakenAgain) {
  // A creation killed between its two writes: the file is there, no Group<n>= names it.
  ASSERT_EQ(Exec("[CreateGroup(Tools,TOOLS.GRP)]"), progman::kDone);
  // Title but no items: this is what an interrupted creation leaves behind. The second file has
  // the form of a made-up name, so both ways of choosing a file are covered.
  Put("WORK.GRP", "FOLVANE-GROUP 1\r\nTITLE\tWork\r\n");
  Put("PMG00001.GRP", "FOLVANE-GROUP 1\r\nTITLE\tHalf\r\n");
  ASSERT_EQ(Exec("[CreateGroup(Work,WORK.GRP)]"), progman::kDone);
  ASSERT_EQ(Exec("[CreateGroup(Other,\"a,b.GRP\")]"), progman::kDone);  // no DOS name: one is made
  std::vector<progman::Group> store = progman::ReadStore();
  ASSERT_EQ(store.size(), 3u);
  EXPECT_EQ(store[1].file, "WORK.GRP");
  EXPECT_EQ(store[2].file, "PMG00001.GRP");
  // The title Half has been replaced; the file is reused, not its old content.
  EXPECT_EQ(store[2].title, "Other");
  // An unlisted file that holds items, or is no group file, is never taken.
  Put("KEEP.GRP", "FOLVANE-GROUP 1\r\nTITLE\tKeep\r\nITEM\tA\tC:\\A.EXE\r\n");
  Put("NOTE.GRP", "not a group\r\n");
  ASSERT_EQ(Exec("[CreateGroup(Keep,KEEP.GRP)][CreateGroup(Note,NOTE.GRP)]"), progman::kDone);
  store = progman::ReadStore();
  // PMG00001.GRP is listed by now, so the next free numbers are used. The names asked for are
  // given up without an error, and both files below keep their bytes.
  EXPECT_EQ(store[3].file, "PMG00002.GRP");
  EXPECT_EQ(store[4].file, "PMG00003.GRP");
  EXPECT_EQ(Bytes("KEEP.GRP"), "FOLVANE-GROUP 1\r\nTITLE\tKeep\r\nITEM\tA\tC:\\A.EXE\r\n");
  EXPECT_EQ(Bytes("NOTE.GRP"), "not a group\r\n");
}

TEST_F(ProgmanStore, AGroupFileTheCallerMayNotWriteIsLeftAsItWas) {
  // Permissions mean nothing to root: the write runs as nobody in a child process, in a
  // Windows directory everyone may write, so that only the file's own permissions decide.
  ASSERT_EQ(getuid(), 0u) << "the test creates files of other users";
  // Opens each directory from the Windows directory up to and including the machine's root, since
  // the child needs to pass through all of them. The size test ends the walk at "/" if the root is
  // never met.
  for (std::string dir = Win(); dir.size() > 1; dir = fs::path(dir).parent_path().string()) {
    chmod(dir.c_str(), 0777);
    if (dir == tm_.Root()) break;
  }
  // The owner also serves as the file's group in chown below. With 0664, group 0 may write, but
  // the child has given up its groups and counts as "other".
  struct {
    const char* what;
    uid_t owner;
    mode_t mode;
    bool written;
  } cases[] = {
      {"another user's file, read-only to us", 0, 0644, false},
      {"another user's file, writable only to its group", 0, 0664, false},
      {"our own read-only file", 65534, 0444, false},
      {"another user's file, writable to us", 0, 0666, true},
      {"our own file", 65534, 0644, true},
  };
  const std::string old = "FOLVANE-GROUP 1\r\nTITLE\tG\r\n";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Put("PROGMAN.INI", "[Groups]\r\nGroup1=G.GRP\r\n");
    // The child must be able to write the list and the lock too; otherwise a failure could come
    // from them and say nothing about G.GRP.
    chmod((Win() + "/PROGMAN.INI").c_str(), 0666);
    chmod((Win() + "/.progman.lock").c_str(), 0666);
    Put("G.GRP", old);
    const std::string file = Win() + "/G.GRP";
    ASSERT_EQ(chown(file.c_str(), c.owner, c.owner), 0);
    ASSERT_EQ(chmod(file.c_str(), c.mode), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      // The order matters: once setuid has given up root, the groups can no longer be changed. The
      // exit codes 100 and 101 keep a failed setup apart from the status of the commands.
      if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0) _exit(100);
      // The child starts with a copy of the parent's memory, including profile data cached there,
      // and has to read the files afresh.
      profile::ClearCache();
      progman::Conversation conv;
      if (conv.Open(5000) != progman::kDone) _exit(101);
      // The exit code carries the status back to the parent. _exit ends the child without running
      // the test framework's exit handlers a second time.
      _exit(static_cast<int>(conv.Execute("[ShowGroup(G,1)][AddItem(C:\\B.EXE,B)]")));
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    struct stat st;
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    if (c.written) {
      EXPECT_EQ(WEXITSTATUS(status), progman::kDone);
      EXPECT_NE(Bytes("G.GRP"), old);
    } else {
      EXPECT_EQ(WEXITSTATUS(status), progman::kFailed);
      EXPECT_EQ(Bytes("G.GRP"), old);
      // The directory is open to everyone, so replacing the file by a renamed copy would work
      // despite its permissions. A changed owner or mode would show that, even with the same
      // bytes.
      EXPECT_EQ(st.st_uid, c.owner);
      EXPECT_EQ(st.st_mode & 07777, c.mode);
    }
  }
}

TEST_F(ProgmanStore, AReadOnlyGroupFileIsNeverRewritten) {
  ASSERT_EQ(Exec("[CreateGroup(G,G.GRP)]"), progman::kDone);
  const std::string old = Bytes("G.GRP");
  // Root can write a 0444 file all the same, so the refusal expected here cannot be left to the
  // system's own check when the tests run as root.
  ASSERT_EQ(chmod((Win() + "/G.GRP").c_str(), 0444), 0);
  EXPECT_EQ(Exec("[ShowGroup(G,1)][AddItem(C:\\B.EXE,B)]"), progman::kFailed);
  EXPECT_EQ(Bytes("G.GRP"), old);
}

TEST_F(ProgmanStore, AGroupFileOutsideTheWindowsDirectoryIsReadButNeverWritten) {
  tm_.WriteFile("C:\\FOLVANE\\OUT.GRP", "FOLVANE-GROUP 1\r\nTITLE\tOut\r\n");
  Put("PROGMAN.INI", "[Groups]\r\nGroup1=C:\\FOLVANE\\OUT.GRP\r\n");
  EXPECT_EQ(Titles(), std::vector<std::string>{"Out"});
  EXPECT_EQ(Exec("[ShowGroup(Out,1)][AddItem(C:\\B.EXE,B)]"), progman::kFailed);
  EXPECT_EQ(TestMachine::ReadHostFile(tm_.DriveHost('C') + "/FOLVANE/OUT.GRP"), "FOLVANE-GROUP 1\r\nTITLE\tOut\r\n");
}

TEST_F(ProgmanStore, TitlesThatReadAsSomethingElseListTheirOwnItems) {
  ASSERT_EQ(Exec("[CreateGroup(No Item,NOITEM.GRP)][AddItem(C:\\A.EXE,InNoItem)]"), progman::kDone);
  ASSERT_EQ(Exec("[CreateGroup(Progman,PM.GRP)][AddItem(C:\\B.EXE,InProgman)]"), progman::kDone);
  ASSERT_EQ(Exec("[CreateGroup(\"\"\"q\"\"\",Q.GRP)][AddItem(C:\\C.EXE,InQuoted)]"), progman::kDone);
  // Without quotes, PROGMAN asks for the list of groups, which is why a group of that title needs
  // another way to be asked for.
  EXPECT_EQ(Req("PROGMAN"), "No Item\r\nProgman\r\n\"q\"\r\n");
  // "PROGMAN" must lead to the group Progman: the spelling of a title may differ in case.
  struct {
    const char* title;
    const char* item;
  } cases[] = {{"No Item", "InNoItem"}, {"Progman", "InProgman"}, {"PROGMAN", "InProgman"}, {"\"q\"", "InQuoted"}};
  for (const auto& c : cases) {
    const std::string item = progman::RequestItem(c.title);
    EXPECT_NE(item, c.title) << "a title of this kind is asked for in quotes";
    // The item's name proves that the answer came from the right group and is not the list of
    // groups or an answer for some other item.
    EXPECT_NE(Req(item).find(std::string("\"") + c.item + "\""), std::string::npos) << c.title;
  }
  EXPECT_EQ(progman::RequestItem("Tools"), "Tools");
}

TEST_F(ProgmanStore, TheShowCommandsThatActivateAreOneTwoThreeAndFive) {
  ASSERT_EQ(Exec("[CreateGroup(A,A.GRP)][CreateGroup(B,B.GRP)]"), progman::kDone);
  for (int show = 1; show <= 8; ++show) {
    SCOPED_TRACE(show);
    const bool activates = show == 1 || show == 2 || show == 3 || show == 5;
    // A new conversation for each round, so the group made active in the last one has no
    // influence.
    progman::Conversation c;
    ASSERT_EQ(c.Open(1000), progman::kDone);
    // A is made active first, so a show command that does not activate leaves a known group behind
    // rather than none.
    ASSERT_EQ(c.Execute("[ShowGroup(A,1)][ShowGroup(B," + std::to_string(show) + ")]"), progman::kDone);
    EXPECT_EQ(c.ActiveGroup(), activates ? "B" : "A");
    ASSERT_EQ(c.Execute("[AddItem(C:\\X.EXE,Show" + std::to_string(show) + ")]"), progman::kDone);
    std::vector<progman::Group> store = progman::ReadStore();
    // Checks that AddItem follows the same group that ActiveGroup reports. Items pile up over the
    // rounds, so only the last one belongs to this round.
    const progman::Group& into = store[activates ? 1 : 0];
    ASSERT_FALSE(into.items.empty());
    EXPECT_EQ(into.items.back().name, "Show" + std::to_string(show));
  }
}

TEST_F(ProgmanStore, OnlyNumberedGroupKeysAndTitledFilesAreGroups) {
  // BARE.GRP is a sound group file, but its key has no number; UNTITLED.GRP has a numbered key but
  // no TITLE line. Each is skipped for one reason alone, and the group after them is still read.
  Put("PROGMAN.INI", "[Groups]\r\nGroup=BARE.GRP\r\nGroup1=UNTITLED.GRP\r\nGroup2=GOOD.GRP\r\n");
  Put("BARE.GRP", "FOLVANE-GROUP 1\r\nTITLE\tBare\r\n");
  Put("UNTITLED.GRP", "FOLVANE-GROUP 1\r\nITEM\tA\tC:\\A.EXE\r\n");
  Put("GOOD.GRP", "FOLVANE-GROUP 1\r\nTITLE\tGood\r\n");
  EXPECT_EQ(Titles(), std::vector<std::string>{"Good"});
  EXPECT_EQ(Req("PROGMAN"), "Good\r\n");
}

TEST_F(ProgmanStore, CreateGroupWithMoreThanTwoArgumentsIsRefused) {
  const std::string before = Bytes("WIN.INI");
  // Surplus arguments are not ignored: the whole command is refused, with quoted and with bare
  // arguments alike.
  EXPECT_EQ(Exec("[CreateGroup(\"A\",\"A.GRP\",\"x\")]"), progman::kRefused);
  EXPECT_EQ(Exec("[CreateGroup(\"A\",A.GRP,1,2)]"), progman::kRefused);
  EXPECT_TRUE(Titles().empty());
  EXPECT_FALSE(fs::exists(Win() + "/A.GRP"));
  // No group was ever created here, so even an empty list file would show that something was
  // written before the arguments were checked.
  EXPECT_FALSE(fs::exists(Win() + "/PROGMAN.INI"));
  EXPECT_EQ(Bytes("WIN.INI"), before);
}

}  // namespace
