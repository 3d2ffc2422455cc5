#!/usr/bin/env bash
# The MAPS menu in a real terminal on the demo channel: place names switched off and on again
# (Features, Labels), station names switched off and on again (Features, Calls), the overlay of
# the shipped weather-office file drawn over the map once, borders mode with its notice and the
# space bar ending it (the notice is overwritten by the next packet's status rows, as always), and a change of the map list that the borders notice then names.
source "$(dirname "$0")/lib.sh"

st="$E2E_TMP/station"
mkdir -p "$st"

e2e_start "'$E2E_BUILD/kelm' --dir '$st' --demo"
e2e_wait_for "Nmile 128" 15
e2e_wait_for "Denver" 20
e2e_wait_for "KF0XQV-2" 20

# The menu line and its first branch.
e2e_keys M
e2e_wait_for "MAPS:  Config>, Features>, Lock, Mrkrs, Overlays>, Plots>, Show>, Up/Dn/Home" 20
e2e_keys F
e2e_wait_for "FEATURES: All, Brdrs, Calls, Dim, Headings, Labels, Roads, *RR, Water" 20
e2e_keys L
e2e_wait_for "Enter Color (0-7)" 20
e2e_keys 0 Enter
e2e_wait_gone "Denver" 20
e2e_wait_for "Features OFF = L" 20
e2e_wait_for "KF0XQV-2" 20
e2e_keys M F L
e2e_wait_for "Enter Color (0-7)" 20
e2e_keys 1 Enter
e2e_wait_for "Denver" 20

# Station names off and on: the call-sign formats menu.
e2e_keys M F C
e2e_wait_for "CALLSIGN FORMATS:  Callsigns, Baro, Temps, Winds, Spd/alt, None" 20
e2e_keys N
e2e_wait_gone "KF0XQV-2" 20
e2e_wait_for "Denver" 20
e2e_keys M F C
e2e_wait_for "CALLSIGN FORMATS:" 20
e2e_keys C
e2e_wait_for "KF0XQV-2" 20

# An overlay file, shown once: its comment line waits for a key, then its points are drawn.
e2e_keys M O
e2e_wait_for "OVERLAYS:  ATV, Digis, Freqs, Gates, NWS, Other, RShcks, Stores, Wrecks, Zips" 20
e2e_keys N
e2e_wait_for "[A] Add to p-list or Onetime-Overlay [O]" 20
e2e_keys O
e2e_wait_for "National Weather Service forecast offices around Colorado" 20
e2e_keys Space
e2e_wait_for "NWS-BOU" 20
e2e_wait_for "NWS-PUB" 20
# A redraw takes a one-time overlay away again.
e2e_keys Home
e2e_wait_gone "NWS-BOU" 20

# Borders mode: the notice on the two bottom rows; the space bar ends it.
e2e_keys M P
e2e_wait_for "PLOTS:  Borders, CAPgrids, DF>, Grid-sq, cFormat, PwrHtGn, RngRngs, Traffic" 20
e2e_keys B
# (The next packet's status lines take the two rows again; the notice is read as it appears.)
e2e_wait_for "Showing BORDERS of all MAPS in MAPLIST.KEL file with ranges of about 64mi." 20
e2e_keys Space
e2e_wait_for "DISPLAYS:" 20

# Another map list: the borders notice names it.
e2e_keys M C
e2e_wait_for "MAP-CONFIG: Background, ChangeMplist, Distros, ListMplists, OffsetDatum, Save" 20
e2e_keys C
e2e_wait_for "Using MAPLIST.KEL.  Enter another (USA,EAS,WES,MID,CEN,SE,NW,etc)" 20
e2e_keys usa Enter
e2e_wait_for "Nmile 128" 20
e2e_keys M P B
e2e_wait_for "Showing BORDERS of all MAPS in MAPLIST.USA file" 20
e2e_keys Space
e2e_wait_for "DISPLAYS:" 20

e2e_quit
[ "$E2E_STATUS" = 0 ] || e2e_fail "exit status $E2E_STATUS"
echo "1 passed, 0 failed"
