# quillbox_widgets(NAME <target> LIBS ...): a folder of Quillbox's window, built as tide_module
# builds a folder, with Qt's meta-object compiler on. Its tests/*.cpp do not make an executable of
# their own: they join the one widget test executable that frontend/app defines, so that Qt and
# the test framework are linked and started once for every widget folder.
function(quillbox_widgets)
  cmake_parse_arguments(W "" "NAME" "LIBS" ${ARGN})
  set(TIDE_TESTS OFF)
  tide_module(NAME ${W_NAME} LIBS ${W_LIBS} Qt6::Widgets)
  set_target_properties(${W_NAME} PROPERTIES AUTOMOC ON)
  file(GLOB _tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
  set_property(GLOBAL APPEND PROPERTY QUILLBOX_WIDGET_TESTS ${_tests})
endfunction()
