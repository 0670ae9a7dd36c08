// The OLE container's dialogs as a person works them, through Qt's input events on the dialog's
// window: insert object (a file embedded or linked), paste special of each form the clipboard
// offers, object properties (with the link page of a linked object) and change icon; what OK
// stores survives saving and loading, Cancel changes nothing, and content or files that cannot
// be read are told in a message box while the object stays as it was.
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-memory.h>
#include <gsf/gsf-utils.h>
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <functional>
#include <vector>

#include "OleTestSupport.h"
#include "graphics/OleDataObject.h"
#include "graphics/OleDialogs.h"
#include "grid/documents/QelOleContainer.h"
#include "grid/view/QelGrids.h"
#include "platform/controls/CommonDialogs.h"
#include "platform/controls/StdCtrls.h"
#include "platform/core/Streams.h"
#include "platform/controls/GroupBox.h"
#include "platform/services/Clipboard.h"
#include "platform/services/Links.h"
#include "platform/services/MessageBoxes.h"
#include "platform/windows/Clock.h"
#include "platform/windows/Host.h"

namespace qel::testing {
namespace {

// A person at a modal dialog: Qt mouse clicks and key strokes on the dialog's own window.
struct Person {
  // Climbs the parents to the outermost control and returns the Qt widget behind it. The result is
  // null-checked by Click, since the input events have to go to a real window.
  static QWidget* WindowOf(TControl* Control) {
    TWinControl* top = dynamic_cast<TWinControl*>(Control);
    for (TControl* at = Control; at; at = at->Parent()) top = dynamic_cast<TWinControl*>(at);
    return HostWidgetOf(top->Handle());
  }
  static void Click(TControl* Control) {
    QWidget* window = WindowOf(Control);
    ASSERT_NE(window, nullptr);
    // The centre of the control goes through screen coordinates into those of the window, so it is
    // right however deeply the control is nested.
    const TPoint screen = Control->ClientToScreen(TPoint{Control->Width() / 2, Control->Height() / 2});
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, window->mapFromGlobal(QPoint(screen.X, screen.Y)));
    QCoreApplication::processEvents();
    VirtualClock::Advance(800);  // the next click is a click of its own
  }
  // Replaces the text of an edit by typing: a click into it, select all, the new text.
  static void Type(TControl* Edit, const QString& Text) {
    // The click gives the edit the focus, which the key strokes depend on. Deleting the selection
    // separately clears the edit even when Text is empty.
    Click(Edit);
    QWidget* window = WindowOf(Edit);
    QTest::keyClick(window, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(window, Qt::Key_Delete);
    QTest::keyClicks(window, Text);
    QCoreApplication::processEvents();
  }
};

// A container on a shown form, the dialogs and boxes services reset around each test.
struct DialogsFixture : ShownContainer {
  // The services and the clipboard are shared by the whole process, so logs, handlers and scripted
  // answers left by an earlier test would be counted in this one. The name is what the properties
  // dialog is expected to show.
  DialogsFixture() {
    ModalFormService().Reset();
    MessageBoxService().Reset();
    CommonDialogService().Reset();
    Clipboard()->Clear();
    container->SetName(QStringLiteral("Ole1"));
  }
  // Handlers set by run refer to locals of the test by reference, so they are dropped here before
  // they can be called for a later form.
  ~DialogsFixture() {
    ModalFormService().Reset();
    MessageBoxService().Reset();
    CommonDialogService().Reset();
  }
  // Runs a container dialog, Act working the form shown.
  template <typename Form>
  bool run(const std::function<bool()>& open, const std::function<void(Form&)>& act) {
    // The handler is called with the form while open is still running, and works it in place of a
    // user. It captures act by reference and stays set after run returns, so it has to be replaced
    // or reset before another form is shown.
    ModalFormService().Handler = [&](TCustomForm* shown) {
      auto* dialog = dynamic_cast<Form*>(shown);
      // A fatal assertion leaves just this lambda, not the test, so the test goes on after open
      // returns.
      ASSERT_NE(dialog, nullptr);
      QCoreApplication::processEvents();
      act(*dialog);
    };
    // The result is the container's own answer: true once OK has stored something, false after
    // Cancel or when nothing was offered.
    return open();
  }
  bool pasteSpecial(const std::function<void(TfrmPasteSpecial&)>& act) {
    return run<TfrmPasteSpecial>([&] { return container->PasteSpecialDialog(); }, act);
  }
  bool changeIcon(const std::function<void(TfrmChangeIcon&)>& act) {
    return run<TfrmChangeIcon>([&] { return container->ChangeIconDialog(); }, act);
  }
  bool properties(const std::function<void(TfrmObjectProperties&)>& act) {
    return run<TfrmObjectProperties>([&] { return container->ObjectPropertiesDialog(); }, act);
  }
  bool insertObject(const std::function<void(TfrmInsertObject&)>& act) {
    return run<TfrmInsertObject>([&] { return container->InsertObjectDialog(); }, act);
  }
  // Bytes for comparing before and after. The container must have an object, or saving raises.
  QByteArray saved() {
    TMemoryStream stream;
    container->SaveToStream(&stream);
    return stream.ToByteArray();
  }
  // The directory and its files are deleted with the fixture. As a member of the derived class it
  // goes before the container of the base, so a link may outlive its file for a moment.
  QTemporaryDir folder;
};

QString WriteFile(const QDir& Folder, const QString& Name, const QByteArray& Bytes) {
  const QString path = Folder.filePath(Name);
  TStringStream(Bytes).SaveToFile(path);
  return path;
}

void PutSolidPicture(TColor Color, int Width, int Height) {
  TBitmap bitmap;
  bitmap.SetSize(Width, Height);
  bitmap.Canvas()->Brush().SetColor(Color);
  bitmap.Canvas()->FillRect(TRect(0, 0, Width, Height));
  Clipboard()->Assign(&bitmap);
}

// Puts the storage alone, without a descriptor, so nothing on the clipboard tells a type name or
// an aspect.
void PutEmbedded(const QByteArray& Storage) {
  Clipboard()->Open();
  Clipboard()->SetBuffer(CF_EMBEDDEDOBJECT(), Storage);
  Clipboard()->Close();
}

// A compound file whose root holds a stream and a storage with a stream of its own, as object
// servers write them.
QByteArray NestedStorage() {
  gsf_init();
  GsfOutput* memory = gsf_output_memory_new();
  GsfOutfile* root = gsf_outfile_msole_new(memory);
  // The last argument tells a storage from a stream: FALSE makes a stream, TRUE a storage that can
  // have children.
  GsfOutput* top = gsf_outfile_new_child(root, "CONTENTS", FALSE);
  gsf_output_write(top, 5, reinterpret_cast<const guint8*>("top!!"));
  gsf_output_close(top);
  GsfOutput* storage = gsf_outfile_new_child(root, "ObjectPool", TRUE);
  GsfOutput* inner = gsf_outfile_new_child(GSF_OUTFILE(storage), "Inner", FALSE);
  gsf_output_write(inner, 5, reinterpret_cast<const guint8*>("inner"));
  // Children are closed before their parents and the root last, since closing the root completes
  // the compound file. The bytes are read after that.
  gsf_output_close(inner);
  gsf_output_close(storage);
  gsf_output_close(GSF_OUTPUT(root));
  // The array makes its own copy; the buffer belongs to the memory output and is freed with it
  // below.
  const QByteArray bytes(reinterpret_cast<const char*>(gsf_output_memory_get_bytes(GSF_OUTPUT_MEMORY(memory))),
                         static_cast<qsizetype>(gsf_output_size(memory)));
  for (GObject* object : {G_OBJECT(inner), G_OBJECT(storage), G_OBJECT(top), G_OBJECT(root), G_OBJECT(memory)})
    g_object_unref(object);
  return bytes;
}

// TColor keeps red in its low byte and QRgb keeps it in the third, so the channels are taken apart
// and put together again: clBlue, 0xFF0000, becomes 0x0000FF. The mask leaves the alpha byte out
// of the comparison.
int CountColor(const QImage& Image, TColor Color) {
  int n = 0;
  const QRgb want = qRgb(GetRValue(Color), GetGValue(Color), GetBValue(Color));
  for (int y = 0; y < Image.height(); ++y)
    for (int x = 0; x < Image.width(); ++x) n += (Image.pixel(x, y) & 0xFFFFFF) == (want & 0xFFFFFF);
  return n;
}

TEST(OlePasteSpecial, ListsWhatTheClipboardOffersAndPastesTheChosenFormThroughSaveAndLoad) {
  struct Case {
    const char* what;
    std::function<void(DialogsFixture&)> put;
    int offers;
    int choose;
    bool icon;
    std::function<void(const TOleObject&)> check;
  };
  const QByteArray storage = PictureStorage();
  const std::vector<Case> cases = {
      {"an embedded object", [&](DialogsFixture&) { PutEmbedded(storage); }, 1, 0, false,
       [&](const TOleObject& o) { EXPECT_EQ(o.Storage(), storage); }},
      {"a file as a package, shown as an icon",
       [](DialogsFixture& f) {
         // One file yields two offers, in this order: its content as a package (index 0) and a
         // link to it (index 1).
         Clipboard()->SetFiles({WriteFile(QDir(f.folder.path()), QStringLiteral("notes.txt"), "some notes")});
       },
       2, 0, true,
       [](const TOleObject& o) {
         EXPECT_TRUE(o.IsPackage());
         EXPECT_EQ(o.PackageFileName(), QStringLiteral("notes.txt"));
         EXPECT_EQ(o.PackageData(), QByteArray("some notes"));
       }},
      {"a file as a link",
       [](DialogsFixture& f) {
         Clipboard()->SetFiles({WriteFile(QDir(f.folder.path()), QStringLiteral("linked.txt"), "linked notes")});
       },
       2, 1, false,
       [](const TOleObject& o) {
         EXPECT_TRUE(o.IsLink());
         EXPECT_TRUE(o.LinkPath().endsWith(QStringLiteral("/linked.txt")));
         // The link stores where the file is and not what it holds.
         EXPECT_FALSE(o.Storage().contains("linked notes"));
       }},
      {"the first of two files, which are not linked to",
       [](DialogsFixture& f) {
         // With two files the link offer is absent, so the count drops from 2 to 1.
         Clipboard()->SetFiles({WriteFile(QDir(f.folder.path()), QStringLiteral("one.txt"), "one"),
                                WriteFile(QDir(f.folder.path()), QStringLiteral("two.txt"), "two")});
       },
       1, 0, false, [](const TOleObject& o) { EXPECT_EQ(o.PackageData(), QByteArray("one")); }},
      {"a picture as a static object", [](DialogsFixture&) { PutSolidPicture(clBlue, 40, 30); }, 1, 0, false,
       [](const TOleObject& o) {
         EXPECT_EQ(o.ClassId(), CLSID_StaticDib);
         // At 96 pixels an inch the extent is 40 x 2540 / 96 = 1058 by 30 x 2540 / 96 = 794, both
         // rounded.
         EXPECT_EQ(o.Extent(DVASPECT_CONTENT), TSize(PixelsToHimetric(40, 96), PixelsToHimetric(30, 96)));
       }},
      {"the picture where a file and a picture are offered",
       [](DialogsFixture& f) {
         // Open and Close keep the files and the picture on the clipboard together, where the
         // picture set second might otherwise take the place of the files. The offers are then
         // package, link and picture, so the picture is index 2.
         Clipboard()->Open();
         Clipboard()->SetFiles({WriteFile(QDir(f.folder.path()), QStringLiteral("a.txt"), "a")});
         PutSolidPicture(clBlue, 40, 30);
         Clipboard()->Close();
       },
       3, 2, false, [](const TOleObject& o) { EXPECT_EQ(o.ClassId(), CLSID_StaticDib); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DialogsFixture f;
    // The clipboard is filled before the dialog opens, because the dialog builds its list of forms
    // from what it finds there.
    c.put(f);
    EXPECT_TRUE(f.pasteSpecial([&](TfrmPasteSpecial& d) {
      // Checked fatally, because the click below indexes the list with c.choose.
      ASSERT_EQ(static_cast<int>(d.rbForms().size()), c.offers);
      Person::Click(d.rbForms()[c.choose]);
      if (c.icon) Person::Click(d.chkIcon());
      Person::Click(d.btnOK());
    }));
    ASSERT_TRUE(f.container->HasObject());
    EXPECT_EQ(f.container->Iconic(), c.icon);
    c.check(f.container->Object());
    // Saved and loaded, the object and its aspect come back.
    const QByteArray bytes = f.saved();
    TCustomOleContainer loaded(nullptr);
    TStringStream stream(bytes);
    loaded.LoadFromStream(&stream);
    // The storage comes back byte for byte, and the case's own check is run again on the loaded
    // object to show that its kind and content are still recognised.
    EXPECT_EQ(loaded.Object().Storage(), f.container->Object().Storage());
    EXPECT_EQ(loaded.Iconic(), c.icon);
    c.check(loaded.Object());
  }
}

TEST(OlePasteSpecial, APastedPictureShowsInTheContainer) {
  DialogsFixture f;
  f.container->SetSizeMode(smStretch);
  PutSolidPicture(clBlue, 40, 30);
  EXPECT_TRUE(f.pasteSpecial([](TfrmPasteSpecial& d) { Person::Click(d.btnOK()); }));
  // The picture has 40 x 30 = 1200 pixels of its own, so a count over 10000 shows that it was
  // stretched over the container and not just drawn.
  EXPECT_GT(CountColor(f.Drawn(), clBlue), 100 * 100);
}

TEST(OlePasteSpecial, CancelAndUnreadableContentChangeNothing) {
  struct Case {
    const char* what;
    std::function<void(DialogsFixture&)> put;
    bool ok;            // OK is pressed (then Cancel, once the error was told)
    const char* error;  // a part of the message box's text, or none
  };
  const std::vector<Case> cases = {
      {"Cancel", [](DialogsFixture&) { PutSolidPicture(clBlue, 8, 8); }, false, nullptr},
      {"storage bytes that are not a compound file",
       [](DialogsFixture&) { PutEmbedded(QByteArray("not a storage at all")); }, true, "not a valid compound file"},
      {"a file that is gone",
       [](DialogsFixture& f) { Clipboard()->SetFiles({QDir(f.folder.path()).filePath(QStringLiteral("gone.txt"))}); },
       true, "gone.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DialogsFixture f;
    // The temporary stream lives to the end of this statement, which is as long as the load needs
    // it.
    f.container->LoadFromStream(std::make_unique<TStringStream>(OleStream(OleStreamSignature, 1, PictureStorage())).get());
    f.container->SetModified(false);
    const QByteArray before = f.saved();
    c.put(f);
    // The formats are compared afterwards to show that a refused paste takes nothing off the
    // clipboard.
    const std::vector<TClipboardFormat> clipboard = Clipboard()->Formats();
    EXPECT_FALSE(f.pasteSpecial([&](TfrmPasteSpecial& d) {
      // After a refused OK the dialog is still open, so every case ends with Cancel, and the
      // answer is false either way.
      if (c.ok) {
        Person::Click(d.btnOK());
        EXPECT_TRUE(d.Visible());  // the dialog stays for another choice
      }
      Person::Click(d.btnCancel());
    }));
    EXPECT_EQ(f.saved(), before);
    EXPECT_FALSE(f.container->Modified());
    EXPECT_EQ(Clipboard()->Formats(), clipboard);
    if (c.error) {
      ASSERT_EQ(MessageBoxService().Log().size(), 1u);
      EXPECT_TRUE(MessageBoxService().Log()[0].Text.contains(QString::fromUtf8(c.error)))
          << MessageBoxService().Log()[0].Text.toStdString();
      // The flags also carry the buttons, so the icon bits are masked out before they are
      // compared.
      EXPECT_EQ(MessageBoxService().Log()[0].Flags & MB_ICONMASK, MB_ICONSTOP);
    } else {
      EXPECT_TRUE(MessageBoxService().Log().empty());
    }
  }
}

TEST(OlePasteSpecial, AClipboardWithNothingToEmbedShowsNoDialog) {
  DialogsFixture f;
  Clipboard()->SetAsText(QStringLiteral("only text"));
  // The answer comes before a form is made: there is no handler set here, and the log of shown
  // forms stays empty.
  EXPECT_FALSE(f.container->PasteSpecialDialog());
  EXPECT_TRUE(ModalFormService().Log().empty());
  EXPECT_FALSE(f.container->HasObject());
}

// A package of a text file in the container, drawn as its content.
struct IconFixture : DialogsFixture {
  IconFixture() {
    const QString file = WriteFile(QDir(folder.path()), QStringLiteral("notes.txt"), "some notes");
    // With false the object is shown as its content, so a later icon aspect must come from the
    // dialog. The base constructor has already made the folder.
    container->CreateObjectFromFile(file, false);
    container->SetModified(false);
  }
};

TEST(OleChangeIcon, TheIconChosenIsStoredWithTheObjectAndSurvivesSaveAndLoad) {
  IconFixture f;
  const QByteArray package = f.container->Object().PackageData();
  QImage picture(16, 16, QImage::Format_RGB32);
  picture.fill(QColor(0, 160, 0));
  const QString greenFile = QDir(f.folder.path()).filePath(QStringLiteral("green.bmp"));
  ASSERT_TRUE(picture.save(greenFile));
  EXPECT_TRUE(f.changeIcon([&](TfrmChangeIcon& d) {
    EXPECT_EQ(d.edtLabel()->Text(), QStringLiteral("notes.txt"));
    EXPECT_TRUE(d.rbDefault()->Checked());
    TDialogAnswer chosen;
    chosen.Ok = true;
    chosen.Buffer = greenFile;
    // The answer is scripted before the click, because the click opens the file dialog, which
    // takes its answer at once.
    CommonDialogService().ScriptAnswers({chosen});
    Person::Click(d.btnBrowse());
    // Choosing a picture also selects the file option, so the person need not click it first.
    EXPECT_TRUE(d.rbFile()->Checked());
    Person::Type(d.edtLabel(), QStringLiteral("My notes"));
    Person::Click(d.btnOK());
  }));
  EXPECT_TRUE(f.container->Iconic());
  EXPECT_TRUE(f.container->Modified());
  EXPECT_EQ(f.container->Object().PackageData(), package);  // the file itself is kept
  const int green = CountColor(f.Drawn(), RGB(0, 160, 0));
  // The picture has 16 x 16 = 256 pixels, so more than 400 green ones show that the icon is drawn
  // enlarged.
  EXPECT_GT(green, 20 * 20);
  // Loaded into another container, it is drawn with the same icon.
  const QByteArray bytes = f.saved();
  // The container is emptied and used again, so the icon drawn below can come from nothing but the
  // saved bytes.
  f.container->DestroyObject();
  TStringStream stream(bytes);
  f.container->LoadFromStream(&stream);
  EXPECT_TRUE(f.container->Iconic());
  EXPECT_EQ(CountColor(f.Drawn(), RGB(0, 160, 0)), green);
  EXPECT_EQ(f.container->Object().PackageData(), package);
}

// The names of the storage's presentation streams of the icon aspect, and its other streams.
void SplitStreams(const QByteArray& Storage, int& Icons, QStringList& Others) {
  // The outputs are cleared first, since callers pass the same variables again and again.
  Icons = 0;
  Others.clear();
  for (const TStorageStream& stream : ReadCompoundFile(Storage).Streams) {
    // A presentation stream is told by the prefix of its name and by the aspect stored at byte 12,
    // so presentations of the content count among the others.
    if (stream.Name.startsWith(QStringLiteral("\2OlePres")) && stream.Data.size() > 12 &&
        qFromLittleEndian<std::uint32_t>(stream.Data.constData() + 12) == DVASPECT_ICON) {
      ++Icons;
    } else {
      // Name and content are joined into one string, so comparing two lists finds a changed,
      // missing, added or moved stream.
      Others << stream.Name + QString::fromLatin1(stream.Data.toHex());
    }
  }
}

TEST(OleChangeIcon, ANewIconTakesThePlaceOfTheOldAndKeepsTheRestOfTheStorage) {
  IconFixture f;
  int icons = 0;
  QStringList before, after;
  SplitStreams(f.container->Object().Storage(), icons, before);
  EXPECT_EQ(icons, 0);
  // The first round adds an icon where there was none. The second has to replace it: were it added
  // again, the count would be 2.
  for (int i = 0; i < 2; ++i) {
    EXPECT_TRUE(f.changeIcon([](TfrmChangeIcon& d) { Person::Click(d.btnOK()); }));
    SplitStreams(f.container->Object().Storage(), icons, after);
    EXPECT_EQ(icons, 1);
    EXPECT_EQ(after, before);
  }
  EXPECT_TRUE(f.container->Iconic());
  EXPECT_EQ(f.container->Object().Extent(DVASPECT_ICON), ObjectIconExtent());
}

TEST(OleChangeIcon, CancelAndAFileThatIsNoPictureChangeNothing) {
  struct Case {
    const char* what;
    QByteArray file;  // written as icon.bmp and typed in; empty: no file typed
    bool ok;
    const char* error;
  };
  const std::vector<Case> cases = {
      {"Cancel", "", false, nullptr},
      {"a file that is no picture", "this is not a bitmap", true, "icon.bmp"},
      {"no file named", "", true, "Choose the picture file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    IconFixture f;
    const QByteArray before = f.saved();
    // The file is written in every case, but its name is typed just when the case has content for
    // it. So "no file named" selects the file option and leaves the edit empty.
    const QString path = WriteFile(QDir(f.folder.path()), QStringLiteral("icon.bmp"), c.file);
    EXPECT_FALSE(f.changeIcon([&](TfrmChangeIcon& d) {
      Person::Click(d.rbFile());
      if (!c.file.isEmpty()) Person::Type(d.edtFile(), path);
      if (c.ok) {
        // The picture is read when OK is pressed; on failure the dialog stays open and a message
        // box tells why.
        Person::Click(d.btnOK());
        EXPECT_TRUE(d.Visible());
      }
      Person::Click(d.btnCancel());
    }));
    EXPECT_EQ(f.saved(), before);
    EXPECT_FALSE(f.container->Iconic());
    if (c.error) {
      ASSERT_EQ(MessageBoxService().Log().size(), 1u);
      EXPECT_TRUE(MessageBoxService().Log()[0].Text.contains(QString::fromUtf8(c.error)))
          << MessageBoxService().Log()[0].Text.toStdString();
    } else {
      EXPECT_TRUE(MessageBoxService().Log().empty());
    }
  }
}

TEST(OleChangeIcon, AStorageThatHoldsStoragesIsRefusedAndKept) {
  DialogsFixture f;
  // A compound file whose root holds a storage: written by hand with a child storage.
  const QByteArray nested = NestedStorage();
  f.container->LoadFromStream(std::make_unique<TStringStream>(OleStream(OleStreamSignature, 1, nested)).get());
  EXPECT_FALSE(f.changeIcon([](TfrmChangeIcon& d) {
    // OK is refused and leaves the dialog open, so Cancel is needed to end it.
    Person::Click(d.btnOK());
    Person::Click(d.btnCancel());
  }));
  // Putting an icon in means writing the storage anew, and this one has a storage inside it; it is
  // refused as a whole and kept byte for byte.
  EXPECT_EQ(f.container->Object().Storage(), nested);
  ASSERT_EQ(MessageBoxService().Log().size(), 1u);
  EXPECT_TRUE(MessageBoxService().Log()[0].Text.contains(QStringLiteral("storages")));
}

TEST(OleObjectProperties, ShowsTheObjectAndSwitchesItsAspect) {
  IconFixture f;
  EXPECT_TRUE(f.properties([&](TfrmObjectProperties& d) {
    EXPECT_EQ(d.grpLink(), nullptr);  // an embedded object has no link page
    EXPECT_EQ(d.lblType()->Caption(), QStringLiteral("Package (notes.txt)"));
    // The size is grouped in the English way whatever the system's locale, so 1536 would read
    // "1,536 bytes".
    EXPECT_EQ(d.lblSize()->Caption(), QLocale(QLocale::English).toString(f.container->ObjectDataSize()) + " bytes");
    EXPECT_EQ(d.lblName()->Caption(), QStringLiteral("Ole1"));
    EXPECT_TRUE(d.rbContent()->Checked());
    Person::Click(d.rbIcon());
    Person::Click(d.btnOK());
  }));
  EXPECT_TRUE(f.container->Iconic());
  // The dialog is opened a second time to show that it starts from the aspect stored by the first,
  // and that the way back to content works too.
  EXPECT_TRUE(f.properties([](TfrmObjectProperties& d) {
    EXPECT_TRUE(d.rbIcon()->Checked());
    Person::Click(d.rbContent());
    Person::Click(d.btnOK());
  }));
  EXPECT_FALSE(f.container->Iconic());
}

TEST(OleObjectProperties, AnIconChangedThereWaitsForOkAndCancelKeepsTheObject) {
  IconFixture f;
  const QByteArray before = f.saved();
  // The change icon dialog opens on top of the properties dialog and goes through the same
  // service, so the handler is exchanged before the click. The next call of properties sets its
  // own handler again.
  auto chooseIcon = [](TfrmObjectProperties& d) {
    ModalFormService().Handler = [](TCustomForm* shown) {
      auto* icon = dynamic_cast<TfrmChangeIcon*>(shown);
      ASSERT_NE(icon, nullptr);
      Person::Click(icon->btnOK());
    };
    Person::Click(d.btnChangeIcon());
    // Taking an icon also selects the icon aspect in the outer dialog, where it is still just a
    // choice.
    EXPECT_TRUE(d.rbIcon()->Checked());
  };
  EXPECT_FALSE(f.properties([&](TfrmObjectProperties& d) {
    chooseIcon(d);
    Person::Click(d.btnCancel());
  }));
  // OK in the inner dialog stored nothing by itself, as the outer Cancel leaves the bytes as they
  // were.
  EXPECT_EQ(f.saved(), before);
  EXPECT_FALSE(f.container->Iconic());
  EXPECT_TRUE(f.properties([&](TfrmObjectProperties& d) {
    chooseIcon(d);
    Person::Click(d.btnOK());
  }));
  EXPECT_TRUE(f.container->Iconic());
  EXPECT_NE(f.saved(), before);
}

TEST(OleObjectProperties, NeedAnObject) {
  DialogsFixture f;
  EXPECT_THROW(f.container->ObjectPropertiesDialog(), EOleError);
  EXPECT_THROW(f.container->ChangeIconDialog(), EOleError);
  // Both raise before a form is shown.
  EXPECT_TRUE(ModalFormService().Log().empty());
}

// Paste special on an object of a grid, then the grid's document saved and loaded.
TEST(OlePasteSpecial, AnObjectPastedOnAGridComesBackWithTheGridsDocument) {
  Driver driver;
  // This test works without the dialogs fixture, so it resets the service itself, here and after
  // the dialog.
  ModalFormService().Reset();
  TForm form(nullptr);
  form.SetBounds(0, 0, 500, 400);
  form.Show();
  // The form owns the grid and frees it.
  auto* grid = new TQelGrid(&form);
  grid->SetParent(&form);
  grid->SetBounds(0, 0, 480, 380);
  TQelOleContainer* ole = grid->InsertOleObject(1, 1, QStringLiteral("Ole1"), false);
  ASSERT_NE(ole, nullptr);
  PutSolidPicture(clBlue, 40, 30);
  ModalFormService().Handler = [](TCustomForm* shown) {
    Person::Click(dynamic_cast<TfrmPasteSpecial*>(shown)->btnOK());
  };
  ASSERT_TRUE(ole->PasteSpecialDialog());
  ModalFormService().Reset();
  TMemoryStream document;
  grid->SaveToStream(&document, false, true);
  TQelGrid loaded(nullptr);
  // Saving leaves the position at the end, so it goes back to the start before the document is
  // read.
  document.SetPosition(0);
  loaded.LoadFromStream(&document);
  ASSERT_EQ(loaded.GetOleObjectCount(), 1);
  EXPECT_EQ(loaded.GetOleObject(0)->Object().Storage(), ole->Object().Storage());
  EXPECT_EQ(loaded.GetOleObject(0)->Object().ClassId(), CLSID_StaticDib);
}

TEST(OleInsertObject, AFileIsEmbeddedOrWithTheLinkBoxCheckedLinked) {
  struct Case {
    const char* what;
    bool link;
    bool icon;
  };
  for (const Case& c : {Case{"an embedded copy", false, false}, Case{"a link", true, false},
                        Case{"a link shown as an icon", true, true}, Case{"a copy shown as an icon", false, true}}) {
    SCOPED_TRACE(c.what);
    DialogsFixture f;
    const QString file = WriteFile(QDir(f.folder.path()), QStringLiteral("plan.txt"), "the plan");
    EXPECT_TRUE(f.insertObject([&](TfrmInsertObject& d) {
      // Making a new object of a class is offered but disabled, so the file option is the one
      // selected from the start.
      EXPECT_FALSE(d.rbCreateNew()->Enabled());
      EXPECT_TRUE(d.rbCreateFromFile()->Checked());
      EXPECT_FALSE(d.chkLink()->Checked());
      Person::Type(d.edtFile(), file);
      if (c.link) Person::Click(d.chkLink());
      if (c.icon) Person::Click(d.chkIcon());
      Person::Click(d.btnOK());
    }));
    ASSERT_TRUE(f.container->HasObject());
    EXPECT_EQ(f.container->Linked(), c.link);
    EXPECT_EQ(f.container->Object().IsPackage(), !c.link);
    EXPECT_EQ(f.container->Iconic(), c.icon);
    // A link names its file by the absolute path, while an embedded copy keeps no source.
    EXPECT_EQ(f.container->SourceDoc(), c.link ? QFileInfo(file).absoluteFilePath() : QString());
    // The file's text is in the storage of a copy and absent from that of a link, whether or not
    // either is shown as an icon.
    EXPECT_EQ(f.container->Object().Storage().contains("the plan"), !c.link);
  }
}

TEST(OleInsertObject, BrowseNamesTheFileAndCancelOrAFileThatCannotBeHadChangeNothing) {
  DialogsFixture f;
  const QString file = WriteFile(QDir(f.folder.path()), QStringLiteral("chosen.txt"), "chosen");
  EXPECT_FALSE(f.insertObject([&](TfrmInsertObject& d) {
    TDialogAnswer chosen;
    chosen.Ok = true;
    chosen.Buffer = file;
    CommonDialogService().ScriptAnswers({chosen});
    Person::Click(d.btnBrowse());
    // Browse puts the path into the edit and makes no object; that waits for OK, so Cancel leaves
    // the container empty.
    EXPECT_EQ(d.edtFile()->Text(), file);
    Person::Click(d.btnCancel());
  }));
  EXPECT_FALSE(f.container->HasObject());
  struct Case {
    const char* what;
    QString typed;
    bool link;
    QString told;  // a part of the message box's text
  };
  const QString missing = QDir(f.folder.path()).filePath(QStringLiteral("missing.txt"));
  for (const Case& c : {Case{"no file", QString(), false, QStringLiteral("Type or choose")},
                        Case{"a missing file to embed", missing, false, QStringLiteral("missing.txt")},
                        Case{"a missing file to link to", missing, true, QStringLiteral("missing.txt")},
                        Case{"a folder to link to", f.folder.path(), true, QStringLiteral("no such file")}}) {
    SCOPED_TRACE(c.what);
    // One fixture serves all the cases, so the log is emptied for each to let the count of one box
    // below hold.
    MessageBoxService().Reset();
    EXPECT_FALSE(f.insertObject([&](TfrmInsertObject& d) {
      if (!c.typed.isEmpty()) Person::Type(d.edtFile(), c.typed);
      if (c.link) Person::Click(d.chkLink());
      Person::Click(d.btnOK());
      EXPECT_TRUE(d.Visible());
      Person::Click(d.btnCancel());
    }));
    ASSERT_EQ(MessageBoxService().Log().size(), 1u);
    EXPECT_TRUE(MessageBoxService().Log()[0].Text.contains(c.told)) << MessageBoxService().Log()[0].Text.toStdString();
    EXPECT_FALSE(f.container->HasObject());
  }
}

// A container linked to a red picture, a folder with a blue one, and a link service that
// records what it is handed.
struct LinkPageFixture : DialogsFixture {
  // The container is stretched so that the colour drawn can be told by counting pixels. The opener
  // is set after the reset and answers true, as if the file had been opened, so no program is
  // started.
  LinkPageFixture() {
    red = Picture(QStringLiteral("red.bmp"), Qt::red);
    blue = Picture(QStringLiteral("blue.bmp"), Qt::blue);
    container->SetSizeMode(smStretch);
    container->CreateLinkToFile(red, false);
    container->SetModified(false);
    LinkService().Reset();
    LinkService().Opener = [this](const QUrl& Url) {
      handed.push_back(Url.toLocalFile());
      return true;
    };
  }
  // The opener holds a pointer to this fixture, so it is removed before the fixture is gone.
  ~LinkPageFixture() { LinkService().Reset(); }
  // Called again with the same name it overwrites the file, which is how a test changes a link's
  // source. The absolute path is returned because SourceDoc is compared with it.
  QString Picture(const QString& Name, Qt::GlobalColor Color) {
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Color);
    const QString path = QDir(folder.path()).filePath(Name);
    EXPECT_TRUE(image.save(path, "BMP"));
    return QFileInfo(path).absoluteFilePath();
  }
  QString red, blue;
  std::vector<QString> handed;
};

// Expects exactly one box in the log, so a test that looks for a second one has to reset the
// service in between.
void ExpectLinkBox(const QString& Text) {
  ASSERT_EQ(MessageBoxService().Log().size(), 1u);
  const TMessageBoxRecord& box = MessageBoxService().Log()[0];
  EXPECT_EQ(box.Text, Text);
  EXPECT_EQ(box.Caption, SLinkProperties);
  EXPECT_EQ(box.Flags & MB_ICONMASK, MB_ICONSTOP);
}

TEST(OleObjectProperties, TheLinkPageShowsTheSourceAndChangesItOnOkUnlessItCannotBeLinkedTo) {
  LinkPageFixture f;
  const QString missing = QDir(f.folder.path()).filePath(QStringLiteral("gone.bmp"));
  EXPECT_TRUE(f.properties([&](TfrmObjectProperties& d) {
    ASSERT_NE(d.grpLink(), nullptr);
    EXPECT_EQ(d.edtSource()->Text(), f.red);
    EXPECT_EQ(d.lblLinkType()->Caption(), f.container->Object().UserType());
    EXPECT_TRUE(d.rbAutomatic()->Checked());
    // A source that is not there: told in the link box, the dialog and the link stay.
    Person::Type(d.edtSource(), missing);
    Person::Click(d.btnOK());
    EXPECT_TRUE(d.Visible());
    ExpectLinkBox(SInvalidLinkSource);
    // The source is checked before anything is stored, so the link still names the red picture
    // while the dialog stays open for another try.
    EXPECT_EQ(f.container->SourceDoc(), f.red);
    // Change Source chooses the blue picture; OK links to it.
    TDialogAnswer chosen;
    chosen.Ok = true;
    chosen.Buffer = f.blue;
    CommonDialogService().ScriptAnswers({chosen});
    Person::Click(d.btnChangeSource());
    // Change Source fills in the edit; the container is linked anew when OK is pressed.
    EXPECT_EQ(d.edtSource()->Text(), f.blue);
    Person::Click(d.btnOK());
  }));
  EXPECT_EQ(f.container->SourceDoc(), f.blue);
  EXPECT_TRUE(f.container->Modified());
  EXPECT_GT(CountColor(f.Drawn(), clBlue), 100 * 100);
  // Cancel keeps the link as it is, whatever was typed or chosen.
  EXPECT_FALSE(f.properties([&](TfrmObjectProperties& d) {
    Person::Type(d.edtSource(), f.red);
    Person::Click(d.rbManual());
    Person::Click(d.btnCancel());
  }));
  EXPECT_EQ(f.container->SourceDoc(), f.blue);
  // The manual option was clicked before Cancel, yet the link still updates automatically.
  EXPECT_EQ(f.container->Object().LinkUpdateOptions(), OLEUPDATE_ALWAYS);
}

TEST(OleObjectProperties, TheLinkPagesButtonsOpenUpdateAndRefuseToBreakTheLink) {
  LinkPageFixture f;
  // Manual updating, set on OK.
  EXPECT_TRUE(f.properties([&](TfrmObjectProperties& d) {
    Person::Click(d.rbManual());
    Person::Click(d.btnOK());
  }));
  EXPECT_EQ(f.container->Object().LinkUpdateOptions(), OLEUPDATE_ONCALL);
  // The file changes: the object shows it as it was until Update Now.
  f.Picture(QStringLiteral("red.bmp"), Qt::green);
  // Real time passes here, to give an automatic update the chance to happen. With manual updating
  // the container must still be red afterwards.
  QTest::qWait(600);
  EXPECT_GT(CountColor(f.Drawn(), clRed), 100 * 100);
  EXPECT_FALSE(f.properties([&](TfrmObjectProperties& d) {
    EXPECT_TRUE(d.rbManual()->Checked());
    // Update Now acts at once, with the dialog still open, and the Cancel further down does not
    // undo it.
    Person::Click(d.btnUpdateNow());
    // Qt::green is full green, (0, 255, 0); clGreen is a darker colour and would not match.
    EXPECT_GT(CountColor(f.Drawn(), RGB(0, 255, 0)), 100 * 100);
    // Open Source asks, then opens the file.
    MessageBoxService().ScriptAnswers({IDYES});
    Person::Click(d.btnOpenSource());
    ASSERT_EQ(MessageBoxService().Log().size(), 1u);
    EXPECT_TRUE(MessageBoxService().Log()[0].Text.contains(QStringLiteral("red.bmp")));
    // Empties the log, since ExpectLinkBox below expects its box to be the single one.
    MessageBoxService().Reset();
    // Break Link is refused in the link box.
    Person::Click(d.btnBreakLink());
    ExpectLinkBox(SCannotBreakLink);
    Person::Click(d.btnCancel());
  }));
  ASSERT_EQ(f.handed.size(), 1u);
  // The opener gets the canonical path, with symbolic links resolved, which may differ from the
  // absolute path kept in SourceDoc.
  EXPECT_EQ(f.handed[0], QFileInfo(f.red).canonicalFilePath());
  EXPECT_TRUE(f.container->Linked());
  EXPECT_EQ(f.container->SourceDoc(), f.red);
}

TEST(OleLinkInfo, AnswersForTheContainersOneLink) {
  LinkPageFixture f;
  TNewOleUILinkInfo info(f.container);
  // The links are walked by handing back the last one: 0 asks for the first, and an answer of 0
  // ends the walk, here after one link.
  const std::uintptr_t link = info.GetNextLink(0);
  EXPECT_NE(link, 0u);
  EXPECT_EQ(info.GetNextLink(link), 0u);
  QString name, full, brief;
  std::uint32_t length = 0;
  bool available = false;
  EXPECT_EQ(info.GetLinkSource(link, name, length, full, brief, available), S_OK);
  EXPECT_EQ(name, f.red);
  EXPECT_EQ(length, static_cast<std::uint32_t>(f.red.size()));
  EXPECT_EQ(full, f.container->Object().UserType());
  EXPECT_TRUE(available);
  std::uint32_t eaten = 99;
  // The length tells how much of the text is the file's path. The "!item" after it is not used,
  // and eaten reports the characters that were, the size of the path.
  EXPECT_EQ(info.SetLinkSource(link, f.blue + QStringLiteral("!item"), static_cast<std::uint32_t>(f.blue.size()), eaten, true), S_OK);
  EXPECT_EQ(eaten, static_cast<std::uint32_t>(f.blue.size()));
  EXPECT_EQ(f.container->SourceDoc(), f.blue);
  EXPECT_TRUE(MessageBoxService().Log().empty());
  const QString gone = QDir(f.folder.path()).filePath(QStringLiteral("gone.bmp"));
  // A source that is not there is told in the link box and answered with E_FAIL, and the link
  // keeps the blue picture.
  EXPECT_EQ(info.SetLinkSource(link, gone, static_cast<std::uint32_t>(gone.size()), eaten, true), E_FAIL);
  ExpectLinkBox(SInvalidLinkSource);
  EXPECT_EQ(f.container->SourceDoc(), f.blue);
  MessageBoxService().Reset();
  EXPECT_EQ(info.CancelLink(link), E_NOTIMPL);
  ExpectLinkBox(SCannotBreakLink);
  std::int64_t when = 7;
  EXPECT_EQ(info.GetLastUpdate(link, when), S_OK);
  // The call succeeds but leaves the caller's value alone, so the 7 set beforehand is still there.
  EXPECT_EQ(when, 7);
  // Opening a link whose file is gone goes to the application's exception handler.
  ASSERT_TRUE(QFile::remove(f.blue));
  // A missing file is no failure here: the source is still described, and just available turns
  // false.
  EXPECT_EQ(info.GetLinkSource(link, name, length, full, brief, available), S_OK);
  EXPECT_FALSE(available);
  std::vector<TObject*> failed;
  // Collects the senders, to show that the error is reported once and for the container.
  Application()->OnException = [&](TObject* Sender, const std::exception&) { failed.push_back(Sender); };
  EXPECT_EQ(info.OpenLinkSource(link), S_OK);
  // The handler refers to the local vector, so it is taken away before the test ends.
  Application()->OnException = nullptr;
  EXPECT_EQ(failed, std::vector<TObject*>{f.container});
  EXPECT_TRUE(f.handed.empty());
  // An embedded object has no link.
  f.container->CreateObjectFromFile(f.red, false);
  // The container now holds a copy of the file, so the walk ends at once and the link number from
  // before is refused.
  EXPECT_EQ(info.GetNextLink(0), 0u);
  EXPECT_EQ(info.SetLinkUpdateOptions(link, OLEUPDATE_ONCALL), E_FAIL);
}

// Every way of making an object is a creation record: a file embedded or linked, the embedded
// object or the link source of a data object (one over an object, or the clipboard's), shown
// as its content or as the icon given. What cannot be made raises and keeps the object there;
// a new object of a class needs a server.
TEST(OleCreateInfo, EachKindOfRecordMakesItsObject) {
  DialogsFixture f;
  const QString file = WriteFile(QDir(f.folder.path()), QStringLiteral("notes.txt"), "some notes");
  const auto picture = std::make_shared<TOleObject>(PictureStorage());
  const TNewDataObject pictureData(picture);
  TBitmap icon;
  icon.SetSize(20, 10);
  icon.Canvas()->Brush().SetColor(clBlue);
  icon.Canvas()->FillRect(TRect(0, 0, 20, 10));
  const struct {
    TCreateType type;
    bool clipboardFile;  // the data is the clipboard's, naming the file, else the picture's data object
    TBitmap* icon;
    std::function<void(TCustomOleContainer&)> check;
  } cases[] = {
      {ctFromFile, false, nullptr, [](TCustomOleContainer& c) { EXPECT_TRUE(c.Object().IsPackage()); }},
      {ctLinkToFile, false, nullptr, [&](TCustomOleContainer& c) { EXPECT_EQ(c.SourceDoc(), file); }},
      {ctFromData, false, nullptr,
       [&](TCustomOleContainer& c) { EXPECT_EQ(c.Object().Storage(), picture->Storage()); }},
      {ctLinkFromData, true, nullptr, [&](TCustomOleContainer& c) { EXPECT_EQ(c.SourceDoc(), file); }},
      {ctFromData, false, &icon, [](TCustomOleContainer& c) {
         EXPECT_TRUE(c.Iconic());
         EXPECT_TRUE(c.Object().HasPicture(DVASPECT_ICON));
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.type));
    // The file is put on the clipboard anew for each case, before the data object that reads the
    // clipboard is made.
    Clipboard()->SetFiles({file});
    const TClipboardDataObject clipboard;
    // The two addresses have different types, so one is cast to the common interface for the
    // conditional to compile.
    TCreateInfo info = CreateInfoFor(c.type, c.icon != nullptr, file, c.clipboardFile ? static_cast<const IDataObject*>(&clipboard) : &pictureData);
    // The record points to the bitmap and does not own it. A null pointer goes with the content
    // aspect, since the second argument above is false in the same cases.
    info.IconMetaPict = c.icon;
    // The object of the case before is removed first, so that HasObject speaks for this record
    // alone.
    f.container->DestroyObject();
    f.container->CreateObjectFromInfo(info);
    ASSERT_TRUE(f.container->HasObject());
    EXPECT_EQ(f.container->Iconic(), c.icon != nullptr);
    c.check(*f.container);
  }
  // Data without an embedded object or a link source, and a new object of a class, keep the
  // object there.
  Clipboard()->Clear();
  const TClipboardDataObject empty;
  // The object left by the last case stands in for one that the refused records must not touch.
  const QByteArray before = f.container->Object().Storage();
  EXPECT_THROW(f.container->CreateObjectFromInfo(CreateInfoFor(ctFromData, false, {}, &empty)), EOleError);
  EXPECT_THROW(f.container->CreateObjectFromInfo(CreateInfoFor(ctLinkFromData, false, {}, &empty)), EOleError);
  // Caught by hand, since the message is compared as well as the type of the exception.
  try {
    f.container->CreateObjectFromInfo(CreateInfoFor(ctNewObject, false, {}));
    ADD_FAILURE() << "a new object of a class was made";
  } catch (const EOleError& e) {
    EXPECT_EQ(e.Message(), SNoObjectServer);
  }
  EXPECT_EQ(f.container->Object().Storage(), before);
}

// A copied linked object offers its file as a link source, beside the object itself; a link
// named relative to its document offers none, having nothing here to be taken relative to.
TEST(OlePasteSpecial, ACopiedLinkOffersItsFileAsALinkSource) {
  DialogsFixture f;
  const QString file = WriteFile(QDir(f.folder.path()), QStringLiteral("notes.txt"), "some notes");
  f.container->CreateLinkToFile(file, false);
  f.container->Copy();
  const QString type = f.container->Object().UserType();
  std::vector<QString> offered;
  for (const TPasteOffer& offer : ClipboardPasteOffers()) offered.push_back(offer.Text);
  // The object itself comes first and the link source second. The offer shows the bare file name,
  // while the data object below gives the full path.
  EXPECT_EQ(offered, (std::vector<QString>{QStringLiteral("Embedded object: %1").arg(type),
                                           QStringLiteral("Link Source: notes.txt")}));
  EXPECT_EQ(TClipboardDataObject().LinkSource(), file);

  // The bare name has no folder to start from, so the source is empty and the embedded object is
  // the one offer left.
  PutEmbedded(LinkStorage(QStringLiteral("notes.txt")));
  EXPECT_EQ(TClipboardDataObject().LinkSource(), QString());
  ASSERT_EQ(ClipboardPasteOffers().size(), 1u);
}

}  // namespace
}  // namespace qel::testing
