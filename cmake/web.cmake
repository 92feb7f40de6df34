# The browser build (make web, docs/web.md): emscripten's toolchain, the
# libraries tools/web_libs.sh builds, and no SDL, fontconfig, FluidSynth or
# curl; the files of src/platform/ that use those stay out, and
# src/platform/web/ stands in for them.
if(NOT EMSCRIPTEN)
  message(FATAL_ERROR "LANTERN_WEB needs emscripten's toolchain: run `make web` (tools/web_build.sh)")
endif()

# 128-bit SIMD: the blender's kernels (platform/render/blend_wasm.cpp).
add_compile_options(-msimd128)
add_link_options(-sALLOW_MEMORY_GROWTH=1 -sFETCH=1)

# emcc takes the usual group flags; wasm-ld itself finds symbols in any order.
set(CMAKE_CXX_LINK_GROUP_USING_RESCAN "LINKER:--start-group" "LINKER:--end-group")
set(CMAKE_CXX_LINK_GROUP_USING_RESCAN_SUPPORTED TRUE)

# Sources of src/platform/ that need a library the browser build lacks.
set(LANTERN_EXCLUDED_SOURCES
    "/src/platform/sdl/|/src/platform/fonts/font_catalog\\.cpp$|/src/platform/http_transfer\\.cpp$|/src/platform/audio/midi[^/]*\\.cpp$")

# Empty stand-ins for the targets the native build finds with pkg-config.
foreach(missing FONTCONFIG FLUIDSYNTH CURL)
  add_library(PkgConfig::${missing} INTERFACE IMPORTED)
endforeach()

# Once every target is defined: the static Vorbis decoder needs its own
# libraries named, and tests and tools run under node with the real files.
function(lantern_web_finish)
  find_library(LANTERN_WEB_VORBIS vorbis REQUIRED)
  find_library(LANTERN_WEB_OGG ogg REQUIRED)
  set_property(TARGET PkgConfig::VORBISFILE APPEND PROPERTY INTERFACE_LINK_LIBRARIES
               ${LANTERN_WEB_VORBIS} ${LANTERN_WEB_OGG})
  get_property(targets DIRECTORY ${CMAKE_SOURCE_DIR} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(t ${targets})
    get_target_property(type ${t} TYPE)
    if(type STREQUAL "EXECUTABLE" AND NOT t STREQUAL "lantern")
      target_link_options(${t} PRIVATE -sNODERAWFS=1 -sEXIT_RUNTIME=1)
    endif()
  endforeach()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL lantern_web_finish)
