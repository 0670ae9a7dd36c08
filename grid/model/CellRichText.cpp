// Rich text of a cell: its bytes moved between the cell, streams, files and a bound BLOB field.
// A cell bound to a BLOB field keeps its rich text in the field; its own stream then only
// carries the bytes on their way.
#include "grid/model/CellRichText.h"

#include <optional>

#include "grid/model/CellInfo.h"
#include "grid/model/GridServices.h"
#include "grid/model/QelColumn.h"
#include "platform/core/Files.h"
#include "platform/core/Streams.h"
#include "platform/services/Clipboard.h"

namespace qel {
namespace {

// The BLOB field that holds a cell's rich text, with the record it belongs to.
struct TRichTextField {
  TField* Field;
  std::optional<int> Record;  // a body record other than the master's; none for the master
};

std::optional<TRichTextField> RichTextField(IGridServices& grid, int row, int col) {
  if (TField* master = grid.MasterDBField(row, col))
    return grid.FieldIsBlob(master) ? std::optional(TRichTextField{master, std::nullopt})
                                    : std::nullopt;
  const int record = grid.GetDBNo(row, col);
  TField* field = grid.ColumnField(col);
  if (record == -1 || field == nullptr || !grid.FieldIsBlob(field)) return std::nullopt;
  return TRichTextField{field, record};
}

// Runs work with the field's record made the active one, then moves back. When Post is set, a
// record that was moved to has its edit saved before the data link moves back.
template <typename Work>
void OnFieldRecord(IGridServices& grid, const TRichTextField& target, bool post, Work work) {
  const int active = grid.ActiveRecord();
  const bool moved = target.Record && *target.Record != active;
  if (moved) grid.SetActiveRecord(*target.Record);
  work();
  if (moved) {
    if (post) grid.PostField(target.Field);
    grid.SetActiveRecord(active);
  }
}

// Writes the bytes of Source (from its start) into the cell's bound BLOB field, if any.
void WriteRichTextField(IGridServices& grid, int row, int col, TMemoryStream& source) {
  if (grid.IsLoading()) return;
  const auto target = RichTextField(grid, row, col);
  if (!target || (target->Record && !grid.FieldCanModify(target->Field))) return;
  OnFieldRecord(grid, *target, true, [&] {
    grid.EditField(target->Field);
    source.SetPosition(0);
    grid.LoadFieldFromStream(target->Field, &source);
  });
}

// Loads rich text bytes into a control; no bytes empty it.
void LoadInto(TCustomRichEdit& edit, TMemoryStream* bytes) {
  if (bytes == nullptr || bytes->Size() == 0) {
    edit.Clear();
    return;
  }
  bytes->SetPosition(0);
  edit.Lines()->LoadFromStream(bytes);
}

// A cell bound to a BLOB field shows the field's content: it passes through the cell's stream
// into the control. False when the cell has no such field.
bool LoadBoundRichText(TCellInfo& cell, TCustomRichEdit& edit) {
  TMemoryStream fieldBytes;
  if (!ReadRichTextField(*cell.Grid(), cell.Row(), cell.Col(), fieldBytes)) return false;
  TMemoryStream* rich = cell.NeedRichTextStream();
  rich->Clear();
  fieldBytes.SaveToStream(rich);
  LoadInto(edit, rich);
  return true;
}

}  // namespace

bool ReadRichTextField(IGridServices& Grid, int Row, int Col, TMemoryStream& Into) {
  const auto target = RichTextField(Grid, Row, Col);
  if (!target) return false;
  Into.Clear();
  OnFieldRecord(Grid, *target, false, [&] { Grid.SaveFieldToStream(target->Field, &Into); });
  Into.SetPosition(0);
  return true;
}

// ---------------------------------------------------------------------------------------------
// TLentRichEdit

TLentRichEdit::TLentRichEdit(IGridServices& Grid) : TLentRichEdit(Grid, Grid.GetRichEdt(MeasureLimit)) {}

TLentRichEdit::~TLentRichEdit() { grid_.ReleaseRichEdt(edit_); }

// ---------------------------------------------------------------------------------------------
// TBaseRichEdit

// The grid's rich edits show cell content: no frame of their own.
TBaseRichEdit::TBaseRichEdit(TComponent* AOwner) : TRichEdit(AOwner) {
  SetBorderStyle(bsNone);
  SetScrollBars(ssVertical);
  SetParentCtl3D(false);
  SetCtl3D(false);
  SetTabStop(false);
}

void TBaseRichEdit::PaintToCanvas(TCanvas* Canvas, const TRect& R) {
  Canvas->Lock();
  struct Unlock {
    TCanvas* canvas;
    ~Unlock() { canvas->Unlock(); }
  } unlock{Canvas};
  FORMATRANGE range = CanvasFormatRange(Canvas, R);
  const TRect rc = range.rc;
  const int length = GetTextLen();
  Perform(EM_FORMATRANGE, 0, 0);
  int next = 0;
  do {
    range.rc = rc;
    range.chrg.cpMin = next;
    next = static_cast<int>(Perform(EM_FORMATRANGE, 1, reinterpret_cast<LPARAM>(&range)));
  } while (next < length && next != -1);
  Perform(EM_FORMATRANGE, 0, 0);
}

// ---------------------------------------------------------------------------------------------
// Cell rich text and streams

void TCellInfo::LoadRichTextFromStream(TStream* Stream) {
  if (Stream == nullptr) return;
  HideCopyPanel();
  TMemoryStream* rich = NeedRichTextStream();
  rich->Clear();
  rich->CopyFrom(Stream, 0);
  WriteRichTextField(*grid_, row_, col_, *rich);
  if (CellType() == ctRichEdit) {
    if (grid_->Editing() && grid_->EditorOn(gekRich, row_, col_)) {
      TMemoryStream* start = grid_->EditStartRichText();
      start->Clear();
      SaveRichTextToStream(start);
      LoadInto(*grid_->RichEditor(), rich);
    }
    DrawSelf();
    FireContentEvents();
  }
  MarkRow();
}

void TCellInfo::LoadRichTextFromFile(const QString& FileName) {
  if (!FileExists(FileName)) return;
  TFileStream file(FileName, fmOpenRead | fmShareDenyNone);
  LoadRichTextFromStream(&file);
}

void TCellInfo::SaveRichTextToStream(TStream* Stream) {
  if (Stream == nullptr) return;
  TMemoryStream fieldBytes;
  if (ReadRichTextField(*grid_, row_, col_, fieldBytes)) {
    fieldBytes.SaveToStream(Stream);
    return;
  }
  if (TMemoryStream* rich = RichTextStream(); rich && rich->Size() > 0) rich->SaveToStream(Stream);
}

// The file is replaced as a whole: a failed write leaves the former file in place.
void TCellInfo::SaveRichTextToFile(const QString& FileName) {
  TMemoryStream* rich = RichTextStream();
  if (rich == nullptr || rich->Size() == 0) return;
  AtomicReplaceFile(FileName, [this](TStream& file) { SaveRichTextToStream(&file); });
}

// ---------------------------------------------------------------------------------------------
// Cell rich text and controls

void TCellInfo::AssignRich(TBaseRichEdit* RichEdit) {
  if (RichEdit == nullptr) return;
  HideCopyPanel();
  TMemoryStream* rich = NeedRichTextStream();
  rich->Clear();
  RichEdit->Lines()->SaveToStream(rich);
  WriteRichTextField(*grid_, row_, col_, *rich);
  MarkRow();
}

// A control's content taken as the cell's rich text, with the editor refresh, repaint and
// events of a load from a stream.
void TCellInfo::LoadRichTextFromRichEdit(TRichEdit* RichEdit) {
  if (RichEdit == nullptr) return;
  TMemoryStream content;
  RichEdit->Lines()->SaveToStream(&content);
  content.SetPosition(0);
  LoadRichTextFromStream(&content);
}

void TCellInfo::InternalLoadRichTextFromRich(TBaseRichEdit* RichEdit) {
  LoadRichTextFromRichEdit(RichEdit);
}

void TCellInfo::AssignToRich(TBaseRichEdit* RichEdit) {
  if (RichEdit == nullptr) return;
  if (!LoadBoundRichText(*this, *RichEdit) && grid_->Editing() &&
      grid_->EditorOn(gekRich, row_, col_, true)) {
    TMemoryStream* rich = NeedRichTextStream();
    rich->Clear();
    grid_->RichEditor()->Lines()->SaveToStream(rich);
  }
  LoadInto(*RichEdit, RichTextStream());
}

void TCellInfo::SaveRichTextToRichEdit(TRichEdit* RichEdit) {
  if (RichEdit != nullptr && !LoadBoundRichText(*this, *RichEdit))
    LoadInto(*RichEdit, RichTextStream());
}

void TCellInfo::InternalSaveRichTextToRich(TBaseRichEdit* RichEdit) {
  SaveRichTextToRichEdit(RichEdit);
}

void TCellInfo::SetRichText(const WideString& Text) {
  TLentRichEdit edit(*grid_);
  edit->DefAttributes()->Assign(Font());
  edit->SetText(Text);
  AssignRich(edit.get());
}

void TCellInfo::PasteFromClipboard() {
  HideCopyPanel();
  if (CellType() != ctRichEdit) {
    if (Clipboard()->HasFormat(CF_TEXT) || Clipboard()->HasFormat(CF_UNICODETEXT))
      SetText(Clipboard()->AsText());
    return;
  }
  {
    TLentRichEdit edit(*grid_);
    edit->Clear();
    edit->PasteFromClipboard();
    AssignRich(edit.get());
  }
  DrawSelf();
}

// ---------------------------------------------------------------------------------------------
// A column's change of cell type turns the text of its cells into rich text and back.

void TQelColumn::ConvertRichText(TCellInfo& cell, TCellType oldType, TCellType newType) {
  if (newType == ctRichEdit) {
    // The text keeps the look it had: the cell's own font, else the grid's.
    TLentRichEdit edit(*grid_);
    edit->DefAttributes()->Assign(cell.PeekFont() ? cell.Font() : grid_->Font());
    edit->SetText(cell.StoredText());
    cell.AssignRich(edit.get());
  } else if (oldType == ctRichEdit) {
    WideString plain;
    {
      TLentRichEdit edit(*grid_);
      cell.AssignToRich(edit.get());
      plain = edit->Text();
    }
    cell.SetText(plain);
    if (TMemoryStream* rich = cell.RichTextStream()) rich->Clear();
  }
}

}  // namespace qel
