// Stand-in until the constant folder lands with the declarations side.
#include "script/compiler/compiler.h"

bool TScPascalCompiler::PreCalc(TScList* Types, TScRVariant* Left, TScRVariant* Right, uint8_t Cmd,
                                uint32_t Position) {
  (void)Types;
  (void)Left;
  (void)Right;
  (void)Cmd;
  MakeError("", ecInternalError, "PreCalc")->Position = Position;
  return false;
}
