#pragma once
// Recognising a stored picture by its first bytes. Documents, cell records and data fields keep
// a picture as its graphic's own bytes, without a class name, so its kind is found again from
// those bytes. Each test answers false for a stream too short to tell.
#include <QString>

namespace qel {

class TStream;

namespace sniff {

// Test from the start of the stream and leave it at its start.
bool IsBitmap(TStream* Stream);
bool IsJpegImage(TStream* Stream);
bool IsGifImage(TStream* Stream);
bool IsPngImage(TStream* Stream);
// Tests from the start of the stream; leaves it after the 6 bytes of the icon header.
bool IsIconImage(TStream* Stream);
// Test from the stream's position and leave the position where it was.
bool IsEmfImage(TStream* Stream);
bool IsWmfImage(TStream* Stream);
// A bitmap behind the 8-byte header that data sets of old put before the pictures of their
// graphic fields: the words 1 and 0x0100, then the count of the bytes after the header. Tests
// the whole stream and leaves it at its start.
bool IsParadoxGraphic(TStream* Stream);
// The size of that header.
constexpr int ParadoxHeaderSize = 8;

// The file extension of the kind of picture the stream holds from its start, in the order
// ".bmp", ".jpg", ".gif", ".emf", ".wmf", ".png", ".ico"; empty when none matches. The stream
// is left at its start.
QString PictureExtension(TStream* Stream);

}  // namespace sniff
}  // namespace qel
