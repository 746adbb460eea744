// A record inside a record has no cell of its own in the flat layout that the
// machine keeps, so using it as a whole is refused when compiling; its fields
// and the outer record as a whole still compile.
#include <gtest/gtest.h>

#include <string>

#include "script/compiler/compiler.h"
#include "script/compiler/messages.h"

namespace {

const std::string kTypes =
    "type TIn = record X: Integer; Y: Integer; end;\n"
    "     TOut = record A: TIn; B: Integer; end;\n"
    "     TOuts = array of TOut;\n"
    "var V, V2: TOut; W: TIn; Arr: TOuts; I: Integer;\n"
    "procedure Take(P: TIn); begin end;\n"
    "procedure TakeVar(var P: TIn); begin end;\n";

TEST(ScCompilerRecords, NestedRecordAsAWholeIsRefused) {
  const char* const kBodies[] = {
      "W := V.A;", "V.A := W;", "V.A := V2.A;", "Take(V.A);", "TakeVar(V.A);", "W := Arr[I].A;",
  };
  for (const char* body : kBodies) {
    SCOPED_TRACE(body);
    const std::string src = kTypes + "begin\n" + body + "\nend.\n";
    TScPascalCompiler c;
    ASSERT_FALSE(c.Compile(src));
    ASSERT_EQ(c.GetMsgCount(), 1u);
    EXPECT_EQ(ScMessageToString(*c.GetMsg(0)),
              "[Error] : A record inside a record cannot be used as a whole; use its fields");
    // At the variable that selects the inner record, on the body's line.
    const uint32_t at = c.GetMsg(0)->Position;
    EXPECT_EQ(src.rfind('\n', at), src.find("begin\n") + 5);
  }
}

TEST(ScCompilerRecords, FieldsOfNestedRecordsAndWholeRecordsCompile) {
  const char* const kBodies[] = {
      "V.A.X := 1; W.Y := V.A.Y; I := V.A.X + V.B;",
      "V := V2; W := W;",
      "SetArrayLength(Arr, 1); Arr[0].A.X := 2; I := Arr[I].A.Y;",
      "Take(W); TakeVar(W);",
  };
  for (const char* body : kBodies) {
    SCOPED_TRACE(body);
    TScPascalCompiler c;
    c.FOnUses = [](TScPascalCompiler* Sender, const std::string&) {
      // SetArrayLength, as the standard library declares it.
      if (TScRegProc* rp = Sender->AddFunction("procedure setarraylength;"))
        rp->Decl += " !V -1 @LENGTH " + IntToStr(static_cast<int32_t>(Sender->FindType("INTEGER")));
      return true;
    };
    EXPECT_TRUE(c.Compile(kTypes + "begin\n" + body + "\nend.\n"));
    for (uint32_t i = 0; i < c.GetMsgCount(); ++i)
      EXPECT_NE(c.GetMsg(i)->MessageType, ptError) << ScMessageToString(*c.GetMsg(i));
  }
}

}  // namespace
