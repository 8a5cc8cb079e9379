#!/usr/bin/env bash
# Every folder of src/ includes only from folders on its own floor or below:
#   4  shell
#   3  overlay
#   2  visualizer, pet
#   1  config, winsys
#   0  the headers in src/ itself (the program's name)
# Prints each include that reaches up, and fails if there is one.
set -euo pipefail
src=${1:?usage: floors.sh SOURCE_DIR}/src
declare -A floor=([config]=1 [winsys]=1 [visualizer]=2 [pet]=2 [overlay]=3 [shell]=4)
bad=0
for folder in "${!floor[@]}"; do
    while IFS=: read -r file line text; do
        target=$(sed -E 's/.*#include "([a-z_]+)\/.*/\1/' <<<"$text")
        [[ -n ${floor[$target]:-} ]] || continue
        # Folders that share a floor stay apart; the floors below are open.
        if (( floor[$target] > floor[$folder] )) ||
           { (( floor[$target] == floor[$folder] )) && [[ $target != "$folder" ]]; }; then
            echo "$file:$line: $folder (floor ${floor[$folder]}) includes $target (floor ${floor[$target]})"
            bad=1
        fi
    done < <(grep -rnE '^#include "[a-z_]+/' "$src/$folder" || true)
done
exit $bad
