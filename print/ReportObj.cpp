/*
 * Holds the margins and text bands of a report, copying them between objects and moving the bands
 * to and from a binary stream. Each band class calls its base class first and then handles its own
 * fields, so a stored band begins with colour and font and ends with the most derived fields. The
 * stream carries no field names here, so every load must read in exactly the order its save wrote.
 * The document version passes down the load chain and matters only to the texts.
 */
#include "print/ReportObj.h"

#include "foundation/QelUtils.h"
#include "graphics/QelUtilsCanvas.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Streams.h"

namespace qel {

namespace {

void InitBandFont(TFont& Font) {
  Font.SetName(QStringLiteral("Arial"));
  Font.SetSize(8);
}

// Documents of old still name the fonts of a former system face, which prints as Arial.
void ReadBandFont(TFont& Font, TStream* Stream) {
  LoadFontFromStream(&Font, Stream);
  // The match is exact and case-sensitive, and only the name changes: size and the other
  // attributes stay as read. Saving the band again therefore writes Arial.
  if (Font.Name() == QLatin1String("MS Sans Serif")) Font.SetName(QStringLiteral("Arial"));
}

std::uint8_t ReadByte(TStream* Stream) {
  std::uint8_t value = 0;
  Stream->ReadBuffer(&value, 1);
  return value;
}

void WriteByte(TStream* Stream, std::uint8_t Value) { Stream->WriteBuffer(&Value, 1); }

void SaveTexts(TStream* Stream, const WideString& Left, const WideString& Middle, const WideString& Right) {
  SaveTextToStream(Stream, Left);
  SaveTextToStream(Stream, Middle);
  SaveTextToStream(Stream, Right);
}

void LoadTexts(TStream* Stream, int Version, WideString& Left, WideString& Middle, WideString& Right) {
  // Separate statements fix the reading order as left, middle, right, matching SaveTexts; calls
  // placed in one argument list could run in any order.
  Left = LoadTextFromStream2(Stream, Version);
  Middle = LoadTextFromStream2(Stream, Version);
  Right = LoadTextFromStream2(Stream, Version);
}

}  // namespace

void TPageMargins::Assign(const TPersistent* Source) {
  const auto* source = dynamic_cast<const TPageMargins*>(Source);
  if (!source) return TPersistent::Assign(Source);
  Left = source->Left;
  Top = source->Top;
  Right = source->Right;
  Bottom = source->Bottom;
}

TSectionParams::TSectionParams() { InitBandFont(font_); }

void TSectionParams::Assign(const TPersistent* Source) {
  const auto* source = dynamic_cast<const TSectionParams*>(Source);
  // A null source or one of an unrelated class ends up here, before any field has changed.
  if (!source) return TPersistent::Assign(Source);
  font_.Assign(source->font_);
  Color = source->Color;
}

void TSectionParams::SaveToStream(TStream* Stream) {
  WriteInt32LE(Stream, static_cast<qint32>(Color));
  SaveFontToStream(&font_, Stream);
}

void TSectionParams::LoadFromStream(TStream* Stream, int) {
  Color = static_cast<TColor>(ReadInt32LE(Stream));
  ReadBandFont(font_, Stream);
}

void TTitleParams::Assign(const TPersistent* Source) {
  TSectionParams::Assign(Source);
  // A source that is a section but no title, such as a footer, has already given its colour and
  // font; alignment and text then keep their values.
  if (const auto* source = dynamic_cast<const TTitleParams*>(Source)) {
    Align = source->Align;
    Text = source->Text;
  }
}

void TTitleParams::SaveToStream(TStream* Stream) {
  TSectionParams::SaveToStream(Stream);
  WriteByte(Stream, Align);
  SaveTextToStream(Stream, Text);
}

void TTitleParams::LoadFromStream(TStream* Stream, int Version) {
  TSectionParams::LoadFromStream(Stream, Version);
  const std::uint8_t align = ReadByte(Stream);
  // Checked before the cast, so no value above taCenter reaches Align. Colour and font have
  // already been replaced when this raises, so the caller must discard the half-read band.
  if (align > taCenter) throw EReadError(QStringLiteral("Band alignment %1 out of range").arg(align));
  Align = static_cast<TAlignment>(align);
  Text = LoadTextFromStream2(Stream, Version);
}

TPageHeaderParams::TPageHeaderParams() { InitBandFont(detailFont_); }

void TPageHeaderParams::Assign(const TPersistent* Source) {
  TTitleParams::Assign(Source);
  if (const auto* source = dynamic_cast<const TPageHeaderParams*>(Source)) {
    detailFont_.Assign(source->detailFont_);
    LeftText = source->LeftText;
    MiddleText = source->MiddleText;
    RightText = source->RightText;
  }
}

void TPageHeaderParams::SaveToStream(TStream* Stream) {
  TTitleParams::SaveToStream(Stream);
  SaveTexts(Stream, LeftText, MiddleText, RightText);
  SaveFontToStream(&detailFont_, Stream);
}

void TPageHeaderParams::LoadFromStream(TStream* Stream, int Version) {
  TTitleParams::LoadFromStream(Stream, Version);
  LoadTexts(Stream, Version, LeftText, MiddleText, RightText);
  // The detail font comes last, after the three texts, and gets the same font name replacement as
  // the main font.
  ReadBandFont(detailFont_, Stream);
}

void TFooterParams::Assign(const TPersistent* Source) {
  TSectionParams::Assign(Source);
  if (const auto* source = dynamic_cast<const TFooterParams*>(Source)) {
    LeftText = source->LeftText;
    MiddleText = source->MiddleText;
    RightText = source->RightText;
  }
}

void TFooterParams::SaveToStream(TStream* Stream) {
  TSectionParams::SaveToStream(Stream);
  SaveTexts(Stream, LeftText, MiddleText, RightText);
}

void TFooterParams::LoadFromStream(TStream* Stream, int Version) {
  TSectionParams::LoadFromStream(Stream, Version);
  LoadTexts(Stream, Version, LeftText, MiddleText, RightText);
}

}  // namespace qel
