// Declarations: the predefined types, host prototypes and host types, and the
// script's TYPE, VAR and LABEL blocks and procedure headers.
#include <algorithm>
#include <memory>
#include <unordered_set>
#include <vector>

#include "script/bytecode/opcodes.h"
#include "script/compiler/compiler.h"
#include "script/compiler/literals.h"

namespace {
const std::string kResultName = "RESULT";

// An error at the current token of P (FParser or a private tokenizer).
bool ErrorAt(TScPascalCompiler& C, const TScPascalParser* P, TScPascalCompilerError E,
             const std::string& Param = std::string()) {
  C.MakeError("", E, Param)->Position = P->GetCurrTokenPos();
  return false;
}

// The same, for the type readers, which answer kScNoType on failure.
uint32_t TypeError(TScPascalCompiler& C, const TScPascalParser* P, TScPascalCompilerError E,
                   const std::string& Param = std::string()) {
  ErrorAt(C, P, E, Param);
  return kScNoType;
}

template <class T>
uint32_t IndexOf(const TScList<T>* L, const void* Item) {
  for (uint32_t i = 0; i < L->Count(); ++i)
    if (L->GetItem(i) == Item) return i;
  return kScNoType;
}

std::string Le32(uint32_t V) {
  std::string s(4, '\0');
  for (int i = 0; i < 4; ++i) s[i] = static_cast<char>((V >> (8 * i)) & 0xFFu);
  return s;
}

bool Contains(const std::vector<std::string>& Names, const std::string& Name) {
  for (const std::string& n : Names)
    if (n == Name) return true;
  return false;
}

// A script procedure or a host function the script has already called.
bool NamesProcedure(const TScPascalCompiler& C, const std::string& Name) {
  return C.FindProcedure(Name) != kScNoType;
}

bool NamesLocal(TScProcedure* Proc, const std::string& Name, uint32_t Hash) { return Proc->FindLocal(Name, Hash) >= 0; }

bool NamesLabel(TScProcedure* Proc, const std::string& Name, uint32_t Hash) { return Proc->FindLabel(Name, Hash) >= 0; }

// Parameter names of a declaration string, without their mode characters.
std::vector<std::string> ParamNames(const std::string& Decl) {
  std::vector<std::string> names;
  std::string rest = Decl;
  GRFW(rest);
  while (!rest.empty()) {
    std::string mode = GRFW(rest);
    GRFW(rest);
    if (!mode.empty()) names.push_back(mode.substr(1));
  }
  return names;
}

// The names of one variable declaration, in order. A long list (hundreds of
// locals declared at once) finds its names through a set, so that checking each
// new name against the earlier ones does not grow with the square of the list.
class TNameGroup {
 public:
  bool Contains(const std::string& Name) const {
    return FNames.size() < kScanned ? ::Contains(FNames, Name) : FSet.count(Name) != 0;
  }
  void Add(const std::string& Name) {
    FNames.push_back(Name);
    if (FNames.size() == kScanned) FSet.insert(FNames.begin(), FNames.end());
    else if (FNames.size() > kScanned) FSet.insert(Name);
  }
  const std::vector<std::string>& Names() const { return FNames; }

 private:
  static constexpr size_t kScanned = 16;
  std::vector<std::string> FNames;
  std::unordered_set<std::string> FSet;
};

// Variable rule: RESULT, an available type, a procedure, a constant, a name
// earlier in the same declaration, then the globals (Proc nullptr) or the
// procedure's locals. Locals may repeat a global's or a parameter's name.
bool IsVarDuplicate(const TScPascalCompiler& C, const std::string& Name, const TNameGroup& Earlier,
                    TScProcedure* Proc) {
  if (Name == kResultName || C.FindAvailableType(Name) != kScNoType || NamesProcedure(C, Name) ||
      C.FindConstant(Name) != kScNoType || Earlier.Contains(Name))
    return true;
  return Proc == nullptr ? C.FindGlobal(Name) != kScNoType : NamesLocal(Proc, Name, MakeHash(Name));
}

// PROCEDURE or FUNCTION [ (params) ] [ : result ]: a procedural type. The
// signature is kept in available numbering, with its parameter names.
uint32_t ReadProceduralType(TScPascalCompiler& C, const std::string& Name, TScPascalParser* P) {
  bool isFunction = P->CurrTokenID() == KW_function;
  P->Next();
  auto typeByName = [&](uint32_t& Out) {
    if (P->CurrTokenID() != TK_Identifier) return ErrorAt(C, P, ecIdentifierExpected);
    const std::string name(P->GetToken());
    Out = C.FindAvailableType(name);
    if (Out == kScNoType) return ErrorAt(C, P, ecUnknownType, name);
    P->Next();
    return true;
  };
  std::string params;
  if (P->CurrTokenID() == TK_OpenRound) {
    P->Next();
    if (P->CurrTokenID() == TK_CloseRound) {
      P->Next();
    } else {
      for (;;) {
        char mode = '@';
        if (P->CurrTokenID() == KW_const) {
          P->Next();
        } else if (P->CurrTokenID() == KW_var) {
          mode = '!';
          P->Next();
        }
        std::vector<std::string> group;
        for (;;) {
          if (P->CurrTokenID() != TK_Identifier) return TypeError(C, P, ecIdentifierExpected);
          group.emplace_back(P->GetToken());
          P->Next();
          if (P->CurrTokenID() != TK_Comma) break;
          P->Next();
        }
        if (P->CurrTokenID() != TK_Colon) return TypeError(C, P, ecColonExpected);
        P->Next();
        uint32_t t;
        if (!typeByName(t)) return kScNoType;
        for (const std::string& n : group) params += std::string(" ") + mode + n + " " + IntToStr(static_cast<int32_t>(t));
        if (P->CurrTokenID() == TK_SemiColon) {
          P->Next();
        } else if (P->CurrTokenID() == TK_CloseRound) {
          P->Next();
          break;
        } else {
          return TypeError(C, P, ecSemicolonExpected);
        }
      }
    }
  }
  std::string decl = "-1";
  if (isFunction) {
    if (P->CurrTokenID() != TK_Colon) return TypeError(C, P, ecColonExpected);
    P->Next();
    uint32_t t;
    if (!typeByName(t)) return kScNoType;
    decl = IntToStr(static_cast<int32_t>(t));
  }
  TScType* t = C.AddType(Name, btProc);
  t->Ext = reinterpret_cast<uintptr_t>(new TScProceduralType{decl + params});
  return C.FAvailableTypes->Count() - 1;
}

// ( A, B, C ): an enumeration; each name becomes a constant of its ordinal.
uint32_t ReadEnumeration(TScPascalCompiler& C, const std::string& Name, TScPascalParser* P) {
  TScType* t = C.AddType(Name, btEnum);
  uint32_t no = C.FAvailableTypes->Count() - 1;
  P->Next();
  for (uint32_t ordinal = 0;; ++ordinal) {
    if (P->CurrTokenID() != TK_Identifier) return TypeError(C, P, ecIdentifierExpected);
    std::string value(P->GetToken());
    if (C.IsDuplicate(value)) return TypeError(C, P, ecDuplicateIdentifier, value);
    C.AddConstant(value, no)->Value.Value = Le32(ordinal);
    t->Ext = ordinal;
    P->Next();
    if (P->CurrTokenID() == TK_CloseRound) {
      P->Next();
      return no;
    }
    if (P->CurrTokenID() != TK_Comma) return TypeError(C, P, ecCloseRoundExpected);
    P->Next();
  }
}

// ARRAY OF type: a dynamic array. An anonymous one reuses an array type of the
// same element: a used one first, else an unused available one.
uint32_t ReadArray(TScPascalCompiler& C, const std::string& Name, TScPascalParser* P) {
  P->Next();
  if (P->CurrTokenID() != KW_of) return TypeError(C, P, ecOfExpected);
  P->Next();
  uint32_t element = C.ReadType("", P);
  if (element == kScNoType) return TypeError(C, P, ecUnknownIdentifier, std::string(P->GetToken()));
  if (Name.empty()) {
    const TScType* et = C.FAvailableTypes->ItemAs<TScType>(element);
    if (et->Used) {
      uint32_t usedElement = IndexOf(C.FUsedTypes, et);
      for (uint32_t i = 0; i < C.FUsedTypes->Count(); ++i) {
        const TScType* t = C.FUsedTypes->ItemAs<TScType>(i);
        if (t->BaseType == btArray && t->Ext == usedElement) return IndexOf(C.FAvailableTypes, t);
      }
    }
    for (uint32_t i = 0; i < C.FAvailableTypes->Count(); ++i) {
      const TScType* t = C.FAvailableTypes->ItemAs<TScType>(i);
      if (t->BaseType == btArray && !t->Used && t->Ext == element) return i;
    }
  }
  C.AddType(Name, btArray)->Ext = element;
  return C.FAvailableTypes->Count() - 1;
}

// RECORD field: type; ... END. The type is made only once every field has read,
// so a failed declaration leaves nothing behind but the fields it frees.
uint32_t ReadRecord(TScPascalCompiler& C, const std::string& Name, TScPascalParser* P) {
  P->Next();
  std::vector<std::unique_ptr<TScRecordType>> fields;
  for (;;) {
    if (P->CurrTokenID() != TK_Identifier) return TypeError(C, P, ecIdentifierExpected);
    auto field = std::make_unique<TScRecordType>();
    field->FieldName = P->GetToken();
    field->FieldNameHash = MakeHash(field->FieldName);
    for (const auto& f : fields)
      if (f->FieldNameHash == field->FieldNameHash && f->FieldName == field->FieldName)
        return TypeError(C, P, ecDuplicateIdentifier, field->FieldName);
    P->Next();
    if (P->CurrTokenID() != TK_Colon) return TypeError(C, P, ecColonExpected);
    P->Next();
    field->FType = C.ReadType("", P);
    if (field->FType == kScNoType) return TypeError(C, P, ecUnknownIdentifier, std::string(P->GetToken()));
    if (P->CurrTokenID() != TK_SemiColon) return TypeError(C, P, ecSemicolonExpected);
    P->Next();
    fields.push_back(std::move(field));
    if (P->CurrTokenID() == KW_end) {
      P->Next();
      break;
    }
  }
  TScType* t = C.AddType(Name, btRecord);
  t->RecordSubVals = new TScList<TScRecordType>();
  uint32_t size = 0;
  for (auto& f : fields) {
    f->RealFieldOffset = size;
    size += C.FAvailableTypes->ItemAs<TScType>(f->FType)->TypeSize;
    t->RecordSubVals->Add(f.release());
  }
  t->TypeSize = size;
  return C.FAvailableTypes->Count() - 1;
}

// An existing type by name; an alias stands for the type it names.
uint32_t ReadNamedType(TScPascalCompiler& C, const std::string& Name, TScPascalParser* P) {
  std::string typeName(P->GetToken());
  uint32_t n = C.FindAvailableType(typeName);
  if (n == kScNoType) return TypeError(C, P, ecUnknownType, typeName);
  TScType* real = TScPascalCompiler::GetTypeCopyLink(C.FAvailableTypes->ItemAs<TScType>(n));
  P->Next();
  if (Name.empty()) return IndexOf(C.FAvailableTypes, real);
  TScType* alias = C.AddType(Name, btTypeCopy);
  alias->TypeSize = 0;
  alias->Ext = reinterpret_cast<uintptr_t>(real);
  return C.FAvailableTypes->Count() - 1;
}
}  // namespace

bool TScPascalCompiler::IsDuplicate(const std::string& Name) const {
  if (FProcs == nullptr) return false;
  std::string upper = FastUpperCase(Name);
  return upper == kResultName || FindAvailableType(upper) != kScNoType || NamesProcedure(*this, upper) ||
         FindGlobal(upper) != kScNoType || FindConstant(upper) != kScNoType;
}

void TScPascalCompiler::DefineStandardTypes() {
  if (FProcs == nullptr) return;
  AddType("BYTE", btU8);
  AddType("BOOLEAN", btU8);
  AddConstant("TRUE", 1)->Value.Value = std::string(1, '\1');
  AddConstant("FALSE", 1)->Value.Value = std::string(1, '\0');
  AddType("CHAR", btChar);
  AddType("SHORTINT", btS8);
  AddType("WORD", btU16);
  AddType("SMALLINT", btS16);
  TScType* longint = AddType("LONGINT", btS32);
  TScType* integer = AddType("INTEGER", btTypeCopy);
  integer->TypeSize = 0;
  integer->Ext = reinterpret_cast<uintptr_t>(longint);
  TScType* longword = AddType("LONGWORD", btU32);
  TScType* cardinal = AddType("CARDINAL", btTypeCopy);
  cardinal->TypeSize = 0;
  cardinal->Ext = reinterpret_cast<uintptr_t>(longword);
  AddType("STRING", btString);
  AddType("PCHAR", btString)->Ext = 1;
  AddType("SINGLE", btSingle);
  AddType("DOUBLE", btDouble);
  AddType("EXTENDED", btExtended);
  AddType("VARIANT", btVariant);
  AddType("TVARIANTARRAY", btArray)->Ext = FAvailableTypes->Count() - 1;  // array of VARIANT
  AddType("INT64", btS64);
  // The ASSIGNED form of the expression compiler calls this; its name cannot be
  // written in a script.
  if (TScRegProc* assigned = AddFunction("function Assigned(I: Longint): Boolean;")) {
    assigned->Name = "!ASSIGNED";
    assigned->NameHash = MakeHash(assigned->Name);
  }
}

namespace {
// Reads a prototype text into its shape, with its types still as names; false
// when the text is no prototype.
bool ParsePrototype(const std::string& Proto, TScPrototypeShape& Shape) {
  TScPascalParser p;
  TScParserError e;
  if (!p.SetText(Proto, e)) return false;
  Shape.IsFunction = p.CurrTokenID() == KW_function;
  if (!Shape.IsFunction && p.CurrTokenID() != KW_procedure) return false;
  p.Next();
  if (p.CurrTokenID() != TK_Identifier) return false;
  Shape.Name = p.GetToken();
  p.Next();
  if (p.CurrTokenID() == TK_OpenRound) {
    p.Next();
    if (p.CurrTokenID() == TK_CloseRound) {
      p.Next();
    } else {
      for (;;) {
        TScPrototypeShape::TGroup group;
        if (p.CurrTokenID() == KW_const) {
          p.Next();
        } else if (p.CurrTokenID() == KW_var) {
          group.Mode = '!';
          p.Next();
        }
        for (;;) {
          if (p.CurrTokenID() != TK_Identifier) return false;
          group.Names.emplace_back(p.GetToken());
          p.Next();
          if (p.CurrTokenID() != TK_Comma) break;
          p.Next();
        }
        if (p.CurrTokenID() != TK_Colon) return false;
        p.Next();
        if (p.CurrTokenID() != TK_Identifier) return false;
        group.TypeName = p.GetToken();
        p.Next();
        Shape.Groups.push_back(std::move(group));
        if (p.CurrTokenID() == TK_SemiColon) {
          p.Next();
        } else if (p.CurrTokenID() == TK_CloseRound) {
          p.Next();
          break;
        } else {
          // Texts that break off after an unknown type are refused all the same.
          Shape.BrokenAfterGroups = true;
          return true;
        }
      }
    }
  }
  // A procedure's text ends here, even when a result type follows.
  if (Shape.IsFunction) {
    if (p.CurrTokenID() != TK_Colon) {
      Shape.BrokenAfterGroups = true;
      return true;
    }
    p.Next();
    if (p.CurrTokenID() != TK_Identifier) {
      Shape.BrokenAfterGroups = true;
      return true;
    }
    Shape.ResultTypeName = p.GetToken();
  }
  return true;
}
}  // namespace

TScRegProc* TScPascalCompiler::AddFunction(const std::string& Proto) {
  if (FProcs == nullptr) return nullptr;
  // Hosts declare the same texts on every compile: each text is read once and
  // its shape kept; only its type names are looked up again, since the types a
  // compile knows may differ.
  std::pair<const std::string, TScPrototypeShape>* entry = nullptr;
  if (FShapeCursor < FShapeOrder.size() && FShapeOrder[FShapeCursor]->first == Proto) {
    entry = FShapeOrder[FShapeCursor++];
  } else {
    auto found = FPrototypeShapes.find(Proto);
    if (found == FPrototypeShapes.end()) {
      TScPrototypeShape shape;
      shape.Valid = ParsePrototype(Proto, shape);
      shape.Order = FShapeOrder.size();
      shape.NameHash = MakeHash(shape.Name);
      found = FPrototypeShapes.emplace(Proto, std::move(shape)).first;
    }
    entry = &*found;
    // The order grows while a compile declares past its end (a text declared
    // twice stands there twice), within a bound for hosts whose order keeps
    // changing; elsewhere the cursor goes on from where the text first stood.
    if (FShapeCursor == FShapeOrder.size() && FShapeOrder.size() < 2 * FPrototypeShapes.size() + 64) {
      FShapeOrder.push_back(entry);
      FShapeCursor = FShapeOrder.size();
    } else {
      FShapeCursor = entry->second.Order + 1;
    }
  }
  TScPrototypeShape& shape = entry->second;
  if (!shape.Valid) return nullptr;
  // The type numbers of this compile, in the order the declaration uses them.
  uint32_t types[64];
  size_t typeCount = 0;
  const size_t wanted = shape.Groups.size() + (shape.IsFunction ? 1 : 0);
  const bool fits = wanted <= sizeof(types) / sizeof(types[0]);
  for (const TScPrototypeShape::TGroup& group : shape.Groups) {
    const uint32_t t = FindAvailableType(group.TypeName);
    if (t == kScNoType) return nullptr;
    if (fits) types[typeCount++] = t;
  }
  if (shape.BrokenAfterGroups) return nullptr;
  uint32_t result = kScNoType;
  if (shape.IsFunction) {
    result = FindAvailableType(shape.ResultTypeName);
    if (result == kScNoType) return nullptr;
    if (fits) types[typeCount++] = result;
  }
  if (!fits || !shape.HasLastDecl || shape.LastTypes.size() != typeCount ||
      !std::equal(shape.LastTypes.begin(), shape.LastTypes.end(), types)) {
    std::string params;
    for (const TScPrototypeShape::TGroup& group : shape.Groups) {
      const std::string number = IntToStr(static_cast<int32_t>(FindAvailableType(group.TypeName)));
      for (const std::string& n : group.Names) {
        params += ' ';
        params += group.Mode;
        params += n;
        params += ' ';
        params += number;
      }
    }
    std::string decl = shape.IsFunction ? IntToStr(static_cast<int32_t>(result)) : "-1";
    shape.LastDecl = decl + params;
    shape.HasLastDecl = true;
    if (fits) shape.LastTypes.assign(types, types + typeCount);
    else shape.LastTypes.clear();
  }
  std::unique_ptr<TScRegProc> rp = std::move(shape.Spare);
  if (rp == nullptr) rp = std::make_unique<TScRegProc>();
  rp->Name = shape.Name;
  rp->NameHash = shape.NameHash;
  rp->Decl = shape.LastDecl;
  rp->FExportName = true;
  rp->ImportDecl.clear();
  rp->Home = &shape;
  FRegProcs->Add(rp.get());
  return rp.release();
}

TScType* TScPascalCompiler::AddTypeS(const std::string& Name, const std::string& Decl) {
  if (FProcs == nullptr) return nullptr;
  // Hosts declare the same type texts on every compile: each text is tokenized
  // once and read again from its first token (reading leaves the tokens as they
  // are). A bounded number of texts is kept; others are tokenized each time.
  TScPascalParser local;
  TScPascalParser* p = nullptr;
  auto found = FTypeTextTokens.find(Decl);
  if (found != FTypeTextTokens.end()) {
    p = found->second.get();
    if (p == nullptr) return nullptr;  // the text does not tokenize
  } else {
    TScParserError e;
    const bool ok = local.SetText(Decl, e);
    if (FTypeTextTokens.size() < kMaxTypeTexts) {
      auto kept = ok ? std::make_unique<TScPascalParser>() : nullptr;
      if (kept != nullptr) kept->FTokens = std::move(local.FTokens);
      p = FTypeTextTokens.emplace(Decl, std::move(kept)).first->second.get();
    } else {
      p = &local;
    }
    if (!ok) return nullptr;
  }
  p->FCurrToken = 0;
  // Errors in a host's type text are not the script's: drop their messages.
  uint32_t messages = FMessages->Count();
  uint32_t n = ReadType(FastUpperCase(Name), p);
  while (FMessages->Count() > messages) {
    delete FMessages->ItemAs<TScPascalCompilerMessage>(FMessages->Count() - 1);
    FMessages->Delete(FMessages->Count() - 1);
  }
  return n == kScNoType ? nullptr : FAvailableTypes->ItemAs<TScType>(n);
}

uint32_t TScPascalCompiler::ReadType(const std::string& Name, TScPascalParser* Parser) {
  if (FProcs == nullptr) return kScNoType;
  if (!EnterNesting(nkType, Parser->GetCurrTokenPos())) return kScNoType;
  const uint32_t t = ReadTypeExpression(Name, Parser);
  LeaveNesting(nkType);
  return t;
}

uint32_t TScPascalCompiler::ReadTypeExpression(const std::string& Name, TScPascalParser* Parser) {
  switch (Parser->CurrTokenID()) {
    case KW_procedure:
    case KW_function: return ReadProceduralType(*this, Name, Parser);
    case TK_OpenRound: return ReadEnumeration(*this, Name, Parser);
    case KW_array: return ReadArray(*this, Name, Parser);
    case KW_record: return ReadRecord(*this, Name, Parser);
    case TK_Identifier: return ReadNamedType(*this, Name, Parser);
    default: return TypeError(*this, Parser, ecIdentifierExpected);
  }
}

bool TScPascalCompiler::DoTypeBlock() {
  FParser->Next();
  for (;;) {
    if (FParser->CurrTokenID() != TK_Identifier) return ErrorAt(*this, FParser, ecIdentifierExpected);
    std::string name(FParser->GetToken());
    uint32_t position = FParser->GetCurrTokenPos();
    if (IsDuplicate(name)) return ErrorAt(*this, FParser, ecDuplicateIdentifier, name);
    FParser->Next();
    if (FParser->CurrTokenID() != TK_Equal) return ErrorAt(*this, FParser, ecIsExpected);
    FParser->Next();
    uint32_t t = ReadType(name, FParser);
    if (t == kScNoType) return false;
    FAvailableTypes->ItemAs<TScType>(t)->DeclarePosition = position;
    if (FParser->CurrTokenID() != TK_SemiColon) return ErrorAt(*this, FParser, ecSemicolonExpected);
    FParser->Next();
    if (FParser->CurrTokenID() != TK_Identifier) return true;
  }
}

bool TScPascalCompiler::DoVarBlock(TScProcedure* Proc) {
  FParser->Next();
  for (;;) {
    TNameGroup names;
    for (;;) {
      if (FParser->CurrTokenID() != TK_Identifier) return ErrorAt(*this, FParser, ecIdentifierExpected);
      std::string name(FParser->GetToken());
      if (IsVarDuplicate(*this, name, names, Proc)) return ErrorAt(*this, FParser, ecDuplicateIdentifier, name);
      names.Add(name);
      FParser->Next();
      if (FParser->CurrTokenID() != TK_Comma) break;
      FParser->Next();
    }
    if (FParser->CurrTokenID() != TK_Colon) return ErrorAt(*this, FParser, ecColonExpected);
    FParser->Next();
    uint32_t t = ReadType("", FParser);
    if (t == kScNoType) return false;
    // Entered at once, so even an unused variable makes its type part of the output.
    uint32_t used = AT2UT(t);
    uint32_t position = FParser->GetCurrTokenPos();
    if (FParser->CurrTokenID() != TK_SemiColon) return ErrorAt(*this, FParser, ecSemicolonExpected);
    for (const std::string& name : names.Names()) {
      if (Proc == nullptr) {
        auto* v = new TScVar;
        v->Name = name;
        v->NameHash = MakeHash(name);
        v->FType = used;
        v->DeclarePosition = position;
        FVars->Add(v);
      } else {
        auto* v = new TScProcVar;
        v->VarName = name;
        v->NameHash = MakeHash(name);
        v->VarType = used;
        v->DeclarePosition = position;
        Proc->ProcVars.Add(v);
      }
    }
    FParser->Next();
    if (FParser->CurrTokenID() != TK_Identifier) return true;
  }
}

bool TScPascalCompiler::ProcessLabel(TScProcedure* Proc) {
  FParser->Next();
  std::vector<std::string> params = ParamNames(Proc->Decl);
  for (;;) {
    if (FParser->CurrTokenID() != TK_Identifier) return ErrorAt(*this, FParser, ecIdentifierExpected);
    std::string name(FParser->GetToken());
    uint32_t hash = MakeHash(name);
    if (name == kResultName || name == Proc->Name || IsDuplicate(name) || Contains(params, name) ||
        NamesLocal(Proc, name, hash) || NamesLabel(Proc, name, hash))
      return ErrorAt(*this, FParser, ecDuplicateIdentifier, name);
    Proc->FLabels.Add(Le32(kScUnplacedLabel) + Le32(hash) + name);
    FParser->Next();
    if (FParser->CurrTokenID() == TK_SemiColon) {
      FParser->Next();
      return true;
    }
    if (FParser->CurrTokenID() != TK_Comma) return ErrorAt(*this, FParser, ecCommaExpected);
    FParser->Next();
  }
}

bool TScPascalCompiler::ProcessFunction() {
  bool isFunction = FParser->CurrTokenID() == KW_function;
  FParser->Next();
  if (FParser->CurrTokenID() != TK_Identifier) return ErrorAt(*this, FParser, ecIdentifierExpected);
  std::string name(FParser->GetToken());
  uint32_t namePosition = FParser->GetCurrTokenPos();
  if (IsDuplicate(name)) return ErrorAt(*this, FParser, ecDuplicateIdentifier, name);
  FParser->Next();

  std::string params;
  std::vector<std::string> paramNames;
  if (FParser->CurrTokenID() == TK_OpenRound) {
    FParser->Next();
    for (;;) {
      char mode = '@';
      if (FParser->CurrTokenID() == KW_var) {
        mode = '!';
        FParser->Next();
      }
      std::vector<std::string> group;
      for (;;) {
        if (FParser->CurrTokenID() != TK_Identifier) return ErrorAt(*this, FParser, ecIdentifierExpected);
        std::string param(FParser->GetToken());
        if (param == kResultName || param == name || IsDuplicate(param) || Contains(paramNames, param) ||
            Contains(group, param))
          return ErrorAt(*this, FParser, ecDuplicateIdentifier, param);
        group.push_back(param);
        FParser->Next();
        if (FParser->CurrTokenID() != TK_Comma) break;
        FParser->Next();
      }
      if (FParser->CurrTokenID() != TK_Colon) return ErrorAt(*this, FParser, ecColonExpected);
      FParser->Next();
      uint32_t t = ReadType("", FParser);
      if (t == kScNoType) return false;
      std::string used = IntToStr(static_cast<int32_t>(AT2UT(t)));
      for (const std::string& param : group) {
        params += std::string(" ") + mode + param + " " + used;
        paramNames.push_back(param);
      }
      if (FParser->CurrTokenID() == TK_SemiColon) {
        FParser->Next();
      } else if (FParser->CurrTokenID() == TK_CloseRound) {
        FParser->Next();
        break;
      } else {
        return ErrorAt(*this, FParser, ecSemicolonExpected);
      }
    }
  }
  std::string decl = "-1";
  if (isFunction) {
    if (FParser->CurrTokenID() != TK_Colon) return ErrorAt(*this, FParser, ecColonExpected);
    FParser->Next();
    uint32_t t = ReadType("", FParser);
    if (t == kScNoType) return false;
    decl = IntToStr(static_cast<int32_t>(AT2UT(t)));
  }
  decl += params;
  if (FParser->CurrTokenID() != TK_SemiColon) return ErrorAt(*this, FParser, ecSemicolonExpected);
  FParser->Next();

  if (FParser->CurrTokenID() == KW_External) {
    FParser->Next();
    if (FParser->CurrTokenID() != TK_String) return ErrorAt(*this, FParser, ecStringExpected);
    std::string external = ScReadStringLiteral(*FParser);
    if (FParser->CurrTokenID() != TK_SemiColon) return ErrorAt(*this, FParser, ecSemicolonExpected);
    FParser->Next();
    // Only a resolver may accept an external procedure; the game installs none.
    if (FOnExternalProc && FOnExternalProc(this, decl, external)) return true;
    return ErrorAt(*this, FParser, ecCustomError);
  }

  auto* proc = new TScProcedure;
  proc->Name = name;
  proc->NameHash = MakeHash(name);
  proc->Decl = decl;
  proc->DeclarePosition = namePosition;
  FProcs->Add(proc);
  uint32_t procNo = FProcs->Count() - 1;

  if (FParser->CurrTokenID() == KW_Export) {
    FParser->Next();
    if (FParser->CurrTokenID() != TK_SemiColon) return ErrorAt(*this, FParser, ecSemicolonExpected);
    FParser->Next();
    proc->FExport = 1;
  }
  for (;;) {
    TScPasToken token = FParser->CurrTokenID();
    if (token == KW_begin) break;
    if (token == KW_var) {
      if (!DoVarBlock(proc)) return false;
    } else if (token == KW_Label) {
      if (!ProcessLabel(proc)) return false;
    } else {
      return ErrorAt(*this, FParser, ecBeginExpected);
    }
  }
  for (uint32_t i = 0; i < proc->ProcVars.Count(); ++i) {
    proc->Data += static_cast<char>(opPushType);
    proc->Data += Le32(proc->ProcVars.ItemAs<TScProcVar>(i)->VarType);
  }
  if (!ProcessSub(tProcBegin, procNo, proc)) return false;
  for (uint32_t i = 0; i < proc->ProcVars.Count(); ++i) {
    const TScProcVar* v = proc->ProcVars.ItemAs<TScProcVar>(i);
    if (!v->Used && !v->VarName.empty()) MakeHint("", ehVariableNotUsed, v->VarName)->Position = v->DeclarePosition;
  }
  if (isFunction && !proc->ResUsed) MakeHint("", ehVariableNotUsed, kResultName)->Position = namePosition;
  if (!ProcessLabelForwards(proc)) return false;
  // Nothing after the body reads its locals or labels.
  proc->ReleaseBodyTables();
  return true;
}
