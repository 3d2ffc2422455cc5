#!/usr/bin/env bash
# The simulated feed server on its own, with a small client: the traffic's placeholders are filled
# in for the client's call and the time, comment lines are not played, the login's range filter
# keeps out the far positions whether plain, compressed or in an object and lets the near ones
# and the positionless lines through, and the client log holds what the client sent in its order.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/feed_lib.sh"

cat >"$E2E_TMP/traffic.txt" <<'EOF'
# a comment line of the traffic file
N0ABC>KELM,TCPIP*::{MYCALL9}:hello {MYCALL} at {DHM}z
N0DEN>KELM,TCPIP*:!/:ExB3x5v>  CDenver compressed
W2NYC>KELM,TCPIP*:!/9t45;hoI>  CNew York compressed
W2NYP>KELM,TCPIP*:=4042.77N/07400.36W-New York plain
N0TIM>KELM,TCPIP*:@{DHM}z3944.00N/10459.00W-Denver with time
VK2OB>KELM,TCPIP*:;SYDNEY   *011200z/_Y"ltalQ-  CSydney object
N0STA>KELM,TCPIP*:>a status has no position
N0END>KELM,TCPIP*:>last line
EOF
feed_sim sim --passcode 12345 --traffic "$E2E_TMP/traffic.txt" --rate 50
port=${FEED_ADDR##*:}

python3 - "$port" "$E2E_TMP/got.txt" <<'EOF' || e2e_fail "the client failed"
import socket, sys
s = socket.create_connection(("127.0.0.1", int(sys.argv[1])), timeout=20)
s.sendall(b"user N0TST-5 pass 12345 vers test 1 filter r/39.7/-105/80\r\n")
got = b""
while b"last line" not in got:
    chunk = s.recv(4096)
    if not chunk:
        break
    got += chunk
# 300 lines at once, then one more: the log must hold them in this order.
s.sendall(b"".join(b"N0TST-5>KELM,TCPIP*:>line %03d\r\n" % i for i in range(300)))
s.sendall(b"N0TST-5>KELM,TCPIP*:>the end\r\n")
open(sys.argv[2], "wb").write(got)
EOF
got="$E2E_TMP/got.txt"
grep -qE "^N0ABC>KELM,TCPIP\*::N0TST-5  :hello N0TST-5 at [0-9]{6}z"$'\r'"?$" "$got" || e2e_fail "placeholders: $(cat "$got")"
grep -qE "^N0TIM>KELM,TCPIP\*:@[0-9]{6}z3944.00N" "$got" || e2e_fail "the time stamp: $(cat "$got")"
grep -qF "{" "$got" && e2e_fail "a placeholder is left: $(grep -F "{" "$got")"
grep -qF "a comment line" "$got" && e2e_fail "a comment line was played"
for near in N0DEN N0TIM N0STA N0END; do grep -q "^$near>" "$got" || e2e_fail "$near was filtered out"; done
for far in W2NYC W2NYP VK2OB; do grep -q "^$far>" "$got" && e2e_fail "the range filter let $far through"; done

feed_log_wait sim "recv N0TST-5: N0TST-5>KELM,TCPIP*:>the end"
expected=$(for i in $(seq 0 299); do printf 'line %03d\n' "$i"; done; echo "the end")
logged=$(sed -n 's/.*recv N0TST-5: N0TST-5>KELM,TCPIP\*:>//p' "$E2E_TMP/sim.log")
[ "$logged" = "$expected" ] || e2e_fail "the client log is not what was sent, in order: $(diff <(echo "$expected") <(echo "$logged") | head)"
echo "1 passed, 0 failed"
