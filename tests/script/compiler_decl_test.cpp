// Declarations, predefined types, host prototypes and constant folding of the
// script compiler, driven through the block readers on a compiler whose tables
// are set up as at the start of a compilation.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "script/compiler/compiler.h"
#include "script/compiler/literals.h"
#include "script/compiler/messages.h"

namespace {

// Zero bytes and values up to 255 pass through unchanged, so values can be compared as raw bytes:
// Bytes({0xF9, 0xFF}) is a two-byte -7.
std::string Bytes(std::initializer_list<int> b) {
  std::string s;
  for (int v : b) s += static_cast<char>(v);
  return s;
}

// Lowest byte first, the form in which values are kept: Le32(0x80000000) gives 00 00 00 80.
std::string Le32(uint32_t v) { return Bytes({int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF), int(v >> 24)}); }

// A new compiler with the standard types and no source for each test; the block readers are then
// called directly instead of through a full compilation. Avail and Used take numbers of different
// lists, and the FType of a variable belongs to Used.
class ScDecl : public ::testing::Test {
 protected:
  void SetUp() override {
    // The tables must exist before the standard types can be entered. These take the available
    // numbers 0 to 17, which the tests below write as plain numbers.
    comp.CreateTables();
    comp.DefineStandardTypes();
  }

  // Replaces the text and puts the parser on its first token; declarations read from an earlier
  // text remain in the tables. A failed assertion leaves this helper, not the test that called it.
  void Source(const std::string& text) {
    TScParserError e;
    ASSERT_TRUE(comp.FParser->SetText(text, e)) << text;
  }

  TScType* Avail(uint32_t n) { return comp.FAvailableTypes->ItemAs<TScType>(n); }
  TScType* Used(uint32_t n) { return comp.FUsedTypes->ItemAs<TScType>(n); }
  uint32_t AvailIndex(const TScType* t) {
    for (uint32_t i = 0; i < comp.FAvailableTypes->Count(); ++i)
      if (comp.FAvailableTypes->GetItem(i) == t) return i;
    return kScNoType;
  }
  // Searches from the newest entry back and compares the exact text, so callers give names in
  // upper case, as they are stored. Null tells that no such constant was declared.
  TScConstant* Constant(const std::string& name) {
    for (uint32_t i = comp.FConstants->Count(); i > 0; --i) {
      TScConstant* c = comp.FConstants->ItemAs<TScConstant>(i - 1);
      if (c->Name == name) return c;
    }
    return nullptr;
  }
  TScVar* Global(uint32_t i) { return comp.FVars->ItemAs<TScVar>(i); }

  // "text@offset" of every message, in order.
  std::vector<std::string> Messages() {
    std::vector<std::string> out;
    for (uint32_t i = 0; i < comp.GetMsgCount(); ++i)
      out.push_back(ScMessageToString(*comp.GetMsg(i)) + "@" + std::to_string(comp.GetMsg(i)->Position));
    return out;
  }

  TScPascalCompiler comp;
};

TEST_F(ScDecl, PredefinedTypesConstantsAndTheHiddenAssigned) {
  const std::pair<const char*, uint8_t> expected[] = {
      {"BYTE", btU8},        {"BOOLEAN", btU8},  {"CHAR", btChar},       {"SHORTINT", btS8},   {"WORD", btU16},
      {"SMALLINT", btS16},   {"LONGINT", btS32}, {"INTEGER", btTypeCopy}, {"LONGWORD", btU32}, {"CARDINAL", btTypeCopy},
      {"STRING", btString},  {"PCHAR", btString}, {"SINGLE", btSingle},  {"DOUBLE", btDouble}, {"EXTENDED", btExtended},
      {"VARIANT", btVariant}, {"TVARIANTARRAY", btArray}, {"INT64", btS64}};
  ASSERT_EQ(comp.FAvailableTypes->Count(), 18u);
  for (uint32_t i = 0; i < 18; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(Avail(i)->Name, expected[i].first);
    EXPECT_EQ(Avail(i)->BaseType, expected[i].second);
    EXPECT_FALSE(Avail(i)->Used);
    EXPECT_EQ(Avail(i)->DeclarePosition, kScNoPosition);
  }
  EXPECT_EQ(Avail(7)->AliasOf(), Avail(6));  // INTEGER = LONGINT
  EXPECT_EQ(Avail(9)->AliasOf(), Avail(8));  // CARDINAL = LONGWORD
  // A size of 0 on an alias means that the real size must be read from the type it stands for.
  EXPECT_EQ(Avail(7)->TypeSize, 0u);
  EXPECT_EQ(Avail(10)->Ext, 0u);
  EXPECT_EQ(Avail(11)->Ext, 1u);   // PCHAR
  EXPECT_EQ(Avail(16)->Ext, 15u);  // array of VARIANT

  ASSERT_EQ(comp.FConstants->Count(), 2u);
  EXPECT_EQ(Constant("TRUE")->Value.FType, 1u);
  EXPECT_EQ(Constant("TRUE")->Value.Value, Bytes({1}));
  EXPECT_EQ(Constant("FALSE")->Value.Value, Bytes({0}));

  ASSERT_EQ(comp.FRegProcs->Count(), 1u);
  const TScRegProc* assigned = comp.FRegProcs->ItemAs<TScRegProc>(0);
  EXPECT_EQ(assigned->Name, "!ASSIGNED");
  EXPECT_EQ(assigned->NameHash, MakeHash("!ASSIGNED"));
  EXPECT_EQ(assigned->Decl, "1 @I 6");
  // A script cannot reach it by name, so ASSIGNED stays free for the script.
  EXPECT_FALSE(comp.IsDuplicate("ASSIGNED"));
}

// Declaration strings use available numbers here, result first: INTTOSTR becomes "10 @I 6", a
// STRING result and one LONGINT. VAR turns the mark into !, CONST keeps @, and names sharing one
// colon each get the type. A result type written after a procedure is ignored, as the delete row
// shows.
TEST_F(ScDecl, HostPrototypes) {
  struct Row {
    const char* proto;
    const char* decl;  // nullptr: refused
  } rows[] = {
      {"function inttostr(i: Longint): string;", "10 @I 6"},
      {"procedure delete(var s: string; ifrom, icount: Longint): string;", "-1 !S 10 @IFROM 6 @ICOUNT 6"},
      {"function getarraylength: integer;", "7"},  // aliases are taken as they are
      {"Function Pi : Extended;", "14"},
      {"procedure P(const A: Byte);", "-1 @A 0"},
      {"procedure P();", "-1"},
      {"function F(A: Cardinal): Boolean", "1 @A 9"},  // nothing after the result is checked
      {"function F(A: Longint);", nullptr},           // no result type
      {"function F(A: Unknown): Byte;", nullptr},
      {"procedure P(A: Byte, B: Byte);", nullptr},  // separator other than ';' or ')'
      {"procedure P(A Byte);", nullptr},
      {"procedure P(A: Byte", nullptr},
      {"procedure (A: Byte);", nullptr},
      {"begin end", nullptr},
      {"procedure P; {", nullptr},  // tokenizer error
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.proto);
    TScRegProc* rp = comp.AddFunction(r.proto);
    if (r.decl == nullptr) {
      EXPECT_EQ(rp, nullptr);
    } else {
      ASSERT_NE(rp, nullptr);
      EXPECT_EQ(rp->Decl, r.decl);
      EXPECT_TRUE(rp->FExportName);
      EXPECT_EQ(rp->NameHash, MakeHash(rp->Name));
    }
  }
  // Entry 0 is the predefined !ASSIGNED, so the first accepted row stands at 1.
  EXPECT_EQ(comp.FRegProcs->ItemAs<TScRegProc>(1)->Name, "INTTOSTR");
  EXPECT_EQ(comp.GetMsgCount(), 0u);  // refusals are silent

  TScPascalCompiler idle;  // outside a compilation nothing is declared
  // idle has had no CreateTables, and both calls answer null instead of touching missing tables.
  EXPECT_EQ(idle.AddFunction("procedure P;"), nullptr);
  EXPECT_EQ(idle.AddTypeS("T", "Byte"), nullptr);
}

TEST_F(ScDecl, HostPrototypesDeclaredOnEveryCompileFollowThatCompilesTypes) {
  // A host declares its texts anew on every compile; the types they name may
  // stand at other numbers, and the order of the texts may change. Each compile
  // must declare what a compiler that never saw the texts declares.
  const char* const protos[] = {"function F(A: TMine; B: Longint): TMine;", "procedure Q(var S: string);",
                                "procedure P();", "function F(A: TMine; B: Longint): TMine;"};
  // Without an extra type TMINE is number 18, and with TOTHER before it 19, so the declaration of
  // F moves from "18 @A 18 @B 6" to "19 @A 19 @B 6". A result kept from an earlier round would
  // carry the wrong number.
  struct Round {
    const char* extraType;  // declared before TMINE, so that TMINE moves; or none
    bool reversed;
  } rounds[] = {{nullptr, false}, {"TOTHER", false}, {"TOTHER", true}, {nullptr, true}, {nullptr, false}};
  // CreateTables starts the round over, but comp may still hold something from earlier rounds,
  // while the other compiler passed in has no past. Equal answers from both show that nothing
  // stale is used.
  auto declare = [&](TScPascalCompiler& c, const Round& r) {
    c.CreateTables();
    c.DefineStandardTypes();
    if (r.extraType != nullptr) {
      EXPECT_NE(c.AddTypeS(r.extraType, "Word"), nullptr);
    }
    EXPECT_NE(c.AddTypeS("TMine", "Byte"), nullptr);
    std::vector<std::string> decls;
    for (size_t i = 0; i < 4; ++i) {
      // A reversed round walks the texts from the end. The text of F stands first and last in the
      // list, so it is also declared twice within one round.
      const TScRegProc* rp = c.AddFunction(protos[r.reversed ? 3 - i : i]);
      decls.push_back(rp == nullptr ? "refused" : rp->Name + " " + rp->Decl + " " + std::to_string(rp->NameHash));
    }
    return decls;
  };
  std::vector<std::string> firstF;
  for (const Round& r : rounds) {
    SCOPED_TRACE(std::string(r.extraType != nullptr ? r.extraType : "-") + (r.reversed ? " reversed" : ""));
    TScPascalCompiler fresh;
    const std::vector<std::string> seen = declare(comp, r);
    EXPECT_EQ(seen, declare(fresh, r));
    firstF.push_back(seen[r.reversed ? 3 : 0]);
  }
  // The rounds did move the type: F's declaration is not the same in all.
  EXPECT_NE(firstF[0], firstF[1]);
  EXPECT_EQ(firstF[0], firstF[4]);
}

TEST_F(ScDecl, HostTypesFromText) {
  TScType* point = comp.AddTypeS("TPoint", "record X: Integer; Y: Integer; end");
  ASSERT_NE(point, nullptr);
  EXPECT_EQ(point->Name, "TPOINT");
  EXPECT_EQ(point->BaseType, btRecord);
  EXPECT_EQ(point->TypeSize, 2u);
  EXPECT_EQ(comp.FindType("TPOINT"), AvailIndex(point));

  // The three texts fail in different ways: a missing OF, a record without fields, and an unclosed
  // string that the tokenizer refuses. A half-built type must not remain, so the count has to stay
  // the same.
  uint32_t count = comp.FAvailableTypes->Count();
  EXPECT_EQ(comp.AddTypeS("TBAD", "array Integer"), nullptr);
  EXPECT_EQ(comp.AddTypeS("TBAD", "record end"), nullptr);
  EXPECT_EQ(comp.AddTypeS("TBAD", "'x"), nullptr);
  EXPECT_EQ(comp.FAvailableTypes->Count(), count);
  EXPECT_EQ(comp.GetMsgCount(), 0u);  // host text errors are not the script's
}

TEST_F(ScDecl, ArrayTypesAreSharedOnlyWhenAnonymous) {
  Source("TYPE A = ARRAY OF INTEGER; B = ARRAY OF INTEGER;"
         "VAR X: ARRAY OF INTEGER; Y: ARRAY OF BYTE; Z: ARRAY OF BYTE; V: ARRAY OF VARIANT;");
  ASSERT_TRUE(comp.DoTypeBlock());
  uint32_t a = comp.FindType("A"), b = comp.FindType("B");
  ASSERT_NE(a, kScNoType);
  ASSERT_NE(b, kScNoType);
  EXPECT_NE(a, b);  // named declarations always make a new type
  EXPECT_EQ(Avail(a)->Ext, 6u);  // the alias INTEGER became LONGINT
  ASSERT_TRUE(comp.DoVarBlock(nullptr)) << Messages()[0];
  ASSERT_EQ(comp.FVars->Count(), 4u);
  // X names no type, so an existing array with the same element is looked for, and A is taken
  // rather than B. Y finds no array of BYTE and makes a nameless one, which Z then shares.
  EXPECT_EQ(Used(Global(0)->FType), Avail(a));  // an anonymous array reuses T
  EXPECT_EQ(Global(1)->FType, Global(2)->FType);  // two anonymous arrays share one type
  EXPECT_EQ(Used(Global(1)->FType)->Name, "");
  EXPECT_EQ(Used(Global(3)->FType), Avail(16));  // array of VARIANT is TVARIANTARRAY
  // DoTypeBlock stopped at VAR and DoVarBlock went on from there, so the one text is used up now.
  EXPECT_EQ(comp.FParser->CurrTokenID(), TK_EOF);
}

TEST_F(ScDecl, TypeBlockDeclarations) {
  Source("TYPE E = (RED, GREEN, BLUE);"
         " MYINT = INTEGER;"
         " R = RECORD A: INTEGER; B: RECORD C: BYTE; D: STRING; END; E2: MYINT; END;"
         " P = FUNCTION(A: INTEGER; VAR S: STRING; CONST C: BYTE): BYTE;"
         " Q = PROCEDURE;"
         "VAR M: MYINT;");
  ASSERT_TRUE(comp.DoTypeBlock()) << Messages()[0];
  // The block ends at a token that cannot start another declaration and leaves it unread for the
  // next reader.
  EXPECT_EQ(comp.FParser->CurrTokenID(), KW_var);

  uint32_t e = comp.FindType("E");
  EXPECT_EQ(Avail(e)->BaseType, btEnum);
  EXPECT_EQ(Avail(e)->Ext, 2u);  // highest ordinal
  // Positions are zero-based offsets of the declared name: E follows "TYPE " at 5.
  EXPECT_EQ(Avail(e)->DeclarePosition, 5u);
  const char* names[] = {"RED", "GREEN", "BLUE"};
  for (uint32_t i = 0; i < 3; ++i) {
    ASSERT_NE(Constant(names[i]), nullptr);
    EXPECT_EQ(Constant(names[i])->Value.FType, e);
    EXPECT_EQ(Constant(names[i])->Value.Value, Le32(i));
  }

  TScType* myint = Avail(comp.FindType("MYINT"));
  EXPECT_EQ(myint->BaseType, btTypeCopy);
  EXPECT_EQ(myint->AliasOf(), Avail(6));
  EXPECT_EQ(myint->TypeSize, 0u);

  TScType* r = Avail(comp.FindType("R"));
  ASSERT_EQ(r->BaseType, btRecord);
  ASSERT_EQ(r->RecordSubVals->Count(), 3u);
  EXPECT_EQ(r->TypeSize, 4u);  // 1 + (1 + 1) + 1 slots
  EXPECT_EQ(r->Field(0)->RealFieldOffset, 0u);
  EXPECT_EQ(r->Field(1)->RealFieldOffset, 1u);
  // A takes slot 0 and the nested record slots 1 and 2, so E2 starts at 3.
  EXPECT_EQ(r->Field(2)->RealFieldOffset, 3u);
  EXPECT_EQ(r->Field(2)->FieldName, "E2");
  EXPECT_EQ(r->Field(2)->FType, 6u);  // a field of an alias takes the aliased type
  EXPECT_EQ(Avail(r->Field(1)->FType)->TypeSize, 2u);

  TScType* p = Avail(comp.FindType("P"));
  ASSERT_EQ(p->BaseType, btProc);
  // A parameter keeps the alias number 7, whereas the record field E2 above was resolved to 6. The
  // result, BYTE, comes first as 0, and CONST gives the same mark as a value parameter.
  EXPECT_EQ(p->ProcType()->ProcDef, "0 @A 7 !S 10 @C 0");
  EXPECT_EQ(Avail(comp.FindType("Q"))->ProcType()->ProcDef, "-1");

  // A variable of an alias uses the aliased type; the alias never enters the used list.
  ASSERT_TRUE(comp.DoVarBlock(nullptr));
  EXPECT_EQ(Used(Global(0)->FType), Avail(6));
  EXPECT_FALSE(myint->Used);
}

// One declaration block in a fresh compilation; the messages it left.
struct BlockRow {
  const char* source;
  // Message text followed by @ and its zero-based offset in source, in the order reported. Hints
  // have to be listed too.
  std::vector<std::string> messages;
};

class ScDeclErrors : public ScDecl {
 protected:
  // Runs the block readers the way the driver does, up to the end of the text.
  void RunBlocks(const BlockRow& row) {
    SCOPED_TRACE(row.source);
    // A fresh compiler per row, so that names declared by one row cannot be duplicates in the
    // next.
    TScPascalCompiler c;
    c.CreateTables();
    c.DefineStandardTypes();
    // A LABEL block outside a procedure needs an owner, so the entry of the main block has to
    // exist before ProcessLabel is called.
    auto* main = new TScProcedure;
    main->Name = "!MAIN";
    c.FProcs->Add(main);
    TScParserError e;
    ASSERT_TRUE(c.FParser->SetText(row.source, e));
    bool ok = true;
    // A reader consumes its own keyword and stops where the next block begins, so looking at the
    // current token is enough. The first failure ends the loop, since the parser may then stand in
    // the middle of a declaration.
    while (ok && c.FParser->CurrTokenID() != TK_EOF) {
      switch (c.FParser->CurrTokenID()) {
        case KW_type: ok = c.DoTypeBlock(); break;
        case KW_var: ok = c.DoVarBlock(nullptr); break;
        case KW_const: ok = c.DoConstBlock(); break;
        case KW_Label: ok = c.ProcessLabel(main); break;
        case KW_procedure:
        case KW_function: ok = c.ProcessFunction(); break;
        default: FAIL() << "unexpected token at " << c.FParser->GetCurrTokenPos();
      }
    }
    std::vector<std::string> got;
    for (uint32_t i = 0; i < c.GetMsgCount(); ++i)
      got.push_back(ScMessageToString(*c.GetMsg(i)) + "@" + std::to_string(c.GetMsg(i)->Position));
    EXPECT_EQ(got, row.messages);
    bool anyError = false;
    // Searching backwards from position 0 tests for a prefix. Hints do not count here, because a
    // reader that left nothing but hints has succeeded.
    for (const std::string& m : got) anyError = anyError || m.rfind("[Error]", 0) == 0;
    EXPECT_EQ(ok, !anyError);
  }
};

TEST_F(ScDeclErrors, DuplicateRulesAndBlockErrors) {
  // The offset is that of the token that could not be accepted, or the end of the text: "VAR A, A"
  // reports the second A at 7, "VAR A BYTE" the token BYTE at 6, and "VAR A: BYTE" its end at 11.
  // An unknown element or field type yields two messages at the same offset. CONST is refused
  // among the parameters of a script procedure, though procedural types accept it.
  const BlockRow rows[] = {
      // Variables
      {"VAR A, A: BYTE;", {"[Error] : Duplicate identifier 'A'@7"}},
      {"VAR A: BYTE; A: WORD;", {"[Error] : Duplicate identifier 'A'@13"}},
      {"VAR RESULT: BYTE;", {"[Error] : Duplicate identifier 'RESULT'@4"}},
      {"VAR BYTE: BYTE;", {"[Error] : Duplicate identifier 'BYTE'@4"}},
      {"VAR TRUE: BYTE;", {"[Error] : Duplicate identifier 'TRUE'@4"}},
      {"VAR A BYTE;", {"[Error] : colon (':') expected@6"}},
      {"VAR A: BYTE", {"[Error] : Semicolon (';') expected@11"}},
      {"VAR 1: BYTE;", {"[Error] : Identifier expected@4"}},
      {"VAR A: FOO;", {"[Error] : Unknown type 'FOO'@7"}},
      {"VAR A: ARRAY BYTE;", {"[Error] : 'OF' expected@13"}},
      {"VAR A: ARRAY OF FOO;", {"[Error] : Unknown type 'FOO'@16", "[Error] : Unknown identifier 'FOO'@16"}},
      {"VAR A: 5;", {"[Error] : Identifier expected@7"}},
      // Types
      {"TYPE T = RECORD A: BYTE END;", {"[Error] : Semicolon (';') expected@24"}},
      {"TYPE T = RECORD A: BYTE; A: WORD; END;", {"[Error] : Duplicate identifier 'A'@25"}},
      {"TYPE T = RECORD END;", {"[Error] : Identifier expected@16"}},
      {"TYPE R = RECORD A: BYTE; B: MYINT0; END;",
       {"[Error] : Unknown type 'MYINT0'@28", "[Error] : Unknown identifier 'MYINT0'@28"}},
      {"TYPE T = RECORD A BYTE; END;", {"[Error] : colon (':') expected@18"}},
      {"TYPE T = (A, B;", {"[Error] : Close round expected@14"}},
      {"TYPE E = (A, B); VAR B: BYTE;", {"[Error] : Duplicate identifier 'B'@21"}},
      {"TYPE T = BYTE; T = WORD;", {"[Error] : Duplicate identifier 'T'@15"}},
      {"TYPE T BYTE;", {"[Error] : is ('=') expected@7"}},
      {"TYPE T = BYTE", {"[Error] : Semicolon (';') expected@13"}},
      {"TYPE 5 = BYTE;", {"[Error] : Identifier expected@5"}},
      {"TYPE T = FUNCTION(A: BYTE);", {"[Error] : colon (':') expected@26"}},
      {"TYPE T = PROCEDURE(A: FOO);", {"[Error] : Unknown type 'FOO'@22"}},
      // Procedures and functions
      {"PROCEDURE P; END;", {"[Error] : 'BEGIN' expected@13"}},
      {"PROCEDURE P(CONST A: BYTE); BEGIN END;", {"[Error] : Identifier expected@12"}},
      {"PROCEDURE P(P: BYTE); BEGIN END;", {"[Error] : Duplicate identifier 'P'@12"}},
      {"PROCEDURE P(RESULT: BYTE); BEGIN END;", {"[Error] : Duplicate identifier 'RESULT'@12"}},
      {"PROCEDURE P(A: BYTE; A: WORD); BEGIN END;", {"[Error] : Duplicate identifier 'A'@21"}},
      {"PROCEDURE P(A, A: BYTE); BEGIN END;", {"[Error] : Duplicate identifier 'A'@15"}},
      {"VAR G: BYTE; PROCEDURE P(G: BYTE); BEGIN END;", {"[Error] : Duplicate identifier 'G'@25"}},
      {"PROCEDURE P(A: BYTE, B: BYTE); BEGIN END;", {"[Error] : Semicolon (';') expected@19"}},
      {"PROCEDURE P(A BYTE); BEGIN END;", {"[Error] : colon (':') expected@14"}},
      {"PROCEDURE P; BEGIN END; PROCEDURE P; BEGIN END;", {"[Error] : Duplicate identifier 'P'@34"}},
      {"FUNCTION F; BEGIN END;", {"[Error] : colon (':') expected@10"}},
      {"PROCEDURE P BEGIN END;", {"[Error] : Semicolon (';') expected@12"}},
      {"PROCEDURE 5;", {"[Error] : Identifier expected@10"}},
      {"PROCEDURE P; FORWARD;", {"[Error] : 'BEGIN' expected@13"}},
      {"PROCEDURE P; EXPORT BEGIN END;", {"[Error] : Semicolon (';') expected@20"}},
      {"PROCEDURE P; EXTERNAL 'lib'; VAR X: BYTE;", {"[Error] : @29"}},
      {"PROCEDURE P; EXTERNAL 5;", {"[Error] : String Expected@22"}},
      {"PROCEDURE P; EXTERNAL 'lib' VAR", {"[Error] : Semicolon (';') expected@28"}},
      {"PROCEDURE P; VAR X, X: BYTE; BEGIN END;", {"[Error] : Duplicate identifier 'X'@20"}},
      {"PROCEDURE P; VAR P: BYTE; BEGIN END;", {"[Error] : Duplicate identifier 'P'@17"}},
      // Labels
      {"LABEL A, A;", {"[Error] : Duplicate identifier 'A'@9"}},
      {"LABEL A B;", {"[Error] : comma (',') expected@8"}},
      {"LABEL 5;", {"[Error] : Identifier expected@6"}},
      {"LABEL RESULT;", {"[Error] : Duplicate identifier 'RESULT'@6"}},
      {"VAR G: BYTE; LABEL G;", {"[Error] : Duplicate identifier 'G'@19"}},
      {"PROCEDURE P(X: BYTE); LABEL X; BEGIN END;", {"[Error] : Duplicate identifier 'X'@28"}},
      {"PROCEDURE P; VAR X: BYTE; LABEL X; BEGIN END;", {"[Error] : Duplicate identifier 'X'@32"}},
      {"PROCEDURE P; LABEL P; BEGIN END;", {"[Error] : Duplicate identifier 'P'@19"}},
      // A declared label never placed fails its procedure.
      {"PROCEDURE P; LABEL L; BEGIN END;", {"[Error] : Label 'L' not set@32"}},
      // Accepted: locals may repeat globals and parameters; hints name the unused ones.
      {"VAR G: BYTE; PROCEDURE P(A: BYTE); VAR G, A: WORD; BEGIN END;",
       {"[Hint] : Variable 'G' never used@49", "[Hint] : Variable 'A' never used@49"}},
      {"FUNCTION F: BYTE; BEGIN END;", {"[Hint] : Variable 'RESULT' never used@9"}},
  };
  for (const BlockRow& row : rows) RunBlocks(row);
}

TEST_F(ScDecl, GlobalDuplicateRule) {
  ASSERT_NE(comp.AddFunction("procedure Beep(A: Byte);"), nullptr);
  ASSERT_NE(comp.AddFunction("procedure Flash;"), nullptr);
  // Flash has been called: its procedure-list entry exists.
  auto* used = new TScUsedRegProc;
  // Host functions stand at 0 !ASSIGNED, 1 BEEP and 2 FLASH. The duplicate rule sees called host
  // functions through FProcs but not the merely declared ones in FRegProcs, so FLASH is taken and
  // BEEP still free.
  used->RP = comp.FRegProcs->ItemAs<TScRegProc>(2);
  comp.FProcs->Add(used);
  Source("VAR G: BYTE; CONST C = 1; PROCEDURE P; BEGIN END;");
  ASSERT_TRUE(comp.DoVarBlock(nullptr));
  ASSERT_TRUE(comp.DoConstBlock());
  ASSERT_TRUE(comp.ProcessFunction());

  const std::pair<const char*, bool> rows[] = {
      {"RESULT", true}, {"result", true}, {"LONGINT", true}, {"INTEGER", true}, {"TRUE", true},
      {"G", true},      {"C", true},      {"P", true},       {"FLASH", true},   {"BEEP", false},
      {"X", false},     {"!MAIN", false},
  };
  for (const auto& [name, dup] : rows) EXPECT_EQ(comp.IsDuplicate(name), dup) << name;

  // A script may therefore name its own procedure like an uncalled host function.
  Source("PROCEDURE BEEP(A: BYTE); BEGIN END;");
  EXPECT_TRUE(comp.ProcessFunction());
  // The body does not use the parameter A, yet no hint appears: an unused parameter is not
  // reported, unlike an unused local or RESULT.
  EXPECT_EQ(comp.GetMsgCount(), 0u);
}

TEST_F(ScDecl, ProcedureHeadersAndLocals) {
  const std::string src =
      "FUNCTION F(VAR A: STRING; B, C: INTEGER): BYTE; EXPORT; VAR X: WORD; LABEL L1, L2; VAR Y: STRING; BEGIN END;";
  Source(src);
  // Header, locals and labels are recorded before the body ends, so they can be checked in FProcs
  // although the call fails.
  ASSERT_FALSE(comp.ProcessFunction());  // the labels are never placed
  ASSERT_EQ(comp.FProcs->Count(), 1u);
  auto* f = comp.FProcs->ItemAs<TScProcedure>(0);
  EXPECT_EQ(f->Name, "F");
  EXPECT_EQ(f->DeclarePosition, 9u);
  EXPECT_EQ(f->FExport, 1u);
  // Used numbering: STRING 0, LONGINT 1, BYTE 2 in the order they were entered.
  EXPECT_EQ(f->Decl, "2 !A 0 @B 1 @C 1");
  EXPECT_EQ(Used(0)->Name, "STRING");
  EXPECT_EQ(Used(1)->Name, "LONGINT");
  ASSERT_EQ(f->ProcVars.Count(), 2u);
  EXPECT_EQ(f->ProcVars.ItemAs<TScProcVar>(0)->VarName, "X");
  EXPECT_EQ(f->ProcVars.ItemAs<TScProcVar>(1)->VarType, 0u);
  // The body starts with one push per local, in declaration order.
  const uint32_t w = f->ProcVars.ItemAs<TScProcVar>(0)->VarType;
  // Five bytes per local, the byte 11 and a used type number: WORD for X, then 0, which is STRING,
  // for Y.
  EXPECT_EQ(f->Data.substr(0, 10), Bytes({11}) + Le32(w) + Bytes({11}) + Le32(0));
  ASSERT_EQ(f->FLabels.Count(), 2u);
  EXPECT_EQ(f->FLabels.GetItem(1), Le32(kScUnplacedLabel) + Le32(MakeHash("L2")) + "L2");
  // Missing labels are noticed after END, so the message stands at the end of the text.
  EXPECT_EQ(Messages().back(), "[Error] : Label 'L1' not set@" + std::to_string(src.size()));
}

// ---- Constant folding ----

struct ConstRow {
  const char* expr;
  uint32_t type;       // available number of the result; kScNoType: an error is expected
  std::string value;   // value bytes, or "text@offset" of the error (offsets from the expression start)
};

class ScConst : public ScDecl {
 protected:
  void Check(const ConstRow& r) {
    SCOPED_TRACE(r.expr);
    TScPascalCompiler c;
    c.CreateTables();
    c.DefineStandardTypes();
    // The length of this prefix is taken off the reported position, so the rows can give offsets
    // within their own expression.
    const std::string prefix = "CONST X = ";
    TScParserError e;
    ASSERT_TRUE(c.FParser->SetText(prefix + r.expr + ";", e));
    bool ok = c.DoConstBlock();
    if (r.type == kScNoType) {
      EXPECT_FALSE(ok);
      ASSERT_EQ(c.GetMsgCount(), 1u);
      const TScPascalCompilerMessage* m = c.GetMsg(0);
      EXPECT_EQ(ScMessageToString(*m) + "@" + std::to_string(m->Position - prefix.size()), r.value);
      EXPECT_EQ(c.FConstants->Count(), 2u);  // no constant for a failed declaration
      return;
    }
    // The streamed text is evaluated just when the assertion fails, so GetMsg(0) is not
    // dereferenced in a run without messages.
    ASSERT_TRUE(ok) << ScMessageToString(*c.GetMsg(0));
    const TScConstant* k = c.FConstants->ItemAs<TScConstant>(c.FConstants->Count() - 1);
    EXPECT_EQ(k->Name, "X");
    EXPECT_EQ(k->Value.FType, r.type);
    EXPECT_EQ(k->Value.Value, r.value);
  }
};

std::string Ext(long double v) { return ScExtendedToBytes(v); }

TEST_F(ScConst, FoldingTable) {
  // Available numbers of the result types. Comparisons give kByte, not kBoolean, because BYTE is
  // the first type with base btU8, while TRUE itself keeps BOOLEAN.
  const uint32_t kByte = 0, kBoolean = 1, kLongint = 6, kString = 10, kExtended = 14;
  // The left operand settles type and width: "7.0 / 2" is 3.5, but "7 / 2.0" is refused, and TRUE
  // + 255 is 256 cut to one byte, 0. LONGINT works in 32 bits: 1 SHL 33 shifts by 33 mod 32, one
  // place, and -1 SHR 28 fills with zeros and leaves 15. In the mixed row 6 AND 3 is 2, OR 8 makes
  // 10, and XOR 1 makes 11.
  const ConstRow rows[] = {
      {"2 + 3 * 4", kLongint, Le32(14)},
      {"(2 + 3) * 4", kLongint, Le32(20)},
      {"-5 + 3", kLongint, Le32(static_cast<uint32_t>(-2))},
      {"NOT 0", kLongint, Le32(1)},
      {"NOT 7", kLongint, Le32(0)},
      {"7 / 2", kLongint, Le32(3)},
      {"-7 / 2", kLongint, Le32(static_cast<uint32_t>(-3))},
      {"7 MOD 3", kLongint, Le32(1)},
      {"7.0 / 2", kExtended, Ext(3.5L)},
      {"7 / 2.0", kScNoType, "[Error] : Type mismatch@4"},
      {"1 / 0", kScNoType, "[Error] : Divide by Zero@5"},
      {"5 MOD 0", kScNoType, "[Error] : Divide by Zero@7"},
      {"7.0 / 0", kScNoType, "[Error] : Divide by Zero@7"},
      {"0.0 / 0", kScNoType, "[Error] : Math Error@7"},
      {"1 = 1", kByte, Bytes({1})},
      {"1 > 2", kByte, Bytes({0})},
      {"-1 < 1", kByte, Bytes({1})},
      {"1.5 >= 1", kByte, Bytes({1})},
      // Two constant strings always compare as false, even when equal.
      {"'a' = 'a'", kByte, Bytes({0})},
      {"'a' <> 'b'", kByte, Bytes({0})},
      {"'a' + 'b'", kString, "ab"},
      {"'a' + #66", kString, "aB"},
      {"'a' - 'b'", kString, "a"},
      {"'a' + 1", kScNoType, "[Error] : Type mismatch@6"},
      {"1 + 'a'", kScNoType, "[Error] : Type mismatch@7"},
      {"-'a'", kScNoType, "[Error] : Type mismatch@1"},
      {"$FFFFFFFF", kLongint, Le32(0xFFFFFFFFu)},
      {"4294967295", kLongint, Le32(0xFFFFFFFFu)},
      {"2147483647 + 1", kLongint, Le32(0x80000000u)},
      {"1 SHL 33", kLongint, Le32(2)},
      {"-1 SHR 28", kLongint, Le32(15)},
      {"6 AND 3 OR 8 XOR 1", kLongint, Le32(11)},
      {"-(1 + 2)", kScNoType, "[Error] : Type mismatch@7"},
      {"-(1.5)", kExtended, Ext(-1.5L)},
      {"NOT (1.5)", kScNoType, "[Error] : Type mismatch@8"},
      {"NOT 1.5", kScNoType, "[Error] : Type mismatch@4"},
      {"-1.5 * 2", kExtended, Ext(-3.0L)},
      {"1.5 MOD 2", kScNoType, "[Error] : Type mismatch@8"},
      {"10 DIV 2", kScNoType, "[Error] : Syntax error@3"},
      {"Y", kScNoType, "[Error] : Unknown identifier 'Y'@0"},
      {"TRUE", kBoolean, Bytes({1})},
      {"NOT TRUE", kBoolean, Bytes({0})},
      {"TRUE + 255", kBoolean, Bytes({0})},  // wraps in the left value's width
      {"-TRUE", kBoolean, Bytes({255})},
      {"'it''s'", kString, "it's"},
      {"'a' 'b'", kString, "a'b"},
      {"#65#66", kString, "AB"},
      {"#321", kString, "A"},
      {"#$41'x'", kString, "Ax"},
      {"2 * (3", kScNoType, "[Error] : Close round expected@6"},
      {"2 +", kScNoType, "[Error] : Syntax error@3"},
      {"2 3", kScNoType, "[Error] : Syntax error@2"},
      {"-2147483648 / -1", kScNoType, "[Error] : Internal error (Integer overflow)@16"},
  };
  // A mismatched operand is reported at its own offset. A zero divisor is noticed after it has
  // been read, so the message names the next token: in "1 / 0" the semicolon at 5, not the 0 at 4.
  for (const ConstRow& r : rows) Check(r);
}

TEST_F(ScConst, ConstantsReferToEarlierOnesOnly) {
  Source("CONST A = 2; B = A * 3; C = -B; D = E; E = 1;");
  // A is 2, B is 6 and C is -6 by the time D asks for E, which is declared later and so unknown.
  // Constants finished before the failure stay in the table; D is not entered.
  EXPECT_FALSE(comp.DoConstBlock());
  EXPECT_EQ(Constant("B")->Value.Value, Le32(6));
  EXPECT_EQ(Constant("C")->Value.Value, Le32(static_cast<uint32_t>(-6)));
  EXPECT_EQ(Constant("D"), nullptr);
  EXPECT_EQ(Messages(), std::vector<std::string>{"[Error] : Unknown identifier 'E'@36"});

  const BlockRow rows[] = {
      {"CONST 1 = 2;", {"[Error] : Identifier expected@6"}},
      {"CONST A 2;", {"[Error] : is ('=') expected@8"}},
      {"CONST A = 2)", {"[Error] : Semicolon (';') expected@11"}},
      {"CONST BYTE = 2;", {"[Error] : Duplicate identifier 'BYTE'@6"}},
      {"CONST A = ", {"[Error] : Unexpected end of file@10"}},
      {"CONST A = 1 +", {"[Error] : Unexpected end of file@13"}},
  };
  for (const BlockRow& row : rows) {
    SCOPED_TRACE(row.source);
    // The comp of the fixture already holds A from the text above, which would make these rows
    // fail as duplicates, so they get compilers of their own.
    TScPascalCompiler c;
    c.CreateTables();
    c.DefineStandardTypes();
    TScParserError e;
    ASSERT_TRUE(c.FParser->SetText(row.source, e));
    EXPECT_FALSE(c.DoConstBlock());
    std::vector<std::string> got;
    for (uint32_t i = 0; i < c.GetMsgCount(); ++i)
      got.push_back(ScMessageToString(*c.GetMsg(i)) + "@" + std::to_string(c.GetMsg(i)->Position));
    EXPECT_EQ(got, row.messages);
  }
}

// PreCalc on values of types no literal has, in either numbering.
TEST_F(ScConst, PreCalcByWidthAndSignedness) {
  auto f32 = [](float v) { std::string s(4, '\0'); std::memcpy(s.data(), &v, 4); return s; };
  struct Row {
    uint32_t lt;
    std::string lv;
    // Operator number as PreCalc takes it. As the rows show, 0 adds, 3 divides, 6 is SHR and 12 is
    // greater-than.
    uint8_t op;
    uint32_t rt;
    std::string rv;
    bool ok;
    uint32_t type;
    // Expected bytes of the left operand afterwards. Where ok is false they equal lv, since a
    // refused operation leaves the operand as it was.
    std::string result;
  } rows[] = {
      {3, Bytes({0x80}), 6, 6, Le32(1), true, 3, Bytes({0xC0})},          // SHORTINT -128 SHR 1: no sign fill
      {5, Bytes({0x00, 0x80}), 6, 6, Le32(4), true, 5, Bytes({0x00, 0xF8})},  // SMALLINT -32768 SHR 4
      {4, Bytes({0xFF, 0xFF}), 0, 6, Le32(1), true, 4, Bytes({0, 0})},      // WORD 65535 + 1 wraps
      {0, Bytes({200}), 3, 3, Bytes({0xFF}), true, 0, Bytes({0})},        // BYTE 200 / SHORTINT -1: unsigned
      {5, Bytes({0xF9, 0xFF}), 3, 6, Le32(2), true, 5, Bytes({0xFD, 0xFF})},  // SMALLINT -7 / 2 = -3
      {8, Le32(0xFFFFFFFFu), 12, 6, Le32(1), true, 0, Bytes({1})},       // LONGWORD max > 1: unsigned
      {6, Le32(0xFFFFFFFFu), 12, 6, Le32(1), true, 0, Bytes({0})},       // LONGINT -1 > 1: signed
      {6, Le32(1), 0, 17, std::string(8, '\0'), false, 6, Le32(1)},      // INT64 right is refused
      {12, f32(1.5f), 0, 6, Le32(1), true, 12, f32(2.5f)},               // SINGLE + LONGINT
      {12, f32(3e38f), 2, 6, Le32(10), false, 12, f32(3e38f)},           // overflows SINGLE
      {17, std::string(8, '\x01'), 0, 6, Le32(1), true, 17, std::string(8, '\x01')},  // INT64 left stays
      {2, Bytes({'a'}), 15, 2, Bytes({'a'}), true, 0, Bytes({0})},       // CHAR comparison is false
      {2, Bytes({'a'}), 0, 6, Le32(1), true, 2, Bytes({'a'})},           // CHAR arithmetic leaves it
  };
  // Narrow operands are widened to 32 bits, computed and cut back. SHORTINT -128 is FFFFFF80;
  // shifted right once with zero fill it becomes 7FFFFFC0, and the low byte C0 still has its top
  // bit set. BYTE 200 divided by SHORTINT -1 becomes 200 divided by FFFFFFFF, which is 0.
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << int(r.lt) << " op " << int(r.op) << " " << int(r.rt));
    // PreCalc writes the result, type and value, over the left operand, so both are built anew for
    // each row.
    TScRVariant l{r.lt, r.lv}, rv{r.rt, r.rv};
    EXPECT_EQ(comp.PreCalc(comp.FAvailableTypes, &l, &rv, r.op, 77), r.ok);
    EXPECT_EQ(l.FType, r.type);
    EXPECT_EQ(l.Value, r.result);
  }
  // One message for each refused row. The type mismatch takes the position 77 passed in, while the
  // math error does not and stands at 0.
  EXPECT_EQ(Messages(), (std::vector<std::string>{"[Error] : Type mismatch@77", "[Error] : Math Error@0"}));

  // In used numbering a comparison result takes the used boolean type.
  uint32_t s = comp.AT2UT(10), i = comp.AT2UT(6);
  TScRVariant l{i, Le32(3)}, r{i, Le32(3)};
  // The list passed in tells PreCalc which numbering the operands follow. Both are LONGINT, so a
  // type with base btU8 has to be found or entered in the used list for the result.
  EXPECT_TRUE(comp.PreCalc(comp.FUsedTypes, &l, &r, 15, 0));
  EXPECT_EQ(Used(l.FType)->BaseType, btU8);
  EXPECT_EQ(l.Value, Bytes({1}));
  TScRVariant a{s, "x"}, b{s, "y"};
  EXPECT_TRUE(comp.PreCalc(comp.FUsedTypes, &a, &b, 0, 0));
  EXPECT_EQ(a.Value, "xy");
}

TEST(ScLiterals, Readers) {
  uint64_t v = 0;
  // The reader works in 64 bits: 2 to the power of 32 passes, while twenty nines do not fit and
  // are refused. Cutting to LONGINT is left to the constant expressions, where 4294967295 becomes
  // FFFFFFFF.
  EXPECT_TRUE(ScParseIntegerLiteral("4294967296", v));
  EXPECT_EQ(v, 4294967296ull);
  EXPECT_TRUE(ScParseIntegerLiteral("$ffFF", v));
  EXPECT_EQ(v, 0xFFFFu);
  EXPECT_FALSE(ScParseIntegerLiteral("$", v));
  EXPECT_FALSE(ScParseIntegerLiteral("99999999999999999999", v));
  long double d = 0;
  EXPECT_TRUE(ScParseRealLiteral("3.25", d));
  EXPECT_EQ(d, 3.25L);
  EXPECT_TRUE(ScParseRealLiteral("1.", d));
  EXPECT_EQ(d, 1.0L);
  EXPECT_TRUE(ScParseRealLiteral("0.1", d));
  // Compared with the long double literal, because a detour through double would lose digits of
  // 0.1 where long double is wider.
  EXPECT_EQ(d, 0.1L);
  EXPECT_EQ(ScCharCodeByte("#65"), 65);
  // The code is cut to one byte: 321 - 256 is 65.
  EXPECT_EQ(ScCharCodeByte("#321"), 65);
  EXPECT_EQ(ScCharCodeByte("#$4A"), 0x4A);
  EXPECT_EQ(ScCharCodeByte("#"), 255);  // does not convert

  TScPascalParser p;
  TScParserError e;
  ASSERT_TRUE(p.SetText("'a''b' #13#10 'c' ; 'd'", e));
  // Neighbouring literals join into one value: the doubled quote gives a'b, the codes 13 and 10
  // add a line end, and c follows. Blanks between the parts do not count. Reading stops at the
  // semicolon, so the last literal is left alone.
  EXPECT_EQ(ScReadStringLiteral(p), "a'b\r\nc");
  EXPECT_EQ(p.CurrTokenID(), TK_SemiColon);
  // The parser still stands on the semicolon and is not moved. An empty result can therefore also
  // mean that there was no literal, which the current token tells.
  EXPECT_EQ(ScReadStringLiteral(p), "");  // not on a literal: nothing read
  EXPECT_EQ(p.CurrTokenID(), TK_SemiColon);
}

}  // namespace
