// What the desktop toolkit keeps to the end of the process, which the leak checker cannot follow:
// fontconfig, which it shares with the font layer (once the toolkit has started, fontconfig is not
// freed at exit), and its D-Bus connection.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\nleak:libdbus-1.so\n"; }
