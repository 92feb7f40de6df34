# The runtime's own texts in other languages (platform/translate.h): one
# catalog po/<language>.po per language, compiled with msgfmt into
# <build>/locale/<language>/LC_MESSAGES/lantern.mo, where the program finds
# them beside itself, and installed under share/locale. The keys of
# po/lantern.pot become a table in the kit, which matches formatted texts
# against them. tools/runtime_texts.py --pot rewrites the template from the
# code; the test runtime_texts fails when a catalog lacks a text.
include(GNUInstallDirs)
find_program(MSGFMT msgfmt REQUIRED)
find_package(Python3 REQUIRED COMPONENTS Interpreter)

set(LANTERN_TEXT_KEYS ${CMAKE_BINARY_DIR}/generated/runtime_text_keys.cpp)
add_custom_command(OUTPUT ${LANTERN_TEXT_KEYS}
  COMMAND Python3::Interpreter ${CMAKE_SOURCE_DIR}/tools/runtime_texts.py --root ${CMAKE_SOURCE_DIR}
          --table ${LANTERN_TEXT_KEYS}
  DEPENDS ${CMAKE_SOURCE_DIR}/tools/runtime_texts.py ${CMAKE_SOURCE_DIR}/po/lantern.pot
  COMMENT "Generating the table of runtime text keys")
target_sources(lantern_platform PRIVATE ${LANTERN_TEXT_KEYS})

file(GLOB lantern_po_files CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/po/*.po)
set(lantern_mo_files)
foreach(po ${lantern_po_files})
  get_filename_component(lang ${po} NAME_WE)
  set(mo ${CMAKE_BINARY_DIR}/locale/${lang}/LC_MESSAGES/lantern.mo)
  add_custom_command(OUTPUT ${mo}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/locale/${lang}/LC_MESSAGES
    COMMAND ${MSGFMT} --check --output-file=${mo} ${po}
    DEPENDS ${po}
    COMMENT "Compiling the ${lang} catalog")
  list(APPEND lantern_mo_files ${mo})
  install(FILES ${mo} DESTINATION ${CMAKE_INSTALL_LOCALEDIR}/${lang}/LC_MESSAGES)
endforeach()
add_custom_target(lantern_catalogs ALL DEPENDS ${lantern_mo_files})
# Everything that can show a runtime text finds the catalogs built.
add_dependencies(lantern_platform lantern_catalogs)

if(LANTERN_TESTS)
  add_test(NAME runtime_texts COMMAND Python3::Interpreter ${CMAKE_SOURCE_DIR}/tools/runtime_texts.py
           --root ${CMAKE_SOURCE_DIR} --check)
endif()
