/*
 * Keeps integer settings in an INI file through QSettings, each value addressed by section and
 * name joined with a slash. Changes stay in the QSettings object until UpdateFile or destruction
 * syncs them. TRegistryIniFile only turns a key path into a file name and leaves the rest to the
 * base class.
 */
#include "platform/core/IniFiles.h"

#include <QDir>
#include <QSettings>
#include <QRegularExpression>
#include <QStringList>

namespace qel {

// The file is opened from fileName_, since FileName has been moved from by then; this relies on
// fileName_ being declared before settings_.
TCustomIniFile::TCustomIniFile(QString FileName)
    : fileName_(std::move(FileName)),
      settings_(std::make_unique<QSettings>(fileName_, QSettings::IniFormat)) {}

TCustomIniFile::~TCustomIniFile() = default;

QString TCustomIniFile::Key(const QString& Section, const QString& Ident) const {
  return Section + QLatin1Char('/') + Ident;
}

int TCustomIniFile::ReadInteger(const QString& Section, const QString& Ident, int Default) const {
  bool ok = false;
  // A missing value becomes an empty string, which toInt rejects, so it ends in Default just as
  // "abc" does; " 12 " is trimmed and reads as 12.
  const int value = settings_->value(Key(Section, Ident)).toString().trimmed().toInt(&ok);
  return ok ? value : Default;
}

void TCustomIniFile::WriteInteger(const QString& Section, const QString& Ident, int Value) {
  settings_->setValue(Key(Section, Ident), QString::number(Value));
}

void TCustomIniFile::EraseSection(const QString& Section) { settings_->remove(Section); }

void TCustomIniFile::UpdateFile() {
  settings_->sync();
  if (settings_->status() != QSettings::NoError)
    throw EIniFileException(QStringLiteral("Cannot write the settings file \"%1\"").arg(fileName_));
}

QString TRegistryIniFile::FileNameOfKey(const QString& KeyPath) {
  const QStringList parts = KeyPath.split(QRegularExpression(QStringLiteral("[\\\\/]")),
                                          Qt::SkipEmptyParts);
  // Splitting drops empty parts, so "\\Maker\\\\App" gives Maker and App, stored as Maker/App.ini.
  if (parts.isEmpty() || parts.contains(QStringLiteral("..")) || parts.contains(QStringLiteral(".")))
    throw EIniFileException(QStringLiteral("Invalid settings key \"%1\"").arg(KeyPath));
  QString folder = qEnvironmentVariable("XDG_CONFIG_HOME");
  if (folder.isEmpty()) folder = QDir::homePath() + QStringLiteral("/.config");
  return folder + QLatin1Char('/') + parts.join(QLatin1Char('/')) + QStringLiteral(".ini");
}

TRegistryIniFile::TRegistryIniFile(const QString& KeyPath) : TCustomIniFile(FileNameOfKey(KeyPath)) {}

}  // namespace qel
