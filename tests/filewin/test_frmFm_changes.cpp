// The windows after a file operation: each shows what a full read of its directory
// shows, and a window whose directory the operation did not change is not read again.
#include "fileops/copymove.h"

#include "tests/filewin/FileWindowFixture.h"

namespace {

class ChangesTest : public fmtest::FileWindowTest {};

TEST_F(ChangesTest, EachWindowShowsWhatAFullReadShowsAndAnUnchangedOneIsNotReadAgain) {
  machine.MakeDir("C:\\DST");
  for (const char* f : {"C:\\SRC\\A.TXT", "C:\\SRC\\B.TXT", "C:\\OTHER\\X.TXT"}) machine.WriteFile(f, f);
  names::SetLongName("C:\\SRC", "A.TXT", "見積書");
  names::SetLongName("C:\\SRC", "B.TXT", "請求書");
  filewin::frmFm* dst = Open("C:\\DST", QRect(0, 0, 440, 380));
  filewin::frmFm* other = Open("C:\\OTHER", QRect(450, 0, 440, 380));
  ASSERT_TRUE(dst && other);
  // Another program adds a file that the window on C:\OTHER has not read yet: it shows
  // up only when that window is read again.
  machine.WriteFile("C:\\OTHER\\Y.TXT", "y");
  const std::vector<std::string> otherBefore = Lines(other->lstFile);

  fileops::FileOperation copy;
  copy.sourceDirectory = "C:\\SRC";
  copy.names = {"A.TXT", "B.TXT"};
  copy.target = "C:\\DST";
  fileops::RunWithWindows(copy);
  EXPECT_EQ(boxes.Count(), 0u);
  EXPECT_EQ(Lines(other->lstFile), otherBefore);
  const std::vector<std::string> dstAfterCopy = Lines(dst->lstFile);
  ASSERT_EQ(dstAfterCopy.size(), 2u);
  ASSERT_TRUE(dst->Reread());
  EXPECT_EQ(Lines(dst->lstFile), dstAfterCopy);

  fileops::FileOperation move;
  move.kind = fileops::OperationKind::kMove;
  move.sourceDirectory = "C:\\DST\\";
  move.names = {"A.TXT"};
  move.target = "C:\\OTHER\\";
  fileops::RunWithWindows(move);
  EXPECT_EQ(boxes.Count(), 0u);
  const std::vector<std::string> dstAfterMove = Lines(dst->lstFile), otherAfterMove = Lines(other->lstFile);
  EXPECT_EQ(dstAfterMove.size(), 1u);
  EXPECT_EQ(otherAfterMove.size(), 3u);  // X.TXT, Y.TXT and the moved A.TXT
  ASSERT_TRUE(dst->Reread());
  ASSERT_TRUE(other->Reread());
  EXPECT_EQ(Lines(dst->lstFile), dstAfterMove);
  EXPECT_EQ(Lines(other->lstFile), otherAfterMove);
}

}  // namespace
