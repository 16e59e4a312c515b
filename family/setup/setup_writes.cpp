// setup_writes.cpp -- what setup writes once the family is unpacked: the shell's defaults, the
// shell extension and associations, the tool paths and the browser's viewers, the installed
// application key, the Program Manager items and the uninstall entry. Every step is best-effort.
#include <windows.h>
#include <ddeml.h>

#include <string>

#include "family/core/family_rules.h"
#include "family/setup/setup_state.h"
#include "viewer/modules/common/module_paths.h"

using namespace tk::family;

namespace kvsetup {
namespace {

// Records the finished installation in INI files, the registry and Program Manager. RunSetup calls
// the public functions one after another once InstallDir is final, and they share no other state
// in memory. The small helpers hide failures: a value that cannot be read comes back empty, and
// most write results are ignored. FindToolPaths and ConfigureBrowserViewers work together through
// DU32.INI, where the first stores what the second reads back, so the order of the writes matters
// there.
std::string WindowsFolder() {
  char dir[MAX_PATH] = "";
  GetWindowsDirectoryA(dir, sizeof dir);
  return dir;
}

std::string Du32Ini() { return tk::viewer::AppendBackslash(WindowsFolder()) + "DU32.INI"; }

// A missing key and an empty value both give "", which the callers take as not set.
std::string ReadIni(const char* section, const char* key, const std::string& file) {
  char buf[MAX_PATH] = "";
  GetPrivateProfileStringA(section, key, "", buf, sizeof buf, file.c_str());
  return buf;
}

// Creates (or opens) the key and sets one string value; false when the key cannot be made.
bool SetString(HKEY root, const std::string& key, const std::string& name, const std::string& data) {
  HKEY k;
  if (RegCreateKeyA(root, key.c_str(), &k) != ERROR_SUCCESS) return false;
  // An empty name writes the key's default value. The size includes the terminating zero, as
  // REG_SZ data requires. The result is not checked, so true speaks for the key alone.
  RegSetValueExA(k, name.empty() ? nullptr : name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                 DWORD(data.size() + 1));
  RegCloseKey(k);
  return true;
}

std::string ShortInstallFolder() {
  char shortpath[MAX_PATH] = "";
  DWORD n = GetShortPathNameA(InstallDir, shortpath, sizeof shortpath);
  // GetShortPathName returns 0 on failure, for instance when the folder does not exist, and the
  // needed size when the buffer is too small. The long path is used in both cases.
  std::string s = (n && n < sizeof shortpath) ? shortpath : InstallDir;
  return tk::viewer::AppendBackslash(s);
}

void RegisterShellExtension() {
  for (const ClassesRow& r : ShellExtensionRows(InstallDir)) SetString(HKEY_CLASSES_ROOT, r.key, r.name, r.data);
}

// The browser's viewer settings, in its own INI file in the Windows folder; its program file
// is never written.
void ConfigureBrowserViewers() {
  std::string du32 = Du32Ini();
  std::string www = ReadIni("Lumbra", "wwwpath", du32);
  std::string name = BrowserIniName(www);
  if (name.empty()) return;
  std::string ini = tk::viewer::AppendBackslash(WindowsFolder()) + name;
  if (www.find("NETSCAPE") != std::string::npos) {
    WritePrivateProfileStringA("Viewers", "application\\octet-stream",
                               (std::string(InstallDir) + "\\ZA32.EXE").c_str(), ini.c_str());
    return;
  }
  struct Type {
    const char* key;
    const char* type;
    const char* suffix;
  } types[] = {{"zippath", "application/zip", ".ZIP"},
               {"lhapath", "application/lzh", ".LZH"},
               {"gzpath", "application/gz", ".GZ"}};
  for (const Type& t : types) {
    // A type is set up only if its tool has a path in DU32.INI. FindToolPaths fills in zippath and
    // lhapath before this runs, but not gzpath, so .GZ needs an entry that was already there.
    if (ReadIni("Lumbra", t.key, du32).empty()) continue;
    int slot = FindViewerSlot(
        [&](int n) {
          char buf[51] = "";
          GetPrivateProfileStringA("Viewers", ("TYPE" + std::to_string(n)).c_str(), "", buf, sizeof buf, ini.c_str());
          return std::string(buf);
        },
        t.type);
    // GetPrivateProfileString strips enclosing quotes, so the lambda above reads such an entry
    // back as the bare type.
    std::string quoted = std::string("\"") + t.type + "\"";
    WritePrivateProfileStringA("Viewers", ("TYPE" + std::to_string(slot)).c_str(), quoted.c_str(), ini.c_str());
    WritePrivateProfileStringA("Viewers", t.type, BrowserViewerCommand(InstallDir).c_str(), ini.c_str());
    WritePrivateProfileStringA("Suffixes", t.type, t.suffix, ini.c_str());
  }
}

// With a null path SearchPath uses the system's own search order, which includes PATH. A result
// too long for buf counts as not found, and found is then left alone.
bool Search(const char* program, std::string* found) {
  char buf[275] = "";
  char* part = nullptr;
  DWORD n = SearchPathA(nullptr, program, nullptr, sizeof buf, buf, &part);
  if (n == 0 || n >= sizeof buf) return false;
  *found = buf;
  return true;
}

HDDEDATA CALLBACK DdeCallback(UINT, UINT, HCONV, HSZ, HSZ, HDDEDATA, ULONG_PTR, ULONG_PTR) { return nullptr; }

}  // namespace

void WriteShellDefaults() {
  std::string ini = WindowsFolder() + "\\KORVEL.INI";
  const char* rows[][2] = {{"overtype", "FALSE"},     {"DOSinWindow", "TRUE"},    {"showinactives", "FALSE"},
                           {"UseComspec", "FALSE"},   {"AliasesCaseSens", "TRUE"}, {"scandrives", "c"}};
  for (const auto& r : rows) WritePrivateProfileStringA("TindleShell Params", r[0], r[1], ini.c_str());
}

void RegisterAssociations() {
  RegisterShellExtension();
  for (const ClassesRow& r : AssociationRows(ShortInstallFolder())) {
    // A row whose key cannot be made is skipped, unless it is marked last_rows: then the remaining
    // rows are given up too.
    if (!SetString(HKEY_CLASSES_ROOT, r.key, r.name, r.data) && r.last_rows) return;
  }
}

void FindToolPaths() {
  std::string ini = Du32Ini();
  std::string found;
  // A path already in the INI is kept, and the search is not made. The same holds for the two
  // tools below.
  if (ReadIni("Lumbra", "zippath", ini).empty() && Search("PKZIP.EXE", &found)) {
    std::string folder = FolderOfFound(found);
    WritePrivateProfileStringA("Lumbra", "zippath", folder.c_str(), ini.c_str());
    HANDLE f = CreateFileA((folder + "PKZIP.EXE").c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f != INVALID_HANDLE_VALUE) {
      FILETIME created, local;
      SYSTEMTIME date = {};
      bool ok = GetFileTime(f, &created, nullptr, nullptr) && FileTimeToLocalFileTime(&created, &local) &&
                FileTimeToSystemTime(&local, &date);
      CloseHandle(f);
      // Judged by the local year of the file's creation time: 1993 gives "1", 1992 gives "0". If
      // the time cannot be read, ver2 is not written.
      if (ok) WritePrivateProfileStringA("Lumbra", "ver2", date.wYear > 1992 ? "1" : "0", ini.c_str());
    }
  }
  if (ReadIni("Lumbra", "lhapath", ini).empty() && Search("LHA.EXE", &found))
    WritePrivateProfileStringA("Lumbra", "lhapath", FolderOfFound(found).c_str(), ini.c_str());
  if (ReadIni("Lumbra", "wwwpath", ini).empty() && (Search("MOSAIC.EXE", &found) || Search("NETSCAN.EXE", &found))) {
    // Has to be written first, because ConfigureBrowserViewers reads wwwpath back from the INI.
    // Unlike the other two entries it holds the program's full path, not its folder.
    WritePrivateProfileStringA("Lumbra", "wwwpath", found.c_str(), ini.c_str());
    ConfigureBrowserViewers();
  }
}

int WriteInstalledAppKey() {
  SetString(HKEY_LOCAL_MACHINE, "Software\\Mirrane\\installedApps\\Lumbra", "Install Directory", InstallDir);
  return 1;
}

void CreateProgramItems() {
  DWORD instance = 0;
  if (DdeInitializeA(&instance, DdeCallback, APPCMD_CLIENTONLY, 0) != DMLERR_NO_ERROR) return;
  HSZ service = DdeCreateStringHandleA(instance, "PROGMAN", CP_WINANSI);
  // One string serves as both service and topic. Without a running partner conv is null, and the
  // items are skipped.
  HCONV conv = DdeConnect(instance, service, service, nullptr);
  DdeFreeStringHandle(instance, service);
  if (conv) {
    for (const std::string& c : ProgramManagerCommands(InstallDir)) {
      HDDEDATA data = DdeCreateDataHandle(instance, reinterpret_cast<LPBYTE>(const_cast<char*>(c.c_str())),
                                          DWORD(c.size() + 1), 0, nullptr, 0, 0);
      // A length of -1 tells DDEML that the first argument is a data handle, not a buffer. Each
      // command is synchronous and waits at most 1000 milliseconds; a failed one does not stop the
      // next.
      if (data) DdeClientTransaction(reinterpret_cast<LPBYTE>(data), DWORD(-1), conv, nullptr, 0, XTYP_EXECUTE, 1000, nullptr);
    }
    DdeDisconnect(conv);
  }
  DdeUninitialize(instance);
}

void WriteUninstallEntry() {
  const std::string key = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Korvel Gold";
  HKEY k;
  // Tries the key once up front, so that neither value is attempted when it cannot be made.
  if (RegCreateKeyA(HKEY_LOCAL_MACHINE, key.c_str(), &k) != ERROR_SUCCESS) return;
  RegCloseKey(k);
  SetString(HKEY_LOCAL_MACHINE, key, "DisplayName", "Korvel Gold for Win 32");
  SetString(HKEY_LOCAL_MACHINE, key, "UninstallString", tk::viewer::AppendBackslash(InstallDir) + "KVGUN.EXE");
}

}  // namespace kvsetup
