# brakmoor_folder_library(NAME [DEPS ...]): one static library of every .cpp in the calling folder
# (sub-folders included). A folder with no sources yet gets an empty one, so its users can link it
# before its code arrives.
function(brakmoor_folder_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;PRIVATE_DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
  if(NOT sources)
    set(sources ${CMAKE_CURRENT_BINARY_DIR}/${name}_empty.cpp)
    file(WRITE ${sources} "")
  endif()
  add_library(${name} STATIC ${sources})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
endfunction()

# brakmoor_add_fuzzer(NAME SOURCE LIBS...): a libFuzzer target, built only in the fuzz build.
function(brakmoor_add_fuzzer name source)
  if(NOT BRAKMOOR_FUZZ)
    return()
  endif()
  add_executable(${name} ${source})
  target_link_libraries(${name} PRIVATE ${ARGN})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  set(corpus ${CMAKE_BINARY_DIR}/fuzz-corpus/${name})
  file(MAKE_DIRECTORY ${corpus})
  add_test(NAME ${name}
           COMMAND ${name} -max_total_time=${BRAKMOOR_FUZZ_SECONDS} -timeout=10 -rss_limit_mb=4096 ${corpus})
  set_tests_properties(${name} PROPERTIES LABELS fuzz)
  # Inputs that once crashed, hung or leaked (regressions/NAME/ next to the target) are run one by one
  # and seed the corpus.
  set(regressions ${CMAKE_CURRENT_SOURCE_DIR}/regressions/${name})
  if(EXISTS ${regressions})
    file(COPY ${regressions}/ DESTINATION ${corpus})
    add_test(NAME ${name}_regressions COMMAND ${name} -runs=0 -timeout=10 -rss_limit_mb=4096 ${regressions})
    set_tests_properties(${name}_regressions PROPERTIES LABELS fuzz)
  endif()
endfunction()
set(BRAKMOOR_FUZZ_SECONDS 30 CACHE STRING "How long each fuzz target runs in the test command")

# brakmoor_add_test(NAME SOURCES ... LIBS ... [INCLUDES folders...]): one GoogleTest executable, its
# cases registered with CTest one by one, run headless. INCLUDES are extra include folders (shared
# test fixtures of other folders).
function(brakmoor_add_test name)
  if(NOT BRAKMOOR_TESTS OR BRAKMOOR_FUZZ)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;INCLUDES" ${ARGN})
  add_executable(${name} ${ARG_SOURCES} ${PROJECT_SOURCE_DIR}/tests/HeadlessEnvironment.cpp)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${ARG_INCLUDES})
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "SDL_VIDEODRIVER=offscreen;SDL_AUDIODRIVER=dummy")
endfunction()
