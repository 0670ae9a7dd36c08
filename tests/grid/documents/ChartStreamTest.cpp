// The chart stream: its bytes field by field, round trips, and damaged streams.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <functional>
#include <random>

#include "DocumentTestSupport.h"
#include "grid/documents/QelChart.h"
#include "platform/core/AnsiText.h"
#include "platform/core/Exceptions.h"

namespace qel {
namespace {

using testing::Bytes;

// The fields of the stream as the format lists them, with the values a new chart holds.
struct ChartBytes : Bytes {
  // Each of these five hides the method of the same name in Bytes, which returns Bytes& and would
  // end a chain before font(), pen() or any other method that only ChartBytes has.
  ChartBytes& u8(int v) { return Chain(Bytes::u8(v)); }
  ChartBytes& i32(std::int32_t v) { return Chain(Bytes::i32(v)); }
  ChartBytes& f64(double v) { return Chain(Bytes::f64(v)); }
  ChartBytes& raw(const QByteArray& v) { return Chain(Bytes::raw(v)); }
  ChartBytes& ansi(const QByteArray& v) { return Chain(Bytes::ansi(v)); }
  // Size 8, charset 1 and colour 0, then four style bytes, all off. The name goes out through
  // ansi(), so it has its length in front: 5 for "Arial".
  ChartBytes& font() {
    ansi("Arial").i32(8).u8(1).i32(0);
    u8(0).u8(0).u8(0).u8(0);
    return *this;
  }
  // A pen is 11 bytes: colour 4, then three single bytes, then a width of 4. The byte of value 4
  // is the same in every pen of a new chart, so it is no parameter.
  ChartBytes& pen(std::int32_t color, int style = 0, int visible = 1) {
    i32(color).u8(4).u8(style).u8(visible).i32(1);
    return *this;
  }
  ChartBytes& title() {
    u8(1).u8(2).i32(0xFFFFFF).u8(1).u8(1).ansi("");
    return font();
  }
  ChartBytes& wall(int penVisible) {
    i32(0xFFFFFF).u8(0).i32(0x1FFFFFFF);
    pen(0, 0, penVisible).i32(0);
    return *this;
  }
  // Maximum: the four stored bytes of the maximum.
  ChartBytes& axis(std::uint32_t maximum = 0) {
    // The maximum is cast to a signed number only to fit i32(). The bits stay the same, so
    // 0xDEADBEEF goes out as EF BE AD DE.
    u8(1).u8(1).u8(1);
    pen(0).ansi("#,##0.###").ansi("").u8(1);
    pen(0x808080, 2).u8(0).i32(0).u8(0).u8(1).i32(0);
    font().u8(0).u8(1).i32(10).i32(0).u8(0).u8(0);
    i32(static_cast<std::int32_t>(maximum)).i32(0).i32(3).i32(2);
    pen(0).u8(1).i32(0).i32(4).u8(1);
    pen(0).pen(0).i32(0).ansi("");
    font().i32(0).u8(1);
    return *this;
  }
  ChartBytes& legend() {
    u8(1).i32(0xFFFFFF).i32(12);
    pen(0).i32(0);
    font().pen(0, 0, 0).i32(0).u8(0).u8(0).u8(1).i32(0).i32(3).u8(0).i32(10).i32(0).u8(1);
    return *this;
  }
  // The chart record of a new TQelChart.
  ChartBytes& chart(const QByteArray& marker, std::uint32_t leftMaximum = 0) {
    // The order of the calls is the format itself, so a field added or moved here shifts every
    // byte after it. The marker stands in the middle of the record without a length of its own,
    // and leftMaximum reaches only the third of the five axes.
    i32(0xFFFFFF).u8(1).u8(1).u8(1).u8(0).u8(1).u8(1).i32(185).i32(105).u8(1);
    title().title();
    u8(1).u8(1).u8(0).u8(0).u8(0).i32(8).u8(0).i32(static_cast<std::int32_t>(0x8000000F));
    wall(0).u8(0).i32(1).u8(0).i32(0).raw(marker);
    axis().wall(1).i32(15).u8(0).axis().pen(0);
    u8(0).i32(0xFFFFFF).i32(0x00FFFF).u8(0).ansi("");
    axis(leftMaximum).wall(1).legend();
    i32(4).i32(3).i32(3).i32(4).i32(0).u8(0).i32(1);
    axis().u8(1).u8(0).axis();
    i32(345).i32(0).u8(1).i32(345).i32(0).i32(0).i32(100);
    return *this;
  }
  // The record of a new series of the kind, titled.
  ChartBytes& series(int kind, const QByteArray& title) {
    // The kind is the first byte of the record. The test of an unknown kind relies on that when it
    // overwrites a single byte of a saved stream.
    u8(kind).u8(0).u8(2).i32(8).pen(0xFFFFFF).i32(0x80FFFF).u8(0);
    font().u8(0).pen(0).ansi("##0.## %").i32(0x0000FF).u8(1).ansi(title).ansi("#,##0.###");
    u8(0).u8(0).u8(0).u8(0).u8(0).u8(1);
    return *this;
  }
  // The length counts the record alone, not its own four bytes, so a reader that has read it can
  // jump to the end of the block.
  ChartBytes& block(const ChartBytes& record) {
    i32(static_cast<std::int32_t>(record.b.size())).raw(record.b);
    return *this;
  }

 private:
  // The argument has already appended its bytes by the time this runs. It is ignored, and only the
  // type of the returned reference matters.
  ChartBytes& Chain(Bytes&) { return *this; }
};

QByteArray Saved(TCustomChart& chart) {
  TMemoryStream out;
  SaveChartToStream(&chart, &out);
  return out.ToByteArray();
}

QByteArray Saved(TQelChart& chart) { return Saved(*chart.Chart()); }

void Load(TQelChart& chart, const QByteArray& bytes) {
  TStringStream in(bytes);
  chart.LoadFromStream(&in);
}

// The stream starts with the four bytes 60 30 20 01, then the length of the chart record at offset
// 4 and the record from offset 8. What follows the record is left to the caller to append.
QByteArray Header(const QByteArray& marker, std::uint32_t leftMaximum = 0) {
  ChartBytes record;
  record.chart(marker, leftMaximum);
  ChartBytes out;
  out.i32(0x01203060).block(record);
  return out.b;
}

// The last byte is the border flag, on for a new chart. "OldChart" streams end their marker
// without it, so their chart record is one byte shorter.
const QByteArray NewChartMarker = QByteArray("NewChart") + '\1';

struct LayoutCase {
  const char* name;
  std::function<void(TQelChart&)> build;
  QByteArray series;  // the count, the series blocks and the value sections
};

// Only the series record is wrapped in a block. The points follow it bare, with no length, and can
// be found only by reading everything before them.
ChartBytes SeriesPart(int kind, const QByteArray& title, const ChartBytes& points) {
  ChartBytes record;
  record.series(kind, title);
  ChartBytes out;
  out.i32(1).block(record).raw(points.b);
  return out;
}

TEST(ChartStream, BytesFollowTheFieldsOfTheFormat) {
  const QByteArray chinese = WideToAnsi(QString(150, QChar(0x4E2D)));  // 300 bytes
  // The label case needs a code page with two bytes to this character. A label's length is one
  // byte, so 255 is its ceiling; 255 would split the 128th character, and 127 whole ones make 254.
  ASSERT_EQ(chinese.size(), 300);
  // The byte before the point count tells which fields each point has: 4 for the value alone, 5
  // when X values are stored too, 6 when colours are. A point's own order is X, value, colour,
  // label, and then the further values of its kind.
  const LayoutCase cases[] = {
      {"empty chart", [](TQelChart&) {}, ChartBytes().i32(0).b},
      {"default colours and a label of length 0",
       [](TQelChart& c) {
         TQelSeries* s = c.AddSeries(stLine);
         s->SetTitle(QStringLiteral("s"));
         s->Add(1.5, QStringLiteral("a"));
         s->Add(2.5, {}, 0x0000FF);  // the series colour is no colour of its own
       },
       SeriesPart(0, "s", ChartBytes().u8(4).i32(2).f64(1.5).u8(1).raw("a").f64(2.5).u8(0)).b},
      {"a point of its own colour",
       [](TQelChart& c) {
         TQelSeries* s = c.AddSeries(stVertBar);
         s->Add(1, {});
         // One point with its own colour makes the stream hold a colour for both. The first point
         // has none and goes out as 0x20000000.
         s->Add(2, {}, 0x00FF00);
       },
       SeriesPart(3, "",
                  ChartBytes().u8(6).i32(2).f64(1).i32(0x20000000).u8(0).f64(2).i32(0x00FF00).u8(0))
           .b},
      {"a label of 300 bytes keeps 254, whole characters",
       [&](TQelChart& c) { c.AddSeries(stPie)->Add(3, AnsiToWide(chinese)); },
       SeriesPart(5, "", ChartBytes().u8(4).i32(1).f64(3).u8(254).raw(chinese.left(254))).b},
      {"a horizontal bar stores its values on the X side",
       [](TQelChart& c) { c.AddSeries(stHorzBar)->Add(7); },
       SeriesPart(4, "", ChartBytes().u8(4).i32(1).f64(7).u8(0)).b},
      {"X values that are not the point numbers",
       [](TQelChart& c) { c.AddSeries(stPoint)->AddXY(0.5, 9); },
       SeriesPart(2, "", ChartBytes().u8(5).i32(1).f64(0.5).f64(9).u8(0)).b},
      {"the further values of an arrow",
       [](TQelChart& c) { c.AddSeries(stArrows)->AddArrow(0, 1, 2, 3); },
       SeriesPart(8, "", ChartBytes().u8(4).i32(1).f64(1).u8(0).f64(2).f64(3)).b},
      {"the further values of a Gantt bar",
       [](TQelChart& c) { c.AddSeries(stGantt)->AddGantt(0, 4, 2); },
       SeriesPart(9, "", ChartBytes().u8(4).i32(1).f64(2).u8(0).f64(4).f64(-1)).b},
      {"the radius of a bubble", [](TQelChart& c) { c.AddSeries(stBubble)->AddBubble(0, 5, 6); },
       SeriesPart(10, "", ChartBytes().u8(4).i32(1).f64(5).u8(0).f64(6)).b},
  };
  // Each case is checked in both directions against bytes built by hand. A mistake made alike in
  // writing and reading would survive a round trip, but not this comparison.
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(c.name);
    TQelChart chart;
    c.build(chart);
    const QByteArray expected = Header(NewChartMarker) + c.series;
    // Difference() gives a null string for equal arrays, and otherwise the offset and the bytes
    // around it, which is easier to read than two whole streams.
    EXPECT_EQ(testing::Difference(Saved(chart), expected), QString());
    TQelChart loaded;
    Load(loaded, expected);
    EXPECT_EQ(Saved(loaded), expected);
  }
}

TEST(ChartStream, HorizontalBarsReadTheirValuesBackOnTheXSide) {
  TQelChart chart;
  chart.AddSeries(stHorzBar)->Add(7);
  TQelChart loaded;
  Load(loaded, Saved(chart));
  ASSERT_EQ(loaded.SeriesCount(), 1);
  EXPECT_EQ(loaded.Series(0)->XValues().Value(0), 7);
  // No second coordinate is stored for this point, so Y comes back as the point's number, which is
  // 0.
  EXPECT_EQ(loaded.Series(0)->YValues().Value(0), 0);
}

TEST(ChartStream, AxisValuesKeepTheirStoredBytesAndScaleByThemselves) {
  const QByteArray stored = Header(NewChartMarker, 0xDEADBEEF) + ChartBytes().i32(0).b;
  TQelChart chart;
  Load(chart, stored);
  const TAxisValue& maximum = chart.Chart()->Settings().LeftAxis.Maximum;
  // The stream has only half of the eight bytes of a double. After loading, the axis therefore
  // holds bits to write back, but no value it could scale by.
  EXPECT_FALSE(maximum.Known());
  EXPECT_EQ(maximum.Low32(), 0xDEADBEEFu);
  EXPECT_EQ(Saved(chart), stored);
  // A value the application sets is written as its low 32 bits.
  chart.Chart()->Settings().LeftAxis.Maximum.SetValue(1.5);  // 0x3FF8000000000000
  // The low half of 1.5 is all zeros, so the expected stream is the one with a maximum of 0, and
  // nothing of 0xDEADBEEF may remain.
  EXPECT_EQ(Saved(chart), Header(NewChartMarker, 0) + ChartBytes().i32(0).b);
}

TEST(ChartStream, APlainChartLoadsIntoANewChartWithoutTouchingItsBorder) {
  TChart plain(nullptr);
  // These settings bring a bare TChart to the values that ChartBytes::chart() lists, such as 185
  // by 105 and no back wall pen. The two streams then differ only in their markers.
  plain.SetBounds(0, 0, 185, 105);
  plain.SetColor(clWhite);
  plain.SetBevelOuter(bvNone);
  plain.Settings().BackWall.Pen.Visible = false;
  const QByteArray stored = Saved(plain);
  EXPECT_EQ(stored, Header("OldChart") + ChartBytes().i32(0).b);
  TQelChart chart;
  // The border is switched off first, because a load that set it to the default of a new chart
  // would otherwise go unnoticed.
  chart.SetBorderVisible(false);
  Load(chart, stored);
  EXPECT_FALSE(chart.BorderVisible());
  // The other way the border flag is passed over.
  TChart other(nullptr);
  TStringStream in(Header(NewChartMarker) + ChartBytes().i32(0).b);
  LoadChartFromStream(&other, &in);
  // The marker written follows the class of the chart being saved, not the stream it was loaded
  // from: "NewChart" came in and "OldChart" goes out.
  EXPECT_EQ(Saved(other), stored);
}

// A chart of every kind with points of random values, labels, colours and marks.
void FillRandomly(TQelChart& chart, unsigned seed) {
  // The standard fixes the output of mt19937, so a seed gives the same chart everywhere. The
  // distributions of the library are not fixed that way, hence the plain remainder in pick().
  // Adding or moving a draw changes every chart built after it.
  std::mt19937 random(seed);
  auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  chart.SetColor(static_cast<TColor>(random() & 0xFFFFFF));
  chart.SetView3D(pick(2));
  chart.SetGradientVisible(pick(2));
  chart.SetGradientDirection(static_cast<TQelGradientDirection>(pick(10)));
  chart.SetHorzGridLineWidth(pick(5));
  chart.Title().SetText(QStringLiteral("标题 %1").arg(seed));
  // Thirds rarely end in zero bits, so the low 32 bits that the stream keeps are mostly not zero
  // here, and losing them would show.
  chart.Chart()->Settings().LeftAxis.Minimum.SetValue(-pick(100) / 3.0);
  chart.Chart()->Settings().Legend.ShadowSize = pick(9);
  for (int s = 0, n = 1 + pick(5); s < n; ++s) {
    // The kinds run from 0 to 10. The value 11 is the first unknown one, which another test uses.
    TQelSeries* series = chart.AddSeries(static_cast<TSeriesType>(pick(11)));
    series->SetTitle(QStringLiteral("序列%1").arg(s));
    series->SetMarkVisible(pick(2));
    // The values run from -128 to 127, the range of one signed byte, although the field itself has
    // 16 bits.
    series->ChartSeries()->Cursor = static_cast<std::int16_t>(pick(256) - 128);
    // Between 0 and 39 points, so series without points occur as well.
    for (int p = 0, points = pick(40); p < points; ++p) {
      const TColor color = pick(4) == 0 ? static_cast<TColor>(random() & 0xFFFFFF) : clDefault;
      const QString label = pick(3) == 0 ? QString() : QStringLiteral("点%1").arg(random());
      TChartPoint point{.X = pick(2) ? p : random() / 7.0,
                        .Y = random() / 3.0 - 1e9,
                        .Label = label,
                        .Color = color};
      // Two values are as many as any kind in the layout cases stores beyond its point, as arrows
      // and Gantt bars do.
      const double further[] = {random() / 5.0, random() / 11.0};
      series->ChartSeries()->AddPoint(point, further);
    }
  }
}

// The settings as a read chart holds them: the axes' values only as their stored bits.
TChartSettings StoredForm(TChartSettings settings) {
  // Setting a value from its own low half drops the rest, as a trip through the stream does. The
  // settings are a copy, so the caller's chart keeps its full values.
  for (TChartAxis* axis : {&settings.BottomAxis, &settings.DepthAxis, &settings.LeftAxis,
                           &settings.RightAxis, &settings.TopAxis})
    for (TAxisValue* value : {&axis->DesiredIncrement, &axis->Maximum, &axis->Minimum})
      value->SetLow32(value->Low32());
  return settings;
}

TEST(ChartStream, ChartsOfEveryKindReadBackAsTheyWereWritten) {
  for (unsigned seed = 1; seed <= 40; ++seed) {
    SCOPED_TRACE(seed);
    TQelChart chart;
    FillRandomly(chart, seed);
    const QByteArray stored = Saved(chart);
    TQelChart loaded;
    Load(loaded, stored);
    ASSERT_EQ(loaded.SeriesCount(), chart.SeriesCount());
    // Compared directly, the two would differ, since FillRandomly() gives the left axis a full
    // minimum and the loaded chart has only its low half.
    EXPECT_TRUE(loaded.Chart()->Settings() == StoredForm(chart.Chart()->Settings()));
    EXPECT_EQ(loaded.Color(), chart.Color());
    for (int s = 0; s < chart.SeriesCount(); ++s) {
      const TChartSeries& a = *chart.Series(s)->ChartSeries();
      const TChartSeries& b = *loaded.Series(s)->ChartSeries();
      ASSERT_EQ(b.Kind(), a.Kind());
      ASSERT_EQ(b.Count(), a.Count());
      EXPECT_EQ(b.Title(), a.Title());
      EXPECT_EQ(b.Cursor, a.Cursor);
      for (int p = 0; p < a.Count(); ++p) {
        for (int list = 0; list < a.ValueListCount(); ++list)
          ASSERT_EQ(b.ValueList(list).Value(p), a.ValueList(list).Value(p))
              << "point " << p << " list " << list;
        EXPECT_EQ(b.Label(p), a.Label(p));
        EXPECT_EQ(b.ValueColor(p), a.ValueColor(p));
      }
    }
    EXPECT_EQ(Saved(loaded), stored);
  }
}

TEST(ChartStream, AStreamCutShortRaisesAndLeavesTheChartAsItWas) {
  TQelChart source;
  FillRandomly(source, 7);
  const QByteArray stored = Saved(source);
  TQelChart before;
  FillRandomly(before, 99);
  const QByteArray beforeBytes = Saved(before);
  int refused = 0;
  // Every proper prefix of the stream is tried, each on a fresh chart that already has content, so
  // that a half-finished load would be visible.
  for (int length = 0; length < stored.size(); ++length) {
    TQelChart chart;
    Load(chart, beforeBytes);
    try {
      Load(chart, stored.left(length));
      // An empty stream and a short header are no chart stream; a stream may end where the
      // series blocks end, and its series then have no points.
      EXPECT_TRUE(length < 4 || chart.SeriesCount() == source.SeriesCount()) << length;
      for (int i = 0; length >= 4 && i < chart.SeriesCount(); ++i)
        EXPECT_EQ(chart.Series(i)->Count(), 0) << length;
    } catch (const EReadError&) {
      ++refused;
      ASSERT_EQ(Saved(chart), beforeBytes) << length;
    }
  }
  // Of all lengths from 0 to size - 1, the four below 4 are passed over, and the one at the end of
  // the series blocks is accepted. A stream of 1000 bytes is thus refused at 995 lengths.
  EXPECT_EQ(refused, stored.size() - 4 - 1);
}

TEST(ChartStream, ASeriesOfAnUnknownKindIsSkippedWithThePointsFromItsOwnOn) {
  TQelChart chart;
  for (TSeriesType type : {stLine, stPie, stArea}) chart.AddSeries(type)->Add(1);
  QByteArray stored = Saved(chart);
  // The second series block's type byte.
  const qsizetype chartBlock = 8 + qFromLittleEndian<std::int32_t>(stored.constData() + 4);
  // After the chart record come the series count (4 bytes), the first block's length (4) and its
  // record, then the second block's length (4). The byte after that is the second kind.
  const qsizetype second =
      chartBlock + 4 + 4 + qFromLittleEndian<std::int32_t>(stored.constData() + chartBlock + 4) + 4;
  // The pie's kind is 5. Finding it here proves the offset before the byte is overwritten.
  ASSERT_EQ(stored[second], 5);
  stored[second] = 11;
  TQelChart loaded;
  Load(loaded, stored);
  ASSERT_EQ(loaded.SeriesCount(), 2);
  EXPECT_EQ(loaded.Series(0)->SeriesType(), stLine);
  EXPECT_EQ(loaded.Series(0)->Count(), 1);
  EXPECT_EQ(loaded.Series(1)->SeriesType(), stArea);
  // The area series has its own block and is kept. Its points lie behind those of the unknown
  // series, which carry no length to skip them by.
  EXPECT_EQ(loaded.Series(1)->Count(), 0);
}

TEST(ChartStream, CountsThatClaimMoreThanTheStreamHoldsAreRefused) {
  const QByteArray head = Header(NewChartMarker);
  ChartBytes line;
  line.series(0, "");
  // In order, the false claims are the length of the chart record, the number of series, the
  // length of a series block, a huge and a negative number of points, and a label of 200 bytes
  // with one byte present.
  const QByteArray cases[] = {
      ChartBytes().i32(0x01203060).i32(0x7FFFFFFF).b,
      head + ChartBytes().i32(0x7FFFFFFF).b,
      head + ChartBytes().i32(1).i32(0x7FFFFFF0).b,
      head + ChartBytes().i32(1).block(line).u8(4).i32(0x7FFFFFFF).f64(1).u8(0).b,
      head + ChartBytes().i32(1).block(line).u8(4).i32(-1).b,
      head + ChartBytes().i32(1).block(line).u8(4).i32(1).f64(1).u8(200).raw("x").b,
  };
  for (const QByteArray& bytes : cases) {
    TQelChart chart;
    EXPECT_THROW(Load(chart, bytes), EReadError);
    // In the last three cases the series block itself is whole, and still no series may appear in
    // the chart.
    EXPECT_EQ(chart.SeriesCount(), 0);
  }
}

TEST(ChartStream, AStreamOfAnotherKindIsPassedOverAndTheRestOfALongerStreamStays) {
  TQelChart chart;
  chart.AddSeries(stLine)->Add(4);
  const QByteArray before = Saved(chart);
  // The inputs are nothing, half a header, and a whole header with a wrong first byte. The last
  // literal is split because "abc" are hex digits and would be read as part of the \x01 escape.
  for (const QByteArray& other : {QByteArray(), QByteArray("\x60\x30", 2),
                                  QByteArray("\x61\x30\x20\x01"
                                             "abc",
                                             7)}) {
    TStringStream in(other);
    chart.LoadFromStream(&in);
    // The bytes looked at are given back, so a caller can try to read the stream as something
    // else.
    EXPECT_EQ(in.Position(), 0);
    EXPECT_EQ(Saved(chart), before);
  }
  // Any header whose low half is the chart stream's is taken.
  QByteArray stream = before + "tail";
  // Byte 3 is the highest of the little-endian header, which becomes 0x7F203060 and keeps its low
  // half 0x3060.
  stream[3] = 0x7F;
  TStringStream in(stream);
  TQelChart loaded;
  loaded.LoadFromStream(&in);
  EXPECT_EQ(in.Position(), before.size());
  // The altered header byte is not remembered: saving writes the usual header again.
  EXPECT_EQ(Saved(loaded), before);
}

TEST(ChartStream, FilesHoldTheStreamAndAMissingFileRaises) {
  // The process number keeps test runs at the same time from sharing a file in the common
  // temporary folder.
  const QString name = QDir::temp().filePath(
      QStringLiteral("qel-chart-%1.bin").arg(QCoreApplication::applicationPid()));
  TQelChart chart;
  chart.AddSeries(stBubble)->AddBubble(1, 2, 3);
  SaveChartToFile(chart.Chart(), name);
  TQelChart loaded;
  LoadChartFromFile(loaded.Chart(), name);
  EXPECT_EQ(Saved(*loaded.Chart()), Saved(chart));
  // Removing the file cleans up and also makes the same name the missing file of the next check.
  QFile::remove(name);
  EXPECT_THROW(LoadChartFromFile(loaded.Chart(), name), EFOpenError);
}

}  // namespace
}  // namespace qel
