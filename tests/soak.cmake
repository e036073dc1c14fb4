# Long seeded runs of random input, one ctest test per seed so that they run side by side;
# the game's rules are the same on every target, so only the native build runs them.
if(CMAKE_CROSSCOMPILING)
  return()
endif()
add_executable(kelmoran_soak ${CMAKE_CURRENT_LIST_DIR}/soak/soak_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/support/test_main.cpp ${CMAKE_CURRENT_LIST_DIR}/support/game_fixture.cpp
  ${CMAKE_CURRENT_LIST_DIR}/support/game_invariants.cpp)
target_include_directories(kelmoran_soak PRIVATE ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(kelmoran_soak PRIVATE kelmoran_game kelmoran_replay_lib GTest::gtest SDL2::SDL2)
gtest_discover_tests(kelmoran_soak DISCOVERY_TIMEOUT 60 PROPERTIES LABELS soak TIMEOUT 900)
