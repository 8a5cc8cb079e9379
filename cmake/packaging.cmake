# What the Windows packages hold, and how CPack makes them:
#   lumistrip-<version>-win64.zip        a folder that runs wherever it is unpacked
#   lumistrip-<version>-win64-setup.exe  a per-user NSIS installer
# scripts/package-windows.sh runs both generators.

# The program and what it loads from beside itself.
install(TARGETS lumistrip RUNTIME DESTINATION .)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/assets/ DESTINATION assets)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/pets/ DESTINATION pets)
install(FILES ${PROJECT_SOURCE_DIR}/icon.png DESTINATION .)
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION . RENAME LICENSE.txt)
install(FILES ${PROJECT_SOURCE_DIR}/licenses/THIRD-PARTY-NOTICES.txt ${PROJECT_SOURCE_DIR}/licenses/LGPL-3.0.txt
        DESTINATION licenses)

# Qt's DLLs and the plugins the program loads: the windows platform, the GIF,
# JPEG and ICO readers (PNG's is inside Qt5Gui), and the native style.
foreach(module Core Gui Widgets Network)
  install(FILES $<TARGET_FILE:Qt5::${module}> DESTINATION .)
endforeach()
install(FILES $<TARGET_FILE:Qt5::QWindowsIntegrationPlugin> DESTINATION platforms)
install(FILES $<TARGET_FILE:Qt5::QGifPlugin> $<TARGET_FILE:Qt5::QJpegPlugin> $<TARGET_FILE:Qt5::QICOPlugin>
        DESTINATION imageformats)
install(FILES $<TARGET_FILE:Qt5::QWindowsVistaStylePlugin> DESTINATION styles)

# Qt's own translations, for its dialogs in each language the program speaks:
# Debian's qttranslations5-l10n, the same Qt release as the DLLs.
foreach(ts ${LUMISTRIP_TS_FILES})
  string(REGEX REPLACE "^.*lumistrip_(.*)\\.ts$" "\\1" language ${ts})
  find_file(LUMISTRIP_QTBASE_QM_${language} qtbase_${language}.qm PATHS /usr/share/qt5/translations
            NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)
  install(FILES ${LUMISTRIP_QTBASE_QM_${language}} DESTINATION translations)
endforeach()

# FFTW is linked; PortAudio is loaded at run time by its file name.
install(FILES $<TARGET_FILE:FFTW3::fftw3> DESTINATION .)
find_file(LUMISTRIP_PORTAUDIO_DLL NAMES libportaudio-2.dll portaudio.dll PATH_SUFFIXES bin REQUIRED)
install(FILES ${LUMISTRIP_PORTAUDIO_DLL} DESTINATION .)

# The C++ runtime of the compiler that built all of it.
foreach(runtime libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${runtime}
                  OUTPUT_VARIABLE runtime_path OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT IS_ABSOLUTE "${runtime_path}" OR NOT EXISTS "${runtime_path}")
    message(FATAL_ERROR "${runtime} not found beside ${CMAKE_CXX_COMPILER}")
  endif()
  install(FILES ${runtime_path} DESTINATION .)
endforeach()

set(CPACK_PACKAGE_NAME Lumistrip)
set(CPACK_PACKAGE_VENDOR Lumistrip)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Dresses the taskbar with a picture, an audio visualizer and a CPU pet")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_FILE_NAME lumistrip-${PROJECT_VERSION}-win64)
set(CPACK_PACKAGE_INSTALL_DIRECTORY Lumistrip)
set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY Lumistrip)
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_OUTPUT_FILE_PREFIX ${PROJECT_SOURCE_DIR}/dist)
set(CPACK_GENERATOR ZIP NSIS)

# The installer's script is our own (cmake/packaging/NSIS.template.in): a
# per-user install that needs no administrator.
list(PREPEND CMAKE_MODULE_PATH ${PROJECT_SOURCE_DIR}/cmake/packaging)
set(CPACK_NSIS_PACKAGE_NAME Lumistrip)
set(CPACK_NSIS_DISPLAY_NAME Lumistrip)
set(CPACK_NSIS_MUI_ICON ${PROJECT_SOURCE_DIR}/src/lumistrip.ico)
set(CPACK_NSIS_MUI_UNIICON ${PROJECT_SOURCE_DIR}/src/lumistrip.ico)
set(CPACK_NSIS_URL_INFO_ABOUT ${WEBSITE_URL})
set(CPACK_NSIS_UNINSTALL_NAME Uninstall)
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/packaging/per-generator.cmake)

include(CPack)
