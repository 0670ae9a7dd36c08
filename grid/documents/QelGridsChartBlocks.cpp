// TCustomQelGrid: the charts of a grid document, one block each.
#include "grid/documents/DocumentReading.h"
#include "grid/documents/GridDocument.h"
#include "grid/documents/InnerControl.h"
#include "grid/documents/QelChart.h"
#include "grid/model/CellStream.h"
#include "grid/view/QelGrids.h"
#include "platform/core/AnsiText.h"

namespace qel {

using docread::TakeInt32;
using docread::TakeView;

// Tag, the chart stream, the holder's fixed flag and offsets, the control's name, the size at
// zoom 100 % (a document saved while zoomed loads at its own size at any zoom) and the anchor.
void TCustomQelGrid::WriteChartBlocks(TStream* Out) {
  for (size_t i = 0; i < charts_.size(); ++i) {
    const TAnchoredChart& entry = charts_[i];
    const TInnerControl& holder = *entry.Holder;
    TMemoryStream chartStream;
    entry.Chart->SaveToStream(&chartStream);
    TMemoryStream payload;
    TRecordWriter out(&payload);
    out.Tag("ChtD");
    out.Blob(QByteArray(static_cast<const char*>(chartStream.Memory()), chartStream.Size()));
    out.Boolean(holder.Fixed);
    out.Int32(holder.OffsetX);
    out.Int32(holder.OffsetY);
    out.Blob(WideToAnsi(holder.Control->Name()));
    out.Int32(holder.Width);
    out.Int32(holder.Height);
    out.Int32(holder.Row);
    out.Int32(holder.Col);
    TGridDocument::WriteBlock(Out, static_cast<std::int32_t>(i), payload.Memory(), payload.Size());
  }
}

// The block's fields are known to lie inside it (TGridDocument checks them as it reads); those
// after the name may be missing in older documents and are then left as the insert made them.
void TCustomQelGrid::LoadChartBlock(QByteArrayView Payload) {
  TByteViewStream stream(Payload);
  TRecordReader in(&stream, documentVersion_);
  in.Skip(4);
  const QString what = QStringLiteral("a chart's data");
  const QByteArrayView data = TakeView(in, Payload, TakeInt32(in, what), what);
  bool fixed = false;
  std::int32_t x = 0, y = 0, nameBytes = 0;
  in.TryBoolean(fixed);
  in.TryInt32(x);
  in.TryInt32(y);
  in.TryInt32(nameBytes);
  const WideString name =
      AnsiToWide(TakeView(in, Payload, std::max(nameBytes, 0), what).toByteArray());
  TQelChart* chart = InsertChartByPos(name, x, y, fixed);
  if (!chart) return;
  TByteViewStream chartStream(data);
  chart->LoadFromStream(&chartStream);
  TInnerControl& holder = *charts_.back().Holder;
  std::int32_t width, height, row, col;
  if (in.TryInt32(width) && in.TryInt32(height)) {
    holder.Width = width;
    holder.Height = height;
    holder.Control->SetBounds(holder.Control->Left(), holder.Control->Top(), Scaled(width),
                              Scaled(height));
  }
  if (in.TryInt32(row) && in.TryInt32(col)) {
    holder.Row = row;
    holder.Col = col;
    holder.OffsetX = x;
    holder.OffsetY = y;
  }
  holder.SetPosition();
}

// The charts a grid loaded from the same document come over with their anchors.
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
