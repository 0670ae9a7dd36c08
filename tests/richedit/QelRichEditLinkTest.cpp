// Linked and pasted objects in the rich edit: the insert-object dialog links or embeds, links
// show and follow their files (manual ones on Update Now), the link page, links saved and read
// as word processors write them, and objects pasted from the grid's containers and other memos.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <QUrl>
#include <QtEndian>
#include <cstdint>
#include <functional>
#include <tuple>

#include "graphics/ObjectDialogs.h"
#include "graphics/OleDataObject.h"
#include "graphics/OleLink.h"
#include "graphics/OleObject.h"
#include "platform/controls/StdCtrls.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Streams.h"
#include "platform/drawing/Bitmap.h"
#include "platform/drawing/Canvas.h"
#include "platform/services/Clipboard.h"
#include "platform/services/Links.h"
#include "platform/services/MessageBoxes.h"
#include "platform/testing/Harness.h"
#include "platform/windows/Forms.h"
#include "richedit/QelRichEdit.h"
#include "richedit/RichEditObjects.h"
#include "tests/platform/richtext/RichTestSupport.h"
#include "tests/richedit/RichEditTestSupport.h"

namespace qel {
namespace {


// A memo on a shown form, a folder for its files, the desktop's opening recorded and message
// boxes answered.
struct LinkMemo : ShownEdit {
  LinkMemo() {
    LinkService().Reset();
    LinkService().Opener = [this](const QUrl& Url) {
      opened.push_back(Url.toLocalFile());
      return true;
    };
    MessageBoxService().Reset();
    MessageBoxService().Presenter = [this](const QString&, const QString&, unsigned) { return answer; };
    ModalFormService().Reset();
    edit->SetText("ab");
    edit->SetSelStart(1);
  }
  ~LinkMemo() {
    LinkService().Reset();
    MessageBoxService().Reset();
    ModalFormService().Reset();
  }
  // A picture file of one colour, 40 x 30 pixels, written in place.
  QString Picture(const QString& Name, Qt::GlobalColor Color) {
    const QString path = folder.filePath(Name);
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Color);
    EXPECT_TRUE(image.save(path, "BMP"));
    return path;
  }
  // Puts a link to (or with Link false a copy of) the file at the selection through the
  // insert-object dialog.
  void Insert(const QString& File, bool Link, bool Iconic = false) {
    ModalFormService().Handler = [&](TCustomForm* Form) {
      auto* dialog = dynamic_cast<TfrmInsertObject*>(Form);
      ASSERT_NE(dialog, nullptr);
      EXPECT_FALSE(dialog->rbCreateNew()->Enabled());
      dialog->edtFile()->SetText(File);
      dialog->chkLink()->SetChecked(Link);
      dialog->chkIcon()->SetChecked(Iconic);
      dialog->btnOK()->Click();
    };
    EXPECT_TRUE(edit->InsertObjectDialog());
    ModalFormService().Handler = nullptr;
  }
  // The object at Position and the colour in the middle of what it shows.
  QByteArray ObjectAt(int Position) {
    edit->SetSelection(Position, Position + 1, false);
    return edit->SelectedObject();
  }
  TColor ShownColor(int Position) {
    TBitmap shown;
    if (!edit->ObjectPicture(ObjectAt(Position), shown)) return clNone;
    return shown.Canvas()->Pixel(shown.Width() / 2, shown.Height() / 2);
  }
  TTextLink LinkAt(int Position) {
    const std::optional<TTextObject> object = ReadTextObject(ObjectAt(Position));
    return object && object->Link ? *object->Link : TTextLink{};
  }
  // Works the properties dialog of the object at Position.
  bool Properties(int Position, const std::function<void(TfrmObjectProperties&)>& Work) {
    ObjectAt(Position);
    ModalFormService().Handler = [&](TCustomForm* Form) {
      auto* dialog = dynamic_cast<TfrmObjectProperties*>(Form);
      ASSERT_NE(dialog, nullptr);
      Work(*dialog);
    };
    const bool ok = edit->ObjectPropertiesDialog();
    ModalFormService().Handler = nullptr;
    return ok;
  }
  // The group of a link to File that shows Shown, a picture of one colour, as if the file
  // showed that when the text was saved.
  static QByteArray SavedLink(const QString& File, bool Automatic, TColor Shown) {
    TBitmap picture;
    picture.SetSize(40, 30);
    picture.Canvas()->Brush().SetColor(Shown);
    picture.Canvas()->FillRect(TRect{0, 0, 40, 30});
    return LinkGroup(TTextLink{File, Automatic, true}, picture);
  }
  QTemporaryDir folder;
  std::vector<QString> opened;
  int answer = IDYES;
};

TEST(QelRichEditLinks, TheInsertObjectDialogLinksOrEmbedsTheFileAtTheSelection) {
  const struct {
    bool link, iconic;
    QByteArray group;
    bool showsFile;  // else an icon: the file's, or a package's
  } cases[] = {
      {true, false, "{\\object\\objautlink\\objupdate{\\*\\objclass Package}", true},
      {true, true, "{\\object\\objautlink{\\*\\objclass Package}", false},
      {false, false, "{\\object\\objemb{\\*\\objclass Package}", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.group.toStdString());
    LinkMemo m;
    const QString file = m.Picture(QStringLiteral("plan.bmp"), Qt::blue);
    m.Insert(file, c.link, c.iconic);
    EXPECT_EQ(m.edit->Text(), QStringLiteral("a\uFFFCb"));
    EXPECT_TRUE(m.ObjectAt(1).startsWith(c.group));
    EXPECT_EQ(m.ShownColor(1) == clBlue, c.showsFile);
    EXPECT_EQ(m.LinkAt(1).Source, c.link ? QFileInfo(file).absoluteFilePath() : QString());
  }
  // Cancel puts nothing; a file that is not there is told and the dialog stays.
  LinkMemo m;
  ModalFormService().Handler = [&](TCustomForm* Form) {
    auto* dialog = dynamic_cast<TfrmInsertObject*>(Form);
    dialog->edtFile()->SetText(m.folder.filePath(QStringLiteral("missing.bmp")));
    dialog->chkLink()->SetChecked(true);
    dialog->btnOK()->Click();
    EXPECT_EQ(MessageBoxService().Log().size(), 1u);
    dialog->btnCancel()->Click();
  };
  EXPECT_FALSE(m.edit->InsertObjectDialog());
  EXPECT_EQ(m.edit->Text(), "ab");
}

// A link that updates automatically shows its file's changes; once manual (which marks the
// control modified) it shows them only on Update Now.
TEST(QelRichEditLinks, AManualLinkDoesNotFollowItsFileUntilUpdated) {
  LinkMemo m;
  const QString file = m.Picture(QStringLiteral("plan.bmp"), Qt::red);
  m.Insert(file, true);
  m.Picture(QStringLiteral("plan.bmp"), Qt::blue);
  EXPECT_TRUE(testing::RunUntil([&] { return m.ShownColor(1) == clBlue; }));

  m.edit->SetModified(false);
  EXPECT_TRUE(m.Properties(1, [](TfrmObjectProperties& d) {
    ASSERT_NE(d.grpLink(), nullptr);
    EXPECT_TRUE(d.rbAutomatic()->Checked());
    d.rbManual()->SetChecked(true);
    d.btnOK()->Click();
  }));
  EXPECT_TRUE(m.edit->Modified());
  EXPECT_FALSE(m.LinkAt(1).Automatic);
  EXPECT_TRUE(m.ObjectAt(1).startsWith("{\\object\\objlink\\objupdate"));
  m.Picture(QStringLiteral("plan.bmp"), Qt::green);
  testing::RunFor(700);
  EXPECT_EQ(m.ShownColor(1), clBlue);
  m.Properties(1, [](TfrmObjectProperties& d) {
    EXPECT_TRUE(d.rbManual()->Checked());
    d.btnUpdateNow()->Click();
    d.btnCancel()->Click();
  });
  EXPECT_EQ(m.ShownColor(1), clLime);
  EXPECT_EQ(m.edit->Text(), QStringLiteral("a\uFFFCb"));
}

// Saved, a link is an object group with \objautlink whose data names its file; read back it is
// the same link, showing its file as it is now (without the control counting that as a change),
// or, with the file gone, the picture it was saved with.
TEST(QelRichEditLinks, ALinkIsSavedAsWordProcessorsWriteOneAndReadBackAsALink) {
  LinkMemo m;
  const QString file = m.Picture(QStringLiteral("plan.bmp"), Qt::red);
  m.Insert(file, true);
  const QByteArray rich = Saved(*m.edit);
  const qsizetype start = rich.indexOf("{\\object\\objautlink\\objupdate{\\*\\objclass Package}");
  ASSERT_GE(start, 0);
  EXPECT_TRUE(rich.contains("{\\result {\\pict"));
  const QByteArray path = QFileInfo(file).absoluteFilePath().toLocal8Bit();
  EXPECT_TRUE(rich.contains("0105000001000000080000005061636b61676500")) << "version, linked, class Package";
  EXPECT_TRUE(rich.simplified().replace(" ", "").contains(path.toHex())) << "the file named as the topic";

  const struct {
    Qt::GlobalColor now;
    bool gone;
    TColor shown;
  } cases[] = {{Qt::red, false, clRed}, {Qt::blue, false, clBlue}, {Qt::blue, true, clRed}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    m.Picture(QStringLiteral("plan.bmp"), c.now);
    if (c.gone) {
      ASSERT_TRUE(QFile::remove(file));
    }
    LinkMemo other;
    Load(*other.edit, rich);
    EXPECT_EQ(other.edit->Text(), QStringLiteral("a\uFFFCb"));
    EXPECT_EQ(other.LinkAt(1), (TTextLink{QFileInfo(file).absoluteFilePath(), true, true}));
    EXPECT_EQ(other.ShownColor(1), c.shown);
    EXPECT_FALSE(other.edit->Modified());
    EXPECT_FALSE(other.edit->CanUndo());
    EXPECT_TRUE(Saved(*other.edit).contains("{\\object\\objautlink\\objupdate"));
  }
}

// A picture a word processor linked (an INCLUDEPICTURE field showing it) reads as a link:
// showing its file where that is there, else the picture it came with, and written back as it
// came while the file is gone.
TEST(QelRichEditLinks, AWordProcessorsLinkedPictureLoadsAsALinkOrAsItsPicture) {
  QFile fixture(QStringLiteral(QEL_TEST_DATA "/rtf/linked-picture.rtf"));
  ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
  const QByteArray written = fixture.readAll();
  for (const bool there : {true, false}) {
    SCOPED_TRACE(there);
    LinkMemo m;
    const QString file = m.folder.filePath(QStringLiteral("blue.bmp"));
    if (there) m.Picture(QStringLiteral("blue.bmp"), Qt::blue);
    QByteArray rich = written;
    rich.replace("LINKED-FILE", file.toLocal8Bit());
    Load(*m.edit, rich);
    const int at = int(m.edit->Text().indexOf(QChar(0xFFFC)));
    ASSERT_GE(at, 0);
    EXPECT_EQ(m.LinkAt(at).Source, file);
    EXPECT_EQ(m.ShownColor(at), there ? clBlue : clRed);  // the field's picture is red
    EXPECT_FALSE(m.edit->Modified());
    EXPECT_EQ(Saved(*m.edit).contains("INCLUDEPICTURE"), !there);
    EXPECT_TRUE(m.Properties(at, [&](TfrmObjectProperties& d) {
      ASSERT_NE(d.grpLink(), nullptr);
      EXPECT_EQ(d.edtSource()->Text(), file);
      d.btnOK()->Click();
    }));
  }
}

// The link page: a source that is empty or missing is refused in the link box and the link
// stays; Change Source's file is linked and shown; Break Link is refused; Open Source asks about
// the file it leads to and opens it.
TEST(QelRichEditLinks, TheLinkPageKeepsTheLinkItCannotChangeAndOpensItsSource) {
  LinkMemo m;
  const QString red = m.Picture(QStringLiteral("red.bmp"), Qt::red);
  const QString blue = m.Picture(QStringLiteral("blue.bmp"), Qt::blue);
  m.Insert(red, true);
  for (const QString& wrong : {QString(), m.folder.filePath(QStringLiteral("gone.bmp"))}) {
    SCOPED_TRACE(wrong.toStdString());
    MessageBoxService().Reset();
    MessageBoxService().Presenter = [](const QString&, const QString&, unsigned) { return IDOK; };
    m.Properties(1, [&](TfrmObjectProperties& d) {
      d.edtSource()->SetText(wrong);
      d.btnOK()->Click();
      d.btnCancel()->Click();
    });
    ASSERT_EQ(MessageBoxService().Log().size(), 1u);
    EXPECT_EQ(MessageBoxService().Log()[0].Text, SInvalidLinkSource);
    EXPECT_EQ(MessageBoxService().Log()[0].Caption, SLinkProperties);
    EXPECT_EQ(m.LinkAt(1).Source, red);
  }
  MessageBoxService().Reset();
  m.Properties(1, [&](TfrmObjectProperties& d) {
    d.btnBreakLink()->Click();
    ASSERT_EQ(MessageBoxService().Log().size(), 1u);
    EXPECT_EQ(MessageBoxService().Log()[0].Text, SCannotBreakLink);
    d.edtSource()->SetText(blue);
    d.btnOK()->Click();
  });
  EXPECT_EQ(m.LinkAt(1).Source, blue);
  EXPECT_EQ(m.ShownColor(1), clBlue);

  MessageBoxService().Reset();
  MessageBoxService().Presenter = [&](const QString&, const QString&, unsigned) { return m.answer; };
  for (const int answer : {IDNO, IDYES}) {
    m.answer = answer;
    m.Properties(1, [](TfrmObjectProperties& d) {
      d.btnOpenSource()->Click();
      d.btnCancel()->Click();
    });
  }
  ASSERT_EQ(MessageBoxService().Log().size(), 2u);
  EXPECT_TRUE(MessageBoxService().Log()[1].Text.contains(QStringLiteral("\"blue.bmp\"")));
  EXPECT_EQ(m.opened, std::vector<QString>{QFileInfo(blue).canonicalFilePath()});
  // The object's verb opens the file the same way; a link whose file is gone is broken.
  m.ObjectAt(1);
  m.edit->OpenSelectedObject();
  EXPECT_EQ(m.opened.size(), 2u);
  ASSERT_TRUE(QFile::remove(blue));
  EXPECT_THROW(m.edit->OpenSelectedObject(), EOleError);
  EXPECT_EQ(m.opened.size(), 2u);
}

// Works the paste special dialog, checking the forms it offers and choosing one by its text.
bool PasteSpecial(TQelRichEdit& Edit, const QStringList& Offered, const QString& Chosen, bool Iconic = false) {
  ModalFormService().Handler = [&](TCustomForm* Form) {
    auto* dialog = dynamic_cast<TfrmPasteSpecial*>(Form);
    ASSERT_NE(dialog, nullptr);
    QStringList texts;
    for (TRadioButton* radio : dialog->rbForms()) texts << radio->Caption();
    EXPECT_EQ(texts, Offered);
    dialog->rbForms()[std::size_t(texts.indexOf(Chosen))]->SetChecked(true);
    dialog->chkIcon()->SetChecked(Iconic);
    dialog->btnOK()->Click();
  };
  const bool pasted = Edit.PasteSpecialDialog();
  ModalFormService().Handler = nullptr;
  return pasted;
}

// What the grid's containers copy (their data object on the clipboard) pastes as the embedded
// object it is, shown as its content or its icon; a copied link pastes as a link.
TEST(QelRichEditLinks, PasteSpecialPutsTheGridsEmbeddedObjectAndLinkSource) {
  TBitmap red;
  red.SetSize(40, 30);
  red.Canvas()->Brush().SetColor(clRed);
  red.Canvas()->FillRect(TRect{0, 0, 40, 30});
  const auto picture = std::shared_ptr<TOleObject>(TOleObject::StaticPicture(red));
  for (const bool iconic : {false, true}) {
    LinkMemo m;
    Clipboard()->Clear();
    OleSetClipboard(TNewDataObject(picture));
    const QString offered = QStringLiteral("Embedded object: %1").arg(picture->UserType());
    ASSERT_TRUE(PasteSpecial(*m.edit, {offered}, offered, iconic));
    const std::optional<TTextObject> pasted = ReadTextObject(m.ObjectAt(1));
    ASSERT_TRUE(pasted && pasted->Embedded);
    EXPECT_EQ(pasted->Embedded->Storage(), picture->Storage());
    EXPECT_EQ(m.ShownColor(1) == clRed, !iconic);
  }
  LinkMemo m;
  const QString file = m.Picture(QStringLiteral("plan.bmp"), Qt::blue);
  OleSetClipboard(TNewDataObject(std::shared_ptr<TOleObject>(TOleObject::LinkFile(file))));
  const QStringList offers = {QStringLiteral("Embedded object: %1").arg(TOleObject::LinkFile(file)->UserType()),
                              QStringLiteral("Link Source: plan.bmp")};
  for (const QString& chosen : offers) {
    m.edit->SetSelection(1, 1, false);
    ASSERT_TRUE(PasteSpecial(*m.edit, offers, chosen));
    EXPECT_EQ(m.LinkAt(1), (TTextLink{QFileInfo(file).absoluteFilePath(), true, true}));
    EXPECT_EQ(m.ShownColor(1), clBlue);
  }
}

// A memo's one object copied goes to the clipboard as an embedded object too: another memo's
// paste special puts it as it was, a link as a link.
TEST(QelRichEditLinks, AnObjectCopiedFromAMemoPastesIntoAnother) {
  LinkMemo from;
  const QString file = from.Picture(QStringLiteral("plan.bmp"), Qt::blue);
  from.Insert(file, false);
  from.edit->SetSelection(2, 2, false);
  from.Insert(file, true);
  for (const int at : {1, 2}) {
    SCOPED_TRACE(at);
    const QByteArray group = from.ObjectAt(at);
    from.edit->CopyToClipboard();
    EXPECT_TRUE(Clipboard()->HasFormat(CF_EMBEDDEDOBJECT()));
    EXPECT_TRUE(Clipboard()->HasFormat(CF_OBJECTDESCRIPTOR()));
    EXPECT_TRUE(Clipboard()->HasFormat(RegisterClipboardFormat("Rich Text Format")));
    LinkMemo to;
    const QString type = at == 1 ? QStringLiteral("Package") : TOleObject::LinkFile(file)->UserType();
    QStringList offered = {QStringLiteral("Embedded object: %1").arg(type)};
    if (at == 2) offered << QStringLiteral("Link Source: plan.bmp");
    offered << QStringLiteral("Rich text (RTF)") << QStringLiteral("Rich text without objects")
            << QStringLiteral("Unformatted text");
    ASSERT_TRUE(PasteSpecial(*to.edit, offered, offered[0]));
    EXPECT_EQ(to.ObjectAt(1), group);
  }
}

// A long text is laid out from its start only as far as it shows, the rest a moment later. A
// link in it that follows its file shows the file anew as it is read (the file changed since the
// text was saved); the text is laid out to its end all the same: the layout timer gives the
// range of all of it (as much as with a manual link, which shows the picture it was saved with),
// and Ctrl+End and the scroll bar's bottom show the red last paragraph.
TEST(QelRichEditLinks, ALinkShownAnewWhileALongTextIsLaidOutLeavesItsEndReachable) {
  const auto redShown = [](const QImage& Shown) {
    int red = 0;
    for (int y = 0; y < Shown.height(); ++y)
      for (int x = 0; x < Shown.width(); ++x) red += Shown.pixel(x, y) == qRgb(255, 0, 0);
    return red;
  };
  for (const int linked : {5, 100}) {
    SCOPED_TRACE(linked);
    testing::Driver driver;
    LinkMemo m;
    const QString file = m.Picture(QStringLiteral("plan.bmp"), Qt::green);
    const auto text = [&](bool Automatic) {
      QByteArray rtf = "{\\rtf1{\\colortbl ;\\red255\\green0\\blue0;}";
      for (int i = 0; i < 200; ++i) {
        rtf += "Paragraph " + QByteArray::number(i) + " of a long text, which wraps once.";
        if (i == linked) rtf += LinkMemo::SavedLink(file, Automatic, clBlue);
        rtf += "\\par\n";
      }
      return rtf + "{\\cf1 The last paragraph}}";
    };
    const auto read = [&](bool Automatic) {
      Load(*m.edit, text(Automatic));
      m.edit->Update();
    };
    const auto laidOut = [&](bool Automatic) {
      read(Automatic);
      driver.advance(50);
      return m.edit->ScrollBarValues(SB_VERT).Max();
    };
    const int whole = laidOut(false);
    EXPECT_GT(whole, 200 * 28) << "two lines a paragraph";
    EXPECT_EQ(laidOut(true), whole);
    EXPECT_EQ(m.ShownColor(int(m.edit->GetTextRange(0, -1).indexOf(QChar(0xFFFC)))), clLime);

    read(true);
    EXPECT_EQ(redShown(driver.surface(m.edit)), 0);
    driver.focus(m.edit);
    driver.key(VK_END, {ssCtrl});
    m.edit->Update();
    EXPECT_GT(redShown(driver.surface(m.edit)), 50);
    EXPECT_GE(m.edit->CaretPos().Y, 0);
    EXPECT_LT(m.edit->CaretPos().Y, m.edit->ClientHeight());

    read(true);
    driver.scroll(m.edit, SB_VERT, SB_BOTTOM);
    m.edit->Update();
    EXPECT_GT(redShown(driver.surface(m.edit)), 50);
  }
}

// A text may hold the same link more than once: every one of them shows its file as it is when
// the text is read, and again when the file changes.
TEST(QelRichEditLinks, EveryObjectOfALinkShowsItsFile) {
  LinkMemo m;
  const QString file = m.Picture(QStringLiteral("plan.bmp"), Qt::green);
  const QByteArray link = LinkMemo::SavedLink(file, true, clBlue);
  Load(*m.edit, "{\\rtf1 a" + link + "b" + link + "c" + link + "}");
  ASSERT_EQ(m.edit->Text(), QStringLiteral("a\uFFFCb\uFFFCc\uFFFC"));
  for (const int at : {1, 3, 5}) EXPECT_EQ(m.ShownColor(at), clLime) << at;
  EXPECT_FALSE(m.edit->Modified());
  m.Picture(QStringLiteral("plan.bmp"), Qt::red);
  EXPECT_TRUE(testing::RunUntil([&] { return m.ShownColor(1) == clRed && m.ShownColor(5) == clRed; }));
  EXPECT_EQ(m.ShownColor(3), clRed);
}

// A link that shows its file anew, as the text is read or as the file changes, stays in the font,
// size, style and colour of its run, which text typed after it takes.
TEST(QelRichEditLinks, ALinkShownAnewKeepsTheFormatOfItsRun) {
  LinkMemo m;
  const QString file = m.Picture(QStringLiteral("plan.bmp"), Qt::green);
  const auto attributes = [&] {
    m.ObjectAt(1);
    TQelTextAttributes& object = *m.edit->SelAttributes();
    return std::tuple(object.Name(), object.Size(), object.Style(), object.Color());
  };
  const auto read = [&](bool Automatic) {
    Load(*m.edit, "{\\rtf1{\\fonttbl{\\f0 Arial;}{\\f1 Courier New;}}{\\colortbl ;\\red0\\green0\\blue255;}"
                  "\\f0\\fs20 a\\f1\\fs28\\b\\cf1 " +
                      LinkMemo::SavedLink(file, Automatic, clBlue) + "\\f0\\fs20\\b0\\cf0 b}");
  };
  read(false);  // a manual link shows the picture it was saved with, in its run as read
  const auto asRead = attributes();
  EXPECT_EQ(asRead, std::tuple(QStringLiteral("Courier New"), 14, FontStyleBit(fsBold), clBlue));
  EXPECT_EQ(m.ShownColor(1), clBlue);
  read(true);
  EXPECT_EQ(m.ShownColor(1), clLime);
  EXPECT_EQ(attributes(), asRead);
  m.Picture(QStringLiteral("plan.bmp"), Qt::red);
  EXPECT_TRUE(testing::RunUntil([&] { return m.ShownColor(1) == clRed; }));
  EXPECT_EQ(attributes(), asRead);
  m.edit->SetSelStart(2);
  m.edit->SetSelText(QStringLiteral("z"));
  m.edit->SetSelection(2, 3, false);
  const TQelTextAttributes& typed = *m.edit->SelAttributes();
  EXPECT_EQ(std::tuple(typed.Name(), typed.Size(), typed.Style(), typed.Color()), asRead);
}

// The data of a link group whose topic is Topic, as another writer may write it.
QByteArray LinkGroupNaming(const QByteArray& Topic) {
  QByteArray data = QByteArray::fromHex("0105000001000000080000005061636b61676500");  // version, linked, Package
  const auto number = [&](std::uint32_t Value) {
    const std::uint32_t little = qToLittleEndian(Value);
    data.append(reinterpret_cast<const char*>(&little), sizeof little);
  };
  const auto text = [&](const QByteArray& Text) {
    number(Text.isEmpty() ? 0 : std::uint32_t(Text.size() + 1));
    if (!Text.isEmpty()) data += Text + '\0';
  };
  text(Topic);
  text({});  // the item
  text({});  // the network name
  number(0);
  number(OLEUPDATE_ALWAYS);
  return "{\\object\\objautlink{\\*\\objclass Package}{\\*\\objdata " + data.toHex() + "}{\\result }}";
}

// A link's file name comes back from rich text as it was written: relative or absolute, with
// blanks, beyond the ANSI code page, and beginning with "file:" (a relative name, or an address
// that is the name). Topics that others write, and that were written before, read as they did:
// names in the ANSI code page, and file: addresses of the file they name.
TEST(QelRichEditLinks, ALinksFileNameReadsBackAsWritten) {
  TBitmap picture;
  picture.SetSize(4, 3);
  for (const QString& name :
       {QStringLiteral("plan.png"), QStringLiteral("/srv/plans/plan.png"), QStringLiteral("file:plan.png"),
        QStringLiteral("file:sub/plan.png"), QStringLiteral("file:///srv/plans/plan.png"),
        QStringLiteral("my plans/plan 2.png"), QStringLiteral("/srv/计划 图/plan.png"),
        QStringLiteral("plån ø#1.png"), QStringLiteral("/srv/plån/file:x.png")}) {
    SCOPED_TRACE(name.toStdString());
    const std::optional<TTextObject> read = ReadTextObject(LinkGroup(TTextLink{name, true, true}, picture));
    ASSERT_TRUE(read && read->Link);
    EXPECT_EQ(read->Link->Source, name);
  }
  const struct {
    QByteArray topic;
    QString name;
  } written[] = {
      {"plan.png", QStringLiteral("plan.png")},
      {"C:\\plans\\plan.png", QStringLiteral("C:\\plans\\plan.png")},
      {"\xbc\xc6\xbb\xae.png", QStringLiteral("计划.png")},
      {"file:///srv/plans/plan%202.png", QStringLiteral("/srv/plans/plan 2.png")},
      {"file:pl%C3%A5n.png", QStringLiteral("plån.png")},
  };
  for (const auto& w : written) {
    SCOPED_TRACE(w.topic.toStdString());
    const std::optional<TTextObject> read = ReadTextObject(LinkGroupNaming(w.topic));
    ASSERT_TRUE(read && read->Link);
    EXPECT_EQ(read->Link->Source, w.name);
  }
  // A name that needs no address is written as it is, as others write one.
  const QByteArray plain = LinkGroup(TTextLink{QStringLiteral("my plans/plan.png"), true, true}, picture);
  EXPECT_TRUE(plain.simplified().replace(" ", "").contains(QByteArray("my plans/plan.png").toHex()));
}

}  // namespace
}  // namespace qel
