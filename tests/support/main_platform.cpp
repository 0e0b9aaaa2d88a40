#include "support/headless_reset.h"
#include "support/test_main.h"

int main(int argc, char** argv) { return TestSupport::RunAllTests(argc, argv, {&TestSupport::ResetHeadlessPlatform}); }
