# Unity builds. solvane_unity(<target>) compiles the target's sources in batches, each batch one
# translation unit that includes its sources in turn: the templates and inline functions that
# every source of a library instantiates (the entity registry's, Qt's containers, fmt's) are then
# compiled once per batch instead of once per source, which is most of a debug build's time.
# Sources of one target therefore share a namespace: two helpers of the same name in the
# anonymous namespaces of two sources collide. Give file-local helpers names of their own (or
# move a helper that several sources repeat into a header); SOLVANE_UNITY=OFF builds each source
# on its own to tell such a collision from a real error.
option(SOLVANE_UNITY "Compile the large libraries in batches of sources" ON)
set(SOLVANE_UNITY_BATCH 16 CACHE STRING "Sources per batch of a unity build")

function(solvane_unity target)
  if(NOT SOLVANE_UNITY)
    return()
  endif()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${SOLVANE_UNITY_BATCH})
  # A class of a source's own anonymous namespace used by a class of a named namespace is fine
  # within one source; in a batch the source is no longer the main file and GCC warns about it
  # (clang has no such warning).
  target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
endfunction()
