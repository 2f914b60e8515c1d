# Cross-compiling for 64-bit Windows with mingw-w64. The product is 32-bit; this build runs the
# same sources under Wine on machines whose kernel cannot run 32-bit code.
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(TOOLCHAIN_PREFIX x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake)
