#pragma once
// The shape of the host function table. One row per host function (its upper-case
// dispatch name, its prototype text and its handler) drives the three places that
// must agree: the compiler's declarations, the executer's registrations and the
// run-time dispatch. A row's handler is a plain C++ function wrapped by HostRow,
// which reads the script's arguments by the C++ parameter types and writes the C++
// result into the script's result cell, so script API functions keep ordinary
// signatures and game code calls them directly.
//
// Kinds that cross: string (std::string), integer (int32_t), single (float),
// byte (uint8_t: the low 8 bits of the value), boolean (bool: any non-zero byte is
// true; a true result is stored as 255, so that the script's bitwise `not` makes it
// false).
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

class TScPascalCompiler;
class TScExec;
struct TScVariant;

// One host call as a handler sees it: the arguments by position, read as their
// declared kinds, and the result cell (none for a procedure).
class THostCall {
 public:
  THostCall(const std::string& Name, const std::vector<TScVariant*>& Params, TScVariant* Res)
      : FName(Name), FParams(Params), FRes(Res) {}

  const std::string& Name() const { return FName; }
  // Argument I (0 is the first declared parameter). A missing argument throws
  // std::out_of_range, which the bridge logs.
  std::string String(size_t I) const;
  int32_t Integer(size_t I) const;
  float Single(size_t I) const;
  uint8_t Byte(size_t I) const;
  bool Boolean(size_t I) const;
  // The result; ignored for a procedure.
  void SetString(const std::string& V);
  void SetInteger(int32_t V);
  void SetSingle(float V);
  void SetByte(uint8_t V);
  void SetBoolean(bool V);

 private:
  const TScVariant& Arg(size_t I) const;
  const std::string& FName;
  const std::vector<TScVariant*>& FParams;
  TScVariant* FRes;
};

using THostHandler = void (*)(THostCall& Call);

// How one C++ type crosses: its code in a handler signature, its reader and writer.
// Codes: 's' string, 'i' integer, 'f' single, 'b' byte, 'o' boolean, 'v' no result.
template <typename T>
struct THostKind;
template <>
struct THostKind<void> {
  static constexpr char Code = 'v';
};
template <>
struct THostKind<std::string> {
  static constexpr char Code = 's';
  static std::string Read(const THostCall& C, size_t I) { return C.String(I); }
  static void Write(THostCall& C, const std::string& V) { C.SetString(V); }
};
template <>
struct THostKind<int32_t> {
  static constexpr char Code = 'i';
  static int32_t Read(const THostCall& C, size_t I) { return C.Integer(I); }
  static void Write(THostCall& C, int32_t V) { C.SetInteger(V); }
};
template <>
struct THostKind<float> {
  static constexpr char Code = 'f';
  static float Read(const THostCall& C, size_t I) { return C.Single(I); }
  static void Write(THostCall& C, float V) { C.SetSingle(V); }
};
template <>
struct THostKind<uint8_t> {
  static constexpr char Code = 'b';
  static uint8_t Read(const THostCall& C, size_t I) { return C.Byte(I); }
  static void Write(THostCall& C, uint8_t V) { C.SetByte(V); }
};
template <>
struct THostKind<bool> {
  static constexpr char Code = 'o';
  static bool Read(const THostCall& C, size_t I) { return C.Boolean(I); }
  static void Write(THostCall& C, bool V) { C.SetBoolean(V); }
};

// The handler of a plain function F: arguments in declaration order, the result
// written only after F returned (a handler that throws leaves the cell as it was).
template <auto F>
struct THostAdapter;
template <typename R, typename... A, R (*F)(A...)>
struct THostAdapter<F> {
  static void Call(THostCall& C) { Invoke(C, std::index_sequence_for<A...>{}); }
  // The result code, then one code per parameter.
  static constexpr char Signature[] = {THostKind<R>::Code, THostKind<std::remove_cvref_t<A>>::Code..., '\0'};

 private:
  template <size_t... I>
  static void Invoke(THostCall& C, std::index_sequence<I...>) {
    if constexpr (std::is_void_v<R>) {
      F(THostKind<std::remove_cvref_t<A>>::Read(C, I)...);
    } else {
      THostKind<R>::Write(C, F(THostKind<std::remove_cvref_t<A>>::Read(C, I)...));
    }
  }
};

// One host function.
struct THostFunction {
  const char* Name;       // the dispatch name: the declared name in upper case
  const char* Prototype;  // the declaration text, as the scripts' compiler reads it
  THostHandler Handler;   // null: declared for the compiler only, never registered
  const char* Signature;  // the handler's kinds (THostAdapter); null when it takes the call as it comes
};

// A row whose handler is the plain function F.
template <auto F>
constexpr THostFunction HostRow(const char* Name, const char* Prototype) {
  return THostFunction{Name, Prototype, &THostAdapter<F>::Call, THostAdapter<F>::Signature};
}
// A row that is declared but not registered: a script calling it compiles, and its
// container then fails to load.
constexpr THostFunction HostRowDeclaredOnly(const char* Name, const char* Prototype) {
  return THostFunction{Name, Prototype, nullptr, nullptr};
}

// A table of rows with its three uses.
class THostFunctionTable {
 public:
  explicit THostFunctionTable(std::span<const THostFunction> Rows);

  std::span<const THostFunction> Rows() const { return FRows; }
  // Declares every row from its prototype text, in table order, for the running
  // compile. A prototype that cannot be read declares nothing.
  void Declare(TScPascalCompiler* Compiler) const;
  // Registers the dispatch name of every row that has a handler.
  void Register(TScExec* Exec) const;
  // The registered row of that exact name, or null.
  const THostFunction* Find(const std::string& Name) const;
  // Calls the handler of Name once; a name without a registered row changes nothing.
  void Dispatch(const std::string& Name, const std::vector<TScVariant*>& Params, TScVariant* Res) const;

 private:
  std::span<const THostFunction> FRows;
  std::unordered_map<std::string_view, const THostFunction*> FByName;
};
