// The compile driver: one script source in, one container (or messages) out.
#include <new>
#include <stdexcept>

#include "script/compiler/compiler.h"

namespace {
TScPascalCompilerError TokenizerError(TScParserErrorKind Kind) {
  switch (Kind) {
    case iCommentError: return ecCommentError;
    case iStringError: return ecStringError;
    case iCharError: return ecCharError;
    default: return ecSyntaxError;
  }
}

// Everything between creating and freeing the tables.
bool CompileTokens(TScPascalCompiler& C) {
  TScPascalParser* p = C.FParser;
  C.UseStandardDeclarations();
  // The game's handler declares the standard library and the host functions;
  // its refusal ends the compilation without a message of ours.
  if (C.FOnUses && !C.FOnUses(&C, "SYSTEM")) return false;

  auto* main = new TScProcedure;
  main->Name = "!MAIN";
  main->NameHash = MakeHash(main->Name);
  C.FProcs->Add(main);  // always procedure 0

  for (bool first = true;; first = false) {
    switch (p->CurrTokenID()) {
      case KW_program:
        if (!first) {
          C.MakeError("", ecBeginExpected, "");
          return false;
        }
        p->Next();
        if (p->CurrTokenID() != TK_Identifier) {
          C.MakeError("", ecIdentifierExpected, "");
          return false;
        }
        p->Next();
        if (p->CurrTokenID() != TK_SemiColon) {
          C.MakeError("", ecSemicolonExpected, "");
          return false;
        }
        p->Next();
        continue;
      case KW_procedure:
      case KW_function:
        if (!C.ProcessFunction()) return false;
        continue;
      case KW_Label:
        if (!C.ProcessLabel(main)) return false;
        continue;
      case KW_var:
        if (!C.DoVarBlock(nullptr)) return false;
        continue;
      case KW_const:
        if (!C.DoConstBlock()) return false;
        continue;
      case KW_type:
        if (!C.DoTypeBlock()) return false;
        continue;
      case KW_begin:
        break;
      case TK_EOF:
        C.MakeError("", ecUnexpectedEndOfFile, "");
        return false;
      default:  // UNIT, USES, END without BEGIN, ...
        C.MakeError("", ecBeginExpected, "");
        return false;
    }
    break;
  }
  // The main block ends the program; whatever follows its period is ignored.
  if (!C.ProcessSub(tMainBegin, 0, main)) return false;
  if (!C.ProcessLabelForwards(main)) return false;
  if (!C.WithinCompileLimit()) return false;
  if (!C.CheckExports()) return false;
  for (uint32_t i = 0; i < C.FVars->Count(); ++i) {
    const TScVar* v = C.FVars->ItemAs<TScVar>(i);
    if (!v->Used) C.MakeHint("", ehVariableNotUsed, v->Name)->Position = v->DeclarePosition;
  }
  C.MakeOutput();
  // The tables (types, procedures, variables) come on top of the code.
  if (!C.WithinCompileLimit()) {
    C.FOutput.clear();
    return false;
  }
  return true;
}
}  // namespace

bool TScPascalCompiler::Compile(const std::string& Text) {
  Clear();
  FreeTables();
  try {
    TScParserError e;
    if (!FParser->SetText(Text, e)) {
      MakeError("", TokenizerError(e.Kind), "")->Position = e.Position;
      return false;
    }
    CreateTables();
    bool ok = CompileTokens(*this);
    FreeTables();
    return ok;
  } catch (const std::bad_alloc&) {
    RecoverFromException();
  } catch (const std::length_error&) {  // a text or list asked for more than it can hold
    RecoverFromException();
  } catch (...) {
    RecoverFromException();
    throw;
  }
  MakeError("", ecCustomError, "Out of memory");
  return false;
}
