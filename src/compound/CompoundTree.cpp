// SPDX-License-Identifier: GPL-3.0-or-later
#include "compound/CompoundTree.h"

#include "compound/CompoundDirectory.h"

#include "mime/GLibLog.h"

#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-memory.h>
#include <gsf/gsf-input-stdio.h>
#include <gsf/gsf-input.h>
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-memory.h>
#include <gsf/gsf-output.h>
#include <gsf/gsf-utils.h>

#include "platform/Handles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QStringList>
#include <QtEndian>
#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <unordered_set>
#include <vector>

namespace kavio::compound {

// The bytes of an opened compound file; libgsf reads them in place and never writes them.
class TCompoundData {
 public:
  // The bytes are moved in and never changed afterwards, so a pointer into them handed to libgsf
  // stays valid for as long as any storage or stream holds this object.
  explicit TCompoundData(QByteArray ABytes) : Bytes(std::move(ABytes)) {}
  const QByteArray Bytes;
};

namespace {

// libgsf is set up once per process, even when several threads open files at the same time. The
// GLib log handlers are installed before gsf_init so that its messages already go through them.
void InitGsf() {
  static std::once_flag once;
  std::call_once(once, [] {
    mime::InstallGLibLogHandlers();
    gsf_init();
  });
}

struct TGErrorFree {
  void operator()(GError* AError) const { g_error_free(AError); }
};
using TGErrorPtr = std::unique_ptr<GError, TGErrorFree>;

// An output of libgsf's writer: closed (which writes it) unless it is already, and released
// when it goes.
struct TGsfOutputClose {
  // Closing an output is what makes libgsf's writer emit it, so the deleter closes before dropping
  // the reference. An output already closed by hand is not closed a second time.
  void operator()(GsfOutput* AOutput) const {
    if (!gsf_output_is_closed(AOutput)) gsf_output_close(AOutput);
    g_object_unref(AOutput);
  }
};
using TGsfOutputPtr = std::unique_ptr<GsfOutput, TGsfOutputClose>;

struct TFileClose {
  void operator()(FILE* AFile) const { std::fclose(AFile); }
};

// A null error, where libgsf failed without saying why, still yields a message.
std::string ErrorText(const TGErrorPtr& AError) {
  return AError ? std::string(AError->message) : std::string("unknown error");
}

// Opens the root storage of a compound file that AInput reads; ASize names it in the error.
TGsfInfilePtr OpenRoot(TGsfInputPtr AInput, int64_t ASize) {
  GError* error = nullptr;
  TGsfInfilePtr root(gsf_infile_msole_new(AInput.get(), &error));
  // The error is owned at once, so it is freed on both the failure and the success path.
  const TGErrorPtr errorOwner(error);
  // Any failure of libgsf to parse the container becomes kind Damaged, with libgsf's message in
  // the facts.
  if (!root) throw TCompoundFileError("compound file of " + std::to_string(ASize) + " bytes: " + ErrorText(errorOwner));
  return root;
}

// MS-CFB 2.6.3: the root entry has no siblings. libgsf 1.14.50 follows sibling links of the
// root anyway and loses the entries it reaches there (they have no parent to hold them), so a
// file that sets them is read from a private copy with them cleared.
QByteArray WithoutRootSiblings(const QByteArray& ABytes) {
  cfb::THeader header;
  std::memcpy(&header, ABytes.constData(), sizeof header);
  const unsigned shift = qFromLittleEndian(header.SectorShift);
  // Sector N of a compound file starts at byte (N + 1) << shift, because the header fills the
  // place of sector -1. With shift 9 and FirstDirectorySector 3, the root entry (the first entry
  // of the first directory sector) starts at 4 × 512 = 2048.
  const qint64 root = (qint64(qFromLittleEndian(header.FirstDirectorySector)) + 1) << shift;
  // Writing through copy.data() detaches the copy from ABytes (Qt copy-on-write), so the caller's
  // bytes stay unchanged.
  QByteArray copy = ABytes;
  qToLittleEndian(cfb::NoStream, copy.data() + root + offsetof(cfb::TDirectoryEntry, LeftSibling));
  qToLittleEndian(cfb::NoStream, copy.data() + root + offsetof(cfb::TDirectoryEntry, RightSibling));
  return copy;
}

bool ReadAtBytes(const QByteArray& ABytes, int64_t AOffset, void* ABuffer, size_t ACount) {
  // ACount is compared with the room left after AOffset instead of adding the two, so a huge
  // offset or count cannot overflow. A read that ends exactly at the end is allowed; one that runs
  // past it fails and copies nothing.
  if (AOffset < 0 || AOffset > ABytes.size() || int64_t(ACount) > ABytes.size() - AOffset) return false;
  std::memcpy(ABuffer, ABytes.constData() + AOffset, ACount);
  return true;
}

// libgsf reports -1 children for a stream and zero or more for a storage, so an empty storage
// still counts as a storage.
bool IsStorage(GsfInput* AChild) { return GSF_IS_INFILE(AChild) && gsf_infile_num_children(GSF_INFILE(AChild)) >= 0; }

}  // namespace

// Defined here, out of the header, which names libgsf's types without including its headers.
void TGObjectUnref::operator()(void* AObject) const { g_object_unref(AObject); }

// ---- TCompoundStream ----

TCompoundStream::TCompoundStream(std::shared_ptr<const TCompoundData> AData, TGsfInputPtr AInput)
    : FData(std::move(AData)), FInput(std::move(AInput)), FSize(gsf_input_size(FInput.get())) {}

// Only the stored position changes; libgsf's own position is moved by the next Read. Seeking
// beyond the end is therefore allowed and costs nothing.
void TCompoundStream::Seek(int64_t APosition) {
  if (APosition < 0)
    throw TCompoundFileError("compound stream: seek to negative position " + std::to_string(APosition));
  FPosition = APosition;
}

int64_t TCompoundStream::Read(void* ABuffer, int64_t ACount) {
  // A position at or beyond the end, or a count of zero or less, reads nothing and leaves the
  // position as it was.
  if (ACount <= 0 || FPosition >= FSize) return 0;
  // The count is cut at the end. With size 100, position 90 and ACount 50, ten bytes are read and
  // the position ends at 100.
  const int64_t count = std::min(ACount, FSize - FPosition);
  // libgsf is only sought when its position differs from ours, so sequential reads skip the seek.
  // gsf_input_seek returns true on failure, which is why a true result throws.
  if (gsf_input_tell(FInput.get()) != FPosition && gsf_input_seek(FInput.get(), FPosition, G_SEEK_SET))
    throw TCompoundFileError("compound stream: seek to " + std::to_string(FPosition) + " of " + std::to_string(FSize) +
                             " failed");
  // count never goes past the size libgsf reported, so a failed read here is raised as an error
  // rather than returned as a short read.
  if (!gsf_input_read(FInput.get(), static_cast<size_t>(count), static_cast<guint8*>(ABuffer)))
    throw TCompoundFileError("compound stream: read of " + std::to_string(count) + " bytes at " +
                             std::to_string(FPosition) + " of " + std::to_string(FSize) + " failed");
  FPosition += count;
  return count;
}

QByteArray TCompoundStream::ReadAll() {
  QByteArray bytes(static_cast<qsizetype>(FSize), Qt::Uninitialized);
  // ReadAll starts from 0 whatever the earlier position was, and leaves the position at the end.
  FPosition = 0;
  const int64_t got = Read(bytes.data(), FSize);
  // Keeps the array at the byte count Read reported, so an empty stream yields an empty array.
  bytes.truncate(static_cast<qsizetype>(got));
  return bytes;
}

// ---- TCompoundStorage ----

TCompoundStorage::TCompoundStorage(std::shared_ptr<const TCompoundData> AData, TGsfInfilePtr AInfile)
    : FData(std::move(AData)), FInfile(std::move(AInfile)) {}

TCompoundStorage TCompoundStorage::OpenFromBytes(const QByteArray& ABytes) {
  InitGsf();
  // The directory is checked against the bounds on the caller's bytes before libgsf parses them.
  // The result tells whether the root entry has sibling links; in that case a mended copy is read
  // instead.
  const bool rootSiblings =
      CheckCompoundDirectory(ABytes.size(), [&ABytes](int64_t AOffset, void* ABuffer, size_t ACount) {
        return ReadAtBytes(ABytes, AOffset, ABuffer, ACount);
      });
  // The shared data is made first, so that the memory input below points into bytes that every
  // storage and stream opened from this root keeps alive.
  auto data = std::make_shared<const TCompoundData>(rootSiblings ? WithoutRootSiblings(ABytes) : ABytes);
  // Shares the bytes: the input reads them in place and does not free them.
  TGsfInputPtr input(
      gsf_input_memory_new(reinterpret_cast<const guint8*>(data->Bytes.constData()), data->Bytes.size(), FALSE));
  if (!input) throw TCompoundFileError("compound file: cannot open " + std::to_string(ABytes.size()) + " bytes");
  // The error names the caller's size, which the mended copy shares.
  TGsfInfilePtr root = OpenRoot(std::move(input), ABytes.size());
  return TCompoundStorage(std::move(data), std::move(root));
}

TCompoundStorage TCompoundStorage::OpenFromDescriptor(int AFd) {
  InitGsf();
  struct stat info {};
  // A failing fstat and anything but a regular file, such as a pipe, are rejected alike.
  if (::fstat(AFd, &info) != 0 || !S_ISREG(info.st_mode))
    throw TCompoundFileError("compound file: descriptor " + std::to_string(AFd) + " is no readable regular file");
  const int64_t size = info.st_size;
  // Files up to the small-file size take the in-memory path, which runs the directory check on the
  // bytes read.
  if (size <= cfb::SmallFileBytes) {
    // One read is cheaper than the many small seeks and reads of libgsf over stdio, and a
    // message of this size costs little memory.
    QByteArray bytes(static_cast<qsizetype>(size), Qt::Uninitialized);
    if (!cfb::ReadAtDescriptor(AFd, 0, bytes.data(), size_t(size)))
      throw TCompoundFileError("compound file: read of " + std::to_string(size) + " bytes failed");
    return OpenFromBytes(bytes);
  }
  // For larger files the same directory check runs on the file itself, reading through the
  // descriptor before libgsf opens it.
  const bool rootSiblings = CheckCompoundDirectory(size, [AFd](int64_t AOffset, void* ABuffer, size_t ACount) {
    return cfb::ReadAtDescriptor(AFd, AOffset, ABuffer, ACount);
  });
  if (rootSiblings) {
    // Rare damage that only a private copy can mend (see WithoutRootSiblings).
    QByteArray bytes(static_cast<qsizetype>(size), Qt::Uninitialized);
    if (!cfb::ReadAtDescriptor(AFd, 0, bytes.data(), size_t(size)))
      throw TCompoundFileError("compound file: read of " + std::to_string(size) + " bytes failed");
    return OpenFromBytes(bytes);
  }
  // A file description of its own, so that reading does not move the caller's offset; a
  // duplicate of the descriptor where /proc is not there.
  const std::string path = "/proc/self/fd/" + std::to_string(AFd);
  // Reopening the descriptor's path under /proc gives a fresh file description with an offset of
  // its own.
  platform::TFd own(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!own) own = platform::TFd(::fcntl(AFd, F_DUPFD_CLOEXEC, 0));
  if (!own) throw TCompoundFileError("compound file: cannot open descriptor " + std::to_string(AFd));
  std::unique_ptr<FILE, TFileClose> file(::fdopen(own.Get(), "rb"));
  if (!file) throw TCompoundFileError("compound file: cannot open descriptor " + std::to_string(AFd));
  // From here on the FILE owns the descriptor, so TFd must not close it as well. Releasing it only
  // after fdopen succeeded leaves TFd to close it when fdopen fails.
  own.Release();  // the FILE closes it
  // The path only names the input; libgsf reads through the FILE.
  TGsfInputPtr input(gsf_input_stdio_new_FILE(path.c_str(), file.get(), FALSE));
  if (!input) throw TCompoundFileError("compound file: cannot read descriptor " + std::to_string(AFd));
  // The FILE passes to the input only once the input exists; if creating it failed, the unique_ptr
  // still closes the FILE.
  static_cast<void>(file.release());  // the input closes the FILE
  TGsfInfilePtr root = OpenRoot(std::move(input), size);
  // libgsf reads this tree from the file, so the shared data holds no bytes.
  return TCompoundStorage(std::make_shared<const TCompoundData>(QByteArray()), std::move(root));
}

// libgsf returns -1 for an input that is no storage; the clamp turns that into 0, so loops over
// the count run zero times.
int TCompoundStorage::ElementCount() const { return std::max(gsf_infile_num_children(FInfile.get()), 0); }

QString TCompoundStorage::ElementName(int AIndex) const {
  // The name libgsf returns is copied into a QString; a null name gives an empty string.
  const char* name = gsf_infile_name_by_index(FInfile.get(), AIndex);
  return name ? QString::fromUtf8(name) : QString();
}

// Opens the child once and takes its kind from the opened object. When libgsf cannot open it, the
// result carries only the name and kind Other, with neither optional set.
TCompoundStorage::TOpened TCompoundStorage::Open(int AIndex) const {
  TOpened opened;
  const char* name = gsf_infile_name_by_index(FInfile.get(), AIndex);
  opened.Element.Name = name ? QString::fromUtf8(name) : QString();
  TGsfInputPtr child(gsf_infile_child_by_index(FInfile.get(), AIndex));
  if (!child) return opened;
  if (IsStorage(child.get())) {
    opened.Element.Kind = TStorageElementKind::Storage;
    // The child's reference moves into the new storage, which shares FData so that the bytes
    // outlive this storage.
    opened.Storage.emplace(TCompoundStorage(FData, TGsfInfilePtr(GSF_INFILE(child.release()))));
  } else {
    opened.Element.Kind = TStorageElementKind::Stream;
    // A negative size from libgsf is clamped to 0.
    opened.Element.Size = static_cast<uint64_t>(std::max<gsf_off_t>(gsf_input_size(child.get()), 0));
    opened.Stream.emplace(TCompoundStream(FData, std::move(child)));
  }
  return opened;
}

// Element opens the child to learn its kind and size, so listing costs one open per element.
TStorageElement TCompoundStorage::Element(int AIndex) const { return Open(AIndex).Element; }

QList<TStorageElement> TCompoundStorage::Elements() const {
  QList<TStorageElement> elements;
  const int count = ElementCount();
  elements.reserve(count);
  for (int i = 0; i < count; ++i) elements.append(Element(i));
  return elements;
}

std::optional<TCompoundStorage> TCompoundStorage::OpenStorage(int AIndex) const {
  // The bounds check also catches the -1 that IndexOf returns for a name that is not there.
  if (AIndex < 0 || AIndex >= ElementCount()) return std::nullopt;
  // When the element is a stream or cannot be opened, Storage is empty and nullopt is returned.
  return std::move(Open(AIndex).Storage);
}

std::optional<TCompoundStream> TCompoundStorage::OpenStream(int AIndex) const {
  if (AIndex < 0 || AIndex >= ElementCount()) return std::nullopt;
  return std::move(Open(AIndex).Stream);
}

int TCompoundStorage::IndexOf(const QString& AName) const {
  const QByteArray name = AName.toUtf8();
  const int count = ElementCount();
  for (int i = 0; i < count; ++i) {
    const char* childName = gsf_infile_name_by_index(FInfile.get(), i);
    // The match is exact on the UTF-8 bytes, so case matters, and the first of equal names wins.
    if (childName && name == childName) return i;
  }
  return -1;
}

std::optional<TCompoundStorage> TCompoundStorage::OpenStorage(const QString& AName) const {
  return OpenStorage(IndexOf(AName));
}

std::optional<TCompoundStream> TCompoundStorage::OpenStream(const QString& AName) const {
  return OpenStream(IndexOf(AName));
}

TClassId TCompoundStorage::ClassId() const {
  // Starts all zero, so a storage that is not MS-OLE, or a query that fails, yields the zero id.
  TClassId id{};
  if (GSF_IS_INFILE_MSOLE(FInfile.get()) && !gsf_infile_msole_get_class_id(GSF_INFILE_MSOLE(FInfile.get()), id.data()))
    id = {};
  return id;
}

// ---- building compound files ----

struct TCompoundFileWriter::TNode {
  QString Name;
  bool IsStorage = true;
  TClassId ClassId{};
  QByteArray Data;
  std::vector<std::unique_ptr<TNode>> Children;

  // A storage and a stream may share a name, because the lookup matches the kind too.
  TNode* Child(const QString& AName, bool AStorage) {
    for (auto& child : Children)
      if (child->Name == AName && child->IsStorage == AStorage) return child.get();
    return nullptr;
  }
};

namespace {

using TNode = TCompoundFileWriter::TNode;

void CopyInto(const TCompoundStorage& ASource, TNode& ATarget, int ADepth = 0);

// Each child output is closed by its owner at the end of its loop pass, after its own subtree has
// been written; closing is when libgsf records it.
void WriteNode(GsfOutfile* AParent, const TNode& ANode) {
  for (const auto& child : ANode.Children) {
    const TGsfOutputPtr output(gsf_outfile_new_child(AParent, child->Name.toUtf8().constData(), child->IsStorage));
    if (!output) throw TCompoundFileError("compound file writer: cannot create element " + child->Name.toStdString());
    // Storages recurse, and a zero CLSID is left unset. A stream with empty Data gets no write
    // call and is written as an empty stream.
    if (child->IsStorage) {
      if (child->ClassId != TClassId{})
        gsf_outfile_msole_set_class_id(GSF_OUTFILE_MSOLE(output.get()), child->ClassId.data());
      WriteNode(GSF_OUTFILE(output.get()), *child);
    } else if (!child->Data.isEmpty() && !gsf_output_write(output.get(), static_cast<size_t>(child->Data.size()),
                                                           reinterpret_cast<const guint8*>(child->Data.constData()))) {
      throw TCompoundFileError("compound file writer: cannot write stream " + child->Name.toStdString());
    }
  }
}

QByteArray WriteTree(const TNode& ARoot) {
  InitGsf();
  const TGsfOutputPtr sink(gsf_output_memory_new());
  {
    // Closing the root writes the compound file into the sink.
    const TGsfOutputPtr root(GSF_OUTPUT(gsf_outfile_msole_new(sink.get())));
    if (!root) throw TCompoundFileError("compound file writer: cannot create a compound file");
    if (ARoot.ClassId != TClassId{})
      gsf_outfile_msole_set_class_id(GSF_OUTFILE_MSOLE(root.get()), ARoot.ClassId.data());
    WriteNode(GSF_OUTFILE(root.get()), ARoot);
  }
  // The inner scope has already closed the root, writing the file into the sink, before the sink
  // is closed and its bytes are read.
  gsf_output_close(sink.get());
  const auto* bytes = gsf_output_memory_get_bytes(GSF_OUTPUT_MEMORY(sink.get()));
  // The bytes are copied into the QByteArray, because the sink and its buffer are released when
  // sink goes at return.
  return QByteArray(reinterpret_cast<const char*>(bytes), static_cast<qsizetype>(gsf_output_size(sink.get())));
}

// Recursion is bounded: the directory check admits no deeper nesting than MaxStorageDepth.
void CopyInto(const TCompoundStorage& ASource, TNode& ATarget, int ADepth) {
  // Depth 0 is the storage being copied. Storages nested up to 64 levels below it are copied, and
  // one at depth 65 throws.
  if (ADepth > TCompoundLimits::MaxStorageDepth)
    throw TCompoundFileError("compound file copy: storages nested deeper than " +
                             std::to_string(TCompoundLimits::MaxStorageDepth) + " levels");
  // Each storage's CLSID is copied along with its elements.
  ATarget.ClassId = ASource.ClassId();
  const int count = ASource.ElementCount();
  for (int i = 0; i < count; ++i) {
    auto opened = ASource.Open(i);
    auto node = std::make_unique<TNode>();
    node->Name = opened.Element.Name;
    if (opened.Storage) {
      CopyInto(*opened.Storage, *node, ADepth + 1);
    } else if (opened.Stream) {
      node->IsStorage = false;
      node->Data = opened.Stream->ReadAll();
    } else {
      // An element that opens as neither kind stops the whole copy instead of being left out.
      throw TCompoundFileError("compound file copy: element " + std::to_string(i) + " (" +
                               opened.Element.Name.toStdString() + ") cannot be opened");
    }
    ATarget.Children.push_back(std::move(node));
  }
}

}  // namespace

// The whole tree is read into memory first and only then written, so a failure while reading
// leaves nothing half-written.
QByteArray TCompoundStorage::CopyToCompoundFile() const {
  TNode root;
  CopyInto(*this, root);
  return WriteTree(root);
}

TCompoundFileWriter::TCompoundFileWriter() : FRoot(std::make_unique<TNode>()) {}
TCompoundFileWriter::~TCompoundFileWriter() = default;

// Walks the path from the root, creating each missing storage with a zero CLSID; an empty path
// returns the root. Only storages are matched, so a stream of the same name does not end the walk.
TCompoundFileWriter::TNode& TCompoundFileWriter::NodeAt(const QStringList& APath) {
  TNode* node = FRoot.get();
  for (const QString& name : APath) {
    TNode* child = node->Child(name, true);
    if (!child) {
      node->Children.push_back(std::make_unique<TNode>());
      child = node->Children.back().get();
      child->Name = name;
    }
    node = child;
  }
  return *node;
}

void TCompoundFileWriter::AddStorage(const QStringList& APath, const TClassId& AClassId) {
  // Every call sets the CLSID, so adding an existing storage again with the default argument
  // resets its CLSID to zero.
  NodeAt(APath).ClassId = AClassId;
}

void TCompoundFileWriter::AddStream(const QStringList& APath, const QString& AName, const QByteArray& AData) {
  TNode& parent = NodeAt(APath);
  auto node = std::make_unique<TNode>();
  node->Name = AName;
  node->IsStorage = false;
  node->Data = AData;
  // There is no check for an existing element of that name: a second stream of the same name is
  // added beside the first.
  parent.Children.push_back(std::move(node));
}

void TCompoundFileWriter::SetRootClassId(const TClassId& AClassId) { FRoot->ClassId = AClassId; }

QByteArray TCompoundFileWriter::Finish() { return WriteTree(*FRoot); }

}  // namespace kavio::compound
