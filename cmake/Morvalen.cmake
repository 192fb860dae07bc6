# Build helpers shared by every folder.

find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)

set(MORVALEN_WARNINGS -Wall -Wextra -Wshadow -Wno-multichar)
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

# Include paths follow the kits: a kit's public headers lie in its include/
# folder (included as <Window.h>) and reach only the targets that link the kit;
# its other headers lie beside its sources and stay its own. The application's
# units (toolkit/, app/) are included with their folder ("toolkit/GUIBase.h"):
# each one offers a folder of the build tree that holds only a link to its own
# source folder, so that a unit reaches another only by linking it. Tests,
# benchmarks and fuzz targets add the repository root for their own helpers.
set(MORVALEN_UNIT_INCLUDE_ROOT ${CMAKE_BINARY_DIR}/unit-include)

# morvalen_private_headers(TARGET KIT...)
# Gives TARGET what the sources of the platform kits KIT... see: their private
# headers and everything those include (for tests and benchmarks of a kit's
# internals, which must link the kit too).
function(morvalen_private_headers target)
  foreach(kit ${ARGN})
    target_include_directories(${target} PRIVATE
      $<TARGET_PROPERTY:kit_${kit},INCLUDE_DIRECTORIES>)
  endforeach()
endfunction()

# The folder that holds the read-only conformance corpus, beside the repository.
set(MORVALEN_CORPUS_DIR "${CMAKE_SOURCE_DIR}/../shared/corpus" CACHE PATH
    "The read-only conformance corpus")

# morvalen_kit(NAME [PUBLIC_DEPS targets...] [DEPS targets...] [PKGS pkg-config modules...]
#              [DIRS subfolders...])
# Makes the static library kit_NAME from the .cpp files of the current folder
# (and of DIRS), with the folder's include/ on the public include path and the
# folder itself on the private one. A kit declares every kit whose headers it
# includes: PUBLIC_DEPS those its public headers include (they reach its users
# too), DEPS those only its sources include. The headers of a kit it does not
# declare are not on its include path, so that reaching such a kit fails to
# build. The PKGS libraries are the kit's own business: their headers never
# reach its users. A kit with no sources yet is an INTERFACE library, so that
# headers can come first.
function(morvalen_kit name)
  cmake_parse_arguments(K "" "" "PUBLIC_DEPS;DEPS;PKGS;DIRS" ${ARGN})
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
    set(private PRIVATE)
  else()
    add_library(${target} INTERFACE)
    set(scope INTERFACE)
    set(private INTERFACE)
  endif()
  target_link_libraries(${target} ${scope} ${K_PUBLIC_DEPS} Threads::Threads)
  target_link_libraries(${target} ${private} ${K_DEPS})
  if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/include)
    target_include_directories(${target} ${scope} ${CMAKE_CURRENT_SOURCE_DIR}/include)
    if(srcs)
      target_include_directories(${target} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
    endif()
  else()
    # A unit of the application: its headers are included as "<folder>/Header.h"
    # (never from its own folder, where toolkit/Archivable.h would hide the
    # platform's <Archivable.h>).
    get_filename_component(folder ${CMAKE_CURRENT_SOURCE_DIR} NAME)
    set(root ${MORVALEN_UNIT_INCLUDE_ROOT}/${name})
    file(MAKE_DIRECTORY ${root})
    file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${root}/${folder} SYMBOLIC)
    target_include_directories(${target} ${scope} ${root})
  endif()
  foreach(p ${K_PKGS})
    string(MAKE_C_IDENTIFIER "${p}" pid)
    pkg_check_modules(PC_${pid} REQUIRED IMPORTED_TARGET ${p})
    target_link_libraries(${target} ${private} PkgConfig::PC_${pid})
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
  target_link_libraries(${name} PRIVATE ${T_LIBS} morvalen_test_support GTest::gtest
                        GTest::gtest_main GTest::gmock)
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
