# Our own targets build with warnings as errors; third-party headers come in as SYSTEM includes.
function(solvane_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror)
endfunction()

# Collects the sources of a layer folder. Layers are globbed so that adding a file needs no edit
# of the build files; CONFIGURE_DEPENDS re-runs the glob on every build.
function(solvane_sources out dir)
  file(GLOB_RECURSE found CONFIGURE_DEPENDS "${dir}/*.cpp" "${dir}/*.h")
  set(${out} ${found} PARENT_SCOPE)
endfunction()
