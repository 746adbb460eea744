// The shape of the host function table: rows with typed handlers declared to the
// compiler, registered with the executer and dispatched by name, called from real
// compiled scripts; a handler that throws is logged once per name and the script
// goes on with the result as it was.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "host_test_support.h"
#include "script/api/host_call.h"
#include "script/compiler/compiler.h"
#include "script/vm/stdlib.h"
#include "script/vm/variant.h"

namespace {

// The handlers are plain functions used as template arguments and have no fixture to write to, so
// they record here; SetUp empties the list before each test.
std::vector<std::string> gNotes;

void Note(const std::string& Text) { gNotes.push_back(Text); }
// The parameters cover text, integer, single, byte and boolean in one call. The single is
// multiplied by ten and truncated, which keeps the text exact: 2.5 becomes "25" and -1.5 becomes
// "-15".
std::string Mix(const std::string& S, int32_t I, float F, uint8_t B, bool O) {
  return S + "|" + std::to_string(I) + "|" + std::to_string(static_cast<int>(F * 10.0f)) + "|" + std::to_string(B) +
         "|" + (O ? "T" : "F");
}
bool IsPositive(int32_t V) { return V > 0; }
uint8_t LowByte(int32_t V) { return static_cast<uint8_t>(V & 0xFF); }
float Half(float V) { return V / 2.0f; }
int32_t Boom(int32_t V) { throw std::runtime_error("bad value " + std::to_string(V)); }
// An int is not a std::exception and carries no message, so this takes the path that logs "unknown
// exception", while Boom takes the one that logs the text of what().
void Crash() { throw 42; }

// Each row pairs the upper-case name used for dispatch with the declaration the compiler parses,
// so the parameter types in the text must match those of the C++ handler. The last row has a
// declaration but no handler.
const THostFunction kRows[] = {
    HostRow<&Note>("NOTE", "procedure Note(Text : string);"),
    HostRow<&Mix>("MIX", "function Mix(s : string; i : integer; f : single; b : byte; o : boolean) : string;"),
    HostRow<&IsPositive>("ISPOSITIVE", "function IsPositive(v : integer) : boolean;"),
    HostRow<&LowByte>("LOWBYTE", "function LowByte(v : integer) : byte;"),
    HostRow<&Half>("HALF", "function Half(v : single) : single;"),
    HostRow<&Boom>("BOOM", "function Boom(v : integer) : integer;"),
    HostRow<&Crash>("CRASH", "procedure Crash();"),
    HostRowDeclaredOnly("NEVER", "procedure Never();"),
};

class HostTableTest : public ScriptHostFixture {
 protected:
  // The base SetUp must come first: it creates the compiler and executer used below and installs
  // its own recording hook, which this one replaces.
  void SetUp() override {
    ScriptHostFixture::SetUp();
    gNotes.clear();
    ScriptCompiler->FOnUses = [this](TScPascalCompiler* C, const std::string& Name) {
      if (Name != "SYSTEM") return false;
      RegisterStandardLibrary_C(C);
      table.Declare(C);
      return true;
    };
    table.Register(ScriptExecuter.get());
    ScHostCallHook = [this](const std::string& Name, const TScVariantList& Params, TScVariant* Res) {
      table.Dispatch(Name, Params, Res);
    };
  }
  // Compiles Source as item 0 and runs its main block.
  void Run(const std::string& Source) {
    SetItems({{"Lamp", ""}});
    CurrentItem = 0;
    CompileScript(Source, Script(0));
    // A failed assertion returns from Run only. The script is then not executed, but the calling
    // test goes on to its own checks.
    ASSERT_EQ(CompileErrorText, "");
    ExecuteScript(Script(0));
  }

  THostFunctionTable table{kRows};
};

TEST_F(HostTableTest, TypedArgumentsAndResultsCrossBothWays) {
  // LowByte(300) keeps 300 - 256 = 44. The "not" line matters because true is stored as 255:
  // inverting all bits of that byte gives 0, while inverting a 1 would leave 254, still non-zero.
  Run("var r: integer; f: single;\r\n"
      "begin\r\n"
      "  Note(Mix('ab', -5, 2.5, 200, true));\r\n"
      "  Note(Mix('', 7, -1.5, 0, false));\r\n"
      "  if IsPositive(3) then Note('true') else Note('false');\r\n"
      "  if not IsPositive(3) then Note('not: true') else Note('not: false');\r\n"
      "  if IsPositive(-3) then Note('true') else Note('false');\r\n"
      "  r := LowByte(300);\r\n"
      "  Note(IntToStr(r));\r\n"
      "  f := Half(5);\r\n"
      "  if f = 2.5 then Note('half') else Note('no half');\r\n"
      "end.\r\n");
  const std::vector<std::string> expected = {"ab|-5|25|200|T", "|7|-15|0|F", "true", "not: false", "false",
                                             "44",             "half"};
  EXPECT_EQ(gNotes, expected);
  EXPECT_TRUE(LogLines("ExecuteScript[item=").empty()) << Log();
}

TEST_F(HostTableTest, AThrowingHandlerIsLoggedOncePerNameAndTheScriptGoesOn) {
  Run("var r: integer;\r\n"
      "begin\r\n"
      "  r := 5;\r\n"
      "  r := Boom(7);\r\n"
      "  Note(IntToStr(r));\r\n"
      "  r := Boom(8);\r\n"
      "  Crash();\r\n"
      "  Crash();\r\n"
      "  Note('end');\r\n"
      "end.\r\n");
  // The first Note prints 5 because the failed Boom(7) leaves r untouched, and "end" shows that
  // neither exception stopped the script.
  EXPECT_EQ(gNotes, (std::vector<std::string>{"5", "end"}));
  std::vector<std::string> boom = LogLines("Host function BOOM failed: ");
  // Boom fails twice, with 7 and then 8, yet only the first failure is logged, hence the message
  // with 7.
  ASSERT_EQ(boom.size(), 1u) << Log();
  EXPECT_NE(boom[0].find("** ERROR **"), std::string::npos) << boom[0];
  EXPECT_NE(boom[0].find("Host function BOOM failed: bad value 7"), std::string::npos) << boom[0];
  EXPECT_EQ(LogLines("Host function CRASH failed: unknown exception").size(), 1u) << Log();
  EXPECT_TRUE(LogLines("ExecuteScript[item=").empty()) << Log();
}

TEST_F(HostTableTest, ADeclaredOnlyFunctionCompilesButItsContainerDoesNotLoad) {
  SetItems({{"Lamp", ""}});
  CurrentItem = 0;
  // The declaration is enough for the compiler. The missing import is found when the container is
  // loaded, before any code runs, so even the Note ahead of Never leaves nothing behind.
  CompileScript("begin\r\n  Note('never');\r\n  Never();\r\nend.\r\n", Script(0));
  EXPECT_EQ(CompileErrorText, "");
  ExecuteScript(Script(0));
  EXPECT_TRUE(gNotes.empty());
  std::vector<std::string> lines = LogLines("ExecuteScript[item=Lamp]:Cannot Import NEVER");
  EXPECT_EQ(lines.size(), 1u) << Log();
}

TEST(HostTableRows, SignaturesAndTheTypedViewOfCells) {
  // The first letter is the result, v for none, and the rest are the parameters in order: s text,
  // i integer, f single, b byte, o boolean.
  EXPECT_STREQ((THostAdapter<&Mix>::Signature), "ssifbo");
  EXPECT_STREQ((THostAdapter<&Note>::Signature), "vs");
  EXPECT_STREQ((THostAdapter<&Crash>::Signature), "v");
  EXPECT_STREQ((THostAdapter<&LowByte>::Signature), "bi");

  // A boolean is any non-zero byte; a byte is the low 8 bits of the cell.
  TScVariant cells[3];
  // The low byte of 0x1207 is 7, so the same cell reads as true through Boolean and as 7 through
  // Byte.
  cells[0].ts32 = 0x1207;
  cells[1].tu8 = 0;
  cells[2].tsingle = 1.25f;
  const std::vector<TScVariant*> params = {&cells[0], &cells[1], &cells[2]};
  TScVariant res;
  res.ts32 = 0x7FFFFF00;
  const std::string name = "X";
  THostCall call(name, params, &res);
  EXPECT_TRUE(call.Boolean(0));
  EXPECT_EQ(call.Byte(0), 7);
  EXPECT_FALSE(call.Boolean(1));
  EXPECT_EQ(call.Single(2), 1.25f);
  // Three cells give the indexes 0 to 2, so 3 is the first one past the end.
  EXPECT_THROW(call.Integer(3), std::out_of_range);
  call.SetBoolean(true);
  EXPECT_EQ(res.tu8, 255);
  call.SetBoolean(false);
  EXPECT_EQ(res.tu8, 0);
  // Without a result cell the result goes nowhere.
  THostCall procedure(name, params, nullptr);
  procedure.SetInteger(1);

  // Only rows with a handler are dispatched; the first row of a name stays.
  THostFunctionTable table(kRows);
  EXPECT_NE(table.Find("MIX"), nullptr);
  // Lookup compares names exactly, so the mixed-case spelling finds nothing.
  EXPECT_EQ(table.Find("Mix"), nullptr);
  EXPECT_EQ(table.Find("NEVER"), nullptr);
}

}  // namespace
