# Helpers that keep every module, test, fuzz target and benchmark declared the same way.

set(VISTEL_SOURCE_ROOT ${CMAKE_CURRENT_LIST_DIR}/..)
set(VISTEL_CORPUS_DIR "${VISTEL_SOURCE_ROOT}/../shared/corpus" CACHE PATH "Third-party EMF test corpus")
set(VISTEL_FIXTURE_DIR "${VISTEL_SOURCE_ROOT}/../shared/fixtures" CACHE PATH "Report files of an independent writer")
get_filename_component(VISTEL_CORPUS_DIR "${VISTEL_CORPUS_DIR}" ABSOLUTE)
get_filename_component(VISTEL_FIXTURE_DIR "${VISTEL_FIXTURE_DIR}" ABSOLUTE)

add_compile_options(-Wall -Wextra -Wno-unused-parameter)
if(VISTEL_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
if(VISTEL_FUZZ)
  # Coverage instrumentation for everything; the fuzzer main links only into fuzz targets.
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

function(vistel_add_subdirectories root)
  file(GLOB children LIST_DIRECTORIES true RELATIVE ${VISTEL_SOURCE_ROOT}/${root} ${VISTEL_SOURCE_ROOT}/${root}/*)
  list(SORT children)
  foreach(child IN LISTS children)
    if(child STREQUAL "support" AND root STREQUAL "tests")
      continue()
    endif()
    if(EXISTS ${VISTEL_SOURCE_ROOT}/${root}/${child}/CMakeLists.txt)
      add_subdirectory(${VISTEL_SOURCE_ROOT}/${root}/${child} ${CMAKE_BINARY_DIR}/${root}/${child})
    endif()
  endforeach()
endfunction()

# vistel_module(NAME store SOURCES a.cpp b.cpp DEPS vistel_emf [QT Widgets PrintSupport])
# Declares library target vistel_<NAME>; include paths are rooted at src/ so
# code includes "store/page_list.h". Plain modules get no Qt include path.
function(vistel_module)
  cmake_parse_arguments(M "" "NAME" "SOURCES;DEPS;QT;PRIVATE_DEPS" ${ARGN})
  set(target vistel_${M_NAME})
  add_library(${target} STATIC ${M_SOURCES})
  target_include_directories(${target} PUBLIC ${VISTEL_SOURCE_ROOT}/src)
  target_link_libraries(${target} PUBLIC ${M_DEPS} PRIVATE ${M_PRIVATE_DEPS})
  foreach(q IN LISTS M_QT)
    target_link_libraries(${target} PUBLIC Qt6::${q})
  endforeach()
  set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON)
endfunction()

# vistel_test(NAME store_tests SOURCES a_test.cpp DEPS vistel_store [ENV VAR=value...] [LABELS ...])
function(vistel_test)
  cmake_parse_arguments(T "" "NAME" "SOURCES;DEPS;ENV;LABELS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_DEPS} vistel_test_support GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${T_NAME} PRIVATE
    VISTEL_CORPUS_DIR="${VISTEL_CORPUS_DIR}"
    VISTEL_FIXTURE_DIR="${VISTEL_FIXTURE_DIR}"
    VISTEL_SOURCE_DIR="${VISTEL_SOURCE_ROOT}"
    VISTEL_BINARY_DIR="${CMAKE_BINARY_DIR}")
  set(env QT_QPA_PLATFORM=offscreen ${T_ENV})
  gtest_discover_tests(${T_NAME} PROPERTIES ENVIRONMENT "${env}" LABELS "${T_LABELS}" DISCOVERY_TIMEOUT 60)
endfunction()

# vistel_fuzz_target(NAME reportfile SOURCES fuzz_reportfile.cpp DEPS vistel_store SEEDS dir)
# With VISTEL_FUZZ the target is a libFuzzer binary; otherwise a small driver
# replays the seed corpus so every build runs the seeds as a test.
function(vistel_fuzz_target)
  cmake_parse_arguments(F "" "NAME;SEEDS" "SOURCES;DEPS" ${ARGN})
  set(target fuzz_${F_NAME})
  if(VISTEL_FUZZ)
    add_executable(${target} ${F_SOURCES})
    target_link_options(${target} PRIVATE -fsanitize=fuzzer)
  else()
    add_executable(${target} ${F_SOURCES} ${VISTEL_SOURCE_ROOT}/fuzz/replay_main.cpp)
  endif()
  target_link_libraries(${target} PRIVATE ${F_DEPS})
  if(VISTEL_TESTS AND F_SEEDS)
    if(VISTEL_FUZZ)
      add_test(NAME fuzz_replay.${F_NAME} COMMAND ${target} -runs=0 ${F_SEEDS})
    else()
      add_test(NAME fuzz_replay.${F_NAME} COMMAND ${target} ${F_SEEDS})
    endif()
    set_tests_properties(fuzz_replay.${F_NAME} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  endif()
endfunction()

# vistel_bench(NAME store SOURCES bench_store.cpp DEPS vistel_store)
function(vistel_bench)
  cmake_parse_arguments(B "" "NAME" "SOURCES;DEPS" ${ARGN})
  find_package(benchmark REQUIRED)
  add_executable(bench_${B_NAME} ${B_SOURCES})
  target_link_libraries(bench_${B_NAME} PRIVATE ${B_DEPS} benchmark::benchmark)
  target_compile_definitions(bench_${B_NAME} PRIVATE
    VISTEL_CORPUS_DIR="${VISTEL_CORPUS_DIR}" VISTEL_FIXTURE_DIR="${VISTEL_FIXTURE_DIR}")
endfunction()
