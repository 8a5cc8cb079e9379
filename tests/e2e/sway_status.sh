#!/bin/sh
# The bar's status command (i3bar protocol with click events): one block
# named "target" across the bar's right part; every click event the bar
# sends back is appended to $CLICKS_LOG.
exec 3<&0
cat <&3 >>"${CLICKS_LOG:?}" &
echo '{"version":1,"click_events":true}'
echo '['
while :; do
  echo '[{"name":"target","full_text":"CLICK-TARGET-CLICK-TARGET-CLICK-TARGET-CLICK-TARGET"}],'
  sleep 1
done
