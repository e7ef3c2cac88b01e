# Sourced by the build scripts: lets ccache reuse objects between clones of
# the repository in different folders (CI builds in a fresh clone).
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}"
export CCACHE_NOHASHDIR=1
