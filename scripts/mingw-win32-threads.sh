#!/bin/sh
# Compiler and linker launcher for the deliverables (host/, shim/, uninstall/):
# swaps the posix-thread mingw-w64 driver for the win32-thread one. The posix
# model's static runtime (winpthread) imports GetTickCount64 and
# AddVectoredExceptionHandler, which Windows 2000 does not have; the win32
# model's runtime imports only what Windows 2000 exports. Test programs keep
# the posix model, since GoogleTest needs std::mutex.
compiler=$1
shift
case "$compiler" in
  *-posix) exec "${compiler%-posix}-win32" "$@" ;;
  *) exec "$compiler" "$@" ;;
esac
