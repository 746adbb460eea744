/*
 * Sets up a compiler by hand to the point where statement code can be generated, runs it on a
 * piece of source text and lets a test compare the bytes with a hand-written sequence. A test
 * first declares types, variables, labels and host functions on THarness and then calls Run or
 * RunProc. Declarations come first because using a type gives it its number in the used list, and
 * those numbers appear in the code. TCode spells the expected bytes; EXPECT_CODE compares both
 * sides as hex and disassembles them on a mismatch.
 */
#pragma once
// Test harness for the statement and expression compilers: a compiler with the
// predefined types, the few standard-library declarations the code generator
// relies on, global variables and host functions declared through its tables,
// and a main block (or a procedure body) compiled from source text.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "script/bytecode/base_types.h"
#include "script/bytecode/instruction.h"
#include "script/bytecode/opcodes.h"
#include "script/compiler/compiler.h"

namespace codegen_test {

// Expected bytecode, spelled out instruction by instruction.
struct TCode {
  std::string s;
  TCode& op(uint8_t o) { s.push_back(static_cast<char>(o)); return *this; }
  TCode& b(uint8_t v) { s.push_back(static_cast<char>(v)); return *this; }
  // The lowest byte goes first on any machine: 0x60000001 is appended as 01 00 00 60. Addresses,
  // type numbers and string lengths go through here.
  TCode& u32(uint32_t v) { for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>(v >> (8 * i))); return *this; }
  TCode& var(uint32_t addr) { return b(okVariable).u32(addr); }
  TCode& elem(uint32_t addr, uint32_t n) { return b(okElement).u32(addr).u32(n); }
  TCode& elemVar(uint32_t addr, uint32_t idx) { return b(okElementByVar).u32(addr).u32(idx); }
  TCode& c32(uint32_t type, int32_t v) { return b(okConstant).u32(type).u32(static_cast<uint32_t>(v)); }
  TCode& c8(uint32_t type, uint8_t v) { return b(okConstant).u32(type).b(v); }
  TCode& cstr(uint32_t type, const std::string& t) {
    b(okConstant).u32(type).u32(static_cast<uint32_t>(t.size()));
    s += t;
    return *this;
  }
};

inline std::string Hex(const std::string& s) {
  static const char* d = "0123456789ABCDEF";
  std::string out;
  // Reading the bytes as unsigned char matters: a signed 0x90 would give a negative index into the
  // digit table.
  for (unsigned char c : s) {
    out.push_back(d[c >> 4]);
    out.push_back(d[c & 15]);
    out.push_back(' ');
  }
  return out;
}

// Address of a procedure's first local. Local counts from 1 above 0x60000000, so the second one is
// kLocal0 + 1.
constexpr uint32_t kLocal0 = 0x60000001u;

class THarness {
 public:
  // CreateTables has to come first, since adding types and constants needs the tables. The order
  // of kTypes gives the available numbers used in the declaration strings: BYTE is 0, BOOLEAN 1,
  // LONGINT 6, STRING 10, VARIANT 15. Inserting or moving a row shifts them and breaks the numbers
  // written out below.
  THarness() {
    C.CreateTables();
    struct TPredef {
      const char* Name;
      uint8_t Base;
    };
    static const TPredef kTypes[] = {
        {"BYTE", btU8},      {"BOOLEAN", btU8},   {"CHAR", btChar},    {"SHORTINT", btS8},
        {"WORD", btU16},     {"SMALLINT", btS16}, {"LONGINT", btS32},  {"INTEGER", btTypeCopy},
        {"LONGWORD", btU32}, {"CARDINAL", btTypeCopy}, {"STRING", btString}, {"PCHAR", btString},
        {"SINGLE", btSingle}, {"DOUBLE", btDouble}, {"EXTENDED", btExtended}, {"VARIANT", btVariant},
        {"TVARIANTARRAY", btArray}, {"INT64", btS64},
    };
    for (const TPredef& p : kTypes) {
      TScType* t = C.AddType(p.Name, p.Base);
      if (std::string(p.Name) == "BOOLEAN") {
        for (const char* n : {"TRUE", "FALSE"}) {
          TScConstant* k = C.AddConstant(n, 1);
          k->Value.Value = std::string(1, n[0] == 'T' ? '\1' : '\0');
        }
      }
      // An alias keeps a pointer to its target in Ext, where an array keeps a type number. The
      // target must therefore stand earlier in kTypes.
      if (std::string(p.Name) == "INTEGER") { t->Ext = reinterpret_cast<uintptr_t>(Avail("LONGINT")); t->TypeSize = 0; }
      if (std::string(p.Name) == "CARDINAL") { t->Ext = reinterpret_cast<uintptr_t>(Avail("LONGWORD")); t->TypeSize = 0; }
      if (std::string(p.Name) == "PCHAR") t->Ext = 1;
      if (std::string(p.Name) == "TVARIANTARRAY") t->Ext = 15;
    }
    // Declarations give the result type and then the parameters: "1 @I 6" returns BOOLEAN and
    // takes a LONGINT. A leading -1 means no result, ! marks a var parameter, and -1 as its type
    // leaves it untyped.
    Host("!ASSIGNED", "1 @I 6");
    Host("STRGET", "2 !S 10 @I 6");
    Host("STRSET", "-1 @C 2 @I 6 !S 10");
    Host("GETARRAYLENGTH", "6 !V -1");
    Host("SETARRAYLENGTH", "-1 !V -1 @LENGTH 6");
    // Entered before a test can add procedures, so the main block is number 0, which Run relies
    // on.
    Main = NewProc("!MAIN", "-1");
  }
  ~THarness() { C.FreeTables(); }


  TScType* Avail(const std::string& Name) { return C.FAvailableTypes->ItemAs<TScType>(C.FindType(Name)); }
  uint32_t AvailNo(const std::string& Name) { return C.FindType(Name); }
  // Asking has a side effect: a type not used before is appended to the used list, so the order of
  // these calls settles the numbers in the expected code.
  uint32_t Used(const std::string& TypeName) { return C.AT2UT(C.FindType(TypeName)); }

  // A host function; Decl in available numbering, as prototypes give it.
  void Host(const std::string& Name, const std::string& Decl) {
    auto* rp = new TScRegProc;
    rp->Name = Name;
    rp->NameHash = MakeHash(Name);
    rp->Decl = Decl;
    C.FRegProcs->Add(rp);
  }

  TScProcedure* NewProc(const std::string& Name, const std::string& Decl) {
    auto* p = new TScProcedure;
    p->Name = Name;
    p->NameHash = MakeHash(Name);
    p->Decl = Decl;
    C.FProcs->Add(p);
    return p;
  }

  // A global variable; answers its address.
  uint32_t Var(const std::string& Name, const std::string& TypeName) {
    auto* v = new TScVar;
    v->Name = Name;
    v->NameHash = MakeHash(Name);
    v->FType = Used(TypeName);
    C.FVars->Add(v);
    return C.FVars->Count() - 1;
  }

  // A local variable of P; its opPushType starts the code as the procedure reader writes it.
  uint32_t Local(TScProcedure* P, const std::string& Name, const std::string& TypeName) {
    auto* v = new TScProcVar;
    v->VarName = Name;
    v->NameHash = MakeHash(Name);
    v->VarType = Used(TypeName);
    P->ProcVars.Add(v);
    // Call this before RunProc, because the pushes have to precede the body's code in Data. Each
    // local adds five bytes: the opcode and its used type number.
    P->Data.push_back(static_cast<char>(opPushType));
    for (int i = 0; i < 4; ++i) P->Data.push_back(static_cast<char>(v->VarType >> (8 * i)));
    return 0x60000000u + P->ProcVars.Count();
  }

  // TYPE Name = ARRAY OF Element
  void ArrayType(const std::string& Name, const std::string& Element) {
    TScType* t = C.AddType(Name, btArray);
    t->Ext = C.FindType(Element);
  }
  // TYPE Name = RECORD fields END (field names with type names)
  void RecordType(const std::string& Name, const std::vector<std::pair<std::string, std::string>>& Fields) {
    TScType* t = C.AddType(Name, btRecord);
    t->RecordSubVals = new TScList<TScRecordType>;
    uint32_t offset = 0;
    for (const auto& f : Fields) {
      auto* r = new TScRecordType;
      r->FieldName = f.first;
      r->FieldNameHash = MakeHash(f.first);
      r->RealFieldOffset = offset;
      r->FType = C.FindType(f.second);
      // Offsets count TypeSize slots, not bytes. Give fields unaliased types: INTEGER has TypeSize
      // 0 here, so the field after it would get the same offset.
      offset += Avail(f.second)->TypeSize;
      t->RecordSubVals->Add(r);
    }
    t->TypeSize = offset;
  }
  // TYPE Name = PROCEDURE or FUNCTION with the declaration string ProcDef (available numbering).
  void ProcType(const std::string& Name, const std::string& ProcDef) {
    TScType* t = C.AddType(Name, btProc);
    auto* pt = new TScProceduralType;
    pt->ProcDef = ProcDef;
    t->Ext = reinterpret_cast<uintptr_t>(pt);
  }
  void EnumType(const std::string& Name, const std::vector<std::string>& Names) {
    TScType* t = C.AddType(Name, btEnum);
    // Ext holds the highest ordinal, 2 for three names. At least one name is required, or the
    // subtraction wraps.
    t->Ext = Names.size() - 1;
    const uint32_t n = C.FindType(Name);
    for (size_t i = 0; i < Names.size(); ++i) {
      TScConstant* k = C.AddConstant(Names[i], n);
      k->Value.Value = std::string(4, '\0');
      k->Value.Value[0] = static_cast<char>(i);
    }
  }

  // LABEL Name of P, not placed yet.
  void Label(TScProcedure* P, const std::string& Name) {
    // Four position bytes, four hash bytes and the name make up a label record; FF in the whole
    // position means unplaced.
    std::string rec(4, '\xFF');
    const uint32_t hash = MakeHash(Name);
    for (int i = 0; i < 4; ++i) rec.push_back(static_cast<char>(hash >> (8 * i)));
    P->FLabels.Add(rec + Name);
  }

  // Compiles Source (BEGIN .. END.) as the main block.
  bool Run(const std::string& Source) { return RunBody(Source, Main, 0, tMainBegin); }
  // Compiles Source (BEGIN .. END;) as the body of P.
  bool RunProc(TScProcedure* P, const std::string& Source) {
    // P must already be in FProcs; otherwise 0, the number of the main block, is passed with it.
    uint32_t no = 0;
    for (uint32_t i = 0; i < C.FProcs->Count(); ++i)
      if (C.FProcs->GetItem(i) == P) no = i;
    return RunBody(Source, P, no, tProcBegin);
  }

  const TScPascalCompilerMessage* LastError() const {
    for (uint32_t i = C.GetMsgCount(); i > 0; --i)
      if (C.GetMsg(i - 1)->MessageType == ptError) return C.GetMsg(i - 1);
    return nullptr;
  }
  int ErrorCode() const { return LastError() != nullptr ? LastError()->Code : -1; }

  std::string Disassemble(const std::string& Code) {
    std::vector<uint8_t> bases;
    for (uint32_t i = 0; i < C.FUsedTypes->Count(); ++i) {
      uint8_t b = C.FUsedTypes->ItemAs<TScType>(i)->BaseType;
      // Enumerations and procedural types are read as 32-bit numbers and CHAR as a byte. The
      // disassembler needs the base codes because the length of a constant's value depends on its
      // type.
      if (b == btChar) b = btU8;
      if (b == btEnum || b == btProc) b = btU32;
      bases.push_back(b);
    }
    return ScDisassemble(Code, bases.data(), static_cast<uint32_t>(bases.size()));
  }

  TScPascalCompiler C;
  TScProcedure* Main;

 private:
  bool RunBody(const std::string& Source, TScProcedure* P, uint32_t No, TSubOptType Mode) {
    TScParserError e;
    // A text the tokenizer refuses fails here before ProcessSub runs. Label forwards are handled
    // last, on a body that compiled.
    if (!C.FParser->SetText(Source, e)) return false;
    return C.ProcessSub(Mode, No, P) && C.ProcessLabelForwards(P);
  }
};

// Compares code and shows both disassembled on a difference.
#define EXPECT_CODE(h, actual, expected)                                                       \
  EXPECT_EQ(codegen_test::Hex(actual), codegen_test::Hex(expected))                           \
      << "actual:\n" << (h).Disassemble(actual) << "expected:\n" << (h).Disassemble(expected)

}  // namespace codegen_test
