/*
 * Builds script containers by hand as raw bytes and checks how the reader, the writer and the
 * instruction codec treat them. One sample container with known offsets is the base of most tests:
 * it is loaded as it stands, written back and compared byte for byte, then patched, cut or
 * randomly damaged. Each refusal is checked by its error code, and a refused read has to leave the
 * container object empty. The patched offsets are plain numbers, so a change to the sample's
 * layout shifts all of them.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "script/bytecode/base_types.h"
#include "script/bytecode/container.h"
#include "script/bytecode/instruction.h"
#include "script/bytecode/opcodes.h"
#include "script/bytecode/sc_errors.h"

namespace {

// Spells out container bytes field by field, independently of the writer.
struct Bytes {
  // The bytes built so far. Each method appends to them and returns the same object, so a whole
  // entry can be written as one chain.
  std::string s;
  Bytes& u8(uint8_t v) {
    s.push_back(static_cast<char>(v));
    return *this;
  }
  // Appends the low byte first on any machine: 139 becomes 8B 00 00 00.
  Bytes& u32(uint32_t v) {
    for (int i = 0; i < 4; ++i) u8(static_cast<uint8_t>(v >> (8 * i)));
    return *this;
  }
  // Appends the characters alone. The caller writes the length before them, because its width
  // differs: one byte for a host procedure's name, four bytes for export names.
  Bytes& text(const std::string& t) {
    s += t;
    return *this;
  }
};

// Writes the 28 bytes before the first type: seven 32-bit fields, with the build at offset 4, the
// three counts at 8, 12 and 16, and the main procedure's index at 20. The counts are written as
// given, whether or not such entries follow, which is what the damage tests rely on.
Bytes Header(uint32_t types, uint32_t procs, uint32_t vars, uint32_t main, uint32_t build = 16) {
  Bytes b;
  b.u32(0x42524353).u32(build).u32(types).u32(procs).u32(vars).u32(main).u32(0);
  return b;
}

// The main block: global 0 := 5 (global 0 of type 0, an S32), then return.
const std::string kMainCode = std::string("\x00" "\x00\x00\x00\x00\x00" "\x01\x00\x00\x00\x00\x05\x00\x00\x00" "\x09", 16);

// A container with every kind of entry, written by hand.
std::string SampleContainer() {
  // The parts add up to 156 bytes: header 28, types 40 (from offset 28), procedures 53 (from 68),
  // variables 18 (from 121), code 17 (from 139). The two block offsets below, 139 and 155, are
  // absolute, so any entry added or lengthened before the code means changing them too.
  Bytes b = Header(4, 4, 2, 0);
  // types
  b.u8(0x06);                                 // t0: S32
  b.u8(0x0B).u32(2).u32(0).u32(0);            // t1: record of two S32
  // Bit 7 of the kind byte marks an export: 0x8C is 0x80 plus 12, the array kind. The export name
  // comes after the type's own data, here after the element type.
  b.u8(0x8C).u32(1).u32(4).text("ARR1");      // t2: exported array of t1
  b.u8(0x0B).u32(2).u32(1).u32(0);            // t3: record of (t1, S32)
  // procedures
  b.u8(0x00).u32(139).u32(16);                                      // p0: !MAIN
  // Bit 1 of the flags means different things by kind. On a script procedure it adds an exported
  // name and a declaration after offset and length; on a host procedure (bit 0 set) it adds an
  // import declaration after the name.
  b.u8(0x02).u32(155).u32(1).u32(5).text("EVENT").u32(0);           // p1: exported by name
  b.u8(0x03).u8(9).text("PLAYSOUND").u32(2).u8(1).u8(0);            // p2: host, import declaration
  b.u8(0x01).u8(3).text("INC");                                     // p3: library
  // variables
  b.u32(0).u8(0);                                                   // v0: S32
  b.u32(3).u8(1).u32(4).text("GVAR");                               // v1: exported record
  // code
  b.text(kMainCode);
  // The block of EVENT, a single byte at offset 155, the last of the container.
  b.u8(opReturn);
  return b.s;
}

// Makes a bind function that accepts just the given names, compared exactly. The set is captured
// by value, so the function stays usable after the argument is gone.
TScBindProc Registered(std::set<std::string> names) {
  return [names](uint32_t, const TScContainerProc& p) { return names.count(p.Name) > 0; };
}

TEST(ScInstructions, EncodingMatchesTheDocumentedBytes) {
  std::string code;
  ScWriteU8(code, opAssign);
  ScWriteOperandVariable(code, 2);
  // The length 4 is passed because the value holds zero bytes; built from the bare literal, the
  // string would end after the 05.
  ScWriteOperandConstant(code, 3, btS32, std::string("\x05\x00\x00\x00", 4));
  EXPECT_EQ(code, std::string("\x00" "\x00\x02\x00\x00\x00" "\x01\x03\x00\x00\x00\x05\x00\x00\x00", 15));
  std::string jump;
  ScWriteU8(jump, opGoto);
  // Jump distances are signed: -20 is FFFFFFEC, stored as EC FF FF FF.
  ScWriteI32(jump, -20);
  EXPECT_EQ(jump, std::string("\x06\xEC\xFF\xFF\xFF", 5));

  // A constant carries only its type number, and the decoder finds its form through this table.
  // The base type given to the writer below must therefore match the entry at that number: 1 is
  // btString, 2 is btExtended.
  const uint8_t baseTypes[] = {btU8, btString, btExtended, btS32, btRecord};
  std::string s;
  ScWriteU8(s, opCompare);
  ScWriteU8(s, scEqual);
  ScWriteOperandElement(s, 0x60000001u, 2);
  ScWriteOperandConstant(s, 1, btString, "hi");
  ScWriteOperandConstant(s, 2, btExtended, ScExtendedToBytes(1.5L));
  ScWriteU8(s, opJumpIfFalse);
  // The jump distance goes before the condition operand.
  ScWriteI32(s, 0);
  ScWriteOperandElementByVar(s, 7, 0x5FFFFFFEu);
  ScWriteU8(s, opSetFlag);
  ScWriteOperandVariable(s, 1);
  ScWriteU8(s, 1);

  TScInstruction ins;
  ASSERT_TRUE(ScDecodeInstruction(s, 0, baseTypes, 5, ins));
  EXPECT_EQ(ins.Opcode, opCompare);
  EXPECT_EQ(ins.SubCode, scEqual);
  ASSERT_EQ(ins.OperandCount, 3u);
  EXPECT_EQ(ins.Operands[0].Kind, okElement);
  EXPECT_EQ(ins.Operands[0].Extra, 2u);
  EXPECT_EQ(ins.Operands[1].Value, "hi");
  ASSERT_EQ(ins.Operands[2].Value.size(), 10u);  // extended constants take 10 bytes
  EXPECT_EQ(ScExtendedFromBytes(ins.Operands[2].Value.data()), 1.5L);
  // Opcode and operator take one byte each, and the element operand takes 9 (kind, address,
  // index). Both constants start with 5 bytes of kind and type number; the string adds a 4-byte
  // length and 2 characters, the extended its 10 bytes. The sum is 37, where the next instruction
  // starts in the listing below.
  EXPECT_EQ(ins.Size, 1u + 1 + 9 + (5 + 4 + 2) + (5 + 10));

  EXPECT_EQ(ScDisassemble(s, baseTypes, 5),
            "0: opCompare 5 [$60000001].2 const(1:6869) const(2:00000000000000C0FF3F)\n"
            "37: opJumpIfFalse 0 [$00000007].[$5FFFFFFE]\n"
            "51: opSetFlag [$00000001] 1\n");

  // Constants of types without an inline form, unknown operand kinds and opcodes,
  // and short blocks are refused by the decoder.
  std::string bad;
  ScWriteU8(bad, opPush);
  ScWriteOperandConstant(bad, 4, btRecord, "");
  EXPECT_FALSE(ScDecodeInstruction(bad, 0, baseTypes, 5, ins));
  EXPECT_FALSE(ScDecodeInstruction(std::string("\x02\x04\x00\x00\x00\x00", 6), 0, baseTypes, 5, ins));
  EXPECT_FALSE(ScDecodeInstruction(std::string("\x13", 1), 0, baseTypes, 5, ins));
  EXPECT_FALSE(ScDecodeInstruction(std::string("\x05\x01\x00\x00", 4), 0, baseTypes, 5, ins));
  // The constant names type 9 while the table has 5 entries, so the decoder must check the number
  // before it looks up a width.
  EXPECT_FALSE(ScDecodeInstruction(std::string("\x02\x01\x09\x00\x00\x00", 6), 0, baseTypes, 5, ins));
}

// Pins the numbers and names that stored containers and listings depend on: opcodes run from 0 to
// 18, operand kinds from 0 to 3, and the first number past each range has no name.
TEST(ScInstructions, OpcodeTableIsDenseAndNamed) {
  EXPECT_STREQ(ScOpcodeName(opAssign), "opAssign");
  EXPECT_STREQ(ScOpcodeName(opJumpOnFlag), "opJumpOnFlag");
  EXPECT_EQ(int(opJumpOnFlag), 18);
  EXPECT_EQ(ScOpcodeName(19), nullptr);
  EXPECT_STREQ(ScOpcodeLayout(opCompare), "booo");
  EXPECT_STREQ(ScOperandKindName(okElementByVar), "okElementByVar");
  EXPECT_EQ(ScOperandKindName(4), nullptr);
  // Indexed by base type. -1 means the type has no inline constant, as for records (11) and arrays
  // (12); 0 is a separate answer and must not be taken for a refusal.
  const int widths[] = {-1, 1, 1, 2, 2, 4, 4, 4, 8, 10, 0, -1, -1, -1, 0, -1, -1, 8};
  for (uint8_t b = 0; b <= 17; ++b) EXPECT_EQ(ScInlineConstantWidth(b), widths[b]) << int(b);
}

TEST(ScContainer, HandWrittenContainerLoads) {
  const std::string data = SampleContainer();
  // Guards the fixed offsets that the damage tests patch; if this fails, their failures mean
  // little.
  ASSERT_EQ(data.size(), 156u);
  TScContainer c;
  TScLoadError err;
  ASSERT_TRUE(ScReadContainer(data, c, err, Registered({"PLAYSOUND", "INC"}))) << int(err.Code);
  EXPECT_EQ(err.Code, ErNoError);

  ASSERT_EQ(c.Types.size(), 4u);
  EXPECT_EQ(c.Types[0].BaseType, btS32);
  // Fields of a simple type are their own leaves, so the flat list equals the field list here.
  EXPECT_EQ(c.Types[1].FlatFields, (std::vector<uint32_t>{0, 0}));
  EXPECT_TRUE(c.Types[2].Exported);
  EXPECT_EQ(c.Types[2].BaseType, btArray);  // bit 7 removed
  EXPECT_EQ(c.Types[2].ExportName, "ARR1");
  EXPECT_EQ(c.Types[2].ElementType, 1u);
  // A record field of record type contributes that record's leaf fields in its place.
  EXPECT_EQ(c.Types[3].Fields, (std::vector<uint32_t>{1, 0}));
  // Field 0 is t1, which brings its two S32 leaves, and field 1 is an S32 itself: {1, 0} becomes
  // {0, 0, 0}.
  EXPECT_EQ(c.Types[3].FlatFields, (std::vector<uint32_t>{0, 0, 0}));

  ASSERT_EQ(c.Procs.size(), 4u);
  EXPECT_EQ(c.Procs[0].Code, kMainCode);
  EXPECT_EQ(c.Procs[1].Name, "EVENT");
  EXPECT_EQ(c.Procs[1].Decl, "");
  EXPECT_EQ(c.Procs[1].Code, std::string(1, char(opReturn)));
  EXPECT_TRUE(c.Procs[2].IsHost());
  EXPECT_EQ(c.Procs[2].Name, "PLAYSOUND");
  EXPECT_EQ(c.Procs[2].Decl, std::string("\x01\x00", 2));
  EXPECT_EQ(c.Procs[3].Name, "INC");
  EXPECT_EQ(c.Procs[3].Flags, kScProcHost);

  ASSERT_EQ(c.Vars.size(), 2u);
  EXPECT_EQ(c.Vars[1].Type, 3u);
  EXPECT_EQ(c.Vars[1].ExportName, "GVAR");
  EXPECT_EQ(c.MainProc, 0u);

  // The writer gives back the same bytes.
  EXPECT_EQ(ScWriteContainer(c), data);
}

TEST(ScContainer, WriterPlacesBlocksAndEntryOffsets) {
  TScContainer c;
  c.Types.push_back({btU8, false, "", {}, 0, {}});
  TScContainerProc host;
  host.Flags = kScProcHost;
  host.Name = std::string(300, 'N');  // the length is one byte: cut to 255
  c.Procs.push_back(host);
  TScContainerProc a;
  a.Code = "\x04\x09";
  c.Procs.push_back(a);
  TScContainerProc b;
  b.Code = "\x09";
  c.Procs.push_back(b);
  c.MainProc = kScNoMainProc;
  std::vector<uint32_t> entries;
  std::string out = ScWriteContainer(c, &entries);
  // The first entry follows the 28-byte header and the one-byte type, at 29. The host entry takes
  // flags, a length byte and 255 characters, so the next starts at 286; a script entry without a
  // name takes 9 bytes, so the last starts at 295.
  EXPECT_EQ(entries, (std::vector<uint32_t>{29, 29 + 2 + 255, 29 + 2 + 255 + 9}));
  // Code begins after the last 9-byte entry, at 304. The block of a takes 2 bytes there and that
  // of b follows at 306.
  const size_t codeStart = 29 + 2 + 255 + 9 + 9;
  ASSERT_EQ(out.size(), codeStart + 3);
  Bytes expectedA;
  expectedA.u8(0).u32(codeStart).u32(2).u8(0).u32(codeStart + 2).u32(1);
  EXPECT_EQ(out.substr(entries[1], 18), expectedA.s);

  TScContainer back;
  TScLoadError err;
  ASSERT_TRUE(ScReadContainer(out, back, err));  // no bind function: every import accepted
  EXPECT_EQ(back.Procs[0].Name, std::string(255, 'N'));
  EXPECT_EQ(back.Procs[2].Code, "\x09");
  EXPECT_EQ(back.MainProc, kScNoMainProc);
}

// Each damage gives its error number.
TEST(ScContainer, DamagedContainersAreRefusedWithTheirErrorNumbers) {
  struct Row {
    const char* what;
    std::string data;
    uint8_t code;
  };
  const std::string good = SampleContainer();
  // Overwrites bytes in place and keeps the length, so every other offset in the sample stays
  // valid.
  auto with = [&](size_t at, std::string bytes) {
    std::string d = good;
    d.replace(at, bytes.size(), bytes);
    return d;
  };
  auto u32 = [](uint32_t v) { return Bytes().u32(v).s; };
  // Offsets patched below: 20 main index; 69 and 73 block offset and length of procedure 0; 86 and
  // 95 name and declaration lengths of EVENT; 102 the second letter of PLAYSOUND; 121 type of
  // variable 0; 131 name length of variable 1. A block length of 18 ends at 139 + 18 = 157, one
  // past the 156 bytes.
  std::vector<Row> rows = {
      {"empty", "", erInvalidHeader},
      {"27-byte header", Header(0, 0, 0, kScNoMainProc).s.substr(0, 27), erInvalidHeader},
      {"wrong magic", with(0, "SCRX"), erInvalidHeader},
      {"build 11", Header(0, 0, 0, kScNoMainProc, 11).s, erInvalidHeader},
      {"build 17", Header(0, 0, 0, kScNoMainProc, 17).s, erInvalidHeader},
      {"missing type kind", Header(1, 0, 0, kScNoMainProc).s, erUnexpectedEof},
      {"base type 0", Header(1, 0, 0, kScNoMainProc).u8(0).s, erInvalidType},
      {"base type 18", Header(1, 0, 0, kScNoMainProc).u8(18).s, erInvalidType},
      {"base type 127 exported", Header(1, 0, 0, kScNoMainProc).u8(0xFF).s, erInvalidType},
      {"zero-field record", Header(1, 0, 0, kScNoMainProc).u8(11).u32(0).s, erUnexpectedEof},
      {"record count missing", Header(1, 0, 0, kScNoMainProc).u8(11).u8(1).s, erUnexpectedEof},
      {"record fields missing", Header(2, 0, 0, kScNoMainProc).u8(6).u8(11).u32(3).u32(0).s, erUnexpectedEof},
      {"huge record count", Header(2, 0, 0, kScNoMainProc).u8(6).u8(11).u32(0xFFFFFFFF).u32(0).s,
       erUnexpectedEof},
      {"record of itself", Header(1, 0, 0, kScNoMainProc).u8(11).u32(1).u32(0).s, erInvalidType},
      {"record of a later type", Header(2, 0, 0, kScNoMainProc).u8(11).u32(1).u32(1).u8(6).s, erInvalidType},
      {"self-referencing array", Header(1, 0, 0, kScNoMainProc).u8(12).u32(0).s, ErTypeMismatch},
      {"array of a later type", Header(2, 0, 0, kScNoMainProc).u8(12).u32(1).u8(6).s, ErTypeMismatch},
      {"array element missing", Header(1, 0, 0, kScNoMainProc).u8(12).u8(0).s, erUnexpectedEof},
      {"export name length missing", Header(1, 0, 0, kScNoMainProc).u8(0x86).u8(1).s, erUnexpectedEof},
      {"overlong export name", Header(1, 0, 0, kScNoMainProc).u8(0x86).u32(0x40000001).s, erInvalidType},
      {"export name cut", Header(1, 0, 0, kScNoMainProc).u8(0x86).u32(5).text("ABCD").s, erUnexpectedEof},
      {"missing proc flags", Header(0, 1, 0, kScNoMainProc).s, erUnexpectedEof},
      {"host name cut", Header(0, 1, 0, kScNoMainProc).u8(1).u8(4).text("INC").s, erUnexpectedEof},
      {"import declaration longer than the rest",
       Header(0, 1, 0, kScNoMainProc).u8(3).u8(3).text("INC").u32(3).u8(0).u8(0).s, erUnexpectedEof},
      {"unknown import", with(102, "X"), erCannotImport},  // PLAYSOUND -> PXAYSOUND
      {"block one byte past the end", with(73, u32(18)), erUnexpectedEof},
      {"block offset at the end", with(69, u32(156)), erUnexpectedEof},
      {"negative block offset", with(69, u32(0x80000000)), erUnexpectedEof},
      {"block length wraps", with(73, u32(0xFFFFFFFF)), erUnexpectedEof},
      {"overlong script export name", with(86, u32(0x40000001)), erUnexpectedEof},
      {"script export declaration cut", with(95, u32(1000)), erUnexpectedEof},
      {"variable cut", good.substr(0, 124), erUnexpectedEof},
      {"variable type beyond the types", with(121, u32(4)), erInvalidType},
      {"variable export name cut", with(131, u32(1000)), erUnexpectedEof},
      {"variable export name overlong", with(131, u32(0x40000001)), erInvalidType},
      {"main beyond the procedures", with(20, u32(4)), erNoMainProc},
  };
  for (const Row& r : rows) {
    TScContainer c;
    TScLoadError err;
    // Both sample imports are accepted here, so a patched sample fails from its damage and not
    // from a missing function.
    EXPECT_FALSE(ScReadContainer(r.data, c, err, Registered({"PLAYSOUND", "INC"}))) << r.what;
    EXPECT_EQ(int(err.Code), int(r.code)) << r.what;
    // Nothing of a partly read container stays.
    EXPECT_TRUE(c.Types.empty() && c.Procs.empty() && c.Vars.empty()) << r.what;
  }
}

TEST(ScContainer, EdgesThatLoad) {
  const std::string good = SampleContainer();
  // The same objects take every read below, so each successful read must replace what the one
  // before left in them.
  TScContainer c;
  TScLoadError err;
  // Build numbers 12..16 are accepted.
  EXPECT_TRUE(ScReadContainer(Header(0, 0, 0, kScNoMainProc, 12).s, c, err));
  // A block that reaches exactly the end of the container.
  std::string exact = good;
  // 139 + 17 = 156, the container's size. The block now also covers the single byte of EVENT's
  // block, so blocks may overlap.
  exact.replace(73, 4, Bytes().u32(17).s);
  EXPECT_TRUE(ScReadContainer(exact, c, err, Registered({"PLAYSOUND", "INC"}))) << int(err.Code);
  EXPECT_EQ(c.Procs[0].Code.size(), 17u);
  // No main procedure.
  std::string noMain = good;
  noMain.replace(20, 4, Bytes().u32(kScNoMainProc).s);
  EXPECT_TRUE(ScReadContainer(noMain, c, err, Registered({"PLAYSOUND", "INC"})));
  EXPECT_EQ(c.MainProc, kScNoMainProc);
  // Trailing bytes after the tables are code-area bytes nobody points at.
  EXPECT_TRUE(ScReadContainer(Header(0, 0, 0, kScNoMainProc).text("xyz").s, c, err));
}

TEST(ScContainer, UnboundImportNamesTheProcedure) {
  TScContainer c;
  TScLoadError err;
  std::vector<uint32_t> asked;
  auto bind = [&](uint32_t no, const TScContainerProc& p) {
    asked.push_back(no);
    return p.Name == "PLAYSOUND";
  };
  EXPECT_FALSE(ScReadContainer(SampleContainer(), c, err, bind));
  EXPECT_EQ(err.Code, erCannotImport);
  EXPECT_EQ(err.Param, "INC");
  // Only host procedures are offered to the bind function, in order and by their index in the
  // whole table; script procedures 0 and 1 are skipped. Reading stops at the first one refused.
  EXPECT_EQ(asked, (std::vector<uint32_t>{2, 3}));
  EXPECT_EQ(TScErrorToString(err.Code, err.Param), "Cannot Import INC");

  // Without a name the import declaration stands for it.
  std::string nameless = Header(0, 1, 0, kScNoMainProc).u8(3).u8(0).u32(2).text(std::string("\x01\x00", 2)).s;
  EXPECT_FALSE(ScReadContainer(nameless, c, err, [](uint32_t, const TScContainerProc&) { return false; }));
  EXPECT_EQ(err.Code, erCannotImport);
  EXPECT_EQ(err.Param, std::string("\x01\x00", 2));
  // The error keeps the raw declaration, but the message shows nothing of it, as the text is cut
  // at the first byte 01.
  EXPECT_EQ(TScErrorToString(err.Code, err.Param), "Cannot Import ");
}

TEST(ScContainer, FlatteningAndGlobalCellsAreBounded) {
  // Each record has 1024 fields of the record before it: the leaf count would
  // grow a thousandfold per type from a container of a few kilobytes.
  Bytes b = Header(4, 0, 0, kScNoMainProc);
  // Leaves multiply by 1024 per record: 1,024, then 1,048,576, then 1,073,741,824, from about 12
  // KB of input. The reader has to check the count before it builds the flat list.
  b.u8(6);
  for (uint32_t t = 1; t < 4; ++t) {
    b.u8(11).u32(1024);
    for (int f = 0; f < 1024; ++f) b.u32(t - 1);
  }
  TScContainer c;
  TScLoadError err;
  EXPECT_FALSE(ScReadContainer(b.s, c, err));
  EXPECT_EQ(err.Code, erOutOfMemory);

  // Many variables of a big record.
  Bytes v = Header(2, 0, 2000, kScNoMainProc);
  v.u8(6).u8(11).u32(1000);
  for (int f = 0; f < 1000; ++f) v.u32(0);
  // Each variable takes 5 bytes here but stands for 1000 leaves, so 2000 of them need 2,000,000
  // cells although the record alone is modest.
  for (int i = 0; i < 2000; ++i) v.u32(1).u8(0);
  EXPECT_FALSE(ScReadContainer(v.s, c, err));
  EXPECT_EQ(err.Code, erOutOfMemory);

  // Counts far beyond the container's size fail as short reads, without allocating.
  EXPECT_FALSE(ScReadContainer(Header(0xFFFFFFFF, 0, 0, kScNoMainProc).u8(6).s, c, err));
  EXPECT_EQ(err.Code, erUnexpectedEof);
  EXPECT_FALSE(ScReadContainer(Header(0, 0xFFFFFFFF, 0, kScNoMainProc).u8(1).u8(0).s, c, err));
  EXPECT_EQ(err.Code, erUnexpectedEof);
  EXPECT_FALSE(ScReadContainer(Header(1, 0, 0xFFFFFFFF, kScNoMainProc).u8(6).u32(0).u8(0).s, c, err));
  EXPECT_EQ(err.Code, erUnexpectedEof);
}

// Truncated and bit-flipped containers never crash the reader (run under
// AddressSanitizer) and are either accepted whole or refused with a reader code.
TEST(ScContainer, FuzzedContainersNeverCrash) {
  const std::string good = SampleContainer();
  const std::set<int> readerCodes = {erCannotImport, erInvalidType, erInvalidHeader, erNoMainProc,
                                     ErTypeMismatch, erUnexpectedEof, erOutOfMemory};
  const TScBindProc bind = Registered({"PLAYSOUND", "INC"});
  // Reads one damaged container into fresh objects. Acceptance is fine if all indices stay in
  // range, since damage may hit a harmless byte such as a letter of an export name; a refusal must
  // carry one of the codes above.
  auto check = [&](const std::string& data) {
    TScContainer c;
    TScLoadError err;
    bool ok = ScReadContainer(data, c, err, bind);
    if (ok) {
      EXPECT_EQ(err.Code, ErNoError);
      for (const TScContainerVar& v : c.Vars) EXPECT_LT(v.Type, c.Types.size());
      for (const TScContainerType& t : c.Types)
        for (uint32_t f : t.FlatFields) EXPECT_LT(f, c.Types.size());
      EXPECT_TRUE(c.MainProc == kScNoMainProc || c.MainProc < c.Procs.size());
      // The damaged blocks also go through the instruction decoder.
      std::vector<uint8_t> bases;
      for (const TScContainerType& t : c.Types) bases.push_back(t.BaseType);
      // Damaged code need not decode, but a block that is not empty must still give some text.
      for (const TScContainerProc& p : c.Procs)
        EXPECT_FALSE(ScDisassemble(p.Code, bases.data(), static_cast<uint32_t>(bases.size())).empty() &&
                     !p.Code.empty());
    } else {
      EXPECT_TRUE(readerCodes.count(err.Code)) << int(err.Code);
    }
  };
  // Every proper prefix, from 0 to 155 bytes.
  for (size_t n = 0; n < good.size(); ++n) check(good.substr(0, n));
  // Every single-bit change, 156 * 8 = 1248 containers.
  for (size_t bit = 0; bit < good.size() * 8; ++bit) {
    std::string d = good;
    d[bit / 8] = static_cast<char>(d[bit / 8] ^ (1 << (bit % 8)));
    check(d);
  }
  // The fixed seed gives the same number sequence on every run, so a failing round can be
  // repeated.
  std::mt19937 rng(12345);
  for (int round = 0; round < 20000; ++round) {
    std::string d = good;
    int flips = 1 + static_cast<int>(rng() % 6);
    // Overwrites a random position with the low byte of a random number; positions may repeat, so
    // fewer than the drawn 1 to 6 bytes may change.
    for (int f = 0; f < flips; ++f) d[rng() % d.size()] = static_cast<char>(rng());
    // About one round in four is also cut, to 0 to 155 bytes, which mixes wrong values with short
    // reads.
    if (rng() % 4 == 0) d.resize(rng() % d.size());
    check(d);
  }
}

TEST(ScErrors, Texts) {
  EXPECT_EQ(TScErrorToString(erInvalidHeader, ""), "Invalid Header");
  EXPECT_EQ(TScErrorToString(erUnexpectedEof, ""), "Unexpected End Of File");
  // The literal is split because B and A are hex digits and would otherwise be read as part of the
  // \x01 escape. The name shown ends at the byte 01.
  EXPECT_EQ(TScErrorToString(erCannotImport, "FOO\x01" "BAR"), "Cannot Import FOO");
  EXPECT_EQ(TScErrorToString(erException, "boom"), "Exception: boom");
  // A custom error shows its parameter alone, with no prefix, unlike the exception above.
  EXPECT_EQ(TScErrorToString(erCustomError, "mine"), "mine");
  EXPECT_EQ(TScErrorToString(128 + erOutOfMemory, ""), "Out Of Memory");  // taken modulo 128
  EXPECT_EQ(TScErrorToString(24, ""), "Unknown error");
}

}  // namespace
