# The package's documents that Debian's tools look for, made at configure time
# from what the repository keeps once:
#   data/changelog     (Debian's changelog format) -> changelog.gz, and the
#                      AppStream <release> entries (LUMISTRIP_RELEASES)
#   licenses/THIRD-PARTY-NOTICES.txt, LICENSE, assets/OFL.txt
#                      -> copyright, in Debian's machine-readable format
#   data/lumistrip.1.in -> the manual page, lumistrip.1.gz
# gzip -9n leaves out the name and the time, so the package is reproducible.

function(lumistrip_gzip from to)
  execute_process(COMMAND gzip -9nc ${from} OUTPUT_FILE ${to} RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "gzip -9n ${from} failed")
  endif()
endfunction()

# A file's lines as a list; the semicolons CMake would split on are kept as
# the placeholder <semicolon>, and carriage returns dropped.
function(lumistrip_read_lines file out)
  file(READ ${file} text)
  string(REPLACE "\r" "" text "${text}")
  string(REPLACE ";" "<semicolon>" text "${text}")
  string(REGEX REPLACE "\n$" "" text "${text}")
  string(REPLACE "\n" ";" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

function(lumistrip_xml_escape text out)
  string(REPLACE "&" "&amp;" text "${text}")
  string(REPLACE "<semicolon>" ";" text "${text}")
  string(REPLACE "<" "&lt;" text "${text}")
  string(REPLACE ">" "&gt;" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# --- the changelog -----------------------------------------------------------
# Each entry: "lumistrip (VERSION) DIST; urgency=U", "  * " items (wrapped
# lines indented by four), " -- NAME <MAIL>  Www, DD Mmm YYYY HH:MM:SS +ZZZZ".
function(lumistrip_changelog source)
  lumistrip_read_lines(${source} lines)
  set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
  set(releases "")
  set(version "")
  set(first_version "")
  set(first_year "")
  set(items "")
  set(item "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^lumistrip \\(([^)]+)\\) [a-z-]+<semicolon> urgency=[a-z]+$")
      if(NOT version STREQUAL "")
        message(FATAL_ERROR "${source}: the entry for ${version} has no closing ' -- ' line")
      endif()
      set(version ${CMAKE_MATCH_1})
      if(first_version STREQUAL "")
        set(first_version ${version})
      endif()
    elseif(line MATCHES "^  \\* (.+)$")
      if(NOT item STREQUAL "")
        list(APPEND items "${item}")
      endif()
      set(item "${CMAKE_MATCH_1}")
    elseif(line MATCHES "^    (.+)$" AND NOT item STREQUAL "")
      string(APPEND item " ${CMAKE_MATCH_1}")
    elseif(line MATCHES "^ -- .+ <[^>]+>  [A-Z][a-z][a-z], ([0-9][0-9]) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) [0-9:]+ [+-][0-9]+$")
      set(day ${CMAKE_MATCH_1})
      set(year ${CMAKE_MATCH_3})
      if(first_year STREQUAL "")
        set(first_year ${year})
        set(first_date "${day} ${CMAKE_MATCH_2} ${year}")
      endif()
      list(FIND months ${CMAKE_MATCH_2} month)
      if(version STREQUAL "" OR month EQUAL -1)
        message(FATAL_ERROR "${source}: out of place or unreadable: ${line}")
      endif()
      if(NOT item STREQUAL "")
        list(APPEND items "${item}")
      endif()
      list(LENGTH items count)
      if(count EQUAL 0)
        message(FATAL_ERROR "${source}: the entry for ${version} says nothing")
      endif()
      math(EXPR month "${month} + 1")
      if(month LESS 10)
        set(month 0${month})
      endif()
      string(APPEND releases "    <release version=\"${version}\" date=\"${year}-${month}-${day}\">\n"
                             "      <description>\n")
      if(count EQUAL 1)
        lumistrip_xml_escape("${items}" text)
        string(APPEND releases "        <p>${text}</p>\n")
      else()
        string(APPEND releases "        <ul>\n")
        foreach(one IN LISTS items)
          lumistrip_xml_escape("${one}" text)
          string(APPEND releases "          <li>${text}</li>\n")
        endforeach()
        string(APPEND releases "        </ul>\n")
      endif()
      string(APPEND releases "      </description>\n    </release>\n")
      set(version "")
      set(items "")
      set(item "")
    elseif(NOT line STREQUAL "")
      message(FATAL_ERROR "${source}: not in the changelog's format: '${line}'")
    endif()
  endforeach()
  if(NOT version STREQUAL "")
    message(FATAL_ERROR "${source}: the entry for ${version} has no closing ' -- ' line")
  endif()
  if(NOT first_version STREQUAL PROJECT_VERSION)
    message(FATAL_ERROR "${source} begins with version '${first_version}', not this version ${PROJECT_VERSION}: a new version needs its entry")
  endif()
  set(LUMISTRIP_RELEASES "${releases}" PARENT_SCOPE)
  # The copyright's year: the newest release's, so the package does not
  # change with the day it is built.
  set(LUMISTRIP_RELEASE_YEAR ${first_year} PARENT_SCOPE)
  set(LUMISTRIP_RELEASE_DATE "${first_date}" PARENT_SCOPE)
endfunction()

# --- the copyright file --------------------------------------------------------
# A licence's text as a field's continuation lines: indented by one, blank
# lines as " .", the notices' own two-space indent taken off.
function(lumistrip_field_text text out)
  string(REPLACE "\r" "" text "${text}")
  string(REPLACE ";" "<semicolon>" text "${text}")
  string(REGEX REPLACE "\n+$" "" text "${text}")
  string(REPLACE "\n" ";" lines "${text}")
  set(field "")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^  " "" line "${line}")
    string(REGEX REPLACE "[ \t]+$" "" line "${line}")
    if(line STREQUAL "")
      string(APPEND field " .\n")
    else()
      string(APPEND field " ${line}\n")
    endif()
  endforeach()
  string(REPLACE "<semicolon>" ";" field "${field}")
  set(${out} "${field}" PARENT_SCOPE)
endfunction()

# The notice of one third-party piece: from its unindented title line to the
# next one. Its "Copyright" lines, and a check that its licence is the one
# the stanza names.
function(lumistrip_notice notices title licence_words out_copyright)
  string(FIND "${notices}" "\n${title}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "THIRD-PARTY-NOTICES.txt has no notice titled '${title}'")
  endif()
  string(SUBSTRING "${notices}" ${at} -1 rest)
  string(SUBSTRING "${rest}" 1 -1 rest)
  string(REGEX MATCH "^[^\n]*\n(  [^\n]*\n|\n)*" block "${rest}")
  string(REGEX MATCHALL "\n  Copyright [^\n]+" copyright_lines "${block}")
  set(copyright "")
  foreach(line IN LISTS copyright_lines)
    string(REGEX REPLACE "^\n  Copyright (\\([cC]\\) )?" "" line "${line}")
    string(APPEND copyright " ${line}\n")
  endforeach()
  if(copyright STREQUAL "")
    message(FATAL_ERROR "THIRD-PARTY-NOTICES.txt: the notice of '${title}' has no Copyright line")
  endif()
  if(NOT block MATCHES "\n  Licence: ${licence_words}")
    message(FATAL_ERROR "THIRD-PARTY-NOTICES.txt: the notice of '${title}' does not name the licence '${licence_words}'")
  endif()
  # The first holder on the field's own line, the others below it.
  string(SUBSTRING "${copyright}" 1 -1 copyright)
  string(REGEX REPLACE "\n$" "" copyright "${copyright}")
  set(${out_copyright} "${copyright}" PARENT_SCOPE)
endfunction()

# What the Debian package ships: the program (with the JSON library compiled
# in) under GPL-3.0-or-later, and the display font when the build has it.
# Qt, FFTW and the rest come from Debian's own packages, with their own
# copyright files.
function(lumistrip_copyright out_file maintainer source_url year)
  file(READ ${PROJECT_SOURCE_DIR}/licenses/THIRD-PARTY-NOTICES.txt notices)
  string(REPLACE "\r" "" notices "${notices}")
  file(READ ${PROJECT_SOURCE_DIR}/LICENSE licence)
  if(NOT licence MATCHES "^[ \t\n]*GNU GENERAL PUBLIC LICENSE[ \t\n]+Version 3,")
    message(FATAL_ERROR "LICENSE is not the GNU GPL version 3")
  endif()
  # The notices' opening sentence, which grants the GPL's terms.
  if(NOT notices MATCHES "^([^\n]*free software:.*GPL-3\\.0-or-later[^)]*\\)\\.)")
    message(FATAL_ERROR "THIRD-PARTY-NOTICES.txt does not open with the program's GPL-3.0-or-later grant")
  endif()
  lumistrip_field_text("${CMAKE_MATCH_1}\n\nOn Debian systems, the complete text of the GNU General Public License\nversion 3 can be found in \"/usr/share/common-licenses/GPL-3\"." gpl_text)
  string(REGEX REPLACE " *<[^>]*>$" "" holder "${maintainer}")

  lumistrip_notice("${notices}" "JSON for Modern C++" "MIT" json_copyright)
  # The MIT licence's text, which the notices give once.
  if(NOT notices MATCHES "\n(  Permission is hereby granted[^\n]*\n(  [^\n]*\n|\n)*  [^\n]*SOFTWARE\\.)\n")
    message(FATAL_ERROR "THIRD-PARTY-NOTICES.txt has no MIT licence text")
  endif()
  lumistrip_field_text("${CMAKE_MATCH_1}" mit_text)

  string(CONCAT text "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
           "Upstream-Name: Lumistrip\n"
           "Upstream-Contact: ${maintainer}\n"
           "Source: ${source_url}\n"
           "\n"
           "Files: *\n"
           "Copyright: ${year} ${holder}\n"
           "License: GPL-3+\n"
           "\n"
           "Files: nlohmann/*\n"
           "Comment: JSON for Modern C++, header-only, as the program includes it\n"
           " from Debian's nlohmann-json3-dev (/usr/include/nlohmann); compiled into\n"
           " the program.\n"
           "Copyright: ${json_copyright}\n"
           "License: MIT\n")
  set(font_licence ${PROJECT_SOURCE_DIR}/assets/OFL.txt)
  if(EXISTS ${font_licence})
    lumistrip_notice("${notices}" "Bungee" "SIL Open Font License 1\\.1" font_copyright)
    file(READ ${font_licence} ofl)
    string(FIND "${ofl}" "SIL OPEN FONT LICENSE Version 1.1" at)
    if(at EQUAL -1)
      message(FATAL_ERROR "${font_licence} is not the SIL Open Font License 1.1")
    endif()
    string(SUBSTRING "${ofl}" ${at} -1 ofl)
    lumistrip_field_text("${ofl}" ofl_text)
    string(APPEND text "\n"
         "Files: assets/Bungee-Regular.ttf\n"
         "Copyright: ${font_copyright}\n"
         "License: OFL-1.1\n")
  endif()
  string(APPEND text "\nLicense: GPL-3+\n" "${gpl_text}" "\nLicense: MIT\n" "${mit_text}")
  if(EXISTS ${font_licence})
    string(APPEND text "\nLicense: OFL-1.1\n" "${ofl_text}")
  endif()
  file(WRITE ${out_file} "${text}")
endfunction()
