// The file layout: signature, screen descriptor, colour tables, frames, extensions, trailer,
// and what loading does with damaged or unusual files.
#include <gtest/gtest.h>

#include "GifTestSupport.h"

namespace qel {
namespace {

using namespace giftest;

// Builds small pictures in memory, saves them and compares the bytes at fixed offsets, or edits
// the bytes and loads them again to see which files are accepted, warned about or refused. The
// offsets rest on 6 signature bytes, 7 bytes of screen descriptor and 3 bytes for each global
// colour, so the first block starts at 19 with two colours and at 25 with four. Warnings objects
// gather the messages of a picture, and ErrorOf gives the text of the exception raised.
TEST(GIFFile, SmallestImageIsWrittenByteForByte) {
  TGIFPicture image;
  image.ColorMap().Add(clBlack);
  image.ColorMap().Add(clWhite);
  AddFrame(image, 0, 0, 2, 1, {0, 1});
  const QByteArray bytes = Save(image);
  // Sizes are stored low byte first, so the screen is 2 by 1. In 0x80 the high bit announces a
  // global table, and the low three bits, here 0, mean 2 entries. Background and aspect ratio
  // follow, then black and white, and last the frame's descriptor without a local table.
  const QByteArray head = QByteArray("GIF87a") +
                          Bytes({2, 0, 1, 0, 0x80, 0, 0, 0, 0, 0, 255, 255, 255}) +
                          Bytes({',', 0, 0, 0, 0, 2, 0, 1, 0, 0});
  EXPECT_EQ(bytes.left(head.size()), head);
  EXPECT_EQ(bytes.back(), ';');
}

TEST(GIFFile, ColourTableIsPaddedWithBlackToAPowerOfTwo) {
  for (int count : {1, 3, 5}) {
    TGIFPicture image;
    for (int i = 0; i < count; ++i) image.ColorMap().Add(RGB(10 + i, 20, 30));
    AddFrame(image, 0, 0, 1, 1, {0});
    const QByteArray bytes = Save(image);
    const int entries = count == 1 ? 2 : (count == 3 ? 4 : 8);
    // The low three bits hold the bits per pixel less one. Five colours need 3 bits, so the field
    // is 2 and the table has 8 entries.
    EXPECT_EQ(bytes[10] & 7, BitsPerPixelOf(count) - 1) << count;
    EXPECT_EQ(bytes.mid(13 + 3 * count, 3 * (entries - count)), QByteArray(3 * (entries - count), '\0'))
        << count;
    // The frame's separator must follow the padded table directly. A reader finds it by the entry
    // count in the header, so a table of the wrong length would shift everything behind it.
    EXPECT_EQ(bytes[13 + 3 * entries], ',') << count;
  }
}

TEST(GIFFile, HeaderSizeFieldDescribesTheGlobalTableEvenWhenAFrameHasMoreColours) {
  TGIFPicture image;
  for (TColor color : Colors(4)) image.ColorMap().Add(color);
  const std::vector<TColor> local = Colors(200);
  // This frame brings its own 200 colours, while the global table has 4. If the header took its
  // size from the frame, a reader would swallow frame data as colours.
  AddFrame(image, 0, 0, 10, 10, Pattern(10, 10, 200), &local);
  AddFrame(image, 0, 0, 10, 10, Pattern(10, 10, 4));
  Warnings warnings;
  auto loaded = Load(Save(image), &warnings);
  ASSERT_EQ(loaded->Images().Count(), 2);
  EXPECT_EQ(loaded->ColorMap().Count(), 4);
  EXPECT_TRUE(warnings.texts.isEmpty()) << warnings.texts.join("; ").toStdString();
  EXPECT_EQ(QtFrames(Save(image)).size(), 2u);
}

TEST(GIFFile, GraphicControlAndLoopingBlocksAreWrittenAsInTheFile) {
  TGIFPicture image;
  image.ColorMap().Add(clBlack);
  image.ColorMap().Add(clWhite);
  TGIFSubImage* frame = AddFrame(image, 0, 0, 1, 1, {0});
  auto* loop = new TGIFAppExtNSLoop(frame);
  frame->Extensions().Add(loop);
  auto* gce = new TGIFGraphicControlExtension(frame);
  frame->Extensions().Add(gce);
  // 300 is 0x012C, so it appears below as 0x2C, 0x01.
  gce->SetDelay(300);
  gce->SetDisposal(dmBackground);
  gce->SetTransparentColorIndex(1);
  gce->SetTransparent(true);
  const QByteArray bytes = Save(image);
  EXPECT_TRUE(bytes.startsWith("GIF89a"));
  const QByteArray loopBlock = Bytes({0x21, 0xFF, 11}) + "NETSCAPE2.0" + Bytes({3, 1, 0, 0, 0});
  // In the flags byte 0x09 the disposal value 2 sits two bits up and makes 8; the lowest bit marks
  // transparency. After the delay come the transparent index 1 and the end of the block.
  const QByteArray controlBlock = Bytes({0x21, 0xF9, 4, 0x09, 0x2C, 0x01, 1, 0});
  EXPECT_EQ(bytes.mid(19, loopBlock.size() + controlBlock.size()), loopBlock + controlBlock);
}

TEST(GIFFile, CommentsTravelAsSubBlocks) {
  TGIFPicture image;
  image.ColorMap().Add(clBlack);
  TGIFSubImage* frame = AddFrame(image, 0, 0, 1, 1, {0});
  auto* comment = new TGIFCommentExtension(frame);
  frame->Extensions().Add(comment);
  // A sub-block holds at most 255 bytes, so 300 characters are split into 255 and 45, each part
  // with its length in front.
  comment->Text().append(QString(300, 'c'));
  // A comment without text is just its label and the closing zero, with no sub-block.
  auto* empty = new TGIFCommentExtension(frame);
  frame->Extensions().Add(empty);
  const QByteArray bytes = Save(image);
  const QByteArray expected = Bytes({0x21, 0xFE, 255}) + QByteArray(255, 'c') + Bytes({45}) +
                              QByteArray(45, 'c') + Bytes({0}) + Bytes({0x21, 0xFE, 0});
  EXPECT_EQ(bytes.mid(19, expected.size()), expected);
  auto loaded = Load(bytes);
  auto* read = dynamic_cast<TGIFCommentExtension*>(loaded->Images()[0]->Extensions().GetExtension(0));
  ASSERT_NE(read, nullptr);
  // Loading keeps one string for each sub-block, so the single text of 300 characters comes back
  // as two. Code that needs the whole comment must join them.
  EXPECT_EQ(read->Text(), QStringList({QString(255, 'c'), QString(45, 'c')}));
}

TEST(GIFFile, VersionFollowsTheFramesOnly) {
  TGIFPicture empty;
  // The version is worked out from the frames, and a picture without frames has none to work with.
  EXPECT_EQ(ErrorOf([&] { Save(empty); }), "Unsupported GIF version");

  auto plain = MakeImage(4, 4, 4);
  // An optimized colour map marks a table sorted by use, but it doesn't raise the version; the
  // comment added below does.
  plain->ColorMap().SetOptimized(true);
  EXPECT_TRUE(Save(*plain).startsWith("GIF87a"));

  TGIFSubImage* frame = plain->Images()[0];
  frame->Extensions().Add(new TGIFCommentExtension(frame));
  EXPECT_TRUE(Save(*plain).startsWith("GIF89a"));
}

TEST(GIFFile, SignatureIsFoundAtTheStartOrFourBytesLater) {
  const QByteArray good = Save(*MakeImage(3, 3, 4));
  // Four foreign bytes in front are tolerated, five are not, so this is a second fixed position
  // and no search.
  EXPECT_EQ(Load(QByteArray("abcd") + good)->Images().Count(), 1);
  EXPECT_EQ(ErrorOf([&] { Load(QByteArray("abcde") + good); }), "Invalid GIF signature");
  QByteArray odd = good;
  // Letter case and the version digits don't decide whether a file is accepted.
  odd.replace(0, 6, "gifXYZ");
  EXPECT_EQ(Load(odd)->Images().Count(), 1);
}

TEST(GIFFile, ZeroBytesBetweenBlocksAreSkippedAndAStrayByteEndsTheFrames) {
  const QByteArray good = Save(*MakeImage(3, 3, 4));
  QByteArray padded = good;
  // Inserted just before the trailer, that is between two blocks.
  padded.insert(padded.size() - 1, QByteArray(3, '\0'));
  Warnings quiet;
  EXPECT_EQ(Load(padded, &quiet)->Images().Count(), 1);
  EXPECT_TRUE(quiet.texts.isEmpty());

  QByteArray stray = good;
  stray.insert(stray.size() - 1, Bytes({0x99}));
  Warnings warnings;
  EXPECT_EQ(Load(stray, &warnings)->Images().Count(), 1);
  // The stray byte gives two warnings: it is no known block type, and it then stands where the
  // trailer should be. The frame read before it is kept.
  EXPECT_EQ(warnings.texts, QStringList({"Unknown GIF block type", "Invalid Image trailer"}));

  Warnings none;
  // A file that just lacks its last byte loads without a warning.
  EXPECT_EQ(Load(good.left(good.size() - 1), &none)->Images().Count(), 1);
  EXPECT_TRUE(none.texts.isEmpty());
}

TEST(GIFFile, ExtensionsAfterTheLastImageFormAFrameWithoutPixels) {
  TGIFPicture image;
  image.ColorMap().Add(clBlack);
  AddFrame(image, 0, 0, 1, 1, {0});
  // A frame to which no pixels are given. It carries extensions that have no image after them,
  // which is also how they come back from the file.
  auto* tail = new TGIFSubImage(&image);
  image.Images().Add(tail);
  tail->Extensions().Add(new TGIFCommentExtension(tail));
  auto loaded = Load(Save(image));
  ASSERT_EQ(loaded->Images().Count(), 2);
  EXPECT_TRUE(loaded->Images()[1]->Empty());
  EXPECT_EQ(loaded->Images()[1]->Extensions().Count(), 1);
}

TEST(GIFFile, FramesReachingBeyondTheScreenGrowItWithWarnings) {
  auto image = MakeImage(50, 10, 4);
  Warnings warnings;
  warnings.Attach(*image);
  TGIFSubImage* frame = AddFrame(*image, 10, 0, 100, 5, Pattern(100, 5, 4));
  // The frame starts at 10 and is 100 wide, so it needs 110 columns where the screen had 50. The
  // screen grows and the frame keeps its size.
  EXPECT_EQ(image->Width(), 110);
  EXPECT_EQ(warnings.texts, QStringList({"Image width too small for contained frames",
                                         "Image exceeds Logical Screen size"}));
  EXPECT_EQ(frame->BoundsRect(), Rect(10, 0, 110, 5));

  // A frame of width 0 in the file takes the screen's size.
  QByteArray bytes = Save(*MakeImage(6, 4, 4));
  // The search starts behind the screen descriptor, so a size byte there can't pass for the
  // separator.
  const int descriptor = bytes.indexOf(',', 13);
  // Counted from the separator, left and top take bytes 1 to 4, and the width starts at 5. Its
  // high byte is already 0, as the width is 6, so clearing the low byte makes it 0.
  bytes[descriptor + 5] = 0;
  Warnings zero;
  auto loaded = Load(bytes, &zero);
  EXPECT_EQ(loaded->Images()[0]->Width(), 6);
  EXPECT_TRUE(zero.texts.contains("Image exceeds Logical Screen size"));
}

TEST(GIFFile, FailedLoadLeavesImageAndStreamAsTheyWere) {
  auto image = MakeImage(5, 5, 4);
  const QByteArray before = Save(*image);
  TStringStream stream(QByteArray("xx") + QByteArray("not a gif at all"));
  stream.SetPosition(2);
  EXPECT_THROW(image->LoadFromStream(&stream), GIFException);
  // The stream returns to where the load began, which is 2 and not 0.
  EXPECT_EQ(stream.Position(), 2);
  EXPECT_EQ(Save(*image), before);
}

TEST(GIFFile, EveryTruncationOfAFileLoadsOrFailsLeavingTheImageAsItWas) {
  TGIFPicture image;
  for (TColor color : Colors(16)) image.ColorMap().Add(color);
  TGIFSubImage* frame = AddFrame(image, 0, 0, 20, 10, Pattern(20, 10, 16));
  frame->Extensions().Add(new TGIFAppExtNSLoop(frame));
  frame->Extensions().Add(new TGIFGraphicControlExtension(frame));
  const std::vector<TColor> local = Colors(5);
  // An interlaced frame with its own colour table, next to the two extensions above, makes the
  // cuts fall into many kinds of block.
  AddFrame(image, 2, 2, 8, 4, Pattern(8, 4, 5), &local)->SetInterlaced(true);
  const QByteArray bytes = Save(image);
  auto target = MakeImage(5, 5, 4);
  const QByteArray before = Save(*target);
  for (int size = 0; size < bytes.size(); ++size) {
    TStringStream stream(bytes.left(size));
    try {
      target->LoadFromStream(&stream);
      // The load succeeded and replaced the picture. A fresh one is needed so that the next
      // failure is again compared with the content saved in "before".
      target = MakeImage(5, 5, 4);
    } catch (const GIFException&) {
      EXPECT_EQ(Save(*target), before) << size << " bytes";
      EXPECT_EQ(stream.Position(), 0) << size << " bytes";
    }
  }
}

TEST(GIFFile, SizesThatTheDataCannotDescribeAreRefusedBeforeAllocation) {
  // A 65535 x 65535 frame announced by a file of a few dozen bytes.
  QByteArray bytes = Save(*MakeImage(2, 2, 4));
  const int descriptor = bytes.indexOf(',', 13);
  // Overwrites width and height together. The frame would need over four billion pixels, so the
  // size has to be refused before memory is requested.
  bytes.replace(descriptor + 5, 4, Bytes({0xFF, 0xFF, 0xFF, 0xFF}));
  EXPECT_EQ(ErrorOf([&] { Load(bytes); }), "Invalid image dimensions");
}

TEST(GIFColorMap, LookupWarningsAndLimits) {
  TGIFPicture image;
  Warnings warnings;
  warnings.Attach(image);
  TGIFColorMap& map = image.ColorMap();
  EXPECT_EQ(ErrorOf([&] { map.Colors(0); }), "Color table is empty");
  map.Add(clRed);
  map.Add(clBlue);
  map.Add(clRed);
  // Red is stored at 0 and at 2. A plain map gives the last match, an optimized one the first.
  EXPECT_EQ(map.IndexOf(clRed), 2);
  map.SetOptimized(true);
  EXPECT_EQ(map.IndexOf(clRed), 0);
  // Reading past the end is forgiving: it gives the first colour and a warning. Deleting or
  // writing at a bad index raises an error.
  EXPECT_EQ(map.Colors(5), clRed);
  EXPECT_EQ(warnings.texts, QStringList({"Invalid color index"}));
  EXPECT_EQ(ErrorOf([&] { map.Delete(3); }), "Invalid color index");
  EXPECT_EQ(ErrorOf([&] { map.SetColors(-1, clRed); }), "Invalid color index");
  while (map.Count() < 256) map.Add(RGB(map.Count(), 0, 0));
  // 256 is the most that one byte per pixel can address, so the next Add is refused.
  EXPECT_EQ(map.Capacity(), 256);
  EXPECT_EQ(ErrorOf([&] { map.Add(clWhite); }), "Color table overflow");
}

TEST(GIFColorMap, OptimizeSortsByUseAndDropsUnusedColours) {
  TGIFPicture image;
  for (TColor color : {clRed, clGreen, clBlue, clWhite}) image.ColorMap().Add(color);
  // Blue, index 2, is used four times and red, index 0, twice. Green and white are unused.
  TGIFSubImage* frame = AddFrame(image, 0, 0, 6, 1, {2, 2, 2, 0, 0, 2});
  EXPECT_TRUE(image.ColorMap().Optimize());
  EXPECT_TRUE(image.ColorMap().Optimized());
  EXPECT_EQ(image.ColorMap().Count(), 2);
  EXPECT_EQ(image.ColorMap().Colors(0), clBlue);
  EXPECT_EQ(image.ColorMap().Colors(1), clRed);
  // The pixels are renumbered along with the table, 2 to 0 and 0 to 1, so the picture looks as
  // before.
  EXPECT_EQ(std::vector<uint8_t>(frame->Data(), frame->Data() + 6),
            (std::vector<uint8_t>{0, 0, 0, 1, 1, 0}));

  // Already in order of use: only the flag changes.
  TGIFPicture ordered;
  for (TColor color : {clRed, clGreen}) ordered.ColorMap().Add(color);
  AddFrame(ordered, 0, 0, 3, 1, {0, 0, 1});
  EXPECT_TRUE(ordered.ColorMap().Optimize());
  EXPECT_EQ(ordered.ColorMap().Count(), 2);
  EXPECT_EQ(ordered.ColorMap().Colors(0), clRed);
}

// ---- extensions ----

QByteArray WithExtension(const QByteArray& extension) {
  QByteArray bytes = Save(*MakeImage(2, 2, 4));
  // The table of four colours ends at offset 25, so the extension lands directly before the
  // frame's descriptor and belongs to that frame.
  bytes.insert(13 + 12, extension);
  return bytes;
}

TEST(GIFExtensions, UnknownApplicationExtensionComesBackByteForByte) {
  const QByteArray block = Bytes({0x21, 0xFF, 11}) + "SOMEAPP1XYZ" + Bytes({3, 1, 2, 3, 1, 9, 2, 7, 7, 0});
  const QByteArray bytes = WithExtension(block);
  auto loaded = Load(bytes);
  auto* app = dynamic_cast<TGIFUnknownAppExtension*>(loaded->Images()[0]->Extensions().GetExtension(0));
  ASSERT_NE(app, nullptr);
  // The sub-blocks have 3, 1 and 2 bytes. Their borders are kept, since joining them would change
  // the bytes on saving.
  EXPECT_EQ(app->Blocks().size(), 3u);
  // Of the 11 bytes, the first 8 are the identifier and the last 3, "XYZ", the authentication
  // code.
  EXPECT_EQ(app->Identifier(), "SOMEAPP1");
  EXPECT_EQ(Save(*loaded).mid(25, block.size()), block);
}

TEST(GIFExtensions, MalformedBlocksRaiseTheirErrors) {
  struct Case {
    QByteArray block;
    const char* error;
  };
  const Case cases[] = {
      {Bytes({0x21, 0xFF, 9}) + "ABCDEFGHI" + Bytes({0}), "Unsupported Application Extension block size"},
      {Bytes({0x21, 0xFF, 11}) + "NETSCAPE2.0" + Bytes({1, 1, 0}), "Invalid GIF data"},
      {Bytes({0x21, 0x02, 0}), "Unknown extension type"},
      {Bytes({0x21, 0x01, 12, 0, 0}), "Premature end of data"},
  };
  for (const Case& c : cases) {
    QByteArray bytes = WithExtension(c.block);
    // This block announces 12 bytes but has two. The file is cut right behind it, as the reader
    // would otherwise take the frame's bytes for the rest.
    if (c.block[1] == 0x01) bytes = bytes.left(25 + c.block.size());
    EXPECT_EQ(ErrorOf([&] { Load(bytes); }), c.error) << c.error;
  }
}

TEST(GIFExtensions, LoopBlockReadsItsCountAndSkipsUnknownSubBlocks) {
  // The first sub-block has 4 bytes and begins with 7, which is no loop count, so it is passed
  // over by its length. The second begins with 1 and holds the count 5, low byte first.
  const QByteArray block = Bytes({0x21, 0xFF, 11}) + "ANIMEXTS1.0" + Bytes({4, 7, 1, 1, 1, 3, 1, 5, 0, 0});
  auto loaded = Load(WithExtension(block));
  auto* loop = dynamic_cast<TGIFAppExtNSLoop*>(loaded->Images()[0]->Extensions().GetExtension(0));
  ASSERT_NE(loop, nullptr);
  EXPECT_EQ(loop->LoopCount(), 5);
}

TEST(GIFExtensions, GraphicControlKeepsTheFramesTransparencyInStep) {
  auto image = MakeImage(4, 4, 16);
  Warnings warnings;
  warnings.Attach(*image);
  TGIFSubImage* frame = image->Images()[0];
  auto* gce = new TGIFGraphicControlExtension(frame);
  frame->Extensions().Add(gce);
  EXPECT_EQ(frame->GraphicControlExtension(), gce);
  gce->SetTransparentColorIndex(20);
  // The map has 16 colours, so index 20 is replaced by 0 with a warning and no exception.
  EXPECT_EQ(gce->TransparentColorIndex(), 0);
  EXPECT_EQ(warnings.texts, QStringList({"Invalid color index"}));
  gce->SetTransparent(true);
  EXPECT_TRUE(frame->Transparent());
  EXPECT_TRUE(image->IsTransparent());
  // The frame's transparency comes from this extension, so removing it must also clear the frame's
  // reference to it.
  frame->Extensions().Delete(0);
  EXPECT_FALSE(frame->Transparent());
  EXPECT_EQ(frame->GraphicControlExtension(), nullptr);
}

TEST(GIFExtensions, DisposalValuesWithoutAMethodCountAsNone) {
  // The disposal value takes three bits, two places up in the flags, so 7 is stored as 28.
  const QByteArray block = Bytes({0x21, 0xF9, 4, 7 << 2, 10, 0, 0, 0});
  auto loaded = Load(WithExtension(block));
  TGIFGraphicControlExtension* gce = loaded->Images()[0]->GraphicControlExtension();
  ASSERT_NE(gce, nullptr);
  EXPECT_EQ(gce->Disposal(), dmNone);
  // The raw value is kept beside the method. Saving writes 7 again and not the 0 of dmNone.
  EXPECT_EQ(gce->DisposalValue(), 7);
  EXPECT_EQ(Save(*loaded).mid(25, block.size()), block);
}

TEST(GIFExtensions, IdentifierSettersStayInsideTheirFields) {
  TGIFPicture image;
  image.ColorMap().Add(clBlack);
  TGIFSubImage* frame = AddFrame(image, 0, 0, 1, 1, {0});
  TGIFUnknownAppExtension app(frame);
  app.SetAuthentication("XYZ");
  // The name is cut to the 8 bytes of its field. Without the limit it would run into the
  // authentication code that was set before it.
  app.SetIdentifier("MUCHTOOLONGNAME");
  EXPECT_EQ(app.Identifier(), "MUCHTOOL");
  EXPECT_EQ(app.Authentication(), "XYZ");
  app.SetIdentifier("AB");
  EXPECT_EQ(app.Identifier(), "AB");
  // The field is filled up with a zero and then spaces. The zero ends the name when it is read
  // back, and because of it the expected array needs its length of 11 given.
  EXPECT_EQ(app.AppID(), QByteArray("AB\0     XYZ", 11));
}

}  // namespace
}  // namespace qel
