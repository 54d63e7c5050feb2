# Cross build of the 32-bit Windows programs with mingw-w64, GCC's posix thread
# model: the compiler every program of this tree is built with. Its threads
# runtime (winpthread, which needs Vista) is only linked in by C++ exception
# handling, and the deliverables are built without exceptions (see the top
# CMakeLists.txt), so they import only what Windows 2000 has; the test
# programs need std::mutex for GoogleTest, which only this model has.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(ULVANE_MINGW_TRIPLET i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
