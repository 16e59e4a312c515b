// tar_engine.h -- the engine's top: opening it for a run, which hands the layers below what they
// reach up through, and the operation that a mode word picks.
#pragma once

#include <cstdint>

#include "installer/engine/host/tar_context.h"

// Opens the engine for the calling thread and returns its context: the engine is closed first
// (tarFini), the measuring objects are made, the context is reset with empty pattern lists and
// the ZIP archive class is registered. The lower layers get what they call up through: the
// message layer's printer for Malloc, the archive layer's keeping for the context, and the copy
// stream maker for the ZIP class.
TAR_CONTEXT* tarObject();

// Dispatches by mode class. archive: a file name (none: the context's archive_name), or with
// kOpTree the catalogue node (a TREE_DIR_OBJ) whose selected members are extracted. For create,
// copy or move, and exec the archive names what is written: a new ZIP archive, the destination
// folder, nothing. Update: extra is the update option (tar_update.h). Mode class 0 (the update
// pipeline's own passes, 0xE01 and 0x802): extra is the pass object (a TARSUGARCOM), which opens
// each volume (its tar_open) and takes each member (its on_name).
void tar_operation(const char* archive, char** arguments, uint32_t mode, void* extra);
