// The process entry of the cashier program.
#include <cstdio>
#include <exception>

#include "program/app_run.h"

int main() {
  try {
    zelkor::run_app();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "failed to run Zelkor POS: %s\n", error.what());
    std::fflush(stderr);
    return 101;
  }
}
