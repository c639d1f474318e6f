# Compresses IN into OUT as Debian's documentation wants it: the best
# compression, and no name or time stamp, so a rebuild gives the same bytes.
#   cmake -DIN=FILE -DOUT=FILE.gz -P Gzip.cmake
cmake_minimum_required(VERSION 3.25)
execute_process(COMMAND gzip -9 -n -c "${IN}" OUTPUT_FILE "${OUT}" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "gzip could not compress ${IN}: ${status}")
endif()
