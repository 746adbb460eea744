// The standard library through the virtual machine: every call is a real opCall of
// a library procedure bound by name at load, with its parameters and result cell
// laid out as a compiled call leaves them.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <locale>
#include <string>
#include <vector>

#include "script/bytecode/opcodes.h"
#include "script/bytecode/sc_errors.h"
#include "script/compiler/compiler.h"
#include "script/vm/cell_pool.h"
#include "script/vm/exec.h"
#include "script/vm/stdlib.h"
#include "vm_asm.h"

using namespace scasm;

namespace {

// Type numbers of every container the harness builds.
enum : uint32_t { tU8 = 0, tS32, tExt, tStr, tSingle, tArr, tVariant, tCount };

struct Arg {
  uint32_t Type;
  int64_t I = 0;
  long double R = 0;
  std::string S;
  bool ByRef = false;  // passed as a var parameter (a global of that type)
};
Arg I32(int64_t v) { return Arg{tS32, v, 0, {}, false}; }
Arg Ch(char c) { return Arg{tU8, static_cast<uint8_t>(c), 0, {}, false}; }
Arg Ext(long double v) { return Arg{tExt, 0, v, {}, false}; }
Arg Str(const std::string& s) { return Arg{tStr, 0, 0, s, false}; }
Arg VarStr(const std::string& s) { return Arg{tStr, 0, 0, s, true}; }

// Turns an argument into a constant operand. Types without a case of their own become text
// constants, so a new kind of argument needs its own case here.
Op Const(const Arg& a) {
  switch (a.Type) {
    case tU8: return K(tU8, btU8, a.I);
    case tS32: return K(tS32, btS32, a.I);
    case tExt: return KExtended(tExt, a.R);
    default: return KStr(tStr, a.S);
  }
}

// Runs one library call in a main block and keeps the globals for inspection.
class Lib {
 public:
  // The library must be registered before Run loads a container, because the load looks up the
  // imported routine by name.
  Lib() {
    RegisterStandardLibrary_R(&exec);
    exec.FCallCleanup = false;  // the harness reads the globals after the run
  }

  // Name(Args) with the result (ResultType, or none for tCount) in global 0; var
  // parameters in globals 1, 2, ... in declaration order.
  bool Run(const std::string& Name, const std::vector<Arg>& Args, uint32_t ResultType = tCount) {
    Container c;
    // These types are numbered in the order they are added, so the sequence has to match the enum
    // above; swapping two lines would give every operand of those types the wrong type.
    c.Type(btU8);
    c.Type(btS32);
    c.Type(btExtended);
    c.Type(btString);
    c.Type(btSingle);
    c.Array(tS32);
    c.Type(btVariant);
    const uint32_t host = c.Host(Name);
    Code m;
    // Global 0 is created even for a procedure, where it stays an unused integer. Var parameters
    // therefore start at global 1 in both cases.
    const uint32_t result = c.Var(ResultType == tCount ? tS32 : ResultType);
    std::vector<uint32_t> refs(Args.size(), 0);
    for (size_t i = 0; i < Args.size(); ++i) {
      if (!Args[i].ByRef) continue;
      // Only var parameters get a global, so their numbers skip the value parameters: for STRSET,
      // whose string is the third argument, the text is in global 1.
      refs[i] = c.Var(Args[i].Type);
      // An array has no constant form here and simply starts out empty.
      if (Args[i].Type != tArr) m.Assign(V(Glob(refs[i])), Const(Args[i]));
    }
    // Parameters are pushed last to first, which leaves the first one nearest the top; the
    // reference to the result cell, if there is one, goes on top of them all.
    for (size_t i = Args.size(); i > 0; --i) {
      if (Args[i - 1].ByRef) m.PushVar(V(Glob(refs[i - 1])));
      else m.Push(Const(Args[i - 1]));
    }
    if (ResultType != tCount) m.PushVar(V(Glob(result)));
    m.Call(host);
    // The caller clears the stack: one pop for each argument and one more for the result cell.
    // COPY with three arguments needs four.
    for (size_t i = 0; i < Args.size() + (ResultType != tCount ? 1 : 0); ++i) m.Pop();
    // A marker after the call shows whether the run went on.
    marker = c.Var(tS32);
    m.Assign(V(Glob(marker)), K(tS32, btS32, 1));
    m.Ret();
    c.Main(m);
    // False means that the container did not load or the run itself failed. An error raised by the
    // library routine still returns true here and shows up in the exception code, so tests check
    // both.
    if (!exec.LoadData(c.Build())) return false;
    return exec.RunScript();
  }

  TScVariant* G(uint32_t No) { return exec.GetGlobalVar(No); }
  int32_t Int() { return G(0)->ts32; }
  std::string Text() { return G(0)->tstring; }
  long double Real() { return G(0)->textended; }
  // The marker is set by the instruction after the call's cleanup, so it stays 0 when the
  // routine's error pauses the run.
  bool WentOn() { return G(marker)->ts32 == 1; }
  std::string Error() { return TScErrorToString(exec.ExceptionCode(), exec.ExceptionString()); }

  TScExec exec;
  uint32_t marker = 0;
};

TEST(StdlibStrings, OneBasedCopyPosDeleteInsert) {
  struct Row {
    const char* Name;
    std::vector<Arg> Args;
    std::string Expected;  // result text, or the var parameter's text for procedures
  };
  // The edges differ between the routines. COPY treats a start below 1 as 1 without shortening the
  // count, so -5 with 3 gives "abc". DELETE at 0 changes nothing, while INSERT at 0 goes to the
  // front and beyond the end appends.
  const std::vector<Row> rows = {
      {"COPY", {Str("abcdef"), I32(0), I32(2)}, "ab"},
      {"COPY", {Str("abcdef"), I32(-5), I32(3)}, "abc"},
      {"COPY", {Str("abcdef"), I32(5), I32(10)}, "ef"},
      {"COPY", {Str("abcdef"), I32(6), I32(1)}, "f"},
      {"COPY", {Str("abcdef"), I32(7), I32(1)}, ""},
      {"COPY", {Str("abcdef"), I32(2), I32(-1)}, ""},
      {"COPY", {Str(""), I32(1), I32(1)}, ""},
      {"DELETE", {VarStr("abcdef"), I32(2), I32(2)}, "adef"},
      {"DELETE", {VarStr("abcdef"), I32(5), I32(99)}, "abcd"},
      {"DELETE", {VarStr("abcdef"), I32(7), I32(1)}, "abcdef"},
      {"DELETE", {VarStr("abcdef"), I32(0), I32(1)}, "abcdef"},
      {"DELETE", {VarStr("abcdef"), I32(1), I32(0)}, "abcdef"},
      {"INSERT", {Str("X"), VarStr("abc"), I32(0)}, "Xabc"},
      {"INSERT", {Str("X"), VarStr("abc"), I32(2)}, "aXbc"},
      {"INSERT", {Str("X"), VarStr("abc"), I32(4)}, "abcX"},
      {"INSERT", {Str("X"), VarStr("abc"), I32(10)}, "abcX"},
      {"INSERT", {Str(""), VarStr("abc"), I32(1)}, "abc"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(r.Name) + " -> " + r.Expected);
    Lib lib;
    // COPY returns its text in global 0. The other two are procedures that change their var
    // parameter, which is global 1 even for INSERT, where it is the second argument.
    const bool isCopy = std::string(r.Name) == "COPY";
    ASSERT_TRUE(lib.Run(r.Name, r.Args, isCopy ? tStr : tCount));
    EXPECT_EQ(lib.exec.ExceptionCode(), ErNoError);
    EXPECT_EQ(isCopy ? lib.Text() : lib.G(1)->tstring, r.Expected);
  }

  struct PosRow {
    const char* Sub;
    const char* S;
    int32_t Expected;
  };
  // Positions count from 1 and the first match wins, so "cd" in "abcdcd" gives 3. Zero means not
  // found, and an empty search text also gives 0.
  for (const PosRow& r : std::vector<PosRow>{{"cd", "abcdcd", 3}, {"a", "abc", 1}, {"x", "abc", 0}, {"", "abc", 0},
                                             {"abcd", "abc", 0}}) {
    Lib lib;
    ASSERT_TRUE(lib.Run("POS", {Str(r.Sub), Str(r.S)}, tS32));
    EXPECT_EQ(lib.Int(), r.Expected) << r.Sub << " in " << r.S;
  }
}

TEST(StdlibStrings, StrGetAndStrSetStopAtTheEndsOfTheString) {
  {
    Lib lib;
    ASSERT_TRUE(lib.Run("STRGET", {VarStr("abc"), I32(3)}, tU8));
    EXPECT_EQ(lib.G(0)->tu8, 'c');
    EXPECT_TRUE(lib.WentOn());
  }
  // For three characters, 0 and 4 are the nearest positions outside the valid range of 1 to 3.
  for (int32_t i : {0, 4}) {
    Lib lib;
    ASSERT_TRUE(lib.Run("STRGET", {VarStr("abc"), I32(i)}, tU8));
    EXPECT_EQ(lib.exec.ExceptionCode(), erCustomError);
    EXPECT_EQ(lib.Error(), "Out Of String Range");
    EXPECT_FALSE(lib.WentOn());  // the run pauses
  }
  {
    Lib lib;
    ASSERT_TRUE(lib.Run("STRSET", {Ch('X'), I32(2), VarStr("abc")}));
    EXPECT_EQ(lib.G(1)->tstring, "aXc");
    EXPECT_EQ(lib.exec.ExceptionCode(), ErNoError);
  }
  {
    Lib lib;
    ASSERT_TRUE(lib.Run("STRSET", {Ch('X'), I32(4), VarStr("abc")}));
    // The position is refused before anything is written, so the text is still whole.
    EXPECT_EQ(lib.G(1)->tstring, "abc");
    EXPECT_EQ(lib.Error(), "Out Of String Range");
    EXPECT_FALSE(lib.WentOn());
  }
  {
    // A var parameter that is not a String cell.
    Lib lib;
    ASSERT_TRUE(lib.Run("STRSET", {Ch('X'), I32(1), Arg{tS32, 5, 0, {}, true}}));
    EXPECT_EQ(lib.Error(), "Invalid Type");
    Lib get;
    // The same wrong type is reported differently by the two routines: STRSET raises its own
    // "Invalid Type", while STRGET makes the call itself fail.
    ASSERT_TRUE(get.Run("STRGET", {Arg{tS32, 5, 0, {}, true}, I32(1)}, tU8));
    EXPECT_EQ(get.exec.ExceptionCode(), erCouldNotCallProc);
  }
}

TEST(StdlibStrings, CaseTrimLengthPaddingAndRepetition) {
  struct Row {
    const char* Name;
    std::vector<Arg> Args;
    std::string Expected;
  };
  // Case changes leave the bytes 0xE9 and 0xC9 alone. Padding never shortens: a text already as
  // long as the width, or a negative width, comes back as it was. A repeat count of zero or less
  // gives an empty text.
  const std::vector<Row> rows = {
      {"UPPERCASE", {Str("abZ1\xe9-q")}, "ABZ1\xe9-Q"},
      {"LOWERCASE", {Str("ABz1\xc9-Q")}, "abz1\xc9-q"},
      {"TRIM", {Str("  a b  ")}, "a b"},
      {"TRIM", {Str("\tab ")}, "\tab"},  // only spaces go
      {"TRIM", {Str("   ")}, ""},
      {"PADL", {Str("7"), I32(3)}, "  7"},
      {"PADZ", {Str("7"), I32(3)}, "007"},
      {"PADR", {Str("7"), I32(3)}, "7  "},
      {"PADL", {Str("1234"), I32(3)}, "1234"},
      {"PADR", {Str("12"), I32(-1)}, "12"},
      {"REPLICATE", {Ch('z'), I32(3)}, "zzz"},
      {"STRINGOFCHAR", {Ch('-'), I32(2)}, "--"},
      {"REPLICATE", {Ch('z'), I32(0)}, ""},
      {"STRINGOFCHAR", {Ch('z'), I32(-4)}, ""},
      {"INTTOSTR", {I32(-2147483648LL)}, "-2147483648"},
      {"INTTOSTR", {I32(42)}, "42"},
  };
  for (const Row& r : rows) {
    Lib lib;
    ASSERT_TRUE(lib.Run(r.Name, r.Args, tStr));
    EXPECT_EQ(lib.Text(), r.Expected) << r.Name;
  }
  Lib len;
  ASSERT_TRUE(len.Run("LENGTH", {Str("abcd")}, tS32));
  EXPECT_EQ(len.Int(), 4);
  for (int32_t n : {2, 6, -1}) {
    Lib lib;
    ASSERT_TRUE(lib.Run("SETLENGTH", {VarStr("abcd"), I32(n)}));
    // Growing to 6 is checked by size and by the first two characters only; what fills the added
    // places is left open. A negative length counts as 0.
    EXPECT_EQ(lib.G(1)->tstring.size(), static_cast<size_t>(n < 0 ? 0 : n));
    EXPECT_EQ(lib.G(1)->tstring.substr(0, 2), n < 0 ? "" : "ab");
  }
}

TEST(StdlibConversions, StrToIntAcceptsDecimalAndHexOnly) {
  struct Row {
    const char* Text;
    int32_t Expected;  // STRTOINT
  };
  // Leading spaces are accepted, but a leading tab or a trailing space is not. Hexadecimal may
  // start with $, x or 0x in either case. Since -1 is also the failure result, the $FFFFFFFF row
  // cannot be told from a failure by its value.
  const std::vector<Row> rows = {
      {" -12", -12},       {"+7", 7},          {"$1F", 31},           {"x1f", 31},         {"X1F", 31},
      {"0x1F", 31},        {"0X1f", 31},       {"-$10", -16},         {"$FFFFFFFF", -1},   {"2147483647", 2147483647},
      {"-2147483648", -2147483647 - 1},        {"2147483648", -1},    {"$100000000", -1},  {"12a", -1},
      {"", -1},            {"   ", -1},        {"12 ", -1},           {"\t5", -1},         {"$", -1},
      {"0x", -1},          {"-", -1},          {"1.5", -1},           {"$G", -1},          {"0", 0},
  };
  for (const Row& r : rows) {
    Lib lib;
    ASSERT_TRUE(lib.Run("STRTOINT", {Str(r.Text)}, tS32));
    EXPECT_EQ(lib.Int(), r.Expected) << '"' << r.Text << '"';
  }
  // The default of 7 separates failure from a parsed number, which the -1 of STRTOINT cannot do.
  for (const Row& r : std::vector<Row>{{"", 7}, {"12a", 7}, {" 3", 3}}) {
    Lib lib;
    ASSERT_TRUE(lib.Run("STRTOINTDEF", {Str(r.Text), I32(7)}, tS32));
    EXPECT_EQ(lib.Int(), r.Expected) << '"' << r.Text << '"';
  }
}

TEST(StdlibConversions, FloatTextUsesAPointAndTwelveDigits) {
  struct Row {
    long double Value;
    const char* Text;
  };
  const std::vector<Row> rows = {{2.5L, "2.500000000000"},
                                 {-0.25L, "-0.250000000000"},
                                 {3, "3.000000000000"},
                                 {1.0L / 3, "0.333333333333"},
                                 {123456789.5L, "123456789.500000000000"},
                                 {0, "0.000000000000"}};
  // A locale with a comma must not change anything.
  const char* saved = std::setlocale(LC_NUMERIC, nullptr);
  // The name is copied because a later setlocale call may overwrite the storage the pointer refers
  // to.
  const std::string savedName = saved != nullptr ? saved : "C";
  // The German locale may not be installed; the rows are then checked under the locale already in
  // force.
  const bool haveComma = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
  for (const Row& r : rows) {
    Lib lib;
    ASSERT_TRUE(lib.Run("FLOATTOSTR", {Ext(r.Value)}, tStr));
    EXPECT_EQ(lib.Text(), r.Text);
  }
  struct Parse {
    const char* Text;
    long double Expected;
  };
  // A text that is not entirely a number gives 0 without raising an error. Leading spaces are
  // allowed, trailing ones are not, and "2,5" must fail even while the comma is the locale's
  // decimal sign.
  const std::vector<Parse> parses = {{"2.5", 2.5L},   {"  -0.25", -0.25L}, {"+1e3", 1000},   {"1.5E-2", 0.015L},
                                     {"7", 7},        {".5", 0.5L},        {"5.", 5},        {"2,5", 0},
                                     {"abc", 0},      {"1e", 0},           {"", 0},          {"1.5x", 0},
                                     {"1.5 ", 0}};
  for (const Parse& p : parses) {
    Lib lib;
    ASSERT_TRUE(lib.Run("STRTOFLOAT", {Str(p.Text)}, tExt));
    // The comparison has no tolerance, so "1.5E-2" must give the very same long double as the
    // literal 0.015L.
    EXPECT_EQ(lib.Real(), p.Expected) << '"' << p.Text << '"';
    EXPECT_EQ(lib.exec.ExceptionCode(), ErNoError);
  }
  // The locale belongs to the whole process, so it is put back for the tests that follow.
  if (haveComma) std::setlocale(LC_NUMERIC, savedName.c_str());
}

TEST(StdlibMath, RoundingAndFunctions) {
  struct Row {
    const char* Name;
    long double In;
    int32_t Expected;
  };
  // ROUND takes a half to the even neighbour: 2.5 gives 2 and 3.5 gives 4. TRUNC and INT cut
  // toward zero, so -2.9 gives -2. The last input is 2^32 + 1, whose low 32 bits are 1.
  const std::vector<Row> rows = {
      {"ROUND", 2.5L, 2},   {"ROUND", 3.5L, 4},   {"ROUND", -2.5L, -2}, {"ROUND", -2.6L, -3}, {"ROUND", 0.49L, 0},
      {"TRUNC", -2.7L, -2}, {"TRUNC", 2.7L, 2},   {"INT", 2.9L, 2},     {"INT", -2.9L, -2},   {"INT", 7, 7},
      // Only the low 32 bits of the 64-bit integer reach the result.
      {"ROUND", 4294967297.0L, 1},
  };
  for (const Row& r : rows) {
    Lib lib;
    ASSERT_TRUE(lib.Run(r.Name, {Ext(r.In)}, tS32));
    EXPECT_EQ(lib.Int(), r.Expected) << r.Name << "(" << static_cast<double>(r.In) << ")";
    EXPECT_EQ(lib.exec.ExceptionCode(), ErNoError);
  }
  struct RealRow {
    const char* Name;
    std::vector<Arg> Args;
    long double Expected;
  };
  const long double pi = 3.14159265358979323846264338327950288L;
  const std::vector<RealRow> reals = {{"SIN", {Ext(pi / 2)}, 1}, {"COS", {Ext(0)}, 1}, {"SQRT", {Ext(2.25L)}, 1.5L},
                                      {"ABS", {Ext(-3.5L)}, 3.5L}, {"PI", {}, pi}};
  for (const RealRow& r : reals) {
    Lib lib;
    ASSERT_TRUE(lib.Run(r.Name, r.Args, tExt));
    EXPECT_NEAR(static_cast<double>(lib.Real()), static_cast<double>(r.Expected), 1e-15) << r.Name;
  }
  {
    // A result cell of another real width takes the value in its own width.
    Lib lib;
    ASSERT_TRUE(lib.Run("SQRT", {Ext(6.25L)}, tSingle));
    // 2.5 is exact in single precision, so plain equality is enough.
    EXPECT_EQ(lib.G(0)->tsingle, 2.5f);
  }
  // Faults become "Floating Point Exception"; the run pauses.
  struct Fault {
    const char* Name;
    long double In;
    uint32_t Result;
  };
  // The limit for the integer routines is the 64-bit range, about 9.22e18, and 1e19 is just past
  // it. The root of -1 and the sine of infinity have no real result.
  for (const Fault& f : std::vector<Fault>{{"SQRT", -1, tExt},
                                          {"ROUND", 1e30L, tS32},
                                          {"TRUNC", -1e30L, tS32},
                                          {"INT", 1e19L, tS32},
                                          {"SIN", INFINITY, tExt}}) {
    Lib lib;
    ASSERT_TRUE(lib.Run(f.Name, {Ext(f.In)}, f.Result));
    EXPECT_EQ(lib.Error(), "Floating Point Exception") << f.Name;
    EXPECT_FALSE(lib.WentOn());
  }
}

TEST(StdlibArrays, LengthSetLengthAndAssigned) {
  // Run builds a container with a single call, so this test assembles its own sequence and uses
  // only the executer and accessors of Lib.
  Lib lib;
  // Main: SETARRAYLENGTH(A, 3); N := GETARRAYLENGTH(A); A[2] := 9; SETARRAYLENGTH(A, 1);
  // M := GETARRAYLENGTH(A); SETARRAYLENGTH(A, 2); E := A[1]; F := !ASSIGNED(A);
  // SETARRAYLENGTH(A, 0); G := !ASSIGNED(A)
  Container c;
  c.Type(btU8);
  c.Type(btS32);
  c.Type(btExtended);
  c.Type(btString);
  c.Type(btSingle);
  c.Array(tS32);
  const uint32_t set = c.Host("SETARRAYLENGTH");
  const uint32_t get = c.Host("GETARRAYLENGTH");
  const uint32_t assigned = c.Host("!ASSIGNED");
  const uint32_t a = c.Var(tArr), n = c.Var(tS32), m = c.Var(tS32), e = c.Var(tS32), f = c.Var(tU8), g = c.Var(tU8);
  Code code;
  // The length is the second parameter and is pushed first; the array goes on top by reference,
  // and two pops clear both. The two helpers below push the array and then the result cell in the
  // same way.
  auto setLen = [&](int32_t len) { code.Push(K(tS32, btS32, len)).PushVar(V(Glob(a))).Call(set).Pop().Pop(); };
  auto getLen = [&](uint32_t into) { code.PushVar(V(Glob(a))).PushVar(V(Glob(into))).Call(get).Pop().Pop(); };
  auto isSet = [&](uint32_t into) { code.PushVar(V(Glob(a))).PushVar(V(Glob(into))).Call(assigned).Pop().Pop(); };
  setLen(3);
  getLen(n);
  code.Assign(El(Glob(a), 2), K(tS32, btS32, 9));
  code.Assign(El(Glob(a), 0), K(tS32, btS32, 4));
  // Shrinking to 1 releases elements 1 and 2, so growing to 2 afterwards has to create element 1
  // anew, and reading it gives 0.
  setLen(1);
  getLen(m);
  setLen(2);
  code.Assign(V(Glob(e)), El(Glob(a), 1));
  // With two elements the array counts as assigned; after the length is set to 0 it does not, and
  // its data pointer is null.
  isSet(f);
  setLen(0);
  isSet(g);
  code.Ret();
  c.Main(code);
  ASSERT_TRUE(lib.exec.LoadData(c.Build()));
  ASSERT_TRUE(lib.exec.RunScript());
  EXPECT_EQ(lib.exec.ExceptionCode(), ErNoError) << lib.Error();
  EXPECT_EQ(lib.G(n)->ts32, 3);
  EXPECT_EQ(lib.G(m)->ts32, 1);
  EXPECT_EQ(lib.G(e)->ts32, 0);  // a fresh zero element, not the released 9
  EXPECT_EQ(lib.G(f)->tu8, 1);
  EXPECT_EQ(lib.G(g)->tu8, 0);
  EXPECT_EQ(lib.G(a)->tArray, nullptr);
  // Only the globals are left: every released element went back to the pool.
  EXPECT_EQ(lib.exec.Pool()->LiveCells(), lib.exec.GlobalVarCount());

  // A var parameter that is not an array, and a length beyond the limit.
  Lib bad;
  ASSERT_TRUE(bad.Run("GETARRAYLENGTH", {VarStr("x")}, tS32));
  EXPECT_EQ(bad.exec.ExceptionCode(), erCouldNotCallProc);
  Lib huge;
  // The array starts out empty and the length asked for is one above the limit, so the call must
  // fail with the memory error rather than allocate.
  ASSERT_TRUE(huge.Run("SETARRAYLENGTH", {Arg{tArr, 0, 0, {}, true}, I32(kScMaxArrayLength + 1)}));
  EXPECT_EQ(huge.exec.ExceptionCode(), erOutOfMemory);
}

TEST(StdlibMisc, AssignedVarGetTypeAndUnknownTags) {
  struct Row {
    Arg In;
    uint8_t Expected;
  };
  // Numbers and characters count as assigned when they are not zero, texts when they are not
  // empty. An extended value, tried below, is not accepted at all.
  for (const Row& r : std::vector<Row>{{I32(0), 0}, {I32(-3), 1}, {Ch('\0'), 0}, {Ch('a'), 1}, {Str(""), 0},
                                      {Str("a"), 1}}) {
    Lib lib;
    ASSERT_TRUE(lib.Run("!ASSIGNED", {r.In}, tU8));
    EXPECT_EQ(lib.G(0)->tu8, r.Expected);
  }
  Lib ext;
  ASSERT_TRUE(ext.Run("!ASSIGNED", {Ext(1)}, tU8));
  EXPECT_EQ(ext.exec.ExceptionCode(), erCouldNotCallProc);

  // VARGETTYPE of an empty Variant and of one holding a text.
  Container c;
  c.Type(btU8);
  c.Type(btS32);
  c.Type(btExtended);
  c.Type(btString);
  c.Type(btSingle);
  c.Array(tS32);
  c.Type(btVariant);
  const uint32_t vt = c.Host("VARGETTYPE");
  const uint32_t v = c.Var(tVariant), r1 = c.Var(tS32), r2 = c.Var(tS32);
  Code code;
  code.PushVar(V(Glob(v))).PushVar(V(Glob(r1))).Call(vt).Pop().Pop();
  // Assigning a text changes the type the Variant holds, so the second call reports a different
  // type for the same global.
  code.Assign(V(Glob(v)), KStr(tStr, "x"));
  code.PushVar(V(Glob(v))).PushVar(V(Glob(r2))).Call(vt).Pop().Pop();
  code.Ret();
  c.Main(code);
  Lib lib;
  ASSERT_TRUE(lib.exec.LoadData(c.Build()));
  ASSERT_TRUE(lib.exec.RunScript());
  EXPECT_EQ(lib.exec.ExceptionCode(), ErNoError) << lib.Error();
  EXPECT_EQ(lib.G(r1)->ts32, 0);  // vtNull
  EXPECT_EQ(lib.G(r2)->ts32, 1);  // vtString

  // Tag 9 and tags above 29 are no library routine.
  TScProcRec rec;
  TScVariantList globals, stack;
  for (uintptr_t tag : {uintptr_t{9}, uintptr_t{30}}) {
    // Ext1 carries the routine's number rather than a real address, which is why a small integer
    // is cast to a pointer here.
    rec.Ext1 = reinterpret_cast<void*>(tag);
    TScExec exec;
    EXPECT_FALSE(DefProc(&exec, &rec, globals, stack));
  }
}

TEST(StdlibDeclarations, EveryRoutineIsDeclaredAndRegistered) {
  TScPascalCompiler comp;
  std::vector<std::string> declared;
  std::string arrayDecl, setDecl;
  // The declarations are read inside the callback, while the compile is under way, and copied into
  // the local variables for the checks after it.
  comp.FOnUses = [&](TScPascalCompiler* sender, const std::string&) {
    EXPECT_TRUE(RegisterStandardLibrary_C(sender));
    for (uint32_t i = 0; i < sender->FRegProcs->Count(); ++i) {
      const TScRegProc* rp = sender->FRegProcs->ItemAs<TScRegProc>(i);
      declared.push_back(rp->Name);
      if (rp->Name == "GETARRAYLENGTH") arrayDecl = rp->Decl;
      if (rp->Name == "SETARRAYLENGTH") setDecl = rp->Decl;
    }
    EXPECT_NE(sender->FindType("TVARTYPE"), kScNoType);
    return true;
  };
  ASSERT_TRUE(comp.Compile("begin end."));
  // The hidden !ASSIGNED of the standard types plus the 32 routines.
  EXPECT_EQ(declared.size(), 33u);
  // Together with the count, this list fixes the exact set: a routine added to the library has to
  // be entered here and counted above.
  for (const char* name : {"INTTOSTR", "STRTOINT", "STRTOINTDEF", "COPY", "POS", "DELETE", "INSERT", "STRGET",
                           "STRSET", "UPPERCASE", "LOWERCASE", "TRIM", "LENGTH", "SETLENGTH", "SIN", "COS", "SQRT",
                           "ROUND", "TRUNC", "INT", "PI", "ABS", "STRTOFLOAT", "FLOATTOSTR", "PADL", "PADR", "PADZ",
                           "REPLICATE", "STRINGOFCHAR", "VARGETTYPE", "GETARRAYLENGTH", "SETARRAYLENGTH"}) {
    EXPECT_NE(std::find(declared.begin(), declared.end(), name), declared.end()) << name;
  }
  // The array length routine ends with its var parameter, six characters long in this form;
  // SETARRAYLENGTH has the same entry followed by a parameter named LENGTH.
  EXPECT_EQ(arrayDecl.substr(arrayDecl.size() - 6), " !V -1");
  EXPECT_NE(setDecl.find(" !V -1 @LENGTH "), std::string::npos);

  TScExec exec;
  RegisterStandardLibrary_R(&exec);
  // Declaring and registering are separate steps. A name that is only declared would let a script
  // compile and then fail to load, so each declared name is looked up in the executer.
  for (const std::string& name : declared) EXPECT_NE(exec.LookupProc(name), nullptr) << name;
  // Procedures are declared as procedures even where a result type trails the text.
  EXPECT_EQ(exec.LookupProc("DELETE")->Ext1, reinterpret_cast<void*>(5));
}

}  // namespace
