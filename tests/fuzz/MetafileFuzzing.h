#pragma once
// What the EMF and WMF targets check of a metafile that loads: it plays onto a small canvas,
// saves as EMF and as WMF, and each saved file loads again and saves to the same bytes.
#include <QByteArray>
#include <stdexcept>

#include "FuzzApplication.h"
#include "graphics/QelMetafile.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Streams.h"
#include "platform/drawing/Bitmap.h"

namespace qel::fuzz {

inline void LoadMetafile(TMetafileEn& metafile, const QByteArray& bytes) {
  TStringStream stream(bytes);
  metafile.LoadFromStream(&stream);
}

inline QByteArray SavedMetafile(TMetafileEn& metafile) {
  TMemoryStream stream;
  metafile.SaveToStream(&stream);
  return stream.ToByteArray();
}

inline void ExerciseMetafile(TMetafileEn& metafile) {
  TBitmap target;
  target.SetSize(64, 48);
  target.Canvas()->StretchDraw(Rect(0, 0, 64, 48), &metafile);
  for (bool enhanced : {true, false}) {
    metafile.SetEnhanced(enhanced);
    const QByteArray saved = SavedMetafile(metafile);
    TMetafileEn again;
    try {
      LoadMetafile(again, saved);
    } catch (const EInvalidGraphic&) {
      throw std::logic_error(enhanced ? "the saved EMF is refused" : "the saved WMF is refused");
    }
    if (SavedMetafile(again) != saved) {
      throw std::logic_error(enhanced ? "the saved EMF reads back differently"
                                      : "the saved WMF reads back differently");
    }
  }
}

// Loads bytes and, when they are a metafile, exercises it; refusing them is no fault.
inline void FuzzMetafile(const QByteArray& bytes) {
  EnsureApplication();
  TMetafileEn metafile;
  try {
    LoadMetafile(metafile, bytes);
  } catch (const EInvalidGraphic&) {
    return;
  }
  ExerciseMetafile(metafile);
}

}  // namespace qel::fuzz
