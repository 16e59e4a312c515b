// dynazip_calls.h -- the entries of DUNZIP32.DLL and DZIP32.DLL and the callbacks their records
// name, as Win32 callers bind and call them.
#pragma once

#include <windows.h>

#include "viewer/link/dynazip_records.h"

namespace tk::dynazip {

using DunzipEntry = int(WINAPI*)(DunzipCommand* command);
using DzipEntry = int(WINAPI*)(DzipCommand* command);

// (file name or null, percent, user data) -> 0.
using MinorStatusProc = int(WINAPI*)(const char* name, int percent, void* data);
// (status text, two arguments not used) -> nonzero asks DynaZip to stop.
using MajorStatusProc = int(WINAPI*)(const char* text, int unused1, int unused2);
// (message code, box style, two not used, text, one not used, user data) -> the box's answer.
using MessageProc = int(WINAPI*)(int code, UINT style, int unused1, int unused2, const char* text, int unused3,
                                 void* data);

template <class F>
F CallbackOf(Ptr32 p) {
  return reinterpret_cast<F>(static_cast<uintptr_t>(p));
}
inline Ptr32 PtrOf(const void* p) { return static_cast<Ptr32>(reinterpret_cast<uintptr_t>(p)); }
template <class F>
Ptr32 PtrOfProc(F f) {
  return static_cast<Ptr32>(reinterpret_cast<uintptr_t>(f));
}
inline const char* TextOf(Ptr32 p) { return reinterpret_cast<const char*>(static_cast<uintptr_t>(p)); }

}  // namespace tk::dynazip
