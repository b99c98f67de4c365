# The browser build: emscripten's toolchain (the web preset), the C libraries
# scripts/web.sh builds from Debian's sources into VELMORA_WEB_DEPS, and the
# header-only libraries from the machine's own packages. See docs/web.md.
set(VELMORA_WEB_DEPS "" CACHE PATH "The wasm libraries scripts/web.sh builds")
if(NOT VELMORA_WEB_DEPS OR NOT EXISTS "${VELMORA_WEB_DEPS}/lib/pkgconfig")
  message(FATAL_ERROR "VELMORA_WEB_DEPS must name the libraries scripts/web.sh builds (run scripts/web.sh)")
endif()
set(VELMORA_WEB_OUTPUT "${CMAKE_SOURCE_DIR}/build/web" CACHE PATH "Where the page and its files go")

list(PREPEND CMAKE_FIND_ROOT_PATH "${VELMORA_WEB_DEPS}")
set(ENV{PKG_CONFIG_LIBDIR} "${VELMORA_WEB_DEPS}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")

# No threads in the page (they would need cross-origin isolation headers):
# what runs on workers on the desktop runs on the main loop.
add_library(Threads::Threads INTERFACE IMPORTED)

# Header-only libraries, seen through their own folders only: adding the
# machine's /usr/include would put its C library before emscripten's.
foreach(target nlohmann_json::nlohmann_json tomlplusplus::tomlplusplus CLI11::CLI11)
  add_library(${target} INTERFACE IMPORTED)
  set_target_properties(${target} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${VELMORA_WEB_DEPS}/include-hdr"
                                             INTERFACE_SYSTEM_INCLUDE_DIRECTORIES "${VELMORA_WEB_DEPS}/include-hdr")
endforeach()

# What the toolchain's C++ library lacks (<coroutine>, floating-point
# charconv): engine/platform/web/compat.
include_directories(BEFORE SYSTEM ${CMAKE_SOURCE_DIR}/engine/platform/web/compat)
add_compile_options(-include ${CMAKE_SOURCE_DIR}/engine/platform/web/compat/WebCompat.h -fexceptions
  # EM_ASM blocks name their arguments $0, $1; the coroutine header above is the old one on purpose.
  -Wno-dollar-in-identifier-extension -Wno-deprecated-experimental-coroutine)
add_link_options(-fexceptions)
