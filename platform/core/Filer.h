#pragma once
// The part of form streaming that a component with data of its own takes part in. A component
// defines its binary properties on a filer (TPersistent::DefineProperties); writing a form
// collects the bytes of each, reading one hands them back to the component, which is told it
// is Loaded once all of them are read. Published properties are not streamed here.
#include <QByteArray>
#include <QString>
#include <functional>
#include <vector>

namespace qel {

class TComponent;
class TPersistent;
class TStream;

using TStreamProc = std::function<void(TStream* Stream)>;

class TFiler {
 public:
  virtual ~TFiler() = default;
  // ReadData is given a stream holding the stored bytes, at its start; WriteData writes them
  // into an empty stream. Without HasData the property is not written.
  virtual void DefineBinaryProperty(const QString& Name, const TStreamProc& ReadData,
                                    const TStreamProc& WriteData, bool HasData) = 0;
};

// One stored binary property.
struct TBinaryProperty {
  QString Name;
  QByteArray Data;
};

// The binary properties Instance defines and has data for, in the order it defines them.
std::vector<TBinaryProperty> WriteBinaryProperties(TPersistent& Instance);

// Reads stored properties into Component as form loading does: csLoading is set while they are
// read, then Loaded runs, also when a reader raised (the error then passes on). A property the
// component does not define raises EReadError before anything is read.
void ReadBinaryProperties(TComponent& Component, const std::vector<TBinaryProperty>& Properties);

}  // namespace qel
