#include <gtest/gtest.h>

#include <QImage>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <functional>

#include "platform/core/Streams.h"
#include "platform/richtext/RichEdit.h"
#include "platform/richtext/RichText.h"
#include "platform/services/Clipboard.h"
#include "platform/testing/Harness.h"
#include "platform/windows/Forms.h"
#include "platform/windows/WinApi.h"
#include "tests/platform/richtext/RichTestSupport.h"

namespace qel {
namespace {

using testing::Driver;

// A rich edit on a form that shows, with its change events counted.
struct ShownEdit {
  ShownEdit() {
    form.SetBounds(0, 0, 300, 200);
    edit = new TRichEdit(&form);
    edit->SetParent(&form);
    edit->SetBounds(0, 0, 200, 120);
    edit->OnChange = [this](TObject*) { ++changes; };
    form.Show();
  }
  TForm form{nullptr};
  TRichEdit* edit = nullptr;
  int changes = 0;
};

void Load(TRichEdit& edit, const QByteArray& bytes) {
  TStringStream stream(bytes);
  edit.Lines()->LoadFromStream(&stream);
}

QByteArray Save(TRichEdit& edit) {
  TMemoryStream stream;
  edit.Lines()->SaveToStream(&stream);
  return QByteArray(static_cast<const char*>(stream.Memory()), qsizetype(stream.Size()));
}

TEST(RichEdit, StreamsCarryRichTextBothWays) {
  ShownEdit shown;
  Load(*shown.edit, "{\\rtf1{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 {\\b one}\\par\\qc two\\par}");
  EXPECT_EQ(shown.edit->Text(), "one\r\ntwo");
  EXPECT_EQ(shown.edit->SelStart(), 0);
  EXPECT_EQ(shown.changes, 1);
  const QByteArray saved = Save(*shown.edit);
  TRichEdit copy(nullptr);
  Load(copy, saved);
  EXPECT_EQ(copy.Text(), "one\r\ntwo");
  EXPECT_EQ(copy.SelAttributes()->Name(), "Arial");
  copy.SetSelStart(1);
  EXPECT_EQ(copy.SelAttributes()->Style(), FontStyleBit(fsBold));
  EXPECT_EQ(copy.SelAttributes()->Size(), 10);
  copy.SetSelStart(5);
  EXPECT_EQ(copy.Paragraph()->Alignment(), taCenter);
}

TEST(RichEdit, PlainBytesAndPlainModeLoadAsText) {
  TRichEdit edit(nullptr);
  // Bytes that are no rich text are read as ANSI text, bare line ends becoming paragraphs.
  Load(edit, QByteArray("first\nsecond\r\n\xd6\xd0\xce\xc4"));
  EXPECT_EQ(edit.Text(), QString::fromUtf8("first\r\nsecond\r\n中文"));
  edit.SetPlainText(true);
  Load(edit, "{\\rtf1 shown as written}");
  EXPECT_EQ(edit.Text(), "{\\rtf1 shown as written}");
  EXPECT_EQ(Save(edit), "{\\rtf1 shown as written}");
  // Text set through the control base class becomes the content as well.
  static_cast<TControl&>(edit).SetText("via the base");
  EXPECT_EQ(edit.Text(), "via the base");
}

TEST(RichEdit, UnreadableRichTextIsAnErrorAndKeepsTheContent) {
  ShownEdit shown;
  shown.edit->SetText("kept");
  const int changes = shown.changes;
  EXPECT_THROW(Load(*shown.edit, "{\\rtf1 " + QByteArray(5000, '{')), EOutOfResources);
  EXPECT_EQ(shown.edit->Text(), "kept");
  EXPECT_EQ(shown.changes, changes);
}

TEST(RichEdit, SwitchingToPlainTextDropsFormatting) {
  TRichEdit edit(nullptr);
  edit.DefAttributes()->SetName("Arial");
  Load(edit, "{\\rtf1{\\fonttbl{\\f0 Times New Roman;}}\\f0\\b\\fs40 big}");
  edit.SetPlainText(true);
  EXPECT_EQ(edit.Text(), "big");
  edit.SetSelStart(1);
  EXPECT_EQ(edit.SelAttributes()->Style(), 0);
  EXPECT_EQ(edit.SelAttributes()->Name(), "Arial");
}

TEST(RichEdit, DefaultAttributesShapePlainText) {
  TRichEdit edit(nullptr);
  TFont font;
  font.SetName(QString::fromUtf8("宋体"));
  font.SetSize(14);
  font.SetStyle(FontStyleBit(fsItalic));
  font.SetColor(clRed);
  font.SetCharset(GB2312_CHARSET);
  edit.DefAttributes()->Assign(&font);
  edit.SetText("plain");
  edit.SetSelStart(2);
  TFont read;
  read.Assign(edit.SelAttributes());
  EXPECT_EQ(read.Name(), QString::fromUtf8("宋体"));
  EXPECT_EQ(read.Size(), 14);
  EXPECT_EQ(read.Style(), FontStyleBit(fsItalic));
  EXPECT_EQ(read.Color(), clRed);
  EXPECT_EQ(read.Charset(), GB2312_CHARSET);
  // The automatic colour reads as the window text colour.
  edit.DefAttributes()->SetColor(clWindowText);
  EXPECT_EQ(edit.DefAttributes()->Color(), clWindowText);
}

// Sizes beyond the control's largest, whether set or taken from a font, are the largest size.
TEST(RichEdit, OversizedFontSizesAreTheLargestSize) {
  for (int size : {1638, 1639, 134217739, 0x7FFFFFFF}) {
    SCOPED_TRACE(size);
    TRichEdit edit(nullptr);
    edit.SetText("big");
    edit.SelectAll();
    edit.SelAttributes()->SetSize(size);
    EXPECT_EQ(edit.SelAttributes()->Size(), 1638);
    TFont font;
    font.SetSize(size);
    edit.DefAttributes()->Assign(&font);
    EXPECT_EQ(edit.DefAttributes()->Size(), 1638);
  }
}

TEST(RichEdit, SelectionAttributesChangeOnlyTheSelection) {
  ShownEdit shown;
  TRichEdit& edit = *shown.edit;
  edit.SetText("abcdef");
  edit.SetSelStart(2);
  edit.SetSelLength(2);
  EXPECT_EQ(edit.SelText(), "cd");
  edit.SelAttributes()->SetStyle(FontStyleBit(fsBold));
  edit.SelAttributes()->SetSize(20);
  edit.SelAttributes()->SetColor(clBlue);
  for (int position = 0; position < 6; ++position) {
    edit.SetSelStart(position);
    edit.SetSelLength(1);
    const bool inside = position == 2 || position == 3;
    EXPECT_EQ(edit.SelAttributes()->Style() == FontStyleBit(fsBold), inside) << position;
    EXPECT_EQ(edit.SelAttributes()->Size() == 20, inside) << position;
    EXPECT_EQ(edit.SelAttributes()->Color() == clBlue, inside) << position;
  }
  // With nothing selected the attributes are those of what is typed next.
  edit.SetSelStart(6);
  edit.SelAttributes()->SetStyle(FontStyleBit(fsUnderline));
  edit.SetSelText("g");
  edit.SetSelStart(6);
  edit.SetSelLength(1);
  EXPECT_EQ(edit.SelAttributes()->Style(), FontStyleBit(fsUnderline));
  EXPECT_EQ(edit.Text(), "abcdefg");
}

TEST(RichEdit, ParagraphFormatsApplyToTheSelectedParagraphs) {
  TRichEdit edit(nullptr);
  edit.SetText("one\rtwo\nthree");
  edit.SetSelStart(5);  // in "two"
  edit.SetSelLength(4); // into "three"
  edit.Paragraph()->SetAlignment(taRightJustify);
  edit.Paragraph()->SetFirstIndent(10);
  edit.Paragraph()->SetLeftIndent(6);
  edit.Paragraph()->SetTab(1, 72);
  EXPECT_EQ(edit.Paragraph()->Alignment(), taRightJustify);
  EXPECT_EQ(edit.Paragraph()->FirstIndent(), 10);
  EXPECT_EQ(edit.Paragraph()->LeftIndent(), 6);
  EXPECT_EQ(edit.Paragraph()->TabCount(), 2);
  EXPECT_EQ(edit.Paragraph()->Tab(1), 72);
  EXPECT_THROW(edit.Paragraph()->Tab(MAX_TAB_STOPS), EListError);
  edit.SetSelStart(0);
  EXPECT_EQ(edit.Paragraph()->Alignment(), taLeftJustify);
  EXPECT_EQ(edit.Paragraph()->FirstIndent(), 0);
  edit.SetSelStart(9);
  EXPECT_EQ(edit.Paragraph()->Alignment(), taRightJustify);
}

TEST(RichEdit, LineSpacingMessageChangesTheHeight) {
  TRichEdit edit(nullptr);
  edit.SetText("one\r\ntwo\r\nthree");
  const int single = MeasureRichHeight(edit.Document(), 200);
  edit.SelectAll();
  PARAFORMAT2 format;
  format.dwMask = PFM_LINESPACING;
  format.bLineSpacingRule = 3;  // at least
  format.dyLineSpacing = 600;   // 40 pixels
  edit.Perform(EM_SETPARAFORMAT, 0, reinterpret_cast<LPARAM>(&format));
  EXPECT_EQ(MeasureRichHeight(edit.Document(), 200), 3 * 40);
  format.bLineSpacingRule = 0;
  format.dyLineSpacing = 0;
  edit.Perform(EM_SETPARAFORMAT, 0, reinterpret_cast<LPARAM>(&format));
  EXPECT_EQ(MeasureRichHeight(edit.Document(), 200), single);
}

TEST(RichEdit, LinesAreTheParagraphs) {
  TRichEdit edit(nullptr);
  TStrings& lines = *edit.Lines();
  EXPECT_EQ(lines.Count(), 0);
  lines.Add("a");
  lines.Add("b");
  EXPECT_EQ(lines.Count(), 2);
  lines.Insert(0, "first");
  lines.SetStrings(2, "B");
  lines.Delete(1);
  EXPECT_EQ(lines.Count(), 2);
  EXPECT_EQ(lines[0], "first");
  EXPECT_EQ(lines[1], "B");
  EXPECT_THROW(lines[2], EListError);
  EXPECT_THROW(lines.Insert(-1, "x"), EListError);
  lines.SetText("x\r\ny");
  EXPECT_EQ(lines.Count(), 2);
  EXPECT_EQ(edit.Text(), "x\r\ny");
  // Lines of another rich edit come over with their formatting.
  TRichEdit other(nullptr);
  Load(other, "{\\rtf1 {\\b bold}}");
  lines.Assign(other.Lines());
  EXPECT_EQ(edit.Text(), "bold");
  edit.SetSelStart(1);
  EXPECT_EQ(edit.SelAttributes()->Style(), FontStyleBit(fsBold));
}

TEST(RichEdit, LineCountFollowsTheWindowWidth) {
  ShownEdit shown;
  TRichEdit& edit = *shown.edit;
  edit.SetText("a paragraph long enough to wrap a few times in a narrow window\r\nshort");
  const LRESULT wide = edit.Perform(EM_GETLINECOUNT, 0, 0);
  edit.SetWidth(60);
  const LRESULT narrow = edit.Perform(EM_GETLINECOUNT, 0, 0);
  EXPECT_GE(wide, 2);
  EXPECT_GT(narrow, wide);
  edit.SetWordWrap(false);
  EXPECT_EQ(edit.Perform(EM_GETLINECOUNT, 0, 0), 2);
}

TEST(RichEdit, VerticalRangeIsTheContentHeight) {
  // What a caller measuring rich text does: wrap, no hidden bars, a vertical bar, no height.
  TForm form(nullptr);
  auto* edit = new TRichEdit(&form);
  edit->SetParent(&form);
  edit->SetWidth(150);
  Load(*edit, "{\\rtf1\\fs28 several words that wrap over more than one line here\\par end}");
  edit->SetWordWrap(true);
  edit->SetHideScrollBars(false);
  edit->SetScrollBars(ssVertical);
  edit->SetHeight(0);
  SCROLLINFO info;
  info.fMask = SIF_RANGE;
  ASSERT_TRUE(GetScrollInfo(edit->Handle(), SB_VERT, &info));
  EXPECT_EQ(info.nMin, 0);
  EXPECT_EQ(info.nMax, MeasureRichHeight(edit->Document(), edit->ClientWidth()));
  EXPECT_GT(info.nMax, 2 * 19);
}

// The vertical bar that a long text makes appear narrows the text, which then wraps taller: the
// range is the height at that width, so that scrolling to the end shows the last line.
TEST(RichEdit, TheRangeIsMeasuredAgainWhenTheBarNarrowsTheText) {
  for (int words : {120, 400}) {
    SCOPED_TRACE(words);
    ShownEdit shown;
    TRichEdit* edit = shown.edit;
    edit->SetScrollBars(ssVertical);
    QByteArray text;
    for (int i = 0; i < words; ++i) text += "word" + QByteArray::number(i) + ' ';
    Load(*edit, "{\\rtf1 " + text + "}");
    edit->Perform(WM_VSCROLL, SB_BOTTOM, 0);
    ASSERT_TRUE(edit->ScrollBarShown(SB_VERT));
    TRect area;
    edit->Perform(EM_GETRECT, 0, reinterpret_cast<LPARAM>(&area));
    const int height = MeasureRichHeight(edit->Document(), area.Width());
    SCROLLINFO info;
    info.fMask = SIF_ALL;
    ASSERT_TRUE(GetScrollInfo(edit->Handle(), SB_VERT, &info));
    EXPECT_EQ(info.nMax, height);
    EXPECT_GE(info.nPos + int(info.nPage), height);
  }
}

// The text is laid out from its start only as far as something asks: once it was read, and once
// it was laid out at another width (a page's, by EM_FORMATRANGE) and is shown again. A change
// made before the layout has reached the end (typing, a format change, undoing and redoing)
// leaves the rest to be laid out all the same: a moment later the range is as high as the
// changed text's read afresh, and no timer is left running.
TEST(RichEdit, AChangeBeforeTheTextIsLaidOutToItsEndLeavesTheRestToBeLaidOut) {
  QByteArray text = "{\\rtf1 ";
  for (int i = 0; i < 300; ++i) text += "Paragraph " + QByteArray::number(i) + " of a long text read.\\par\n";
  text += "The last paragraph}";
  Driver driver;
  const auto read = [&](TRichEdit& Edit) {
    Load(Edit, text);
    Edit.Update();
  };
  const auto type = [&](TRichEdit& Edit) {
    driver.focus(&Edit);
    Edit.SetSelStart(40);
    driver.type("typed ");
  };
  const auto bold = [](TRichEdit& Edit) {
    Edit.SetSelStart(40);
    Edit.SetSelLength(9);
    Edit.SelAttributes()->SetStyle(FontStyleBit(fsBold));
  };
  const auto printed = [&](TRichEdit& Edit) {
    driver.advance(50);
    TCanvas canvas;
    FORMATRANGE page{&canvas, &canvas, {0, 0, 1440, 14400}, {0, 0, 1440, 14400}, {0, -1}};
    Edit.Perform(EM_FORMATRANGE, 0, reinterpret_cast<LPARAM>(&page));
    Edit.Update();
  };
  const struct {
    const char* name;
    std::function<void(TRichEdit&)> before, change;
  } cases[] = {
      {"typing after reading", read, type},
      {"bold after reading", read, bold},
      {"undoing typing after printing", [&](TRichEdit& Edit) { read(Edit), type(Edit), printed(Edit); },
       [](TRichEdit& Edit) { Edit.Undo(); }},
      {"redoing bold after printing", [&](TRichEdit& Edit) { read(Edit), bold(Edit), Edit.Undo(), printed(Edit); },
       [](TRichEdit& Edit) { Edit.Redo(); }},
  };
  const auto laidOut = [&](ShownEdit& Shown) {
    driver.advance(50);
    for (const TTimerInfo& timer : driver.timers())
      EXPECT_NE(timer.Wnd, Shown.edit->Handle()) << "a timer left running";
    return Shown.edit->ScrollBarValues(SB_VERT).Max();
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ShownEdit changed;
    c.before(*changed.edit);
    ASSERT_EQ(changed.edit->Document().lastBlock().layout()->lineCount(), 0) << "laid out to the end already";
    c.change(*changed.edit);
    ShownEdit fresh;
    Load(*fresh.edit, Save(*changed.edit));
    EXPECT_EQ(laidOut(changed), laidOut(fresh));
    EXPECT_GT(laidOut(fresh), 300 * 13);
  }
}

TEST(RichEdit, FormatRangeMessageRendersPassByPass) {
  TRichEdit edit(nullptr);
  Load(edit, "{\\rtf1 one\\par two\\par three\\par four}");
  QImage image(96, 48, QImage::Format_RGB32);
  image.fill(Qt::white);
  TCanvas canvas;
  canvas.SetSurface(&image);
  // The whole content into (0, 0, 96, 48) at 96 dpi: (0, 0, 1440, 720) twips, range 0 to -1.
  FORMATRANGE range{&canvas, &canvas, {0, 0, 1440, 720}, {0, 0, 1440, 720}, {0, -1}};
  EXPECT_EQ(edit.Perform(EM_FORMATRANGE, 0, 0), 0);
  const int length = int(edit.Perform(EM_GETTEXTLENGTHEX, 0, 0));
  std::vector<LRESULT> passes;
  LRESULT next = 0;
  do {
    range.chrg.cpMin = int(next);
    next = edit.Perform(EM_FORMATRANGE, 1, reinterpret_cast<LPARAM>(&range));
    passes.push_back(next);
  } while (next < length && next != -1 && passes.size() < 50);
  EXPECT_EQ(passes.back(), length);
  EXPECT_GE(passes.size(), 2u);  // four lines do not fit 48 pixels at once
  canvas.SetSurface(nullptr);
  bool ink = false;
  for (int y = 0; y < image.height() && !ink; ++y)
    for (int x = 0; x < image.width() && !ink; ++x) ink = image.pixel(x, y) != qRgb(255, 255, 255);
  EXPECT_TRUE(ink);
}

TEST(RichEdit, TypingEditsAtTheCaret) {
  Driver driver;
  ShownEdit shown;
  TRichEdit& edit = *shown.edit;
  driver.focus(&edit);
  driver.type("abc");
  driver.key(VK_LEFT);
  driver.key(VK_BACK);
  driver.type("X");
  driver.key(VK_RETURN);
  driver.key(VK_END, {ssCtrl});
  driver.key(VK_LEFT, {ssShift});
  driver.key(VK_DELETE);
  EXPECT_EQ(edit.Text(), "aX\r\n");
  EXPECT_GT(shown.changes, 5);
  driver.pump();
  // The window shows text: some pixel of its surface is dark.
  const QImage& surface = driver.surface(&edit);
  bool dark = false;
  for (int y = 0; y < surface.height() && !dark; ++y)
    for (int x = 0; x < surface.width() && !dark; ++x) dark = qGray(surface.pixel(x, y)) < 100;
  EXPECT_TRUE(dark);
}

TEST(RichEdit, PastesRichTextElsePlainText) {
  TRichEdit edit(nullptr);
  edit.SetText("[]");
  edit.SetSelStart(1);
  Clipboard()->SetBuffer(RegisterClipboardFormat("Rich Text Format"), "{\\rtf1 {\\i slanted}}");
  edit.PasteFromClipboard();
  EXPECT_EQ(edit.Text(), "[slanted]");
  edit.SetSelStart(2);
  EXPECT_EQ(edit.SelAttributes()->Style(), FontStyleBit(fsItalic));
  Clipboard()->SetAsText(QString::fromUtf8("文字"));
  edit.SetSelStart(0);
  edit.SetSelLength(1);
  edit.PasteFromClipboard();
  EXPECT_EQ(edit.Text(), QString::fromUtf8("文字slanted]"));
}

// The messages an edit's users send: the selection into both pointers, the character under a
// point (the caret's own included, in a formatting rectangle), and EN_CHANGE to the parent.
TEST(RichEdit, AnswersTheEditMessagesAndTellsItsParentOfChanges) {
  struct Listener : TCustomControl {
    using TCustomControl::TCustomControl;
    int changes = 0;
    void WndProc(TMessage& Message) override {
      if (Message.Msg == WM_COMMAND && HIWORD(Message.WParam) == EN_CHANGE) ++changes;
      TCustomControl::WndProc(Message);
    }
  };
  ShownEdit shown;
  auto* parent = new Listener(&shown.form);
  parent->SetParent(&shown.form);
  parent->SetBounds(0, 0, 250, 150);
  TRichEdit& edit = *shown.edit;
  edit.SetParent(parent);
  edit.SetText("first line\r\nsecond");
  EXPECT_EQ(parent->changes, 1);
  const TRect area(7, 5, 180, 120);
  edit.Perform(EM_SETRECTNP, 0, reinterpret_cast<LPARAM>(&area));
  TRect answered;
  edit.Perform(EM_GETRECT, 0, reinterpret_cast<LPARAM>(&answered));
  EXPECT_EQ(answered, area);
  for (const int caret : {0, 4, 10, 11, 14, 17}) {
    edit.SetSelStart(caret);
    const TPoint at = edit.CaretPos();
    const auto answer = std::uintptr_t(edit.Perform(EM_CHARFROMPOS, 0, MAKELPARAM(at.X, at.Y)));
    EXPECT_EQ(LOWORD(answer), caret) << caret;
    EXPECT_EQ(HIWORD(answer), caret > 10 ? 1 : 0) << caret;
  }
  EXPECT_TRUE(edit.CaretPos().X >= area.Left && edit.CaretPos().Y >= area.Top);
  edit.SetSelStart(2);
  edit.SetSelLength(3);
  DWORD start = 0, end = 0;
  edit.Perform(EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  EXPECT_EQ(TPoint(int(start), int(end)), TPoint(2, 5));
}

// What the user types and cuts: nothing of it in a read-only control (whose selection can
// still be copied), no more characters than MaxLength.
TEST(RichEdit, ReadOnlyAndMaxLengthHoldAgainstTypingAndTheClipboardKeys) {
  Driver driver;
  ShownEdit shown;
  TRichEdit& edit = *shown.edit;
  driver.focus(&edit);
  edit.SetText("abc");
  edit.SelectAll();
  driver.key('X', {ssCtrl});
  driver.type(QString(QChar(0x18)));
  EXPECT_EQ(edit.Text(), "");
  EXPECT_EQ(Clipboard()->AsText(), "abc");
  driver.type(QString(QChar(0x16)));
  EXPECT_EQ(edit.Text(), "abc");
  edit.SetReadOnly(true);
  edit.SelectAll();
  driver.type(QStringLiteral("z") + QChar(0x18) + QChar(0x16));
  driver.key(VK_BACK);
  driver.key(VK_DELETE, {ssShift});
  EXPECT_EQ(edit.Text(), "abc");
  edit.SetReadOnly(false);
  edit.SetMaxLength(5);
  edit.SetSelStart(3);
  driver.type("defg");
  EXPECT_EQ(edit.Text(), "abcde");
  edit.SetSelStart(1);
  edit.SetSelLength(2);
  driver.type("X");  // replaces the selection: within the limit
  EXPECT_EQ(edit.Text(), "aXde");
}

}  // namespace
}  // namespace qel
