// The names under which the tests look for the console control shim.
#pragma once

constexpr const char* kShimFile = "UlvaneServiceConsoleHandler.dll";
constexpr const char* kDecoratedName = "_Java_pernhalt_tools_WindowsServiceHandler_InstallServiceConsoleHandler@8";
constexpr const char* kUndecoratedName = "Java_pernhalt_tools_WindowsServiceHandler_InstallServiceConsoleHandler";

typedef long(__stdcall* NativeMethod)(void* environment, void* classOrObject);
