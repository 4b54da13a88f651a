# tideconvlib's data folder "tideway-data": the predefined CMaps in "Resource" and the
# dehyphenation word list "english.dic" (stems of Debian's American English words by our own
# stemmer, the list scripts/make-word-list.sh makes). It is made once per build and copied
# beside the libraries and programs that convert, which look there before the user's cache:
# beside libtideconvlib.so (tideconv's), into the program folder (libtidecom.so's and
# libgleantext.so's), and into the install beside the library.
set(_data ${CMAKE_BINARY_DIR}/tideway-data)
set(_outputs ${_data}/Resource/.stamp)
add_custom_command(
  OUTPUT ${_data}/Resource/.stamp
  COMMAND ${CMAKE_COMMAND} -DSOURCE=/usr/share/poppler/cMap -DDEST=${_data}/Resource -DTOP_FILES=ON
          -P ${CMAKE_SOURCE_DIR}/scripts/flat_cmaps.cmake
  DEPENDS ${CMAKE_SOURCE_DIR}/scripts/flat_cmaps.cmake
  COMMENT "CMaps of the engine's data folder")
set(_words /usr/share/dict/american-english)
if(EXISTS ${_words})
  # Written aside and renamed when whole. The sanitizer build's tool runs without the leak
  # check: a build step is no test.
  add_custom_command(
    OUTPUT ${_data}/english.dic
    COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C ASAN_OPTIONS=detect_leaks=0
            sh -c "\"$0\" \"$1\" >\"$2.part\" && mv -f \"$2.part\" \"$2\"" $<TARGET_FILE:wordlist> ${_words} ${_data}/english.dic
    DEPENDS wordlist ${_words}
    COMMENT "Word list of the engine's data folder"
    VERBATIM)
  list(APPEND _outputs ${_data}/english.dic)
else()
  message(STATUS "${_words} is missing (Debian package wamerican): no line-end hyphen will be removed")
endif()
add_custom_target(tide_engine_data_files DEPENDS ${_outputs})

# tide_engine_data_in(<target> <folder>): the data into <folder>/tideway-data before <target>.
function(tide_engine_data_in target _dir)
  string(MAKE_C_IDENTIFIER "${_dir}" _id)
  if(NOT TARGET tide_engine_data_${_id})
    add_custom_command(OUTPUT ${_dir}/tideway-data/.stamp
      COMMAND ${CMAKE_COMMAND} -E copy_directory ${_data} ${_dir}/tideway-data
      COMMAND ${CMAKE_COMMAND} -E touch ${_dir}/tideway-data/.stamp
      DEPENDS ${_outputs})
    add_custom_target(tide_engine_data_${_id} DEPENDS ${_dir}/tideway-data/.stamp)
    add_dependencies(tide_engine_data_${_id} tide_engine_data_files)
  endif()
  add_dependencies(${target} tide_engine_data_${_id})
endfunction()

tide_engine_data_in(tideconv ${CMAKE_BINARY_DIR}/engine/api)
tide_engine_data_in(program_folder ${TIDE_PROGRAM_DIR})
include(GNUInstallDirs)
install(DIRECTORY ${_data}/ DESTINATION ${CMAKE_INSTALL_LIBDIR}/tideway-data PATTERN .stamp EXCLUDE)
