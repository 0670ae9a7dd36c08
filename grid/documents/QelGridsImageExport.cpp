// The grid's picture tests and its export as a picture file.
#include <QFileInfo>

#include "graphics/QelMetafile.h"
#include "grid/model/PictureSniff.h"
#include "grid/view/QelGrids.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Files.h"
#include "platform/core/Streams.h"
#include "platform/drawing/Picture.h"

namespace qel {
namespace {

// The extensions a grid exports to; each but the metafiles is a copy of the drawn bitmap in
// the picture class registered for it.
bool IsMetafileExtension(const QString& Extension) {
  return Extension == u"emf" || Extension == u"wmf";
}
// The match is case-sensitive, so callers pass a lower-cased suffix, as SaveToImageFile does;
// "PNG" as it stands would be refused.
bool IsExportExtension(const QString& Extension) {
  static const QStringList kBitmapCopies = {"bmp", "jpg", "jpeg", "png", "gif"};
  return IsMetafileExtension(Extension) || kBitmapCopies.contains(Extension);
}

}  // namespace

bool TCustomQelGrid::IsBitmap(TStream* Stream) { return sniff::IsBitmap(Stream); }
bool TCustomQelGrid::IsJpegImage(TStream* Stream) { return sniff::IsJpegImage(Stream); }
bool TCustomQelGrid::IsGifImage(TStream* Stream) { return sniff::IsGifImage(Stream); }
bool TCustomQelGrid::IsIconImage(TStream* Stream) { return sniff::IsIconImage(Stream); }
bool TCustomQelGrid::IsEmfImage(TStream* Stream) { return sniff::IsEmfImage(Stream); }
bool TCustomQelGrid::IsWmfImage(TStream* Stream) { return sniff::IsWmfImage(Stream); }

bool TCustomQelGrid::IsParadoxGraphic(TField* Field) {
  // A null field or one that is no blob answers false before any value is copied into memory.
  if (!Field || !FieldIsBlob(Field)) return false;
  TMemoryStream value;
  SaveFieldToStream(Field, &value);
  return sniff::IsParadoxGraphic(&value);
}

void TCustomQelGrid::SaveToImageFile(const WideString& FileName) {
  // The suffix is what follows the last dot: "plan.v2.PNG" gives "png", and a name without a dot
  // gives an empty suffix, which is refused before anything is drawn.
  const QString extension = QFileInfo(FileName).suffix().toLower();
  if (!IsExportExtension(extension))
    throw EInvalidGraphic(
        QStringLiteral("Unknown picture file extension (.%1)").arg(QFileInfo(FileName).suffix()));
  // This comes before the measuring, so that the width and height below are those of the grid
  // after the call.
  ShowAllRecords();
  const int width = GetInnerWidth(), height = GetInnerHeight();
  std::unique_ptr<TGraphic> image;
  if (IsMetafileExtension(extension)) {
    auto metafile = std::make_unique<TMetafileEn>();
    // The picture is one pixel larger each way than the extent handed to DrawPrn: a grid 300 wide
    // gives a picture 301 wide.
    metafile->SetWidth(width + 1);
    metafile->SetHeight(height + 1);
    metafile->SetEnhanced(extension == u"emf");
    {
      // The inner block ends the canvas before the metafile is moved on, so nothing is still
      // recording into it when it is saved.
      TMetafileCanvasEn canvas(*metafile, nullptr);
      DrawPrn(&canvas, width, height, 0, 0, false);
    }
    image = std::move(metafile);
  } else {
    TBitmap bitmap;
    bitmap.SetSize(width + 1, height + 1);
    DrawPrn(bitmap.Canvas(), width, height, 0, 0, false);
    // The registered class is used without a test, so an extension added to kBitmapCopies needs a
    // picture class registered for it.
    image = TPicture::FindExtension(extension)->Create();
    image->Assign(&bitmap);
  }
  // The target is touched only once the picture is complete; a drawing that throws leaves an
  // earlier file as it was.
  AtomicReplaceFile(FileName, [&](TStream& Stream) { image->SaveToStream(&Stream); });
}

}  // namespace qel
