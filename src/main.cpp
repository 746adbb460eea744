// The program's entry point.
#include "core/app_main.h"

int main(int argc, char** argv) { return RunApplication(argc, argv); }
