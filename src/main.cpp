// The program's entry point. Start-up, the main loop and shut-down grow here as the
// engine's subsystems land; for now it opens the log and closes it again.
#include "platform/logger.h"

int main(int argc, char** argv) {
  InitializeLogger(argc > 0 ? argv[0] : "scrivel");
  LogStatus("The engine's start-up sequence is not built yet; exiting", "Initialization");
  UninitializeLogger();
  return 0;
}
