# Wayland protocols spoken by the program itself (Linux): wayland-scanner turns
# each protocol's XML into a client header and its interface tables.
find_package(PkgConfig REQUIRED)
pkg_check_modules(WAYLAND_CLIENT REQUIRED IMPORTED_TARGET GLOBAL wayland-client)
pkg_get_variable(_lumistrip_scanner wayland-scanner wayland_scanner)
if(_lumistrip_scanner)
  get_filename_component(_lumistrip_scanner_dir ${_lumistrip_scanner} DIRECTORY)
endif()
find_program(LUMISTRIP_WAYLAND_SCANNER wayland-scanner HINTS ${_lumistrip_scanner_dir} REQUIRED)

# The protocols' XML: Debian 12 ships the wlr ones (layer shell, virtual
# pointer) only inside its Rust wayland-protocols package
# (librust-wayland-protocols-dev), which also carries xdg-shell and xdg-output.
file(GLOB _lumistrip_protocol_roots /usr/share/cargo/registry/wayland-protocols-*)
find_path(LUMISTRIP_WAYLAND_PROTOCOLS_ROOT wlr-protocols/unstable/wlr-layer-shell-unstable-v1.xml
          PATHS ${_lumistrip_protocol_roots}
          DOC "Folder holding wlr-protocols/ and protocols/ with the Wayland protocols' XML" NO_DEFAULT_PATH)
if(NOT LUMISTRIP_WAYLAND_PROTOCOLS_ROOT)
  message(FATAL_ERROR "wlr-layer-shell-unstable-v1.xml not found: install librust-wayland-protocols-dev "
                      "(scripts/setup.sh) or set LUMISTRIP_WAYLAND_PROTOCOLS_ROOT")
endif()
set(LUMISTRIP_WLR_PROTOCOLS_DIR ${LUMISTRIP_WAYLAND_PROTOCOLS_ROOT}/wlr-protocols/unstable)
set(LUMISTRIP_XDG_SHELL_XML ${LUMISTRIP_WAYLAND_PROTOCOLS_ROOT}/protocols/stable/xdg-shell/xdg-shell.xml)

# lumistrip_wayland_protocol(TARGET XML): TARGET (made in the calling folder)
# gets the protocol's interface tables and, on its public include path,
# "<name>-client-protocol.h".
function(lumistrip_wayland_protocol target xml)
  get_filename_component(name ${xml} NAME_WE)
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/wayland)
  set(header ${dir}/${name}-client-protocol.h)
  set(code ${dir}/${name}-protocol.c)
  add_custom_command(OUTPUT ${header}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
    COMMAND ${LUMISTRIP_WAYLAND_SCANNER} client-header ${xml} ${header}
    DEPENDS ${xml} VERBATIM)
  add_custom_command(OUTPUT ${code}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
    COMMAND ${LUMISTRIP_WAYLAND_SCANNER} private-code ${xml} ${code}
    DEPENDS ${xml} VERBATIM)
  target_sources(${target} PRIVATE ${header} ${code})
  target_include_directories(${target} PUBLIC ${dir})
  # Generated code: not ours to hold to our warning flags.
  set_source_files_properties(${code} PROPERTIES COMPILE_OPTIONS "-w")
endfunction()
