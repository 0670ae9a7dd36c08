#pragma once
// The edit and rich edit messages a rich edit window answers, with their Win32 numbers, and the
// records they carry. Our records keep the Win32 field names and meanings (twips, COLORREF-like
// TColor values) but not the Win32 byte layout: they never leave the process.
#include <QString>
#include <cstdint>

#include "platform/core/Colors.h"
#include "platform/windows/Messages.h"

namespace qel {

constexpr UINT EM_EXGETSEL = WM_USER + 52;  // LParam: CHARRANGE*
constexpr UINT EM_EXSETSEL = WM_USER + 55;  // LParam: const CHARRANGE*
constexpr UINT EM_FORMATRANGE = WM_USER + 57;  // WParam: render; LParam: const FORMATRANGE* or 0
constexpr UINT EM_GETCHARFORMAT = WM_USER + 58;  // WParam: SCF_*; LParam: CHARFORMAT2*
constexpr UINT EM_GETPARAFORMAT = WM_USER + 61;  // LParam: PARAFORMAT2*
constexpr UINT EM_SETCHARFORMAT = WM_USER + 68;  // WParam: SCF_*; LParam: const CHARFORMAT2*
constexpr UINT EM_SETPARAFORMAT = WM_USER + 71;  // LParam: const PARAFORMAT2*
constexpr UINT EM_GETTEXTLENGTHEX = WM_USER + 95;

// Which text EM_GETCHARFORMAT / EM_SETCHARFORMAT work on.
constexpr WPARAM SCF_DEFAULT = 0x0000, SCF_SELECTION = 0x0001, SCF_ALL = 0x0004;

constexpr DWORD CFM_BOLD = 0x00000001, CFM_ITALIC = 0x00000002, CFM_UNDERLINE = 0x00000004,
                CFM_STRIKEOUT = 0x00000008, CFM_SUBSCRIPT = 0x00030000, CFM_SUPERSCRIPT = 0x00030000,
                CFM_BACKCOLOR = 0x04000000, CFM_CHARSET = 0x08000000, CFM_FACE = 0x20000000,
                CFM_COLOR = 0x40000000, CFM_SIZE = 0x80000000;
constexpr DWORD CFE_BOLD = 0x0001, CFE_ITALIC = 0x0002, CFE_UNDERLINE = 0x0004, CFE_STRIKEOUT = 0x0008,
                CFE_SUBSCRIPT = 0x00010000, CFE_SUPERSCRIPT = 0x00020000, CFE_AUTOBACKCOLOR = 0x04000000,
                CFE_AUTOCOLOR = 0x40000000;

struct CHARFORMAT2 {
  DWORD dwMask = 0;
  DWORD dwEffects = 0;
  int yHeight = 0;  // twips
  TColor crTextColor = 0;
  std::uint8_t bCharSet = 1;
  std::uint8_t bPitchAndFamily = 0;
  QString szFaceName;
  TColor crBackColor = 0;
};

constexpr DWORD PFM_STARTINDENT = 0x00000001, PFM_RIGHTINDENT = 0x00000002, PFM_OFFSET = 0x00000004,
                PFM_ALIGNMENT = 0x00000008, PFM_TABSTOPS = 0x00000010, PFM_SPACEBEFORE = 0x00000040,
                PFM_SPACEAFTER = 0x00000080, PFM_LINESPACING = 0x00000100;
constexpr std::uint16_t PFA_LEFT = 1, PFA_RIGHT = 2, PFA_CENTER = 3, PFA_JUSTIFY = 4;
constexpr int MAX_TAB_STOPS = 32;

struct PARAFORMAT2 {
  UINT cbSize = 188;
  DWORD dwMask = 0;
  int dxStartIndent = 0;  // twips: where the first line starts
  int dxRightIndent = 0;
  int dxOffset = 0;       // twips: the other lines, relative to the first
  std::uint16_t wAlignment = PFA_LEFT;
  short cTabCount = 0;
  int rgxTabs[MAX_TAB_STOPS] = {};
  int dySpaceBefore = 0;
  int dySpaceAfter = 0;
  int dyLineSpacing = 0;  // twips for rules 3 and 4, twentieths of a line for rule 5
  // 0 single, 1 one and a half, 2 double, 3 at least dyLineSpacing, 4 exactly, 5 multiple
  std::uint8_t bLineSpacingRule = 0;
};

}  // namespace qel
