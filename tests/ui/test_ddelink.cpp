// The conversation endpoint: link properties, execute and request against the Program
// Manager service, and the platform's error numbers for what goes wrong.
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/progman.h"
#include "platform/vberror.h"
#include "tests/support/StoreLockHolder.h"
#include "tests/support/TestMachine.h"
#include "tests/ui/QtApp.h"
#include "ui/ddelink.h"

namespace {

// Gives each test a TestMachine of its own and records in seen_, in order, what the link observer
// reports.
class DdeLinkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testui::EnsureApp();
    ui::SetLinkObserver([this](const std::string& op, const std::string& text) { seen_.emplace_back(op, text); });
  }
  // The observer holds a pointer to this fixture, so it is taken away before the fixture is
  // destroyed.
  void TearDown() override { ui::SetLinkObserver(nullptr); }

  std::string LockFile() const { return tm_.DriveHost('C') + "/WINDOWS/.progman.lock"; }

  // OpenProgmanLink and CloseProgmanLink as the program does them.
  int Open(ui::DdeLink& link, const std::string& item) {
    // The topic and item come first because switching to LINK_MANUAL is what opens the
    // conversation, and its result is the one returned. The time-out set afterwards therefore
    // applies only to what follows the opening.
    link.SetLinkTopic("ProgMan|Progman");
    // "No Item" is a marker for the caller's side: the endpoint then keeps the item it had.
    if (item != "No Item") link.SetLinkItem(item);
    int err = link.SetLinkMode(ui::LINK_MANUAL);
    // The unit is a tenth of a second: 200 is 20 seconds.
    link.SetLinkTimeout(200);
    return err;
  }
  void Close(ui::DdeLink& link) {
    // Back to 50, the value a new endpoint starts with.
    link.SetLinkTimeout(50);
    link.SetLinkMode(ui::LINK_NONE);
  }

  testsupport::TestMachine tm_;
  std::vector<std::pair<std::string, std::string>> seen_;
};

TEST_F(DdeLinkTest, TheExchangesOfTheProgramAndTheirAnswers) {
  QWidget owner;
  // Both endpoints are children of owner, which deletes them at the end of the test.
  auto* label = new ui::DdeLink(&owner);
  auto* txtPm = new ui::DdeLink(&owner);
  owner.show();
  // Showing a window shows its children too, except those hidden explicitly, so the endpoint must
  // have hidden itself.
  EXPECT_FALSE(label->isVisible()) << "an invisible control";
  EXPECT_EQ(label->LinkMode(), ui::LINK_NONE);
  EXPECT_EQ(label->LinkTimeout(), 50);

  // Creating a group.
  ASSERT_EQ(Open(*label, "No Item"), 0);
  EXPECT_EQ(label->LinkExecute("[CreateGroup(Tools,Tools.GRP)]"), 0);
  Close(*label);
  EXPECT_EQ(label->LinkMode(), ui::LINK_NONE);
  // Registering an item: two commands in one conversation.
  ASSERT_EQ(Open(*label, "No Item"), 0);
  // AddItem goes into the active group, so ShowGroup has to come first in the same conversation;
  // without an active group it is refused.
  EXPECT_EQ(label->LinkExecute("[ShowGroup(Tools,1)]"), 0);
  EXPECT_EQ(label->LinkExecute("[AddItem(C:\\APPS\\MEMO.EXE,Memo)]"), 0);
  Close(*label);
  // The group list and a group's items arrive as the endpoint's text.
  txtPm->SetText("");
  // The item chooses the answer: PROGMAN asks for the list of groups, a group's name for that
  // group and its items.
  ASSERT_EQ(Open(*txtPm, "PROGMAN"), 0);
  EXPECT_EQ(txtPm->LinkRequest(), 0);
  Close(*txtPm);
  EXPECT_EQ(txtPm->Text(), "Tools\r\n");
  ASSERT_EQ(Open(*txtPm, "Tools"), 0);
  EXPECT_EQ(txtPm->LinkRequest(), 0);
  Close(*txtPm);
  EXPECT_EQ(txtPm->Text(), "\"Tools\",C:\\WINDOWS\\TOOLS.GRP,1\r\n"
                           "\"Memo\",\"C:\\APPS\\MEMO.EXE\",,C:\\APPS\\MEMO.EXE,16,16,0,0,0\r\n");

  // An opening is recorded with its topic, a request with its item and a closing with an empty
  // text. The item already set at the opening is not reported there, and changes of text or
  // time-out leave no entry. Four conversations make 13 entries.
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"open", "ProgMan|Progman"},   {"execute", "[CreateGroup(Tools,Tools.GRP)]"},
      {"close", ""},                 {"open", "ProgMan|Progman"},
      {"execute", "[ShowGroup(Tools,1)]"}, {"execute", "[AddItem(C:\\APPS\\MEMO.EXE,Memo)]"},
      {"close", ""},                 {"open", "ProgMan|Progman"},
      {"request", "PROGMAN"},        {"close", ""},
      {"open", "ProgMan|Progman"},   {"request", "Tools"},
      {"close", ""},
  };
  EXPECT_EQ(seen_, expected);
}

TEST_F(DdeLinkTest, FailuresAreThePlatformsErrorNumbers) {
  ui::DdeLink link;
  // A new endpoint has no conversation, so commands fail before any topic matters.
  EXPECT_EQ(link.LinkExecute("[CreateGroup(A,A.GRP)]"), vberror::kDdeNoChannel);
  EXPECT_EQ(link.LinkRequest(), vberror::kDdeNoChannel);
  EXPECT_EQ(link.SetLinkMode(ui::LINK_MANUAL), vberror::kDdeBadTopic);  // no topic
  // A topic needs both parts around the bar; the application alone counts as a bad topic, not as a
  // missing application.
  link.SetLinkTopic("ProgMan");
  EXPECT_EQ(link.SetLinkMode(ui::LINK_MANUAL), vberror::kDdeBadTopic);
  link.SetLinkTopic("Excel|Sheet1");
  EXPECT_EQ(link.SetLinkMode(ui::LINK_MANUAL), vberror::kDdeNoApplication);
  EXPECT_EQ(link.LinkMode(), ui::LINK_NONE);
  EXPECT_EQ(link.SetLinkMode(4), vberror::kInvalidPropertyValue);
  EXPECT_EQ(link.SetLinkTimeout(-2), vberror::kInvalidPropertyValue);
  // The refused value leaves the earlier time-out in place.
  EXPECT_EQ(link.LinkTimeout(), 50);

  link.SetLinkTopic("progman|PROGMAN");  // names are matched without regard to case
  ASSERT_EQ(link.SetLinkMode(ui::LINK_MANUAL), 0);
  EXPECT_EQ(link.LinkExecute("[ShowGroup(Missing,1)]"), vberror::kDdeRefused);
  EXPECT_EQ(link.LinkExecute("[AddItem(C:\\A.EXE,A)]"), vberror::kDdeRefused);  // no active group
  // This text is a marker: a refused request must not overwrite it.
  link.SetText("before");
  link.SetLinkItem("Missing");
  EXPECT_EQ(link.LinkRequest(), vberror::kDdeRefused);
  EXPECT_EQ(link.Text(), "before");
  link.SetLinkItem("");
  EXPECT_EQ(link.LinkRequest(), vberror::kDdeRefused);
  // None of the refused commands may have left anything in the store.
  EXPECT_TRUE(progman::ReadStore().empty());
  // Changing the topic ends the conversation.
  link.SetLinkTopic("ProgMan|Progman");
  // The new topic differs from the old one only in case, and setting it still ends the
  // conversation.
  EXPECT_EQ(link.LinkMode(), ui::LINK_NONE);
  EXPECT_EQ(link.LinkExecute("[CreateGroup(A,A.GRP)]"), vberror::kDdeNoChannel);

  for (int n : {282, 285, 286, 293, 297, 380}) {
    EXPECT_FALSE(vberror::Text(n).empty());
    // The bracketed number, such as "(282)", marks a number without a text of its own, so finding
    // it means that the text is missing.
    EXPECT_EQ(vberror::Text(n).find("(" + std::to_string(n) + ")"), std::string::npos) << n << " has no own text";
  }
}

TEST_F(DdeLinkTest, OpeningWaitsAtMostTheTimeOutForAnotherProgramsConversation) {
  ui::DdeLink link;
  link.SetLinkTopic("ProgMan|Progman");
  ASSERT_EQ(link.SetLinkTimeout(1), 0);  // a tenth of a second
  {
    // The holder has the lock until the end of this block, which is what lets the second opening
    // succeed.
    testsupport::StoreLockHolder other;  // another program in the middle of a conversation
    ASSERT_TRUE(other.Held());
    EXPECT_EQ(link.SetLinkMode(ui::LINK_MANUAL), vberror::kDdeTimeout);
    EXPECT_EQ(link.LinkMode(), ui::LINK_NONE);
    // An opening that timed out leaves no half-open conversation behind.
    EXPECT_EQ(link.LinkExecute("[CreateGroup(A,A.GRP)]"), vberror::kDdeNoChannel);
  }
  // The endpoint keeps its topic after the failure and can simply be opened again.
  EXPECT_EQ(link.SetLinkMode(ui::LINK_MANUAL), 0);
  EXPECT_EQ(link.LinkExecute("[CreateGroup(A,A.GRP)]"), 0);
}

TEST_F(DdeLinkTest, DestroyingAnOpenEndpointEndsItsConversation) {
  auto owner = std::make_unique<QWidget>();
  auto* link = new ui::DdeLink(owner.get());
  link->SetLinkTopic("ProgMan|Progman");
  ASSERT_EQ(link->SetLinkMode(ui::LINK_MANUAL), 0);
  // A separate open() gives an independent holder for flock, so it conflicts with the endpoint's
  // lock even within one process.
  int fd = open(LockFile().c_str(), O_RDWR);
  ASSERT_GE(fd, 0);
  // LOCK_NB makes the attempt fail at once; a blocking one would wait here for a lock that this
  // same thread has to release.
  EXPECT_NE(flock(fd, LOCK_EX | LOCK_NB), 0) << "held while the conversation is open";
  owner.reset();  // the owner window goes, and its controls with it
  // Getting the lock now proves that the destructor released it, not merely that the object is
  // gone.
  EXPECT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0);
  close(fd);
  // The destructor reports the closing too, which the observer still hears because TearDown has
  // not run yet.
  EXPECT_EQ(seen_.back(), (std::pair<std::string, std::string>{"close", ""}));
}

}  // namespace
