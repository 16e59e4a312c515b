// rules_context.h -- the settings a command builder reads, made up for the rules tables.
#pragma once

#include <cstdint>
#include <string>

#include "manager/operations/core/command_rules.h"

namespace rules_test {

// The program directory as given and its work directory "<program>\TK5TEMP".
inline mgr::CommandContext Context(const std::string& program, uint32_t flags, bool view = false, bool old = false) {
  mgr::CommandContext c;
  c.flags = flags;
  c.view_progress = view;
  c.pkzip_is_old = old;
  c.program_dir = program;
  c.work_dir = program + "\\TK5TEMP";
  return c;
}

}  // namespace rules_test
