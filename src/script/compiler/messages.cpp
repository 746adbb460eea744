/*
 * Turns a compiler message record into a single line of log text. The message type picks both the
 * bracketed prefix and the one table in which the code is looked up, so a code has meaning only
 * together with its type. The tables are plain switches without shared state, and each call builds
 * a new string from the record, which is left unchanged.
 */
#include "script/compiler/messages.h"

namespace {
// Param is inserted as it stands, and only by the cases that name it; for the others it is
// dropped. An empty Param still leaves its quotes or brackets, as in "Unknown type ''".
std::string ErrorText(uint8_t Code, const std::string& Param) {
  switch (Code) {
    case ecUnknownIdentifier: return "Unknown identifier '" + Param + "'";
    case ecIdentifierExpected: return "Identifier expected";
    case ecCommentError: return "Comment error";
    case ecStringError: return "String error";
    case ecCharError: return "Char error";
    case ecSyntaxError: return "Syntax error";
    case ecUnexpectedEndOfFile: return "Unexpected end of file";
    case ecSemicolonExpected: return "Semicolon (';') expected";
    case ecBeginExpected: return "'BEGIN' expected";
    case ecPeriodExpected: return "period ('.') expected";
    case ecDuplicateIdentifier: return "Duplicate identifier '" + Param + "'";
    case ecColonExpected: return "colon (':') expected";
    case ecUnknownType: return "Unknown type '" + Param + "'";
    case ecCloseRoundExpected: return "Close round expected";
    case ecTypeMismatch: return "Type mismatch";
    case ecInternalError: return "Internal error (" + Param + ")";
    case ecAssignmentExpected: return "Assignment expected";
    case ecThenExpected: return "'THEN' expected";
    case ecDoExpected: return "'DO' expected";
    case ecNoResult: return "No result";
    case ecOpenRoundExpected: return "open round ('(')expected";
    case ecCommaExpected: return "comma (',') expected";
    case ecToExpected: return "'TO' expected";
    case ecIsExpected: return "is ('=') expected";
    case ecOfExpected: return "'OF' expected";
    case ecCloseBlockExpected: return "Close block(']') expected";
    case ecVariableExpected: return "Variable Expected";
    case ecStringExpected: return "String Expected";
    case ecEndExpected: return "'END' expected";
    case ecUnSetLabel: return "Label '" + Param + "' not set";
    case ecNotInLoop: return "Not in a loop";
    case ecInvalidJump: return "Invalid jump";
    case ecOpenBlockExpected: return "Open Block ('[') expected";
    case ecWriteOnlyProperty: return "Write-only property";
    case ecReadOnlyProperty: return "Read-only property";
    case ecClassTypeExpected: return "Class type expected";
    // The caller supplies the whole wording here, so an empty Param leaves nothing after the
    // prefix.
    case ecCustomError: return Param;
    case ecDivideByZero: return "Divide by Zero";
    case ecMathError: return "Math Error";
    // Code is a plain byte, so a new error code without a case above still compiles and ends up
    // here, losing its Param.
    default: return "Unknown error";
  }
}

std::string HintText(uint8_t Code, const std::string& Param) {
  switch (Code) {
    case ehVariableNotUsed: return "Variable '" + Param + "' never used";
    case ehFunctionNotUsed: return "Function '" + Param + "' never used";
    case ehCustomHint: return Param;
    default: return "Unknown hint";
  }
}

std::string WarningText(uint8_t Code, const std::string& Param) {
  switch (Code) {
    case ewCustomWarning: return Param;
    default: return "Unknown warning";
  }
}
}  // namespace

// For example, an error with an empty module name, code ecInternalError and Param "00013" gives
// "[Error] : Internal error (00013)".
std::string ScMessageToString(const TScPascalCompilerMessage& Msg) {
  switch (Msg.MessageType) {
    case ptError: return "[Error] " + Msg.ModuleName + ": " + ErrorText(Msg.Code, Msg.Param);
    case ptHint: return "[Hint] " + Msg.ModuleName + ": " + HintText(Msg.Code, Msg.Param);
    case ptWarning: return "[Warning] " + Msg.ModuleName + ": " + WarningText(Msg.Code, Msg.Param);
    // An unlisted type has no table to consult, so module name, code and Param are all left out.
    default: return "Unknown message";
  }
}
