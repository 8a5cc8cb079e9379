# How Lumistrip installs on Linux (`cmake --install`, by default into /usr),
# and the Debian package CPack makes of the same files:
#   lib/lumistrip/                   the program with what it loads from beside
#                                    itself: assets/, pets/, icon.png
#   bin/lumistrip                    a symbolic link to it; the program finds its
#                                    folder from its real path (/proc/self/exe)
#   share/applications/<id>.desktop  the menu entry
#   share/icons/hicolor/             the icon at 48, 128 and 256 px and as SVG
#   share/metainfo/<id>.metainfo.xml the AppStream data
#   share/doc/lumistrip/             the licence and the third-party notices;
#                                    copyright (Debian's machine-readable form of
#                                    them) and changelog.gz
#   share/man/man1/lumistrip.1.gz    the manual page
#   dist/lumistrip_<version>_<arch>.deb
# scripts/package-linux.sh builds and packages it.

if(CMAKE_INSTALL_PREFIX_INITIALIZED_TO_DEFAULT)
  set(CMAKE_INSTALL_PREFIX /usr CACHE PATH "Install path prefix" FORCE)
endif()

set(REPOSITORY_URL "https://github.com/lumistrip/lumistrip" CACHE STRING
    "The source repository's address, named in the AppStream data")
set(REPOSITORY_FILES_URL "${REPOSITORY_URL}/raw/main" CACHE STRING
    "Where the repository's files are served: the AppStream screenshots are the README's pictures there")
set(LUMISTRIP_MAINTAINER "Lumistrip developers <packages@lumistrip.org>" CACHE STRING
    "The Debian package's Maintainer field")

# The desktop's id for the program: the website's domain reversed, then the
# name, as the menu entry, the icons and the AppStream data are named.
if(NOT WEBSITE_URL MATCHES "^[A-Za-z]+://(www\\.)?([^/:]+)")
  message(FATAL_ERROR "WEBSITE_URL (${WEBSITE_URL}) has no domain to name the desktop id after")
endif()
string(TOLOWER "${CMAKE_MATCH_2}" domain)
string(REPLACE "-" "_" domain "${domain}")
string(REPLACE "." ";" domain_parts "${domain}")
list(REVERSE domain_parts)
list(JOIN domain_parts "." reversed_domain)
set(LUMISTRIP_APP_ID "${reversed_domain}.Lumistrip")

set(linux_dir ${CMAKE_BINARY_DIR}/linux)
include(${CMAKE_CURRENT_LIST_DIR}/debian-docs.cmake)
# data/changelog, the one list of releases: the package's changelog and the
# AppStream <releases>; a new version needs its entry there, or CMake stops.
set(changelog ${PROJECT_SOURCE_DIR}/data/changelog)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${changelog}
             ${PROJECT_SOURCE_DIR}/licenses/THIRD-PARTY-NOTICES.txt ${PROJECT_SOURCE_DIR}/LICENSE)
if(EXISTS ${PROJECT_SOURCE_DIR}/assets/OFL.txt)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/assets/OFL.txt)
endif()
lumistrip_changelog(${changelog})
file(MAKE_DIRECTORY ${linux_dir})
lumistrip_gzip(${changelog} ${linux_dir}/changelog.gz)
lumistrip_copyright(${linux_dir}/copyright "${LUMISTRIP_MAINTAINER}" "${REPOSITORY_URL}" ${LUMISTRIP_RELEASE_YEAR})
configure_file(${PROJECT_SOURCE_DIR}/data/lumistrip.1.in ${linux_dir}/lumistrip.1 @ONLY)
lumistrip_gzip(${linux_dir}/lumistrip.1 ${linux_dir}/lumistrip.1.gz)

configure_file(${PROJECT_SOURCE_DIR}/data/lumistrip.desktop.in ${linux_dir}/${LUMISTRIP_APP_ID}.desktop @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/data/lumistrip.metainfo.xml.in ${linux_dir}/${LUMISTRIP_APP_ID}.metainfo.xml @ONLY)
# Relative, so the link holds under any prefix and inside the package.
file(CREATE_LINK ../lib/lumistrip/lumistrip ${linux_dir}/lumistrip SYMBOLIC)

# The program and what it loads from beside itself.
set(program_dir lib/lumistrip)
install(TARGETS lumistrip RUNTIME DESTINATION ${program_dir})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/assets/ DESTINATION ${program_dir}/assets)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/pets/ DESTINATION ${program_dir}/pets)
install(FILES ${PROJECT_SOURCE_DIR}/icon.png DESTINATION ${program_dir})
install(FILES ${linux_dir}/lumistrip DESTINATION bin)

# The desktop's view of it.
install(FILES ${linux_dir}/${LUMISTRIP_APP_ID}.desktop DESTINATION share/applications)
install(FILES ${linux_dir}/${LUMISTRIP_APP_ID}.metainfo.xml DESTINATION share/metainfo)
foreach(size 48 128 256)
  install(FILES ${PROJECT_SOURCE_DIR}/data/icons/lumistrip-${size}.png
          DESTINATION share/icons/hicolor/${size}x${size}/apps RENAME ${LUMISTRIP_APP_ID}.png)
endforeach()
install(FILES ${PROJECT_SOURCE_DIR}/data/icons/lumistrip.svg
        DESTINATION share/icons/hicolor/scalable/apps RENAME ${LUMISTRIP_APP_ID}.svg)

# The notices name LICENSE, LGPL-3.0.txt and the font's OFL.txt; the font and
# its licence are fetched by scripts/setup.sh, so a build without them has none.
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/licenses/THIRD-PARTY-NOTICES.txt
              ${PROJECT_SOURCE_DIR}/licenses/LGPL-3.0.txt
        DESTINATION share/doc/lumistrip)
install(FILES ${PROJECT_SOURCE_DIR}/assets/OFL.txt DESTINATION share/doc/lumistrip OPTIONAL)
# Where Debian's tools and users look: the licences in machine-readable form,
# the changelog, and the manual page.
install(FILES ${linux_dir}/copyright ${linux_dir}/changelog.gz DESTINATION share/doc/lumistrip)
install(FILES ${linux_dir}/lumistrip.1.gz DESTINATION share/man/man1)

set(CPACK_PACKAGE_NAME lumistrip)
set(CPACK_PACKAGE_VENDOR Lumistrip)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_HOMEPAGE_URL ${WEBSITE_URL})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Dresses the taskbar with a picture, an audio visualizer and a CPU pet")
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "Lumistrip lays a click-through window exactly over the desktop's panel and"
  "paints into it a picture or animated GIF, optionally an audio spectrum"
  "visualizer fed by whatever the computer plays, and a thin glass edge."
  "Beside it: a CPU pet running in the tray icon, the dark theme forced while"
  "it runs, and starting at sign-in. It lives in the notification area and"
  "needs an X11 desktop with a panel.")
set(CPACK_OUTPUT_FILE_PREFIX ${PROJECT_SOURCE_DIR}/dist)
set(CPACK_GENERATOR DEB)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${LUMISTRIP_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# Depends: the libraries the program links, as dpkg-shlibdeps finds them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded at run time, so only recommended: libpulse for the visualizer, which
# is off without it, Qt's further image readers for pictures such as WebP,
# Qt's Wayland platform (without it the settings window and the menu go
# through XWayland; the strip needs neither), and Qt's translations of its own
# dialogs (the program's texts are inside it).
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libpulse0, qt5-image-formats-plugins, qtwayland5, qttranslations5-l10n")

include(CPack)
