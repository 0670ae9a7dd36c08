/*
 * Recognises the picture kind of a BLOB from its bytes, loads it with the matching graphic class
 * and converts it when a file name asks for another kind. Loading and saving share one ordered
 * table of tests, but treat failure differently: LoadPicture moves on to the next matching kind,
 * while SaveToFile settles on the first match and lets a load error through. Conversion goes
 * through a bitmap, except between the two metafile kinds and from the Paradox form to a plain
 * bitmap.
 */
#include "grid/data/BlobPictures.h"

#include "graphics/QelMetafile.h"
#include "graphics/gif/GIFPicture.h"
#include "grid/model/PictureSniff.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Files.h"
#include "platform/core/Streams.h"
#include "platform/drawing/Picture.h"

namespace qel::blob {
namespace {

enum class TKind { None, Jpeg, Gif, Emf, Wmf, Bitmap, Paradox, Png };

struct TKindTest {
  TKind Kind;
  bool (*Test)(TStream*);
};
// The order in which a BLOB's content is recognised. PNG, which the old kinds lack, comes
// last: pictures are stored in it now.
constexpr TKindTest kKinds[] = {
    {TKind::Jpeg, sniff::IsJpegImage}, {TKind::Gif, sniff::IsGifImage},
    {TKind::Emf, sniff::IsEmfImage},   {TKind::Wmf, sniff::IsWmfImage},
    {TKind::Bitmap, sniff::IsBitmap},  {TKind::Paradox, sniff::IsParadoxGraphic},
    {TKind::Png, sniff::IsPngImage},
};

bool Matches(const TKindTest& Kind, const QByteArray& Content) {
  // Each test gets a stream of its own, so where one test stops reading cannot affect the next.
  TStringStream stream(Content);
  return Kind.Test(&stream);
}

// Only the first match counts here, whether or not the content then loads.
TKind KindOf(const QByteArray& Content) {
  for (const TKindTest& kind : kKinds)
    if (Matches(kind, Content)) return kind.Kind;
  return TKind::None;
}

template <typename Graphic>
std::unique_ptr<TGraphic> Loaded(const QByteArray& Content) {
  auto graphic = std::make_unique<Graphic>();
  TStringStream stream(Content);
  graphic->LoadFromStream(&stream);
  return graphic;
}

// Raises when the content does not load as a picture of that kind.
std::unique_ptr<TGraphic> LoadKind(TKind Kind, const QByteArray& Content) {
  switch (Kind) {
    case TKind::Jpeg:
      return Loaded<TJPEGImage>(Content);
    case TKind::Gif:
      return Loaded<TGIFPicture>(Content);
    case TKind::Emf:
    case TKind::Wmf:
      return Loaded<TMetafileEn>(Content);
    case TKind::Bitmap:
    case TKind::Paradox:
      // Both forms share one loader, which works out again whether there is a header to skip.
      return LoadBitmap(Content);
    case TKind::Png:
      return Loaded<TPngImage>(Content);
    case TKind::None:
      break;
  }
  return nullptr;
}

// The kind a file of that extension (lower case, with its dot) holds.
TKind KindOfExtension(const QString& Extension) {
  if (Extension == u".jpg" || Extension == u".jpeg") return TKind::Jpeg;
  if (Extension == u".gif") return TKind::Gif;
  if (Extension == u".emf") return TKind::Emf;
  if (Extension == u".wmf") return TKind::Wmf;
  if (Extension == u".bmp") return TKind::Bitmap;
  // PNG has no extension here, so a file named ".png" counts as no picture kind and takes its
  // content unconverted.
  return TKind::None;
}

bool IsMetafile(TKind Kind) { return Kind == TKind::Emf || Kind == TKind::Wmf; }

std::unique_ptr<TGraphic> MetafileOf(TBitmap& Bitmap, bool Enhanced) {
  auto metafile = std::make_unique<TMetafileEn>();
  metafile->SetEnhanced(Enhanced);
  metafile->SetWidth(Bitmap.Width());
  metafile->SetHeight(Bitmap.Height());
  {
    // The inner scope destroys the canvas, which draws into the metafile, before the metafile is
    // returned.
    TMetafileCanvasEn canvas(*metafile, nullptr);
    canvas.Draw(0, 0, &Bitmap);
  }
  return metafile;
}

// The picture of Target's kind made from Bitmap.
std::unique_ptr<TGraphic> ConvertedBitmap(std::unique_ptr<TBitmap> Bitmap, TKind Target) {
  std::unique_ptr<TGraphic> picture;
  switch (Target) {
    case TKind::Gif:
      picture = std::make_unique<TGIFPicture>();
      break;
    case TKind::Jpeg:
      picture = std::make_unique<TJPEGImage>();
      break;
    case TKind::Emf:
    case TKind::Wmf:
      return MetafileOf(*Bitmap, Target == TKind::Emf);
    default:
      // A bitmap target needs no further step: the bitmap itself is handed on.
      return Bitmap;
  }
  picture->Assign(Bitmap.get());
  return picture;
}

// What a file of Target's kind gets for the content: null when it takes the content as it is.
std::unique_ptr<TGraphic> Converted(const QByteArray& Content, TKind Target) {
  const TKind source = KindOf(Content);
  if (source == TKind::None || source == Target) return nullptr;
  std::unique_ptr<TGraphic> picture = LoadKind(source, Content);
  if (IsMetafile(source) && IsMetafile(Target)) {
    // Only the enhanced flag changes, so the drawing stays a metafile and is not turned into
    // pixels.
    static_cast<TMetafileEn&>(*picture).SetEnhanced(Target == TKind::Emf);
    return picture;
  }
  // The loader has already skipped the old header, so this picture is a plain bitmap.
  if (source == TKind::Paradox && Target == TKind::Bitmap) return picture;
  auto bitmap = std::make_unique<TBitmap>();
  bitmap->Assign(picture.get());
  return ConvertedBitmap(std::move(bitmap), Target);
}

}  // namespace

std::unique_ptr<TGraphic> LoadPicture(const QByteArray& Content) {
  for (const TKindTest& kind : kKinds) {
    if (!Matches(kind, Content)) continue;
    try {
      // Returning inside the try block keeps a load error within reach of the handler below.
      return LoadKind(kind.Kind, Content);
    } catch (const std::exception&) {
      // Bytes that only look like this kind: the next kind may still read them.
    }
  }
  return nullptr;
}

std::unique_ptr<TBitmap> LoadBitmap(const QByteArray& Content) {
  TStringStream stream(Content);
  // The plain bitmap test comes first, so content passing both tests is read from its first byte.
  // The position is then set explicitly, whatever the tests have read.
  const bool paradox = !sniff::IsBitmap(&stream) && sniff::IsParadoxGraphic(&stream);
  stream.SetPosition(paradox ? sniff::ParadoxHeaderSize : 0);
  auto bitmap = std::make_unique<TBitmap>();
  bitmap->LoadFromStream(&stream);
  return bitmap;
}

bool IsPictureExtension(const QString& Extension) {
  return KindOfExtension(Extension.toLower()) != TKind::None;
}

void SaveToFile(const QByteArray& Content, const QString& FileName) {
  // The conversion finishes before the file is opened for replacement, so a picture that fails to
  // load raises before anything is written. A null picture means the content's own bytes are
  // written.
  const TKind target = KindOfExtension(ExtractFileExt(FileName).toLower());
  const std::unique_ptr<TGraphic> picture =
      target == TKind::None ? nullptr : Converted(Content, target);
  AtomicReplaceFile(FileName, [&](TStream& Stream) {
    if (picture)
      picture->SaveToStream(&Stream);
    else
      Stream.WriteBuffer(Content.constData(), Content.size());
  });
}

QString SaveFileName(const QString& Chosen, int FilterIndex) {
  static const char* const kFilterExtensions[] = {".jpg", ".jpeg", ".bmp", ".gif", ".emf", ".wmf"};
  // With filter 3, "scan" becomes "scan.bmp" and "scan.GIF" stays as it is, while "scan.png"
  // becomes "scan.png.bmp", because ".png" is not one of the picture extensions.
  if (IsPictureExtension(ExtractFileExt(Chosen))) return Chosen;
  if (FilterIndex < 1 || FilterIndex > 6) return Chosen;
  return Chosen + QLatin1String(kFilterExtensions[FilterIndex - 1]);
}

}  // namespace qel::blob
