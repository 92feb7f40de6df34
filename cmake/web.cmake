# The browser build (make web, docs/web.md): emscripten's toolchain, the
# libraries tools/web_libs.sh builds, and no SDL, fontconfig, FluidSynth or
# curl; the files of src/platform/ that use those stay out, and
# src/platform/web/ stands in for them.
if(NOT EMSCRIPTEN)
  message(FATAL_ERROR "LANTERN_WEB needs emscripten's toolchain: run `make web` (tools/web_build.sh)")
endif()

# 128-bit SIMD: the blender's kernels (platform/render/blend_wasm.cpp).
add_compile_options(-msimd128)
add_link_options(-sALLOW_MEMORY_GROWTH=1 -lopenal)

# emcc takes the usual group flags; wasm-ld itself finds symbols in any order.
set(CMAKE_CXX_LINK_GROUP_USING_RESCAN "LINKER:--start-group" "LINKER:--end-group")
set(CMAKE_CXX_LINK_GROUP_USING_RESCAN_SUPPORTED TRUE)

# Sources of src/platform/ that need a library the browser build lacks.
set(LANTERN_EXCLUDED_SOURCES
    "/src/platform/sdl/|/src/platform/fonts/font_catalog\\.cpp$|/src/platform/http_transfer\\.cpp$|/src/platform/audio/midi_(font|stream)\\.cpp$")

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
  # lantern runs in a page (its own page, from `lantern-tool web`): the game
  # packed into the page's memory, saves in IndexedDB, and the frame loop
  # giving the browser its turns through ASYNCIFY. lantern-node is the same
  # program for node, headless, reading and writing the real files.
  target_link_options(lantern PRIVATE -sASYNCIFY=1 -sASYNCIFY_STACK_SIZE=262144 -sENVIRONMENT=web
                      -sFORCE_FILESYSTEM=1 -lidbfs.js -sEXIT_RUNTIME=1
                      "-sEXPORTED_RUNTIME_METHODS=[FS,addRunDependency,removeRunDependency,FS_createPath,FS_createDataFile,FS_createPreloadedFile]")
  # The MIDI tests need FluidSynth, which the browser build has not.
  if(TARGET test_platform)
    get_target_property(platform_tests test_platform SOURCES)
    list(FILTER platform_tests EXCLUDE REGEX "/midi_test\\.cpp$")
    set_target_properties(test_platform PROPERTIES SOURCES "${platform_tests}")
  endif()
  add_executable(lantern-node ${app_srcs})
  lantern_link(lantern-node)
  get_property(targets DIRECTORY ${CMAKE_SOURCE_DIR} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(t ${targets})
    get_target_property(type ${t} TYPE)
    if(type STREQUAL "EXECUTABLE" AND NOT t STREQUAL "lantern")
      target_link_options(${t} PRIVATE -sNODERAWFS=1 -sEXIT_RUNTIME=1)
    endif()
  endforeach()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL lantern_web_finish)
