# Turns the completion script templates into one C++ source of raw string literals, so that the
# scripts stay readable files here and cost nothing to find at run time.
#
# Run with -DSOURCE_DIR=<this directory> -DOUTPUT=<file.cpp>.
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/write_if_changed.cmake)

set(delimiter "template")
set(text "// Generated from the completion script templates in cli/scripts; do not edit.\n")
string(APPEND text "#include <string_view>\n\nnamespace cli::completion_templates {\n\n")
foreach(template IN ITEMS bash.sh zsh.zsh fish.fish powershell.ps1)
  string(REGEX REPLACE "[.].*$" "" name "${template}")
  file(READ "${SOURCE_DIR}/${template}" body)
  string(FIND "${body}" ")${delimiter}\"" clash)
  if(NOT clash EQUAL -1)
    message(FATAL_ERROR "${template} contains the raw string delimiter")
  endif()
  string(APPEND text "extern const std::string_view ${name};\n")
  string(APPEND text "const std::string_view ${name} = R\"${delimiter}(${body})${delimiter}\";\n\n")
endforeach()
string(APPEND text "} // namespace cli::completion_templates\n")
write_if_changed("${OUTPUT}" "${text}")
