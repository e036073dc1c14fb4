# The test command's own counting of what ran, passed and was skipped.
if(NOT CMAKE_CROSSCOMPILING)
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  add_test(NAME tools.ctest_results_counts_skips
           COMMAND ${Python3_EXECUTABLE} -B ${CMAKE_CURRENT_SOURCE_DIR}/tools/ctest_results_test.py)
  set_tests_properties(tools.ctest_results_counts_skips PROPERTIES LABELS unit)
endif()
