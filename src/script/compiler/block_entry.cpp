// Stand-in entry points of the statement compiler, so that the declaration
// readers and the driver link and run on their own: a block may hold empty
// statements only. The statement compiler replaces this file.
#include "script/bytecode/opcodes.h"
#include "script/compiler/compiler.h"

// Skips semicolons until "end" and reports any other token as an error. A main or procedure body
// then gets its opReturn, and its "end" and closing period or semicolon are consumed.
bool TScPascalCompiler::ProcessSub(TSubOptType FType, uint32_t /*ProcNo*/, TScProcedure* Proc) {
  // For the other kinds the current token already belongs to the block's contents, so nothing is
  // skipped.
  if (FType == tMainBegin || FType == tProcBegin || FType == tSubBegin) FParser->Next();
  for (;;) {
    TScPasToken token = FParser->CurrTokenID();
    if (token == KW_end) break;
    if (token == TK_SemiColon) {
      FParser->Next();
      continue;
    }
    MakeError("", token == TK_EOF ? ecUnexpectedEndOfFile : ecIdentifierExpected, "");
    return false;
  }
  // Nested blocks return with "end" still current, leaving it to the caller.
  if (FType != tMainBegin && FType != tProcBegin) return true;
  Proc->Data += static_cast<char>(opReturn);
  FParser->Next();
  if (FType == tMainBegin && FParser->CurrTokenID() != TK_Period) {
    MakeError("", ecPeriodExpected, "");
    return false;
  }
  if (FType == tProcBegin && FParser->CurrTokenID() != TK_SemiColon) {
    MakeError("", ecSemicolonExpected, "");
    return false;
  }
  FParser->Next();
  return true;
}

// Checks that all labels are placed before patching any goto, so an unset label leaves the code
// unchanged. A label entry holds its code position in bytes 0 to 3 and its name from byte 8; a
// goto entry holds the position after the jump, then the label's index.
bool TScPascalCompiler::ProcessLabelForwards(TScProcedure* Proc) {
  auto le32 = [](const std::string& S, size_t At) {
    uint32_t v = 0;
    for (size_t i = 0; i < 4 && At + i < S.size(); ++i)
      v |= static_cast<uint32_t>(static_cast<uint8_t>(S[At + i])) << (8 * i);
    return v;
  };
  for (uint32_t i = 0; i < Proc->FLabels.Count(); ++i) {
    std::string label = Proc->FLabels.GetItem(i);
    if (le32(label, 0) == kScUnplacedLabel) {
      MakeError("", ecUnSetLabel, label.size() > 8 ? label.substr(8) : std::string());
      return false;
    }
  }
  for (uint32_t i = 0; i < Proc->FGotos.Count(); ++i) {
    std::string entry = Proc->FGotos.GetItem(i);
    uint32_t after = le32(entry, 0);
    uint32_t target = le32(Proc->FLabels.GetItem(le32(entry, 4)), 0);
    // Unsigned wrap-around yields the signed offset: target 5 and after 20 give 0xFFFFFFF1, or
    // -15, written to bytes 16 to 19.
    uint32_t offset = target - after;
    for (uint32_t b = 0; b < 4 && after >= 4 && after - 4 + b < Proc->Data.size(); ++b)
      Proc->Data[after - 4 + b] = static_cast<char>((offset >> (8 * b)) & 0xFFu);
  }
  return true;
}
