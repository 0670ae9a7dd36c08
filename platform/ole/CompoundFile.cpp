/*
 * Turns compound file bytes into a class id with the root's streams, and such parts back into
 * bytes, with libgsf working in memory. Reading tests the signature, opens the root and passes
 * each child to ReadStream, which charges its size to one budget that starts at the file's length.
 * Writing hangs the streams on a root over a memory output and copies the bytes out after the root
 * is closed. Both initialise libgsf before they use it.
 */
#include "platform/ole/CompoundFile.h"

#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-memory.h>
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-memory.h>
#include <gsf/gsf-utils.h>

#include <memory>
#include <mutex>

#include "platform/core/Exceptions.h"

namespace qel {

namespace {

// No byte in it is zero, so startsWith runs to the closing terminator and compares exactly eight
// bytes; shorter input fails the test.
constexpr char kSignature[] = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";

void InitGsf() {
  static std::once_flag once;
  std::call_once(once, [] { gsf_init(); });
}

struct Unref {
  void operator()(void* object) const {
    if (object) g_object_unref(object);
  }
};
template <typename T>
using GsfPtr = std::unique_ptr<T, Unref>;

[[noreturn]] void Invalid() {
  throw EOleError(QStringLiteral("The object's storage is not a valid compound file"));
}

// The bytes of a child that is a stream; nothing for a storage. Budget is what the streams read
// so far leave of the file's size: streams never share bytes, so together they hold no more than
// the file, however many directory entries claim one sector chain.
bool ReadStream(GsfInput* child, qsizetype& budget, QByteArray& data) {
  // libgsf gives the streams of a compound file the infile type too, so the type alone does not
  // tell them apart: a stream has a child count of -1, an empty storage 0.
  if (GSF_IS_INFILE(child) && gsf_infile_num_children(GSF_INFILE(child)) >= 0) return false;
  const gsf_off_t size = gsf_input_size(child);
  // Tested before the buffer is sized, so a false length cannot claim memory. With 4096 bytes in
  // the file, a stream of 3000 leaves 1096, and a second one of 3000 raises.
  if (size < 0 || size > budget) Invalid();
  budget -= static_cast<qsizetype>(size);
  data.resize(static_cast<qsizetype>(size));
  if (size > 0 && !gsf_input_read(child, static_cast<size_t>(size),
                                   reinterpret_cast<guint8*>(data.data()))) {
    Invalid();
  }
  return true;
}

void WriteStream(GsfOutfile* root, const TStorageStream& stream) {
  GsfPtr<GsfOutput> child(gsf_outfile_new_child(root, stream.Name.toUtf8().constData(), FALSE));
  if (!child || !gsf_output_write(child.get(), static_cast<size_t>(stream.Data.size()),
                                  reinterpret_cast<const guint8*>(stream.Data.constData())) ||
      !gsf_output_close(child.get())) {
    throw EOleError(QStringLiteral("Cannot write the stream \"%1\" of a compound file").arg(stream.Name));
  }
}

}  // namespace

const QByteArray* TCompoundFileContents::Find(const QString& Name) const {
  for (const TStorageStream& stream : Streams) {
    if (stream.Name == Name) return &stream.Data;
  }
  return nullptr;
}

bool IsCompoundFile(const QByteArray& Bytes) { return Bytes.startsWith(kSignature); }

TCompoundFileContents ReadCompoundFile(const QByteArray& Bytes) {
  if (!IsCompoundFile(Bytes)) Invalid();
  InitGsf();
  // FALSE leaves the buffer with the caller: libgsf reads straight from Bytes, which must stay
  // unchanged until input and root are gone.
  GsfPtr<GsfInput> input(gsf_input_memory_new(reinterpret_cast<const guint8*>(Bytes.constData()),
                                              Bytes.size(), FALSE));
  GError* error = nullptr;
  GsfPtr<GsfInfile> root(gsf_infile_msole_new(input.get(), &error));
  if (!root) {
    g_clear_error(&error);
    Invalid();
  }
  TCompoundFileContents contents;
  gsf_infile_msole_get_class_id(GSF_INFILE_MSOLE(root.get()), contents.ClassId.data());
  const int count = gsf_infile_num_children(root.get());
  qsizetype budget = Bytes.size();
  for (int i = 0; i < count; ++i) {
    GsfPtr<GsfInput> child(gsf_infile_child_by_index(root.get(), i));
    const char* name = gsf_infile_name_by_index(root.get(), i);
    if (!child || !name) Invalid();
    TStorageStream stream{QString::fromUtf8(name), {}};
    if (ReadStream(child.get(), budget, stream.Data)) {
      contents.Streams.push_back(std::move(stream));
    } else {
      contents.HasStorages = true;
    }
  }
  return contents;
}

QByteArray WriteCompoundFile(const TClassId& ClassId, const std::vector<TStorageStream>& Streams) {
  InitGsf();
  GsfPtr<GsfOutput> memory(gsf_output_memory_new());
  {
    GsfPtr<GsfOutfile> root(gsf_outfile_msole_new(memory.get()));
    gsf_outfile_msole_set_class_id(GSF_OUTFILE_MSOLE(root.get()), ClassId.data());
    for (const TStorageStream& stream : Streams) WriteStream(root.get(), stream);
    if (!gsf_output_close(GSF_OUTPUT(root.get()))) {
      throw EOleError(QStringLiteral("Cannot write a compound file"));
    }
  }
  // The buffer belongs to the memory output, so it is copied before that is released.
  const guint8* bytes = gsf_output_memory_get_bytes(GSF_OUTPUT_MEMORY(memory.get()));
  return QByteArray(reinterpret_cast<const char*>(bytes),
                    static_cast<qsizetype>(gsf_output_size(memory.get())));
}

}  // namespace qel
