#pragma once
// What a compile gives, as tests compare it: the result, the container bytes
// and every message with its code, parameter and position; and the script
// fixtures (tests/fixtures/script/dialect and differential) read as texts.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "script/compiler/compiler.h"
#include "script/compiler/messages.h"

namespace compiler_test {

struct TOutcome {
  bool Ok = false;
  std::string Output;
  std::vector<std::string> Messages;
  bool operator==(const TOutcome&) const = default;
};

inline std::ostream& operator<<(std::ostream& Out, const TOutcome& O) {
  Out << (O.Ok ? "ok" : "failed") << ", " << O.Output.size() << " bytes";
  for (const std::string& m : O.Messages) Out << "\n  " << m;
  return Out;
}

inline TOutcome CompileWith(TScPascalCompiler& C, const std::string& Source) {
  TOutcome o;
  o.Ok = C.Compile(Source);
  C.GetOutput(o.Output);
  for (uint32_t i = 0; i < C.GetMsgCount(); ++i) {
    const TScPascalCompilerMessage* m = C.GetMsg(i);
    o.Messages.push_back(ScMessageToString(*m) + " code " + std::to_string(m->Code) + " '" + m->Param + "' @" +
                         std::to_string(m->Position));
  }
  return o;
}

// The .pas files of the dialect and differential fixtures, in name order.
inline std::vector<std::string> FixtureScripts() {
  std::vector<std::filesystem::path> files;
  for (const char* folder : {"dialect", "differential"})
    for (const auto& e : std::filesystem::directory_iterator(std::string(ENGINE_FIXTURE_DIR) + "/script/" + folder))
      if (e.path().extension() == ".pas") files.push_back(e.path());
  std::sort(files.begin(), files.end());
  std::vector<std::string> out;
  for (const std::filesystem::path& f : files) {
    std::ifstream in(f, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    out.push_back(text.str());
  }
  return out;
}

}  // namespace compiler_test
