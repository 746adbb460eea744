// The compile errors of statements, expressions, identifiers and calls: one row
// per case, with the error code and, where it matters, its parameter and position.
#include "compiler_codegen_harness.h"

namespace {
using codegen_test::THarness;

// Declarations shared by every row.
void Declare(THarness& h) {
  // Names are registered in upper case while the rows spell them in lower case, and an error's
  // parameter comes back in upper case too: "goto nowhere" reports NOWHERE. Some rows rely on a
  // name being absent, so don't declare NOTHING, NOWHERE or RESULT here.
  h.EnumType("TCOLOR", {"RED", "GREEN", "BLUE", "GRAY"});
  h.ArrayType("TINTS", "LONGINT");
  // There is deliberately no PZ field: the row reading pt.pz needs the lookup to fail.
  h.RecordType("TPOINT", {{"PX", "LONGINT"}, {"PY", "LONGINT"}});
  for (const char* n : {"X", "Y"}) h.Var(n, "INTEGER");
  // Narrower than INTEGER, so one variable shows both sides of an edge: Add(b, 1) takes it by
  // value, while IncBy(b, 1) refuses it as a var argument. It also serves as an accepted FOR
  // counter, where F, I64, C and COL are refused.
  h.Var("B", "BYTE");
  h.Var("C", "CHAR");
  // A second Char lets a row compare two variables. That comparison is refused at c2, although c =
  // 'A' compiles.
  h.Var("C2", "CHAR");
  h.Var("S", "STRING");
  h.Var("F", "SINGLE");
  h.Var("V", "VARIANT");
  h.Var("I64", "INT64");
  h.Var("COL", "TCOLOR");
  h.Var("COL2", "TCOLOR");
  h.Var("ARR", "TINTS");
  h.Var("PT", "TPOINT");
  // The three host routines differ in shape. ADD needs exactly two arguments and gives a value,
  // INCBY changes its first argument in place, and SHOW takes nothing and returns nothing, so it
  // can stand as a statement but not as a value.
  h.Host("ADD", "6 @A 6 @B 6");
  h.Host("INCBY", "-1 !N 6 @D 6");
  h.Host("SHOW", "-1");
}

// One source with the error it must stop on. The two pointer fields are optional checks, and null
// switches a check off.
struct TErrorRow {
  const char* Source;
  TScPascalCompilerError Code;
  const char* Param;      // nullptr: not checked
  // Give enough text to make the first occurrence the right one. In "begin x := - - x end." the
  // error is at the second minus, offset 13; "- x" is first found there, whereas "-" alone would
  // match at 11.
  const char* PositionAt; // text whose first occurrence in Source is the error position; nullptr: not checked
};

// Row order carries no meaning, since each row compiles in its own harness. In the first row ", 3"
// is found at offset 19, the comma where the closing bracket was due; a bare "," would have
// matched the legal one at 16.
const TErrorRow kRows[] = {
    // calls and arguments
    {"begin x := Add(1, 2, 3) end.", ecCloseRoundExpected, nullptr, ", 3"},
    {"begin x := Add(1) end.", ecCommaExpected, nullptr, ") end"},
    {"begin x := Add 1 end.", ecOpenRoundExpected, nullptr, "1 end"},
    {"begin Show(1) end.", ecCloseRoundExpected, nullptr, "1)"},
    {"begin IncBy(b, 1) end.", ecTypeMismatch, nullptr, nullptr},        // var Integer takes no Byte
    {"begin IncBy(3, 1) end.", ecIdentifierExpected, nullptr, "3,"},
    {"begin IncBy(s[1], 1) end.", ecVariableExpected, nullptr, nullptr},
    {"begin x := Add(s, 1) end.", ecTypeMismatch, nullptr, nullptr},       // a String for an Integer
    {"begin SetArrayLength(x, 3) end.", ecTypeMismatch, nullptr, nullptr}, // untyped var takes arrays only
    {"begin SetArrayLength(s, 3) end.", ecTypeMismatch, nullptr, nullptr},
    {"begin x := Show end.", ecTypeMismatch, nullptr, "Show"},             // a call without result as a value
    // assignments and types
    {"begin c := 'ab' end.", ecTypeMismatch, nullptr, "'ab'"},
    {"begin s[2] := 'xy' end.", ecTypeMismatch, nullptr, nullptr},
    {"begin x := s end.", ecTypeMismatch, nullptr, "s end"},
    {"begin x := nil end.", ecTypeMismatch, nullptr, "nil"},
    {"begin x := Integer(3.5) end.", ecTypeMismatch, nullptr, nullptr},
    {"begin c := Char(65) end.", ecTypeMismatch, nullptr, nullptr},
    {"begin x := -(x + y) end.", ecTypeMismatch, nullptr, nullptr},
    {"begin x := not s end.", ecTypeMismatch, nullptr, nullptr},
    {"begin x := - - x end.", ecSyntaxError, nullptr, "- x"},
    {"begin x := not not x end.", ecSyntaxError, nullptr, "not x"},
    // a step the destination's type never computes (each step is computed in the destination)
    {"begin f := (x mod 100) * 10.0 end.", ecCustomError,
     "Operator MOD cannot be computed in a destination of type SINGLE; compute it into a variable of an integer type "
     "first",
     "100)"},
    {"begin f := x shl 2 end.", ecCustomError, nullptr, "2 end"},
    {"begin f := 1.5 + (x and 3) end.", ecCustomError, nullptr, "3)"},
    {"begin x := 'a' + 1 end.", ecTypeMismatch, nullptr, "1 end"},                 // folded
    {"begin if c = c2 then x := 1 end.", ecTypeMismatch, nullptr, "c2"},
    {"begin if col < col2 then x := 1 end.", ecTypeMismatch, nullptr, nullptr},
    {"begin x := col + 1 end.", ecTypeMismatch, nullptr, nullptr},
    {"begin v := x > 3 end.", ecTypeMismatch, nullptr, nullptr},          // a global Variant cannot be retyped
    {"begin x := x + s end.", ecTypeMismatch, nullptr, "s end"},
    {"begin x := pt.pz end.", ecUnknownIdentifier, "", nullptr},
    {"begin x := x.y end.", ecSemicolonExpected, nullptr, ".y"},
    {"begin x := x[1] end.", ecSemicolonExpected, nullptr, "[1]"},
    {"begin x := arr[s] end.", ecTypeMismatch, nullptr, nullptr},
    {"begin x := arr[1 end.", ecCloseBlockExpected, nullptr, "end."},
    {"begin x := 1 then end.", ecSyntaxError, nullptr, "then"},
    {"begin x := 1 +", ecUnexpectedEndOfFile, nullptr, nullptr},
    {"begin x := Result end.", ecUnknownIdentifier, "RESULT", nullptr},
    {"begin x := Nothing end.", ecUnknownIdentifier, "NOTHING", "Nothing"},
    {"begin red := 1 end.", ecVariableExpected, "RED", nullptr},
    {"begin x := Low(x) end.", ecTypeMismatch, nullptr, nullptr},
    {"begin x := Chr(s) end.", ecTypeMismatch, nullptr, nullptr},
    {"begin x := Ord(x) end.", ecTypeMismatch, nullptr, nullptr},
    {"begin x := Assigned(x) end.", ecTypeMismatch, nullptr, nullptr},
    {"begin x := [1, [2]] end.", ecIdentifierExpected, nullptr, "[1"},
    {"begin arr := [1, 2] + 1 end.", ecTypeMismatch, nullptr, nullptr},
    {"begin Integer(x) end.", ecAssignmentExpected, nullptr, nullptr},
    {"begin x 1 end.", ecAssignmentExpected, nullptr, "1 end"},
    // statements
    {"begin break end.", ecNotInLoop, nullptr, "break"},
    {"begin if x = 1 then continue end.", ecNotInLoop, nullptr, "continue"},
    {"begin until x = 1 end.", ecIdentifierExpected, nullptr, "until"},
    {"begin repeat x := 1 end.", ecIdentifierExpected, nullptr, "end."},
    {"begin else end.", ecIdentifierExpected, nullptr, "else"},
    {"begin 5 end.", ecIdentifierExpected, nullptr, "5"},
    {"begin x := 1", ecUnexpectedEndOfFile, nullptr, nullptr},
    {"begin x := 1 end", ecPeriodExpected, nullptr, nullptr},
    {"begin if x then y := 1; else y := 2 end.", ecIdentifierExpected, nullptr, "else"},
    {"begin if s then x := 1 end.", ecTypeMismatch, nullptr, nullptr},
    {"begin if x; x := 1 end.", ecThenExpected, nullptr, "; x"},
    {"begin if x x := 1 end.", ecThenExpected, nullptr, "x :="},
    {"begin while x < 1 x := 1 end.", ecDoExpected, nullptr, "x :="},
    {"begin while x < 1 then x := 1 end.", ecSyntaxError, nullptr, "then"},
    {"begin for 1 := 1 to 2 do end.", ecIdentifierExpected, nullptr, "1 :="},
    {"begin for f := 1 to 2 do end.", ecTypeMismatch, nullptr, nullptr},
    {"begin for i64 := 1 to 2 do end.", ecTypeMismatch, nullptr, nullptr},
    {"begin for c := 1 to 2 do end.", ecTypeMismatch, nullptr, nullptr},
    {"begin for col := 1 to 2 do end.", ecTypeMismatch, nullptr, nullptr},
    {"begin for x = 1 to 2 do end.", ecAssignmentExpected, nullptr, "= 1"},
    {"begin for x := 1; 2 do end.", ecToExpected, nullptr, "; 2"},
    {"begin for x := 1 downto; do end.", ecSyntaxError, nullptr, "; do"},
    {"begin for x := 1 to 2 y := 1 end.", ecDoExpected, nullptr, "y :="},
    {"begin case x; 1: y := 1 end end.", ecOfExpected, nullptr, "; 1"},
    {"begin case x of 1, 2: y := 1 end end.", ecColonExpected, nullptr, ", 2"},
    {"begin case x of 1: y := 1; else y := 2; y := 3 end end.", ecEndExpected, nullptr, "y := 3"},
    {"begin case x of 'a': y := 1 end end.", ecTypeMismatch, nullptr, nullptr},
    {"begin goto nowhere end.", ecUnknownIdentifier, "NOWHERE", nullptr},
};

TEST(CompilerStmtErrors, TableOfEdgeCases) {
  for (const TErrorRow& row : kRows) {
    SCOPED_TRACE(row.Source);
    // A fresh harness per row keeps declarations and messages of one source from reaching the
    // next.
    THarness h;
    Declare(h);
    EXPECT_FALSE(h.Run(row.Source));
    // The checks below dereference this pointer, hence ASSERT. It returns from the whole test, so
    // the rows after a failing one are not run.
    ASSERT_NE(h.LastError(), nullptr);
    EXPECT_EQ(h.ErrorCode(), row.Code);
    // The guard is needed because comparing a string with a null char pointer is undefined.
    if (row.Param != nullptr) {
      EXPECT_EQ(h.LastError()->Param, row.Param);
    }
    if (row.PositionAt != nullptr) {
      const size_t at = std::string(row.Source).find(row.PositionAt);
      // Catches a row whose anchor text does not occur in its source; otherwise npos would be
      // compared as if it were a real offset.
      ASSERT_NE(at, std::string::npos);
      // Positions are zero-based offsets into the source, the same measure find returns.
      EXPECT_EQ(h.LastError()->Position, at);
    }
  }
}

// Sources that compile: the accepted side of the same edges.
TEST(CompilerStmtErrors, AcceptedNeighbours) {
  // Many entries sit one step from a refused row: 'a' fits a Char where 'ab' does not, and (x mod
  // 100) * 10 compiles into the Integer x where the same MOD into the Single f is refused.
  const char* kSources[] = {
      "begin c := 'a' end.",
      "begin s[2] := 'x'; c := s[2] end.",
      "begin x := Add(b, 1) end.",                   // a Byte value for an Integer parameter
      "begin x := Integer(b); f := Single(3) end.",
      "begin x := -x; x := -(f + 1.5) > 0 end.",
      "begin f := x * 2.5; f := x div 2; f := f / 3 - x end.",  // the operators a real destination computes
      "begin x := (x mod 100) * 10 end.",
      "begin if c = 'A' then x := 1 end.",
      "begin for b := 1 to 2 do end.",
      "begin Show; Show() end.",
      "begin x := Ord(col); x := Ord(c) end.",
      "begin col := High(TColor); col := Low(col); end.",
      "begin if not Assigned(s) then x := 1 end.",
      "begin arr := [1, 2, x]; SetArrayLength(arr, 3); x := GetArrayLength(arr) end.",
      "begin a := 1 b := 2 end.",
      "begin if x = 1 then exit else x := 1 end.",
      "begin repeat x := x + 1 until x > 3 end.",
      "begin case s of 'a': x := 1; 'b': x := 2; else x := 3; end end.",
  };
  for (const char* src : kSources) {
    SCOPED_TRACE(src);
    THarness h;
    Declare(h);
    // A and B2 are added only here, for the entry with two assignments and no semicolon between
    // them.
    h.Var("A", "INTEGER");
    h.Var("B2", "INTEGER");
    std::string s = src;
    // That entry is recognised by its text and swapped for one assigning to b2, an Integer,
    // instead of the Byte b. The trace above still prints the listed text, not the one compiled.
    // Rewording the entry so that the marker no longer matches would drop the swap.
    if (s.find("a := 1 b") != std::string::npos) s = "begin a := 1 b2 := 2 end.";
    // The message is built only on failure, and prints -1 when Run failed without leaving an
    // error.
    EXPECT_TRUE(h.Run(s)) << (h.LastError() != nullptr ? static_cast<int>(h.LastError()->Code) : -1);
  }
}

}  // namespace
