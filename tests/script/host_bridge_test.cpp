// The host-call bridge: prototypes declared with their import declarations,
// registrations bound by name at load, and every run-time call reaching the one
// hook with its name, its parameters in declaration order and its result cell.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "script/bytecode/sc_errors.h"
#include "script/compiler/compiler.h"
#include "script/vm/exec.h"
#include "script/vm/host_bridge.h"
#include "vm_asm.h"

using namespace scasm;

namespace {

enum : uint32_t { tS32 = 0, tStr = 1 };

struct TSeen {
  std::string Name;
  std::vector<std::string> Params;  // S32 as decimal, String as it is
  bool HasResult = false;
};

class HostBridgeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    exec.FCallCleanup = false;
    ScHostCallHook = [this](const std::string& Name, const TScVariantList& Params, TScVariant* Res) {
      TSeen s{Name, {}, Res != nullptr};
      for (TScVariant* p : Params) s.Params.push_back(p->BaseType() == btS32 ? std::to_string(p->ts32) : p->tstring);
      seen.push_back(s);
      if (Name == "THROWS") throw std::runtime_error("handler fault");
      if (Res != nullptr) Res->ts32 = 1000;
      // A var parameter's entry is the script's own variable.
      if (Name == "FILL" && !Params.empty()) Params[0]->tstring = "filled";
    };
  }
  void TearDown() override { ScHostCallHook = nullptr; }

  TScExec exec;
  std::vector<TSeen> seen;
  int handler = 0;  // any set word: the bridge only tests that a handler is there
};

TEST_F(HostBridgeTest, CallsReachTheHookInDeclarationOrderWithTheResultCell) {
  RegisterHostFunctionR(&exec, &handler, "ADD3");
  RegisterHostFunctionR(&exec, &handler, "FILL");
  RegisterHostFunctionR(&exec, &handler, "BEEP");
  RegisterHostFunctionR(&exec, &handler, "THROWS");
  RegisterHostFunctionR(&exec, nullptr, "NOHANDLER");
  // The first registration of a name stays.
  EXPECT_EQ(RegisterHostFunctionR(&exec, nullptr, "ADD3"), nullptr);

  Container c;
  c.Type(btS32);
  c.Type(btString);
  const uint32_t add3 = c.Host("ADD3", std::string("\1\0\0\0", 4));
  const uint32_t fill = c.Host("FILL", std::string("\0\1", 2));
  const uint32_t beep = c.Host("BEEP", std::string("\0", 1));
  const uint32_t throws = c.Host("THROWS", std::string("\1\0", 2));
  const uint32_t none = c.Host("NOHANDLER", std::string("\1", 1));
  const uint32_t r = c.Var(tS32), text = c.Var(tStr), r2 = c.Var(tS32), r3 = c.Var(tS32), done = c.Var(tS32);
  Code m;
  // R := ADD3(1, 2, 3): the script pushes the last parameter first.
  m.Push(K(tS32, btS32, 3)).Push(K(tS32, btS32, 2)).Push(K(tS32, btS32, 1)).PushVar(V(Glob(r))).Call(add3);
  m.Pop().Pop().Pop().Pop();
  m.Assign(V(Glob(text)), KStr(tStr, "old"));
  m.PushVar(V(Glob(text))).Call(fill).Pop();
  m.Call(beep);
  m.Assign(V(Glob(r2)), K(tS32, btS32, 5));
  m.Push(K(tS32, btS32, 8)).PushVar(V(Glob(r2))).Call(throws).Pop().Pop();
  m.Assign(V(Glob(r3)), K(tS32, btS32, 6));
  m.PushVar(V(Glob(r3))).Call(none).Pop();
  m.Assign(V(Glob(done)), K(tS32, btS32, 1));
  m.Ret();
  c.Main(m);
  ASSERT_TRUE(exec.LoadData(c.Build()));
  ASSERT_TRUE(exec.RunScript());
  EXPECT_EQ(exec.ExceptionCode(), ErNoError);

  ASSERT_EQ(seen.size(), 4u);  // NOHANDLER never reaches the hook
  EXPECT_EQ(seen[0].Name, "ADD3");
  EXPECT_EQ(seen[0].Params, (std::vector<std::string>{"1", "2", "3"}));
  EXPECT_TRUE(seen[0].HasResult);
  EXPECT_EQ(exec.GetGlobalVar(r)->ts32, 1000);
  EXPECT_EQ(seen[1].Params, std::vector<std::string>{"old"});
  EXPECT_FALSE(seen[1].HasResult);
  EXPECT_EQ(exec.GetGlobalVar(text)->tstring, "filled");
  EXPECT_EQ(seen[2].Name, "BEEP");
  EXPECT_TRUE(seen[2].Params.empty());
  EXPECT_FALSE(seen[2].HasResult);
  // A faulting handler and a registration without handler leave the result as it was.
  EXPECT_EQ(seen[3].Name, "THROWS");
  EXPECT_EQ(exec.GetGlobalVar(r2)->ts32, 5);
  EXPECT_EQ(exec.GetGlobalVar(r3)->ts32, 6);
  EXPECT_EQ(exec.GetGlobalVar(done)->ts32, 1);
}

TEST_F(HostBridgeTest, AnUnregisteredHostFunctionFailsTheLoad) {
  Container c;
  c.Type(btS32);
  c.Host("MISSING", std::string("\0", 1));
  c.Main(Code().Ret());
  EXPECT_FALSE(exec.LoadData(c.Build()));
  EXPECT_EQ(exec.ExceptionCode(), erCannotImport);
  EXPECT_EQ(TScErrorToString(exec.ExceptionCode(), exec.ExceptionString()), "Cannot Import MISSING");
}

TEST_F(HostBridgeTest, ARecordWithoutImportDeclarationOrStackCannotBeCalled) {
  TScProcRec rec;
  rec.Name = "X";
  rec.Ext1 = &handler;
  TScVariantList globals, stack;
  EXPECT_FALSE(p1(&exec, &rec, globals, stack));  // no import declaration
  rec.ExportDecl = std::string("\1\0", 2);
  EXPECT_FALSE(p1(&exec, &rec, globals, stack));  // a parameter and a result, but an empty stack
  EXPECT_TRUE(seen.empty());
  // Without a hook the call reaches nothing and says so.
  ScHostCallHook = nullptr;
  EXPECT_FALSE(CallFunction("X", &exec, {}, nullptr, &handler));
}

TEST(HostBridgeDeclarations, ImportDeclarationsFromPrototypes) {
  struct Row {
    const char* Proto;
    std::string Import;
  };
  const std::vector<Row> rows = {
      {"function F3(a, b: integer; c: single): boolean;", std::string("\1\0\0\0", 4)},
      {"procedure P(var s: string; n: integer);", std::string("\0\1\0", 3)},
      {"procedure Flash;", std::string("\0", 1)},
      {"procedure Flash();", std::string("\0", 1)},
      {"function GetName(): string;", std::string("\1", 1)},
  };
  TScPascalCompiler comp;
  bool ran = false;
  comp.FOnUses = [&](TScPascalCompiler* sender, const std::string&) {
    for (const Row& r : rows) {
      TScRegProc* rp = RegisterHostFunctionC(sender, r.Proto);
      EXPECT_NE(rp, nullptr) << r.Proto;
      if (rp == nullptr) continue;
      EXPECT_EQ(rp->ImportDecl, r.Import) << r.Proto;
      EXPECT_TRUE(rp->FExportName);
    }
    EXPECT_EQ(RegisterHostFunctionC(sender, "function Broken(a: NoSuchType): integer;"), nullptr);
    EXPECT_EQ(RegisterHostFunctionC(sender, "not a prototype"), nullptr);
    ran = true;
    return true;
  };
  ASSERT_TRUE(comp.Compile("begin end."));
  EXPECT_TRUE(ran);
}

}  // namespace
