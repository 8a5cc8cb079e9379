# The program's translations: translations/lumistrip_<language>.ts, compiled
# by Qt Linguist's lrelease (Debian's qttools5-dev-tools, run on the build
# machine for the Windows build as well) and embedded in the library as the
# resource ":/translations/lumistrip_<language>.qm".
#
# The target translations_update reads every tr() of the sources into the .ts
# files, dropping entries whose source text is gone; a translator then fills
# in the new entries (Qt Linguist, or any editor).

set(_qt_tool_dirs /usr/lib/qt5/bin /usr/lib/x86_64-linux-gnu/qt5/bin)
find_program(LUMISTRIP_LRELEASE NAMES lrelease lrelease-qt5 PATHS ${_qt_tool_dirs} NO_DEFAULT_PATH)
find_program(LUMISTRIP_LRELEASE NAMES lrelease-qt5 lrelease REQUIRED)
find_program(LUMISTRIP_LUPDATE NAMES lupdate lupdate-qt5 PATHS ${_qt_tool_dirs} NO_DEFAULT_PATH)
find_program(LUMISTRIP_LUPDATE NAMES lupdate-qt5 lupdate REQUIRED)

set(LUMISTRIP_TS_DIR ${PROJECT_SOURCE_DIR}/translations)
file(GLOB LUMISTRIP_TS_FILES CONFIGURE_DEPENDS ${LUMISTRIP_TS_DIR}/lumistrip_*.ts)

# lrelease for each .ts, rcc for the lot; the compiled resource goes into
# `target`, whose code registers it as "translations".
function(lumistrip_add_translations target)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/translations)
  set(qm_files)
  set(entries)
  foreach(ts ${LUMISTRIP_TS_FILES})
    get_filename_component(name ${ts} NAME_WE)
    set(qm ${out}/${name}.qm)
    add_custom_command(OUTPUT ${qm}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${out}
      COMMAND ${LUMISTRIP_LRELEASE} -silent ${ts} -qm ${qm}
      DEPENDS ${ts}
      COMMENT "Compiling ${name}.ts")
    list(APPEND qm_files ${qm})
    string(APPEND entries "    <file>${name}.qm</file>\n")
  endforeach()
  set(qrc ${out}/translations.qrc)
  file(CONFIGURE OUTPUT ${qrc} CONTENT "<RCC>\n  <qresource prefix=\"/translations\">\n${entries}  </qresource>\n</RCC>\n")
  set(cpp ${out}/qrc_translations.cpp)
  add_custom_command(OUTPUT ${cpp}
    COMMAND Qt5::rcc --name translations --output ${cpp} ${qrc}
    DEPENDS ${qrc} ${qm_files}
    COMMENT "Embedding the translations")
  set_source_files_properties(${cpp} PROPERTIES SKIP_AUTOGEN ON)
  target_sources(${target} PRIVATE ${cpp})
endfunction()

add_custom_target(translations_update
  COMMAND ${LUMISTRIP_LUPDATE} -silent -no-obsolete -locations none ${PROJECT_SOURCE_DIR}/src -ts ${LUMISTRIP_TS_FILES}
  WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
  COMMENT "Reading the sources' texts into translations/*.ts"
  VERBATIM)
