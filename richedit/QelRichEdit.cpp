/*
 * Implements a rich edit control that adds formatting wrappers, a built-in menu, embedded and
 * linked objects, find and replace, and printing to the base control. The attribute classes fill a
 * format record, mark the fields that count in its mask and hand it to the control. An object in
 * the text is known by its group, a byte string that serves as its key: rewriting the object gives
 * it a new group, so code holding one must take over the group the call returns. Open embedded
 * objects are polled by a timer and linked files by file watches, and both write changes back
 * through the same replace calls. Dispatch turns the control's notifications into events and
 * adjusts copying and text replacement before the base class sees them.
 */
#include "richedit/QelRichEdit.h"

#include <QFileInfo>
#include <QScopedValueRollback>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <utility>

#include "foundation/QelConsts.h"
#include "graphics/OleDataObject.h"
#include "graphics/OleDialogs.h"
#include "graphics/OleLink.h"
#include "graphics/OleObject.h"
#include "graphics/OleObjectCopy.h"
#include "graphics/QelDialogs.h"
#include "platform/core/Exceptions.h"
#include "platform/drawing/Bitmap.h"
#include "platform/drawing/Picture.h"
#include "platform/printing/Printers.h"
#include "platform/services/Clipboard.h"
#include "platform/windows/ExtCtrls.h"
#include "richedit/RichEditObjects.h"

namespace qel {

namespace {

// Points as the format records keep them.
int Twips(int points) { return points * 20; }

// Underline kinds in the order of TUnderlineType.
constexpr std::uint8_t kUnderlineTypes[] = {CFU_UNDERLINENONE,   CFU_UNDERLINE,       CFU_UNDERLINEWORD,
                                            CFU_UNDERLINEDOUBLE, CFU_UNDERLINEDOTTED, CFU_UNDERLINEWAVE};

// Mask bits of the format record in the order of TQelConsistentAttribute.
constexpr DWORD kConsistencyMasks[] = {CFM_BOLD,      CFM_COLOR,    CFM_FACE,      CFM_ITALIC,
                                       CFM_SIZE,      CFM_STRIKEOUT, CFM_UNDERLINE, CFM_PROTECTED,
                                       CFM_OFFSET,    CFM_HIDDEN,   CFM_LINK,      CFM_BACKCOLOR,
                                       CFM_DISABLED,  CFM_WEIGHT,   CFM_SUPERSCRIPT, CFM_REVAUTHOR};

// Numbering styles in the order of TQelNumberingStyle.
constexpr std::uint16_t kNumberingStyles[] = {PFNS_PAREN, PFNS_PERIOD, PFNS_PARENS, PFNS_PLAIN};

// Indexed by TParaTableStyle. PFE_TABLEROW is the two cell bits together, which is why TableStyle
// can use it as the mask for all three styles.
constexpr std::uint16_t kTableEffects[] = {0, PFE_TABLEROW, PFE_TABLECELLEND, PFE_TABLECELL};

// The limit handed to the base control when the maximum length is 0, which here stands for no
// limit of the caller's own.
constexpr int kLargestText = 16777215;

}  // namespace

// ---- TQelTextAttributes -----------------------------------------------------------------------

TQelTextAttributes::TQelTextAttributes(TQelCustomRichEdit& owner, TQelAttributeType type)
    : TTextAttributes(owner, type) {}

// The automatic flag outranks the stored colour: while it is set, crBackColor says nothing and the
// window colour is reported.
TColor TQelTextAttributes::BackColor() const {
  const CHARFORMAT2 format = Get();
  return format.dwEffects & CFE_AUTOBACKCOLOR ? clWindow : format.crBackColor;
}

// clWindow and clDefault both turn into the automatic background, so a text set to clDefault reads
// back as clWindow. For another colour the effect bit stays clear while its mask bit is set, which
// switches the automatic background off.
void TQelTextAttributes::SetBackColor(TColor value) {
  CHARFORMAT2 format;
  format.dwMask = CFM_BACKCOLOR;
  if (value == clWindow || value == clDefault) format.dwEffects = CFE_AUTOBACKCOLOR;
  else format.crBackColor = value;
  Set(format);
}

// The record holds twentieths of a point. A stored 60 gives 3, and the division drops a remainder,
// so 50 gives 2.
int TQelTextAttributes::Offset() const { return Get().yOffset / 20; }

void TQelTextAttributes::SetOffset(int value) {
  CHARFORMAT2 format;
  format.dwMask = CFM_OFFSET;
  format.yOffset = Twips(value);
  Set(format);
}

// Turning an effect off still names its bit in the mask; with the bit missing from the mask the
// control would leave the effect as it is.
void TQelTextAttributes::SetEffect(DWORD effect, bool on) {
  CHARFORMAT2 format;
  format.dwMask = effect;  // the masks of these effects are their own bits
  format.dwEffects = on ? effect : 0;
  Set(format);
}

// The kind counts only when the text is underlined and the mask confirms the kind; a selection
// mixing several kinds lacks that mask bit and reads as utNone. An underline of a kind outside the
// table reads as utSolid.
TUnderlineType TQelTextAttributes::UnderlineType() const {
  const CHARFORMAT2 format = Get();
  if (!(format.dwEffects & CFE_UNDERLINE) || !(format.dwMask & CFM_UNDERLINETYPE)) return utNone;
  const auto* found = std::find(std::begin(kUnderlineTypes), std::end(kUnderlineTypes), format.bUnderlineType);
  return found == std::end(kUnderlineTypes) ? utSolid : TUnderlineType(found - std::begin(kUnderlineTypes));
}

void TQelTextAttributes::SetUnderlineType(TUnderlineType value) {
  CHARFORMAT2 format;
  // Both bits go together: the kind alone would not switch the underline on, and for utNone the
  // masked but clear CFE_UNDERLINE removes it.
  format.dwMask = CFM_UNDERLINETYPE | CFM_UNDERLINE;
  format.bUnderlineType = kUnderlineTypes[value];
  if (value != utNone) format.dwEffects = CFE_UNDERLINE;
  Set(format);
}

TSubscriptStyle TQelTextAttributes::SubscriptStyle() const {
  const DWORD effects = Get().dwEffects;
  if (effects & CFE_SUBSCRIPT) return ssSubscript;
  if (effects & CFE_SUPERSCRIPT) return ssSuperscript;
  return TSubscriptStyle::ssNone;
}

void TQelTextAttributes::SetSubscriptStyle(TSubscriptStyle value) {
  CHARFORMAT2 format;
  // This mask covers the subscript and the superscript bit at once, so choosing one clears the
  // other and ssNone clears both.
  format.dwMask = CFM_SUBSCRIPT;
  format.dwEffects = value == ssSubscript ? CFE_SUBSCRIPT : value == ssSuperscript ? CFE_SUPERSCRIPT : 0;
  Set(format);
}

void TQelTextAttributes::SetRevAuthorIndex(int value) {
  CHARFORMAT2 format;
  format.dwMask = CFM_REVAUTHOR;
  // The record has one byte for the author, so only the low eight bits of the value are kept: 257
  // is stored as 1.
  format.bRevAuthor = std::uint8_t(value);
  Set(format);
}

// Reads which attributes are the same throughout the selection or word from the mask that Get
// returns. Default text and a control without a window give an empty set, and this is settled
// before Get is called.
TQelConsistentAttributes TQelTextAttributes::ConsistentAttributes() const {
  TQelConsistentAttributes result;
  if (Type() == atDefaultText || !Owner().HandleAllocated()) return result;
  const DWORD mask = Get().dwMask;
  // The whole mask has to match, as an entry may have more than one bit: CFM_SUPERSCRIPT has two,
  // and finding just one of them does not count.
  for (std::size_t i = 0; i < std::size(kConsistencyMasks); ++i)
    if ((mask & kConsistencyMasks[i]) == kConsistencyMasks[i]) result.Include(TQelConsistentAttribute(i));
  return result;
}

// ---- TQelParaAttributes -----------------------------------------------------------------------

TQelParaAttributes::TQelParaAttributes(TQelCustomRichEdit& owner) : TParaAttributes(owner) {}

// Sends a single paragraph property: fill sets the fields that mask names, and the other fields of
// the record are ignored by the control. A fill that touches a field outside the mask has no
// effect.
void TQelParaAttributes::SetOne(DWORD mask, const std::function<void(PARAFORMAT2&)>& fill) {
  PARAFORMAT2 format;
  format.dwMask = mask;
  fill(format);
  Set(format);
}

// The record counts alignments from 1 and TParaAlignment from 0, hence the shift by one here and
// back in SetAlignment.
TParaAlignment TQelParaAttributes::Alignment() const { return TParaAlignment(Get().wAlignment - 1); }

void TQelParaAttributes::SetAlignment(TParaAlignment value) {
  SetOne(PFM_ALIGNMENT, [&](PARAFORMAT2& f) { f.wAlignment = std::uint16_t(value + 1); });
}

// Numbering kinds past the last one the enumeration knows are shown as bullets, so reading and
// writing back such a paragraph changes it to a bullet.
TQelNumbering TQelParaAttributes::Numbering() const {
  const int numbering = Get().wNumbering;
  return numbering <= nsUpCaseRoman ? TQelNumbering(numbering) : nsBullet;
}

void TQelParaAttributes::SetNumbering(TQelNumbering value) {
  // Numbered paragraphs need room for the number, so the left indent is raised to at least 10: an
  // indent of 4 becomes 10 and one of 25 stays. Removing the numbering takes the indent back to 0,
  // whatever it was before.
  const int left = value == nsNone ? 0 : std::max(LeftIndent(), 10);
  SetOne(PFM_NUMBERING, [&](PARAFORMAT2& f) { f.wNumbering = std::uint16_t(value); });
  // The indent is read again after the numbering has been set, and is sent only if it differs from
  // the one wanted.
  if (left != LeftIndent()) SetLeftIndent(left);
}

// A style outside the table reads as nsParenthesis, the first entry.
TQelNumberingStyle TQelParaAttributes::NumberingStyle() const {
  const std::uint16_t style = Get().wNumberingStyle;
  const auto* found = std::find(std::begin(kNumberingStyles), std::end(kNumberingStyles), style);
  return found == std::end(kNumberingStyles) ? nsParenthesis : TQelNumberingStyle(found - std::begin(kNumberingStyles));
}

void TQelParaAttributes::SetNumberingStyle(TQelNumberingStyle value) {
  SetOne(PFM_NUMBERINGSTYLE, [&](PARAFORMAT2& f) { f.wNumberingStyle = kNumberingStyles[value]; });
}

// The tab is given in points and stored in twips: 36 becomes 720.
void TQelParaAttributes::SetNumberingTab(int value) {
  SetOne(PFM_NUMBERINGTAB, [&](PARAFORMAT2& f) { f.wNumberingTab = std::uint16_t(Twips(value)); });
}

void TQelParaAttributes::SetSpaceBefore(int value) {
  SetOne(PFM_SPACEBEFORE, [&](PARAFORMAT2& f) { f.dySpaceBefore = Twips(value); });
}

void TQelParaAttributes::SetSpaceAfter(int value) {
  SetOne(PFM_SPACEAFTER, [&](PARAFORMAT2& f) { f.dySpaceAfter = Twips(value); });
}

// The spacing and its rule travel together: each setter sends the other as it is.
void TQelParaAttributes::SetLineSpacing(int value) {
  const std::uint8_t rule = Get().bLineSpacingRule;
  SetOne(PFM_LINESPACING, [&](PARAFORMAT2& f) {
    f.dyLineSpacing = Twips(value);
    f.bLineSpacingRule = rule;
  });
}

void TQelParaAttributes::SetLineSpacingRule(TLineSpacingRule value) {
  // The stored spacing goes back as it was read, already in twips; passing it through Twips again
  // would multiply it by 20.
  const int spacing = Get().dyLineSpacing;
  SetOne(PFM_LINESPACING, [&](PARAFORMAT2& f) {
    f.dyLineSpacing = spacing;
    f.bLineSpacingRule = std::uint8_t(value);
  });
}

void TQelParaAttributes::SetHeadingStyle(int value) {
  SetOne(PFM_STYLE, [&](PARAFORMAT2& f) { f.sStyle = short(value); });
}

TParaTableStyle TQelParaAttributes::TableStyle() const {
  // Masking with the row value leaves the two table bits. Both set is a row, one alone is a cell
  // or a cell end, and neither is an ordinary paragraph.
  switch (Get().wEffects & PFE_TABLEROW) {
    case PFE_TABLEROW: return tsTableRow;
    case PFE_TABLECELLEND: return tsTableCellEnd;
    case PFE_TABLECELL: return tsTableCell;
    default: return tsNone;
  }
}

void TQelParaAttributes::SetTableStyle(TParaTableStyle value) {
  SetOne(PFM_TABLE, [&](PARAFORMAT2& f) { f.wEffects = kTableEffects[value]; });
}

// ---- TPopupRichMenu ---------------------------------------------------------------------------

namespace {

// The items and the separators after them.
constexpr struct {
  // An entry's position in this table is the tag of its menu item. The item constants below and
  // the enabled array in Init follow the same order, so a new entry has to be added in all of them
  // at the same place.
  TQelStringId caption;
  bool separatorAfter;
} kMenuItems[] = {
    {SUndoMenuCaption, true},          {SCutMenuCaption, false},         {SCopyMenuCaption, false},
    {SPasteMenuCaption, false},        {SDeleteMenuCaption, true},       {SSelAllMenuCaption, true},
    {SSuperscriptMenuCaption, false},  {SSubscriptMenuCaption, true},    {SLoadFromFileMenuCaption, false},
    {SSaveToFileMenuCaption, false},   {SInsertObjectMenuCaption, false}};

constexpr int kUndoItem = 0, kCutItem = 1, kCopyItem = 2, kPasteItem = 3, kDeleteItem = 4, kSelectAllItem = 5,
              kSuperscriptItem = 6, kSubscriptItem = 7, kLoadItem = 8, kSaveItem = 9, kInsertObjectItem = 10;

const QString kFileFilter = QStringLiteral("Rich Text (*.rtf)|*.rtf|Text (*.txt)|*.txt|*.*|*.*");

}  // namespace

// Builds the items once; the menu owns them and both dialogs. The separators sit in the same list
// as the items, so an item's position there differs from its tag.
TPopupRichMenu::TPopupRichMenu(TComponent* AOwner)
    : TPopupMenu(AOwner), openDialog_(new TQelOpenDialog(this)), saveDialog_(new TQelSaveDialog(this)) {
  openDialog_->SetFilter(kFileFilter);
  saveDialog_->SetFilter(kFileFilter);
  for (int tag = 0; tag < int(std::size(kMenuItems)); ++tag) {
    auto* item = new TMenuItem(this);
    item->SetCaption(LoadResString(kMenuItems[tag].caption));
    item->SetTag(tag);
    item->OnClick = [this, tag](TObject*) { ItemClick(tag); };
    Items()->Add(item);
    if (!kMenuItems[tag].separatorAfter) continue;
    auto* line = new TMenuItem(this);
    line->SetCaption(QStringLiteral("-"));
    // A tag no command has, so that Item never takes a separator for a command.
    line->SetTag(-1);
    Items()->Add(line);
  }
}

// Searches by tag because separators shift the positions: Cut has tag 1 but stands at position 2,
// after Undo and its separator. Gives nullptr for an unknown tag.
TMenuItem* TPopupRichMenu::Item(int Tag) const {
  for (int i = 0; i < Items()->Count(); ++i)
    if (Items()->Items(i)->Tag() == Tag) return Items()->Items(i);
  return nullptr;
}

// Brings the enabled states in line with the control. They are not kept up to date in between, so
// this has to run right before the menu is shown, as DoContextPopup does.
void TPopupRichMenu::Init() {
  if (!richEdit_) return;
  const bool selected = richEdit_->SelLength() > 0;
  const bool text = richEdit_->GetTextLen() > 0;
  // One state per tag, in the order of kMenuItems: Undo, Cut, Copy, Paste, Delete, Select All,
  // Superscript, Subscript, Load, Save, Insert Object. Select All and Save depend on there being
  // text at all, the others that need text on a selection.
  const bool enabled[] = {richEdit_->CanUndo(), selected, selected, richEdit_->CanPaste(), selected, text,
                          selected, selected, true, text, true};
  for (int tag = 0; tag < int(std::size(enabled)); ++tag) Item(tag)->SetEnabled(enabled[tag]);
}

void TPopupRichMenu::ItemClick(int Tag) {
  if (!richEdit_) return;
  TQelCustomRichEdit& edit = *richEdit_;
  switch (Tag) {
    case kUndoItem: edit.Undo(); break;
    case kCutItem: edit.CutToClipboard(); break;
    case kCopyItem: edit.CopyToClipboard(); break;
    case kPasteItem: edit.PasteFromClipboard(); break;
    case kDeleteItem: edit.ClearSelection(); break;
    case kSelectAllItem: edit.SelectAll(); break;
    // This sets the style and does not toggle it: choosing the item for text that is already
    // superscript leaves it so.
    case kSuperscriptItem: edit.SelAttributes()->SetSubscriptStyle(ssSuperscript); break;
    case kSubscriptItem: edit.SelAttributes()->SetSubscriptStyle(ssSubscript); break;
    case kLoadItem:
      if (openDialog_->Execute()) edit.Lines()->LoadFromFile(openDialog_->FileName());
      break;
    case kSaveItem:
      if (saveDialog_->Execute()) edit.Lines()->SaveToFile(saveDialog_->FileName());
      break;
    case kInsertObjectItem: edit.InsertObjectDialog(); break;
    default: break;
  }
}

// ---- TQelCustomRichEdit -----------------------------------------------------------------------

// An object open in the desktop's application.
struct TQelCustomRichEdit::TOpenObject {
  QByteArray group;  // as the text holds the object now
  QString className;
  // The state last taken into the text. UpdateOpenObjects compares the opened copy with it to see
  // whether there is something new to take in.
  std::shared_ptr<TOleObject> object;
  std::unique_ptr<TOleObjectCopy> copy;
};


TQelCustomRichEdit::TQelCustomRichEdit(TComponent* AOwner)
    : TCustomRichEdit(AOwner),
      defAttributes_(std::make_unique<TQelTextAttributes>(*this, atDefaultText)),
      selAttributes_(std::make_unique<TQelTextAttributes>(*this, atSelected)),
      wordAttributes_(std::make_unique<TQelTextAttributes>(*this, atWord)),
      paragraph_(std::make_unique<TQelParaAttributes>(*this)),
      richMenu_(new TPopupRichMenu(this)) {
  richMenu_->SetRichEdit(this);
  // Zero lifts the base control's own limit to kLargestText; see SetMaxLength.
  SetMaxLength(0);
  Perform(EM_SETOPTIONS, ECOOP_OR, ECO_AUTOWORDSELECTION | ECO_SELECTIONBAR);
  SetLangOptions({rlAutoFont});
}

// Defined here and not in the class because destroying the open objects needs the full definition
// of TOpenObject, which only this file has.
TQelCustomRichEdit::~TQelCustomRichEdit() = default;

// A copy on the clipboard outlives the window unless OnSaveClipboard declines. The owner is
// asked when the window goes while the control lives (it leaves its parent, its window is made
// anew); a control being freed runs no application code and leaves the copy where it is.
void TQelCustomRichEdit::DestroyWnd() {
  if (!BeingFreed()) AskToKeepClipboardCopy();
  TCustomRichEdit::DestroyWnd();
}

// Looks at the control and at its parents up to the top, since a parent being destroyed takes this
// control's window with it.
bool TQelCustomRichEdit::BeingFreed() const {
  for (const TControl* control = this; control; control = control->Parent())
    if (control->ComponentState().Contains(csDestroying)) return true;
  return false;
}

// The window is going in the middle of its parent's bookkeeping: a handler's failure goes to
// the application and the copy stays.
void TQelCustomRichEdit::AskToKeepClipboardCopy() {
  ENSAVECLIPBOARD copy;
  if (!ClipboardHoldsCopy(copy.cObjectCount, copy.cch)) return;
  try {
    // The question takes the same way as a notification from the control: Dispatch asks
    // SaveClipboard and answers 1 when the handler declines, and only then is the clipboard
    // cleared.
    if (Perform(CN_NOTIFY, EN_SAVECLIPBOARD, reinterpret_cast<LPARAM>(&copy)) != 0) Clipboard()->Clear();
  } catch (...) {
    ApplicationHandleException(this);
  }
}

// With a selection this is the word at its start. The right break lies after the spaces that
// follow a word, so the range is trimmed; between words the result can be empty.
QString TQelCustomRichEdit::WordAtCursor() {
  const int caret = SelStart();
  const int start = int(Perform(EM_FINDWORDBREAK, WB_LEFTBREAK, caret));
  const int end = int(Perform(EM_FINDWORDBREAK, WB_RIGHTBREAK, caret));
  return GetTextRange(start, end).trimmed();
}

int TQelCustomRichEdit::GetSelTextBuf(QChar* Buffer, int BufSize) {
  if (!Buffer || BufSize <= 0) return 0;
  const QString text = SelText();
  // One place is kept for the closing zero. With \"Hello\" selected and a BufSize of 4, three
  // characters and the zero are written and 3 is returned.
  const int count = std::min(int(text.size()), BufSize - 1);
  std::copy_n(text.constData(), count, Buffer);
  Buffer[count] = QChar(0);
  return count;
}

TPoint TQelCustomRichEdit::GetCharPos(int CharIndex) {
  TPoint point;
  // The message writes the position through the pointer in WParam; its return value is not used.
  Perform(EM_POSFROMCHAR, reinterpret_cast<WPARAM>(&point), CharIndex);
  return point;
}

namespace {

// The caption of the object's properties item, after the object's type.
const QString SPropertiesCaption = QStringLiteral("%1 Properties");
// In milliseconds: open objects are looked at twice a second.
constexpr unsigned WatchInterval = 500;

// An object as the text shows it in an aspect: its stored picture of the aspect, else for the
// icon its icon with its label; the content at its extent on white.
std::unique_ptr<TBitmap> AspectPicture(const TOleObject& Object, std::uint32_t Aspect) {
  if (Aspect == DVASPECT_ICON && !Object.HasPicture(DVASPECT_ICON)) return ObjectIconPicture(nullptr, Object.IconLabel());
  const TSize extent = Object.Extent(Aspect);
  auto picture = std::make_unique<TBitmap>();
  // An extent is in hundredths of a millimetre and is drawn at 96 pixels per inch, so 2540 gives
  // 96 pixels. The clamp keeps an object without an extent at one pixel and bounds the bitmap for
  // a huge one at 4096 a side.
  const auto pixels = [](int himetric) { return std::clamp(HimetricToPixels(himetric, 96), 1, 4096); };
  picture->SetSize(pixels(extent.cx), pixels(extent.cy));
  picture->Canvas()->Brush().SetColor(clWhite);
  picture->Canvas()->FillRect(TRect{0, 0, picture->Width(), picture->Height()});
  Object.Draw(*picture->Canvas(), TRect{0, 0, picture->Width(), picture->Height()}, Aspect);
  return picture;
}

// What a link shows of its file at Path: a picture file's picture when it shows content, else
// the file's icon; nullptr when the file cannot be had (gone, or not to be resolved).
std::unique_ptr<TBitmap> LinkPicture(const TTextLink& Link, const QString& Path) {
  if (Path.isEmpty() || !QFileInfo(Path).isFile()) return nullptr;
  // LinkedPicture is tried only for a link that shows content. When it yields nothing, the file is
  // not a picture that can be shown and the icon below is used instead.
  if (const std::unique_ptr<TPicture> file = Link.ShowsContent ? LinkedPicture(Path) : nullptr) {
    auto picture = std::make_unique<TBitmap>();
    picture->Assign(file->Graphic());
    return picture;
  }
  return LinkIconPicture(Path);
}

// Each group once, in order.
std::vector<QByteArray> Distinct(const std::vector<QByteArray>& Groups) {
  // The set answers whether a group was seen, the vector keeps the order of first appearance: A,
  // B, A gives A, B.
  std::vector<QByteArray> distinct;
  QSet<QByteArray> seen;
  for (const QByteArray& group : Groups)
    if (!seen.contains(group)) {
      seen.insert(group);
      distinct.push_back(group);
    }
  return distinct;
}

// A link that follows its file and shows its content.
bool Follows(const std::optional<TTextObject>& Object) {
  return Object && Object->Link && Object->Link->Automatic && Object->Link->ShowsContent;
}

}  // namespace

// The one linked object of a properties dialog, as its link page changes it.
class TQelCustomRichEdit::TLinkSite : public TOleLinkSite {
 public:
  // The site works on its own copy of the link and refers to the edit, which must outlive it.
  // group_ is how the object is found again in the text, so each method that changes the text
  // stores the new group.
  TLinkSite(TQelCustomRichEdit& Edit, QByteArray Group, const TTextLink& Link)
      : edit_(Edit), group_(std::move(Group)), link_(Link), object_(LinkObject(Link, Edit.LinkedFile(Link))) {}

  // The group is empty once a rewrite found the object gone; otherwise the text is asked, as the
  // object may have been deleted meanwhile.
  bool Linked() const override { return !group_.isEmpty() && edit_.FindObject(group_) >= 0; }
  const TOleObject& Object() const override { return *object_; }
  QString SourceDoc() const override { return link_.Source; }
  QString LinkedFile() const override { return edit_.LinkedFile(link_); }
  void SetLinkSource(const QString& FileName) override {
    TTextLink link = link_;
    // The chosen name is stored in the form LinkPath gives it, the same form a newly created link
    // gets in PutCreated.
    link.Source = TOleObject::LinkFile(FileName)->LinkPath();
    Rewrite(link, nullptr);
  }
  std::uint32_t LinkUpdateOptions() const override { return link_.Automatic ? OLEUPDATE_ALWAYS : OLEUPDATE_ONCALL; }
  void SetLinkUpdateOptions(std::uint32_t Options) override {
    if (Options != OLEUPDATE_ALWAYS && Options != OLEUPDATE_ONCALL)
      throw EOleError(QStringLiteral("Unknown link update option %1").arg(Options));
    TTextLink link = link_;
    link.Automatic = Options == OLEUPDATE_ALWAYS;
    // An unchanged option leaves the text alone, so no replacement is made for nothing.
    if (link != link_) Rewrite(link, nullptr);
  }
  void OpenLinkSource() override { edit_.OpenLink(link_); }
  // Updates this one object only. Other links with the same group keep their picture, unlike when
  // a linked file changes.
  void UpdateLink() override { group_ = edit_.ShowLinkNow(group_, link_, false); }
  TObject* LinkOwner() override { return &edit_; }

  // What the dialog's general page chose: the icon (Icon, or the file's) or the content.
  void SetAspect(bool Iconic, TBitmap* Icon) {
    TTextLink link = link_;
    link.ShowsContent = !Iconic && !Icon;
    // A chosen icon is written even when the link itself is unchanged, because the picture is part
    // of what the text stores.
    if (link != link_ || Icon) Rewrite(link, Icon);
  }

 private:
  void Rewrite(const TTextLink& Link, TBitmap* Picture) {
    // The text is changed first: if that throws, link_ and object_ still describe what the text
    // holds. Replacing object_ ends the life of the object that Object() returned earlier, so its
    // reference must not be kept across a change.
    group_ = edit_.RewriteLink(group_, Link, Picture);
    link_ = Link;
    object_ = LinkObject(link_, edit_.LinkedFile(link_));
  }
  TQelCustomRichEdit& edit_;
  QByteArray group_;
  TTextLink link_;
  std::unique_ptr<TOleObject> object_;
};

// Opens what is selected. A link opens its file; an embedded object is opened as a copy that the
// timer then watches, and its changes go back into the text. Throws EOleError when the selection
// holds neither.
void TQelCustomRichEdit::OpenSelectedObject() {
  const QByteArray group = SelectedObject();
  const std::optional<TTextObject> selected = ReadTextObject(group);
  if (selected && selected->Link) return OpenLink(*selected->Link);
  // An object that is already open is brought up again through its existing copy; a second copy
  // would compete with the first over the same place in the text.
  for (const std::unique_ptr<TOpenObject>& open : openObjects_) {
    if (open->group != group) continue;
    open->copy->Open();
    return;
  }
  if (!selected || !selected->Embedded) throw EOleError(QStringLiteral("The selection holds no embedded object to open"));
  auto open = std::make_unique<TOpenObject>();
  open->className = selected->ClassName;
  open->object = selected->Embedded;
  open->copy = std::make_unique<TOleObjectCopy>(*open->object);
  // Nothing is recorded until the user has agreed and Open has succeeded. On a refusal or an
  // exception the entry is dropped with its copy and the list stays as it was.
  if (!open->copy->AskToOpen(Handle())) return;
  open->copy->Open();
  open->group = group;
  openObjects_.push_back(std::move(open));
  if (!watch_) {
    watch_ = new TTimer(this);
    watch_->SetInterval(WatchInterval);
    watch_->OnTimer = [this](TObject*) {
      // The timer has no caller to take an error, so the program's own errors are reported through
      // the application.
      try {
        UpdateOpenObjects();
      } catch (const EQelError&) {
        ApplicationHandleException(this);
      }
    };
  }
  // Needed also for an existing timer, since UpdateOpenObjects switches it off when the last open
  // object has gone.
  watch_->SetEnabled(true);
}

void TQelCustomRichEdit::UpdateOpenObjects() {
  for (auto it = openObjects_.begin(); it != openObjects_.end();) {
    TOpenObject& open = **it;
    // The object was deleted from the text, so there is nowhere left to put changes and its copy
    // is let go.
    if (FindObject(open.group) < 0) {
      it = openObjects_.erase(it);
      continue;
    }
    if (std::unique_ptr<TOleObject> changed = open.copy->Changed(*open.object)) {
      // Replacing the data gives the object a new group, which must be kept to find it in the next
      // pass. The compared state moves on only after the replacement, so a failure here leaves the
      // old one in place.
      open.group = ReplaceObject(open.group, open.className, EmbeddedObjectData(open.className, changed->Storage()));
      open.object = std::move(changed);
    }
    ++it;
  }
  if (watch_ && openObjects_.empty()) watch_->SetEnabled(false);
}

// The objects close even when taking in their last changes fails.
void TQelCustomRichEdit::CloseObjects() {
  const auto close = [this] {
    openObjects_.clear();
    if (watch_) watch_->SetEnabled(false);
  };
  try {
    UpdateOpenObjects();
  } catch (...) {
    close();
    throw;
  }
  close();
}

void TQelCustomRichEdit::UserVerb() {
  try {
    OpenSelectedObject();
  } catch (const EQelError&) {
    ApplicationHandleException(this);
  }
}

// Gives the menu for a right click and rebuilds the object's part at each call. Without a selected
// object it is the assigned menu, which may be null. With one, the object's items are appended to
// an assigned menu that has items, or else make up a menu of their own.
TPopupMenu* TQelCustomRichEdit::GetPopupMenu() {
  TPopupMenu* assigned = TCustomRichEdit::GetPopupMenu();
  delete verbMenu_;  // its items leave the assigned menu with it
  verbMenu_ = nullptr;
  // The selection is not read at all when the automatic object menu is switched off.
  const std::optional<TTextObject> object = autoVerbMenu_ ? ReadTextObject(SelectedObject()) : std::nullopt;
  if (!object) return assigned;
  verbMenu_ = new TPopupMenu(this);
  const QString userType = object->Link ? LinkObject(*object->Link, LinkedFile(*object->Link))->UserType()
                                        : object->Embedded->UserType();
  const QString type = userType.isEmpty() ? object->ClassName : userType;
  // Makes an item owned by verbMenu_, even if it is then put into the assigned menu; deleting
  // verbMenu_ at the next call therefore clears the old items from there.
  const auto item = [this](const QString& caption, std::function<void()> click) {
    auto* made = new TMenuItem(verbMenu_);
    made->SetCaption(caption);
    made->OnClick = [click = std::move(click)](TObject*) {
      // The separator and the submenu's head come with an empty function, and calling one would
      // throw.
      if (click) click();
    };
    return made;
  };
  TMenuItem* properties = item(SPropertiesCaption.arg(type), [this] { ObjectPropertiesDialog(); });
  TMenuItem* open = item(OleOpenVerbCaption(), [this] { UserVerb(); });
  open->SetDefault(true);
  if (assigned && assigned->Items()->Count() > 0) {
    TMenuItem* verbs = item(type, {});
    verbs->Add(open);
    assigned->Items()->Add(item(QStringLiteral("-"), {}));
    assigned->Items()->Add(properties);
    assigned->Items()->Add(verbs);
    return assigned;
  }
  verbMenu_->Items()->Add(properties);
  verbMenu_->Items()->Add(open);
  return verbMenu_;
}

bool TQelCustomRichEdit::InsertObjectDialog() {
  if (!allowObjects_) return false;
  // The object is put into the text from within the dialog, through this function; the result only
  // tells whether the dialog ended with OK.
  TfrmInsertObject dialog(nullptr, [this](const QString& FileName, bool Link, bool Iconic) {
    PutCreated(*CreateOleObject(CreateInfoFor(Link ? ctLinkToFile : ctFromFile, Iconic, FileName)), Iconic);
  });
  return dialog.ShowModal() == mrOk;
}

void TQelCustomRichEdit::InsertObjectFromFile(const QString& FileName) {
  PutCreated(*CreateOleObject(CreateInfoFor(ctFromFile, true, FileName)), true);
}

void TQelCustomRichEdit::PutObject(const QString& ClassName, const TOleObject& Object, TBitmap& Picture) {
  InsertObject(ClassName, EmbeddedObjectData(ClassName, Object.Storage()), Picture);
}

void TQelCustomRichEdit::PutCreated(const TOleObject& Object, bool Iconic) {
  // Marks the objects now coming in as the control's own, so that ObjectsArrived does not draw
  // their links a second time. The former value returns on leaving, also by an exception.
  const QScopedValueRollback placing(placingObjects_, true);
  if (Object.IsLink()) {
    const TTextLink link{Object.LinkPath(), Object.LinkUpdateOptions() == OLEUPDATE_ALWAYS, !Iconic};
    std::unique_ptr<TBitmap> picture = LinkPicture(link, LinkedFile(link));
    // The file may not be found from here; the link still goes in, with an icon made from the
    // source name.
    if (!picture) picture = LinkIconPicture(link.Source);
    InsertObjectGroup(LinkGroup(link, *picture));
    return;
  }
  // A package has no content to show, so it gets its icon whatever Iconic says.
  const std::unique_ptr<TBitmap> picture =
      AspectPicture(Object, Iconic || Object.IsPackage() ? DVASPECT_ICON : DVASPECT_CONTENT);
  PutObject(Object.ProgId(), Object, *picture);
}

bool TQelCustomRichEdit::PasteSpecialDialog() {
  if (ReadOnly()) return false;
  // Gathers the forms the clipboard can be pasted in, in the order the dialog gets them: objects
  // first, then rich text, plain text and pictures. Object forms are left out while the control
  // allows no objects, and with nothing to offer no dialog appears.
  std::vector<TPasteOffer> offers = allowObjects_ ? ClipboardObjectOffers(true) : std::vector<TPasteOffer>{};
  if (Clipboard()->HasFormat(RegisterClipboardFormat(QStringLiteral("Rich Text Format"))))
    offers.push_back({pkRichText, QStringLiteral("Rich text (RTF)")});
  if (Clipboard()->HasFormat(RegisterClipboardFormat(QStringLiteral("Rich Text Format Without Objects"))))
    offers.push_back({pkRichTextWithoutObjects, QStringLiteral("Rich text without objects")});
  if (Clipboard()->HasFormat(CF_UNICODETEXT)) offers.push_back({pkPlainText, QStringLiteral("Unformatted text")});
  if (ClipboardHasPicture()) offers.push_back({pkPicture, QStringLiteral("Picture")});
  if (offers.empty()) return false;
  TfrmPasteSpecial dialog(nullptr, offers, [this](TPasteKind Kind, bool Iconic) { PasteSpecial(Kind, Iconic); });
  return dialog.ShowModal() == mrOk;
}

// Files go in one after the other, each a packaged object shown as its icon.
void TQelCustomRichEdit::PasteSpecial(TPasteKind Kind, bool Iconic) {
  switch (Kind) {
    case pkRichText:
      Perform(EM_PASTESPECIAL, RegisterClipboardFormat(QStringLiteral("Rich Text Format")), 0);
      return;
    case pkRichTextWithoutObjects:
      Perform(EM_PASTESPECIAL, RegisterClipboardFormat(QStringLiteral("Rich Text Format Without Objects")), 0);
      return;
    case pkPlainText:
      Perform(EM_PASTESPECIAL, CF_UNICODETEXT, 0);
      return;
    case pkPicture:
      // Takes the first format, in the clipboard's own order, that a picture can be read from.
      for (const TClipboardFormat format : Clipboard()->Formats())
        if (TPicture::SupportsClipboardFormat(format)) {
          Perform(EM_PASTESPECIAL, format, 0);
          return;
        }
      // The clipboard may change while the dialog is open, so what was offered is checked again
      // when it is pasted.
      throw EOleError(QStringLiteral("The clipboard no longer holds a picture"));
    case pkPackage: {
      const QStringList files = Clipboard()->Files();
      if (files.isEmpty()) throw EOleError(QStringLiteral("The clipboard no longer names a file"));
      for (const QString& file : files) {
        InsertObjectFromFile(file);
        // Moves past the object just put in, which is left selected; otherwise the next file would
        // replace it.
        SetSelStart(SelStart() + SelLength());
      }
      return;
    }
    case pkEmbeddedObject:
    case pkLinkSource: {
      // The data object and its holder are declared before info, so they live until after
      // CreateOleObject has read from them.
      const TClipboardDataObject clipboard;
      std::unique_ptr<IDataObject> made;
      TCreateInfo info = PasteCreateInfo(Kind, clipboard, made);
      info.ShowAsIcon = Iconic;
      PutCreated(*CreateOleObject(info), Iconic);
      return;
    }
  }
  throw EOleError(QStringLiteral("Unknown form of the clipboard's content"));
}

bool TQelCustomRichEdit::ObjectPropertiesDialog() {
  const QByteArray group = SelectedObject();
  const std::optional<TTextObject> object = ReadTextObject(group);
  if (!object) return false;
  return object->Link ? LinkPropertiesDialog(group, *object->Link) : EmbeddedPropertiesDialog(group);
}

bool TQelCustomRichEdit::EmbeddedPropertiesDialog(const QByteArray& Group) {
  // Group must name an embedded object, which ObjectPropertiesDialog has made sure of. The
  // references below point into this result, and it lives until the dialog has closed.
  const std::optional<TTextObject> read = ReadTextObject(Group);
  const TOleObject& object = *read->Embedded;
  const QString& className = read->ClassName;
  // What the text shows of an object: a package its icon, others their content.
  const bool iconic = object.IsPackage();
  // Applies the dialog's choice. A new icon goes into the object's data as well as its picture; a
  // mere switch between icon and content keeps the data and changes only the picture; the same
  // aspect as before changes nothing.
  const auto apply = [&](bool Iconic, TBitmap* Icon) {
    if (Icon) {
      PutObject(className, *object.WithIcon(*Icon), *Icon);
      return;
    }
    if (Iconic == iconic) return;
    const std::unique_ptr<TBitmap> picture = AspectPicture(object, Iconic ? DVASPECT_ICON : DVASPECT_CONTENT);
    PutObject(className, object, *picture);
  };
  TfrmObjectProperties dialog(nullptr, object, object.IconLabel(), int(object.Storage().size()), iconic, apply);
  return dialog.ShowModal() == mrOk;
}

// The dialog is shown a copy of the link, which its link page changes.
bool TQelCustomRichEdit::LinkPropertiesDialog(const QByteArray& Group, const TTextLink& Link) {
  // Declared before linkInfo and the dialog, which both refer to it and so have to go first.
  TLinkSite site(*this, Group, Link);
  TNewOleUILinkInfo linkInfo(&site);
  // An object of the dialog's own rather than the site's, because the site replaces its object
  // whenever the link is changed.
  const std::unique_ptr<TOleObject> shown = LinkObject(Link, LinkedFile(Link));
  TfrmObjectProperties dialog(nullptr, *shown, QFileInfo(Link.Source).fileName(), int(shown->Storage().size()),
                              !Link.ShowsContent, [&](bool Iconic, TBitmap* Icon) { site.SetAspect(Iconic, Icon); },
                              &linkInfo);
  return dialog.ShowModal() == mrOk;
}

// Turns a link's source into the file it names now. LinkPicture, FollowLinks and
// CopySelectedObject take an empty path to mean that there is no file to be had.
QString TQelCustomRichEdit::LinkedFile(const TTextLink& Link) const { return ResolveLinkedFile(Link.Source, {}); }

void TQelCustomRichEdit::OpenLink(const TTextLink& Link) {
  OpenLinkedFile(Link.Source, LinkedFile(Link), [this](const QString& FileName, const QString& FileType) {
    return AskToOpenLinkedFile(Handle(), FileName, FileType);
  });
}

// Redraws a link from its file and returns the group under which the object is now found. If the
// file cannot be had, the text keeps the last picture and the group stays the same.
QByteArray TQelCustomRichEdit::ShowLinkNow(const QByteArray& Group, const TTextLink& Link, bool EveryObject) {
  const std::unique_ptr<TBitmap> picture = LinkPicture(Link, LinkedFile(Link));
  if (!picture) return Group;
  const QByteArray now = LinkGroup(Link, *picture);
  // The picture is part of the group, so equal groups mean that nothing visible has changed. Going
  // on would edit the text needlessly, and the loop below relies on the new group being different
  // from the old.
  if (now == Group) return Group;
  const QScopedValueRollback placing(placingObjects_, true);
  // The first replacement also decides about the loop: if it returns the old group, the text was
  // not changed and repeating it would not end.
  QByteArray replaced = ReplaceObjectGroup(Group, now);
  // Alike links share one group: its objects are replaced one after the other.
  while (EveryObject && replaced != Group && FindObject(Group) >= 0) replaced = ReplaceObjectGroup(Group, now);
  return replaced;
}

// Writes a changed link over the object of Group. The picture is the one given, else one made from
// the linked file, else the one the text shows already, so a link to a lost file keeps its look.
// An empty result means the object no longer exists.
QByteArray TQelCustomRichEdit::RewriteLink(const QByteArray& Group, const TTextLink& Link, TBitmap* Picture) {
  std::unique_ptr<TBitmap> shown = Picture ? nullptr : LinkPicture(Link, LinkedFile(Link));
  if (!Picture && !shown) {
    shown = std::make_unique<TBitmap>();
    if (!ObjectPicture(Group, *shown)) return {};  // the object is gone
  }
  const QScopedValueRollback placing(placingObjects_, true);
  return ReplaceObjectGroup(Group, LinkGroup(Link, Picture ? *Picture : *shown));
}

void TQelCustomRichEdit::FollowLinks(const std::vector<QByteArray>& Groups) {
  for (const QByteArray& group : Distinct(Groups)) {
    const std::optional<TTextObject> object = ReadTextObject(group);
    if (!Follows(object)) continue;
    const QString path = LinkedFile(*object->Link);
    // One watch serves all links to the same file, and an existing one is kept. A link whose file
    // cannot be resolved gets none.
    if (path.isEmpty() || linkWatches_.contains(path)) continue;
    linkWatches_.emplace(path, TFileWatch(path, [this, path] { LinkedFileChanged(path); }));
  }
}

// Links that come in show their files as they are now; the control's own were made so.
void TQelCustomRichEdit::ObjectsArrived(const std::vector<QByteArray>& Groups, bool Whole) {
  // The whole text was replaced, so the watches belong to links that are gone. When objects are
  // merely added, the watches already there stay.
  if (Whole) linkWatches_.clear();
  FollowLinks(Groups);
  // Comes after FollowLinks because the control's own links need their watch too; only the
  // redrawing is skipped. Without this stop, the replacement in ShowLinkNow would set off another
  // redraw of what it just put in.
  if (placingObjects_) return;
  for (const QByteArray& group : Distinct(Groups))
    if (const std::optional<TTextObject> object = ReadTextObject(group); Follows(object))
      ShowLinkNow(group, *object->Link, true);
}

// Every link to the file that follows it shows it now.
void TQelCustomRichEdit::LinkedFileChanged(const QString& Path) {
  try {
    // Works on a list of groups taken beforehand, since each replacement changes the groups in the
    // text.
    for (const QByteArray& group : Distinct(ObjectGroups())) {
      const std::optional<TTextObject> object = ReadTextObject(group);
      if (Follows(object) && LinkedFile(*object->Link) == Path) ShowLinkNow(group, *object->Link, true);
    }
  } catch (...) {
    ApplicationHandleException(this);
  }
}

// Copies or cuts a selected object both as the text's own formats and as an object for other
// programs. False means that nothing was done, and Dispatch then passes the message on as for
// ordinary text.
bool TQelCustomRichEdit::CopySelectedObject(TMessage& Message) {
  const std::optional<TTextObject> selected = ReadTextObject(SelectedObject());
  if (!selected) return false;
  std::shared_ptr<const TOleObject> object = selected->Embedded;
  if (selected->Link) {
    const QString path = LinkedFile(*selected->Link);
    if (path.isEmpty()) return false;  // a link named relative to a document goes as rich text only
    object = LinkObject(*selected->Link, path);
  }
  // Held open over both steps, so that the formats of the base class and the object end up as one
  // clipboard content.
  Clipboard()->Open();
  try {
    // The base class is named outright: this class's own Dispatch would lead straight back here.
    TCustomRichEdit::Dispatch(Message);
    OleSetClipboard(TNewDataObject(object));
  } catch (...) {
    Clipboard()->Close();
    throw;
  }
  Clipboard()->Close();
  return true;
}

void TQelCustomRichEdit::SetWordSelection(bool Value) {
  wordSelection_ = Value;
  // Switching on ors the one bit in; switching off ands with its complement, which leaves the
  // other options as they are.
  Perform(EM_SETOPTIONS, Value ? ECOOP_OR : ECOOP_AND, Value ? ECO_AUTOWORDSELECTION : ~ECO_AUTOWORDSELECTION);
}

void TQelCustomRichEdit::SetSelectionBar(bool Value) {
  if (selectionBar_ == Value) return;
  selectionBar_ = Value;
  Perform(EM_SETOPTIONS, Value ? ECOOP_OR : ECOOP_AND, Value ? ECO_SELECTIONBAR : ~ECO_SELECTIONBAR);
  // The window is made anew for the bar to change. That goes through DestroyWnd, so the owner may
  // be asked about a copy on the clipboard.
  if (HandleAllocated()) RecreateWnd();
}

void TQelCustomRichEdit::SetAllowObjects(bool Value) {
  if (allowObjects_ == Value) return;
  allowObjects_ = Value;
  if (HandleAllocated()) RecreateWnd();
}

void TQelCustomRichEdit::SetMaxLength(int Value) {
  // maxLength_ keeps the caller's meaning, where 0 is no limit and negative values count as 0,
  // while the base control is given a real number: 0 becomes kLargestText and 500 stays 500.
  maxLength_ = std::max(Value, 0);
  TCustomRichEdit::SetMaxLength(maxLength_ == 0 ? kLargestText : maxLength_);
}

TRichStreamFormat TQelCustomRichEdit::StreamFormat() const {
  // An empty value stands for the default, true for plain and false for rich text. The cast is
  // there only because Lines() is not a const method; nothing is changed.
  const std::optional<bool> plain = const_cast<TQelCustomRichEdit*>(this)->Lines()->PlainForm();
  return !plain ? sfDefault : *plain ? sfPlainText : sfRichText;
}

void TQelCustomRichEdit::SetStreamFormat(TRichStreamFormat Value) {
  Lines()->SetPlainForm(Value == sfDefault ? std::nullopt : std::optional<bool>(Value == sfPlainText));
}

// Searches the Length characters from StartPos on and returns the position found, or a negative
// number. A negative Length counts by its size: 10 and -5 search from 10 to 15. The direction
// comes from stBackward alone.
int TQelCustomRichEdit::FindText(const QString& SearchStr, int StartPos, int Length, TRichSearchTypes Options) {
  FINDTEXTEX find;
  find.cpMin = StartPos;
  find.cpMax = StartPos + std::abs(Length);
  find.lpstrText = SearchStr;
  WPARAM flags = 0;
  if (!Options.Contains(stBackward)) flags |= FR_DOWN;
  if (Options.Contains(stWholeWord)) flags |= FR_WHOLEWORD;
  if (Options.Contains(stMatchCase)) flags |= FR_MATCHCASE;
  const int found = int(Perform(EM_FINDTEXTEX, flags, reinterpret_cast<LPARAM>(&find)));
  // Selects what the control reports as found instead of counting on from the length of SearchStr.
  if (found >= 0 && Options.Contains(stSetSelection)) SetSelection(find.foundMin, find.foundMax, true);
  return found;
}

void TQelCustomRichEdit::SetSelection(int StartPos, int EndPos, bool ScrollCaret) {
  const CHARRANGE range{StartPos, EndPos};
  Perform(EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&range));
  if (ScrollCaret) Perform(EM_SCROLLCARET, 0, 0);
}

TQelFindDialog* TQelCustomRichEdit::OpenFindDialog(bool Replace, const QString& SearchStr, const QString& ReplaceStr) {
  // A reference to the pointer member, so the dialog made below is kept in the right one. Each of
  // the two dialogs is made once and used again.
  TQelFindDialog*& dialog = Replace ? replaceDialog_ : findDialog_;
  if (!dialog) {
    dialog = new TQelFindDialog(this);
    TQelFindDialog* other = Replace ? findDialog_ : replaceDialog_;
    // A dialog opened for the first time starts with the text of the other one, unless SearchStr
    // replaces it below.
    if (other) dialog->SetFindText(other->FindText());
    TFindOptions options{frDown};
    if (Replace) options.Include(frReplace);
    dialog->SetOptions(options);
    // The capture copies the pointer, not the reference to the member, so the functions stay valid
    // after this method returns.
    dialog->OnFind = [this, dialog](TObject*) { FindFromDialog(dialog); };
    dialog->OnReplace = [this, dialog](TObject*) { ReplaceFromDialog(dialog); };
    dialog->OnClose = [this, dialog](TObject*) {
      if (OnCloseFindDialog) OnCloseFindDialog(this, dialog);
    };
  }
  if (!SearchStr.isEmpty()) dialog->SetFindText(SearchStr);
  // An empty ReplaceStr is passed on too and clears the old one, since replacing with nothing is a
  // real wish; an empty SearchStr above leaves the old text standing.
  if (Replace) dialog->SetReplaceText(ReplaceStr);
  lastDialog_ = dialog;
  return dialog;
}

bool TQelCustomRichEdit::FindDialog(const QString& SearchStr) {
  return OpenFindDialog(false, SearchStr, QString())->Execute();
}

bool TQelCustomRichEdit::ReplaceDialog(const QString& SearchStr, const QString& ReplaceStr) {
  return OpenFindDialog(true, SearchStr, ReplaceStr)->Execute();
}

// Searches from the selection in the dialog's direction: downwards from its end, upwards from
// its start.
bool TQelCustomRichEdit::FindFromDialog(TQelFindDialog* Dialog) {
  lastDialog_ = Dialog;
  const TFindOptions options = Dialog->Options();
  TRichSearchTypes types{stSetSelection};
  if (options.Contains(frWholeWord)) types.Include(stWholeWord);
  if (options.Contains(frMatchCase)) types.Include(stMatchCase);
  int found;
  if (options.Contains(frDown)) {
    // With 100 characters and 10 to 15 selected, the search down covers 15 to 100 and the search
    // up 0 to 10. Leaving out the selection keeps it from finding the same match again.
    const int from = SelStart() + SelLength();
    found = FindText(Dialog->FindText(), from, GetTextLen() - from, types);
  } else {
    types.Include(stBackward);
    found = FindText(Dialog->FindText(), 0, SelStart(), types);
  }
  if (found < 0 && OnTextNotFound) OnTextNotFound(this, Dialog->FindText());
  return found >= 0;
}

// Replace changes a selection that is the text searched for and finds the next one; Replace All
// does so until nothing more is found.
void TQelCustomRichEdit::ReplaceFromDialog(TQelFindDialog* Dialog) {
  const Qt::CaseSensitivity sensitivity =
      Dialog->Options().Contains(frMatchCase) ? Qt::CaseSensitive : Qt::CaseInsensitive;
  const auto replaceSelected = [&] {
    if (SelLength() > 0 && SelText().compare(Dialog->FindText(), sensitivity) == 0) SetSelText(Dialog->ReplaceText());
  };
  // Changes something only if the selection is already a match; a first press of Replace with
  // other text selected just finds the next match.
  replaceSelected();
  if (!Dialog->Options().Contains(frReplaceAll)) {
    FindFromDialog(Dialog);
    return;
  }
  // Replace All ends by finding nothing, which is no failure. The event is therefore put aside
  // during the loop and raised afterwards only if the loop found nothing.
  const TRichEditFindErrorEvent notFound = std::exchange(OnTextNotFound, nullptr);
  bool any = false;
  // After a replacement the new text is selected, and a search down goes on from its end.
  // Replacing \"a\" with \"aa\" therefore does not find its own output again.
  while (FindFromDialog(Dialog)) {
    any = true;
    replaceSelected();
  }
  OnTextNotFound = notFound;
  if (!any && OnTextNotFound) OnTextNotFound(this, Dialog->FindText());
}

bool TQelCustomRichEdit::FindNext() {
  return CanFindNext() && FindFromDialog(lastDialog_);
}

bool TQelCustomRichEdit::CanFindNext() const {
  // The dialog must still be open: once it is closed, its text no longer counts for a repeated
  // search.
  return lastDialog_ && lastDialog_->IsOpen() && !lastDialog_->FindText().isEmpty();
}

void TQelCustomRichEdit::Print(const QString& Caption) {
  TPrinter& printer = *Printer();
  if (printer.Printers().isEmpty()) throw EPrinter(LoadResString(SNoPrinter));
  printer.SetTitle(Caption);
  printer.BeginDoc();
  TCanvas* canvas = printer.Canvas();
  const int ppiX = GetDeviceCaps(canvas, LOGPIXELSX);
  const int ppiY = GetDeviceCaps(canvas, LOGPIXELSY);
  // Formatting works in twips, 1440 to the inch. The page rectangle is in units of 1/96 inch, so
  // 96 becomes 1440. Without one the whole printer page is used: 4800 pixels at 600 per inch give
  // 11520 twips, or 8 inches.
  const TRect page = pageRect_.Width() > 0 && pageRect_.Height() > 0
                         ? TRect{pageRect_.Left * 15, pageRect_.Top * 15, pageRect_.Right * 15, pageRect_.Bottom * 15}
                         : TRect{0, 0, printer.PageWidth() * 1440 / ppiX, printer.PageHeight() * 1440 / ppiY};
  // A cpMax of -1 means up to the end of the text; cpMin is moved on for each page.
  FORMATRANGE range{canvas, canvas, page, page, {0, -1}};
  const int length = int(Perform(EM_GETTEXTLENGTHEX, 0, 0));
  try {
    // A null range makes the control drop what it has cached for an earlier device. It is sent
    // before the first page and again after the last, also when printing fails.
    Perform(EM_FORMATRANGE, 0, 0);
    for (int next = 0;;) {
      range.hdc = printer.Canvas();
      range.hdcTarget = range.hdc;
      range.chrg.cpMin = next;
      // Draws one page and returns the first character of the next. A new page is begun only while
      // text remains, so the document does not end with a blank one.
      next = int(Perform(EM_FORMATRANGE, 1, reinterpret_cast<LPARAM>(&range)));
      if (next >= length || next < 0) break;
      printer.NewPage();
    }
    printer.EndDoc();
  } catch (...) {
    printer.Abort();
    Perform(EM_FORMATRANGE, 0, 0);
    throw;
  }
  Perform(EM_FORMATRANGE, 0, 0);
}

bool TQelCustomRichEdit::ProtectChange(const TMessage& Message, int StartPos, int EndPos) {
  // Without a handler the change to protected text is refused. The extended event takes
  // precedence, and the simple one is then not raised.
  bool allow = false;
  if (OnProtectChangeEx) OnProtectChangeEx(this, Message, StartPos, EndPos, allow);
  else if (OnProtectChange) OnProtectChange(this, StartPos, EndPos, allow);
  return allow;
}

void TQelCustomRichEdit::URLClick(const QString& URLText, TMouseButton Button) {
  if (OnURLClick) OnURLClick(this, URLText, Button);
}

void TQelCustomRichEdit::RequestSize(const TRect& Rect) {
  if (OnResizeRequest) OnResizeRequest(this, Rect);
}

bool TQelCustomRichEdit::SaveClipboard(int NumObjects, int NumChars) {
  // Without a handler the copy stays on the clipboard.
  bool save = true;
  if (OnSaveClipboard) OnSaveClipboard(this, NumObjects, NumChars, save);
  return save;
}

// A click on a link is a press and a release of the same button over the same link.
void TQelCustomRichEdit::LinkNotify(const ENPROTECTED& Link) {
  if (Link.msg == WM_LBUTTONDOWN || Link.msg == WM_RBUTTONDOWN) {
    linkPress_ = {Link.cpMin, Link.cpMax};
    linkButton_ = Link.msg == WM_LBUTTONDOWN ? mbLeft : mbRight;
    return;
  }
  const TMouseButton button = Link.msg == WM_LBUTTONUP ? mbLeft : mbRight;
  const bool click = button == linkButton_ && linkPress_.cpMin == Link.cpMin && linkPress_.cpMax == Link.cpMax;
  // No link has this range, so one press gives at most one click. It is reset before the event, so
  // a handler finds no press pending. A press on the link at 5 to 12 released over one at 20 to 30
  // is no click.
  linkPress_ = {-1, -1};
  if (click) URLClick(GetTextRange(Link.cpMin, Link.cpMax), button);
}

void TQelCustomRichEdit::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TCustomRichEdit::MouseUp(Button, Shift, X, Y);
  // Any release ends a press on a link, over a link or not.
  if (Button == mbLeft || Button == mbRight) linkPress_ = {-1, -1};
}

// The built-in menu serves a control that has no menu of its own, nor an object's menu. It is
// the one menu a right click shows: what its items do (an object put in and selected) does not
// bring up another.
void TQelCustomRichEdit::DoContextPopup(TPoint MousePos, bool& Handled) {
  TCustomRichEdit::DoContextPopup(MousePos, Handled);
  if (Handled || GetPopupMenu()) return;
  Handled = true;
  // The selection, the undo state and the clipboard may have changed since the menu was last
  // shown.
  richMenu_->Init();
  // A position of -1, -1 means the menu was asked for by keyboard; it then opens at the control's
  // upper left corner.
  const TPoint screen = ClientToScreen(MousePos.X == -1 && MousePos.Y == -1 ? TPoint{0, 0} : MousePos);
  richMenu_->SetPopupComponent(this);
  richMenu_->Popup(screen.X, screen.Y);
}

void TQelCustomRichEdit::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case CN_NOTIFY:
      if (Message.WParam == EN_PROTECTED) {
        const auto& record = *reinterpret_cast<const ENPROTECTED*>(Message.LParam);
        // The message that tried to change the protected text is put together again from the
        // record, so that the handler can see what was attempted. A result of 1 refuses the
        // change.
        TMessage original{record.msg, record.wParam, record.lParam, 0};
        Message.Result = ProtectChange(original, record.cpMin, record.cpMax) ? 0 : 1;
        return;
      }
      if (Message.WParam == EN_LINK) {
        LinkNotify(*reinterpret_cast<const ENPROTECTED*>(Message.LParam));
        return;
      }
      if (Message.WParam == EN_REQUESTRESIZE) {
        RequestSize(reinterpret_cast<const REQRESIZE*>(Message.LParam)->rc);
        return;
      }
      if (Message.WParam == EN_SAVECLIPBOARD) {
        const auto& copy = *reinterpret_cast<const ENSAVECLIPBOARD*>(Message.LParam);
        Message.Result = SaveClipboard(copy.cObjectCount, copy.cch) ? 0 : 1;
        return;
      }
      break;
    case WM_COPY:
    case WM_CUT:
      if (CopySelectedObject(Message)) return;
      break;
    case EM_REPLACESEL: {
      // Replacements can be undone while undo keeps more than one step; the inserted text
      // ends up selected.
      CHARRANGE range;
      // The start has to be read before the text goes in, as the base class moves the selection.
      // Replacing 10 to 14 with \"ab\" leaves 10 to 12 selected, and an empty text leaves a bare
      // caret at 10.
      Perform(EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&range));
      range.cpMax = range.cpMin + int(reinterpret_cast<const QString*>(Message.LParam)->size());
      if (UndoLimit() > 1) Message.WParam = 1;
      TCustomRichEdit::Dispatch(Message);
      SetSelection(range.cpMin, range.cpMax, true);
      return;
    }
    default:
      break;
  }
  TCustomRichEdit::Dispatch(Message);
}

}  // namespace qel
