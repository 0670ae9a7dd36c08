/*
 * Reads, writes, copies, edits and optimises GIF images held as a header plus an ordered list of
 * frames, and registers the format with the picture and clipboard code at program start. Loading
 * reads header, frames and trailer into a temporary image, then moves the result over; saving
 * writes the same three parts in that order. A rendered bitmap and a palette are cached beside the
 * frames, so code that changes frames, size or draw options drops those caches before it reports
 * the change. Painters may be showing the image meanwhile, and Clear and Optimize therefore stop
 * them before touching any frame.
 */
#include "graphics/gif/GIFPicture.h"

#include <QtGlobal>
#include <algorithm>
#include <cstring>

#include "graphics/gif/GIFPainter.h"
#include "platform/drawing/Picture.h"
#include "platform/services/Clipboard.h"

namespace qel {

// The constructor copies these defaults, so changing one affects images created afterwards and
// leaves existing ones alone.
TGIFDrawOptions GIFPictureDefaultDrawOptions = {goAsync,  goTransparent, goAnimate,
                                                goLoop,   goDither,      goAutoDither};
TColorReduction GIFPictureDefaultColorReduction = rmNetscape;
int GIFPictureDefaultColorReductionBits = 8;
TDitherMode GIFPictureDefaultDitherMode = dmNearest;
TGIFCompression GIFPictureDefaultCompression = gcLZW;
TThreadPriority GIFPictureDefaultThreadPriority = tpNormal;
int GIFPictureDefaultAnimationSpeed = 100;
bool GIFPictureOptimizeOnStream = false;
bool PaletteDevice = false;
bool DoAutoDither = false;
int GIFDelayExp = 12;
int GIFDefaultDelay = 10;
int GIFMinimumDelay = 3;
int GIFMaximumDelay = 1000;
TClipboardFormat CF_GIF = 0;

namespace {

constexpr uint8_t kTrailer = 0x3B;

// Holds a thread list's lock for a scope.
class TPaintersLock {
 public:
  explicit TPaintersLock(TThreadList& list) : list_(list) { list_.LockList(); }
  ~TPaintersLock() { list_.UnlockList(); }
  TPaintersLock(const TPaintersLock&) = delete;
  TPaintersLock& operator=(const TPaintersLock&) = delete;

 private:
  TThreadList& list_;
};

// Makes every picture in the library handle GIF: by the extension "GIF", by the signature at
// the start of a stream, and by the "GIF Image" clipboard format.
bool RegisterGIF() {
  const TGraphicFactory create = [] { return std::make_unique<TGIFPicture>(); };
  TPicture::RegisterFileFormat({QStringLiteral("gif"), QString::fromLatin1(gifmsg::sGIFPictureFile),
                                create, [](const QByteArray& head) {
                                  // Three letters in either case are enough here, and the version
                                  // digits are not looked at. A head shorter than three bytes
                                  // cannot match.
                                  return head.left(3).toUpper() == "GIF";
                                }});
  CF_GIF = RegisterClipboardFormat(QString::fromLatin1(gifmsg::sGIFPictureFile));
  TPicture::RegisterClipboardFormat(CF_GIF, create);
  // The screens this library draws on are true colour.
  PaletteDevice = false;
  // With this false, an image that has both goDither and goAutoDither set does not dither; see
  // DoDither.
  DoAutoDither = PaletteDevice;
  return true;
}

}  // namespace

// Programs link this file for this symbol (graphics/CMakeLists.txt asks the linker for it), so
// pictures know GIF even where nothing names TGIFPicture.
extern "C" const bool qel_gif_format_registered = RegisterGIF();

// ---------------------------------------------------------------------------------------------
// Header and trailer

bool TGIFHeader::FindSignature(TStream& stream) {
  // The start is remembered because the second attempt is measured from it: it reads bytes 4 to 9,
  // not the bytes after the first six. On success the stream stands just behind the signature,
  // where the screen descriptor begins. On failure it is not put back here;
  // TGIFPicture::LoadFromStream does that.
  const int64_t start = stream.Position();
  char signature[6];
  ReadCheck(stream, signature, 6);
  if (QByteArray(signature, 3).toUpper() == "GIF") return true;
  // Some files carry four bytes in front of the signature.
  stream.SetPosition(start + 4);
  ReadCheck(stream, signature, 6);
  return QByteArray(signature, 3).toUpper() == "GIF";
}

void TGIFHeader::LoadFromStream(TStream& stream) {
  if (!FindSignature(stream)) GIFError(gifmsg::sBadSignature);
  uint8_t bytes[7];
  ReadCheck(stream, bytes, 7);
  // Sizes are stored low byte first: the bytes 0x40 0x01 give 0x0140, or 320.
  width_ = static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
  height_ = static_cast<uint16_t>(bytes[2] | (bytes[3] << 8));
  packed_ = bytes[4];
  backgroundIndex_ = bytes[5];
  aspectRatio_ = bytes[6];
  // Bit 7 says that a global colour table follows, and the low three bits give its length as a
  // power of two: 0 means 2 entries, 7 means 256. Without the bit, a table left from earlier use
  // has to go.
  if (packed_ & 0x80)
    colorMap_.LoadFromStream(stream, 2 << (packed_ & 7));
  else
    colorMap_.Clear();
}

// Bits 4 to 6 take the colour resolution, bit 3 the sorted flag, and bits 0 to 2 the table size.
// An 8-bit table with resolution 7 gives 0x70 + 0x80 + 0x07 = 0xF7, or 0xFF when the table is
// optimised.
void TGIFHeader::Prepare() {
  packed_ = 0;
  const int imageBits = Image() != nullptr ? Image()->BitsPerPixel() : BitsPerPixel();
  const int imageResolution = Image() != nullptr ? Image()->ColorResolution() : ColorResolution();
  packed_ |= (std::max(0, imageResolution) & 7) << 4;
  if (colorMap_.Count() > 0) {
    // The size field must describe the table that follows, which is written at its own size.
    packed_ |= 0x80 | ((colorMap_.BitsPerPixel() - 1) & 7);
    if (colorMap_.Optimized()) packed_ |= 0x08;
  } else {
    // Bit 7 stays clear, so a reader expects no table and these bits just record the depth. The
    // max keeps a depth of 0 from becoming -1, which the mask would turn into 7.
    packed_ |= std::max(0, imageBits - 1) & 7;
  }
}

void TGIFHeader::SaveToStream(TStream& stream) {
  // An image without frames has version gvUnknown, so it is refused before the first byte is
  // written.
  const TGIFVersion version = Image() != nullptr ? Image()->Version() : GetVersion();
  if (version == gvUnknown) GIFError(gifmsg::sBadVersion);
  WriteBytes(stream, "GIF", 3);
  WriteBytes(stream, GIFVersions[version], 3);
  // This has to run before the bytes are gathered, because packed_ is copied into them. The test
  // after the write uses the same fresh value, so a table is written exactly when the header
  // announces one.
  Prepare();
  const uint8_t bytes[7] = {static_cast<uint8_t>(width_ & 0xFF), static_cast<uint8_t>(width_ >> 8),
                            static_cast<uint8_t>(height_ & 0xFF), static_cast<uint8_t>(height_ >> 8),
                            packed_, backgroundIndex_, aspectRatio_};
  WriteBytes(stream, bytes, 7);
  if (packed_ & 0x80) colorMap_.SaveToStream(stream);
}

// A sorted table and an aspect ratio are both features of GIF89a, so either one rules out 87a.
TGIFVersion TGIFHeader::GetVersion() const {
  return (colorMap_.Optimized() || aspectRatio_ != 0) ? gv89a : gv87a;
}

void TGIFHeader::Clear() {
  colorMap_.Clear();
  width_ = height_ = 0;
  packed_ = backgroundIndex_ = aspectRatio_ = 0;
}

void TGIFHeader::SetBackgroundColorIndex(uint8_t index) {
  // With no global table there is nothing to check against, so any index is accepted. Otherwise an
  // index past the end draws a warning and becomes 0; with 4 colours, 3 is kept and 4 is not.
  if (colorMap_.Count() > 0 && index >= colorMap_.Count()) {
    Warning(gsWarning, QString::fromLatin1(gifmsg::sBadColorIndex));
    index = 0;
  }
  backgroundIndex_ = index;
}

TColor TGIFHeader::BackgroundColor() { return colorMap_.Colors(backgroundIndex_); }

void TGIFHeader::SetBackgroundColor(TColor color) {
  SetBackgroundColorIndex(static_cast<uint8_t>(colorMap_.AddUnique(color)));
}

void TGIFHeader::Assign(const TPersistent* source) {
  if (source == this) return;
  if (const auto* header = dynamic_cast<const TGIFHeader*>(source)) {
    colorMap_.Assign(&header->colorMap_);
    width_ = header->width_;
    height_ = header->height_;
    packed_ = header->packed_;
    backgroundIndex_ = header->backgroundIndex_;
    aspectRatio_ = header->aspectRatio_;
  } else if (const auto* map = dynamic_cast<const TGIFColorMap*>(source)) {
    // Assigning a bare colour table resets the whole header first, so the screen size becomes 0 x
    // 0 as well.
    Clear();
    colorMap_.Assign(map);
  } else {
    TGIFItem::Assign(source);
  }
}

void TGIFTrailer::SaveToStream(TStream& stream) { WriteByte(stream, kTrailer); }

void TGIFTrailer::LoadFromStream(TStream& stream) {
  uint8_t value = 0;
  // A stream that ends before the trailer is accepted silently, and a different byte costs a
  // warning, not the load.
  if (TryReadByte(stream, value) && value != kTrailer)
    Warning(gsWarning, QString::fromLatin1(gifmsg::sBadTrailer));
}

// ---------------------------------------------------------------------------------------------
// Construction and contents

TGIFPicture::TGIFPicture()
    : images_(this),
      header_(this),
      drawOptions_(GIFPictureDefaultDrawOptions),
      colorReduction_(GIFPictureDefaultColorReduction),
      reductionBits_(GIFPictureDefaultColorReductionBits),
      ditherMode_(GIFPictureDefaultDitherMode),
      compression_(GIFPictureDefaultCompression),
      threadPriority_(GIFPictureDefaultThreadPriority),
      animationSpeed_(GIFPictureDefaultAnimationSpeed) {
  // This belongs in the body, after the members are built: Clear calls header_.Prepare, which asks
  // this image for its colour depth and so walks images_.
  NewImage();
}

TGIFPicture::~TGIFPicture() {
  // Painting stops first, and painters still listed after that are detached under the list's lock
  // before the frames they could refer to are cleared.
  PaintStop();
  TList* list = painters_.LockList();
  for (int i = 0; i < list->Count(); ++i) static_cast<TGIFPainter*>(list->Items(i))->Detach();
  painters_.UnlockList();
  Clear();
}

// Painters stop before the bitmap and frames go. Prepare comes after the colour table is emptied,
// so that the packed field describes the empty state. Draw settings, event handlers, the
// background index and the aspect ratio are kept.
void TGIFPicture::Clear() {
  PaintStop();
  FreeBitmap();
  images_.Clear();
  header_.ColorMap().Clear();
  header_.SetWidth(0);
  header_.SetHeight(0);
  header_.Prepare();
  palette_ = {};
}

int TGIFPicture::Add(TPersistent* source) {
  // A null source fails both casts and ends in the unsupported class error. For another graphic,
  // the new frame stays in a unique_ptr until Assign has succeeded, so a failed conversion leaves
  // the list unchanged.
  TGIFSubImage* frame = dynamic_cast<TGIFSubImage*>(source);
  if (frame == nullptr) {
    if (dynamic_cast<TGraphic*>(source) == nullptr) GIFError(gifmsg::sUnsupportedClass);
    auto made = std::make_unique<TGIFSubImage>(this);
    made->Assign(source);
    frame = made.release();
  }
  const int index = images_.Add(frame);
  // The cached rendering goes before Changed, so that a handler that redraws does not get the old
  // one.
  FreeBitmap();
  Changed();
  return index;
}

TGIFVersion TGIFPicture::Version() const {
  TGIFVersion version = gvUnknown;
  // The highest version any frame needs decides, and one 89a frame ends the search.
  for (int i = 0; i < images_.Count() && version != gv89a; ++i)
    version = std::max(version, images_[i]->GetVersion());
  return version;
}

int TGIFPicture::ColorResolution() const {
  // The global table is just the starting point; a frame with a deeper table of its own raises the
  // result. Prepare relies on this for the header, and BitsPerPixel works the same way.
  int result = header_.ColorResolution();
  for (int i = 0; i < images_.Count(); ++i) result = std::max(result, images_[i]->ColorResolution());
  return result;
}

int TGIFPicture::BitsPerPixel() const {
  int result = header_.BitsPerPixel();
  for (int i = 0; i < images_.Count(); ++i) result = std::max(result, images_[i]->BitsPerPixel());
  return result;
}

bool TGIFPicture::IsTransparent() const {
  for (int i = 0; i < images_.Count(); ++i) {
    const TGIFGraphicControlExtension* gce = images_[i]->GraphicControlExtension();
    if (gce != nullptr && gce->Transparent()) return true;
  }
  return false;
}

void TGIFPicture::SetWidth(int value) {
  if (value < 0 || value > 0xFFFF) GIFError(gifmsg::sBadDimension);
  // Every frame must still fit: one at left 10 with width 90 needs a screen at least 100 wide. The
  // check is complete before anything changes, so a refused value leaves the image as it was.
  for (int i = 0; i < images_.Count(); ++i)
    if (images_[i]->Left() + images_[i]->Width() > value) GIFError(gifmsg::sBadWidth);
  if (value == header_.Width()) return;
  header_.SetWidth(value);
  FreeBitmap();
  Changed();
}

void TGIFPicture::SetHeight(int value) {
  if (value < 0 || value > 0xFFFF) GIFError(gifmsg::sBadDimension);
  for (int i = 0; i < images_.Count(); ++i)
    if (images_[i]->Top() + images_[i]->Height() > value) GIFError(gifmsg::sBadHeight);
  if (value == header_.Height()) return;
  header_.SetHeight(value);
  FreeBitmap();
  Changed();
}

// A dimension of 0 counts as not yet set and grows silently. With a 100 x 0 screen and a frame
// reaching to (120, 50), the width is warned about and becomes 120, the height simply becomes 50,
// and one closing warning follows. The screen never shrinks here.
void TGIFPicture::GrowToFit(TGIFItem* frame, int right, int bottom) {
  bool warned = false;
  if (header_.Width() < right) {
    if (header_.Width() > 0) {
      frame->Warning(gsWarning, QString::fromLatin1(gifmsg::sBadWidth));
      warned = true;
    }
    header_.SetWidth(right);
  }
  if (header_.Height() < bottom) {
    if (header_.Height() > 0) {
      frame->Warning(gsWarning, QString::fromLatin1(gifmsg::sBadHeight));
      warned = true;
    }
    header_.SetHeight(bottom);
  }
  if (warned) frame->Warning(gsWarning, QString::fromLatin1(gifmsg::sScreenSizeExceeded));
}

// ---------------------------------------------------------------------------------------------
// Settings

void TGIFPicture::SetDrawOptions(TGIFDrawOptions value) {
  if (value == drawOptions_) return;
  // The painter that serves Draw is stopped while the old options are still in place. Pack then
  // discards renderings and palettes, since the dither options help decide which palette is used.
  if (drawPainter_ != nullptr) StopDraw();
  drawOptions_ = value;
  Pack();
  Changed();
}

void TGIFPicture::SetAnimate(bool value) {
  // The change is made on a copy: altering drawOptions_ directly would make SetDrawOptions see no
  // difference and skip stopping and repacking.
  TGIFDrawOptions options = drawOptions_;
  if (value)
    options.Include(goAnimate);
  else
    options.Exclude(goAnimate);
  SetDrawOptions(options);
}

void TGIFPicture::SetAnimationSpeed(int value) {
  // Out-of-range speeds are clamped, so 1500 becomes 1000, whereas SetReductionBits rejects a bad
  // value with an error.
  value = std::clamp(value, 0, 1000);
  if (value == animationSpeed_) return;
  animationSpeed_ = value;
  // The painter pointer is tested and used under one lock.
  TPaintersLock lock(painters_);
  if (drawPainter_ != nullptr) drawPainter_->SetAnimationSpeed(value);
}

void TGIFPicture::SetReductionBits(int value) {
  if (value < 3 || value > 8) GIFError(gifmsg::sInvalidBitSize);
  reductionBits_ = value;
}

bool TGIFPicture::DoDither() const {
  // goDither alone always dithers. With goAutoDither added, DoAutoDither decides, so goAutoDither
  // without goDither has no effect.
  return drawOptions_.Contains(goDither) && (!drawOptions_.Contains(goAutoDither) || DoAutoDither);
}

void TGIFPicture::Warning(TObject* sender, TGIFSeverity severity, const QString& message) {
  if (OnWarning) OnWarning(sender, severity, message);
}

// ---------------------------------------------------------------------------------------------
// Streams

namespace {

// Fires the ending progress call on every way out, with 0 percent when an exception passes.
class TProgressFrame {
 public:
  TProgressFrame(TGIFPicture& image, const char* message) : image_(image), message_(message) {
    // If a handler throws here, the object was never constructed, so no ending call follows.
    image_.Progress(psStarting, 0, false, TRect{}, QString::fromLatin1(message_));
  }
  ~TProgressFrame() {
    const uint8_t percent = succeeded_ ? 100 : 0;
    // Destructors are noexcept by default, so an exception leaving a progress handler here would
    // end the program.
    try {
      image_.Progress(psEnding, percent, redraw_, TRect{}, QString::fromLatin1(message_));
    } catch (...) {
    }
  }
  void Succeeded() { succeeded_ = true; }
  void SetRedraw(bool value) { redraw_ = value; }

 private:
  TGIFPicture& image_;
  // The pointer is kept, not the text, so callers must pass a string that outlives this object,
  // such as the gifmsg constants.
  const char* message_;
  bool succeeded_ = false;
  bool redraw_ = false;
};

}  // namespace

void TGIFPicture::LoadFromStream(TStream* stream) {
  TProgressFrame progress(*this, gifmsg::sProgressLoading);
  progress.SetRedraw(true);
  // Everything is read into a fresh image first, so a file that fails to load leaves this
  // image as it was.
  TGIFPicture loaded;
  loaded.OnWarning = [this](TObject* sender, TGIFSeverity severity, const QString& message) {
    Warning(sender, severity, message);
  };
  loaded.OnProgress = [this](TObject*, TProgressStage stage, uint8_t percent, bool redraw,
                             const TRect& rect, const QString& message) {
    // Start and end are already reported by the progress frame above; passing them on from the
    // temporary image could announce them twice.
    if (stage == psRunning) Progress(stage, percent, redraw, rect, message);
  };
  const int64_t start = stream->Position();
  try {
    loaded.header_.LoadFromStream(*stream);
    loaded.images_.LoadFromStream(*stream, &loaded);
    TGIFTrailer(&loaded).LoadFromStream(*stream);
  } catch (...) {
    // A failed load puts the stream back where it began, so the caller can try another reader.
    stream->SetPosition(start);
    throw;
  }
  // From here on the new content is complete, so the old content and its painters can go. The
  // ending progress call comes on return, after Changed.
  Clear();
  TakeContent(loaded);
  progress.Succeeded();
  Changed();
}

void TGIFPicture::TakeContent(TGIFPicture& source) {
  header_.Assign(&source.header_);
  // Taking the first frame until none is left keeps the order. Each frame leaves the old list
  // before joining this one, so the two lists never share it, and Reparent is needed because the
  // source image is about to be destroyed.
  while (source.images_.Count() > 0) {
    TGIFSubImage* frame = source.images_[0];
    source.images_.Remove(frame);
    frame->Reparent(this);
    images_.Add(frame);
  }
}

void TGIFPicture::SaveToStream(TStream* stream) {
  TProgressFrame progress(*this, gifmsg::sProgressSaving);
  // Unlike loading, a failure part way leaves the bytes already written in the stream.
  header_.SaveToStream(*stream);
  images_.SaveToStream(*stream);
  TGIFTrailer(this).SaveToStream(*stream);
  progress.Succeeded();
}

void TGIFPicture::WriteData(TStream& stream) {
  // This optimises the image itself, not a copy, so streaming can remove comments, text extensions
  // and frames from the image in memory.
  if (GIFPictureOptimizeOnStream)
    Optimize({ooCrop, ooMerge, ooCleanup, ooColorMap, ooReduceColors}, rmNone, dmNearest, 8);
  SaveToStream(&stream);
}

// ---------------------------------------------------------------------------------------------
// Clipboard

void TGIFPicture::SaveToClipboardFormat(TClipboardFormat& format, QByteArray& data) {
  // An empty image leaves both format and data as the caller passed them.
  if (Empty()) return;
  TMemoryStream stream;
  SaveToStream(&stream);
  format = CF_GIF;
  data = stream.ToByteArray();
}

void TGIFPicture::LoadFromClipboardFormat(TClipboardFormat format, const QByteArray& data) {
  if (format != CF_GIF) {
    // A bitmap on the clipboard becomes a one-frame image.
    TBitmap bitmap;
    bitmap.LoadFromClipboardFormat(format, data);
    Assign(&bitmap);
    return;
  }
  TStringStream stream(data);
  LoadFromStream(&stream);
}

// ---------------------------------------------------------------------------------------------
// Palettes

TPalette TGIFPicture::Palette() const {
  // The flag catches recursion, for instance when a frame's palette asks the image for its own.
  // The error is raised before the guard exists, so an inner call does not clear the outer call's
  // flag.
  if (gettingPalette_) GIFError(gifmsg::sNoColorTable);
  gettingPalette_ = true;
  struct Guard {
    bool& flag;
    ~Guard() { flag = false; }
  } guard{gettingPalette_};
  // The sources are tried in order: the rendered bitmap, the cached palette, the web palette when
  // dithering, the global table, the first frame. A frame's palette is returned without being
  // cached here.
  if (bitmap_ != nullptr && !bitmap_->Palette().Empty()) return bitmap_->Palette();
  if (!palette_.Empty()) return palette_;
  if (DoDither()) {
    palette_ = WebPalette();
    return palette_;
  }
  if (header_.ColorMap().Count() > 0) {
    palette_ = header_.ColorMap().ExportPalette();
    return palette_;
  }
  if (images_.Count() > 0) return images_[0]->Palette();
  return {};
}

void TGIFPicture::SetPalette(const TPalette& value) {
  if (value == palette_) return;
  palette_ = value;
  // A rendering made with another palette is stale and is dropped. With no rendering there is
  // nothing to redraw, so Changed is not called.
  if (bitmap_ != nullptr && !(bitmap_->Palette() == value)) {
    FreeBitmap();
    paletteModified_ = true;
    Changed();
  }
}

// An empty palette makes the next Palette call derive one again from the current tables.
void TGIFPicture::ColorMapChanged() { SetPalette(TPalette{}); }

void TGIFPicture::Pack() {
  FreeBitmap();
  palette_ = {};
  for (int i = 0; i < images_.Count(); ++i) {
    images_[i]->FreeBitmap();
    images_[i]->SetPalette(TPalette{});
  }
  // A lone frame's table can serve as the global one without affecting any other frame. With
  // several frames the tables may differ, so they stay where they are.
  if (header_.ColorMap().Count() == 0 && images_.Count() == 1) {
    TGIFSubImage* frame = images_[0];
    header_.ColorMap().Assign(&frame->ColorMap());
    frame->ColorMap().Clear();
  }
}

// ---------------------------------------------------------------------------------------------
// Assignment

void TGIFPicture::Assign(const TPersistent* source) {
  if (source == this) return;
  if (source == nullptr) {
    Clear();
    return;
  }
  if (const auto* picture = dynamic_cast<const TGIFPicture*>(source)) {
    AssignPicture(*picture);
    return;
  }
  AssignGraphic(source);
}

void TGIFPicture::AssignPicture(const TGIFPicture& source) {
  Clear();
  // The source's handlers are borrowed for the duration of the copy and removed on both ways out;
  // the paint handlers copied below stay.
  OnProgress = source.OnProgress;
  OnWarning = source.OnWarning;
  try {
    // This lives inside the try block so that its ending call fires while OnProgress is still set,
    // whether the copy succeeds or throws.
    TProgressFrame progress(*this, gifmsg::sProgressCopying);
    header_.Assign(&source.header_);
    threadPriority_ = source.threadPriority_;
    drawBackgroundColor_ = source.drawBackgroundColor_;
    drawOptions_ = source.drawOptions_;
    colorReduction_ = source.colorReduction_;
    ditherMode_ = source.ditherMode_;
    OnPaintStart = source.OnPaintStart;
    OnPaintFrame = source.OnPaintFrame;
    OnAfterPaintFrame = source.OnAfterPaintFrame;
    OnPaintLoop = source.OnPaintLoop;
    OnPaintEnd = source.OnPaintEnd;
    const int count = source.images_.Count();
    for (int i = 0; i < count; ++i) {
      auto frame = std::make_unique<TGIFSubImage>(this);
      frame->Assign(source.images_[i]);
      Add(frame.release());
      // With 4 frames this reports 25, 50, 75 and 100. With none the loop does not run, so count
      // is never a zero divisor.
      Progress(psRunning, static_cast<uint8_t>(MulDiv(i + 1, 100, count)), false, TRect{},
               QString::fromLatin1(gifmsg::sProgressCopying));
    }
    progress.Succeeded();
  } catch (...) {
    OnWarning = nullptr;
    OnProgress = nullptr;
    throw;
  }
  OnWarning = nullptr;
  OnProgress = nullptr;
}

void TGIFPicture::AssignGraphic(const TPersistent* source) {
  Clear();
  auto frame = std::make_unique<TGIFSubImage>(this);
  try {
    frame->Assign(source);
  } catch (const EConvertError&) {
    // The frame cannot convert this class, so the base class gets its turn. Other exceptions pass
    // through, and the image stays empty because it was cleared first.
    frame.reset();
    TGraphic::Assign(source);
    return;
  }
  Add(frame.release());
}

// ---------------------------------------------------------------------------------------------
// Optimisation

void TGIFPicture::Optimize(TGIFOptimizeOptions options, TColorReduction colorReduction,
                           TDitherMode, int) {
  if (Empty()) return;
  PaintStop();
  TProgressFrame progress(*this, gifmsg::sProgressOptimizing);
  // The count is taken before any pass deletes frames, which keeps the progress scale fixed. The
  // passes add up to 6 steps per frame, with cropping counted double: for 5 frames the total is
  // 30, and merging ends at 15, or 50 percent. The early return for an empty image keeps the
  // divisor above zero.
  const int frames = images_.Count();
  int step = 0;
  auto advance = [&](int steps) {
    step += steps;
    Progress(psRunning, static_cast<uint8_t>(std::min(100, MulDiv(step, 100, 6 * frames))), false,
             TRect{}, QString::fromLatin1(gifmsg::sProgressOptimizing));
  };
  if (options.Contains(ooColorMap)) OptimizeColorMaps();
  advance(frames);
  if (options.Contains(ooCleanup)) {
    CleanupTransparency();
    CleanupDisposal();
  }
  advance(frames);
  if (options.Contains(ooMerge)) MergeFrames();
  advance(frames);
  if (options.Contains(ooCrop)) CropFrames();
  advance(2 * frames);
  if (options.Contains(ooCleanup)) CleanupExtensions();
  advance(frames);
  if (options.Contains(ooReduceColors) && !options.Contains(ooCleanup) &&
      colorReduction == rmPalette)
    GIFError(gifmsg::sInvalidReduction);
  progress.Succeeded();
}

void TGIFPicture::OptimizeColorMaps() {
  if (header_.ColorMap().Count() > 0) header_.ColorMap().Optimize();
  for (int i = 0; i < images_.Count(); ++i)
    if (images_[i]->ColorMap().Count() > 0) images_[i]->ColorMap().Optimize();
}

// A transparent colour that no pixel has makes the frame opaque.
void TGIFPicture::CleanupTransparency() {
  for (int i = 0; i < images_.Count(); ++i) {
    TGIFSubImage* frame = images_[i];
    const int t = frame->TransparentIndex();
    // A non-negative index is taken to mean that the frame has a graphic control extension, so the
    // pointer is used without a test.
    if (t >= 0 && !frame->UsesIndex(t)) frame->GraphicControlExtension()->SetTransparent(false);
  }
}

// Disposing a frame is pointless when the next frame is opaque and covers it completely.
void TGIFPicture::CleanupDisposal() {
  for (int i = 0; i + 1 < images_.Count(); ++i) {
    TGIFGraphicControlExtension* gce = images_[i]->GraphicControlExtension();
    TGIFSubImage* next = images_[i + 1];
    if (gce == nullptr || next->Transparent()) continue;
    if (gce->Disposal() != dmBackground && gce->Disposal() != dmPrevious) continue;
    TRect common;
    IntersectRect(common, images_[i]->BoundsRect(), next->BoundsRect());
    // A frame at (10,10)-(50,50) under a next frame of (0,0)-(100,100) intersects to its own
    // bounds, so its disposal is dropped. If the next frame began at (20,20), part would stay
    // visible and the disposal is kept.
    if (common == images_[i]->BoundsRect()) gce->SetDisposal(dmNone);
  }
}

void TGIFPicture::MergeFrames() {
  // Going from last to first means each frame is merged against an earlier one that has not itself
  // been merged yet.
  for (int i = images_.Count() - 1; i >= 1; --i) {
    int j = i - 1;
    // Frames disposed with dmPrevious are gone from the screen before frame i appears, so the
    // search steps back over them. If frame 1 is such a frame, frame 2 is merged against frame 0.
    while (j > 0) {
      const TGIFGraphicControlExtension* gce = images_[j]->GraphicControlExtension();
      if (gce == nullptr || gce->Disposal() != dmPrevious) break;
      --j;
    }
    images_[i]->Merge(images_[j]);
  }
}

// A frame that crops to nothing goes; its display time goes to the frame before it.
void TGIFPicture::CropFrames() {
  // Going backwards keeps the remaining indexes valid after a deletion and lets delays accumulate:
  // if frame 3 (delay 20) vanishes into frame 2 (delay 10) and frame 2 then vanishes too, frame 1
  // receives 30.
  for (int i = images_.Count() - 1; i >= 0; --i) {
    TGIFSubImage* frame = images_[i];
    if (frame->Empty() || !frame->Transparent()) continue;
    const TGIFGraphicControlExtension* gce = frame->GraphicControlExtension();
    const int delay = gce != nullptr ? gce->Delay() : 0;
    frame->Crop();
    if (!frame->Empty()) continue;
    if (i > 0) {
      TGIFGraphicControlExtension* previous = images_[i - 1]->GraphicControlExtension();
      // The sum is capped because the delay is a 16-bit field: 65530 + 10 gives 65535 instead of
      // wrapping to 4.
      if (previous != nullptr)
        previous->SetDelay(static_cast<uint16_t>(std::min(0xFFFF, previous->Delay() + delay)));
    }
    DeleteFrame(i);
  }
}

void TGIFPicture::CleanupExtensions() {
  const int frames = images_.Count();
  for (int i = frames - 1; i >= 0; --i) {
    TGIFSubImage* frame = images_[i];
    TGIFExtensionList& extensions = frame->Extensions();
    for (int e = extensions.Count() - 1; e >= 0; --e) {
      TGIFExtension* extension = extensions.GetExtension(e);
      const TGIFExtensionClass* cls = extension->ClassType();
      const bool isLoop = cls == TGIFAppExtNSLoop::Class();
      // A loop extension is kept just on the first frame of an image with several frames, since a
      // single frame has nothing to repeat.
      bool drop = cls == TGIFCommentExtension::Class() || cls == TGIFTextExtension::Class() ||
                  cls == TGIFUnknownAppExtension::Class() || (isLoop && (i > 0 || frames == 1));
      if (const auto* gce = dynamic_cast<TGIFGraphicControlExtension*>(extension)) {
        const bool still = gce->Disposal() == dmNone || gce->Disposal() == dmNoDisposal;
        // A control extension can go when it has no effect: no transparency, no user input, and
        // either a lone frame, or a zero delay with a disposal that leaves the frame in place.
        // With two frames, a delay of 10 keeps it.
        drop = (gce->Delay() == 0 || frames == 1) && !gce->Transparent() && !gce->UserInput() &&
               (still || frames == 1);
      }
      if (drop) extensions.Delete(e);
    }
    // An empty frame may still carry extensions that matter, so it is deleted only once none are
    // left.
    if (frame->Empty() && extensions.Count() == 0) DeleteFrame(i);
  }
}

void TGIFPicture::DeleteFrame(int index) {
  images_.Delete(index);
  // The cached bitmap may show the deleted frame, so it goes too. Changed is not called here.
  bitmap_.reset();
}

}  // namespace qel
