# How much debug information and optimization the objects get.
#
# Tests, benchmarks and fuzz targets keep line tables only (-g1): enough for backtraces and sanitizer
# reports, at three quarters of the compile time and a fifth of the object size of full information.
# KELVARA_LINE_TABLES_ONLY does the same for everything, the program included: scripts/test.sh sets it,
# since CI debugs nothing in a debugger.
option(KELVARA_LINE_TABLES_ONLY "Give every target line tables only, not full debug information" OFF)

# Line tables only for the targets the calling folder adds from here on, in the build types that carry
# debug information.
function(kelvara_line_tables_only)
  add_compile_options($<$<CONFIG:Debug,RelWithDebInfo>:-g1>)
endfunction()

# The tests' own code is optimized for debugging (-Og), a quarter cheaper to compile than -O2; the code
# under test keeps its optimization in the libraries it comes from.
function(kelvara_test_code_options)
  kelvara_line_tables_only()
  add_compile_options($<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-Og>)
endfunction()

if(KELVARA_LINE_TABLES_ONLY)
  kelvara_line_tables_only()
endif()
