# tide_module(NAME <target> [PLAIN_TESTS | BOTH_TESTS] [LIBS ...]): a static library from the
# folder's *.cpp, with a test executable from tests/*.cpp when that folder exists. The tests are
# labelled input (they run under the sanitizers in CI) unless PLAIN_TESTS says that they only build
# models in memory and feed no parser, decoder or writer: those are labelled plain and run in the
# plain build. BOTH_TESTS: tests that do more in the plain build than the sanitizers allow in time
# run in both builds. TEST_COST: how early ctest starts the tests of a fresh build, which has no
# test times yet (default: the number of test files).
function(tide_module)
  cmake_parse_arguments(M "PLAIN_TESTS;BOTH_TESTS" "NAME;TEST_COST" "LIBS;TEST_LIBS" ${ARGN})
  # Sources at any depth: a file in a nested folder is never left out silently.
  file(GLOB_RECURSE _src CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  list(FILTER _src EXCLUDE REGEX "^${CMAKE_CURRENT_SOURCE_DIR}/(.*/)?(tests|fuzz|bench)/")
  # A sub-folder (at any depth) with a CMakeLists.txt of its own builds its own target.
  file(GLOB_RECURSE _lists CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt)
  foreach(_list IN LISTS _lists)
    get_filename_component(_dir ${_list} DIRECTORY)
    list(FILTER _src EXCLUDE REGEX "^${_dir}/")
  endforeach()
  if(NOT _src)
    # A layer with nothing in it yet still links as an archive.
    set(_src ${CMAKE_CURRENT_BINARY_DIR}/${M_NAME}_empty.cpp)
    file(WRITE ${_src} "")
  endif()
  add_library(${M_NAME} STATIC ${_src})
  target_include_directories(${M_NAME} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${M_NAME} PUBLIC ${M_LIBS})
  if(TIDE_LIBRARY_PCH)
    target_precompile_headers(${M_NAME} REUSE_FROM tide_lib_pch)
    target_compile_options(${M_NAME} PRIVATE -Winvalid-pch)
  endif()
  file(GLOB _tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
  if(M_PLAIN_TESTS OR (M_BOTH_TESTS AND NOT TIDE_SANITIZE))
    set(_label plain)
    set(_wanted ${TIDE_PLAIN_TESTS})
  elseif(M_BOTH_TESTS)
    set(_label input)
    set(_wanted ON)
  else()
    set(_label input)
    set(_wanted ${TIDE_INPUT_TESTS})
  endif()
  if(TIDE_TESTS AND _tests AND _wanted)
    add_executable(${M_NAME}_tests ${_tests})
    target_link_libraries(${M_NAME}_tests PRIVATE ${M_NAME} ${M_TEST_LIBS} tide_testsupport GTest::gtest GTest::gtest_main)
    # Test code itself needs no optimisation (the code under test keeps the build's flags):
    # compiled with TIDE_TEST_CODE_OPTIONS, which takes a third off a build.
    # Batched files include each other's fixtures, which the linkage warning takes for headers.
    target_compile_options(${M_NAME}_tests PRIVATE ${TIDE_TEST_CODE_OPTIONS} -Winvalid-pch -Wno-subobject-linkage)
    target_precompile_headers(${M_NAME}_tests REUSE_FROM tide_test_pch)
    # Test files compiled in batches: each one alone spends most of its time loading the
    # precompiled header and instantiating the test framework.
    set_target_properties(${M_NAME}_tests PROPERTIES UNITY_BUILD ${TIDE_UNITY_TESTS} UNITY_BUILD_BATCH_SIZE 8)
    target_compile_definitions(${M_NAME}_tests PRIVATE
      TIDE_CORPUS_DIR="${TIDE_CORPUS_DIR}"
      TIDE_DEBIAN_CORPUS_DIR="${TIDE_DEBIAN_CORPUS_DIR}"
      TIDE_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/tests/data")
    list(LENGTH _tests _cost)
    if(M_TEST_COST)
      set(_cost ${M_TEST_COST})
    endif()
    # The installed faces are shared through a file of the build tree, not the user's cache.
    set(_faces TIDE_FONT_TABLE_CACHE=${CMAKE_BINARY_DIR}/installed-faces-units.cache)
    if(TIDE_TEST_SHARDS GREATER 0)
      # A few processes per executable instead of one per case: under the sanitizers every
      # process start costs more than most cases.
      math(EXPR _last "${TIDE_TEST_SHARDS} - 1")
      foreach(_shard RANGE ${_last})
        add_test(NAME ${M_NAME}_tests_${_shard} COMMAND ${M_NAME}_tests)
        set_tests_properties(${M_NAME}_tests_${_shard} PROPERTIES TIMEOUT 900 LABELS ${_label} COST ${_cost}
          ENVIRONMENT "GTEST_TOTAL_SHARDS=${TIDE_TEST_SHARDS};GTEST_SHARD_INDEX=${_shard};${_faces}")
      endforeach()
    else()
      gtest_discover_tests(${M_NAME}_tests DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 600 LABELS ${_label} COST ${_cost}
        ENVIRONMENT ${_faces})
    endif()
  endif()
endfunction()

# tide_fuzz_target(NAME <name> SOURCE <file> LIBS ... SEEDS <dir>): a libFuzzer target when
# TIDE_FUZZ is on; otherwise the same entry point linked with a replay main, and a test that
# replays the seed folder (built only where the input tests are: under the sanitizers in CI).
function(tide_fuzz_target)
  cmake_parse_arguments(F "" "NAME;SOURCE;SEEDS" "LIBS" ${ARGN})
  if(TIDE_FUZZ OR TIDE_INPUT_TESTS)
    add_executable(${F_NAME} ${F_SOURCE})
  else()
    add_executable(${F_NAME} EXCLUDE_FROM_ALL ${F_SOURCE})
  endif()
  target_link_libraries(${F_NAME} PRIVATE ${F_LIBS})
  if(TIDE_FUZZ)
    target_link_options(${F_NAME} PRIVATE -fsanitize=fuzzer)
  else()
    target_link_libraries(${F_NAME} PRIVATE tide_fuzz_replay)
    if(TIDE_TESTS AND TIDE_INPUT_TESTS)
      add_test(NAME ${F_NAME}_replay COMMAND ${F_NAME} ${F_SEEDS})
      set_tests_properties(${F_NAME}_replay PROPERTIES LABELS input)
    endif()
  endif()
endfunction()

# tide_share_installed_faces(): the tests of the calling folder read the installed-font table
# from one file of the build tree instead of every process reading each font again.
function(tide_share_installed_faces)
  get_property(_tests DIRECTORY PROPERTY TESTS)
  if(_tests)
    set_property(TEST ${_tests} APPEND PROPERTY ENVIRONMENT
                 TIDE_FONT_TABLE_CACHE=${CMAKE_BINARY_DIR}/installed-faces.cache)
  endif()
endfunction()

# tide_plain_build_only(<target>...): targets that only the plain build's tests or CI steps use;
# the split sanitizer build leaves them out of its default build (still built when asked for).
function(tide_plain_build_only)
  if(NOT TIDE_PLAIN_TESTS)
    set_target_properties(${ARGN} PROPERTIES EXCLUDE_FROM_ALL ON)
  endif()
endfunction()

# tide_sliced_test(NAME <name> SLICES <n> COMMAND <command>... [PROPERTIES <property> <value>...]):
# a corpus walk as <n> tests <name>_0 .. <name>_<n-1> that ctest runs side by side, each over its
# share of the files (TIDE_TEST_SLICE=<k>/<n>, read by scripts/test-slice.sh, through which the
# walk's script must take its files). A long walk then no longer runs alone at the end of a run.
function(tide_sliced_test)
  cmake_parse_arguments(PARSE_ARGV 0 S "" "NAME;SLICES" "COMMAND;PROPERTIES")
  math(EXPR _last "${S_SLICES} - 1")
  set(_names)
  foreach(_slice RANGE ${_last})
    add_test(NAME ${S_NAME}_${_slice} COMMAND ${S_COMMAND})
    set_property(TEST ${S_NAME}_${_slice} APPEND PROPERTY ENVIRONMENT TIDE_TEST_SLICE=${_slice}/${S_SLICES})
    list(APPEND _names ${S_NAME}_${_slice})
  endforeach()
  if(S_PROPERTIES)
    set_tests_properties(${_names} PROPERTIES ${S_PROPERTIES})
  endif()
endfunction()
