#pragma once
// Item scripts that ask the compiler for more than a compile may make, and the messages
// they fail with: a folded text constant past the machine's longest text, and code and
// constant values past the compile's size (kScMaxCompileBytes).
#include <string>

namespace oversized_scripts {

inline std::string Repeat(const std::string& S, int N) {
  std::string r;
  for (int i = 0; i < N; ++i) r += S;
  return r;
}

// A constant block "C0 = 'abcdefgh'" and "Cn = Cn-1 + Cn-1" up to CLast, one line each
// from line 2 on: Cn holds 8 * 2^n characters, so C21 holds 16 MiB, the longest text
// the machine builds, and C22 (line 24) is the first one too long.
inline std::string Doubling(int Last) {
  std::string s = "const\r\n  C0 = 'abcdefgh';\r\n";
  for (int n = 1; n <= Last; ++n) {
    const std::string before = "C" + std::to_string(n - 1);
    s += "  C" + std::to_string(n) + " = " + before + " + " + before + ";\r\n";
  }
  return s;
}

// 27 doubling lines (635 bytes): the last constant alone would be a gigabyte.
inline std::string DoublingScript() { return Doubling(27) + "begin\r\nend.\r\n"; }

// A 1 MiB constant compared with and assigned at each of 2,000 uses: each use writes
// it into the code again.
inline std::string ManyUsesScript() {
  return Doubling(17) + "var S: string;\r\nbegin\r\n" + Repeat("  if S = C17 then S := C17;\r\n", 2000) + "end.\r\n";
}

inline const std::string kTooLong = "[Error] : Text constant longer than 16777216 characters";
inline const std::string kTooLarge = "[Error] : Script larger than 134217728 bytes of code and constants";

}  // namespace oversized_scripts
