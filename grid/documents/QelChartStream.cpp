// The chart stream: a header, the chart's settings, the series' settings, each in a block of
// its own behind its size, then the points of every series. One visit per record lists its
// fields in stored order, for writing and reading alike.
#include <QtEndian>
#include <algorithm>
#include <cstring>
#include <utility>

#include "grid/documents/QelChart.h"
#include "grid/model/CellStream.h"
#include "platform/core/AnsiText.h"
#include "platform/core/Exceptions.h"

namespace qel {
namespace {

// Saves a chart to a stream and rebuilds one from it. The record layouts are templates over a
// writer or a reader, so a single list of fields fixes both directions. Saving copies the chart
// into an image, checks it, writes each record to a scratch stream to learn its size, and ends
// with the points. Loading parses everything into a staging object first and touches the chart
// only once that has succeeded, so a damaged stream throws and leaves the chart as it was. Point
// data has no size of its own; its length follows from its flags, its count and the kind of
// series.
constexpr std::int32_t ChartStreamHeader = 0x01203060;
constexpr int MaxShortLabel = 255;

// Flags of a series' points.
enum : std::uint8_t { pfX = 1, pfColors = 2, pfLabels = 4, pfMarkPositions = 8 };
// The stored size of one TSeriesMarkPosition: three points of 8 bytes, two int32 of 4 and one
// byte, 24 + 8 + 1 = 33. It must follow any change to that record's Visit, because ReadPoints uses
// it to check the point count.
constexpr int MarkPositionBytes = 33;

// The chart record: the panel's settings among the chart's own, in stored order.
struct TChartImage {
  TColor Color = clWhite;
  bool Enabled = true;
  bool Visible = true;
  std::uint8_t BevelOuter = bvNone;
  std::int32_t Width = 0;
  std::int32_t Height = 0;
  std::uint8_t BevelInner = bvNone;
  std::int32_t BevelWidth = 1;
  std::int32_t BorderWidth = 0;
  bool NewChart = false;  // the marker carries a border flag
  // Stored only after the "NewChart" marker; for a stream with another marker the default stays.
  bool BorderVisible = true;
  QString Hint;
  bool ShowHint = false;
  TChartSettings Settings;
};

[[noreturn]] void ChartDamaged(const QString& Fault) {
  throw EReadError(QStringLiteral("Damaged chart stream: %1").arg(Fault));
}

// The chart library's ANSI texts and the point labels, in the system code page. A label is cut
// to at most 255 bytes after a whole character.
AnsiString ShortLabel(const QString& Label) {
  AnsiString bytes = WideToAnsi(Label);
  int kept = 0;
  while (kept < bytes.size()) {
    // A lead byte and its trail byte are kept or dropped together. With 254 bytes kept and a
    // two-byte character next, 254 + 2 exceeds 255 and the label ends at 254. A lead byte that
    // comes last in the text counts as one byte.
    const int step = IsAnsiLeadByte(bytes[kept]) && kept + 1 < bytes.size() ? 2 : 1;
    if (kept + step > MaxShortLabel) break;
    kept += step;
  }
  bytes.truncate(kept);
  return bytes;
}

// The writing side of the visits. Its methods carry the names TChartIn uses, so one Visit compiles
// against either class, and they take non-const references only because the reader assigns through
// the same calls.
class TChartOut {
 public:
  explicit TChartOut(TStream* Stream) : out_(Stream) {}
  void Byte(std::uint8_t& Value) { out_.Byte(Value); }
  void Bool(bool& Value) { out_.Boolean(Value); }
  void Int32(std::int32_t& Value) { out_.Int32(Value); }
  void Double(double Value) { out_.Double(Value); }
  // The low 8 bits.
  void CursorByte(std::int16_t& Value) { out_.Byte(static_cast<std::uint8_t>(Value)); }
  // Stored as an int32 byte count followed by the bytes, with no cut; the count is of encoded
  // bytes, not of characters.
  void Ansi(QString& Value) { Counted(WideToAnsi(Value)); }
  // One length byte, then the text. ShortLabel's limit of 255 is what makes the cast to a byte
  // lossless.
  void Label(const QString& Value) {
    const AnsiString bytes = ShortLabel(Value);
    out_.Byte(static_cast<std::uint8_t>(bytes.size()));
    out_.Bytes(bytes.constData(), bytes.size());
  }
  // Just the low 32 bits of the value go into the stream, in little-endian order.
  void AxisValue(TAxisValue& Value) {
    const std::uint32_t stored = qToLittleEndian(Value.Low32());
    out_.Bytes(&stored, sizeof stored);
  }
  // The border byte follows only the "NewChart" marker, so the chart record is one byte longer
  // with it than with "OldChart".
  void Marker(TChartImage& Image) {
    out_.Bytes(Image.NewChart ? "NewChart" : "OldChart", 8);
    if (Image.NewChart) out_.Boolean(Image.BorderVisible);
  }
  void Point(TPoint& Value) {
    out_.Int32(Value.X);
    out_.Int32(Value.Y);
  }

 private:
  void Counted(const QByteArray& Bytes) {
    out_.Int32(static_cast<std::int32_t>(Bytes.size()));
    out_.Bytes(Bytes.constData(), Bytes.size());
  }
  TRecordWriter out_;
};

// Reads a chart stream held in memory; every field is checked against the bytes left.
class TChartIn {
 public:
  explicit TChartIn(QByteArrayView Bytes) : bytes_(Bytes) {}

  std::int64_t Position() const { return position_; }
  std::int64_t Left() const { return bytes_.size() - position_; }
  // Hands out a pointer into the held bytes and moves past them; nothing is copied. Count must not
  // be negative, since only the upper bound is checked here; Block checks both for counts that
  // come from the stream.
  const char* Take(std::int64_t Count) {
    if (Count > Left()) ChartDamaged(QStringLiteral("it ends inside a record"));
    const char* at = bytes_.data() + position_;
    position_ += Count;
    return at;
  }
  template <typename T>
  T Raw() {
    T value;
    // Copied rather than read through a cast pointer, because fields follow each other without
    // padding and may lie at any address.
    std::memcpy(&value, Take(sizeof value), sizeof value);
    return qFromLittleEndian(value);
  }
  // Count bytes of a length or count the stream claims; more than are left is damage.
  QByteArrayView Block(std::int64_t Count, const char* What) {
    // A negative count has to be stopped before Take, where it would pass the check and move the
    // position backwards.
    if (Count < 0 || Count > Left())
      ChartDamaged(QStringLiteral("%1 of %2 bytes with %3 left")
                  .arg(QLatin1String(What))
                  .arg(Count)
                  .arg(Left()));
    return {Take(Count), static_cast<qsizetype>(Count)};
  }

  void Byte(std::uint8_t& Value) { Value = Raw<std::uint8_t>(); }
  // Any byte other than zero reads as true.
  void Bool(bool& Value) { Value = Raw<std::uint8_t>() != 0; }
  void Int32(std::int32_t& Value) { Value = Raw<std::int32_t>(); }
  double Double() { return Raw<double>(); }
  // Widened with its sign, which undoes the writer's cut to 8 bits: -12 is stored as 0xF4 and
  // comes back as -12. Values from -128 to 127 survive the round trip.
  void CursorByte(std::int16_t& Value) { Value = static_cast<std::int8_t>(Raw<std::uint8_t>()); }
  void Ansi(QString& Value) {
    const std::int32_t count = Raw<std::int32_t>();
    // A count of zero or less gives an empty text and takes no further bytes; it is not treated as
    // damage.
    Value = count <= 0 ? QString() : AnsiToWide(Block(count, "text").toByteArray());
  }
  QString Label() {
    const QByteArrayView bytes = Block(Raw<std::uint8_t>(), "label");
    return bytes.isEmpty() ? QString() : AnsiToWide(bytes.toByteArray());
  }
  void AxisValue(TAxisValue& Value) { Value.SetLow32(Raw<std::uint32_t>()); }
  void Marker(TChartImage& Image) {
    // Any eight bytes other than "NewChart" count as the old marker, and BorderVisible then keeps
    // the value it had.
    Image.NewChart = QByteArrayView(Take(8), 8) == "NewChart";
    if (Image.NewChart) Bool(Image.BorderVisible);
  }
  void Point(TPoint& Value) {
    Value.X = Raw<std::int32_t>();
    Value.Y = Raw<std::int32_t>();
  }

 private:
  // A view only: the memory behind it must outlive this reader and the block readers made from it.
  QByteArrayView bytes_;
  std::int64_t position_ = 0;
};

// The order of the calls in this and the following visits is the stream format itself. Adding,
// dropping or moving a line changes what is written and also how existing streams are read.
template <typename Io>
void Visit(Io& io, TChartFont& Font) {
  io.Ansi(Font.Name);
  io.Int32(Font.Size);
  io.Byte(Font.Charset);
  io.Int32(Font.Color);
  io.Bool(Font.Bold);
  io.Bool(Font.Italic);
  io.Bool(Font.Underline);
  io.Bool(Font.StrikeOut);
}

template <typename Io>
void Visit(Io& io, TChartPen& Pen) {
  io.Int32(Pen.Color);
  io.Byte(Pen.Mode);
  io.Byte(Pen.Style);
  io.Bool(Pen.Visible);
  io.Int32(Pen.Width);
}

template <typename Io>
void Visit(Io& io, TChartTitle& Title) {
  io.Bool(Title.AdjustFrame);
  io.Byte(Title.Alignment);
  io.Int32(Title.BrushColor);
  io.Byte(Title.BrushStyle);
  io.Bool(Title.Visible);
  io.Ansi(Title.Text);
  Visit(io, Title.Font);
}

template <typename Io>
void Visit(Io& io, TChartWall& Wall) {
  io.Int32(Wall.BrushColor);
  io.Byte(Wall.BrushStyle);
  io.Int32(Wall.Color);
  Visit(io, Wall.Pen);
  io.Int32(Wall.Size);
}

template <typename Io>
void Visit(Io& io, TChartAxis& Axis) {
  io.Bool(Axis.Automatic);
  io.Bool(Axis.AutomaticMaximum);
  io.Bool(Axis.AutomaticMinimum);
  Visit(io, Axis.AxisPen);
  io.Ansi(Axis.ValuesFormat);
  io.Ansi(Axis.DateTimeFormat);
  io.Bool(Axis.ExactDateTime);
  Visit(io, Axis.Grid);
  io.Bool(Axis.GridCentered);
  io.AxisValue(Axis.DesiredIncrement);
  io.Bool(Axis.Inverted);
  io.Bool(Axis.Labels);
  io.Int32(Axis.LabelsAngle);
  Visit(io, Axis.LabelsFont);
  io.Bool(Axis.LabelsMultiLine);
  io.Bool(Axis.LabelsOnAxis);
  io.Int32(Axis.LabelsSeparation);
  io.Int32(Axis.LabelsSize);
  io.Byte(Axis.LabelStyle);
  io.Bool(Axis.Logarithmic);
  io.AxisValue(Axis.Maximum);
  io.AxisValue(Axis.Minimum);
  io.Int32(Axis.MinorTickCount);
  io.Int32(Axis.MinorTickLength);
  Visit(io, Axis.MinorTicks);
  io.Bool(Axis.RoundFirstLabel);
  io.Int32(Axis.TickInnerLength);
  io.Int32(Axis.TickLength);
  io.Bool(Axis.TickOnLabelsOnly);
  Visit(io, Axis.Ticks);
  Visit(io, Axis.TicksInner);
  io.Int32(Axis.TitleAngle);
  io.Ansi(Axis.TitleCaption);
  Visit(io, Axis.TitleFont);
  io.Int32(Axis.TitleSize);
  io.Bool(Axis.Visible);
}

template <typename Io>
void Visit(Io& io, TChartLegend& Legend) {
  io.Byte(Legend.Alignment);
  io.Int32(Legend.Color);
  io.Int32(Legend.ColorWidth);
  Visit(io, Legend.Frame);
  io.Int32(Legend.FirstValue);
  Visit(io, Legend.Font);
  Visit(io, Legend.DividingLines);
  io.Int32(Legend.HorizMargin);
  io.Bool(Legend.Inverted);
  io.Byte(Legend.LegendStyle);
  io.Bool(Legend.ResizeChart);
  io.Int32(Legend.ShadowColor);
  io.Int32(Legend.ShadowSize);
  io.Byte(Legend.TextStyle);
  io.Int32(Legend.TopLeftPos);
  io.Int32(Legend.VertMargin);
  io.Bool(Legend.Visible);
}

template <typename Io>
void Visit(Io& io, TView3DOptions& View) {
  io.Int32(View.Elevation);
  io.Int32(View.HorizOffset);
  io.Bool(View.Orthogonal);
  io.Int32(View.Rotation);
  io.Int32(View.Tilt);
  io.Int32(View.VertOffset);
  io.Int32(View.Zoom);
}

// The frame's and the legend's visibility are stored twice, first alone and again in their
// records; the second one read counts.
template <typename Io>
void Visit(Io& io, TChartImage& Image) {
  TChartSettings& s = Image.Settings;
  io.Int32(Image.Color);
  io.Bool(Image.Enabled);
  io.Bool(Image.Visible);
  io.Bool(s.View3D);
  io.Byte(Image.BevelOuter);
  io.Bool(s.AxisVisible);
  io.Bool(s.Legend.Visible);
  io.Int32(Image.Width);
  io.Int32(Image.Height);
  io.Bool(s.Frame.Visible);
  Visit(io, s.Title);
  Visit(io, s.Foot);
  io.Bool(s.View3DWalls);
  io.Bool(s.ClipPoints);
  io.Byte(s.FlagA);
  io.Byte(s.FlagB);
  io.Bool(s.AnimatedZoom);
  io.Int32(s.AnimatedZoomSteps);
  io.Bool(s.AutoSize);
  io.Int32(s.BackColor);
  Visit(io, s.BackWall);
  io.Byte(Image.BevelInner);
  io.Int32(Image.BevelWidth);
  io.Byte(s.BorderStyle);
  io.Int32(Image.BorderWidth);
  // The one field here whose presence depends on another value; what follows it starts a byte
  // later when the marker is "NewChart".
  io.Marker(Image);
  Visit(io, s.BottomAxis);
  Visit(io, s.BottomWall);
  io.Int32(s.Chart3DPercent);
  io.CursorByte(s.Cursor);
  Visit(io, s.DepthAxis);
  Visit(io, s.Frame);
  io.Byte(s.Gradient.Direction);
  io.Int32(s.Gradient.StartColor);
  io.Int32(s.Gradient.EndColor);
  io.Bool(s.Gradient.Visible);
  io.Ansi(Image.Hint);
  Visit(io, s.LeftAxis);
  Visit(io, s.LeftWall);
  Visit(io, s.Legend);
  io.Int32(s.MarginBottom);
  io.Int32(s.MarginLeft);
  io.Int32(s.MarginRight);
  io.Int32(s.MarginTop);
  io.Int32(s.MaxPointsPerPage);
  io.Bool(s.Monochrome);
  io.Int32(s.Page);
  Visit(io, s.RightAxis);
  io.Bool(s.ScaleLastPage);
  io.Bool(Image.ShowHint);
  Visit(io, s.TopAxis);
  Visit(io, s.View3DOptions);
}

// The series record after its type byte.
template <typename Io>
void Visit(Io& io, TChartSeries& Series) {
  TSeriesMarks& marks = Series.Marks();
  io.Bool(marks.Visible);
  io.Byte(marks.Style);
  io.Int32(marks.ArrowLength);
  Visit(io, marks.Arrow);
  io.Int32(marks.BackColor);
  io.Bool(marks.Clip);
  Visit(io, marks.Font);
  io.Bool(marks.BackTransparent);
  Visit(io, marks.Frame);
  io.Ansi(Series.PercentFormat);
  // The colour sits behind a getter and a setter, so it passes through a local variable. Reading
  // replaces the local before it is set; writing sets the value just fetched, which means that
  // saving also calls the setters of the live series. The title below works the same way.
  TColor color = Series.SeriesColor();
  io.Int32(color);
  Series.SetSeriesColor(color);
  io.Bool(Series.ShowInLegend);
  QString title = Series.Title();
  io.Ansi(title);
  Series.SetTitle(title);
  io.Ansi(Series.ValueFormat);
  io.Byte(Series.VertAxis);
  io.Byte(Series.FlagA);
  io.Byte(Series.FlagB);
  io.Byte(Series.FlagC);
  io.CursorByte(Series.Cursor);
  io.Byte(Series.HorizAxis);
}

// Every field has a fixed size, and their sum is MarkPositionBytes.
template <typename Io>
void Visit(Io& io, TSeriesMarkPosition& Position) {
  io.Point(Position.ArrowFrom);
  io.Point(Position.ArrowTo);
  io.Byte(Position.Custom);
  io.Int32(Position.Height);
  io.Point(Position.LeftTop);
  io.Int32(Position.Width);
}

// What of the chart record a chart stream cannot hold, or an empty text. The writer refuses what
// the reader would refuse, so that every stream written reads back.
QString ImageFault(const TChartImage& Image) {
  // The bevels are held as plain bytes and Apply casts them to TBevelCut, so values past the last
  // one accepted here must not get that far.
  if (Image.BevelOuter > bvSpace || Image.BevelInner > bvSpace) return QStringLiteral("bevel");
  const std::pair<std::int32_t, const char*> pixels[] = {{Image.Width, "width"},
                                                         {Image.Height, "height"},
                                                         {Image.BevelWidth, "bevel width"},
                                                         {Image.BorderWidth, "border width"}};
  for (const auto& [value, what] : pixels)
    if (!ChartStreamHolds(value)) return QStringLiteral("%1 %2").arg(QLatin1String(what)).arg(value);
  return QString();
}

// ---------------------------------------------------------------------------------------------
// Writing

TChartImage ImageOf(TCustomChart& Chart, TSize Size) {
  TChartImage image;
  image.Color = Chart.Color();
  image.Enabled = Chart.Enabled();
  image.Visible = Chart.Visible();
  image.BevelOuter = Chart.BevelOuter();
  image.Width = Size.cx;
  image.Height = Size.cy;
  image.BevelInner = Chart.BevelInner();
  image.BevelWidth = Chart.BevelWidth();
  image.BorderWidth = Chart.BorderWidth();
  if (auto* newChart = dynamic_cast<TNewChart*>(&Chart)) {
    image.NewChart = true;
    image.BorderVisible = newChart->BorderVisible();
  }
  image.Hint = Chart.Hint();
  image.ShowHint = Chart.ShowHint();
  image.Settings = Chart.Settings();
  return image;
}

// A record written into Scratch, then its size and bytes into Out.
template <typename Record>
void WriteBlock(TRecordWriter& Out, TMemoryStream& Scratch, Record&& WriteRecord) {
  Scratch.Clear();
  TChartOut record(&Scratch);
  WriteRecord(record);
  Out.Int32(static_cast<std::int32_t>(Scratch.Size()));
  Out.Bytes(Scratch.Memory(), Scratch.Size());
}

// The flags of a series' points: X values when they are not the point numbers, colours when a
// point has its own, mark positions when every point has one.
std::uint8_t PointFlags(TChartSeries& Series) {
  // Labels are flagged even when all are empty, because WritePoints stores a label for every point
  // without testing the flag.
  std::uint8_t flags = pfLabels;
  const TChartValueList& other = Series.HorizontalValues() ? Series.YValues() : Series.XValues();
  for (int i = 0; i < Series.Count(); ++i) {
    // A single deviation is enough to store the value for all points: 0, 1, 2 needs no flag, while
    // 0, 1, 3 sets it. The reader fills in the point number when the flag is missing.
    if (other.Value(i) != i) flags |= pfX;
    const TColor color = Series.PointColor(i);
    if (color != clDefault && color != Series.SeriesColor()) flags |= pfColors;
  }
  // A position list whose length differs from the point count is left out as a whole, which also
  // keeps the indexing in WritePoints within the list.
  if (Series.Count() > 0 && Series.Marks().Positions.size() == static_cast<size_t>(Series.Count()))
    flags |= pfMarkPositions;
  return flags;
}

void WritePoints(TStream* Stream, TChartSeries& Series) {
  TChartOut out(Stream);
  std::uint8_t flags = PointFlags(Series);
  out.Byte(flags);
  std::int32_t count = Series.Count();
  out.Int32(count);
  const TChartValueList& value = Series.MandatoryValueList();
  const TChartValueList& other = Series.HorizontalValues() ? Series.YValues() : Series.XValues();
  for (int i = 0; i < count; ++i) {
    // The order within a point is other value, main value, colour, label, further lists, mark
    // position. ReadPoints takes them in the same order, and with no sizes in between a difference
    // would shift everything after it.
    if (flags & pfX) out.Double(other.Value(i));
    out.Double(value.Value(i));
    if (flags & pfColors) {
      TColor color = Series.PointColor(i);
      out.Int32(color);
    }
    out.Label(Series.Label(i));
    // Lists 0 and 1 are the X and Y values already written above; the further ones start at 2.
    for (int list = 2; list < Series.ValueListCount(); ++list)
      out.Double(Series.ValueList(list).Value(i));
    if (flags & pfMarkPositions) Visit(out, Series.Marks().Positions[i]);
  }
}

// ---------------------------------------------------------------------------------------------
// Reading

struct TReadChart {
  TChartImage Image;
  std::vector<std::unique_ptr<TChartSeries>> Series;
};

void ReadPoints(TChartIn& In, TChartSeries& Series) {
  std::uint8_t flags;
  In.Byte(flags);
  std::int32_t count;
  In.Int32(count);
  const int further = Series.FurtherValueListCount();
  // The least a point can take, as a label may be just its length byte. With only pfLabels set and
  // no further lists that is 8 + 1 = 9, so 90 bytes left allow at most 10 points. The main value's
  // 8 bytes keep the divisor above zero, and the test comes before the lists reserve memory for
  // the claimed count.
  const std::int64_t pointBytes = 8 + (flags & pfX ? 8 : 0) + (flags & pfColors ? 4 : 0) +
                                  (flags & pfLabels ? 1 : 0) + 8 * further +
                                  (flags & pfMarkPositions ? MarkPositionBytes : 0);
  if (count < 0 || count > In.Left() / pointBytes)
    ChartDamaged(QStringLiteral("%1 points with %2 bytes left").arg(count).arg(In.Left()));
  TChartSeries::TPoints points;
  points.Lists.resize(static_cast<size_t>(Series.ValueListCount()));
  for (auto& list : points.Lists) list.reserve(static_cast<size_t>(count));
  // The value of a horizontal series is its X, and the other value its Y.
  auto& x = points.Lists[Series.HorizontalValues() ? 1 : 0];
  auto& value = points.Lists[Series.HorizontalValues() ? 0 : 1];
  std::vector<TSeriesMarkPosition> positions;
  for (int i = 0; i < count; ++i) {
    // Without pfX the other value is the point's number, counted from zero.
    x.push_back(flags & pfX ? In.Double() : i);
    value.push_back(In.Double());
    if (flags & pfColors) {
      points.Colors.resize(static_cast<size_t>(i), clDefault);
      In.Int32(points.Colors.emplace_back());
    }
    if (flags & pfLabels) {
      QString label = In.Label();
      // The label list stays empty until the first label with text, then is filled up with empty
      // ones to keep its indexes in step. For "", "", "C" nothing is stored until i = 2, where it
      // grows to two empty labels and then takes "C". A series without label texts ends with no
      // list at all.
      if (!label.isEmpty() || !points.Labels.empty()) {
        points.Labels.resize(static_cast<size_t>(i));
        points.Labels.push_back(std::move(label));
      }
    }
    for (int list = 2; list < Series.ValueListCount(); ++list)
      points.Lists[list].push_back(In.Double());
    if (flags & pfMarkPositions) Visit(In, positions.emplace_back());
  }
  if (!points.Labels.empty()) points.Labels.resize(static_cast<size_t>(count));
  Series.AssignPoints(std::move(points));
  Series.Marks().Positions = std::move(positions);
}

// Answers false when the stream is not a chart stream.
bool ReadChart(TChartIn& In, TReadChart& Chart) {
  // Only the low 16 bits, 0x3060, have to match; the upper half may differ. The length test comes
  // first so that a stream too short for a header answers false instead of throwing as damaged.
  if (In.Left() < 4 || (In.Raw<std::int32_t>() & 0xFFFF) != (ChartStreamHeader & 0xFFFF))
    return false;
  {
    // The record gets a reader limited to its own block. A field that runs past the block is
    // damage, while bytes left over at its end are skipped, because In already stands behind the
    // block.
    TChartIn record(In.Block(In.Raw<std::int32_t>(), "chart block"));
    Visit(record, Chart.Image);
    if (const QString fault = ImageFault(Chart.Image); !fault.isEmpty()) ChartDamaged(fault);
  }
  const std::int32_t count = In.Raw<std::int32_t>();
  // Each series needs at least the 4 bytes of its block size, so a count beyond that is refused
  // before the loop.
  if (count < 0 || count > In.Left() / 4)
    ChartDamaged(QStringLiteral("%1 series with %2 bytes left").arg(count).arg(In.Left()));
  int known = count;  // the series before the first unknown one
  for (int i = 0; i < count; ++i) {
    TChartIn record(In.Block(In.Raw<std::int32_t>(), "series block"));
    const auto kind = record.Raw<std::uint8_t>();
    // A series of unknown kind is skipped by its block size, but its points cannot be skipped, as
    // their length depends on the kind. Points are therefore read only for the series before it.
    // With kinds known, unknown, known, two series are created and only the first gets points. Up
    // to that index nothing was left out, so Chart.Series[i] is still the i-th stored series.
    if (kind >= ChartSeriesKindCount) {
      known = std::min(known, i);
      continue;
    }
    auto series = CreateChartSeries(static_cast<TChartSeriesKind>(kind));
    Visit(record, *series);
    Chart.Series.push_back(std::move(series));
  }
  // A stream that ends after the series blocks is accepted, and its series stay without points.
  if (In.Left() > 0)
    for (int i = 0; i < known; ++i) ReadPoints(In, *Chart.Series[i]);
  return true;
}

// Called only after the whole read has succeeded. The series are moved out of Read, so it cannot
// be applied a second time.
void Apply(TReadChart& Read, TCustomChart& Chart) {
  const TChartImage& image = Read.Image;
  Chart.SetColor(image.Color);
  Chart.SetEnabled(image.Enabled);
  Chart.SetVisible(image.Visible);
  Chart.SetBevelOuter(static_cast<TBevelCut>(image.BevelOuter));
  Chart.SetBevelInner(static_cast<TBevelCut>(image.BevelInner));
  Chart.SetBevelWidth(image.BevelWidth);
  Chart.SetBorderWidth(image.BorderWidth);
  // The chart takes the stored size but stays where it is; the stream holds no position.
  Chart.SetBounds(Chart.Left(), Chart.Top(), image.Width, image.Height);
  Chart.SetHint(image.Hint);
  Chart.SetShowHint(image.ShowHint);
  // Needs both a chart of that class and a stream with that marker; otherwise the chart keeps its
  // border setting.
  if (auto* newChart = dynamic_cast<TNewChart*>(&Chart); newChart && image.NewChart)
    newChart->SetBorderVisible(image.BorderVisible);
  Chart.SetSettings(image.Settings);
  Chart.ReplaceSeries(std::move(Read.Series));
}

}  // namespace

void SaveChartToStream(TCustomChart* Chart, TStream* Stream) {
  SaveChartToStream(Chart, Stream, TSize{Chart->Width(), Chart->Height()});
}

void SaveChartToStream(TCustomChart* Chart, TStream* Stream, TSize Size) {
  TChartImage image = ImageOf(*Chart, Size);
  // Checked before the first write, so a refused chart leaves the stream unchanged.
  if (const QString fault = ImageFault(image); !fault.isEmpty())
    throw EWriteError(QStringLiteral("A chart stream cannot hold the chart's %1").arg(fault));
  TRecordWriter out(Stream);
  out.Int32(ChartStreamHeader);
  TMemoryStream scratch;
  WriteBlock(out, scratch, [&](TChartOut& record) { Visit(record, image); });
  out.Int32(Chart->SeriesCount());
  for (int i = 0; i < Chart->SeriesCount(); ++i) {
    TChartSeries& series = *Chart->Series(i);
    WriteBlock(out, scratch, [&](TChartOut& record) {
      // The kind comes first inside the block, where a reader can look at it and still pass over
      // the rest by the block's size.
      std::uint8_t kind = series.Kind();
      record.Byte(kind);
      Visit(record, series);
    });
  }
  // Points come after all the blocks, in series order and without a size before them.
  for (int i = 0; i < Chart->SeriesCount(); ++i) WritePoints(Stream, *Chart->Series(i));
}

// Reads from the current position. If no chart stream starts there, the position is put back and
// the chart stays unchanged, without an exception; a damaged one throws EReadError before the
// chart is touched.
void LoadChartFromStream(TCustomChart* Chart, TStream* Stream) {
  const std::int64_t start = Stream->Position();
  const std::int64_t size = std::max<std::int64_t>(0, Stream->Size() - start);
  QByteArray held;
  QByteArrayView bytes;
  // A memory stream is parsed in place, without a copy. Any other stream is read to its end into
  // held, which has to stay alive as long as the reader uses it.
  if (auto* memory = dynamic_cast<TMemoryStream*>(Stream)) {
    bytes = QByteArrayView(static_cast<const char*>(memory->Memory()) + start, size);
  } else {
    held.resize(size);
    Stream->ReadBuffer(held.data(), size);
    bytes = held;
  }
  TChartIn in(bytes);
  TReadChart read;
  const bool chart = ReadChart(in, read);
  // Reading ahead may have moved the stream to its end, so the position is set to just behind what
  // the parser used.
  Stream->SetPosition(start + (chart ? in.Position() : 0));
  if (chart) Apply(read, *Chart);
}

void SaveChartToFile(TCustomChart* Chart, const QString& FileName) {
  // The stream is built in memory first, so a chart that cannot be stored throws before the file
  // is written.
  TMemoryStream bytes;
  SaveChartToStream(Chart, &bytes);
  bytes.SaveToFile(FileName);
}

// A file that does not start with a chart header leaves the chart as it was and raises no error.
void LoadChartFromFile(TCustomChart* Chart, const QString& FileName) {
  TFileStream file(FileName, fmOpenRead | fmShareDenyWrite);
  LoadChartFromStream(Chart, &file);
}

}  // namespace qel
