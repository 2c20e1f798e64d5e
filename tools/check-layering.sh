#!/usr/bin/env bash
# Dependencies between the framework's folders point one way:
#   platform <- diagnostics <- binding <- builtins, formats <- boundary <- remoting <- plugin
# A file may include its own folder and folders of a lower rank only
# (builtins and formats are siblings and do not include each other). Three
# headers of boundary/ stand outside the chain: wire_codes.h names the codes
# the records carry, base64.h the text form of blobs and ascii.h the case and
# hex-digit rules of the wire's texts; they need nothing but the standard
# library, and every folder that needs them includes them rather than
# spelling them again.
set -euo pipefail
cd "$(dirname "$0")/.."
declare -A rank=([platform]=0 [diagnostics]=1 [binding]=2 [builtins]=3 [formats]=3 [boundary]=4 [remoting]=5 [plugin]=6)
status=0
for folder in "${!rank[@]}"; do
  [ -d "$folder" ] || continue
  while IFS=: read -r file _ include; do
    target=$(sed -E 's/.*#include "([^/"]+)\/.*/\1/' <<<"$include")
    [ -n "${rank[$target]+set}" ] || continue
    [ "$target" = "$folder" ] && continue
    [[ "$include" =~ \#include\ \"boundary/(wire_codes|base64|ascii)\.h\" ]] && continue
    if [ "${rank[$target]}" -ge "${rank[$folder]}" ]; then
      echo "layering: $file includes $target/ (a $folder/ file may not)" >&2
      status=1
    fi
  done < <(grep -rn --include='*.h' --include='*.cpp' '#include "' "$folder" || true)
done
# Outside the chain: the reference host (host/) talks to plugins only through
# the boundary records, as the core does, so it includes boundary/ and none
# of the framework's other folders; it routes with the boundary's route
# grammar and matcher, as the plugins do. Example plugins (examples/) are built on the framework and never
# include the host.
declare -A outside_allowed=([host]="boundary host" [examples]="platform diagnostics binding builtins formats boundary remoting plugin examples")
for folder in "${!outside_allowed[@]}"; do
  [ -d "$folder" ] || continue
  while IFS=: read -r file _ include; do
    target=$(sed -E 's/.*#include "([^/"]+)\/.*/\1/' <<<"$include")
    [ -n "${rank[$target]+set}" ] || [ "$target" = host ] || [ "$target" = examples ] || continue
    if [[ " ${outside_allowed[$folder]} " != *" $target "* ]]; then
      echo "layering: $file includes $target/ (a $folder/ file may not)" >&2
      status=1
    fi
  done < <(grep -rn --include='*.h' --include='*.cpp' '#include "' "$folder" || true)
done
# Inside the host, one folder per library: core/ (modules, commands) and web/
# (page, guard, live log) stand alone; http/ and main.cpp bring them together.
declare -A host_allowed=([core]="core" [web]="web" [http]="core web http")
for library in "${!host_allowed[@]}"; do
  [ -d "host/$library" ] || continue
  while IFS=: read -r file _ include; do
    target=$(sed -E 's/.*#include "host\/([^/"]+)\/.*/\1/' <<<"$include")
    if [[ " ${host_allowed[$library]} " != *" $target "* ]]; then
      echo "layering: $file includes host/$target/ (a host/$library/ file may not)" >&2
      status=1
    fi
  done < <(grep -rn --include='*.h' --include='*.cpp' '#include "host/' "host/$library" || true)
done
[ $status -eq 0 ] && echo "layering: every include points down the chain"
exit $status
