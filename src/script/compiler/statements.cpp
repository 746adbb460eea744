// The block compiler: statements, control flow, loop fix-up lists, labels and gotos.
#include "script/bytecode/opcodes.h"
#include "script/compiler/compiler.h"

namespace {
// Filler for a jump distance that is not known yet. PatchJump, or ProcessLabelForwards for a goto,
// overwrites these four bytes once the target position is known.
constexpr uint32_t kPlaceholder = 0x12345678u;
// Bytes of the condition operand of the conditional jumps written here (a stack slot).
constexpr uint32_t kSlotOperandSize = 5;

// Reads four bytes, lowest first, so 10 01 00 00 gives 272. Bytes beyond the end of the string
// count as zero instead of being read.
uint32_t GetU32(const std::string& S, size_t At) {
  uint32_t v = 0;
  for (size_t i = 0; i < 4 && At + i < S.size(); ++i) v |= static_cast<uint32_t>(static_cast<uint8_t>(S[At + i])) << (8 * i);
  return v;
}

// Counterpart of GetU32 with the same byte order. It overwrites bytes that are already there and
// never lengthens the string, so the space must have been written before.
void SetU32(std::string& S, size_t At, uint32_t V) {
  for (size_t i = 0; i < 4 && At + i < S.size(); ++i) S[At + i] = static_cast<char>(V >> (8 * i));
}

std::string U32Bytes(uint32_t V) {
  std::string s(4, '\0');
  SetU32(s, 0, V);
  return s;
}

// Frees a value read by a statement, whatever the outcome.
struct TValueGuard {
  explicit TValueGuard(TScValue* v = nullptr) : V(v) {}
  ~TValueGuard() { DisposePValue(V); }
  // Copying is ruled out because two guards holding the same value would both dispose of it.
  TValueGuard(const TValueGuard&) = delete;
  TValueGuard& operator=(const TValueGuard&) = delete;
  TScValue* V;
};
}  // namespace

// Returns the position after the placeholder, not that of the opcode. This is the form that
// PatchJump and the break, continue and goto records expect; the distance itself sits in the four
// bytes before it.
uint32_t TScPascalCompiler::WriteJumpPlaceholder(uint8_t Opcode) {
  WriteCommand(Opcode);
  WriteLong(kPlaceholder);
  return static_cast<uint32_t>(FCurrProc->Data.size());
}

// After: the position just after the placeholder; Extra: the operand bytes that
// follow it before the instruction ends.
void TScPascalCompiler::PatchJump(uint32_t After, uint32_t Target, uint32_t Extra) {
  // Distances count from the end of the whole instruction. With After 15, Extra 5 and Target 40,
  // the instruction ends at 20, so 20 is stored in bytes 11 to 14. A backward target wraps around
  // in unsigned arithmetic and gives the two's complement of the negative distance.
  SetU32(FCurrProc->Data, After - 4, Target - (After + Extra));
}

// Sets the enclosing loop's lists aside and starts new ones, so that BREAK and CONTINUE bind to
// the innermost loop. Each call needs one EndLoop with the returned state, on failure paths too,
// or the new lists leak and the outer loop's are lost.
TScPascalCompiler::TLoopState TScPascalCompiler::BeginLoop() {
  TLoopState saved{FBreakOffsets, FContinueOffsets, FLoopTempBase};
  FBreakOffsets = new std::vector<uint32_t>;
  FContinueOffsets = new std::vector<uint32_t>;
  // Loops allocate their own temporary before this call, so it lies below the base and a BREAK
  // does not pop it; the code at the loop's end still releases it.
  FLoopTempBase = FCurrProc->ProcVars.Count();
  return saved;
}

// Passing kScNoPosition as BreakTarget means that compiling the loop failed: no jump is patched,
// but the lists are still freed and the outer loop's state comes back.
void TScPascalCompiler::EndLoop(const TLoopState& Saved, uint32_t BreakTarget, uint32_t ContinueTarget) {
  if (BreakTarget != kScNoPosition) {
    for (uint32_t at : *FBreakOffsets) PatchJump(at, BreakTarget, 0);
    for (uint32_t at : *FContinueOffsets) PatchJump(at, ContinueTarget, 0);
  }
  delete FBreakOffsets;
  delete FContinueOffsets;
  FBreakOffsets = Saved.Break;
  FContinueOffsets = Saved.Continue;
  FLoopTempBase = Saved.TempBase;
}

// Gives the label's index in FLabels, or a negative number if the current procedure declares no
// such label.
int32_t TScPascalCompiler::FindLabel(const std::string& Name) const {
  return FCurrProc->FindLabel(Name, MakeHash(Name));
}

// Returns true if no goto crosses the edge of the range. A goto is written as a bare jump without
// any pops, so crossing the edge would enter or leave a loop or CASE without setting up or
// releasing its temporaries.
bool TScPascalCompiler::CheckJumpBlock(TScProcedure* Proc, uint32_t Start, uint32_t End) {
  if (Proc->JumpsAcross(Start, End)) {
    MakeError("", ecInvalidJump, "");
    return false;
  }
  return true;
}

bool TScPascalCompiler::HasInvalidJumps(uint32_t Start, uint32_t End) {
  // The range is kept as eight bytes, start then end, even if the check below passes: a later goto
  // or label may still form a crossing jump, which ProcessLabelForwards finds by going through
  // these ranges again.
  FJumpCheckBlocks += U32Bytes(Start) + U32Bytes(End);
  return !CheckJumpBlock(FCurrProc, Start, End);
}

// Finishes the gotos of a procedure once its body is compiled. The order matters: first every
// label must have a position, then the recorded ranges are checked, and only then are the
// distances written.
bool TScPascalCompiler::ProcessLabelForwards(TScProcedure* Proc) {
  for (uint32_t i = 0; i < Proc->FLabels.Count(); ++i) {
    // A label record holds its code position in bytes 0 to 3 and its name from byte 8 on.
    const std::string l = Proc->FLabels.GetItem(i);
    if (GetU32(l, 0) == kScUnplacedLabel) {
      MakeError("", ecUnSetLabel, l.substr(8));
      return false;
    }
  }
  // Gotos compiled after a loop or CASE are checked against it here.
  if (Proc == FJumpCheckProc) {
    // The ranges belong to the procedure whose body was begun last, because ProcessBlock clears
    // the list at each new body. Hence the test that Proc is that procedure.
    for (size_t b = 0; b + 8 <= FJumpCheckBlocks.size(); b += 8)
      if (!CheckJumpBlock(Proc, GetU32(FJumpCheckBlocks, b), GetU32(FJumpCheckBlocks, b + 4))) return false;
  }
  // A goto record holds the position after its placeholder, then the label's index. With the goto
  // ending at 20 and the label at 8, the distance written is -12.
  for (uint32_t g = 0; g < Proc->FGotos.Count(); ++g) {
    const std::string rec = Proc->FGotos.GetItem(g);
    const uint32_t at = GetU32(rec, 0);
    const uint32_t target = GetU32(Proc->FLabels.GetItem(GetU32(rec, 4)), 0);
    SetU32(Proc->Data, at - 4, target - at);
  }
  return true;
}

// Expects the current token to be a declared label, which ProcessBlock has tested before calling;
// the index is therefore used without a check for a negative value.
bool TScPascalCompiler::ProcessLabelDef() {
  const int32_t idx = FindLabel(std::string(FParser->GetToken()));
  std::string l = FCurrProc->FLabels.GetItem(static_cast<uint32_t>(idx));
  // The label takes the position of the next instruction to be written, replacing the unplaced
  // mark that ProcessLabelForwards looks for.
  SetU32(l, 0, static_cast<uint32_t>(FCurrProc->Data.size()));
  FCurrProc->FLabels.SetItem(static_cast<uint32_t>(idx), l);
  FCurrProc->NoteLabelPlaced(static_cast<uint32_t>(idx), static_cast<uint32_t>(FCurrProc->Data.size()));
  FParser->Next();
  if (FParser->CurrTokenID() != TK_Colon) {
    MakeError("", ecColonExpected, "");
    return false;
  }
  FParser->Next();
  return true;
}

bool TScPascalCompiler::ProcessGoto() {
  FParser->Next();
  if (FParser->CurrTokenID() != TK_Identifier) {
    MakeError("", ecIdentifierExpected, "");
    return false;
  }
  const int32_t idx = FindLabel(std::string(FParser->GetToken()));
  if (idx < 0) {
    MakeError("", ecUnknownIdentifier, std::string(FParser->GetToken()));
    return false;
  }
  // The label has to be declared but need not be placed yet, so forward and backward gotos are
  // treated alike: both keep the placeholder until ProcessLabelForwards runs.
  const uint32_t after = WriteJumpPlaceholder(opGoto);
  FCurrProc->FGotos.Add(U32Bytes(after) + U32Bytes(static_cast<uint32_t>(idx)));
  FCurrProc->NoteGoto(static_cast<uint32_t>(idx));
  FParser->Next();
  return true;
}

bool TScPascalCompiler::ProcessIdentifier() {
  // The guard keeps the target alive while the right-hand side is compiled and disposes of it on
  // every return path.
  TValueGuard target(GetIdentifier(2));
  if (target.V == nullptr) return false;
  switch (target.V->FType) {
    case vkVariable:
    case vkPushedVariable: {
      if (FParser->CurrTokenID() != TK_Assignment) {
        MakeError("", ecAssignmentExpected, "");
        return false;
      }
      FParser->Next();
      TValueGuard value(calc(TK_SemiColon));
      if (value.V == nullptr) return false;
      return WriteCalculation(value.V, target.V);
    }
    case vkCall:
      return ProcessFunction(target.V->Modifiers, target.V->ProcNo, target.V->Parameters, nullptr);
    case vkVarProcCall:
      return ProcessVarFunction(target.V->Modifiers, target.V->_ProcNo, target.V->_Parameters, nullptr);
    default:
      // A type cast standing alone is neither an assignment target nor a call.
      MakeError("", ecAssignmentExpected, "");
      return false;
  }
}

bool TScPascalCompiler::ProcessIf() {
  FParser->Next();
  TValueGuard cond(calc(KW_then));
  if (cond.V == nullptr) return false;
  if (FParser->CurrTokenID() != KW_then) {
    MakeError("", ecThenExpected, "");
    return false;
  }
  FParser->Next();
  TScValue* t = AllocStackReg(GetType(btS32));
  if (!WriteCalculation(cond.V, t)) {
    DisposeStackReg(t);
    return false;
  }
  // The condition is moved into a flag so that its temporary can be released before the branch.
  // The jump then carries no slot operand, which is why it is patched with Extra 0 while the loops
  // use kSlotOperandSize.
  WriteCommand(opSetFlag);
  if (!WriteOutRec(t, false)) {
    InternalError("00018");
    DisposeStackReg(t);
    return false;
  }
  WriteByte(1);
  DisposeStackReg(t);
  const uint32_t skip = WriteJumpPlaceholder(opJumpOnFlag);
  // With tifOneliner the block may stop at an ELSE, which is left as the current token for the
  // test below.
  if (!ProcessSub(tifOneliner, FCurrProcNo, FCurrProc)) return false;
  if (FParser->CurrTokenID() == KW_else) {
    // This goto must be written before skip is patched: a false condition then lands just behind
    // it, at the start of the ELSE part, while the THEN part runs into it and passes over the ELSE
    // code.
    const uint32_t over = WriteJumpPlaceholder(opGoto);
    PatchJump(skip, static_cast<uint32_t>(FCurrProc->Data.size()), 0);
    FParser->Next();
    if (!ProcessSub(tOneLiner, FCurrProcNo, FCurrProc)) return false;
    PatchJump(over, static_cast<uint32_t>(FCurrProc->Data.size()), 0);
  } else {
    PatchJump(skip, static_cast<uint32_t>(FCurrProc->Data.size()), 0);
  }
  return true;
}

bool TScPascalCompiler::ProcessWhile() {
  FParser->Next();
  TValueGuard cond(calc(KW_do));
  if (cond.V == nullptr) return false;
  if (FParser->CurrTokenID() != KW_do) {
    MakeError("", ecDoExpected, "");
    return false;
  }
  FParser->Next();
  // Allocated ahead of the loop position, so the jump back reuses the one slot instead of
  // allocating another on each round.
  TScValue* t = AllocStackReg(GetType(btS32));
  const uint32_t loop = static_cast<uint32_t>(FCurrProc->Data.size());
  if (!WriteCalculation(cond.V, t)) {
    DisposeStackReg(t);
    return false;
  }
  const uint32_t exitJump = WriteJumpPlaceholder(opJumpIfFalse);
  // The slot operand follows the distance, so the instruction ends kSlotOperandSize bytes after
  // the position kept in exitJump; the patch below must allow for that.
  if (!WriteOutRec(t, false)) {
    InternalError("00017");
    DisposeStackReg(t);
    return false;
  }
  const TLoopState saved = BeginLoop();
  if (!ProcessSub(tOneLiner, FCurrProcNo, FCurrProc)) {
    EndLoop(saved, kScNoPosition, kScNoPosition);
    DisposeStackReg(t);
    return false;
  }
  WriteCommand(opGoto);
  // The size is taken after the opcode was written, so adding 4 gives the end of the instruction.
  // With loop at 10 and the distance field at 50, the result is 10 - 54 = -44.
  WriteLong(static_cast<uint32_t>(loop - (FCurrProc->Data.size() + 4)));
  const uint32_t end = static_cast<uint32_t>(FCurrProc->Data.size());
  PatchJump(exitJump, end, kSlotOperandSize);
  EndLoop(saved, end, loop);
  DisposeStackReg(t);
  return !HasInvalidJumps(loop, end);
}

bool TScPascalCompiler::ProcessRepeat() {
  FParser->Next();
  TScValue* t = AllocStackReg(GetType(btS32));
  const uint32_t loop = static_cast<uint32_t>(FCurrProc->Data.size());
  const TLoopState saved = BeginLoop();
  // Shared by the failures after BeginLoop: it restores the outer loop's lists without patching
  // and releases the temporary.
  auto fail = [&]() {
    EndLoop(saved, kScNoPosition, kScNoPosition);
    DisposeStackReg(t);
    return false;
  };
  // A tRepeat block succeeds only on reaching UNTIL and leaves it as the current token, so the
  // next call can step over it unchecked.
  if (!ProcessSub(tRepeat, FCurrProcNo, FCurrProc)) return fail();
  FParser->Next();  // UNTIL
  TValueGuard cond(calc(TK_SemiColon));
  if (cond.V == nullptr || !WriteCalculation(cond.V, t)) return fail();
  WriteCommand(opJumpIfFalse);
  // A false condition jumps back. The slot operand written next is part of the instruction, so it
  // counts as well: with loop at 20 and the distance field at 60, the result is 20 - 69 = -49.
  WriteLong(static_cast<uint32_t>(loop - (FCurrProc->Data.size() + 4 + kSlotOperandSize)));
  if (!WriteOutRec(t, false)) {
    InternalError("00016");
    return fail();
  }
  const uint32_t end = static_cast<uint32_t>(FCurrProc->Data.size());
  EndLoop(saved, end, loop);
  DisposeStackReg(t);
  return !HasInvalidJumps(loop, end);
}

bool TScPascalCompiler::ProcessFor() {
  FParser->Next();
  if (FParser->CurrTokenID() != TK_Identifier) {
    MakeError("", ecIdentifierExpected, "");
    return false;
  }
  TValueGuard var(GetIdentifier(1));
  if (var.V == nullptr) return false;
  const uint32_t varType = GetTypeNo(var.V);
  const uint8_t base = UsedBase(varType);
  // The loop variable must be a plain variable whose base type code lies between btU8 and btS32;
  // the comparison and the step below are built directly on it.
  if (var.V->FType != vkVariable || base < btU8 || base > btS32) {
    MakeError("", ecTypeMismatch, "");
    return false;
  }
  if (FParser->CurrTokenID() != TK_Assignment) {
    MakeError("", ecAssignmentExpected, "");
    return false;
  }
  FParser->Next();
  TValueGuard start(calc(KW_downto));
  if (start.V == nullptr) return false;
  const TScPasToken dir = FParser->CurrTokenID();
  if (dir != KW_to && dir != KW_downto) {
    MakeError("", ecToExpected, "");
    return false;
  }
  FParser->Next();
  TValueGuard last(calc(KW_do));
  if (last.V == nullptr) return false;
  if (FParser->CurrTokenID() != KW_do) {
    MakeError("", ecDoExpected, "");
    return false;
  }
  FParser->Next();
  // The start value is assigned ahead of the loop position, so unlike the end value it is
  // evaluated only once.
  if (!WriteCalculation(start.V, var.V)) return false;
  TScValue* b = AllocStackReg(GetBooleanType(tlUsed));
  const uint32_t loop = static_cast<uint32_t>(FCurrProc->Data.size());
  // The end value is evaluated again on every round.
  TScValue* castTemp = nullptr;
  TScValue* endValue = last.V;
  // A cast cannot serve as a compare operand directly here, so it is first calculated into a
  // temporary of the target type.
  if (endValue->FType == vkCast) {
    castTemp = AllocStackReg(endValue->NewTypeNo);
    if (!WriteCalculation(endValue, castTemp)) {
      DisposeStackReg(castTemp);
      DisposeStackReg(b);
      return false;
    }
    endValue = castTemp;
  }
  TScValue* v = var.V;
  bool ok = PreWriteOutRec(v, kScNoType);
  // If preparing the end value fails, the variable was already prepared and has to be undone here,
  // since the block below is skipped.
  if (ok && !(ok = PreWriteOutRec(endValue, kScNoType))) AfterWriteOutRec(v);
  if (ok) {
    WriteCommand(opCompare);
    WriteByte(dir == KW_to ? scLessEqual : scGreaterEqual);
    WriteOutRec(b, false);
    WriteOutRec(v, false);
    if (!WriteOutRec(endValue, true)) {
      InternalError("0000F");
      ok = false;
    }
    AfterWriteOutRec(endValue);
    AfterWriteOutRec(v);
  }
  // Allocated inside the loop, so it must go before the exit jump: both the way out and the next
  // round then find the same temporaries in place.
  if (castTemp != nullptr) DisposeStackReg(castTemp);
  if (!ok) {
    DisposeStackReg(b);
    return false;
  }
  const uint32_t exitJump = WriteJumpPlaceholder(opJumpIfFalse);
  WriteOutRec(b, false);
  const TLoopState saved = BeginLoop();
  if (!ProcessSub(tOneLiner, FCurrProcNo, FCurrProc)) {
    EndLoop(saved, kScNoPosition, kScNoPosition);
    DisposeStackReg(b);
    return false;
  }
  // CONTINUE jumps here and not to the loop start, as it would otherwise skip the step and test
  // the same counter value again.
  const uint32_t step = static_cast<uint32_t>(FCurrProc->Data.size());
  v = var.V;
  if (!PreWriteOutRec(v, kScNoType)) {
    EndLoop(saved, kScNoPosition, kScNoPosition);
    DisposeStackReg(b);
    return false;
  }
  WriteCommand(opCalculate);
  WriteByte(dir == KW_to ? scAdd : scSubtract);
  WriteOutRec(v, false);
  TScRVariant one;
  one.FType = varType;
  const int width = ScConstantValueWidth(base);
  // Builds the constant 1 in the width of the variable's base type, lowest byte first: a width of
  // 2 gives 01 00. Four bytes are used if no positive width is reported.
  one.Value.assign(static_cast<size_t>(width > 0 ? width : 4), '\0');
  one.Value[0] = 1;
  WriteByte(okConstant);
  WriteVariant(one);
  AfterWriteOutRec(v);
  WriteCommand(opGoto);
  WriteLong(static_cast<uint32_t>(loop - (FCurrProc->Data.size() + 4)));
  const uint32_t end = static_cast<uint32_t>(FCurrProc->Data.size());
  PatchJump(exitJump, end, kSlotOperandSize);
  EndLoop(saved, end, step);
  DisposeStackReg(b);
  return !HasInvalidJumps(loop, end);
}

bool TScPascalCompiler::ProcessCase() {
  FParser->Next();
  TValueGuard selector(calc(KW_of));
  if (selector.V == nullptr) return false;
  if (FParser->CurrTokenID() != KW_of) {
    MakeError("", ecOfExpected, "");
    return false;
  }
  FParser->Next();
  const uint32_t selType = GetTypeNo(selector.V);
  // The selector is calculated once into this slot, and every arm compares against the slot, so
  // side effects of the selector happen a single time.
  TScValue* s = AllocStackReg(selType);
  if (!WriteCalculation(selector.V, s)) {
    DisposeStackReg(s);
    return false;
  }
  TScValue* b = AllocStackReg(GetBooleanType(tlUsed));
  const uint32_t start = static_cast<uint32_t>(FCurrProc->Data.size());
  std::string exits;  // u32 per arm: the position after its goto's placeholder
  auto fail = [&]() {
    DisposeStackReg(b);
    DisposeStackReg(s);
    return false;
  };
  while (FParser->CurrTokenID() != KW_end) {
    if (FParser->CurrTokenID() == KW_else) {
      FParser->Next();
      if (!ProcessSub(tOneLiner, FCurrProcNo, FCurrProc)) return fail();
      if (FParser->CurrTokenID() == TK_SemiColon) FParser->Next();
      if (FParser->CurrTokenID() != KW_end) {
        MakeError("", ecEndExpected, "");
        return fail();
      }
      break;
    }
    TScValue* label = calc(TK_Colon);
    if (label == nullptr) return fail();
    // selector = label, as an expression of its own.
    auto* sel = new TScValue;
    // Each arm needs its own node for the slot, because the expression built below is disposed of
    // at the end of the arm while the slot itself lives until the CASE ends.
    sel->FType = vkVariable;
    sel->Address = s->Address;
    sel->DPos = selector.V->DPos;
    TValueGuard node(new TScValue);
    node.V->FType = vkExpression;
    node.V->DPos = label->DPos;
    node.V->SubItems = NewNodeList<TCalc_Item>();
    auto* li = new TCalc_Item;
    li->OutRec = sel;
    node.V->SubItems->Add(li);
    auto* op = new TCalc_Item;
    op->C = true;
    op->calcCmd = 15;
    node.V->SubItems->Add(op);
    // The label joins the expression before the colon is checked, so the failure returns below
    // leave its disposal to the guard.
    auto* ri = new TCalc_Item;
    ri->OutRec = label;
    node.V->SubItems->Add(ri);
    if (FParser->CurrTokenID() != TK_Colon) {
      MakeError("", ecColonExpected, "");
      return fail();
    }
    FParser->Next();
    node.V->frestype = GetResultType(sel, label, 15);
    if (node.V->frestype == kScNoType) {
      MakeError("", ecTypeMismatch, "")->Position = label->DPos;
      return fail();
    }
    if (!WriteCalculation(node.V, b)) return fail();
    const uint32_t next = WriteJumpPlaceholder(opJumpIfFalse);
    WriteOutRec(b, false);
    if (!ProcessSub(tifOneliner, FCurrProcNo, FCurrProc)) return fail();
    // A finished arm leaves through a goto to the end of the CASE. That position is unknown until
    // all arms are compiled, so it is collected in exits and patched after the loop.
    exits += U32Bytes(WriteJumpPlaceholder(opGoto));
    // Patched after the arm's goto is written, so that a failed comparison lands behind it, at the
    // next arm, the ELSE part or the end.
    PatchJump(next, static_cast<uint32_t>(FCurrProc->Data.size()), kSlotOperandSize);
    if (FParser->CurrTokenID() == TK_SemiColon) FParser->Next();
  }
  FParser->Next();  // END
  const uint32_t end = static_cast<uint32_t>(FCurrProc->Data.size());
  for (size_t i = 0; i + 4 <= exits.size(); i += 4) PatchJump(GetU32(exits, i), end, 0);
  // Matched and unmatched paths meet at this position with both temporaries still allocated, so
  // releasing them once serves every path.
  DisposeStackReg(b);
  DisposeStackReg(s);
  return !HasInvalidJumps(start, end);
}

// Statements nest through this wrapper, which bounds the recursion: it fails if EnterNesting
// refuses another level, and otherwise leaves the level again whatever ProcessBlock returned.
bool TScPascalCompiler::ProcessSub(TSubOptType FType, uint32_t ProcNo, TScProcedure* Proc) {
  if (!EnterNesting(nkStatement, FParser->GetCurrTokenPos())) return false;
  const bool ok = ProcessBlock(FType, ProcNo, Proc);
  LeaveNesting(nkStatement);
  return ok;
}

// Compiles statements until the terminator that FType allows. One-statement blocks stop after a
// single statement. Apart from procedure bodies, which consume their END and the token after it, a
// block leaves END, UNTIL or ELSE for its caller.
bool TScPascalCompiler::ProcessBlock(TSubOptType FType, uint32_t ProcNo, TScProcedure* Proc) {
  TScProcedure* const savedProc = FCurrProc;
  const uint32_t savedNo = FCurrProcNo;
  FCurrProc = Proc;
  FCurrProcNo = ProcNo;
  if (FType == tMainBegin || FType == tProcBegin) {
    FJumpCheckBlocks.clear();
    FJumpCheckProc = Proc;
    // Each procedure body starts outside any loop.
    FBreakOffsets = nullptr;
    FContinueOffsets = nullptr;
  }
  // Every return goes through here so that the caller's procedure becomes current again.
  auto done = [&](bool Result) {
    // A procedure's code is complete: it counts towards the compile's size
    // while the next procedures are compiled.
    if (FType == tMainBegin || FType == tProcBegin) FFinishedCode += Proc->Data.size();
    FCurrProc = savedProc;
    FCurrProcNo = savedNo;
    return Result;
  };
  const bool oneLiner = FType == tOneLiner || FType == tifOneliner;
  // Steps over BEGIN. The other kinds start on their first statement, as their callers have
  // already consumed the keyword.
  if (FType == tMainBegin || FType == tProcBegin || FType == tSubBegin) FParser->Next();
  for (;;) {
    if (!WithinCompileLimit()) return done(false);
    bool ended = false;  // a one-statement block is complete
    switch (FParser->CurrTokenID()) {
      case KW_begin:
        if (!ProcessSub(tSubBegin, ProcNo, Proc)) return done(false);
        FParser->Next();  // its END
        ended = true;
        break;
      case KW_if:
        if (!ProcessIf()) return done(false);
        ended = true;
        break;
      case KW_for:
        if (!ProcessFor()) return done(false);
        ended = true;
        break;
      case KW_while:
        if (!ProcessWhile()) return done(false);
        ended = true;
        break;
      case KW_repeat:
        if (!ProcessRepeat()) return done(false);
        ended = true;
        break;
      case KW_case:
        if (!ProcessCase()) return done(false);
        ended = true;
        break;
      case KW_Goto:
        if (!ProcessGoto()) return done(false);
        ended = true;
        break;
      case TK_Identifier:
        // Labels are looked up before other identifiers. A label does not set ended, so in a
        // one-statement block the statement after the colon still belongs to that block.
        if (FindLabel(std::string(FParser->GetToken())) >= 0) {
          if (!ProcessLabelDef()) return done(false);
        } else {
          if (!ProcessIdentifier()) return done(false);
          ended = true;
        }
        break;
      case KW_break:
      case KW_Continue: {
        std::vector<uint32_t>* list = FParser->CurrTokenID() == KW_break ? FBreakOffsets : FContinueOffsets;
        // The lists exist only between BeginLoop and EndLoop, so a null pointer means that no loop
        // encloses the statement.
        if (list == nullptr) {
          MakeError("", ecNotInLoop, "");
          return done(false);
        }
        // Temporaries of a CASE inside the loop are left behind by the jump.
        for (uint32_t n = FCurrProc->ProcVars.Count(); n > FLoopTempBase; --n) WriteCommand(opPop);
        list->push_back(WriteJumpPlaceholder(opGoto));
        FParser->Next();
        ended = true;
        break;
      }
      case KW_exit:
        WriteCommand(opReturn);
        FParser->Next();
        break;
      case TK_SemiColon:
        FParser->Next();
        ended = true;
        break;
      case KW_end:
        // A REPEAT body can end only with UNTIL, just as UNTIL below is accepted by no other kind
        // of block.
        if (FType == tRepeat) {
          MakeError("", ecIdentifierExpected, "");
          return done(false);
        }
        if (FType == tMainBegin || FType == tProcBegin) {
          // Running off the end of a body must return, so the instruction is written even if the
          // last statement was an EXIT.
          WriteCommand(opReturn);
          FParser->Next();
          if (FType == tMainBegin && FParser->CurrTokenID() != TK_Period) {
            MakeError("", ecPeriodExpected, "");
            return done(false);
          }
          if (FType == tProcBegin && FParser->CurrTokenID() != TK_SemiColon) {
            MakeError("", ecSemicolonExpected, "");
            return done(false);
          }
          FParser->Next();
        }
        return done(true);
      case KW_until:
        if (FType != tRepeat) {
          MakeError("", ecIdentifierExpected, "");
          return done(false);
        }
        return done(true);
      case KW_else:
        // Only a THEN part or a CASE arm may be cut short by ELSE; their callers find it as the
        // current token and go on from there.
        if (FType != tifOneliner) {
          MakeError("", ecIdentifierExpected, "");
          return done(false);
        }
        return done(true);
      case TK_EOF:
        MakeError("", ecUnexpectedEndOfFile, "");
        return done(false);
      default:
        MakeError("", ecIdentifierExpected, "");
        return done(false);
    }
    if (oneLiner && ended) return done(true);
  }
}
