// tk53intl_main.cpp -- the entry point of the archive manager TK53INTL.
#include <windows.h>

#include "manager/frame/startup.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR tail, int show) { return RunManager(instance, tail, show); }
