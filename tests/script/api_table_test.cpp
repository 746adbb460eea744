// The game's host function table: every prototype reads, every dispatch name is the
// declared name in upper case and unique, every handler takes the kinds its
// prototype declares, and the executer knows the 272 registered names.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "script/api/host_call.h"
#include "script/api/host_functions.h"
#include "script/compiler/compiler.h"
#include "script/support/sc_lists.h"
#include "script/vm/exec.h"
#include "script/vm/host_bridge.h"

namespace {

// The kind code of a declared type name, as THostAdapter writes it.
char KindOf(const std::string& TypeName) {
  static const std::map<std::string, char> kinds = {
      {"STRING", 's'}, {"INTEGER", 'i'}, {"SINGLE", 'f'}, {"BYTE", 'b'}, {"BOOLEAN", 'o'}};
  auto it = kinds.find(TypeName);
  return it != kinds.end() ? it->second : '?';
}

// The result kind then the parameter kinds of a compiled declaration (type numbers
// of the available list).
std::string SignatureOf(TScPascalCompiler* C, const std::string& Decl) {
  std::istringstream in(Decl);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  auto typeName = [&](const std::string& number) {
    auto* t = static_cast<TScType*>(C->FAvailableTypes->GetItem(static_cast<uint32_t>(std::stoul(number))));
    return t != nullptr ? t->Name : std::string("?");
  };
  std::string out(1, words.empty() || words[0] == "-1" ? 'v' : KindOf(typeName(words[0])));
  for (size_t w = 2; w < words.size(); w += 2) out += KindOf(typeName(words[w]));
  return out;
}

TEST(ApiTable, EveryRowIsConsistentWithItsPrototype) {
  const auto rows = GameHostFunctions().Rows();
  ASSERT_EQ(rows.size(), 274u);

  std::set<std::string> names;
  size_t registered = 0;
  std::map<char, int> parameters, results;
  TScPascalCompiler compiler;
  compiler.FOnUses = [&](TScPascalCompiler* C, const std::string&) -> bool {
    for (const THostFunction& row : rows) {
      SCOPED_TRACE(row.Prototype);
      TScRegProc* rp = RegisterHostFunctionC(C, row.Prototype);
      EXPECT_NE(rp, nullptr);
      if (rp == nullptr) continue;
      EXPECT_EQ(rp->Name, row.Name);
      EXPECT_EQ(FastUpperCase(row.Name), row.Name);
      EXPECT_TRUE(names.insert(row.Name).second) << "twice: " << row.Name;
      const std::string signature = SignatureOf(C, rp->Decl);
      if (row.Signature != nullptr) {
        EXPECT_EQ(signature, row.Signature);
      }
      results[signature[0]] += 1;
      for (size_t i = 1; i < signature.size(); ++i) parameters[signature[i]] += 1;
      if (row.Handler != nullptr) {
        ++registered;
        EXPECT_EQ(GameHostFunctions().Find(row.Name), &row);
      }
    }
    return true;
  };
  ASSERT_TRUE(compiler.Compile("begin end."));
  EXPECT_EQ(names.size(), 274u);
  EXPECT_EQ(registered, 272u);
  // The kinds of the whole table, as the declarations give them.
  EXPECT_EQ(parameters, (std::map<char, int>{{'s', 235}, {'f', 72}, {'i', 42}, {'o', 42}, {'b', 4}}));
  EXPECT_EQ(results, (std::map<char, int>{{'v', 174}, {'f', 39}, {'o', 22}, {'i', 19}, {'s', 16}, {'b', 4}}));
  // The two declared-only inventory functions.
  EXPECT_EQ(GameHostFunctions().Find("ADDITEMTOPLAYERINVENTORYWITHPHOTO"), nullptr);
  EXPECT_EQ(GameHostFunctions().Find("ADDITEMTOPLAYERINVENTORYFROMPOSWITHPHOTO"), nullptr);
  // Exact, upper-case matching only.
  EXPECT_EQ(GameHostFunctions().Find("SetItemRole"), nullptr);
  EXPECT_NE(GameHostFunctions().Find("SETITEMROLE"), nullptr);
}

TEST(ApiTable, TheExecuterKnowsEveryRegisteredName) {
  TScExec exec;
  RegisterFunctions(&exec);
  for (const THostFunction& row : GameHostFunctions().Rows()) {
    // A second registration of a registered name is refused; an unknown one is taken.
    TProcRec* again = RegisterHostFunctionR(&exec, nullptr, row.Name);
    EXPECT_EQ(again == nullptr, row.Handler != nullptr) << row.Name;
  }
}

}  // namespace
