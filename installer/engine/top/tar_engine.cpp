// tar_engine.cpp -- opening the engine, and the dispatch of an operation by its mode word.
#include "installer/engine/top/tar_engine.h"

#include "installer/engine/archive/tarfile.h"
#include "installer/engine/base/memory.h"
#include "installer/engine/host/tar_io.h"
#include "installer/engine/host/tar_msg.h"
#include "installer/engine/operations/tar_operation.h"
#include "installer/engine/operations/tar_passes.h"
#include "installer/engine/streams/zip_copy_stream.h"
#include "installer/engine/top/tar_add.h"
#include "installer/engine/top/tar_tree.h"
#include "installer/engine/top/tar_update.h"
#include "installer/engine/zip/ziptarfile.h"

namespace {

// Opens the engine for a run and routes each operation to the code that carries it out. tarObject
// hands the lower layers the functions they call upward, of which this printer is one, and then
// closes, rebuilds and resets the engine state. tar_operation turns the mode's class into a pass
// function and gives both to tar_run_operation. Tree extraction, update and add to an existing
// file leave that path early: the first goes to the catalogue node, the second to
// tar_update_archive, and the third calls tar_operation again with a new class.
void PrintMessage(const char* text) { tar_printf("%s", text); }

}  // namespace

TAR_CONTEXT* tarObject() {
  tar_set_memory_printer(PrintMessage);
  tar_set_archive_keeping({tar_delete_std_objects, tar_forget_std_objects, tar_free_names});
  zip_set_copy_stream_maker(zip_make_copy_stream);
  TAR_CONTEXT* c = tar_pEto();
  // Closing must precede tar_create_std_objects and tar_init_context, so that what they set up
  // belongs to this opening and is not torn down with the previous one.
  tarFini(c);
  tar_create_std_objects();
  tar_init_context(c);
  tobj_RegisterArchive(&ZIPTARFILE::class_record);
  return c;
}

void tar_operation(const char* archive, char** arguments, uint32_t mode, void* extra) {
  TAR_CONTEXT* c = tar_pEto();
  // Noted before the fallback below replaces a null archive. With kOpTree the pointer is cast to a
  // node, and the context's archive_name is plain text that must not reach that cast.
  bool named = archive != nullptr;
  if (!archive) archive = c->archive_name;
  if (c->flags & kCtxMode2000) mode |= 0x2000;
  tar_operation_begin();
  tar_pass_function pass = nullptr;
  // A TarAbort thrown at any depth below ends here. The nested calls under kOpAdd have their own
  // try, so an abort inside them is handled once, with the mode they were given.
  try {
    switch (mode & kOpClassMask) {
      case kOpCreate:
        pass = tar_add_pass;
        break;
      case kOpCopyMove:
        pass = tar_move_pass;
        break;
      case kOpExec:
        pass = tar_exec_pass;
        break;
      case kOpExtract:
      case kOpTest:
        c->volume_mode = 1;
        pass = tar_extract_pass;
        if ((mode & kOpTree) && !named) {  // a catalogue node must be given
          c->error_code = kTarInternal;
          if (!(mode & kOpQuiet)) tar_error(nullptr);
          return;
        }
        if (mode & kOpTree) {
          // The catalogue node runs the extraction of its selected members itself.
          TREE_DIR_OBJ* node = reinterpret_cast<TREE_DIR_OBJ*>(const_cast<char*>(archive));
          node->extract_selected(arguments, pass, mode | kOpKeepOpen);
          return;
        }
        break;
      case kOpAdd:
        if (tar_fileexist(archive)) {
          char question[TAR_PATH + 80];
          tar_format(question, sizeof question,
                     tar_message("%s exists, add selected files to existing archive ? [Y/N]", 0), archive);
          if (tar_ask_yn(question, nullptr)) {
            tar_operation(archive, arguments, (mode & ~kOpClassMask) | kOpUpdate, extra);
          } else {
            tar_operation(archive, arguments, mode - kOpUpdate, extra);  // a new archive
          }
          return;
        }
        pass = tar_add_pass;
        // Only the class bits change, so the caller's other options still apply to the create.
        mode = (mode & ~kOpClassMask) | kOpCreate;
        break;
      case kOpUpdate:
        // The extra value is the update option (9 or 10 add, 11 removes).
        tar_update_archive(archive, arguments, mode, uint32_t(reinterpret_cast<uintptr_t>(extra)));
        return;
      default:
        // The update pipeline's own passes (modes 0xE01 and 0x802): extra is the pass object,
        // whose on_name takes each member.
        if ((mode & kOpClassMask) != 0 || !extra) {
          c->error_code = kTarInternal;
          if (!(mode & kOpQuiet)) tar_error(nullptr);
          return;
        }
        pass = tar_update_member_callback;
        break;
    }
    tar_run_operation(archive, arguments, pass, mode, extra);
  } catch (const TarAbort&) {
    tar_operation_aborted(mode);
  }
}
