// tar_options.h -- the engine's option parser (one state for the program) and the time column
// of a listing; the totals under a listing (TAR_TOTALS, tar_context.h) are printed here too.
#pragma once

#include <cstdint>
#include <cstdio>

#include "installer/engine/archive/tarfile.h"
#include "installer/engine/base/osdep.h"

// The option parser's state.
struct TarOptionState {
  int index = 1;                 // the next argument
  int position = 0;              // inside the current argument, 0 at its start
  const char* argument = nullptr;  // the last option's argument
  int print_errors = 1;
  int reordered = 0;
  int code = 0;      // the last option's code
  char name[64] = "";  // and its name as given
};
extern TarOptionState tar_options;

// The next option of argv (argc entries) by the option string: letters, each followed by ":" when it takes
// an argument, and quoted long options ("code|name" or "code|name:", the code a number when it
// begins with a digit, the separator any one character). The first call with more than one
// argument moves the options and their arguments in front of the other arguments (from index
// 1). Returns the option's code; -1 at the end of the options (the end of argv, a null entry,
// an argument that does not begin with "-" or "/", a lone "-" or "/", or "--" or "//", which
// is consumed); '?' for an unknown option or a missing argument (errno 22).
int tgetopt(int argc, char** argv, const char* options);
// Index 1, no argument, errors printed, not reordered.
void tgetopt_reset();

// "MM-DD-YY   HH:MM:SSa\t" of a listing's time column: the hour modulo 12, "a" below 13 o'clock.
void tartime_print(const TARTIME* time, FILE* stream);
