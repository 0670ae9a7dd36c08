#pragma once
// Sections of named values kept in an INI file, where applications keep a user's settings.
// TIniFile keeps them in the file it is given; TRegistryIniFile keeps a key path of the user's
// settings ("Software\\Maker\\App") as an INI file under the user's configuration folder.
#include <QString>
#include <memory>

#include "platform/core/Exceptions.h"

class QSettings;

namespace qel {

QEL_DECLARE_EXCEPTION(EIniFileException, EQelError)

class TCustomIniFile {
 public:
  TCustomIniFile(const TCustomIniFile&) = delete;
  TCustomIniFile& operator=(const TCustomIniFile&) = delete;
  // Writes what is still pending; a failure there goes unreported, so callers that need to know
  // call UpdateFile first.
  virtual ~TCustomIniFile();

  const QString& FileName() const { return fileName_; }
  // Default when the value is missing or is no decimal integer.
  int ReadInteger(const QString& Section, const QString& Ident, int Default) const;
  void WriteInteger(const QString& Section, const QString& Ident, int Value);
  void EraseSection(const QString& Section);
  // Writes the changes to the file; raises EIniFileException naming the file when it cannot.
  void UpdateFile();

 protected:
  explicit TCustomIniFile(QString FileName);

 private:
  QString Key(const QString& Section, const QString& Ident) const;

  QString fileName_;
  std::unique_ptr<QSettings> settings_;
};

class TIniFile : public TCustomIniFile {
 public:
  explicit TIniFile(const QString& FileName) : TCustomIniFile(FileName) {}
};

class TRegistryIniFile : public TCustomIniFile {
 public:
  // Raises EIniFileException for a key path that is empty or climbs out of the folder ("..").
  explicit TRegistryIniFile(const QString& KeyPath);

  // $XDG_CONFIG_HOME (else ~/.config) + the key path's parts as folders + ".ini".
  static QString FileNameOfKey(const QString& KeyPath);
};

}  // namespace qel
