/*
 * Turns an object's run-time type into a readable class name.
 */
#include "platform/base_object.h"

#include <cstdlib>
#include <cxxabi.h>
#include <typeinfo>

std::string TObject::ClassName() const {
  const char* mangled = typeid(*this).name();
  int status = 0;
  char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
  std::string name = (status == 0 && demangled != nullptr) ? demangled : mangled;
  // The demangled text is malloc memory owned here; null is allowed.
  std::free(demangled);
  return name;
}
