# Sourced by the build scripts: compiler caching where ccache is installed. The cache keys use
# paths relative to the checkout, so a second clone or worktree reuses what the first compiled;
# the precompiled headers need the two sloppiness settings to be cached at all.
zelt_cmake_launcher=()
if command -v ccache >/dev/null 2>&1; then
  zelt_cmake_launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
  export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}"
  export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}"
  export CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-true}"
fi
