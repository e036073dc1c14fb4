# Bakes the overlay face afresh, as the bake-overlay-face target does, and fails when the
# committed source differs from it.
execute_process(COMMAND ${BAKER} ${FONT} 10 96 bold art::OverlayFaceBold10 ${FRESH} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "kelmoran-bake-font failed (${status})")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${COMMITTED} ${FRESH} RESULT_VARIABLE differ)
if(NOT differ EQUAL 0)
  message(FATAL_ERROR "${COMMITTED} differs from a fresh bake (${FRESH}): "
                      "run `cmake --build build --target bake-overlay-face` and commit it")
endif()
