# Cross build of the 64-bit flavour (the host and the shim, for 64-bit Java)
# with mingw-w64, GCC's posix thread model, as the 32-bit tree is built (see
# mingw-i686.cmake): the deliverables are built without exceptions, so the
# threads runtime is not linked into them; the test programs need it.
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(ULVANE_MINGW_TRIPLET x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
