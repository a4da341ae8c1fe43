# Sourced by the scripts that configure or build a folder of the clone.
#
# lock_build_folder SCRIPT DIR: makes DIR if need be and takes its lock
# (DIR/.build.lock, on descriptor 9), so that two scripts never configure or
# build one folder at once: a second one says who has it and waits. The lock
# is the script's until it ends or closes descriptor 9. A folder the user
# cannot write in ends the script with one line saying what to do.
lock_build_folder() {
  local me=$1 dir=$2 holder
  refuse_unbuildable_clone "$me"
  if ! mkdir -p -- "$dir" 2>/dev/null || [[ ! -w $dir || ! -x $dir ]] ||
    { [[ -e $dir/.build.lock && ! -w $dir/.build.lock ]]; }; then
    echo "$me: cannot build in $PWD/$dir: $(build_folder_owner "$dir")" >&2
    exit 1
  fi
  if ! { exec 9<>"$dir/.build.lock"; } 2>/dev/null; then
    echo "$me: cannot build in $PWD/$dir: $(build_folder_owner "$dir")" >&2
    exit 1
  fi
  if ! flock -n 9; then
    holder=$(head -c 200 "$dir/.build.lock" 2>/dev/null | tr -cd '[:print:]')
    echo "$me: ${holder:-another script} is building in $dir/; waiting for it to finish" >&2
    flock 9
  fi
  # Who has the lock, for the next one to name.
  printf '%s (process %d)' "$me" "$$" >"$dir/.build.lock"
}

# refuse_unbuildable_clone SCRIPT: ends the script with one line where CMake
# cannot build in the clone. CMake writes the build folder's path unquoted into
# files of its own (its compiler checks), so a path with a double quote fails.
refuse_unbuildable_clone() {
  if [[ $PWD == *'"'* ]]; then
    echo "$1: CMake cannot build in a folder whose path holds a double quote (\"): $PWD; clone mask13 to a path without one" >&2
    exit 1
  fi
}

# What stands in the way of writing in DIR, and what to do about it.
build_folder_owner() {
  local dir=$1 owner
  while [[ ! -e $dir ]]; do dir=$(dirname -- "$dir"); done
  owner=$(stat -c %U -- "$dir" 2>/dev/null || echo '?')
  if [[ $owner != "$(id -un)" ]]; then
    local who="as $owner or root"
    [[ $owner == root ]] && who="as root"
    echo "$dir belongs to $owner and you may not write in it; remove it ($who), or work in a clone of your own"
  else
    echo "you may not write in $dir (read-only, or its permissions); make it writable (chmod u+w $dir) or remove it, then run this again"
  fi
}
