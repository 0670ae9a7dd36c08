#pragma once
// Rendering rich text into a canvas rectangle and measuring it, with the format-range rules:
// the rectangle is given in twips of the canvas's device, the text is laid out at the
// rectangle's width and drawn at the device's resolution, so the same rectangle shows the same
// lines at any scale. Rendering goes line by line: the lines that fit the rectangle's height
// are drawn and the position of the first one left over is answered, for the next page.
#include <utility>
#include <vector>

#include "platform/core/Colors.h"
#include "platform/core/Geometry.h"

class QTextDocument;

namespace qel {

class TCanvas;

struct CHARRANGE {
  int cpMin = 0;
  int cpMax = -1;  // -1: to the end of the text
};

struct FORMATRANGE {
  TCanvas* hdc = nullptr;        // the canvas drawn on
  TCanvas* hdcTarget = nullptr;  // the device measured for; layout here is device independent
  TRect rc;                      // where to draw, in twips
  TRect rcPage;                  // the whole page, in twips
  CHARRANGE chrg;
};

// The record that formats all characters into rectangle R (device pixels) of Canvas: R in twips
// of the canvas's resolution (truncated) as both the area and the page, the canvas as both devices.
FORMATRANGE CanvasFormatRange(TCanvas* Canvas, const TRect& R);

// The characters of a document as rich edit positions count them: a paragraph end is one.
int RichTextLength(const QTextDocument& document);

// Lays out the range at rc's width (wrapping lines there unless wrap is off) and answers the
// position of the first character whose line does not fit rc's height, the range's end when
// everything fits, and -1 when the range holds nothing (it starts at or after the end). At
// least one line is always taken, so a caller that goes on from the answer gets through the
// text. With render the lines are drawn into rc on hdc, over what is there.
int FormatRange(QTextDocument& document, const FORMATRANGE& range, bool render, bool wrap = true);

// The height in pixels (96 dpi) that the document needs laid out at width pixels: the height
// of a rectangle that FormatRange fills with all of it.
int MeasureRichHeight(QTextDocument& document, int width, bool wrap = true);

// What a rich edit window shows: its selection and caret, in positions (caret -1: none).
struct TRichView {
  int scrollY = 0;
  int selStart = 0;
  int selEnd = 0;
  int caret = -1;
  TColor selectionColor = 0;
  TColor selectionTextColor = 0;
  // Links are drawn blue and underlined; hidden text takes no room and is not drawn.
  std::vector<std::pair<int, int>> links;
  std::vector<std::pair<int, int>> hidden;
};

// Lays the document out at client's width (wrapping unless wrap is off) and draws it on
// canvas, scrolled up by view.scrollY pixels, with the selection highlighted.
void DrawRichView(QTextDocument& document, TCanvas& canvas, const TRect& client, bool wrap, const TRichView& view);

// Lays the document out at width pixels, wrapping there unless wrap is off.
void LayoutRichDocument(QTextDocument& document, int width, bool wrap);

}  // namespace qel
