#pragma once
// The edit and rich edit messages a rich edit window answers, with their Win32 numbers, and the
// records they carry. Our records keep the Win32 field names and meanings (twips, COLORREF-like
// TColor values) but not the Win32 byte layout: they never leave the process.
#include <QString>
#include <cstdint>

#include "platform/core/Colors.h"
#include "platform/core/Geometry.h"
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
constexpr UINT EM_CANPASTE = WM_USER + 50;
// WParam: the clipboard format to paste: rich text, text or a picture format.
constexpr UINT EM_PASTESPECIAL = WM_USER + 64;
constexpr UINT EM_SCROLLCARET = WM_USER + 49;  // scrolls the caret's line into view
constexpr UINT EM_FINDTEXTEX = WM_USER + 79;  // WParam: FR_*; LParam: FINDTEXTEX*
constexpr UINT EM_REDO = WM_USER + 84;
constexpr UINT EM_CANREDO = WM_USER + 85;
constexpr UINT EM_GETUNDONAME = WM_USER + 86;
constexpr UINT EM_GETREDONAME = WM_USER + 87;
constexpr UINT EM_STOPGROUPTYPING = WM_USER + 88;
constexpr UINT EM_SETUNDOLIMIT = WM_USER + 82;  // answers the limit kept
constexpr UINT EM_EXLINEFROMCHAR = WM_USER + 54;  // LParam: position; answers its line
constexpr UINT EM_REQUESTRESIZE = WM_USER + 65;
constexpr UINT EM_SELECTIONTYPE = WM_USER + 66;  // answers SEL_* bits
constexpr UINT EM_FINDWORDBREAK = WM_USER + 76;  // WParam: WB_*; LParam: position
constexpr UINT EM_SETOPTIONS = WM_USER + 77;     // WParam: ECOOP_*; LParam: ECO_* bits; answers them
constexpr UINT EM_GETOPTIONS = WM_USER + 78;
constexpr UINT EM_SETLANGOPTIONS = WM_USER + 120;  // LParam: IMF_* bits
constexpr UINT EM_GETLANGOPTIONS = WM_USER + 121;
constexpr UINT EM_LINEINDEX = 0x00BB;     // WParam: line (-1: the caret's); answers its first position or -1
constexpr UINT EM_LINELENGTH = 0x00C1;    // WParam: a position; answers the length of its line
constexpr UINT EM_LINEFROMCHAR = 0x00C9;  // WParam: position
constexpr UINT EM_AUTOURLDETECT = WM_USER + 91;
constexpr UINT EM_GETAUTOURLDETECT = WM_USER + 92;
constexpr UINT WM_UNDO = 0x0304;
constexpr UINT EM_CANUNDO = 0x00C6;
constexpr UINT EM_UNDO = 0x00C7;
constexpr UINT EM_EMPTYUNDOBUFFER = 0x00CD;

// What an undo or redo step would take back (EM_GETUNDONAME, EM_GETREDONAME).
constexpr int UID_UNKNOWN = 0, UID_TYPING = 1, UID_DELETE = 2, UID_DRAGDROP = 3, UID_CUT = 4, UID_PASTE = 5;

// What EM_SELECTIONTYPE finds in the selection: nothing, text, an object, more than one
// character, more than one object.
constexpr int SEL_EMPTY = 0, SEL_TEXT = 1, SEL_OBJECT = 2, SEL_MULTICHAR = 4, SEL_MULTIOBJECT = 8;

// EM_FINDWORDBREAK: the start of the word at or before the position, the end of the word at or
// after it.
constexpr WPARAM WB_LEFTBREAK = 6, WB_RIGHTBREAK = 7;

// Options of EM_SETOPTIONS and how they are combined with the present ones.
constexpr LPARAM ECO_AUTOWORDSELECTION = 0x00000001, ECO_SELECTIONBAR = 0x01000000;
constexpr WPARAM ECOOP_SET = 1, ECOOP_OR = 2, ECOOP_AND = 3, ECOOP_XOR = 4;

// Language options (EM_SETLANGOPTIONS): kept for the input methods of the desktop.
constexpr LPARAM IMF_AUTOKEYBOARD = 0x0001, IMF_AUTOFONT = 0x0002, IMF_IMECANCELCOMPLETE = 0x0004,
                 IMF_IMEALWAYSSENDNOTIFY = 0x0008;

// Search flags of EM_FINDTEXTEX: without FR_DOWN the search runs backwards from the range's start.
constexpr WPARAM FR_DOWN = 0x0001, FR_WHOLEWORD = 0x0002, FR_MATCHCASE = 0x0004;

// The notifications a rich edit sends to its parent as WM_NOTIFY-like records.
constexpr WORD EN_REQUESTRESIZE = 0x0701;  // LParam: const REQRESIZE*
constexpr WORD EN_PROTECTED = 0x0704;
constexpr WORD EN_SAVECLIPBOARD = 0x0708;  // LParam: const ENSAVECLIPBOARD*; answer 1 to drop the copy
constexpr WORD EN_LINK = 0x070B;

// Which text EM_GETCHARFORMAT / EM_SETCHARFORMAT work on.
// SCF_WORD with SCF_SELECTION: the word at the caret when the selection is empty.
constexpr WPARAM SCF_DEFAULT = 0x0000, SCF_SELECTION = 0x0001, SCF_WORD = 0x0002, SCF_ALL = 0x0004;

constexpr DWORD CFM_BOLD = 0x00000001, CFM_ITALIC = 0x00000002, CFM_UNDERLINE = 0x00000004,
                CFM_STRIKEOUT = 0x00000008, CFM_SUBSCRIPT = 0x00030000, CFM_SUPERSCRIPT = 0x00030000,
                CFM_BACKCOLOR = 0x04000000, CFM_CHARSET = 0x08000000, CFM_FACE = 0x20000000,
                CFM_COLOR = 0x40000000, CFM_SIZE = 0x80000000, CFM_PROTECTED = 0x00000010, CFM_LINK = 0x00000020,
                CFM_HIDDEN = 0x00000100, CFM_DISABLED = 0x00002000, CFM_REVAUTHOR = 0x00008000,
                CFM_WEIGHT = 0x00400000, CFM_UNDERLINETYPE = 0x00800000, CFM_OFFSET = 0x10000000;
// The pitch (bPitchAndFamily) has no mask bit of its own in the window's record; ours carries it
// on the bit of style handles, which this window does not have, so that the face stays as it is.
constexpr DWORD CFM_PITCH = 0x00080000;
constexpr DWORD CFE_BOLD = 0x0001, CFE_ITALIC = 0x0002, CFE_UNDERLINE = 0x0004, CFE_STRIKEOUT = 0x0008,
                CFE_SUBSCRIPT = 0x00010000, CFE_SUPERSCRIPT = 0x00020000, CFE_AUTOBACKCOLOR = 0x04000000,
                CFE_AUTOCOLOR = 0x40000000, CFE_PROTECTED = 0x0010, CFE_LINK = 0x0020, CFE_HIDDEN = 0x0100,
                CFE_DISABLED = 0x2000;
// Underline kinds (bUnderlineType).
constexpr std::uint8_t CFU_UNDERLINENONE = 0, CFU_UNDERLINE = 1, CFU_UNDERLINEWORD = 2, CFU_UNDERLINEDOUBLE = 3,
                       CFU_UNDERLINEDOTTED = 4, CFU_UNDERLINEWAVE = 8;

struct CHARFORMAT2 {
  DWORD dwMask = 0;
  DWORD dwEffects = 0;
  int yHeight = 0;  // twips
  TColor crTextColor = 0;
  std::uint8_t bCharSet = 1;
  std::uint8_t bPitchAndFamily = 0;
  QString szFaceName;
  TColor crBackColor = 0;
  std::uint16_t wWeight = 0;  // 100 to 900; 0 when the mask leaves it out
  int yOffset = 0;            // twips above the base line (below when negative)
  std::uint8_t bUnderlineType = CFU_UNDERLINENONE;
  std::uint8_t bRevAuthor = 0;
};

constexpr DWORD PFM_STARTINDENT = 0x00000001, PFM_RIGHTINDENT = 0x00000002, PFM_OFFSET = 0x00000004,
                PFM_ALIGNMENT = 0x00000008, PFM_TABSTOPS = 0x00000010, PFM_SPACEBEFORE = 0x00000040,
                PFM_SPACEAFTER = 0x00000080, PFM_LINESPACING = 0x00000100, PFM_NUMBERING = 0x00000020,
                PFM_STYLE = 0x00000400, PFM_NUMBERINGSTYLE = 0x00002000, PFM_NUMBERINGTAB = 0x00004000,
                PFM_NUMBERINGSTART = 0x00008000, PFM_TABLE = 0x40000000;
// Numbering kinds (wNumbering) and their styles (wNumberingStyle).
constexpr std::uint16_t PFN_BULLET = 1, PFN_ARABIC = 2, PFN_LCLETTER = 3, PFN_UCLETTER = 4, PFN_LCROMAN = 5,
                        PFN_UCROMAN = 6;
constexpr std::uint16_t PFNS_PAREN = 0x000, PFNS_PARENS = 0x100, PFNS_PERIOD = 0x200, PFNS_PLAIN = 0x300;
// Table effects (wEffects): a row has both bits.
constexpr std::uint16_t PFE_TABLECELL = 0x4000, PFE_TABLECELLEND = 0x8000, PFE_TABLEROW = 0xC000;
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
  std::uint16_t wNumbering = 0;
  std::uint16_t wNumberingStart = 1;
  std::uint16_t wNumberingStyle = PFNS_PAREN;
  std::uint16_t wNumberingTab = 0;  // twips between the number and the text
  short sStyle = 0;                 // heading level, 0 for body text
  std::uint16_t wEffects = 0;
};

// A search of EM_FINDTEXTEX: the range searched (cpMax -1: to the end) and the hit (cpMin -1:
// none).
struct FINDTEXTEX {
  int cpMin = 0;
  int cpMax = -1;
  QString lpstrText;
  int foundMin = -1;
  int foundMax = -1;
};

// What EN_PROTECTED and EN_LINK tell: the message that met the range, and the range.
struct ENPROTECTED {
  UINT msg = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  int cpMin = 0;
  int cpMax = 0;
};

// EN_REQUESTRESIZE: the rectangle the text needs, its height that of all of the text.
struct REQRESIZE {
  TRect rc;
};

// EN_SAVECLIPBOARD: what the control's copy on the clipboard holds.
struct ENSAVECLIPBOARD {
  int cObjectCount = 0;
  int cch = 0;
};

}  // namespace qel
