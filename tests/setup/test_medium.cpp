// Folvane's own installation medium (build/medium) installed into a fresh machine from
// a CD-ROM drive through the real Program Manager service, and the installed copy
// started. The group the script creates is then in the service's store, in the
// desktop's application menu and in the Program Manager window.
#include <QApplication>
#include <QListWidget>
#include <filesystem>

#include "frame/frmMDI.h"
#include "frame/registry.h"
#include "platform/progman.h"
#include "progman/frmPm.h"
#include "tests/setup/RunProgram.h"
#include "tests/setup/SetupFixture.h"
#include "tests/support/ProgramFixture.h"
#include "ui/odlistbox.h"

namespace {

using namespace setuptest;

class MediumTest : public SetupTest {
 protected:
  MediumTest() {
    previous_ = setupapp::SetShellChannelFactory(setupapp::MakeDdeShellChannel);
    testsupport::ResetProcessState();
  }
  ~MediumTest() override {
    setupapp::SetShellChannelFactory(previous_);
    testsupport::ResetProcessState();
  }

  // desktop-file-validate's remarks on a file ("" when it accepts it without one).
  std::string Validate(const std::string& path) const {
    const ProgramResult r = RunProgram(machine.Root(), {"desktop-file-validate", path});
    if (r.status == 0) return r.out + r.err;
    return "exit " + std::to_string(r.status) + ": " + r.out + r.err;
  }
  static std::vector<std::string> Lines(const ui::ODListBox* list) {
    std::vector<std::string> out;
    for (int i = 0; i < list->ListCount(); ++i) out.push_back(list->List(i));
    return out;
  }

 private:
  setupapp::ShellChannelFactory previous_;
};

TEST_F(MediumTest, InstallsFolvaneAndTheInstalledCopyStarts) {
  machine.AddDrive('D', "cdrom", "FOLVANE", "", MEDIUM_DIR);
  machine.MakeDir("C:\\APPS");
  std::filesystem::remove(machine.HostPath("C:\\WINDOWS\\SYSTEM\\LHA.DLL"));  // the new machine's own
  ASSERT_TRUE(setupapp::StartSetup("D:\\"));
  EXPECT_EQ(setupapp::Global().appName, "フォルベイン");
  boxes.AcceptAny().Answer(IDYES);  // create C:\APPS\FOLVANE; then only the completion
  testui::WhenModal([](QWidget* w) {
    auto* dialog = qobject_cast<setupapp::frmDest*>(w);
    if (!dialog) {  // closed, so that the installer's loop ends
      ADD_FAILURE() << "the modal window is not the destination dialog";
      w->close();
      return;
    }
    EXPECT_EQ(dialog->txtDest->text().toStdString(), "C:\\FOLVANE");
    dialog->txtDest->setText("C:\\APPS\\FOLVANE");
    QTest::mouseClick(dialog->cmdStart, Qt::LeftButton);
  });
  EXPECT_EQ(setupapp::RunSetup(), setupapp::kExitDone);
  ASSERT_EQ(boxes.Count(), 2u) << boxes.Texts().back();
  EXPECT_EQ(boxes.Texts().back(), kDone);

  EXPECT_EQ(Bytes("C:\\APPS\\FOLVANE\\FOLVANE.HLP"), Bytes("D:\\FOLVANE.HLP"));
  EXPECT_EQ(Bytes("C:\\APPS\\FOLVANE\\FOLVANE.INI"), Bytes("D:\\FOLVANE.INI"));
  std::vector<dosfs::Entry> templates;
  ASSERT_EQ(dosfs::ListDirectory("D:\\FORM", templates), 0);
  EXPECT_GE(templates.size(), 1u);
  for (const dosfs::Entry& t : templates)
    EXPECT_EQ(Bytes("C:\\APPS\\FOLVANE\\FORM\\" + t.name), Bytes("D:\\FORM\\" + t.name)) << t.name;
  EXPECT_TRUE(IsDir("C:\\APPS\\FOLVANE\\TEMP"));
  if (dosfs::FileExists("D:\\LHA.DLL")) {
    EXPECT_EQ(Bytes("C:\\WINDOWS\\SYSTEM\\LHA.DLL"), Bytes("D:\\LHA.DLL"));
  }
  std::string exe;
  ASSERT_EQ(dosfs::ToHost("C:\\APPS\\FOLVANE\\FOLVANE", exe), 0);

  // The group and its item in the service's store: PROGMAN.INI and the group file.
  const std::vector<progman::Group> store = progman::ReadStore();
  ASSERT_EQ(store.size(), 1u);
  EXPECT_EQ(store[0].title, "フォルベイン");
  EXPECT_EQ(store[0].file, "FOLVANE.GRP");
  EXPECT_TRUE(dosfs::FileExists("C:\\WINDOWS\\FOLVANE.GRP"));
  ASSERT_EQ(store[0].items.size(), 1u);
  EXPECT_EQ(store[0].items[0].name, "フォルベイン");
  EXPECT_EQ(store[0].items[0].command, "C:\\APPS\\FOLVANE\\FOLVANE");

  // The same in the desktop's application menu: a submenu titled by the group holding
  // an entry that starts the installed copy.
  const std::string slug = progman::MirrorSlug("フォルベイン");
  const std::string entry = progman::DataHome() + "/applications/" + slug + "/item1.desktop";
  const std::string directory = progman::DataHome() + "/desktop-directories/" + slug + ".directory";
  const std::string menu = progman::ConfigHome() + "/menus/applications-merged/" + slug + ".menu";
  const std::string entryText = ReadWhole(entry);
  EXPECT_NE(entryText.find("\nName=フォルベイン\n"), std::string::npos) << entryText;
  // The entry starts the copy in its own machine.
  EXPECT_NE(entryText.find("\nExec=env \"FOLVANE_MACHINE=" + machine.Dir() + "\" " + exe + "\n"), std::string::npos)
      << entryText;
  EXPECT_NE(ReadWhole(directory).find("\nName=フォルベイン\n"), std::string::npos) << ReadWhole(directory);
  EXPECT_NE(ReadWhole(menu).find("<Filename>" + slug + "-item1.desktop</Filename>"), std::string::npos)
      << ReadWhole(menu);
  EXPECT_EQ(Validate(entry), "");
  EXPECT_EQ(Validate(directory), "");

  // And in the Program Manager window of the program on that machine.
  pm::RegisterProgmanWindow();
  {
    app::frmMDI main;
    main.setGeometry(20, 20, 900, 640);
    main.show();
    main.mnuProgman_Click();
    auto* w = qobject_cast<pm::frmPm*>(app::FindChild(app::Kind::Pm));
    ASSERT_NE(w, nullptr);
    QApplication::processEvents();
    EXPECT_EQ(w->CurrentGroup(), "フォルベイン");
    EXPECT_EQ(Lines(w->lstGroup), std::vector<std::string>{"フォルベイン"});
    EXPECT_EQ(Lines(w->lstItem), std::vector<std::string>{"FOLVANE       フォルベイン"});
    ASSERT_EQ(w->lstFile->count(), 1);
    testui::TempDir dir;
    EXPECT_FALSE(testui::SaveImage(main.grab().toImage(), dir.path(), "medium_installed_progman.png").empty());
  }
  EXPECT_EQ(boxes.Count(), 2u) << boxes.Texts().back();

  // The installed copy runs, with its program directory where it was installed.
  const ProgramResult run = RunProgram(machine.Root(), {exe, "--report"});
  EXPECT_EQ(run.status, 0) << run.err;
  const std::string& report = run.out;
  EXPECT_NE(report.find("program directory: C:\\APPS\\FOLVANE\\\n"), std::string::npos) << report;
  EXPECT_NE(report.find("help file: C:\\APPS\\FOLVANE\\FOLVANE.HLP\n"), std::string::npos) << report;

  // Started as the desktop's menu starts it, without FOLVANE_MACHINE (and with another
  // default machine), the installed copy runs in the machine it was installed into.
  const std::string elsewhere = machine.Root() + "/elsewhere";
  const ProgramResult started = RunProgram(machine.Root(), {exe, "--report"}, [&] {
    unsetenv("FOLVANE_MACHINE");
    setenv("XDG_DATA_HOME", elsewhere.c_str(), 1);
  });
  EXPECT_EQ(started.status, 0) << started.err;
  EXPECT_NE(started.out.find("machine directory: " + machine.Dir() + "\n"), std::string::npos) << started.out;
  EXPECT_NE(started.out.find("program directory: C:\\APPS\\FOLVANE\\\n"), std::string::npos) << started.out;
  EXPECT_FALSE(std::filesystem::exists(elsewhere + "/folvane"));
}

}  // namespace
