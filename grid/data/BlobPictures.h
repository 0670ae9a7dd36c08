#pragma once
// The pictures kept in BLOB fields: finding one by the field's content, and writing the content
// to a file in the picture format the file's extension names. The grid's picture cells and its
// BLOB viewer both read fields this way.
#include <QByteArray>
#include <QString>
#include <memory>

namespace qel {

class TBitmap;
class TGraphic;

namespace blob {

// The picture the content holds, tried in this order: JPEG, GIF, enhanced or placeable Windows
// metafile, bitmap or a bitmap behind the old graphic-field header. A kind whose bytes do not
// load gives way to the next; null when none loads.
std::unique_ptr<TGraphic> LoadPicture(const QByteArray& Content);

// The bitmap of content in the old graphic-field form (its header skipped), else of a plain
// bitmap file. Raises EInvalidGraphic for anything else.
std::unique_ptr<TBitmap> LoadBitmap(const QByteArray& Content);

// The picture extensions a BLOB is converted to when saved.
bool IsPictureExtension(const QString& Extension);

// Writes content to FileName. A file named with one of the picture extensions (".bmp",
// ".jpg", ".jpeg", ".gif", ".emf", ".wmf", in any case) of a picture of another kind gets the
// picture converted to that kind; the same kind, any other extension or content that is no
// picture is written as it is. The file is written under a temporary name and renamed, so a
// failure (a picture that does not load, a folder that cannot be written) raises and leaves
// any file of that name as it was.
void SaveToFile(const QByteArray& Content, const QString& FileName);

// The name a picture is saved under when the save dialog answered Chosen with filter
// FilterIndex (1 ".jpg", 2 ".jpeg", 3 ".bmp", 4 ".gif", 5 ".emf", 6 ".wmf", 7 any file): Chosen
// when it ends in a picture extension already, else Chosen with the filter's extension added.
QString SaveFileName(const QString& Chosen, int FilterIndex);

}  // namespace blob
}  // namespace qel
