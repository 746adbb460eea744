/*
 * Exercises the tables a compiler keeps between CreateTables and FreeTables: types, constants,
 * procedures, variables and messages, and also the freeing of value trees. Types enter through
 * AddType in available numbering; AT2UT enters them in the used list and rewrites in place the
 * type numbers they hold. Later tests follow the data through MakeDecl and CheckExports to
 * MakeOutput, whose bytes are read back with ScReadContainer. The fixture ScDataModel starts each
 * of its tests with eleven plain types, while the ScCompiler and ScValues tests go without it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "script/bytecode/container.h"
#include "script/compiler/compiler.h"

namespace {

// A compiler in the middle of a compilation with a few plain types declared.
class ScDataModel : public ::testing::Test {
 protected:
  void SetUp() override {
    comp.CreateTables();
    // Available numbers 0..10, no aliases among them.
    const std::pair<const char*, uint8_t> plain[] = {
        {"BYTE", btU8},    {"BOOLEAN", btU8},  {"CHAR", btChar},     {"SHORTINT", btS8},
        {"WORD", btU16},   {"SMALLINT", btS16}, {"LONGINT", btS32},  {"LONGWORD", btU32},
        {"SINGLE", btSingle}, {"DOUBLE", btDouble}, {"STRING", btString}};
    // The array order is the numbering the tests write out: LONGINT is 6, LONGWORD 7 and STRING
    // 10. The first type a test adds itself gets 11.
    for (const auto& [name, base] : plain) ASSERT_NE(comp.AddType(name, base), nullptr);
  }

  uint32_t Available(TScType* t) {
    for (uint32_t i = 0; i < comp.FAvailableTypes->Count(); ++i)
      if (comp.FAvailableTypes->GetItem(i) == t) return i;
    return kScNoType;
  }

  TScType* Alias(const char* name, uint32_t of) {
    TScType* t = comp.AddType(name, btTypeCopy);
    // Ext carries a pointer to the target, which may itself be an alias, and not a type number.
    t->Ext = reinterpret_cast<uintptr_t>(comp.FAvailableTypes->GetItem(of));
    t->TypeSize = 0;
    return t;
  }

  TScType* Record(const char* name, std::vector<uint32_t> fields) {
    TScType* t = comp.AddType(name, btRecord);
    t->RecordSubVals = new TScList<TScRecordType>();
    t->TypeSize = 0;
    for (uint32_t f : fields) {
      auto* rf = new TScRecordType;
      rf->FieldName = "F" + std::to_string(t->RecordSubVals->Count());
      rf->FieldNameHash = MakeHash(rf->FieldName);
      rf->RealFieldOffset = t->TypeSize;
      rf->FType = f;
      t->RecordSubVals->Add(rf);
      // A field takes one slot whatever its type, so offsets run 0, 1, 2.
      t->TypeSize += 1;
    }
    return t;
  }

  TScPascalCompiler comp;
};

TEST_F(ScDataModel, AliasesResolveAndNeverEnterTheUsedList) {
  uint32_t integer = Available(Alias("INTEGER", 6));
  uint32_t alias2 = Available(Alias("MYINT", integer));  // alias of an alias
  EXPECT_EQ(comp.FindType("integer"), integer);           // answered as it is
  uint32_t u = comp.AT2UT(integer);
  // Both lists hold the same object, not a copy. That is why pointers can be compared, and why
  // inner numbers converted for the used list change in the available list too.
  EXPECT_EQ(comp.FUsedTypes->GetItem(u), comp.FAvailableTypes->GetItem(6));
  EXPECT_EQ(comp.AT2UT(6), u);
  // MYINT leads to INTEGER and on to LONGINT, so the chain ends at the entry already made and the
  // list stays at one.
  EXPECT_EQ(comp.AT2UT(alias2), u);
  EXPECT_EQ(comp.FUsedTypes->Count(), 1u);
  EXPECT_EQ(comp.AT2UT(kScNoType), kScNoType);
  EXPECT_EQ(comp.AT2UT(999), kScNoType);
}

TEST_F(ScDataModel, UsedTypesAreEnteredOnceWithTheirInnerNumbersConverted) {
  // An unused declared type never reaches the used list.
  Record("UNUSED", {0});
  uint32_t rec = Available(Record("TREC", {10, 6}));  // STRING, LONGINT
  TScType* arr = comp.AddType("TARR", btArray);
  arr->Ext = rec;  // available numbering while unused
  uint32_t arrNo = Available(arr);

  // One call pulls in the whole chain, innermost first: STRING 0, LONGINT 1, TREC 2, TARR 3. The
  // numbers inside an entry are thus known by the time it is entered itself.
  uint32_t a = comp.AT2UT(arrNo);
  // The element record went in first, its fields before it.
  ASSERT_EQ(comp.FUsedTypes->Count(), 4u);
  EXPECT_EQ(comp.FUsedTypes->ItemAs<TScType>(0)->Name, "STRING");
  EXPECT_EQ(comp.FUsedTypes->ItemAs<TScType>(1)->Name, "LONGINT");
  EXPECT_EQ(comp.FUsedTypes->ItemAs<TScType>(2)->Name, "TREC");
  EXPECT_EQ(a, 3u);
  EXPECT_EQ(arr->Ext, 2u);  // now used numbering
  TScType* r = comp.FUsedTypes->ItemAs<TScType>(2);
  EXPECT_EQ(r->Field(0)->FType, 0u);
  EXPECT_EQ(r->Field(1)->FType, 1u);

  // Two variables of the same record type share one entry; nothing is converted twice.
  EXPECT_EQ(comp.AT2UT(rec), 2u);
  EXPECT_EQ(comp.AT2UT(arrNo), 3u);
  // A second conversion would read this 2 as an available number, which is CHAR, so the rewrite
  // must happen just once.
  EXPECT_EQ(arr->Ext, 2u);
  EXPECT_EQ(r->Field(0)->FType, 0u);
  EXPECT_EQ(comp.FUsedTypes->Count(), 4u);
  for (uint32_t i = 0; i < comp.FAvailableTypes->Count(); ++i) {
    TScType* t = comp.FAvailableTypes->ItemAs<TScType>(i);
    EXPECT_EQ(t->Used, t->Name == "STRING" || t->Name == "LONGINT" || t->Name == "TREC" || t->Name == "TARR")
        << t->Name;
  }
}

TEST_F(ScDataModel, GetTypeAndGetBooleanType) {
  EXPECT_EQ(comp.GetBooleanType(tlAvailable), 0u);  // the predefined BYTE comes first
  // Taken over from the available list, as it is (not marked used).
  uint32_t s32 = comp.GetType(btS32);
  EXPECT_EQ(comp.FUsedTypes->ItemAs<TScType>(s32)->Name, "LONGINT");
  // With the mark off, AT2UT(6) below does not take LONGINT as entered and gives it another entry
  // with a new number.
  EXPECT_FALSE(comp.FUsedTypes->ItemAs<TScType>(s32)->Used);
  EXPECT_EQ(comp.GetType(btS32), s32);  // now found among the used ones
  // A later AT2UT of the same type appends it a second time.
  EXPECT_NE(comp.AT2UT(6), s32);
  // A base code nobody declared gets a fresh anonymous type in both lists.
  uint32_t availableBefore = comp.FAvailableTypes->Count();
  uint32_t s64 = comp.GetType(btS64);
  TScType* anon = comp.FUsedTypes->ItemAs<TScType>(s64);
  EXPECT_EQ(anon->Name, "");
  EXPECT_TRUE(anon->Used);
  EXPECT_EQ(anon->DeclarePosition, kScNoPosition);
  EXPECT_EQ(comp.FAvailableTypes->Count(), availableBefore + 1);

  uint32_t b = comp.GetBooleanType(tlUsed);
  EXPECT_EQ(comp.FUsedTypes->ItemAs<TScType>(b)->BaseType, btU8);
  EXPECT_EQ(comp.GetBooleanType(tlUsed), b);
}

TEST_F(ScDataModel, DeclarationStrings) {
  // Entering the eleven types in order makes used and available numbers equal, so the strings
  // below can be read in either. MakeDecl puts in type names and drops parameter names. It prints
  // a missing result as 0, while the export form keeps -1.
  for (uint32_t i = 0; i <= 10; ++i) ASSERT_EQ(comp.AT2UT(i), i);
  EXPECT_EQ(comp.MakeDecl("6 @A 6 !S 10"), "LONGINT @LONGINT !STRING");
  EXPECT_EQ(comp.MakeExportDecl("6 @A 6 !S 10"), "6 @6 !10");
  EXPECT_EQ(comp.MakeDecl("-1"), "0");
  EXPECT_EQ(comp.MakeDecl("-1 !X 1"), "0 !BOOLEAN");
  EXPECT_EQ(comp.MakeExportDecl("-1 !X 1"), "-1 !1");
}

TEST_F(ScDataModel, ReplaceTypesRewritesHostPrototypesToUsedNumbering) {
  std::string decl = "10 @NAME 10 !COUNT 6 @FLAG 1";  // available numbering
  comp.ReplaceTypes(decl);
  // Types are entered as they are met: STRING goes from 10 to 0, LONGINT from 6 to 1 and BOOLEAN
  // from 1 to 2. Parameter names and their marks stay.
  EXPECT_EQ(decl, "0 @NAME 0 !COUNT 1 @FLAG 2");
  std::string proc = "-1 !V -1";  // an untyped var parameter keeps -1
  comp.ReplaceTypes(proc);
  EXPECT_EQ(proc, "-1 !V -1");

  // A procedural type's signature is converted when the type is used.
  TScType* pt = comp.AddType("TPROC", btProc);
  pt->Ext = reinterpret_cast<uintptr_t>(new TScProceduralType{"-1 @X 9"});
  comp.AT2UT(Available(pt));
  EXPECT_EQ(pt->ProcType()->ProcDef, "-1 @X 3");
}

// Without tables the adding calls answer null and FindType answers kScNoType, so a caller outside
// a compilation has to check the result. The same holds again after FreeTables.
TEST(ScCompiler, TablesExistOnlyDuringACompilation) {
  TScPascalCompiler comp;
  EXPECT_EQ(comp.AddType("X", btU8), nullptr);
  EXPECT_EQ(comp.AddConstant("C", 0), nullptr);
  EXPECT_EQ(comp.FindType("X"), kScNoType);
  comp.CreateTables();
  EXPECT_NE(comp.AddType("x", btU8), nullptr);
  EXPECT_EQ(comp.FindType("X"), 0u);
  EXPECT_EQ(comp.AddConstant("c", kScNoType), nullptr);
  TScConstant* c = comp.AddConstant("c", 0);
  ASSERT_NE(c, nullptr);
  // Names are stored in upper case and hashed in that form, so a name declared in lower case is
  // found by its upper-case spelling.
  EXPECT_EQ(c->Name, "C");
  EXPECT_EQ(c->NameHash, MakeHash("C"));
  comp.FreeTables();
  EXPECT_EQ(comp.FProcs, nullptr);
  EXPECT_EQ(comp.AddType("Y", btU8), nullptr);
}

TEST(ScCompiler, MessagesAndOutput) {
  TScPascalCompiler comp;
  std::string out = "unchanged";
  EXPECT_FALSE(comp.GetOutput(out));  // nothing compiled
  EXPECT_EQ(out, "unchanged");

  TScParserError e;
  ASSERT_TRUE(comp.FParser->SetText("begin  x", e));
  comp.FParser->Next();
  TScPascalCompilerMessage* m = comp.MakeError("", ecUnknownIdentifier, "X");
  // MakeError takes the position of the current token. Next skipped both blanks after begin, and x
  // stands at offset 7.
  EXPECT_EQ(m->Position, 7u);
  EXPECT_EQ(m->MessageType, ptError);
  EXPECT_EQ(m->Error(), ecUnknownIdentifier);
  comp.MakeHint("", ehVariableNotUsed, "Y")->Position = 1;
  EXPECT_EQ(comp.GetMsgCount(), 2u);
  EXPECT_EQ(comp.GetMsg(1)->Hint(), ehVariableNotUsed);
  EXPECT_EQ(comp.GetMsg(1)->Position, 1u);
  EXPECT_EQ(comp.GetMsg(2), nullptr);

  // Writes its id to a log on destruction, which makes the order of freeing visible. The log is
  // held by reference and must still exist at that moment.
  struct Tracked : TScAutoFreeObject {
    explicit Tracked(std::vector<int>& log, int id) : log(log), id(id) {}
    ~Tracked() override { log.push_back(id); }
    std::vector<int>& log;
    int id;
  };
  std::vector<int> freed;
  comp.FAutoFreeList->Add(new Tracked(freed, 1));
  comp.FAutoFreeList->Add(new Tracked(freed, 2));
  comp.FOutput = "bytes";
  ASSERT_TRUE(comp.GetOutput(out));
  EXPECT_EQ(out, "bytes");
  // Clear drops messages, output and tokens and deletes the listed objects. Since freed is
  // declared after comp and dies before it, both objects have to be deleted here and not by the
  // destructor of comp.
  comp.Clear();
  EXPECT_EQ(comp.GetMsgCount(), 0u);
  EXPECT_EQ(freed, (std::vector<int>{2, 1}));  // last first
  EXPECT_FALSE(comp.GetOutput(out));
  EXPECT_EQ(comp.FParser->FTokens.Count(), 0u);
}

TEST_F(ScDataModel, MakeOutputWritesALoadableContainer) {
  // Used types: CHAR, an enumeration, a procedural type, PCHAR, an exported record.
  TScType* en = comp.AddType("TENUM", btEnum);
  en->Ext = 3;
  TScType* pt = comp.AddType("TPROC", btProc);
  pt->Ext = reinterpret_cast<uintptr_t>(new TScProceduralType{"-1"});
  TScType* pchar = comp.AddType("PCHAR", btString);
  pchar->Ext = 1;
  // TREC holds LONGINT and CHAR. CHAR is already 0 when the record is entered, so LONGINT alone is
  // new and takes 4 before TREC takes 5.
  TScType* rec = Record("TREC", {6, 2});
  rec->FExport = true;
  for (TScType* t : {comp.FAvailableTypes->ItemAs<TScType>(2), en, pt, pchar, rec}) comp.AT2UT(Available(t));
  // Used list now: CHAR 0, TENUM 1, TPROC 2, PCHAR 3, LONGINT 4, TREC 5.

  auto* main = new TScProcedure;
  main->Name = "!MAIN";
  main->Data = std::string("\x09", 1);
  comp.FProcs->Add(main);
  auto* ev = new TScProcedure;
  ev->Name = "ONPHOTO";
  ev->Decl = "-1 @ITEM 4 !LENS 4";
  ev->Data = std::string("\x04\x09", 2);
  comp.FProcs->Add(ev);
  auto* hostRP = new TScRegProc;
  hostRP->Name = "PLAYSOUNDEVENT";
  // The length is passed because a plain literal would end at the first zero byte. A host function
  // with import data is written with that data and the exported flag; INTTOSTR has none and gets
  // the host flag alone.
  hostRP->ImportDecl = std::string("\x00\x00", 2);
  comp.FRegProcs->Add(hostRP);
  auto* host = new TScUsedRegProc;
  host->RP = hostRP;
  // Script procedures and called host functions share FProcs, and the position there is the
  // procedure number, so these four become 0 to 3 in the container.
  comp.FProcs->Add(host);
  auto* libRP = new TScRegProc;
  libRP->Name = "INTTOSTR";
  comp.FRegProcs->Add(libRP);
  auto* lib = new TScUsedRegProc;
  lib->RP = libRP;
  comp.FProcs->Add(lib);
  auto* v0 = new TScVar;
  v0->Name = "V";
  v0->FType = 5;
  comp.FVars->Add(v0);
  auto* v1 = new TScVar;
  v1->Name = "W";
  v1->FType = 0;
  v1->exportname = "W";
  comp.FVars->Add(v1);

  std::vector<std::string> asked;
  comp.FOnExportCheck = [&](TScPascalCompiler*, TScProcedure* p, const std::string& decl) {
    asked.push_back(p->Name + ":" + decl);
    // The callback decides how much is written: 1 exports the name with an empty declaration, 2
    // adds the parameter types. It has to run before MakeOutput, and it is asked about the two
    // script procedures but not the host functions.
    p->FExport = p->Name == "!MAIN" ? 1 : 2;
    return true;
  };
  ASSERT_TRUE(comp.CheckExports());
  EXPECT_EQ(asked, (std::vector<std::string>{"!MAIN:0", "ONPHOTO:0 @LONGINT !LONGINT"}));
  comp.MakeOutput();

  std::string out;
  ASSERT_TRUE(comp.GetOutput(out));
  TScContainer c;
  TScLoadError err;
  ASSERT_TRUE(ScReadContainer(out, c, err)) << int(err.Code);
  std::vector<uint8_t> bases;
  for (const TScContainerType& t : c.Types) bases.push_back(t.BaseType);
  // Some base codes change on writing: CHAR becomes a byte, the enumeration and the procedural
  // type become 32-bit numbers, and a btString with Ext 1 becomes btPChar.
  EXPECT_EQ(bases, (std::vector<uint8_t>{btU8, btU32, btU32, btPChar, btS32, btRecord}));
  EXPECT_TRUE(c.Types[5].Exported);
  EXPECT_EQ(c.Types[5].ExportName, "TREC");
  EXPECT_EQ(c.Types[5].Fields, (std::vector<uint32_t>{4, 0}));
  ASSERT_EQ(c.Procs.size(), 4u);
  EXPECT_EQ(c.MainProc, 0u);
  EXPECT_EQ(c.Procs[0].Flags, kScProcExported);
  EXPECT_EQ(c.Procs[0].Name, "!MAIN");
  EXPECT_EQ(c.Procs[0].Decl, "");
  EXPECT_EQ(c.Procs[0].Code, "\x09");
  EXPECT_EQ(c.Procs[1].Decl, "-1 @4 !4");  // full export
  EXPECT_EQ(c.Procs[1].Code, std::string("\x04\x09", 2));
  EXPECT_EQ(c.Procs[2].Flags, kScProcHost | kScProcExported);
  EXPECT_EQ(c.Procs[2].Name, "PLAYSOUNDEVENT");
  EXPECT_EQ(c.Procs[2].Decl, std::string("\x00\x00", 2));
  EXPECT_EQ(c.Procs[3].Flags, kScProcHost);
  EXPECT_EQ(c.Procs[3].Name, "INTTOSTR");
  EXPECT_EQ(c.Vars[0].Flags, 0);
  EXPECT_EQ(c.Vars[1].ExportName, "W");
  // OutputDeclPosition is the offset of the entry's flags byte in the output; the name follows 13
  // bytes later.
  EXPECT_EQ(static_cast<uint8_t>(out[main->OutputDeclPosition]), kScProcExported);
  EXPECT_EQ(out.substr(ev->OutputDeclPosition + 13, 7), "ONPHOTO");

  // A refusing export check stops before output.
  comp.FOnExportCheck = [](TScPascalCompiler*, TScProcedure* p, const std::string&) { return p->Name == "!MAIN"; };
  // The main procedure passes and ONPHOTO is refused, so one refusal is enough to fail the check.
  EXPECT_FALSE(comp.CheckExports());
}

TEST(ScValues, DisposePValueFreesWhatEachKindOwns) {
  auto var = [](uint32_t address) {
    auto* v = new TScValue;
    v->FType = vkVariable;
    v->Address = address;
    return v;
  };
  // An expression: a[i] + f(x, 'c'), with a borrowed operand left alone.
  TScValue borrowed;
  // This node lives on the stack, so deleting it would be undefined behaviour. The borrowed mark
  // makes DisposePValue pass it by, together with its RecField.
  borrowed.Modifiers = kScModBorrowed;
  borrowed.RecField = new TScList<TScRecField>();  // owned by whoever lent the node

  TScValue* sel = var(0);
  sel->RecField = new TScList<TScRecField>();
  auto* step = new TScRecField;
  step->FKind = 2;
  // A selector step can own a value, here the variable that supplies the index, and freeing sel
  // has to reach it.
  step->ReadArrayFieldNoFrom = var(1);
  sel->RecField->Add(step);

  auto* call = new TScValue;
  call->FType = vkCall;
  call->Parameters = new TScList<TScArgument>();
  auto* arg = new TScArgument;
  arg->Value = var(2);
  call->Parameters->Add(arg);
  auto* arg2 = new TScArgument;
  arg2->Value = new TScValue;
  arg2->Value->FType = vkConstant;
  arg2->Value->FData = new TScRVariant{10, "c"};
  call->Parameters->Add(arg2);

  auto* arr = new TScValue;
  arr->FType = vkArrayConstructor;
  arr->ArrayItems = new TScList<TScValue>();
  arr->ArrayItems->Add(var(3));

  auto* cast = new TScValue;
  cast->FType = vkCast;
  cast->Input = arr;

  auto* expr = new TScValue;
  expr->FType = vkExpression;
  expr->SubItems = new TScList<TCalc_Item>();
  // Operand and operator items alternate. C set to true marks an operator, which has no operand to
  // free.
  for (TScValue* operand : {sel, call, cast, &borrowed}) {
    auto* item = new TCalc_Item;
    item->OutRec = operand;
    expr->SubItems->Add(item);
    auto* op = new TCalc_Item;
    op->C = true;
    expr->SubItems->Add(op);
  }
  DisposePValue(expr);  // the leak checker of the sanitizer build verifies the rest
  EXPECT_NE(borrowed.RecField, nullptr);
  delete borrowed.RecField;
  DisposePValue(nullptr);
}

}  // namespace
