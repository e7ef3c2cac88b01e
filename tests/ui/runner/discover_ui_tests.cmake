# Run after ui_tests is linked: asks the program for its test functions and
# writes one ctest test per function (per data row for a function listed
# as "<function>:<tag>") into OUT, so that each runs in a
# process of its own (as with one program per file) and side by side.
#   cmake -DEXE=<ui_tests> -DOUT=<file> -DTIMEOUT=<s> -P discover_ui_tests.cmake
execute_process(COMMAND ${EXE} --list OUTPUT_VARIABLE listing RESULT_VARIABLE status
                ERROR_VARIABLE errors TIMEOUT 120)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${EXE} --list failed (${status}): ${errors}")
endif()
string(REPLACE "\n" ";" lines "${listing}")
set(content "")
foreach(line IN LISTS lines)
  if(line MATCHES "^([A-Za-z0-9_]+) ([A-Za-z0-9_]+(:[A-Za-z0-9_]+)?)$")
    set(test "ui_${CMAKE_MATCH_1}.${CMAKE_MATCH_2}")
    string(APPEND content
      "add_test([=[${test}]=] [==[${EXE}]==] ${CMAKE_MATCH_1} ${CMAKE_MATCH_2})\n"
      "set_tests_properties([=[${test}]=] PROPERTIES TIMEOUT ${TIMEOUT} LABELS ui "
      "ENVIRONMENT QT_QPA_PLATFORM=offscreen)\n")
  endif()
endforeach()
if(content STREQUAL "")
  message(FATAL_ERROR "${EXE} --list named no test function")
endif()
file(WRITE "${OUT}" "${content}")
