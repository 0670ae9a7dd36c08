// Demo section: the rich text memo TQelRichEdit on a form, its content written through the
// control's own calls: each piece of text replaces the selection at the end (and is then the
// selection), and the selection's and paragraph's attributes format it. Saved as richedit.png,
// and printed through the control's Print on the PDF printer as richedit.pdf.
#include <functional>
#include <memory>
#include <stdexcept>

#include "DemoSection.h"
#include "platform/printing/Printers.h"
#include "platform/windows/Forms.h"
#include "richedit/QelRichEdit.h"

namespace qeldemo {
namespace {

using namespace qel;

// Appends text in the default format, then gives it the attributes Format sets.
void Append(TQelRichEdit& edit, const QString& text, const std::function<void(TQelTextAttributes&)>& Format = {}) {
  edit.SetSelStart(edit.GetTextLen());
  edit.SetSelText(text);
  edit.SelAttributes()->Assign(edit.DefAttributes());
  if (Format) Format(*edit.SelAttributes());
}

// Appends whole paragraphs and numbers them.
void AppendList(TQelRichEdit& edit, const QStringList& items, TQelNumbering numbering) {
  const int start = edit.GetTextLen();
  Append(edit, items.join(QStringLiteral("\r")) + QStringLiteral("\r"));
  edit.SetSelStart(start);
  edit.SetSelLength(edit.GetTextLen() - 1 - start);
  edit.Paragraph()->SetNumbering(numbering);
  edit.Paragraph()->SetNumberingStyle(nsPeriod);
  edit.Paragraph()->SetLeftIndent(16);  // room for the number before the text
}

void FillDocument(TQelRichEdit& edit) {
  edit.DefAttributes()->SetName(QStringLiteral("Arial"));
  edit.DefAttributes()->SetSize(11);
  Append(edit, QStringLiteral("QelLib rich edit\r"), [](TQelTextAttributes& a) {
    a.SetSize(16);
    a.SetStyle(FontStyleBit(fsBold));
    a.SetColor(RGB(0, 70, 150));
  });
  edit.SetSelStart(0);
  edit.Paragraph()->SetAlignment(paCenter);
  Append(edit, QStringLiteral("Fonts: "));
  Append(edit, QStringLiteral("Courier New"), [](TQelTextAttributes& a) { a.SetName(QStringLiteral("Courier New")); });
  Append(edit, QStringLiteral(", "));
  Append(edit, QStringLiteral("italic"), [](TQelTextAttributes& a) { a.SetStyle(FontStyleBit(fsItalic)); });
  Append(edit, QStringLiteral(", "));
  Append(edit, QStringLiteral("wavy"), [](TQelTextAttributes& a) { a.SetUnderlineType(utWave); });
  Append(edit, QStringLiteral(" and "));
  Append(edit, QStringLiteral("red on yellow"), [](TQelTextAttributes& a) {
    a.SetColor(clRed);
    a.SetBackColor(RGB(255, 240, 150));
  });
  Append(edit, QStringLiteral(".\rx"));
  Append(edit, QStringLiteral("2"), [](TQelTextAttributes& a) { a.SetSubscriptStyle(ssSuperscript); });
  Append(edit, QStringLiteral(" + H"));
  Append(edit, QStringLiteral("2"), [](TQelTextAttributes& a) { a.SetSubscriptStyle(ssSubscript); });
  Append(edit, QStringLiteral("O, and a link: "));
  Append(edit, QStringLiteral("https://example.org"), [](TQelTextAttributes& a) {
    a.SetLink(true);
    a.SetColor(clBlue);
    a.SetUnderlineType(utSolid);
  });
  Append(edit, QStringLiteral(".\r"));
  AppendList(edit, {QStringLiteral("A bulleted item"), QStringLiteral("中文的项目")}, nsBullet);
  AppendList(edit, {QStringLiteral("First step"), QStringLiteral("Second step")}, nsArabicNumbers);
  Append(edit, QStringLiteral("富文本编辑控件：宋体的中文文本。"),
         [](TQelTextAttributes& a) { a.SetName(QStringLiteral("宋体")); });
  edit.SetSelStart(0);
}

void PrintRichEdit(TQelRichEdit& edit, DemoContext& context) {
  SelectPdfPrinter(context.path(QStringLiteral("richedit.pdf")));
  edit.SetPageRect(TRect{72, 72, 720, 1050});  // three quarters of an inch of margin
  edit.Print(QStringLiteral("QelLib rich edit"));
  context.wrote(QStringLiteral("richedit.pdf"), QStringLiteral("the same text printed through the control's Print"));
}

void WriteRichEdit(DemoContext& context) {
  auto form = std::make_unique<TForm>(nullptr);
  form->SetCaption(QStringLiteral("QelLib rich edit"));
  form->SetBounds(40, 40, 480, 300);
  auto* edit = new TQelRichEdit(form.get());
  edit->SetParent(form.get());
  edit->SetBounds(0, 0, form->ClientWidth(), form->ClientHeight());
  form->Show();
  FillDocument(*edit);
  edit->SetModified(false);
  Application()->ProcessMessages();
  PrintRichEdit(*edit, context);
  SaveFormPicture(*form, context, QStringLiteral("richedit.png"),
                  QStringLiteral("the rich edit control with fonts, colours, sub- and superscript, a link, "
                                 "bullets, numbering and Chinese text"));
}

const DemoSection section(61, "Rich edit", WriteRichEdit);

}  // namespace
}  // namespace qeldemo
