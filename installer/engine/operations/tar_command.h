// tar_command.h -- the command interpreter: a command template's $ codes expanded for one
// file, and the decision between the engine's internal commands and the words that only the
// system's command interpreter knows.
#pragma once

#include <cstddef>

struct FindRecord;

// Expands the template in command (size bytes, cut to fit) in place for the file at path:
// $d its folder, $n its name, $p its full path, $r its path without drive and leading
// separator, $$ one "$"; "$" with any other character is dropped. "." elements leave the full
// and the relative path. 1 when a $d, $n, $p or $r was replaced, else 0 (the caller then
// appends the quoted file name).
int tar_expand_command(char* command, size_t size, const char* path);

// True when word is one of the system command interpreter's built-in words (any letter case).
bool tar_is_interpreter_word(const char* word);

// What running command would start: out (size bytes) receives the interpreter named by
// COMSPEC when the command's first word is an interpreter word, else it is left empty. The
// program's one internal command has an empty name and no handler, so every command counts as
// handled: 1 when an internal command took it (always, here).
int tar_command_owner(const char* command, char* out, size_t size);

// Runs one command line for a found entry: "[cmd] %s\n" when verbose; returns 0.
int tar_run_command(const char* command, const FindRecord* found);
