// fm_extension_entry.cpp -- "Install File Manager Ext" and "Remove File Manager Ext": the
// [Addons] entry of "winfile.ini" that makes the File Manager load TK53FM.DLL.
#include <string>

#include "manager/common/shared_routines.h"
#include "manager/dialogs/dialogs.h"

namespace {
constexpr char kSection[] = "Addons";
constexpr char kKey[] = "Tamrik Extension";
constexpr char kFile[] = "winfile.ini";
}  // namespace

int InstallFileManagerExtension() {
  std::string module = ProgramModulePath();
  size_t slash = module.rfind('\\');
  std::string folder = slash == std::string::npos ? std::string() : module.substr(0, slash);
  std::string library = folder + "\\TK53FM.DLL";
  WritePrivateProfileStringA(kSection, kKey, library.c_str(), kFile);
  return 1;
}

int RemoveFileManagerExtension() {
  WritePrivateProfileStringA(kSection, kKey, nullptr, kFile);
  return 1;
}
