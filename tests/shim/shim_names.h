// The names under which the tests look for the console control shim.
#pragma once

constexpr const char* kShimFile = "UlvaneServiceConsoleHandler.dll";
constexpr const char* kDecoratedName = "_Java_pernhalt_tools_WindowsServiceHandler_InstallServiceConsoleHandler@8";
constexpr const char* kUndecoratedName = "Java_pernhalt_tools_WindowsServiceHandler_InstallServiceConsoleHandler";

// The name the JVM of this flavour looks for, and the other one, which the
// library must not export.
#ifdef _WIN64
constexpr const char* kExportName = kUndecoratedName;
constexpr const char* kOtherName = kDecoratedName;
#else
constexpr const char* kExportName = kDecoratedName;
constexpr const char* kOtherName = kUndecoratedName;
#endif

typedef long(__stdcall* NativeMethod)(void* environment, void* classOrObject);
