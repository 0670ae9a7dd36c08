// TCustomQelGrid: rich text in cells. The grid never reads rich text itself: it loads a
// position's content into a hidden rich edit from one of its pools and lets the control render,
// measure or rewrite it. Painting keeps what it read by the content's bytes, so a cell that has
// not changed is not read again on the next paint.
#include "graphics/QelUtilsCanvas.h"
#include "grid/model/CellInfo.h"
#include "grid/model/CellRichText.h"
#include "grid/view/QelGrids.h"
#include "platform/core/AnsiText.h"
#include "platform/core/Streams.h"
#include "platform/core/Types.h"
#include "platform/drawing/Canvas.h"
#include "platform/drawing/Regions.h"
#include "platform/richtext/RichDocumentCache.h"
#include "platform/windows/WinApi.h"

namespace qel {
namespace {

// Documents painting keeps: enough for every rich-text cell of a full screen.
constexpr int kKeptRichDocuments = 512;

// Loads rich text bytes into a control; bytes it cannot read leave it empty.
void LoadRichBytes(TBaseRichEdit& Edit, const QByteArray& Bytes) {
  Edit.Clear();
  if (Bytes.isEmpty()) return;
  TStringStream stream(Bytes);
  try {
    Edit.Lines()->LoadFromStream(&stream);
  } catch (const EOutOfResources&) {
    Edit.Clear();
  }
}

bool IsEmptyRect(const TRect& R) { return R.Right <= R.Left || R.Bottom <= R.Top; }

}  // namespace

// ---------------------------------------------------------------------------------------------
// The pools

TBaseRichEdit* TCustomQelGrid::GetRichEdt(TObjList& List, int MaxCount) {
  for (int i = 0; i < List.Count(); ++i) {
    auto* edit = static_cast<TBaseRichEdit*>(List.Get(i));
    if (edit->InUse()) continue;
    edit->SetInUse(true);
    edit->SetWordWrap(false);
    return edit;
  }
  auto* edit = new TBaseRichEdit(this);
  edit->SetPoolMade(true);
  if (List.Count() < MaxCount) List.Add(edit);
  else edit->SetFreeAfterUse(true);
  edit->SetGrid(this);
  edit->SetVisible(false);
  HostControl(edit, this);
  edit->SetInUse(true);
  edit->SetTop(-1000);
  edit->SetWordWrap(false);
  return edit;
}

void TCustomQelGrid::ReleaseRichEdt(TBaseRichEdit* RichEdit) {
  if (RichEdit == nullptr) return;
  if (RichEdit->FreeAfterUse()) delete RichEdit;
  else RichEdit->SetInUse(false);
}

void TCustomQelGrid::ClearRichList(TObjList& List) {
  for (int i = 0; i < List.Count(); ++i) delete static_cast<TBaseRichEdit*>(List.Get(i));
  List.Clear();
}

// ---------------------------------------------------------------------------------------------
// Content of a position

// The rich text bytes a position holds: its bound BLOB field's, else its rich-text cell's.
QByteArray TCustomQelGrid::PositionRichText(int Row, int Col) {
  TMemoryStream field;
  if (ReadRichTextField(*this, Row, Col, field)) return field.ToByteArray();
  if (ErrorRowCol(Row, Col)) return {};
  const TCellInfo* cell = cellStore_.Get(Row * cols_ + Col);
  if (cell == nullptr || cell->CellType() != ctRichEdit) return {};
  const TMemoryStream* rich = cell->RichTextStream();
  return rich ? rich->ToByteArray() : QByteArray();
}

void TCustomQelGrid::AssignToRich(int Row, int Col, TBaseRichEdit* RichEdit) {
  if (RichEdit == nullptr) return;
  TBaseRichEdit* editor = RichEditor();
  if (editing_ && editor && EditorOn(gekRich, Row, Col, true)) {
    RichEdit->Lines()->Assign(editor->Lines());
    return;
  }
  LoadRichBytes(*RichEdit, PositionRichText(Row, Col));
}

// ---------------------------------------------------------------------------------------------
// Painting

// What painting shows of a position's stored rich text: read through a paint pool control the
// first time, then kept by its bytes. Null when there is nothing to show.
QTextDocument* TCustomQelGrid::RichDocument(int Row, int Col) {
  const QByteArray bytes = PositionRichText(Row, Col);
  if (bytes.isEmpty()) return nullptr;
  if (!richDocuments_) richDocuments_ = std::make_unique<TRichDocumentCache>(kKeptRichDocuments);
  if (const auto kept = richDocuments_->Find(bytes)) return *kept;
  TLentRichEdit edit(*this, GetRichEdt(richPaintList_, RichPaintMax));
  LoadRichBytes(*edit.get(), bytes);
  return richDocuments_->Keep(bytes, edit->GetTextLen() > 0 ? edit.get() : nullptr);
}

void TCustomQelGrid::DrawCellRichText(TCanvas* Canvas, int Row, int Col, const TRect& TextRect,
                                      bool WordWrap) {
  if (Canvas == nullptr || IsEmptyRect(TextRect)) return;
  TRegion saved;
  const int hadClip = Canvas->GetClipRgn(saved);
  Canvas->IntersectClipRect(TextRect);
  FORMATRANGE range = CanvasFormatRange(Canvas, TextRect);
  if (editing_ && EditorOn(gekRich, Row, Col, true)) {
    // The content being edited is shown as it stands, uncommitted.
    TLentRichEdit edit(*this, GetRichEdt(richPaintList_, RichPaintMax));
    edit->SetWordWrap(WordWrap);
    AssignToRich(Row, Col, edit.get());
    edit->Perform(EM_FORMATRANGE, 1, reinterpret_cast<LPARAM>(&range));
    edit->Perform(EM_FORMATRANGE, 0, 0);
  } else if (QTextDocument* document = RichDocument(Row, Col)) {
    FormatRange(*document, range, true, WordWrap);
  }
  Canvas->SelectClipRgn(hadClip > 0 ? &saved : nullptr);
}

// ---------------------------------------------------------------------------------------------
// The rich editor

TBaseRichEdit* TCustomQelGrid::GetRichEdit() {
  TBaseRichEdit* editor = RichEditor();
  if (!editing_ || editor == nullptr) return nullptr;
  return EditorOn(gekRich, GetRealRow(), GetRealCol(), true) ? editor : nullptr;
}

void TCustomQelGrid::RichEditSelectionChange(TObject*) {
  if (OnRichEditSelectionChange && GetRichEdit()) OnRichEditSelectionChange(this);
}

WideString TCustomQelGrid::RichEditText(TBaseRichEdit* RichEdit) {
  return RichEdit ? RichEdit->Text() : WideString();
}

WideString TCustomQelGrid::GetRichString(TStream* Stream) {
  if (Stream == nullptr) return {};
  Stream->SetPosition(0);
  QByteArray bytes(qsizetype(Stream->Size()), Qt::Uninitialized);
  bytes.resize(qsizetype(Stream->Read(bytes.data(), bytes.size())));
  return AnsiToWide(bytes);
}

// ---------------------------------------------------------------------------------------------
// Measuring and line spacing

int TCustomQelGrid::GetRTFHeight(TBaseRichEdit* RichEdit) {
  if (RichEdit == nullptr) return defaultRowHeight_;
  RichEdit->SetWordWrap(true);
  RichEdit->SetHideScrollBars(false);
  RichEdit->SetScrollBars(ssVertical);
  RichEdit->SetHeight(0);
  SCROLLINFO info;
  info.fMask = SIF_RANGE;
  if (!GetScrollInfo(RichEdit->Handle(), SB_VERT, &info)) return defaultRowHeight_;
  return RichEdit->Font().Size() + info.nMax;
}

int TCustomQelGrid::RichTextHeight(int Row, int Col, int Width) {
  TLentRichEdit edit(*this, GetRichEdt(richMeasureList_, RichMeasureMax));
  edit->SetWidth(Width);
  edit->SetWordWrap(true);
  AssignToRich(Row, Col, edit.get());
  return GetRTFHeight(edit.get());
}

namespace {

// Sets the spacing of every paragraph of a rich edit, keeping its caret where it was.
void ApplyLineSpace(TBaseRichEdit& Edit, int Twips) {
  const int start = Edit.SelStart();
  Edit.SelectAll();
  ChangeRTFLineSpace(Edit.Handle(), Twips);
  Edit.SetSelLength(0);
  Edit.SetSelStart(start);
}

}  // namespace

void TCustomQelGrid::SetRTFLineSpace(double Value) {
  rtfLineSpace_ = Value;
  rtfLineSpaceTwips_ = static_cast<int>(Round(Value * 1440 / 25.4));
  if (TBaseRichEdit* editor = RichEditor(); editor && editing_)
    ApplyLineSpace(*editor, rtfLineSpaceTwips_);
  // A document's settings come before its cells, which bring their own spacing: the cleared
  // store has no cell to respace then, and a pass over it would only fault in every page of
  // its fresh memory.
  if (documentLoading_) return;
  // The grid paints again once the last cell is done and the lent editor is back.
  TUpdateLock lock(*this);
  {
    TLentRichEdit edit(*this, GetRichEdt(richPaintList_, RichPaintMax));
    for (int i = 0; i < cellStore_.Count(); ++i) {
      TCellInfo* cell = cellStore_.Get(i);
      if (cell == nullptr || cell->CellType() != ctRichEdit) continue;
      try {
        cell->InternalSaveRichTextToRich(edit.get());
      } catch (const EOutOfResources&) {
        continue;  // content that cannot be read is kept as it is
      }
      ApplyLineSpace(*edit.get(), rtfLineSpaceTwips_);
      cell->InternalLoadRichTextFromRich(edit.get());
    }
  }
  lock.End();
}

}  // namespace qel
