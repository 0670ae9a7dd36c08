/*
 * Streams binary properties by running the same DefineProperties against two filers: one calls
 * each WriteData at once and keeps the bytes, the other only collects the ReadData callbacks by
 * name, to be run afterwards in stored order.
 */
#include "platform/core/Filer.h"

#include <map>

#include "platform/core/Component.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Streams.h"

namespace qel {
namespace {

class TPropertyWriter : public TFiler {
 public:
  std::vector<TBinaryProperty> Written;

  void DefineBinaryProperty(const QString& Name, const TStreamProc&, const TStreamProc& WriteData,
                            bool HasData) override {
    if (!HasData) return;
    TMemoryStream data;
    WriteData(&data);
    Written.push_back({Name, data.ToByteArray()});
  }
};

class TPropertyReader : public TFiler {
 public:
  std::map<QString, TStreamProc> Readers;

  void DefineBinaryProperty(const QString& Name, const TStreamProc& ReadData, const TStreamProc&,
                            bool) override {
    // A name defined twice keeps the later reader, so an override that defines after the inherited
    // ones wins.
    Readers[Name] = ReadData;
  }
};

}  // namespace

std::vector<TBinaryProperty> WriteBinaryProperties(TPersistent& Instance) {
  TPropertyWriter writer;
  Instance.DefineProperties(&writer);
  return writer.Written;
}

void ReadBinaryProperties(TComponent& Component, const std::vector<TBinaryProperty>& Properties) {
  TPropertyReader reader;
  Component.DefineProperties(&reader);
  for (const TBinaryProperty& stored : Properties)
    if (!reader.Readers.contains(stored.Name))
      throw EReadError(QStringLiteral("Error reading %1.%2: Property %2 does not exist")
                           .arg(Component.ClassName(), stored.Name));
  Component.Loading();
  try {
    for (const TBinaryProperty& stored : Properties) {
      // A stream per property keeps a reader that stops early from shifting the next one's data.
      TStringStream data(stored.Data);
      reader.Readers[stored.Name](&data);
    }
  } catch (...) {
    Component.Loaded();
    throw;
  }
  // Outside the try, so that an exception from Loaded does not make the handler call it again.
  Component.Loaded();
}

}  // namespace qel
