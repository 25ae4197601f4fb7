# The 32-bit build's Wine: wine-env.sh's functions, with wine and wineserver run in the i386 root
# (scripts/lib/wine32), whose mounts and qemu-user registration must be up.
_wine32_here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=wine-env.sh
. "$_wine32_here/wine-env.sh"
export WINEARCH=win32
export PATH="$_wine32_here/wine32-bin:$PATH"
