// The picture editor: where the preview draws pictures of every shape, and what Execute hands
// back after Cancel, OK and Clear, and after a file that cannot be read.
#include <gtest/gtest.h>

#include <QImage>
#include <QTemporaryDir>

#include "designer/GraphiEdit.h"
#include "designer/PropertyList.h"
#include "platform/controls/CommonDialogs.h"
#include "platform/controls/StdCtrls.h"
#include "platform/core/Exceptions.h"
#include "platform/drawing/Bitmap.h"
#include "platform/drawing/Picture.h"
#include "platform/testing/Harness.h"

namespace qel::testing {
namespace {

TEST(PictureEditor, PreviewPlacesPicturesInTheBox) {
  struct Case {
    int width, height;
    TRect expected;
  };
  const std::vector<Case> cases = {
      {100, 50, TRect(100, 100, 200, 150)},  // fits: its own size, in the middle
      {1000, 500, TRect(0, 0, 300, 150)},    // wide: the box's width
      {1000, 900, TRect(0, 0, 278, 250)},    // the height meets the box first
      {200, 1000, TRect(0, 0, 50, 250)},     // tall
      {0, 0, TRect()},                       // no picture
  };
  for (const Case& c : cases)
    EXPECT_EQ(PicturePreviewRect(c.width, c.height, 300, 250), c.expected) << c.width << "x" << c.height;
}

struct PictureEditorRun : ::testing::Test {
  PictureEditorRun() {
    CommonDialogService().Reset();
    ModalFormService().Reset();
    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(Qt::red);
    file = folder.filePath("red.png");
    image.save(file);
    TBitmap blue;
    blue.SetSize(10, 10);
    original.Assign(&blue);
  }
  ~PictureEditorRun() override {
    CommonDialogService().Reset();
    ModalFormService().Reset();
  }
  static TDialogAnswer opened(const QString& name) {
    TDialogAnswer answer;
    answer.Ok = true;
    answer.Buffer = name;
    return answer;
  }
  QTemporaryDir folder;
  QString file;
  TPicture original;
  Driver driver;
};

TEST_F(PictureEditorRun, CancelKeepsTheCallersPictureOkTakesTheNewOne) {
  TPictureEditor editor(nullptr);
  editor.SetPicture(&original);
  CommonDialogService().ScriptAnswers({opened(file), opened(file)});
  ModalFormService().Handler = [&](TCustomForm*) {
    TPictureEditorDlg* d = editor.Dialog();
    EXPECT_TRUE(d->Save->Enabled());
    driver.click(d->Load, 5, 5);
    EXPECT_EQ(d->Picture()->Width(), 40);
    driver.click(d->CancelButton, 5, 5);
  };
  EXPECT_FALSE(editor.Execute());
  EXPECT_EQ(editor.Picture()->Width(), 10);
  EXPECT_EQ(CommonDialogService().Log()[0].Request.Title, QStringLiteral("打开图像"));
  ModalFormService().Handler = [&](TCustomForm*) {
    driver.click(editor.Dialog()->Load, 5, 5);
    driver.pump();
    // The 40 x 20 picture fits the box: drawn at its size in the middle.
    TPaintWindow* box = editor.Dialog()->ImagePaintBox;
    const QImage& shown = driver.surface(box);
    EXPECT_EQ(shown.pixel(box->ClientWidth() / 2, box->ClientHeight() / 2) & 0xFFFFFF, 0xFF0000u);
    EXPECT_NE(shown.pixel(2, 2) & 0xFFFFFF, 0xFF0000u);
    driver.click(editor.Dialog()->OKButton, 5, 5);
  };
  EXPECT_TRUE(editor.Execute());
  EXPECT_EQ(editor.Picture()->Width(), 40);
}

TEST_F(PictureEditorRun, ClearThenOkGivesAnEmptyPictureAndABadFileChangesNothing) {
  TPictureEditor editor(nullptr);
  editor.SetPicture(&original);
  QFile bad(folder.filePath("bad.png"));
  ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
  bad.write("not a picture");
  bad.close();
  CommonDialogService().ScriptAnswers({opened(bad.fileName())});
  ModalFormService().Handler = [&](TCustomForm*) {
    TPictureEditorDlg* d = editor.Dialog();
    EXPECT_THROW(d->LoadClick(), EQelError);
    EXPECT_EQ(d->Picture()->Width(), 10);
    driver.click(d->Clear, 5, 5);
    EXPECT_FALSE(d->Save->Enabled());
    EXPECT_FALSE(d->Clear->Enabled());
    driver.click(d->OKButton, 5, 5);
  };
  EXPECT_TRUE(editor.Execute());
  EXPECT_EQ(editor.Picture()->Graphic(), nullptr);
}

// The file dialogs offer what the graphic class registry holds: every format for the whole
// family, only the class's own formats when the editor is given one, and saving offers the
// formats of the picture held.
TEST_F(PictureEditorRun, FileDialogsOfferTheRegisteredFormatsOfTheClass) {
  TPictureEditor editor(nullptr);
  editor.SetPicture(&original);
  CommonDialogService().ScriptAnswers({opened(file), TDialogAnswer()});
  ModalFormService().Handler = [&](TCustomForm*) {
    driver.click(editor.Dialog()->Load, 5, 5);
    driver.click(editor.Dialog()->Save, 5, 5);
    driver.click(editor.Dialog()->CancelButton, 5, 5);
  };
  editor.Execute();
  const auto& log = CommonDialogService().Log();
  ASSERT_EQ(log.size(), 2u);
  const QString all = log[0].Request.Filter;
  EXPECT_TRUE(all.startsWith(QStringLiteral("All (*.bmp;"))) << all.toStdString();
  for (const char* mask : {"Bitmaps (*.bmp)|*.bmp", "|*.png", "|*.jpg", "|*.ico"}) EXPECT_TRUE(all.contains(mask)) << mask;
  EXPECT_EQ(log[0].Request.DefaultExt, QStringLiteral("bmp"));
  // The loaded picture is a PNG: saving offers PNG alone.
  EXPECT_EQ(log[1].Request.Filter, QStringLiteral("Portable Network Graphics (*.png)|*.png"));
  EXPECT_EQ(log[1].Request.DefaultExt, QStringLiteral("png"));

  CommonDialogService().Reset();
  CommonDialogService().ScriptAnswers({TDialogAnswer()});
  editor.GraphicClass = &typeid(TBitmap);
  ModalFormService().Handler = [&](TCustomForm*) {
    driver.click(editor.Dialog()->Load, 5, 5);
    driver.click(editor.Dialog()->CancelButton, 5, 5);
  };
  editor.Execute();
  EXPECT_EQ(CommonDialogService().Log()[0].Request.Filter, QStringLiteral("Bitmaps (*.bmp)|*.bmp"));
}

}  // namespace
}  // namespace qel::testing
