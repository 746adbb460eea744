#pragma once
// The root object and the engine's general error, shared by every subsystem.
#include <stdexcept>
#include <string>

// The engine's general error. Raised only for the few failures that callers are meant
// to catch ("Iterator no longer valid", "Error reading out of EOF", ...).
class EEngineError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Root of every object that a map holds as a value (and of the map's key objects).
class TObject {
 public:
  virtual ~TObject() = default;
  // The object's class name as written in error messages ("tString", "TFileItem").
  std::string ClassName() const;
};
