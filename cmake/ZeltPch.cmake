# Precompiled headers: the Qt and GoogleTest headers are most of what every window and test
# file costs to compile. ZELT_PCH=OFF builds without them, which shows a missing #include.
option(ZELT_PCH "Precompile the Qt and GoogleTest headers" ON)

if(ZELT_PCH)
  # A header that cannot be used is a slow build, not a failing one: say so.
  add_compile_options(-Winvalid-pch)
  if(CMAKE_CXX_COMPILER_LAUNCHER MATCHES "ccache" AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # ccache caches a file that uses a precompiled header only when it sees which one.
    add_compile_options(-fpch-preprocess)
  endif()
endif()

function(zelt_use_pch target header)
  if(ZELT_PCH)
    target_precompile_headers(${target} PRIVATE ${PROJECT_SOURCE_DIR}/cmake/pch/${header})
  endif()
endfunction()
