// The picture class: settings, assignment, optimisation, frames from bitmaps, rendering and
// its place in the library's picture system.
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "GifTestSupport.h"
#include "platform/drawing/Picture.h"

namespace qel {
namespace {

using namespace giftest;

// Appends a graphic control extension to the frame and returns it. The raw pointer goes into the
// frame's extension list and is not deleted here. A negative transparent value means that neither
// the index nor the flag is set, so the frame stays opaque.
TGIFGraphicControlExtension* AddControl(TGIFSubImage* frame, int delay, TDisposalMethod disposal,
                                        int transparent = -1) {
  auto* gce = new TGIFGraphicControlExtension(frame);
  frame->Extensions().Add(gce);
  gce->SetDelay(static_cast<uint16_t>(delay));
  gce->SetDisposal(disposal);
  if (transparent >= 0) {
    gce->SetTransparentColorIndex(static_cast<uint8_t>(transparent));
    gce->SetTransparent(true);
  }
  return gce;
}

// Speed is clamped to 0..1000, while reduction bits outside 3..8 raise an error. The boundary
// values 2, 3, 8 and 9 pin both ends of that range.
TEST(GIFPicture, SettingsAreClampedOrRefused) {
  TGIFPicture image;
  image.SetAnimationSpeed(-5);
  EXPECT_EQ(image.AnimationSpeed(), 0);
  image.SetAnimationSpeed(5000);
  EXPECT_EQ(image.AnimationSpeed(), 1000);
  EXPECT_EQ(ErrorOf([&] { image.SetReductionBits(2); }), "Invalid Bits Per Pixel value");
  EXPECT_EQ(ErrorOf([&] { image.SetReductionBits(9); }), "Invalid Bits Per Pixel value");
  image.SetReductionBits(3);
  image.SetReductionBits(8);
  EXPECT_EQ(image.ReductionBits(), 8);
  EXPECT_EQ(image.DrawOptions().ToBits(), 0x060F);

  // The single frame fills the 20 x 10 screen, so 19 and 9 are each one short of what it needs. A
  // refused width must leave the old one in place, and growing is allowed.
  auto framed = MakeImage(20, 10, 4);
  EXPECT_EQ(ErrorOf([&] { framed->SetWidth(19); }), "Image width too small for contained frames");
  EXPECT_EQ(ErrorOf([&] { framed->SetHeight(9); }), "Image height too small for contained frames");
  EXPECT_EQ(framed->Width(), 20);
  framed->SetWidth(30);
  EXPECT_EQ(framed->Width(), 30);
  // Sizes beyond what the file's 16-bit fields hold.
  EXPECT_EQ(ErrorOf([&] { framed->SetWidth(70000); }), "Invalid image dimensions");
  // 65530 on its own still fits in 16 bits. It is the frame's right edge, 65530 + 20 = 65550, that
  // passes 65535, and the old position has to survive the refusal.
  EXPECT_EQ(ErrorOf([&] { framed->Images()[0]->SetLeft(65530); }), "Invalid image dimensions");
  EXPECT_EQ(framed->Images()[0]->Left(), 0);
}

TEST(GIFPicture, PaletteComesFromTheTablesAndPackMovesALonelyTableUp) {
  TGIFPicture image;
  const std::vector<TColor> local = {clRed, clLime, clBlue};
  // Only the frame has a table here, so the picture's palette must come from it. Pack then moves
  // the three colours to the global table and leaves the local one empty, without changing what
  // index 1 means.
  AddFrame(image, 0, 0, 3, 1, {0, 1, 2}, &local);
  EXPECT_EQ(image.Palette().Count(), 3);
  image.Pack();
  EXPECT_EQ(image.ColorMap().Count(), 3);
  EXPECT_EQ(image.Images()[0]->ColorMap().Count(), 0);
  EXPECT_EQ(image.Palette().ColorAt(1), clLime);

  TGIFPicture bare;
  // A frame may hold pixel indexes with no table to look them up in. The error comes only when its
  // bitmap is asked for.
  AddFrame(bare, 0, 0, 2, 1, {0, 0});
  EXPECT_EQ(ErrorOf([&] { bare.Images()[0]->Bitmap(); }), "No global or local color table defined");
}

TEST(GIFPicture, AssignCopiesFramesAndLeavesNoBorrowedEvents) {
  auto source = MakeImage(8, 6, 16);
  AddControl(source->Images()[0], 7, dmBackground, 3);
  source->OnWarning = [](TObject*, TGIFSeverity, const QString&) {};
  // Counts the calls that reach the source's own handler. Copying reports progress through it, so
  // the count must rise, yet the handler must not stay behind in the copy.
  int progressCalls = 0;
  source->OnProgress = [&](TObject*, TProgressStage, uint8_t, bool, const TRect&, const QString&) {
    ++progressCalls;
  };
  TGIFPicture copy;
  // Set before Assign to show that the target keeps its own compression instead of taking the
  // source's.
  copy.SetCompression(gcRLE);
  copy.Assign(source.get());
  EXPECT_FALSE(copy.OnWarning);
  EXPECT_FALSE(copy.OnProgress);
  EXPECT_GT(progressCalls, 0);
  EXPECT_EQ(copy.Compression(), gcRLE);
  ASSERT_EQ(copy.Images().Count(), 1);
  EXPECT_TRUE(copy.Images()[0]->Transparent());
  EXPECT_EQ(copy.Images()[0]->GraphicControlExtension()->Delay(), 7);
  // The encoder affects the bytes written, so it must match the source's before the two files can
  // be compared. Equal bytes then show that pixels, tables and extensions were all copied.
  copy.SetCompression(gcLZW);
  EXPECT_EQ(Save(copy), Save(*source));
}

// The same reduction is refused with ooReduceColors alone and accepted once ooCleanup is added.
// ErrorOf gives "no error" when the call throws nothing.
TEST(GIFPicture, OptimizeRefusesAPaletteReductionUnlessCleaningUp) {
  auto image = MakeImage(4, 4, 4);
  EXPECT_EQ(ErrorOf([&] { image->Optimize({ooReduceColors}, rmPalette, dmNearest, 8); }),
            "Invalid reduction method");
  EXPECT_EQ(ErrorOf([&] { image->Optimize({ooReduceColors, ooCleanup}, rmPalette, dmNearest, 8); }),
            "no error");
}

// Three frames go in and two come out: the second shrinks to the block that changed, and the
// third, which shows nothing, is removed with its time handed to the frame before it.
TEST(GIFPicture, OptimizeCropsMergesAndCleansUp) {
  TGIFPicture image;
  for (TColor color : {clBlack, clRed, clGreen, clBlue}) image.ColorMap().Add(color);
  std::vector<uint8_t> background(100, 1);
  TGIFSubImage* first = AddFrame(image, 0, 0, 10, 10, background);
  first->Extensions().Add(new TGIFCommentExtension(first));
  AddControl(first, 10, dmNone);
  // The second frame repeats the first except for a 2 x 2 block.
  std::vector<uint8_t> second = background;
  // With rows of 10 pixels, indexes 44, 45, 54 and 55 are the points (4, 4), (5, 4), (4, 5) and
  // (5, 5), which gives the cropped rectangle (4, 4, 6, 6) expected below.
  second[44] = second[45] = second[54] = second[55] = 2;
  AddControl(AddFrame(image, 0, 0, 10, 10, second), 20, dmNone);
  // The third frame is transparent everywhere.
  AddControl(AddFrame(image, 0, 0, 10, 10, std::vector<uint8_t>(100, 3)), 30, dmNone, 3);

  image.Optimize({ooCrop, ooMerge, ooCleanup, ooColorMap}, rmNone, dmNearest, 8);
  ASSERT_EQ(image.Images().Count(), 2);
  // The first frame had a comment and a control extension. Only the control extension may remain,
  // as it carries the delay.
  EXPECT_EQ(image.Images()[0]->Extensions().Count(), 1) << "the comment is gone";
  TGIFSubImage* merged = image.Images()[1];
  EXPECT_EQ(merged->BoundsRect(), Rect(4, 4, 6, 6));
  // The second frame's delay of 20 plus the 30 of the removed third frame, so the animation keeps
  // its total length.
  EXPECT_EQ(merged->GraphicControlExtension()->Delay(), 50) << "the dropped frame's time";
  // Compares the colour and not the index, because optimising the colour map may renumber the
  // entries.
  EXPECT_EQ(image.ColorMap().Colors(merged->GetPixel(0, 0)), clGreen);
}

// The first frame covers 2..6 on both axes. A following opaque frame over 0..8 hides all of it, so
// clearing to background first would never be seen. One over 3..5 leaves a ring of the first frame
// around it, and that ring still has to be cleared.
TEST(GIFPicture, DisposalIsDroppedOnlyWhenTheNextFrameCoversTheFrame) {
  for (bool covers : {true, false}) {
    TGIFPicture image;
    for (TColor color : {clBlack, clRed}) image.ColorMap().Add(color);
    TGIFSubImage* first = AddFrame(image, 2, 2, 4, 4, std::vector<uint8_t>(16, 1));
    AddControl(first, 10, dmBackground);
    if (covers)
      AddFrame(image, 0, 0, 8, 8, std::vector<uint8_t>(64, 0));
    else
      AddFrame(image, 3, 3, 2, 2, std::vector<uint8_t>(4, 0));
    image.Optimize({ooCleanup}, rmNone, dmNearest, 8);
    EXPECT_EQ(image.Images()[0]->GraphicControlExtension()->Disposal(), covers ? dmNone : dmBackground);
  }
}

// The first frame uses index 3 as its transparent index, but the last one shows index 3 as blue.
// Taking over the earlier choice would make that blue pixel vanish.
TEST(GIFPicture, MergeNeverReusesATransparentIndexThatTheFrameShows) {
  TGIFPicture image;
  for (TColor color : {clBlack, clRed, clGreen, clBlue}) image.ColorMap().Add(color);
  AddControl(AddFrame(image, 0, 0, 4, 1, {3, 3, 3, 3}), 10, dmNone, 3);
  AddFrame(image, 0, 0, 4, 1, {1, 1, 2, 2});
  TGIFSubImage* last = AddFrame(image, 0, 0, 4, 1, {1, 3, 2, 0});
  // Compared with {1, 1, 2, 2}, the pixels at positions 0 and 2 of {1, 3, 2, 0} repeat and become
  // transparent, while 3 and 0 differ and must keep their indexes.
  last->Merge(image.Images()[1]);
  const int t = last->TransparentIndex();
  ASSERT_GE(t, 0);
  EXPECT_NE(t, 3) << "index 3 is a visible colour of this frame";
  EXPECT_EQ(std::vector<uint8_t>(last->Data(), last->Data() + 4),
            (std::vector<uint8_t>{static_cast<uint8_t>(t), 3, static_cast<uint8_t>(t), 0}));
}

// The two local tables hold 300 different colours, more than one table can take, so some must be
// merged. One slot is set aside as the transparent index that both frames share.
TEST(GIFPicture, OptimizeColorMapSharesOneTableWithACommonTransparentIndex) {
  TGIFPicture image;
  std::vector<TColor> a, b;
  for (int i = 0; i < 150; ++i) a.push_back(RGB(i, 0, 0));
  // Green starts at 1 so that the first entry is not the black that the other table already begins
  // with.
  for (int i = 0; i < 150; ++i) b.push_back(RGB(0, i + 1, 0));
  std::vector<uint8_t> pixels(150);
  for (int i = 0; i < 150; ++i) pixels[i] = static_cast<uint8_t>(i);
  AddControl(AddFrame(image, 0, 0, 150, 1, pixels, &a), 0, dmNone, 5);
  AddControl(AddFrame(image, 0, 0, 150, 1, pixels, &b), 0, dmNone, 7);
  image.OptimizeColorMap();
  ASSERT_EQ(image.ColorMap().Count(), 256);
  // The last slot is the shared transparent index. It is filled with black, a colour that no
  // opaque pixel should look up there.
  EXPECT_EQ(image.ColorMap().Colors(255), clBlack);
  EXPECT_TRUE(image.ColorMap().Optimized());
  for (int f = 0; f < 2; ++f) {
    TGIFSubImage* frame = image.Images()[f];
    EXPECT_EQ(frame->ColorMap().Count(), 0);
    EXPECT_EQ(frame->TransparentIndex(), 255);
    // Each pixel's index equals its x position, so the pixels that used the old transparent
    // indexes 5 and 7 sit at x = 5 and x = 7.
    EXPECT_EQ(frame->GetPixel(f == 0 ? 5 : 7, 0), 255);
  }
  // Kept colours keep their exact value.
  EXPECT_EQ(image.ColorMap().Colors(image.Images()[0]->GetPixel(0, 0)), RGB(0, 0, 0));
  EXPECT_EQ(image.ColorMap().Colors(image.Images()[1]->GetPixel(149, 0)), RGB(0, 150, 0));
}

// An 8-bit bitmap hands over its palette and pixel indexes unchanged. A 24-bit one needs a table
// built for it, which can fail when there are too many colours.
TEST(GIFPicture, FramesFromBitmaps) {
  TBitmap indexed;
  indexed.SetPixelFormat(pf8bit);
  indexed.SetSize(3, 2);
  indexed.SetPalette(TPalette({{10, 20, 30, 0}, {40, 50, 60, 0}, {70, 80, 90, 0}}));
  indexed.ScanLine(0)[0] = 2;
  indexed.ScanLine(1)[2] = 1;
  TGIFPicture image;
  image.Add(&indexed);
  TGIFSubImage* frame = image.Images()[0];
  EXPECT_EQ(frame->ColorMap().Count(), 3);
  EXPECT_EQ(frame->GetPixel(0, 0), 2);
  EXPECT_EQ(frame->GetPixel(2, 1), 1);
  EXPECT_EQ(frame->ColorMap().Colors(2), RGB(70, 80, 90));

  TBitmap rich;
  rich.SetPixelFormat(pf24bit);
  rich.SetSize(300, 1);
  // Gives 300 different colours: red runs 0..255 with green 0, then 0..43 with green 1. Without
  // reduction they cannot fit in a table of 256 entries.
  for (int x = 0; x < 300; ++x) rich.Canvas()->SetPixel(x, 0, RGB(x % 256, x / 256, 7));
  TGIFPicture exact;
  exact.SetColorReduction(rmNone);
  EXPECT_EQ(ErrorOf([&] { exact.Add(&rich); }), "Color table overflow");
  // Keeps the default colour reduction, with which the same bitmap is accepted.
  TGIFPicture reduced;
  reduced.Add(&rich);
  EXPECT_LE(reduced.Images()[0]->ColorMap().Count(), 216);
}

// Each axis grows on its own: 4 x 2 followed by 3 x 5 gives 4 x 5, a size that neither bitmap has.
TEST(GIFPicture, FramesFromBitmapsGrowTheLogicalScreenToCoverThem) {
  TGIFPicture image;
  for (const TPoint size : {TPoint{4, 2}, TPoint{3, 5}}) {
    TBitmap bitmap;
    bitmap.SetPixelFormat(pf24bit);
    bitmap.SetSize(size.X, size.Y);
    image.Add(&bitmap);
  }
  EXPECT_EQ(image.Width(), 4);
  EXPECT_EQ(image.Height(), 5);
  // In a GIF file the six signature bytes are followed by the screen width and height, each as two
  // bytes with the low one first.
  EXPECT_EQ(Save(image).mid(6, 4), Bytes({4, 0, 5, 0}));
}

TEST(GIFPicture, RenderingFollowsTheColourTableAndBuildsMasksOnlyWhenNeeded) {
  auto image = MakeImage(6, 4, 4);
  TGIFSubImage* frame = image->Images()[0];
  TBitmap* bitmap = frame->Bitmap();
  ASSERT_NE(bitmap, nullptr);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 6; ++x)
      EXPECT_EQ(bitmap->Canvas()->Pixel(x, y), image->ColorMap().Colors(frame->GetPixel(x, y)));

  AddControl(frame, 0, dmNone, 3);
  std::fill(frame->Data(), frame->Data() + frame->DataSize(), 1);
  // The pixels were written straight through Data(), so the frame must be told before it is asked
  // about its mask again.
  frame->Changed();
  EXPECT_FALSE(frame->HasMask()) << "no pixel has the transparent colour";
  // One pixel with the transparent index, at (1, 1) in rows of 6, is enough to require a mask.
  frame->Data()[7] = 3;
  frame->Changed();
  EXPECT_TRUE(frame->HasMask());
}

TEST(GIFPicture, DrawingShowsFramesTransparentlyAndTiled) {
  TGIFPicture image;
  for (TColor color : {clRed, clBlue}) image.ColorMap().Add(color);
  // Only the top left pixel of the 2 x 2 frame is opaque. Tiled over 4 x 4 it puts red where x and
  // y are both even, and yellow shows through elsewhere, never the blue of index 1.
  AddControl(AddFrame(image, 0, 0, 2, 2, {0, 1, 1, 1}), 0, dmNone, 1);
  TBitmap target;
  target.SetPixelFormat(pf24bit);
  target.SetSize(4, 4);
  target.Canvas()->Brush().SetColor(clYellow);
  target.Canvas()->FillRect(Rect(0, 0, 4, 4));
  TGIFDrawOptions options = image.DrawOptions();
  options.Include(goTile);
  image.SetDrawOptions(options);
  image.Draw(*target.Canvas(), Rect(0, 0, 4, 4));
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x)
      EXPECT_EQ(target.Canvas()->Pixel(x, y), (x % 2 == 0 && y % 2 == 0) ? clRed : clYellow) << x << "," << y;
  // Draw must have finished and left no painter in the list. LockList has to be paired with the
  // UnlockList that follows.
  EXPECT_EQ(image.Painters().LockList()->Count(), 0);
  image.Painters().UnlockList();
  // A rectangle without width, or a picture without frames, gives no painter at all.
  EXPECT_EQ(image.Paint(*target.Canvas(), Rect(0, 0, 0, 5), image.DrawOptions()), nullptr);
  TGIFPicture empty;
  EXPECT_EQ(empty.Paint(*target.Canvas(), Rect(0, 0, 4, 4), empty.DrawOptions()), nullptr);
}

TEST(GIFPicture, PicturesLoadGIFByExtensionContentAndClipboard) {
  auto image = MakeImage(9, 7, 16);
  const QByteArray bytes = Save(*image);
  QTemporaryDir dir;
  // The upper-case extension shows that the lookup by file name does not depend on lower case.
  const QString path = dir.filePath("picture.GIF");
  TStringStream(bytes).SaveToFile(path);
  TPicture byName;
  byName.LoadFromFile(path);
  ASSERT_NE(dynamic_cast<TGIFPicture*>(byName.Graphic()), nullptr);
  EXPECT_EQ(byName.Width(), 9);

  TStringStream stream(bytes);
  TPicture byContent;
  byContent.LoadFromStream(&stream);
  EXPECT_NE(dynamic_cast<TGIFPicture*>(byContent.Graphic()), nullptr);

  // Both are filled in by the call. The clipboard data is the same byte sequence as the saved
  // file, which is why it can be loaded back directly.
  TClipboardFormat format = 0;
  QByteArray data;
  image->SaveToClipboardFormat(format, data);
  EXPECT_EQ(format, CF_GIF);
  EXPECT_EQ(data, bytes);
  TPicture fromClipboard;
  fromClipboard.LoadFromClipboardFormat(CF_GIF, data);
  EXPECT_NE(dynamic_cast<TGIFPicture*>(fromClipboard.Graphic()), nullptr);
}

}  // namespace
}  // namespace qel
