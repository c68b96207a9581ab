# Writes the build information source: the settings of the build as key/value pairs, with
# "vcs.revision" only when SOURCE_DIR is itself the top of a git checkout (not merely inside one).
# The file is rewritten only when its text changes, so an unchanged revision rebuilds nothing.
include(${CMAKE_CURRENT_LIST_DIR}/write_if_changed.cmake)

set(revision "")
set(modified "")
find_program(GIT git)
if(GIT)
  execute_process(COMMAND ${GIT} -C ${SOURCE_DIR} rev-parse --show-toplevel
                  OUTPUT_VARIABLE top RESULT_VARIABLE rc ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(rc EQUAL 0)
    file(REAL_PATH "${top}" top)
    file(REAL_PATH "${SOURCE_DIR}" src)
    if(top STREQUAL src)
      execute_process(COMMAND ${GIT} -C ${SOURCE_DIR} rev-parse --verify -q HEAD
                      OUTPUT_VARIABLE revision RESULT_VARIABLE rc ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
      if(NOT rc EQUAL 0)
        set(revision "")
      endif()
    endif()
  endif()
endif()

set(entries "    {\"compiler\", \"gcc\"},\n")
if(NOT revision STREQUAL "")
  string(APPEND entries "    {\"vcs\", \"git\"},\n    {\"vcs.revision\", \"${revision}\"},\n")
endif()

set(text "// Generated at build time; do not edit.
#include \"cmd/build_info.h\"

namespace zarn {
const BuildSetting buildSettings[] = {
${entries}};
const std::size_t buildSettingCount = sizeof buildSettings / sizeof buildSettings[0];
} // namespace zarn
")

write_if_changed("${OUTPUT}" "${text}")
