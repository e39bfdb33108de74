// The four dialogs of delete, rename, attributes and new directory as they are laid
// out: at the design font and at a larger display font every caption fits its control
// and no control leaves the dialog.
#include <QCheckBox>

#include "fileops/frmAttr.h"
#include "fileops/frmChange.h"
#include "fileops/frmCopy.h"
#include "fileops/frmDelete.h"
#include "fileops/frmDirectory.h"
#include "fileops/frmMove.h"
#include "tests/fileops/EditFixture.h"
#include "ui/fonts.h"
#include "ui/twips.h"

namespace {

using edittest::EditTest;


// Sets the display font the way the start does: the ratios come from the size of "あ".
void UseDisplayFont(float points) {
  app::State& s = app::Global();
  s.fontName = "FixedSys";
  s.fontSize = points;
  const QSize a = ui::TextSize(points > 0 ? ui::MapFont(s.fontName, points) : ui::DesignFont(), std::string("あ"));
  s.widthRatio = float(ui::PixelsToTwipsX(a.width()) / 180.0);
  s.heightRatio = float(ui::PixelsToTwipsY(a.height()) / 195.0);
}

class EditDialogsTest : public EditTest, public ::testing::WithParamInterface<float> {
 protected:
  void ExpectCaptionsFit(QDialog& d, const std::string& picture) {
  SCOPED_TRACE(d.objectName().toStdString());
  d.show();
  QApplication::processEvents();
  for (QWidget* w : d.findChildren<QWidget*>()) {
    if (!w->isVisible() || w->parentWidget() != &d) continue;
    const std::string name = w->objectName().toStdString();
    EXPECT_TRUE(d.rect().contains(w->geometry())) << name;
    if (qobject_cast<QLabel*>(w) || qobject_cast<QCheckBox*>(w) || qobject_cast<QPushButton*>(w)) {
      EXPECT_LE(w->sizeHint().width(), w->width()) << name;
    }
    if (auto* box = qobject_cast<QLineEdit*>(w)) {
      EXPECT_GE(box->height(), QFontMetrics(box->font()).height()) << name;
    }
  }
  Grab(&d, picture);
  d.hide();
  }
};

TEST_P(EditDialogsTest, CaptionsFitTheirControls) {
  UseDisplayFont(GetParam());
  const std::string size = std::to_string(int(GetParam()));
  Put("C:\\WORK\\見積書資.TXT");
  auto* w = AddWindow(app::Kind::File, "C:\\WORK");
  w->current = 0;
  {
    fileops::frmDelete d(main.get());
    d.Fill("見積書資.TXT ABCDEFGH.TXT", "C:\\WORK\\DOCUMENT\\ARCHIVE");
    ExpectCaptionsFit(d, "frmDelete-" + size + ".png");
  }
  {
    fileops::frmChange d(main.get());
    d.Fill("見積書資.TXT", "プロジェクト資料一覧表", "C:\\WORK");
    ExpectCaptionsFit(d, "frmChange-" + size + ".png");
  }
  {
    fileops::frmAttr d(main.get());
    ASSERT_TRUE(d.Loaded());
    ExpectCaptionsFit(d, "frmAttr-" + size + ".png");
  }
  {
    fileops::frmDirectory d(main.get());
    d.Fill("C:\\WORK");
    ExpectCaptionsFit(d, "frmDirectory-" + size + ".png");
  }
}

// The directory label of every dialog that shows one sizes itself to the directory it is
// given, however long, at its designed place.
TEST_P(EditDialogsTest, TheDirectoryLabelFitsALongDirectory) {
  UseDisplayFont(GetParam());
  const std::string dir = "C:\\DOCUMENT\\ARCHIVE\\PROJECTS\\ESTIMATE\\SECTION1\\BACKUPS\\";
  fileops::frmCopy copy(main.get());
  fileops::frmMove move(main.get());
  fileops::frmDelete del(main.get());
  fileops::frmChange change(main.get());
  fileops::frmDirectory directory(main.get());
  const std::pair<QDialog*, QLabel*> dialogs[] = {
      {&copy, copy.lblDir}, {&move, move.lblDir}, {&del, del.lblDir}, {&change, change.lblDir},
      {&directory, directory.lblDir}};
  std::vector<QRect> designed;
  for (const auto& d : dialogs) designed.push_back(d.second->geometry());
  copy.Fill("A.TXT", dir);
  move.Fill("A.TXT", dir);
  del.Fill("A.TXT", dir);
  change.Fill("A.TXT", "見積", dir);
  directory.Fill(dir);
  for (size_t i = 0; i < std::size(dialogs); ++i) {
    auto [dialog, label] = dialogs[i];
    SCOPED_TRACE(dialog->objectName().toStdString());
    ASSERT_EQ(label->text().toStdString().substr(0, 12), dir.substr(0, 12));
    EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(label->text()));
    EXPECT_GT(label->width(), designed[i].width());
    EXPECT_EQ(label->pos(), designed[i].topLeft());
    dialog->show();
    QApplication::processEvents();
    EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(label->text()));
    dialog->hide();
  }
}

INSTANTIATE_TEST_SUITE_P(Fonts, EditDialogsTest, ::testing::Values(0.0f, 12.0f, 16.0f));

}  // namespace
