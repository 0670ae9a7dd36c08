// The property inspector: its rows and their rules, the editor that moves between rows, the
// buttons and the drop-down list, painting and scrolling.
#include "designer/PropertyList.h"

#include <algorithm>
#include <set>

#include "designer/PopupLb.h"
#include "graphics/QelDialogs.h"
#include "graphics/QelUtilsCanvas.h"
#include "grid/editing/EntityStyleTables.h"
#include "platform/controls/SpeedButtons.h"
#include "platform/core/Colors.h"
#include "platform/core/SysUtils.h"
#include "platform/drawing/Bitmap.h"
#include "platform/services/Resources.h"
#include "platform/windows/Clock.h"
#include "platform/windows/ExtCtrls.h"
#include "platform/windows/Forms.h"
#include "platform/windows/WinApi.h"

namespace qel {

// ---------------------------------------------------------------------------------------------
// Colour names

const std::vector<TColorName>& ColorNameTable() {
  // The table is built on the first call and kept from then on. It follows the order of
  // ColorNames(), which is also the order of the colour drop-down, and where two names share a
  // value the earlier one wins in NameOfColor.
  static const std::vector<TColorName> table = [] {
    std::vector<TColorName> entries;
    for (const QString& name : ColorNames()) {
      TColor color = 0;
      IdentToColor(name, color);
      entries.push_back({name, color});
    }
    return entries;
  }();
  return table;
}

// Color is written only on a match, so a caller's preset survives a failed search.
bool ColorOfName(const QString& Name, TColor& Color) {
  for (const TColorName& entry : ColorNameTable()) {
    if (entry.Name.compare(Name, Qt::CaseInsensitive) == 0) {
      Color = entry.Value;
      return true;
    }
  }
  return false;
}

namespace {

// The search stops at the first entry with this value, so a colour entered under a second name
// comes back from ColorText under the first.
bool NameOfColor(TColor Color, QString& Name) {
  for (const TColorName& entry : ColorNameTable()) {
    if (entry.Value == Color) {
      Name = entry.Name;
      return true;
    }
  }
  return false;
}

// A colour as the inspector writes it: its name, else "$" and at least six hexadecimal digits.
QString ColorText(TColor Color) {
  QString name;
  if (NameOfColor(Color, name)) return name;
  // The cast to unsigned keeps a negative colour free of a minus sign; it prints as eight digits
  // instead. 255 without a name gives "$0000FF", and ColorFromText reads this form back through
  // StrToInt.
  return QStringLiteral("$") + IntToHex(std::uint32_t(Color), 6);
}

// "True" and "False" in any case, else a whole number.
int BooleanOrdinal(const QString& Text) {
  if (Text.compare(QStringLiteral("True"), Qt::CaseInsensitive) == 0) return 1;
  if (Text.compare(QStringLiteral("False"), Qt::CaseInsensitive) == 0) return 0;
  return StrToInt(Text);
}

// Names are tried before numbers. A text that is neither makes StrToInt raise, and SetItemValue
// relies on that to refuse it.
TColor ColorFromText(const QString& Text) {
  TColor color = 0;
  if (ColorOfName(Text, color)) return color;
  return StrToInt(Text);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TProp

TProp::TProp(const Variant& AValue, TDataTypes ADataTypes, TStrings* AValues, const Variant& AEnumValues,
             TNotifyEvent AOnEdit, const Variant& ADefaultValue, TSetsState ASetsState)
    : DataTypes(ADataTypes), OnEdit(std::move(AOnEdit)), Values(AValues), EnumValues(AEnumValues),
      SetsState(ASetsState), DefaultValue(ADefaultValue) {
  // This must stay in the body: SetValue reads DataTypes, Values and EnumValues, which the
  // initialiser list has to fill first.
  SetValue(AValue);
}

// Brings a value to the one text form of its kind: float, boolean, colour or enum, the first that
// applies. String and integer rows take the text unchanged, and an empty text is stored empty for
// every kind.
void TProp::SetValue(const Variant& V) {
  QString text = VarToStr(V);
  if (!text.isEmpty()) {
    if (DataTypes.Contains(dtFloat)) {
      // Floats are held with two decimals, so 1.5 is stored as "1.50" and digits past the second
      // are lost.
      text = FloatToStrF(StrToFloat(text), ffFixed, 4, 2);
    } else if (DataTypes.Contains(dtBoolean)) {
      text = BooleanOrdinal(text) != 0 ? QStringLiteral("True") : QStringLiteral("False");
    } else if (DataTypes.Contains(dtColor)) {
      // Going through the number gives each colour a single spelling: 255 turns into clRed if the
      // table has that name, and a name in other letter case takes the table's case.
      text = ColorText(ColorFromText(text));
    } else if (DataTypes.Contains(dtEnum) && !IsEnumNull() && Values) {
      // A name of the list stays as it is; an ordinal becomes its name.
      if (Values->IndexOf(text) < 0) {
        // Values and EnumValues run in parallel. With names A, B, C and ordinals 0, 2, 4, the
        // value 2 is found at position 1 and becomes "B". An ordinal that matches none stays as
        // its digits.
        const int ordinal = StrToInt(text);
        const auto& ordinals = EnumValues.Items();
        for (size_t i = 0; i < ordinals.size() && int(i) < Values->Count(); ++i) {
          if (ordinals[i] == Variant(ordinal)) {
            text = Values->Strings(int(i));
            break;
          }
        }
      }
    }
  }
  // Value is assigned only here, after every conversion, so a text that raises above leaves the
  // row as it was.
  Value = text;
}

// Turns the text back into a typed value. The order of the tests decides for a row with several
// kinds: string comes first, then an enum without ordinals, both returning the plain text. A row
// with none of the tested kinds, such as dtHasEditor alone, gives Null.
Variant TProp::GetValue() const {
  if (DataTypes.Contains(dtString)) return Variant(Value);
  if (DataTypes.Contains(dtEnum) && IsEnumNull()) return Variant(Value);
  if (DataTypes.Contains(dtInteger)) return Variant(StrToInt(Value));
  // An unreadable number counts as 0 here, where the integer, colour and enum branches raise
  // instead.
  if (DataTypes.Contains(dtFloat)) return Variant(StrToFloatDef(Value, 0));
  if (DataTypes.Contains(dtBoolean)) {
    const QString upper = Value.toUpper();
    if (upper == QStringLiteral("TRUE")) return Variant(true);
    if (upper == QStringLiteral("FALSE")) return Variant(false);
    // Any other text is true unless it is empty or "0", so "1" and "-1" both read as true.
    return Variant(!Value.isEmpty() && Value != QStringLiteral("0"));
  }
  if (DataTypes.Contains(dtColor)) return Variant(ColorFromText(Value));
  if (DataTypes.Contains(dtEnum)) {
    // The reverse of the lookup in SetValue: the name's position in Values selects the ordinal at
    // the same position in EnumValues. A text outside the list must itself be a number, or
    // StrToInt raises.
    const int index = Values ? Values->IndexOf(Value) : -1;
    const auto& ordinals = EnumValues.Items();
    if (index >= 0 && index < int(ordinals.size())) return ordinals[size_t(index)];
    return Variant(StrToInt(Value));
  }
  return Variant::Null();
}

bool TProp::DiffersFromDefault() const {
  // A row without a default never counts as changed, so DrawOneLine does not embolden it.
  if (DefaultValue.IsNull() || DefaultValue.IsEmpty()) return false;
  try {
    return !(GetValue() == DefaultValue);
  } catch (const EQelError&) {
    return false;  // a text the kind cannot read is shown plain until it is corrected
  }
}

// ---------------------------------------------------------------------------------------------
// TEditex

TEditex::TEditex(TComponent* AOwner) : TCustomEdit(AOwner) {
  // The edit has no border of its own because DrawOneLine paints the frame around the selected
  // row. It stays hidden until SetItemIndex places it on a row.
  SetBorderStyle(bsNone);
  SetVisible(false);
  SetTabStop(true);
}

void TEditex::KeyDown(WORD& Key, TShiftState Shift) {
  // The inherited handling runs first and may clear Key, in which case the inspector does not see
  // the key. EditKeyDown in turn sets Key to 0 for the keys it uses up.
  TCustomEdit::KeyDown(Key, Shift);
  if (Inspector && Key != 0) Inspector->EditKeyDown(Key);
}

void TEditex::KeyPress(char16_t& Key) {
  // Enter and Esc did their work in KeyDown; a single-line edit takes no line breaks.
  if (Key == u'\r' || Key == u'\x1b') Key = 0;
  TCustomEdit::KeyPress(Key);
}

// A press on the editor soon after the press that selected its row is the second half of a
// double click on the row.
void TEditex::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TCustomEdit::MouseDown(Button, Shift, X, Y);
  if (!Inspector || Button != mbLeft || !Inspector->rowPressed_) return;
  // The first press puts this edit on top of the row, so the second one lands here and not on the
  // inspector. Clearing the flag lets only one press on the editor be paired with the press on the
  // row.
  Inspector->rowPressed_ = false;
  if (GetTickCount() - Inspector->selectTick_ < GetDoubleClickTime()) Inspector->Edit1DblClick();
}

void TEditex::Dispatch(TMessage& Message) {
  TCustomEdit::Dispatch(Message);
  if (Message.Msg != WM_KILLFOCUS || !Inspector) return;
  // For WM_KILLFOCUS, WParam is the window that receives the focus. When that is the inspector's
  // own list the user is still choosing a value, so nothing is committed yet.
  const HWND next = reinterpret_cast<HWND>(Message.WParam);
  TPopupListBox* list = Inspector->DropList;
  // HandleAllocated is asked first because Handle would create the list's window merely to compare
  // it.
  if (list->HandleAllocated() && next == list->Handle()) return;
  // The focus has moved on: nobody up the line can be told of a refused value but the user.
  try {
    Inspector->Deactivate();
  } catch (const std::exception&) {
    Application()->HandleException(Inspector);
  }
}

// ---------------------------------------------------------------------------------------------
// TInspector: construction

namespace {

// PlaceEditor takes 15 pixels from the editor for a button: this size and a gap of one pixel.
constexpr int ButtonSize = 14;

// Builds a button filling a hidden panel. Showing, hiding and sizing the panel is enough to handle
// both, which is what PlaceEditor does. Owner owns the two as components, so the pointers kept by
// the inspector need no delete.
TSpeedButton* MakeButton(TInspector* Owner, TPanel*& Panel, const QString& Glyph) {
  Panel = new TPanel(Owner);
  Panel->SetBevelOuter(bvNone);
  Panel->SetBounds(0, 0, ButtonSize, ButtonSize);
  Panel->SetVisible(false);
  Panel->SetParent(Owner);
  auto* button = new TSpeedButton(Owner);
  button->SetBounds(0, 0, ButtonSize, ButtonSize);
  button->SetAlign(alClient);
  TBitmap glyph;
  LoadBitmapResource(Glyph, glyph);
  glyph.SetTransparent(true);  // the key colour of its bottom-left pixel lets the face through
  button->SetGlyph(&glyph);
  button->SetParent(Panel);
  return button;
}

std::unique_ptr<TBitmap> LoadGlyph(const QString& Name) {
  auto bitmap = std::make_unique<TBitmap>();
  LoadBitmapResource(Name, *bitmap);
  return bitmap;
}

}  // namespace

TInspector::TInspector(TComponent* AOwner) : TCustomControl(AOwner) {
  Props = new TStringList;
  Captions = new TStringList;
  SetBounds(0, 0, 200, 300);
  SetTabStop(true);
  Edit1 = new TEditex(this);
  // The handlers of TEditex test this pointer and do nothing for the inspector while it is null.
  Edit1->Inspector = this;
  Edit1->SetParent(this);
  Edit1->OnDblClick = [this](TObject*) { Edit1DblClick(); };
  EllipsisButton = MakeButton(this, EllipsisPanel, QStringLiteral("Dot"));
  EllipsisButton->OnClick = [this](TObject*) { EditBtnClick(); };
  DropDownButton = MakeButton(this, DropDownPanel, QStringLiteral("DropDownArrow"));
  // The press itself toggles the list, without waiting for the release. DropList is created
  // further down but is read through this only when the button is pressed.
  DropDownButton->OnMouseDown = [this](TObject*, TMouseButton, TShiftState, int, int) {
    if (DropList->Visible()) {
      DropList->Hide();
    } else {
      ComboBtnClick();
    }
  };
  DropList = new TPopupListBox(this);
  DropList->Inspector = this;
  DropList->SetParent(this);
  DropList->OnCloseUp = [this](bool Accept) {
    if (Accept) {
      LB1Click();
    } else {
      DropList->Hide();
    }
  };
  expandGlyph_ = LoadGlyph(QStringLiteral("Expand"));
  closeGlyph_ = LoadGlyph(QStringLiteral("Close"));
  linePattern_ = LoadGlyph(QStringLiteral("Line"));
  // It is empty for now; RebuildSeparator fills it to the client width, and Paint calls that
  // whenever the widths differ.
  separator_ = std::make_unique<TBitmap>();
}

TInspector::~TInspector() {
  // The string list holds the rows as plain object pointers, so they are deleted here before the
  // list goes. The child controls belong to the inspector as components and are freed by the base
  // class.
  for (int i = 0; i < Props->Count(); ++i) delete Item(i);
  delete Props;
  delete Captions;
}

void TInspector::CreateParams(TCreateParams& Params) {
  TCustomControl::CreateParams(Params);
  Params.Style |= WS_TABSTOP | WS_VSCROLL;
  // Windows sends double-click messages only to window classes with this style, and DblClick
  // depends on them.
  Params.WindowClass.style |= CS_DBLCLKS;
  if (NewStyleControls && Ctl3D()) {
    Params.ExStyle |= WS_EX_CLIENTEDGE;
  } else {
    Params.Style |= WS_BORDER;
  }
}

// ---------------------------------------------------------------------------------------------
// Rows

TProp* TInspector::NewRow(const Variant& Value, TDataTypes DataTypes, TStrings* Values, const Variant& EnumValues,
                          TNotifyEvent OnEdit, const Variant& DefaultValue, TSetsState SetsState) {
  return new TProp(Value, DataTypes, Values, EnumValues, std::move(OnEdit), DefaultValue, SetsState);
}

TProp* TInspector::Item(int Index) const {
  // An index out of range, including the -1 of an empty selection, gives null; callers such as
  // CurItem and GetItemValue build on this.
  if (Index < 0 || Index >= Props->Count()) return nullptr;
  return static_cast<TProp*>(Props->Objects(Index));
}

// Props and Captions are parallel lists: a row has the same index in both, so whatever adds or
// removes a row must change the two together.
void TInspector::FreeRow(int Index) {
  delete Item(Index);
  Props->Delete(Index);
  Captions->Delete(Index);
}

void TInspector::Refresh() {
  // While updates are held back nothing is recomputed; the outermost EndUpdate does the work once
  // for all the changes.
  if (updateCount_ > 0) return;
  UpdateScrollRange();
  Invalidate();
}

void TInspector::AddProperty(const QString& Name, const Variant& Value, TDataTypes DataTypes, TStrings* Values,
                             const Variant& EnumValues, TNotifyEvent OnEdit, const Variant& DefaultValue,
                             TSetsState SetsState, const QString& Caption) {
  // Typing still pending in the editor is committed before the list changes. The new row goes to
  // the end, so the selected index stays valid.
  Deactivate();
  // The row is held by a smart pointer until Props takes it, so a failure while adding the caption
  // does not leak it.
  std::unique_ptr<TProp> row(NewRow(Value, DataTypes, Values, EnumValues, std::move(OnEdit), DefaultValue, SetsState));
  Captions->Add(Caption.isEmpty() ? Name : Caption);
  Props->AddObject(Name, row.release());
  Refresh();
}

void TInspector::InsertProperty(int Index, const QString& Name, const Variant& Value, TDataTypes DataTypes,
                                TStrings* Values, const Variant& EnumValues, TNotifyEvent OnEdit,
                                const Variant& DefaultValue, TSetsState SetsState, const QString& Caption) {
  if (Index < 0) return;
  // A position past the end means append, while a negative one was ignored above.
  Index = std::min(Index, GetCount());
  std::unique_ptr<TProp> row(NewRow(Value, DataTypes, Values, EnumValues, std::move(OnEdit), DefaultValue, SetsState));
  const int former = itemIndex_;
  // A selected row at or after the new place is about to move. Deselecting it first commits its
  // text while the index still points at it; with row 3 selected and an insertion at 2, the last
  // line selects 4.
  if (former >= Index) SetItemIndex(-1);
  Deactivate();
  Captions->Insert(Index, Caption.isEmpty() ? Name : Caption);
  Props->InsertObject(Index, Name, row.release());
  Refresh();
  if (former >= 0 && Index <= former) SetItemIndex(former + 1);
}

void TInspector::RemoveItem(int Index) {
  if (Index < 0 || Index >= GetCount()) return;
  const int former = itemIndex_;
  // Deselecting commits the pending text and takes the editor off before FreeRow deletes the row.
  if (former >= Index) SetItemIndex(-1);
  FreeRow(Index);
  UpdateScrollRange();
  Invalidate();
  if (former > Index) {
    SetItemIndex(former - 1);
  } else if (former == Index) {
    // The row that slides into the gap is selected, or the new last one: removing row 5 of 0 to 5
    // selects row 4. If no rows remain, the index is -1 and nothing is selected.
    SetItemIndex(std::min(Index, GetCount() - 1));
  }
}

void TInspector::ClearProperties() {
  for (int i = 0; i < Props->Count(); ++i) delete Item(i);
  Props->Clear();
  Captions->Clear();
  // Uncommitted typing is dropped. The rows are already gone at this point, so a commit set off by
  // the editor losing the focus finds no current row and returns.
  HideEditorAndButtons();
  itemIndex_ = -1;
  UpdateScrollRange();
  if (updateCount_ == 0) Invalidate();
}

void TInspector::SetItems(TStrings* List) {
  SetItemIndex(-1);
  // The objects in List must be TProp rows, and the inspector takes them over. Rows it already
  // holds that appear in the new list are kept; only the others are deleted, before Assign
  // replaces the pointers.
  std::set<void*> taken;
  for (int i = 0; i < List->Count(); ++i) taken.insert(List->Objects(i));
  for (int i = 0; i < Props->Count(); ++i)
    if (!taken.contains(Item(i))) delete Item(i);
  Props->Assign(List);
  Captions->Clear();
  // Captions cannot come with the list, so each row is captioned with its name.
  for (int i = 0; i < List->Count(); ++i) Captions->Add(List->Strings(i));
  Refresh();
  SetItemIndex(0);
}

void TInspector::EndUpdate() {
  // A call without a matching start is ignored, and in a nested update only the outermost end goes
  // on.
  if (updateCount_ == 0) return;
  if (--updateCount_ > 0) return;
  UpdateScrollRange();
  const int current = itemIndex_;
  // With no current index, SetItemIndex skips the commit and loads the editor afresh from the row.
  // Otherwise old editor text could be written into whichever row now has this index.
  itemIndex_ = -1;
  SetItemIndex(current);
  Invalidate();
}

TProp* TInspector::CurItem() const { return GetCount() == 0 ? nullptr : Item(itemIndex_); }

QString TInspector::GetItemValue(int Index) const {
  const TProp* row = Item(Index);
  return row ? row->Value : QString();
}

Variant TInspector::GetPropValue(int Index) const {
  const TProp* row = Item(Index);
  return row ? row->GetValue() : Variant::Null();
}

Variant TInspector::GetPropValueByName(const QString& Name) const {
  for (int i = 0; i < GetCount(); ++i) {
    // Blanks around a row's name and letter case do not count, and the first match wins. Name
    // itself is not trimmed.
    if (Props->Strings(i).trimmed().compare(Name, Qt::CaseInsensitive) == 0) return GetPropValue(i);
  }
  return Variant::Null();
}

void TInspector::SetPropValue(int Index, const Variant& Value) {
  TProp* row = Item(Index);
  if (!row) return;
  // OnModify is not called here, unlike in SetItemValue, so an OnModify handler can correct a
  // value through this method without starting another round.
  row->SetValue(Value);
  if (Index == itemIndex_ && Edit1->Visible()) Edit1->SetText(row->Value);
  InvalidateRowBand(Index);
}

void TInspector::SetPropValueByName(const QString& Name, const Variant& Value) {
  for (int i = 0; i < GetCount(); ++i) {
    if (Props->Strings(i).trimmed().compare(Name, Qt::CaseInsensitive) == 0) {
      SetPropValue(i, Value);
      return;
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Selection and commits

void TInspector::CommitEditor() {
  // Only text the user has changed is written back; moving over rows without typing leaves them
  // alone. A refused value raises through here to the caller.
  if (itemIndex_ < 0 || !Edit1->Modified()) return;
  const TProp* row = CurItem();
  // Emptying a row that is not a string means the former text, since an empty text cannot be read
  // as a number. It still passes through SetItemValue, so OnModify is called.
  if (row && Edit1->Text().isEmpty() && !row->DataTypes.Contains(dtString)) Edit1->SetText(Edit1->InitialText);
  SetItemValue(Edit1->Text());
}

void TInspector::HideEditorAndButtons() {
  DropList->Hide();
  EllipsisPanel->Hide();
  DropDownPanel->Hide();
  Edit1->Hide();
}

void TInspector::SetItemIndex(int Index) {
  // The lock is held while OnModify runs, so a handler cannot move the selection in the middle of
  // a commit.
  if (indexLocked_) return;
  Index = std::clamp(Index, -1, GetCount() - 1);
  if (GetCount() == 0) return;
  // The commit has to come before the index changes, because SetItemValue writes to the current
  // row. If the value is refused, the exception leaves the selection where it was.
  CommitEditor();
  // Read after the commit, which may itself have selected another row through ItemsChanged.
  const int former = itemIndex_;
  itemIndex_ = Index;
  if (Index < 0) {
    HideEditorAndButtons();
    InvalidateRowBand(former);
    return;
  }
  PlaceEditor();
  TProp* row = CurItem();
  Edit1->SetText(row->Value);
  Edit1->InitialText = row->Value;
  const bool sets = row->DataTypes.Contains(dtSets);
  const TDataTypes typed{dtString, dtInteger, dtFloat, dtBoolean, dtColor};
  // Subtracting twice leaves the kinds that are also in typed. A row of {dtHasEditor} leaves
  // nothing and becomes read-only, {dtHasEditor, dtString} leaves dtString and can be typed into,
  // and {dtHasEditor, dtEnum} is read-only too.
  const bool editorOnly = row->DataTypes.Contains(dtHasEditor) && (row->DataTypes - (row->DataTypes - typed)).Empty();
  Edit1->SetReadOnly(sets || editorOnly);
  Edit1->SetColor(sets ? clBtnFace : clWindow);
  Edit1->SelectAll();
  // CommitEditor goes by this flag, so loading the row's text must not count as a change.
  Edit1->SetModified(false);
  Edit1->SetVisible(!readOnly_);
  // Remembered so that ItemsChanged can find the property again after the owner has rebuilt the
  // rows.
  lastPropName_ = Props->Strings(Index);
  InvalidateRowBand(former);
  InvalidateRowBand(Index);
  ScrollIntoView();
}

// The editor and the buttons the selected row wants, at the row's place.
void TInspector::PlaceEditor() {
  const TProp* row = CurItem();
  if (!row) return;
  const bool ellipsis = !readOnly_ && bool(row->OnEdit);
  const bool dropDown = !readOnly_ && (row->DataTypes.Contains(dtBoolean) || row->DataTypes.Contains(dtColor) ||
                                       row->DataTypes.Contains(dtEnum));
  const int top = RowTop(itemIndex_);
  // With a client width of 200, a name column of 90 and one button, 93 pixels remain: the editor
  // runs from 92 to 185 and the button starts at 186. A narrow inspector would give a negative
  // width, which is cut to 0 below.
  const int width = ClientWidth() - nameWidth_ - 2 - 15 * (int(ellipsis) + int(dropDown));
  for (auto [panel, wanted] : {std::pair{EllipsisPanel, ellipsis}, std::pair{DropDownPanel, dropDown}}) {
    panel->SetBounds(ClientWidth() - ButtonSize, top, ButtonSize, rowHeight_ - 2);
    panel->SetVisible(wanted);
  }
  Edit1->SetBounds(nameWidth_ + 2, top, std::max(0, width), rowHeight_ - 2);
}

void TInspector::InvalidateRowBand(int Index) {
  if (Index < 0 || !HandleAllocated()) return;
  const int top = RowTop(Index);
  // The frame of the selected row reaches two pixels above the row, so the band is wider than the
  // row; without the margin, pieces of the old frame would stay behind when the selection moves.
  const TRect band(0, top - 3, ClientWidth(), top + rowHeight_ + 3);
  InvalidateRect(Handle(), &band, false);
}

void TInspector::ScrollIntoView() {
  if (!HandleAllocated()) return;
  const int top = RowTop(itemIndex_);
  const int bottom = top + rowHeight_;
  const int position = GetScrollPos(Handle(), SB_VERT);
  if (top <= 0) {
    ScrollTo(position + top - 1);
  } else if (bottom > ClientHeight()) {
    // Scrolls just far enough to show the whole row: with a bottom edge at 113 in a client area of
    // 100, the position grows by 13.
    ScrollTo(position + bottom - ClientHeight());
  }
}

void TInspector::SetItemValue(const QString& Text) {
  // A commit can cause another one, for instance when a message shown by the OnModify handler
  // takes the focus from the editor. The flag turns such a nested call into nothing.
  if (readOnly_ || committing_) return;
  TProp* row = CurItem();
  if (!row) return;
  committing_ = true;
  const QString old = row->Value;
  // The text goes in as typed, without the formatting of SetValue, and before the checks, so that
  // GetValue tests it and the handler already reads the new value from the row.
  row->Value = Text;
  int remembered = itemIndex_;
  indexLocked_ = true;
  try {
    row->GetValue();  // a text the row's kind cannot read goes no further than here
    if (OnModify) OnModify(itemIndex_);
  } catch (...) {
    // The handler may have deleted the row before raising. The search compares pointers without
    // following them, and the old text is put back only if the row still exists.
    if (Props->IndexOfObject(row) >= 0) row->Value = old;
    indexLocked_ = false;
    committing_ = false;
    Edit1->SetText(old);
    // Without this the refused text would be committed again at the next move or loss of focus.
    Edit1->SetModified(false);
    throw;
  }
  // The owner may have rebuilt the rows: the same property stays selected, found by its name,
  // else the row at the same place.
  indexLocked_ = false;
  // This must be asked before ItemsChanged, whose selection of another row overwrites
  // lastPropName_.
  const bool named = Props->IndexOf(lastPropName_) >= 0;
  ItemsChanged();
  if (!named) {
    // If row 7 was selected and the owner left only 5 rows, the selection falls back to the first.
    if (remembered >= GetCount()) remembered = 0;
    SetItemIndex(remembered);
  }
  committing_ = false;
}

void TInspector::ItemsChanged() {
  // Clearing the index first keeps SetItemIndex from committing editor text that belonged to the
  // earlier rows.
  itemIndex_ = -1;
  UpdateScrollRange();
  const int found = Props->IndexOf(lastPropName_);
  SetItemIndex(found < 0 ? 0 : found);
  Invalidate();
}

void TInspector::Deactivate() {
  // The second flag is set while ComboBtnClick prepares the list; moving the focus at that time
  // must neither close the list nor commit.
  if (updateCount_ > 0 || painting_suppressed_) return;
  DropList->Hide();
  CommitEditor();
}

void TInspector::Grow() {
  // Acts only when the client area is lower than 20 pixels, and then returns to the saved height
  // and selects the same property again.
  if (ClientHeight() >= 20) return;
  SetHeight(savedHeight_);
  ItemsChanged();
  Edit1->SetText(Edit1->Text());
  Edit1->SetModified(false);
  if (OnGrow) OnGrow(this);
}

void TInspector::SetReadOnly(bool Value) {
  if (readOnly_ == Value) return;
  // Set before the editor is hidden, so a commit caused by the lost focus is turned away in
  // SetItemValue. On the way back, the row is selected afresh to load and show the editor.
  readOnly_ = Value;
  if (readOnly_) {
    HideEditorAndButtons();
  } else if (itemIndex_ >= 0) {
    const int current = itemIndex_;
    itemIndex_ = -1;
    SetItemIndex(current);
  }
  Invalidate();
}

void TInspector::SetNameWidth(int Value) {
  nameWidth_ = Value;
  if (itemIndex_ >= 0) PlaceEditor();
  Invalidate();
}

// The commit of a user's action: a value the owner or the row's kind refuses is shown to the
// user, and the row keeps its former text.
void TInspector::CommitText(const QString& Text) {
  try {
    SetItemValue(Text);
  } catch (const std::exception&) {
    Application()->HandleException(this);
  }
  // Cleared after success and refusal alike, so that leaving the editor does not send the same
  // text a second time.
  Edit1->SetModified(false);
  Edit1->SelectAll();
}

// ---------------------------------------------------------------------------------------------
// Keys, double clicks, buttons and the list

// While the list shows, Up and Down walk its choices, Enter takes the one chosen and Escape
// closes it; the editor keeps the keyboard all along.
bool TInspector::ListKeyDown(WORD Key) {
  if (!DropList->Visible()) return false;
  const int last = DropList->Items()->Count() - 1;
  switch (Key) {
    // Both directions stop at the ends of the list. With nothing chosen the index is -1, and
    // either key then goes to the first entry.
    case VK_UP: DropList->SetItemIndex(std::max(0, DropList->ItemIndex() - 1)); return true;
    case VK_DOWN: DropList->SetItemIndex(std::min(last, DropList->ItemIndex() + 1)); return true;
    case VK_RETURN: LB1Click(); return true;
    case VK_ESCAPE: DropList->Hide(); return true;
    default: return false;
  }
}

void TInspector::EditKeyDown(WORD& Key) {
  if (readOnly_) return;
  if (ListKeyDown(Key)) {
    Key = 0;
    return;
  }
  switch (Key) {
    case VK_ESCAPE:
      // Returns to the text the editor was loaded with when the row was selected; nothing is
      // written to the row.
      Edit1->SetText(Edit1->InitialText);
      Edit1->SelectAll();
      Edit1->SetModified(false);
      Key = 0;
      break;
    case VK_UP:
      // Moving to a neighbouring row commits the typed text through SetItemIndex. At the first or
      // last row the key is used up without effect.
      if (itemIndex_ > 0) SetItemIndex(itemIndex_ - 1);
      Key = 0;
      break;
    case VK_DOWN:
      if (itemIndex_ < GetCount() - 1) SetItemIndex(itemIndex_ + 1);
      Key = 0;
      break;
    case VK_RETURN:
      // A row with its own editor opens it on Enter instead of committing; text already typed
      // stays marked as modified and is committed when the selection or the focus moves.
      if (const TProp* row = CurItem(); row && row->DataTypes.Contains(dtHasEditor)) {
        EditBtnClick();
      } else if (Edit1->Modified()) {
        CommitText(Edit1->Text());
      }
      Edit1->SelectAll();
      Key = 0;
      break;
    default: break;
  }
}

void TInspector::CycleValue(TProp* Row) {
  if (Row->DataTypes.Contains(dtColor)) {
    TQelColorDialog dialog(nullptr);
    TColor color = 0;
    try {
      color = Row->GetValue().ToInteger();
    } catch (const EQelError&) {
      color = 0;  // a colour the row cannot read starts the dialog at black
    }
    dialog.SetColor(color);
    if (!dialog.Execute()) return;
    // A temporary row turns the chosen number into the inspector's spelling, a name or "$" with
    // digits, by the same SetValue the real rows use.
    TProp probe(Variant(int(dialog.Color())), Row->DataTypes, Row->Values, Row->EnumValues, {}, {}, ssClose);
    CommitText(probe.Value);
  } else if (Row->DataTypes.Contains(dtBoolean)) {
    CommitText(Row->GetValue().ToBoolean() ? QStringLiteral("False") : QStringLiteral("True"));
  } else if (Row->DataTypes.Contains(dtEnum) && Row->Values && Row->Values->Count() > 0) {
    const int count = Row->Values->Count();
    const int at = Row->Values->IndexOf(Row->Value);
    // Steps to the next choice and wraps: in a list of 3, position 2 goes on to 0. A text not in
    // the list starts at the first entry.
    CommitText(Row->Values->Strings(at < 0 ? 0 : (at + 1) % count));
  }
}

void TInspector::Edit1DblClick() {
  TProp* row = CurItem();
  if (!row || readOnly_) return;
  if (row->DataTypes.Contains(dtHasEditor)) {
    EditBtnClick();
    return;
  }
  CycleValue(row);
}

void TInspector::EditBtnClick() {
  TProp* row = CurItem();
  if (readOnly_ || !row || !row->OnEdit) return;
  // The handler gets no sender, so it must find the row through the inspector. The row is not
  // touched afterwards, since the handler is free to rebuild the list.
  row->OnEdit(nullptr);
  Edit1->SelectAll();
}

void TInspector::ComboBtnClick() {
  painting_suppressed_ = true;
  // Clears the flag on every way out, early returns and exceptions included. If it stayed set, the
  // inspector would neither paint nor commit on deactivation.
  struct Restore {
    bool& flag;
    ~Restore() { flag = false; }
  } restore{painting_suppressed_};
  DropList->ColorMode = false;
  if (DropList->Visible()) {
    DropList->Hide();
    if (Edit1->CanFocus()) Edit1->SetFocus();
    return;
  }
  TProp* row = CurItem();
  if (!row) return;
  // Only enum rows set these two below; clearing them keeps a previous row from being taken for
  // the current one.
  DropList->PropName.clear();
  DropList->Prop = nullptr;
  // The keyboard stays with the editor, whose KeyDown passes the arrows, Enter and Escape to the
  // list through ListKeyDown.
  if (Edit1->CanFocus()) Edit1->SetFocus();
  DropList->Items()->Clear();
  int itemHeight = 13;
  int itemWidth = 0;
  // The owner may change the item height and ask for extra width. Colour rows override the height
  // afterwards, but the extra width still counts.
  if (OnGetItemHeightWidth) OnGetItemHeightWidth(this, Props->Strings(itemIndex_).trimmed(), itemHeight, itemWidth);
  TStrings* items = DropList->Items();
  if (row->DataTypes.Contains(dtBoolean)) {
    items->Add(QStringLiteral("False"));
    items->Add(QStringLiteral("True"));
  } else if (row->DataTypes.Contains(dtColor)) {
    for (const TColorName& entry : ColorNameTable()) items->Add(entry.Name);
    DropList->ColorMode = true;
    itemHeight = 18;
  } else if (row->DataTypes.Contains(dtEnum) && row->Values) {
    items->Assign(row->Values);
    DropList->PropName = Props->Strings(itemIndex_).trimmed();
    DropList->Prop = row;
  }
  DropList->SetItemHeight(itemHeight);
  // A row without choices, such as an enum with no names, opens no list.
  if (items->Count() == 0) return;
  DropList->SetItemIndex(items->IndexOf(row->Value));
  int width = 0;
  for (int i = 0; i < items->Count(); ++i) width = std::max(width, DropList->Canvas()->TextWidth(items->Strings(i)));
  width += 8;
  const int rows = std::min(items->Count(), 8);
  // At most 8 rows show at a time. With a longest text of 60 pixels and 12 entries, the width is
  // 60 + 8 + 16 = 84, plus what the owner asked for.
  if (items->Count() > 8) width += 16;
  DropListShown(width + itemWidth, rows, itemHeight);
}

// Shows the list below the editor: across the value column when that is wider, else against the
// inspector's right edge.
void TInspector::DropListShown(int Width, int Rows, int ItemHeight) {
  const int height = (ItemHeight + 1) * Rows + 2;
  int x = ClientWidth() - Width + 2;
  // With a client width of 200 and names of 90, the value column is 110. A list of 84 is widened
  // to 111 and starts at 91; one of 150 keeps its width and starts at 52, over the names.
  if (ClientWidth() - nameWidth_ > Width) {
    x = nameWidth_ + 1;
    Width = ClientWidth() - nameWidth_ + 1;
  }
  TPoint at = ClientToScreen({x, Edit1->Top()});
  at.X = std::max(0, at.X);
  DropList->SetBounds(DropList->Left(), DropList->Top(), Width, height);
  DropList->Popup(TRect(at.X, at.Y, at.X + Width, at.Y + Edit1->Height()));
}

void TInspector::LB1Click() {
  const int chosen = DropList->ItemIndex();
  DropList->Hide();
  if (chosen < 0) return;
  Edit1->SetText(DropList->Items()->Strings(chosen));
  if (Edit1->CanFocus()) Edit1->SetFocus();
  // The commit happens at once and does not look at the modified flag, so choosing the value the
  // row already has still calls OnModify.
  CommitText(Edit1->Text());
}

// ---------------------------------------------------------------------------------------------
// Mouse

bool TInspector::NearSplitter(int X) const { return GetCount() > 0 && std::abs(X - nameWidth_) < 2; }

bool TInspector::InSetsBox(int Index, int X, int Y) const {
  const TProp* row = Item(Index);
  if (!row || !row->DataTypes.Contains(dtSets)) return false;
  // This is the same formula as in DrawSetsGlyph and must change with it, or clicks miss the drawn
  // box. With rows of 16 and no scrolling, the box of row 2 covers Y from 35 to 43.
  const int top = scrollOffset_ + Index * rowHeight_ + 1 + (rowHeight_ - 11) / 2;
  return X >= 3 && X < 12 && Y >= top && Y < top + 9;
}

void TInspector::ClickNote() {
  TProp* row = CurItem();
  if (!row || !OnClickSetsProp) return;
  TSetsState state = row->SetsState;
  OnClickSetsProp(this, itemIndex_, Props->Strings(itemIndex_), state);
  // The handler can change state and may also rebuild the rows, so the result is stored only if
  // the same row is still selected.
  if (TProp* same = CurItem(); same == row) same->SetsState = state;
  Invalidate();
}

void TInspector::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TCustomControl::MouseDown(Button, Shift, X, Y);
  // The splitter is tested before anything else, so it can be dragged in a read-only inspector
  // too. Capture keeps the moves coming when the pointer leaves the window.
  if (NearSplitter(X)) {
    splitting_ = true;
    SetMouseCapture(true);
    return;
  }
  if (readOnly_ || GetCount() == 0) return;
  // scrollOffset_ is zero or negative, so subtracting it gives the position among all rows: at Y
  // 20, scrolled by 32 with rows of 16, 52 / 16 selects row 3.
  const int index = (Y - scrollOffset_) / rowHeight_;
  if (index < 0 || index >= GetCount()) return;
  try {
    SetItemIndex(index);
  } catch (const std::exception&) {
    Application()->HandleException(this);
  }
  if (Edit1->CanFocus()) Edit1->SetFocus();
  // ClickNote works on the current row, so this has to follow the selection.
  if (InSetsBox(index, X, Y)) ClickNote();
  // Taken last, so time spent committing the previous row does not count against the double-click
  // interval that TEditex::MouseDown measures.
  selectTick_ = GetTickCount();
  rowPressed_ = true;
}

void TInspector::MouseMove(TShiftState Shift, int X, int Y) {
  TCustomControl::MouseMove(Shift, X, Y);
  if (splitting_) {
    // The name column cannot be dragged narrower than 6 pixels.
    if (X >= 6 && X != nameWidth_) {
      nameWidth_ = X;
      Resize();
      Invalidate();
    }
  }
}

void TInspector::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (splitting_) {
    splitting_ = false;
    SetMouseCapture(false);
  }
  TCustomControl::MouseUp(Button, Shift, X, Y);
}

TPoint TInspector::CursorClientPos() const {
  TPoint screen;
  GetCursorPos(&screen);
  return ScreenToClient(screen);
}

void TInspector::DblClick() {
  TCustomControl::DblClick();
  const TPoint at = CursorClientPos();
  // A press inside the box already reaches ClickNote through MouseDown; calling it here as well
  // would switch the state once too often.
  if (itemIndex_ >= 0 && !InSetsBox(itemIndex_, at.X, at.Y) && CurItem()->DataTypes.Contains(dtSets)) ClickNote();
}

bool TInspector::DoMouseWheelDown(TShiftState Shift, TPoint MousePos) {
  // While the list is open the wheel scrolls the list, and the rows beneath stay put. Otherwise
  // one step moves the inspector by one row.
  if (DropList->Visible()) {
    DropList->Perform(WM_VSCROLL, SB_LINEDOWN, 0);
    return true;
  }
  if (!TCustomControl::DoMouseWheelDown(Shift, MousePos)) ScrollBy(SB_LINEDOWN);
  return true;
}

bool TInspector::DoMouseWheelUp(TShiftState Shift, TPoint MousePos) {
  if (DropList->Visible()) {
    DropList->Perform(WM_VSCROLL, SB_LINEUP, 0);
    return true;
  }
  if (!TCustomControl::DoMouseWheelUp(Shift, MousePos)) ScrollBy(SB_LINEUP);
  return true;
}

// ---------------------------------------------------------------------------------------------
// Scrolling

void TInspector::UpdateScrollRange() {
  // Setting the range can show or hide the scroll bar, which changes the client size and leads
  // through Resize back to here; the flag ends that loop.
  if (!HandleAllocated() || rangeUpdating_) return;
  rangeUpdating_ = true;
  SCROLLINFO info;
  info.fMask = SIF_RANGE | SIF_POS;
  info.nMin = 0;
  // The range is in pixels, not rows: 30 rows of 16 in a client height of 300 can scroll by 180.
  // If all rows fit it is 0.
  info.nMax = std::max(0, GetCount() * rowHeight_ - ClientHeight());
  info.nPos = std::min(GetScrollPos(Handle(), SB_VERT), info.nMax);
  SetScrollInfo(Handle(), SB_VERT, &info, true);
  rangeUpdating_ = false;
  ScrollBy(255);
}

void TInspector::ScrollTo(int Position) {
  SetScrollPos(Handle(), SB_VERT, Position, true);
  // Windows limits the position to the range, so the offset is taken from the bar afterwards and
  // not from the argument.
  ScrollBy(255);
}

void TInspector::ScrollBy(int Code) {
  if (!HandleAllocated()) return;
  const TScrollBarValues& bar = ScrollBarValues(SB_VERT);
  const int line = rowHeight_ > 0 ? rowHeight_ : 1;
  const int page = rowHeight_ > 0 ? 18 * rowHeight_ : 18;
  const int range = bar.Max();
  int position = bar.Pos();
  switch (Code) {
    case SB_LINEUP: position -= line; break;
    case SB_LINEDOWN: position += line; break;
    case SB_PAGEUP: position -= page; break;
    // A page is a fixed 18 rows, whatever the height of the window.
    case SB_PAGEDOWN: position = std::min(position + page, range); break;
    case SB_TOP: position = 0; break;
    case SB_BOTTOM: position = range; break;
    case SB_THUMBTRACK:
      if (GetCount() >= 5000) return;  // dragging through thousands of rows would crawl
      position = bar.TrackPos();
      break;
    case SB_THUMBPOSITION: position = bar.TrackPos(); break;
    // 255 is this class's own code: the bar is already set, and only the offset, the editor and
    // the picture have to follow it.
    case 255: break;
    default: return;
  }
  position = std::clamp(position, 0, std::max(0, range));
  if (Code != 255) SetScrollPos(Handle(), SB_VERT, position, true);
  position = GetScrollPos(Handle(), SB_VERT);
  // An unchanged position ends here, which also leaves an open drop-down list alone.
  if (scrollOffset_ == -position) return;
  // The offset is the negated bar position, so a row's top is scrollOffset_ + Index * rowHeight_
  // throughout the painting and mouse code.
  scrollOffset_ = -position;
  UpdateVisibleRows();
  DropList->Hide();
  if (itemIndex_ >= 0) PlaceEditor();
  Invalidate();
}

void TInspector::UpdateVisibleRows() {
  const int line = std::max(1, rowHeight_);
  topRow_ = -scrollOffset_ / line;
  // Scrolled by 40 with rows of 16 and a client height of 100, the visible rows run from 2 to 8.
  // Paint adds one row at either end.
  bottomRow_ = (ClientHeight() - scrollOffset_) / line;
}

void TInspector::Resize() {
  TCustomControl::Resize();
  RebuildSeparator();
  UpdateScrollRange();
  UpdateVisibleRows();
  // The editor is placed last, because the new range may have shifted the scroll offset.
  if (itemIndex_ >= 0) PlaceEditor();
}

void TInspector::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case WM_VSCROLL:
      // Only the code is taken from the message; ScrollBy reads the thumb from the bar itself,
      // since the message carries just 16 bits of it.
      ScrollBy(LOWORD(Message.WParam));
      return;
    case WM_SETCURSOR:
      if (LOWORD(Message.LParam) == HTCLIENT && (splitting_ || NearSplitter(CursorClientPos().X))) {
        qel::SetCursor(Screen()->Cursors(crHSplit));
        // A nonzero result tells Windows the cursor is set; without it the default handling would
        // put the ordinary cursor back.
        Message.Result = 1;
        return;
      }
      TCustomControl::Dispatch(Message);
      return;
    case CM_DEACTIVATE:
      TCustomControl::Dispatch(Message);
      Deactivate();
      return;
    default:
      TCustomControl::Dispatch(Message);
  }
}

// ---------------------------------------------------------------------------------------------
// Painting

void TInspector::RebuildSeparator() {
  const int width = std::max(1, ClientWidth());
  separator_->SetSize(width, 1);
  // Repeats the pattern across a strip one pixel high. The pattern must be at least one pixel
  // wide, because its width is the step of the loop.
  for (int x = 0; x < width; x += linePattern_->Width()) separator_->Canvas()->Draw(x, 0, linePattern_.get());
}

void TInspector::Paint() {
  if (painting_suppressed_) return;
  TCanvas* canvas = Canvas();
  canvas->Brush().SetColor(clBtnFace);
  canvas->Brush().SetStyle(bsSolid);
  canvas->FillRect(ClientRect());
  if (readOnly_ || GetCount() == 0) return;
  if (separator_->Width() != std::max(1, ClientWidth())) RebuildSeparator();
  UpdateVisibleRows();
  const int first = std::max(0, topRow_ - 1);
  const int last = std::min(GetCount() - 1, bottomRow_ + 1);
  for (int i = first; i <= last; ++i) {
    if (i != itemIndex_) DrawOneLine(i, false);
  }
  // The selected row comes last because its frame covers the bottom two pixels of the row above,
  // which would otherwise paint over it.
  if (itemIndex_ >= first && itemIndex_ <= last) DrawOneLine(itemIndex_, true);
}

void TInspector::DrawOneLine(int Index, bool Selected) {
  TCanvas* c = Canvas();
  const int y0 = scrollOffset_ + Index * rowHeight_;
  const int width = ClientWidth();
  // The canvas is shared by all rows, so the bold style and navy colour left by the previous one
  // are reset here.
  c->SetFont(Font());
  c->Font().SetStyle(0);
  c->Font().SetColor(clBlack);
  c->Brush().SetColor(clBtnFace);
  c->Brush().SetStyle(bsSolid);
  // The first 15 pixels are left for the box of a dtSets row, unless the name column is too narrow
  // for that.
  const TRect name(std::min(15, nameWidth_ - 2), y0 + 1, nameWidth_ - 2, y0 + rowHeight_ - 1);
  const int textHeight = c->TextHeight(QStringLiteral("Wg"));
  const int centred = y0 + (rowHeight_ - textHeight) / 2;
  auto line = [c](TColor color, int x1, int y1, int x2, int y2) {
    c->Pen().SetColor(color);
    c->MoveTo(x1, y1);
    c->LineTo(x2, y2);
  };
  if (Selected) {
    line(clBtnShadow, 0, y0 - 2, width, y0 - 2);
    line(clBtnShadow, nameWidth_ - 1, y0, nameWidth_ - 1, y0 + rowHeight_);
    line(clBlack, 0, y0 - 1, width, y0 - 1);
    line(clBlack, 0, y0 - 1, 0, y0 + rowHeight_);
    line(clBtnHighlight, 1, y0 + rowHeight_ - 1, width, y0 + rowHeight_ - 1);
    line(clBtnHighlight, nameWidth_ + 2, y0, nameWidth_ + 2 + Edit1->Width(), y0);
    line(clBtnHighlight, nameWidth_, y0, nameWidth_, y0 + rowHeight_);
    line(clBtnHighlight, nameWidth_ + 1, y0, nameWidth_ + 1, y0 + rowHeight_);
    // Only the caption is drawn for the selected row, as Edit1 lies over the value column and
    // shows the text.
    CanvasTextRect(c, name, name.Left, centred, Captions->Strings(Index));
  } else {
    c->Draw(0, y0 + rowHeight_ - 1, separator_.get());
    line(clBtnShadow, nameWidth_ - 1, y0, nameWidth_ - 1, y0 + rowHeight_);
    line(clBtnHighlight, nameWidth_, y0, nameWidth_, y0 + rowHeight_);
    CanvasTextRect(c, name, name.Left, y0 + 1, Captions->Strings(Index));
    TProp* row = Item(Index);
    c->Font().SetColor(clNavy);
    const bool plainEditor = row->DataTypes == TDataTypes{dtHasEditor};
    if (!row->DataTypes.Contains(dtSets) && !plainEditor && row->DiffersFromDefault()) c->Font().SetStyle(FontStyleBit(fsBold));
    // The width already used at the left of the value, by the colour swatch or by the owner's
    // OnDrawValue; the text starts after it. With rows of 16, the swatch is 12 wide and 13 high
    // and the text moves 17 to the right.
    int drawn = 0;
    if (row->DataTypes.Contains(dtColor)) {
      const TRect swatch(nameWidth_ + 2, y0 + 1, nameWidth_ + 2 + rowHeight_ - 4, y0 + 1 + rowHeight_ - 3);
      TColor color = clBlack;
      try {
        color = row->GetValue().ToInteger();
      } catch (const EQelError&) {
        color = clBlack;  // a text no colour reads as is shown with a black swatch
      }
      c->Brush().SetColor(color);
      c->FillRect(swatch);
      c->Brush().SetColor(clBlack);
      c->FrameRect(swatch);
      drawn = rowHeight_ + 1;
    } else if (OnDrawValue) {
      const TRect rect(nameWidth_ + 2, name.Top, nameWidth_ + 2 + name.Width(), name.Bottom);
      OnDrawValue(this, c, Props->Strings(Index), row, rect, drawn);
    }
    // A clear brush lets the text leave its background untouched, so what the owner has painted
    // there remains visible.
    c->Brush().SetStyle(bsClear);
    CanvasTextOut(c, nameWidth_ + 2 + drawn, centred, row->Value);
    c->Brush().SetStyle(bsSolid);
  }
  DrawSetsGlyph(Index);
}

void TInspector::DrawSetsGlyph(int Index) {
  const TProp* row = Item(Index);
  if (!row->DataTypes.Contains(dtSets)) return;
  const int y = scrollOffset_ + Index * rowHeight_ + 1 + (rowHeight_ - 11) / 2;
  TBitmap* glyph = row->SetsState == ssOpen ? expandGlyph_.get() : closeGlyph_.get();
  // The bottom-left pixel of the glyph gives the colour that is left out, so the row's background
  // shows through.
  DrawBitmapTransparent(Canvas(), 3, y, glyph, glyph->Canvas()->Pixel(0, glyph->Height() - 1));
}

}  // namespace qel
