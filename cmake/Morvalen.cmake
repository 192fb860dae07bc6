# Build helpers shared by every folder.

find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)

set(MORVALEN_WARNINGS -Wall -Wextra -Wno-multichar -Wno-unused-parameter)
if(MORVALEN_WERROR AND NOT MORVALEN_SANITIZE AND NOT MORVALEN_FUZZ)
  list(APPEND MORVALEN_WARNINGS -Werror)
endif()

if(MORVALEN_SANITIZE STREQUAL "address")
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
elseif(MORVALEN_SANITIZE STREQUAL "thread")
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
elseif(MORVALEN_SANITIZE)
  message(FATAL_ERROR "MORVALEN_SANITIZE must be empty, 'address' or 'thread'")
endif()

if(MORVALEN_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

# Every kit folder is on the include path of everything (platform headers are
# included as <Window.h>), and so is the repository root (the application's
# headers are included with their folder: "toolkit/Archivable.h").
file(GLOB MORVALEN_KIT_DIRS LIST_DIRECTORIES true ${CMAKE_SOURCE_DIR}/platform/*)
foreach(d ${MORVALEN_KIT_DIRS})
  if(IS_DIRECTORY ${d})
    include_directories(${d})
  endif()
endforeach()
include_directories(${CMAKE_SOURCE_DIR})

# The folder that holds the read-only conformance corpus, beside the repository.
set(MORVALEN_CORPUS_DIR "${CMAKE_SOURCE_DIR}/../shared/corpus")

# morvalen_kit(NAME [DEPS targets...] [PKGS pkg-config modules...] [DIRS subfolders...])
# Makes the static library kit_NAME from the .cpp files of the current folder
# (and of DIRS), with the folder on the public include path. A kit with no
# sources yet is an INTERFACE library, so that headers can come first.
function(morvalen_kit name)
  cmake_parse_arguments(K "" "" "DEPS;PKGS;DIRS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  foreach(d ${K_DIRS})
    file(GLOB more CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${d}/*.cpp)
    list(APPEND srcs ${more})
  endforeach()
  set(target kit_${name})
  if(srcs)
    add_library(${target} STATIC ${srcs})
    target_compile_options(${target} PRIVATE ${MORVALEN_WARNINGS})
    set(scope PUBLIC)
  else()
    add_library(${target} INTERFACE)
    set(scope INTERFACE)
  endif()
  target_link_libraries(${target} ${scope} ${K_DEPS} Threads::Threads)
  foreach(p ${K_PKGS})
    string(MAKE_C_IDENTIFIER "${p}" pid)
    pkg_check_modules(PC_${pid} REQUIRED IMPORTED_TARGET ${p})
    target_link_libraries(${target} ${scope} PkgConfig::PC_${pid})
  endforeach()
endfunction()

# Sanitizer builds: the suppressions every test and fuzz target links.
if(MORVALEN_SANITIZE OR MORVALEN_FUZZ)
  add_library(morvalen_sanitizer_support OBJECT ${CMAKE_SOURCE_DIR}/tests/support/SanitizerSuppressions.cpp)
  set(MORVALEN_SANITIZER_SUPPORT $<TARGET_OBJECTS:morvalen_sanitizer_support>)
else()
  set(MORVALEN_SANITIZER_SUPPORT "")
endif()

# morvalen_test(NAME SOURCES files... LIBS targets... [LABELS labels...])
# One GoogleTest executable; its cases are registered with ctest one by one.
# Labels: unit (run again under ASan+UBSan), threads (run again under TSan),
# integration, e2e.
find_package(GTest REQUIRED)
include(GoogleTest)
function(morvalen_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES} ${MORVALEN_SANITIZER_SUPPORT})
  target_compile_options(${name} PRIVATE ${MORVALEN_WARNINGS})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  target_compile_definitions(${name} PRIVATE
    MORVALEN_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    MORVALEN_CORPUS_DIR="${MORVALEN_CORPUS_DIR}"
    MORVALEN_BINARY_DIR="${CMAKE_BINARY_DIR}")
  # gtest_discover_tests splits a list of labels on its way to the tests, so
  # that only the first one stays; several labels are joined into one
  # ("unit+threads"), which `ctest -L unit` and `ctest -L threads` both select.
  list(JOIN T_LABELS "+" labels)
  gtest_discover_tests(${name} PROPERTIES LABELS "${labels}" DISCOVERY_TIMEOUT 60)
endfunction()
