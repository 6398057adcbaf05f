#!/usr/bin/env bash
# Fails, naming each include, when a room includes a room it may not. A room is a folder with a
# CMakeLists.txt of its own under Engine/ or Kelvara/, and Platform/ as a whole (its X11/ and Fakes/
# with it). The room's CMakeLists.txt names what it may include on one line:
#   # May include: Kit Previews State Engine Platform
# A bare name is a room beside it, `Engine` any room of the model, `Platform` the platform interfaces,
# `Platform/X11` and `Platform/Fakes` the real implementations and the fakes. The lists of the
# application's rooms and the platform's must leave no cycle, so every include points down.
# `bash scripts/check-includes.sh [root]` checks the tree under root (default: this repository).
set -euo pipefail
root=${1:-"$(dirname "$0")/.."}
cd "$root"

declare -A allowed=() # room -> its list, each name resolved to a room
rooms=()
problems=()

# The room an included path lies in, into $target: Engine/Core/Vec2.hpp -> Engine/Core,
# Platform/Pointer.hpp -> Platform, Platform/X11/X11Desktop.hpp -> Platform/X11; a path outside the three
# folders: tests, or nothing. No subshell: it runs for every include of the tree.
room_of_include() {
    local path=$1 top rest
    top=${path%%/*}
    rest=${path#*/}
    target=""
    case $top in
    Engine | Kelvara)
        if [[ $rest == */* ]]; then target="$top/${rest%%/*}"; else target=$top; fi ;;
    Platform)
        if [[ $rest == X11/* || $rest == Fakes/* ]]; then target="Platform/${rest%%/*}"; else target=Platform; fi ;;
    tests) target=tests ;;
    esac
}

# Turns a name on a room's list into the room it means.
resolve() {
    local room=$1 name=$2
    case $name in
    Engine | Platform | */*) echo "$name" ;;
    *) echo "${room%%/*}/$name" ;;
    esac
}

for list in Engine/*/CMakeLists.txt Kelvara/*/CMakeLists.txt Platform/CMakeLists.txt; do
    [ -f "$list" ] || continue
    room=${list%/CMakeLists.txt}
    # Folders without C++ (pictures, resources) include nothing.
    if [ -z "$(find "$room" -name '*.cpp' -o -name '*.hpp' -o -name '*.h' | head -n 1)" ]; then
        continue
    fi
    line=$(grep -m 1 '^# May include:' "$list" || true)
    if [ -z "$line" ]; then
        problems+=("$list: no '# May include:' line")
        continue
    fi
    rooms+=("$room")
    names=()
    for name in ${line#\# May include:}; do
        names+=("$(resolve "$room" "$name")")
    done
    allowed[$room]="${names[*]}"
done

may_include() {
    local room=$1 target=$2 name
    [ "$target" = "$room" ] && return 0
    # The platform's implementations and fakes lie inside its one room.
    [ "$room" = Platform ] && [[ $target == Platform/* ]] && return 0
    for name in ${allowed[$room]}; do
        [ "$name" = "$target" ] && return 0
        [ "$name" = Engine ] && [[ $target == Engine/* ]] && return 0
    done
    return 1
}

for room in "${rooms[@]}"; do
    while IFS=: read -r file number text; do
        [[ $text =~ \"([^\"]*)\" ]] || continue
        path=${BASH_REMATCH[1]}
        room_of_include "$path"
        [ -n "$target" ] || continue
        if ! may_include "$room" "$target"; then
            problems+=("$file:$number: $room may not include $path")
        fi
    done < <(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' --include='*.cpp' --include='*.hpp' --include='*.h' "$room" || true)
done

# No cycle among the application's and the platform's lists. The edges: each room to the rooms its list names.
declare -A named=() # room -> the rooms its list names, the model's rooms and itself left out
left=()
for room in "${rooms[@]}"; do
    [[ $room == Engine/* ]] && continue
    left+=("$room")
    targets=()
    for name in ${allowed[$room]}; do
        [[ $name == Platform/* ]] && name=Platform
        [[ $name == Engine* || $name == "$room" ]] || targets+=("$name")
    done
    named[$room]="${targets[*]}"
done
# Peel off, again and again, the rooms that name no room still left and those that no room still left names;
# what cannot be peeled lies on a cycle.
while [ ${#left[@]} -gt 0 ]; do
    declare -A in_left=() names_in=()
    for room in "${left[@]}"; do in_left[$room]=1; done
    for room in "${left[@]}"; do
        for name in ${named[$room]}; do
            [ -n "${in_left[$name]:-}" ] && names_in[$name]=1
        done
    done
    kept=()
    for room in "${left[@]}"; do
        names_left=""
        for name in ${named[$room]}; do
            [ -n "${in_left[$name]:-}" ] && names_left=1
        done
        [ -n "$names_left" ] && [ -n "${names_in[$room]:-}" ] && kept+=("$room")
    done
    [ ${#kept[@]} -lt ${#left[@]} ] || break
    left=("${kept[@]}")
    unset in_left names_in
done
if [ ${#left[@]} -gt 0 ]; then
    problems+=("these rooms' lists name each other in a cycle: ${left[*]}")
fi

if [ ${#problems[@]} -gt 0 ]; then
    echo "Includes that do not point down:" >&2
    printf '  %s\n' "${problems[@]}" >&2
    exit 1
fi
echo "Includes checked: ${#rooms[@]} rooms, each includes only what its list allows"
