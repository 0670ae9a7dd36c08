#pragma once
// An embedded object opened in the desktop's application for its kind: the object's one verb,
// open, wherever objects are held. The application works on a copy of the object (the packaged
// file under its own name, else the storage), in a folder of its own inside the library's
// temporary folder; the holder watches the copy and embeds its changes.
#include <QString>
#include <memory>

#include "platform/windows/Messages.h"

namespace qel {

class TOleObject;

// The caption of the open verb, the only verb an object has here.
QString OleOpenVerbCaption();

class TOleObjectCopy {
 public:
  // Writes the copy. The name and the bytes come from a document, which may come from anyone: a
  // copy that the desktop would run (a program, a script, a launcher) raises EOleError and is
  // removed again.
  explicit TOleObjectCopy(const TOleObject& Object);
  // Removes the copy and its folder.
  ~TOleObjectCopy();
  TOleObjectCopy(const TOleObjectCopy&) = delete;
  TOleObjectCopy& operator=(const TOleObjectCopy&) = delete;

  // The copy's file name (without folders) and the kind of file the desktop takes it for.
  QString FileName() const;
  QString FileType() const;
  // Asks in a message box over Owner, naming the file and its kind, whether to open the copy.
  bool AskToOpen(HWND Owner) const;
  // Opens the copy in the desktop's application for it.
  void Open() const;
  // Object as the copy now holds it, once the copy changed on disk since it was written or last
  // looked at; nullptr while it did not. A storage that is no compound file raises EOleError.
  std::unique_ptr<TOleObject> Changed(const TOleObject& Object);

 private:
  QString path_;
  qint64 size_ = -1;
  qint64 time_ = 0;
};

}  // namespace qel
