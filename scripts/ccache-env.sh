# Sourced by the build scripts: lets ccache reuse objects between clones of
# the repository in different folders (CI builds in a fresh clone).
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}"
export CCACHE_NOHASHDIR=1
# The test programs use precompiled headers: ccache may reuse objects built
# with them only with these allowances (see ccache's manual, "Precompiled
# headers").
export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}"
