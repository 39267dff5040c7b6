# Shared build settings: warnings, sanitizers and test registration for every target.

# Warnings and sanitizers of one target of ours.
function(foldwatch_target_defaults target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
  if(CMAKE_SYSTEM_PROCESSOR MATCHES "x86_64|AMD64" OR MINGW)
    # POPCNT and SSE4.2 (every x86-64 processor since 2009): the card masks count bits a lot.
    target_compile_options(${target} PRIVATE -march=x86-64-v2)
  endif()
  if(FOLDWATCH_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  if(SANITIZE)
    target_compile_options(${target} PRIVATE -fsanitize=${SANITIZE} -fno-omit-frame-pointer
                                             -fno-sanitize-recover=all)
    target_link_options(${target} PRIVATE -fsanitize=${SANITIZE})
  endif()
  if(MINGW)
    # One self-contained .exe that runs under Wine without the toolchain's DLLs; each link is
    # checked for imports of DLLs that Windows lacks.
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "EXECUTABLE")
      target_link_options(${target} PRIVATE -static)
      add_custom_command(TARGET ${target} POST_BUILD
        COMMAND ${CMAKE_COMMAND} -DOBJDUMP=${CMAKE_OBJDUMP} -DPROGRAM=$<TARGET_FILE:${target}>
                -P ${PROJECT_SOURCE_DIR}/cmake/check-system-dlls.cmake
        VERBATIM)
    endif()
  endif()
endfunction()

# GoogleTest from the system: the installed package natively, the sources that Debian's
# googletest package installs when cross-compiling.
macro(foldwatch_find_gtest)
  if(CMAKE_CROSSCOMPILING)
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
    # SYSTEM: its headers warn no more in our -Werror targets than the installed ones do.
    add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
    if(NOT TARGET GTest::gtest_main)
      add_library(GTest::gtest ALIAS gtest)
      add_library(GTest::gtest_main ALIAS gtest_main)
      add_library(GTest::gmock ALIAS gmock)
    endif()
  else()
    find_package(GTest REQUIRED)
  endif()
endmacro()

# A GoogleTest program of one module, registered with CTest as `<target>` (label `unit`).
# SLOW: the program also has exhaustive cases, in suites whose names end in "Slow"; the unit
# entry leaves them out and `<target>_slow` (label `slow`) runs them. Without SLOW the unit
# entry runs every case, so a slow suite added without the option is never silently skipped.
function(foldwatch_add_gtest target)
  cmake_parse_arguments(ARG "SLOW" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${target} ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock)
  target_link_libraries(${target} PRIVATE foldwatch_test_main)
  foldwatch_target_defaults(${target})
  if(ARG_SLOW)
    add_test(NAME ${target} COMMAND ${target} --gtest_filter=-*Slow.*)
    add_test(NAME ${target}_slow COMMAND ${target} --gtest_filter=*Slow.*)
    set_tests_properties(${target}_slow PROPERTIES LABELS slow)
  else()
    add_test(NAME ${target} COMMAND ${target})
  endif()
  set_tests_properties(${target} PROPERTIES LABELS unit)
endfunction()

# Boost.Regex as headers only (Boost 1.76 and later need no compiled library; Debian 12:
# libboost-regex1.81-dev), the same way for Linux and for the Windows cross build: the target
# foldwatch_boost_regex. The cross compiler must not see the rest of /usr/include, so it gets a
# folder of its own that holds only the link to the Boost headers.
function(foldwatch_find_boost_regex)
  set(headers /usr/include/boost)
  if(NOT EXISTS ${headers}/regex.hpp OR NOT EXISTS ${headers}/version.hpp)
    message(FATAL_ERROR "Boost.Regex headers not found in ${headers} "
                        "(Debian: libboost-regex1.81-dev, scripts/install-deps)")
  endif()
  file(STRINGS ${headers}/version.hpp version_line REGEX "^#define BOOST_VERSION [0-9]+")
  string(REGEX REPLACE "^#define BOOST_VERSION ([0-9]+).*" "\\1" version "${version_line}")
  if(version LESS 107600)
    message(FATAL_ERROR "Boost ${version} found; Boost.Regex needs 1.76 or later to be used "
                        "as headers only (Debian: libboost-regex1.81-dev, scripts/install-deps)")
  endif()
  set(folder ${CMAKE_BINARY_DIR}/boost-headers)
  file(MAKE_DIRECTORY ${folder})
  file(CREATE_LINK ${headers} ${folder}/boost SYMBOLIC)
  add_library(foldwatch_boost_regex INTERFACE)
  # SYSTEM: Boost's headers are not ours to keep free of warnings.
  target_include_directories(foldwatch_boost_regex SYSTEM INTERFACE ${folder})
endfunction()

# wxWidgets as link targets of ours: foldwatch_wx_base (wxBase only: threads, events, the
# configuration store), foldwatch_wx_core (the GUI) and foldwatch_wx_net (sockets). Linux: the
# system's toolkit. Windows (the cross build): the static msw build that scripts/build-wx-msw
# makes, named by FOLDWATCH_WX_CONFIG (its wx-config). The portable libraries never link any.
macro(foldwatch_find_wx)
  if(WIN32)
    if(NOT FOLDWATCH_WX_CONFIG OR NOT EXISTS "${FOLDWATCH_WX_CONFIG}")
      message(FATAL_ERROR "The Windows build needs FOLDWATCH_WX_CONFIG, the wx-config of the "
                          "toolkit that scripts/build-wx-msw builds (make windows sets it)")
    endif()
    set(wxWidgets_CONFIG_EXECUTABLE "${FOLDWATCH_WX_CONFIG}" CACHE FILEPATH "" FORCE)
    # The toolkit lies outside the Windows sysroot, where the find module looks its libraries
    # up (wxregex among them): its prefix is a root of the search too.
    execute_process(COMMAND sh "${FOLDWATCH_WX_CONFIG}" --prefix OUTPUT_VARIABLE wx_prefix
                    OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    list(APPEND CMAKE_FIND_ROOT_PATH "${wx_prefix}")
  endif()
  foreach(part base core net)
    if(part STREQUAL "base")
      find_package(wxWidgets 3.2 REQUIRED COMPONENTS base)
    else()
      find_package(wxWidgets 3.2 REQUIRED COMPONENTS ${part} base)
    endif()
    add_library(foldwatch_wx_${part} INTERFACE)
    # SYSTEM: the toolkit's headers are not ours to keep free of warnings.
    target_include_directories(foldwatch_wx_${part} SYSTEM INTERFACE ${wxWidgets_INCLUDE_DIRS})
    target_compile_definitions(foldwatch_wx_${part} INTERFACE ${wxWidgets_DEFINITIONS})
    separate_arguments(wx_cxx_flags UNIX_COMMAND "${wxWidgets_CXX_FLAGS}")
    target_compile_options(foldwatch_wx_${part} INTERFACE ${wx_cxx_flags})
    target_link_libraries(foldwatch_wx_${part} INTERFACE ${wxWidgets_LIBRARIES})
  endforeach()
endmacro()
