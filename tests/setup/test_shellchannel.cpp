// The installer's Program Manager channel through the windowing layer's endpoint: the
// group and items of a script end up in the Program Manager service's store.
#include "platform/progman.h"
#include "setup/shellchannel.h"
#include "tests/setup/SetupFixture.h"

namespace {

using namespace setuptest;

// Ends in a newline, so a test can append its next section directly. DefPath carries no drive; the
// installation goes to C:\PRODUCT.
const char* kHeader =
    "[SETUP]\n"
    "AppName=フォルベイン\n"
    "DefPath=PRODUCT\n";

class ShellChannelTest : public SetupTest {
 protected:
  // The factory outlives a single test, so the one replaced here is kept and put back by the
  // destructor.
  ShellChannelTest() { previous_ = setupapp::SetShellChannelFactory(setupapp::MakeDdeShellChannel); }
  ~ShellChannelTest() override { setupapp::SetShellChannelFactory(previous_); }

 private:
  setupapp::ShellChannelFactory previous_;
};

TEST_F(ShellChannelTest, TheScriptsGroupAndItemsAreRegistered) {
  Script(std::string(kHeader) +
         "[Progman]\nGroup=フォルベイン,FOLVANE.GRP\nFile=2\n1=フォルベイン,FOLVANE\n2=ヘルプ(H),FOLVANE.HLP\n");
  // Made beforehand so that no question about creating it comes up; the single IDOK then answers
  // the completion box.
  machine.MakeDir("C:\\PRODUCT");
  boxes.Answer(IDOK);
  EXPECT_EQ(Install(), setupapp::kExitDone);
  EXPECT_EQ(boxes.Texts(), std::vector<std::string>{kDone});
  std::vector<progman::Group> store = progman::ReadStore();
  ASSERT_EQ(store.size(), 1u);
  EXPECT_EQ(store[0].title, "フォルベイン");
  EXPECT_EQ(store[0].file, "FOLVANE.GRP");
  ASSERT_EQ(store[0].items.size(), 2u);
  EXPECT_EQ(store[0].items[0].name, "フォルベイン");
  // The script's bare name is stored joined to the destination: FOLVANE becomes
  // C:\PRODUCT\FOLVANE.
  EXPECT_EQ(store[0].items[0].command, "C:\\PRODUCT\\FOLVANE");
  EXPECT_EQ(store[0].items[1].name, "ヘルプ(H)");
  EXPECT_EQ(store[0].items[1].command, "C:\\PRODUCT\\FOLVANE.HLP");
}

}  // namespace
