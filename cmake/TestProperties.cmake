# Read by ctest after the test list that gtest_discover_tests made
# (TEST_INCLUDE_FILES), at every run: what the suite's tests run with.
# Set here because gtest_discover_tests' PROPERTIES keeps only the first
# item of a list (an ENVIRONMENT of two variables would lose the second).
if(NOT ondrix_tests_TESTS)
  return()
endif()
set_tests_properties(${ondrix_tests_TESTS} PROPERTIES
  ENVIRONMENT "SDL_VIDEODRIVER=dummy;SDL_AUDIODRIVER=dummy")

# The long tests of the whole game get a time limit of their own, from how
# long they are asked to play; every other test has the test command's
# (ctest --timeout in tools/test.sh).
set(soak 40)
if(DEFINED ENV{ONDRIX_SOAK_SECONDS} AND "$ENV{ONDRIX_SOAK_SECONDS}" MATCHES "^[0-9]+$")
  set(soak "$ENV{ONDRIX_SOAK_SECONDS}")
endif()
set(kills 200)
if(DEFINED ENV{ONDRIX_KILLS} AND "$ENV{ONDRIX_KILLS}" MATCHES "^[0-9]+$")
  set(kills "$ENV{ONDRIX_KILLS}")
endif()
math(EXPR monkeyLimit "900 + 4 * ${soak}")
math(EXPR killLimit "900 + 4 * ${kills}")
foreach(test IN LISTS ondrix_tests_TESTS)
  if(test MATCHES "^Monkey\\.")
    set_tests_properties("${test}" PROPERTIES TIMEOUT ${monkeyLimit})
  elseif(test MATCHES "^Kill\\.")
    set_tests_properties("${test}" PROPERTIES TIMEOUT ${killLimit})
  endif()
endforeach()
