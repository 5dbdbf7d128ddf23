# Precompiled headers. A family is one header under cmake/pch; solvane_precompile(<target>
# <family>) compiles the target's sources through it. A family declared with LIBRARIES is shared:
# one host target (an executable for programs, an object library for libraries) precompiles the
# header with those libraries' include paths and the directory's compile options, and every target
# of the family reuses that one file. GCC refuses a precompiled header built with other options
# (-Winvalid-pch, an error under -Werror), so the targets of one family must share their compile
# options: the test programs share tests/'s, the libraries the top directory's.
option(SOLVANE_PCH "Compile through precompiled headers" ON)

set(SOLVANE_PCH_DIR "${CMAKE_CURRENT_LIST_DIR}/pch")

# solvane_pch_family(<family> <header> [LIBRARIES <libraries...>])
function(solvane_pch_family family header)
  cmake_parse_arguments(PARSE_ARGV 2 arg "SHARED" "" "LIBRARIES")
  set_property(GLOBAL PROPERTY SOLVANE_PCH_HEADER_${family} "${SOLVANE_PCH_DIR}/${header}")
  set_property(GLOBAL PROPERTY SOLVANE_PCH_SHARED_${family} ${arg_SHARED})
  set_property(GLOBAL PROPERTY SOLVANE_PCH_LIBRARIES_${family} ${arg_LIBRARIES})
endfunction()

# One library's own headers: each target precompiles its own copy.
solvane_pch_family(std StdPch.h)
solvane_pch_family(dawn DawnPch.h)
solvane_pch_family(qtwidgets QtWidgetsPch.h)
# The interface's layer libraries: "interface-core" for the layer without widgets, "interface" for
# the widget layers; each shared by all the libraries that use it.
solvane_pch_family(interface-core InterfaceCorePch.h SHARED LIBRARIES dawn Qt5::Gui Qt5::Network)
solvane_pch_family(interface InterfacePch.h SHARED LIBRARIES dawn noon Qt5::Widgets Qt5::Network)
# The test programs, by what they link: GoogleTest alone, over the rendering kit, over dawn, over
# Qt widgets, over the interface.
solvane_pch_family(test TestPch.h SHARED LIBRARIES GTest::gtest GTest::gmock)
# The rendering kit's tests: the kit brings SDL's -D_REENTRANT, which a precompiled header must match.
solvane_pch_family(test-kit TestPch.h SHARED LIBRARIES GTest::gtest GTest::gmock REDCore)
solvane_pch_family(test-dawn TestDawnPch.h SHARED LIBRARIES GTest::gtest GTest::gmock dawn)
solvane_pch_family(test-qt TestQtPch.h SHARED LIBRARIES GTest::gtest GTest::gmock Qt5::Widgets Qt5::Test)
solvane_pch_family(test-interface TestInterfacePch.h SHARED
  LIBRARIES GTest::gtest GTest::gmock dawn noon Qt5::Widgets Qt5::Network Qt5::Test)

function(solvane_precompile target family)
  if(NOT SOLVANE_PCH)
    return()
  endif()
  get_property(header GLOBAL PROPERTY SOLVANE_PCH_HEADER_${family})
  if(NOT header)
    message(FATAL_ERROR "solvane_precompile(${target}): no precompiled header family '${family}'")
  endif()
  get_property(shared GLOBAL PROPERTY SOLVANE_PCH_SHARED_${family})
  if(NOT shared)
    target_precompile_headers(${target} PRIVATE "${header}")
    return()
  endif()
  # Programs are compiled as position-independent executables, libraries as position-independent
  # code; GCC keeps the two apart, so each kind has a host of its own.
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "EXECUTABLE")
    set(kind program)
  else()
    set(kind library)
  endif()
  string(REPLACE "-" "_" host "solvane_pch_${family}_${kind}")
  if(NOT TARGET ${host})
    get_property(libraries GLOBAL PROPERTY SOLVANE_PCH_LIBRARIES_${family})
    set(source "${CMAKE_CURRENT_BINARY_DIR}/${host}.cpp")
    if(kind STREQUAL "program")
      file(CONFIGURE OUTPUT "${source}" CONTENT "int main() { return 0; }\n")
      add_executable(${host} "${source}")
    else()
      file(CONFIGURE OUTPUT "${source}" CONTENT "// Only the precompiled header is built here.\n")
      add_library(${host} OBJECT "${source}")
    endif()
    target_link_libraries(${host} PRIVATE ${libraries})
    target_precompile_headers(${host} PRIVATE "${header}")
    solvane_warnings(${host})
  endif()
  target_precompile_headers(${target} REUSE_FROM ${host})
endfunction()
