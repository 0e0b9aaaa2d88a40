// An include within one level: the sound engine uses the script engine beside it.
#include "textscript/lexer.h"
