# cmake -DMSGFMT=… -DTOOL=… -DDIR=… [-DSTAMP=…] -P CheckCatalogues.cmake
# Every catalogue in DIR must be a sound gettext file (msgfmt --check) and
# hold exactly the text table's entries (TOOL check): a catalogue that is
# broken, lacks an entry or keeps one the table dropped fails the build.
file(GLOB catalogues "${DIR}/*.po")
if(NOT catalogues)
  message(FATAL_ERROR "${DIR}: no catalogue")
endif()
set(failed "")
foreach(po IN LISTS catalogues)
  execute_process(COMMAND "${MSGFMT}" --check -o /dev/null "${po}"
    RESULT_VARIABLE rc ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message("${err}")
    list(APPEND failed "${po}")
  endif()
endforeach()
execute_process(COMMAND ${TOOL} check ${catalogues} RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message("${err}")
  list(APPEND failed "the text table")
endif()
if(failed)
  message(FATAL_ERROR "translations: the catalogues do not match (see above); "
    "the build target update-translations adds the table's new texts to every catalogue")
endif()
if(STAMP)
  file(TOUCH "${STAMP}")
endif()
