# Project helpers: every folder is an OBJECT library made by trovela_add_module; all of them are
# combined into the static library trovela_lib; trovela_add_test makes one GoogleTest program per
# folder, registered with CTest.

set(TROVELA_WARNINGS -Wall -Wextra -Wno-unused-parameter -Wno-missing-field-initializers)

# One precompiled header, reused by every target.
add_library(trovela_pch OBJECT ${CMAKE_SOURCE_DIR}/cmake/pch.cpp)
target_link_libraries(trovela_pch PUBLIC Qt6::Core Qt6::Gui Qt6::Widgets Qt6::Sql)
target_compile_options(trovela_pch PRIVATE ${TROVELA_WARNINGS})
# Named by its include path, so the generated header that includes it reads the same in every clone
# and the compiler cache serves the precompiled header, and every object built on it, to a clone in
# another folder.
target_include_directories(trovela_pch PRIVATE ${CMAKE_SOURCE_DIR})
target_precompile_headers(trovela_pch PRIVATE <cmake/pch.h>)
set_property(GLOBAL PROPERTY TROVELA_MODULES "")
include(${CMAKE_CURRENT_LIST_DIR}/TestCosts.cmake)

function(trovela__common target)
  target_compile_options(${target} PRIVATE ${TROVELA_WARNINGS})
  target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR})
  if(CMAKE_DISABLE_PRECOMPILE_HEADERS)
    # Without the precompiled header (builds that share one compiler cache across work trees) the
    # same header is still included first, so every source sees the same declarations.
    target_compile_options(${target} PRIVATE -include ${CMAKE_SOURCE_DIR}/cmake/pch.h)
  else()
    target_precompile_headers(${target} REUSE_FROM trovela_pch)
  endif()
endfunction()

# trovela_add_module(NAME name SOURCES ... [LIBS ...])
function(trovela_add_module)
  cmake_parse_arguments(M "" "NAME" "SOURCES;LIBS" ${ARGN})
  set(target trovela_${M_NAME})
  add_library(${target} OBJECT ${M_SOURCES})
  target_link_libraries(${target} PUBLIC Qt6::Core Qt6::Gui Qt6::Widgets Qt6::Sql ${M_LIBS})
  trovela__common(${target})
  set_property(GLOBAL APPEND PROPERTY TROVELA_MODULES ${target})
endfunction()

function(trovela_finish_library)
  get_property(mods GLOBAL PROPERTY TROVELA_MODULES)
  add_library(trovela_lib STATIC ${CMAKE_SOURCE_DIR}/cmake/lib.cpp)
  target_link_libraries(trovela_lib PUBLIC ${mods})
  trovela__common(trovela_lib)
endfunction()

# trovela_add_test(NAME name SOURCES ... [TIMEOUT seconds])
function(trovela_add_test)
  cmake_parse_arguments(T "" "NAME;TIMEOUT" "SOURCES" ${ARGN})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 600)
  endif()
  set(target test_${T_NAME})
  add_executable(${target} ${T_SOURCES})
  target_link_libraries(${target} PRIVATE trovela_testkit trovela_lib GTest::gtest GTest::gmock)
  trovela__common(${target})
  add_test(NAME ${T_NAME} COMMAND ${target})
  set_tests_properties(${T_NAME} PROPERTIES TIMEOUT ${T_TIMEOUT}
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  # The longest programs start first (ctest -j runs in falling COST until a run of its own has
  # measured them), so that few cores do not end the run on one long program alone.
  if(DEFINED TROVELA_TEST_COST_${T_NAME})
    set_tests_properties(${T_NAME} PROPERTIES COST ${TROVELA_TEST_COST_${T_NAME}})
  endif()
endfunction()
