/*
 * Turns a script container into bytes and back. The layout is a fixed header, then types,
 * procedures and variables, with the script procedures' code at the end, reached by offsets stored
 * in their entries. Because those offsets are unknown while the entries are written, the writer
 * leaves gaps and patches them once each code block is placed. The reader treats the bytes as
 * unproven: it checks lengths, indexes and totals before using them. Types must come first, since
 * later types and variables refer to them by index. The first failure empties the result and
 * records a code and position.
 */
#include "script/bytecode/container.h"

#include "script/bytecode/base_types.h"
#include "script/bytecode/instruction.h"
#include "script/bytecode/sc_errors.h"

namespace {
// Overwrites four bytes that are already in the text, low byte first, so the length and all later
// offsets stay the same.
void PatchU32(std::string& s, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

void WriteText32(std::string& s, const std::string& text) {
  ScWriteU32(s, static_cast<uint32_t>(text.size()));
  s += text;
}
}  // namespace

// When ProcEntryOffsets is given, one entry start per procedure is appended in order, host
// procedures included. The vector is not cleared first.
std::string ScWriteContainer(const TScContainer& C, std::vector<uint32_t>* ProcEntryOffsets) {
  // The procedures' code is most of a large container: room for all of it up
  // front spares the copies of a text that would grow by doubling.
  size_t room = 28;
  // The 9 covers the kind byte, a count or element type, and a name length. The sum is only a
  // reservation, so a wrong figure would cost copying, not correctness.
  for (const TScContainerType& t : C.Types) room += 9 + 4 * t.Fields.size() + t.ExportName.size();
  for (const TScContainerProc& p : C.Procs) room += 13 + p.Name.size() + p.Decl.size() + p.Code.size();
  for (const TScContainerVar& v : C.Vars) room += 9 + v.ExportName.size();
  std::string s;
  s.reserve(room);
  ScWriteU32(s, kScMagic);
  ScWriteU32(s, kScBuildNumber);
  ScWriteU32(s, static_cast<uint32_t>(C.Types.size()));
  ScWriteU32(s, static_cast<uint32_t>(C.Procs.size()));
  ScWriteU32(s, static_cast<uint32_t>(C.Vars.size()));
  ScWriteU32(s, C.MainProc);
  ScWriteU32(s, 0);

  for (const TScContainerType& t : C.Types) {
    // The top bit marks an exported type, so an exported record is 11 + 128 = 139. Compiler-only
    // codes must be mapped beforehand: btEnum, 129, would lose its top bit here and come out as 1,
    // which is btU8.
    ScWriteU8(s, static_cast<uint8_t>((t.BaseType & 0x7F) | (t.Exported ? 0x80 : 0)));
    if (t.BaseType == btRecord) {
      ScWriteU32(s, static_cast<uint32_t>(t.Fields.size()));
      for (uint32_t f : t.Fields) ScWriteU32(s, f);
    } else if (t.BaseType == btArray) {
      ScWriteU32(s, t.ElementType);
    }
    if (t.Exported) WriteText32(s, t.ExportName);
  }

  std::vector<size_t> placeholders(C.Procs.size(), 0);
  for (size_t i = 0; i < C.Procs.size(); ++i) {
    const TScContainerProc& p = C.Procs[i];
    if (ProcEntryOffsets != nullptr) ProcEntryOffsets->push_back(static_cast<uint32_t>(s.size()));
    ScWriteU8(s, p.Flags);
    if (p.IsHost()) {
      // A host name's length is a single byte, so longer names are cut at 255 to keep the length
      // and the text in step.
      size_t n = p.Name.size() > 255 ? 255 : p.Name.size();
      ScWriteU8(s, static_cast<uint8_t>(n));
      s.append(p.Name, 0, n);
      if ((p.Flags & kScProcExported) != 0) WriteText32(s, p.Decl);
    } else {
      // Remembers where the offset and length will go. Host procedures have no code and leave
      // their slot at 0, which the last loop skips.
      placeholders[i] = s.size();
      ScWriteU32(s, 0);
      ScWriteU32(s, 0);
      if ((p.Flags & kScProcExported) != 0) {
        WriteText32(s, p.Name);
        WriteText32(s, p.Decl);
      }
    }
  }

  for (const TScContainerVar& v : C.Vars) {
    ScWriteU32(s, v.Type);
    ScWriteU8(s, v.Flags);
    if ((v.Flags & 1) != 0) WriteText32(s, v.ExportName);
  }

  for (size_t i = 0; i < C.Procs.size(); ++i) {
    const TScContainerProc& p = C.Procs[i];
    if (p.IsHost()) continue;
    // Offsets count from the start of the container, so the current size is taken just before the
    // code is appended.
    PatchU32(s, placeholders[i], static_cast<uint32_t>(s.size()));
    PatchU32(s, placeholders[i] + 4, static_cast<uint32_t>(p.Code.size()));
    s += p.Code;
  }
  return s;
}

namespace {

// Bounds-checked reading over the container: every read first checks what is left.
class TReader {
 public:
  explicit TReader(const std::string& d) : d_(d) {}
  // A read moves pos_ only after its check, so pos_ cannot pass the end and this subtraction
  // cannot wrap.
  size_t Left() const { return d_.size() - pos_; }
  size_t Pos() const { return pos_; }
  size_t Size() const { return d_.size(); }
  bool U8(uint8_t& v) {
    if (Left() < 1) return false;
    v = static_cast<uint8_t>(d_[pos_++]);
    return true;
  }
  bool U32(uint32_t& v) {
    if (Left() < 4) return false;
    v = 0;
    // The inner cast stops a byte such as 0xFF from being widened as a negative number and filling
    // the upper bits. Bytes 10 27 00 00 in hex give 10000.
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(static_cast<uint8_t>(d_[pos_ + i])) << (8 * i);
    pos_ += 4;
    return true;
  }
  bool Text(uint32_t n, std::string& out) {
    if (Left() < n) return false;
    out.assign(d_, pos_, n);
    pos_ += n;
    return true;
  }

 private:
  const std::string& d_;
  size_t pos_ = 0;
};

// Holds references to the caller's objects for a single run. The Read methods share one reader, so
// they must be called in the order of the layout.
struct TLoader {
  const std::string& Data;
  TScContainer& Out;
  TScLoadError& Err;
  const TScBindProc& Bind;
  TReader R;

  // Returns false so that a caller can fail in one statement. The offset is where reading had got
  // to, and the partly filled result is dropped.
  bool Fail(uint8_t code, const std::string& param = std::string()) {
    Err.Code = code;
    Err.Param = param;
    Err.Offset = static_cast<uint32_t>(R.Pos());
    Out = TScContainer{};
    return false;
  }

  bool ReadTypes(uint32_t count) {
    // The total runs over all record types, not per type. Records that each hold the previous one
    // twice double in size, so a short chain could otherwise demand huge memory.
    size_t flatTotal = 0;
    for (uint32_t i = 0; i < count; ++i) {
      TScContainerType t;
      uint8_t kind;
      if (!R.U8(kind)) return Fail(erUnexpectedEof);
      t.Exported = (kind & 0x80) != 0;
      t.BaseType = kind & 0x7F;
      if (t.BaseType == btRecord) {
        uint32_t fieldCount;
        if (!R.U32(fieldCount) || fieldCount == 0) return Fail(erUnexpectedEof);
        // The count is checked against the bytes left before the resize, and dividing avoids the
        // overflow that count * 4 could have. It also means the field reads below cannot run
        // short.
        if (R.Left() / 4 < fieldCount) return Fail(erUnexpectedEof);
        t.Fields.resize(fieldCount);
        for (uint32_t& f : t.Fields) R.U32(f);
        // Flatten: a field of record type contributes that record's leaf fields.
        for (uint32_t f : t.Fields) {
          // The type being read is not in Out.Types yet, so a record can refer only to earlier
          // types. That rules out cycles, and each earlier record is already flattened: a pair of
          // integers plus one more integer gives three leaves.
          if (f >= Out.Types.size()) return Fail(erInvalidType);
          const TScContainerType& ft = Out.Types[f];
          size_t add = ft.BaseType == btRecord ? ft.FlatFields.size() : 1;
          if (flatTotal + t.FlatFields.size() + add > kScMaxFlatFields) return Fail(erOutOfMemory);
          if (ft.BaseType == btRecord) t.FlatFields.insert(t.FlatFields.end(), ft.FlatFields.begin(), ft.FlatFields.end());
          else t.FlatFields.push_back(f);
        }
        flatTotal += t.FlatFields.size();
      } else if (t.BaseType == btArray) {
        if (!R.U32(t.ElementType)) return Fail(erUnexpectedEof);
        if (t.ElementType >= Out.Types.size()) return Fail(ErTypeMismatch);
      } else if (t.BaseType == btReturnAddress || t.BaseType > kScLastMachineBaseType) {
        return Fail(erInvalidType);
      }
      if (t.Exported) {
        uint32_t len;
        if (!R.U32(len)) return Fail(erUnexpectedEof);
        if (len > kScMaxExportTextLength) return Fail(erInvalidType);
        if (!R.Text(len, t.ExportName)) return Fail(erUnexpectedEof);
      }
      Out.Types.push_back(std::move(t));
    }
    return true;
  }

  // A u32 length (at most kScMaxExportTextLength) and the text; any problem is a short read.
  bool ReadExportText(std::string& out) {
    uint32_t len;
    if (!R.U32(len) || len > kScMaxExportTextLength) return false;
    return R.Text(len, out);
  }

  bool ReadProcs(uint32_t count) {
    for (uint32_t i = 0; i < count; ++i) {
      TScContainerProc p;
      if (!R.U8(p.Flags)) return Fail(erUnexpectedEof);
      if (p.IsHost()) {
        uint8_t nameLen;
        if (!R.U8(nameLen) || !R.Text(nameLen, p.Name)) return Fail(erUnexpectedEof);
        if ((p.Flags & 3) == 3) {
          uint32_t declLen;
          if (!R.U32(declLen) || declLen > R.Left()) return Fail(erUnexpectedEof);
          R.Text(declLen, p.Decl);
        }
        // Without a Bind, host procedures are accepted unresolved. With one, a refusal ends the
        // load and reports the name, or the declaration if the name is empty.
        if (Bind && !Bind(i, p)) return Fail(erCannotImport, p.Name.empty() ? p.Decl : p.Name);
      } else {
        uint32_t offset, length;
        if (!R.U32(offset) || !R.U32(length)) return Fail(erUnexpectedEof);
        // The sum is made in 64 bits because it could wrap in 32: offset 100 with length
        // 4294967280 would come out as 84 and seem to fit.
        if (static_cast<int32_t>(offset) < 0 || offset >= R.Size() ||
            static_cast<uint64_t>(offset) + length > R.Size())
          return Fail(erUnexpectedEof);
        // The code is copied straight from Data, so the reader stays at the entry and goes on with
        // its export texts.
        p.Code.assign(Data, offset, length);
        if ((p.Flags & kScProcExported) != 0) {
          if (!ReadExportText(p.Name) || !ReadExportText(p.Decl)) return Fail(erUnexpectedEof);
        }
      }
      Out.Procs.push_back(std::move(p));
    }
    return true;
  }

  bool ReadVars(uint32_t count) {
    size_t cells = 0;
    for (uint32_t i = 0; i < count; ++i) {
      TScContainerVar v;
      // Five bytes are the type index and the flags, so the next two reads need no check.
      if (R.Left() < 5) return Fail(erUnexpectedEof);
      R.U32(v.Type);
      R.U8(v.Flags);
      if (v.Type >= Out.Types.size()) return Fail(erInvalidType);
      // Each variable becomes a zeroed value: one cell, or one per leaf field of a record.
      const TScContainerType& t = Out.Types[v.Type];
      // A record costs one cell for itself and one per leaf, so three leaves count as 4. The sum
      // covers all variables and is tested after each one.
      cells += t.BaseType == btRecord ? t.FlatFields.size() + 1 : 1;
      if (cells > kScMaxGlobalCells) return Fail(erOutOfMemory);
      if ((v.Flags & 1) != 0) {
        uint32_t len;
        if (!R.U32(len)) return Fail(erUnexpectedEof);
        if (len > kScMaxExportTextLength) return Fail(erInvalidType);
        if (!R.Text(len, v.ExportName)) return Fail(erUnexpectedEof);
      }
      Out.Vars.push_back(std::move(v));
    }
    return true;
  }

  bool Run() {
    uint32_t magic, build, typeCount, procCount, varCount, mainProc, reserved;
    // This one check covers all the header reads below, whose results are therefore not tested.
    if (R.Size() < kScHeaderSize) return Fail(erInvalidHeader);
    R.U32(magic);
    R.U32(build);
    R.U32(typeCount);
    R.U32(procCount);
    R.U32(varCount);
    R.U32(mainProc);
    R.U32(reserved);
    if (magic != kScMagic || build < kScMinBuildNumber || build > kScBuildNumber) return Fail(erInvalidHeader);
    // The stages stop at the first failure, which has already filled Err. Variables need the
    // finished type list for their index check and cell count.
    if (!ReadTypes(typeCount) || !ReadProcs(procCount) || !ReadVars(varCount)) return false;
    // A container may name no main procedure through kScNoMainProc; any other value must be an
    // index into the procedures.
    if (mainProc != kScNoMainProc && mainProc >= procCount) return Fail(erNoMainProc);
    Out.MainProc = mainProc;
    return true;
  }
};

}  // namespace

// Both results are reset first, so nothing from an earlier load remains. Bind may already have
// been called for some procedures when a later part fails, and its effects are not undone here.
bool ScReadContainer(const std::string& Data, TScContainer& Out, TScLoadError& Err, const TScBindProc& Bind) {
  Out = TScContainer{};
  Err = TScLoadError{};
  TLoader loader{Data, Out, Err, Bind, TReader(Data)};
  return loader.Run();
}
