#!/bin/sh
# Writes the inland water the map converter adds to the maps: the lakes (shoreline level 2) and
# the permanent rivers of the shoreline and river database at its intermediate resolution, one
# polyline a line, "lake" or "river" and then "lon,lat" pairs (degrees, east positive).
# Run: sh tools/mapconv/water.sh > water.txt
set -e
dump() {
  awk -v kind="$1" '
    /^>/ { if (n > 1) print kind line; line = ""; n = 0; next }
    NF >= 2 { line = line sprintf(" %.4f,%.4f", $1, $2); n++ }
    END { if (n > 1) print kind line }'
}
gmt coast -Rd -Di -W2/0.1p -A0/2/2 -M | dump lake
gmt coast -Rd -Di -Ir -M | dump river
