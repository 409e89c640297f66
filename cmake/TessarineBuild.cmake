# SPDX-License-Identifier: GPL-3.0-or-later
# Shared build helpers: warnings, sanitizers, and one static library per source folder.

# -Wshadow: a parameter or local never takes the name of a field (the fields
# keep their plain names; the parameter becomes newText, sampleRate...).
set(TESS_WARNINGS -Wall -Wextra -Wshadow)
if(TESSARINE_WERROR)
  list(APPEND TESS_WARNINGS -Werror)
endif()
if(TESSARINE_SANITIZE STREQUAL "address")
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
elseif(TESSARINE_SANITIZE STREQUAL "thread")
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()
if(TESSARINE_FUZZ)
  # Instrument the core for coverage; the fuzzer programs add the driver.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# tess_module(NAME [DEPS outside libs...])
# Every .cpp directly in the folder belongs to the library, so adding a file
# never needs a CMake edit. An empty folder yields an interface library. The
# libraries of other folders of src/ it links come from src/layers.txt, not
# from DEPS: DEPS names outside libraries only.
function(tess_module NAME)
  cmake_parse_arguments(M "" "" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(srcs)
    add_library(${NAME} STATIC ${srcs})
    target_include_directories(${NAME} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_compile_options(${NAME} PRIVATE ${TESS_WARNINGS})
    target_link_libraries(${NAME} PUBLIC ${M_DEPS})
  else()
    add_library(${NAME} INTERFACE)
    target_include_directories(${NAME} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${NAME} INTERFACE ${M_DEPS})
  endif()
  tess_register_module(${NAME})
endfunction()

# tess_register_module(NAME): NAME is the library of the current folder of
# src/; a folder that builds its library by hand (Qt's moc) calls this itself.
function(tess_register_module NAME)
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR}/src ${CMAKE_CURRENT_SOURCE_DIR})
  string(REPLACE "/" "_" key "${folder}")
  set_property(GLOBAL PROPERTY TESS_MODULE_${key} ${NAME})
  set_property(GLOBAL APPEND PROPERTY TESS_MODULES ${NAME})
endfunction()

# tess_read_layers(FILE): for each line "folder [libs] : folders" of
# src/layers.txt sets TESS_LAYER_FOLDERS (in order), TESS_LAYER_LIBS_<key> and
# TESS_LAYER_DEPS_<key> (key: the folder with "/" as "_") in the caller.
function(tess_read_layers FILE)
  file(STRINGS ${FILE} lines)
  set(folders "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^[ \t]*(#|$)")
      continue()
    endif()
    if(NOT line MATCHES "^([a-z0-9/_]+)[ \t]*(\\[([a-z0-9 ]*)\\])?[ \t]*:(.*)$")
      message(FATAL_ERROR "${FILE}: not a layer line: ${line}")
    endif()
    set(folder ${CMAKE_MATCH_1})
    string(REPLACE "/" "_" key "${folder}")
    separate_arguments(libs UNIX_COMMAND "${CMAKE_MATCH_3}")
    separate_arguments(deps UNIX_COMMAND "${CMAKE_MATCH_4}")
    list(APPEND folders ${folder})
    set(TESS_LAYER_LIBS_${key} "${libs}" PARENT_SCOPE)
    set(TESS_LAYER_DEPS_${key} "${deps}" PARENT_SCOPE)
  endforeach()
  set(TESS_LAYER_FOLDERS "${folders}" PARENT_SCOPE)
endfunction()

# tess_test(NAME SOURCES files... LIBS libs... [QT] [PRIVATE_SHM] [LABELS labels...])
# One GoogleTest program registered as one CTest test. QT tests run on the
# offscreen platform; PRIVATE_SHM tests (they start sound servers) get a
# /dev/shm of their own where the system allows it.
# A test's name is the path of its folder under tests/ (slashes as
# underscores), then what it tests if the folder has several, then "_test":
# tests/audio/output/ holds audio_output_test and audio_output_failover_test,
# so `ctest -R ^audio_output` runs that folder's tests.
function(tess_test NAME)
  cmake_parse_arguments(T "QT;PRIVATE_SHM" "TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR}/tests ${CMAKE_CURRENT_SOURCE_DIR})
  string(REPLACE "/" "_" prefix "${folder}")
  if(NOT NAME MATCHES "^${prefix}(_[a-z0-9_]+)?_test$")
    message(FATAL_ERROR "tests/${folder}: test ${NAME} must be named ${prefix}_test or ${prefix}_<what>_test")
  endif()
  add_executable(${NAME} ${T_SOURCES})
  target_compile_options(${NAME} PRIVATE ${TESS_WARNINGS})
  target_include_directories(${NAME} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock Threads::Threads)
  if(T_PRIVATE_SHM)
    add_test(NAME ${NAME} COMMAND sh ${PROJECT_SOURCE_DIR}/tests/support/private-shm.sh $<TARGET_FILE:${NAME}>)
  else()
    add_test(NAME ${NAME} COMMAND ${NAME})
  endif()
  set(env "TESSARINE_TEST_DATA=${PROJECT_SOURCE_DIR}/tests")
  if(T_QT)
    list(APPEND env "QT_QPA_PLATFORM=offscreen")
  endif()
  set_tests_properties(${NAME} PROPERTIES ENVIRONMENT "${env}")
  if(T_TIMEOUT)
    set_tests_properties(${NAME} PROPERTIES TIMEOUT ${T_TIMEOUT})
  endif()
  if(T_LABELS)
    set_tests_properties(${NAME} PROPERTIES LABELS "${T_LABELS}")
  endif()
  # Sound servers keep real time: one beside a full parallel run misses its
  # deadlines, so these run alone.
  if("realaudio" IN_LIST T_LABELS)
    set_tests_properties(${NAME} PROPERTIES RUN_SERIAL TRUE)
  endif()
endfunction()

# The shipped program is built hardened as distributions build theirs. The
# sanitizer and fuzzing trees bring their own instrumentation and skip it.
option(TESSARINE_HARDENING "Stack protector, fortified libc calls, full RELRO, PIE" ON)
if(TESSARINE_HARDENING AND TESSARINE_SANITIZE STREQUAL "" AND NOT TESSARINE_FUZZ)
  include(CheckPIESupported)
  check_pie_supported()
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
  add_compile_options(-fstack-protector-strong -fstack-clash-protection
                      "$<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>")
  add_link_options(-Wl,-z,relro,-z,now)
endif()
