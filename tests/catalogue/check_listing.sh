#!/bin/sh
# The catalogue as the lister prints it against the checked-in listing.
#   check_listing.sh LISTER LISTING
lister=$1
listing=$2
if "$lister" | diff -u "$listing" -; then
  exit 0
fi
echo "the catalogue (src/catalogue/*.def) and $listing differ (above: - listing, + catalogue)." >&2
echo "A row changed by mistake: mend the catalogue. A change meant: remake the listing and the" >&2
echo "golden outputs with tests/remake_golden.sh, and review their differences." >&2
exit 1
