# Fails when the drawing layer includes a header of an engine: it sits under both.
# Run as: cmake -DDIR=<platform/gp> -P CheckIncludes.cmake
file(GLOB_RECURSE _files ${DIR}/*.h ${DIR}/*.cpp)
set(_bad "")
foreach(_file IN LISTS _files)
  file(STRINGS ${_file} _includes REGEX "^#include \"(engine|htmlengine|frontend)/")
  foreach(_line IN LISTS _includes)
    list(APPEND _bad "${_file}: ${_line}")
  endforeach()
endforeach()
if(_bad)
  string(REPLACE ";" "\n  " _list "${_bad}")
  message(FATAL_ERROR "the drawing layer includes an engine:\n  ${_list}")
endif()
