// tar_pass.cpp -- the pass base's defaults and the callbacks that hand a pass object its work.
#include "installer/engine/operations/tar_pass.h"

#include "installer/engine/archive/tarfile.h"

// Gives pass objects their default behaviour and lets plain function pointers reach their virtual
// methods. Both callbacks cast extra back without a check, so it must have been passed as a
// TARSUGARCOM pointer, and they return the method's answer unchanged.
void TARSUGARCOM::set_result(uint32_t value, uint32_t) {
  result_set = true;
  if (keeps_results) result = value;
}

int TARSUGARCOM::on_file(const char*, FindRecord*) { return 1; }

TARFILE* TARSUGARCOM::tar_open(const char* name, int value, uint32_t mode, TAR_FILELIST* list, int32_t context_value) {
  return taropen(name, value, mode, list, context_value);
}

int tar_update_member_callback(void* extra, TARFILE* archive, TAR_FILE_STREAM* record, TarOperationRecord* op) {
  return static_cast<TARSUGARCOM*>(extra)->on_name(archive, record, op);
}

int tar_update_file_callback(void* extra, const char* path, FindRecord* found) {
  return static_cast<TARSUGARCOM*>(extra)->on_file(path, found);
}
