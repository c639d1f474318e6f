# Writes the manual page ondrix(6) and its compressed copy from the
# program's own --help, so it never drifts from the options: the usage line
# makes the synopsis, the lines under it the description, each option a
# tagged paragraph; then the hand-written sections. The date is the newest
# release's, so the page is the same whenever it is built.
#
#   cmake -DPROGRAM=ondrix [-DEMULATOR=CMD] -DHANDWRITTEN=ondrix.6.in
#         -DMETAINFO=...metainfo.xml -DVERSION=X.Y.Z -DDATADIR=share/games/ondrix
#         -DOUT=ondrix.6 -P ManPage.cmake           (writes OUT and OUT.gz)

cmake_minimum_required(VERSION 3.25)  # quoted words are words, not variables

execute_process(COMMAND ${EMULATOR} "${PROGRAM}" --help
  OUTPUT_VARIABLE help RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR help STREQUAL "")
  message(FATAL_ERROR "${PROGRAM} --help gave status ${status}")
endif()

file(READ "${METAINFO}" metainfo)
if(NOT metainfo MATCHES "<release version=\"([^\"]+)\" date=\"([0-9-]+)\"")
  message(FATAL_ERROR "${METAINFO}: no release with a date")
endif()
set(date "${CMAKE_MATCH_2}")
if(NOT CMAKE_MATCH_1 STREQUAL VERSION)
  message(FATAL_ERROR "${METAINFO}: the newest release is ${CMAKE_MATCH_1}, the program ${VERSION}")
endif()

# Text as troff reads it: backslashes and minus signs spelled out, and no
# line that starts with a control character.
function(troff out text)
  string(REPLACE "\\" "\\e" text "${text}")
  string(REPLACE "-" "\\-" text "${text}")
  if(text MATCHES "^[.']")
    set(text "\\&${text}")
  endif()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

string(REPLACE ";" "\\;" help "${help}")
string(REPLACE "\n" ";" lines "${help}")
set(synopsis "")
set(description "")
set(options "")
set(notes "")
set(part "usage")
foreach(line IN LISTS lines)
  if(part STREQUAL "usage")
    if(NOT line MATCHES "^usage: ([a-z]+) (.*)$")
      message(FATAL_ERROR "--help does not start with its usage line: ${line}")
    endif()
    troff(name "${CMAKE_MATCH_1}")
    troff(args "${CMAKE_MATCH_2}")
    string(REGEX REPLACE "([A-Z][A-Z]+)" "\\\\fI\\1\\\\fR" args "${args}")
    set(synopsis ".B ${name}\n${args}\n")
    set(part "description")
  elseif(line MATCHES "^  (--[a-z][a-z-]*)( ([A-Z][A-Za-z]*))?  +(.+)$")
    # "  --size WxH          what it does": an option, its value, its meaning.
    troff(option "${CMAKE_MATCH_1}")
    set(value "${CMAKE_MATCH_3}")
    troff(meaning "${CMAKE_MATCH_4}")
    if(NOT value STREQUAL "")
      string(APPEND options ".TP\n.BI \"${option} \" ${value}\n${meaning}\n")
    else()
      string(APPEND options ".TP\n.B ${option}\n${meaning}\n")
    endif()
    set(part "options")
  elseif(part STREQUAL "options" AND line MATCHES "^    +([^ ].*)$")
    troff(more "${CMAKE_MATCH_1}")
    string(APPEND options "${more}\n")
  elseif(line STREQUAL "")
    if(part STREQUAL "notes")
      set(part "break")  # the next line of notes opens a paragraph
    endif()
  elseif(part STREQUAL "description")
    troff(text "${line}")
    string(APPEND description "${text}\n")
  else()
    if(NOT part STREQUAL "notes")
      string(APPEND notes ".PP\n")
    endif()
    set(part "notes")
    troff(text "${line}")
    string(APPEND notes "${text}\n")
  endif()
endforeach()
if(options STREQUAL "" OR description STREQUAL "")
  message(FATAL_ERROR "--help gave no description or no options")
endif()

# The name line: the description's first sentence, as whatis lists it.
string(REGEX REPLACE "\\.?\n.*" "" whatis "${description}")
string(SUBSTRING "${whatis}" 0 1 first)
string(SUBSTRING "${whatis}" 1 -1 rest)
string(TOLOWER "${first}" first)
set(whatis "${first}${rest}")

file(READ "${HANDWRITTEN}" handwritten)
string(REPLACE "@DATADIR@" "${DATADIR}" handwritten "${handwritten}")
# Its part before the line ".\" OPTIONS" ends the description (how to play,
# the controls); the rest follows the options.
string(FIND "${handwritten}" ".\\\" OPTIONS\n" split)
if(split LESS 0)
  message(FATAL_ERROR "${HANDWRITTEN}: no line .\\\" OPTIONS")
endif()
string(SUBSTRING "${handwritten}" 0 ${split} playing)
math(EXPR split "${split} + 12")
string(SUBSTRING "${handwritten}" ${split} -1 handwritten)

file(WRITE "${OUT}" ".\\\" The manual page of ondrix, written by the build from ondrix --help
.\\\" and tools/install/ondrix.6.in: edit those, not this.
.TH ONDRIX 6 ${date} \"Ondrix ${VERSION}\" \"Games\"
.SH NAME
ondrix \\- ${whatis}
.SH SYNOPSIS
${synopsis}.SH DESCRIPTION
${description}${playing}.SH OPTIONS
${options}${notes}${handwritten}")

execute_process(COMMAND gzip -9 -n -c "${OUT}" OUTPUT_FILE "${OUT}.gz" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "gzip could not compress ${OUT}: ${status}")
endif()
