// tmsg.h -- the scrambled string table and the command shell.
#pragma once

#include <cstddef>

// The program's string table: u16 state mark (229 once unscrambled), u16 length in bytes,
// then, scrambled as stored, u16 count, u16 spare and u16 offsets of each string from the
// block's start, then the strings. Made at build time from tv_strings.txt.
extern unsigned char tar_string_table[];
constexpr unsigned kStringTableReady = 229;

// The address of string n. The first lookup unscrambles the table in place. A number past
// the table's count gives "".
const char* tar_get_table_string(unsigned char* table, unsigned n);

// Runs the program named by COMSPEC with no arguments and waits for it to end.
int run_command_shell();
