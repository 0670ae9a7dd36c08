// TCustomQelGrid: the OLE objects and charts of a grid document, one block each.
#include <optional>

#include "grid/documents/DocumentReading.h"
#include "grid/documents/GridDocument.h"
#include "grid/documents/InnerControl.h"
#include "grid/documents/QelChart.h"
#include "grid/documents/QelOleContainer.h"
#include "grid/model/CellStream.h"
#include "grid/view/QelGrids.h"
#include "platform/core/AnsiText.h"

namespace qel {

using docread::TakeInt32;
using docread::TakeView;

namespace {

// Tag, the object's own stream, the anchor's fixed flag and offsets, the component name, the
// size at zoom 100 % (a document saved while zoomed loads at its own size at any zoom) and the
// anchor cell.
void WriteObjectBlock(TStream* Out, std::int32_t Index, const char (&Tag)[5], TMemoryStream& Data,
                      const TAnchor& Anchor, const WideString& Name) {
  TMemoryStream payload;
  TRecordWriter out(&payload);
  out.Tag(Tag);
  out.Blob(QByteArray(static_cast<const char*>(Data.Memory()), Data.Size()));
  out.Boolean(Anchor.Fixed);
  out.Int32(Anchor.OffsetX);
  out.Int32(Anchor.OffsetY);
  out.Blob(WideToAnsi(Name));
  out.Int32(Anchor.Width);
  out.Int32(Anchor.Height);
  out.Int32(Anchor.Row);
  out.Int32(Anchor.Col);
  TGridDocument::WriteBlock(Out, Index, payload.Memory(), payload.Size());
}

// The fields of an object block. They are known to lie inside it (TGridDocument checks them as
// it reads); those after the name may be missing in older documents.
struct TObjectBlock {
  QByteArrayView Data;
  bool Fixed = false;
  std::int32_t OffsetX = 0, OffsetY = 0;
  WideString Name;
  std::optional<TSize> Size;
  std::optional<TPoint> Cell;  // X the column, Y the row
};

TObjectBlock ReadObjectBlock(QByteArrayView Payload, int Version) {
  TByteViewStream stream(Payload);
  TRecordReader in(&stream, Version);
  in.Skip(4);
  const QString what = QStringLiteral("an embedded object's data");
  TObjectBlock block;
  block.Data = TakeView(in, Payload, TakeInt32(in, what), what);
  std::int32_t nameBytes = 0;
  in.TryBoolean(block.Fixed);
  in.TryInt32(block.OffsetX);
  in.TryInt32(block.OffsetY);
  in.TryInt32(nameBytes);
  block.Name = AnsiToWide(TakeView(in, Payload, std::max(nameBytes, 0), what).toByteArray());
  std::int32_t a, b;
  if (in.TryInt32(a) && in.TryInt32(b)) block.Size = TSize{a, b};
  if (in.TryInt32(a) && in.TryInt32(b)) block.Cell = TPoint{b, a};
  return block;
}

// What the block stores of the anchor, over what the insert by its point made of it.
void ApplyStoredAnchor(TCellAnchor& Anchor, const TObjectBlock& Block) {
  if (Block.Size) Anchor.SetStoredSize(Block.Size->cx, Block.Size->cy);
  if (Block.Cell) {
    Anchor.Row = Block.Cell->Y;
    Anchor.Col = Block.Cell->X;
    Anchor.OffsetX = Block.OffsetX;
    Anchor.OffsetY = Block.OffsetY;
  }
}

}  // namespace

// The containers without an object are left out: there is nothing of them to store, and a
// block without an object could not be read back.
void TCustomQelGrid::WriteObjectBlocks(TStream* Out) {
  std::int32_t index = 0;
  for (TQelOleContainer* ole : oleObjects_) {
    if (!ole->HasObject()) continue;
    TMemoryStream data;
    ole->SaveToStream(&data);
    WriteObjectBlock(Out, index++, "OleD", data, ole->Anchor, ole->Name());
  }
  for (size_t i = 0; i < charts_.size(); ++i) {
    const TAnchoredChart& entry = charts_[i];
    // The chart stream, too, holds the size at zoom 100 %, the one the block stores.
    TMemoryStream data;
    SaveChartToStream(entry.Chart->Chart(), &data, TSize{entry.Holder->Width, entry.Holder->Height});
    WriteObjectBlock(Out, static_cast<std::int32_t>(i), "ChtD", data, *entry.Holder,
                     entry.Holder->Control->Name());
  }
}

// The grid owns its containers, so a document names each of them once; a second object of a
// name is damage, not a question for the user.
void TCustomQelGrid::LoadOleBlock(QByteArrayView Payload) {
  const TObjectBlock block = ReadObjectBlock(Payload, documentVersion_);
  if (!block.Name.isEmpty() && ValidateName(this, block.Name))
    docread::Damaged(QStringLiteral("two embedded objects named %1").arg(block.Name));
  TQelOleContainer* ole = InsertOleObjectByPos(block.OffsetX, block.OffsetY, block.Name, false);
  if (!ole) return;
  ole->Anchor.Fixed = block.Fixed;
  ole->SetDocumentFolder(docread::DocumentFolder());
  TByteViewStream data(block.Data);
  ole->LoadFromStream(&data);
  ApplyStoredAnchor(ole->Anchor, block);
  ole->SetPosition();
}

void TCustomQelGrid::LoadChartBlock(QByteArrayView Payload) {
  const TObjectBlock block = ReadObjectBlock(Payload, documentVersion_);
  TQelChart* chart = InsertChartByPos(block.Name, block.OffsetX, block.OffsetY, block.Fixed);
  if (!chart) return;
  TByteViewStream data(block.Data);
  chart->LoadFromStream(&data);
  TInnerControl& holder = *charts_.back().Holder;
  ApplyStoredAnchor(holder, block);
  holder.SetPosition();
}

// The objects a grid loaded from the same document come over with their anchors.
void TCustomQelGrid::TakeOleObjects(TCustomQelGrid& Loaded) {
  ClearOleObject();
  std::vector<TQelOleContainer*> loaded;
  loaded.swap(Loaded.oleObjects_);
  for (TQelOleContainer* ole : loaded) {
    InsertComponent(ole);
    ole->Anchor.Grid = this;
    ole->Anchor.Updating = true;
    HostControl(ole, this);
    ole->Anchor.Updating = false;
    oleObjects_.push_back(ole);
    ole->SetPosition();
  }
}

void TCustomQelGrid::TakeCharts(TCustomQelGrid& Loaded) {
  ClearChart();
  std::vector<TAnchoredChart> loaded;
  loaded.swap(Loaded.charts_);
  for (TAnchoredChart& entry : loaded) {
    // The old holder lets go of the control before the new one takes it.
    std::unique_ptr<TInnerControl> was = std::move(entry.Holder);
    const TAnchor anchor = *was;
    was.reset();
    auto holder = std::make_unique<TInnerControl>(*this, entry.Chart->Chart(), anchor.Row, anchor.Col);
    holder->TakeAnchor(anchor);
    AddChart(std::move(entry.Chart), std::move(holder));
  }
}

}  // namespace qel
