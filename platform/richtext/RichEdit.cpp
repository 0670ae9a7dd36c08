#include "platform/richtext/RichEdit.h"

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextLayout>
#include <QUrl>
#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/core/AnsiText.h"
#include "platform/core/Streams.h"
#include "platform/drawing/Fonts.h"
#include "platform/drawing/QtBridge.h"
#include "platform/richtext/RichText.h"
#include "platform/richtext/RtfReader.h"
#include "platform/richtext/RtfWriter.h"
#include "platform/services/Clipboard.h"
#include "platform/windows/FormatRect.h"

namespace qel {

namespace {

const QString RichTextClipboardName = QStringLiteral("Rich Text Format");

QString FaceOf(const QTextCharFormat& format, const QTextDocument& document) {
  const QStringList families = format.fontFamilies().toStringList();
  return families.isEmpty() ? document.defaultFont().family() : families.first();
}

// A font size in points as the character format holds it, in twips. The control's sizes end at
// 1638 points; larger sizes (a stored size can be anything) are that size, not an overflow.
int SizeInTwips(int points) {
  constexpr int kLargestPoints = 1638;
  return std::clamp(points, -kLargestPoints, kLargestPoints) * 20;
}

CHARFORMAT2 ToCharFormat2(const QTextCharFormat& format, const QTextDocument& document) {
  CHARFORMAT2 result;
  result.dwMask = CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT | CFM_SUPERSCRIPT | CFM_BACKCOLOR |
                  CFM_CHARSET | CFM_FACE | CFM_COLOR | CFM_SIZE;
  result.szFaceName = FaceOf(format, document);
  const double points = format.fontPointSize() > 0 ? format.fontPointSize() : document.defaultFont().pointSizeF();
  result.yHeight = int(std::lround(points * 20));
  if (format.fontWeight() >= QFont::Bold) result.dwEffects |= CFE_BOLD;
  if (format.fontItalic()) result.dwEffects |= CFE_ITALIC;
  if (format.fontUnderline()) result.dwEffects |= CFE_UNDERLINE;
  if (format.fontStrikeOut()) result.dwEffects |= CFE_STRIKEOUT;
  if (format.verticalAlignment() == QTextCharFormat::AlignSubScript) result.dwEffects |= CFE_SUBSCRIPT;
  if (format.verticalAlignment() == QTextCharFormat::AlignSuperScript) result.dwEffects |= CFE_SUPERSCRIPT;
  if (format.foreground().style() == Qt::NoBrush) result.dwEffects |= CFE_AUTOCOLOR;
  else result.crTextColor = QRgbToColor(format.foreground().color().rgb());
  if (format.background().style() == Qt::NoBrush) result.dwEffects |= CFE_AUTOBACKCOLOR;
  else result.crBackColor = QRgbToColor(format.background().color().rgb());
  const QVariant charset = format.property(CharsetProperty);
  result.bCharSet = std::uint8_t(charset.isValid() ? charset.toInt() : DEFAULT_CHARSET);
  return result;
}

// Applies the members the mask names; the automatic colours remove the run's own colour.
void ApplyCharFormat2(QTextCharFormat& format, const CHARFORMAT2& change) {
  const DWORD mask = change.dwMask;
  const DWORD effects = change.dwEffects;
  if (mask & CFM_FACE) {
    const QString face = change.szFaceName.left(31);
    format.setFontFamilies({face});
    RegisterRichFontName(face);
  }
  if ((mask & CFM_SIZE) && change.yHeight > 0) format.setFontPointSize(change.yHeight / 20.0);
  if (mask & CFM_BOLD) format.setFontWeight(effects & CFE_BOLD ? QFont::Bold : QFont::Normal);
  if (mask & CFM_ITALIC) format.setFontItalic(effects & CFE_ITALIC);
  if (mask & CFM_UNDERLINE) format.setFontUnderline(effects & CFE_UNDERLINE);
  if (mask & CFM_STRIKEOUT) format.setFontStrikeOut(effects & CFE_STRIKEOUT);
  if (mask & CFM_SUPERSCRIPT) {
    format.setVerticalAlignment(effects & CFE_SUBSCRIPT     ? QTextCharFormat::AlignSubScript
                                : effects & CFE_SUPERSCRIPT ? QTextCharFormat::AlignSuperScript
                                                            : QTextCharFormat::AlignNormal);
  }
  if (mask & CFM_COLOR) {
    if (effects & CFE_AUTOCOLOR) format.clearForeground();
    else format.setForeground(ToQColor(change.crTextColor));
  }
  if (mask & CFM_BACKCOLOR) {
    if (effects & CFE_AUTOBACKCOLOR) format.clearBackground();
    else format.setBackground(ToQColor(change.crBackColor));
  }
  if (mask & CFM_CHARSET) format.setProperty(CharsetProperty, int(change.bCharSet));
}

PARAFORMAT2 ToParaFormat2(const QTextBlockFormat& format) {
  PARAFORMAT2 result;
  result.dwMask = PFM_STARTINDENT | PFM_RIGHTINDENT | PFM_OFFSET | PFM_ALIGNMENT | PFM_TABSTOPS | PFM_SPACEBEFORE |
                  PFM_SPACEAFTER | PFM_LINESPACING;
  result.dxStartIndent = PixelsToTwips(format.leftMargin() + format.textIndent());
  result.dxOffset = -PixelsToTwips(format.textIndent());
  result.dxRightIndent = PixelsToTwips(format.rightMargin());
  const Qt::Alignment alignment = format.alignment() & Qt::AlignHorizontal_Mask;
  result.wAlignment = alignment & Qt::AlignJustify   ? PFA_JUSTIFY
                      : alignment & Qt::AlignHCenter ? PFA_CENTER
                      : alignment & Qt::AlignRight   ? PFA_RIGHT
                                                     : PFA_LEFT;
  const QList<QTextOption::Tab> tabs = format.tabPositions();
  result.cTabCount = short(std::min<qsizetype>(tabs.size(), MAX_TAB_STOPS));
  for (int i = 0; i < result.cTabCount; ++i) result.rgxTabs[i] = PixelsToTwips(tabs[i].position);
  result.dySpaceBefore = PixelsToTwips(format.topMargin());
  result.dySpaceAfter = PixelsToTwips(format.bottomMargin());
  switch (format.lineHeightType()) {
    case QTextBlockFormat::MinimumHeight:
      result.bLineSpacingRule = 3;
      result.dyLineSpacing = PixelsToTwips(format.lineHeight());
      break;
    case QTextBlockFormat::FixedHeight:
      result.bLineSpacingRule = 4;
      result.dyLineSpacing = PixelsToTwips(format.lineHeight());
      break;
    case QTextBlockFormat::ProportionalHeight:
      result.bLineSpacingRule = 5;
      result.dyLineSpacing = int(std::lround(format.lineHeight() * 20 / 100));
      break;
    default:
      break;
  }
  return result;
}

void ApplyParaFormat2(QTextBlockFormat& format, const PARAFORMAT2& change) {
  const DWORD mask = change.dwMask;
  PARAFORMAT2 current = ToParaFormat2(format);
  if (mask & PFM_STARTINDENT) current.dxStartIndent = change.dxStartIndent;
  if (mask & PFM_OFFSET) current.dxOffset = change.dxOffset;
  if (mask & (PFM_STARTINDENT | PFM_OFFSET)) {
    format.setLeftMargin(TwipsToPixels(current.dxStartIndent + current.dxOffset));
    format.setTextIndent(TwipsToPixels(-current.dxOffset));
  }
  if (mask & PFM_RIGHTINDENT) format.setRightMargin(TwipsToPixels(change.dxRightIndent));
  if (mask & PFM_ALIGNMENT) {
    switch (change.wAlignment) {
      case PFA_RIGHT: format.setAlignment(Qt::AlignRight); break;
      case PFA_CENTER: format.setAlignment(Qt::AlignHCenter); break;
      case PFA_JUSTIFY: format.setAlignment(Qt::AlignJustify); break;
      default: format.setAlignment(Qt::AlignLeft); break;
    }
  }
  if (mask & PFM_TABSTOPS) {
    QList<QTextOption::Tab> tabs;
    for (int i = 0; i < std::clamp<int>(change.cTabCount, 0, MAX_TAB_STOPS); ++i)
      tabs.append(QTextOption::Tab(TwipsToPixels(change.rgxTabs[i]), QTextOption::LeftTab));
    format.setTabPositions(tabs);
  }
  if (mask & PFM_SPACEBEFORE) format.setTopMargin(TwipsToPixels(change.dySpaceBefore));
  if (mask & PFM_SPACEAFTER) format.setBottomMargin(TwipsToPixels(change.dySpaceAfter));
  if (mask & PFM_LINESPACING) {
    const int spacing = std::max(change.dyLineSpacing, 0);
    switch (change.bLineSpacingRule) {
      case 1: format.setLineHeight(150, QTextBlockFormat::ProportionalHeight); break;
      case 2: format.setLineHeight(200, QTextBlockFormat::ProportionalHeight); break;
      case 3: format.setLineHeight(TwipsToPixels(spacing), QTextBlockFormat::MinimumHeight); break;
      case 4: format.setLineHeight(TwipsToPixels(spacing), QTextBlockFormat::FixedHeight); break;
      case 5: format.setLineHeight(spacing * 100.0 / 20, QTextBlockFormat::ProportionalHeight); break;
      default: format.setLineHeight(0, QTextBlockFormat::SingleHeight); break;
    }
  }
}

// Plain text as the control's streams carry it: ANSI bytes unless a byte order mark says
// otherwise.
QString DecodePlain(const QByteArray& bytes) {
  if (bytes.startsWith("\xEF\xBB\xBF")) return QString::fromUtf8(bytes.mid(3));
  if (bytes.startsWith("\xFF\xFE"))
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2), (bytes.size() - 2) / 2);
  return AnsiToWide(bytes);
}

// The paragraphs of a text broken at CR LF, CR or LF.
QStringList Paragraphs(const QString& text) {
  QString normal = text;
  normal.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
  return normal.split(u'\n');
}

// The effect bits that carry the font styles.
constexpr std::pair<TFontStyle, DWORD> kStyleEffects[] = {
    {fsBold, CFE_BOLD}, {fsItalic, CFE_ITALIC}, {fsUnderline, CFE_UNDERLINE}, {fsStrikeOut, CFE_STRIKEOUT}};

DWORD EffectsOfStyle(TFontStyles style) {
  DWORD effects = 0;
  for (const auto& [fontStyle, effect] : kStyleEffects)
    if (style & FontStyleBit(fontStyle)) effects |= effect;
  return effects;
}

// The window text colour, and the default, are the automatic colour of a character format.
void PutColor(CHARFORMAT2& format, TColor color) {
  if (color == clWindowText || color == clDefault) format.dwEffects |= CFE_AUTOCOLOR;
  else format.crTextColor = color;
}

TColor ColorOf(const CHARFORMAT2& format) {
  return format.dwEffects & CFE_AUTOCOLOR ? clWindowText : format.crTextColor;
}

}  // namespace

// ---- TTextAttributes ------------------------------------------------------------------------

CHARFORMAT2 TTextAttributes::Get() const {
  CHARFORMAT2 format;
  owner_.Perform(EM_GETCHARFORMAT, type_ == atDefaultText ? SCF_DEFAULT : SCF_SELECTION,
                 reinterpret_cast<LPARAM>(&format));
  return format;
}

void TTextAttributes::Set(const CHARFORMAT2& format) {
  owner_.Perform(EM_SETCHARFORMAT, type_ == atDefaultText ? SCF_DEFAULT : SCF_SELECTION,
                 reinterpret_cast<LPARAM>(&format));
}

QString TTextAttributes::Name() const { return Get().szFaceName; }
void TTextAttributes::SetName(const QString& value) {
  CHARFORMAT2 format;
  format.dwMask = CFM_FACE;
  format.szFaceName = value;
  Set(format);
}

int TTextAttributes::Size() const { return Get().yHeight / 20; }
void TTextAttributes::SetSize(int value) {
  CHARFORMAT2 format;
  format.dwMask = CFM_SIZE;
  format.yHeight = SizeInTwips(value);
  Set(format);
}

int TTextAttributes::Height() const { return Size() * TFont::PixelsPerInch / 72; }
void TTextAttributes::SetHeight(int value) { SetSize(value * 72 / TFont::PixelsPerInch); }

TColor TTextAttributes::Color() const { return ColorOf(Get()); }
void TTextAttributes::SetColor(TColor value) {
  CHARFORMAT2 format;
  format.dwMask = CFM_COLOR;
  PutColor(format, value);
  Set(format);
}

TFontStyles TTextAttributes::Style() const {
  const DWORD effects = Get().dwEffects;
  TFontStyles style = 0;
  for (const auto& [fontStyle, effect] : kStyleEffects)
    if (effects & effect) style |= FontStyleBit(fontStyle);
  return style;
}
void TTextAttributes::SetStyle(TFontStyles value) {
  CHARFORMAT2 format;
  format.dwMask = CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT;
  format.dwEffects = EffectsOfStyle(value);
  Set(format);
}

TFontCharset TTextAttributes::Charset() const { return Get().bCharSet; }
void TTextAttributes::SetCharset(TFontCharset value) {
  CHARFORMAT2 format;
  format.dwMask = CFM_CHARSET;
  format.bCharSet = value;
  Set(format);
}

void TTextAttributes::Assign(const TPersistent* source) {
  CHARFORMAT2 format;
  if (const auto* font = dynamic_cast<const TFont*>(source)) {
    format.dwMask = CFM_FACE | CFM_SIZE | CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT | CFM_COLOR | CFM_CHARSET;
    format.szFaceName = font->Name();
    format.yHeight = SizeInTwips(font->Size());
    format.dwEffects = EffectsOfStyle(font->Style());
    PutColor(format, font->Color());
    format.bCharSet = font->Charset();
  } else if (const auto* attributes = dynamic_cast<const TTextAttributes*>(source)) {
    format = attributes->Get();
  } else {
    TPersistent::Assign(source);
    return;
  }
  Set(format);
}

void TTextAttributes::AssignTo(TPersistent* dest) const {
  auto* font = dynamic_cast<TFont*>(dest);
  if (!font) {
    TPersistent::AssignTo(dest);
    return;
  }
  const CHARFORMAT2 format = Get();
  font->SetName(format.szFaceName);
  font->SetSize(format.yHeight / 20);
  font->SetStyle(Style());
  font->SetColor(ColorOf(format));
  font->SetCharset(format.bCharSet);
}

// ---- TParaAttributes ------------------------------------------------------------------------

PARAFORMAT2 TParaAttributes::Get() const {
  PARAFORMAT2 format;
  owner_.Perform(EM_GETPARAFORMAT, 0, reinterpret_cast<LPARAM>(&format));
  return format;
}

void TParaAttributes::Set(const PARAFORMAT2& format) {
  owner_.Perform(EM_SETPARAFORMAT, 0, reinterpret_cast<LPARAM>(&format));
}

TAlignment TParaAttributes::Alignment() const {
  switch (Get().wAlignment) {
    case PFA_RIGHT: return taRightJustify;
    case PFA_CENTER: return taCenter;
    default: return taLeftJustify;
  }
}
void TParaAttributes::SetAlignment(TAlignment value) {
  PARAFORMAT2 format;
  format.dwMask = PFM_ALIGNMENT;
  format.wAlignment = value == taRightJustify ? PFA_RIGHT : value == taCenter ? PFA_CENTER : PFA_LEFT;
  Set(format);
}

int TParaAttributes::FirstIndent() const { return Get().dxStartIndent / 20; }
void TParaAttributes::SetFirstIndent(int value) {
  PARAFORMAT2 format;
  format.dwMask = PFM_STARTINDENT;
  format.dxStartIndent = value * 20;
  Set(format);
}

int TParaAttributes::LeftIndent() const { return Get().dxOffset / 20; }
void TParaAttributes::SetLeftIndent(int value) {
  PARAFORMAT2 format;
  format.dwMask = PFM_OFFSET;
  format.dxOffset = value * 20;
  Set(format);
}

int TParaAttributes::RightIndent() const { return Get().dxRightIndent / 20; }
void TParaAttributes::SetRightIndent(int value) {
  PARAFORMAT2 format;
  format.dwMask = PFM_RIGHTINDENT;
  format.dxRightIndent = value * 20;
  Set(format);
}

int TParaAttributes::TabCount() const { return Get().cTabCount; }
void TParaAttributes::SetTabCount(int value) {
  PARAFORMAT2 format = Get();
  format.dwMask = PFM_TABSTOPS;
  format.cTabCount = short(std::clamp(value, 0, MAX_TAB_STOPS));
  Set(format);
}

int TParaAttributes::Tab(int index) const {
  const PARAFORMAT2 format = Get();
  if (index < 0 || index >= MAX_TAB_STOPS)
    throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
  return index < format.cTabCount ? format.rgxTabs[index] / 20 : 0;
}
void TParaAttributes::SetTab(int index, int value) {
  if (index < 0 || index >= MAX_TAB_STOPS)
    throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
  PARAFORMAT2 format = Get();
  format.dwMask = PFM_TABSTOPS;
  format.rgxTabs[index] = value * 20;
  format.cTabCount = short(std::max<int>(format.cTabCount, index + 1));
  Set(format);
}

void TParaAttributes::Assign(const TPersistent* source) {
  if (const auto* other = dynamic_cast<const TParaAttributes*>(source)) {
    Set(other->Get());
    return;
  }
  TPersistent::Assign(source);
}

// ---- TRichEditStrings -----------------------------------------------------------------------

int TRichEditStrings::Count() const {
  const QTextDocument& document = *owner_.document_;
  const bool lastEmpty = document.lastBlock().length() <= 1;
  return document.blockCount() - (lastEmpty ? 1 : 0);
}

QString TRichEditStrings::Get(int Index) const {
  CheckIndex(Index);
  return owner_.document_->findBlockByNumber(Index).text();
}

void TRichEditStrings::Put(int Index, const QString& S) {
  CheckIndex(Index);
  const QTextBlock block = owner_.document_->findBlockByNumber(Index);
  owner_.Edit([&] {
    QTextCursor cursor(block);
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    cursor.insertText(S);
  });
}

void TRichEditStrings::Insert(int Index, const QString& S) {
  const int count = Count();
  if (Index < 0 || Index > count) throw EListError(QStringLiteral("List index out of bounds (%1)").arg(Index));
  QTextDocument& document = *owner_.document_;
  owner_.Edit([&] {
    if (Index < document.blockCount()) {
      QTextCursor cursor(document.findBlockByNumber(Index));
      cursor.insertText(S);
      cursor.insertBlock();
    } else {
      QTextCursor cursor(&document);
      cursor.movePosition(QTextCursor::End);
      cursor.insertBlock();
      cursor.insertText(S);
    }
  });
}

void TRichEditStrings::Delete(int Index) {
  CheckIndex(Index);
  const QTextBlock block = owner_.document_->findBlockByNumber(Index);
  owner_.Edit([&] {
    QTextCursor cursor(block);
    if (block.next().isValid()) cursor.setPosition(block.next().position(), QTextCursor::KeepAnchor);
    else cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
  });
}

void TRichEditStrings::Clear() { owner_.Clear(); }

void TRichEditStrings::SetText(const QString& Value) { owner_.LoadPlain(Value); }

void TRichEditStrings::Assign(const TPersistent* Source) {
  if (const auto* other = dynamic_cast<const TRichEditStrings*>(Source)) {
    const QByteArray content = other->owner_.SaveContent(false);
    owner_.Edit([&] { ReadRichText(content, *owner_.document_); });
    owner_.SetSelection(0, 0);
    return;
  }
  TStrings::Assign(Source);
}

void TRichEditStrings::LoadFromStream(TStream* Stream) {
  const std::int64_t left = Stream->Size() - Stream->Position();
  QByteArray bytes(qsizetype(std::max<std::int64_t>(left, 0)), Qt::Uninitialized);
  bytes.resize(qsizetype(Stream->Read(bytes.data(), bytes.size())));
  // Rich text that the reader refuses is reported, not shown as its source; anything that is
  // not rich text at all is read as plain text, as in plain mode.
  if (!owner_.plainText_ && IsRichText(bytes)) {
    try {
      owner_.Edit([&] { ReadRichText(bytes, *owner_.document_); });
    } catch (const ERichTextError& e) {
      throw EOutOfResources(QStringLiteral("Failed to Load Stream: %1").arg(e.Message()));
    }
  } else {
    owner_.LoadPlain(DecodePlain(bytes));
  }
  owner_.SetSelection(0, 0);
}

void TRichEditStrings::SaveToStream(TStream* Stream) const {
  const QByteArray bytes = owner_.SaveContent(owner_.plainText_);
  Stream->WriteBuffer(bytes.constData(), bytes.size());
}

// ---- TCustomRichEdit ------------------------------------------------------------------------

TCustomRichEdit::TCustomRichEdit(TComponent* AOwner)
    : TCustomControl(AOwner),
      document_(std::make_unique<QTextDocument>()),
      defaultFormat_(std::make_unique<QTextCharFormat>()),
      lines_(std::make_unique<TRichEditStrings>(*this)),
      selAttributes_(std::make_unique<TTextAttributes>(*this, atSelected)),
      defAttributes_(std::make_unique<TTextAttributes>(*this, atDefaultText)),
      paragraph_(std::make_unique<TParaAttributes>(*this)) {
  PrepareRichDocument(*document_);
  cursor_ = std::make_unique<QTextCursor>(document_.get());
  // The caption is no part of the content.
  SetControlStyle(ControlStyle() - TControlStyle{csSetCaption});
  SetBounds(Left(), Top(), 185, 89);
  SetTabStop(true);
  SetColor(clWindow);
  SetCursor(crIBeam);
  defAttributes_->Assign(&Font());
}

TCustomRichEdit::~TCustomRichEdit() = default;

void TCustomRichEdit::Edit(const std::function<void()>& change) {
  change();
  ContentChanged();
}

void TCustomRichEdit::ContentChanged() {
  UpdateScrollRange();
  Invalidate();
  Change();
  NotifyParent(EN_CHANGE);
}

// The parent hears of every change of the content, as of an edit's (WM_COMMAND).
void TCustomRichEdit::NotifyParent(WORD Code) {
  if (HandleAllocated() && Parent())
    Parent()->Perform(WM_COMMAND, MAKEWPARAM(0, Code), reinterpret_cast<LPARAM>(Handle()));
}

void TCustomRichEdit::Change() {
  if (OnChange) OnChange(this);
}

void TCustomRichEdit::SelectionChange() {
  if (OnSelectionChange) OnSelectionChange(this);
}

void TCustomRichEdit::SetPlainText(bool Value) {
  if (plainText_ == Value) return;
  plainText_ = Value;
  if (Value) LoadPlain(Text());
}

void TCustomRichEdit::SetWordWrap(bool Value) {
  if (wordWrap_ == Value) return;
  wordWrap_ = Value;
  if (HandleAllocated()) RecreateWnd();
}

void TCustomRichEdit::SetScrollBars(TScrollStyle Value) {
  if (scrollBars_ == Value) return;
  scrollBars_ = Value;
  if (HandleAllocated()) RecreateWnd();
}

void TCustomRichEdit::SetHideSelection(bool Value) {
  hideSelection_ = Value;
  Invalidate();
}

void TCustomRichEdit::SetBorderStyle(TBorderStyle Value) {
  if (borderStyle_ == Value) return;
  borderStyle_ = Value;
  if (HandleAllocated()) RecreateWnd();
}

void TCustomRichEdit::SetHideScrollBars(bool Value) {
  if (hideScrollBars_ == Value) return;
  hideScrollBars_ = Value;
  if (HandleAllocated()) RecreateWnd();
}

QString TCustomRichEdit::Text() const {
  QStringList paragraphs;
  for (QTextBlock block = document_->begin(); block.isValid(); block = block.next()) paragraphs << block.text();
  return paragraphs.join(QStringLiteral("\r\n"));
}

void TCustomRichEdit::SetText(const QString& Value) { LoadPlain(Value); }

int TCustomRichEdit::GetTextLen() const { return RichTextLength(*document_); }

void TCustomRichEdit::Clear() { LoadPlain(QString()); }

void TCustomRichEdit::LoadPlain(const QString& Text) {
  Edit([&] {
    document_->clear();
    PrepareRichDocument(*document_);
    QTextCursor cursor(document_.get());
    cursor.setBlockCharFormat(*defaultFormat_);
    const QStringList paragraphs = Paragraphs(Text);
    for (qsizetype i = 0; i < paragraphs.size(); ++i) {
      if (i > 0) cursor.insertBlock(QTextBlockFormat(), *defaultFormat_);
      cursor.insertText(paragraphs[i], *defaultFormat_);
    }
  });
  SetSelection(0, 0);
}

QByteArray TCustomRichEdit::SaveContent(bool plain) const {
  return plain ? WideToAnsi(Text()) : WriteRichText(*document_);
}

int TCustomRichEdit::SelStart() const { return cursor_->selectionStart(); }

void TCustomRichEdit::SetSelStart(int Value) { SetSelection(Value, Value); }

int TCustomRichEdit::SelLength() const { return cursor_->selectionEnd() - cursor_->selectionStart(); }

void TCustomRichEdit::SetSelLength(int Value) { SetSelection(SelStart(), SelStart() + std::max(Value, 0)); }

QString TCustomRichEdit::SelText() const {
  QString text = cursor_->selectedText();
  text.replace(QChar::ParagraphSeparator, u'\r');
  return text;
}

void TCustomRichEdit::SetSelText(const QString& Value) { ReplaceSelection(Value); }

void TCustomRichEdit::SelectAll() { SetSelection(0, GetTextLen()); }

TPoint TCustomRichEdit::CaretPos() {
  LayoutForWindow();
  const int position = cursor_->position();
  const QTextBlock block = document_->findBlock(position);
  const QTextLayout* layout = block.layout();
  const TRect area = TextArea();
  const QRectF blockRect = document_->documentLayout()->blockBoundingRect(block);
  const QTextLine line = layout->lineForTextPosition(position - block.position());
  if (!line.isValid()) return {area.Left + int(blockRect.left()), area.Top + int(blockRect.top())};
  const int x = int(std::lround(blockRect.left() + line.cursorToX(position - block.position())));
  const int y = int(std::lround(blockRect.top() + line.y()));
  return {area.Left + x, area.Top + y - ScrollBarValues(SB_VERT).Pos()};
}

void TCustomRichEdit::SetSelection(int Start, int End) {
  const int length = GetTextLen();
  cursor_->setPosition(std::clamp(Start, 0, length));
  cursor_->setPosition(std::clamp(End, 0, length), QTextCursor::KeepAnchor);
  Invalidate();
  SelectionChange();
}

void TCustomRichEdit::ReplaceSelection(const QString& Text) {
  Edit([&] {
    const QStringList paragraphs = Paragraphs(Text);
    cursor_->beginEditBlock();
    cursor_->removeSelectedText();
    for (qsizetype i = 0; i < paragraphs.size(); ++i) {
      if (i > 0) cursor_->insertBlock();
      cursor_->insertText(paragraphs[i]);
    }
    cursor_->endEditBlock();
  });
  SelectionChange();
}

void TCustomRichEdit::PasteFromClipboard() {
  TClipboard* clipboard = Clipboard();
  const TClipboardFormat richFormat = RegisterClipboardFormat(RichTextClipboardName);
  if (clipboard->HasFormat(richFormat)) {
    QTextDocument pasted;
    try {
      ReadRichText(clipboard->GetBuffer(richFormat), pasted);
    } catch (const ERichTextError&) {
      pasted.clear();
    }
    if (!pasted.isEmpty()) {
      // Pictures live in their document: the pasted ones move along.
      for (QTextBlock block = pasted.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
          const QTextCharFormat format = it.fragment().charFormat();
          if (!format.isImageFormat()) continue;
          const QUrl name(format.toImageFormat().name());
          document_->addResource(QTextDocument::ImageResource, name,
                                 pasted.resource(QTextDocument::ImageResource, name));
        }
      }
      Edit([&] { cursor_->insertFragment(QTextDocumentFragment(&pasted)); });
      SelectionChange();
      return;
    }
  }
  if (clipboard->HasFormat(CF_UNICODETEXT) || clipboard->HasFormat(CF_TEXT)) ReplaceSelection(clipboard->AsText());
}

void TCustomRichEdit::GetCharFormat(WPARAM Which, CHARFORMAT2& Format) const {
  QTextCharFormat format = *defaultFormat_;
  if (Which & SCF_SELECTION) {
    if (cursor_->hasSelection()) {
      QTextCursor first(document_.get());
      first.setPosition(cursor_->selectionStart() + 1);
      format = first.charFormat();
    } else {
      format = cursor_->charFormat();
    }
  }
  Format = ToCharFormat2(format, *document_);
}

void TCustomRichEdit::SetCharFormat(WPARAM Which, const CHARFORMAT2& Format) {
  ApplyCharFormat2(*defaultFormat_, Format);
  if (!(Which & (SCF_SELECTION | SCF_ALL))) {
    // The default format is what new and plain text gets; an empty control shows it at once.
    if (document_->isEmpty()) QTextCursor(document_.get()).setBlockCharFormat(*defaultFormat_);
    return;
  }
  if (Which & SCF_DEFAULT) return;
  int start = cursor_->selectionStart();
  int end = cursor_->selectionEnd();
  if (Which & SCF_ALL) {
    start = 0;
    end = GetTextLen();
  }
  if (start == end) {
    // An empty selection: what is typed next gets the format.
    QTextCharFormat typing = cursor_->charFormat();
    ApplyCharFormat2(typing, Format);
    cursor_->setCharFormat(typing);
    return;
  }
  Edit([&] {
    QTextCursor run(document_.get());
    run.beginEditBlock();
    for (QTextBlock block = document_->findBlock(start); block.isValid() && block.position() < end; block = block.next()) {
      for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        const int from = std::max(fragment.position(), start);
        const int to = std::min(fragment.position() + fragment.length(), end);
        if (from >= to) continue;
        QTextCharFormat format = fragment.charFormat();
        ApplyCharFormat2(format, Format);
        run.setPosition(from);
        run.setPosition(to, QTextCursor::KeepAnchor);
        run.setCharFormat(format);
      }
    }
    run.endEditBlock();
  });
}

void TCustomRichEdit::GetParaFormat(PARAFORMAT2& Format) const {
  Format = ToParaFormat2(document_->findBlock(cursor_->selectionStart()).blockFormat());
}

void TCustomRichEdit::SetParaFormat(const PARAFORMAT2& Format) {
  const QTextBlock last = document_->findBlock(cursor_->selectionEnd());
  Edit([&] {
    for (QTextBlock block = document_->findBlock(cursor_->selectionStart()); block.isValid(); block = block.next()) {
      QTextBlockFormat format = block.blockFormat();
      ApplyParaFormat2(format, Format);
      QTextCursor(block).setBlockFormat(format);
      if (block == last) break;
    }
  });
}

LRESULT TCustomRichEdit::FormatRangeMessage(WPARAM Render, LPARAM Range) {
  // Without a record the call only drops cached formatting; layouts here are made afresh.
  if (Range == 0) return 0;
  const auto* range = reinterpret_cast<const FORMATRANGE*>(Range);
  const int next = FormatRange(*document_, *range, Render != 0, wordWrap_);
  Invalidate();  // the window lays its text out at its own width again when it paints
  return next;
}

TRect TCustomRichEdit::TextArea() const { return formatRect_.value_or(ClientRect()); }

void TCustomRichEdit::LayoutForWindow() { LayoutRichDocument(*document_, TextArea().Width(), wordWrap_); }

int TCustomRichEdit::LayoutLineCount() {
  LayoutForWindow();
  document_->documentLayout()->documentSize();
  int lines = 0;
  for (QTextBlock block = document_->begin(); block.isValid(); block = block.next())
    lines += std::max(block.layout()->lineCount(), 1);
  return lines;
}

void TCustomRichEdit::UpdateScrollRange() {
  if (!HandleAllocated() || updatingScroll_) return;
  updatingScroll_ = true;
  SCROLLINFO info;
  info.fMask = SIF_RANGE | SIF_PAGE;
  info.nMin = 0;
  info.nMax = MeasureRichHeight(*document_, TextArea().Width(), wordWrap_);
  info.nPage = UINT(std::max(ClientHeight(), 0));
  ScrollBarValues(SB_VERT).Set(info);
  ScrollBarsChanged();
  updatingScroll_ = false;
}

int TCustomRichEdit::CharFromPoint(int X, int Y) {
  LayoutForWindow();
  // The pixel's centre: a pixel at the top of a line belongs to that line.
  const TRect area = TextArea();
  const int position = document_->documentLayout()->hitTest(
      QPointF(X - area.Left + 0.5, Y - area.Top + ScrollBarValues(SB_VERT).Pos() + 0.5), Qt::FuzzyHit);
  return position < 0 ? GetTextLen() : position;
}

void TCustomRichEdit::CreateParams(TCreateParams& Params) {
  TCustomControl::CreateParams(Params);
  Params.Style &= ~(WS_VSCROLL | WS_HSCROLL);
  if (borderStyle_ == bsSingle) {
    if (Ctl3D()) Params.ExStyle |= WS_EX_CLIENTEDGE;
    else Params.Style |= WS_BORDER;
  }
  if (scrollBars_ == ssVertical || scrollBars_ == ssBoth) Params.Style |= WS_VSCROLL;
  if ((scrollBars_ == ssHorizontal || scrollBars_ == ssBoth) && !wordWrap_) Params.Style |= WS_HSCROLL;
}

void TCustomRichEdit::CreateWnd() {
  TCustomControl::CreateWnd();
  UpdateScrollRange();
}

void TCustomRichEdit::Paint() {
  TCanvas* canvas = Canvas();
  canvas->Brush().SetColor(Color());
  canvas->Brush().SetStyle(bsSolid);
  canvas->FillRect(ClientRect());
  TRichView view;
  view.scrollY = ScrollBarValues(SB_VERT).Pos();
  view.selStart = cursor_->selectionStart();
  view.selEnd = cursor_->selectionEnd();
  view.caret = Focused() ? cursor_->position() : -1;
  view.selectionColor = clHighlight;
  view.selectionTextColor = clHighlightText;
  if (!Focused() && hideSelection_) view.selEnd = view.selStart;
  DrawRichView(*document_, *canvas, TextArea(), wordWrap_, view);
}

void TCustomRichEdit::KeyDown(WORD& Key, TShiftState Shift) {
  TCustomControl::KeyDown(Key, Shift);
  const auto mode = Shift.Contains(ssShift) ? QTextCursor::KeepAnchor : QTextCursor::MoveAnchor;
  auto move = [&](QTextCursor::MoveOperation operation) {
    LayoutForWindow();
    cursor_->movePosition(operation, mode);
    Invalidate();
    SelectionChange();
  };
  switch (Key) {
    case VK_LEFT: move(QTextCursor::Left); break;
    case VK_RIGHT: move(QTextCursor::Right); break;
    case VK_UP: move(QTextCursor::Up); break;
    case VK_DOWN: move(QTextCursor::Down); break;
    case VK_HOME: move(Shift.Contains(ssCtrl) ? QTextCursor::Start : QTextCursor::StartOfLine); break;
    case VK_END: move(Shift.Contains(ssCtrl) ? QTextCursor::End : QTextCursor::EndOfLine); break;
    case VK_BACK:
    case VK_DELETE:
      if (Key == VK_DELETE && Shift.Contains(ssShift)) {
        Perform(WM_CUT, 0, 0);
        return;
      }
      if (readOnly_) return;
      if (!cursor_->hasSelection()) {
        const int position = cursor_->position();
        if (Key == VK_BACK ? position == 0 : position >= GetTextLen()) return;
        cursor_->movePosition(Key == VK_BACK ? QTextCursor::PreviousCharacter : QTextCursor::NextCharacter,
                              QTextCursor::KeepAnchor);
      }
      ReplaceSelection(QString());
      break;
    case VK_INSERT:
      if (Shift.Contains(ssShift)) Perform(WM_PASTE, 0, 0);
      else if (Shift.Contains(ssCtrl)) Perform(WM_COPY, 0, 0);
      break;
    default:
      return;
  }
}

void TCustomRichEdit::KeyPress(char16_t& Key) {
  TCustomControl::KeyPress(Key);
  switch (Key) {
    case 0x03: Perform(WM_COPY, 0, 0); return;   // Ctrl+C
    case 0x16: Perform(WM_PASTE, 0, 0); return;  // Ctrl+V
    case 0x18: Perform(WM_CUT, 0, 0); return;    // Ctrl+X
    default: break;
  }
  if (readOnly_ || (Key != u'\r' && Key != u'\t' && Key < 0x20)) return;
  if (maxLength_ > 0 && GetTextLen() - SelLength() >= maxLength_) return;
  ReplaceSelection(QString(QChar(Key)));
}

// The selection goes to the clipboard as rich text and as text; what is read-only stays.
void TCustomRichEdit::ClipboardMessage(UINT Msg) {
  if ((Msg == WM_COPY || Msg == WM_CUT) && cursor_->hasSelection()) {
    QTextDocument selected;
    QTextCursor(&selected).insertFragment(cursor_->selection());
    TClipboard* clipboard = Clipboard();
    clipboard->Open();
    clipboard->SetAsText(SelText());
    clipboard->SetBuffer(RegisterClipboardFormat(RichTextClipboardName), WriteRichText(selected));
    clipboard->Close();
  }
  if (readOnly_ || Msg == WM_COPY) return;
  if (Msg == WM_PASTE) PasteFromClipboard();
  else if (cursor_->hasSelection()) ReplaceSelection(QString());
}

void TCustomRichEdit::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TCustomControl::MouseDown(Button, Shift, X, Y);
  if (Button != mbLeft) return;
  if (CanFocus()) SetFocus();
  const int position = CharFromPoint(X, Y);
  SetSelection(Shift.Contains(ssShift) ? cursor_->anchor() : position, position);
}

void TCustomRichEdit::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case EM_FORMATRANGE:
      Message.Result = FormatRangeMessage(Message.WParam, Message.LParam);
      return;
    case EM_GETCHARFORMAT:
      GetCharFormat(Message.WParam, *reinterpret_cast<CHARFORMAT2*>(Message.LParam));
      Message.Result = LRESULT(reinterpret_cast<CHARFORMAT2*>(Message.LParam)->dwMask);
      return;
    case EM_SETCHARFORMAT:
      SetCharFormat(Message.WParam, *reinterpret_cast<const CHARFORMAT2*>(Message.LParam));
      Message.Result = 1;
      return;
    case EM_GETPARAFORMAT:
      GetParaFormat(*reinterpret_cast<PARAFORMAT2*>(Message.LParam));
      Message.Result = LRESULT(reinterpret_cast<PARAFORMAT2*>(Message.LParam)->dwMask);
      return;
    case EM_SETPARAFORMAT:
      SetParaFormat(*reinterpret_cast<const PARAFORMAT2*>(Message.LParam));
      Message.Result = 1;
      return;
    case EM_GETLINECOUNT:
      Message.Result = LayoutLineCount();
      return;
    case EM_GETTEXTLENGTHEX:
      Message.Result = GetTextLen();
      return;
    case EM_EXGETSEL: {
      auto* range = reinterpret_cast<CHARRANGE*>(Message.LParam);
      range->cpMin = cursor_->selectionStart();
      range->cpMax = cursor_->selectionEnd();
      return;
    }
    case EM_EXSETSEL: {
      const auto* range = reinterpret_cast<const CHARRANGE*>(Message.LParam);
      SetSelection(range->cpMin, range->cpMax < 0 ? GetTextLen() : range->cpMax);
      Message.Result = cursor_->selectionEnd();
      return;
    }
    case EM_GETSEL:
      AnswerGetSel(Message, DWORD(cursor_->selectionStart()), DWORD(cursor_->selectionEnd()));
      return;
    case EM_CHARFROMPOS: {
      const int index = CharFromPoint(GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam));
      Message.Result = MAKELPARAM(index, document_->findBlock(index).blockNumber());
      return;
    }
    case EM_GETRECT:
    case EM_SETRECT:
    case EM_SETRECTNP:
      if (!AnswerFormatRect(Message, formatRect_, [this] { return TextArea(); })) return;
      UpdateScrollRange();
      if (Message.Msg == EM_SETRECT) Invalidate();
      return;
    case WM_COPY:
    case WM_CUT:
    case WM_PASTE:
    case WM_CLEAR:
      ClipboardMessage(Message.Msg);
      return;
    case EM_SETSEL: {
      const int start = int(std::intptr_t(Message.WParam));
      const int end = int(Message.LParam);
      if (start < 0) SetSelection(cursor_->position(), cursor_->position());
      else SetSelection(start, end < 0 ? GetTextLen() : end);
      return;
    }
    case EM_REPLACESEL:
      ReplaceSelection(*reinterpret_cast<const QString*>(Message.LParam));
      return;
    case CM_FONTCHANGED:
      TCustomControl::Dispatch(Message);
      defAttributes_->Assign(&Font());
      return;
    case CM_TEXTCHANGED:
      TCustomControl::Dispatch(Message);
      LoadPlain(TControl::Text());
      return;
    case WM_SIZE:
      TCustomControl::Dispatch(Message);
      UpdateScrollRange();
      return;
    case WM_GETDLGCODE:
      Message.Result = DLGC_WANTARROWS;  // arrows move the caret; Tab still moves the focus
      return;
    default:
      TCustomControl::Dispatch(Message);
  }
}

}  // namespace qel
