# The layers of the product and the folders each may include, checked on every #include "..."
# line of the product's sources and headers. Run as
#   cmake -DROOT=<tree> -P include_rules.cmake
# It lists each forbidden include with its file and line, and fails when there is one.
#
# Data flows one way: the host drives the exports, the exports the cycle, the cycle the property
# engine; the reports read the cycle's records and the cycle calls the report writers of its
# final pass, so those two may include each other. The platform layer includes only itself,
# the property engine only itself and the platform, and nothing but the host includes the host.
# A folder that is not a layer (tests, bench) is no place for the product to include from.
cmake_minimum_required(VERSION 3.25)

if(NOT DEFINED ROOT)
  message(FATAL_ERROR "include_rules.cmake needs -DROOT=<tree>")
endif()

set(layers platform properties cycle reports console exports host)
set(may_include_platform platform)
set(may_include_properties platform properties)
set(may_include_cycle platform properties cycle reports)
set(may_include_reports platform properties cycle reports)
set(may_include_console platform properties cycle reports console)
set(may_include_exports platform properties cycle reports console exports)
set(may_include_host platform properties cycle reports console exports host)

set(violations 0)
set(files_read 0)
set(includes_read 0)
foreach(layer IN LISTS layers)
  if(NOT IS_DIRECTORY "${ROOT}/${layer}")
    continue()
  endif()
  file(GLOB_RECURSE sources RELATIVE "${ROOT}" "${ROOT}/${layer}/*.cpp" "${ROOT}/${layer}/*.h")
  list(SORT sources)
  foreach(source IN LISTS sources)
    math(EXPR files_read "${files_read} + 1")
    file(READ "${ROOT}/${source}" text)
    # One list item per line: take out what a CMake list would read as separators or brackets.
    string(REPLACE "\\" "/" text "${text}")
    string(REPLACE ";" "," text "${text}")
    string(REPLACE "[" "(" text "${text}")
    string(REPLACE "]" ")" text "${text}")
    string(REPLACE "\n" ";" lines "${text}")
    set(number 0)
    foreach(line IN LISTS lines)
      math(EXPR number "${number} + 1")
      if(NOT line MATCHES "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\"")
        continue()
      endif()
      set(target "${CMAKE_MATCH_1}")
      math(EXPR includes_read "${includes_read} + 1")
      if(target MATCHES "^\\.\\./|/\\.\\./")
        message("${source}:${number}: \"${target}\" leaves its folder; include from the tree's root")
        math(EXPR violations "${violations} + 1")
        continue()
      endif()
      if(NOT target MATCHES "/")
        continue()  # a header next to the file
      endif()
      string(REGEX REPLACE "/.*" "" folder "${target}")
      if(NOT folder IN_LIST may_include_${layer})
        string(REPLACE ";" ", " allowed "${may_include_${layer}}")
        message("${source}:${number}: ${layer}/ may not include \"${target}\" (${layer}/ may include ${allowed})")
        math(EXPR violations "${violations} + 1")
      endif()
    endforeach()
  endforeach()
endforeach()

if(violations GREATER 0)
  message(FATAL_ERROR "${violations} forbidden include(s) in ${files_read} files")
endif()
message("include rules kept: ${includes_read} includes in ${files_read} files")
