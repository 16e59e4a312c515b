// win32_util.h -- small helpers of the Win32 tests: scratch folders, files and the engines.
#pragma once

#include <windows.h>

#include <string>

namespace testutil {

// A fresh, empty folder under the build's scratch folder.
std::string ScratchDir(const std::string& name);
void WriteFile(const std::string& path, const std::string& bytes);
std::string ReadFile(const std::string& path);
bool Exists(const std::string& path);
// The folder of this test program, where the engine libraries are built.
std::string ProgramFolder();
std::string CurrentDirectory();

}  // namespace testutil
