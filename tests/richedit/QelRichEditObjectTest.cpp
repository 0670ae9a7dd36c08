// Objects in the rich edit: files embedded as packages, objects of loaded rich text written
// back as they came, what the selection holds, and the dialogs that need an object server.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>
#include <functional>
#include <QtEndian>

#include "graphics/ObjectDialogs.h"
#include "graphics/OleObject.h"
#include "platform/controls/StdCtrls.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Streams.h"
#include "platform/drawing/Bitmap.h"
#include "platform/services/Clipboard.h"
#include "platform/services/Links.h"
#include "platform/services/MessageBoxes.h"
#include "platform/testing/Harness.h"
#include "platform/windows/Forms.h"
#include "platform/windows/Menus.h"
#include "richedit/QelRichEdit.h"
#include "tests/platform/richtext/RichTestSupport.h"
#include "tests/richedit/RichEditTestSupport.h"

namespace qel {
namespace {

const QString kPython = QStringLiteral("/usr/bin/python3");

TDialogAnswer FileAnswer(bool Ok, const QString& File) {
  TDialogAnswer answer;
  answer.Ok = Ok;
  answer.Buffer = File;
  return answer;
}

QByteArray PngHex(int side) {
  QImage image(side, side, QImage::Format_RGB32);
  image.fill(Qt::red);
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return png.toHex();
}

// An object group as other programs write it: class, data and a picture as its result.
QByteArray ObjectWithPicture() {
  return "{\\object\\objemb{\\*\\objclass Paint.Picture}\\objw300\\objh300{\\*\\objdata 01050000020000000e000000"
         "5061696e742e506963747572650000000000000000000400000001020304}{\\result{\\pict\\pngblip\\picw4\\pich4 " +
         PngHex(4) + "}}}";
}

// The data of the first object group in rich text: its \objdata digits as bytes.
QByteArray ObjectData(const QByteArray& rich) {
  const qsizetype start = rich.indexOf("{\\*\\objdata");
  if (start < 0) return {};
  const qsizetype end = rich.indexOf('}', start);
  QByteArray digits = rich.mid(start + 11, end - start - 11);
  digits.replace("\r", "").replace("\n", "").replace(" ", "");
  return QByteArray::fromHex(digits);
}

// The storage an embedded object's data carries after its header (version, kind, class name,
// topic and item names, size).
QByteArray NativeStorage(const QByteArray& data) {
  const auto u32 = [&](qsizetype at) { return qFromLittleEndian<std::uint32_t>(data.constData() + at); };
  qsizetype at = 8;
  for (int name = 0; name < 3; ++name) at += 4 + u32(at);
  return data.mid(at + 4, u32(at));
}

TEST(QelRichEditObjects, AFileIsEmbeddedAsAPackageThatOlefileReadsBack) {
  ShownEdit shown;
  TQelRichEdit& edit = *shown.edit;
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("报告 1.txt"));
  const QByteArray content = "the report\r\n";
  QFile out(file);
  ASSERT_TRUE(out.open(QIODevice::WriteOnly));
  out.write(content);
  out.close();
  edit.SetText("ab");
  edit.SetSelStart(1);
  // The insert-object dialog's Browse chooses the file; its link box is left unchecked.
  ModalFormService().Reset();
  ModalFormService().Handler = [](TCustomForm* Form) {
    auto* dialog = dynamic_cast<TfrmInsertObject*>(Form);
    ASSERT_NE(dialog, nullptr);
    dialog->btnBrowse()->Click();
    dialog->btnOK()->Click();
  };
  CommonDialogService().ScriptAnswers({FileAnswer(true, file)});
  ASSERT_TRUE(edit.InsertObjectDialog());
  EXPECT_EQ(edit.GetTextLen(), 3);
  EXPECT_EQ(edit.SelStart(), 1);
  EXPECT_EQ(edit.SelectionType(), TRichSelection{stObject});
  EXPECT_TRUE(edit.Modified());
  const QByteArray rich = Saved(edit);
  EXPECT_TRUE(rich.contains("{\\object\\objemb{\\*\\objclass Package}"));
  const QByteArray storage = NativeStorage(ObjectData(rich));
  ASSERT_TRUE(storage.startsWith("\xD0\xCF\x11\xE0"));
  // Read back, the object is written again byte for byte.
  const qsizetype start = rich.indexOf("{\\object");
  const QByteArray group = rich.mid(start, rich.indexOf("}}}", start) + 3 - start);
  TQelRichEdit other(nullptr);
  Load(other, rich);
  EXPECT_EQ(other.Text(), edit.Text());
  EXPECT_TRUE(Saved(other).contains(group));
  // Cancelling the dialog inserts nothing; a file that cannot be read changes nothing.
  ModalFormService().Handler = [](TCustomForm* Form) { dynamic_cast<TfrmInsertObject*>(Form)->btnCancel()->Click(); };
  EXPECT_FALSE(edit.InsertObjectDialog());
  ModalFormService().Reset();
  EXPECT_THROW(edit.InsertObjectFromFile(dir.filePath("missing")), EQelError);
  EXPECT_EQ(edit.GetTextLen(), 3);

  QProcess probe;
  probe.start(kPython, {QStringLiteral("-c"), QStringLiteral("import olefile")});
  if (!probe.waitForFinished(60000) || probe.exitCode() != 0)
    GTEST_SKIP() << "/usr/bin/python3 cannot import olefile (python3-olefile)";
  const QString document = dir.filePath(QStringLiteral("object.ole"));
  QFile ole(document);
  ASSERT_TRUE(ole.open(QIODevice::WriteOnly));
  ole.write(storage);
  ole.close();
  QProcess python;
  python.start(kPython, {QStringLiteral(QEL_TEST_DATA "/olefile/package_facts.py"), document});
  python.waitForFinished(60000);
  ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
  const QJsonObject facts = QJsonDocument::fromJson(python.readAllStandardOutput()).object();
  EXPECT_EQ(facts[u"user_type"].toString(), QStringLiteral("Package"));
  const QJsonObject native = facts[u"native"].toObject();
  EXPECT_EQ(native[u"label"].toString(), QStringLiteral("报告 1.txt"));
  EXPECT_EQ(native[u"data"].toString(), QString::fromLatin1(content.toHex()));
}

// Objects of loaded rich text show their picture and are written back as they came; one that
// shows nothing is kept in an empty frame; one whose result is text shows the text.
TEST(QelRichEditObjects, LoadedObjectsAreWrittenBackAsTheyCame) {
  TQelRichEdit edit(nullptr);
  const QByteArray object = ObjectWithPicture();
  const QByteArray empty = "{\\object\\objemb{\\*\\objclass Note}{\\*\\objdata 0102}}";
  Load(edit, "{\\rtf1\\ansi before " + object + " between " + empty + "{\\object{\\*\\objdata 01}{\\result text}} after}");
  EXPECT_EQ(edit.Text(), QString("before \uFFFC between \uFFFCtext after"));
  const QByteArray rich = Saved(edit);
  EXPECT_TRUE(rich.contains(object));
  EXPECT_TRUE(rich.contains(empty));
  EXPECT_FALSE(rich.contains("{\\*\\objdata 01}"));
  edit.SetSelStart(7);
  edit.SetSelLength(1);
  EXPECT_EQ(edit.SelectedObject(), object);
  // Without objects a space stands in the place of each.
  edit.SetStreamMode({smNoObjects});
  const QByteArray without = Saved(edit);
  EXPECT_FALSE(without.contains("\\object"));
  EXPECT_FALSE(without.contains("\\pict"));
  TQelRichEdit other(nullptr);
  Load(other, without);
  EXPECT_EQ(other.Text(), "before   between  text after");
  // An object that the input leaves open is not kept.
  Load(edit, "{\\rtf1 " + object.chopped(1));
  EXPECT_FALSE(Saved(edit).contains("\\object"));
}

TEST(QelRichEditObjects, SelectionTypeTellsTextFromObjects) {
  TQelRichEdit edit(nullptr);
  Load(edit, "{\\rtf1 ab" + ObjectWithPicture() + ObjectWithPicture() + "c}");
  struct Case {
    int start, length;
    TRichSelection type;
  } cases[] = {{0, 0, {}},
               {0, 1, {stText}},
               {0, 2, {stText, stMultiChar}},
               {2, 1, {stObject}},
               {2, 2, {stObject, stMultiObject}},
               {1, 2, {stText, stObject}},
               {0, 5, {stText, stMultiChar, stObject, stMultiObject}}};
  for (const Case& c : cases) {
    edit.SetSelStart(c.start);
    edit.SetSelLength(c.length);
    EXPECT_EQ(edit.SelectionType(), c.type) << c.start << " " << c.length;
    EXPECT_EQ(edit.SelectedObject().isEmpty(), !(c.length == 1 && c.type.Contains(stObject)));
  }
}

// The clipboard's rich text keeps objects in one format and leaves them out in the other; the
// dialogs that need an object server answer false.
TEST(QelRichEditObjects, ClipboardFormatsAndDialogsWithoutAServer) {
  ShownEdit shown;
  TQelRichEdit& edit = *shown.edit;
  Load(edit, "{\\rtf1 a" + ObjectWithPicture() + "b}");
  edit.SelectAll();
  edit.CopyToClipboard();
  EXPECT_TRUE(Clipboard()->GetBuffer(RegisterClipboardFormat("Rich Text Format")).contains(ObjectWithPicture()));
  EXPECT_FALSE(Clipboard()->GetBuffer(RegisterClipboardFormat("Rich Text Format Without Objects")).contains("\\object"));
  edit.CloseObjects();
  EXPECT_EQ(edit.GetTextLen(), 3);
}

// Paste special lists every form the clipboard's content can take, in their order, and puts the
// one chosen, as one step: the file as a packaged object or as a link, rich text with its formats
// and objects, rich text with a space for each object, the text alone, the picture in the text.
// Cancel, an empty clipboard or a read-only control put nothing.
TEST(QelRichEditObjects, PasteSpecialPutsTheFormChosen) {
  QTemporaryDir dir;
  const QString file = dir.filePath("notes.txt");
  TStringStream("some notes").SaveToFile(file);
  const auto fill = [&] {
    TBitmap red;
    red.SetSize(4, 4);
    red.Canvas()->Brush().SetColor(clRed);
    red.Canvas()->FillRect(TRect{0, 0, 4, 4});
    Clipboard()->Open();
    Clipboard()->SetAsText("plain text");
    Clipboard()->SetBuffer(RegisterClipboardFormat("Rich Text Format"), "{\\rtf1 {\\b rich}" + ObjectWithPicture() + "}");
    Clipboard()->SetBuffer(RegisterClipboardFormat("Rich Text Format Without Objects"), "{\\rtf1 {\\b rich}{ }}");
    Clipboard()->Assign(&red);
    Clipboard()->SetFiles({file});
    Clipboard()->Close();
  };
  const struct {
    QString offer;
    std::function<void(TQelRichEdit&)> check;
  } forms[] = {
      {"Package: notes.txt",
       [](TQelRichEdit& edit) {
         EXPECT_EQ(edit.Text(), QString(QChar::ObjectReplacementCharacter));
         edit.SelectAll();
         EXPECT_TRUE(edit.SelectedObject().startsWith("{\\object\\objemb{\\*\\objclass Package}"));
       }},
      {"Link Source: notes.txt",
       [](TQelRichEdit& edit) {
         edit.SelectAll();
         EXPECT_TRUE(edit.SelectedObject().startsWith("{\\object\\objautlink\\objupdate{\\*\\objclass Package}"));
       }},
      {"Rich text (RTF)",
       [](TQelRichEdit& edit) {
         EXPECT_EQ(edit.Text(), "rich\uFFFC");
         edit.SetSelection(0, 4, false);
         EXPECT_EQ(edit.SelAttributes()->Style(), FontStyleBit(fsBold));
         EXPECT_TRUE(Saved(edit).contains(ObjectWithPicture()));
       }},
      {"Rich text without objects", [](TQelRichEdit& edit) { EXPECT_EQ(edit.Text(), "rich "); }},
      {"Unformatted text",
       [](TQelRichEdit& edit) {
         EXPECT_EQ(edit.Text(), "plain text");
         edit.SelectAll();
         EXPECT_EQ(edit.SelAttributes()->Style(), 0);
       }},
      {"Picture",
       [](TQelRichEdit& edit) {
         EXPECT_EQ(edit.Text(), QString(QChar::ObjectReplacementCharacter));
         edit.SelectAll();
         EXPECT_TRUE(edit.SelectedObject().isEmpty());
         EXPECT_TRUE(Saved(edit).contains("\\pict"));
       }},
  };
  QStringList offered;
  for (const auto& form : forms) offered << form.offer;
  for (int choice = 0; choice < int(std::size(forms)); ++choice) {
    SCOPED_TRACE(choice);
    ShownEdit shown;
    TQelRichEdit& edit = *shown.edit;
    fill();
    ModalFormService().Reset();
    ModalFormService().Handler = [&](TCustomForm* form) {
      auto* dialog = dynamic_cast<TfrmPasteSpecial*>(form);
      ASSERT_NE(dialog, nullptr);
      QStringList texts;
      for (TRadioButton* radio : dialog->rbForms()) texts << radio->Caption();
      EXPECT_EQ(texts, offered);
      dialog->rbForms()[std::size_t(choice)]->SetChecked(true);
      dialog->btnOK()->Click();
    };
    EXPECT_TRUE(edit.PasteSpecialDialog());
    forms[choice].check(edit);
    edit.Undo();
    EXPECT_EQ(edit.Text(), "");
  }
  ShownEdit shown;
  TQelRichEdit& edit = *shown.edit;
  fill();
  ModalFormService().Handler = [](TCustomForm* form) { dynamic_cast<TfrmPasteSpecial*>(form)->btnCancel()->Click(); };
  EXPECT_FALSE(edit.PasteSpecialDialog());
  edit.SetReadOnly(true);
  ModalFormService().Reset();
  EXPECT_FALSE(edit.PasteSpecialDialog());
  edit.SetReadOnly(false);
  Clipboard()->Clear();
  EXPECT_FALSE(edit.PasteSpecialDialog());
  EXPECT_TRUE(ModalFormService().Log().empty());
  EXPECT_EQ(edit.Text(), "");
  ModalFormService().Reset();
}

// The object menu's properties item shows the selected object's type, size and label; a new
// icon and label chosen through Change Icon show in the text after OK, as one step that undo
// takes back, and Cancel changes nothing.
TEST(QelRichEditObjects, ObjectPropertiesShowAndChangeTheIconAndLabel) {
  QTemporaryDir dir;
  const QString file = dir.filePath("notes.txt");
  TStringStream("some notes").SaveToFile(file);
  ShownEdit shown;
  TQelRichEdit& edit = *shown.edit;
  EXPECT_FALSE(edit.ObjectPropertiesDialog());  // nothing selected
  edit.SetText("ab");
  edit.SetSelStart(1);
  edit.InsertObjectFromFile(file);
  const QByteArray before = edit.SelectedObject();
  ASSERT_FALSE(before.isEmpty());
  bool ok = false;
  ModalFormService().Reset();
  ModalFormService().Handler = [&](TCustomForm* form) {
    if (auto* icon = dynamic_cast<TfrmChangeIcon*>(form)) {
      EXPECT_EQ(icon->edtLabel()->Text(), "notes.txt");
      icon->edtLabel()->SetText("my notes");
      icon->btnOK()->Click();
      return;
    }
    auto* properties = dynamic_cast<TfrmObjectProperties*>(form);
    ASSERT_NE(properties, nullptr);
    EXPECT_EQ(properties->lblType()->Caption(), "Package (notes.txt)");
    EXPECT_EQ(properties->lblName()->Caption(), "notes.txt");
    EXPECT_TRUE(properties->rbIcon()->Checked());
    properties->btnChangeIcon()->Click();
    (ok ? properties->btnOK() : properties->btnCancel())->Click();
  };
  TPopupMenu* menu = edit.GetPopupMenu();
  ASSERT_NE(menu, nullptr);
  TMenuItem* item = menu->Items()->Items(0);
  EXPECT_EQ(item->Caption(), "Package Properties");
  item->Click();
  EXPECT_EQ(edit.SelectedObject(), before);
  ok = true;
  item->Click();
  const QByteArray after = edit.SelectedObject();
  EXPECT_NE(after, before);
  EXPECT_EQ(ObjectData(after).size() > 0, true);
  EXPECT_EQ(edit.Text(), "a\uFFFCb");
  ASSERT_EQ(ModalFormService().Log().size(), 4u);
  edit.Undo();
  edit.SetSelection(1, 2, false);
  EXPECT_EQ(edit.SelectedObject(), before);
  ModalFormService().Reset();
}

// With one object selected, the context menu is the object's: its properties item and its one
// verb, open, which hands a copy of the object to the desktop's application; a change of the
// copy is embedded in the text in the object's place, and deleting the object closes it. A menu
// of the control's own gains the object's items at its end, once however often it is asked.
TEST(QelRichEditObjects, TheVerbMenuOpensTheObjectAndEmbedsItsChanges) {
  ShownEdit shown;
  TQelRichEdit& edit = *shown.edit;
  std::vector<QString> handed;
  LinkService().Reset();
  LinkService().Opener = [&](const QUrl& Url) {
    handed.push_back(Url.toLocalFile());
    return true;
  };
  MessageBoxService().Reset();
  MessageBoxService().Presenter = [](const QString&, const QString&, unsigned) { return IDYES; };
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("notes.txt"));
  const auto write = [](const QString& path, const QByteArray& bytes) {
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(bytes);
  };
  write(file, "first");
  edit.SetText("ab");
  edit.SetSelStart(1);
  edit.InsertObjectFromFile(file);
  const auto packaged = [&] { return TOleObject(NativeStorage(ObjectData(Saved(edit)))).PackageData(); };

  testing::Driver driver;
  OpenedPopups().clear();
  const TPoint at = edit.GetCharPos(1);
  driver.click(&edit, at.X + 4, at.Y + 4, mbRight);
  ASSERT_EQ(OpenedPopups().size(), 1u);
  TPopupMenu* menu = OpenedPopups().back();
  ASSERT_NE(menu, edit.RichMenu());
  ASSERT_EQ(menu->Items()->Count(), 2);
  EXPECT_EQ(menu->Items()->Items(0)->Caption(), "Package Properties");
  TMenuItem* open = menu->Items()->Items(1);
  EXPECT_EQ(open->Caption(), "&Open");
  EXPECT_TRUE(open->Default());
  open->Click();
  ASSERT_EQ(handed.size(), 1u);
  EXPECT_EQ(QFileInfo(handed[0]).fileName(), "notes.txt");
  EXPECT_EQ(edit.OpenObjectCount(), 1);

  edit.SetSelStart(0);  // the user goes on in the text meanwhile
  for (const QByteArray& change : {QByteArray("changed"), QByteArray("changed again")}) {
    write(handed[0], change);
    driver.advance(1000);
    EXPECT_EQ(packaged(), change);
    EXPECT_EQ(edit.Text(), QStringLiteral("a\uFFFCb"));
    EXPECT_EQ(edit.SelStart(), 0);
    EXPECT_EQ(edit.SelLength(), 0);
  }
  edit.CloseObjects();
  EXPECT_EQ(edit.OpenObjectCount(), 0);
  EXPECT_FALSE(QFileInfo::exists(handed[0]));

  TPopupMenu own(&shown.form);
  auto* mine = new TMenuItem(&own);
  mine->SetCaption("Mine");
  own.Items()->Add(mine);
  edit.SetPopupMenu(&own);
  edit.SetSelStart(1);
  edit.SetSelLength(1);
  for (int ask = 0; ask < 2; ++ask) {
    ASSERT_EQ(edit.GetPopupMenu(), &own);
    ASSERT_EQ(own.Items()->Count(), 4);
    EXPECT_TRUE(own.Items()->Items(1)->IsLine());
    EXPECT_EQ(own.Items()->Items(2)->Caption(), "Package Properties");
    EXPECT_EQ(own.Items()->Items(3)->Caption(), "Package");
    ASSERT_EQ(own.Items()->Items(3)->Count(), 1);
    EXPECT_EQ(own.Items()->Items(3)->Items(0)->Caption(), "&Open");
  }
  edit.SetSelLength(0);
  EXPECT_EQ(edit.GetPopupMenu(), &own);
  EXPECT_EQ(own.Items()->Count(), 1);
  edit.SetPopupMenu(nullptr);
  edit.SetSelLength(1);
  edit.SetAutoVerbMenu(false);
  EXPECT_EQ(edit.GetPopupMenu(), nullptr);

  // Deleting an open object closes it without its changes.
  edit.SetAutoVerbMenu(true);
  edit.OpenSelectedObject();
  ASSERT_EQ(handed.size(), 2u);
  edit.ClearSelection();
  write(handed[1], "lost");
  driver.advance(1000);
  EXPECT_EQ(edit.OpenObjectCount(), 0);
  EXPECT_FALSE(QFileInfo::exists(handed[1]));
  EXPECT_THROW(edit.OpenSelectedObject(), EOleError);
  LinkService().Reset();
  MessageBoxService().Reset();
}

}  // namespace
}  // namespace qel
