# scripts/sweep.sh sweeps every step (RIVO_SWEEP_EVERY_STEP=1): a case then
# runs a row's command once per step and fault, up to some 15 minutes (the
# firmware install, the teach-in whose garbled presses are judged against a
# run fed them), beyond the hang guard of 300 s the test command gives every
# test. Read by ctest after the discovered tests, which it finds in their
# generated lists (RIVO_TEST_LISTS_DIR); without the variable, as in the
# test command, nothing changes.
if("$ENV{RIVO_SWEEP_EVERY_STEP}" STREQUAL "1")
  file(GLOB rivo_test_lists "${RIVO_TEST_LISTS_DIR}/*_tests.cmake" "${RIVO_TEST_LISTS_DIR}/ui_tests_list.cmake")
  foreach(rivo_list IN LISTS rivo_test_lists)
    file(STRINGS "${rivo_list}" rivo_sweep_cases
         REGEX "^add_test\\(\\[=\\[(Commands/(FaultSweep|LateAnswer)\\.|ui_test_window_sweep\\.)")
    foreach(rivo_case IN LISTS rivo_sweep_cases)
      string(REGEX REPLACE "^add_test\\(\\[=\\[(.*)\\]=\\].*$" "\\1" rivo_name "${rivo_case}")
      set_tests_properties("${rivo_name}" PROPERTIES TIMEOUT 1500)
    endforeach()
  endforeach()
endif()
