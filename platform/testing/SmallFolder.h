#pragma once
// A folder with little room, the way a nearly full disk meets a writer: a tmpfs of a given size
// mounted on a fresh temporary folder, unmounted and removed again with the object. Mounting
// needs root (CAP_SYS_ADMIN); without it the folder is not valid and says why, and the test
// that asked for it skips. Header only: any test may use it without linking the harness.
#include <sys/mount.h>

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>

namespace qel::testing {

class TSmallFolder {
 public:
  explicit TSmallFolder(std::int64_t Bytes) {
    const QByteArray options = "size=" + QByteArray::number(static_cast<qlonglong>(Bytes));
    if (!dir_.isValid()) {
      failure_ = "no temporary folder to mount on";
    } else if (::mount("tmpfs", QFile::encodeName(dir_.path()).constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                       options.constData()) != 0) {
      failure_ = std::string("cannot mount a tmpfs (root only): ") + std::strerror(errno);
    } else {
      mounted_ = true;
    }
  }
  ~TSmallFolder() {
    if (mounted_) ::umount2(QFile::encodeName(dir_.path()).constData(), MNT_DETACH);
  }
  TSmallFolder(const TSmallFolder&) = delete;
  TSmallFolder& operator=(const TSmallFolder&) = delete;

  bool IsValid() const { return mounted_; }
  const std::string& Failure() const { return failure_; }
  QString Path() const { return dir_.path(); }
  QString FilePath(const QString& Name) const { return dir_.filePath(Name); }

 private:
  QTemporaryDir dir_;
  bool mounted_ = false;
  std::string failure_;
};

}  // namespace qel::testing
