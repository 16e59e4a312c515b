#!/usr/bin/env python3
"""old_windows_imports.py OBJDUMP FILE... -- fails when a file imports a call, or a DLL, that
the first Windows 95 or NT 3.51 lacks. A missing import keeps a program from loading at all, so
such a call must be looked up at run time, with a fallback, or not used.

Prints each file's imports from the kept lists (none, when it passes)."""
import re
import subprocess
import sys

# Calls that Windows 95 or NT 3.51 lack (their A and W forms are meant as well).
MISSING_CALLS = {
    # kernel32
    "AddVectoredExceptionHandler", "RemoveVectoredExceptionHandler",  # XP
    "GetTickCount64",  # Vista
    "IsDebuggerPresent", "TryEnterCriticalSection", "SwitchToThread", "SignalObjectAndWait",
    "InterlockedCompareExchange", "InterlockedExchangeAdd", "CancelIo", "ReadDirectoryChanges",
    "FindFirstFileEx", "GetFileAttributesEx", "CopyFileEx", "CreateWaitableTimer",  # NT 4 / 98
    "GetFileSizeEx", "SetFilePointerEx", "GetLongPathName", "GetDiskFreeSpaceEx",
    "GetModuleHandleEx", "InitializeCriticalSectionAndSpinCount", "MoveFileWithProgress",
    "ReplaceFile", "CreateHardLink", "GlobalMemoryStatusEx", "GetVolumePathName",
    "GetSystemWindowsDirectory", "GetComputerNameEx", "GetConsoleWindow",
    "GetFileInformationByHandleEx", "SetFileInformationByHandle",  # 2000 and later
    "GetProcessAffinityMask", "SetProcessAffinityMask", "GetHandleInformation",
    "SetHandleInformation",  # NT only: none on Windows 95
    "CreateToolhelp32Snapshot", "Process32First", "Process32Next", "Module32First",
    "Module32Next",  # Windows 95 only: none on NT 3.51 (nor NT 4)
    # user32
    "TrackMouseEvent", "GetAncestor", "MonitorFromWindow", "MonitorFromPoint", "MonitorFromRect",
    "GetMonitorInfo", "EnumDisplayMonitors", "SendInput", "AnimateWindow", "FlashWindowEx",
    "GetWindowInfo", "GetComboBoxInfo", "GetLastInputInfo", "SetLayeredWindowAttributes",
    "UpdateLayeredWindow", "PrintWindow", "GetGUIThreadInfo", "AllowSetForegroundWindow",
    "LockSetForegroundWindow", "RegisterDeviceNotification",
    # shell32
    "SHGetFolderPath", "SHGetFolderLocation", "SHGetSpecialFolderPath", "SHGetKnownFolderPath",
    "SHCreateDirectoryEx",
}

# DLLs that neither system has (later systems, or Internet Explorer, brought them).
MISSING_DLLS = {
    "SHLWAPI.DLL", "SHFOLDER.DLL", "MSIMG32.DLL", "UXTHEME.DLL", "DWMAPI.DLL", "GDIPLUS.DLL",
    "PSAPI.DLL", "USERENV.DLL", "WTSAPI32.DLL", "DBGHELP.DLL",
}


def imports(objdump, path):
    out = subprocess.run([objdump, "-p", path], capture_output=True, text=True)
    if out.returncode != 0:
        raise SystemExit(f"{path}: {objdump} failed: {out.stderr.strip()}")
    table = {}
    dll = None
    for line in out.stdout.splitlines():
        m = re.match(r"\s*DLL Name: (\S+)", line)
        if m:
            dll = m.group(1).upper()
            table.setdefault(dll, [])
            continue
        m = re.match(r"\t[0-9a-f]+\t +\d+ +([A-Za-z_][\w@?$]*)$", line)
        if m and dll:
            table[dll].append(m.group(1))
    if "KERNEL32.DLL" not in table or not table["KERNEL32.DLL"]:
        raise SystemExit(f"{path}: no import table read (no kernel32 imports found)")
    return table


def missing(name):
    base = name.split("@")[0]
    return any(base == c or base == c + "A" or base == c + "W" for c in MISSING_CALLS)


def main():
    if len(sys.argv) < 3:
        raise SystemExit(__doc__)
    objdump, files = sys.argv[1], sys.argv[2:]
    bad = 0
    for path in files:
        table = imports(objdump, path)
        found = [f"{dll} (the whole DLL)" for dll in table if dll in MISSING_DLLS]
        found += [f"{dll} {name}" for dll, names in table.items() for name in names if missing(name)]
        count = sum(len(v) for v in table.values())
        print(f"{path}: {count} imports from {len(table)} DLLs" + (": " + ", ".join(found) if found else ""))
        bad += len(found)
    if bad:
        print(f"{bad} imports that Windows 95 or NT 3.51 lack")
        return 1
    print(f"{len(files)} files, none imports a call that Windows 95 or NT 3.51 lack")
    return 0


if __name__ == "__main__":
    sys.exit(main())
