#pragma once
// Shared vocabulary of the GIF codec: versions, severities, the exception class, the message
// texts and the small stream routines that every block reader and writer uses.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

#include "platform/core/Exceptions.h"
#include "platform/core/Streams.h"
#include "platform/core/Types.h"

namespace qel {

enum TGIFVersion : uint8_t { gvUnknown, gv87a, gv89a };
enum TGIFSeverity : uint8_t { gsInfo, gsWarning, gsError };
enum TGIFCompression : uint8_t { gcLZW, gcRLE };

// Version texts of the file signature, indexed by TGIFVersion.
inline constexpr const char* GIFVersions[] = {"", "87a", "89a"};

QEL_DECLARE_EXCEPTION(GIFException, EInvalidGraphic)

// Receives the codec's warnings; the operation goes on after the call.
using TGIFWarningHandler = std::function<void(TGIFSeverity, const QString&)>;

// When true every frame renders its bitmap right after it is read.
extern bool GIFPictureRenderOnLoad;

// The codec's message texts, as the user sees them.
namespace gifmsg {
inline constexpr const char* sOutOfData = "Premature end of data";
inline constexpr const char* sTooManyColors = "Color table overflow";
inline constexpr const char* sBadColorIndex = "Invalid color index";
inline constexpr const char* sBadVersion = "Unsupported GIF version";
inline constexpr const char* sBadSignature = "Invalid GIF signature";
inline constexpr const char* sUnknownExtension = "Unknown extension type";
inline constexpr const char* sBadExtensionLabel = "Invalid extension introducer";
inline constexpr const char* sDecodeTooFewBits = "Decoder bit buffer under-run";
inline constexpr const char* sBadTrailer = "Invalid Image trailer";
inline constexpr const char* sBadExtensionInstance =
    "Internal error: Extension Instance does not match Extension Label";
inline constexpr const char* sBadBlockSize = "Unsupported Application Extension block size";
inline constexpr const char* sBadBlock = "Unknown GIF block type";
inline constexpr const char* sInvalidData = "Invalid GIF data";
inline constexpr const char* sBadWidth = "Image width too small for contained frames";
inline constexpr const char* sBadHeight = "Image height too small for contained frames";
inline constexpr const char* sScreenSizeExceeded = "Image exceeds Logical Screen size";
inline constexpr const char* sBadPixelCoordinates = "Invalid pixel coordinates";
inline constexpr const char* sEmptyImage = "Image is empty";
inline constexpr const char* sEmptyColorMap = "Color table is empty";
inline constexpr const char* sInvalidStream = "Invalid stream operation";
inline constexpr const char* sInvalidColor = "Color not in color table";
inline constexpr const char* sProgressLoading = "Loading...";
inline constexpr const char* sProgressSaving = "Saving...";
inline constexpr const char* sProgressConverting = "Converting...";
inline constexpr const char* sProgressRendering = "Rendering...";
inline constexpr const char* sOutOfMemDIB = "Failed to allocate memory for GIF DIB";
inline constexpr const char* sInvalidPixelFormat = "Unsupported PixelFormat";
inline constexpr const char* sBadDimension = "Invalid image dimensions";
inline constexpr const char* sNoDIB = "Image has no DIB";
inline constexpr const char* sInvalidBitSize = "Invalid Bits Per Pixel value";
inline constexpr const char* sInvalidBitmapList = "Invalid bitmap list";
inline constexpr const char* sInvalidReduction = "Invalid reduction method";
inline constexpr const char* sUnsupportedClass = "Object type not supported for operation";
inline constexpr const char* sNoColorTable = "No global or local color table defined";
inline constexpr const char* sFailedPaste = "Failed to store GIF on clipboard";
inline constexpr const char* sGIFPictureFile = "GIF Image";
inline constexpr const char* sProgressCopying = "Copying...";
inline constexpr const char* sProgressOptimizing = "Optimizing...";
}  // namespace gifmsg

[[noreturn]] void GIFError(const char* message);

// Reads exactly count bytes or raises "Premature end of data".
void ReadCheck(TStream& stream, void* buffer, int count);
// Reads one byte; false when the stream has none left.
bool TryReadByte(TStream& stream, uint8_t& value);
// Reads one byte, 0 when the stream has none left.
uint8_t ReadByte(TStream& stream);
void WriteByte(TStream& stream, uint8_t value);
void WriteBytes(TStream& stream, const void* buffer, int count);
// Moves the position back by count bytes (a byte read to look at it is put back).
void StepBack(TStream& stream, int count = 1);
// Bytes between the position and the end of the stream.
int64_t BytesLeft(TStream& stream);

// Texts as data sub-blocks: each line in pieces of at most 255 characters, one terminator after
// the last line. Reading turns every sub-block into one line.
void WriteStrings(TStream& stream, const QStringList& lines);
QStringList ReadStrings(TStream& stream);
// Skips data sub-blocks up to and including the terminator (or the end of the stream).
void SkipSubBlocks(TStream& stream);

// Bits a colour table of count entries needs: 0 for none, at least 1, at most 8.
int BitsPerPixelOf(int count);

}  // namespace qel
