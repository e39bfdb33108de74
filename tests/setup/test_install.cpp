// The installer's run from the start to the completion message: the script's sections
// in their order, the questions of the copy, the Program Manager conversation.
#include <sys/stat.h>

#include <filesystem>

#include "platform/progman.h"
#include "platform/vberror.h"
#include "tests/setup/SetupFixture.h"

namespace {

using namespace setuptest;
using testsupport::Box;

// Style of the overwrite question. The second button, No, is the default, so a hasty Enter keeps
// the old file.
constexpr int kQuestionNo = winapi::MB_YESNO | winapi::MB_ICONQUESTION | winapi::MB_DEFBUTTON2;
// Same buttons and the same default No, but with the exclamation icon: the question about a file
// that is not on the medium.
constexpr int kMissingStyle = winapi::MB_YESNO | winapi::MB_ICONEXCLAMATION | winapi::MB_DEFBUTTON2;

// Start of nearly all the scripts below. It ends with a line break, so a test can append its
// sections directly. DefPath has no drive: the dialog turns it into C:\PRODUCT.
const char* kHeader =
    "[SETUP]\n"
    "AppName=フォルベイン\n"
    "DefPath=PRODUCT\n";

// A test writes the script, puts files on the medium and queues the answers to the boxes in the
// order they will come up. All of that has to happen before Install, which returns only when the
// run is over.
class InstallTest : public SetupTest {};

// C:\PRODUCT does not exist here, so the question about creating it comes first. Tests that want
// to do without that question make the directory themselves.
TEST_F(InstallTest, ScriptWithoutCopiesOrDirectoriesStillCompletes) {
  Script(std::string(kHeader) + "[Progman]\nGroup=NO\n");
  boxes.Answer(IDYES).Answer(IDOK);  // create C:\PRODUCT; done
  EXPECT_EQ(Install(), setupapp::kExitDone);
  // The drive and the root were added to the script's bare PRODUCT.
  EXPECT_EQ(proposed, "C:\\PRODUCT");
  ASSERT_EQ(boxes.Count(), 2u);
  EXPECT_EQ(boxes.Boxes()[0].text, "ディレクトリが存在しません。作成してもよろしいですか？");
  // No MB_DEFBUTTON2 here, unlike the overwrite and missing-file questions: Yes is the default for
  // creating the destination.
  EXPECT_EQ(boxes.Boxes()[0].style, winapi::MB_YESNO | winapi::MB_ICONQUESTION);
  EXPECT_EQ(boxes.Boxes()[1].text, kDone);
  EXPECT_EQ(boxes.Boxes()[1].style, winapi::MB_OK | winapi::MB_ICONINFORMATION);
  for (const Box& b : boxes.Boxes()) EXPECT_EQ(b.title, "セットアップ");
  EXPECT_TRUE(IsDir("C:\\PRODUCT"));
  EXPECT_TRUE(link->calls.empty());  // Group=NO: no conversation at all
}

TEST_F(InstallTest, WholeScriptInItsOrder) {
  // The script is untidy on purpose: the count "2 files" must still be read as 2, and the blanks
  // around FOLVANE.HLP must not get into the path of the copy.
  Script(std::string(kHeader) +
         "[AppDir]\nFile=2 files\n1=FOLVANE\n2= FOLVANE.HLP \n"
         "[WinDir]\nFile=1\n1=FOLVANE.INI\n"
         "[SysDir]\nFile=1\n1=LHA.DLL\n"
         "[MakeDir]\nDir=2\n1=FORM\n2=TEMP\n"
         "[Progman]\nGroup=フォルベイン,FOLVANE.GRP\nFile=2\n"
         "1=フォルベイン,FOLVANE\n2=メモ帳,C:\\WINDOWS\\NOTEPAD.EXE\n");
  Put(kMedium + "\\FOLVANE", "program");
  Put(kMedium + "\\FOLVANE.HLP", "help");
  Put(kMedium + "\\FOLVANE.INI", "ini");
  Put(kMedium + "\\LHA.DLL", "dll");
  // Left in place, it would bring up the overwrite question, and only the completion message has
  // an answer queued.
  std::filesystem::remove(machine.HostPath("C:\\WINDOWS\\SYSTEM\\LHA.DLL"));  // the new machine's own
  machine.MakeDir("C:\\PRODUCT");
  boxes.Answer(IDOK);
  EXPECT_EQ(Install(), setupapp::kExitDone);
  EXPECT_EQ(boxes.Texts(), std::vector<std::string>{kDone});
  EXPECT_EQ(Bytes("C:\\PRODUCT\\FOLVANE"), "program");
  EXPECT_EQ(Bytes("C:\\PRODUCT\\FOLVANE.HLP"), "help");
  EXPECT_EQ(Bytes("C:\\WINDOWS\\FOLVANE.INI"), "ini");
  EXPECT_EQ(Bytes("C:\\WINDOWS\\SYSTEM\\LHA.DLL"), "dll");
  EXPECT_TRUE(IsDir("C:\\PRODUCT\\FORM"));
  EXPECT_TRUE(IsDir("C:\\PRODUCT\\TEMP"));
  // One conversation; every item command starts with the destination, even one that
  // names a file elsewhere.
  const std::vector<std::string> expected = {
      "topic ProgMan|Progman",
      "mode 2",
      "timeout 200",
      "execute [CreateGroup(フォルベイン,FOLVANE.GRP)]",
      "execute [ShowGroup(フォルベイン,1)]",
      "execute [AddItem(C:\\PRODUCT\\FOLVANE,フォルベイン)]",
      "execute [ShowGroup(フォルベイン,1)]",
      "execute [AddItem(C:\\PRODUCT\\C:\\WINDOWS\\NOTEPAD.EXE,メモ帳)]",
      "timeout 50",
      "mode 0",
  };
  // The whole list is compared, so the order counts: topic, link mode and the long timeout before
  // the first command, a ShowGroup before each AddItem, then the short timeout and mode 0 to
  // close. Timeouts are in tenths of a second, so 200 is 20 seconds.
  EXPECT_EQ(link->calls, expected);
  const std::vector<std::string> shown = {
      "フォルベイングループ|プログラムマネージャ|に作成しています。",
      "フォルベイン|フォルベイングループ|に作成しています。",
      "フォルベイン|フォルベイングループ|に作成しています。",
      "メモ帳|フォルベイングループ|に作成しています。",
      "メモ帳|フォルベイングループ|に作成しています。",
  };
  // The channel notes the progress fields once per execute, so five commands give five entries.
  // ShowGroup and AddItem of one item share the same text, which is why the item lines come in
  // pairs.
  EXPECT_EQ(link->progressAtExecute, shown);
  // The copies were shown as they went (source, target, action).
  auto seen = [&](const std::string& fields) {
    // The pump handler adds an entry each time messages are pumped, so one text may be there
    // several times. The tests therefore look for a text and do not compare the whole list.
    return std::find(progressSeen.begin(), progressSeen.end(), fields) != progressSeen.end();
  };
  EXPECT_TRUE(seen("C:\\MEDIA\\FOLVANE.HLP|C:\\PRODUCT\\FOLVANE.HLP|にコピーしています。"));
  EXPECT_TRUE(seen("C:\\MEDIA\\LHA.DLL|C:\\WINDOWS\\SYSTEM\\LHA.DLL|にコピーしています。"));
  // The progress window must be unregistered when the run ends, since the pump handler and the
  // channel read its labels through this pointer.
  EXPECT_EQ(setupapp::Global().progress, nullptr);
}

// The count is taken at its word: with File=3 and keys 1 and 2, two files are copied and the
// lookup of key 3 ends the run. The copies are not undone, and the MakeDir section is not reached.
TEST_F(InstallTest, CountLargerThanTheKeysStopsAtTheFirstMissingKey) {
  Script(std::string(kHeader) + "[AppDir]\nFile=3\n1=A.TXT\n2=B.TXT\n[MakeDir]\nDir=1\n1=FORM\n[Progman]\nGroup=NO\n");
  Put(kMedium + "\\A.TXT", "a");
  Put(kMedium + "\\B.TXT", "b");
  machine.MakeDir("C:\\PRODUCT");
  boxes.Answer(IDOK);
  EXPECT_EQ(Install(), setupapp::kExitStopped);
  // A single box: the failure replaces the completion message.
  EXPECT_EQ(boxes.Texts(), std::vector<std::string>{kReadFailure});
  EXPECT_EQ(boxes.Boxes()[0].style, winapi::MB_OK | winapi::MB_ICONEXCLAMATION);
  EXPECT_EQ(Bytes("C:\\PRODUCT\\A.TXT"), "a");  // the earlier files stay
  EXPECT_EQ(Bytes("C:\\PRODUCT\\B.TXT"), "b");
  EXPECT_FALSE(IsDir("C:\\PRODUCT\\FORM"));     // nothing after the failure
}

TEST_F(InstallTest, MissingNumberedKeysOfTheOtherSectionsEndTheRunToo) {
  // In turn: the second directory key is missing, the first item key is missing after the group
  // was made, and there is no Progman section at all, which is not the same as Group=NO.
  struct Case {
    const char* script;
  } cases[] = {
      {"[MakeDir]\nDir=2\n1=FORM\n[Progman]\nGroup=NO\n"},
      {"[Progman]\nGroup=G,G.GRP\nFile=1\n"},
      {"[AppDir]\nFile=0\n"},  // no Group
  };
  for (const Case& c : cases) {
    Script(std::string(kHeader) + c.script);
    machine.MakeDir("C:\\PRODUCT");
    boxes.Answer(IDOK);
    EXPECT_EQ(Install(), setupapp::kExitStopped) << c.script;
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{kReadFailure}) << c.script;
    // The box log must be emptied between rounds, or the next comparison would also see the text
    // of this one.
    boxes.Clear();
  }
  // The group was created before the missing item key; the conversation was closed.
  ASSERT_GE(link->calls.size(), 2u);
  // The link log is not cleared between rounds, but only the second script gets as far as a
  // conversation, so the last two calls are its closing ones.
  EXPECT_EQ(link->calls[link->calls.size() - 2], "timeout 50");
  EXPECT_EQ(link->calls.back(), "mode 0");
}

TEST_F(InstallTest, DestinationTypedWithTrailingBackslash) {
  Script(std::string(kHeader) + "[AppDir]\nFile=1\n1=A.TXT\n[MakeDir]\nDir=1\n1=FORM\n"
                                "[Progman]\nGroup=G,G.GRP\nFile=1\n1=A,A.TXT\n");
  Put(kMedium + "\\A.TXT", "a");
  boxes.Answer(IDYES).Answer(IDOK);
  EXPECT_EQ(Install("  C:\\APPS\\  "), setupapp::kExitDone);
  EXPECT_EQ(setupapp::Global().destDir, "C:\\APPS");
  EXPECT_EQ(Bytes("C:\\APPS\\A.TXT"), "a");
  EXPECT_TRUE(IsDir("C:\\APPS\\FORM"));
  EXPECT_NE(std::find(link->calls.begin(), link->calls.end(), "execute [AddItem(C:\\APPS\\A.TXT,A)]"),
            link->calls.end());
}

// The first title contains ")][", which unquoted would close the AddItem command and begin a
// CreateGroup of its own. The second item has quotes inside its command line, which must be
// doubled within the quoted argument.
TEST_F(InstallTest, AnItemTitleOrCommandThatCouldEndItsArgumentIsSentInQuotes) {
  Script(std::string(kHeader) + "[Progman]\nGroup=ツール(A),TOOLS.GRP\nFile=2\n"
                                "1=報告書)][CreateGroup(侵入,A.TXT\n2=Memo,MEMO.EXE \"b c\"\n");
  boxes.Answer(IDOK);
  machine.MakeDir("C:\\PRODUCT");
  EXPECT_EQ(Install(), setupapp::kExitDone);
  // Three calls to open, one CreateGroup, two commands for each of the two items and two calls to
  // close: 3 + 1 + 4 + 2 = 10.
  ASSERT_EQ(link->calls.size(), 10u);
  // Leaves out the first four calls and the closing two, so that only the ShowGroup and AddItem
  // pairs remain.
  const std::vector<std::string> sent(link->calls.begin() + 4, link->calls.end() - 2);
  EXPECT_EQ(sent, (std::vector<std::string>{
                      "execute [ShowGroup(\"ツール(A)\",1)]",
                      "execute [AddItem(C:\\PRODUCT\\A.TXT,\"報告書)][CreateGroup(侵入\")]",
                      "execute [ShowGroup(\"ツール(A)\",1)]",
                      "execute [AddItem(\"C:\\PRODUCT\\MEMO.EXE \"\"b c\"\"\",Memo)]",
                  }));
  // Each is one item of that title in that group for the service.
  for (size_t i = 1; i < sent.size(); i += 2) {
    // The odd entries are the AddItem commands. substr(8) cuts off the log's own "execute " prefix
    // before the service's parser gets the text.
    std::vector<progman::Command> parsed;
    ASSERT_TRUE(progman::ParseCommands(sent[i].substr(8), parsed)) << sent[i];
    ASSERT_EQ(parsed.size(), 1u);
    ASSERT_EQ(parsed[0].args.size(), 2u);
  }
  std::vector<progman::Command> parsed;
  ASSERT_TRUE(progman::ParseCommands(sent[1].substr(8), parsed));
  // The parser gives the title back without quotes, exactly as it stood in the script.
  EXPECT_EQ(parsed[0].args[1], "報告書)][CreateGroup(侵入");
}

TEST_F(InstallTest, MissingSourceAnsweredYesSkipsTheFile) {
  Script(std::string(kHeader) + "[AppDir]\nFile=3\n1=A.TXT\n2=GONE.TXT\n3=C.TXT\n[Progman]\nGroup=NO\n");
  Put(kMedium + "\\A.TXT", "a");
  Put(kMedium + "\\C.TXT", "c");
  machine.MakeDir("C:\\PRODUCT");
  boxes.Answer(IDYES).Answer(IDOK);
  EXPECT_EQ(Install(), setupapp::kExitDone);
  ASSERT_EQ(boxes.Count(), 2u);
  // The message gives the name as the script has it, without the path on the medium.
  EXPECT_EQ(boxes.Boxes()[0].text, "セットアップに必要なファイル(GONE.TXT)が有りません。セットアップを継続しますか？");
  EXPECT_EQ(boxes.Boxes()[0].style, kMissingStyle);
  EXPECT_EQ(boxes.Boxes()[0].title, "セットアップ");
  EXPECT_EQ(boxes.Boxes()[1].text, kDone);
  EXPECT_EQ(Bytes("C:\\PRODUCT\\A.TXT"), "a");
  // Bytes returns this marker when the file cannot be read, so an absent file is told apart from
  // an empty one.
  EXPECT_EQ(Bytes("C:\\PRODUCT\\GONE.TXT"), "<missing>");
  EXPECT_EQ(Bytes("C:\\PRODUCT\\C.TXT"), "c");
}

// The same script as in the Yes case, but No stops the run at the second file: the third is not
// copied although it is on the medium.
TEST_F(InstallTest, MissingSourceAnsweredNoEndsAtOnce) {
  Script(std::string(kHeader) + "[AppDir]\nFile=3\n1=A.TXT\n2=GONE.TXT\n3=C.TXT\n[Progman]\nGroup=NO\n");
  Put(kMedium + "\\A.TXT", "a");
  Put(kMedium + "\\C.TXT", "c");
  machine.MakeDir("C:\\PRODUCT");
  boxes.Answer(IDNO);
  EXPECT_EQ(Install(), setupapp::kExitStopped);
  EXPECT_EQ(boxes.Count(), 1u);  // no completion message
  EXPECT_EQ(Bytes("C:\\PRODUCT\\A.TXT"), "a");  // what was copied stays
  EXPECT_EQ(Bytes("C:\\PRODUCT\\C.TXT"), "<missing>");
}

TEST_F(InstallTest, ExistingTargetAnsweredNoIsKeptAndYesIsReplaced) {
  Script(std::string(kHeader) + "[AppDir]\nFile=2\n1=A.TXT\n2=B.TXT\n[Progman]\nGroup=NO\n");
  Put(kMedium + "\\A.TXT", "new a");
  Put(kMedium + "\\B.TXT", "new b");
  // Writing the old files also makes C:\PRODUCT, so the first box is already the overwrite
  // question.
  Put("C:\\PRODUCT\\A.TXT", "old a");
  Put("C:\\PRODUCT\\B.TXT", "old b");
  // One answer for each file in script order, then the completion message. No on the first file
  // must not stop the second from being copied.
  boxes.Answer(IDNO).Answer(IDYES).Answer(IDOK);
  EXPECT_EQ(Install(), setupapp::kExitDone);
  ASSERT_EQ(boxes.Count(), 3u);
  EXPECT_EQ(boxes.Boxes()[0].text, "C:\\PRODUCT\\A.TXT を上書きしてもよろしいですか？");
  EXPECT_EQ(boxes.Boxes()[0].style, kQuestionNo);
  EXPECT_EQ(boxes.Boxes()[1].text, "C:\\PRODUCT\\B.TXT を上書きしてもよろしいですか？");
  EXPECT_EQ(Bytes("C:\\PRODUCT\\A.TXT"), "old a");
  EXPECT_EQ(Bytes("C:\\PRODUCT\\B.TXT"), "new b");
}

// A target that cannot be written (read-only) is reported and the next file follows;
// the old target stays as it was.
TEST_F(InstallTest, CopyError75IsReportedAndTheNextFileFollows) {
  Script(std::string(kHeader) + "[AppDir]\nFile=2\n1=A.TXT\n2=B.TXT\n[Progman]\nGroup=NO\n");
  Put(kMedium + "\\A.TXT", "new a");
  Put(kMedium + "\\B.TXT", "b");
  // WriteFile returns the path on the host, which chmod needs: it knows nothing of the DOS path.
  const std::string host = machine.WriteFile("C:\\PRODUCT\\A.TXT", "old a");
  chmod(host.c_str(), 0444);
  // Yes to overwriting, OK to the report that the copy failed, OK to the completion message. The
  // failure comes only after the user has agreed to replace the file.
  boxes.Answer(IDYES).Answer(IDOK).Answer(IDOK);
  EXPECT_EQ(Install(), setupapp::kExitDone);
  ASSERT_EQ(boxes.Count(), 3u);
  EXPECT_EQ(boxes.Boxes()[1].text, "ファイル(A.TXT)のコピーができません。");
  EXPECT_EQ(boxes.Boxes()[1].style, winapi::MB_OK | winapi::MB_ICONINFORMATION);
  EXPECT_EQ(boxes.Boxes()[1].title, "セットアップ");
  EXPECT_EQ(boxes.Boxes()[2].text, kDone);
  EXPECT_EQ(Bytes("C:\\PRODUCT\\A.TXT"), "old a");
  EXPECT_EQ(Bytes("C:\\PRODUCT\\B.TXT"), "b");
}

// Any other copy error shows the run time's text under its own title and ends.
TEST_F(InstallTest, OtherCopyErrorShowsTheRunTimeTextAndEnds) {
  Script(std::string(kHeader) + "[SysDir]\nFile=2\n1=A.DLL\n2=B.DLL\n[Progman]\nGroup=NO\n");
  Put(kMedium + "\\A.DLL", "a");
  Put(kMedium + "\\B.DLL", "b");
  machine.MakeDir("C:\\PRODUCT");
  // The machine description is changed as a copy and set again as a whole. Only the system
  // directory moves; it is not created, so the first copy fails with path not found.
  machine::Machine m = machine::Current();
  m.systemDir = "C:\\NOSYS";  // a system directory that is not there
  machine::SetCurrent(m);
  boxes.Answer(IDOK);
  EXPECT_EQ(Install(), setupapp::kExitStopped);
  // One box for two files: the run ends at the first error, without trying B.DLL and without a
  // completion message.
  ASSERT_EQ(boxes.Count(), 1u);
  EXPECT_EQ(boxes.Boxes()[0].text, vberror::Text(vberror::kPathNotFound));
  EXPECT_EQ(boxes.Boxes()[0].title, "SETUP");
  EXPECT_EQ(boxes.Boxes()[0].style, winapi::MB_OK);
}

TEST_F(InstallTest, FileNamesWithSubdirectoriesGetThemInTheTarget) {
  // The AppDir files are copied before the MakeDir section is read, so the copy itself has to make
  // FORM and FORM\SUB. When MakeDir then comes to FORM, it is already there.
  Script(std::string(kHeader) + "[AppDir]\nFile=2\n1=FORM\\TEXT.TXT\n2=FORM\\SUB\\A.TXT\n[MakeDir]\nDir=1\n1=FORM\n"
                                "[Progman]\nGroup=NO\n");
  Put(kMedium + "\\FORM\\TEXT.TXT", "template");
  Put(kMedium + "\\FORM\\SUB\\A.TXT", "a");
  machine.MakeDir("C:\\PRODUCT");
  boxes.Answer(IDOK);
  EXPECT_EQ(Install(), setupapp::kExitDone);
  EXPECT_EQ(Bytes("C:\\PRODUCT\\FORM\\TEXT.TXT"), "template");
  EXPECT_EQ(Bytes("C:\\PRODUCT\\FORM\\SUB\\A.TXT"), "a");
  EXPECT_EQ(boxes.Texts(), std::vector<std::string>{kDone});  // an existing MakeDir entry is not reported
}

// Names that would leave their directory are refused as an unreadable script.
TEST_F(InstallTest, NamesClimbingOutOfTheirDirectoryAreRefused) {
  // Each section begins with a harmless entry and has the bad one second: a step up with "..", a
  // path with a drive, a path from the root, and a climb hidden in the middle. From C:\PRODUCT,
  // FORM\..\..\OUT would end at C:\OUT.
  const char* sections[] = {
      "[AppDir]\nFile=2\n1=A.TXT\n2=..\\WINDOWS\\WIN.INI\n",
      "[WinDir]\nFile=2\n1=A.TXT\n2=C:\\AUTOEXEC.BAT\n",
      "[SysDir]\nFile=2\n1=A.TXT\n2=\\A.TXT\n",
      "[MakeDir]\nDir=2\n1=FORM\n2=FORM\\..\\..\\OUT\n",
  };
  Put(kMedium + "\\A.TXT", "a");
  Put("C:\\WINDOWS\\WIN.INI", "keep");
  machine.MakeDir("C:\\PRODUCT");
  for (const char* section : sections) {
    Script(std::string(kHeader) + section + "[Progman]\nGroup=NO\n");
    // Only the last text of a round is compared, so it does not matter whether other boxes come
    // before the refusal.
    boxes.AcceptAny();
    EXPECT_EQ(Install(), setupapp::kExitStopped) << section;
    EXPECT_EQ(boxes.Texts().back(), kReadFailure) << section;
    boxes.Clear();
  }
  EXPECT_EQ(Bytes("C:\\WINDOWS\\WIN.INI"), "keep");
  EXPECT_FALSE(IsDir("C:\\OUT"));
}

// A MakeDir entry whose parent is missing too gets every level, as does a destination
// typed with levels missing; the run goes on to the end.
TEST_F(InstallTest, DirectoriesWithMissingParentsAreMadeWithAllTheirLevels) {
  Script(std::string(kHeader) + "[AppDir]\nFile=1\n1=A.TXT\n[MakeDir]\nDir=2\n1=DATA\\LOG\\OLD\n2=TEMP\n"
                                "[Progman]\nGroup=NO\n");
  Put(kMedium + "\\A.TXT", "a");
  // A single Yes covers all three missing levels of the destination; there is no question for each
  // level.
  boxes.Answer(IDYES).Answer(IDOK);
  EXPECT_EQ(Install("C:\\APPS\\NEW\\PRODUCT"), setupapp::kExitDone);
  EXPECT_EQ(boxes.Texts(), (std::vector<std::string>{"ディレクトリが存在しません。作成してもよろしいですか？", kDone}));
  EXPECT_EQ(Bytes("C:\\APPS\\NEW\\PRODUCT\\A.TXT"), "a");
  EXPECT_TRUE(IsDir("C:\\APPS\\NEW\\PRODUCT\\DATA\\LOG\\OLD"));
  EXPECT_TRUE(IsDir("C:\\APPS\\NEW\\PRODUCT\\TEMP"));
}

// A mistyped destination is reported and stays in the dialog; the corrected one is used.
TEST_F(InstallTest, MistypedDestinationIsCorrectedInTheDialog) {
  Script(std::string(kHeader) + "[AppDir]\nFile=1\n1=A.TXT\n[Progman]\nGroup=NO\n");
  Put(kMedium + "\\A.TXT", "a");
  // In order: two error reports for the typing mistakes, the question about creating C:\PRODUCT,
  // and the completion message.
  boxes.Answer(IDOK).Answer(IDOK).Answer(IDYES).Answer(IDOK);
  const int code = Install("C:\\PRODUCT", [](setupapp::frmDest& d) {
    // Runs inside the dialog before Install types the right path. The drive X: is not available;
    // the bare PRODUCT is refused as a bad file name, although the same text as the script's
    // DefPath is completed to C:\PRODUCT.
    for (const char* typo : {"X:\\PRODUCT", "PRODUCT"}) {
      d.txtDest->clear();
      QTest::keyClicks(d.txtDest, typo);
      QTest::mouseClick(d.cmdStart, Qt::LeftButton);
      EXPECT_TRUE(d.isVisible()) << typo;
      // The rejected text must stay in the field, so that the user can correct it instead of
      // typing it again.
      EXPECT_EQ(d.txtDest->text().toStdString(), typo);
    }
  });
  EXPECT_EQ(code, setupapp::kExitDone);
  EXPECT_EQ(boxes.Texts(), (std::vector<std::string>{vberror::Text(vberror::kDeviceUnavailable),
                                                     vberror::Text(vberror::kBadFileName),
                                                     "ディレクトリが存在しません。作成してもよろしいですか？", kDone}));
  EXPECT_EQ(Bytes("C:\\PRODUCT\\A.TXT"), "a");
}

TEST_F(InstallTest, DirectoryThatCannotBeMadeIsReportedAndEnds) {
  Script(std::string(kHeader) + "[MakeDir]\nDir=1\n1=FORM\n[Progman]\nGroup=NO\n");
  // Creates C:\PRODUCT along the way and occupies the name FORM with a file. A directory of that
  // name would be accepted silently; a file is an error that ends the run.
  Put("C:\\PRODUCT\\FORM", "a file in the way");  // not a directory
  boxes.Answer(IDOK);
  EXPECT_EQ(Install(), setupapp::kExitStopped);
  ASSERT_EQ(boxes.Count(), 1u);
  EXPECT_EQ(boxes.Boxes()[0].text, vberror::Text(vberror::kPathFileAccess));
  EXPECT_EQ(boxes.Boxes()[0].title, "セットアップ");
}

TEST_F(InstallTest, ConversationThatCannotBeOpenedIsReported) {
  Script(std::string(kHeader) + "[Progman]\nGroup=G,G.GRP\nFile=1\n1=A,A.EXE\n");
  machine.MakeDir("C:\\PRODUCT");
  // The recording channel returns this error when the link mode is set to manual, that is, when
  // the conversation is opened.
  link->failOpen = setupapp::kNoApplicationResponded;
  boxes.Answer(IDOK);
  EXPECT_EQ(Install(), setupapp::kExitStopped);
  EXPECT_EQ(boxes.Texts(), std::vector<std::string>{vberror::Text(setupapp::kNoApplicationResponded)});
  // rfind with position 0 matches only at the start of the string, so this says that no command
  // was sent after the failed opening.
  for (const std::string& call : link->calls) EXPECT_EQ(call.rfind("execute", 0), std::string::npos) << call;
}

TEST_F(InstallTest, RefusedCommandIsReportedAndTheConversationCloses) {
  Script(std::string(kHeader) + "[Progman]\nGroup=G,G.GRP\nFile=1\n1=A,A.EXE\n");
  machine.MakeDir("C:\\PRODUCT");
  // Fails each execute, so the first command, CreateGroup, is already refused.
  link->failExecute = 285;
  boxes.Answer(IDOK);
  EXPECT_EQ(Install(), setupapp::kExitStopped);
  EXPECT_EQ(boxes.Texts(), std::vector<std::string>{vberror::Text(285)});
  // The link must be closed on the error path too, not only after a complete run.
  EXPECT_EQ(link->calls.back(), "mode 0");
}

// Without a Program Manager service plugged in, a group cannot be made: the run says
// so instead of reporting success.
TEST_F(InstallTest, DefaultEndpointAnswersThatNoApplicationResponded) {
  // A null factory brings in the default channel instead of the recording one. The fixture's
  // destructor puts back the factory that was there before the test.
  setupapp::SetShellChannelFactory(nullptr);
  Script(std::string(kHeader) + "[Progman]\nGroup=G,G.GRP\n");
  machine.MakeDir("C:\\PRODUCT");
  boxes.Answer(IDOK);
  EXPECT_EQ(Install(), setupapp::kExitStopped);
  EXPECT_EQ(boxes.Texts(), std::vector<std::string>{vberror::Text(setupapp::kNoApplicationResponded)});
}

TEST_F(InstallTest, MissingNameOrDefaultPathEndsBeforeAnyWindow) {
  // The first script has no AppName, the second no DefPath. In the third, an AppName of "*" is
  // treated like a missing one.
  const char* scripts[] = {"[SETUP]\nDefPath=FOLVANE\n", "[SETUP]\nAppName=X\n", "[SETUP]\nAppName=*\nDefPath=A\n"};
  for (const char* s : scripts) {
    Script(s);
    boxes.Answer(IDOK);
    // StartSetup is called directly and not through Install, because no dialog may appear that
    // would need an answer.
    EXPECT_FALSE(setupapp::StartSetup(kMedium)) << s;
    EXPECT_TRUE(setupapp::Ended());
    // Calling RunSetup after a failed start only returns the stop code; the check of the texts
    // below shows that it adds no second box.
    EXPECT_EQ(setupapp::RunSetup(), setupapp::kExitStopped);
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{kReadFailure}) << s;
    boxes.Clear();
  }
  // No script at all.
  ASSERT_EQ(dosfs::DeleteFile(kMedium + "\\SETUP.INI"), 0);
  // A missing SETUP.INI is reported with the same message as an incomplete one.
  boxes.Answer(IDOK);
  EXPECT_FALSE(setupapp::StartSetup(kMedium));
  EXPECT_EQ(boxes.Texts(), std::vector<std::string>{kReadFailure});
}

}  // namespace
