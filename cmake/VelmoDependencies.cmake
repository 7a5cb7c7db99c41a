# Every dependency comes from the distribution; scripts/install-deps.sh installs them. A Windows
# build takes what Windows lacks from scripts/build-mingw-deps.sh (cmake/toolchains/).
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
pkg_check_modules(PCRE2 REQUIRED IMPORTED_TARGET libpcre2-8)
pkg_check_modules(PNG REQUIRED IMPORTED_TARGET libpng)

# velmo_icu: ICU's headers, and on Linux its library. Windows has ICU as a system library
# (icu.dll, Windows 10 1903 and later), loaded when first needed, so an older system still starts.
add_library(velmo_icu INTERFACE)
if(WIN32)
  find_path(VELMO_ICU_INCLUDE_DIR unicode/uidna.h REQUIRED)
  find_path(VELMO_JSON_INCLUDE_DIR nlohmann/json.hpp REQUIRED)
  target_include_directories(velmo_icu SYSTEM INTERFACE "${VELMO_ICU_INCLUDE_DIR}")
  # The system's ICU exports its functions without the version suffix.
  target_compile_definitions(velmo_icu INTERFACE U_DISABLE_RENAMING=1 U_SHOW_CPLUSPLUS_API=0)
  add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
  target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE "${VELMO_JSON_INCLUDE_DIR}")
else()
  find_package(nlohmann_json 3.10 REQUIRED)
  pkg_check_modules(ICU REQUIRED IMPORTED_TARGET icu-uc)
  target_link_libraries(velmo_icu INTERFACE PkgConfig::ICU)
endif()

if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
  set(VELMO_BACKEND_GTK ON)
  pkg_check_modules(GTK3 REQUIRED IMPORTED_TARGET gtk+-3.0)
  pkg_check_modules(WEBKIT REQUIRED IMPORTED_TARGET webkit2gtk-4.1)
  pkg_check_modules(GIO REQUIRED IMPORTED_TARGET gio-2.0 gio-unix-2.0)
  pkg_check_modules(DBUSMENU REQUIRED IMPORTED_TARGET dbusmenu-glib-0.4)
elseif(WIN32)
  set(VELMO_BACKEND_WIN32 ON)
endif()

if(ORVANEL_BUILD_TESTS AND CMAKE_CROSSCOMPILING AND WIN32)
  # Debian ships GoogleTest's sources; a cross build compiles them with its own compiler.
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest "${CMAKE_BINARY_DIR}/googletest" EXCLUDE_FROM_ALL SYSTEM)
  # Each suite runs under Wine, in a prefix of this build's own (tests/windows/wine_run.sh).
  set(VELMO_WINE_PREFIX "${CMAKE_BINARY_DIR}/wine-prefix")
  set(CMAKE_CROSSCOMPILING_EMULATOR "${PROJECT_SOURCE_DIR}/tests/windows/wine_run.sh;${VELMO_WINE_PREFIX}")
elseif(ORVANEL_BUILD_TESTS)
  find_package(GTest REQUIRED)
  include(GoogleTest)
endif()
if(ORVANEL_BUILD_BENCH)
  find_package(benchmark REQUIRED)
endif()

# Adds every direct subfolder of the current source folder that holds a CMakeLists.txt,
# so that each area (a test group, a benchmark) owns its own list file.
function(velmo_add_subfolders)
  file(GLOB children RELATIVE "${CMAKE_CURRENT_SOURCE_DIR}" CONFIGURE_DEPENDS
       "${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt")
  list(SORT children)
  foreach(child IN LISTS children)
    get_filename_component(dir "${child}" DIRECTORY)
    add_subdirectory("${dir}")
  endforeach()
endfunction()

# velmo_library(<name> [DEPS ...]): a static library of every .cpp in the current folder.
function(velmo_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;PRIVATE_DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  if(NOT sources)
    # An area that has no sources yet still links, so that its users build.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE "${PROJECT_SOURCE_DIR}")
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
    return()
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}")
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
endfunction()

# velmo_gtest(<name> SOURCES ... DEPS ... [LABELS ...] [TIMEOUT s] [OWN_MAIN]): one executable,
# every test case its own ctest (a Windows build: the whole suite one ctest), labelled `unit`
# unless LABELS says otherwise. OWN_MAIN: the sources define main().
function(velmo_gtest name)
  cmake_parse_arguments(ARG "OWN_MAIN" "TIMEOUT" "SOURCES;DEPS;LABELS" ${ARGN})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 60)
  endif()
  if(NOT ARG_LABELS)
    set(ARG_LABELS unit)
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest)
  if(NOT ARG_OWN_MAIN)
    target_link_libraries(${name} PRIVATE GTest::gtest_main)
  endif()
  target_compile_definitions(${name} PRIVATE
    VELMO_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    VELMO_TEST_DATA_DIR="${PROJECT_SOURCE_DIR}/tests/data")
  if(CMAKE_CROSSCOMPILING_EMULATOR)
    # Starting a process under Wine costs about a second: the whole suite is one test.
    add_test(NAME ${name} COMMAND ${name} --gtest_brief=1)
    set_tests_properties(${name} PROPERTIES TIMEOUT 900 LABELS "${ARG_LABELS}"
                         FIXTURES_REQUIRED wine_prefix)
    return()
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES PROPERTIES TIMEOUT ${ARG_TIMEOUT} LABELS "${ARG_LABELS}")
endfunction()

# The test peers speak D-Bus through the distribution's PyGObject, which only the system
# interpreter has; a python3 found first on PATH (a version manager's) may lack it.
if(NOT DEFINED Python3_EXECUTABLE AND EXISTS /usr/bin/python3)
  set(Python3_EXECUTABLE /usr/bin/python3 CACHE FILEPATH "Interpreter for the e2e tests and peers")
endif()

# velmo_fuzzer(<name> SOURCES ... DEPS ...): a libFuzzer target, made only in fuzz builds.
function(velmo_fuzzer name)
  if(NOT ORVANEL_BUILD_FUZZ)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
endfunction()

# Whether each e2e case can run in a network namespace of its own (tests/e2e/netns.py); asked
# once per configure, since it depends on the machine and the user, not on the sources.
function(velmo_probe_private_network)
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  execute_process(COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/tests/e2e/netns.py
    RESULT_VARIABLE failed OUTPUT_VARIABLE reason OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(failed)
    message(STATUS "e2e: no private network namespaces (${reason}); "
                   "the cases on the development port take turns")
    set(VELMO_E2E_SHARED_NETWORK ON PARENT_SCOPE)
  else()
    set(VELMO_E2E_SHARED_NETWORK OFF PARENT_SCOPE)
  endif()
endfunction()

# velmo_e2e_cases(<group> SCRIPT <file> CASES ... [ARGS ...] [TIMEOUT s] [LABELS ...] [DEV_PORT]):
# one ctest e2e.<group>.<case> per case, running `<script> --client <client> ARGS... <case>` on
# the system interpreter. The script skips itself (exit 77) when the client is not built.
# DEV_PORT: the cases serve the development base address, which is one fixed port. Each case has
# a loopback of its own, so they run side by side; only where the machine makes no network
# namespaces (VELMO_E2E_SHARED_NETWORK) do they take turns with every other case that does.
function(velmo_e2e_cases group)
  cmake_parse_arguments(ARG "DEV_PORT" "SCRIPT;TIMEOUT" "CASES;ARGS;LABELS" ${ARGN})
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 90)
  endif()
  if(NOT ARG_LABELS)
    set(ARG_LABELS e2e)
  endif()
  if(TARGET orvanel)
    set(client "$<TARGET_FILE:orvanel>")
  else()
    set(client "${CMAKE_BINARY_DIR}/src/orvanel")
  endif()
  set(port_flag)
  if(ARG_DEV_PORT)
    set(port_flag --dev-port)
  endif()
  foreach(case IN LISTS ARG_CASES)
    add_test(NAME e2e.${group}.${case}
      COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/${ARG_SCRIPT}
        --client ${client} ${port_flag} ${ARG_ARGS} ${case})
    set_tests_properties(e2e.${group}.${case} PROPERTIES
      TIMEOUT ${ARG_TIMEOUT} SKIP_RETURN_CODE 77 LABELS "${ARG_LABELS}")
    if(ARG_DEV_PORT AND VELMO_E2E_SHARED_NETWORK)
      set_tests_properties(e2e.${group}.${case} PROPERTIES RESOURCE_LOCK orvanel_dev_port)
    endif()
  endforeach()
endfunction()
