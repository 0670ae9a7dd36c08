#pragma once
// The report's bands as the print component keeps and stores them: page margins, and the
// parameters of the report title, the page header and the three footer-type bands (footer,
// summary, page footer), each with its own stream record inside the "PrnD" block.
#include "platform/core/AnsiText.h"
#include "platform/core/Component.h"
#include "platform/drawing/Canvas.h"
#include "platform/windows/Controls.h"

namespace qel {

class TStream;

class TPageMargins : public TPersistent {
 public:
  int Left = 15, Top = 15, Right = 15, Bottom = 15;  // millimetres
  void Assign(const TPersistent* Source) override;
};

class TSectionParams : public TPersistent {
 public:
  TSectionParams();
  TFont& Font() { return font_; }
  void SetFont(const TFont& Value) { font_.Assign(Value); }
  TColor Color = 0xFFFFFF;
  void Assign(const TPersistent* Source) override;
  // The band's record; texts are read as a document of Version stored them (ANSI before 9).
  virtual void SaveToStream(TStream* Stream);
  virtual void LoadFromStream(TStream* Stream, int Version);

 private:
  TFont font_;
};

class TTitleParams : public TSectionParams {
 public:
  TAlignment Align = taCenter;
  WideString Text;
  void Assign(const TPersistent* Source) override;
  void SaveToStream(TStream* Stream) override;
  void LoadFromStream(TStream* Stream, int Version) override;
};

class TPageHeaderParams : public TTitleParams {
 public:
  TPageHeaderParams();
  TFont& DetailFont() { return detailFont_; }
  void SetDetailFont(const TFont& Value) { detailFont_.Assign(Value); }
  WideString LeftText, MiddleText, RightText;
  void Assign(const TPersistent* Source) override;
  void SaveToStream(TStream* Stream) override;
  void LoadFromStream(TStream* Stream, int Version) override;

 private:
  TFont detailFont_;
};

class TFooterParams : public TSectionParams {
 public:
  WideString LeftText, MiddleText, RightText;
  void Assign(const TPersistent* Source) override;
  void SaveToStream(TStream* Stream) override;
  void LoadFromStream(TStream* Stream, int Version) override;
};

}  // namespace qel
